// TStrings' list operations and the stored TStringList.
#include "TStringList.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

const char* const SSortedListError = "Operation not allowed on sorted list";
const char* const SDuplicateString = "String list does not allow duplicates";

// One line: its text and the object attached to it; Obj is deleted by the list only when
// FOwnsObjects is set.
struct TStringItem {
  AnsiString S;
  TObject* Obj = nullptr;
};

}  // namespace

// The lines of a TStringList in chunks of a few hundred, so that inserting
// into the middle of a large sorted list moves a chunk, not the whole list.
class TStringListItems {
public:
  int Count() const { return FCount; }

  // No bounds check here; TStringList checks the index before each call.
  TStringItem& At(int index) {
    const size_t c = ChunkOf(index);
    return FChunks[c][size_t(index - FStarts[c])];
  }
  // Shares the non-const lookup; only the mutable FHint changes.
  const TStringItem& At(int index) const { return const_cast<TStringListItems*>(this)->At(index); }

  void Insert(int index, TStringItem item) {
    // Appending to a full last chunk starts a new chunk whose first index is FCount, so a list
    // built by appending fills chunks to MaxChunk instead of splitting them in halves.
    if (FChunks.empty() || (index == FCount && FChunks.back().size() >= MaxChunk)) {
      FChunks.emplace_back();
      FStarts.push_back(FCount);
    }
    // For index == FCount this is the last chunk, so appending goes to its end.
    const size_t c = ChunkOf(index);
    auto& chunk = FChunks[c];
    chunk.insert(chunk.begin() + (index - FStarts[c]), std::move(item));
    ++FCount;
    // Every later chunk now starts one line further on.
    ShiftStarts(c + 1, 1);
    // A chunk over 512 lines is split into two halves.
    if (chunk.size() > MaxChunk) Split(c);
  }

  TStringItem Take(int index) {
    const size_t c = ChunkOf(index);
    auto& chunk = FChunks[c];
    const auto at = chunk.begin() + (index - FStarts[c]);
    TStringItem item = std::move(*at);
    chunk.erase(at);
    --FCount;
    // An empty chunk is dropped, since it would share its start with the next chunk and mislead
    // the upper_bound in ChunkOf; the chunks after it move into slot c, so shifting starts there.
    if (chunk.empty()) {
      FChunks.erase(FChunks.begin() + ptrdiff_t(c));
      FStarts.erase(FStarts.begin() + ptrdiff_t(c));
      ShiftStarts(c, -1);
    } else {
      ShiftStarts(c + 1, -1);
    }
    return item;
  }

  // Moves every line out in order and leaves the container empty.
  std::vector<TStringItem> TakeAll() {
    std::vector<TStringItem> all;
    all.reserve(size_t(FCount));
    for (auto& chunk : FChunks)
      for (auto& item : chunk) all.push_back(std::move(item));
    FChunks.clear();
    FStarts.clear();
    FCount = 0;
    return all;
  }

  void Assign(std::vector<TStringItem>&& all) {
    TakeAll();
    // Appends one by one, so the chunks are refilled to MaxChunk each.
    for (auto& item : all) Insert(FCount, std::move(item));
  }

private:
  static constexpr size_t MaxChunk = 512;

  // The chunk holding index; index == Count gives the last chunk.
  size_t ChunkOf(int index) const {
    // Fast path: the hint is used only when it still covers index.
    if (FHint < FChunks.size() && index >= FStarts[FHint] &&
        index < FStarts[FHint] + int(FChunks[FHint].size()))
      return FHint;
    // upper_bound finds the first chunk that starts after index; the one before it holds index.
    // With starts {0, 512, 1024}, index 600 lands in chunk 1. Needs at least one chunk and index
    // >= 0.
    const auto after = std::upper_bound(FStarts.begin(), FStarts.end(), index);
    FHint = size_t(after - FStarts.begin()) - 1;
    return FHint;
  }

  void ShiftStarts(size_t from, int delta) {
    for (size_t c = from; c < FStarts.size(); ++c) FStarts[c] += delta;
  }

