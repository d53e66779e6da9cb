// Fields, field definitions and parameters of datasets: the typed view of one
// column or statement parameter.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "DB.h"
#include "SqlScanner.h"

BEGIN_CLASS(TField) {
  b.Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel).StoredIf(&TField::DisplayLabelStored);
  b.Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth);
  b.Property("FieldName", &TField::FieldName, &TField::SetFieldName);
  b.Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Default(false);
  b.Property("Required", &TField::Required, &TField::SetRequired).Default(false);
  b.Property("Size", &TField::Size, &TField::SetSize).Default(0);
  b.Property("Visible", &TField::Visible, &TField::SetVisible).Default(true);
}

// A field made this way has no dataset, so Value reads an empty cell and any setter raises
// NotEditing.
TField::TField(TComponent* owner) : TComponent(owner) {}

// Index is the field's position in the dataset's record, used with CellOf and SetCell.
TField::TField(TDataSet* dataSet, const TFieldDef& def, int index)
    : TComponent(nullptr), FDataSet(dataSet), FFieldName(def.Name), FDataType(def.DataType), FSize(def.Size),
      FIndex(index), FRequired(def.Required) {}

// An explicit positive width wins; fixed and varying strings use their size, and every other type
// uses 10.
int32_t TField::DisplayWidth() const {
  if (FDisplayWidth > 0) return FDisplayWidth;
  if (FDataType == ftString || FDataType == ftFixedChar) return FSize;
  return 10;
}

const TCell& TField::Value() const {
  // A function-local static, so the returned reference stays valid when no dataset is attached.
  static const TCell null;
  return FDataSet ? FDataSet->CellOf(FIndex) : null;
}

bool TField::IsNull() const { return Value().Kind == TCell::Null; }
AnsiString TField::AsString() const { return CellAsString(Value(), FDataType); }
int64_t TField::AsLargeInt() const { return CellAsLargeInt(Value(), FDataType, FFieldName); }
double TField::AsFloat() const { return CellAsFloat(Value(), FDataType, FFieldName); }
bool TField::AsBoolean() const { return CellAsBoolean(Value(), FDataType, FFieldName); }
TDateTime TField::AsDateTime() const { return CellAsDateTime(Value(), FDataType, FFieldName); }

// Reads 64 bits and checks the 32-bit range: 3000000000 raises EConvertError.
int32_t TField::AsInteger() const {
  int64_t v = AsLargeInt();
  if (v < INT32_MIN || v > INT32_MAX) throw EConvertError(Format("'%s' is not a valid integer value", {IntToStr(v)}));
  return int32_t(v);
}

void TField::AccessError(const char* typeName) const {
  throw EDatabaseError(Format(DbMsg::FieldAccess, {FFieldName, typeName}));
}

// from says how to read v; ConvertCell then brings it to the field's type. For example,
// SetAsString("12") on an ftInteger field stores Integer 12.
void TField::SetValue(const TCell& v, TFieldType from) {
  if (!FDataSet) throw EDatabaseError(DbMsg::NotEditing);
  FDataSet->SetCell(FIndex, ConvertCell(v, from, FDataType, FFieldName));
}

void TField::SetAsString(const AnsiString& v) { SetValue(TCell::OfText(v), ftString); }
void TField::SetAsInteger(int32_t v) { SetValue(TCell::OfInt(v), ftInteger); }
void TField::SetAsLargeInt(int64_t v) { SetValue(TCell::OfInt(v), ftLargeint); }
void TField::SetAsFloat(double v) { SetValue(TCell::OfFloat(v), ftFloat); }
void TField::SetAsBoolean(bool v) { SetValue(TCell::OfInt(v ? 1 : 0), ftBoolean); }
// The date goes in as a float; ConvertCell turns it into text when the field is a date type.
void TField::SetAsDateTime(TDateTime v) { SetValue(TCell::OfFloat(v), ftDateTime); }
// Passes a null cell, which ConvertCell returns as null whatever the field type.
void TField::Clear() { SetValue(TCell(), FDataType); }

