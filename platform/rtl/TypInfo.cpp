// Run-time type information: the type descriptions and published-property
// tables that streaming and the property access of scripts read.
#include "TypInfo.h"

#include <deque>
#include <map>

#include "Classes.h"

namespace {

// Type descriptions live for the whole process; a deque keeps their addresses.
std::deque<TTypeInfo>& TypeStore() {
  static std::deque<TTypeInfo> store;
  return store;
}

const TTypeInfo* NewType(TTypeInfo info) {
  // Adding to the end of a deque leaves earlier elements where they are, so every pointer handed
  // out before stays valid as more types are added.
  TypeStore().push_back(std::move(info));
  return &TypeStore().back();
}

// Each call appends a new description, so each caller keeps the result in a function-local static
// to make it only once.
const TTypeInfo* OrdinalType(const char* name, TTypeKind kind, TOrdType ord, int32_t lo, int32_t hi) {
  TTypeInfo t;
  t.Kind = kind;
  t.Name = name;
  t.OrdType = ord;
  t.MinValue = lo;
  t.MaxValue = hi;
  return NewType(std::move(t));
}

const TTypeInfo* FloatTypeInfo(const char* name, TFloatType ft) {
  TTypeInfo t;
  t.Kind = tkFloat;
  t.Name = name;
  t.FloatType = ft;
  return NewType(std::move(t));
}

}  // namespace

AnsiString GetEnumName(const TTypeInfo* type, int value) {
  // A null type gives an empty name. A value outside the enumeration's names, or any value of a
  // type that is not an enumeration, comes back as its decimal digits, so 5 gives "5".
  if (!type) return AnsiString();
  if (type->Kind == tkEnumeration && value >= 0 && value < int(type->EnumNames.size()))
    return type->EnumNames[size_t(value)];
  return IntToStr(value);
}

int GetEnumValue(const TTypeInfo* type, const AnsiString& name) {
  // Answers the index of the first name that SameText accepts. It answers -1 for a null type, for
  // a type that is not an enumeration, or for a name that is not found.
  if (!type || type->Kind != tkEnumeration) return -1;
  for (size_t i = 0; i < type->EnumNames.size(); ++i)
    if (SameText(type->EnumNames[i], name)) return int(i);
  return -1;
}

template <> const TTypeInfo* TypeInfoOf<int32_t>() {
  // Each specialization builds its description on the first call, so every later call for the same
  // type answers the same pointer.
  static const TTypeInfo* t = OrdinalType("Integer", tkInteger, otSLong, INT32_MIN, INT32_MAX);
  return t;
}
template <> const TTypeInfo* TypeInfoOf<uint32_t>() {
  // Stored as 32 bits; the bounds are those of the signed reading, as the platform reports them.
  static const TTypeInfo* t = OrdinalType("Cardinal", tkInteger, otULong, 0, INT32_MAX);
  return t;
}
template <> const TTypeInfo* TypeInfoOf<int16_t>() {
  static const TTypeInfo* t = OrdinalType("Smallint", tkInteger, otSWord, -32768, 32767);
  return t;
}
template <> const TTypeInfo* TypeInfoOf<uint16_t>() {
  static const TTypeInfo* t = OrdinalType("Word", tkInteger, otUWord, 0, 65535);
  return t;
}
template <> const TTypeInfo* TypeInfoOf<int8_t>() {
  static const TTypeInfo* t = OrdinalType("Shortint", tkInteger, otSByte, -128, 127);
  return t;
}
template <> const TTypeInfo* TypeInfoOf<uint8_t>() {
  static const TTypeInfo* t = OrdinalType("Byte", tkInteger, otUByte, 0, 255);
  return t;
}
template <> const TTypeInfo* TypeInfoOf<char>() {
  static const TTypeInfo* t = OrdinalType("Char", tkChar, otUByte, 0, 255);
  return t;
}
template <> const TTypeInfo* TypeInfoOf<bool>() {
  // Boolean is described as a two-name enumeration, so GetEnumName gives "False" for 0 and "True"
  // for 1, and GetEnumValue reads them back.
  static const TTypeInfo* t = [] {
    TTypeInfo info;
    info.Kind = tkEnumeration;
    info.Name = "Boolean";
    info.OrdType = otUByte;
    info.MinValue = 0;
    info.MaxValue = 1;
    info.EnumNames = {"False", "True"};
    return NewType(std::move(info));
  }();
  return t;
}
template <> const TTypeInfo* TypeInfoOf<float>() {
  static const TTypeInfo* t = FloatTypeInfo("Single", ftSingle);
  return t;
}
template <> const TTypeInfo* TypeInfoOf<double>() {
  static const TTypeInfo* t = FloatTypeInfo("Double", ftDouble);
  return t;
}
// long double shares the one Extended description with TypeInfoExtended.
template <> const TTypeInfo* TypeInfoOf<long double>() { return TypeInfoExtended(); }
template <> const TTypeInfo* TypeInfoOf<AnsiString>() {
  static const TTypeInfo* t = [] {
    TTypeInfo info;
    info.Kind = tkLString;
    info.Name = "String";
    info.MaxLength = 0;
    return NewType(std::move(info));
  }();
  return t;
}

