// Events of a running report bound to the program's procedures by name, the
// notifications they send, and the templates of labels and memos expanded
// as their bands print, on real pages over a SQLite table.
#include <algorithm>
#include <sstream>

#include "RunFixture.h"

namespace {

// Builds one procedure text in CRLF lines; the leading line break puts it on a fresh line after
// MainProc's "end;", e.g. Proc("A", "X:=1;") gives "\r\nProcedure A;\r\nbegin\r\nX:=1;\r\nend;".
std::string Proc(const std::string& name, const std::string& body) {
  return "\r\nProcedure " + name + ";\r\nbegin\r\n" + body + "\r\nend;";
}
// Every program here starts with this empty Main and gets the event procedures appended after it.
const std::string MainProc = "Procedure Main;\r\nbegin\r\nend;";

class BindingTest : public RunTest {
protected:
  void SetUp() override {
    RunTest::SetUp();
    // The sub-detail of a new report follows Q2; here it prints nothing.
    Form().Query(2)->SQL()->SetText("select * from cust where ID < 0");
    // With PrintIfEmpty off, the empty sub-detail adds no output; the check keeps SetUp working if
    // that band is absent.
    if (auto* sub = Find<TQRSubDetail>("QRSubDetail1")) sub->SetPrintIfEmpty(false);
    // Procedures count their calls with X:=X+1 and the like, so each counter starts at integer 0.
    for (const char* name : {"X", "Y", "Z"}) GlobalExprVar().SetVariable(name, "0", vkInteger);
  }
  // Variables come back as text, so call counts are compared with strings such as "2".
  std::string Var(const std::string& name) const { return GlobalExprVar().VariableText(name); }
  // Keeps only the Stage of each notice from that sender with that code, in the order sent, so a
  // test compares the whole sequence at once.
  std::vector<int> Stages(const std::string& sender, int code) const {
    std::vector<int> stages;
    for (const TNotice& n : NoticesOf(sender, code)) stages.push_back(n.Stage);
    return stages;
  }
};

// Stage pattern: 0 alone per event without a procedure, 1 then 2 with one.
std::vector<int> Repeated(std::vector<int> pattern, int times) {
  std::vector<int> all;
  // Concatenates the pattern the given number of times, e.g. {1, 2} three times gives {1, 2, 1, 2,
  // 1, 2}; zero times gives an empty list.
  for (int i = 0; i < times; ++i) all.insert(all.end(), pattern.begin(), pattern.end());
  return all;
}

TEST_F(BindingTest, NotificationStages) {
  struct TCase {
    const char* Name;
    std::string Procedures;
    std::string Sender;
    int Code;
    std::vector<int> Pattern;
    int Times;  // -1: once per page
  };
  // The detail band prints once per customer record, so its events fire CustomerCount times.
  const int n = CustomerCount;
  const std::vector<TCase> cases = {
      {"detail before print without procedure", "", "QRBand4", recBandBeforePrint, {0}, n},
      {"detail after print without procedure", "", "QRBand4", recBandAfterPrint, {0}, n},
      {"report before print without procedure", "", "QuickRep1", recReportBeforePrint, {0}, 1},
      {"report after print without procedure", "", "QuickRep1", recReportAfterPrint, {0}, 1},
      {"new page without procedure", "", "QuickRep1", recNewPage, {0}, -1},
      {"query open without procedure", "", "Q1", recAfterOpen, {0}, 1},
      {"detail before print with procedure", Proc("QRBand4_BeforePrint", "X:=X+1;"), "QRBand4",
       recBandBeforePrint, {1, 2}, n},
      {"detail after print with procedure", Proc("qrband4_afterprint", "X:=X+1;"), "QRBand4", recBandAfterPrint,
       {1, 2}, n},
      {"report before print with procedure", Proc("QuickRep1_BeforePrint", "X:=X+1;"), "QuickRep1",
       recReportBeforePrint, {1, 2}, 1},
      {"new page with procedure", Proc("QuickRep1_OnNewPage", "X:=X+1;"), "QuickRep1", recNewPage, {1, 2}, -1},
      {"query open with procedure", Proc("Q1_AfterOpen", "X:=X+1;"), "Q1", recAfterOpen, {1, 2}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Notices and X are reset for each case; otherwise those of an earlier preview would add to
    // this one.
    Notices.clear();
    GlobalExprVar().SetVariable("X", "0", vkInteger);
    // The program is replaced whole, so the procedure of the previous case is no longer bound.
    SetProgram(MainProc + c.Procedures);
    TReportRun(*Doc).Preview();
    const int pages = Report().Pages().PageCount();
    // At least two pages keep the once-per-page cases apart from the once-per-report ones.
    ASSERT_GE(pages, 2);
    // A per-page case on a 3-page run expects 3 repeats, so {1, 2} becomes {1, 2, 1, 2, 1, 2}.
    const int times = c.Times < 0 ? pages : c.Times;
    EXPECT_EQ(Stages(c.Sender, c.Code), Repeated(c.Pattern, times));
    // Every procedure call is framed by its two notifications.
    if (!c.Procedures.empty()) {
      // Each call adds 1 to X, so X equals the number of firings; the lower-case
      // qrband4_afterprint case shows the name is matched without regard to case.
      EXPECT_EQ(Var("X"), std::to_string(times));
    }
  }
}

TEST_F(BindingTest, FirstScrollAfterOpeningIsSkipped) {
  SetProgram(MainProc + Proc("Q1_AfterScroll", "X:=X+1;"));
  // ProgInit comes before the run's events are bound; ProgFree further down undoes it.
  ProgInit(Doc->ProgramEditor());
  TReportRun run(*Doc);
  BindReportEvents(run);
  TQuery* q1 = Form().Query(1);
  q1->Open();
  q1->Next();
  q1->Next();
  // Opening scrolls to the first record: that call is skipped, the two moves run.
  EXPECT_EQ(Var("X"), "2");
  // The lone leading 1 is the scroll made by Open: it is announced, but no procedure runs, so no 2
  // follows; each Next then adds a 1, 2 pair.
  EXPECT_EQ(Stages("Q1", recAfterScroll), (std::vector<int>{1, 1, 2, 1, 2}));
  // Scroll events without a procedure notify and leave the flag alone.
  EXPECT_EQ(Stages("Q1", recBeforeScroll), (std::vector<int>{0, 0}));
  // Once the program is gone the bindings that stay only notify.
  ProgFree();
  // Cleared so that only the Next below is counted.
  Notices.clear();
  q1->Next();
  EXPECT_EQ(Var("X"), "2");
  // Without a program, the remaining binding sends a single stage-0 notice and X stays at 2.
  EXPECT_EQ(Stages("Q1", recAfterScroll), (std::vector<int>{0}));
}

TEST_F(BindingTest, DesignerLabelIsNotBoundButExpands) {
  // CREATE returns the name it gave the new component; qrLabel1 is the first free label name.
  ASSERT_EQ(ExpandTemplates("{{ CREATE('label', 'QRBand4') }}"), "qrLabel1");
  auto* placed = Find<TQRLabel>("qrLabel1");
  ASSERT_NE(placed, nullptr);
  // The designer places its own label class, not TQRLabel; the checks below show that such a label
  // gets no procedure binding, yet its caption template still expands.
  EXPECT_NE(placed->ClassName(), "TQRLabel");
  placed->SetCaption("N{{ Q1.F('ID') }}");
  EngineLabel("QRBand4", "Engine1", "E", 300);
  SetProgram(MainProc + Proc("qrLabel1_OnPrint", "X:=X+1;") + Proc("Engine1_OnPrint", "Y:=Y+1;"));
  TReportRun(*Doc).Preview();
  // qrLabel1_OnPrint never runs and sends no notice, while Engine1_OnPrint runs once per record.
  EXPECT_EQ(Var("X"), "0");
  EXPECT_TRUE(NoticesOf("qrLabel1", recLabelOnPrint).empty());
  EXPECT_EQ(Var("Y"), std::to_string(CustomerCount));
  EXPECT_EQ(Stages("Engine1", recLabelOnPrint), Repeated({1, 2}, CustomerCount));
  // Each ID prints once, so the template is expanded anew for each record, with Q1 on that record.
  for (int id : {1, 17, CustomerCount}) EXPECT_EQ(Count("N" + std::to_string(id)), 1) << id;
  // The expansion leaves the stored caption as it was designed.
  EXPECT_EQ(placed->Caption(), "N{{ Q1.F('ID') }}");
}

TEST_F(BindingTest, LabelCreatedDuringTheRunPrintsOnceRebound) {
  for (bool init : {false, true}) {
    SCOPED_TRACE(init ? "with INIT" : "without INIT");
    // Reset so that a name left by the first pass cannot satisfy the check of the second.
    GlobalExprVar().SetVariable("S", "", vkString);
    // The BeforePrint procedure creates a label on the detail band and gives it a template
    // caption; in the second pass it also calls INIT.
    SetProgram(MainProc + Proc("QuickRep1_BeforePrint", std::string("S:=CREATE('label', 'QRBand4');\r\n") +
                                                           "qrLabel1.Caption:='new{{ 1+1 }}';" +
                                                           (init ? "\r\nB:=INIT;" : "")));
    GlobalExprVar().SetVariable("B", "FALSE", vkBoolean);
    TReportRun(*Doc).Preview();
    EXPECT_EQ(Var("S"), "qrLabel1");
    // Without a new binding its remembered text is empty, and so is what it prints.
    EXPECT_EQ(Count("new2"), init ? CustomerCount : 0);
    // Deleting the label lets the second pass create qrLabel1 again, which both the procedure's
    // qrLabel1.Caption and the S check rely on.
    Form().DeleteComponent(Find("qrLabel1"));
  }
}

TEST_F(BindingTest, LabelProcedureDecidesThePrintedText) {
  EngineLabel("QRBand4", "Engine1", "plain");
  // The procedure sets the caption from each record's NAME, and that text, not the design caption,
  // is what prints.
  SetProgram(MainProc + Proc("Engine1_OnPrint", "Engine1.Caption:='#'+Q1.F('NAME');"));
  TReportRun(*Doc).Preview();
  EXPECT_EQ(Count("#C1"), 1);
  EXPECT_EQ(Count("#C60"), 1);
  EXPECT_EQ(Count("plain"), 0);
  // After the run the label has its design caption back.
  EXPECT_EQ(Find<TQRLabel>("Engine1")->Caption(), "plain");
}

TEST_F(BindingTest, PageNumberTemplateOnEveryPage) {
  // QRBand1 is the page header, printed at the top of every page.
  EngineLabel("QRBand1", "PageLabel", "Page {{ QuickRep1.PageNumber }} of");
  TReportRun(*Doc).Preview();
  const auto pages = Pages();
  ASSERT_GE(pages.size(), 2u);
  auto has = [](const TPageTexts& page, const std::string& text) {
    return std::any_of(page.begin(), page.end(), [&](const TPageText& t) { return t.Text == text; });
  };
  EXPECT_TRUE(has(pages[0], "Page 1 of"));
  EXPECT_TRUE(has(pages[1], "Page 2 of"));
  // Page 2 shows only its own number; the first page's expansion is not carried over.
  EXPECT_FALSE(has(pages[1], "Page 1 of"));
}

TEST_F(BindingTest, MemoOnDetailShowsEachRecordsValue) {
  TQRMemo* memo = Memo("QRBand4", "Memo1", "Total: {{ Q1.F('AMOUNT') }}");
  const AnsiString before = memo->Lines()->Text();
  TReportRun(*Doc).Preview();
  // In this table AMOUNT is ten times the ID, so record 3 prints "Total: 30".
  for (int id = 1; id <= CustomerCount; ++id) EXPECT_EQ(Count("Total: " + std::to_string(id * 10)), 1) << id;
  // The memo's design lines are the same after the run.
  EXPECT_EQ(memo->Lines()->Text(), before);
}

TEST_F(BindingTest, DisabledBandSuppressesOnlyThatRecord) {
  EngineLabel("QRBand4", "Name1", "{{ Q1.F('NAME') }}");
  // The ELSE branch turns the band back on for every other record, so only record 3 is left out
  // and C4 still prints.
  SetProgram(MainProc + Proc("QRBand4_BeforePrint",
                             "IF (Q1.F('ID')='3') THEN BEGIN\r\n QRBand4.Enabled:=FALSE;\r\nEND ELSE BEGIN\r\n"
                             " QRBand4.Enabled:=TRUE;\r\nEND;"));
  // The pages as the batch run prints them: prepared inside the run, into a PDF.
  const std::string pdf = (Temp.Path() / "out.pdf").string();
  // Prepare, the PDF and Pages all come before Restore, which returns the design state checked at
  // the end.
  TReportRun run(*Doc);
  run.Prepare();
  Report().PrintToPDF(pdf);
  const auto pages = Pages();
  run.Restore();
  int names = 0;
  for (const TPageTexts& page : pages)
    for (const TPageText& t : page) names += t.Text.rfind("C", 0) == 0;
  EXPECT_EQ(names, CustomerCount - 1);
  // pdftotext writes the PDF's text to standard output ("-"), and the stream splits it into words.
  std::istringstream words(CommandOutput("pdftotext '" + pdf + "' -"));
  std::vector<std::string> printed;
  for (std::string w; words >> w;) printed.push_back(w);
  auto shown = [&](const std::string& w) { return std::count(printed.begin(), printed.end(), w); };
  EXPECT_EQ(shown("C2"), 1);
  EXPECT_EQ(shown("C3"), 0);
  EXPECT_EQ(shown("C4"), 1);
  EXPECT_EQ(shown("C60"), 1);
  EXPECT_TRUE(Find<TQRCustomBand>("QRBand4")->Enabled());
  EXPECT_EQ(Find<TQRLabel>("Name1")->Caption(), "{{ Q1.F('NAME') }}");
}

TEST_F(BindingTest, GroupFollowsItsScriptExpression) {
  // The group expression is given once as a script call and once as a bare field name; both must
  // break the groups alike.
  for (const char* expression : {"Q1.F('COUNTRY')", "COUNTRY"}) {
    SCOPED_TRACE(expression);
    // The form owns the group, and the report is its parent, so it prints as one of the report's
    // bands.
    auto* group = new TQRGroup(&Form());
    group->SetName("Group1");
    group->SetParent(&Report());
    group->SetHeight(30);
    group->SetExpression(expression);
    EngineLabel("Group1", "GroupLabel", "G:{{ Q1.F('COUNTRY') }}");
    TReportRun(*Doc).Preview();
    // Each country heads exactly one group, so its header text prints once.
    for (const char* country : {"Austria", "Brazil", "Chile", "Denmark"})
      EXPECT_EQ(Count(std::string("G:") + country), 1) << country;
    // Deleted so the next pass can name its new group Group1 again.
    Form().DeleteComponent(group);
  }
}

}  // namespace
