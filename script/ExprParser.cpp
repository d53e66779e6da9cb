// The recursive-descent parser: reads the characters directly and builds the
// value nodes as it goes; and the statement-level entry ParseScriptText.
#include <cstring>
#include <optional>
#include <unordered_map>

#include "ExprSupport.h"

namespace {

// Guards against input that would exhaust the stack: parenthesis and call
// nesting and the depth of the tree built.
constexpr int MaxNesting = 200;
constexpr int MaxTreeDepth = 1000;
// Both literal readers test this limit before they add each character; a hex literal measures its
// digits without the leading '$'.
constexpr size_t MaxLiteralLength = 63000;
// Counts the characters of the number's text as rebuilt by Number, with '.', 'E' and '-' included,
// so "1.5e-3" counts 6; the test runs after each character is added.
constexpr size_t MaxNumberLength = 28;

// Number is an index into the kind's own list: the position among the casts, or the math or
// general function's index.
enum class TBuiltinKind { Conditional, TypeCast, Math, General };
struct TBuiltin {
  TBuiltinKind Kind;
  int Number;
};

// Built on the first call and shared after. Keys are upper-case because Identifier upper-cases
// names before Call looks them up. emplace never overwrites, so if a function name repeats an
// earlier key, the earlier entry wins.
const std::unordered_map<AnsiString, TBuiltin>& Builtins() {
  static const std::unordered_map<AnsiString, TBuiltin> table = [] {
    std::unordered_map<AnsiString, TBuiltin> result;
    result.emplace("IFF", TBuiltin{TBuiltinKind::Conditional, 0});
    const char* casts[] = {"OBJECT", "STRING", "FLOAT", "INTEGER", "ENUMERATED", "BOOLEAN"};
    for (int i = 0; i < 6; ++i) result.emplace(casts[i], TBuiltin{TBuiltinKind::TypeCast, i});
    for (int i = 0; i < MathFunctionCount(); ++i) result.emplace(MathFunctionName(i), TBuiltin{TBuiltinKind::Math, i});
    for (int i = 0; i < GeneralFunctionCount(); ++i) result.emplace(GeneralFunctionName(i), TBuiltin{TBuiltinKind::General, i});
    return result;
  }();
  return table;
}

// Tabs and line breaks count as blanks; 0 is excluded so skipping stops at the terminator.
inline bool IsBlank(char c) { return c >= 1 && c <= 32; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Binding level of a binary operator: 0 relational … 3 power; -1 for NOT.
int Level(TOperator op) {
  // The tests below rely on the declaration order of TOperator: everything up to opShr binds at 2,
  // then everything up to opXor at 1, and every later operator at 0.
  if (op == opNot) return -1;
  if (op == opExp) return 3;
  if (op <= opShr) return 2;
  if (op <= opXor) return 1;
  return 0;
}

// The operator at p, not consumed; `length` gets its number of characters.
std::optional<TOperator> OperatorAt(const char* p, int& length) {
  length = 1;
  switch (*p) {
    case '*': return opMult;
    case '+': return opPlus;
    case '-': return opMinus;
    case '/': return opDivide;
    case '=': return opEq;
    case '^': return opExp;
    case '<':
      if (p[1] == '=') { length = 2; return opLTE; }
      if (p[1] == '>') { length = 2; return opNEq; }
      return opLT;
    case '>':
      if (p[1] == '=') { length = 2; return opGTE; }
      return opGT;
    default: break;
  }
  // strchr also finds the terminator, so the separate test for 0 is needed to keep the end of text
  // from passing.
  if (!std::strchr("ADMNOSX", Upper(*p)) || *p == 0) return std::nullopt;
  char word[5] = {};
  int n = 0;
  // Reads at most four characters, so a longer word such as "ANDX" gives n = 4 and is refused
  // rather than taken as AND.
  while (n < 4 && IsIdentChar(p[n])) {
    word[n] = Upper(p[n]);
    ++n;
  }
  // Single letters and words of four or more characters are left as identifiers.
  if (n != 2 && n != 3) return std::nullopt;
  // A two-letter word that begins an operator counts as that operator (AN is AND).
  static const struct {
    const char* Text;
    TOperator Op;
  } words[] = {{"NOT", opNot}, {"DIV", opDiv}, {"MOD", opMod}, {"AND", opAnd},
               {"SHL", opShl}, {"SHR", opShr}, {"OR", opOr},   {"XOR", opXor}};
  for (const auto& w : words) {
    if (std::strncmp(w.Text, word, static_cast<size_t>(n)) == 0) {
      length = n;
      return w.Op;
    }
  }
  return std::nullopt;
}

// Depth is the height of the subtree: 1 for a literal or a call without parameters, and one more
// than the deepest child for each operator, property or call.
struct TNode {
  IValuePtr Value;
  int Depth = 1;
};

// Thrown after a reported error returned: the expression is abandoned.
struct TAbandon {};

// Cursor is public so that ParseExpression can hand back where parsing stopped, including after a
// failure.
class TParser {
public:
  TParser(const char* cursor, TIdentifierResolver resolver, void* context)
      : Cursor(cursor), FResolver(resolver), FContext(context) {}

  TNode Binary(int level);
  const char* Cursor;

private:
  class TNest {
  public:
    // Entered for each parenthesis, unary operator and parameter list; unwinding after a Fail
    // lowers the count again.
    explicit TNest(TParser& parser) : FParser(parser) {
      if (++FParser.FNesting > MaxNesting) FParser.Fail(ExprMsg::NestedTooDeeply);
    }
    ~TNest() { --FParser.FNesting; }
    TNest(const TNest&) = delete;
    TNest& operator=(const TNest&) = delete;

  private:
    TParser& FParser;
  };

  // A report may return, so the throw is what actually stops parsing; ParseExpression catches it.
  [[noreturn]] void Fail(const AnsiString& message) {
    ReportScriptError(message);
    throw TAbandon{};
  }
  [[noreturn]] void Fail(const char* format, const AnsiString& argument) { Fail(Format(format, {argument})); }

  void SkipBlanks() {
    while (IsBlank(*Cursor)) ++Cursor;
  }
  // ')' and ',' end an expression so that Factor's parenthesis and Identifier's parameter list can
  // check them.
  bool AtStop() const { return *Cursor == 0 || *Cursor == ')' || *Cursor == ','; }
  TNode Checked(IValuePtr value, int depth) {
    if (depth > MaxTreeDepth) Fail(ExprMsg::NestedTooDeeply);
    return TNode{std::move(value), depth};
  }

  TNode Operand();
  TNode Factor();
  TNode Number();
  TNode StringLiteral();
  TNode HexLiteral();
  TNode Identifier();
  TNode Call(const AnsiString& name, TParameterListPtr params, int depth);

  TIdentifierResolver FResolver;
  void* FContext;
  int FNesting = 0;
};

// Level n reads operands at level n+1 and loops while the next operator has level n, so operators
// of one level group to the left. For "1+2*3", level 2 leaves '+' unread, level 1 takes it and
// then reads "2*3" as its right side. Level 0 builds relational nodes, and NOT (level -1) never
// matches, so it ends the loop.
TNode TParser::Binary(int level) {
  if (level > 3) return Operand();
  TNode left = Binary(level + 1);
  for (;;) {
    SkipBlanks();
    if (AtStop()) break;
    int length = 0;
    const std::optional<TOperator> op = OperatorAt(Cursor, length);
    // An operator of another level is left unconsumed for the enclosing call.
    if (!op || Level(*op) != level) break;
    Cursor += length;
    TNode right = Binary(level + 1);
    const int depth = std::max(left.Depth, right.Depth) + 1;
    IValuePtr node = level == 0 ? IValuePtr(std::make_shared<TRelationalOp>(*op, left.Value, right.Value))
                                : IValuePtr(std::make_shared<TBinaryOp>(*op, left.Value, right.Value));
    left = Checked(std::move(node), depth);
  }
  return left;
}

TNode TParser::Operand() {
  TNode operand = Factor();
  SkipBlanks();
  // Identifier already reads dotted names whole, because '.' is an identifier character; this loop
  // applies after a parenthesis or a call, as in "(x).Name". A '.' after a non-object value is
  // left for the caller.
  while (*Cursor == '.' && operand.Value->ValueKind() == vkObject) {
    ++Cursor;
    SkipBlanks();
    if (!IsIdentStart(*Cursor)) {
      TObject* object = operand.Value->ReadObject();
      TObjectBridge* bridge = ObjectBridge();
      // The message names the object's class only when both a bridge and an object are at hand;
      // otherwise the name is empty.
      Fail(ExprMsg::InvalidPropertyOf, bridge && object ? bridge->ClassName(object) : AnsiString());
    }
    const char* start = Cursor;
    while (IsIdentChar(*Cursor)) ++Cursor;
    // The property name may itself contain dots, so ".A.B" gives one property named "A.B".
    operand = Checked(std::make_shared<TObjectProperty>(operand.Value, AnsiString(start, Cursor)), operand.Depth + 1);
    SkipBlanks();
  }
  return operand;
}

TNode TParser::Factor() {
  SkipBlanks();
  int length = 0;
  // A unary operator applies to a Factor, not to an Operand, so it binds tighter than any binary
  // operator: "-2^2" is read as (-2)^2.
  if (const std::optional<TOperator> op = OperatorAt(Cursor, length)) {
    if (*op != opNot && *op != opPlus && *op != opMinus) Fail(ExprMsg::NotAllowedHere, OperatorName(*op));
    Cursor += length;
    TNest nest(*this);
    TNode operand = Factor();
    return Checked(std::make_shared<TUnaryOp>(*op, operand.Value), operand.Depth + 1);
  }
  const char c = *Cursor;
  if (c == '$') return HexLiteral();
  if (c == '\'') return StringLiteral();
  if (c == '(') {
    ++Cursor;
    TNest nest(*this);
    TNode inner = Binary(0);
    if (!inner.Value) Fail(ExprMsg::InvalidSubExpression);
    if (*Cursor != ')') Fail(ExprMsg::CloseExpected);
    ++Cursor;
    return inner;
  }
  if (IsDigit(c)) return Number();
  if (IsIdentStart(c)) return Identifier();
  // At a stop the factor is missing, as in "1+" or "f(1,)".
  Fail(AtStop() ? ExprMsg::UnexpectedEnd : ExprMsg::SyntaxError);
}

// Numbers carry no sign; a leading '-' is a unary operator. Exponent letters are stored as 'E'. A
// second point, or an 'E' or '.' after the exponent, fails: "1.2.3" and "1e5.0" are both refused.
TNode TParser::Number() {
  enum { Whole, Fraction, Exponent } state = Whole;
  AnsiString text;
  bool isFloat = false;
  auto append = [&](char c) {
    text += c;
    if (text.size() > MaxNumberLength) Fail(ExprMsg::BadNumericFormat);
  };
  auto enterExponent = [&] {
    append('E');
    ++Cursor;
    if (*Cursor == '-') {
      append('-');
      ++Cursor;
    }
    if (!IsDigit(*Cursor)) Fail(ExprMsg::BadNumericFormat);
    state = Exponent;
    isFloat = true;
  };
  for (;;) {
    const char c = *Cursor;
    if (IsDigit(c)) {
      append(c);
      ++Cursor;
    } else if (c == '.' && state == Whole) {
      append(c);
      ++Cursor;
      state = Fraction;
      isFloat = true;
    } else if ((c == 'E' || c == 'e') && state != Exponent) {
      enterExponent();
    } else if (c == '.' || ((c == 'E' || c == 'e') && state == Exponent)) {
      Fail(ExprMsg::BadNumericFormat);
    } else {
      break;
    }
  }
  if (!isFloat) return TNode{std::make_shared<TIntegerLiteral>(StrToInt(text))};
  // "1." and "1.E5" are complete numbers; give the conversion its digit.
  if (const size_t point = text.find('.'); point != AnsiString::npos && !IsDigit(text[point + 1]))
    text.insert(point + 1, 1, '0');
  // CheckFloat turns a non-finite result into the platform's floating-point error.
  return TNode{std::make_shared<TFloatLiteral>(CheckFloat(ScriptStrToFloat(text)))};
}

TNode TParser::StringLiteral() {
  ++Cursor;
  AnsiString text;
  for (;;) {
    const char c = *Cursor;
    if (c == 0) Fail(ExprMsg::UnterminatedString);
    if (c == '\'') {
      // A quote followed by another quote is not the end: the first quote is skipped and the
      // second is kept, so 'it''s' gives it's.
      if (Cursor[1] != '\'') {
        ++Cursor;
        break;
      }
      ++Cursor;  // two quotes stand for one
    }
    if (text.size() > MaxLiteralLength) Fail(ExprMsg::StringTooLong);
    text += c;
    ++Cursor;
  }
  return TNode{std::make_shared<TStringLiteral>(std::move(text))};
}

TNode TParser::HexLiteral() {
  ++Cursor;
  AnsiString text = "$";
  while (IsHexDigit(*Cursor)) {
    if (text.size() - 1 > MaxLiteralLength) Fail(ExprMsg::HexStringTooLong);
    text += *Cursor++;
  }
  int32_t value = 0;
  // "$" with no digits fails here, as does any text that the conversion refuses.
  if (text.size() == 1 || !TryStrToInt(text, value)) Fail(ExprMsg::InvalidHexChar);
  return TNode{std::make_shared<TIntegerLiteral>(value)};
}

TNode TParser::Identifier() {
  const char* start = Cursor;
  while (IsIdentChar(*Cursor)) ++Cursor;
  AnsiString name(start, Cursor);
  for (char& c : name) c = Upper(c);
  // TRUE and FALSE are tested before blanks are skipped and never take parameters.
  if (name == "TRUE" || name == "FALSE") return TNode{std::make_shared<TBooleanLiteral>(name == "TRUE")};
  SkipBlanks();
  TParameterListPtr params;
  int depth = 1;
  if (*Cursor == '(') {
    TNest nest(*this);
    params = std::make_unique<TParameterList>();
    // "F()" fails with UnexpectedEnd because Binary meets ')' at once; a call without arguments is
    // written without parentheses, and params then stays empty.
    do {
      ++Cursor;  // the '(' or ','
      TNode parameter = Binary(0);
      depth = std::max(depth, parameter.Depth + 1);
      params->Add(std::move(parameter.Value));
    } while (*Cursor == ',');
    if (*Cursor != ')') Fail(ExprMsg::BadParameters);
    ++Cursor;
  }
  return Call(name, std::move(params), depth);
}

TNode TParser::Call(const AnsiString& name, TParameterListPtr params, int depth) {
  IValuePtr node;
  const auto& builtins = Builtins();
  // Built-in names are looked up before the resolver, so a variable whose name matches a built-in
  // cannot be reached.
  if (auto found = builtins.find(name); found != builtins.end()) {
    const TBuiltin builtin = found->second;
    switch (builtin.Kind) {
      case TBuiltinKind::Conditional: node = std::make_shared<TConditional>(std::move(params)); break;
      case TBuiltinKind::TypeCast:
        node = std::make_shared<TTypeCast>(static_cast<TValueKind>(builtin.Number), std::move(params));
        break;
      case TBuiltinKind::Math: node = std::make_shared<TMathExpression>(builtin.Number, std::move(params)); break;
      case TBuiltinKind::General: node = std::make_shared<TStringExpression>(builtin.Number, std::move(params)); break;
    }
  } else if (FResolver) {
    // The resolver receives params by reference and may move them into the node it returns.
    node = FResolver(FContext, name, params);
  }
  if (!node) Fail(ExprMsg::UnknownIdentifier, name);
  // Each node decides for itself whether its parameter list is acceptable, for instance the count
  // and kinds that IFF requires.
  if (!node->ParametersValid()) Fail(ExprMsg::InvalidParametersTo, name);
  return Checked(std::move(node), depth);
}

// The word must already be upper-case, because only the text is converted before comparing.
bool ContainsNoCase(const AnsiString& text, const char* word) {
  const size_t n = std::strlen(word);
  if (text.size() < n) return false;
  for (size_t i = 0; i + n <= text.size(); ++i) {
    size_t k = 0;
    while (k < n && Upper(text[i + k]) == word[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

// A string literal of any text: apostrophes doubled.
AnsiString Quoted(const AnsiString& text) {
  AnsiString result = "'";
  for (char c : text) {
    if (c == '\'') result += '\'';
    result += c;
  }
  return result += '\'';
}

// Parses a text that the expression must use up entirely.
IValuePtr ParseWhole(const AnsiString& text) {
  const char* cursor = text.c_str();
  IValuePtr value = ParseExpression(cursor, &TExprVar::Resolver, &GlobalExprVar());
  if (!value) return nullptr;
  while (IsBlank(*cursor)) ++cursor;
  if (*cursor != 0) {
    ReportScriptErrorFmt(ExprMsg::NotAppropriate, {AnsiString(1, *cursor)});
    return nullptr;
  }
  return value;
}

}  // namespace

namespace {
constexpr int MaxScriptTextNesting = 32;
}  // namespace

// The count is raised even when the nesting is refused, so the destructor's decrement always
// balances it.
TScriptTextNest::TScriptTextNest() : FAllowed(++ScriptSession().TextNesting <= MaxScriptTextNesting) {
  if (!FAllowed) ReportScriptError(ExprMsg::NestedTooDeeply);
}
TScriptTextNest::~TScriptTextNest() { --ScriptSession().TextNesting; }

IValuePtr ParseExpression(const char*& cursor, TIdentifierResolver resolver, void* context) {
  TParser parser(cursor, resolver, context);
  // Only TAbandon is caught; anything else thrown while parsing passes through with cursor
  // unchanged.
  try {
    TNode node = parser.Binary(0);
    cursor = parser.Cursor;
    return node.Value;
  } catch (const TAbandon&) {
    cursor = parser.Cursor;
    return nullptr;
  }
}

IValuePtr ParseScriptText(const AnsiString& source) {
  TScriptTextNest nest;
  if (!nest.Allowed()) return nullptr;
  AnsiString text = source;
  // Only the first marker is replaced.
  if (size_t marker = text.find("@@:=@@"); marker != AnsiString::npos) text.replace(marker, 6, ":=");
  // Each backquote becomes two apostrophes, which inside a literal read as one; the search resumes
  // past the inserted pair.
  for (size_t tick = text.find('`'); tick != AnsiString::npos; tick = text.find('`', tick + 2))
    text.replace(tick, 1, "''");
  // Only the first ":=" is taken as the assignment.
  size_t assign = text.find(":=");
  if (ContainsNoCase(text, "SETC(")) {
    if (assign == AnsiString::npos) return std::make_shared<TBooleanLiteral>(false);
    assign = AnsiString::npos;  // the assignment belongs to SETC's argument
  }
  if (assign != AnsiString::npos && ContainsNoCase(text, "ADDTOC(")) return std::make_shared<TBooleanLiteral>(false);
  // The right side is parsed and read at once, here and not when the returned node is evaluated.
  // For "X := 'a'" the text becomes Modify('X','a').
  if (assign != AnsiString::npos) {
    AnsiString right = Trim(text.substr(assign + 2));
    if (right.empty()) right = "''";
    const IValuePtr value = ParseWhole(right);
    if (!value) return nullptr;
    // Both texts become literals whatever they hold: apostrophes are doubled.
    text = "Modify(" + Quoted(Trim(text.substr(0, assign))) + "," + Quoted(value->ReadString()) + ")";
  }
  text = Trim(text);
  // Empty input parses as an empty string literal.
  if (text.empty()) text = "''";
  return ParseWhole(text);
}
