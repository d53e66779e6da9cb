// Writing properties by name and text, with the checks on kinds, ranges and
// read-only properties that the property access promises.
#include "E_PropsRepInternal.h"
#include "Graphics.h"

namespace {

// Walks the path and finds the property it ends in; false when either fails.
bool Locate(TObject*& obj, AnsiString& path, const TPropInfo*& info) {
  // obj may come back nil, and FindPropInfo then gives nil as well.
  WalkSubObjects(obj, path);
  info = FindPropInfo(obj, path);
  return info != nullptr;
}

template <class F> bool WithProp(TObject* obj, const AnsiString& path, F act) {
  // The path is copied, so the walk leaves the caller's path unchanged.
  AnsiString name = path;
  const TPropInfo* info = nullptr;
  if (!Locate(obj, name, info)) return false;
  // act runs only when the property was found, and the result reports whether it was.
  act(obj, info);
  return true;
}

int32_t CharCodeFromText(const AnsiString& text) {
  // Spaces are removed first. "#65" and "A" both give 65, empty text gives 0, and the number after
  // "#" is left to StrToInt.
  AnsiString t = StringReplace(text, " ", "", rfReplaceAll);
  if (t.empty()) return 0;
  if (t[0] == '#') return StrToInt(Copy(t, 2));
  return int32_t(uint8_t(t[0]));
}

// Position of the first name equal to text without case, -1 when none.
int IndexOfName(const std::vector<AnsiString>& names, const AnsiString& text) {
  AnsiString upper = UpperCase(text);
  for (size_t i = 0; i < names.size(); ++i)
    if (UpperCase(names[i]) == upper) return int(i);
  return -1;
}

int32_t CursorFromText(const AnsiString& text) {
  int32_t value = 0;
  // A cursor identifier is tried first, then a plain number.
  return IdentToCursor(text, value) ? value : StrToInt(text);
}

// The dataset string properties clear the ones that depend on them.
void WriteDataSetString(TObject* obj, const TEProperty& p, const AnsiString& name, const AnsiString& text) {
  AnsiString t = Trim(text);
  // IndexName and IndexFieldNames exclude each other: setting one to non-blank text clears the
  // other.
  if (!t.empty() && p.Kind == pkIndexName) WriteStrPropByPath(obj, "IndexFieldNames", "");
  if (!t.empty() && p.Kind == pkIndexFieldNames) WriteStrPropByPath(obj, "IndexName", "");
  // A changed database or table name clears both index properties, and a new database also clears
  // the table name; the new value is written last, after its dependents.
  if (t != p.Value && (p.Kind == pkDatabaseName || p.Kind == pkTableName)) {
    WriteStrPropByPath(obj, "IndexFieldNames", "");
    WriteStrPropByPath(obj, "IndexName", "");
    if (p.Kind == pkDatabaseName) WriteStrPropByPath(obj, "TableName", "");
  }
  WriteStrPropByPath(obj, name, text);
}

// A reference is set only to a component the property accepts; else nil.
void WriteReference(TObject* obj, const TPropInfo* info, TComponent* target) {
  if (target) {
    try {
      // A target of the wrong class makes SetObjectProp raise EPropertyError, which is caught here
      // so the property is set to nil; other exceptions pass on.
      SetObjectProp(obj, info, target);
      return;
    } catch (const EPropertyError&) {
    }
  }
  SetObjectProp(obj, info, nullptr);
}

void WriteObject(TObject* obj, const TPropInfo* info, const TEProperty& p, const AnsiString& text) {
  switch (p.ClassKind) {
    case ckStrings:
      // The existing list object is refilled in place, not replaced.
      if (auto* s = dynamic_cast<TStrings*>(p.ObjValue)) s->SetText(text);
      break;
    case ckComponent:
      WriteReference(obj, info, FindCompRef(ReferenceRoot(obj), text));
      break;
    case ckDataSet: {
      TComponent* found = FindCompRef(ReferenceRoot(obj), text);
      // A name that does not resolve to a dataset through the components is looked up among the
      // session's datasets.
      if (!found || !found->InheritsFrom("TDataSet")) found = FindSessionDataSet(text);
      WriteReference(obj, info, found);
      break;
    }
    case ckDataSource: {
      TComponent* found = FindCompRef(ReferenceRoot(obj), text);
      // Anything that is not a data source clears the reference.
      WriteReference(obj, info, found && found->InheritsFrom("TDataSource") ? found : nullptr);
      break;
    }
    default:
      break;  // fonts, pictures and plain objects are not written from text
  }
}

void WriteByKind(TObject* obj, const TPropInfo* info, const TEProperty& p, const AnsiString& text) {
  switch (p.Kind) {
    case pkString:
      SetStrProp(obj, info, text);
      break;
    case pkChar:
      SetOrdProp(obj, info, CharCodeFromText(text));
      break;
    case pkBoolean:
      // Any text other than "true", ignoring case and edge blanks, writes false.
      SetOrdProp(obj, info, UpperCase(Trim(text)) == "TRUE" ? 1 : 0);
      break;
    case pkInteger:
      // StrToInt and StrToFloat raise on bad text, and the error reaches the caller.
      SetOrdProp(obj, info, StrToInt(text));
      break;
    case pkFloat:
      SetFloatProp(obj, info, StrToFloat(text));
      break;
    case pkEnum:
    case pkModalResult: {
      // The index of the matching name is written as the ordinal; text that matches no name leaves
      // the property as it was.
      std::vector<AnsiString> names = p.Kind == pkEnum ? p.PropType->EnumNames : ModalResultNames();
      int index = IndexOfName(names, text);
      if (index >= 0) SetOrdProp(obj, info, index);
      break;
    }
    case pkSet:
      // obj is already the walked object, so the bare property name is enough.
      SetSetText(obj, info->Name, text);
      break;
    case pkColor:
      SetOrdProp(obj, info, int32_t(StringToColor(text)));
      break;
    case pkCursor:
      SetOrdProp(obj, info, CursorFromText(text));
      break;
    case pkDatabaseName:
    case pkIndexFieldNames:
    case pkTableName:
    case pkLookupField:
    case pkIndexName:
      // Lookup fields are written plainly; the other dataset kinds clear their dependent
      // properties first.
      if (p.Kind == pkLookupField) SetStrProp(obj, info, text);
      else WriteDataSetString(obj, p, info->Name, text);
      break;
    case pkObject:
      WriteObject(obj, info, p, text);
      break;
    default:
      break;
  }
}

}  // namespace

