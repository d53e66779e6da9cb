// A new report document over a small SQLite table of customers, installed as
// the script's host, with the dialogs recorded and every run notification
// kept, for the tests of binding, templates, the run driver and the members.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../reporting/ReportFixture.h"
#include "DBTables.h"
#include "Dialogs.h"
#include "E_PropsRep.h"
#include "Forms.h"
#include "Prog.h"
#include "ReportDocument.h"
#include "ReportHost.h"
#include "RunBinding.h"
#include "RunDriver.h"
#include "ScriptSession.h"
#include "TestDirs.h"
#include "prExpr.h"
#include "uReport1.h"

// One notification of a run.
struct TNotice {
  // Sender holds the name of the component that sent the notice, or "?" when the sender is not a
  // TComponent. Stage and Code hold the callback's uint8_t values widened to int.
  std::string Sender, Event;
  int Stage, Code;
  // The defaulted equality compares all four fields, so tests can compare whole vectors of notices
  // with EXPECT_EQ.
  bool operator==(const TNotice&) const = default;
};
// Lets gtest print a notice as Sender.Event(Stage,Code) when an expectation on notices fails.
inline std::ostream& operator<<(std::ostream& os, const TNotice& n) {
  return os << n.Sender << "." << n.Event << "(" << n.Stage << "," << n.Code << ")";
}

class RunTest : public ::testing::Test {
protected:
  // MakeCustomers uses this as the recursion bound, so the table has 60 customers in four
  // countries of 15 each.
  static constexpr int CustomerCount = 60;

  // The order matters. The recorder is installed before anything can show a dialog. Customers
  // exist before the document opens. The host scope needs the document that NewReport has just
  // filled. Each query gets its database directory before the first query gets its SQL. The event
  // callback comes last, so Notices holds only what the tests themselves cause.
  void SetUp() override {
    RegisterQuickRepClasses();
    RegisterReportFormClasses();
    GlobalExprVar().Clear();
    ScriptSession().InteractiveErrors = false;
    ScriptSession().StopRequested = false;
    auto recorder = std::make_unique<TRecordingDialogHandler>();
    // This raw pointer stays valid only while DialogScope owns the recorder, which is until
    // TearDown resets it.
    Dialogs = recorder.get();
    // Every question a dialog asks during a test is answered No unless the test changes this.
    Dialogs->DefaultAnswer = mrNo;
    DialogScope = std::make_unique<TDialogHandlerScope>(std::move(recorder));
    MakeCustomers();
    DefaultFormName() = "A_ReportForm";
    Doc = std::make_unique<TReportDocument>(Application());
    Doc->NewReport(true);
    Form().SetName("A_ReportForm");
    HostScope = std::make_unique<TReportHostScope>(*Doc);
    // Queries are numbered from 1 to QueryCount inclusive.
    for (int n = 1; n <= TA_ReportForm::QueryCount; ++n) Form().Query(n)->SetDatabaseName(Dir());
    Form().Query(1)->SQL()->SetText("select * from cust order by ID");
    EventScope = std::make_unique<TRunEventCallbackScope>(
        [this](TObject* sender, const AnsiString& event, uint8_t stage, uint8_t code) {
          // dynamic_cast yields null for a sender that is not a component, and such a notice is
          // recorded under "?".
          auto* component = dynamic_cast<TComponent*>(sender);
          Notices.push_back({component ? component->Name() : std::string("?"), event, stage, code});
        });
  }

  void TearDown() override {
    // The callback is removed first, so nothing in the teardown pushes into Notices.
    EventScope.reset();
    ProgFree();
    HostScope.reset();
    // The form belongs to the application, so that scripts find it by name.
    TA_ReportForm* form = &Form();
    Doc.reset();
    delete form;
    Session().Close();
    DialogScope.reset();
    // The globals that SetUp changed are restored, so the next test starts from the same state.
    DefaultFormName().clear();
    GlobalExprVar().Clear();
    ScriptSession().InteractiveErrors = false;
    ScriptSession().StopRequested = false;
  }

