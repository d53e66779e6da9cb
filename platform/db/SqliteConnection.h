// The SQLite connection under every database: statements, row values and the
// two drivers. A STANDARD connection works on a directory in which each table
// is the file NAME.db; the files are attached on demand, so any table of the
// directory is reachable by its bare name. A SQLITE connection is one file.
//
// Texts are UTF-8 in the database and in the code page in the program; the
// conversion happens here and nowhere else.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DbConnection.h"
#include "DbCell.h"
#include "SysUtils.h"

struct sqlite3;
struct sqlite3_stmt;

// Raises EDatabaseError with SQLite's own message for the connection.
[[noreturn]] void RaiseSqliteError(sqlite3* db);

AnsiString DbTextToAnsi(const char* utf8, size_t length);
// The same into out, whose buffer is reused: every text of every row passes here.
void DbTextAssign(const char* utf8, size_t length, std::string& out);
std::string AnsiToDbText(const AnsiString& ansi);
// "name" with inner quotes doubled.
AnsiString QuoteIdent(const AnsiString& name);

// A prepared statement; finalised with the object.
class TSqliteStatement : public TDbStatement {
public:
  TSqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : FDb(db), FStmt(stmt) {}
  ~TSqliteStatement() override;
  TSqliteStatement(const TSqliteStatement&) = delete;
  TSqliteStatement& operator=(const TSqliteStatement&) = delete;

  sqlite3_stmt* Handle() const { return FStmt; }
  sqlite3* Db() const { return FDb; }
  bool IsEmpty() const override { return FStmt == nullptr; }
  bool Step() override;
  void Reset() override;
  int ColumnCount() const override;
  AnsiString ColumnName(int index) const override;
  AnsiString ColumnDeclType(int index) const override;
  void ReadRow(TRecord& rec) const override;
  void ReadCell(int index, TCell& cell) const override;
  int ParamCount() const override;
  AnsiString ParamName(int index) const override;
  void Bind(int index, const TCell& value) override;
  int64_t ExecuteAll() override;

private:
  sqlite3* FDb;
  sqlite3_stmt* FStmt;
};

enum class TDriverKind { Standard, Sqlite };

class TSqliteConnection : public TDbConnection {
public:
  // Raise EDatabaseError when the directory or file is missing.
  static std::shared_ptr<TSqliteConnection> OpenStandard(const AnsiString& directory);
  static std::shared_ptr<TSqliteConnection> OpenFile(const AnsiString& fileName);
  ~TSqliteConnection() override;
  TSqliteConnection(const TSqliteConnection&) = delete;
  TSqliteConnection& operator=(const TSqliteConnection&) = delete;

  sqlite3* Handle() const { return FDb; }
  TDriverKind Kind() const { return FKind; }
  AnsiString DriverName() const override { return FKind == TDriverKind::Standard ? "STANDARD" : "SQLITE"; }
  // The directory of a STANDARD connection (with trailing '/') or the file.
  const AnsiString& Location() const { return FLocation; }

  // In a STANDARD directory the tables a statement names are attached first
  // and a CREATE TABLE makes its own file.
  std::unique_ptr<TDbStatement> Prepare(const AnsiString& sql, AnsiString* tail = nullptr) override;
  std::unique_ptr<TSqliteStatement> PrepareSqlite(const AnsiString& sql, AnsiString* tail = nullptr);
  // DROP TABLE in a STANDARD directory also removes the table's file.
  int64_t Execute(const AnsiString& sql, const std::function<void(TDbStatement&)>& bind = {}) override;
  // "schema". for PRAGMA statements on a table, attaching it when needed.
  AnsiString PragmaPrefix(const AnsiString& table);
  AnsiString BareTableName(const AnsiString& table) const override;

  // STANDARD: the files' names, with ".db" when extensions is set.
  std::vector<AnsiString> TableNames(bool extensions, bool systemTables) override;
  bool TableExists(const AnsiString& table) override;
  // In a STANDARD directory qualified by its attached file.
  AnsiString TableRef(const AnsiString& table) override;
  // Removes a table and, in a STANDARD directory, its file; with keepFile
  // the emptied file stays for a table of the same name.
  void DropTable(const AnsiString& table, bool keepFile = false) override;
  // A STANDARD table is rebuilt through a connection of its own, so
  // statements still reading other tables do not hold it up.
  void RecreateTable(const AnsiString& table, const AnsiString& columns, const std::vector<AnsiString>& indexes) override;
  std::vector<TDbIndexInfo> Indexes(const AnsiString& table) override;
  AnsiString DeclaredType(TFieldType type, int size) const override { return DeclaredTypeOf(type, size); }
  AnsiString RowIdColumn() const override { return "rowid"; }
  bool InTransaction() const override;
  bool LastErrorWasKeyViolation() const override;
  // STANDARD: prepares the file of a new table; answers TableRef.
  AnsiString PrepareNewTable(const AnsiString& table);

private:
  TSqliteConnection(sqlite3* db, TDriverKind kind, AnsiString location);
  AnsiString FindTableFile(const AnsiString& table) const;
  bool Attach(const AnsiString& schema, const AnsiString& file);
  // Attach that raises EDatabaseError "Too many tables in use at once" when no
  // room can be made.
  void AttachTable(const AnsiString& schema, const AnsiString& file);
  void Detach(const AnsiString& schema);
  bool MakeRoomForAttach();
  // Raises EDatabaseError SqlWriteRefused while writes are refused.
  static void CheckWritesAllowed();
  static int Authorize(void* connection, int action, const char*, const char*, const char*, const char*);
  AnsiString RewriteCreate(const AnsiString& sql);
  bool HandleDrop(const AnsiString& sql);

  sqlite3* FDb;
  TDriverKind FKind;
  AnsiString FLocation;
  std::map<AnsiString, AnsiString> FAttached;  // upper-cased schema -> file
  bool FOwnAttach = false;                     // the connection attaches a table file itself
};

// While set (safe mode), every connection refuses SQL that changes data, ATTACH
// statements of its own, and making or deleting table files; reading works.
void SetSqlWritesRefused(bool refused);
bool SqlWritesRefused();
inline constexpr const char* SqlWriteRefused = "SQL that changes data or files is not allowed in safe mode";

// Strips a trailing ".db" (any case) from a STANDARD table name.
AnsiString StandardTableName(const AnsiString& table);
// Answers whether a file begins like an SQLite database.
bool IsSqliteFile(const AnsiString& path);
