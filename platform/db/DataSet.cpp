// The dataset cursor shared by queries and tables: open and close with their
// events, navigation, row buffering, Locate and editing.
#include <algorithm>
#include <cmath>
#include <limits>

#include "DB.h"
#include "ScopeGuard.h"

BEGIN_CLASS(TDataSet) {}

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), FFieldDefs(this) {}

// Descendants close themselves while their cursor still exists.
TDataSet::~TDataSet() = default;

void TDataSet::CheckActive() const {
  if (FState == dsInactive) throw EDatabaseError(DbMsg::DataSetClosed);
}

void TDataSet::CheckInactive() const {
  if (FState != dsInactive) throw EDatabaseError(DbMsg::DataSetOpen);
}

// While the component is being streamed in, the wanted state is only remembered, and Loaded opens
// the dataset once loading ends; otherwise a request for the current state does nothing and no
// events run.
void TDataSet::SetActive(bool active) {
  if (HasState(csLoading)) {
    FStreamedActive = active;
    return;
  }
  if (active == Active()) return;
  if (active) DoOpen();
  else DoClose();
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (FStreamedActive) {
    FStreamedActive = false;
    SetActive(true);
  }
}

// Switching modes is refused while open, but setting the mode it already has is always accepted.
void TDataSet::SetUniDirectional(bool v) {
  if (v != FUniDirectional) CheckInactive();
  FUniDirectional = v;
}

// Leaves no current row (FRecNo -1) with both Bof and Eof set, which is how an empty or unread
// dataset looks.
void TDataSet::ResetPosition() {
  FRows.Clear();
  FCurrent.clear();
  FFetched.clear();
  FEditBuffer.clear();
  FRecNo = -1;
  FCursorRows = 0;
  FFetchedAll = false;
  FBof = FEof = true;
}

void TDataSet::OpenRows() {
  ResetPosition();
  // A failed open leaves the dataset closed as before.
  TScopeGuard undo([this]() noexcept {
    DropState();
    CloseCursor();
  });
  OpenCursor();
  CreateFields();
  // The current row holds one cell per field def plus the hidden columns a descendant reads along
  // with them.
  FCurrent.assign(size_t(FFieldDefs.Count() + FHiddenColumns), TCell());
  FState = dsBrowse;
  // Reading row 0 tells whether there are rows at all; an empty result keeps Bof and Eof both
  // true.
  if (MoveToIndex(0)) FEof = false;
  undo.Dismiss();
}

void TDataSet::CloseRows() {
  // The state goes inactive before the cursor closes, so nothing during CloseCursor sees a
  // half-open dataset.
  FState = dsInactive;
  FFields.Clear();
  CloseCursor();
  ResetPosition();
}

void TDataSet::DoOpen() {
  BeforeOpen(this);
  OpenRows();
  AfterOpen(this);
  // A copy: an observer may stop observing while it is told.
  for (TDataSetObserver* o : std::vector<TDataSetObserver*>(FObservers)) o->DataSetOpened(this);
  // AfterScroll runs only when the open produced a first row.
  if (!IsEmpty()) AfterScroll(this);
}

void TDataSet::DoClose() {
  BeforeClose(this);
  CloseRows();
  AfterClose(this);
  for (TDataSetObserver* o : std::vector<TDataSetObserver*>(FObservers)) o->DataSetClosed(this);
}

void TDataSet::AddObserver(TDataSetObserver* observer) {
  // Null observers and ones already present are ignored.
  if (observer && std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end())
    FObservers.push_back(observer);
}

void TDataSet::RemoveObserver(TDataSetObserver* observer) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), observer), FObservers.end());
}

// Visits every row without Before/After events; while a row is being edited or inserted it visits
// nothing, and a closed dataset is opened just for the walk and closed again, even when visit
// throws.
void TDataSet::ReadRowsQuietly(const std::function<void()>& visit) {
  if (FState == dsEdit || FState == dsInsert) return;
  if (Active()) {
    ReadRowsQuietly(0, std::numeric_limits<int64_t>::max(), visit);
    return;
  }
  OpenRows();
  try {
    for (int64_t i = 0; MoveToIndex(i); ++i) visit();
  } catch (...) {
    CloseRows();
    throw;
  }
  CloseRows();
}

