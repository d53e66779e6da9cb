// Datasets on a database: queries and tables on a session's databases, their
// cursors, parameters, index definitions and row writing.
#include <algorithm>

#include "DBTables.h"
#include "FileSystem.h"

namespace {

// Splits on ';', trims each name and drops empty ones, so "a; ;b" gives {"a", "b"}. A text without
// ';' makes rest empty and ends the loop after one name.
std::vector<AnsiString> SplitFieldList(const AnsiString& list) {
  std::vector<AnsiString> out;
  AnsiString rest = list;
  while (!rest.empty()) {
    size_t semi = rest.find(';');
    AnsiString name = Trim(rest.substr(0, semi));
    rest = semi == AnsiString::npos ? AnsiString() : rest.substr(semi + 1);
    if (!name.empty()) out.push_back(name);
  }
  return out;
}

// Quotes each identifier with QuoteIdent, appends suffix to every name and joins them with ", ";
// an empty list gives an empty text.
AnsiString JoinQuoted(const std::vector<AnsiString>& names, const char* suffix = "") {
  AnsiString out;
  for (const AnsiString& n : names) out += (out.empty() ? "" : ", ") + QuoteIdent(n) + suffix;
  return out;
}

// Trailing ';' and blanks are removed so that CountRows can wrap the text in a subquery: "select a
// from t ; ;" becomes "select a from t".
AnsiString WithoutTrailingSemicolons(AnsiString sql) {
  sql = TrimRight(sql);
  while (!sql.empty() && sql.back() == ';') sql = TrimRight(sql.substr(0, sql.size() - 1));
  return sql;
}

// Gives a field type from a stored value, for columns whose declared type says nothing. An integer
// outside the 32-bit range, such as 3000000000, gives ftLargeint. Null and any other kind give
// ftUnknown.
TFieldType TypeOfValue(const TCell& c) {
  switch (c.Kind) {
    case TCell::Integer: return (c.Int < INT32_MIN || c.Int > INT32_MAX) ? ftLargeint : ftInteger;
    case TCell::Float: return ftFloat;
    case TCell::Text: return ftString;
    case TCell::Blob: return ftBlob;
    default: return ftUnknown;
  }
}

}  // namespace

// ---------------------------------------------------------------------------

BEGIN_CLASS(TDBDataSet) {
  // Each event is registered with the same member as both getter and setter.
  b.Property("Active", &TDBDataSet::Active, &TDBDataSet::SetActive).Default(false);
  b.Property("DatabaseName", &TDBDataSet::DatabaseName, &TDBDataSet::SetDatabaseName);
  b.Property("SessionName", &TDBDataSet::SessionName, &TDBDataSet::SetSessionName);
  b.Property("BeforeOpen", &TDBDataSet::BeforeOpen, &TDBDataSet::BeforeOpen);
  b.Property("AfterOpen", &TDBDataSet::AfterOpen, &TDBDataSet::AfterOpen);
  b.Property("BeforeClose", &TDBDataSet::BeforeClose, &TDBDataSet::BeforeClose);
  b.Property("AfterClose", &TDBDataSet::AfterClose, &TDBDataSet::AfterClose);
  b.Property("BeforeScroll", &TDBDataSet::BeforeScroll, &TDBDataSet::BeforeScroll);
  b.Property("AfterScroll", &TDBDataSet::AfterScroll, &TDBDataSet::AfterScroll);
}

TDBDataSet::TDBDataSet(TComponent* owner) : TDataSet(owner) {}

// Closing here, while this class's cursor still exists; no handler runs
// during destruction.
TDBDataSet::~TDBDataSet() {
  for (TDataSetNotifyEvent* e : {&BeforeOpen, &AfterOpen, &BeforeClose, &AfterClose, &BeforeScroll, &AfterScroll})
    e->Clear();
  if (Active()) Close();
  // Runs even when the dataset is inactive, so a database attached by OpenDb lets go of this
  // dataset.
  CloseDb();
}

void TDBDataSet::SetDatabaseName(const AnsiString& v) {
  if (v == FDatabaseName) return;
  CheckInactive();
  FDatabaseName = v;
}

void TDBDataSet::SetSessionName(const AnsiString& v) {
  if (v == FSessionName) return;
  CheckInactive();
  FSessionName = v;
}

// A blank database name means the current directory.
AnsiString TDBDataSet::EffectiveDatabaseName() const {
  return Trim(FDatabaseName).empty() ? GetCurrentDir() : FDatabaseName;
}

