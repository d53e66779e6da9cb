// The SQLite connection under every database: statements, code-page texts and
// the STANDARD driver's one-file-per-table directories attached on demand.
#include "SqliteConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

#include "CodePage.h"
#include "FileSystem.h"
#include "SqlScanner.h"

namespace {

// The start of SQLite's error message for a missing table; PrepareSqlite reads the table name
// after it.
constexpr const char* NoSuchTable = "no such table: ";
constexpr const char* TooManyTables = "Too many tables in use at once";
// Bounds how many tables one statement may attach on demand before preparing gives up.
constexpr int MaxAttachRetries = 64;

// Eight bytes at a time: every text of every row passes here.
bool IsAscii(const char* s, size_t n) {
  size_t i = 0;
  // The mask tests the high bit of each of the eight bytes; memcpy reads the word without any
  // alignment requirement. For 10 bytes, one word covers bytes 0 to 7 and the tail loop checks
  // bytes 8 and 9.
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, s + i, 8);
    if (word & 0x8080808080808080u) return false;
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// Skips blanks and SQL comments from pos.
size_t SkipSpace(const AnsiString& s, size_t pos) {
  while (pos < s.size()) {
    const TSQLPiece piece = SQLPieceAt(s, pos, SqliteSQL);
    if (piece.Kind != TSQLPieceKind::Blank && piece.Kind != TSQLPieceKind::Comment) break;
    pos = piece.End;
  }
  return pos;
}

// Reads a keyword or a bare / quoted identifier at pos; anything else is an
// empty word and leaves pos there.
AnsiString ReadWord(const AnsiString& s, size_t& pos) {
  pos = SkipSpace(s, pos);
  if (pos >= s.size()) return AnsiString();
  const TSQLPiece piece = SQLPieceAt(s, pos, SqliteSQL);
  if (piece.Kind == TSQLPieceKind::Name) {
    pos = piece.End;
    return UnquotedSQLName(s, piece, SqliteSQL);
  }
  if (piece.Kind != TSQLPieceKind::Word) return AnsiString();
  pos = piece.End;
  return s.substr(piece.Begin, piece.End - piece.Begin);
}

}  // namespace

void RaiseSqliteError(sqlite3* db) {
  // A null handle means opening failed for lack of memory, so there is no handle to ask for a
  // message.
  const char* msg = db ? sqlite3_errmsg(db) : "out of memory";
  throw EDatabaseError(DbTextToAnsi(msg, std::strlen(msg)));
}

AnsiString DbTextToAnsi(const char* utf8, size_t length) {
  // Pure ASCII is the same in UTF-8 and in the code page, so it is copied without conversion.
  if (IsAscii(utf8, length)) return AnsiString(utf8, length);
  return Utf8ToAnsi(std::string(utf8, length));
}

void DbTextAssign(const char* utf8, size_t length, std::string& out) {
  // Assigns into the caller's string, reusing its buffer from row to row.
  if (IsAscii(utf8, length)) out.assign(utf8, length);
  else out = Utf8ToAnsi(std::string(utf8, length));
}

std::string AnsiToDbText(const AnsiString& ansi) {
  if (IsAscii(ansi.data(), ansi.size())) return ansi;
  return AnsiToUtf8(ansi);
}

