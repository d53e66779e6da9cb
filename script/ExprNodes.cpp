// Value kinds, the base reading rules, literals, operators, casts and IFF.
#include <array>
#include <cmath>
#include <optional>

#include "ExprSupport.h"

namespace {

// Indexed by TValueKind, so the order must follow the enum. The kind comparisons in CanRead and
// CommonKind rely on this order.
constexpr std::array<const char*, 6> KindNames = {"Object", "String", "Float", "Integer", "Enumerated", "Boolean"};
// Indexed by TOperator. The range checks opMult..opXor, opExp..opXor and opEq..opGTE depend on
// this order.
constexpr std::array<const char*, 19> OperatorNames = {
    "opNot", "opExp", "opMult", "opDivide", "opDiv", "opMod", "opAnd", "opShl", "opShr", "opPlus",
    "opMinus", "opOr", "opXor", "opEq", "opNEq", "opLT", "opGT", "opLTE", "opGTE"};

// RuntimeTypeInfo returns these for the plain kinds. Only BooleanType lists ordinal names, False
// at 0 and True at 1.
const TValueTypeInfo StringType{"String", {}};
const TValueTypeInfo DoubleType{"Double", {}};
const TValueTypeInfo IntegerType{"Integer", {}};
const TValueTypeInfo BooleanType{"Boolean", {"False", "True"}};

// A function-local static, created on first use with the RTTI bridge. SetObjectBridge replaces it
// through this same reference.
std::shared_ptr<TObjectBridge>& Bridge() {
  static std::shared_ptr<TObjectBridge> bridge = MakeRttiObjectBridge();
  return bridge;
}

AnsiString ObjectClassName(TObject* object) {
  TObjectBridge* bridge = ObjectBridge();
  // With no bridge or a null object the name is empty.
  return bridge && object ? bridge->ClassName(object) : AnsiString();
}

const char* BoolText(bool value) { return value ? "TRUE" : "FALSE"; }

void ReportKind(const char* format, TValueKind kind) { ReportScriptErrorFmt(format, {ValueKindName(kind)}); }

void ReportInternal(int code) { ReportScriptErrorFmt(ExprMsg::InternalError, {code}); }

// The kind an operator yields for operands of a kind; none when not allowed.
std::optional<TValueKind> OperatorKind(TOperator op, TValueKind kind) {
  // Operands of kind Integer give Float for opExp and opDivide, so 7 / 2 on integers is 3.5. opDiv
  // stays Integer. Every operator from opMult to opXor, and opNot as a bitwise complement, also
  // stays Integer. Strings allow only +. Enumerated and Object operands never match.
  switch (kind) {
    case vkString:
      if (op == opPlus) return vkString;
      break;
    case vkFloat:
      if (op == opExp || op == opMult || op == opDivide || op == opPlus || op == opMinus) return vkFloat;
      break;
    case vkInteger:
      if (op == opExp || op == opDivide) return vkFloat;
      if (op == opNot || (op >= opMult && op <= opXor)) return vkInteger;
      break;
    case vkBoolean:
      if (op == opNot || op == opAnd || op == opOr || op == opXor) return vkBoolean;
      break;
    default:
      break;
  }
  return std::nullopt;
}

// After a report, the kind falls back to vkString so that evaluation can go on.
TValueKind ResultKind(TOperator op, TValueKind kind) {
  if (auto result = OperatorKind(op, kind)) return *result;
  ReportScriptErrorFmt(ExprMsg::OperatorIncompatible, {OperatorName(op), ValueKindName(kind)});
  return vkString;
}

// Between non-object kinds, the earlier kind in the enum wins. Integer with Float gives Float, and
// Float with String gives String. An object mixed with any other kind is reported, and the result
// is still vkObject.
TValueKind CommonKind(TValueKind left, TValueKind right) {
  if (left != vkObject && right != vkObject) return left < right ? left : right;
  if (left != right) ReportScriptErrorFmt(ExprMsg::TypeIncompatible, {ValueKindName(left), ValueKindName(right)});
  return vkObject;
}

// Keeps the low 32 bits as two's complement. 2147483647 + 1, computed in 64 bits as 2147483648,
// comes back as -2147483648.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// Blanks are the characters 1 to 32.
AnsiString WithoutBlanks(const AnsiString& text) {
  AnsiString result;
  result.reserve(text.size());
  for (char c : text)
    if (static_cast<unsigned char>(c) == 0 || static_cast<unsigned char>(c) > 32) result += c;
  return result;
}

}  // namespace