  void Split(size_t c) {
    auto& chunk = FChunks[c];
    // 513 lines keep 256 here and move 257 into a new chunk that starts 256 lines after this one.
    const size_t half = chunk.size() / 2;
    std::vector<TStringItem> tail(std::make_move_iterator(chunk.begin() + ptrdiff_t(half)),
                                  std::make_move_iterator(chunk.end()));
    chunk.resize(half);
    const int tailStart = FStarts[c] + int(half);
    FChunks.insert(FChunks.begin() + ptrdiff_t(c + 1), std::move(tail));
    FStarts.insert(FStarts.begin() + ptrdiff_t(c + 1), tailStart);
  }

  // Consecutive runs of lines, in list order.
  std::vector<std::vector<TStringItem>> FChunks;
  std::vector<int> FStarts;  // index of each chunk's first line
  int FCount = 0;
  mutable size_t FHint = 0;  // last chunk used: sequential access stays O(1)
};

// ---------------------------------------------------------------------------
// TStrings: operations in terms of the descendant's storage

BEGIN_CLASS(TStrings) {}

// Throws EStringListError naming the index.
void TStrings::IndexError(int index) { throw EStringListError(ListIndexMessage(index)); }

int TStrings::Add(const AnsiString& s) {
  // Appends through the descendant's Insert and returns the new line's index.
  const int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const AnsiString& s, TObject* obj) {
  const int index = Add(s);
  // The base PutObject ignores the object, so only descendants that store objects keep it.
  PutObject(index, obj);
  return index;
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* obj) {
  Insert(index, s);
  PutObject(index, obj);
}

// The base class stores no objects: GetObject always gives null and PutObject drops its argument.
TObject* TStrings::GetObject(int /*index*/) const { return nullptr; }
void TStrings::PutObject(int /*index*/, TObject* /*obj*/) {}

void TStrings::Put(int index, const AnsiString& s) {
  // The object is read first so that Delete and InsertObject put the same object back with the new
  // text.
  TObject* obj = GetObject(index);
  Updating([&] {
    Delete(index);
    InsertObject(index, s, obj);
  });
}

void TStrings::Exchange(int index1, int index2) {
  // Both lines are read before any Put, which would otherwise overwrite one of them.
  const AnsiString s1 = Get(index1);
  TObject* const o1 = GetObject(index1);
  const AnsiString s2 = Get(index2);
  TObject* const o2 = GetObject(index2);
  Updating([&] {
    Put(index1, s2);
    PutObject(index1, o2);
    Put(index2, s1);
    PutObject(index2, o1);
  });
}

void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  const AnsiString s = Get(curIndex);
  TObject* const obj = GetObject(curIndex);
  Updating([&] {
    // After Delete, newIndex counts in the shortened list: Move(0, 2) on a,b,c,d gives b,c,a,d.
    Delete(curIndex);
    InsertObject(newIndex, s, obj);
  });
}

void TStrings::AddStrings(const TStrings& strings) {
  const int n = strings.Count();  // fixed first: a list may add itself
  Updating([&] {
    for (int i = 0; i < n; ++i) AddObject(strings.Get(i), strings.GetObject(i));
  });
}

bool TStrings::Equals(const TStrings& strings) const {
  // Compares text only, exactly and with case; objects are not compared.
  const int n = Count();
  if (n != strings.Count()) return false;
  for (int i = 0; i < n; ++i)
    if (Get(i) != strings.Get(i)) return false;
  return true;
}

// Default order: the code page's, ignoring case.
int TStrings::CompareStrings(const AnsiString& a, const AnsiString& b) const { return AnsiCompareText(a, b); }

