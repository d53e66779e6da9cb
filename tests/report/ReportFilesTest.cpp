// A report's pair of files: the default new report, where save and load put
// and find the two files, their messages, identical bytes on a round trip,
// and a damaged file, a read-only folder or a full disk leaving the open
// report and the old files as they were.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "CodePage.h"
#include "DesignKinds.h"
#include "Dialogs.h"
#include "QRChart.h"
#include "QtBridge.h"
#include "ReportDocument.h"
#include "Streaming.h"
#include "TestDirs.h"

namespace fs = std::filesystem;
using vorda::test::TTempDir;

namespace {

// Reads the whole file in binary mode, so CRLF line ends stay as written and byte comparisons are
// exact.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces the file's content with the given bytes, with no line-end conversion.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Sorted, so comparisons do not depend on the order in which the directory yields its entries.
std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ReportFilesTest : public ::testing::Test {
protected:
  // The recording handler is made and installed before any test body runs, so every message of
  // every test is recorded.
  ReportFilesTest() : Dialogs(MakeHandler()) {}

  // Ownership passes to the dialog scope while Recorder keeps a plain pointer, valid for as long
  // as the fixture lives.
  std::unique_ptr<TDialogHandler> MakeHandler() {
    auto handler = std::make_unique<TRecordingDialogHandler>();
    Recorder = handler.get();
    return handler;
  }

  // Null when the name is unknown or the component is not a control.
  TControl* Control(TReportDocument& doc, const AnsiString& name) {
    return dynamic_cast<TControl*>(doc.Form().FindComponent(name));
  }

  // A report with one of each kind of part, queries with SQL and a program.
  void BuildRichReport(TReportDocument& doc) {
    // A cleared new report, to which one part of each kind is then added on the detail, title and
    // sub-detail bands.
    doc.NewReport(true);
    TA_ReportForm& form = doc.Form();
    form.Query(1)->SetDatabaseName("DEMO");
    // Three CRLF lines with a doubled quote inside the SQL literal; the round-trip test expects
    // all three lines back.
    form.Query(1)->SQL()->SetText("select NAME, COUNTRY\r\nfrom customer\r\nwhere COUNTRY = 'It''s'");
    form.Query(2)->SQL()->Add("select * from orders");
    TControl* detail = Control(doc, "QRBand4");
    auto* label = static_cast<TQRLabel*>(form.CreateComponent(detail, DesignKind::Label));
    // The caption mixes a template with non-ASCII bytes in the program's code page, so saving must
    // keep those bytes.
    label->SetCaption("{{ Q1.F('NAME') }} \xE9t\xE9 #1");
    auto* memo = static_cast<TQRMemo*>(form.CreateComponent(detail, DesignKind::Memo));
    memo->Lines()->Add("second line");
    form.CreateComponent(detail, DesignKind::Shape);
    // The barcode and the chart go on QRBand2, the title band.
    auto* barcode = static_cast<TQRBarcode*>(form.CreateComponent(Control(doc, "QRBand2"), DesignKind::Barcode));
    barcode->SetBarType(bcEAN13);
    form.CreateComponent(Control(doc, "QRBand2"), DesignKind::Chart);
    auto* group = static_cast<TQRGroup*>(form.CreateComponent(detail, DesignKind::Group));
    group->SetExpression("Q1.F('COUNTRY')");
    form.CreateComponent(Control(doc, "QRSubDetail1"), DesignKind::Label);
    form.CreateComponent(detail, DesignKind::RichText);
    // The program holds Main and a detail BeforePrint procedure; the damaged-file test looks for
    // the latter to show the program was kept.
    doc.SetProgramText("Procedure Main;\r\nbegin\r\n  Q1.Open;\r\nend;\r\n\r\nProcedure QRBand4_BeforePrint;\r\nbegin\r\nend;");
  }

  TTempDir Dir{"report-files"};
  // Declared before Dialogs: members start in declaration order, so this nullptr is set first and
  // MakeHandler, called for Dialogs, then overwrites it; in the other order the pointer would end
  // up null.
  TRecordingDialogHandler* Recorder = nullptr;
  // Holds the recording handler for the whole test and removes it with the fixture.
  TDialogHandlerScope Dialogs;
};

TEST_F(ReportFilesTest, ANewReportHasTheDefaultBandsAndProgram) {
  TReportDocument doc;
  // SQL added to Q3 before NewReport(true) shows that clearing empties the queries as well.
  doc.Form().Query(3)->SQL()->Add("select 1");
  doc.NewReport(true);
  TQuickRep* report = doc.Form().Report();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->Name(), "QuickRep1");
  EXPECT_EQ(report->DataSet(), doc.Form().Query(1));
  EXPECT_TRUE(report->Options().Contains(qoCompression));
  EXPECT_EQ(report->Font()->Name(), "Arial");
  EXPECT_EQ(report->Font()->Height(), -13);
  EXPECT_EQ(doc.ProgramText(), "Procedure Main;\r\nbegin\r\nend;");
  EXPECT_EQ(doc.Form().Query(3)->SQL()->Count(), 0);

