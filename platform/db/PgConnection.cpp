// PostgreSQL through libpq: statement texts rewritten for the server, rows
// streamed in single-row mode and turned into the cells of the dataset layer,
// the table operations in the server's catalog, and errors with SQLSTATE.
#include "PgConnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CodePage.h"
#include "SqlScanner.h"
#include "SqliteConnection.h"

namespace {

// Built-in type numbers of the server; they never change between versions.
enum : Oid {
  BoolOid = 16, ByteaOid = 17, CharOid = 18, NameOid = 19, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23,
  TextOid = 25, OidOid = 26, JsonOid = 114, XmlOid = 142, Float4Oid = 700, Float8Oid = 701, MoneyOid = 790,
  BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114,
  TimestamptzOid = 1184, TimetzOid = 1266, NumericOid = 1700, UuidOid = 2950, JsonbOid = 3802
};

// The declared type the field types are derived from, and how values read.
TPgColumn ColumnOf(const char* name, Oid type, int mod) {
  // Builds the column's name, the type name declared to the dataset layer, and the kind that
  // decides how ValueCell reads its texts; a type number missing from the switch keeps the name
  // and whatever DeclType and Kind a fresh TPgColumn holds.
  TPgColumn c;
  c.Name = DbTextToAnsi(name, std::strlen(name));
  // Appends a length only when one is known: sized("VARCHAR", 20) gives "VARCHAR(20)", a length of
  // 0 gives plain "VARCHAR".
  auto sized = [&](const char* base, int length) {
    return length > 0 ? AnsiString(base) + "(" + IntToStr(length) + ")" : AnsiString(base);
  };
  switch (type) {
    case BoolOid: c.DeclType = "BOOL"; c.Kind = TPgValueKind::Boolean; break;
    case ByteaOid: c.DeclType = "BYTEA"; c.Kind = TPgValueKind::Bytes; break;
    case CharOid: c.DeclType = "CHAR(1)"; break;
    case NameOid: c.DeclType = "VARCHAR(63)"; break;
    case Int2Oid: c.DeclType = "INT2"; c.Kind = TPgValueKind::Integer; break;
    case Int4Oid: c.DeclType = "INT4"; c.Kind = TPgValueKind::Integer; break;
    // OIDs are unsigned 32-bit values that can pass the INT4 range, so they are widened like INT8.
    case Int8Oid: case OidOid: c.DeclType = "INT8"; c.Kind = TPgValueKind::Integer; break;
    case TextOid: case JsonOid: case JsonbOid: case XmlOid: c.DeclType = "TEXT"; break;
    case Float4Oid: c.DeclType = "FLOAT4"; c.Kind = TPgValueKind::Float; break;
    case Float8Oid: c.DeclType = "FLOAT8"; c.Kind = TPgValueKind::Float; break;
    case MoneyOid: c.DeclType = "MONEY"; c.Kind = TPgValueKind::Money; break;
    // The server stores a character length plus 4 in the type modifier, and -1 when none is given:
    // a modifier of 24 gives CHAR(20), and -1 gives plain CHAR.
    case BpcharOid: c.DeclType = sized("CHAR", mod > 4 ? mod - 4 : 0); break;
    case VarcharOid: c.DeclType = sized("VARCHAR", mod > 4 ? mod - 4 : 0); break;
    case DateOid: c.DeclType = "DATE"; break;
    case TimeOid: c.DeclType = "TIME"; break;
    case TimetzOid: c.DeclType = "TIME"; c.Kind = TPgValueKind::ZonedTime; break;
    case TimestampOid: c.DeclType = "TIMESTAMP"; break;
    case TimestamptzOid: c.DeclType = "TIMESTAMP"; c.Kind = TPgValueKind::ZonedTime; break;
    case NumericOid:
      c.Kind = TPgValueKind::Numeric;
      // The modifier minus 4 holds the precision in its high 16 bits and the scale in its low 16
      // bits: 4 + (10 << 16) + 2 = 655366 gives NUMERIC(10,2), while -1 (no limits) gives plain
      // NUMERIC.
      c.DeclType = mod >= 4 ? "NUMERIC(" + IntToStr(((mod - 4) >> 16) & 0xffff) + "," + IntToStr((mod - 4) & 0xffff) + ")"
                            : AnsiString("NUMERIC");
      break;
    case UuidOid: c.DeclType = "UUID"; break;
    default: break;  // shown as the server's text
  }
  return c;
}

// Gives -1 for any character that is not a hexadecimal digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Numbers keep SQLite's NUMERIC rule: whole values that fit are integers.
void NumericCell(const char* p, size_t n, TCell& cell) {
  // The whole text must parse as an int64, so "42" becomes the integer 42, while "42.50" stops at
  // the dot and "99999999999999999999" overflows; both fall through to a double.
  int64_t whole = 0;
  auto [end, ec] = std::from_chars(p, p + n, whole);
  if (ec == std::errc() && end == p + n) {
    cell.Kind = TCell::Integer;
    cell.Int = whole;
    return;
  }
  cell.Kind = TCell::Float;
  cell.Real = std::strtod(std::string(p, n).c_str(), nullptr);
}

// A server text in the statement's column kind.
void ValueCell(const TPgColumn& col, const char* p, size_t n, TCell& cell) {
  switch (col.Kind) {
    case TPgValueKind::Integer: {
      cell.Kind = TCell::Integer;
      // Integer texts from the server are plain decimal digits with an optional sign, so they are
      // read without a fallback.
      std::from_chars(p, p + n, cell.Int);
      return;
    }
    case TPgValueKind::Float: {
      cell.Kind = TCell::Float;
      auto [end, ec] = std::from_chars(p, p + n, cell.Real);
      // from_chars does not read the server's spellings "NaN", "Infinity" and "-Infinity", so
      // strtod gets a second try at them.
      if (ec != std::errc() || end != p + n) cell.Real = std::strtod(p, nullptr);  // NaN, Infinity
      return;
    }
    case TPgValueKind::Numeric:
      NumericCell(p, n, cell);
      return;
    case TPgValueKind::Money: {
      // "-$1,234.56" in the C monetary locale the session uses.
      std::string digits;
      // Keeps only digits, the dot and the minus sign, so "-$1,234.56" becomes "-1234.56" and
      // reads as -1234.56.
      for (size_t i = 0; i < n; ++i)
        if ((p[i] >= '0' && p[i] <= '9') || p[i] == '.' || p[i] == '-') digits += p[i];
      cell.Kind = TCell::Float;
      cell.Real = std::strtod(digits.c_str(), nullptr);
      return;
    }
    case TPgValueKind::Boolean:
      cell.Kind = TCell::Integer;
      // The session's text form of a boolean is "t" or "f".
      cell.Int = n > 0 && p[0] == 't' ? 1 : 0;
      return;
    case TPgValueKind::Bytes: {
      cell.Kind = TCell::Blob;
      cell.Bytes.clear();
      // With bytea_output = hex the value reads "\x" and two digits per byte, so "\x0a0b" (n = 6)
      // gives the two bytes 10 and 11; any other text is taken as raw bytes.
      if (n >= 2 && p[0] == '\\' && p[1] == 'x') {
        cell.Bytes.reserve((n - 2) / 2);
        for (size_t i = 2; i + 1 < n; i += 2) cell.Bytes += char(HexDigit(p[i]) * 16 + HexDigit(p[i + 1]));
      } else {
        cell.Bytes.assign(p, n);
      }
      return;
    }
    case TPgValueKind::ZonedTime: {
      // The zone is dropped: the program's dates have none. The value is in
      // the session's time zone.
      size_t from = n > 11 && p[4] == '-' ? 11 : 0;
      size_t cut = n;
      for (size_t i = from; i < n; ++i)
        if (p[i] == '+' || p[i] == '-') { cut = i; break; }
      cell.Kind = TCell::Text;
      cell.Bytes.assign(p, cut);
      return;
    }
    case TPgValueKind::Text:
      cell.Kind = TCell::Text;
      DbTextAssign(p, n, cell.Bytes);
      return;
  }
}

constexpr const char* ConnectionLostInTransaction =
    "The connection to the server was lost and made anew; the open transaction was rolled back";

// The server numbers parameters ($1, $2 …): each name gets the number of its
// first appearance, in any letter case.
size_t NumberOfParameter(std::vector<AnsiString>& names, const AnsiString& name) {
  // Compares case-insensitively, so ":x" and ":X" share one number: "a = :x or b = :X and c = :y"
  // becomes "$1", "$1" and "$2", with names {x, y}.
  for (size_t k = 0; k < names.size(); ++k)
    if (AnsiSameText(names[k], name)) return k + 1;
  names.push_back(name);
  return names.size();
}

// "?N" at `at` (the SQLite form of a numbered parameter): the end of its
// digits, or `at` when none stands there.
size_t NumberedParameterEnd(const AnsiString& text, size_t at) {
  // The caller passes an index inside the text, so no bounds check is made before reading the
  // first character.
  if (text[at] != '?') return at;
  size_t j = at + 1;
  while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
  return j;
}

// Copies one parameter at `at` in the server's form; false when none stands there.
bool RewriteParameter(const AnsiString& text, size_t& at, TServerText& out) {
  if (const size_t end = SQLParameterEnd(text, at); end > at) {
    // The character at `at` is the parameter's prefix; only what follows it is kept as the name.
    out.Sql += "$" + std::to_string(NumberOfParameter(out.ParamNames, text.substr(at + 1, end - at - 1)));
    at = end;
    return true;
  }
  // A bare "?" ends one past `at` with no digits, so it is not rewritten and is copied as it
  // stands.
  if (const size_t end = NumberedParameterEnd(text, at); end > at + 1) {
    const size_t number = size_t(std::atoi(text.c_str() + at + 1));
    // Numbers without names keep their place in the list.
    while (out.ParamNames.size() < number) out.ParamNames.push_back("");
    out.Sql += "$" + text.substr(at + 1, end - at - 1);
    at = end;
    return true;
  }
  return false;
}

}  // namespace

