// The script's variable store and the resolution of identifiers without a point.
#include "E_PropsRep.h"
#include "ExprMembers.h"
#include "ExprSupport.h"

namespace {

AnsiString NormalName(const AnsiString& name) { return AnsiUpperCase(Trim(name)); }

// Keyword rows are ordered by code; names are distinct upper-case words and
// codes positive, so that 0 can stand for "no member keyword".
constexpr bool MemberKeywordsSound() {
  for (size_t i = 0; i < MemberKeywords.size(); ++i) {
    const TMemberKeyword& keyword = MemberKeywords[i];
    if (keyword.Code <= 0 || (i > 0 && keyword.Code < MemberKeywords[i - 1].Code) || keyword.Name.empty())
      return false;
    for (char c : keyword.Name)
      if (c < 'A' || c > 'Z') return false;
    for (size_t j = 0; j < i; ++j)
      if (MemberKeywords[j].Name == keyword.Name) return false;
  }
  return true;
}
static_assert(MemberKeywordsSound(), "the member keyword table is out of order");

}  // namespace

void TExprVar::SetVariable(const AnsiString& name, const AnsiString& value, TValueKind kind) {
  const AnsiString key = NormalName(name);
  if (key.empty()) {
    ReportScriptError(ExprMsg::EmptyIdentifier);
    return;
  }
  if (value.empty() && kind != vkString) {
    ReportScriptError(AnsiString(ExprMsg::ErrorTypeOrValue) + " \"" + key + "\"");
    return;
  }
  auto found = FVariables.find(key);
  if (found != FVariables.end()) {
    found->second = TVariable{value, kind};
    return;
  }
  // Only new names are checked; the report may return (interactive runs) and the name is added all the same.
  if (!IsIdentStart(key[0])) ReportScriptErrorFmt(ExprMsg::ErrorPrimaryChar, {key});
  for (char c : key)
    if (!IsIdentChar(c)) ReportScriptErrorFmt(ExprMsg::ErrorCharacters, {key});
  FVariables.emplace(key, TVariable{value, kind});
}

bool TExprVar::VariableExists(const AnsiString& name) const { return FVariables.count(NormalName(name)) != 0; }

void TExprVar::FreeVariable(const AnsiString& name) { FVariables.erase(NormalName(name)); }

AnsiString TExprVar::VariableText(const AnsiString& name) const {
  auto found = FVariables.find(NormalName(name));
  return found == FVariables.end() ? AnsiString() : found->second.Text;
}

TValueKind TExprVar::VariableKind(const AnsiString& name) const {
  auto found = FVariables.find(NormalName(name));
  return found == FVariables.end() ? vkString : found->second.Kind;
}

int TExprVar::MemberCode(const AnsiString& memberName) {
  const AnsiString name = NormalName(memberName);
  for (const TMemberKeyword& keyword : MemberKeywords)
    if (keyword.Name == name) return keyword.Code;
  return 0;
}

IValuePtr TExprVar::ResolveIdentifier(const AnsiString& identifier, TParameterListPtr& params) {
  if (identifier.find('.') != AnsiString::npos) return ResolvePathIdentifier(identifier, params.get());
  auto found = FVariables.find(NormalName(identifier));
  if (found == FVariables.end()) return nullptr;
  return LiteralFromText(found->second.Text, found->second.Kind);
}

// A dotted name: a property read through property access, or a member
// keyword performed on the object that owns the last segment.
IValuePtr TExprVar::ResolvePathIdentifier(const AnsiString& identifier, TParameterList* params) {
  AnsiString path = NormalName(identifier);
  AnsiString form = "SELF";
  TObject* object = ResolveMember(path, form);
  const AnsiString member = NormalName(path);
  const int code = MemberCode(member);
  if (code != 0) return RunMember(object, TMemberCall(identifier, member, code, params));
  const AnsiString text = GetPropText(identifier, "SELF");
  // A path without a readable property leaves the last kind behind; its empty
  // text is a string, never a failed number.
  if (text.empty()) return LiteralFromText(text, vkString);
  switch (LastPropKind()) {
    case pkInteger: return LiteralFromText(text, vkInteger);
    case pkFloat: return LiteralFromText(text, vkFloat);
    case pkBoolean: return LiteralFromText(text, vkBoolean);
    default: return LiteralFromText(text, vkString);
  }
}

IValuePtr TExprVar::Resolver(void* context, const AnsiString& identifier, TParameterListPtr& params) {
  return static_cast<TExprVar*>(context)->ResolveIdentifier(identifier, params);
}

TExprVar& GlobalExprVar() { return ScriptSession().Variables; }

IValuePtr LiteralFromText(const AnsiString& text, TValueKind kind) {
  switch (kind) {
    case vkString: return std::make_shared<TStringLiteral>(text);
    case vkFloat: {
      AnsiString number = text;
      if (auto comma = number.find(','); comma != AnsiString::npos) number[comma] = '.';
      return std::make_shared<TFloatLiteral>(ScriptStrToFloat(number));
    }
    case vkInteger: return std::make_shared<TIntegerLiteral>(StrToInt(text));
    case vkBoolean: return std::make_shared<TBooleanLiteral>(!(!text.empty() && (text[0] == 'F' || text[0] == 'f')));
    default: return nullptr;
  }
}