// Reuses the attached database if there is one. Otherwise it opens one through the session and
// adds this dataset to that database's list, which CloseDb undoes.
TDatabase* TDBDataSet::OpenDb() {
  if (FDatabase) return FDatabase;
  TDatabase* db = DBSession().OpenDatabase(EffectiveDatabaseName());
  db->FDataSets.push_back(this);
  FDatabase = db;
  return db;
}

// FDatabase is cleared before the dataset leaves the list. A temporary database is freed when its
// last dataset leaves, but not while it is closing its own datasets or when the session keeps
// connections.
void TDBDataSet::CloseDb() {
  if (!FDatabase) return;
  TDatabase* db = FDatabase;
  FDatabase = nullptr;
  std::erase(db->FDataSets, this);
  if (db->Temporary() && db->FDataSets.empty() && !db->FClosingDataSets && db->FSession &&
      !db->FSession->KeepConnections())
    db->FSession->FreeTemporary(db);
}

// Drops the statement and the open state without CloseDb, so the database's list is not touched.
// DropState fires no events.
void TDBDataSet::DatabaseGone() {
  FStatement.reset();
  FRowPending = false;
  FDatabase = nullptr;
  DropState();
}

// Statement parameters are 1-based and matched by name. A name not in params, or any parameter at
// all when params is null, raises NoParamValue; an unnamed one is reported as "?".
void TDBDataSet::BindParams(TDbStatement& st, const TParams* params) {
  for (int i = 1; i <= st.ParamCount(); ++i) {
    AnsiString name = st.ParamName(i);
    TParam* p = params ? params->FindParam(name) : nullptr;
    if (!p) throw EDatabaseError(Format(DbMsg::NoParamValue, {name.empty() ? AnsiString("?") : name}));
    st.Bind(i, p->BindValue());
  }
}

// The last FHiddenColumns columns get no definition. A column with no usable declared type takes
// its type from the first row's value, with size 255 for text. Without a row it stays ftUnknown.
void TDBDataSet::DescribeStatement(TDbStatement& st, bool haveRow, std::vector<TFieldDef>& defs) const {
  defs.clear();
  int n = st.ColumnCount() - FHiddenColumns;
  TCell first;
  for (int i = 0; i < n; ++i) {
    TFieldDef d;
    d.Name = st.ColumnName(i);
    d.FieldNo = i + 1;
    d.DataType = FieldTypeOfDeclared(st.ColumnDeclType(i), d.Size);
    if (d.DataType == ftUnknown && haveRow) {
      st.ReadCell(i, first);
      d.DataType = TypeOfValue(first);
      if (d.DataType == ftString) d.Size = 255;
    }
    defs.push_back(d);
  }
}

// A statement without columns raises NoResultSet and keeps no statement. One Step runs here, and a
// row it finds stays pending for the first FetchRow. The SQL and the params pointer are kept so
// that CountRows can run the same rows again.
void TDBDataSet::OpenStatement(const AnsiString& sql, const TParams* params) {
  FStatement = FDatabase->Connection().Prepare(sql);
  if (FStatement->IsEmpty() || FStatement->ColumnCount() == 0) {
    FStatement.reset();
    throw EDatabaseError(DbMsg::NoResultSet);
  }
  BindParams(*FStatement, params);
  FRowPending = FStatement->Step();
  FCursorSql = sql;
  FCursorParams = params;
  std::vector<TFieldDef> defs;
  DescribeStatement(*FStatement, FRowPending, defs);
  FieldDefs().Assign(std::move(defs));
}

void TDBDataSet::CloseCursor() {
  FStatement.reset();
  FRowPending = false;
  CloseDb();
}

// The first call hands out the row already stepped by OpenStatement; later calls step. With no
// statement it answers false.
bool TDBDataSet::FetchRow(TRecord& rec) {
  if (FRowPending) {
    FRowPending = false;
    FStatement->ReadRow(rec);
    return true;
  }
  if (!FStatement || !FStatement->Step()) return false;
  FStatement->ReadRow(rec);
  return true;
}

// Clearing FRowPending makes the next FetchRow step from the reset statement instead of reading a
// stale row.
void TDBDataSet::RestartCursor() {
  FStatement->Reset();
  FRowPending = false;
}