  // cust: ID 1..60, NAME "C<ID>", COUNTRY one of four, AMOUNT ID * 10.
  void MakeCustomers() {
    sqlite3* db = nullptr;
    // An ASSERT here returns only from MakeCustomers, so SetUp carries on after a failure.
    ASSERT_EQ(sqlite3_open((Temp.Path() / "cust.db").c_str(), &db), SQLITE_OK);
    // Worked example: COUNTRY comes from (n-1)/15. IDs 1-15 give 0 (Austria), 16-30 give Brazil,
    // 31-45 give Chile, and 46-60 give 3, which falls to Denmark. AMOUNT is n*10, so ID 60 has
    // 600.
    const std::string sql =
        "create table cust (ID INTEGER PRIMARY KEY, NAME VARCHAR(20), COUNTRY VARCHAR(20), AMOUNT INTEGER);"
        "with recursive c(n) as (select 1 union all select n+1 from c where n < " +
        std::to_string(CustomerCount) +
        ") insert into cust select n, 'C' || n, case (n-1)/15 when 0 then 'Austria' when 1 then 'Brazil' "
        "when 2 then 'Chile' else 'Denmark' end, n * 10 from c;";
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The message is copied before sqlite3_free releases it. The handle is closed before the
    // assertion, so a failure does not leave the database open.
    const std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }

  // Ends with a slash because it is used as the queries' database directory.
  std::string Dir() const { return Temp.Path().string() + "/"; }
  TA_ReportForm& Form() const { return Doc->Form(); }
  TQuickRep& Report() const { return *Form().Report(); }
  // Returns null when no component has that name or when the component is not a T.
  template <class T = TComponent> T* Find(const std::string& name) const {
    return dynamic_cast<T*>(Form().FindComponent(name));
  }
  void SetProgram(const std::string& text) { Doc->SetProgramText(text); }

  // A label of the engine's own class (not the designer's) on a band.
  TQRLabel* EngineLabel(const std::string& band, const std::string& name, const std::string& caption, int left = 0) {
    // The form owns the label. If no band has that name, the parent is null.
    auto* label = new TQRLabel(&Form());
    label->SetName(name);
    label->SetParent(Find<TWinControl>(band));
    label->SetCaption(caption);
    label->SetLeft(left);
    return label;
  }
  TQRMemo* Memo(const std::string& band, const std::string& name, const std::string& text, int left = 0) {
    auto* memo = new TQRMemo(&Form());
    memo->SetName(name);
    memo->SetParent(Find<TWinControl>(band));
    memo->Lines()->SetText(text);
    memo->SetLeft(left);
    memo->SetWidth(200);
    return memo;
  }

  // The texts of each prepared page.
  std::vector<TPageTexts> Pages() const { return PageTexts(Report().Pages()); }
  // How often a text occurs on all pages.
  int Count(const std::string& text) const {
    int n = 0;
    for (const TPageTexts& page : Pages())
      for (const TPageText& t : page) n += t.Text == text;
    return n;
  }
  // Keeps the notices in the order they arrived.
  std::vector<TNotice> NoticesOf(const std::string& sender, int code) const {
    std::vector<TNotice> found;
    for (const TNotice& n : Notices)
      if (n.Sender == sender && n.Code == code) found.push_back(n);
    return found;
  }

  // Declared first, so it is destroyed after every other member.
  vorda::test::TTempDir Temp{"run-test"};
  TRecordingDialogHandler* Dialogs = nullptr;
  std::unique_ptr<TDialogHandlerScope> DialogScope;
  std::unique_ptr<TReportDocument> Doc;
  std::unique_ptr<TReportHostScope> HostScope;
  std::unique_ptr<TRunEventCallbackScope> EventScope;
  std::vector<TNotice> Notices;
};
