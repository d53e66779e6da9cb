// Writing components as form-file text, deterministically, so that write, read
// and write again give the same bytes.
#include <charconv>

#include "Streaming.h"

namespace {

// Longer strings are split into pieces joined with " +", so lines stay readable.
constexpr size_t StringPieceLength = 64;
// WriteBinary starts a fresh line before bytes 0, 32, 64 and so on, so 70 bytes come out as lines
// of 32, 32 and 6 bytes.
constexpr size_t BinaryLineBytes = 32;  // 64 hexadecimal digits

// Codes 0 to 31 and 127 count as control characters. Bytes 128 to 255 do not.
bool IsControlChar(unsigned char c) { return c < 32 || c == 127; }

// 'It''s'#13#10'next': quotes doubled, control characters as #nn; bytes of
// the code page above 127 stay literal.
AnsiString QuoteString(const AnsiString& s) {
  AnsiString out;
  out.reserve(s.size() + 2);
  // quoted tells whether a quote is open, so a run of printable characters shares one pair of
  // quotes and a #nn closes the run first. For example, a, tab, b gives 'a'#9'b', and CR LF alone
  // gives #13#10 with no quotes.
  bool quoted = false;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsControlChar(c)) {
      if (quoted) out += '\'';
      quoted = false;
      out += '#';
      out += std::to_string(c);
      continue;
    }
    if (!quoted) out += '\'';
    quoted = true;
    out += ch;
    if (ch == '\'') out += '\'';
  }
  if (quoted) out += '\'';
  // Each byte adds text, so only an empty input leaves out empty, and it is written as ''.
  return out.empty() ? AnsiString("''") : out;
}

// The shortest text that reads back to the same value, always with '.'.
template <class F> AnsiString ShortestFloat(F value) {
  char buf[64];
  // to_chars with no format gives the shortest text that reads back to the same value, and it does
  // not consult the locale.
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return AnsiString(buf, res.ptr);
}

// Bit i names value i of the set's element type, so bits 5 (binary 101) give [A,C] when values 0
// and 2 are named A and C. Only bits 0 to 31 are looked at, and no bits give [].
AnsiString SetText(const TTypeInfo* setType, uint32_t bits) {
  AnsiString out = "[";
  for (int i = 0; i < 32; ++i) {
    if (!((bits >> i) & 1u)) continue;
    if (out.size() > 1) out += ',';
    out += GetEnumName(setType ? setType->CompType : nullptr, i);
  }
  return out + "]";
}

}  // namespace

TWriter::TWriter(TComponent* root) : FRoot(root) {}
TWriter::~TWriter() = default;

void TWriter::Indent(int level) { FText.append(size_t(level) * 2, ' '); }

void TWriter::WriteComponent(TComponent* component) {
  // The earlier csWriting state is restored at the end rather than cleared.
  const bool wasWriting = component->HasState(csWriting);
  component->SetState(csWriting, true);
  Indent(FLevel);
  FText += "object ";
  if (!component->Name().empty()) FText += component->Name() + ": ";
  FText += component->ClassName() + "\n";
  // Properties and children go one level (two spaces) deeper than the object line. Children
  // recurse through GetChildren, with FRoot passed in.
  ++FLevel;
  WriteProperties(component, AnsiString());
  component->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
  --FLevel;
  Indent(FLevel);
  FText += "end\n";
  component->SetState(csWriting, wasWriting);
}

void TWriter::WriteProperties(TObject* obj, const AnsiString& prefix) {
  // FPrefix carries the dotted path so that DefineProperties names get the same prefix as
  // published ones. It is restored because sub-objects nest.
  for (const TPropInfo* prop : GetPropList(obj->ClassInfo())) WriteProperty(obj, prop, prefix);
  if (auto* persistent = dynamic_cast<TPersistent*>(obj)) {
    const AnsiString saved = FPrefix;
    FPrefix = prefix;
    persistent->DefineProperties(*this);
    FPrefix = saved;
  }
}

void TWriter::WriteProperty(TObject* obj, const TPropInfo* prop, const AnsiString& prefix) {
  const TTypeInfo* type = prop->PropType;
  if (type->Kind == tkClass) {
    TObject* value = GetObjectProp(obj, prop);
    // A nil object, or one whose Stored callback answers false, writes nothing.
    if (!value || (prop->Stored && !prop->Stored(obj))) return;
    auto* component = dynamic_cast<TComponent*>(value);
    // A sub-object is changed in place, so it is written even without a setter.
    if (!component) return WriteSubObject(value, prefix + prop->Name + ".");
    const AnsiString ref = ReferenceName(component);
    // A component reference is left out unless it has a setter and a name it can be found by.
    if (!prop->SetObj || ref.empty()) return;
    WritePropertyName(prefix + prop->Name);
    WriteIdent(ref);
    FText += '\n';
    return;
  }
  if (!prop->Writable() || !IsStoredProp(obj, prop)) return;
  WritePropertyName(prefix + prop->Name);
  switch (type->Kind) {
    case tkInteger: WriteInteger(GetOrdProp(obj, prop)); break;
    case tkChar: WriteString(AnsiString(1, char(GetOrdProp(obj, prop)))); break;
    case tkEnumeration: WriteIdent(GetEnumName(type, int(GetOrdProp(obj, prop)))); break;
    case tkSet: WriteIdent(SetText(type, uint32_t(GetOrdProp(obj, prop)))); break;
    case tkFloat:
      BeginValue();
      // A single-precision value is narrowed to float first, so 0.1 gives 0.1 rather than
      // 0.10000000149011612.
      FText += type->FloatType == ftSingle ? ShortestFloat(float(GetFloatProp(obj, prop)))
                                           : ShortestFloat(GetFloatProp(obj, prop));
      break;
    case tkMethod: WriteIdent(GetMethodProp(obj, prop).Name); break;
    default: WriteString(GetStrProp(obj, prop)); break;
  }
  FText += '\n';
}

