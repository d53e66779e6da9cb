// A procedure run that starts while another run executes a statement, as a
// data-set or report event fired by that statement does: the interrupted run
// goes on after the statement.
#include <deque>

#include "ProgTestSupport.h"

namespace {

// Records like the test dialogs; a message "fire:NAME" runs the procedure NAME
// in the middle of the statement that showed it, the way an event fires.
class TFiringDialogHandler : public TRecordingDialogHandler {
public:
  void ShowMessage(const AnsiString& text) override {
    const AnsiString prefix = "fire:";
    if (text.rfind(prefix, 0) == 0) {
      Results.push_back(RunProcedure(text.substr(prefix.size()), false));
      ErrorModeInEvent.push_back(ScriptSession().InteractiveErrors);
      return;
    }
    TRecordingDialogHandler::ShowMessage(text);
  }
  std::vector<bool> Results;           // of each fired run
  std::vector<bool> ErrorModeInEvent;  // ScriptSession().InteractiveErrors as each fired run ended
};

class ProgNestedRunTest : public ProgTest {
protected:
  void SetUp() override {
    ProgTest::SetUp();
    auto handler = std::make_unique<TFiringDialogHandler>();
    FFiring = handler.get();
    FFiring->DefaultAnswer = mrNo;
    FFiringScope = std::make_unique<TDialogHandlerScope>(std::move(handler));
    GlobalExprVar().Clear();
    Ints({"X", "Y", "Z", "I", "N"});
  }
  void TearDown() override {
    ProgFree();
    FFiringScope.reset();
    ProgTest::TearDown();
  }
  std::vector<std::string> Questions() const {
    std::vector<std::string> texts;
    for (const auto& record : FFiring->Records) texts.push_back(record.Text);
    return texts;
  }