  struct TBandRow {
    const char* Name;
    const char* Class;
    TQRBandType Type;
    int Height;
  };
  // The six bands in the order the report holds them, with their class and height.
  const TBandRow rows[] = {
      {"QRBand1", "TQRBand", rbPageHeader, 20},
      {"QRBand2", "TQRBand", rbTitle, QRDefaults::BandHeight},
      {"QRBand3", "TQRBand", rbColumnHeader, QRDefaults::BandHeight},
      {"QRBand4", "TQRBand", rbDetail, QRDefaults::BandHeight},
      {"QRSubDetail1", "TQRSubDetail", rbTitle, QRDefaults::BandHeight},
      {"QRBand5", "TQRBand", rbPageFooter, 20},
  };
  // Exactly six controls, so the loop below covers all of them.
  ASSERT_EQ(report->ControlCount(), 6);
  for (int i = 0; i < 6; ++i) {
    const TBandRow& row = rows[i];
    SCOPED_TRACE(row.Name);
    TControl* c = report->Controls(i);
    EXPECT_EQ(c->Name(), row.Name);
    EXPECT_EQ(c->ClassName(), row.Class);
    EXPECT_EQ(c->Height(), row.Height);
    // The band type is compared only for controls that cast to TQRBand.
    if (auto* band = dynamic_cast<TQRBand*>(c)) {
      EXPECT_EQ(band->BandType(), row.Type);
    }
  }
  // The sub-detail follows Q2, while the report follows Q1.
  EXPECT_EQ(static_cast<TQRSubDetail*>(report->Controls(4))->DataSet(), doc.Form().Query(2));

  TComponent* another = doc.Form().CreateComponent(report, DesignKind::Band);
  ASSERT_NE(another, nullptr);
  // The next band takes the first free number after QRBand5.
  EXPECT_EQ(another->Name(), "QRBand6");
}

TEST_F(ReportFilesTest, NewReportWithoutClearingKeepsTheQueriesAndFreesEveryControl) {
  TReportDocument doc;
  doc.NewReport(true);
  doc.Form().Query(1)->SQL()->Add("select 1");
  doc.Form().Query(1)->SetDatabaseName("DEMO");
  doc.Form().CreateComponent(doc.Form().Report(), DesignKind::Band);
  // A chart also brings an inner component named qrChart1_QRDBChart, checked below.
  doc.Form().CreateComponent(dynamic_cast<TControl*>(doc.Form().FindComponent("QRBand4")), DesignKind::Chart);
  // Without clearing, the query's SQL and database stay, while the added band and chart go.
  doc.NewReport(false);
  // The SQL text comes back with a CRLF after its one line.
  EXPECT_EQ(doc.Form().Query(1)->SQL()->Text(), "select 1\r\n");
  EXPECT_EQ(doc.Form().Query(1)->DatabaseName(), "DEMO");
  EXPECT_EQ(doc.Form().FindComponent("QRBand6"), nullptr);
  EXPECT_EQ(doc.Form().FindComponent("qrChart1"), nullptr);
  EXPECT_EQ(doc.Form().FindComponent("qrChart1_QRDBChart"), nullptr);
  // The report is back to its six default bands.
  EXPECT_EQ(doc.Form().Report()->ControlCount(), 6);
  // The fixed components are still there: 6 queries, 2 databases, events,
  // three filters, the composite report.
  for (const char* name : {"Q6", "Database2", "ApplicationEvents1", "QRHTMLFilter1", "QRCompositeReport1"})
    EXPECT_NE(doc.Form().FindComponent(name), nullptr) << name;
}