// Walks the text piece by piece with the PostgreSQL dialect of the scanner, so quotes and comments
// are copied whole and a ';' or '?' inside them is never taken for a statement end or a parameter.
TServerText RewriteForServer(const AnsiString& text) {
  TServerText out;
  for (size_t at = 0; at < text.size();) {
    const TSQLPiece piece = SQLPieceAt(text, at, PostgresSQL);
    // Only the first statement is rewritten; the text after its semicolon is handed back in Tail
    // for the caller to prepare next.
    if (piece.Kind == TSQLPieceKind::Symbol && text[at] == ';') {
      out.Tail = text.substr(at + 1);
      break;
    }
    if (piece.Kind != TSQLPieceKind::Comment && piece.Kind != TSQLPieceKind::Blank) out.Empty = false;
    // A symbol piece that starts a parameter is replaced by its "$n" form, and the loop continues
    // at the end RewriteParameter reports rather than at the piece's end.
    if (piece.Kind == TSQLPieceKind::Symbol && RewriteParameter(text, at, out)) continue;
    out.Sql.append(text, at, piece.End - at);
    at = piece.End;
  }
  // A text of only comments and blanks gives an empty Sql, which IsEmpty-based callers skip;
  // anything else is converted to the server's UTF-8 encoding once, after the rewrite.
  if (out.Empty) out.Sql.clear();
  else out.Sql = AnsiToDbText(out.Sql);
  return out;
}

