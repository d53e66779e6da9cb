// Batch moves between datasets and tables in their five modes, each move one
// transaction that a failure takes back.
#include <map>

#include "DBTables.h"
#include "ScopeGuard.h"

DEFINE_ENUM_TYPE(TBatchMode, "batAppend,batUpdate,batAppendUpdate,batDelete,batCopy")

namespace {

// One destination column and the source field that feeds it.
struct TMapping {
  // Source is null when the source has no field of the column's name; such columns are left out of
  // every statement.
  TFieldDef Dest;
  TField* Source;
  bool Key;
};

// Numbered placeholders from first: two columns from 3 give "?3, ?4", or with assign each is
// preceded by its quoted name and " = ".
AnsiString Marks(const std::vector<const TMapping*>& cols, int first, const char* sep, bool assign) {
  AnsiString out;
  int n = first;
  for (const TMapping* m : cols) {
    if (!out.empty()) out += sep;
    if (assign) out += QuoteIdent(m->Dest.Name) + " = ";
    out += "?" + IntToStr(n++);
  }
  return out;
}

AnsiString Names(const std::vector<const TMapping*>& cols) {
  AnsiString out;
  for (const TMapping* m : cols) out += (out.empty() ? "" : ", ") + QuoteIdent(m->Dest.Name);
  return out;
}

// The prepared statements of one move; values are bound per source row.
class TMoveStatements {
public:
  TMoveStatements(TDbConnection& conn, const AnsiString& ref, const std::vector<TMapping>& map) {
    for (const TMapping& m : map) {
      if (!m.Source) continue;
      // Columns in destination order; keys and other columns are also listed apart for UPDATE and
      // DELETE.
      FAll.push_back(&m);
      (m.Key ? FKeys : FOthers).push_back(&m);
    }
    if (FAll.empty()) throw EDatabaseError("Source and destination have no field in common");
    FInsert = conn.Prepare("INSERT INTO " + ref + " (" + Names(FAll) + ") VALUES (" + Marks(FAll, 1, ", ", false) + ")");
    // UPDATE and DELETE exist only with key columns, so Update and Delete need a key.
    if (FKeys.empty()) return;
    AnsiString where = Marks(FKeys, 1, " AND ", true);
    // Keys take placeholders 1 to k in WHERE and the SET columns follow from k + 1; with no other
    // columns the keys are set to themselves.
    std::vector<const TMapping*> sets = FOthers.empty() ? FKeys : FOthers;
    FUpdate = conn.Prepare("UPDATE " + ref + " SET " + Marks(sets, int(FKeys.size()) + 1, ", ", true) + " WHERE " + where);
    FUpdateSets = sets;
    FDelete = conn.Prepare("DELETE FROM " + ref + " WHERE " + where);
  }

  // Converts the current source row to the destination types; it must run before each Insert,
  // Update or Delete.
  void ReadSource() {
    FValues.clear();
    for (const TMapping* m : FAll)
      FValues[m] = ConvertCell(m->Source->Value(), m->Source->DataType(), m->Dest.DataType, m->Dest.Name);
  }
  bool Insert() { return Run(*FInsert, {}, FAll); }
  bool Update() { return Run(*FUpdate, FKeys, FUpdateSets); }
  bool Delete() { return Run(*FDelete, FKeys, {}); }

private:
  // Binds first, then then, from 1, matching the placeholder numbering, and resets afterwards so
  // the statement can run again; true when any row changed.
  bool Run(TDbStatement& st, const std::vector<const TMapping*>& first, const std::vector<const TMapping*>& then) {
    st.Reset();
    int n = 1;
    for (const TMapping* m : first) st.Bind(n++, FValues[m]);
    for (const TMapping* m : then) st.Bind(n++, FValues[m]);
    bool changed = st.ExecuteAll() > 0;
    st.Reset();
    return changed;
  }
  std::vector<const TMapping*> FAll, FKeys, FOthers, FUpdateSets;
  std::unique_ptr<TDbStatement> FInsert, FUpdate, FDelete;
  // Keyed by pointers into the mapping vector, which must outlive these statements.
  std::map<const TMapping*, TCell> FValues;
};

}  // namespace

BEGIN_CLASS(TBatchMove) {
  b.Property("AbortOnKeyViol", &TBatchMove::AbortOnKeyViol, &TBatchMove::SetAbortOnKeyViol).Default(true);
  b.Property("Destination", &TBatchMove::Destination, &TBatchMove::SetDestination);
  b.Property("Mode", &TBatchMove::Mode, &TBatchMove::SetMode).Default(batAppend);
  b.Property("RecordCount", &TBatchMove::RecordCount, &TBatchMove::SetRecordCount).Default(0);
  b.Property("Source", &TBatchMove::Source, &TBatchMove::SetSource);
}

