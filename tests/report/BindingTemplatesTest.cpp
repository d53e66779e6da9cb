// Template expansion of label and memo texts, the skeleton of a new event
// procedure and the LetStart block, on texts alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "RunBinding.h"
#include "RunDriver.h"
#include "ScriptSession.h"
#include "prExpr.h"

namespace {

class TemplatesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Cleared before and after each test, so variables set by one test never reach another.
    GlobalExprVar().Clear();
    // Script errors are not asked about, and no stop is pending when a test begins.
    ScriptSession().InteractiveErrors = false;
    ScriptSession().StopRequested = false;
  }
  void TearDown() override { GlobalExprVar().Clear(); }
};

struct TTemplateCase {
  const char* Name;
  std::string Text;
  std::string Expected;
};

TEST_F(TemplatesTest, Expansion) {
  GlobalExprVar().SetVariable("CITY", "Paris", vkString);
  // Failing or empty expressions give one space; a "{{" with no later "}}", or a "}}" before any
  // "{{", has its first brace turned into '?', e.g. "a }} b {{ c" gives "a ?} b ?{ c"; a trailing
  // semicolon in the expression is dropped.
  const std::vector<TTemplateCase> cases = {
      {"blank template", "{{ }}", " "},
      {"empty template", "{{}}", " "},
      {"value before text", "{{ 1+1 }}x", "2x"},
      {"trailing semicolon dropped", "<{{ CITY; }}>", "<Paris>"},
      {"several templates", "{{CITY}}-{{ 2*3 }}-{{CITY}}", "Paris-6-Paris"},
      {"unknown identifier gives a blank", "a{{ NOSUCH }}b", "a b"},
      {"syntax error gives a blank", "a{{ 1 + }}b", "a b"},
      {"open without close", "a {{ b", "a ?{ b"},
      {"close before open, then open without close", "a }} b {{ c", "a ?} b ?{ c"},
      {"close before a later template", "}} {{ 1 }}", "?} 1"},
      {"no template", "plain text", "plain text"},
      {"text without a value keeps the rest", "{{ CITY }}", "Paris"},
  };
  for (const TTemplateCase& c : cases) EXPECT_EQ(ExpandTemplates(c.Text), c.Expected) << c.Name;
}

TEST_F(TemplatesTest, ValueHoldingATemplateIsExpandedInTurn) {
  GlobalExprVar().SetVariable("INNER", "{{ 40+2 }}", vkString);
  // INNER yields "{{ 40+2 }}", which is expanded in turn to 42.
  EXPECT_EQ(ExpandTemplates("[{{ INNER }}]"), "[42]");
}

TEST_F(TemplatesTest, SelfReproducingTemplateStops) {
  // Each replacement brings the template back (twice in the second case).
  GlobalExprVar().SetVariable("T", "{{ T }}", vkString);
  GlobalExprVar().SetVariable("U", "x{{ U }}{{ U }}", vkString);
  const AnsiString once = ExpandTemplates("a{{ T }}b");
  // Once the replacement limit is reached, the text stays as the last step left it, here the same
  // as the input.
  EXPECT_EQ(once, "a{{ T }}b");
  const AnsiString grown = ExpandTemplates("{{ U }}");
  // Each replacement of U adds one x, so the count of x equals the number of replacements made,
  // MaxTemplateReplacements.
  EXPECT_EQ(std::count(grown.begin(), grown.end(), 'x'), MaxTemplateReplacements);
}

TEST_F(TemplatesTest, ErrorsDuringAProgramAreStillABlank) {
  // While a program runs the script asks about errors; the answer leaves no value.
  ScriptSession().InteractiveErrors = true;
  auto answersNo = std::make_unique<TRecordingDialogHandler>();
  // The handler answers No to the error question, and the template still becomes one space.
  answersNo->DefaultAnswer = mrNo;
  {
    // The scope installs the handler only until the closing brace.
    TDialogHandlerScope dialogs(std::move(answersNo));
    EXPECT_EQ(ExpandTemplates("a{{ NOSUCH }}b"), "a b");
  }
  // Reset here too, though SetUp also resets it for each test.
  ScriptSession().InteractiveErrors = false;
}

TEST(EventProcedureSkeletonTest, TextAndCaret) {
  struct TCase {
    const char* Name;
    std::string Program, Procedure, Appended;
  };
  const std::vector<TCase> cases = {
      {"band event", "Procedure Main;\r\nbegin\r\nend;", "QRBand4_BeforePrint",
       "\r\n\r\nProcedure QRBand4_BeforePrint;\r\nbegin\r\n\r\nend;"},
      {"label print event sets the caption", "X", "qrLabel3_OnPrint",
       "\r\n\r\nProcedure qrLabel3_OnPrint;\r\nbegin\r\n  qrLabel3.Caption:='';\r\nend;"},
      {"empty program", "", "Q1_AfterScroll", "\r\nProcedure Q1_AfterScroll;\r\nbegin\r\n\r\nend;"},
  };
  for (const TCase& c : cases) {
    const TEventProcedureSkeleton skeleton = EventProcedureSkeleton(c.Program, c.Procedure);
    // After a non-empty program two line breaks are appended, after an empty one only one; a label
    // OnPrint procedure gets a line that sets its caption to ''.
    EXPECT_EQ(skeleton.Appended, c.Appended) << c.Name;
    const std::string whole = c.Program + skeleton.Appended;
    // The caret is always 7 characters before the end; in the label case these are ";\r\nend;",
    // which puts the caret right behind the two quotes.
    EXPECT_EQ(skeleton.Caret, int(whole.size()) - 7) << c.Name;
  }
  // The caret of a label event stands right behind the empty caption text.
  const std::string program = "Procedure Main;";
  const TEventProcedureSkeleton label = EventProcedureSkeleton(program, "L1_OnPrint");
  // The 14 characters before the caret are exactly "L1.Caption:=''".
  EXPECT_EQ((program + label.Appended).substr(0, label.Caret).substr(label.Caret - 14), "L1.Caption:=''");
}

TEST(LetStartBlockTest, RemovingTheBlockGivesTheTextBack) {
  const std::vector<std::string> programs = {"", "Procedure Main;\r\nbegin\r\nend;",
                                             "Procedure Main;\r\nbegin\r\nend;\r\n", "x\r\n\r\n"};
  for (const std::string& program : programs) {
    // Tried on an empty program, programs with and without a final line break, and one ending in
    // two line breaks.
    const AnsiString appended = AppendLetStartBlock(program, "Procedure LetStart;\r\nbegin\r\nX:=1;\r\nend;");
    // The block starts with its marker on its own line after a line break, and the text ends with
    // the 22-character end marker.
    EXPECT_NE(appended.find("\r\n//++/Begin LetStart temp\r\n"), AnsiString::npos);
    EXPECT_EQ(appended.substr(appended.size() - 22), "//--/End LetStart temp");
    // Removing the block gives back the exact text, trailing line breaks included.
    EXPECT_EQ(RemoveLetStartBlock(appended), program) << program;
  }
  // Only a whole line equal to the marker starts the block.
  const std::string quoted = "S:='//++/Begin LetStart temp';";
  // The marker inside a quoted string is not a whole line, so nothing is removed.
  EXPECT_EQ(RemoveLetStartBlock(quoted), quoted);
}

}  // namespace