namespace {

// Accepts null; trailing newlines, carriage returns and spaces that libpq puts after its messages
// are removed.
AnsiString TrimMessage(const char* text) {
  AnsiString s = text ? DbTextToAnsi(text, std::strlen(text)) : AnsiString();
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

void TPgResultFree::operator()(pg_result* r) const noexcept { PQclear(r); }

// ---------------------------------------------------------------------------

TPgStatement::TPgStatement(std::shared_ptr<TPgConnection> conn, std::string sql, std::vector<AnsiString> paramNames)
    : FConn(std::move(conn)), FSql(std::move(sql)), FParamNames(std::move(paramNames)) {
  // One slot per distinct parameter, unbound slots stay empty and are sent as NULL; format 0 is
  // text and type 0 leaves the type to the server.
  FValues.resize(FParamNames.size());
  FFormats.assign(FParamNames.size(), 0);
  FTypes.assign(FParamNames.size(), 0);
}

TPgStatement::~TPgStatement() {
  // The statement is stopped and drained first so the connection can take the next query; then the
  // connection forgets it so it never detaches a destroyed statement.
  Abandon();
  FConn->Release(this);
}

AnsiString TPgStatement::ParamName(int index) const {
  // Numbers run from 1; out of range gives an empty name, as does a "?N" place that has no name.
  return index >= 1 && size_t(index) <= FParamNames.size() ? FParamNames[size_t(index - 1)] : AnsiString();
}

void TPgStatement::Bind(int index, const TCell& value) {
  // Index is 1-based, as in the "$n" numbers of the rewritten text.
  if (index < 1 || size_t(index) > FValues.size()) throw EDatabaseError("Parameter number out of range: " + IntToStr(index));
  size_t i = size_t(index - 1);
  FFormats[i] = 0;
  FTypes[i] = 0;  // the server infers the type from where the parameter stands
  switch (value.Kind) {
    case TCell::Null: FValues[i].reset(); break;
    case TCell::Integer: FValues[i] = std::to_string(value.Int); break;
    case TCell::Float: {
      char buf[32];
      // to_chars writes the shortest text that reads back as the same double; the 32-byte buffer
      // is more than that needs.
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value.Real);
      FValues[i] = ec == std::errc() ? std::string(buf, end) : std::string("NaN");
      break;
    }
    case TCell::Text: FValues[i] = AnsiToDbText(value.Bytes); break;
    // Bytes go in binary format with the bytea type, so they reach the server unescaped and any
    // byte value is kept.
    case TCell::Blob:
      FValues[i] = value.Bytes;
      FFormats[i] = 1;
      FTypes[i] = ByteaOid;
      break;
  }
}

void TPgStatement::Send() {
  // Only one query can be in flight on a libpq connection, so a statement still streaming there is
  // first buffered by Claim.
  FConn->Claim(this);
  PGconn* c = FConn->Handle();
  PGTransactionStatusType before = PQtransactionStatus(c);
  // Taken before sending, because while the query runs the status reads as active; InTransaction
  // and Abandon rely on this saved value.
  FInBlock = before == PQTRANS_INTRANS || before == PQTRANS_INERROR;
  FConn->NoteBlock(FInBlock);
  std::vector<const char*> values(FValues.size());
  std::vector<int> lengths(FValues.size());
  for (size_t i = 0; i < FValues.size(); ++i) {
    // The pointers refer into FValues, which must not change until PQsendQueryParams has returned.
    values[i] = FValues[i] ? FValues[i]->data() : nullptr;
    lengths[i] = FValues[i] ? int(FValues[i]->size()) : 0;
  }
  if (!PQsendQueryParams(c, FSql.c_str(), int(FValues.size()), FTypes.data(), values.data(), lengths.data(),
                         FFormats.data(), 0))
    FConn->Raise(FConn->ConnectionError());
  FState = TState::Streaming;
  FConn->SetStreaming(this);
  // Single-row mode has to be chosen right after the send and before the first PQgetResult; each
  // row then arrives as a result of its own.
  PQsetSingleRowMode(c);
}

bool TPgStatement::TakeResult(TPgResult r) {
  // A null result before any final status means the stream ended early, for instance because the
  // connection broke.
  if (!r) {
    // The stream ended without the statement's final status: the
    // connection broke. The rows read so far are not the whole result.
    AnsiString msg = FConn->ConnectionError();
    Finish();
    FConn->Raise(msg.empty() ? AnsiString("Connection to the server lost") : msg);
  }
  switch (PQresultStatus(r.get())) {
    case PGRES_SINGLE_TUPLE:
      // The first row also carries the column descriptions, so the columns are taken from it when
      // Describe has not run.
      if (!FDescribed) TakeColumns(r.get());
      FRow = std::move(r);
      return true;
    case PGRES_TUPLES_OK:
      if (!FDescribed) TakeColumns(r.get());
      // In single-row mode a query's last result holds no rows and only its status; a query
      // changes no rows, so the count is 0.
      FChanged = 0;
      Finish();
      return false;
    case PGRES_COMMAND_OK:
      if (!FDescribed) TakeColumns(r.get());
      // PQcmdTuples gives the affected row count as text, and an empty text for commands without
      // one, which atoll reads as 0.
      FChanged = std::atoll(PQcmdTuples(r.get()));
      Finish();
      return false;
    case PGRES_EMPTY_QUERY:
      Finish();
      return false;
    default: {
      // The message is built while the result is still alive, and ResultError records its SQLSTATE
      // on the connection; only then is the rest drained.
      AnsiString msg = FConn->ResultError(r.get());
      r.reset();
      Finish();
      FConn->Raise(msg);
    }
  }
}

bool TPgStatement::Step() {
  // A text of only comments does nothing and yields no rows.
  if (IsEmpty()) return false;
  // The query is sent lazily on the first Step, so binds made after Prepare and before the first
  // Step take effect.
  if (FState == TState::Idle) Send();
  // Dropping the previous row first makes ReadCell read NULL once the result has ended.
  FRow.reset();
  switch (FState) {
    case TState::Streaming:
      return TakeResult(TPgResult(PQgetResult(FConn->Handle())));
    case TState::Buffered:
      // Results that Detach kept in memory are replayed in order, as if they still came from the
      // server.
      if (!FPending.empty()) {
        TPgResult r = std::move(FPending.front());
        FPending.pop_front();
        return TakeResult(std::move(r));
      }
      FState = TState::Done;
      if (!FPendingError.empty()) {
        AnsiString msg;
        // The swap clears the stored error so it is raised only once.
        std::swap(msg, FPendingError);
        FConn->NoteSqlState(FPendingState);
        FConn->Raise(msg);
      }
      return false;
    default:
      return false;
  }
}

void TPgStatement::Finish() noexcept {
  if (FState == TState::Streaming) {
    while (PGresult* r = PQgetResult(FConn->Handle())) PQclear(r);
    FConn->Release(this);
  }
  FPending.clear();
  FState = TState::Done;
}

void TPgStatement::Detach() noexcept {
  // Called by Claim when another statement needs the connection: all remaining results are read
  // into memory so this statement can go on stepping later.
  if (FState != TState::Streaming) return;
  // The last result is the statement's status; a failure is kept to be
  // raised where the reader reaches it.
  while (PGresult* r = PQgetResult(FConn->Handle())) {
    ExecStatusType st = PQresultStatus(r);
    if (st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE || st == PGRES_NONFATAL_ERROR) {
      // PQresultErrorField returns null when a field is missing, so the SQLSTATE is taken only
      // when present.
      FPendingState = PQresultErrorField(r, PG_DIAG_SQLSTATE) ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : "";
      FPendingError = FConn->ResultError(r);
      PQclear(r);
    } else {
      FPending.emplace_back(r);
    }
  }
  // With no error kept, the last kept result must be a final status; if it is missing, or only
  // rows were read, the stream broke, and the connection's message is kept to be raised after the
  // rows.
  if (FPendingError.empty() && (FPending.empty() || (PQresultStatus(FPending.back().get()) != PGRES_TUPLES_OK &&
                                                     PQresultStatus(FPending.back().get()) != PGRES_COMMAND_OK &&
                                                     PQresultStatus(FPending.back().get()) != PGRES_EMPTY_QUERY)))
    FPendingError = FConn->ConnectionError();
  FState = TState::Buffered;
  FConn->Release(this);
}

void TPgStatement::Abandon() noexcept {
  FRow.reset();
  if (FState == TState::Streaming && !FInBlock) {
    // Outside a transaction block the server may stop at once; inside one a
    // cancel would spoil the block, so the rest is read and dropped instead.
    if (PGcancel* cancel = PQgetCancel(FConn->Handle())) {
      char err[256];
      // The cancel is only a request; the result is read and its error text in err is ignored, and
      // Finish drains what the server still sends either way.
      PQcancel(cancel, err, sizeof err);
      PQfreeCancel(cancel);
    }
  }
  Finish();
}

void TPgStatement::Reset() {
  // Besides stopping the run, the stored error, change count and state are cleared so the next
  // Step sends the query again with the current binds; columns already described are kept.
  Abandon();
  FPendingError.clear();
  FChanged = 0;
  FState = TState::Idle;
}

int64_t TPgStatement::ExecuteAll() {
  // Steps through every row and drops it; the count is that of the command just run, 0 for a
  // query.
  while (Step()) {
  }
  return FChanged;
}

// Const because the columns are filled lazily from Describe and from the first result; the members
// it writes must be mutable.
void TPgStatement::TakeColumns(const pg_result* r) const {
  FColumns.clear();
  int n = PQnfields(r);
  for (int i = 0; i < n; ++i) FColumns.push_back(ColumnOf(PQfname(r, i), PQftype(r, i), PQfmod(r, i)));
  FDescribed = true;
}

// The columns before the first run: the server describes the statement.
void TPgStatement::Describe() const {
  if (FDescribed || IsEmpty()) return;
  // Once the statement has been sent, its first result supplies the columns, and the connection is
  // busy with the stream.
  if (FState != TState::Idle) return;  // the first result describes it
  auto* self = const_cast<TPgStatement*>(this);
  FConn->Claim(self);
  PGconn* c = FConn->Handle();
  // Prepares under the unnamed statement name, which the next prepare replaces, and passes the
  // parameter types set by binds so far; both calls wait for the server's reply.
  TPgResult prepared(PQprepare(c, "", FSql.c_str(), int(FTypes.size()), FTypes.data()));
  if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) FConn->Raise(FConn->ResultError(prepared.get()));
  TPgResult described(PQdescribePrepared(c, ""));
  if (PQresultStatus(described.get()) != PGRES_COMMAND_OK) FConn->Raise(FConn->ResultError(described.get()));
  TakeColumns(described.get());
}

