// General functions over components, the collected components, the user
// interface and the script host (a recording host stands in for the designer).
#include "E_PropsRep.h"
#include "FileSystem.h"
#include "ScriptAppFixture.h"
#include "ScriptHost.h"
#include "StdCtrls.h"

namespace probe {

// Printable report controls are known by their base class's name.
class TQRPrintable : public TControl {
  DECLARE_CLASS(TQRPrintable, TControl)
public:
  using TControl::TControl;
};
BEGIN_CLASS(TQRPrintable) {}

}  // namespace probe

namespace {

// Records every call as one line and answers from its fields.
class TRecordingHost : public TScriptHost {
public:
  // Refers to the fixture's vector, so the fixture must outlive the host; TearDown removes the
  // host first.
  std::vector<std::string>& Calls;
  TForm* Form = nullptr;
  // Answers for InputFinished, InputOk and InputLeft, all true unless a test changes them.
  bool Finished = true, Ok = true, Left = true;
  explicit TRecordingHost(std::vector<std::string>& calls) : Calls(calls) {}

  void LoadReport(const AnsiString& f) override { Calls.push_back("LoadReport " + f); }
  void OpenPackedReport(const AnsiString& f) override { Calls.push_back("OpenPackedReport " + f); }
  void SaveReport() override { Calls.push_back("SaveReport"); }
  void SkipRestoreAfterRun() override { Calls.push_back("SkipRestoreAfterRun"); }
  void ShowDesigner() override { Calls.push_back("ShowDesigner"); }
  // Wrapping the text in angle brackets shows that a function's result came from the host.
  AnsiString ExpandTemplates(const AnsiString& text) override {
    Calls.push_back("ExpandTemplates " + text);
    return "<" + text + ">";
  }
  void BindReportEvents() override { Calls.push_back("BindReportEvents"); }
  TForm* ReportForm() override { return Form; }
  // Records the kind number and the parent's name (nil for none), and always names the new
  // component QRLabel9.
  AnsiString CreateComponent(int kind, TControl* parent) override {
    Calls.push_back("CreateComponent " + std::to_string(kind) + " " + (parent ? parent->Name() : "nil"));
    return "QRLabel9";
  }
  void CreateSimpleReport() override { Calls.push_back("CreateSimpleReport"); }
  void CreateMasterDetailReport(const AnsiString& m, const AnsiString& d) override {
    Calls.push_back("CreateMasterDetailReport " + m + " " + d);
  }
  void SetModifyAllowed(bool allowed) override { Calls.push_back(std::string("SetModifyAllowed ") + (allowed ? "1" : "0")); }
  void InputClear() override { Calls.push_back("InputClear"); }
  void InputBegin() override { Calls.push_back("InputBegin"); }
  bool InputFinished() override { Calls.push_back("InputFinished"); return Finished; }
  bool InputOk() override { Calls.push_back("InputOk"); return Ok; }
  bool InputLeft(int place) override { Calls.push_back("InputLeft " + std::to_string(place)); return Left; }
  // Records whether StopRequested was already set when the close was posted.
  void PostCloseRequest() override { Calls.push_back(std::string("PostCloseRequest stop=") + (ScriptSession().StopRequested ? "1" : "0")); }
  void SetClipboardText(const AnsiString& text) override { Calls.push_back("SetClipboardText " + text); }
  bool RunProcess(const AnsiString& command, bool wait, bool show) override {
    Calls.push_back("RunProcess " + command + " " + (wait ? "1" : "0") + (show ? "1" : "0"));
    // Only the exact command text "fails" reports failure.
    return command != "fails";
  }
};

class GeneralHostTest : public ScriptAppTest {
protected:
  // Installs the recording host with the fixture's report as its form. Then it adds three
  // printable labels with font size 8 and a non-printable combo box at Top 500, all owned by the
  // report.
  void SetUp() override {
    ScriptAppTest::SetUp();
    auto host = std::make_unique<TRecordingHost>(Calls);
    Host = host.get();
    Host->Form = Report;
    SetScriptHost(std::move(host));
    for (int i = 0; i < 3; ++i) {
      auto* label = new probe::TQRPrintable(Report);  // freed by the report
      label->SetName("QRLabel" + std::to_string(i + 1));
      label->SetParent(Report);
      label->SetTop(50 + 60 * i);  // 50, 110, 170
      label->Font()->SetSize(8);
    }
    Band = new TComboBox(Report);  // not printable; freed by the report
    Band->SetName("Combo1");
    Band->SetTop(500);
  }
  void TearDown() override {
    // The host refers to Calls, so it is removed before the fixture's members are destroyed.
    SetScriptHost(nullptr);
    SetCollectedComponents(nullptr);
    ScriptAppTest::TearDown();
  }
  // Looks the label up by name on the report; QRLabel1 to QRLabel3 exist.
  TControl* Label(int n) { return static_cast<TControl*>(Report->FindComponent("QRLabel" + std::to_string(n))); }