// Any kind or operator past the end of its table gives "?".
const char* ValueKindName(TValueKind kind) { return kind < KindNames.size() ? KindNames[kind] : "?"; }
const char* OperatorName(TOperator op) { return op < OperatorNames.size() ? OperatorNames[op] : "?"; }

// Returns the bridge that was replaced. A null argument installs a fresh RTTI bridge instead.
std::shared_ptr<TObjectBridge> SetObjectBridge(std::shared_ptr<TObjectBridge> bridge) {
  std::shared_ptr<TObjectBridge> previous = std::move(Bridge());
  Bridge() = bridge ? std::move(bridge) : MakeRttiObjectBridge();
  return previous;
}
TObjectBridge* ObjectBridge() { return Bridge().get(); }

// ---------------------------------------------------------------------------
// Base rules

bool TExpression::CanRead(TValueKind kind) {
  // A non-object value can be read as its own kind or any earlier one. An Integer can be read as
  // Float or String, but a Float cannot be read as Integer. An Object can only be read as Object.
  const TValueKind own = ValueKind();
  if (own != vkObject && kind != vkObject) return own >= kind;
  return own == kind;
}

const TValueTypeInfo* TExpression::RuntimeTypeInfo() {
  // Objects and enumerated values have no type info here. TObjectProperty overrides this and
  // returns its property's info.
  switch (ValueKind()) {
    case vkString: return &StringType;
    case vkFloat: return &DoubleType;
    case vkInteger: return &IntegerType;
    case vkBoolean: return &BooleanType;
    default:
      ReportScriptErrorFmt(ExprMsg::NoTypeInfo, {ClassName()});
      return nullptr;
  }
}

AnsiString TExpression::ValueTypeName() {
  const TValueTypeInfo* info = RuntimeTypeInfo();
  return info ? info->Name : AnsiString();
}

// The base reads form a chain. Text comes from the narrower read, ReadFloat falls back to
// ReadInteger, and ReadInteger to ReadBoolean. A node that overrides only its own kind's read gets
// the wider ones from here. A true boolean, for example, reads as 1.0.
AnsiString TExpression::ReadString() {
  switch (ValueKind()) {
    case vkObject: return ObjectClassName(ReadObject());
    case vkFloat: return ScriptFloatToStr(ReadFloat());
    case vkInteger: return IntToStr(ReadInteger());
    case vkEnumerated: {
      const int32_t ordinal = ReadInteger();
      const TValueTypeInfo* info = RuntimeTypeInfo();
      // An enumerated value shows its name when the type info has one for the ordinal. Otherwise
      // it shows the number.
      if (info && ordinal >= 0 && static_cast<size_t>(ordinal) < info->EnumNames.size())
        return info->EnumNames[static_cast<size_t>(ordinal)];
      return IntToStr(ordinal);
    }
    case vkBoolean: return BoolText(ReadBoolean());
    default: return AnsiString();
  }
}

// A node of kind Float must override this. Here the Float kind itself is reported as unreadable.
double TExpression::ReadFloat() {
  const TValueKind kind = ValueKind();
  if (kind == vkInteger || kind == vkEnumerated || kind == vkBoolean) return ReadInteger();
  ReportKind(ExprMsg::CannotReadFloat, kind);
  return 0;
}

int32_t TExpression::ReadInteger() {
  const TValueKind kind = ValueKind();
  if (kind == vkBoolean) return ReadBoolean() ? 1 : 0;
  ReportKind(ExprMsg::CannotReadInteger, kind);
  return 0;
}

bool TExpression::ReadBoolean() {
  ReportKind(ExprMsg::CannotReadBoolean, ValueKind());
  return false;
}

TObject* TExpression::ReadObject() {
  ReportKind(ExprMsg::CannotReadObject, ValueKind());
  return nullptr;
}

// ---------------------------------------------------------------------------
// Unary operators

