// The run operations of the report form: what a run changes is put back
// afterwards (queries, texts, the program text of a LetStart run), unless
// the program loaded another report, and a stop asked for by an error ends
// the preview and still restores.
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "QRPreview.h"
#include "QtBridge.h"

#include "RunFixture.h"

namespace {

std::string Proc(const std::string& name, const std::string& body) {
  return "\r\nProcedure " + name + ";\r\nbegin\r\n" + body + "\r\nend;";
}

class RunDriverTest : public RunTest {
protected:
  void SetUp() override {
    RunTest::SetUp();
    Form().Query(2)->SQL()->SetText("select * from cust where ID < 0");
    if (auto* sub = Find<TQRSubDetail>("QRSubDetail1")) sub->SetPrintIfEmpty(false);
    for (const char* name : {"X", "Y"}) GlobalExprVar().SetVariable(name, "0", vkInteger);
  }
  std::string Var(const std::string& name) const { return GlobalExprVar().VariableText(name); }
};

TEST_F(RunDriverTest, QueriesGetTheirTextAndOpenStateBack) {
  struct TCase {
    int Query;
    bool OpenBefore;
  };
  const std::vector<TCase> cases = {{1, false}, {2, false}, {3, true}, {4, false}, {5, true}, {6, false}};
  for (const TCase& c : cases) {
    const std::string q = "Q" + std::to_string(c.Query);
    SCOPED_TRACE(q);
    TQuery* query = Form().Query(c.Query);
    const std::string sql = "select ID, NAME from cust where ID <= " + std::to_string(c.Query);
    query->SQL()->SetText(sql);
    query->SetActive(c.OpenBefore);
    const AnsiString textBefore = query->SQL()->Text();
    // MAIN gives the query another statement and opens it (closing it first when open).
    SetProgram("Procedure Main;\r\nbegin\r\n" + q + ".SQL:='select NAME from cust where ID > 50';\r\nX:=" + q +
               ".OPEN;\r\nY:=" + q + ".RC;\r\nend;");
    GlobalExprVar().SetVariable("Y", "0", vkInteger);
    TReportRun(*Doc).Preview();
    EXPECT_EQ(Var("Y"), "10");  // MAIN really ran against the new statement
    EXPECT_EQ(query->SQL()->Text(), textBefore);
    EXPECT_EQ(query->Active(), c.OpenBefore);
    if (c.OpenBefore) {
      EXPECT_EQ(query->RecordCount(), c.Query);
    }
    query->SetActive(false);
    if (c.Query == 1) query->SQL()->SetText("select * from cust order by ID");
  }
}

TEST_F(RunDriverTest, TextsShowTheirTemplatesAgain) {
  auto* label = EngineLabel("QRBand4", "Label1", "L{{ Q1.F('ID') }}");
  auto* memo = Memo("QRBand4", "Memo1", "M{{ Q1.F('ID') }}", 100);
  auto* barcode = new TQRBarcode(&Form());
  barcode->SetName("Barcode1");
  barcode->SetParent(Find<TWinControl>("QRBand4"));
  barcode->SetBarText("{{ 'B' }}");
  barcode->SetLeft(300);
  const AnsiString memoBefore = memo->Lines()->Text();
  // The program may overwrite the texts; the run puts the templates back.
  SetProgram("Procedure Main;\r\nbegin\r\nend;" +
             Proc("QRBand4_AfterPrint", "Label1.Caption:='changed';\r\nBarcode1.BarText:='123';"));
  TReportRun run(*Doc);
  run.Preview();
  EXPECT_EQ(Count("L1"), 1);
  EXPECT_EQ(Count("M60"), 1);
  EXPECT_EQ(label->Caption(), "L{{ Q1.F('ID') }}");
  EXPECT_EQ(memo->Lines()->Text(), memoBefore);
  EXPECT_EQ(barcode->BarText(), "{{ 'B' }}");
  EXPECT_TRUE(run.RunTextComponents.empty());
}

TEST_F(RunDriverTest, LetStartRunLeavesTheProgramAsItWas) {
  const std::string program = "Procedure Main;\r\nbegin\r\nend;\r\n// kept\r\n";
  SetProgram(AppendLetStartBlock(program, "Procedure LetStart;\r\nbegin\r\n X:=7;\r\nend;"));
  ASSERT_NE(Doc->ProgramText(), program);
  TReportRun(*Doc).RunProcedure("LetStart");
  EXPECT_EQ(Var("X"), "7");
  EXPECT_EQ(Doc->ProgramText(), program);
  // Another procedure keeps a marker block that happens to be there.
  const AnsiString withBlock = AppendLetStartBlock(program, "Procedure Other;\r\nbegin\r\n X:=8;\r\nend;");
  SetProgram(withBlock);
  TReportRun(*Doc).RunProcedure("Other");
  EXPECT_EQ(Var("X"), "8");
  EXPECT_EQ(Doc->ProgramText(), withBlock);
}

TEST_F(RunDriverTest, ProcedureRunRestoresLikeAPreview) {
  SetProgram("Procedure Main;\r\nbegin\r\nend;" + Proc("Go", "Q2.SQL:='select 1';\r\nX:=Q2.OPEN;"));
  const AnsiString before = Form().Query(2)->SQL()->Text();
  TReportRun(*Doc).RunProcedure("go");
  EXPECT_EQ(Form().Query(2)->SQL()->Text(), before);
  EXPECT_FALSE(Form().Query(2)->Active());
  EXPECT_EQ(Prog(), nullptr);
}

// Opening a query from the program runs its bound event procedure in the
// middle of the statement; the program goes on after it.
TEST_F(RunDriverTest, ProgramGoesOnAfterTheEventItsStatementFired) {
  GlobalExprVar().SetVariable("Z", "0", vkInteger);
  SetProgram("Procedure Main;\r\nbegin\r\nend;" +
             Proc("Go", "X:=1;\r\nQ1.OPEN;\r\nY:=X+1;") + Proc("Q1_AfterOpen", "X:=X+10;\r\nQ2.OPEN;\r\nX:=X+100;") +
             Proc("Q2_AfterOpen", "IF (Q1.F('ID')='1') THEN Z:=X;"));
  TReportRun(*Doc).RunProcedure("Go");
  // Q2's event ran inside Q1's, and each run went on after the statement that fired the next.
  EXPECT_EQ(Var("Z"), "11");
  EXPECT_EQ(Var("X"), "111");
  EXPECT_EQ(Var("Y"), "112");
  EXPECT_EQ(Dialogs->Texts(), std::vector<AnsiString>{});
  EXPECT_FALSE(ScriptSession().InteractiveErrors);

  // A stop answered in the event ends the program that fired it.
  for (const char* name : {"X", "Y", "Z"}) GlobalExprVar().SetVariable(name, "0", vkInteger);
  SetProgram("Procedure Main;\r\nbegin\r\nend;" + Proc("Go", "X:=1;\r\nQ1.OPEN;\r\nY:=2;") +
             Proc("Q1_AfterOpen", "BREAK;\r\nX:=3;"));
  Dialogs->DefaultAnswer = mrYes;
  TReportRun(*Doc).RunProcedure("Go");
  ASSERT_EQ(Dialogs->Texts().size(), 1u);
  EXPECT_EQ(Dialogs->Texts()[0].rfind("\"BREAK\" without cycle", 0), 0u);
  EXPECT_EQ(Var("X"), "1");
  EXPECT_EQ(Var("Y"), "0");
}

TEST_F(RunDriverTest, LoadFromARunningProgramSkipsTheRestore) {
  // Another report whose Q1 reads one customer.
  const std::string other = (Temp.Path() / "other.rp").string();
  Form().Query(1)->SQL()->SetText("select NAME from cust where ID = 7");
  Doc->SetE_File(other);
  ASSERT_TRUE(Doc->SaveReport());
  Form().Query(1)->SQL()->SetText("select * from cust order by ID");
  SetProgram("Procedure Main;\r\nbegin\r\nend;" +
             Proc("Go", "Q1.SQL:='select 2';\r\nX:=QuickRep1.LOAD('" + other + "');\r\nY:=1;"));
  Doc->SetE_File((Temp.Path() / "first.rp").string());
  TReportRun run(*Doc);
  run.RunProcedure("Go");
  // The program stopped at the load, and the loaded report keeps its own query.
  EXPECT_EQ(Var("Y"), "0");
  EXPECT_EQ(Doc->E_File(), other);
  EXPECT_EQ(Trim(Doc->Form().Query(1)->SQL()->Text()), "select NAME from cust where ID = 7");
  EXPECT_FALSE(run.SkipRestoreAfterRun);
}

TEST_F(RunDriverTest, LoadFromMainKeepsTheLoadedReportAfterAPreview) {
  const std::string other = (Temp.Path() / "other.rp").string();
  Form().Query(1)->SQL()->SetText("select NAME from cust where ID = 7");
  Doc->SetE_File(other);
  ASSERT_TRUE(Doc->SaveReport());
  Form().Query(1)->SQL()->SetText("select * from cust order by ID");
  SetProgram("Procedure Main;\r\nbegin\r\nX:=QuickRep1.LOAD('" + other + "');\r\nend;");
  TReportRun run(*Doc);
  run.Preview();
  EXPECT_EQ(Trim(Form().Query(1)->SQL()->Text()), "select NAME from cust where ID = 7");
  EXPECT_FALSE(run.SkipRestoreAfterRun);
}

// A report loaded outside any run (from an evaluation, say) leaves nothing
// behind for the next run: that run still puts its queries back.
TEST_F(RunDriverTest, ALoadOutsideARunLeavesTheNextRestoreAlone) {
  const std::string other = (Temp.Path() / "other.rp").string();
  Doc->SetE_File(other);
  ASSERT_TRUE(Doc->SaveReport());
  EXPECT_EQ(ParseScriptText("QuickRep1.LOAD('" + other + "')")->ReadString(), "FALSE");
  EXPECT_EQ(Doc->E_File(), other);
  const AnsiString before = Form().Query(2)->SQL()->Text();
  SetProgram("Procedure Main;\r\nbegin\r\nQ2.SQL:='select 2';\r\nend;");
  TReportRun(*Doc).Preview();
  EXPECT_EQ(Form().Query(2)->SQL()->Text(), before);
}

// Records the packed reports the document is asked to open.
class TPackedReportWindows : public TReportWindows {
public:
  explicit TPackedReportWindows(std::vector<std::string>& opened) : Opened(opened) {}
  void OpenPackedReport(const AnsiString& fileName) override { Opened.push_back(fileName); }
  std::vector<std::string>& Opened;
};

TEST_F(RunDriverTest, LoadOfAPackedReportNeedsTheArchiver) {
  std::vector<std::string> opened;
  Doc->SetWindows(std::make_unique<TPackedReportWindows>(opened));
  Doc->ProgramDir = Dir();
  const std::string packed = (Temp.Path() / "data.rpd").string();
  SetProgram("Procedure Main;\r\nbegin\r\nend;" +
             Proc("Go", "X:=QuickRep1.LOAD('" + packed + "');\r\nY:=1;"));
  // Without the archiver beside the program nothing happens and the program goes on.
  TReportRun(*Doc).RunProcedure("Go");
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(Var("Y"), "1");
  std::ofstream(Temp.Path() / "moxar") << "";
  GlobalExprVar().SetVariable("Y", "0", vkInteger);
  TReportRun run(*Doc);
  run.RunProcedure("Go");
  EXPECT_EQ(opened, std::vector<std::string>{packed});
  EXPECT_EQ(Var("Y"), "0");
  EXPECT_FALSE(run.SkipRestoreAfterRun);
}

TEST_F(RunDriverTest, RestoreSkipsTextsFreedDuringTheRun) {
  auto* kept = EngineLabel("QRBand4", "Kept1", "K{{ 1 }}");
  EngineLabel("QRBand4", "Gone1", "G{{ 2 }}");
  ProgInit(Doc->ProgramEditor());
  TReportRun run(*Doc);
  BindReportEvents(run);
  ASSERT_EQ(run.RunTextComponents.size(), 2u);
  kept->SetCaption("changed");
  Form().DeleteComponent(Find("Gone1"));
  RestoreRunTexts(run);
  EXPECT_EQ(kept->Caption(), "K{{ 1 }}");
  EXPECT_TRUE(run.RunTextComponents.empty());
}

TEST_F(RunDriverTest, StopAnsweredYesEndsThePreviewAndRestores) {
  auto* label = EngineLabel("QRBand4", "Label1", "L{{ Q1.F('ID') }}");
  SetProgram("Procedure Main;\r\nbegin\r\nend;" +
             Proc("QRBand4_BeforePrint", "X:=X+1;\r\nIF (Q1.F('ID')='5') THEN Y:=NOSUCH;"));
  Dialogs->DefaultAnswer = mrYes;
  TReportRun(*Doc).Preview();
  const auto shown = Dialogs->Texts();
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown[0].find("NOSUCH"), AnsiString::npos);
  EXPECT_NE(shown[0].find("Do you want to stop program ?"), AnsiString::npos);
  EXPECT_TRUE(Report().Cancelled());
  // No procedure ran after the stop, and far from every record was laid out.
  EXPECT_EQ(Var("X"), "5");
  EXPECT_LT(int(NoticesOf("QRBand4", recBandBeforePrint).size()), CustomerCount);
  // Restored all the same.
  EXPECT_EQ(label->Caption(), "L{{ Q1.F('ID') }}");
  EXPECT_FALSE(Form().Query(1)->Active());
  EXPECT_EQ(Prog(), nullptr);
}

