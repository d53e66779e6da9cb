// Grammar, precedence, literals and the statement rules of ParseScriptText.
#include "ScriptTestSupport.h"

namespace {

struct TValueCase {
  const char* Text;
  const char* Value;
  const char* Kind;
};

class ParserTest : public ScriptTest {};

// Precedence runs ^ above * above +, and each is left-associative: 2 ^ 3 ^ 2 is 64. In 1 + 2 * 3 ^
// 2, 3 ^ 2 is Float 9, then 2 * 9 is 18, then 1 + 18 is 19, all Float. NOT binds tighter than =,
// so NOT 1 = 2 compares -2 with 2. A point or exponent makes a Float, and $ gives a 32-bit hex
// Integer ($FFFFFFFF is -1).
TEST_F(ParserTest, GrammarPrecedenceAndLiterals) {
  // Keywords match in any letter case and also by a two-letter prefix: AN is AND, MO is MOD, SH
  // acts as SHL (1 SH 4 = 16) and NO is NOT. Empty or blank text gives an empty String.
  const TValueCase cases[] = {
      {"1 + 2 * 3 ^ 2", "19", "Float"},
      {"(1 + 2) * 3", "9", "Integer"},
      {"10 - 4 - 3", "3", "Integer"},              // left-associative
      {"2 ^ 3 ^ 2", "64", "Float"},                // (2 ^ 3) ^ 2
      {"1 = 1 = TRUE", "TRUE", "Boolean"},         // (1 = 1) = TRUE
      {"NOT 1 = 2", "FALSE", "Boolean"},           // (NOT 1) = 2
      {"-3 * 2", "-6", "Integer"},
      {"- - 3", "3", "Integer"},
      {"1 < 2 = TRUE", "TRUE", "Boolean"},
      {"7 / 2", "3.5", "Float"},
      {"2 ^ 3", "8", "Float"},
      {"1E5", "100000", "Float"},
      {"1e-5", "1E-5", "Float"},
      {"1.", "1", "Float"},
      {"0.1 + 0.2", "0.3", "Float"},               // 15 significant digits
      {"$ff", "255", "Integer"},
      {"$FFFFFFFF", "-1", "Integer"},
      {"'It''s'", "It's", "String"},
      {"'It`s'", "It's", "String"},                // backquote is an apostrophe
      {"upper('a') + UPPER('a')", "AA", "String"},
      {"true", "TRUE", "Boolean"},
      {"  1   +\t2  ", "3", "Integer"},
      {"3 AN 1", "1", "Integer"},                  // two-letter prefix of AND
      {"6 MO 4", "2", "Integer"},
      {"1 SH 4", "16", "Integer"},
      {"NO TRUE", "FALSE", "Boolean"},
      {"", "", "String"},
      {"   ", "", "String"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      // Eval and KindOf each parse the text afresh, and an Exception from either is recorded so
      // the remaining cases still run.
      EXPECT_EQ(Eval(c.Text), c.Value);
      EXPECT_EQ(KindOf(c.Text), c.Kind);
    } catch (const Exception& e) {
      ADD_FAILURE() << "raised " << e.Message;
    }
  }
}

// Messages are compared character for character, including the leading space of " ) expected". An
// exponent may carry '-' but not '+'. A decimal literal above the Integer range is refused rather
// than made Float. A literal longer than 28 characters is a bad numeric format. Nine hex digits
// fail as an invalid character.
TEST_F(ParserTest, ErrorMessagesAreExact) {
  // A and B must exist as Integer variables, so that the cases using them fail on what follows A
  // instead of on an unknown identifier.
  GlobalExprVar().SetVariable("A", "1", vkInteger);
  GlobalExprVar().SetVariable("B", "2", vkInteger);
  const std::pair<const char*, const char*> cases[] = {
      {"* 2", "opMult not allowed here"},
      {"1 + DIV 2", "opDiv not allowed here"},
      {"(1 + 2", " ) expected"},
      {"UPPER('a'", "Incorrectly formed parameters"},
      {"UPPER()", "Unexpected end of factor"},
      {"1 +", "Unexpected end of factor"},
      {"1 + ?", "Syntax error"},
      {".5", "Syntax error"},
      {"NOSUCH + 1", "Unknown Identifier NOSUCH"},
      {"UPPER(1, 2)", "Invalid parameters to UPPER"},
      {"1E+5", "Bad numeric format"},
      {"1.2.3", "Bad numeric format"},
      {"1E5E2", "Bad numeric format"},
      {"1E5.2", "Bad numeric format"},
      {"1E", "Bad numeric format"},
      {"12345678901234567890123456789", "Bad numeric format"},  // 29 characters
      {"2147483648", "'2147483648' is not a valid integer value"},
      {"'abc", "Unterminated string"},
      {"$", "Invalid char in hex number"},
      {"$123456789", "Invalid char in hex number"},
      {"1 + 1 )", ") not appropriate"},
      {"A ANDX B", "A not appropriate"},
      {"1 2", "2 not appropriate"},
      {"A NOT B", "N not appropriate"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(ErrorOf(text), message) << text;
}

// A string literal may hold 63001 characters and one more is refused. Hex digits have a separate
// length limit with their own message. A 28-character Float literal is still accepted.
TEST_F(ParserTest, LiteralLengthLimits) {
  const std::string longest(63001, 'x');  // the test is made before adding
  EXPECT_EQ(Eval("'" + longest + "'").size(), 63001u);
  EXPECT_EQ(ErrorOf("'" + longest + "x'"), "String too long");
  EXPECT_EQ(ErrorOf("$" + std::string(63002, '0')), "Hex string too long");
  EXPECT_EQ(KindOf("1234567890123456789012345.67"), "Float") << "28 characters fit";
}

// ParseExpression skips blanks after the last token and leaves the cursor on the first character
// that cannot continue the expression. A null resolver and context are enough when no identifier
// occurs.
TEST_F(ParserTest, ParseExpressionLeavesCursorAfterExpression) {
  const char* text = "1 + 2 ; rest";
  const char* cursor = text;
  IValuePtr value = ParseExpression(cursor, nullptr, nullptr);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->ReadInteger(), 3);
  EXPECT_STREQ(cursor, "; rest");
}

// A dotted name reaches the resolver as one upper-cased identifier together with its parsed
// parameter list. The resolver's value then takes part in the expression: 42 + 1 = 43. The
// resolver counts 0 when no parameter list is passed.
TEST_F(ParserTest, ResolverGetsUpperCasedIdentifierAndParameters) {
  struct TSeen {
    std::string Name;
    int Count = -1;
  } seen;
  TIdentifierResolver resolver = [](void* context, const AnsiString& name, TParameterListPtr& params) -> IValuePtr {
    auto* s = static_cast<TSeen*>(context);
    s->Name = name;
    s->Count = params ? params->Count() : 0;
    return std::make_shared<TIntegerLiteral>(42);
  };
  const char* cursor = "q1.Field(1, 'a') + 1";
  IValuePtr value = ParseExpression(cursor, resolver, &seen);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->ReadInteger(), 43);
  EXPECT_EQ(seen.Name, "Q1.FIELD");
  EXPECT_EQ(seen.Count, 2);
}

// A built-in name takes priority over a variable of the same name, so LF gives CR LF and not the
// variable's text.
TEST_F(ParserTest, BuiltInNamesShadowVariables) {
  GlobalExprVar().SetVariable("LF", "variable", vkString);
  EXPECT_EQ(Eval("LF"), "\r\n");
}

// General functions are numbered 0 to 81, and name and number must map to each other in both
// directions. Four parameters are passed so that parsing reaches each function's own parameter
// check, which must refuse them with a message naming the function. An unknown name gives -1.
TEST_F(ParserTest, EveryGeneralFunctionNameIsKnown) {
  ASSERT_EQ(GeneralFunctionCount(), 82);
  for (int i = 0; i < GeneralFunctionCount(); ++i) {
    const std::string name = GeneralFunctionName(i);
    ASSERT_FALSE(name.empty()) << i;
    EXPECT_EQ(GeneralFunctionNumber(name), i);
    // Parsing only: a name with its parameters missing is rejected by the function itself.
    const std::string text = name + "(1, 2, 3, 4)";
    const char* cursor = text.c_str();
    try {
      ParseExpression(cursor, nullptr, nullptr);
      ADD_FAILURE() << name << " accepted four parameters";
    } catch (const EExpression& e) {
      EXPECT_EQ(e.Message, "Invalid parameters to " + name);
    }
  }
  EXPECT_EQ(GeneralFunctionNumber("NOSUCH"), -1);
}

// The numbers and kinds that programs see: a kind decides how a result prints
// (TRUE, 7, text) and which reads fail.
TEST_F(ParserTest, GeneralFunctionsKeepTheirNumbersAndKinds) {
  const char* const S = "String";
  const char* const I = "Integer";
  const char* const F = "Float";
  const char* const B = "Boolean";
  // Listed in number order: each row's position is the number checked below, so a row moved or
  // inserted anywhere but the end shifts every later number.
  const std::pair<const char*, const char*> expected[] = {
      {"LF", S}, {"UPPER", S}, {"LOWER", S}, {"COPY", S}, {"POS", I}, {"LENGTH", I}, {"PROP", S},
      {"PROPEXIST", B}, {"COMPEXIST", B}, {"CLASSNAME", S}, {"CHAR", S}, {"ASCII", I}, {"NUM", S},
      {"TRIM", S}, {"TRIMLEFT", S}, {"TRIMRIGHT", S}, {"DELETE", S}, {"INSERT", S}, {"REPLACE", S},
      {"REPLACESENSITIVE", S}, {"ABCOPY", S}, {"LASTPOS", I}, {"NEXTPOS", I}, {"DELSPACES", S},
      {"FILEEXISTS", B}, {"YEAR", I}, {"MONTH", I}, {"DAY", I}, {"DATESEPAR", I}, {"DECIMALSEPAR", I},
      {"REVERSE", S}, {"DATE", S}, {"TIME", S}, {"VAREXIST", B}, {"MODIFY", B}, {"VARFREE", B},
      {"EVAL", S}, {"TEXTEVAL", S}, {"VARADD", B}, {"SHOWMESSAGE", B}, {"ADDTOC", B}, {"CLEARC", B},
      {"SETC", B}, {"COUNTC", I}, {"CURRENTDIR", S}, {"ERROR", B}, {"CREATE_SIMPLE_REPORT", B},
      {"CREATE_MASTERDETAIL_REPORT", B}, {"CREATE", S}, {"INIT", B}, {"STRTODATE", I}, {"STRTOTIME", F},
      {"STRTODATETIME", F}, {"DATETOSTR", S}, {"TIMETOSTR", S}, {"DATETIMETOSTR", S}, {"TOLEFT", S},
      {"TORIGHT", S}, {"TOCENTER", S}, {"CREATEFILE", B}, {"OPENFILE", B}, {"FILESIZE", I}, {"EOF", B},
      {"FILEPOS", I}, {"SEEK", B}, {"WRITE", B}, {"WRITELN", B}, {"READLN", S}, {"READ", S},
      {"CLOSEFILE", B}, {"INPUTCLEAR", B}, {"INPUTBEGIN", B}, {"INPUTEND", B}, {"INPUTOK", B},
      {"INPUTFIELD", B}, {"RUN", B}, {"PROCESSMESSAGES", B}, {"HOURGLASS", B}, {"DEFAULT", B},
      {"CLOSEALL", B}, {"TOCLIPBOARD", B}, {"SETMODIFY", B}};
  ASSERT_EQ(std::size(expected), static_cast<size_t>(GeneralFunctionCount()));
  for (int number = 0; number < GeneralFunctionCount(); ++number) {
    const auto& [name, kind] = expected[number];
    EXPECT_EQ(GeneralFunctionNumber(name), number) << name;
    // A TStringExpression built with only a number and a null parameter list already reports its
    // kind, so the kind is fixed per function number.
    EXPECT_STREQ(ValueKindName(TStringExpression(number, nullptr).ValueKind()), kind) << name;
  }
}

// name := expr becomes a call that stores only when read. The statement's result is Boolean TRUE.
// The lower-case x finds variable X. @@:=@@ acts as the same operator, and an empty right side
// stores empty text. An unknown variable raises an error, and text left after the value is refused
// as in plain expressions.
TEST_F(ParserTest, AssignmentBecomesModify) {
  GlobalExprVar().SetVariable("X", "0", vkInteger);
  GlobalExprVar().SetVariable("S", "", vkString);
  IValuePtr value = ParseScriptText("x := 1 + 1");
  EXPECT_EQ(GlobalExprVar().VariableText("X"), "0") << "nothing is stored while parsing";
  EXPECT_EQ(value->ValueKind(), vkBoolean);
  EXPECT_TRUE(value->ReadBoolean());
  EXPECT_EQ(GlobalExprVar().VariableText("X"), "2");

  EXPECT_EQ(Eval("X @@:=@@ X * 10"), "TRUE");
  EXPECT_EQ(Eval("X"), "20");
  EXPECT_EQ(Eval("S :="), "TRUE");
  EXPECT_EQ(Eval("S"), "");
  EXPECT_EQ(ErrorOf("Y := 1"), "Unknown Y variable");
  EXPECT_EQ(ErrorOf("X := 1 1"), "1 not appropriate");
}

// A quoted right side is stored with its quoting undone: doubled apostrophes collapse and
// backquotes become apostrophes, also when a comma lies between quotes.
TEST_F(ParserTest, AssignedTextsKeepTheirApostrophes) {
  GlobalExprVar().SetVariable("S", "", vkString);
  EXPECT_EQ(Eval("S := 'It''s'"), "TRUE");
  EXPECT_EQ(Eval("S"), "It's");
  EXPECT_EQ(Eval("S := 'a'',''b'"), "TRUE");
  EXPECT_EQ(Eval("S"), "a','b");
  EXPECT_EQ(Eval("S := 'It`s'"), "TRUE");
  EXPECT_EQ(Eval("S"), "It's");
}

TEST_F(ParserTest, SetcAndAddtocKeepTheirAssignments) {
  // Without := SETC is not even parsed; ADDTOC with := is refused.
  EXPECT_EQ(Eval("SETC(nonsense"), "FALSE");
  EXPECT_EQ(Eval("ADDTOC('*.Top > 1') := 5"), "FALSE");
  // With := the assignment stays inside SETC's string, which runs (FALSE: no list).
  EXPECT_EQ(ErrorOf("SETC('*.Top := 10')"), "<no error>");
  EXPECT_EQ(Eval("SETC('*.Top := 10')"), "FALSE");
}

// One depth limit covers parentheses, unary minus chains and long left-associative sums alike:
// 5000 levels are refused while a 500-term sum still gives 501. EVAL re-entering itself through a
// variable reaches the same limit instead of running without end.
TEST_F(ParserTest, NestingThatWouldExhaustTheStackIsRefused) {
  EXPECT_EQ(ErrorOf(std::string(5000, '(') + "1" + std::string(5000, ')')), "Expression nested too deeply");
  EXPECT_EQ(ErrorOf(std::string(5000, '-') + "1"), "Expression nested too deeply");
  std::string sum = "1";
  for (int i = 0; i < 5000; ++i) sum += "+1";
  EXPECT_EQ(ErrorOf(sum), "Expression nested too deeply");
  std::string modest = "1";
  for (int i = 0; i < 500; ++i) modest += "+1";
  EXPECT_EQ(Eval(modest), "501");
  // A variable that evaluates itself.
  GlobalExprVar().SetVariable("S", "EVAL(S)", vkString);
  EXPECT_EQ(ErrorOf("EVAL(S)"), "Expression nested too deeply");
}

// With InteractiveErrors set, a parse error shows the question and ParseScriptText returns null
// instead of throwing. Answers are taken in order: the first answer, false, leaves StopRequested
// clear, and the second, true, sets it.
TEST_F(ParserTest, InteractiveErrorsAskAndAbandonTheExpression) {
  ScriptSession().InteractiveErrors = true;
  TQueuedDialog dialog;
  dialog.Answers = {false, true};
  dialog.Install();

  EXPECT_EQ(ParseScriptText("1 + ?"), nullptr);
  ASSERT_EQ(dialog.Shown.size(), 1u);
  EXPECT_EQ(dialog.Shown[0], "Syntax error\rDo you want to stop program ?");
  EXPECT_FALSE(ScriptSession().StopRequested);

  // A read that fails gives the neutral value after the question.
  IValuePtr value = ParseScriptText("'a' - 1");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->ReadInteger(), 0);
  ASSERT_EQ(dialog.Shown.size(), 2u);
  EXPECT_EQ(dialog.Shown[1], "Operator opMinus incompatible with String\rDo you want to stop program ?");
  EXPECT_TRUE(ScriptSession().StopRequested) << "Yes stops the program";
}

}  // namespace