TUnaryOp::TUnaryOp(TOperator op, IValuePtr operand) : FOperand(std::move(operand)), FOperandKind(vkString), FOperator(op) {
  if (op != opNot && op != opPlus && op != opMinus) ReportScriptErrorFmt(ExprMsg::NotUnary, {OperatorName(op)});
  FOperandKind = FOperand->ValueKind();
}

// ResultKind runs on each call, so a disallowed combination is reported again every time the kind
// is asked.
TValueKind TUnaryOp::ValueKind() { return ResultKind(FOperator, FOperandKind); }

double TUnaryOp::ReadFloat() {
  if (FOperator == opPlus) return FOperand->ReadFloat();
  if (FOperator == opMinus) return -FOperand->ReadFloat();
  return TExpression::ReadFloat();
}

// Minus is computed in 64 bits and then wrapped, so -(-2147483648) stays -2147483648. Not on an
// integer is the bitwise complement, so not 5 is -6. On a boolean it goes through this node's
// ReadBoolean.
int32_t TUnaryOp::ReadInteger() {
  switch (FOperator) {
    case opPlus: return FOperand->ReadInteger();
    case opMinus: return Wrap(-static_cast<int64_t>(FOperand->ReadInteger()));
    default:
      if (FOperandKind == vkInteger) return ~FOperand->ReadInteger();
      if (FOperandKind == vkBoolean) return ReadBoolean() ? 1 : 0;
      ReportInternal(6);
      return 0;
  }
}

bool TUnaryOp::ReadBoolean() {
  if (FOperator == opNot) return !FOperand->ReadBoolean();
  return TExpression::ReadBoolean();
}

// ---------------------------------------------------------------------------
// Binary operators

TBinaryOp::TBinaryOp(TOperator op, IValuePtr left, IValuePtr right)
    : FLeft(std::move(left)), FRight(std::move(right)), FOperator(op), FCommonKind(vkString) {
  // Only opExp to opXor are binary. opNot lies before this range and the relational operators
  // after it.
  if (op < opExp || op > opXor) ReportScriptErrorFmt(ExprMsg::NotBinary, {OperatorName(op)});
  FCommonKind = CommonKind(FLeft->ValueKind(), FRight->ValueKind());
}

TValueKind TBinaryOp::ValueKind() { return ResultKind(FOperator, FCommonKind); }

AnsiString TBinaryOp::ReadString() {
  switch (ValueKind()) {
    case vkString: {
      if (FOperator != opPlus) {
        ReportInternal(10);
        return AnsiString();
      }
      AnsiString result = FLeft->ReadString();
      AnsiString right = FRight->ReadString();
      // When the joined length is too long for ScriptStringFits, the result is empty.
      if (!ScriptStringFits(result.size() + right.size())) return AnsiString();
      return result += right;
    }
    case vkBoolean: return BoolText(ReadBoolean());
    default: return TExpression::ReadString();
  }
}

double TBinaryOp::ReadFloat() {
  switch (ValueKind()) {
    // A string result has no numeric value and reads as 0.
    case vkString: return 0;
    case vkFloat: {
      // Integer operands of opDivide or opExp arrive here too, because ValueKind is then vkFloat.
      // Their ReadFloat falls back to ReadInteger.
      const double left = FLeft->ReadFloat();
      const double right = FRight->ReadFloat();
      switch (FOperator) {
        case opMult: return CheckFloat(left * right);
        case opDivide: return CheckedDivide(left, right);
        case opPlus: return CheckFloat(left + right);
        case opMinus: return CheckFloat(left - right);
        // The power is computed through the natural log, e.g. 2 ^ 3 = exp(3 · ln 2) = 8. It
        // depends on CheckedLn for the base.
        case opExp: return CheckFloat(std::exp(right * CheckedLn(left)));
        default: ReportInternal(11); return 0;
      }
    }
    default: return TExpression::ReadFloat();
  }
}