// Counts the cursor's rows in the database: "select a from t;" becomes "select count(*) from
// (select a from t) as counted", bound with the cursor's parameters.
int64_t TDBDataSet::CountRows() {
  auto st = FDatabase->Connection().Prepare("select count(*) from (" + WithoutTrailingSemicolons(FCursorSql) + ") as counted");
  BindParams(*st, FCursorParams);
  st->Step();
  TCell c;
  st->ReadCell(0, c);
  return c.Int;
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TQuery) {
  b.Property("ParamCheck", &TQuery::ParamCheck, &TQuery::SetParamCheck).Default(true);
  b.Property("RequestLive", &TQuery::RequestLive, &TQuery::SetRequestLive).Default(false);
  b.Property("SQL", &TQuery::SQL, &TQuery::SetSQL);
  b.Property("UniDirectional", &TQuery::UniDirectional, &TQuery::SetUniDirectional).Default(false);
}

TQuery::TQuery(TComponent* owner) : TDBDataSet(owner), FSQL(std::make_unique<TStringList>()) {
  // Any change to the SQL lines runs SQLChanged.
  FSQL->OnChange.Handler = [this](TObject*) { SQLChanged(); };
}

// The handler is cleared so that destroying FSQL cannot call SQLChanged on a query that is partly
// destroyed.
TQuery::~TQuery() { FSQL->OnChange.Clear(); }

// Any change to the SQL closes the query and drops the prepared mark. With ParamCheck it also
// parses the parameters again from the new text.
void TQuery::SQLChanged() {
  if (Active()) Close();
  FPrepared = false;
  if (FParamCheck) FParams.ParseSQL(FSQL->Text());
}

void TQuery::OpenCursor() {
  // Keep is reached only after OpenStatement returned, so a failed open leaves the scope without
  // Keep.
  TDbScope db(*this);
  OpenStatement(FSQL->Text(), &FParams);
  db.Keep();
}

// Fills the field definitions without opening the dataset. A row is stepped only to type
// undeclared columns, and the scope is never kept.
void TQuery::InitFieldDefs() {
  TDbScope db(*this);
  auto st = Database()->Connection().Prepare(FSQL->Text());
  if (st->IsEmpty() || st->ColumnCount() == 0) throw EDatabaseError(DbMsg::NoResultSet);
  // Unset parameters are null here: only the columns are wanted.
  for (int i = 1; i <= st->ParamCount(); ++i) {
    TParam* p = FParams.FindParam(st->ParamName(i));
    st->Bind(i, p && p->Bound() ? p->BindValue() : TCell());
  }
  bool row = st->Step();
  std::vector<TFieldDef> defs;
  DescribeStatement(*st, row, defs);
  FieldDefs().Assign(std::move(defs));
}

// The prepared statement is thrown away. Only the check and the FPrepared mark remain.
void TQuery::Prepare() {
  TDbScope db(*this);
  // Describing the columns makes a server engine check the statement too.
  Database()->Connection().Prepare(FSQL->Text())->ColumnCount();
  FPrepared = true;
}

// Runs a statement that may give no rows, binding FParams through the callback. A parameter
// without a value raises NoParamValue, and the affected-row count goes to FRowsAffected.
void TQuery::ExecSQL() {
  TDbScope db(*this);
  FRowsAffected = Database()->Connection().Execute(FSQL->Text(), [this](TDbStatement& st) {
    BindParams(st, &FParams);
  });
}

// ---------------------------------------------------------------------------

const TIndexDef* TIndexDefs::Find(const AnsiString& name) const {
  // Names are compared without case and the first match wins; Find("") finds an unnamed index.
  for (const TIndexDef& d : FItems)
    if (AnsiSameText(d.Name, name)) return &d;
  return nullptr;
}

void TIndexDefs::Add(const AnsiString& name, const AnsiString& fields, TIndexOptions options) {
  FItems.push_back(TIndexDef{name, fields, options});
}

// Reloads the definitions from the connection's index list for the table, opening the table's
// database if the table has none attached.
void TIndexDefs::Update() {
  FItems.clear();
  for (const TDbIndexInfo& ix : FTable->OpenTableDb()->Connection().Indexes(FTable->TableName())) {
    TIndexOptions options;
    if (ix.Primary) options << ixPrimary;
    if (ix.Unique) options << ixUnique;
    Add(ix.Name, ix.Fields, options);
  }
}

BEGIN_CLASS(TTable) {
  b.Property("IndexFieldNames", &TTable::IndexFieldNames, &TTable::SetIndexFieldNames);
  b.Property("IndexName", &TTable::IndexName, &TTable::SetIndexName);
  b.Property("ReadOnly", &TTable::ReadOnly, &TTable::SetReadOnly).Default(false);
  b.Property("TableName", &TTable::TableName, &TTable::SetTableName);
}

