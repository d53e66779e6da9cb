// What a database engine offers the datasets: statements that bind cells and
// read rows, and the table operations a TTable and a batch move need. Each
// driver (SQLite files, a PostgreSQL server) implements it once; the datasets
// never see the engine itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "DB.h"

// A prepared statement. Parameters are 1-based, columns 0-based.
class TDbStatement {
public:
  virtual ~TDbStatement() = default;
  // True for a text that prepares to no statement (only a comment).
  virtual bool IsEmpty() const = 0;
  // True while a row is ready; raises on errors.
  virtual bool Step() = 0;
  // Rewinds for a new run; the bindings stay.
  virtual void Reset() = 0;
  virtual int ColumnCount() const = 0;
  virtual AnsiString ColumnName(int index) const = 0;
  // The declared type of a column, empty when the engine gives none.
  virtual AnsiString ColumnDeclType(int index) const = 0;
  // Reads the current row into rec (resized to the column count).
  virtual void ReadRow(TRecord& rec) const = 0;
  virtual void ReadCell(int index, TCell& cell) const = 0;
  virtual int ParamCount() const = 0;
  // Parameter names without their leading ':' (empty for '?').
  virtual AnsiString ParamName(int index) const = 0;
  virtual void Bind(int index, const TCell& value) = 0;
  // Runs the statement to its end and answers the rows it changed.
  virtual int64_t ExecuteAll() = 0;
};

// One index of a table as the engine reports it; fields joined by ';'.
struct TDbIndexInfo {
  AnsiString Name;
  AnsiString Fields;
  bool Primary = false;
  bool Unique = false;
};

// A connection to one database. Statements may use ":NAME" and "?N"
// parameters whatever the engine.
class TDbConnection {
public:
  virtual ~TDbConnection() = default;
  // The driver name as aliases give it ("STANDARD", "SQLITE", ...).
  virtual AnsiString DriverName() const = 0;
  // Prepares the first statement of sql; tail receives the rest.
  virtual std::unique_ptr<TDbStatement> Prepare(const AnsiString& sql, AnsiString* tail = nullptr) = 0;
  // Runs every statement of a script, binding each with bind when given;
  // answers the rows the last statement changed.
  virtual int64_t Execute(const AnsiString& sql, const std::function<void(TDbStatement&)>& bind = {}) = 0;
  // Table names sorted without case; extensions and systemTables as the
  // engine understands them.
  virtual std::vector<AnsiString> TableNames(bool extensions, bool systemTables) = 0;
  virtual bool TableExists(const AnsiString& table) = 0;
  // The name to use in SQL for a table.
  virtual AnsiString TableRef(const AnsiString& table) = 0;
  // The table's name inside its database.
  virtual AnsiString BareTableName(const AnsiString& table) const = 0;
  virtual void DropTable(const AnsiString& table, bool keepFile = false) = 0;
  // Makes the table anew from a column list and index statements written
  // with bare names, replacing one of the same name.
  virtual void RecreateTable(const AnsiString& table, const AnsiString& columns,
                             const std::vector<AnsiString>& indexes) = 0;
  virtual std::vector<TDbIndexInfo> Indexes(const AnsiString& table) = 0;
  // The column type to declare for a field type in this engine's dialect.
  virtual AnsiString DeclaredType(TFieldType type, int size) const = 0;
  // The hidden column that identifies a stored row of a table.
  virtual AnsiString RowIdColumn() const = 0;
  virtual bool InTransaction() const = 0;
  // Whether the error raised last broke a unique key or another constraint.
  virtual bool LastErrorWasKeyViolation() const = 0;
};
