// Operators by kind, casts, IFF, the base reading rules and member access.
#include <atomic>
#include <thread>

#include "ExprSupport.h"
#include "ScriptTestSupport.h"

namespace {

class NodesTest : public ScriptTest {};

struct TCase {
  const char* Text;
  const char* Value;
  const char* Kind;
};

// Parses each text with ParseScriptText and checks two things: the text ReadString gives, and the
// name ValueKindName gives for the result's kind. An Exception raised by parsing or reading
// becomes a recorded failure, so the remaining cases still run. SCOPED_TRACE tags every failure
// with the case's text.
void ExpectValues(const std::vector<TCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      IValuePtr value = ParseScriptText(c.Text);
      // ASSERT_TRUE returns from ExpectValues itself, so a null value ends the whole list, not
      // only this case.
      ASSERT_TRUE(value);
      EXPECT_EQ(value->ReadString(), c.Value);
      EXPECT_STREQ(ValueKindName(value->ValueKind()), c.Kind);
    } catch (const Exception& e) {
      ADD_FAILURE() << "raised " << e.Message;
    }
  }
}

// The result's kind follows the operands. A String on the left makes + concatenate. TRUE adds as 1
// to an Integer, and any Float operand gives a Float. / gives Float even for 6 / 3, while DIV
// truncates toward zero (-7 DIV 2 = -3). MOD takes the dividend's sign: -7 MOD 2 = -1 and 7 MOD -2
// = 1.
TEST_F(NodesTest, OperatorsByKind) {
  // Integer results wrap at 32 bits (2147483647 + 1 = -2147483648, 65536 * 65536 = 0). Shift
  // counts act modulo 32 (1 SHL 33 = 2, 1 SHR 32 = 1), and SHR fills with zeros (-1 SHR 28 = 15).
  // On Integers, AND, OR, XOR and NOT are bitwise, so NOT 0 = -1. Floats print with at most 15
  // significant digits (1 / 3) and switch to E notation for 1E15 and 1E-5.
  ExpectValues({
      {"'a' + 1", "a1", "String"},
      {"'a' + TRUE", "aTRUE", "String"},
      {"'x' + 1.5", "x1.5", "String"},
      {"1 + TRUE", "2", "Integer"},
      {"1 + 0.5", "1.5", "Float"},
      {"1.5 * 2", "3", "Float"},
      {"1.5 - 2", "-0.5", "Float"},
      {"6 / 3", "2", "Float"},
      {"7 DIV 2", "3", "Integer"},
      {"-7 DIV 2", "-3", "Integer"},
      {"-7 MOD 2", "-1", "Integer"},
      {"7 MOD -2", "1", "Integer"},
      {"2147483647 + 1", "-2147483648", "Integer"},
      {"65536 * 65536", "0", "Integer"},
      {"(-2147483647 - 1) DIV -1", "-2147483648", "Integer"},
      {"12 AND 10", "8", "Integer"},
      {"12 OR 3", "15", "Integer"},
      {"12 XOR 10", "6", "Integer"},
      {"NOT 0", "-1", "Integer"},
      {"1 SHL 31", "-2147483648", "Integer"},
      {"1 SHL 33", "2", "Integer"},
      {"1 SHR 32", "1", "Integer"},
      {"-1 SHR 28", "15", "Integer"},
      {"TRUE AND FALSE", "FALSE", "Boolean"},
      {"TRUE OR FALSE", "TRUE", "Boolean"},
      {"TRUE XOR TRUE", "FALSE", "Boolean"},
      {"NOT FALSE", "TRUE", "Boolean"},
      {"-1.5", "-1.5", "Float"},
      {"0.1 * 3", "0.3", "Float"},
      {"1 / 3", "0.333333333333333", "Float"},
      {"10000000 * 100000000.0", "1E15", "Float"},
      {"1 / 100000", "1E-5", "Float"},
  });
}