// The hidden column is the row id added by SelectWithRowId. It is the last cell of each record,
// which UpdateRecord and DeleteRecord read as back().
TTable::TTable(TComponent* owner) : TDBDataSet(owner), FIndexDefs(this) { FHiddenColumns = 1; }

TTable::~TTable() = default;

void TTable::SetTableName(const AnsiString& v) {
  if (v == FTableName) return;
  CheckInactive();
  FTableName = v;
}

void TTable::SetIndexName(const AnsiString& v) {
  // IndexName and IndexFieldNames exclude each other. An open table reopens through Refresh in the
  // new order.
  FIndexName = v;
  if (!v.empty()) FIndexFieldNames.clear();
  if (Active()) Refresh();
}

void TTable::SetIndexFieldNames(const AnsiString& v) {
  FIndexFieldNames = v;
  if (!v.empty()) FIndexName.clear();
  if (Active()) Refresh();
}

AnsiString TTable::EffectiveDatabaseName() const {
  // A table name containing '/' is a path: "data/orders" opens the database in the absolute "data"
  // directory, and TableKey gives "orders".
  if (FTableName.find('/') != AnsiString::npos) return ExtractFileDir(AbsolutePath(Trim(FTableName)));
  return TDBDataSet::EffectiveDatabaseName();
}

AnsiString TTable::TableKey() const {
  if (FTableName.find('/') != AnsiString::npos) return ExtractFileName(Trim(FTableName));
  return Trim(FTableName);
}

// Unlike OpenDb, this does not attach the database or add the table to its list.
TDatabase* TTable::OpenTableDb() {
  if (Database()) return Database();
  return DBSession().OpenDatabase(EffectiveDatabaseName());
}

AnsiString TTable::TableRef() {
  if (Trim(FTableName).empty()) throw EDatabaseError("No table name given");
  return OpenTableDb()->Connection().TableRef(TableKey());
}

// IndexFieldNames wins. Otherwise the index definitions are reloaded, and a named index must
// exist. With no IndexName, the unnamed index is used only when it is primary. An empty result
// makes OrderClause sort by row id.
std::vector<AnsiString> TTable::KeyFields() {
  if (!FIndexFieldNames.empty()) return SplitFieldList(FIndexFieldNames);
  FIndexDefs.Update();
  const TIndexDef* def = FIndexName.empty() ? FIndexDefs.Find("") : FIndexDefs.Find(FIndexName);
  if (!FIndexName.empty() && !def) throw EDatabaseError("Index '" + FIndexName + "' not found");
  if (def && (def->Options.Contains(ixPrimary) || !FIndexName.empty())) return SplitFieldList(def->Fields);
  return {};
}

AnsiString TTable::OrderClause() {
  std::vector<AnsiString> keys = KeyFields();
  return keys.empty() ? " order by " + OpenTableDb()->Connection().RowIdColumn() : " order by " + JoinQuoted(keys);
}

AnsiString TTable::SelectWithRowId() {
  TDbConnection& conn = OpenTableDb()->Connection();
  return "select *, " + conn.RowIdColumn() + " from " + conn.TableRef(TableKey());
}

void TTable::OpenCursor() {
  TDbScope db(*this);
  OpenStatement(SelectWithRowId() + OrderClause(), nullptr);
  db.Keep();
}

void TTable::InitFieldDefs() {
  // haveRow is false, so undeclared columns stay ftUnknown here.
  auto st = OpenTableDb()->Connection().Prepare(SelectWithRowId());
  std::vector<TFieldDef> defs;
  DescribeStatement(*st, false, defs);
  FieldDefs().Assign(std::move(defs));
}

bool TTable::Exists() { return OpenTableDb()->Connection().TableExists(TableKey()); }

// Columns come from FieldDefs, and a type the connection cannot declare is left out. A primary
// index becomes a PRIMARY KEY clause, each other named index a CREATE INDEX statement, and an
// unnamed non-primary index is skipped.
void TTable::CreateTable() {
  CheckInactive();
  TDbConnection& conn = OpenTableDb()->Connection();
  AnsiString columns;
  for (const TFieldDef& d : FieldDefs().List()) {
    columns += (columns.empty() ? "" : ", ") + QuoteIdent(d.Name);
    AnsiString type = conn.DeclaredType(d.DataType, d.Size);
    if (!type.empty()) columns += " " + type;
    if (d.Required) columns += " NOT NULL";
  }
  std::vector<AnsiString> indexes;
  AnsiString table = QuoteIdent(conn.BareTableName(TableKey()));
  for (int i = 0; i < FIndexDefs.Count(); ++i) {
    const TIndexDef& d = FIndexDefs.Items(i);
    AnsiString fields = JoinQuoted(SplitFieldList(d.Fields));
    if (d.Options.Contains(ixPrimary)) columns += ", PRIMARY KEY (" + fields + ")";
    else if (!d.Name.empty())
      indexes.push_back(AnsiString("CREATE ") + (d.Options.Contains(ixUnique) ? "UNIQUE " : "") + "INDEX " +
                        QuoteIdent(d.Name) + " ON " + table + " (" + fields + ")");
  }
  conn.RecreateTable(TableKey(), columns, indexes);
}