TEST_F(ReportFilesTest, SaveWritesThePairBesideEachOtherAndLoadReadsIt) {
  struct TCase {
    const char* Saved;     // the name saved under, relative to the folder
    const char* Report;    // the report file written
    const char* Program;   // the program file written
    // Whether the save must show the message about a wrong extension.
    bool ExtensionMessage;
  };
  // Names are in the program's code page (Windows-1252); on disk they are UTF-8.
  const TCase cases[] = {
      {"d/a.rp", "d/a.rp", "d/a.pr", false},
      {"my.report.rp", "my.report.rp", "my.report.pr", false},
      {"a.txt", "a.rp", "a.pr", true},
      {"UP.RP", "UP.rp", "UP.pr", false},
      {"\xE9t\xE9/r\xE9sum\xE9.rp", "\xE9t\xE9/r\xE9sum\xE9.rp", "\xE9t\xE9/r\xE9sum\xE9.pr", false},
  };
  // A wrong extension is replaced by .rp ("a.txt" saves as "a.rp"), an upper-case .RP becomes .rp
  // with the base kept, and a dotted base name keeps its dots.
  for (const TCase& c : cases) {
    SCOPED_TRACE(AnsiToUtf8(c.Saved));
    // A fresh folder for each case, so the folder listing holds only this case's pair.
    TTempDir dir("report-pair");
    const fs::path report = dir.Path() / AnsiToUtf8(c.Report);
    const fs::path program = dir.Path() / AnsiToUtf8(c.Program);
    // The subfolder is made in advance, so the save is always given a folder that already exists.
    fs::create_directories(report.parent_path());
    Recorder->Records.clear();
    // saved is the name asked for; reportName is the name the save actually writes.
    const AnsiString saved = dir.Slash() + c.Saved;
    const AnsiString reportName = dir.Slash() + c.Report;
    {
      // The document lives only in this block, so the load below starts from what is on disk.
      TReportDocument doc;
      doc.NewReport(true);
      doc.SetProgramText("Procedure Main;\r\nbegin\r\n  ShowMessage('x');\r\nend;");
      doc.SetE_File(saved);
      // Set by hand, so the check after the save shows that a successful save clears it.
      doc.ReportModified = true;
      EXPECT_TRUE(doc.SaveReport());
      EXPECT_FALSE(doc.ReportModified);
      EXPECT_EQ(doc.E_File(), reportName);
      // The save menu caption names the file that was written.
      EXPECT_EQ(doc.SaveCaption(), "&Save " + reportName);
    }
    if (c.ExtensionMessage) {
      ASSERT_EQ(Recorder->Texts().size(), 1u);
      EXPECT_EQ(Recorder->Texts()[0], saved + " extension must bee \".rp\" or \".rpd\"");
    } else {
      EXPECT_TRUE(Recorder->Texts().empty());
    }
    std::vector<std::string> expected{program.filename().string(), report.filename().string()};
    std::sort(expected.begin(), expected.end());
    // Exactly the two files, so nothing else, such as a leftover temporary file, stays beside
    // them.
    EXPECT_EQ(FilesIn(report.parent_path()), expected);
    // The program file gets a closing CRLF, though the program text had none.
    EXPECT_EQ(ReadBytes(program), "Procedure Main;\r\nbegin\r\n  ShowMessage('x');\r\nend;\r\n");

    TReportDocument loaded;
    loaded.LoadReport(reportName);
    // Loading adds no message of its own.
    EXPECT_TRUE(Recorder->Texts().size() == (c.ExtensionMessage ? 1u : 0u));
    EXPECT_EQ(loaded.ProgramText(), "Procedure Main;\r\nbegin\r\n  ShowMessage('x');\r\nend;\r\n");
    // The load splits the name into the document's file name and folder.
    EXPECT_EQ(loaded.CurrentFileName(), ExtractFileName(reportName));
    EXPECT_EQ(loaded.CurrentFileDir(), ExtractFilePath(reportName));
    EXPECT_NE(loaded.Form().FindComponent("QRSubDetail1"), nullptr);
  }
}

