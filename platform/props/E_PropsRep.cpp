// Property access by name for scripts and the object inspector: describing and
// reading the published properties of any component.
#include <algorithm>

#include "E_PropsRepInternal.h"
#include "Forms.h"
#include "Graphics.h"

BEGIN_CLASS(TEProperty) {}

namespace {

// Returns false for nil; otherwise the answer comes from the class name through InheritsFrom.
bool IsDataSet(const TObject* obj) { return obj && obj->InheritsFrom("TDataSet"); }

// Only these eight kinds are described and listed; a property of any other kind is left out of
// ListedProps.
bool IsListedKind(TTypeKind kind) {
  switch (kind) {
    case tkInteger: case tkChar: case tkEnumeration: case tkFloat: case tkString: case tkSet:
    case tkClass: case tkLString:
      return true;
    default:
      return false;
  }
}

// Published properties that the inspector lists, sorted by name without case.
std::vector<const TPropInfo*> ListedProps(const TObject* obj) {
  std::vector<const TPropInfo*> props;
  if (!obj) return props;
  for (const TPropInfo* p : GetPropList(obj->ClassInfo()))
    if (p->PropType && IsListedKind(p->PropType->Kind)) props.push_back(p);
  // stable_sort keeps the class's own order among names that differ only in case.
  std::stable_sort(props.begin(), props.end(),
                   [](const TPropInfo* a, const TPropInfo* b) { return CompareText(a->Name, b->Name) < 0; });
  return props;
}

// Builds and sorts the full list only to test it for emptiness.
bool HasListedProps(const TObject* obj) { return !ListedProps(obj).empty(); }

// Gives the widest decimal text of the type, sign included: -128 needs 4, 255 needs 3, -32768
// needs 6, 65535 needs 5, and -2147483648 needs 11.
int16_t MaxLenOfOrdType(TOrdType ord) {
  switch (ord) {
    case otSByte: return 4;
    case otUByte: return 3;
    case otSWord: return 6;
    case otUWord: return 5;
    default: return 11;
  }
}

AnsiString CharText(int code) {
  // Printable codes show as the character and any other as "#" plus the number, so 9 gives "#9";
  // CharCodeFromText reads both forms back.
  if (code >= 32 && code <= 127) return AnsiString(1, char(code));
  return "#" + IntToStr(code);
}

int FloatDigits(TFloatType ft) {
  switch (ft) {
    case ftSingle: return 8;
    case ftDouble: return 16;
    default: return 20;
  }
}

AnsiString SetText(const TTypeInfo* element, uint32_t bits) {
  AnsiString text = "[";
  bool first = true;
  // Bit v stands for member v. The scan starts at the element type's lowest value (never below 0),
  // stops past its highest, and never goes beyond bit 31. With members 0..2 and bits 5, the text
  // is "[" + name 0 + "," + name 2 + "]".
  for (int v = std::max(0, element ? element->MinValue : 0); v <= 31; ++v) {
    if (!((bits >> v) & 1u)) continue;
    if (element && v > element->MaxValue) break;
    if (!first) text += ",";
    text += GetEnumName(element, v);
    first = false;
  }
  return text + "]";
}

// "nil", the component's name, or "Owner.Name" when the owner is not root.
AnsiString ReferenceText(TObject* value, TComponent* root) {
  auto* c = dynamic_cast<TComponent*>(value);
  if (!c) return "nil";
  if (c->Owner() && c->Owner() != root) return c->Owner()->Name() + "." + c->Name();
  return c->Name();
}

void DescribeInteger(TObject* obj, const TPropInfo* info, TEProperty& p) {
  AnsiString upper = UpperCase(info->Name);
  int32_t value = int32_t(GetOrdProp(obj, info));
  // The kind comes from the property's name: a name containing COLOR, such as FontColor, is a
  // color, or else one containing CURSOR is a cursor; only plain integers get a range and a
  // length.
  if (upper.find("COLOR") != AnsiString::npos) {
    p.Kind = pkColor;
    p.Value = ColorToString(TColor(value));
  } else if (upper.find("CURSOR") != AnsiString::npos) {
    p.Kind = pkCursor;
    p.Value = CursorToString(TCursor(int16_t(value)));
  } else {
    p.Kind = pkInteger;
    p.Value = IntToStr(value);
    p.MinValue = info->PropType->MinValue;
    p.MaxValue = info->PropType->MaxValue;
    p.MaxLen = MaxLenOfOrdType(info->PropType->OrdType);
  }
}

void DescribeString(TObject* obj, const TPropInfo* info, TEProperty& p) {
  p.Kind = pkString;
  // Only short strings carry a maximum length; long strings get 0, which means no limit.
  p.MaxLen = info->PropType->Kind == tkString ? int16_t(info->PropType->MaxLength) : 0;
  if (info->Name == "Name") p.MaxLen = 63;
  AnsiString upper = UpperCase(info->Name);
  // The dataset kinds apply only to objects that inherit TDataSet, and the lookup kind only to
  // other objects; the names are compared without case.
  if (IsDataSet(obj)) {
    if (upper == "DATABASENAME") p.Kind = pkDatabaseName;
    else if (upper == "INDEXFIELDNAMES") p.Kind = pkIndexFieldNames;
    else if (upper == "TABLENAME") p.Kind = pkTableName;
    else if (upper == "INDEXNAME") p.Kind = pkIndexName;
  } else if (upper == "LOOKUPFIELD" || upper == "LOOKUPDISPLAY") {
    p.Kind = pkLookupField;
  }
  p.Value = GetStrProp(obj, info);
}

void DescribeClass(TObject* obj, const TPropInfo* info, TEProperty& p) {
  p.Kind = pkObject;
  p.ObjValue = GetObjectProp(obj, info);
  // The declared type name decides the class kind, not the class of the object held; "(TypeName)"
  // is the text unless a case below replaces it.
  p.Value = "(" + p.TypeName + ")";
  AnsiString upper = UpperCase(p.TypeName);
  if (upper == "TFONT") {
    p.ClassKind = ckFont;
    if (auto* f = dynamic_cast<TFont*>(p.ObjValue)) p.Value = f->Name();
  } else if (upper == "TPICTURE") {
    p.ClassKind = ckPicture;
  } else if (upper == "TICON") {
    p.ClassKind = ckIcon;
  } else if (upper == "TBITMAP") {
    p.ClassKind = ckBitmap;
  } else if (upper == "TSTRINGS") {
    p.ClassKind = ckStrings;
    auto* s = dynamic_cast<TStrings*>(p.ObjValue);
    p.Value = s ? s->Text() : AnsiString();
  } else if (upper == "TDATASET" || upper == "TTABLE") {
    p.ClassKind = ckDataSet;
    p.Value = ReferenceText(p.ObjValue, ReferenceRoot(obj));
  } else if (upper == "TDATASOURCE") {
    p.ClassKind = ckDataSource;
    p.Value = ReferenceText(p.ObjValue, ReferenceRoot(obj));
  } else if (IsComponentClass(p.TypeName)) {
    p.ClassKind = ckComponent;
    p.Value = ReferenceText(p.ObjValue, ReferenceRoot(obj));
  } else {
    // A plain object has no text of its own. A nil object, or one without listed properties, is
    // marked "*TypeName*", which GetPropText turns into empty text when the type name starts with
    // T.
    p.Value.clear();
    if (!p.ObjValue || !HasListedProps(p.ObjValue)) {
      p.Kind = pkNone;
      p.Value = "*" + p.TypeName + "*";
    }
  }
}

}  // namespace