const TTypeInfo* TypeInfoCurrency() {
  static const TTypeInfo* t = FloatTypeInfo("Currency", ftCurr);
  return t;
}
const TTypeInfo* TypeInfoExtended() {
  static const TTypeInfo* t = FloatTypeInfo("Extended", ftExtended);
  return t;
}

const TTypeInfo* ShortStringType(const AnsiString& name, int maxLength) {
  // Short string types are kept by name. A second call with a name already made answers the first
  // description, even if maxLength differs.
  static std::map<AnsiString, const TTypeInfo*> made;
  auto it = made.find(name);
  if (it != made.end()) return it->second;
  TTypeInfo info;
  info.Kind = tkString;
  info.Name = name;
  info.MaxLength = maxLength;
  const TTypeInfo* t = NewType(std::move(info));
  made[name] = t;
  return t;
}

// Unlike ShortStringType, this appends a new description on every call, even for a name already
// used.
const TTypeInfo* MakeIntegerType(const AnsiString& name, TOrdType ord, int32_t minValue, int32_t maxValue) {
  TTypeInfo info;
  info.Kind = tkInteger;
  info.Name = name;
  info.OrdType = ord;
  info.MinValue = minValue;
  info.MaxValue = maxValue;
  return NewType(std::move(info));
}

const TTypeInfo* MakeEnumType(const AnsiString& name, const char* commaNames) {
  TTypeInfo info;
  info.Kind = tkEnumeration;
  info.Name = name;
  AnsiString current;
  // Names are split at commas and trimmed, and empty ones are dropped, so " a, b,,c" gives a, b
  // and c with values 0 to 2.
  for (const char* p = commaNames;; ++p) {
    if (*p == ',' || *p == 0) {
      AnsiString n = Trim(current);
      if (!n.empty()) info.EnumNames.push_back(n);
      current.clear();
      if (*p == 0) break;
    } else {
      current += *p;
    }
  }
  info.MinValue = 0;
  // An empty list of names leaves MaxValue at -1.
  info.MaxValue = int32_t(info.EnumNames.size()) - 1;
  // Up to 256 names fit in a byte; more are stored as a word.
  info.OrdType = info.EnumNames.size() <= 256 ? otUByte : otUWord;
  return NewType(std::move(info));
}

const TTypeInfo* MakeSetType(const AnsiString& name, const TTypeInfo* element) {
  TTypeInfo info;
  info.Kind = tkSet;
  info.Name = name;
  info.CompType = element;
  info.OrdType = otULong;
  return NewType(std::move(info));
}

const TTypeInfo* MethodTypeInfo() {
  static const TTypeInfo* t = [] {
    TTypeInfo info;
    info.Kind = tkMethod;
    info.Name = "TMethod";
    return NewType(std::move(info));
  }();
  return t;
}

std::vector<const TPropInfo*> GetPropList(const TClassInfo& cls) {
  // The chain runs from cls up through its parents. Walking it backwards puts the root's
  // properties first, then each derived class's own properties in OwnProps order.
  std::vector<const TClassInfo*> chain;
  for (const TClassInfo* c = &cls; c; c = c->Parent()) chain.push_back(c);
  std::vector<const TPropInfo*> props;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& p : (*it)->OwnProps()) props.push_back(p.get());
  return props;
}

const TPropInfo* GetPropInfo(const TClassInfo& cls, const AnsiString& name) { return cls.FindProp(name); }