AnsiString ReadStrPropByPath(TObject* obj, const AnsiString& path) {
  // Gives empty text when the property is not found.
  AnsiString result;
  WithProp(obj, path, [&](TObject* o, const TPropInfo* info) { result = GetStrProp(o, info); });
  return result;
}

uint8_t ReadOrdPropByteByPath(TObject* obj, const AnsiString& path) {
  // Gives 0 when the property is not found.
  uint8_t result = 0;
  WithProp(obj, path, [&](TObject* o, const TPropInfo* info) { result = uint8_t(GetOrdProp(o, info)); });
  return result;
}

bool WriteStrPropByPath(TObject* obj, const AnsiString& path, const AnsiString& value) {
  return WithProp(obj, path, [&](TObject* o, const TPropInfo* info) { SetStrProp(o, info, value); });
}

bool WriteOrdPropByPath(TObject* obj, const AnsiString& path, int32_t value) {
  return WithProp(obj, path, [&](TObject* o, const TPropInfo* info) { SetOrdProp(o, info, value); });
}

bool WriteBoolPropByPath(TObject* obj, const AnsiString& path, bool value) {
  return WithProp(obj, path, [&](TObject* o, const TPropInfo* info) { SetOrdProp(o, info, value ? 1 : 0); });
}

bool WriteFloatPropByPath(TObject* obj, const AnsiString& path, double value) {
  return WithProp(obj, path, [&](TObject* o, const TPropInfo* info) { SetFloatProp(o, info, value); });
}

bool SetSetText(TObject* obj, const AnsiString& path, const AnsiString& text) {
  return WithProp(obj, path, [&](TObject* o, const TPropInfo* info) {
    const TTypeInfo* element = info->PropType->CompType;
    // Brackets are removed anywhere in the text and the rest is split at commas. The bits build a
    // whole new set, so "[a,c]" with a=0 and c=2 writes 5.
    AnsiString body = StringReplace(StringReplace(text, "[", "", rfReplaceAll), "]", "", rfReplaceAll);
    uint32_t bits = 0;
    size_t start = 0;
    while (true) {
      size_t comma = body.find(',', start);
      int value = GetEnumValue(element, body.substr(start, comma == AnsiString::npos ? AnsiString::npos : comma - start));
      // Names GetEnumValue does not know, and members above bit 31, are skipped.
      if (value >= 0 && value <= 31) bits |= 1u << value;
      if (comma == AnsiString::npos) break;
      start = comma + 1;
    }
    SetOrdProp(o, info, bits);
  });
}

namespace {
[[noreturn]] void NoObjectOnPath(const AnsiString& path) {
  throw EPropertyError("No object holds the property " + path);
}
}  // namespace

AnsiString ReadPropText(TObject* obj, const AnsiString& path) {
  AnsiString name = path;
  WalkSubObjects(obj, name);
  // A sub-object missing on the path raises an error that names the path as given.
  if (!obj) NoObjectOnPath(path);
  // An unknown final name gives empty text and leaves LastPropKind unchanged.
  if (!FindPropInfo(obj, name)) return AnsiString();
  auto p = std::make_unique<TEProperty>();
  DescribeProp(obj, name, *p);
  SetLastPropKind(p->Kind);
  return p->Value;
}

void WritePropText(TObject* obj, const AnsiString& path, const AnsiString& text) {
  AnsiString name = path;
  WalkSubObjects(obj, name);
  if (!obj) NoObjectOnPath(path);
  const TPropInfo* info = FindPropInfo(obj, name);
  if (!info) return;
  auto p = std::make_unique<TEProperty>();
  // Describing first gives the kind, the current value and the object that WriteByKind and
  // WriteDataSetString need.
  DescribeProp(obj, name, *p);
  // Properties without an edit kind, such as objects without text, are ignored.
  if (p->Kind == pkNone) return;
  WriteByKind(obj, info, *p, text);
}