TComponent* ReferenceRoot(TObject* obj) {
  auto* c = dynamic_cast<TComponent*>(obj);
  if (!c) return nullptr;
  // An application or a form is its own root; any other component's references are relative to its
  // owner.
  if (dynamic_cast<TApplication*>(c) || dynamic_cast<TForm*>(c)) return c;
  return c->Owner();
}

const TPropInfo* FindPropInfo(const TObject* obj, const AnsiString& propName) {
  if (!obj) return nullptr;
  // Any exception from the lookup becomes nil.
  try {
    return GetPropInfo(obj, propName);
  } catch (...) {
    return nullptr;
  }
}

void DescribeProp(TObject* obj, const AnsiString& propName, TEProperty& p) {
  const TPropInfo* info = FindPropInfo(obj, propName);
  // The numeric, object and kind fields are reset so a reused descriptor keeps none of the
  // previous property's values in them.
  p.MinValue = p.MaxValue = 0;
  p.ObjValue = nullptr;
  p.MaxLen = 0;
  p.ClassKind = ckPlain;
  p.Kind = pkNone;
  if (!info || !info->PropType) return;
  p.PropType = info->PropType;
  p.TypeName = info->PropType->Name;
  switch (info->PropType->Kind) {
    case tkInteger:
      DescribeInteger(obj, info, p);
      break;
    case tkChar:
      p.Kind = pkChar;
      p.MaxLen = 4;
      // Only the low byte of the ordinal is shown.
      p.Value = CharText(int(uint8_t(GetOrdProp(obj, info))));
      break;
    case tkEnumeration: {
      int value = int(GetOrdProp(obj, info));
      if (UpperCase(info->Name) == "BOOLEAN") {
        p.Kind = pkBoolean;
        p.Value = value ? "True" : "False";
      } else {
        p.Kind = pkEnum;
        p.Value = GetEnumName(info->PropType, value);
        p.MinValue = info->PropType->MinValue;
        p.MaxValue = info->PropType->MaxValue;
      }
      break;
    }
    case tkFloat:
      p.Kind = pkFloat;
      p.MaxLen = 22;
      p.Value = FloatToStrF(GetFloatProp(obj, info), ffGeneral, FloatDigits(info->PropType->FloatType), 0);
      break;
    case tkString:
    case tkLString:
      DescribeString(obj, info, p);
      break;
    case tkSet:
      p.Kind = pkSet;
      // For a set, PropType is replaced by the element type, so the range, SetText and
      // GetPropChoices all work in element names.
      p.PropType = info->PropType->CompType;
      if (p.PropType) {
        p.MinValue = p.PropType->MinValue;
        p.MaxValue = p.PropType->MaxValue;
      }
      p.Value = SetText(p.PropType, uint32_t(GetOrdProp(obj, info)));
      break;
    case tkClass:
      DescribeClass(obj, info, p);
      break;
    default:
      break;
  }
}

