// The built-in text, CSV and HTML filters: one line or table row per text row,
// columns in order, offered in a fixed order.
#include <fstream>
#include <sstream>

#include "QRExportDriver.h"
#include "QRTextFilters.h"
#include "ReportFixture.h"

namespace {

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TextFiltersTest : public ReportTest {
protected:
  // Two columns per row: a left-aligned name and a right-aligned amount,
  // arriving right column first.
  void Build() {
    MakeTable("t", "create table t (NAME VARCHAR(20), AMOUNT VARCHAR(10));"
                   "insert into t values ('Smith, J', '1.00'),('say \"hi\"','20.50'),('<b>&co','300');");
    TQuery* q = Query("Q1", "select * from t");
    Report->SetDataSet(q);
    auto* detail = Band("Detail", rbDetail, 20);
    auto* amount = DBText(detail, "tAmount", q, "AMOUNT");
    amount->SetLeft(300);
    amount->SetWidth(100);
    amount->SetAutoSize(false);
    amount->SetAlignment(taRightJustify);
    DBText(detail, "tName", q, "NAME")->SetLeft(0);
    Report->Prepare();
  }
  std::string Export(TQRExportFilter& filter) {
    QRExportPages(Report->Pages(), filter, Report->Font());
    return ReadFile(filter.FileName());
  }
};

TEST_F(TextFiltersTest, TextCsvAndHtmlWriteOneLineOrRowPerRowInColumnOrder) {
  Build();
  TQRTextExportFilter text(Dir() + "r.txt");
  const std::string txt = Export(text);
  std::istringstream lines(txt);
  std::string first;
  std::getline(lines, first);
  // Columns count from the paper's edge: the 5 mm margin is three blanks.
  EXPECT_EQ(first.find("Smith, J"), 3u) << txt;
  EXPECT_GT(first.find("1.00"), 20u);  // the amount stands in its own column
  // Right-aligned amounts end in one column.
  std::string second, third;
  std::getline(lines, second);
  std::getline(lines, third);
  EXPECT_EQ(first.find_last_not_of("\r"), second.find_last_not_of("\r")) << txt;
  EXPECT_EQ(first.find_last_not_of("\r"), third.find_last_not_of("\r")) << txt;

  TQRCSVExportFilter csv(Dir() + "r.csv", ",");
  EXPECT_EQ(Export(csv), "\"Smith, J\",1.00\r\n\"say \"\"hi\"\"\",20.50\r\n<b>&co,300\r\n");
  TQRCSVExportFilter semi(Dir() + "s.csv", ";");
  EXPECT_EQ(Export(semi), "Smith, J;1.00\r\n\"say \"\"hi\"\"\";20.50\r\n<b>&co;300\r\n");

  TQRHTMLExportFilter html(Dir() + "r.html");
  const std::string h = Export(html);
  EXPECT_NE(h.find("<tr><td>&lt;b&gt;&amp;co</td><td>300</td></tr>"), std::string::npos) << h;
  EXPECT_NE(h.find("<td>say &quot;hi&quot;</td>"), std::string::npos);
  EXPECT_EQ(h.find("<b>"), std::string::npos);
}

TEST_F(TextFiltersTest, BuiltInFiltersAreTextCsvHtmlInThatOrder) {
  const auto filters = QRBuiltInFilters(";");
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0].Extension, "TXT");
  EXPECT_EQ(filters[1].Extension, "CSV");
  EXPECT_EQ(filters[2].Extension, "HTML");
}

}  // namespace