int TPgStatement::ColumnCount() const {
  Describe();
  return int(FColumns.size());
}

AnsiString TPgStatement::ColumnName(int index) const {
  Describe();
  // The cast makes a negative index very large, so it too gives an empty name.
  return size_t(index) < FColumns.size() ? FColumns[size_t(index)].Name : AnsiString();
}

AnsiString TPgStatement::ColumnDeclType(int index) const {
  Describe();
  return size_t(index) < FColumns.size() ? FColumns[size_t(index)].DeclType : AnsiString();
}

void TPgStatement::ReadCell(int index, TCell& cell) const {
  // No current row, before the first Step or after the last, reads as NULL.
  if (!FRow || PQgetisnull(FRow.get(), 0, index)) {
    cell.Kind = TCell::Null;
    return;
  }
  ValueCell(FColumns[size_t(index)], PQgetvalue(FRow.get(), 0, index), size_t(PQgetlength(FRow.get(), 0, index)), cell);
}

void TPgStatement::ReadRow(TRecord& rec) const {
  size_t n = FColumns.size();
  // Only resized when the width differs, so a record reused for each row keeps its cells.
  if (rec.size() != n) rec.resize(n);
  for (size_t i = 0; i < n; ++i) ReadCell(int(i), rec[i]);
}

// ---------------------------------------------------------------------------

