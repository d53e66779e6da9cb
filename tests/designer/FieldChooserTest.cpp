// The field chooser: the entries it builds from the report form's queries,
// the type names, and the buttons that take an entry, offer another dataset
// or close.
#include <sqlite3.h>

#include "DBTables.h"
#include "DesignerTesting.h"
#include "QFld.h"
#include "TestDirs.h"
#include "uReport1.h"

namespace {

using namespace VclTest;

// The name is longer than the padded name column, so its entry line runs past the column.
constexpr const char* LongName = "A_FIELD_NAME_OF_THIRTY_LETTERS";  // 30 characters

class FieldChooserTest : public DesignerTest {
protected:
  void SetUp() override {
    DesignerTest::SetUp();
    // Checked at compile time, so the constant really has the 30 characters the comment states.
    static_assert(std::char_traits<char>::length(LongName) == 30);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((Temp / "cust.db").c_str(), &db), SQLITE_OK);
    // One row in a table whose column names include a colon and an apostrophe; the entries must
    // keep both.
    const std::string sql = std::string("create table cust (ID INTEGER, NAME VARCHAR(20), ") + LongName +
                            " REAL, \"a:b\" INTEGER, \"it's\" VARCHAR(5));"
                            "insert into cust values (1, 'Ann', 1.5, 2, 'x');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Every query gets the temporary directory as its database name, but only the first gets SQL.
    for (int n = 1; n <= TA_ReportForm::QueryCount; ++n) Form.Query(n)->SetDatabaseName(Temp.Path().string());
    Form.Query(1)->SQL()->SetText("select * from cust");
  }
  void TearDown() override {
    // The opened query is closed before the fixture's members are destroyed, the temporary
    // directory among them.
    Form.Query(1)->Close();
    DesignerTest::TearDown();
  }

  // The chooser's entries as it builds them on activation.
  std::vector<AnsiString> Entries(bool modifyDataSet = true) {
    // A chooser built on the stack; Activate fills ListBox1, and the form is hidden again before
    // it is destroyed.
    TF_QFld form(nullptr, &Form, modifyDataSet);
    form.Activate();
    std::vector<AnsiString> lines;
    for (int i = 0; i < form.ListBox1()->Items()->Count(); ++i) lines.push_back(form.ListBox1()->Items()->Strings(i));
    form.Hide();
    return lines;
  }

  vorda::test::TTempDir Temp{"designer-fields"};
  TA_ReportForm Form{nullptr};
};

// Each system value is padded to the common note column, followed by ":" and a kind letter.
const std::vector<AnsiString> SystemEntries = {"Date                 :s.", "Time                 :s.",
                                               "QuickRep1.PageNumber :i."};

