// Layout and pagination checked page by page over generated data: headers,
// footers, title, summary, groups, child bands, sub-details and stretching.
#include <algorithm>

#include "QRUnits.h"
#include "ReportFixture.h"

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The texts of all pages that start with prefix, in page order.
std::vector<std::string> All(const std::vector<TPageTexts>& pages, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& page : pages)
    for (const auto& t : page)
      if (StartsWith(t.Text, prefix)) out.push_back(t.Text);
  return out;
}

std::vector<std::string> Expected(const std::string& prefix, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

class LayoutTest : public ReportTest {
protected:
  // Page header, title, column header, detail of NAME, summary and footer,
  // each with one label naming it.
  void BuildList(int rows, int groupSize = 1000000) {
    MakeRows(rows, groupSize);
    Q1 = Query("Q1", "select * from rows order by N");
    Report->SetDataSet(Q1);
    Label(Band("PageHeader", rbPageHeader, 30), "lPH", "PH");
    Title = Band("Title", rbTitle, 50);
    Label(Title, "lTitle", "TITLE");
    Label(Band("ColumnHeader", rbColumnHeader, 20), "lCH", "CH");
    Detail = Band("Detail", rbDetail, 20);
    DBText(Detail, "tName", Q1, "NAME");
    Label(Band("Summary", rbSummary, 40), "lSum", "SUM");
    Footer = Band("PageFooter", rbPageFooter, 30);
    Label(Footer, "lPF", "PF");
  }

  float FooterTop() const {
    const TQRPage& p = *Report->Page();
    return float(p.PaperHeightPx() - p.BottomPx() - 30);
  }

  // Headers on every page, the footer at the bottom of every page and no
  // other text reaching into it.
  void CheckFrame(const std::vector<TPageTexts>& pages) {
    ASSERT_FALSE(pages.empty());
    for (size_t p = 0; p < pages.size(); ++p) {
      const TPageTexts& t = pages[p];
      ASSERT_GE(t.size(), 3u) << "page " << p + 1;
      EXPECT_EQ(t[0].Text, "PH") << "page " << p + 1;
      EXPECT_EQ(t[p == 0 ? 2 : 1].Text, "CH") << "page " << p + 1;
      EXPECT_EQ(t.back().Text, "PF") << "page " << p + 1;
      EXPECT_NEAR(t.back().Y, FooterTop(), 0.01) << "page " << p + 1;
      for (size_t i = 0; i + 1 < t.size(); ++i)
        EXPECT_LE(t[i].Y + t[i].H, FooterTop() + 0.01) << "page " << p + 1 << " text " << t[i].Text;
    }
  }

  TQuery* Q1 = nullptr;
  TQRBand *Title = nullptr, *Detail = nullptr, *Footer = nullptr;
};

TEST_F(LayoutTest, ListRunsOverPagesWithHeadersFooterTitleAndSummary) {
  BuildList(200);
  const auto pages = Prepared();
  ASSERT_GT(pages.size(), 3u);
  CheckFrame(pages);
  EXPECT_EQ(All(pages, "TITLE").size(), 1u);
  EXPECT_EQ(pages[0][1].Text, "TITLE");
  EXPECT_EQ(All(pages, "R"), Expected("R", 1, 200));
  // Every page but the last is filled: the next detail would not have fitted.
  for (size_t p = 0; p + 1 < pages.size(); ++p) {
    const TPageText& last = pages[p][pages[p].size() - 2];
    EXPECT_GT(last.Y + 20 + 20, FooterTop()) << "page " << p + 1;
  }
  const TPageTexts& last = pages.back();
  ASSERT_GE(last.size(), 3u);
  EXPECT_EQ(last[last.size() - 2].Text, "SUM");
  EXPECT_EQ(last[last.size() - 3].Text, "R200");
}

TEST_F(LayoutTest, FirstPageHeaderAndLastPageFooterOptions) {
  BuildList(200);
  Report->SetOptions({});
  const auto pages = Prepared();
  ASSERT_GT(pages.size(), 1u);
  EXPECT_EQ(pages[0][0].Text, "TITLE");
  EXPECT_EQ(pages[1][0].Text, "PH");
  EXPECT_EQ(pages[0].back().Text, "PF");
  EXPECT_EQ(pages.back().back().Text, "SUM");
}

TEST_F(LayoutTest, ForceNewPageBreaksUnlessThePageIsEmpty) {
  BuildList(30, 10);
  auto* group = Band<TQRGroup>("Group", 20);
  group->SetExpression("GRP");
  DBText(group, "tGrp", Q1, "GRP")->OnPrint = [](TObject*, AnsiString& v) { v = "GH" + v; };
  group->SetForceNewPage(true);
  const auto pages = Prepared();
  ASSERT_EQ(pages.size(), 3u);
  CheckFrame(pages);
  for (size_t p = 0; p < 3; ++p) {
    // The first group follows the title on page 1: that page was not empty.
    EXPECT_EQ(pages[p][p == 0 ? 3 : 2].Text, "GH" + std::to_string(p + 1)) << "page " << p + 1;
    EXPECT_EQ(All({pages[p]}, "R"), Expected("R", int(p) * 10 + 1, int(p) * 10 + 10));
  }
}

TEST_F(LayoutTest, ChildPrintsAfterItsParentAndNotWhenTheParentIsSuppressed) {
  BuildList(10);
  Detail->SetHasChild(true);
  ASSERT_NE(Detail->ChildBand(), nullptr);
  Detail->ChildBand()->SetHeight(15);
  Label(Detail->ChildBand(), "lChild", "")->OnPrint = [this](TObject*, AnsiString& v) {
    v = "K" + Q1->FieldByName("N")->AsString();
  };
  Detail->BeforePrint = [this](TObject*, bool& print) { print = Q1->FieldByName("N")->AsInteger() % 3 != 0; };
  const auto pages = Prepared();
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> seq;
  for (const auto& t : pages[0])
    if (StartsWith(t.Text, "R") || StartsWith(t.Text, "K")) seq.push_back(t.Text);
  EXPECT_EQ(seq, (std::vector<std::string>{"R1", "K1", "R2", "K2", "R4", "K4", "R5", "K5", "R7", "K7", "R8", "K8",
                                           "R10", "K10"}));
}

// Group headers at every change with the footers of the group that ended;
// over many shifts of the first page a group header never ends a page.
TEST_F(LayoutTest, GroupsHeadAndFootEveryChangeAndNoHeaderIsOrphaned) {
  BuildList(120, 7);
  auto* group = Band<TQRGroup>("Group", 25);
  group->SetExpression("GRP");
  DBText(group, "tGrp", Q1, "GRP")->OnPrint = [](TObject*, AnsiString& v) { v = "GH" + v; };
  auto* footer = Band("GroupFooter", rbGroupFooter, 18);
  DBText(footer, "tGF", Q1, "GRP")->OnPrint = [](TObject*, AnsiString& v) { v = "GF" + v; };
  group->SetFooterBand(footer);
  int orphansChecked = 0;
  for (int titleHeight = 10; titleHeight <= 60; titleHeight += 2) {
    Title->SetHeight(titleHeight);
    const auto pages = Prepared();
    CheckFrame(pages);
    EXPECT_EQ(All(pages, "R"), Expected("R", 1, 120));
    std::vector<std::string> seq;
    for (const auto& page : pages)
      for (const auto& t : page)
        if (StartsWith(t.Text, "G") || StartsWith(t.Text, "R")) seq.push_back(t.Text);
    // GH g, its seven rows, then the footer printed at the change (it reads
    // the next group's first record) or after the data.
    std::vector<std::string> want;
    for (int g = 1, n = 1; n <= 120; ++g) {
      want.push_back("GH" + std::to_string(g));
      for (int k = 0; k < 7 && n <= 120; ++k, ++n) want.push_back("R" + std::to_string(n));
      want.push_back("GF" + std::to_string(n <= 120 ? g + 1 : g));
    }
    EXPECT_EQ(seq, want) << "title height " << titleHeight;
    for (size_t p = 0; p + 1 < pages.size(); ++p) {
      const std::string& lastContent = pages[p][pages[p].size() - 2].Text;
      EXPECT_FALSE(StartsWith(lastContent, "GH")) << "title height " << titleHeight << " page " << p + 1;
      ++orphansChecked;
    }
  }
  EXPECT_GT(orphansChecked, 50);
}

// With the header held back a page may end a little early; it must never
// end with the header alone, also when the header has a child band.
TEST_F(LayoutTest, GroupHeaderWithChildMovesAlongToTheNextPage) {
  BuildList(60, 4);
  auto* group = Band<TQRGroup>("Group", 22);
  group->SetExpression("GRP");
  DBText(group, "tGrp", Q1, "GRP")->OnPrint = [](TObject*, AnsiString& v) { v = "GH" + v; };
  group->SetHasChild(true);
  Label(group->ChildBand(), "lGC", "GC");
  for (int titleHeight = 10; titleHeight <= 50; titleHeight += 5) {
    Title->SetHeight(titleHeight);
    const auto pages = Prepared();
    CheckFrame(pages);
    EXPECT_EQ(All(pages, "R"), Expected("R", 1, 60));
    EXPECT_EQ(All(pages, "GC").size(), 15u);
    for (size_t p = 0; p + 1 < pages.size(); ++p) {
      const std::string& lastContent = pages[p][pages[p].size() - 2].Text;
      EXPECT_FALSE(StartsWith(lastContent, "GH") || lastContent == "GC") << "title " << titleHeight << " page " << p + 1;
    }
  }
}

TEST_F(LayoutTest, SubDetailPrintsHeaderRowsAndFooterPerMasterRecord) {
  BuildList(3);
  MakeTable("items",
            "create table items (MID INTEGER, TXT VARCHAR(10));"
            "insert into items values (1,'a'),(1,'b'),(3,'c'),(3,'d'),(3,'e');");
  TQuery* q2 = Query("Q2", "select * from items where MID = :M order by TXT");
  auto* sub = Band<TQRSubDetail>("SubDetail", 18);
  sub->SetDataSet(q2);
  sub->SetMaster(Report);
  DBText(sub, "tTxt", q2, "TXT")->OnPrint = [](TObject*, AnsiString& v) { v = "I" + v; };
  // The creator turns a page header into the sub-detail's header this way.
  auto* header = Band("SubHeader", rbPageHeader, 16);
  Label(header, "lSH", "SH");
  auto* footer = Band("SubFooter", rbGroupFooter, 16);
  Label(footer, "lSF", "SF");
  sub->SetHeaderBand(header);
  sub->SetFooterBand(footer);
  Detail->BeforePrint = [this, q2](TObject*, bool&) {
    q2->Close();
    q2->ParamByName("M")->SetAsInteger(Q1->FieldByName("N")->AsInteger());
  };
  const auto pages = Prepared();
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> seq;
  for (const auto& t : pages[0])
    if (t.Text != "TITLE" && t.Text != "CH" && t.Text != "PF") seq.push_back(t.Text);
  EXPECT_EQ(seq, (std::vector<std::string>{"PH", "R1", "SH", "Ia", "Ib", "SF", "R2", "SH", "SF", "R3", "SH", "Ic",
                                           "Id", "Ie", "SF", "SUM"}));
  sub->SetPrintIfEmpty(false);
  const auto again = Prepared();
  EXPECT_EQ(All(again, "S").size(), 1u + 2 * 2);  // SUM and two header/footer pairs
}

TEST_F(LayoutTest, StretchedMemoOfFortyLinesSpillsAcrossThePageBreak) {
  BuildList(3);
  auto* memo = new TQRMemo(Form);
  memo->SetName("Memo");
  memo->SetParent(Detail);
  memo->SetTop(0);
  memo->SetHeight(20);
  memo->SetAutoStretch(true);
  for (int i = 1; i <= 40; ++i) memo->Lines()->Add("L" + std::to_string(i));
  const auto pages = Prepared();
  ASSERT_EQ(pages.size(), 2u);
  CheckFrame(pages);
  std::vector<std::string> want;
  for (int r = 0; r < 3; ++r)
    for (int i = 1; i <= 40; ++i) want.push_back("L" + std::to_string(i));
  EXPECT_EQ(All(pages, "L"), want);
  // Each page's lines go down the page without overlapping.
  for (const auto& page : pages) {
    float bottom = 0;
    for (const auto& t : page)
      if (StartsWith(t.Text, "L")) {
        EXPECT_GE(t.Y + 0.01, bottom) << t.Text;
        bottom = t.Y + t.H;
      }
  }
  // The second memo starts on page 1 and goes on right below the next
  // page's headers.
  EXPECT_GT(All({pages[0]}, "L").size(), 40u);
  EXPECT_LT(All({pages[0]}, "L").size(), 80u);
  const TPageTexts& p2 = pages[1];
  ASSERT_GE(p2.size(), 3u);
  EXPECT_TRUE(StartsWith(p2[2].Text, "L"));
  EXPECT_NEAR(p2[2].Y, p2[1].Y + 20, 0.01);
}

TEST_F(LayoutTest, EmptySqlIsAnEmptyDataSetAndNoDataSetPrintsTheDetailOnce) {
  BuildList(5);
  Q1->SQL()->Clear();
  auto pages = Prepared();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(All(pages, "R").empty());
  EXPECT_EQ(All(pages, "SUM").size(), 1u);
  Report->SetDataSet(nullptr);
  Label(Detail, "lOnce", "ONCE", 0);
  pages = Prepared();
  EXPECT_EQ(All(pages, "ONCE").size(), 1u);
}

TEST_F(LayoutTest, NewPageFromAnEventBreaksBeforeTheNextBand) {
  BuildList(6);
  Detail->AfterPrint = [this](TObject*, bool) {
    if (Q1->FieldByName("N")->AsInteger() == 2) Report->NewPage();
  };
  const auto pages = Prepared();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(All({pages[0]}, "R"), Expected("R", 1, 2));
  EXPECT_EQ(All({pages[1]}, "R"), Expected("R", 3, 6));
}

TEST_F(LayoutTest, DataSetMovedToItsLastRecordEndsTheDetailLoop) {
  BuildList(50);
  Detail->BeforePrint = [this](TObject*, bool&) {
    if (Q1->FieldByName("N")->AsInteger() == 5) Q1->Last();
  };
  const auto pages = Prepared();
  // The fifth record's band prints the last record, then the data ends.
  EXPECT_EQ(All(pages, "R"), (std::vector<std::string>{"R1", "R2", "R3", "R4", "R50"}));
  EXPECT_EQ(All(pages, "SUM").size(), 1u);
}

TEST_F(LayoutTest, LandscapeLetterPageAndBandWidth) {
  Report->Page()->SetPaperSize(qpLetter);
  Report->Page()->SetOrientation(poLandscape);
  EXPECT_NEAR(Report->Page()->PaperWidthMM(), 279.4, 1e-9);
  EXPECT_NEAR(Report->Page()->PaperHeightMM(), 215.9, 1e-9);
  Report->SetUnits(quInches);
  EXPECT_NEAR(Report->Page()->LeftMargin(), 5 / 25.4, 1e-9);
  EXPECT_NEAR(Report->Page()->PaperWidthMM(), 279.4, 1e-9);
  // A4 portrait with 5 mm side margins: 200 mm of band.
  auto* fresh = new TQuickRep(Form);
  EXPECT_EQ(fresh->BandWidth(), 756);
  EXPECT_DOUBLE_EQ(QRUnits::PixelsToTenthsMM(96), 254);
}

}  // namespace