// Strings compare case-sensitively by character code, so 'B' < 'a' and 'a' <> 'A', and a proper
// prefix sorts first. Integer against Float compares numerically (1 = 1.0). A relation's Boolean
// result adds as 1 to an Integer: (1 < 2) + 1 = 2.
TEST_F(NodesTest, Relations) {
  ExpectValues({
      {"'abc' < 'abd'", "TRUE", "Boolean"},
      {"'B' < 'a'", "TRUE", "Boolean"},
      {"'ab' < 'abc'", "TRUE", "Boolean"},
      {"'a' = 'A'", "FALSE", "Boolean"},
      {"10 = '10'", "TRUE", "Boolean"},
      {"10 < '9'", "TRUE", "Boolean"},  // compared as strings
      {"1 = 1.0", "TRUE", "Boolean"},
      {"-1 < 1", "TRUE", "Boolean"},
      {"2 >= 2", "TRUE", "Boolean"},
      {"2 <= 1", "FALSE", "Boolean"},
      {"2 <> 1", "TRUE", "Boolean"},
      {"1 > 0.5", "TRUE", "Boolean"},
      {"TRUE = TRUE", "TRUE", "Boolean"},
      {"TRUE <> FALSE", "TRUE", "Boolean"},
      {"(1 < 2) + 1", "2", "Integer"},
  });
}

