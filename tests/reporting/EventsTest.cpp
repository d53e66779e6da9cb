// The events a report fires while it prints: counts over N records, suppression,
// label texts decided by OnPrint, recovery after an exception, cancelling.
#include <map>

#include "QRPreview.h"
#include "ReportFixture.h"

namespace {

class EventsTest : public ReportTest {
protected:
  // Every event counts into Count under its own key. The detail band suppresses the record whose N
  // equals Suppressed. The report prints only while PrintReport is true. Each page header records
  // the page number it prints on.
  void Build(int rows) {
    MakeRows(rows);
    Q1 = Query("Q1", "select * from rows order by N");
    Report->SetDataSet(Q1);
    auto* header = Band("PageHeader", rbPageHeader, 30);
    Label(header, "lPH", "PH");
    Detail = Band("Detail", rbDetail, 40);
    Name = DBText(Detail, "tName", Q1, "NAME");
    Label(Band("PageFooter", rbPageFooter, 30), "lPF", "PF");
    Report->BeforePrint = [this](TObject*, bool& print) { ++Count["report.before"]; print = PrintReport; };
    Report->AfterPrint = [this](TObject*) { ++Count["report.after"]; };
    Report->OnStartPage = [this](TObject*) { ++Count["startpage"]; };
    Detail->BeforePrint = [this](TObject*, bool& print) {
      ++Count["detail.before"];
      if (Q1->FieldByName("N")->AsInteger() == Suppressed) print = false;
      if (Report->PageNumber() == 2) ++Count["detail.onpage2"];
    };
    Detail->AfterPrint = [this](TObject*, bool printed) { ++Count[printed ? "detail.after" : "detail.after.suppressed"]; };
    header->BeforePrint = [this](TObject*, bool&) { PageNumbersSeen.push_back(Report->PageNumber()); };
  }

  TQuery* Q1 = nullptr;
  TQRBand* Detail = nullptr;
  TQRDBText* Name = nullptr;
  std::map<std::string, int> Count;
  std::vector<int> PageNumbersSeen;
  bool PrintReport = true;
  int Suppressed = -1;
};

TEST_F(EventsTest, CountsOverNRecords) {
  const int n = 60;
  Build(n);
  // With 60 rows and record 7 suppressed, BeforePrint runs 60 times. AfterPrint also runs 60 times
  // in total, split into 59 printed and 1 suppressed.
  Suppressed = 7;
  const auto pages = Prepared();
  ASSERT_GT(pages.size(), 1u);
  EXPECT_EQ(Count["report.before"], 1);
  EXPECT_EQ(Count["report.after"], 1);
  EXPECT_EQ(Count["startpage"], int(pages.size()));
  EXPECT_EQ(Count["detail.before"], n);
  EXPECT_EQ(Count["detail.after"] + Count["detail.after.suppressed"], n);
  EXPECT_EQ(Count["detail.after.suppressed"], 1);
  EXPECT_GT(Count["detail.onpage2"], 0);
  std::vector<int> want;
  for (int p = 1; p <= int(pages.size()); ++p) want.push_back(p);
  // One page-header call per page, numbered 1, 2, … in order.
  EXPECT_EQ(PageNumbersSeen, want);
  // Only the seventh record is missing.
  int names = 0;
  for (const auto& page : pages)
    for (const auto& t : page)
      if (t.Text[0] == 'R') {
        EXPECT_NE(t.Text, "R7");
        ++names;
      }
  EXPECT_EQ(names, n - 1);
}

TEST_F(EventsTest, PrintReportFalseGivesNoPage) {
  Build(5);
  // With BeforePrint refusing the report, no page is started and no detail event fires.
  PrintReport = false;
  Report->Prepare();
  EXPECT_EQ(Report->Pages().PageCount(), 0);
  EXPECT_EQ(Count["startpage"], 0);
  EXPECT_EQ(Count["detail.before"], 0);
}

TEST_F(EventsTest, OnPrintDecidesTheTextAndDisabledBandsStillAsk) {
  Build(4);
  Name->OnPrint = [](TObject*, AnsiString& v) { v = "<" + v + ">"; };
  // A band switched off prints again once its event switches it on.
  Detail->SetEnabled(false);
  // This replaces Build's counting handler. Only N = 3 and N = 4 of the four rows pass, and
  // OnPrint wraps each value in angle brackets.
  Detail->BeforePrint = [this](TObject*, bool& print) { print = Q1->FieldByName("N")->AsInteger() > 2; };
  const auto pages = Prepared();
  std::vector<std::string> texts;
  for (const auto& t : pages[0])
    if (t.Text[0] == '<') texts.push_back(t.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"<R3>", "<R4>"}));
}

TEST_F(EventsTest, AnExceptionInAnEventLeavesTheEngineReusable) {
  Build(30);
  bool fail = true;
  Detail->BeforePrint = [&](TObject*, bool&) {
    // The throw at N = 12 must come out of Prepare and leave the engine not printing and with no
    // pages. A second run with the flag off then prints all 30.
    if (fail && Q1->FieldByName("N")->AsInteger() == 12) throw EConvertError("boom");
  };
  EXPECT_THROW(Report->Prepare(), EConvertError);
  EXPECT_FALSE(Report->Printing());
  EXPECT_EQ(Report->Pages().PageCount(), 0);
  fail = false;
  const auto pages = Prepared();
  int names = 0;
  for (const auto& page : pages)
    for (const auto& t : page) names += t.Text[0] == 'R';
  EXPECT_EQ(names, 30);
}

TEST_F(EventsTest, CancelStopsAfterTheCurrentBand) {
  Build(100);
  Detail->AfterPrint = [this](TObject*, bool) {
    // Cancelling in AfterPrint of record 10 still keeps that record, so exactly 10 names are
    // printed.
    if (Q1->FieldByName("N")->AsInteger() == 10) Report->Cancel();
  };
  Report->Prepare();
  EXPECT_TRUE(Report->Cancelled());
  int names = 0;
  for (const auto& page : PageTexts(Report->Pages()))
    for (const auto& t : page) names += t.Text[0] == 'R';
  EXPECT_EQ(names, 10);
}

// Without a preview window installed (or after an empty hook), a preview
// prepares the pages, and a close asked for meanwhile cancels them.
TEST_F(EventsTest, APreviewWithoutAWindowPreparesThePages) {
  Build(100);
  // The null hook leaves no window, so Preview just prepares all 100 records. The second run asks
  // for a close at record 10 and ends cancelled.
  TQRPreviewHookScope noWindow(nullptr);
  Report->Preview();
  EXPECT_FALSE(Report->Cancelled());
  EXPECT_EQ(Count["detail.after"], 100);
  EXPECT_GE(Report->Pages().PageCount(), 2);
  Detail->AfterPrint = [this](TObject*, bool) {
    if (Q1->FieldByName("N")->AsInteger() == 10) QRClosePreview();
  };
  Report->Preview();
  EXPECT_TRUE(Report->Cancelled());
}

// A hook installed for a scope is the one a preview uses, and the previous
// one is back afterwards.
TEST_F(EventsTest, APreviewHookScopePutsThePreviousOneBack) {
  Build(3);
  std::vector<std::string> shown;
  TQRPreviewHookScope outer([&](TQuickRep*) { shown.push_back("outer"); });
  {
    // The inner scope's hook serves the first preview. Once it ends, the outer hook is back for
    // the second.
    TQRPreviewHookScope inner([&](TQuickRep*) { shown.push_back("inner"); });
    Report->Preview();
  }
  Report->Preview();
  EXPECT_EQ(shown, (std::vector<std::string>{"inner", "outer"}));
}

}  // namespace