TEST_F(RunDriverTest, StopAnsweredNoGoesOn) {
  SetProgram("Procedure Main;\r\nbegin\r\nend;" +
             Proc("QRBand4_BeforePrint", "X:=X+1;\r\nIF (Q1.F('ID')='5') THEN Y:=NOSUCH;"));
  Dialogs->DefaultAnswer = mrNo;
  TReportRun(*Doc).Preview();
  EXPECT_FALSE(Report().Cancelled());
  EXPECT_EQ(Var("X"), std::to_string(CustomerCount));
}

TEST_F(RunDriverTest, PreviewWindowShowsThePreparedPagesUntilClosed) {
  EnsureQtApplication();
  TQRPreviewHookScope windowPreview(QRWindowPreview());
  TDialogHandlerScope realDialogs(std::make_unique<TQtDialogHandler>());
  auto* label = EngineLabel("QRBand1", "PageLabel", "Page {{ QuickRep1.PageNumber }}");
  int shownPages = 0;
  QTimer::singleShot(0, [&] {
    if (TQRStandardPreview* preview = QRActivePreview()) shownPages = preview->PageCount();
    ClosePreviewWindow(false);
  });
  TReportRun(*Doc).Preview();
  EXPECT_GE(shownPages, 2);
  EXPECT_EQ(shownPages, Report().Pages().PageCount());
  EXPECT_EQ(QRActivePreview(), nullptr);
  EXPECT_EQ(label->Caption(), "Page {{ QuickRep1.PageNumber }}");
  EXPECT_EQ(Prog(), nullptr);
}