int64_t TDataSet::ReadRowsQuietly(int64_t from, int64_t count, const std::function<void()>& visit) {
  CheckActive();
  if (FState == dsEdit || FState == dsInsert || from < 0 || count <= 0) return 0;
  // The row and the Bof/Eof flags are put back afterwards; the row is moved back only if there was
  // one. With 4 rows, from 2 and count 3 visits rows 2 and 3 and answers 2.
  const int64_t at = FRecNo;
  const bool bof = FBof, eof = FEof;
  auto back = [&] {
    if (at >= 0) MoveToIndex(at);
    FBof = bof, FEof = eof;
  };
  int64_t visited = 0;
  try {
    for (int64_t i = from; visited < count && MoveToIndex(i); ++i, ++visited) visit();
  } catch (...) {
    back();
    throw;
  }
  back();
  return visited;
}

void TDataSet::DropState() {
  FState = dsInactive;
  FFields.Clear();
  ResetPosition();
}

void TDataSet::CreateFields() {
  FFields.Clear();
  for (int i = 0; i < FFieldDefs.Count(); ++i) FFields.Add(std::make_unique<TField>(this, FFieldDefs.Items(i), i));
}

void TDataSet::GetFieldNames(TStrings& list) {
  list.Clear();
  if (!Active()) FFieldDefs.Update();
  for (const TFieldDef& d : FFieldDefs.List()) list.Add(d.Name);
}

// Reopens the cursor with no events and the fields kept; a row past the new end leaves the last
// row current.
void TDataSet::Refresh() {
  CheckActive();
  int64_t at = FRecNo;
  CloseCursor();
  ResetPosition();
  OpenCursor();
  FCurrent.assign(size_t(FFieldDefs.Count() + FHiddenColumns), TCell());
  if (MoveToIndex(0)) {
    FEof = false;
    if (at > 0) MoveToIndex(at);
  }
}

void TDataSet::SetCell(int index, TCell value) {
  if (FState != dsEdit && FState != dsInsert) throw EDatabaseError(DbMsg::NotEditing);
  // The index is not range-checked here.
  FEditBuffer[size_t(index)] = std::move(value);
}

// ---------------------------------------------------------------------------
// Cursor movement. A bidirectional dataset keeps every row it has read; a
// unidirectional one keeps only the current row and starts its cursor again
// to reach an earlier one.

bool TDataSet::FetchUpTo(int64_t index) {
  // FFetched is the scratch record each new row is read into before being appended; the result
  // says whether row index now exists.
  while (!FFetchedAll && FRows.Count() <= index) {
    if (!FetchRow(FFetched)) {
      FFetchedAll = true;
      break;
    }
    FRows.Append(FFetched);
    ++FCursorRows;
  }
  return FRows.Count() > index;
}

void TDataSet::FetchAll() {
  if (!FUniDirectional) FetchUpTo(std::numeric_limits<int64_t>::max());
}

// Negative targets count as 0. A bidirectional dataset that runs out stays on its last row and
// answers false: 5 rows and target 9 leave FRecNo at 4.
bool TDataSet::MoveToIndex(int64_t target) {
  if (target < 0) target = 0;
  if (!FUniDirectional) {
    int64_t before = FRows.Count();
    bool found = FetchUpTo(target);
    int64_t reached = found ? target : FRows.Count() - 1;
    // The row just read needs no unpacking.
    if (reached >= 0 && reached != FRecNo) {
      // Only a row fetched during this call is still in FFetched, so swapping it in avoids
      // unpacking it from FRows.
      if (reached == FRows.Count() - 1 && reached >= before) FCurrent.swap(FFetched);
      else FRows.Read(reached, FCurrent);
    }
    FRecNo = reached;
    return found;
  }
  // A unidirectional cursor cannot go back, so reaching an earlier row restarts it and reads
  // forward again; it also restarts when there is no current row yet the cursor has already read
  // rows.
  if (target < FRecNo || (FRecNo < 0 && FCursorRows > 0)) {
    RestartCursor();
    FCursorRows = 0;
    FFetchedAll = false;
    FRecNo = -1;
  }
  while (FRecNo < target && !FFetchedAll) {
    if (!FetchRow(FCurrent)) {
      FFetchedAll = true;
      break;
    }
    FRecNo = FCursorRows++;
  }
  return FRecNo == target;
}