// Embedded double quotes are doubled. For example, a"b becomes "a""b".
AnsiString QuoteIdent(const AnsiString& name) {
  AnsiString out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

AnsiString StandardTableName(const AnsiString& table) {
  // Trims, drops any folder part and a ".db" ending in any case. For example, " C:\data\Orders.DB"
  // gives "Orders"; a name of just ".db" is kept as it is.
  AnsiString name = ExtractFileName(Trim(table));
  if (name.size() > 3 && SameText(name.substr(name.size() - 3), ".db")) name.resize(name.size() - 3);
  return name;
}

bool IsSqliteFile(const AnsiString& path) {
  std::FILE* file = OpenFileStream(path, "rb");
  if (!file) return false;
  char header[16] = {};
  const size_t got = std::fread(header, 1, sizeof header, file);
  std::fclose(file);
  // The 16 bytes compared include the literal's terminating zero, which matches the whole 16-byte
  // SQLite file header.
  return got == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0;
}

// ---------------------------------------------------------------------------

TSqliteStatement::~TSqliteStatement() { sqlite3_finalize(FStmt); }

bool TSqliteStatement::Step() {
  // Any result other than a row or the end raises with the connection's message.
  int rc = sqlite3_step(FStmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  RaiseSqliteError(FDb);
}

void TSqliteStatement::Reset() { sqlite3_reset(FStmt); }

int TSqliteStatement::ColumnCount() const { return sqlite3_column_count(FStmt); }

AnsiString TSqliteStatement::ColumnName(int index) const {
  const char* n = sqlite3_column_name(FStmt, index);
  return n ? DbTextToAnsi(n, std::strlen(n)) : AnsiString();
}

AnsiString TSqliteStatement::ColumnDeclType(int index) const {
  const char* n = sqlite3_column_decltype(FStmt, index);
  return n ? AnsiString(n) : AnsiString();
}

// The column's value is read once and examined directly: each column call
// of its own would find the column again. Connections serve one thread only.
void TSqliteStatement::ReadCell(int index, TCell& cell) const {
  // Columns are numbered from zero.
  sqlite3_value* v = sqlite3_column_value(FStmt, index);
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      cell.Kind = TCell::Integer;
      cell.Int = sqlite3_value_int64(v);
      break;
    case SQLITE_FLOAT:
      cell.Kind = TCell::Float;
      cell.Real = sqlite3_value_double(v);
      break;
    case SQLITE_TEXT: {
      cell.Kind = TCell::Text;
      // The text is fetched before its byte count, the order SQLite requires for the count to
      // match the returned text.
      const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      DbTextAssign(p, size_t(sqlite3_value_bytes(v)), cell.Bytes);
      break;
    }
    case SQLITE_BLOB: {
      cell.Kind = TCell::Blob;
      const char* p = static_cast<const char*>(sqlite3_value_blob(v));
      // SQLite gives a null pointer for a zero-length blob, so an empty buffer is assigned
      // instead.
      cell.Bytes.assign(p ? p : "", size_t(sqlite3_value_bytes(v)));
      break;
    }
    default:
      cell.Kind = TCell::Null;
  }
}

void TSqliteStatement::ReadRow(TRecord& rec) const {
  int n = ColumnCount();
  // Resized only when the width changes, so the cells of a reused record keep their buffers.
  if (int(rec.size()) != n) rec.resize(size_t(n));
  for (int i = 0; i < n; ++i) ReadCell(i, rec[size_t(i)]);
}

int TSqliteStatement::ParamCount() const { return sqlite3_bind_parameter_count(FStmt); }

// SQLite numbers parameters from one.
AnsiString TSqliteStatement::ParamName(int index) const {
  const char* n = sqlite3_bind_parameter_name(FStmt, index);
  // A bare "?" parameter has no name and gives an empty text.
  if (!n || !*n) return "";
  // The first character is the parameter's prefix (':', '@', '$' or '?') and is not part of the
  // name returned.
  return DbTextToAnsi(n + 1, std::strlen(n + 1));
}

void TSqliteStatement::Bind(int index, const TCell& value) {
  int rc = SQLITE_OK;
  switch (value.Kind) {
    case TCell::Null: rc = sqlite3_bind_null(FStmt, index); break;
    case TCell::Integer: rc = sqlite3_bind_int64(FStmt, index, value.Int); break;
    case TCell::Float: rc = sqlite3_bind_double(FStmt, index, value.Real); break;
    case TCell::Text: {
      std::string text = AnsiToDbText(value.Bytes);
      // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the converted text
      // is destroyed at the end of this block.
      rc = sqlite3_bind_text(FStmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
      break;
    }
    case TCell::Blob:
      rc = sqlite3_bind_blob(FStmt, index, value.Bytes.data(), int(value.Bytes.size()), SQLITE_TRANSIENT);
      break;
  }
  if (rc != SQLITE_OK) RaiseSqliteError(FDb);
}

// Runs the statement to its end, discarding any rows, and returns sqlite3_changes64 for the
// connection.
int64_t TSqliteStatement::ExecuteAll() {
  while (Step()) {
  }
  return sqlite3_changes64(FDb);
}

// ---------------------------------------------------------------------------

namespace {
// One flag for the whole process, read by every connection's authorizer and write check.
std::atomic<bool> WritesRefused{false};
}  // namespace

void SetSqlWritesRefused(bool refused) { WritesRefused = refused; }
bool SqlWritesRefused() { return WritesRefused; }

void TSqliteConnection::CheckWritesAllowed() {
  if (WritesRefused) throw EDatabaseError(SqlWriteRefused);
}

// An ATTACH written in a statement could create any file; only the
// connection's own attaching of existing table files passes in safe mode.
int TSqliteConnection::Authorize(void* connection, int action, const char*, const char*, const char*, const char*) {
  if (action == SQLITE_ATTACH && WritesRefused && !static_cast<TSqliteConnection*>(connection)->FOwnAttach)
    return SQLITE_DENY;
  return SQLITE_OK;
}

TSqliteConnection::TSqliteConnection(sqlite3* db, TDriverKind kind, AnsiString location)
    : FDb(db), FKind(kind), FLocation(std::move(location)) {
  // The connection itself is passed as the authorizer's user data, which Authorize casts back.
  sqlite3_set_authorizer(FDb, &TSqliteConnection::Authorize, this);
}

TSqliteConnection::~TSqliteConnection() { sqlite3_close_v2(FDb); }

namespace {

// Raises with SQLite's message and the file name. On failure SQLite may still have allocated a
// handle, which is closed before raising.
sqlite3* OpenHandle(const AnsiString& name, int flags) {
  sqlite3* db = nullptr;
  // Connections are used by one thread only; no per-call locking needed.
  int rc = sqlite3_open_v2(AnsiToUtf8(name).c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    AnsiString msg = db ? AnsiString(sqlite3_errmsg(db)) : AnsiString("out of memory");
    sqlite3_close_v2(db);
    throw EDatabaseError(msg + ": " + name);
  }
  // Extended result codes are turned off, so rc values and sqlite3_errcode compare directly with
  // primary codes such as SQLITE_AUTH and SQLITE_CONSTRAINT.
  sqlite3_extended_result_codes(db, 0);
  return db;
}

}  // namespace

// A STANDARD connection's main database is in memory; each table lives in its own file in the
// directory, attached under the table's name as its schema.
std::shared_ptr<TSqliteConnection> TSqliteConnection::OpenStandard(const AnsiString& directory) {
  AnsiString dir = IncludeTrailingPathDelimiter(AbsolutePath(directory));
  if (!DirectoryExists(dir)) throw EDatabaseError("Directory not found: " + directory);
  sqlite3* db = OpenHandle(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  return std::shared_ptr<TSqliteConnection>(new TSqliteConnection(db, TDriverKind::Standard, dir));
}

std::shared_ptr<TSqliteConnection> TSqliteConnection::OpenFile(const AnsiString& fileName) {
  AnsiString path = AbsolutePath(fileName);
  // Without SQLITE_OPEN_CREATE, a missing file fails to open rather than being created empty.
  sqlite3* db = OpenHandle(path, SQLITE_OPEN_READWRITE);
  return std::shared_ptr<TSqliteConnection>(new TSqliteConnection(db, TDriverKind::Sqlite, path));
}

// Tries the exact file name first, then searches the directory for a name equal without case; an
// empty result means no such table file.
AnsiString TSqliteConnection::FindTableFile(const AnsiString& table) const {
  AnsiString name = StandardTableName(table);
  if (name.empty()) return "";
  AnsiString exact = FLocation + name + ".db";
  if (FileExists(exact)) return exact;
  for (const TSearchRec& rec : FindEntries(FLocation, "*.db"))
    if (rec.IsRegular() && SameText(rec.Name, name + ".db")) return FLocation + rec.Name;
  return "";
}

bool TSqliteConnection::Attach(const AnsiString& schema, const AnsiString& file) {
  // Schema names are kept in upper case, so lookups match without case, as SQLite's own schema
  // names do.
  AnsiString key = UpperCase(schema);
  // Already attached counts as success; a tenth attached file first needs room, and false means
  // none could be made.
  if (FAttached.count(key)) return true;
  if (FAttached.size() >= 10 && !MakeRoomForAttach()) return false;
  sqlite3_stmt* st = nullptr;
  // The authorizer would deny this ATTACH while writes are refused unless it is marked as the
  // connection's own.
  FOwnAttach = true;
  const int rc = sqlite3_prepare_v2(FDb, "ATTACH DATABASE ?1 AS ?2", -1, &st, nullptr);
  FOwnAttach = false;
  if (rc != SQLITE_OK) RaiseSqliteError(FDb);
  // The wrapper finalizes the statement on every path, including a raised bind or step.
  TSqliteStatement attach(FDb, st);
  // File and schema are bound as values, so no quoting is needed for either.
  attach.Bind(1, TCell::OfText(file));
  attach.Bind(2, TCell::OfText(schema));
  attach.ExecuteAll();
  // Recorded only after the ATTACH succeeded; a failure raises before this point.
  FAttached[key] = file;
  return true;
}

void TSqliteConnection::Detach(const AnsiString& schema) {
  auto it = FAttached.find(UpperCase(schema));
  // A schema that was never attached is silently ignored.
  if (it == FAttached.end()) return;
  AnsiString sql = "DETACH DATABASE " + QuoteIdent(schema);
  if (sqlite3_exec(FDb, AnsiToDbText(sql).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) RaiseSqliteError(FDb);
  FAttached.erase(it);
}

// SQLite attaches at most ten files at once; a file no open statement uses
// makes way for the next.
void TSqliteConnection::AttachTable(const AnsiString& schema, const AnsiString& file) {
  if (!Attach(schema, file)) throw EDatabaseError(TooManyTables);
}

bool TSqliteConnection::MakeRoomForAttach() {
  // Tries each attached file in turn; SQLite refuses to detach a file still in use, and such a
  // file is skipped. The first file detached makes the room.
  for (auto it = FAttached.begin(); it != FAttached.end(); ++it) {
    AnsiString sql = "DETACH DATABASE " + QuoteIdent(it->first);
    if (sqlite3_exec(FDb, AnsiToDbText(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
      FAttached.erase(it);
      return true;
    }
  }
  return false;
}

// CREATE TABLE name ... in a directory: the table gets its own file and the
// statement is qualified with it.
AnsiString TSqliteConnection::RewriteCreate(const AnsiString& sql) {
  size_t pos = 0;
  // Only a statement that starts with CREATE TABLE is changed; CREATE TEMP TABLE and any other
  // CREATE are passed through unchanged.
  if (!SameText(ReadWord(sql, pos), "CREATE")) return sql;
  AnsiString word = ReadWord(sql, pos);
  if (SameText(word, "TEMP") || SameText(word, "TEMPORARY") || !SameText(word, "TABLE")) return sql;
  size_t namePos = SkipSpace(sql, pos);
  size_t probe = namePos;
  // An optional IF NOT EXISTS is stepped over, so the name found is the one after EXISTS.
  if (SameText(ReadWord(sql, probe), "IF")) {
    ReadWord(sql, probe);  // NOT
    ReadWord(sql, probe);  // EXISTS
    namePos = SkipSpace(sql, probe);
  }
  size_t end = namePos;
  AnsiString name = ReadWord(sql, end);
  size_t next = SkipSpace(sql, end);
  // A name already followed by '.' carries its own schema and is left as written.
  if (name.empty() || (next < sql.size() && sql[next] == '.')) return sql;
  PrepareNewTable(name);
  // Inserts the schema before the name as written. For example, "CREATE TABLE Orders (id int)"
  // becomes CREATE TABLE "Orders".Orders (id int), after Orders.db has been attached as schema
  // Orders.
  return sql.substr(0, namePos) + QuoteIdent(name) + "." + sql.substr(namePos);
}

AnsiString TSqliteConnection::PrepareNewTable(const AnsiString& table) {
  // Only the STANDARD driver gives a table a file of its own; others just quote the name.
  if (FKind != TDriverKind::Standard) return QuoteIdent(table);
  AnsiString name = StandardTableName(table);
  AnsiString file = FindTableFile(name);
  if (file.empty()) {
    // A missing file would be created by attaching it, so this is a write and is refused in that
    // mode.
    CheckWritesAllowed();
    file = FLocation + name + ".db";
  }
  AttachTable(name, file);
  return QuoteIdent(name) + "." + QuoteIdent(name);
}

std::unique_ptr<TDbStatement> TSqliteConnection::Prepare(const AnsiString& sql, AnsiString* tail) {
  return PrepareSqlite(sql, tail);
}

std::unique_ptr<TSqliteStatement> TSqliteConnection::PrepareSqlite(const AnsiString& sql, AnsiString* tail) {
  // Only the STANDARD driver needs CREATE TABLE qualified with the table's own file.
  AnsiString text = FKind == TDriverKind::Standard ? RewriteCreate(sql) : sql;
  std::string utf8 = AnsiToDbText(text);
  for (int attempt = 0;; ++attempt) {
    sqlite3_stmt* st = nullptr;
    const char* rest = nullptr;
    // Only the first statement is prepared; rest points just past it inside utf8.
    int rc = sqlite3_prepare_v2(FDb, utf8.c_str(), int(utf8.size()), &st, &rest);
    if (rc == SQLITE_OK) {
      // Wrapped before the write check, so a statement refused there is still finalized.
      auto statement = std::make_unique<TSqliteStatement>(FDb, st);
      // A null statement comes from text that is only blanks or comments; it neither writes nor
      // raises.
      if (st && !sqlite3_stmt_readonly(st)) CheckWritesAllowed();
      if (tail) *tail = DbTextToAnsi(rest, std::strlen(rest));
      return statement;
    }
    // Turns SQLite's denial of an ATTACH into the same refusal error as any other write.
    if (rc == SQLITE_AUTH && WritesRefused) CheckWritesAllowed();
    AnsiString msg = sqlite3_errmsg(FDb);
    // Only a STANDARD connection retries, and only after a missing table, at most MaxAttachRetries
    // times.
    if (FKind != TDriverKind::Standard || attempt >= MaxAttachRetries || msg.rfind(NoSuchTable, 0) != 0)
      RaiseSqliteError(FDb);
    AnsiString name = msg.substr(std::strlen(NoSuchTable));
    // For a qualified "schema.table" message, the schema part names the file to attach.
    if (size_t dot = name.find('.'); dot != AnsiString::npos) name = name.substr(0, dot);
    AnsiString file = FindTableFile(DbTextToAnsi(name.data(), name.size()));
    // Gives up with SQLite's message when there is no such file, when it is already attached
    // (retrying would fail the same way), or when no room can be made.
    if (file.empty() || FAttached.count(UpperCase(name)) || !Attach(name, file)) RaiseSqliteError(FDb);
  }
}

bool TSqliteConnection::HandleDrop(const AnsiString& sql) {
  size_t pos = 0;
  // Handled here: only DROP TABLE [IF EXISTS] followed by a single bare name and nothing but an
  // optional ';'. Any other form returns false and goes to SQLite.
  if (!SameText(ReadWord(sql, pos), "DROP") || !SameText(ReadWord(sql, pos), "TABLE")) return false;
  size_t probe = pos;
  bool ifExists = SameText(ReadWord(sql, probe), "IF");
  if (ifExists) {
    // Steps over EXISTS; pos moves past IF EXISTS only when IF was present.
    ReadWord(sql, probe);
    pos = probe;
  }
  AnsiString name = ReadWord(sql, pos);
  pos = SkipSpace(sql, pos);
  // A qualified name such as a.b stops at the '.', so it is left to SQLite.
  if (name.empty() || (pos < sql.size() && sql[pos] != ';')) return false;
  // IF EXISTS with no table file succeeds without doing anything.
  if (ifExists && FindTableFile(name).empty()) return true;
  DropTable(name);
  return true;
}

int64_t TSqliteConnection::Execute(const AnsiString& sql, const std::function<void(TDbStatement&)>& bind) {
  AnsiString rest = sql;
  int64_t changes = 0;
  // Runs each statement of the text in turn. The count returned is that of the last statement run,
  // not a sum.
  while (!Trim(rest).empty()) {
    AnsiString tail;
    if (FKind == TDriverKind::Standard) {
      // A DROP TABLE is taken whole up to its ';'.
      size_t semi = FindSQLCode(rest, ';', SqliteSQL);
      AnsiString first = semi == AnsiString::npos ? rest : rest.substr(0, semi + 1);
      if (HandleDrop(first)) {
        rest = semi == AnsiString::npos ? AnsiString() : rest.substr(semi + 1);
        continue;
      }
    }
    auto st = PrepareSqlite(rest, &tail);
    if (st->Handle()) {
      // bind is applied to every statement of the text, not just the first.
      if (bind) bind(*st);
      changes = st->ExecuteAll();
    }  // a trailing comment prepares to nothing
    rest = tail;
  }
  return changes;
}

std::vector<AnsiString> TSqliteConnection::TableNames(bool extensions, bool systemTables) {
  std::vector<AnsiString> names;
  if (FKind == TDriverKind::Standard) {
    for (const TSearchRec& rec : FindEntries(FLocation, "*.db")) {
      // Files named only ".db", and files that are not SQLite databases, are left out.
      if (!rec.IsRegular() || rec.Name.size() <= 3 || !IsSqliteFile(FLocation + rec.Name)) continue;
      names.push_back(extensions ? rec.Name : rec.Name.substr(0, rec.Name.size() - 3));
    }
  } else {
    auto st = Prepare("select name from sqlite_master where type in ('table','view') order by name");
    while (st->Step()) {
      TCell c;
      st->ReadCell(0, c);
      // Names starting with sqlite_ in any case are SQLite's own tables, listed only with
      // systemTables.
      if (systemTables || UpperCase(c.Bytes).rfind("SQLITE_", 0) != 0) names.push_back(c.Bytes);
    }
    // sqlite_master never appears in its own rows, so it is added by hand.
    if (systemTables) names.push_back("sqlite_master");
  }
  // Sorted without regard to case, for both drivers.
  std::sort(names.begin(), names.end(), [](const AnsiString& a, const AnsiString& b) { return CompareText(a, b) < 0; });
  return names;
}

bool TSqliteConnection::TableExists(const AnsiString& table) {
  if (FKind == TDriverKind::Standard) {
    AnsiString file = FindTableFile(table);
    if (file.empty() || !IsSqliteFile(file)) return false;
    AnsiString name = StandardTableName(table);
    // If no room can be made to attach the file, it still passes as a table because its header is
    // valid.
    if (!Attach(name, file)) return true;
    // Looks for the table inside its own file's catalog, by name without case.
    auto st = Prepare("select 1 from " + QuoteIdent(name) + ".sqlite_master where type in ('table','view') and name = ?1 collate nocase");
    st->Bind(1, TCell::OfText(name));
    return st->Step();
  }
  auto st = Prepare("select 1 from sqlite_master where type in ('table','view') and name = ?1 collate nocase");
  st->Bind(1, TCell::OfText(table));
  return st->Step();
}

AnsiString TSqliteConnection::TableRef(const AnsiString& table) {
  if (FKind != TDriverKind::Standard) return QuoteIdent(Trim(table));
  AnsiString name = StandardTableName(table);
  AnsiString file = FindTableFile(name);
  // Raises with SQLite's missing-table wording, like a failed statement would.
  if (file.empty()) throw EDatabaseError(NoSuchTable + name);
  AttachTable(name, file);
  return QuoteIdent(name) + "." + QuoteIdent(name);
}

void TSqliteConnection::DropTable(const AnsiString& table, bool keepFile) {
  // Both the SQL drop and deleting the file are writes.
  CheckWritesAllowed();
  if (FKind != TDriverKind::Standard) {
    Execute("DROP TABLE " + QuoteIdent(Trim(table)));
    return;
  }
  AnsiString name = StandardTableName(table);
  AnsiString file = FindTableFile(name);
  if (file.empty()) throw EDatabaseError(NoSuchTable + name);
  if (keepFile) {
    // keepFile drops only the table inside its file, leaving the file on disk.
    Execute("DROP TABLE " + TableRef(name));
    return;
  }
  // Detaching first: a file still in use stays whole and the error says why.
  Detach(name);
  if (!DeleteFile(file)) throw EDatabaseError("Cannot delete table file " + file);
  // The journal may not exist, so its deletion's result is ignored.
  DeleteFile(file + "-journal");
}

AnsiString TSqliteConnection::BareTableName(const AnsiString& table) const {
  return FKind == TDriverKind::Standard ? StandardTableName(table) : Trim(table);
}

AnsiString TSqliteConnection::PragmaPrefix(const AnsiString& table) {
  // For the STANDARD driver, TableRef attaches the table's file first and raises when it has none.
  if (FKind != TDriverKind::Standard) return "main.";
  TableRef(table);
  return QuoteIdent(StandardTableName(table)) + ".";
}

void TSqliteConnection::RecreateTable(const AnsiString& table, const AnsiString& columns,
                                      const std::vector<AnsiString>& indexes) {
  CheckWritesAllowed();
  AnsiString name = BareTableName(table);
  // Drop, create and indexes run in one transaction, so they take effect together or not at all.
  AnsiString script = "DROP TABLE IF EXISTS " + QuoteIdent(name) + "; CREATE TABLE " + QuoteIdent(name) + " (" +
                      columns + ");";
  for (const AnsiString& ix : indexes) script += ix + ";";
  if (FKind != TDriverKind::Standard) {
    Execute("BEGIN; " + script + " COMMIT;");
    return;
  }
  AnsiString file = FindTableFile(name);
  if (file.empty()) file = FLocation + name + ".db";
  // A separate connection opened directly on the table's file, with CREATE, runs the unqualified
  // script in that file's own main schema.
  sqlite3* side = OpenHandle(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  char* err = nullptr;
  int rc = sqlite3_exec(side, AnsiToDbText("BEGIN; " + script + " COMMIT;").c_str(), nullptr, nullptr, &err);
  AnsiString msg = err ? DbTextToAnsi(err, std::strlen(err)) : AnsiString();
  // SQLite's message was copied before being freed, so it is still available for the error raised
  // below.
  sqlite3_free(err);
  sqlite3_close_v2(side);
  if (rc != SQLITE_OK) throw EDatabaseError(msg);
  // Attaching an already attached file is a no-op in Attach, so the table is reachable either way.
  AttachTable(name, file);
}

std::vector<TDbIndexInfo> TSqliteConnection::Indexes(const AnsiString& table) {
  std::vector<TDbIndexInfo> out;
  AnsiString key = BareTableName(table);
  AnsiString prefix = PragmaPrefix(table);
  std::vector<std::pair<int64_t, AnsiString>> pk;
  auto info = Prepare("pragma " + prefix + "table_info(" + QuoteIdent(key) + ")");
  TRecord row;
  while (info->Step()) {
    info->ReadRow(row);
    // In table_info, column 5 is the column's position in the primary key (0 when it is not part
    // of it) and column 1 is the column's name.
    if (row[5].Int > 0) pk.emplace_back(row[5].Int, row[1].Bytes);
  }
  // Sorted by that position, so a key on (b, a) declared in that order lists its fields as "b;a".
  std::sort(pk.begin(), pk.end());
  if (!pk.empty()) {
    AnsiString fields;
    for (const auto& p : pk) fields += (fields.empty() ? "" : ";") + p.second;
    // The primary key is reported first, with an empty name.
    out.push_back(TDbIndexInfo{"", fields, true, true});
  }
  auto list = Prepare("pragma " + prefix + "index_list(" + QuoteIdent(key) + ")");
  while (list->Step()) {
    list->ReadRow(row);
    // An index_list entry whose origin is "pk" repeats the primary key already reported.
    if (row.size() > 3 && row[3].Bytes == "pk") continue;
    AnsiString name = row[1].Bytes;
    auto cols = Prepare("pragma " + prefix + "index_info(" + QuoteIdent(name) + ")");
    AnsiString fields;
    TRecord c;
    while (cols->Step()) {
      cols->ReadRow(c);
      // index_info column 2 is the indexed column's name; fields are joined with ';'.
      fields += (fields.empty() ? "" : ";") + c[2].Bytes;
    }
    // index_list column 2 is the unique flag.
    out.push_back(TDbIndexInfo{name, fields, false, row[2].Int != 0});
  }
  return out;
}

// SQLite leaves autocommit mode between BEGIN and COMMIT or ROLLBACK.
bool TSqliteConnection::InTransaction() const { return !sqlite3_get_autocommit(FDb); }

// Compares the primary code only, since extended result codes are off; any constraint failure, not
// only a key clash, counts.
bool TSqliteConnection::LastErrorWasKeyViolation() const { return sqlite3_errcode(FDb) == SQLITE_CONSTRAINT; }