void TWriter::WriteSubObject(TObject* sub, const AnsiString& path) { WriteProperties(sub, path); }

AnsiString TWriter::ReferenceName(const TComponent* component) const {
  if (component->Name().empty()) return AnsiString();
  // Table1 owned by the root is written Table1. Owned by DataModule2, it is written
  // DataModule2.Table1. An unnamed component, an unnamed owner or no owner gives an empty name.
  if (component == FRoot || component->Owner() == FRoot) return component->Name();
  const TComponent* owner = component->Owner();
  if (!owner || owner->Name().empty()) return AnsiString();
  return owner->Name() + "." + component->Name();
}

void TWriter::WritePropertyName(const AnsiString& name) {
  Indent(FLevel);
  FText += name;
  FText += " = ";
}

// A list item starts on its own line, one level deeper than its list.
void TWriter::BeginValue() {
  // Outside a list, a value stays on the line of its "Name = ".
  if (FListDepth == 0) return;
  FText += '\n';
  Indent(FLevel + FListDepth);
}

void TWriter::WriteListBegin() {
  BeginValue();
  FText += '(';
  // Depth rises after the '(', so the list starts where its value would and its items go one level
  // deeper.
  ++FListDepth;
}

void TWriter::WriteListEnd() {
  if (FListDepth > 0) --FListDepth;
  FText += ')';
}

void TWriter::WriteString(const AnsiString& value) {
  BeginValue();
  // A string of exactly 64 bytes is still one piece.
  if (value.size() <= StringPieceLength) {
    FText += QuoteString(value);
    return;
  }
  // The split is made on raw bytes before quoting, so a doubled quote or a #nn never breaks across
  // pieces. For example, 150 bytes give pieces of 64, 64 and 22.
  for (size_t pos = 0; pos < value.size(); pos += StringPieceLength) {
    if (pos > 0) {
      FText += " +\n";
      Indent(FLevel + FListDepth + 1);
    }
    FText += QuoteString(value.substr(pos, StringPieceLength));
  }
}

void TWriter::WriteInteger(int64_t value) {
  BeginValue();
  FText += IntToStr(value);
}

void TWriter::WriteFloat(double value) {
  BeginValue();
  FText += ShortestFloat(value);
}

void TWriter::WriteBoolean(bool value) { WriteIdent(value ? "True" : "False"); }

void TWriter::WriteIdent(const AnsiString& ident) {
  BeginValue();
  FText += ident;
}

void TWriter::WriteBinary(const std::string& bytes) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  BeginValue();
  FText += '{';
  // The break comes before each group, the first included, so bytes never share a line with '{'.
  // No bytes give {}.
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % BinaryLineBytes == 0) {
      FText += '\n';
      Indent(FLevel + FListDepth + 1);
    }
    const auto c = static_cast<unsigned char>(bytes[i]);
    FText += Hex[c >> 4];
    FText += Hex[c & 15];
  }
  FText += '}';
}

void TWriter::DefineProperty(const AnsiString& name, const std::function<void(TReader&)>&,
                             const std::function<void(TWriter&)>& writeData, bool hasData) {
  // The reader callback is unused here. With no data or no writer callback, not even the name is
  // written.
  if (!hasData || !writeData) return;
  WritePropertyName(FPrefix + name);
  writeData(*this);
  FText += '\n';
}

void TWriter::DefineBinaryProperty(const AnsiString& name, const std::function<void(const std::string&)>&,
                                   const std::function<std::string()>& writeData, bool hasData) {
  if (!hasData || !writeData) return;
  WritePropertyName(FPrefix + name);
  WriteBinary(writeData());
  FText += '\n';
}

AnsiString ComponentToText(TComponent* root) {
  TWriter writer(root);
  writer.WriteComponent(root);
  return writer.Text();
}

AnsiString ComponentsToText(const std::vector<TComponent*>& components) {
  AnsiString text;
  for (TComponent* c : components) {
    // Each writer is rooted at the component's owner, or at the component itself when it has none,
    // so references within one owner come out as bare names. The texts are joined with nothing
    // between them, and an empty list gives empty text.
    TWriter writer(c->Owner() ? c->Owner() : c);
    writer.WriteComponent(c);
    text += writer.Text();
  }
  return text;
}