const TPropInfo* GetPropInfo(const TObject* obj, const AnsiString& name) {
  // A null object finds nothing instead of failing.
  return obj ? obj->ClassInfo().FindProp(name) : nullptr;
}

namespace {
[[noreturn]] void NotOfKind(const TPropInfo* prop) {
  throw EPropertyError("Property " + (prop ? prop->Name : AnsiString("?")) + " has no such value");
}
[[noreturn]] void ReadOnlyProp(const TPropInfo* prop) {
  throw EPropertyError("Property " + prop->Name + " is read-only");
}
}  // namespace

int64_t GetOrdProp(const TObject* obj, const TPropInfo* prop) {
  // The getter that is set tells the kind of a property. A null property, or one of another kind,
  // throws EPropertyError naming it, with "?" standing in for a null property.
  if (!prop || !prop->GetOrd) NotOfKind(prop);
  return prop->GetOrd(obj);
}
void SetOrdProp(TObject* obj, const TPropInfo* prop, int64_t value) {
  if (!prop || !prop->GetOrd) NotOfKind(prop);
  // A property that has the getter but no setter is read-only and throws instead of being written.
  if (!prop->SetOrd) ReadOnlyProp(prop);
  prop->SetOrd(obj, value);
}
double GetFloatProp(const TObject* obj, const TPropInfo* prop) {
  if (!prop || !prop->GetFloat) NotOfKind(prop);
  return prop->GetFloat(obj);
}
void SetFloatProp(TObject* obj, const TPropInfo* prop, double value) {
  if (!prop || !prop->GetFloat) NotOfKind(prop);
  if (!prop->SetFloat) ReadOnlyProp(prop);
  prop->SetFloat(obj, value);
}
AnsiString GetStrProp(const TObject* obj, const TPropInfo* prop) {
  if (!prop || !prop->GetStr) NotOfKind(prop);
  return prop->GetStr(obj);
}
void SetStrProp(TObject* obj, const TPropInfo* prop, const AnsiString& value) {
  if (!prop || !prop->GetStr) NotOfKind(prop);
  if (!prop->SetStr) ReadOnlyProp(prop);
  prop->SetStr(obj, value);
}
TObject* GetObjectProp(const TObject* obj, const TPropInfo* prop) {
  if (!prop || !prop->GetObj) NotOfKind(prop);
  return prop->GetObj(obj);
}
void SetObjectProp(TObject* obj, const TPropInfo* prop, TObject* value) {
  if (!prop || !prop->GetObj) NotOfKind(prop);
  if (!prop->SetObj) ReadOnlyProp(prop);
  prop->SetObj(obj, value);
}
TMethod GetMethodProp(const TObject* obj, const TPropInfo* prop) {
  if (!prop || !prop->GetMethod) NotOfKind(prop);
  return prop->GetMethod(obj);
}
void SetMethodProp(TObject* obj, const TPropInfo* prop, const TMethod& value) {
  if (!prop || !prop->GetMethod) NotOfKind(prop);
  if (!prop->SetMethod) ReadOnlyProp(prop);
  prop->SetMethod(obj, value);
}

bool IsDefaultPropValue(const TObject* obj, const TPropInfo* prop) {
  // An ordinal without a declared default is always written.
  if (prop->GetOrd) return prop->HasDefault && prop->GetOrd(obj) == prop->DefaultOrd;
  // A float without a declared default is left out when it is zero.
  if (prop->GetFloat) return prop->GetFloat(obj) == prop->DefaultFloat;
  if (prop->GetStr) return prop->GetStr(obj) == prop->DefaultStr;
  // A method property counts as default while its method has no name, and an object property
  // counts as default while it holds null.
  if (prop->GetMethod) return prop->GetMethod(obj).Name.empty();
  if (prop->GetObj) return prop->GetObj(obj) == nullptr;
  // A property with none of the getters counts as default, so IsStoredProp never writes it.
  return true;
}

bool IsStoredProp(const TObject* obj, const TPropInfo* prop) {
  // A Stored callback that answers false keeps the property out whatever its value. Otherwise the
  // property is written only when IsDefaultPropValue finds it away from its default.
  if (prop->Stored && !prop->Stored(obj)) return false;
  return !IsDefaultPropValue(obj, prop);
}
