// The step debugger driven through DebugCommand with the headless editor: the
// window-message hook plays the user, one command per pause.
#include <deque>

#include "ProgTestSupport.h"

namespace {

// Rows: 0 header, 1 begin, 2..4 the assignments, 5 end.
const char* const Program = "Procedure Main;\nbegin\n  X:=1;\n  X:=2;\n  X:=3;\nend;\n";

class ProgDebugTest : public ProgTest {
protected:
  // A pause is recorded as the editor's selected row and X at that moment. The defaulted == lets
  // whole vectors of pauses be compared.
  struct TPause {
    int Row;
    std::string X;
    bool operator==(const TPause&) const = default;
  };

  void SetUp() override {
    ProgTest::SetUp();
    Ints({"X"});
    Load(Program);
    // The hook does nothing while the debugger is not paused. At each pause it records row and X,
    // checks that the paused row is blue, then runs the next queued action. When the queue is
    // empty it sends Terminate, so a test cannot hang in a pause.
    Application()->SetProcessMessagesHook([this] {
      if (!Debugger().Paused) return;
      FPauses.push_back({FEditor.SelectedRow(), Var("X")});
      EXPECT_EQ(FEditor.RowColour(FEditor.SelectedRow()), clBlue);
      if (FActions.empty()) {
        DebugCommand(TDebugState::Terminate, "MAIN");
        return;
      }
      auto action = std::move(FActions.front());
      FActions.pop_front();
      action();
    });
  }
  // Actions run one per pause, in the order they were queued.
  void Then(std::function<void()> action) { FActions.push_back(std::move(action)); }
  void ThenCommand(TDebugState command) {
    Then([command] { DebugCommand(command, "MAIN"); });
  }
  void SetBreakpointOnRow(int row) {
    FEditor.SetCaretRow(row);
    // Debugger().Breakpoints stores the editor row minus one, so row 3 becomes 2.
    ToggleBreakpoint(FEditor);
  }
  // X being 3 shows that all three assignments ran. Afterwards the state is back to Run, no pause
  // is held, interactive errors are off, and every row is black again.
  void ExpectFinished() {
    EXPECT_EQ(Var("X"), "3");
    EXPECT_EQ(Debugger().State, TDebugState::Run);
    EXPECT_FALSE(ScriptSession().InteractiveErrors);
    EXPECT_FALSE(Debugger().Paused);
    for (int row = 0; row < FEditor.RowCount(); ++row) EXPECT_EQ(FEditor.RowColour(row), clBlack) << row;
  }