TEST_F(ReportFilesTest, MissingFilesAreReported) {
  TReportDocument doc;
  BuildRichReport(doc);
  // Only the name is set; nothing has been saved under it yet.
  doc.SetE_File((Dir.Path() / "open.rp").string());
  // The form as text, to show below that the failed load changed none of it.
  const AnsiString before = ComponentToText(&doc.Form());
  const AnsiString program = doc.ProgramText();

  const AnsiString missing = (Dir.Path() / "missing.rp").string();
  // A missing report file gives one message, and the form, program and file name stay as they
  // were.
  doc.LoadReport(missing);
  EXPECT_EQ(Recorder->Texts(), std::vector<AnsiString>{missing + " file not exists"});
  EXPECT_EQ(ComponentToText(&doc.Form()), before);
  EXPECT_EQ(doc.ProgramText(), program);
  EXPECT_EQ(doc.E_File(), (Dir.Path() / "open.rp").string());

  // A report file without its program file loads with an empty program.
  doc.SaveReport();
  // The pair is saved, and then its program file is removed.
  fs::remove(Dir.Path() / "open.pr");
  Recorder->Records.clear();
  TReportDocument other;
  other.LoadReport((Dir.Path() / "open.rp").string());
  // The message names the program file; the report part still loads and matches the form that was
  // saved.
  EXPECT_EQ(Recorder->Texts(), std::vector<AnsiString>{"Invalid file: " + (Dir.Path() / "open.pr").string()});
  EXPECT_EQ(other.ProgramText(), "");
  EXPECT_NE(other.Form().FindComponent("qrLabel1"), nullptr);
  EXPECT_EQ(ComponentToText(&other.Form()), before);
}

TEST_F(ReportFilesTest, SaveLoadSaveGivesIdenticalBytes) {
  TReportDocument doc;
  BuildRichReport(doc);
  doc.SetE_File((Dir.Path() / "first.rp").string());
  ASSERT_TRUE(doc.SaveReport());

  TReportDocument loaded;
  // Loading adds no messages and rebuilds the same form, down to the designer's label class and
  // the chart's inner component.
  loaded.LoadReport((Dir.Path() / "first.rp").string());
  EXPECT_TRUE(Recorder->Texts().empty());
  EXPECT_EQ(loaded.Form().Name(), "A_ReportForm");
  ASSERT_NE(loaded.Form().Report(), nullptr);
  EXPECT_EQ(loaded.Form().Report(), loaded.Form().FindComponent("QuickRep1"));
  EXPECT_EQ(loaded.Form().FindComponent("qrLabel1")->ClassName(), "TAQRLabel");
  EXPECT_EQ(loaded.Form().FindComponent("qrChart1_QRDBChart")->ClassName(), "TQRDBChart");
  // The three CRLF lines of Q1's SQL survive the round trip.
  EXPECT_EQ(loaded.Form().Query(1)->SQL()->Count(), 3);
  auto* events = static_cast<TApplicationEvents*>(loaded.Form().FindComponent("ApplicationEvents1"));
  // The events component's handler is tied to the loaded form, and the form's OnActivate handler
  // name is restored.
  EXPECT_EQ(events->OnMessage.HandlerObject, &loaded.Form());
  EXPECT_EQ(loaded.Form().OnActivate.HandlerName, "FormActivate");

  loaded.SetE_File((Dir.Path() / "second.rp").string());
  ASSERT_TRUE(loaded.SaveReport());
  // Saving what was loaded gives the same bytes for both files.
  const std::string first = ReadBytes(Dir.Path() / "first.rp");
  EXPECT_EQ(first, ReadBytes(Dir.Path() / "second.rp"));
  EXPECT_EQ(ReadBytes(Dir.Path() / "first.pr"), ReadBytes(Dir.Path() / "second.pr"));
  // The root object line may end with CRLF or LF; on failure only the first 80 bytes are shown.
  EXPECT_EQ(first.rfind("object A_ReportForm: TA_ReportForm\r\n", 0) == 0 ||
                first.rfind("object A_ReportForm: TA_ReportForm\n", 0) == 0,
            true)
      << first.substr(0, 80);
  // Texts a save must write: a handler name, the sub-detail and its data set, the barcode, an
  // expression with doubled quotes and the form caption.
  for (const char* text : {"OnMessage = ApplicationEvents1Message", "object QRSubDetail1: TQRSubDetail",
                           "DataSet = Q2", "object qrBarcode1: TQRBarcode", "Expression = 'Q1.F(''COUNTRY'')'",
                           "Caption = 'Report designer'"})
    EXPECT_NE(first.find(text), std::string::npos) << text;
}

