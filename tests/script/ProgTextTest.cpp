// The procedure table, the statement reader with its forms, and the syntax check.
#include "ProgTestSupport.h"

namespace {

// Fixture for reading single statements; each helper goes through Load, so every read starts on a
// freshly scanned program object with no earlier error.
class ProgTextTest : public ProgTest {
protected:
  // Reads the first statement of text; errors are raised.
  void ReadFirst(const std::string& text) {
    // Load must come first because it binds the program to the editor; BeginReading(0) then starts
    // the reader at the top of the text, and ReadStatement reads exactly one statement.
    Load(text);
    Prog()->BeginReading(0);
    Prog()->ReadStatement();
  }
  // Parts are numbered from 1 to PartCount, so a statement with no parts yields an empty vector.
  std::vector<std::string> Parts() const {
    std::vector<std::string> parts;
    for (int i = 1; i <= Prog()->PartCount(); ++i) parts.push_back(Prog()->Part(i));
    return parts;
  }
  // Only EExpression is caught, so any other exception still fails the test; "<no error>" marks a
  // read that succeeded.
  std::string ErrorReading(const std::string& text) {
    try {
      ReadFirst(text);
    } catch (const EExpression& e) {
      return e.Message;
    }
    return "<no error>";
  }
};

TEST_F(ProgTextTest, StatementForms) {
  struct TCase {
    const char* Text;
    const char* Form;
    int Number;
    std::vector<std::string> Parts;
  };
  // A spaced minus splits the expression, as in "X:=A - B;", which gives form "x - y" with two
  // parts and is not recognised as an assignment; unspaced operators stay in one part.
  const TCase cases[] = {
      {"X:=A+1;", "x", skAssign, {"X@@:=@@A+1"}},
      {"X:= 1 + 2;", "x", skAssign, {"X@@:=@@1+2"}},
      {"IF (X>1)AND(Y<2) THEN", "IF y THEN", skIf, {"(X>1)AND(Y<2)"}},
      {"if A AND B then", "IF y THEN", skIf, {"AANDB"}},
      {"FOR I:=1 TO N DO", "FOR x TO y DO", skForTo, {"I@@:=@@1", "N"}},
      {"for i:=10 downto 1 do", "FOR x DOWNTO y DO", skForDownto, {"I@@:=@@10", "1"}},
      {"WHILE (I<3) DO X:=1;", "WHILE y DO", skWhile, {"(I<3)"}},
      {"A,B TINTEGER;", "y TINTEGER", skIntegers, {"A,B"}},
      {"S TSTRING;", "y TSTRING", skStrings, {"S"}},
      {"PROC PRINTHEAD;", "PROC y", skProc, {"PRINTHEAD"}},
      {"Q1.NEXT;", "m", skCall, {"Q1.NEXT"}},
      {"ShowMessage('a; B''c');", "m", skCall, {"SHOWMESSAGE('a; B''c')"}},
      {"X:=A - B;", "x - y", skUnknown, {"X@@:=@@A", "B"}},
      {"X:=1 ELSE", "x ELSE", skUnknown, {"X@@:=@@1"}},
      {"END ELSE BEGIN", "END ELSE", skEndElse, {}},
      {"begin end;", "BEGIN", skBegin, {}},
      {"DONE:=1;", "DO", skUnknown, {}},
      {"Procedure Show;", "PROCEDURE y", skProcedure, {"SHOW"}},
      {"  // only a comment\r\n;", "", skEmpty, {}},
      {"{ a; b }EXIT;", "EXIT", skExit, {}},
      {"X:=A//note\r\n+1;", "x", skAssign, {"X@@:=@@A+1"}},
      {"", "", skEmpty, {}},
  };
  // Each case reloads its own text, so no case depends on the one before.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    ReadFirst(c.Text);
    EXPECT_EQ(Prog()->StatementForm(), c.Form);
    EXPECT_EQ(Prog()->FormNumber(), c.Number);
    EXPECT_EQ(Parts(), c.Parts);
  }
}