std::shared_ptr<TPgConnection> TPgConnection::Open(const std::vector<std::pair<AnsiString, AnsiString>>& params) {
  // Names match case-insensitively and values are trimmed; the first match wins, and a missing
  // name gives an empty value.
  auto param = [&](const char* name) {
    for (const auto& [n, v] : params)
      if (SameText(n, name)) return Trim(v);
    return AnsiString();
  };
  struct TKeyword {
    const char* Alias;
    const char* Libpq;
  };
  // Maps the program's parameter names to libpq's keywords; empty values are left out so libpq's
  // own defaults apply.
  static constexpr TKeyword Keywords[] = {
      {PgParam::ServerName, "host"}, {PgParam::Port, "port"},       {PgParam::DatabaseName, "dbname"},
      {PgParam::UserName, "user"},   {PgParam::Service, "service"},
  };
  std::vector<std::string> keys, values;
  for (const TKeyword& k : Keywords) {
    AnsiString v = param(k.Alias);
    if (v.empty()) continue;
    keys.push_back(k.Libpq);
    values.push_back(AnsiToUtf8(v));
  }
  // A password keeps its blanks.
  AnsiString password;
  // Unlike the others the password is not trimmed, and the last match wins.
  for (const auto& [n, value] : params)
    if (SameText(n, PgParam::Password)) password = value;
  if (!password.empty()) {
    keys.push_back("password");
    values.push_back(AnsiToUtf8(password));
  }
  AnsiString timeout = param(PgParam::ConnectTimeout);
  keys.push_back("connect_timeout");
  values.push_back(timeout.empty() ? std::to_string(DefaultPgConnectTimeout) : std::string(timeout));
  keys.push_back("client_encoding");
  // The session talks UTF-8, which DbTextToAnsi and AnsiToDbText convert from and to.
  values.push_back("UTF8");
  keys.push_back("application_name");
  values.push_back("vorda");
  std::vector<const char*> k, v;
  for (size_t i = 0; i < keys.size(); ++i) {
    k.push_back(keys[i].c_str());
    v.push_back(values[i].c_str());
  }
  // PQconnectdbParams reads both arrays up to a null entry; the final 0 keeps a dbname value from
  // being read as a whole connection string.
  k.push_back(nullptr);
  v.push_back(nullptr);
  PGconn* c = PQconnectdbParams(k.data(), v.data(), 0);
  // libpq returns a null handle only when it cannot allocate one.
  if (!c) throw EDatabaseError("Out of memory");
  // The handle is owned by the connection before the status check, so a failed connection is freed
  // by the destructor when Raise throws.
  std::shared_ptr<TPgConnection> conn(new TPgConnection(c, password));
  if (PQstatus(c) != CONNECTION_OK) conn->Raise(conn->ConnectionError());
  // Notices (a cascading drop, an implicit index) are no errors and go nowhere.
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  conn->SetUpSession();
  return conn;
}

