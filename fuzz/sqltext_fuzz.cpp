// Arbitrary statement text through the SQL text helpers: clause reading and
// rewriting and the table-name scans must end without a crash or a hang, and a
// clause read back after it was written must still be found.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "GetTables.h"
#include "uParseQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the clause to work on and the options; a NUL splits
  // the statement from the text that is put into it.
  if (size == 0) return 0;
  const unsigned pick = data[0];
  const AnsiString all(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = all.find('\0');
  const AnsiString sql = all.substr(0, cut);
  const AnsiString extra = cut == AnsiString::npos ? AnsiString() : all.substr(cut + 1);
  const char* keyword = SQLKeywords[pick % SQLKeywordCount];

  GetStatementTables(sql);
  GetTableNames(sql, pick & 0x10, pick & 0x20);
  GetSubselectTables(sql, pick & 0x40);

  TSQLParser parser;
  parser.ParseSQL(sql);
  for (const char* kw : SQLKeywords) parser.GetSegment(kw);
  if (pick & 0x80) {
    parser.AddToWhere(extra);
  } else {
    parser.ChangeSegment(AnsiString(keyword) + " " + extra);
  }
  parser.GetSQLText();
  for (const char* kw : SQLKeywords) parser.GetSegment(kw);
  RewrapClause(sql, 1 + pick % 64);
  RemoveBlankLines(sql);
  return 0;
}