// a is taken by value, so the appended copy leaves the caller's vector untouched.
std::vector<AnsiString> Joined(std::vector<AnsiString> a, const std::vector<AnsiString>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(FieldChooserTest, ClosedQueriesGiveTheirRecordCountOnly) {
  EXPECT_EQ(Entries(), Joined(SystemEntries, {"Q1.RecordCount      :i.", "Q2.RecordCount      :i.",
                                              "Q3.RecordCount      :i.", "Q4.RecordCount      :i.",
                                              "Q5.RecordCount      :i.", "Q6.RecordCount      :i."}));
  // A query the form no longer has is skipped.
  delete Form.Query(3);
  // Deleting query 3 leaves a gap, and the remaining queries keep their numbers, so Q4 follows Q2.
  EXPECT_EQ(Entries(), Joined(SystemEntries, {"Q1.RecordCount      :i.", "Q2.RecordCount      :i.",
                                              "Q4.RecordCount      :i.", "Q5.RecordCount      :i.",
                                              "Q6.RecordCount      :i."}));
}

TEST_F(FieldChooserTest, AnOpenQueryListsEachFieldWithSizeAndTypeName) {
  Form.Query(1)->Open();
  std::vector<AnsiString> lines = Entries();
  ASSERT_GE(lines.size(), 9u);
  const std::vector<AnsiString> q1(lines.begin() + 3, lines.begin() + 9);
  // The sizes follow the fields: the integers give 4 and REAL gives 8, while VARCHAR(20) and
  // VARCHAR(5) give 21 and 6. The apostrophe is doubled.
  EXPECT_EQ(q1, (std::vector<AnsiString>{
                    "Q1.RecordCount      :i.",
                    "Q1.F('ID')          :4 Integer",
                    "Q1.F('NAME')        :21 String",
                    // A name longer than the column is kept whole.
                    "Q1.F('" + AnsiString(LongName) + "') :8 Float",
                    "Q1.F('a:b')         :4 Integer",
                    "Q1.F('it''s')       :6 String",
                }));
  EXPECT_EQ(lines[9], "Q2.RecordCount      :i.");
  // The list is rebuilt on every activation: a closed query loses its fields.
  Form.Query(1)->Close();
  // After closing, only the three system entries and the six record counts remain: 9 lines.
  EXPECT_EQ(Entries().size(), 9u);
}

TEST(FieldTypeNameTest, NamesFollowTheFieldTypeCodes) {
  struct {
    int Code;
    const char* Name;
  } cases[] = {{0, "Unknown"},           {1, "String"},          {7, "Money"},
               {8, "Binary-Coded Decimal"}, {14, "Auto-incrementing integer"}, {18, "Formatted text memo"},
               {25, "Large integer"},    {32, "Data  undetermined"}, {35, "GUID unique"},
               {36, "Unknown"},          {-1, "Unknown"}};
  // Codes outside the table, here 36 and -1, give "Unknown", the same as code 0. The double blank
  // in code 32's name is compared as it stands.
  for (const auto& c : cases) EXPECT_EQ(FieldTypeName(c.Code), c.Name) << c.Code;
}

// The ways a case finishes the field chooser once its entry is clicked.
enum TAction { AddButton, DoubleClick, EnterKey, AnotherDataSet, CloseButton };

// Each case opens the chooser through ChooseField at 300,20. While it is shown, F_QFld points at
// that form, and it is null again afterwards. A taken entry comes back with a leading blank, the
// other-datasets button gives "@@@@", and closing gives "".
TEST_F(FieldChooserTest, ButtonsAndKeysTakeAnEntryOfferAnotherDataSetOrClose) {
  Form.Query(1)->Open();
  struct {
    const char* Name;
    const char* Entry;  // the line's beginning
    TAction Action;
    const char* Expected;
  } cases[] = {
      {"a system value with its leading blank", "Date ", AddButton, " Date"},
      {"a field by double click", "Q1.F('NAME')", DoubleClick, " Q1.F('NAME')"},
      {"a name with a colon whole", "Q1.F('a:b')", EnterKey, " Q1.F('a:b')"},
      {"a quote doubled, so the text reads back", "Q1.F('it''s')", AddButton, " Q1.F('it''s')"},
      {"the other datasets' marker", "Date ", AnotherDataSet, "@@@@"},
      {"closed without a choice", "Q1.F('ID')", CloseButton, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TForm* open = nullptr;
    TChooserRun run = RunChooser(
        "TF_QFld", c.Entry,
        [&](TChooserForm* form, int i) {
          // Captured while the form is modal, so it can be compared with the form RunChooser
          // recorded.
          open = F_QFld;
          switch (c.Action) {
            // Each call returns void, so return both makes the call and leaves the switch.
            case DoubleClick: return DoubleClickEntry(form->ListBox1(), i);
            case AddButton: return Click(form, "AddBtn");
            case EnterKey: return Key(form, "ListBox1", Qt::Key_Return);
            case AnotherDataSet: return Click(form, "AnotherDataSetBtn");
            default: return Click(form, "CloseBtn");
          }
        },
        [this] { return ChooseField(300, 20, &Form, true); });
    EXPECT_EQ(run.Text, c.Expected);
    EXPECT_TRUE(run.Ran);
    EXPECT_EQ(open, run.Form);
    EXPECT_EQ(run.At, (TPoint{300, 20}));
    EXPECT_EQ(F_QFld, nullptr);
  }
}

TEST_F(FieldChooserTest, AnotherDataSetIsOfferedOnlyWhileModifyingDataSetsIsAllowed) {
  for (bool allowed : {true, false}) {
    TF_QFld form(nullptr, &Form, allowed);
    // The button's Enabled state follows the modifyDataSet flag the form was built with.
    EXPECT_EQ(Control(&form, "AnotherDataSetBtn")->Enabled(), allowed);
  }
  // A disabled button cannot be pressed: the click leaves the chooser open.
  auto ran = WhenModal("TF_QFld", [&](TForm* form) {
    // A click on the disabled button leaves the chooser open; only CloseBtn ends it, with an empty
    // answer.
    Click(form, "AnotherDataSetBtn");
    EXPECT_TRUE(form->Visible());
    Click(form, "CloseBtn");
  });
  EXPECT_EQ(ChooseField(0, 0, &Form, false), "");
  EXPECT_TRUE(*ran);
}

TEST_F(FieldChooserTest, WithoutAReportFormOnlyTheSystemValuesAreOffered) {
  // Without a report form only the three system values are listed, the first one is selected, and
  // the caption is fixed.
  TF_QFld form(nullptr);
  form.Activate();
  EXPECT_EQ(form.ListBox1()->Items()->CommaText(), "\"Date                 :s.\",\"Time                 :s.\","
                                                   "\"QuickRep1.PageNumber :i.\"");
  EXPECT_EQ(form.ListBox1()->ItemIndex(), 0);
  EXPECT_EQ(form.Caption(), "System & DB fields");
  form.Hide();
}

}  // namespace