int32_t TBinaryOp::ReadInteger() {
  switch (ValueKind()) {
    case vkString:
    case vkFloat: return 0;
    case vkBoolean: return ReadBoolean() ? 1 : 0;
    case vkInteger: break;
    default: return TExpression::ReadInteger();
  }
  // Widening to 64 bits makes * + - exact before Wrap. 65536 * 65536 is 4294967296, which wraps to
  // 0. Div truncates toward zero, and mod takes the dividend's sign, so -7 mod 2 is -1.
  const int64_t left = FLeft->ReadInteger();
  const int64_t right = FRight->ReadInteger();
  const uint32_t bits = static_cast<uint32_t>(left);
  // Only the low 5 bits of the count are used, so 1 shl 33 shifts by 1 and gives 2. Shr works on
  // the unsigned bits, so -1 shr 28 is 15.
  const unsigned shift = static_cast<unsigned>(right) & 31u;
  switch (FOperator) {
    case opMult: return Wrap(left * right);
    case opPlus: return Wrap(left + right);
    case opMinus: return Wrap(left - right);
    case opDiv:
      if (right == 0) throw EZeroDivide();
      return Wrap(left / right);  // 64-bit: the one overflowing quotient wraps
    case opMod:
      if (right == 0) throw EZeroDivide();
      return Wrap(left % right);
    case opAnd: return Wrap(left & right);
    case opOr: return Wrap(left | right);
    case opXor: return Wrap(left ^ right);
    case opShl: return static_cast<int32_t>(bits << shift);
    case opShr: return static_cast<int32_t>(bits >> shift);
    default: ReportInternal(12); return 0;
  }
}

bool TBinaryOp::ReadBoolean() {
  if (ValueKind() != vkBoolean) return TExpression::ReadBoolean();
  switch (FOperator) {
    // And and or skip reading the right operand when the left decides. Xor always reads both, left
    // first.
    case opAnd: return FLeft->ReadBoolean() && FRight->ReadBoolean();
    case opOr: return FLeft->ReadBoolean() || FRight->ReadBoolean();
    case opXor: {
      const bool left = FLeft->ReadBoolean();
      return left != FRight->ReadBoolean();
    }
    default: ReportInternal(13); return false;
  }
}

// ---------------------------------------------------------------------------
// Relational operators

TRelationalOp::TRelationalOp(TOperator op, IValuePtr left, IValuePtr right)
    : FLeft(std::move(left)), FRight(std::move(right)), FOperator(op), FCommonKind(vkString) {
  // Only opEq to opGTE are relational.
  if (op < opEq || op > opGTE) ReportScriptErrorFmt(ExprMsg::NotRelational, {OperatorName(op)});
  FCommonKind = CommonKind(FLeft->ValueKind(), FRight->ValueKind());
}

namespace {
template <class T>
bool Compare(TOperator op, const T& left, const T& right) {
  switch (op) {
    case opEq: return left == right;
    case opNEq: return left != right;
    case opLT: return left < right;
    case opGT: return left > right;
    case opLTE: return left <= right;
    case opGTE: return left >= right;
    default: return false;
  }
}
}  // namespace

bool TRelationalOp::ReadBoolean() {
  switch (FCommonKind) {
    case vkString: {
      // std::string compares bytes as unsigned character codes.
      const AnsiString left = FLeft->ReadString();
      return Compare(FOperator, left, FRight->ReadString());
    }
    case vkFloat: {
      const double left = FLeft->ReadFloat();
      // Floats are compared exactly, so = needs bit-equal values.
      return Compare(FOperator, left, FRight->ReadFloat());
    }
    case vkInteger: {
      const int32_t left = FLeft->ReadInteger();
      return Compare(FOperator, left, FRight->ReadInteger());
    }
    case vkBoolean: {
      // Booleans allow only = and <>. Any other operator is reported and yields false.
      if (FOperator != opEq && FOperator != opNEq) {
        ReportScriptErrorFmt(ExprMsg::BooleanOperands, {OperatorName(FOperator)});
        return false;
      }
      const bool left = FLeft->ReadBoolean();
      return Compare(FOperator, left, FRight->ReadBoolean());
    }
    default: return false;
  }
}

// A comparison read as another kind gives TRUE/FALSE as text and 1/0 as a number.
AnsiString TRelationalOp::ReadString() { return BoolText(ReadBoolean()); }
double TRelationalOp::ReadFloat() { return ReadBoolean() ? 1 : 0; }
int32_t TRelationalOp::ReadInteger() { return ReadBoolean() ? 1 : 0; }