  std::vector<std::string> Calls;
  TRecordingHost* Host = nullptr;
  TComboBox* Band = nullptr;
};

// Each function calls the host exactly as listed. CREATE trims and upper-cases the type name and
// passes the parent only when a component of that name exists, so 'nosuch' and '' give nil. An
// unknown type makes no call and gives empty text. INPUTFIELD reaches the host for 10 but not for
// 0 or 11, returning TRUE either way. CLOSEALL sets StopRequested before posting, and posts twice.
TEST_F(GeneralHostTest, EveryHostCallIsAskedOnce) {
  struct TCase {
    const char* Text;
    const char* Value;
    std::vector<std::string> Calls;
  };
  const std::vector<TCase> cases = {
      {"TEXTEVAL('a{{1}}')", "<a{{1}}>", {"ExpandTemplates a{{1}}"}},
      {"CREATE(' qrdblabel ', 'Combo1')", "QRLabel9", {"CreateComponent 2 Combo1"}},
      {"CREATE('DBRICHTEXT', '')", "QRLabel9", {"CreateComponent 10 nil"}},
      {"CREATE('StringsBand', 'nosuch')", "QRLabel9", {"CreateComponent 15 nil"}},
      {"CREATE('DETAILBAND', 'Combo1')", "QRLabel9", {"CreateComponent 13 Combo1"}},
      {"CREATE('button', 'Combo1')", "", {}},
      {"CREATE_SIMPLE_REPORT", "TRUE", {"CreateSimpleReport"}},
      {"CREATE_MASTERDETAIL_REPORT('Q1', 'Q2')", "TRUE", {"CreateMasterDetailReport Q1 Q2"}},
      {"INIT", "TRUE", {"BindReportEvents"}},
      {"SETMODIFY(FALSE)", "TRUE", {"SetModifyAllowed 0"}},
      {"SETMODIFY(1 = 1)", "TRUE", {"SetModifyAllowed 1"}},
      {"INPUTCLEAR", "TRUE", {"InputClear"}},
      {"INPUTBEGIN", "TRUE", {"InputBegin"}},
      {"INPUTEND", "TRUE", {"InputFinished"}},
      {"INPUTOK", "TRUE", {"InputOk"}},
      {"INPUTFIELD(10)", "TRUE", {"InputLeft 10"}},
      {"INPUTFIELD(11)", "TRUE", {}},
      {"INPUTFIELD(0)", "TRUE", {}},
      {"TOCLIPBOARD('clip')", "FALSE", {"SetClipboardText clip"}},
      {"RUN('prog a', TRUE, FALSE)", "TRUE", {"RunProcess prog a 10"}},
      {"RUN('fails', FALSE, TRUE)", "FALSE", {"RunProcess fails 01"}},
      {"CLOSEALL", "FALSE", {"PostCloseRequest stop=1", "PostCloseRequest stop=1"}},
  };
  for (const TCase& c : cases) {
    Calls.clear();
    // Reset for each case because CLOSEALL sets it.
    ScriptSession().StopRequested = false;
    EXPECT_EQ(Eval(c.Text), c.Value) << c.Text;
    EXPECT_EQ(Calls, c.Calls) << c.Text;
  }
  // With these answers false, INPUTFIELD and INPUTOK give FALSE, showing their results come from
  // the host. RUN refuses an Integer where a Boolean flag is expected.
  Host->Left = false;
  Host->Ok = false;
  EXPECT_EQ(Eval("INPUTFIELD(3)"), "FALSE");
  EXPECT_EQ(Eval("INPUTOK"), "FALSE");
  EXPECT_EQ(ErrorOf("RUN('x', 1, TRUE)"), "Invalid parameters to RUN");
}

// Without a host, every host-backed function raises "No report host", and CLOSEALL leaves
// StopRequested clear. RUN starts a process directly: TRUE for a program that runs, FALSE for a
// missing one.
TEST_F(GeneralHostTest, WithoutHostTheCallsReportIt) {
  SetScriptHost(nullptr);
  for (const char* text : {"TEXTEVAL('x')", "CREATE('LABEL', '')", "CREATE_SIMPLE_REPORT",
                           "CREATE_MASTERDETAIL_REPORT('a', 'b')", "INIT", "SETMODIFY(TRUE)", "INPUTCLEAR",
                           "INPUTBEGIN", "INPUTEND", "INPUTOK", "INPUTFIELD(1)", "CLOSEALL", "TOCLIPBOARD('x')"})
    EXPECT_EQ(ErrorOf(text), "No report host") << text;
  EXPECT_FALSE(ScriptSession().StopRequested);
  // Starting a process needs no host.
  EXPECT_EQ(Eval("RUN('true', TRUE, FALSE)"), "TRUE");
  EXPECT_EQ(Eval("RUN('/nonexistent/program', TRUE, FALSE)"), "FALSE");
}

// Without a list, ADDTOC and SETC change nothing and COUNTC gives 0. Once a list is set, ADDTOC
// with '*.' adds each printable control passing the condition, never twice. A plain name adds an
// existing component, even a non-printable one. SETC assigns to every collected component, and a
// text with no := or with a named target gives FALSE and changes nothing.
TEST_F(GeneralHostTest, CollectedComponentsOverPrintableControls) {
  EXPECT_EQ(Eval("ADDTOC('*.Top > 100')"), "TRUE");  // no list yet: nothing happens
  EXPECT_EQ(Eval("COUNTC"), "0");
  EXPECT_EQ(Eval("CLEARC"), "FALSE");
  EXPECT_EQ(Eval("SETC('*.Font.Size := 12')"), "FALSE");

  TStringList collected;
  SetCollectedComponents(&collected);
  EXPECT_EQ(Eval("ADDTOC('*.Top > 100')"), "TRUE");
  EXPECT_EQ(collected.CommaText(), "QRLabel2,QRLabel3");
  EXPECT_EQ(Eval("ADDTOC('*.Top > 100')"), "TRUE");  // each name once
  EXPECT_EQ(Eval("ADDTOC('Combo1')"), "TRUE");          // a named component that exists
  EXPECT_EQ(Eval("ADDTOC('NoSuch1')"), "TRUE");
  EXPECT_EQ(Eval("ADDTOC('*.NoSuchProp > 1')"), "TRUE");  // failing tests skip the component
  EXPECT_EQ(Eval("COUNTC"), "3");
  EXPECT_EQ(Eval("SETC('*.Font.Size := 12')"), "TRUE");
  EXPECT_EQ(Label(1)->Font()->Size(), 8);
  EXPECT_EQ(Label(2)->Font()->Size(), 12);
  EXPECT_EQ(Label(3)->Font()->Size(), 12);
  EXPECT_EQ(Band->Font()->Size(), 12);
  EXPECT_EQ(Eval("SETC('*.Top')"), "FALSE");
  EXPECT_EQ(Eval("SETC('Combo1.Top := 1')"), "FALSE");
  EXPECT_EQ(Band->Top(), 500);
  EXPECT_EQ(Eval("CLEARC"), "TRUE");
  EXPECT_EQ(Eval("ADDTOC('')"), "TRUE");  // every printable control
  EXPECT_EQ(collected.CommaText(), "QRLabel1,QRLabel2,QRLabel3");
}

// PROP reads a Component.Property path as text, and an optional 'SELF' second parameter gives the
// same result. PROPEXIST follows nested paths such as Font.Size. MODIFY converts the text to the
// property's type. An unknown property and an unconvertible value raise the same message and leave
// the property unchanged, so Top stays 77.
TEST_F(GeneralHostTest, PropertyFunctionsAndModify) {
  EXPECT_EQ(Eval("PROP('QRLabel2.Top')"), "110");
  EXPECT_EQ(Eval("PROP('QRLabel2.Top', 'SELF')"), "110");
  EXPECT_EQ(Eval("PROPEXIST('QRLabel2.Font.Size')"), "TRUE");
  EXPECT_EQ(Eval("PROPEXIST('QRLabel2.Nothing')"), "FALSE");
  EXPECT_EQ(Eval("COMPEXIST('QRLabel3')"), "TRUE");
  EXPECT_EQ(Eval("COMPEXIST('QRLabel7')"), "FALSE");
  EXPECT_EQ(Eval("CLASSNAME('Combo1')"), "TComboBox");
  EXPECT_EQ(Eval("MODIFY('QRLabel1.Top', '77')"), "TRUE");
  EXPECT_EQ(Label(1)->Top(), 77);
  EXPECT_EQ(Eval("QRLabel1.Left := 5 * 3"), "TRUE");  // an assignment becomes MODIFY
  EXPECT_EQ(Label(1)->Left(), 15);
  EXPECT_EQ(ErrorOf("MODIFY('QRLabel1.Nothing', '1')"), "Unknown QRLabel1.Nothing property, but disabled modify");
  EXPECT_EQ(ErrorOf("MODIFY('QRLabel1.Top', 'high')"), "Unknown QRLabel1.Top property, but disabled modify");
  EXPECT_EQ(Label(1)->Top(), 77);
}

// SHOWMESSAGE goes to the fixture's Dialogs recorder. HOURGLASS and DEFAULT set the screen cursor
// and give FALSE. ERROR raises its text, or with InteractiveErrors on asks through the dialog and
// gives TRUE once the question is answered.
TEST_F(GeneralHostTest, UserInterfaceFunctions) {
  EXPECT_EQ(Eval("SHOWMESSAGE('hello')"), "TRUE");
  ASSERT_EQ(Dialogs->Texts().size(), 1u);
  EXPECT_EQ(Dialogs->Texts()[0], "hello");
  EXPECT_EQ(Eval("HOURGLASS"), "FALSE");
  EXPECT_EQ(Screen()->Cursor(), crHourGlass);
  EXPECT_EQ(Eval("DEFAULT"), "FALSE");
  EXPECT_EQ(Screen()->Cursor(), crDefault);
  EXPECT_EQ(Eval("PROCESSMESSAGES"), "TRUE");
  EXPECT_EQ(Eval("CURRENTDIR"), GetCurrentDir());
  EXPECT_EQ(ErrorOf("ERROR('bad thing')"), "bad thing");
  TQueuedDialog dialog;
  dialog.Install();
  ScriptSession().InteractiveErrors = true;
  EXPECT_EQ(Eval("ERROR('bad thing')"), "TRUE");  // the reporter returned
  ASSERT_EQ(dialog.Shown.size(), 1u);
  EXPECT_EQ(dialog.Shown[0], "bad thing\rDo you want to stop program ?");
  // Switched off again so FILEEXISTS below runs with ordinary error handling.
  ScriptSession().InteractiveErrors = false;
  WriteAll(PathOf("here.txt"), "x");
  // Paths come from PathOf and are quoted into the script text as string literals.
  EXPECT_EQ(Eval("FILEEXISTS('" + PathOf("here.txt") + "')"), "TRUE");
  EXPECT_EQ(Eval("FILEEXISTS('" + PathOf("gone.txt") + "')"), "FALSE");
}

}  // namespace