  TFiringDialogHandler* FFiring = nullptr;

private:
  std::unique_ptr<TDialogHandlerScope> FFiringScope;
};

TEST_F(ProgNestedRunTest, RunGoesOnAfterTheStatementThatFiredAnEvent) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::vector<std::pair<const char*, const char*>> Variables;
  };
  const std::vector<TCase> cases = {
      {"statements after the event run and see its work",
       "Procedure Main;\nbegin\n X:=1;\n SHOWMESSAGE('fire:Q1_AfterOpen');\n Y:=X+1;\n Z:=3;\nend;\n"
       "Procedure Q1_AfterOpen;\nbegin\n X:=X+10;\nend;\n",
       {{"X", "11"}, {"Y", "12"}, {"Z", "3"}}},
      {"a loop around the event keeps its passes",
       "Procedure Main;\nbegin\n FOR I:=1 TO 3 DO BEGIN\n  SHOWMESSAGE('fire:E');\n  Y:=Y+1;\n END;\n Z:=I;\nend;\n"
       "Procedure E;\nbegin\n X:=X+1;\n WHILE (N<2) DO N:=N+1;\nend;\n",
       {{"X", "3"}, {"Y", "3"}, {"Z", "3"}, {"N", "2"}}},
      {"an event fired inside a called procedure returns into it",
       "Procedure Main;\nbegin\n PROC A;\n Z:=1;\nend;\n"
       "Procedure A;\nbegin\n IF (1=1) THEN BEGIN\n  SHOWMESSAGE('fire:E');\n  Y:=1;\n END;\n Y:=Y+1;\nend;\n"
       "Procedure E;\nbegin\n X:=5;\n EXIT;\n X:=6;\nend;\n",
       {{"X", "5"}, {"Y", "2"}, {"Z", "1"}}},
      {"an event inside an event",
       "Procedure Main;\nbegin\n SHOWMESSAGE('fire:Outer');\n Z:=X;\nend;\n"
       "Procedure Outer;\nbegin\n X:=1;\n SHOWMESSAGE('fire:Inner');\n X:=X+100;\nend;\n"
       "Procedure Inner;\nbegin\n N:=N+1;\n X:=X+10;\nend;\n",
       {{"X", "111"}, {"N", "1"}, {"Z", "111"}}},
      {"an event whose single-statement if is false",
       "Procedure Main;\nbegin\n SHOWMESSAGE('fire:E');\n IF (X=0) THEN Y:=1;\n Z:=1;\nend;\n"
       "Procedure E;\nbegin\n IF (1=2) THEN X:=1;\nend;\n",
       {{"X", "0"}, {"Y", "1"}, {"Z", "1"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Ints({"X", "Y", "Z", "I", "N"});
    FFiring->Results.clear();
    FFiring->ErrorModeInEvent.clear();
    Load(c.Text);
    EXPECT_TRUE(RunProcedure("MAIN", false));
    for (const auto& [name, value] : c.Variables) EXPECT_EQ(Var(name), value) << name;
    EXPECT_EQ(Questions(), std::vector<std::string>{});
    for (bool result : FFiring->Results) EXPECT_TRUE(result);
    // The interrupted run still asks about its errors; after the outermost run ends it does not.
    for (bool mode : FFiring->ErrorModeInEvent) EXPECT_TRUE(mode);
    EXPECT_FALSE(ScriptSession().InteractiveErrors);
  }
}

// An error of the outer run after the event is still asked about, not raised.
TEST_F(ProgNestedRunTest, OuterRunAsksAboutItsErrorsAfterTheEvent) {
  Load("Procedure Main;\nbegin\n SHOWMESSAGE('fire:E');\n BREAK;\n Y:=1;\nend;\n"
       "Procedure E;\nbegin\n X:=1;\nend;\n");
  EXPECT_TRUE(RunProcedure("MAIN", false));
  EXPECT_EQ(Questions(), std::vector<std::string>{Asked("\"BREAK\" without cycle", 2)});
  EXPECT_EQ(Var("X"), "1");
  EXPECT_EQ(Var("Y"), "1");
}

TEST_F(ProgNestedRunTest, ErrorInTheEventIsReportedOnce) {
  const std::string text =
      "Procedure Main;\nbegin\n SHOWMESSAGE('fire:E');\n Y:=1;\nend;\n"
      "Procedure E;\nbegin\n X:=1;\n BREAK;\n X:=2;\nend;\n";
  const std::string question = Asked("\"BREAK\" without cycle", 7);

  // Going on: the event ends normally, and so does the run it interrupted.
  Load(text);
  FFiring->Answers = {mrNo};
  EXPECT_TRUE(RunProcedure("MAIN", false));
  EXPECT_EQ(Questions(), std::vector<std::string>{question});
  EXPECT_EQ(Var("X"), "2");
  EXPECT_EQ(Var("Y"), "1");
  EXPECT_EQ(FFiring->Results, std::vector<bool>{true});

  // Stopping in the event stops the run that fired it as well.
  Ints({"X", "Y"});
  FFiring->Records.clear();
  FFiring->Results.clear();
  FFiring->Answers = {mrYes};
  EXPECT_FALSE(RunProcedure("MAIN", false));
  EXPECT_EQ(Questions(), std::vector<std::string>{question});
  EXPECT_EQ(Var("X"), "1");
  EXPECT_EQ(Var("Y"), "0");
  EXPECT_EQ(FFiring->Results, std::vector<bool>{false});
  EXPECT_TRUE(ScriptSession().StopRequested);
  EXPECT_FALSE(ScriptSession().InteractiveErrors);
}

// Terminate while an event runs ends both runs and leaves errors raised.
TEST_F(ProgNestedRunTest, TerminateInAnEventStopsTheInterruptedRun) {
  Load("Procedure Main;\nbegin\n SHOWMESSAGE('fire:E');\n Y:=1;\nend;\n"
       "Procedure E;\nbegin\n WHILE (1=1) DO X:=X+1;\nend;\n");
  int calls = 0;
  Application()->SetProcessMessagesHook([&] {
    if (++calls == 2) DebugCommand(TDebugState::Terminate, "MAIN");
  });
  EXPECT_FALSE(RunProcedure("MAIN", false));
  EXPECT_EQ(Var("Y"), "0");
  EXPECT_EQ(FFiring->Results, std::vector<bool>{false});
  EXPECT_EQ(FFiring->ErrorModeInEvent, std::vector<bool>{false});
  EXPECT_FALSE(ScriptSession().InteractiveErrors);
}

// A step through the outer run goes on stepping after an event.
TEST_F(ProgNestedRunTest, SteppingGoesOnAfterAnEvent) {
  Load("Procedure Main;\nbegin\n SHOWMESSAGE('fire:E');\n Y:=1;\n Z:=1;\nend;\n"
       "Procedure E;\nbegin\n X:=1;\nend;\n");
  int pauses = 0;
  Application()->SetProcessMessagesHook([&] {
    if (Debugger().Paused) {
      ++pauses;
      Debugger().Paused = false;  // as the editor's Step command releases a pause
    }
  });
  Debugger().State = TDebugState::Step;
  EXPECT_TRUE(RunProcedure("MAIN", true));
  EXPECT_EQ(Var("Z"), "1");
  // BEGIN, three statements and END of MAIN; BEGIN, one statement and END of the event.
  EXPECT_EQ(pauses, 8);
  EXPECT_EQ(Debugger().State, TDebugState::Run);
}

}  // namespace