// ---------------------------------------------------------------------------
// Member access after an object value

TObjectProperty::TObjectProperty(const IValuePtr& operand, const AnsiString& propertyName) {
  // The object is read once, at construction. When the property is missing or its kind is
  // unsupported, FProperty stays or becomes null. Every read then returns an empty default and
  // reports nothing more.
  FObject = operand->ReadObject();
  TObjectBridge* bridge = ObjectBridge();
  if (bridge && FObject) FProperty = bridge->FindProperty(FObject, propertyName);
  if (!FProperty) {
    ReportScriptErrorFmt(ExprMsg::NotPublished, {propertyName, ObjectClassName(FObject)});
    return;
  }
  if (auto kind = FProperty->Kind()) {
    FKind = *kind;
  } else {
    FProperty.reset();
    ReportScriptErrorFmt(ExprMsg::UnsupportedProperty, {propertyName});
  }
}

const TValueTypeInfo* TObjectProperty::RuntimeTypeInfo() { return FProperty ? FProperty->TypeInfo() : nullptr; }

AnsiString TObjectProperty::ReadString() {
  if (!FProperty) return AnsiString();
  if (FKind == vkString) return FProperty->GetString(FObject);
  return TExpression::ReadString();
}

double TObjectProperty::ReadFloat() {
  if (!FProperty) return 0;
  if (FKind == vkFloat) return FProperty->GetFloat(FObject);
  return TExpression::ReadFloat();
}

int32_t TObjectProperty::ReadInteger() {
  if (!FProperty) return 0;
  // Ordinals are cut to 32 bits. A boolean property reads as exactly 1 or 0.
  if (FKind == vkInteger || FKind == vkEnumerated) return Wrap(FProperty->GetOrdinal(FObject));
  if (FKind == vkBoolean) return FProperty->GetOrdinal(FObject) != 0 ? 1 : 0;
  return TExpression::ReadInteger();
}

bool TObjectProperty::ReadBoolean() {
  if (!FProperty) return false;
  if (FKind == vkBoolean) return FProperty->GetOrdinal(FObject) != 0;
  return TExpression::ReadBoolean();
}

TObject* TObjectProperty::ReadObject() {
  if (!FProperty) return nullptr;
  if (FKind == vkObject) return FProperty->GetObject(FObject);
  return TExpression::ReadObject();
}

// ---------------------------------------------------------------------------
// Type casts

TTypeCast::TTypeCast(TValueKind target, TParameterListPtr params) : TFunction(std::move(params)), FTarget(target) {
  // A cast to Enumerated is reported, but the node is still built.
  if (target == vkEnumerated) ReportScriptError(ExprMsg::CastToEnumerated);
  if (ParameterCount() != 1) {
    ReportScriptError(ExprMsg::InvalidCastParameters);
    return;
  }
  FSource = Parameter(0)->ValueKind();
  const bool toObject = target == vkObject && FSource != vkObject;
  // Objects convert only to Object, except that any object can go to String, where ReadString
  // gives its class name.
  const bool fromObject = FSource == vkObject && target != vkObject && target != vkString;
  if (toObject || fromObject)
    ReportScriptErrorFmt(ExprMsg::TypeIncompatible, {ValueKindName(target), ValueKindName(FSource)});
}

AnsiString TTypeCast::ReadString() {
  if (FTarget != vkString) return TExpression::ReadString();
  return ParameterCount() == 1 ? Parameter(0)->ReadString() : AnsiString();
}

double TTypeCast::ReadFloat() {
  if (FTarget != vkFloat) return TExpression::ReadFloat();
  if (ParameterCount() != 1) return 0;
  if (FSource != vkString) return Parameter(0)->ReadFloat();
  AnsiString text = Parameter(0)->ReadString();
  // Only the first comma becomes a point, then the blanks are dropped and empty text becomes "0".
  // " 1,5 " reads as 1.5.
  if (auto comma = text.find(','); comma != AnsiString::npos) text[comma] = '.';
  text = WithoutBlanks(text);
  if (text.empty()) text.push_back('0');
  double value = 0;
  if (!ScriptTryStrToFloat(text, value)) {
    ReportScriptErrorFmt(ExprMsg::CannotConvertFloat, {text});
    return 0;
  }
  return value;
}