// ---------------------------------------------------------------------------

TField* TFields::Fields(int index) const {
  CheckListIndex<EDatabaseError>(index, Count());
  return FItems[size_t(index)].get();
}

// Names are compared without case, and the first match wins when names repeat.
TField* TFields::FindField(const AnsiString& name) const {
  for (const auto& f : FItems)
    if (AnsiSameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

TField* TFields::FieldByName(const AnsiString& name) const {
  TField* f = FindField(name);
  if (!f) throw EDatabaseError(Format(DbMsg::FieldNotFound, {name}));
  return f;
}

const TFieldDef& TFieldDefs::Items(int index) const {
  CheckListIndex<EDatabaseError>(index, Count());
  return FItems[size_t(index)];
}

int TFieldDefs::IndexOf(const AnsiString& name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (AnsiSameText(FItems[i].Name, name)) return int(i);
  return -1;
}

// The pointer points into FItems, and any later Add may move the vector and leave it dangling.
const TFieldDef* TFieldDefs::Find(const AnsiString& name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : &FItems[size_t(i)];
}

void TFieldDefs::Add(const AnsiString& name, TFieldType type, int size, bool required) {
  // The last member is a 1-based number: Count() is taken before the push, so the first definition
  // gets 1.
  FItems.push_back(TFieldDef{name, type, size, required, Count() + 1});
}

void TFieldDefs::Update() {
  // Definitions are rebuilt only while the dataset is closed.
  if (FDataSet && !FDataSet->Active()) FDataSet->InitFieldDefs();
}

// ---------------------------------------------------------------------------

void TParam::Set(TFieldType type, TCell value) {
  FDataType = type;
  FValue = std::move(value);
  // Clear also marks the parameter bound, so a cleared parameter binds NULL instead of raising in
  // BindValue.
  FBound = true;
}

void TParam::SetAsString(const AnsiString& v) { Set(ftString, TCell::OfText(v)); }
void TParam::SetAsInteger(int32_t v) { Set(ftInteger, TCell::OfInt(v)); }
void TParam::SetAsLargeInt(int64_t v) { Set(ftLargeint, TCell::OfInt(v)); }
void TParam::SetAsFloat(double v) { Set(ftFloat, TCell::OfFloat(v)); }
void TParam::SetAsCurrency(double v) { Set(ftCurrency, TCell::OfFloat(v)); }
void TParam::SetAsBoolean(bool v) { Set(ftBoolean, TCell::OfInt(v ? 1 : 0)); }
void TParam::SetAsDateTime(TDateTime v) { Set(ftDateTime, TCell::OfFloat(v)); }
void TParam::SetAsDate(TDateTime v) { Set(ftDate, TCell::OfFloat(v)); }
void TParam::SetAsTime(TDateTime v) { Set(ftTime, TCell::OfFloat(v)); }
// Keeps the data type and binds NULL.
void TParam::Clear() { Set(FDataType, TCell()); }

AnsiString TParam::AsString() const { return CellAsString(FValue, FDataType); }
int32_t TParam::AsInteger() const { return int32_t(CellAsLargeInt(FValue, FDataType, FName)); }
double TParam::AsFloat() const { return CellAsFloat(FValue, FDataType, FName); }
bool TParam::AsBoolean() const { return CellAsBoolean(FValue, FDataType, FName); }
TDateTime TParam::AsDateTime() const { return CellAsDateTime(FValue, FDataType, FName); }

// Dates go to the database as text so that SQLite's date functions read them.
TCell TParam::BindValue() const {
  // A parameter that was never set raises rather than binding NULL.
  if (!FBound) throw EDatabaseError(Format(DbMsg::NoParamValue, {FName}));
  // Converting from a type to itself turns a date value into text: SetAsDate binds "yyyy-mm-dd"
  // and SetAsTime binds "hh:nn:ss".
  if (IsDateType(FDataType)) return ConvertCell(FValue, FDataType, FDataType, FName);
  return FValue;
}

// Copies everything but the name, so the parameter keeps its own identity.
void TParam::AssignValue(const TParam& other) {
  FDataType = other.FDataType;
  FParamType = other.FParamType;
  FValue = other.FValue;
  FBound = other.FBound;
}

TParam* TParams::Items(int index) const {
  CheckListIndex<EDatabaseError>(index, Count());
  return FItems[size_t(index)].get();
}

TParam* TParams::FindParam(const AnsiString& name) const {
  for (const auto& p : FItems)
    if (AnsiSameText(p->Name(), name)) return p.get();
  return nullptr;
}

TParam* TParams::ParamByName(const AnsiString& name) const {
  TParam* p = FindParam(name);
  if (!p) throw EDatabaseError(Format(DbMsg::ParamNotFound, {name}));
  return p;
}

TParam* TParams::CreateParam(TFieldType type, const AnsiString& name, TParamType paramType) {
  FItems.push_back(std::make_unique<TParam>(name));
  FItems.back()->SetDataType(type);
  FItems.back()->SetParamType(paramType);
  return FItems.back().get();
}

// Matches by name without case; parameters with no counterpart keep their state.
void TParams::AssignValues(const TParams& other) {
  for (const auto& p : FItems)
    if (TParam* o = other.FindParam(p->Name())) p->AssignValue(*o);
}

// Rebuilds the list from the SQL's parameter names while keeping the type and value of each name
// that survives.
void TParams::ParseSQL(const AnsiString& sql) {
  TParams old;
  // The swap moves the current parameters into old, so AssignValues below looks them up there.
  old.FItems.swap(FItems);
  for (const AnsiString& name : ParamNamesOf(sql)) CreateParam(ftUnknown, name, ptInput);
  AssignValues(old);
}

// Collects the parameter names in order of first appearance. Where no parameter starts at the
// current position, the scan jumps to the end of the SQL piece that starts there.
std::vector<AnsiString> ParamNamesOf(const AnsiString& sql) {
  std::vector<AnsiString> names;
  for (size_t at = 0; at < sql.size();) {
    if (const size_t end = SQLParameterEnd(sql, at); end > at) {
      // The leading marker character is dropped from the name.
      const AnsiString name = sql.substr(at + 1, end - at - 1);
      bool known = false;
      // Repeats are dropped without case, so ":A" and ":a" give one name.
      for (const AnsiString& n : names) known = known || AnsiSameText(n, name);
      if (!known) names.push_back(name);
      at = end;
      continue;
    }
    at = SQLPieceAt(sql, at, ParameterSQL).End;
  }
  return names;
}

// ---------------------------------------------------------------------------
// Packed rows: the cell count, then per cell a tag byte holding the kind in
// its low three bits and a small number in the high five: an integer's
// zigzag value or a text's or blob's length, 31 meaning "a varint follows".
// Floats follow as their 8 bytes, texts and blobs as their bytes. Texts in
// the stored date forms, the most common texts of all, take two kinds of
// their own: the day in the tag, year and month, then the second of the day,
// as varints; they are written back digit for digit.

namespace {

// Kinds 5 and 6 lie above the TCell kinds 0 to 4, so they can share the three low tag bits.
constexpr uint8_t DateText = 5;      // "yyyy-mm-dd"
constexpr uint8_t DateTimeText = 6;  // "yyyy-mm-dd hh:nn:ss"
constexpr size_t DateLength = 10, DateTimeLength = 19;

struct TDateDigits {
  uint64_t YearMonth;  // year * 12 + month - 1
  unsigned Day;        // 1..31
  uint64_t Second;     // of the day
};

bool TwoDigits(const char* p, unsigned& value) {
  if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return false;
  value = unsigned(p[0] - '0') * 10 + unsigned(p[1] - '0');
  return true;
}

// Only texts that come back exactly as they were are taken.
bool ReadDateDigits(const std::string& s, TDateDigits& out) {
  // Only the exact 10- and 19-character forms with a blank separator qualify; "T" separators and
  // millisecond texts stay plain text.
  if (s.size() != DateLength && s.size() != DateTimeLength) return false;
  const char* p = s.data();
  unsigned century, year, month, day;
  // Day 1..31 keeps Day-1 within the five tag bits. Day 31 is accepted for any month, which still
  // round-trips because the digits are written back as read.
  if (!TwoDigits(p, century) || !TwoDigits(p + 2, year) || p[4] != '-' || !TwoDigits(p + 5, month) || p[7] != '-' ||
      !TwoDigits(p + 8, day) || month < 1 || month > 12 || day < 1 || day > 31)
    return false;
  out = {uint64_t(century * 100 + year) * 12 + month - 1, day, 0};
  if (s.size() == DateLength) return true;
  unsigned h, n, sec;
  // These limits keep Second below 86400; 12:34:56 gives 45296.
  if (p[10] != ' ' || !TwoDigits(p + 11, h) || p[13] != ':' || !TwoDigits(p + 14, n) || p[16] != ':' ||
      !TwoDigits(p + 17, sec) || h > 23 || n > 59 || sec > 59)
    return false;
  out.Second = h * 3600 + n * 60 + sec;
  return true;
}

void PutTwoDigits(char* p, unsigned value) {
  p[0] = char('0' + value / 10);
  p[1] = char('0' + value % 10);
}

// Reverses ReadDateDigits. The year came from four digits, so it fits the two pairs written here.
void WriteDateDigits(const TDateDigits& d, bool withTime, std::string& out) {
  out.resize(withTime ? DateTimeLength : DateLength);
  char* p = out.data();
  const unsigned year = unsigned(d.YearMonth / 12);
  PutTwoDigits(p, year / 100);
  PutTwoDigits(p + 2, year % 100);
  p[4] = p[7] = '-';
  PutTwoDigits(p + 5, unsigned(d.YearMonth % 12) + 1);
  PutTwoDigits(p + 8, d.Day);
  if (!withTime) return;
  const unsigned second = unsigned(d.Second);
  p[10] = ' ';
  p[13] = p[16] = ':';
  PutTwoDigits(p + 11, second / 3600);
  PutTwoDigits(p + 14, second / 60 % 60);
  PutTwoDigits(p + 17, second % 60);
}

// Rows are packed into 4 MiB blocks; a larger row gets a block of its own size.
constexpr size_t RowBlockSize = 4 << 20;
// Numbers 0..30 fit in the tag; 31 says a varint follows.
constexpr unsigned InlineLimit = 31;
// Tag, the largest varint, 8 bytes of a float: the most a cell takes besides its bytes.
constexpr size_t MaxCellOverhead = 1 + 10;

// Writes 7 bits per byte, low bits first, with the high bit set on every byte but the last: 300
// becomes 0xAC 0x02. A 64-bit value takes at most 10 bytes.
char* PutVarint(char* out, uint64_t v) {
  while (v >= 0x80) {
    *out++ = char(uint8_t(v) | 0x80);
    v >>= 7;
  }
  *out++ = char(v);
  return out;
}

const char* GetVarint(const char* in, uint64_t& v) {
  v = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t b = uint8_t(*in++);
    // Each byte adds its low seven bits at the next shift; a byte below 0x80 ends the number.
    v |= uint64_t(b & 0x7f) << shift;
    if (b < 0x80) return in;
  }
}

// Zigzag keeps small negatives small: -1 gives 1, 1 gives 2 and -3 gives 5, so integers from -15
// to 15 fit in the tag.
uint64_t ZigZag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
int64_t UnZigZag(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }

// The tag and, when the number does not fit into it, the varint after it.
char* PutTagged(char* out, TCell::TKind kind, uint64_t number) {
  // Integer 15 zigzags to 30 and takes a single byte; 16 gives 32 and needs the tag plus a varint.
  if (number < InlineLimit) {
    *out++ = char(kind | (number << 3));
    return out;
  }
  *out++ = char(kind | (InlineLimit << 3));
  return PutVarint(out, number);
}

}  // namespace

void TRowIndex::PushBack(const char* row) {
  // A new chunk of ChunkMask+1 slots is added, left uninitialised, when the count reaches the
  // capacity of the chunks held.
  if ((FCount >> ChunkBits) == FChunks.size()) FChunks.push_back(std::make_unique_for_overwrite<const char*[]>(ChunkMask + 1));
  (*this)[FCount++] = row;
}

void TRowIndex::Insert(size_t at, const char* row) {
  // The row is appended first to grow the index, and later slots are then shifted up one place to
  // free the slot at at.
  PushBack(row);
  for (size_t i = FCount - 1; i > at; --i) (*this)[i] = (*this)[i - 1];
  (*this)[at] = row;
}

void TRowIndex::Erase(size_t at) {
  for (size_t i = at; i + 1 < FCount; ++i) (*this)[i] = (*this)[i + 1];
  --FCount;
  // After the shift down, a last chunk that no longer holds any entry is released.
  if (FChunks.size() > (FCount + ChunkMask) >> ChunkBits) FChunks.pop_back();
}

void TRowIndex::Clear() {
  FChunks.clear();
  FChunks.shrink_to_fit();
  FCount = 0;
}

char* TRowStore::Reserve(size_t size) {
  // When the current block lacks room, its unused tail is left behind and a new block is started.
  // Only Pack advances FBlockUsed, after writing, so Reserve just returns the write position.
  if (FBlocks.empty() || FBlockSize - FBlockUsed < size) {
    FBlockSize = std::max(RowBlockSize, size);
    FBlocks.push_back(std::make_unique_for_overwrite<char[]>(FBlockSize));
    FBlockUsed = 0;
  }
  return FBlocks.back().get() + FBlockUsed;
}

const char* TRowStore::Pack(const TRecord& rec) {
  // The bound counts, for the cell count and each cell, one tag plus the longest varint (which
  // also covers a float's 8 bytes), plus the cell's bytes. It is never below the real size, so
  // writing stays inside the reserved block.
  size_t bound = MaxCellOverhead;
  for (const TCell& c : rec) bound += MaxCellOverhead + c.Bytes.size();
  char* const start = Reserve(bound);
  char* out = PutVarint(start, rec.size());
  for (const TCell& c : rec) {
    switch (c.Kind) {
      case TCell::Integer: out = PutTagged(out, c.Kind, ZigZag(c.Int)); break;
      case TCell::Float:
        *out++ = char(c.Kind);
        std::memcpy(out, &c.Real, 8);
        out += 8;
        break;
      case TCell::Text:
        // Date-form text is packed as day, year-month and second. Any other text falls through and
        // is stored like a blob, with its length.
        if (TDateDigits d; ReadDateDigits(c.Bytes, d)) {
          // Day-1 (0..30) goes into the tag's five high bits.
          const bool withTime = c.Bytes.size() == DateTimeLength;
          *out++ = char((withTime ? DateTimeText : DateText) | ((d.Day - 1) << 3));
          out = PutVarint(out, d.YearMonth);
          if (withTime) out = PutVarint(out, d.Second);
          break;
        }
        [[fallthrough]];
      case TCell::Blob:
        out = PutTagged(out, c.Kind, c.Bytes.size());
        std::memcpy(out, c.Bytes.data(), c.Bytes.size());
        out += c.Bytes.size();
        break;
      // Null is a tag alone.
      default: *out++ = char(c.Kind); break;
    }
  }
  // The block is committed only now. Blocks are never moved, so the returned pointer stays valid
  // until Clear.
  FBlockUsed += size_t(out - start);
  return start;
}

// Frees every block and the row index; all row pointers handed out before become invalid.
void TRowStore::Clear() {
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FBlockUsed = FBlockSize = 0;
  FRows.Clear();
}

// Decodes row index into rec. The cell count comes from the row itself, and reusing one TRecord
// keeps the capacity of its strings.
void TRowStore::Read(int64_t index, TRecord& rec) const {
  const char* in = FRows[size_t(index)];
  uint64_t count = 0;
  in = GetVarint(in, count);
  rec.resize(size_t(count));
  for (TCell& c : rec) {
    const uint8_t tag = uint8_t(*in++);
    uint64_t number = tag >> 3;
    // The date kinds are checked first, since 5 and 6 are not TCell kinds.
    if ((tag & 7) == DateText || (tag & 7) == DateTimeText) {
      const bool withTime = (tag & 7) == DateTimeText;
      // The tag holds Day-1.
      TDateDigits d{0, unsigned(number) + 1, 0};
      in = GetVarint(in, d.YearMonth);
      if (withTime) in = GetVarint(in, d.Second);
      c.Kind = TCell::Text;
      WriteDateDigits(d, withTime, c.Bytes);
      continue;
    }
    c.Kind = TCell::TKind(tag & 7);
    if (c.Kind == TCell::Float) {
      std::memcpy(&c.Real, in, 8);
      in += 8;
      continue;
    }
    // A null cell has nothing after its tag.
    if (c.Kind == TCell::Null) continue;
    // For integers the number read is the zigzag value; for text and blobs it is the byte length.
    if (number == InlineLimit) in = GetVarint(in, number);
    if (c.Kind == TCell::Integer) {
      c.Int = UnZigZag(number);
    } else {
      c.Bytes.assign(in, size_t(number));
      in += number;
    }
  }
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TDataSource) {
  b.Property("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit).Default(true);
  b.Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
  b.Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(true);
}

TDataSource::~TDataSource() {
  // The dataset is detached first. The links are told from a copy, because SetDataSource(nullptr)
  // removes each one from FDataLinks.
  SetDataSet(nullptr);
  for (TDataLink* link : std::vector<TDataLink*>(FDataLinks)) link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (FDataSet == dataSet) return;
  if (FDataSet) FDataSet->RemoveFreeNotification(this);
  FDataSet = dataSet;
  // FreeNotification makes the dataset's removal reach Notification below.
  if (FDataSet) FDataSet->FreeNotification(this);
  LinksFollow();
}

void TDataSource::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  LinksFollow();
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Clearing FObserved first makes each link's Follow see nullptr on both sides and return, so no
  // link calls RemoveObserver on the dataset being freed.
  if (operation == opRemove && component == FDataSet) {
    // The dataset is going: its observer list is no longer there to leave.
    for (TDataLink* link : FDataLinks)
      if (link->FObserved == FDataSet) link->FObserved = nullptr;
    FDataSet = nullptr;
    LinksFollow();
  }
}

void TDataSource::LinksFollow() {
  // A copy: a link may leave the source while it is told.
  for (TDataLink* link : std::vector<TDataLink*>(FDataLinks)) {
    // Each link first re-resolves which dataset it observes, then hears ActiveChanged.
    link->Follow();
    link->ActiveChanged();
  }
}

// ---------------------------------------------------------------------------

TDataLink::~TDataLink() {
  if (FObserved) FObserved->RemoveObserver(this);
  if (FDataSource) {
    auto& links = FDataSource->FDataLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
}

// Leaves the old source's list, joins the new one, then re-resolves its dataset and reports
// ActiveChanged.
void TDataLink::SetDataSource(TDataSource* source) {
  if (source == FDataSource) return;
  if (FDataSource) {
    auto& links = FDataSource->FDataLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  FDataSource = source;
  if (source) source->FDataLinks.push_back(this);
  Follow();
  ActiveChanged();
}

TDataSet* TDataLink::DataSet() const {
  // A disabled source hides its dataset, so Follow stops observing it and Active answers false.
  return FDataSource && FDataSource->Enabled() ? FDataSource->DataSet() : nullptr;
}

bool TDataLink::Active() const {
  TDataSet* ds = DataSet();
  return ds && ds->Active();
}

void TDataLink::Follow() {
  TDataSet* ds = DataSet();
  // Observer registration changes only when the dataset actually changes, so a link is never added
  // twice.
  if (ds == FObserved) return;
  if (FObserved) FObserved->RemoveObserver(this);
  FObserved = ds;
  if (ds) ds->AddObserver(this);
}