// A file that cannot be read leaves the open report whole, under its name.
TEST_F(ReportFilesTest, ADamagedReportFileLeavesTheOpenReportAsItWas) {
  TReportDocument doc;
  BuildRichReport(doc);
  doc.SetE_File((Dir.Path() / "good.rp").string());
  ASSERT_TRUE(doc.SaveReport());
  // Set after the save, so the checks below can show that a failed load leaves it set.
  doc.ReportModified = true;
  const AnsiString before = ComponentToText(&doc.Form());
  const std::string good = ReadBytes(Dir.Path() / "good.rp");

  struct TDamage {
    const char* Name;
    std::string Text;
  };
  std::string unknownClass = good;
  // TAQRMemo and TNoClass both have 8 characters, so only the class name changes and the rest of
  // the file keeps its layout.
  unknownClass.replace(unknownClass.find("TAQRMemo"), 8, "TNoClass");
  const TDamage damages[] = {
      {"cut short", good.substr(0, good.size() / 2)},
      {"unknown class", unknownClass},
      {"not a form file", "PK\x03\x04 binary"},
      {"another root class", "object F: TForm\nend\n"},
      {"a form without the report", "object A_ReportForm: TA_ReportForm\nend\n"},
  };
  for (const TDamage& d : damages) {
    SCOPED_TRACE(d.Name);
    WriteBytes(Dir.Path() / "bad.rp", d.Text);
    // bad.pr holds a different procedure, so finding QRBand4_BeforePrint afterwards shows the
    // program was not replaced.
    WriteBytes(Dir.Path() / "bad.pr", "Procedure Other;\r\nbegin\r\nend;\r\n");
    Recorder->Records.clear();
    doc.LoadReport((Dir.Path() / "bad.rp").string());
    // One message per damaged file, while the form, file name, program and modified flag are
    // untouched.
    ASSERT_EQ(Recorder->Texts().size(), 1u);
    EXPECT_EQ(doc.Form().Name(), "A_ReportForm");
    EXPECT_EQ(ComponentToText(&doc.Form()), before);
    EXPECT_EQ(doc.E_File(), (Dir.Path() / "good.rp").string());
    EXPECT_NE(doc.ProgramText().find("QRBand4_BeforePrint"), AnsiString::npos);
    EXPECT_TRUE(doc.ReportModified);
  }
  // The quiet load behaves the same, also for a file that does not exist.
  Recorder->Records.clear();
  // LoadReportQuiet also reports a missing file with one message.
  doc.LoadReportQuiet((Dir.Path() / "none.rp").string());
  EXPECT_EQ(Recorder->Texts().size(), 1u);
  EXPECT_EQ(ComponentToText(&doc.Form()), before);
}