// Records what a run asks of the windows around it.
class TRecordingRunWindows : public TReportWindows {
public:
  explicit TRecordingRunWindows(std::vector<std::string>& log) : Log(log) {}
  void ShowProgress(int position) override { Log.push_back("progress " + std::to_string(position)); }
  void HideProgress() override { Log.push_back("progress off"); }
  void HideDesigner() override { Log.push_back("hide designer"); }
  void ShowDesigner() override { Log.push_back("show designer"); }
  std::vector<std::string>& Log;
};

TEST_F(RunDriverTest, AProgramThatCannotBeReadStillRestoresAndShowsTheDesigner) {
  std::vector<std::string> log;
  SetProgram("Procedure Main;\r\nbegin\r\nend;\r\nProcedure Main;\r\nbegin\r\nend;");
  Form().Query(4)->SQL()->SetText("select 4");
  const AnsiString before = Form().Query(4)->SQL()->Text();
  {
    TReportWindowsScope windows(*Doc, std::make_unique<TRecordingRunWindows>(log));
    TReportRun run(*Doc);
    run.SavedQuerySql[3] = "stale";
    EXPECT_THROW(run.Preview(), EExpression);
  }
  EXPECT_EQ(Form().Query(4)->SQL()->Text(), before);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "progress 100");
  EXPECT_EQ(log[1], "hide designer");
  EXPECT_EQ(log.back(), "show designer");
  EXPECT_EQ(log[log.size() - 2], "progress off");
}

TEST_F(RunDriverTest, PrintRestoresAfterAFailingPrinterRun) {
  SetProgram("Procedure Main;\r\nbegin\r\nQ3.SQL:='select 3';\r\nend;");
  const AnsiString before = Form().Query(3)->SQL()->Text();
  Report().PrinterSettings()->PrinterName = "no such printer here";
  EXPECT_ANY_THROW(TReportRun(*Doc).Print());
  EXPECT_EQ(Form().Query(3)->SQL()->Text(), before);
  EXPECT_EQ(Prog(), nullptr);
}

}  // namespace