TBatchMove::~TBatchMove() {
  // Clearing both also drops their free notifications.
  SetSource(nullptr);
  SetDestination(nullptr);
}

void TBatchMove::SetSource(TDataSet* v) {
  if (FSource == v) return;
  if (FSource) FSource->RemoveFreeNotification(this);
  FSource = v;
  // Registers for free notification, so Notification with opRemove clears the pointer when the
  // dataset goes away.
  if (FSource) FSource->FreeNotification(this);
}

void TBatchMove::SetDestination(TTable* v) {
  if (FDestination == v) return;
  if (FDestination) FDestination->RemoveFreeNotification(this);
  FDestination = v;
  if (FDestination) FDestination->FreeNotification(this);
}

void TBatchMove::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FSource) FSource = nullptr;
  if (component == FDestination) FDestination = nullptr;
}

void TBatchMove::Execute() {
  if (!FSource || !FDestination) throw EDatabaseError("Batch move needs a source and a destination");
  FMovedCount = FKeyViolCount = 0;
  TTable& dest = *FDestination;
  bool destWasActive = dest.Active();
  if (!FSource->Active()) FSource->Open();
  // The destination stays closed during the move and is reopened only after a successful one.
  if (destWasActive) dest.Close();
  if (FMode == batCopy) {
    // batCopy recreates the table from the source's field definitions, without indexes.
    dest.FieldDefs().Assign(FSource->FieldDefs().List());
    dest.IndexDefs().Clear();
    dest.CreateTable();
  }
  dest.FieldDefs().Update();
  std::vector<AnsiString> keys;
  if (FMode == batUpdate || FMode == batAppendUpdate || FMode == batDelete) {
    keys = dest.KeyFields();
    if (keys.empty()) throw EDatabaseError("Batch move in this mode needs a key on table " + dest.TableName());
  }
  std::vector<TMapping> map;
  for (const TFieldDef& d : dest.FieldDefs().List()) {
    bool key = false;
    for (const AnsiString& k : keys) key = key || AnsiSameText(k, d.Name);
    map.push_back(TMapping{d, FSource->FindField(d.Name), key});
    // A key column the source lacks stops the move before anything is written.
    if (key && !map.back().Source) throw EDatabaseError(Format(DbMsg::FieldNotFound, {d.Name}));
  }
  TDatabase* db = dest.OpenTableDb();
  TDbConnection& conn = db->Connection();
  TMoveStatements st(conn, dest.TableRef(), map);
  // Inside the caller's transaction, commit and rollback are left to the caller.
  bool ownTransaction = !db->InTransaction();
  if (ownTransaction) db->StartTransaction();
  // A failed move takes back what it wrote; the move's own error is the one reported.
  TScopeGuard rollback([&]() noexcept {
    // Errors from the rollback are swallowed so the move's own exception propagates.
    if (!ownTransaction || !db->InTransaction()) return;
    try {
      db->Rollback();
    } catch (const std::exception&) {
    }
  });
  // A failed statement spoils a server's whole transaction: when key
  // violations are only counted, each row gets a savepoint to return to.
  const bool rowSavepoints = !FAbortOnKeyViol;
  FSource->First();
  // A RecordCount of 0 or less takes every row; otherwise at most that many from the first.
  for (int taken = 0; !FSource->Eof() && (FRecordCount <= 0 || taken < FRecordCount); ++taken) {
    st.ReadSource();
    try {
      if (rowSavepoints) db->Execute("SAVEPOINT batch_row");
      bool moved = false;
      switch (FMode) {
        case batAppend: case batCopy: moved = st.Insert(); break;
        case batUpdate: moved = st.Update(); break;
        // Update first; insert only when no row matched the key.
        case batAppendUpdate: moved = st.Update() || st.Insert(); break;
        case batDelete: moved = st.Delete(); break;
      }
      if (moved) ++FMovedCount;
      if (rowSavepoints) db->Execute("RELEASE SAVEPOINT batch_row");
    } catch (const EDatabaseError&) {
      // Rethrown unless key violations are being counted, so in abort mode a violation rolls back
      // the whole move.
      if (FAbortOnKeyViol || !conn.LastErrorWasKeyViolation()) throw;
      // The violating row is undone and skipped, and the move continues.
      db->Execute("ROLLBACK TO SAVEPOINT batch_row; RELEASE SAVEPOINT batch_row");
      ++FKeyViolCount;
    }
    FSource->Next();
  }
  if (ownTransaction) db->Commit();
  // Dismissed only after the commit, so a failed commit still rolls back.
  rollback.Dismiss();
  if (destWasActive) dest.Open();
}

// ---------------------------------------------------------------------------

void RegisterDbClasses() {
  RegisterClasses({&TSession::StaticClass(), &TDatabase::StaticClass(), &TQuery::StaticClass(),
                   &TTable::StaticClass(), &TDataSource::StaticClass(), &TBatchMove::StaticClass()});
}