bool GetPropChoices(const TEProperty* prop, TStrings& list) {
  if (!prop) return false;
  list.Clear();
  if (prop->Kind == pkBoolean) {
    list.Add("True");
    list.Add("False");
    return true;
  }
  // Only enumerations have names; an integer's range is no list of choices.
  if (!prop->PropType || prop->PropType->Kind != tkEnumeration) return true;
  // Because a set's descriptor holds its element type, a set of an enumeration also gets its
  // element names here.
  for (int32_t v = prop->MinValue; v <= prop->MaxValue; ++v) list.Add(GetEnumName(prop->PropType, v));
  return true;
}

bool IsComponentClass(const AnsiString& typeName) {
  TApplication* app = Application();
  // Only forms owned by the application are scanned, and each component's class chain is climbed
  // to its root, so every call walks all of them.
  for (int i = 0; i < app->ComponentCount(); ++i) {
    auto* form = dynamic_cast<TForm*>(app->Components(i));
    if (!form) continue;
    for (int j = 0; j < form->ComponentCount(); ++j)
      for (const TClassInfo* c = &form->Components(j)->ClassInfo(); c; c = c->Parent())
        if (UpperCase(c->Name()) == UpperCase(typeName)) return true;
  }
  return false;
}

TComponent* FindCompRef(TComponent* root, const AnsiString& text) {
  int dot = Pos(".", text);
  // Pos counts from 1, so 0 means there is no dot and the whole text is a name in root. For
  // "Form1.Button1", dot is 6, the form is "Form1" and the name is "Button1".
  if (dot == 0) return root ? root->FindComponent(text) : nullptr;
  TComponent* form = Application()->FindComponent(Copy(text, 1, dot - 1));
  if (!form) return nullptr;
  // Only the part after the dot is trimmed; up to 500 characters of it are taken.
  AnsiString name = Trim(Copy(text, dot + 1, 500));
  return name.empty() ? nullptr : form->FindComponent(name);
}

// ---------------------------------------------------------------------------

namespace {

constexpr int MaxListDepth = 16;  // guards against objects that contain themselves

bool ExpandsInList(const TEProperty& p) {
  // Fonts and plain objects with listed properties are expanded; strings, pictures and references
  // are not.
  if (p.Kind != pkObject || !p.ObjValue) return false;
  if (p.ClassKind == ckFont) return true;
  return p.ClassKind == ckPlain && HasListedProps(p.ObjValue);
}

void ListInto(TObject* obj, TStringList& rows, const AnsiString& prefix, int depth) {
  for (const TPropInfo* info : ListedProps(obj)) {
    auto p = std::make_unique<TEProperty>();
    DescribeProp(obj, info->Name, *p);
    if (p->ClassKind == ckComponent) {
      // An unnamed component is a part of its holder, not a reference.
      auto* c = dynamic_cast<TComponent*>(p->ObjValue);
      // An unnamed component becomes plain so that ExpandsInList may open it.
      if (c && Trim(c->Name()).empty()) {
        p->ClassKind = ckPlain;
        if (!HasListedProps(c)) {
          p->Kind = pkNone;
          p->Value = "*" + p->TypeName + "*";
        }
      } else if (c) {
        // A named component shows only its name, without the "Owner." prefix that ReferenceText
        // may add.
        p->Value = Trim(c->Name());
      }
    }
    bool expand = ExpandsInList(*p) && depth < MaxListDepth;
    if (expand) {
      p->Value = p->TypeName;
      // A font keeps pkObject so its editor still applies; other expanded rows get no edit kind.
      if (p->ClassKind != ckFont) p->Kind = pkNone;
    }
    // ObjValue is read before release(), because release() leaves p empty.
    TObject* sub = p->ObjValue;
    rows.AddObject(prefix + info->Name, p.release());
    // Child rows follow their parent with the path as prefix, for example "Font.Size".
    if (expand) ListInto(sub, rows, prefix + info->Name + ".", depth + 1);
  }
}

}  // namespace

int ListProps(TObject* obj, std::unique_ptr<TStringList>& rows, const AnsiString& prefix) {
  // An empty prefix starts over: the old list is freed and a new one that owns its row objects is
  // made.
  if (prefix.empty()) {
    rows.reset();
    if (!HasListedProps(obj)) return 0;
    rows = std::make_unique<TStringList>();
    rows->SetOwnsObjects(true);
  }
  // A non-empty prefix appends to the existing list; if there is no list, nothing is added.
  if (!rows) return 0;
  ListInto(obj, *rows, prefix, 0);
  // The count covers the whole list, not only the rows this call added.
  return rows->Count();
}