TEST_F(ProgTextTest, ReaderAndReductionErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {"X := 1;", "Identificator name error"},
      {"FOR I := 1 TO 2 DO", "Identificator name error"},
      {"X(1):=1;", "Identificator name error"},
      {":=1;", "? := ..., identificator name not found"},
      {"1X:=1;", "Identificator name (first character) error"},
      {"X:=;", "Missing value // x:=? "},
      {"X:=END;", "Missing value, x:=\"RESERVED WORD\""},
      {"S:='abc\r\ndef';", "Error end of string"},
      {"1+2;", "Expression expected"},
      {"X:=1+1+1+1+1+1+1+1+1+1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1;",
       "Statement too long: more than 31 tokens"},
      {"X:=1 - 2 - 3 - 4 - 5 - 6 - 7 - 8 - 9 - 10 - 11;", "Statement too long: more than 10 expression parts"},
  };
  // Messages may carry a "\r"-separated suffix, so only the text before the first carriage return
  // is compared, while the session's last error must hold the full message, which shows reader
  // errors are recorded as well as raised.
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    const std::string error = ErrorReading(text);
    EXPECT_EQ(error.substr(0, error.find('\r')), message);
    EXPECT_EQ(ScriptSession().LastScriptError.Text, error);
  }
  // Ten parts and thirty-one tokens still fit.
  EXPECT_EQ(ErrorReading("X:=1 - 2 - 3 - 4 - 5 - 6 - 7 - 8 - 9 - 10;"), "<no error>");
  // Ten is the most parts a statement may have; one more dash part in the table above is refused.
  EXPECT_EQ(Prog()->PartCount(), 10);
  EXPECT_EQ(ErrorReading("X:=1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1;"), "<no error>");
}

// CurrentLine is the zero-based row where reading of the statement began, including the whitespace
// or comment before it; D:=4 therefore reports row 3, where the braced comment starts, although D
// itself sits on row 4.
TEST_F(ProgTextTest, LinesFollowCarriageReturns) {
  Load("A:=1;\r\nB:=2;\r\n\r\n  C:=3; {x\r\ny} D:=4;");
  TProg& prog = *Prog();
  prog.BeginReading(0);
  std::vector<int> lines;
  for (int i = 0; i < 4; ++i) {
    prog.ReadStatement();
    lines.push_back(prog.CurrentLine());
  }
  EXPECT_EQ(lines, (std::vector<int>{0, 0, 2, 3}));
  // Reading also leaves the editor's caret on that row.
  EXPECT_EQ(FEditor.CaretRow(), 3);
}

// A header inside a // comment is still entered in the table, while one inside a quoted string is
// not.
TEST_F(ProgTextTest, ProcedureTable) {
  Load("Procedure Main; begin end;\r\n"
       "// Procedure Commented;\r\n"
       "Procedure Other;\r\nbegin\r\n  S:='Procedure Quoted;';\r\nend;\r\n"
       "Procedure Q1_AfterScroll;\r\n");
  EXPECT_EQ(ProcedureCount(), 4);
  EXPECT_EQ(ProcedureNames(), "MAIN\r\nCOMMENTED\r\nOTHER\r\nQ1_AFTERSCROLL");
  // The index is the offset just past the header's semicolon: "Procedure Main;" is 15 characters
  // long, so MAIN maps to 15; the lookup trims and upper-cases the name, so " main " finds the
  // same entry.
  EXPECT_EQ(ProcedureIndex("MAIN"), 15);
  EXPECT_EQ(ProcedureIndex(" main "), 15);
  EXPECT_EQ(ProcedureIndex("QUOTED"), -1);
  // The last header ends just before the final "\r\n", hence size minus 2.
  EXPECT_EQ(ProcedureIndex("q1_afterscroll"), static_cast<int>(FEditor.Text().size()) - 2);
  EXPECT_TRUE(Shown().empty());
  try {
    // An unknown name is raised rather than returned, with line -1, while ProcedureIndex returns
    // -1 for it.
    ProcedurePosition("NONE");
    ADD_FAILURE() << "no error";
  } catch (const EExpression& e) {
    EXPECT_EQ(e.Message, "Procedure \"NONE\" not found\rError at line: -1");
  }
}

