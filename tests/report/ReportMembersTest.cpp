// The script's members on the report (EXPORT, PREPARE, PAGENUMBER, SAVE),
// on rich texts (their lines and LOADANDEVAL) and CREATE, evaluated as a
// program's expressions are, over a real report and real files.
#include <filesystem>
#include <fstream>

#include "FileSystem.h"
#include "QRPFile.h"
#include "ReportMembers.h"
#include "RichText.h"
#include "RunFixture.h"

namespace fs = std::filesystem;

namespace {

// SetUp gives Q2 a statement that matches no rows (ID < 0) and stops QRSubDetail1 from printing
// when empty. It also puts a TQRDBText named Name1 on QRBand4, bound to Q1's NAME field.
class ReportMembersTest : public RunTest {
protected:
  void SetUp() override {
    RunTest::SetUp();
    Form().Query(2)->SQL()->SetText("select * from cust where ID < 0");
    if (auto* sub = Find<TQRSubDetail>("QRSubDetail1")) sub->SetPrintIfEmpty(false);
    auto* name = new TQRDBText(&Form());
    name->SetName("Name1");
    name->SetParent(Find<TWinControl>("QRBand4"));
    name->SetDataSet(Form().Query(1));
    name->SetDataField("NAME");
  }
  static std::string Eval(const std::string& text) {
    const IValuePtr value = ParseScriptText(text);
    return value ? value->ReadString() : std::string("<none>");
  }
  // The file is read in binary so that its bytes are compared as written, with no line-end
  // translation.
  static std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Builds a path inside the fixture's temporary directory.
  std::string In(const std::string& name) const { return (Temp.Path() / name).string(); }
};

// The table traces how a file name and format become the written name. For example, "out" with csv
// gives out.csv.txt, and an empty format adds .txt unless the name already ends in .txt. Also,
// page.HTML is kept as it is, and " HTM " gives web.htm. An empty Contains is always found.
TEST_F(ReportMembersTest, ExportFileNamesAndFormats) {
  struct TCase {
    std::string Name, Format, Written;
    std::string Contains;  // a text the written file holds
  };
  const std::vector<TCase> cases = {
      {"out", "csv", "out.csv.txt", "C17"},
      {"plain", "", "plain.txt", "C17"},
      {"notes.txt", "", "notes.txt", "C17"},
      {"page.HTML", "html", "page.HTML", "<table"},
      {"web", " HTM ", "web.htm", "C17"},
      {"pages", "qrp", "pages.qrp", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name + "/" + c.Format);
    EXPECT_EQ(Eval("QuickRep1.EXPORT('" + In(c.Name) + "', '" + c.Format + "')"), "TRUE");
    const fs::path written = Temp.Path() / c.Written;
    ASSERT_TRUE(fs::exists(written));
    EXPECT_NE(ReadAll(written).find(c.Contains), std::string::npos);
  }
  // The page file holds the prepared pages: the preview's loader reads them back.
  TQRPageModel pages;
  // The page file is read back with the preview's loader and must hold as many pages as the report
  // prepared.
  QRLoadPages(pages, In("pages.qrp"));
  EXPECT_EQ(pages.PageCount(), Report().Pages().PageCount());
  // An unknown format writes nothing.
  EXPECT_EQ(Eval("QuickRep1.EXPORT('" + In("x") + "', 'doc')"), "TRUE");
  EXPECT_FALSE(fs::exists(Temp.Path() / "x.doc"));
  // For the csv format, ".txt" is appended even when the name already ends in .csv, in either
  // case.
  EXPECT_EQ(ExportFileName("out.CSV", "csv"), "out.CSV.txt");
  EXPECT_EQ(ExportFileName("out.csv", "csv"), "out.csv.txt");
}

// PREPARE answers with the page count as text, which is at least 2 for the test data. After Q1 is
// given a table that does not exist, it answers "0".
TEST_F(ReportMembersTest, PrepareGivesThePageCount) {
  const std::string count = Eval("QuickRep1.PREPARE");
  EXPECT_GE(std::stoi(count), 2);
  EXPECT_EQ(count, std::to_string(Report().Pages().PageCount()));
  // A report that cannot be prepared counts what it has.
  Form().Query(1)->SQL()->SetText("select * from nosuchtable");
  EXPECT_EQ(Eval("QuickRep1.PREPARE"), "0");
}

// The OnNewPage procedure adds PAGENUMBER once per page, so after n pages P is 1+…+n = n(n+1)/2.
// For example, 3 pages give 6.
TEST_F(ReportMembersTest, PageNumberWhilePrinting) {
  SetProgram("Procedure Main;\r\nbegin\r\nend;\r\nProcedure QuickRep1_OnNewPage;\r\nbegin\r\n"
             "P:=P+QuickRep1.PAGENUMBER;\r\nend;");
  GlobalExprVar().SetVariable("P", "0", vkInteger);
  TReportRun(*Doc).Preview();
  const int pages = Report().Pages().PageCount();
  EXPECT_EQ(GlobalExprVar().VariableText("P"), std::to_string(pages * (pages + 1) / 2));
  EXPECT_EQ(Eval("QuickRep1.PRINTING"), "FALSE");
}

TEST_F(ReportMembersTest, CreatePlacesDesignerComponents) {
  // CREATE answers with the new component's name, and each call takes the next free number.
  EXPECT_EQ(Eval("CREATE('label', 'QRBand4')"), "qrLabel1");
  EXPECT_EQ(Eval("CREATE('label', 'QRBand4')"), "qrLabel2");
  auto* label = Find<TControl>("qrLabel1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Parent(), Find<TControl>("QRBand4"));
  EXPECT_EQ(Eval("qrLabel1.CLASSNAME"), label->ClassName());
}

// TEXTEVAL replaces each {{ }} block with its value, so {{ 40+2 }} becomes 42. CLOSEALL is
// expected to raise two close requests and to set StopRequested on the session.
TEST_F(ReportMembersTest, HostCallsReachTheDocument) {
  auto& host = static_cast<TReportHost&>(ScriptHost());
  int closeRequests = 0;
  host.OnCloseRequest = [&] { ++closeRequests; };
  EXPECT_EQ(Eval("TEXTEVAL('n={{ 40+2 }}')"), "n=42");
  Eval("TOCLIPBOARD('from the program')");
  EXPECT_EQ(Clipboard()->AsText(), "from the program");
  Eval("CLOSEALL");
  EXPECT_EQ(closeRequests, 2);
  EXPECT_TRUE(ScriptSession().StopRequested);
  EXPECT_EQ(host.ReportForm(), &Form());
}

// SAVE writes the .rp file named by SetE_File and a .pr file with the same stem beside it.
TEST_F(ReportMembersTest, SaveWritesTheReportPair) {
  Doc->SetE_File(In("saved.rp"));
  EXPECT_EQ(Eval("QuickRep1.SAVE"), "FALSE");
  EXPECT_TRUE(fs::exists(Temp.Path() / "saved.rp"));
  EXPECT_TRUE(fs::exists(Temp.Path() / "saved.pr"));
}

class RichTextMembersTest : public ReportMembersTest {
protected:
  // Puts a rich text named Rich1 on QRBand2 for the member tests.
  void SetUp() override {
    ReportMembersTest::SetUp();
    Rich = new TQRRichText(&Form());
    Rich->SetName("Rich1");
    Rich->SetParent(Find<TWinControl>("QRBand2"));
  }
  TQRRichText* Rich = nullptr;
};

// The steps run in order, and each one depends on the one before. DELETE(0) removes "one", so
// STRINGS(0) then reads "two". An index out of range, as in STRINGS(7), answers FALSE.
TEST_F(RichTextMembersTest, Lines) {
  Rich->Lines()->SetText("one\r\ntwo\r\nthree");
  struct TStep {
    std::string Text, Result;
  };
  const std::vector<TStep> steps = {
      {"Rich1.COUNT", "3"},          {"Rich1.STRINGS(1)", "two"},   {"Rich1.INDEXOF('three')", "2"},
      {"Rich1.INDEXOF('four')", "-1"}, {"Rich1.DELETE(0)", "TRUE"}, {"Rich1.STRINGS(0)", "two"},
      {"Rich1.ADD('x')", "FALSE"},   {"Rich1.STRINGS(7)", "FALSE"}, {"Rich1.CLEAR", "TRUE"},
      {"Rich1.COUNT", "0"},
  };
  for (const TStep& s : steps) EXPECT_EQ(Eval(s.Text), s.Result) << s.Text;
  Rich->Lines()->SetText("saved line");
  // Round trip: the line is saved, the lines are cleared, and then the file is loaded back.
  EXPECT_EQ(Eval("Rich1.SAVETOFILE('" + In("r.txt") + "')"), "TRUE");
  EXPECT_EQ(Eval("Rich1.CLEAR"), "TRUE");
  EXPECT_EQ(Eval("Rich1.LOADFROMFILE('" + In("r.txt") + "')"), "TRUE");
  EXPECT_EQ(Eval("Rich1.STRINGS(0)"), "saved line");
}

TEST_F(RichTextMembersTest, LoadAndEvalKeepsTheFormatting) {
  GlobalExprVar().SetVariable("WHO", "Ann", vkString);
  // The braces are escaped in RTF, so the {{ }} markers sit inside a bold group and an italic
  // group. NOSUCH evaluates to nothing, which leaves the two spaces in "Broken  here".
  std::ofstream(In("letter.rtf"), std::ios::binary)
      << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Dear {\\b \\{\\{ WHO \\}\\}}, you owe "
         "{\\i \\{\\{ 6*7 \\}\\} EUR}.\\par Broken \\{\\{ NOSUCH \\}\\} here}";
  // TEMP.RTF in the current directory is noted beforehand. The test can then show that the work
  // file never touches it, and that no "vorda-rich-" file remains in the temporary directory.
  const fs::path cwdTemp = fs::current_path() / "TEMP.RTF";
  const bool hadTemp = fs::exists(cwdTemp);
  EXPECT_EQ(Eval("Rich1.LOADANDEVAL('" + In("letter.rtf") + "')"), "TRUE");
  const TRichDocument document = ReadRtf(Rich->Lines()->Text());
  EXPECT_EQ(document.PlainText(), "Dear Ann, you owe 42 EUR.\r\nBroken  here");
  bool boldAnn = false, italic42 = false;
  for (const TRichParagraph& p : document.Paragraphs)
    for (const TRichRun& r : p.Runs) {
      boldAnn |= r.Text == "Ann" && r.Style.Contains(fsBold);
      italic42 |= r.Text.find("42") != AnsiString::npos && r.Style.Contains(fsItalic);
    }
  EXPECT_TRUE(boldAnn);
  EXPECT_TRUE(italic42);
  // The work file is private and gone.
  EXPECT_EQ(fs::exists(cwdTemp), hadTemp);
  for (const auto& entry : fs::directory_iterator(TempDirectory()))
    EXPECT_EQ(entry.path().filename().string().rfind("vorda-rich-", 0), std::string::npos);
}

// The program names the file in the code page; the file system has it in UTF-8.
TEST_F(RichTextMembersTest, LoadAndEvalFindsANameWithLettersBeyondAscii) {
  // The file name on disk is written as UTF-8 bytes, while the script passes a single code-page
  // byte. LOADANDEVAL must map one to the other to find the file.
  std::ofstream(In("Brief-\xC3\xA4.rtf"), std::ios::binary) << "{\\rtf1\\ansi Hello \\{\\{ 6*7 \\}\\}}";
  EXPECT_EQ(Eval("Rich1.LOADANDEVAL('" + In("Brief-") + "\xE4.rtf')"), "TRUE");
  EXPECT_EQ(ReadRtf(Rich->Lines()->Text()).PlainText(), "Hello 42");
}

// A file that does not exist makes LOADANDEVAL answer FALSE.
TEST_F(RichTextMembersTest, LoadAndEvalOfAMissingFileIsFalse) {
  EXPECT_EQ(Eval("Rich1.LOADANDEVAL('" + In("missing.rtf") + "')"), "FALSE");
}

}  // namespace