// Each message names the operator by its enum member (opMinus, opDiv) and the kind of operand that
// refused it. Booleans reject ordering relations such as < and >=. Integer DIV, MOD and 1 / 0
// report division by zero, while 0 / 0 is an invalid operation. The power operator refuses a
// negative base even with an even exponent, and reports a zero base as division by zero.
TEST_F(NodesTest, OperatorErrorsNameMemberAndKind) {
  // The last case expects the Float DIV on the right to be the failure reported, not the
  // INTEGER('1.5') conversion on its left.
  const std::pair<const char*, const char*> cases[] = {
      {"'a' - 1", "Operator opMinus incompatible with String"},
      {"'a' * 'b'", "Operator opMult incompatible with String"},
      {"1.5 DIV 2", "Operator opDiv incompatible with Float"},
      {"1.5 AND 1", "Operator opAnd incompatible with Float"},
      {"NOT 1.5", "Operator opNot incompatible with Float"},
      {"TRUE + TRUE", "Operator opPlus incompatible with Boolean"},
      {"-TRUE", "Operator opMinus incompatible with Boolean"},
      {"-'a'", "Operator opMinus incompatible with String"},
      {"TRUE < FALSE", "cannot apply opLT to boolean operands"},
      {"TRUE >= FALSE", "cannot apply opGTE to boolean operands"},
      {"OBJECT(1)", "Type Object is incompatible with type Integer"},
      {"1 DIV 0", "Division by zero"},
      {"1 MOD 0", "Division by zero"},
      {"1 / 0", "Division by zero"},
      {"0 / 0", "Invalid floating point operation"},
      {"-2 ^ 2", "Invalid floating point operation"},  // (-2) ^ 2 through the logarithm
      {"0 ^ 2", "Division by zero"},
      {"1E300 * 1E300", "Floating point overflow"},
      {"INTEGER('1' + '.5') + 1.5 DIV 1", "Operator opDiv incompatible with Float"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(ErrorOf(text), message) << text;
}

// Which Read* calls succeed depends on the value's kind. TRUE can be read as every scalar kind and
// reads as 1.0 as a Float. A String can be read only as String, and a Float cannot be read as an
// Integer. Text functions still accept a Float operand (TRIM(1.5 + 0) succeeds), but a String
// result cannot feed AND. ValueTypeName reports Double for a Float.
TEST_F(NodesTest, BaseReadingRules) {
  const std::pair<const char*, const char*> cases[] = {
      {"TRIM(1.5 + 0)", "<no error>"},
      {"UPPER('a') AND TRUE", "Operator opAnd incompatible with String"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(ErrorOf(text), message) << text;

  IValuePtr text = ParseScriptText("'a'");
  EXPECT_TRUE(text->CanRead(vkString));
  EXPECT_FALSE(text->CanRead(vkFloat));
  EXPECT_FALSE(text->CanRead(vkObject));
  IValuePtr flag = ParseScriptText("TRUE");
  for (TValueKind k : {vkString, vkFloat, vkInteger, vkEnumerated, vkBoolean}) EXPECT_TRUE(flag->CanRead(k)) << k;
  EXPECT_EQ(flag->ReadFloat(), 1.0);
  IValuePtr number = ParseScriptText("1.5");
  EXPECT_FALSE(number->CanRead(vkInteger));
  EXPECT_EQ(number->ValueTypeName(), "Double");
  EXPECT_EQ(ParseScriptText("1")->ValueTypeName(), "Integer");
  EXPECT_EQ(ParseScriptText("'a'")->ValueTypeName(), "String");
  EXPECT_EQ(ParseScriptText("1=1")->ValueTypeName(), "Boolean");

  // Only EExpression is caught, so any other exception escapes and fails the test instead of being
  // compared as a message.
  auto messageOf = [](auto&& read) {
    try {
      read();
    } catch (const EExpression& e) {
      return std::string(e.Message);
    }
    return std::string("<no error>");
  };
  // The wording differs by target: kind names for Integer and Float, lower-case words for boolean
  // and object.
  EXPECT_EQ(messageOf([&] { number->ReadInteger(); }), "Cannot read Float as Integer");
  EXPECT_EQ(messageOf([&] { text->ReadFloat(); }), "Cannot read String as Float");
  EXPECT_EQ(messageOf([&] { text->ReadBoolean(); }), "Cannot read String as boolean");
  EXPECT_EQ(messageOf([&] { text->ReadObject(); }), "Cannot read String as object");
}

// A value that counts how often it was read, to see what is evaluated.
class TCountingValue : public TExpression {
public:
  // Each ReadBoolean adds one to the caller's counter. Only a reference is kept, so the counter
  // must outlive every value built on it.
  explicit TCountingValue(int& reads) : FReads(reads) {}
  bool ReadBoolean() override { ++FReads; return true; }
  TValueKind ValueKind() override { return vkBoolean; }
  const char* ClassName() const override { return "TCountingValue"; }

private:
  int& FReads;
};

// The resolver turns every identifier into a new TCountingValue bound to the counter passed as
// context, so each X counts its own reads. AND and OR skip the right side when the left decides
// the result (FALSE AND, TRUE OR), while XOR and = always read both sides. IFF reads only the
// chosen branch: IFF(X, X, TRUE) reads the condition, then the X branch, giving 2.
TEST_F(NodesTest, AndOrReadTheRightOperandOnlyWhenNeeded) {
  int reads = 0;
  TIdentifierResolver resolver = [](void* context, const AnsiString&, TParameterListPtr&) -> IValuePtr {
    return std::make_shared<TCountingValue>(*static_cast<int*>(context));
  };
  const std::pair<const char*, int> cases[] = {
      {"FALSE AND X", 0}, {"TRUE OR X", 0}, {"TRUE AND X", 1}, {"FALSE OR X", 1}, {"TRUE XOR X", 1},
      {"IFF(TRUE, TRUE, X)", 0}, {"IFF(X, X, TRUE)", 2}, {"X = X", 2}};
  for (const auto& [text, expected] : cases) {
    // Reset for each case, because every X of every case shares this one counter.
    reads = 0;
    const char* cursor = text;
    // The cursor is advanced past the parsed text, and &reads travels as the context the resolver
    // casts back to int.
    IValuePtr value = ParseExpression(cursor, resolver, &reads);
    ASSERT_TRUE(value) << text;
    // The counter was reset before parsing, so the expected counts cover parsing and this one full
    // evaluation together.
    value->ReadString();
    EXPECT_EQ(reads, expected) << text;
  }
}

// INTEGER accepts decimal or $-hex text and rounds a Float half to even (2.5 gives 2, 3.5 gives
// 4). FLOAT accepts ',' as the decimal point and a space between digit groups, and empty text
// gives 0. BOOLEAN accepts true or false in any letter case. For numbers it gives TRUE for 1 and
// 0.95 but FALSE for 0.9 and -1.
TEST_F(NodesTest, Casts) {
  ExpectValues({
      {"INTEGER('12')", "12", "Integer"},
      {"INTEGER('$10')", "16", "Integer"},
      {"INTEGER(2.5)", "2", "Integer"},
      {"INTEGER(3.5)", "4", "Integer"},
      {"INTEGER(TRUE)", "1", "Integer"},
      {"FLOAT('1 234,5')", "1234.5", "Float"},
      {"FLOAT('')", "0", "Float"},
      {"FLOAT(2)", "2", "Float"},
      {"STRING(2) + 1", "21", "String"},
      {"BOOLEAN('true')", "TRUE", "Boolean"},
      {"BOOLEAN('False')", "FALSE", "Boolean"},
      {"BOOLEAN(0.95)", "TRUE", "Boolean"},
      {"BOOLEAN(0.9)", "FALSE", "Boolean"},
      {"BOOLEAN(1)", "TRUE", "Boolean"},
      {"BOOLEAN(-1)", "FALSE", "Boolean"},
      {"FLOAT('2,5') * 2", "5", "Float"},
  });
  // Conversion errors quote the text after normalising it: FLOAT('1,2,3') shows its first comma as
  // a point, and BOOLEAN('yes') shows YES. A cast takes exactly one parameter, and ENUMERATED is
  // never a target. INTEGER of 1E18 succeeds, but 1E300 fails as an invalid floating point
  // operation.
  const std::pair<const char*, const char*> errors[] = {
      {"INTEGER('1 2')", "Cannot convert 1 2 to integer"},
      {"INTEGER('1.5')", "Cannot convert 1.5 to integer"},
      {"FLOAT('1,2,3')", "Cannot convert 1.2,3 to float"},
      {"BOOLEAN('yes')", "Cannot convert YES to Boolean"},
      {"OBJECT('x')", "Type Object is incompatible with type String"},
      {"ENUMERATED(1)", "Cannot cast to enumerated"},
      {"INTEGER(1, 2)", "Invalid parameters to typecast"},
      {"STRING", "Invalid parameters to typecast"},
      {"INTEGER(1E18)", "<no error>"},
      {"INTEGER(1E300)", "Invalid floating point operation"},
  };
  for (const auto& [text, message] : errors) EXPECT_EQ(ErrorOf(text), message) << text;
}

// IFF takes the kind of its options, so IFF(FALSE, 1, 2) + 1 is Integer arithmetic giving 3. The
// condition must be Boolean, both options must share one kind, and exactly three parameters are
// required, with bare IFF refused the same way.
TEST_F(NodesTest, Conditional) {
  ExpectValues({
      {"IFF(1 = 1, 'a', 'b')", "a", "String"},
      {"IFF(1 = 2, 'a', 'b')", "b", "String"},
      {"IFF(FALSE, 1, 2) + 1", "3", "Integer"},
      {"IFF(TRUE, 1.5, 2.5)", "1.5", "Float"},
  });
  const std::pair<const char*, const char*> errors[] = {
      {"IFF(1, 'a', 'b')", "First parameter to IFF must be Boolean"},
      {"IFF(TRUE, 'a', 1)", "IFF options must be the same type"},
      {"IFF(TRUE, 'a')", "IFF must have 3 parameters"},
      {"IFF(TRUE, 'a', 'b', 'c')", "IFF must have 3 parameters"},
      {"IFF", "IFF must have 3 parameters"},
  };
  for (const auto& [text, message] : errors) EXPECT_EQ(ErrorOf(text), message) << text;
}

// Node constructors check the operator against the node type and throw EExpression while the node
// is built, before any read. Note the exact wording differs between unary, binary and relational
// nodes. A typecast with a null operand is refused with the same message the parser gives for bad
// cast parameters.
TEST_F(NodesTest, ConstructorGuards) {
  auto one = std::make_shared<TIntegerLiteral>(1);
  auto messageOf = [](auto&& build) {
    try {
      build();
    } catch (const EExpression& e) {
      return std::string(e.Message);
    }
    return std::string("<no error>");
  };
  EXPECT_EQ(messageOf([&] { TUnaryOp(opMult, one); }), "opMult is not simple unary operator");
  EXPECT_EQ(messageOf([&] { TBinaryOp(opNot, one, one); }), "opNot is not a simple binary operator");
  EXPECT_EQ(messageOf([&] { TBinaryOp(opEq, one, one); }), "opEq is not a simple binary operator");
  EXPECT_EQ(messageOf([&] { TRelationalOp(opPlus, one, one); }), "opPlus is not relational operator");
  EXPECT_EQ(messageOf([&] { TStringLiteral("x").RuntimeTypeInfo(); }), "<no error>");
  EXPECT_EQ(messageOf([&] { TTypeCast cast(vkString, nullptr); }), "Invalid parameters to typecast");
}

// With InteractiveErrors set, an error becomes a question shown through the installed dialog
// instead of an exception. The binary node is still constructed, and a failing read returns the
// neutral value 0. Construction and the read each add one dialog entry, in that order, giving two.
TEST_F(NodesTest, InteractiveInternalErrorsGiveNeutralValues) {
  ScriptSession().InteractiveErrors = true;
  TQueuedDialog dialog;
  dialog.Install();
  auto one = std::make_shared<TIntegerLiteral>(1);
  TBinaryOp node(opEq, one, one);  // reported, then built all the same
  EXPECT_EQ(node.ReadInteger(), 0);
  ASSERT_EQ(dialog.Shown.size(), 2u);
  EXPECT_EQ(dialog.Shown[0], "opEq is not a simple binary operator\rDo you want to stop program ?");
  EXPECT_EQ(dialog.Shown[1], "Operator opEq incompatible with Integer\rDo you want to stop program ?");
  TUnaryOp negate(opMinus, std::make_shared<TStringLiteral>("a"));
  EXPECT_EQ(negate.ReadInteger(), 0);
}

// The tree is held only through shared_ptr. The root lives on while the copy in second remains
// after value is reset, and it is released when that last copy leaves the inner scope.
TEST_F(NodesTest, NodeDiesWithItsLastReference) {
  std::weak_ptr<IValue> watch;
  {
    IValuePtr value = ParseScriptText("UPPER('a') + 'b'");
    watch = value;
    IValuePtr second = value;
    value.reset();
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
}

// A tiny object model for member access: one class with a few properties.
class TFakeObjects : public TObjectBridge {
public:
  // Every property answers fixed values: the text Hello, the float 2.5, the ordinal from Ordinal
  // (0 when none is set) and the queried object itself. TAG2 leaves PropKind empty, and the test
  // below expects it to be reported as an unsupported type.
  struct TProp : TScriptProperty {
    std::optional<TValueKind> PropKind;
    TValueTypeInfo Info;
    std::function<int64_t()> Ordinal;
    std::optional<TValueKind> Kind() const override { return PropKind; }
    const TValueTypeInfo* TypeInfo() const override { return &Info; }
    AnsiString GetString(TObject*) const override { return "Hello"; }
    double GetFloat(TObject*) const override { return 2.5; }
    int64_t GetOrdinal(TObject*) const override { return Ordinal ? Ordinal() : 0; }
    TObject* GetObject(TObject* o) const override { return o; }
  };
  AnsiString ClassName(TObject*) const override { return "TQRLabel"; }
  // Names match case-insensitively through UpperCase. A new property is built for each lookup, and
  // nullptr is returned for any other name, dotted ones such as Font.Caption included. TOP reads
  // the Top field through the captured this at call time. ALIGNMENT's ordinal 1 selects
  // taRightJustify from its two names.
  std::shared_ptr<const TScriptProperty> FindProperty(TObject*, const AnsiString& name) const override {
    auto p = std::make_shared<TProp>();
    const AnsiString n = UpperCase(name);
    if (n == "CAPTION") p->PropKind = vkString, p->Info.Name = "String";
    else if (n == "TOP") p->PropKind = vkInteger, p->Info.Name = "Integer", p->Ordinal = [this] { return Top; };
    else if (n == "ALIGNMENT") p->PropKind = vkEnumerated, p->Info = {"TAlignment", {"taLeftJustify", "taRightJustify"}}, p->Ordinal = [] { return 1; };
    else if (n == "VISIBLE") p->PropKind = vkBoolean, p->Info.Name = "Boolean", p->Ordinal = [] { return 1; };
    else if (n == "FONT") p->PropKind = vkObject, p->Info.Name = "TFont";
    else if (n == "TAG2") p->Info.Name = "TMethod";
    else return nullptr;
    return p;
  }
  // Read live by the TOP property, so a change made after parsing shows in nodes built earlier.
  int64_t Top = 10;
};

// The resolver ignores the name and returns an object value for the context pointer, so (o) is
// that object. A dot after a parenthesised object value then reads a property through the bridge
// installed by SetObjectBridge.
TEST_F(NodesTest, MemberAccessAfterObjectValues) {
  auto objects = std::make_shared<TFakeObjects>();
  // The bridge is installed globally, so it is removed again at the end of the test.
  SetObjectBridge(objects);
  static int storage;
  // The pointer serves only as a distinct address; none of the fake bridge's methods dereference
  // it.
  TObject* label = reinterpret_cast<TObject*>(&storage);
  TIdentifierResolver resolver = [](void* context, const AnsiString&, TParameterListPtr&) -> IValuePtr {
    // OBJECT(...) of a value of kind object: a cast that keeps the reference.
    struct TObjectValue : TExpression {
      TObject* O;
      explicit TObjectValue(TObject* o) : O(o) {}
      TObject* ReadObject() override { return O; }
      TValueKind ValueKind() override { return vkObject; }
      const char* ClassName() const override { return "TObjectValue"; }
    };
    return std::make_shared<TObjectValue>(static_cast<TObject*>(context));
  };
  auto parse = [&](const char* text) {
    const char* cursor = text;
    return ParseExpression(cursor, resolver, label);
  };
  EXPECT_EQ(parse("(o).Caption + '!'")->ReadString(), "Hello!");
  // Blanks are allowed between the dot and the property name.
  IValuePtr top = parse("(o). top");
  EXPECT_EQ(top->ReadInteger(), 10);
  objects->Top = 20;
  // The same node gives 20 after Top changed, because the property is fetched on each read and not
  // at parse time.
  EXPECT_EQ(top->ReadString(), "20") << "read live";
  EXPECT_EQ(parse("(o).Alignment")->ReadString(), "taRightJustify");
  EXPECT_EQ(parse("(o).Alignment")->ValueTypeName(), "TAlignment");
  EXPECT_EQ(parse("(o).Visible AND TRUE")->ReadString(), "TRUE");
  EXPECT_EQ(parse("(o).Font")->ValueTypeName(), "TFont");
  // An object value read as String gives its class name from the bridge.
  EXPECT_EQ(parse("(o)")->ReadString(), "TQRLabel");

  // errorOf only parses, so every message below is raised while the member access is being built,
  // not when it is read.
  auto errorOf = [&](const char* text) {
    try {
      parse(text);
    } catch (const EExpression& e) {
      return std::string(e.Message);
    }
    return std::string("<no error>");
  };
  EXPECT_EQ(errorOf("(o).Font.Caption"), "Font.Caption is not published property of TQRLabel")
      << "the dotted remainder is one name";
  EXPECT_EQ(errorOf("(o).Nothing"), "Nothing is not published property of TQRLabel");
  // A number after the dot is not taken as a property name at all.
  EXPECT_EQ(errorOf("(o).1"), "Invalid property of object TQRLabel");
  EXPECT_EQ(errorOf("(o).Tag2"), "Property Tag2 unsupported type");
  SetObjectBridge(nullptr);
}

// The script writes and reads floats with '.', but the user's decimal separator
// (',' here) must stay as it is for everyone else, also while a script
// conversion is under way and after one fails.
TEST_F(NodesTest, FloatConversionsLeaveTheUsersSeparatorAlone) {
  // Needs the user's separator to be ','. Script conversions use '.', so with '.' as the user's
  // separator a temporary swap could not be seen.
  ASSERT_EQ(FormatSettings().DecimalSeparator, ',');
  std::atomic<bool> started{false}, done{false};
  std::atomic<long> reads{0}, changed{0};
  // The watcher re-reads the separator in a tight loop and counts every moment it is not ','. Any
  // temporary change made inside ScriptTryStrToFloat or ScriptFloatToStr would therefore be
  // counted.
  std::thread watcher([&] {
    // volatile forces a real load on every pass instead of one value cached for the whole loop.
    const volatile char& separator = FormatSettings().DecimalSeparator;
    started = true;
    while (!done) {
      if (separator != ',') ++changed;
      ++reads;
    }
  });
  while (!started) std::this_thread::yield();
  // Until the watcher has looked often enough, bounded in case it is never scheduled.
  for (long i = 0; i < 5'000'000 && changed == 0 && reads < 2'000'000; ++i) {
    double value = 0;
    ASSERT_TRUE(ScriptTryStrToFloat("1.5", value));
    ASSERT_EQ(ScriptFloatToStr(value), "1.5");
  }
  done = true;
  // Joined before checking, so changed and reads are final when compared.
  watcher.join();
  EXPECT_EQ(changed.load(), 0) << "the separator changed during " << reads.load() << " looks";
  // Script arithmetic still prints with '.', whatever the user's separator is.
  EXPECT_EQ(Eval("1.25 * 2"), "2.5");
  // A failed conversion throws EConvertError and must still leave the user's separator as it was.
  EXPECT_THROW(ScriptStrToFloat("1.5x"), EConvertError);
  EXPECT_EQ(FormatSettings().DecimalSeparator, ',');
}

}  // namespace