// Runs a save in a child process (a resource limit or another user must not
// touch the test process). The status: 0 the save claimed success, 3 it
// raised an error with ReportModified still set, 4 it raised one and cleared
// ReportModified, -1 the child died.
int ChildSaveStatus(const std::function<void()>& prepare, const std::function<void(TReportDocument&)>& build,
                    const AnsiString& fileName) {
  // The fork copies the test process; only the child changes its limits or its user.
  const pid_t pid = fork();
  // -2 marks a fork that failed, as distinct from -1 for a child that did not exit normally.
  if (pid < 0) return -2;
  if (pid == 0) {
    // prepare runs first, so the limits or user it sets already hold while the report is built and
    // saved.
    prepare();
    TReportDocument doc;
    build(doc);
    doc.SetE_File(fileName);
    doc.ReportModified = true;
    try {
      doc.SaveReport();
    } catch (const Exception&) {
      // _exit ends the child at once, without running the exit handlers or flushing the buffered
      // output that the fork copied from the parent.
      _exit(doc.ReportModified ? 3 : 4);
    }
    // 0 also covers a SaveReport that returned false without throwing.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A prepare step that ends the child itself, such as with exit code 9, comes back as that code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ReportFilesTest, AFailedSaveKeepsTheOldPair) {
  TReportDocument doc;
  doc.NewReport(true);
  // The trailing comment marks this pair as the old one.
  doc.SetProgramText("Procedure Main;\r\nbegin\r\nend;\r\n// the old one");
  doc.SetE_File((Dir.Path() / "keep.rp").string());
  ASSERT_TRUE(doc.SaveReport());
  const std::string oldReport = ReadBytes(Dir.Path() / "keep.rp");
  const std::string oldProgram = ReadBytes(Dir.Path() / "keep.pr");
  // Each child builds the rich report, whose files are far larger than the 300 bytes allowed
  // below.
  const auto build = [this](TReportDocument& d) { BuildRichReport(d); };

  // A disk that takes only a few hundred bytes more.
  int status = ChildSaveStatus(
      [] {
        // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of killing
        // the child, so the save can report it.
        signal(SIGXFSZ, SIG_IGN);
        // A soft and hard limit of 300 bytes on any file the child writes.
        rlimit rl{300, 300};
        setrlimit(RLIMIT_FSIZE, &rl);
      },
      build, (Dir.Path() / "keep.rp").string());
  // The old pair is unchanged, and no other file is left in the folder.
  EXPECT_EQ(status, 3) << "a save onto a full disk must fail and keep ReportModified";
  EXPECT_EQ(ReadBytes(Dir.Path() / "keep.rp"), oldReport);
  EXPECT_EQ(ReadBytes(Dir.Path() / "keep.pr"), oldProgram);
  EXPECT_EQ(FilesIn(Dir.Path()), (std::vector<std::string>{"keep.pr", "keep.rp"}));

  // A folder the user may not write to (the child drops root's rights).
  fs::permissions(Dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  // After both calls the folder can only be read and searched, by everyone.
  fs::permissions(Dir.Path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  status = ChildSaveStatus(
      [] {
        // Mode bits do not stop root, so a child running as root switches to nobody first, group
        // before user; if that fails it exits with 9, which the check then reports as a wrong
        // status.
        if (::geteuid() == 0) {
          const passwd* nobody = ::getpwnam("nobody");
          if (!nobody || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) _exit(9);
        }
      },
      build, (Dir.Path() / "keep.rp").string());
  // Write rights come back, so the folder can be written and removed afterwards.
  fs::permissions(Dir.Path(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(status, 3) << "a save into a read-only folder must fail and keep ReportModified";
  EXPECT_EQ(ReadBytes(Dir.Path() / "keep.rp"), oldReport);
  EXPECT_EQ(ReadBytes(Dir.Path() / "keep.pr"), oldProgram);

  // A report file that cannot be replaced (a folder is in its place): the
  // new program file must not stay beside the old report.
  fs::remove(Dir.Path() / "keep.rp");
  // A non-empty folder now has the report file's name, so no report file can be written there.
  fs::create_directories(Dir.Path() / "keep.rp" / "inside");
  TReportDocument blocked;
  BuildRichReport(blocked);
  blocked.SetE_File((Dir.Path() / "keep.rp").string());
  blocked.ReportModified = true;
  // This save runs in the test process and must throw, keep the flag set and leave the old program
  // file in place.
  EXPECT_THROW(blocked.SaveReport(), Exception);
  EXPECT_TRUE(blocked.ReportModified);
  EXPECT_EQ(ReadBytes(Dir.Path() / "keep.pr"), oldProgram);
  // No new file appears beside them either.
  EXPECT_EQ(FilesIn(Dir.Path()), (std::vector<std::string>{"keep.pr", "keep.rp"}));
}

// Packed reports are not this module's: their names go to the packed-report hooks.
class TPackedRecorder : public TReportWindows {
public:
  // Records each hook call in the given list, which must outlive the recorder.
  explicit TPackedRecorder(std::vector<std::string>& calls) : FCalls(calls) {}
  void OpenPackedReport(const AnsiString& fileName) override { FCalls.push_back("open " + fileName); }
  void SavePackedReport(const AnsiString& fileName, bool fromUnpacked) override {
    // fromUnpacked selects "repack"; otherwise the call is recorded as "pack".
    FCalls.push_back((fromUnpacked ? "repack " : "pack ") + fileName);
  }

private:
  std::vector<std::string>& FCalls;
};

TEST_F(ReportFilesTest, PackedReportsGoToThePackedReportHooks) {
  std::vector<std::string> calls;
  TReportDocument doc;
  doc.SetWindows(std::make_unique<TPackedRecorder>(calls));
  doc.NewReport(true);
  // ProgramDir is where the temp_open folder below is looked for.
  doc.ProgramDir = Dir.Slash();
  // The upper-case .RPD name still goes to the packed hooks.
  const AnsiString packed = (Dir.Path() / "data.RPD").string();
  WriteBytes(packed, "packed");
  doc.OpenReportFile(packed);
  doc.SetE_File(packed);
  // The first save is a plain pack.
  EXPECT_TRUE(doc.SaveReport());
  fs::create_directories(Dir.Path() / "temp_open");
  // With temp_open/data.pr under ProgramDir, the second save becomes a repack.
  WriteBytes(Dir.Path() / "temp_open" / "data.pr", "");
  EXPECT_TRUE(doc.SaveReport());
  EXPECT_EQ(calls, (std::vector<std::string>{"open " + packed, "pack " + packed, "repack " + packed}));
  EXPECT_TRUE(Recorder->Texts().empty());
  // No .rp file is written beside the packed one, and no message is shown.
  EXPECT_FALSE(fs::exists(Dir.Path() / "data.rp"));

  // Any other name is loaded as a report file.
  doc.OpenReportFile((Dir.Path() / "absent.rp").string());
  // A missing .rp file goes through the normal load and gets its message.
  EXPECT_EQ(Recorder->Texts(), std::vector<AnsiString>{(Dir.Path() / "absent.rp").string() + " file not exists"});
}

// The windows around the document, as the steps of a load call them.
class TWindowsRecorder : public TReportWindows {
public:
  // inspectorFails makes EnsureInspector report that no inspector could be made.
  explicit TWindowsRecorder(std::vector<std::string>& calls, bool inspectorFails = false)
      : FCalls(calls), FInspectorFails(inspectorFails) {}
  void CloseInspector() override { FCalls.push_back("close inspector"); }
  bool EnsureInspector() override { return !FInspectorFails; }
  void ShowInspector(TComponent* root, bool show) override {
    // Records "show inspector" when the inspector is shown and "inspect" when it only gets the new
    // root; a null root is written as nil.
    FCalls.push_back((show ? "show inspector " : "inspect ") + (root ? root->Name() : AnsiString("nil")));
  }
  void FocusMainWindow() override { FCalls.push_back("focus main"); }
  void ShowReportForm(TA_ReportForm&) override { FCalls.push_back("show form"); }
  void ClearMacroName() override { FCalls.push_back("clear macro"); }

private:
  std::vector<std::string>& FCalls;
  bool FInspectorFails;
};

TEST_F(ReportFilesTest, TheQuietLoadShowsAndFocusesNothing) {
  TReportDocument source;
  source.NewReport(true);
  source.SetE_File((Dir.Path() / "w.rp").string());
  ASSERT_TRUE(source.SaveReport());

  std::vector<std::string> calls;
  TReportDocument doc;
  doc.SetWindows(std::make_unique<TWindowsRecorder>(calls));
  doc.LoadReport((Dir.Path() / "w.rp").string());
  // The full load closes the inspector, focuses the main window, shows the form, shows the
  // inspector on the report, focuses again and clears the macro name, in this order.
  EXPECT_EQ(calls, (std::vector<std::string>{"close inspector", "focus main", "show form", "show inspector QuickRep1",
                                             "focus main", "clear macro"}));
  calls.clear();
  doc.LoadReportQuiet((Dir.Path() / "w.rp").string());
  // The quiet load only closes the inspector and points it at the report, with no showing or
  // focusing.
  EXPECT_EQ(calls, (std::vector<std::string>{"close inspector", "inspect QuickRep1"}));
  EXPECT_TRUE(Recorder->Texts().empty());

  // An inspector that cannot be made is reported; the report still loads.
  doc.SetWindows(std::make_unique<TWindowsRecorder>(calls, true));
  // An inspector that cannot be made gives one message, yet the report still loads.
  doc.LoadReportQuiet((Dir.Path() / "w.rp").string());
  EXPECT_EQ(Recorder->Texts(), std::vector<AnsiString>{
                                   "Unknow error. Can not create object inspector.\rPlease, save report and restart Vorda."});
  EXPECT_NE(doc.Form().Report(), nullptr);
}

// Components without a name are named before a load frees them; the name is
// the first free "X" name, so it never collides with a component of the form.
class TNameRecorder : public TComponent {
public:
  // Writes its name into the list when freed, so the list shows the freeing order and the name
  // each one had then.
  TNameRecorder(TComponent* owner, std::vector<AnsiString>& names) : TComponent(owner), FNames(names) {}
  ~TNameRecorder() override { FNames.push_back(Name()); }

private:
  std::vector<AnsiString>& FNames;
};

TEST_F(ReportFilesTest, UnnamedComponentsGetTheFirstFreeXNameBeforeALoad) {
  TReportDocument doc;
  doc.NewReport(true);
  doc.SetE_File((Dir.Path() / "r.rp").string());
  ASSERT_TRUE(doc.SaveReport());
  std::vector<AnsiString> names;
  auto* x1 = new TNameRecorder(&doc.Form(), names);  // freed by the form
  x1->SetName("X1");
  // Unnamed; the load names it before freeing it.
  new TNameRecorder(&doc.Form(), names);  // unnamed, freed by the form
  new TNameRecorder(&doc.Form(), names);  // unnamed, freed by the form
  doc.LoadReport((Dir.Path() / "r.rp").string());
  EXPECT_TRUE(Recorder->Texts().empty());
  // The last one is freed first; X2 is free again for the next.
  EXPECT_EQ(names, (std::vector<AnsiString>{"X2", "X2", "X1"}));
  // The named X1 is freed by the load too.
  EXPECT_EQ(doc.Form().FindComponent("X1"), nullptr);
}

// The form works alike with and without windows, and so do its files.
TEST_F(ReportFilesTest, TheFormWorksWithAndWithoutWindows) {
  std::string without;
  // The windowless part runs only while no Qt application exists; otherwise without stays empty
  // and the byte comparison below is skipped.
  if (!QtApplicationExists()) {
    TReportDocument doc;
    BuildRichReport(doc);
    // No window handle is made without an application.
    EXPECT_FALSE(doc.Form().HandleAllocated());
    doc.SetE_File((Dir.Path() / "without.rp").string());
    ASSERT_TRUE(doc.SaveReport());
    without = ReadBytes(Dir.Path() / "without.rp");
  }
  // From here on the form gets a real window.
  Application()->Initialize();
  TReportDocument doc;
  BuildRichReport(doc);
  EXPECT_TRUE(doc.Form().HandleAllocated());
  EXPECT_NE(doc.Form().Widget(), nullptr);
  doc.SetE_File((Dir.Path() / "with.rp").string());
  ASSERT_TRUE(doc.SaveReport());
  // Compared only when the windowless save ran; both files must hold the same bytes.
  if (!without.empty()) {
    EXPECT_EQ(ReadBytes(Dir.Path() / "with.rp"), without);
  }
  TReportDocument loaded;
  loaded.LoadReport((Dir.Path() / "with.rp").string());
  EXPECT_TRUE(Recorder->Texts().empty());
  // The loaded report has its handle too, and saving it again gives the same bytes.
  EXPECT_TRUE(loaded.Form().Report()->HandleAllocated());
  loaded.SetE_File((Dir.Path() / "again.rp").string());
  ASSERT_TRUE(loaded.SaveReport());
  EXPECT_EQ(ReadBytes(Dir.Path() / "again.rp"), ReadBytes(Dir.Path() / "with.rp"));
}

}  // namespace