void TTable::EmptyTable() {
  // Removes every row; an open table then reloads through Refresh.
  OpenTableDb()->Connection().Execute("DELETE FROM " + TableRef());
  if (Active()) Refresh();
}

void TTable::DeleteTable() {
  CheckInactive();
  OpenTableDb()->Connection().DropTable(TableKey());
}

// rec is overwritten with the row as stored, including defaults and the row id. If no row has that
// id, rec stays as it was.
void TTable::ReadBack(const TCell& rowid, TRecord& rec) {
  TDbConnection& conn = Database()->Connection();
  auto st = conn.Prepare(SelectWithRowId() + " where " + conn.RowIdColumn() + " = ?1");
  st->Bind(1, rowid);
  if (st->Step()) st->ReadRow(rec);
}

// Null cells are left out so that column defaults apply; with all cells null the statement becomes
// DEFAULT VALUES.
void TTable::InsertRecord(TRecord& rec) {
  std::vector<AnsiString> names;
  std::vector<const TCell*> values;
  for (int i = 0; i < FieldCount(); ++i) {
    if (rec[size_t(i)].Kind == TCell::Null) continue;
    names.push_back(Fields()[i]->FieldName());
    values.push_back(&rec[size_t(i)]);
  }
  AnsiString sql = "INSERT INTO " + TableRef();
  if (names.empty()) {
    sql += " DEFAULT VALUES";
  } else {
    AnsiString marks;
    // Three names give the markers "?1, ?2, ?3".
    for (size_t i = 0; i < names.size(); ++i) marks += (i ? ", ?" : "?") + IntToStr(int64_t(i + 1));
    sql += " (" + JoinQuoted(names) + ") VALUES (" + marks + ")";
  }
  ReadBack(WriteRow(sql, values), rec);
}

// The first returned cell is the new row id. The remaining steps drain the statement, and id stays
// null when no row comes back.
TCell TTable::WriteRow(const AnsiString& sql, const std::vector<const TCell*>& values) {
  TDbConnection& conn = Database()->Connection();
  auto st = conn.Prepare(sql + " RETURNING " + conn.RowIdColumn());
  for (size_t i = 0; i < values.size(); ++i) st->Bind(int(i + 1), *values[i]);
  TCell id;
  if (st->Step()) st->ReadCell(0, id);
  while (st->Step()) {
  }
  return id;
}

// Every field is written as parameters 1 to N, with the old row id (old.back()) as parameter N+1.
// Two fields a and b give "a = ?1, b = ?2 WHERE rowid = ?3".
void TTable::UpdateRecord(const TRecord& old, TRecord& rec) {
  AnsiString sets;
  for (int i = 0; i < FieldCount(); ++i)
    sets += (i ? ", " : "") + QuoteIdent(Fields()[i]->FieldName()) + " = ?" + IntToStr(i + 1);
  std::vector<const TCell*> values;
  for (int i = 0; i < FieldCount(); ++i) values.push_back(&rec[size_t(i)]);
  values.push_back(&old.back());
  // An engine may give the changed row a new id; the row is read back by that.
  TCell id = WriteRow("UPDATE " + TableRef() + " SET " + sets + " WHERE " + Database()->Connection().RowIdColumn() +
                      " = ?" + IntToStr(FieldCount() + 1), values);
  // When no id was returned, the old row id is used to read the row back.
  ReadBack(id.Kind == TCell::Null ? old.back() : id, rec);
}

void TTable::DeleteRecord(const TRecord& rec) {
  TDbConnection& conn = Database()->Connection();
  // The row is found by its hidden row id, the last cell of rec.
  auto st = conn.Prepare("DELETE FROM " + TableRef() + " WHERE " + conn.RowIdColumn() + " = ?1");
  st->Bind(1, rec.back());
  st->ExecuteAll();
}