// Names are compared case-insensitively, so "A" and "a" clash; names with parentheses or a leading
// digit are refused, and ProgInit both raises each error and records it in the session.
TEST_F(ProgTextTest, ScanErrorsAreRaisedDuringProgInit) {
  const std::pair<const char*, const char*> cases[] = {
      {"Procedure A;\nbegin end;\nProcedure a;\nbegin end;", "Procedure \"A\" redeclared\rError at line: -1"},
      {"Procedure Show(x);\nbegin end;", "Procedure name \"SHOW(X)\" - error characters\rError at line: -1"},
      {"Procedure 1A;\nbegin end;", "Procedure name \"1A\" - error primary char\rError at line: -1"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      Load(text);
      ADD_FAILURE() << "no error";
    } catch (const EExpression& e) {
      EXPECT_EQ(e.Message, message);
    }
    EXPECT_EQ(ScriptSession().LastScriptError.Text, message);
  }
}

TEST_F(ProgTextTest, SyntaxCheck) {
  struct TCase {
    const char* Name;
    const char* Text;
    const char* Error;  // nullptr: the check passes
  };
  const TCase cases[] = {
      {"a valid program", "Procedure Main;\nbegin\n IF (1=1) THEN BEGIN\n  X:=1;\n END ELSE X:=2;\nend;\n"
                          "Procedure B;\nbegin\nend;\n", nullptr},
      {"the statement after a header is no BEGIN", "Procedure Main;\nX:=1;\nbegin\nend;",
       "BEGIN not found - PROCEDURE BEGIN\rError at line: 0"},
      {"assignment before ELSE", "Procedure Main;\nbegin\n\n IF (1=1) THEN X:=1 ELSE X:=2;\nend;",
       "Expression expected\rError at line: 2"},
      {"a reserved minus", "Procedure Main;\nbegin\n X:=A - B;\nend;", "Expression expected\rError at line: 1"},
      {"open parenthesis", "Procedure Main;\nbegin\n X:=(1+2;\nend;", "\")\" expected but \";\" found\rError at line: 1"},
      {"closing parenthesis", "Procedure Main;\nbegin\n X:=1+2);\nend;",
       "\"(\" expected but \";\" found\rError at line: 1"},
      {"parentheses in strings do not count", "Procedure Main;\nbegin\n S:=')(';\nend;", nullptr},
      {"missing END", "Procedure Main;\nbegin\n X:=1;\n", "Statement expected (BEGIN END) error\rError at line: 2"},
      {"END too many", "Procedure Main;\nbegin\n X:=1;\nend;\nend;", "BEGIN not found\rError at line: 3"},
      {"header inside a block", "Procedure Main;\nbegin\nProcedure A;\nbegin end;\nend;",
       "Statement expected (BEGIN END) but \"PROCEDURE\" found\rError at line: 1"},
      {"header without a body", "Procedure Main;\nbegin\nend;\nProcedure B;\n", "Procedure body ? \rError at line: 3"},
      {"no MAIN", "Procedure A;\nbegin\nend;", "Procedure \"MAIN\" not found\rError at line: 0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Text);
    EXPECT_EQ(CheckProcedure("MAIN"), c.Error == nullptr);
    EXPECT_EQ(ScriptSession().LastScriptError.Text, c.Error ? c.Error : "");
    EXPECT_FALSE(ScriptSession().InteractiveErrors);
    EXPECT_TRUE(Shown().empty());
  }
}

// The recorded position is the offset just past "(1;", where the missing ")" is detected, and the
// line is 1 because reading of that statement began on the "begin" row.
TEST_F(ProgTextTest, CheckErrorRecordsLineAndPosition) {
  Load("Procedure Main;\r\nbegin\r\n  X:=(1;\r\nend;");
  EXPECT_FALSE(CheckProcedure("MAIN"));
  EXPECT_EQ(ScriptSession().LastScriptError.Line, 1);
  EXPECT_EQ(ScriptSession().LastScriptError.Position, static_cast<int>(FEditor.Text().find("(1;") + 3));
  // A new program object forgets the error.
  Load("Procedure Main;\r\nbegin\r\nend;");
  EXPECT_EQ(ScriptSession().LastScriptError.Text, "");
  EXPECT_EQ(ScriptSession().LastScriptError.Line, -1);
}

}  // namespace