// Values are read in these forms: ISO dates, hexadecimal bytes, money
// without the locale's own notation.
void TPgConnection::SetUpSession() {
  // Each setting fixes a text form that ValueCell parses: ISO dates, "\x" hex bytes, and money in
  // the C locale's notation.
  TPgResult set(PQexec(FConn, "SET DateStyle = ISO; SET bytea_output = hex; SET lc_monetary = 'C'; "
                              "SET IntervalStyle = postgres"));
  if (PQresultStatus(set.get()) != PGRES_COMMAND_OK) Raise(ResultError(set.get()));
}

// A connection that broke is made anew for the next statement; the error of
// the break was raised where it happened. A transaction open at the time is
// gone with it, and that is said once.
void TPgConnection::Reconnect() {
  // PQreset reopens with the same parameters, but the new session has the server's defaults again,
  // so the settings are repeated.
  PQreset(FConn);
  if (PQstatus(FConn) != CONNECTION_OK) Raise(ConnectionError());
  SetUpSession();
  // The break's own error was already raised; this second error is raised after a good reconnect,
  // once, so the caller learns the work in the open transaction is gone while the connection stays
  // usable.
  if (FInBlockAtLastSend) {
    FInBlockAtLastSend = false;
    Raise(ConnectionLostInTransaction);
  }
}

TPgConnection::~TPgConnection() { PQfinish(FConn); }

AnsiString TPgConnection::Scrub(AnsiString text) const {
  // An empty password is skipped, since find would match it at every position.
  if (FPassword.size() < 1) return text;
  // Each found copy is replaced by "***", and the search resumes just after the stars.
  for (size_t at = text.find(FPassword); at != AnsiString::npos; at = text.find(FPassword, at + 3))
    text.replace(at, FPassword.size(), "***");
  return text;
}

