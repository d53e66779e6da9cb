// Reads the spreadsheet and RTF exports back with LibreOffice, when it is
// installed, and checks that every text lands in its cell or paragraph.
#include "ExportTestSupport.h"

using namespace exporttest;

namespace {

using TRows = std::vector<std::vector<std::string>>;

// One line of LibreOffice's CSV: comma separated, texts in double quotes.
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"')
      fields.back() += line[++i];
    else if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted)
      fields.emplace_back();
    else
      fields.back() += c;
  }
  while (!fields.empty() && fields.back().empty()) fields.pop_back();
  return fields;
}

// The lines of a file split by the separator, without empty fields or lines.
TRows ReadRows(const std::string& path, bool csv) {
  std::string text = ReadFile(path);
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  TRows rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    if (csv) {
      fields = CsvFields(line);
    } else {
      std::istringstream cells(line);
      for (std::string cell; std::getline(cells, cell, '\t');)
        if (!cell.empty()) fields.push_back(cell);
    }
    if (!fields.empty()) rows.push_back(fields);
  }
  return rows;
}

std::string Show(const TRows& rows) {
  std::string s;
  for (const auto& row : rows) {
    for (const auto& cell : row) s += "[" + cell + "]";
    s += "\n";
  }
  return s;
}

bool Succeeds(const std::string& command) { return std::system(command.c_str()) == 0; }

TEST(ReaderTest, LibreOfficeReadsTheTextsBackWhenInstalled) {
  // Both the spreadsheet and the word-processor parts are needed: either may be
  // installed alone.
  if (!Succeeds("p=$(dirname \"$(readlink -f \"$(command -v soffice)\")\") 2>/dev/null &&"
                " test -e \"$p/libsclo.so\" && test -e \"$p/libswlo.so\""))
    GTEST_SKIP() << "no LibreOffice Calc and Writer installed";
  TTempDir dir;
  auto arial = MakeFont();
  auto bold = MakeFont("Arial", 10, TFontStyles() << fsBold);
  auto courier = MakeFont("Courier New", 14, TFontStyles() << fsItalic, clRed);
  AnsiString longText;
  while (longText.size() < 300) longText += "long text " + IntToStr(int64_t(longText.size())) + " ";
  // Two pages; the second row of page 1 arrives right to left.
  std::vector<TPage> pages = {
      {{200, 200, bold.get(), "Name"},
       {600, 200, bold.get(), "City"},
       {1500, 200, bold.get(), "Amount", eaRight},
       {1500, 300, arial.get(), "1.234,50", eaRight},
       {600, 300, arial.get(), "K\xF6ln"},
       {200, 300, arial.get(), "M\xFCller"}},
      {{200, 200, courier.get(), "Line one\r\nline two"},
       {600, 200, arial.get(), "a}b {c} \\d"},
       {200, 400, arial.get(), longText}},
  };
  for (const char* name : {"sheet-wk1.wk1", "sheet-wq1.wq1", "sheet-xls.xls", "doc.rtf"}) {
    std::unique_ptr<TExtraFilter> f;
    std::string ext = fs::path(name).extension().string();
    if (ext == ".wk1") f = std::make_unique<TWK1Filter>(dir / name);
    if (ext == ".wq1") f = std::make_unique<TWQ1Filter>(dir / name);
    if (ext == ".xls") f = std::make_unique<TXLSFilter>(dir / name);
    if (ext == ".rtf") f = std::make_unique<TRTFFilter>(dir / name);
    RunExport(*f, pages);
  }

  // A private profile keeps the run away from any user's settings.
  auto convert = [&](const std::string& to, const std::string& files) {
    return Succeeds("cd " + dir.Path.string() + " && timeout 120 soffice -env:UserInstallation=file://" +
                    (dir / "profile") + " --headless --convert-to '" + to + "' --outdir " + (dir / "out") + " " +
                    files + " >/dev/null 2>&1");
  };
  ASSERT_TRUE(convert("csv:Text - txt - csv (StarCalc):44,34,76,1", "sheet-wk1.wk1 sheet-wq1.wq1 sheet-xls.xls"));
  ASSERT_TRUE(convert("txt:Text", "doc.rtf"));
  ASSERT_TRUE(convert("html:HTML (StarCalc)", "sheet-xls.xls"));

  // XLS and RTF declare Windows-1252, so the accents come back; the Lotus
  // formats carry no code page and the reader decodes them as DOS text.
  const std::string mueller = "M\xC3\xBCller", koeln = "K\xC3\xB6ln";
  const std::string upTo255 = longText.substr(0, 255);
  struct {
    const char* File;
    bool Csv, Accents;
    std::string Long;
  } cases[] = {{"sheet-wk1.csv", true, false, longText},
               {"sheet-wq1.csv", true, false, upTo255},
               {"sheet-xls.csv", true, true, upTo255},
               {"doc.txt", false, true, longText}};
  for (const auto& c : cases) {
    TRows rows = ReadRows(dir / ("out/" + std::string(c.File)), c.Csv);
    EXPECT_EQ(rows.size(), 4u) << c.File << ":\n" << Show(rows);
    if (rows.size() != 4u) continue;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Name", "City", "Amount"})) << c.File;
    EXPECT_EQ(rows[1].size(), 3u) << c.File << ":\n" << Show(rows);
    if (rows[1].size() != 3u) continue;
    if (c.Accents) {
      EXPECT_EQ(rows[1][0], mueller) << c.File;
      EXPECT_EQ(rows[1][1], koeln) << c.File;
    }
    EXPECT_EQ(rows[1][2], "1.234,50") << c.File;
    EXPECT_EQ(rows[2], (std::vector<std::string>{"Line one line two", "a}b {c} \\d"})) << c.File;
    EXPECT_EQ(rows[3], std::vector<std::string>{c.Long}) << c.File;
  }

  // The cell looks survive too: bold headings, a regular amount.
  std::string html = ReadFile(dir / "out/sheet-xls.html");
  auto cellOf = [&](const std::string& text) {
    size_t at = html.find(">" + text + "<");
    size_t start = at == std::string::npos ? at : html.rfind("<td", at);
    return start == std::string::npos ? std::string() : html.substr(start, at - start);
  };
  EXPECT_NE(cellOf("Name").find("<b>"), std::string::npos) << cellOf("Name");
  EXPECT_NE(cellOf("Amount").find("<b>"), std::string::npos) << cellOf("Amount");
  EXPECT_EQ(cellOf("1.234,50").find("<b>"), std::string::npos) << cellOf("1.234,50");
  EXPECT_NE(cellOf("1.234,50"), "");
}

}  // namespace