template <class F> void TDataSet::Scroll(F move) {
  CheckActive();
  // A pending edit or insert is posted before moving, so a failing post stops the move before
  // BeforeScroll.
  if (FState != dsBrowse) Post();
  BeforeScroll(this);
  move();
  AfterScroll(this);
  NotifyScrolled();
}

void TDataSet::NotifyScrolled() {
  for (TDataSetObserver* o : std::vector<TDataSetObserver*>(FObservers)) o->DataSetScrolled(this);
}

void TDataSet::First() {
  Scroll([this] {
    FBof = true;
    FEof = !MoveToIndex(0);
  });
}

void TDataSet::Last() {
  Scroll([this] {
    // Reads to the end; Eof is then always true, and Bof only when there are no rows.
    MoveToIndex(std::numeric_limits<int64_t>::max());
    FEof = true;
    FBof = FRecNo < 0;
  });
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// Answers how far the cursor really moved. At row 3 of 5, MoveBy(5) stops on row 4, answers 1 and
// sets Eof; MoveBy(-5) lands on row 0, answers -3 and sets Bof.
int TDataSet::MoveBy(int distance) {
  int moved = 0;
  Scroll([&] {
    if (distance > 0 && !FEof) {
      int64_t from = FRecNo;
      bool found = MoveToIndex(from + distance);
      moved = int(FRecNo - from);
      if (moved > 0) FBof = false;
      if (!found) FEof = true;
    } else if (distance < 0 && !FBof) {
      int64_t from = FRecNo;
      int64_t target = from + distance;
      MoveToIndex(target < 0 ? 0 : target);
      moved = int(FRecNo - from);
      if (moved < 0) FEof = false;
      if (target < 0) FBof = true;
    }
  });
  return moved;
}

int TDataSet::RecordCount() {
  CheckActive();
  // Once every row has been read they are counted locally; otherwise the cursor's CountRows
  // answers.
  if (FFetchedAll) return int(FUniDirectional ? FCursorRows : FRows.Count());
  return int(CountRows());
}

bool TDataSet::RowMatches(const std::vector<TField*>& keys, const std::vector<AnsiString>& values,
                          TLocateOptions options) const {
  for (size_t i = 0; i < keys.size(); ++i) {
    const TField* f = keys[i];
    const AnsiString& want = values[i];
    // A null field matches only an empty wanted value.
    if (f->IsNull()) {
      if (!want.empty()) return false;
      continue;
    }
    bool partial = options.Contains(loPartialKey);
    double number;
    // Without loPartialKey a numeric field compared with a numeric text is compared as numbers, so
    // "12.0" matches 12; a partial key compares the field's leading characters, as many as the
    // wanted value has.
    if (!partial && (IsIntegerType(f->DataType()) || IsFloatType(f->DataType())) && TryStrToFloat(want, number)) {
      if (f->AsFloat() != number) return false;
      continue;
    }
    AnsiString have = f->AsString();
    if (partial) have = have.substr(0, want.size());
    bool same = options.Contains(loCaseInsensitive) ? AnsiSameText(have, want) : have == want;
    if (!same) return false;
  }
  return true;
}

bool TDataSet::Locate(const AnsiString& keyFields, const std::vector<AnsiString>& values, TLocateOptions options) {
  CheckActive();
  if (FState != dsBrowse) Post();
  std::vector<TField*> keys;
  // Field names are split on ';' and blank names are skipped; the number of names must equal the
  // number of values.
  AnsiString rest = keyFields;
  while (!rest.empty()) {
    size_t semi = rest.find(';');
    AnsiString name = Trim(rest.substr(0, semi));
    rest = semi == AnsiString::npos ? AnsiString() : rest.substr(semi + 1);
    if (!name.empty()) keys.push_back(FieldByName(name));
  }
  if (keys.size() != values.size())
    throw EDatabaseError("Locate needs one value for each of the fields " + keyFields);
  BeforeScroll(this);
  int64_t start = FRecNo;
  bool startBof = FBof, startEof = FEof;
  // The search always starts from row 0; when nothing matches, the earlier row and flags come back
  // and AfterScroll is not raised.
  for (int64_t i = 0; MoveToIndex(i); ++i) {
    if (RowMatches(keys, values, options)) {
      FBof = FEof = false;
      AfterScroll(this);
      NotifyScrolled();
      return true;
    }
  }
  if (start >= 0) MoveToIndex(start);
  FBof = startBof;
  FEof = startEof;
  return false;
}

// ---------------------------------------------------------------------------
// Editing

void TDataSet::Append() {
  CheckActive();
  if (!CanModify()) throw EDatabaseError(DbMsg::ReadOnlyDataSet);
  if (FState != dsBrowse) Post();
  // All rows are read first, because Post appends the new row after the last held row.
  FetchAll();
  FEditBuffer.assign(FCurrent.size(), TCell());
  FState = dsInsert;
}

void TDataSet::Edit() {
  CheckActive();
  if (!CanModify()) throw EDatabaseError(DbMsg::ReadOnlyDataSet);
  // Asking to edit while already editing or inserting does nothing.
  if (FState != dsBrowse) return;
  if (FRecNo < 0) throw EDatabaseError(DbMsg::NoCurrentRecord);
  FetchAll();  // no change while the cursor is still reading
  FEditBuffer = FCurrent;
  FState = dsEdit;
}

void TDataSet::Post() {
  CheckActive();
  if (FState == dsBrowse) return;
  if (FState == dsInsert) {
    // If InsertRecord or UpdateRecord throws, the dataset stays in its editing state with the
    // buffer kept.
    InsertRecord(FEditBuffer);
    FRows.Append(FEditBuffer);
    FRecNo = FRows.Count() - 1;
  } else {
    UpdateRecord(FCurrent, FEditBuffer);
    FRows.Replace(FRecNo, FEditBuffer);
  }
  FCurrent = FEditBuffer;
  FEditBuffer.clear();
  FState = dsBrowse;
  FBof = FEof = false;
}

void TDataSet::Cancel() {
  if (FState == dsEdit || FState == dsInsert) {
    FEditBuffer.clear();
    FState = dsBrowse;
  }
}

void TDataSet::Delete() {
  CheckActive();
  if (!CanModify()) throw EDatabaseError(DbMsg::ReadOnlyDataSet);
  // Deleting an unposted insert only throws it away; otherwise a pending edit is dropped before
  // the row is deleted.
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  Cancel();
  if (FRecNo < 0) throw EDatabaseError(DbMsg::NoCurrentRecord);
  FetchAll();
  DeleteRecord(FCurrent);
  FRows.Erase(FRecNo);
  if (FRows.Count() == 0) {
    FRecNo = -1;
    FBof = FEof = true;
    return;
  }
  // The following row becomes current, or the new last one: deleting row 2 of 3 leaves row 1
  // current.
  if (FRecNo >= FRows.Count()) FRecNo = FRows.Count() - 1;
  FRows.Read(FRecNo, FCurrent);
}

// The base dataset cannot be written; descendants that allow editing override these three.
void TDataSet::InsertRecord(TRecord&) { throw EDatabaseError(DbMsg::ReadOnlyDataSet); }
void TDataSet::UpdateRecord(const TRecord&, TRecord&) { throw EDatabaseError(DbMsg::ReadOnlyDataSet); }
void TDataSet::DeleteRecord(const TRecord&) { throw EDatabaseError(DbMsg::ReadOnlyDataSet); }