AnsiString TPgConnection::ConnectionError() const { return Scrub(TrimMessage(PQerrorMessage(FConn))); }

// As a side effect the SQLSTATE is stored on the connection, or cleared when the result has none.
AnsiString TPgConnection::ResultError(const pg_result* r) {
  const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
  const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
  const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL);
  FLastSqlState = state ? state : "";
  // Errors libpq makes itself carry no primary field; then its whole message is used, or the
  // connection's when that too is empty.
  if (!primary) {
    AnsiString msg = TrimMessage(PQresultErrorMessage(r));
    return Scrub(msg.empty() ? ConnectionError() : msg);
  }
  AnsiString msg = TrimMessage(primary);
  // For example 'relation "t" does not exist (SQLSTATE 42P01)', with the detail on a second line.
  if (state) msg += " (SQLSTATE " + AnsiString(state) + ")";
  if (detail) msg += "\n" + TrimMessage(detail);
  return Scrub(msg);
}

void TPgConnection::Raise(const AnsiString& message) const { throw EDatabaseError(message); }

void TPgConnection::Claim(TPgStatement* st) {
  // The other statement's rows are read into memory; FStreaming is cleared because this statement
  // may only describe itself, and Send sets it again once sending is done.
  if (FStreaming && FStreaming != st) FStreaming->Detach();
  FStreaming = nullptr;
}

void TPgConnection::Release(TPgStatement* st) noexcept {
  if (FStreaming == st) FStreaming = nullptr;
}

std::unique_ptr<TDbStatement> TPgConnection::Prepare(const AnsiString& sql, AnsiString* tail) {
  // A connection found broken is reopened before the text is rewritten, so the statement is made
  // on a working session.
  if (PQstatus(FConn) != CONNECTION_OK) Reconnect();
  TServerText text = RewriteForServer(sql);
  if (tail) *tail = text.Tail;
  return std::make_unique<TPgStatement>(shared_from_this(), std::move(text.Sql), std::move(text.ParamNames));
}

int64_t TPgConnection::Execute(const AnsiString& sql, const std::function<void(TDbStatement&)>& bind) {
  AnsiString rest = sql;
  int64_t changes = 0;
  // Runs a script statement by statement, handing each one's tail to the next round; bind is
  // called for each non-empty statement.
  while (!Trim(rest).empty()) {
    AnsiString tail;
    auto st = Prepare(rest, &tail);
    if (!st->IsEmpty()) {
      if (bind) bind(*st);
      // Only the last non-empty statement's count is kept: for "DELETE …; INSERT …" it is the
      // INSERT's.
      changes = st->ExecuteAll();
    }
    rest = tail;
  }
  return changes;
}

bool TPgConnection::InTransaction() const {
  // While a statement streams, the server's status reads as active, so the status seen when that
  // statement was sent is used.
  if (FStreaming) return FStreaming->FInBlock;
  PGTransactionStatusType st = PQtransactionStatus(FConn);
  return st == PQTRANS_INTRANS || st == PQTRANS_INERROR;
}

std::vector<AnsiString> TPgConnection::TableNames(bool, bool systemTables) {
  // Tables, views, materialized views, partitioned and foreign tables; those visible on the search
  // path are named bare, others with their schema, and TOAST schemas are always left out.
  auto st = Prepare(
      "select case when pg_table_is_visible(c.oid) then c.relname else n.nspname || '.' || c.relname end "
      "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
      "where c.relkind in ('r', 'v', 'm', 'p', 'f') and n.nspname not like 'pg\\_toast%' "
      "and (?1 <> 0 or (n.nspname <> 'information_schema' and n.nspname <> 'pg_catalog'))");
  // The flag becomes $1 and decides whether information_schema and pg_catalog are listed.
  st->Bind(1, TCell::OfInt(systemTables ? 1 : 0));
  std::vector<AnsiString> names;
  TCell c;
  while (st->Step()) {
    st->ReadCell(0, c);
    names.push_back(c.Bytes);
  }
  // Sorted without regard to letter case.
  std::sort(names.begin(), names.end(), [](const AnsiString& a, const AnsiString& b) { return CompareText(a, b) < 0; });
  return names;
}

AnsiString TPgConnection::BareTableName(const AnsiString& table) const {
  AnsiString t = Trim(table);
  size_t dot = t.find('.');
  // Everything after the first dot, so "s.t" gives "t".
  return dot == AnsiString::npos ? t : t.substr(dot + 1);
}

