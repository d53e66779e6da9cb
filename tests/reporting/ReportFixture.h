// Reports built in code over generated SQLite tables, and the prepared
// pages read back as the texts each page shows, for page-by-page checks.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "DBTables.h"
#include "QuickRpt.h"


// One text of a prepared page.
struct TPageText {
  // Text is the string the page holds for a text op, read through the page that owns it.
  std::string Text;
  // Y and H are copied from the text op, so tests can check where a text stands on the page and
  // how tall it is.
  float Y = 0, H = 0;
};
using TPageTexts = std::vector<TPageText>;

// Walks the pages in order and keeps only the text ops of each, in their order in Ops; other kinds
// of op are dropped. A page with no text still adds an empty entry, so the outer index always
// equals the page number.
inline std::vector<TPageTexts> PageTexts(const TQRPageModel& model) {
  std::vector<TPageTexts> pages;
  for (int p = 0; p < model.PageCount(); ++p) {
    TPageTexts texts;
    const TQRPrintedPage& page = model.Page(p);
    for (const TQROp& op : page.Ops)
      if (op.Kind == TQROpKind::Text) texts.push_back({std::string(page.TextOf(op)), op.Y, op.H});
    pages.push_back(std::move(texts));
  }
  return pages;
}

// Each test gets its own directory, named from the process id and the test name, so tests never
// share table files. Every component the helpers create is owned by Form, and deleting Form frees
// them all.
class ReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterQuickRepClasses();
    FRoot = std::filesystem::temp_directory_path() /
            ("report-test-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left under the same name before the directory is made again.
    std::filesystem::remove_all(FRoot);
    std::filesystem::create_directories(FRoot);
    Form = new TComponent(nullptr);
    Form->SetName("Form1");
    Report = new TQuickRep(Form);
    Report->SetName("QuickRep1");
  }
  void TearDown() override {
    // Form, and with it every query it owns, is deleted before the session is closed and before
    // the table files are removed.
    SetQRExpressionEvaluator(nullptr);
    delete Form;
    Session().Close();
    std::filesystem::remove_all(FRoot);
  }

  // The trailing slash lets table names be appended directly; queries take this directory as their
  // database name.
  std::string Dir() const { return FRoot.string() + "/"; }

  // A table file NAME.db in the test's directory.
  void MakeTable(const std::string& name, const std::string& sql) {
    sqlite3* db = nullptr;
    // ASSERT_EQ in a void helper returns only from the helper, but the failure still fails the
    // test.
    ASSERT_EQ(sqlite3_open((Dir() + name + ".db").c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The message is copied before sqlite3_free, and the handle is closed before asserting, so a
    // failure can print the text and still releases the database.
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
  }

  // Table "rows" with N = 1..count, GRP = (N-1) / groupSize + 1 and NAME "R<N>".
  void MakeRows(int count, int groupSize = 1000000) {
    // For example, count 5 with groupSize 2 gives GRP 1, 1, 2, 2, 3. With the default group size
    // every row up to a million lands in GRP 1.
    std::string sql = "create table rows (N INTEGER PRIMARY KEY, GRP INTEGER, NAME VARCHAR(20));"
                      "with recursive c(n) as (select 1 union all select n+1 from c where n < " +
                      std::to_string(count) + ") insert into rows select n, (n-1)/" + std::to_string(groupSize) +
                      "+1, 'R' || n from c;";
    MakeTable("rows", sql);
  }

  TQuery* Query(const std::string& name, const std::string& sql) {
    auto* q = new TQuery(Form);
    q->SetName(name);
    q->SetDatabaseName(Dir());
    q->SQL()->SetText(sql);
    return q;
  }

  template <class B> B* Band(const std::string& name, int height) {
    auto* b = new B(Form);
    b->SetName(name);
    b->SetParent(Report);
    b->SetHeight(height);
    return b;
  }
  TQRBand* Band(const std::string& name, TQRBandType type, int height) {
    auto* b = Band<TQRBand>(name, height);
    b->SetBandType(type);
    return b;
  }
  TQRLabel* Label(TWinControl* band, const std::string& name, const std::string& caption, int top = 0) {
    auto* l = new TQRLabel(Form);
    l->SetName(name);
    l->SetParent(band);
    l->SetCaption(caption);
    l->SetTop(top);
    return l;
  }
  TQRDBText* DBText(TWinControl* band, const std::string& name, TDataSet* ds, const std::string& field,
                    int top = 0) {
    auto* t = new TQRDBText(Form);
    t->SetName(name);
    t->SetParent(band);
    t->SetDataSet(ds);
    t->SetDataField(field);
    t->SetTop(top);
    return t;
  }

  // Prepares the report and reads back the texts of every page.
  std::vector<TPageTexts> Prepared() {
    Report->Prepare();
    return PageTexts(Report->Pages());
  }

  TComponent* Form = nullptr;
  TQuickRep* Report = nullptr;
  std::filesystem::path FRoot;
};
