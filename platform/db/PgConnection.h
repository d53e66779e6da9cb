// The PostgreSQL connection under a "POSTGRESQL" database, through libpq.
//
// A statement's rows stream from the server one at a time, so a long read
// keeps only the current row. The server runs one statement per connection
// at a time: when another statement needs the connection, the rows still due
// to a streaming one are read into that statement first.
//
// Texts travel as UTF-8 and are in the code page in the program; values come
// as the cells the SQLite drivers give (integers, floats, ISO date texts,
// booleans as 0/1, bytes as blobs), so the dataset layer reads both alike.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DbConnection.h"

struct pg_conn;
struct pg_result;

// The alias parameters of the driver. Anything not given is left to libpq,
// which also reads its environment (PGHOST, PGPASSFILE, PGSERVICE, ...),
// the password file ~/.pgpass and the service file.
namespace PgParam {
inline constexpr const char* ServerName = "SERVER NAME";  // host name or socket folder
inline constexpr const char* Port = "PORT";
inline constexpr const char* DatabaseName = "DATABASE NAME";
inline constexpr const char* UserName = "USER NAME";
inline constexpr const char* Password = "PASSWORD";
inline constexpr const char* Service = "SERVICE";
inline constexpr const char* ConnectTimeout = "CONNECT TIMEOUT";  // seconds
}  // namespace PgParam
inline constexpr int DefaultPgConnectTimeout = 10;

class TPgConnection;

// The first statement of a text as the server takes it: ":NAME" and "?N"
// parameters become "$n" outside quotes, comments and dollar-quoted bodies (by
// the server's own rules: E'' strings, nested comments, "::" casts); the text
// after the first ';' is the tail. Sql is in the server's UTF-8, and empty
// when the statement is nothing but blanks and comments.
struct TServerText {
  std::string Sql;
  std::vector<AnsiString> ParamNames;
  AnsiString Tail;
  bool Empty = true;
};
TServerText RewriteForServer(const AnsiString& text);

struct TPgResultFree {
  void operator()(pg_result* r) const noexcept;
};
using TPgResult = std::unique_ptr<pg_result, TPgResultFree>;

// How one column's text becomes a cell.
enum class TPgValueKind : uint8_t { Text, Integer, Float, Numeric, Money, Boolean, Bytes, ZonedTime };

struct TPgColumn {
  AnsiString Name;
  AnsiString DeclType;
  TPgValueKind Kind = TPgValueKind::Text;
};

class TPgStatement : public TDbStatement {
public:
  TPgStatement(std::shared_ptr<TPgConnection> conn, std::string sql, std::vector<AnsiString> paramNames);
  ~TPgStatement() override;
  TPgStatement(const TPgStatement&) = delete;
  TPgStatement& operator=(const TPgStatement&) = delete;

  bool IsEmpty() const override { return FSql.empty(); }
  bool Step() override;
  void Reset() override;
  int ColumnCount() const override;
  AnsiString ColumnName(int index) const override;
  AnsiString ColumnDeclType(int index) const override;
  void ReadRow(TRecord& rec) const override;
  void ReadCell(int index, TCell& cell) const override;
  int ParamCount() const override { return int(FParamNames.size()); }
  AnsiString ParamName(int index) const override;
  void Bind(int index, const TCell& value) override;
  int64_t ExecuteAll() override;

private:
  friend class TPgConnection;
  enum class TState { Idle, Streaming, Buffered, Done };
  void Send();
  // Takes the next result of the running statement; true for a row.
  bool TakeResult(TPgResult r);
  // Reads what the server still sends for the statement and lets go of the connection.
  void Finish() noexcept;
  // The connection is wanted by another statement: the rest of the rows
  // are read into memory.
  void Detach() noexcept;
  // Stops a stream no one reads any more.
  void Abandon() noexcept;
  void Describe() const;
  void TakeColumns(const pg_result* r) const;

  std::shared_ptr<TPgConnection> FConn;
  std::string FSql;
  std::vector<AnsiString> FParamNames;
  std::vector<std::optional<std::string>> FValues;
  std::vector<int> FFormats;
  std::vector<unsigned> FTypes;
  TState FState = TState::Idle;
  bool FInBlock = false;  // the statement runs inside a transaction block
  TPgResult FRow;
  std::deque<TPgResult> FPending;
  AnsiString FPendingError;
  AnsiString FPendingState;
  int64_t FChanged = 0;
  mutable std::vector<TPgColumn> FColumns;
  mutable bool FDescribed = false;
};

class TPgConnection : public TDbConnection, public std::enable_shared_from_this<TPgConnection> {
public:
  // Connects with the alias parameters (NAME, value); raises EDatabaseError
  // with the server's or libpq's message, never with the password.
  static std::shared_ptr<TPgConnection> Open(const std::vector<std::pair<AnsiString, AnsiString>>& params);
  ~TPgConnection() override;
  TPgConnection(const TPgConnection&) = delete;
  TPgConnection& operator=(const TPgConnection&) = delete;

  pg_conn* Handle() const { return FConn; }
  AnsiString DriverName() const override { return "POSTGRESQL"; }
  std::unique_ptr<TDbStatement> Prepare(const AnsiString& sql, AnsiString* tail = nullptr) override;
  int64_t Execute(const AnsiString& sql, const std::function<void(TDbStatement&)>& bind = {}) override;
  // Visible tables and views by their bare names, others as schema.name;
  // systemTables adds the catalogs' own.
  std::vector<AnsiString> TableNames(bool extensions, bool systemTables) override;
  bool TableExists(const AnsiString& table) override;
  AnsiString TableRef(const AnsiString& table) override;
  AnsiString BareTableName(const AnsiString& table) const override;
  void DropTable(const AnsiString& table, bool keepFile = false) override;
  void RecreateTable(const AnsiString& table, const AnsiString& columns, const std::vector<AnsiString>& indexes) override;
  std::vector<TDbIndexInfo> Indexes(const AnsiString& table) override;
  AnsiString DeclaredType(TFieldType type, int size) const override;
  AnsiString RowIdColumn() const override { return "ctid"; }
  bool InTransaction() const override;
  bool LastErrorWasKeyViolation() const override { return FLastSqlState.rfind("23", 0) == 0; }

  // A statement about to use the connection claims it: one still streaming
  // reads its remaining rows first.
  void Claim(TPgStatement* st);
  void SetStreaming(TPgStatement* st) { FStreaming = st; }
  void Release(TPgStatement* st) noexcept;
  // An error text from a failed result or from the connection itself.
  AnsiString ResultError(const pg_result* r);
  AnsiString ConnectionError() const;
  [[noreturn]] void Raise(const AnsiString& message) const;
  void NoteSqlState(const AnsiString& state) { FLastSqlState = state; }
  void NoteBlock(bool inBlock) { FInBlockAtLastSend = inBlock; }

private:
  TPgConnection(pg_conn* conn, AnsiString password) : FConn(conn), FPassword(std::move(password)) {}
  // The schema and name of an existing table or view, matched without case
  // when no exact match exists; false when there is none.
  bool ResolveTable(const AnsiString& table, AnsiString& schema, AnsiString& name);
  void SetUpSession();
  void Reconnect();
  // Text with the password, if any, blotted out.
  AnsiString Scrub(AnsiString text) const;

  pg_conn* FConn;
  AnsiString FPassword;
  TPgStatement* FStreaming = nullptr;
  AnsiString FLastSqlState;
  bool FInBlockAtLastSend = false;
};