  std::deque<std::function<void()>> FActions;
  std::vector<TPause> FPauses;
};

// Stepping pauses on begin (row 1, X still 0) and then on each following row up to end. That makes
// five pauses, served by the first command plus five queued Steps.
TEST_F(ProgDebugTest, StepPausesAfterEveryStatementOnItsOwnRow) {
  for (int i = 0; i < 5; ++i) ThenCommand(TDebugState::Step);
  DebugCommand(TDebugState::Step, "MAIN");
  EXPECT_EQ(FPauses, (std::vector<TPause>{{1, "0"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "3"}}));
  ExpectFinished();
  EXPECT_EQ(FEditor.BackgroundColour(), clWhite);
}

// Next from idle pauses on the first row, like Step; the queued Run then finishes.
TEST_F(ProgDebugTest, NextFromIdleSteps) {
  ThenCommand(TDebugState::Run);
  DebugCommand(TDebugState::Next, "MAIN");
  EXPECT_EQ(FPauses, (std::vector<TPause>{{1, "0"}}));
  ExpectFinished();
}

// With the breakpoint, the run first pauses on row 3 with X at 2. Step then pauses on row 4 with X
// at 3, and Run finishes without pausing again.
TEST_F(ProgDebugTest, BreakpointTurnsTheRunIntoStepping) {
  SetBreakpointOnRow(3);
  EXPECT_EQ(Debugger().Breakpoints, std::set<int>{2});
  EXPECT_TRUE(FEditor.RowUnderlined(3));
  ThenCommand(TDebugState::Step);
  ThenCommand(TDebugState::Run);
  DebugCommand(TDebugState::RunCommand, "MAIN");
  EXPECT_EQ(FPauses, (std::vector<TPause>{{3, "2"}, {4, "3"}}));
  ExpectFinished();
}

TEST_F(ProgDebugTest, NextWhilePausedRunsToTheFollowingRow) {
  SetBreakpointOnRow(2);
  ThenCommand(TDebugState::Next);
  ThenCommand(TDebugState::Next);
  ThenCommand(TDebugState::Run);
  DebugCommand(TDebugState::Run, "MAIN");
  EXPECT_EQ(FPauses, (std::vector<TPause>{{2, "1"}, {3, "2"}, {4, "3"}}));
  ExpectFinished();
}

// Goto runs from row 2 to the caret row 4 without pausing on row 3 between them.
TEST_F(ProgDebugTest, GotoRunsToTheCaretRow) {
  SetBreakpointOnRow(2);
  Then([this] {
    FEditor.SetCaretRow(4);
    DebugCommand(TDebugState::Goto, "MAIN");
  });
  ThenCommand(TDebugState::Run);
  DebugCommand(TDebugState::Run, "MAIN");
  EXPECT_EQ(FPauses, (std::vector<TPause>{{2, "1"}, {4, "3"}}));
  ExpectFinished();
}

TEST_F(ProgDebugTest, TerminateWhilePausedEndsTheRunWithFalse) {
  ThenCommand(TDebugState::Step);
  ThenCommand(TDebugState::Terminate);
  // Setting the state directly stands in for a starting Step. Terminate on the second pause makes
  // RunProcedure return FALSE with only X:=1 done and StopRequested set.
  Debugger().State = TDebugState::Step;
  EXPECT_FALSE(RunProcedure("MAIN", true));
  EXPECT_EQ(FPauses, (std::vector<TPause>{{1, "0"}, {2, "1"}}));
  EXPECT_EQ(Var("X"), "1");
  EXPECT_TRUE(ScriptSession().StopRequested);
  EXPECT_FALSE(ScriptSession().InteractiveErrors);
  EXPECT_FALSE(Debugger().Paused);
}

TEST_F(ProgDebugTest, AnErrorEndsStepping) {
  Load("Procedure Main;\nbegin\n  X:=1;\n  BREAK;\n  X:=3;\nend;\n");
  ThenCommand(TDebugState::Step);
  ThenCommand(TDebugState::Step);
  DebugCommand(TDebugState::Step, "MAIN");
  EXPECT_EQ(FPauses, (std::vector<TPause>{{1, "0"}, {2, "1"}}));
  EXPECT_EQ(Shown(), (std::vector<std::string>{Asked("\"BREAK\" without cycle", 2)}));
  ExpectFinished();
}

TEST_F(ProgDebugTest, ToggleBreakpoint) {
  // A row with no statement takes no breakpoint. Toggling row 4 a second time removes it.
  SetBreakpointOnRow(6);  // the empty last row
  EXPECT_TRUE(Debugger().Breakpoints.empty());
  EXPECT_FALSE(FEditor.RowUnderlined(6));
  SetBreakpointOnRow(4);
  SetBreakpointOnRow(2);
  EXPECT_EQ(Debugger().Breakpoints, (std::set<int>{1, 3}));
  SetBreakpointOnRow(4);
  EXPECT_EQ(Debugger().Breakpoints, std::set<int>{1});
  EXPECT_FALSE(FEditor.RowUnderlined(4));
  EXPECT_TRUE(FEditor.RowUnderlined(2));
  // Breakpoints outlive the program object.
  ProgFree();
  Load(Program);
  EXPECT_EQ(Debugger().Breakpoints, std::set<int>{1});
}

TEST_F(ProgDebugTest, CommandsWithoutProgramOrUnknownDoNothing) {
  // 5 is not one of the commands used in these tests; such a command changes neither the state nor
  // the variables. Without a program, Step does nothing.
  DebugCommand(static_cast<TDebugState>(5), "MAIN");
  EXPECT_EQ(Debugger().State, TDebugState::Run);
  EXPECT_EQ(Var("X"), "0");
  ProgFree();
  DebugCommand(TDebugState::Step, "MAIN");
  EXPECT_EQ(Debugger().State, TDebugState::Run);
  EXPECT_TRUE(FPauses.empty());
}

}  // namespace