bool TPgConnection::ResolveTable(const AnsiString& table, AnsiString& schema, AnsiString& name) {
  AnsiString t = Trim(table);
  size_t dot = t.find('.');
  // Matches the name without regard to case but puts an exact match first; with no schema only
  // tables visible on the search path count, with one only that schema's.
  auto st = Prepare(
      "select n.nspname, c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
      "where c.relkind in ('r', 'v', 'm', 'p', 'f') and lower(c.relname) = lower(?1) "
      "and (case when ?2 = '' then pg_table_is_visible(c.oid) else n.nspname = ?2 end) "
      "order by c.relname = ?1 desc limit 1");
  st->Bind(1, TCell::OfText(dot == AnsiString::npos ? t : t.substr(dot + 1)));
  // "?1" and "?2" each appear twice in the text; the rewrite gives both uses of each the same
  // number.
  st->Bind(2, TCell::OfText(dot == AnsiString::npos ? AnsiString() : t.substr(0, dot)));
  if (!st->Step()) return false;
  TRecord row;
  st->ReadRow(row);
  // The names come back as the catalog spells them, whatever case the caller used.
  schema = row[0].Bytes;
  name = row[1].Bytes;
  return true;
}

bool TPgConnection::TableExists(const AnsiString& table) {
  AnsiString schema, name;
  return ResolveTable(table, schema, name);
}

AnsiString TPgConnection::TableRef(const AnsiString& table) {
  AnsiString schema, name;
  // Both parts are quoted, so names with capitals or spaces keep their exact spelling.
  if (ResolveTable(table, schema, name)) return QuoteIdent(schema) + "." + QuoteIdent(name);
  AnsiString t = Trim(table);
  size_t dot = t.find('.');
  // A table that was not found is quoted as given, split at its first dot.
  return dot == AnsiString::npos ? QuoteIdent(t) : QuoteIdent(t.substr(0, dot)) + "." + QuoteIdent(t.substr(dot + 1));
}

void TPgConnection::DropTable(const AnsiString& table, bool) { Execute("DROP TABLE " + TableRef(table)); }

void TPgConnection::RecreateTable(const AnsiString& table, const AnsiString& columns,
                                  const std::vector<AnsiString>& indexes) {
  AnsiString ref = TableRef(table);
  AnsiString script;
  // Drop, create and indexes run as one script, so each index entry is a whole statement of its
  // own.
  if (TableExists(table)) script += "DROP TABLE " + ref + "; ";
  script += "CREATE TABLE " + ref + " (" + columns + ");";
  for (const AnsiString& ix : indexes) script += ix + ";";
  // Inside the caller's transaction no BEGIN is sent and a failure is left for the caller to roll
  // back; otherwise the work either all commits or all rolls back.
  bool own = !InTransaction();
  if (own) Execute("BEGIN");
  try {
    Execute(script);
  } catch (const EDatabaseError&) {
    if (own) Execute("ROLLBACK");
    throw;
  }
  if (own) Execute("COMMIT");
}

std::vector<TDbIndexInfo> TPgConnection::Indexes(const AnsiString& table) {
  std::vector<TDbIndexInfo> out;
  auto st = Prepare(
      "select i.relname, x.indisprimary, x.indisunique, array_to_string(array("
      "select a.attname from unnest(x.indkey) with ordinality k(num, ord) "
      "join pg_attribute a on a.attrelid = x.indrelid and a.attnum = k.num order by k.ord), ';') "
      "from pg_index x join pg_class i on i.oid = x.indexrelid "
      "where x.indrelid = ?1::text::regclass order by x.indisprimary desc, i.relname");
  // The quoted reference is cast to regclass by the server, so a missing table fails with the
  // server's error.
  st->Bind(1, TCell::OfText(TableRef(table)));
  TRecord row;
  while (st->Step()) {
    st->ReadRow(row);
    bool primary = row[1].Int != 0;
    // Key columns are joined with ';' in the index's own key order; the primary key's index sorts
    // first and is given an empty first field.
    out.push_back(TDbIndexInfo{primary ? AnsiString() : row[0].Bytes, row[3].Bytes, primary, row[2].Int != 0});
  }
  return out;
}

AnsiString TPgConnection::DeclaredType(TFieldType type, int size) const {
  switch (type) {
    // Types this server spells differently get their own names; the list after these shares the
    // common names of DeclaredTypeOf, and any other type is stored as bytes.
    case ftWord: case ftAutoInc: return "INTEGER";
    case ftFloat: return "DOUBLE PRECISION";
    case ftDateTime: return "TIMESTAMP";
    case ftMemo: case ftFmtMemo: return "TEXT";
    case ftGuid: return "UUID";
    case ftUnknown: return "TEXT";
    case ftString: case ftWideString: case ftFixedChar: case ftSmallint: case ftInteger: case ftBoolean:
    case ftCurrency: case ftBCD: case ftDate: case ftTime: case ftLargeint:
      return DeclaredTypeOf(type, size);
    default: return "BYTEA";
  }
}