int32_t TTypeCast::ReadInteger() {
  if (FTarget != vkInteger) return TExpression::ReadInteger();
  if (ParameterCount() != 1) return 0;
  // Floats are rounded by RoundToInt32. Unlike the float cast, text is passed to TryStrToInt
  // unchanged.
  if (FSource == vkFloat) return RoundToInt32(Parameter(0)->ReadFloat());
  if (FSource != vkString) return Parameter(0)->ReadInteger();
  const AnsiString text = Parameter(0)->ReadString();
  int32_t value = 0;
  if (!TryStrToInt(text, value)) {
    ReportScriptErrorFmt(ExprMsg::CannotConvertInteger, {text});
    return 0;
  }
  return value;
}

bool TTypeCast::ReadBoolean() {
  if (FTarget != vkBoolean) return TExpression::ReadBoolean();
  if (ParameterCount() != 1) return false;
  switch (FSource) {
    case vkString: {
      // Case does not matter, so "true" is true. Text other than TRUE or FALSE is reported and
      // gives false.
      const AnsiString text = AnsiUpperCase(Parameter(0)->ReadString());
      if (text == "TRUE") return true;
      if (text != "FALSE") ReportScriptErrorFmt(ExprMsg::CannotConvertBoolean, {text});
      return false;
    }
    // A float counts as true only above the threshold, so 0.95 is true and 0.9 false. An integer
    // must be positive, so -1 is false.
    case vkFloat: return Parameter(0)->ReadFloat() > 0.9499999999999;
    case vkInteger: return Parameter(0)->ReadInteger() > 0;
    default: return Parameter(0)->ReadBoolean();
  }
}

TObject* TTypeCast::ReadObject() {
  if (FTarget != vkObject) return TExpression::ReadObject();
  return ParameterCount() == 1 ? Parameter(0)->ReadObject() : nullptr;
}

// ---------------------------------------------------------------------------
// IFF

TConditional::TConditional(TParameterListPtr params) : TFunction(std::move(params)) {
  // FCountReported keeps ParametersValid from reporting the same short count a second time. The
  // node's kind comes from the second parameter, the value chosen when the condition is true.
  if (ParameterCount() < 3) {
    FCountReported = true;
    ReportScriptError(ExprMsg::IffCount);
    return;
  }
  FKind = Parameter(1)->ValueKind();
}

// Each problem is reported, including more than three parameters, and the result is still true.
bool TConditional::ParametersValid() {
  const int count = ParameterCount();
  if (count != 3 && !FCountReported) ReportScriptError(ExprMsg::IffCount);
  if (count >= 1 && Parameter(0)->ValueKind() != vkBoolean) ReportScriptError(ExprMsg::IffFirstBoolean);
  if (count >= 3 && Parameter(1)->ValueKind() != Parameter(2)->ValueKind()) ReportScriptError(ExprMsg::IffSameType);
  return true;
}

// Only the condition and the chosen branch are evaluated. The other branch is never read, and
// parameters after the third are ignored. With fewer than three, the reads return empty defaults.
const IValuePtr* TConditional::Selected() {
  if (ParameterCount() < 3) return nullptr;
  return Parameter(0)->ReadBoolean() ? &Parameter(1) : &Parameter(2);
}

AnsiString TConditional::ReadString() {
  const IValuePtr* value = Selected();
  return value ? (*value)->ReadString() : AnsiString();
}

double TConditional::ReadFloat() {
  const IValuePtr* value = Selected();
  return value ? (*value)->ReadFloat() : 0;
}

int32_t TConditional::ReadInteger() {
  const IValuePtr* value = Selected();
  return value ? (*value)->ReadInteger() : 0;
}

bool TConditional::ReadBoolean() {
  const IValuePtr* value = Selected();
  return value ? (*value)->ReadBoolean() : false;
}

TObject* TConditional::ReadObject() {
  const IValuePtr* value = Selected();
  return value ? (*value)->ReadObject() : nullptr;
}