int TStrings::IndexOf(const AnsiString& s) const {
  for (int i = 0, n = Count(); i < n; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const AnsiString& name) const {
  for (int i = 0, n = Count(); i < n; ++i) {
    const AnsiString line = Get(i);
    const size_t eq = line.find('=');
    // The name is the text before the first '=': "a=b=c" has name "a"; lines without '=' never
    // match.
    if (eq != AnsiString::npos && CompareStrings(line.substr(0, eq), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* obj) const {
  for (int i = 0, n = Count(); i < n; ++i)
    if (GetObject(i) == obj) return i;
  return -1;
}

AnsiString TStrings::Names(int index) const {
  const AnsiString line = Get(index);
  const size_t eq = line.find('=');
  return eq == AnsiString::npos ? AnsiString() : line.substr(0, eq);
}

AnsiString TStrings::ValueFromIndex(int index) const {
  const AnsiString line = Get(index);
  const size_t eq = line.find('=');
  // The value is everything after the first '='.
  return eq == AnsiString::npos ? AnsiString() : line.substr(eq + 1);
}

AnsiString TStrings::Values(const AnsiString& name) const {
  const int index = IndexOfName(name);
  return index < 0 ? AnsiString() : ValueFromIndex(index);
}

void TStrings::SetValues(const AnsiString& name, const AnsiString& value) {
  const int index = IndexOfName(name);
  // An empty value removes the line; otherwise the line is added or replaced.
  if (value.empty()) {
    if (index >= 0) Delete(index);
  } else if (index < 0) {
    Add(name + "=" + value);
  } else {
    Put(index, name + "=" + value);
  }
}

void TStrings::BeginUpdate() {
  // Only the outermost BeginUpdate calls SetUpdateState(true); nested calls only count.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored; the last matching one calls
  // SetUpdateState(false).
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool /*updating*/) {}

void TStrings::Assign(const TPersistent& source) {
  const auto* strings = dynamic_cast<const TStrings*>(&source);
  if (!strings) {
    // Sources other than string lists go to the base TPersistent::Assign.
    TPersistent::Assign(source);
    return;
  }
  // Assigning a list to itself would clear it before copying, so it is skipped.
  if (strings == this) return;
  Updating([&] {
    Clear();
    AddStrings(*strings);
  });
}

// ---------------------------------------------------------------------------
// TStringList

BEGIN_CLASS(TStringList) {}

TStringList::TStringList() : FItems(std::make_unique<TStringListItems>()) {}

TStringList::~TStringList() {
  // Handlers are dropped before the owned objects are released.
  OnChanging.Clear();
  OnChange.Clear();
  if (FOwnsObjects)
    for (auto& item : FItems->TakeAll()) ReleaseObject(item.Obj);
}

void TStringList::CheckIndex(int index, int limit) const {
  // limit is Count for reading and replacing, and Count + 1 where an insert may append.
  if (index < 0 || index >= limit) IndexError(index);
}

void TStringList::CheckUnsorted() const {
  // Position-based changes are refused on a sorted list, as they could break the order.
  if (FSorted) throw EStringListError(SSortedListError);
}

void TStringList::ReleaseObject(TObject* obj) {
  // Without FOwnsObjects the object is not deleted here.
  if (FOwnsObjects) delete obj;  // the list owns its objects
}

void TStringList::Changing() {
  // While an update is open no per-change event fires; SetUpdateState sends one OnChanging at the
  // start and one OnChange at the end instead.
  if (UpdateCount() == 0) OnChanging(this);
}

void TStringList::Changed() {
  if (UpdateCount() == 0) OnChange(this);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) OnChanging(this);
  else OnChange(this);
}

int TStringList::GetCount() const { return FItems->Count(); }

AnsiString TStringList::Get(int index) const {
  CheckIndex(index, Count());
  return FItems->At(index).S;
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index, Count());
  return FItems->At(index).Obj;
}

void TStringList::Put(int index, const AnsiString& s) {
  // Replacing text is refused on a sorted list, as the new text could be out of order.
  CheckUnsorted();
  CheckIndex(index, Count());
  Changing();
  FItems->At(index).S = s;
  Changed();
}

void TStringList::PutObject(int index, TObject* obj) {
  CheckIndex(index, Count());
  Changing();
  TObject* const old = std::exchange(FItems->At(index).Obj, obj);
  // The old object is released only if it differs, or the object just stored would be deleted.
  if (old != obj) ReleaseObject(old);
  Changed();
}

void TStringList::InsertItem(int index, const AnsiString& s, TObject* obj) {
  Changing();
  FItems->Insert(index, TStringItem{s, obj});
  Changed();
}

int TStringList::Add(const AnsiString& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const AnsiString& s, TObject* obj) {
  int index = Count();
  // On a sorted list Find gives the insertion point; an unsorted list always appends at Count.
  if (FSorted && Find(s, index)) {
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) throw EStringListError(SDuplicateString);
    // dupAccept: after the last equal line, so equal lines keep the order they were added in;
    // adding "b" to a,b,b,c gives index 3.
    index = UpperBound(s);
  }
  InsertItem(index, s, obj);
  return index;
}

void TStringList::Insert(int index, const AnsiString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const AnsiString& s, TObject* obj) {
  CheckUnsorted();
  // index may equal Count, which appends.
  CheckIndex(index, Count() + 1);
  InsertItem(index, s, obj);
}

void TStringList::Delete(int index) {
  CheckIndex(index, Count());
  Changing();
  // The line is removed first and its object released after.
  ReleaseObject(FItems->Take(index).Obj);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list fires no events.
  if (Count() == 0) return;
  Changing();
  for (auto& item : FItems->TakeAll()) ReleaseObject(item.Obj);
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  CheckUnsorted();
  CheckIndex(index1, Count());
  CheckIndex(index2, Count());
  Changing();
  // Swaps text and object together.
  std::swap(FItems->At(index1), FItems->At(index2));
  Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
  CheckUnsorted();
  CheckIndex(curIndex, Count());
  // newIndex must be an existing line, so Move cannot append; after Take it counts in the
  // shortened list.
  CheckIndex(newIndex, Count());
  if (curIndex == newIndex) return;
  Changing();
  FItems->Insert(newIndex, FItems->Take(curIndex));
  Changed();
}

int TStringList::CompareStrings(const AnsiString& a, const AnsiString& b) const {
  // Case-sensitive lists use the code page order with lower case first.
  return FCaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

bool TStringList::Find(const AnsiString& s, int& index) const {
  const int n = Count();
  if (!FSorted) {
    // Unsorted: linear search; index is set to Count when not found.
    for (int i = 0; i < n; ++i)
      if (CompareStrings(FItems->At(i).S, s) == 0) return index = i, true;
    index = n;
    return false;
  }
  // Binary search for the first line not below s: in a,c,e, "d" ends at index 2 and returns false,
  // leaving 2 as the insertion point.
  int lo = 0, hi = n;  // first line not below s
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (CompareStrings(FItems->At(mid).S, s) < 0) lo = mid + 1;
    else hi = mid;
  }
  index = lo;
  return lo < n && CompareStrings(FItems->At(lo).S, s) == 0;
}

// First line that sorts after s, past every equal line.
int TStringList::UpperBound(const AnsiString& s) const {
  int lo = 0, hi = Count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (CompareStrings(FItems->At(mid).S, s) <= 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

int TStringList::IndexOf(const AnsiString& s) const {
  int index = -1;
  // On a sorted list this is a binary search.
  return Find(s, index) ? index : -1;
}

void TStringList::SetValues(const AnsiString& name, const AnsiString& value) {
  const int index = IndexOfName(name);
  // Only a sorted list with an existing name and a nonempty value needs its own path: the base
  // would call Put, which a sorted list refuses.
  if (!FSorted || value.empty() || index < 0) {
    TStrings::SetValues(name, value);
    return;
  }
  Changing();
  TStringItem item = FItems->Take(index);
  item.S = name + "=" + value;
  // The new value can change the line's place, so it is reinserted after its equals.
  const int at = UpperBound(item.S);
  FItems->Insert(at, std::move(item));
  Changed();
}

void TStringList::SortBy(const std::function<bool(int, int)>& less) {
  const int n = Count();
  if (n < 2) return;
  Changing();
  // The comparator reads FItems by index, so a permutation of indices is sorted while the lines
  // are still in place; stable_sort keeps equal lines in their old order.
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), less);
  // Only now are the lines moved out and rebuilt in sorted order.
  std::vector<TStringItem> all = FItems->TakeAll();
  std::vector<TStringItem> sorted;
  sorted.reserve(all.size());
  for (int i : order) sorted.push_back(std::move(all[size_t(i)]));
  FItems->Assign(std::move(sorted));
  Changed();
}

void TStringList::Sort() {
  // A sorted list is already in order.
  if (FSorted) return;
  SortBy([this](int a, int b) { return CompareStrings(FItems->At(a).S, FItems->At(b).S) < 0; });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
  if (FSorted) return;
  // compare gets the list and two indices; a negative result means the first goes first.
  SortBy([this, &compare](int a, int b) { return compare(*this, a, b) < 0; });
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == FSorted) return;
  // Sort runs before FSorted is set, since Sort does nothing on a sorted list; switching sorting
  // off keeps the current order.
  if (sorted) Sort();
  FSorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == FCaseSensitive) return;
  FCaseSensitive = caseSensitive;
  // The order changes with the comparison, so the list is sorted again; FSorted is cleared briefly
  // because Sort skips sorted lists.
  if (FSorted) {
    FSorted = false;
    Sort();
    FSorted = true;
  }
}
