// The session that holds the interpreter's state: a scope puts a fresh one in
// place and the previous one back, with its variables, flags, debugger,
// program and safe mode.
#include "Prog.h"
#include "SafeMode.h"
#include "ScriptHost.h"
#include "SqliteConnection.h"
#include "TStringList.h"

#include "ProgTestSupport.h"

namespace {

class ScriptSessionTest : public ProgTest {};

TEST_F(ScriptSessionTest, AScopeHasAFreshSessionAndPutsThePreviousOneBack) {
  TScriptSession& outer = ScriptSession();
  Ints({"X"});
  Load("Procedure Main;\nbegin\n X:=1;\nend;\n");
  outer.StopRequested = true;
  outer.Debugger.Breakpoints = {4};
  TStringList names;
  SetCollectedComponents(&names);
  SetSafeMode(true);
  {
    TScriptSessionScope scope;
    TScriptSession& inner = ScriptSession();
    EXPECT_EQ(&inner, &scope.Session());
    EXPECT_NE(&inner, &outer);
    EXPECT_FALSE(GlobalExprVar().VariableExists("X"));
    EXPECT_FALSE(inner.StopRequested);
    EXPECT_TRUE(inner.Debugger.Breakpoints.empty());
    EXPECT_EQ(Prog(), nullptr);
    EXPECT_EQ(CollectedComponents(), nullptr);
    EXPECT_FALSE(SafeMode());
    EXPECT_FALSE(SqlWritesRefused());
    // What runs here stays here.
    Load("Procedure Main;\nbegin\n Y:=2;\nend;\n");
    Ints({"Y"});
    EXPECT_TRUE(RunProcedure("MAIN", false));
    EXPECT_EQ(Var("Y"), "2");
  }
  EXPECT_EQ(&ScriptSession(), &outer);
  EXPECT_EQ(Var("X"), "0");
  EXPECT_FALSE(GlobalExprVar().VariableExists("Y"));
  EXPECT_TRUE(outer.StopRequested);
  EXPECT_EQ(outer.Debugger.Breakpoints, std::set<int>{4});
  EXPECT_EQ(CollectedComponents(), &names);
  EXPECT_TRUE(SafeMode());
  EXPECT_TRUE(SqlWritesRefused());
  ASSERT_NE(Prog(), nullptr);
  EXPECT_EQ(ProcedureNames(), "MAIN");
  SetSafeMode(false);
  SetCollectedComponents(nullptr);
}

// The container's list is handed over for a scope: the script lets go of it
// before the window that owns it goes.
TEST_F(ScriptSessionTest, TheCollectedListIsHandedOverForAScope) {
  {
    TStringList names;
    TCollectedComponentsScope handedOver(&names);
    EXPECT_EQ(CollectedComponents(), &names);
    EXPECT_EQ(Eval("COUNTC"), "0");
  }
  EXPECT_EQ(CollectedComponents(), nullptr);
  EXPECT_EQ(Eval("CLEARC"), "FALSE");
}

}  // namespace
