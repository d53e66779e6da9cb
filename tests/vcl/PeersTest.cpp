// Every control class kept in step with its widget both ways: a property shows in
// the widget, the user's input is what the getter returns, one event per action.
#include <gtest/gtest.h>

#include <fstream>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QDateTimeEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QPainter>

#include "DBGrids.h"
#include "DBTables.h"
#include "Forms.h"
#include "QtBridge.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "RichEdit.h"
#include "StdCtrls.h"
#include "Streaming.h"
#include "TestDirs.h"
#include "VclTesting.h"

namespace {

using namespace VclTest;

// Each test gets a form that is shown and exposed at a fixed position and size, plus a temporary
// directory. Teardown deletes the form, closes the session and pumps pending events.
class PeersTest : public ::testing::Test {
public:
  // The application must exist before any control is made. Waiting until the window is exposed
  // lets geometry checks, grabs and QTest mouse clicks act on a real mapped window.
  void SetUp() override {
    StartApplication();
    form = new TForm(nullptr);
    form->SetName("TestForm");
    form->SetBounds(100, 80, 400, 300);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
  }
  // The form is deleted first, taking with it the controls it owns. The session the queries use is
  // then closed, and Pump runs whatever the deletions left queued before the next test starts.
  void TearDown() override {
    delete form;
    Session().Close();
    Pump();
  }
  // The control is owned by and parented to the form, named as given, and placed in a 200 x 80 box
  // at (10, 10). Cases that build a second control move one of them.
  template <class C> C* Make(const char* name) {
    auto* c = NewControl<C>(form, form, name);
    c->SetBounds(10, 10, 200, 80);
    return c;
  }
  TForm* form = nullptr;
  // The TDBGrid case keeps its database here, and the icon test writes its files here.
  vorda::test::TTempDir dir{"peers-test"};
};

// One row per control class: a property set through the model shows in the
// widget; a user action through QTest is what the getter returns; the
// action's event fires exactly once.
struct TPeerCase {
  // The name is shown through SCOPED_TRACE, so a failure names its class.
  const char* Class;
  std::function<TControl*(PeersTest&, int& events)> Build;  // makes the control, counts its event
  // Set changes a property through the model, and Shown checks that the widget reflects it.
  std::function<void(TControl*)> Set;
  std::function<bool(TControl*)> Shown;
  // Act drives the widget the way a user would, through QTest. Got checks that the model's getter
  // reports the result.
  std::function<void(TControl*)> Act;
  std::function<bool(TControl*)> Got;
};

// Every case runs the same sequence. It builds the control, checks that bounds and hint reach the
// widget, runs Set and Shown, then resets the counter and runs Act and Got. The action must raise
// exactly one event, and finally the control is disabled and deleted.
TEST_F(PeersTest, EachControlClassMirrorsItsWidgetBothWays) {
  const TPeerCase cases[] = {
      {"TLabel",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TLabel>("L");
         // The handler captures the loop's events counter by reference. This stays valid because
         // the control is deleted at the end of the same iteration, before the counter goes out of
         // scope.
         c->OnClick = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TLabel*>(c)->SetCaption("Caf\xE9"); },
       [](TControl* c) { return static_cast<QLabel*>(c->Widget())->text() == QString::fromUtf8("Caf\u00e9"); },
       [](TControl* c) { QTest::mouseClick(c->Widget(), Qt::LeftButton); },
       [](TControl* c) { return static_cast<TLabel*>(c)->Caption() == "Caf\xE9"; }},
      {"TEdit",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TEdit>("E");
         // The text starts as "x", so one typed Y yields "xy". SetText runs before OnChange is
         // attached, and the loop also resets the counter before acting.
         c->SetText("x");
         c->OnChange = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TEdit*>(c)->SetMaxLength(5); },
       [](TControl* c) { return static_cast<QLineEdit*>(c->Widget())->maxLength() == 5; },
       [](TControl* c) { QTest::keyClick(c->Widget(), Qt::Key_Y); },
       [](TControl* c) { return static_cast<TEdit*>(c)->Text() == "xy"; }},
      {"TMemo",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TMemo>("M");
         // The lines are set with CRLF breaks and a trailing break, but the widget holds
         // "one\ntwo" with no final newline. Got expects three lines after Return, and Text gains
         // a third CRLF: "one\r\ntwo\r\n\r\n".
         c->Lines()->SetText("one\r\ntwo\r\n");
         c->OnChange = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TMemo*>(c)->SetReadOnly(false); },
       [](TControl* c) { return static_cast<QPlainTextEdit*>(c->Widget())->toPlainText() == "one\ntwo"; },
       [](TControl* c) {
         auto* e = static_cast<QPlainTextEdit*>(c->Widget());
         // The cursor moves to the end first, so Return appends an empty third line instead of
         // splitting one of the existing lines.
         e->moveCursor(QTextCursor::End);
         QTest::keyClick(e, Qt::Key_Return);
       },
       [](TControl* c) {
         auto* m = static_cast<TMemo*>(c);
         return m->Lines()->Count() == 3 && m->Lines()->Strings(1) == "two" && m->Text() == "one\r\ntwo\r\n\r\n";
       }},
      {"TButton",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TButton>("B");
         c->OnClick = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TButton*>(c)->SetCaption("&OK"); },
       [](TControl* c) { return static_cast<QPushButton*>(c->Widget())->text() == "&OK"; },
       [](TControl* c) { QTest::mouseClick(c->Widget(), Qt::LeftButton); },
       [](TControl* c) { return c->Enabled(); }},
      {"TCheckBox",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TCheckBox>("C");
         c->OnClick = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TCheckBox*>(c)->SetCaption("Bold"); },
       [](TControl* c) { return static_cast<QCheckBox*>(c->Widget())->text() == "Bold"; },
       [](TControl* c) { QTest::mouseClick(c->Widget(), Qt::LeftButton, {}, QPoint(5, c->Height() / 2)); },
       [](TControl* c) { return static_cast<TCheckBox*>(c)->Checked(); }},
      {"TRadioButton",
       [](PeersTest& t, int& n) {
         // R0 starts checked and R is built below it. Clicking R must uncheck R0, so sibling radio
         // buttons under one parent behave as one exclusive set, in the model as well as the
         // widget.
         auto* other = t.Make<TRadioButton>("R0");
         other->SetChecked(true);
         auto* c = t.Make<TRadioButton>("R");
         c->SetTop(100);
         c->OnClick = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TRadioButton*>(c)->SetCaption("Landscape"); },
       [](TControl* c) { return static_cast<QRadioButton*>(c->Widget())->text() == "Landscape"; },
       [](TControl* c) { QTest::mouseClick(c->Widget(), Qt::LeftButton, {}, QPoint(5, c->Height() / 2)); },
       [](TControl* c) {
         // The sibling is looked up by name through the shared parent, because Got receives only
         // the clicked control.
         auto* other = static_cast<TRadioButton*>(c->Parent()->FindChildControl("R0"));
         return static_cast<TRadioButton*>(c)->Checked() && !other->Checked();
       }},
      {"TListBox",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TListBox>("LB");
         c->OnClick = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TListBox*>(c)->Items()->SetCommaText("red,green,blue"); },
       [](TControl* c) {
         auto* l = static_cast<QListWidget*>(c->Widget());
         return l->count() == 3 && l->item(2)->text() == "blue";
       },
       [](TControl* c) {
         auto* l = static_cast<QListWidget*>(c->Widget());
         // The click goes to the viewport, which receives the mouse events of an item view, at the
         // centre of the second item's rectangle.
         QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(1)).center());
       },
       [](TControl* c) {
         auto* b = static_cast<TListBox*>(c);
         // All three getters must agree on a selection of exactly one item, the one clicked.
         return b->ItemIndex() == 1 && b->Selected(1) && b->SelCount() == 1;
       }},
      {"TComboBox",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TComboBox>("CB");
         // In drop-down list style the widget is not editable, so the Down key changes the chosen
         // item instead of editing text.
         c->SetStyle(csDropDownList);
         c->OnChange = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TComboBox*>(c)->Items()->SetCommaText("A4,Letter,Legal"); },
       [](TControl* c) { return static_cast<QComboBox*>(c->Widget())->count() == 3; },
       [](TControl* c) {
         // Choosing with the keyboard: the next item.
         auto* w = static_cast<QComboBox*>(c->Widget());
         QTest::keyClick(w, Qt::Key_Down);
       },
       [](TControl* c) {
         auto* b = static_cast<TComboBox*>(c);
         // An expected index of 0 after one Down key means no item was current after the items
         // were set; the key chose the first item, "A4".
         return b->ItemIndex() == 0 && b->Text() == "A4";
       }},
      {"TGroupBox",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TGroupBox>("G");
         c->OnClick = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TGroupBox*>(c)->SetCaption("Margins"); },
       [](TControl* c) { return static_cast<QGroupBox*>(c->Widget())->title() == "Margins"; },
       [](TControl* c) { QTest::mouseClick(c->Widget(), Qt::LeftButton, {}, QPoint(50, 50)); },
       [](TControl* c) { return c->Visible(); }},
      {"TPanel",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TPanel>("P");
         c->OnClick = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TPanel*>(c)->SetCaption("Tools"); },
       [](TControl* c) { return static_cast<QLabel*>(c->Widget())->text() == "Tools"; },
       [](TControl* c) { QTest::mouseClick(c->Widget(), Qt::LeftButton); },
       [](TControl* c) { return c->Visible(); }},
      {"TShape",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TShape>("S");
         // The handler counts only a right press at exactly (4, 5). The model event must therefore
         // carry the button and widget-local coordinates unchanged.
         c->OnMouseDown = [&n](TObject*, TMouseButton b, TShiftState, int32_t x, int32_t y) { n += b == mbRight && x == 4 && y == 5; };
         return c;
       },
       [](TControl* c) {
         auto* s = static_cast<TShape*>(c);
         s->SetShape(stEllipse);
         s->Brush()->SetColor(clRed);
       },
       [](TControl* c) {
         // The centre of an ellipse filling the box is red, while pixel (1, 1) lies outside the
         // ellipse and must not be red. This proves both the shape and the brush colour are drawn.
         QImage shot = c->Widget()->grab().toImage();
         return QColor(shot.pixel(shot.width() / 2, shot.height() / 2)) == QColor(255, 0, 0) &&
                QColor(shot.pixel(1, 1)) != QColor(255, 0, 0);
       },
       [](TControl* c) { QTest::mousePress(c->Widget(), Qt::RightButton, {}, QPoint(4, 5)); },
       [](TControl* c) { return c->Visible(); }},
      {"TRadioGroup",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TRadioGroup>("RG");
         c->OnClick = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TRadioGroup*>(c)->Items()->SetCommaText("PDF,HTML,XLS"); },
       [](TControl* c) { return c->Widget()->findChildren<QRadioButton*>().size() == 3; },
       [](TControl* c) {
         // The third button found is clicked and ItemIndex must become 2. The test thus expects
         // the buttons to be found in item order.
         QRadioButton* b = c->Widget()->findChildren<QRadioButton*>()[2];
         QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
       },
       [](TControl* c) { return static_cast<TRadioGroup*>(c)->ItemIndex() == 2; }},
      {"TBitBtn",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TBitBtn>("BB");
         c->OnClick = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) {
         // A 32 x 16 green image is saved as BMP bytes in memory and loaded into a TBitmap. With
         // NumGlyphs 2 it holds two 16 x 16 images, so the icon size must be 16 x 16. The kind
         // bkOK must give caption "OK" and modal result mrOk.
         QImage glyph(32, 16, QImage::Format_RGB32);
         glyph.fill(Qt::green);
         QByteArray bytes;
         QBuffer buffer(&bytes);
         buffer.open(QIODevice::WriteOnly);
         glyph.save(&buffer, "BMP");
         TBitmap bmp;
         bmp.SetData(std::string(bytes.constData(), size_t(bytes.size())));
         auto* b = static_cast<TBitBtn*>(c);
         b->SetKind(bkOK);
         b->SetGlyph(&bmp);
         b->SetNumGlyphs(2);
       },
       [](TControl* c) {
         auto* b = static_cast<QPushButton*>(c->Widget());
         return b->text() == "OK" && b->iconSize() == QSize(16, 16) && static_cast<TBitBtn*>(c)->ModalResult() == mrOk;
       },
       [](TControl* c) { QTest::mouseClick(c->Widget(), Qt::LeftButton); },
       [](TControl* c) { return c->Enabled(); }},
      {"TSpeedButton",
       [](PeersTest& t, int& n) {
         // SB0 is down in group 3 and SB is built further right. Once Set puts SB in group 3,
         // clicking it must leave SB down and release SB0, both in the model and in its
         // QToolButton's checked state.
         auto* other = t.Make<TSpeedButton>("SB0");
         other->SetGroupIndex(3);
         other->SetDown(true);
         auto* c = t.Make<TSpeedButton>("SB");
         c->SetLeft(300);
         c->OnClick = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TSpeedButton*>(c)->SetGroupIndex(3); },
       [](TControl* c) { return static_cast<QToolButton*>(c->Widget())->isCheckable(); },
       [](TControl* c) { QTest::mouseClick(c->Widget(), Qt::LeftButton); },
       [](TControl* c) {
         auto* other = static_cast<TSpeedButton*>(c->Parent()->FindChildControl("SB0"));
         return static_cast<TSpeedButton*>(c)->Down() && !other->Down() &&
                !static_cast<QToolButton*>(other->Widget())->isChecked();
       }},
      {"TProgressBar",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TProgressBar>("PB");
         c->OnClick = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) {
         auto* p = static_cast<TProgressBar*>(c);
         p->SetMax(50);
         p->SetPosition(20);
         // With maximum 50 and position 20, the expected value 30 after StepIt means one step adds
         // 10.
         p->StepIt();
       },
       [](TControl* c) {
         auto* w = static_cast<QProgressBar*>(c->Widget());
         return w->maximum() == 50 && w->value() == 30;
       },
       [](TControl* c) { QTest::mouseClick(c->Widget(), Qt::LeftButton); },
       [](TControl* c) { return static_cast<TProgressBar*>(c)->Position() == 30; }},
      {"TStatusBar",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TStatusBar>("ST");
         // A new status bar is aligned to the bottom.
         EXPECT_EQ(c->Align(), alBottom);
         c->SetAlign(alNone);  // the common bounds check below places it freely
         c->OnClick = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) {
         auto* s = static_cast<TStatusBar*>(c);
         // Each panel becomes a QLabel child of the widget, in panel order, so the second label
         // reads "Modified".
         s->AddPanel()->SetText("Row 3");
         s->AddPanel()->SetText("Modified");
       },
       [](TControl* c) {
         QList<QLabel*> labels = c->Widget()->findChildren<QLabel*>();
         return labels.size() == 2 && labels[1]->text() == "Modified";
       },
       [](TControl* c) { QTest::mouseClick(c->Widget(), Qt::LeftButton, {}, QPoint(c->Width() - 3, 3)); },
       [](TControl* c) { return static_cast<TStatusBar*>(c)->Panels(0)->Text() == "Row 3"; }},
      {"TPageControl",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TPageControl>("PC");
         // Both sheets are owned by the form and parented to the page control. The second one has
         // no caption until Set gives it "Fonts".
         NewControl<TTabSheet>(t.form, c, "Sheet1")->SetCaption("General");
         NewControl<TTabSheet>(t.form, c, "Sheet2");
         c->OnChange = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TTabSheet*>(c->Parent()->FindChildControl("Sheet2"))->SetCaption("Fonts"); },
       [](TControl* c) { return static_cast<QTabWidget*>(c->Widget())->tabText(1) == "Fonts"; },
       [](TControl* c) {
         QTabBar* bar = static_cast<QTabWidget*>(c->Widget())->tabBar();
         // Clicking the centre of the second tab's rectangle makes page 1 active and raises one
         // OnChange.
         QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
       },
       [](TControl* c) {
         auto* pc = static_cast<TPageControl*>(c);
         return pc->ActivePageIndex() == 1 && pc->ActivePage()->Caption() == "Fonts";
       }},
      {"TSpinEdit",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TSpinEdit>("SE");
         c->OnChange = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) {
         auto* s = static_cast<TSpinEdit*>(c);
         s->SetMinValue(1);
         s->SetMaxValue(10);
         // The range is 1 to 10 with value 4. One Up key steps by one to 5, within the maximum.
         s->SetValue(4);
       },
       [](TControl* c) { return static_cast<QSpinBox*>(c->Widget())->value() == 4; },
       [](TControl* c) { QTest::keyClick(c->Widget(), Qt::Key_Up); },
       [](TControl* c) { return static_cast<TSpinEdit*>(c)->Value() == 5; }},
      {"TDateTimePicker",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TDateTimePicker>("DT");
         c->OnChange = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TDateTimePicker*>(c)->SetDate(EncodeDate(2026, 3, 14)); },
       [](TControl* c) { return static_cast<QDateTimeEdit*>(c->Widget())->date() == QDate(2026, 3, 14); },
       [](TControl* c) {
         auto* e = static_cast<QDateTimeEdit*>(c->Widget());
         // The day section is made current, so the Up key adds one day instead of changing the
         // month or year.
         e->setCurrentSection(QDateTimeEdit::DaySection);
         QTest::keyClick(e, Qt::Key_Up);
       },
       [](TControl* c) { return static_cast<TDateTimePicker*>(c)->Date() == EncodeDate(2026, 3, 15); }},
      {"TStringGrid",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TStringGrid>("SG");
         // SetCells takes column then row, while QTableWidget::item takes row then column. Cell
         // (2, 1) is therefore item(1, 2), and clicking item(2, 3) must give Col 3 and Row 2.
         c->SetEditing(true);
         c->OnClick = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TStringGrid*>(c)->SetCells(2, 1, "total"); },
       [](TControl* c) { return static_cast<QTableWidget*>(c->Widget())->item(1, 2)->text() == "total"; },
       [](TControl* c) {
         auto* w = static_cast<QTableWidget*>(c->Widget());
         QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, w->visualItemRect(w->item(2, 3)).center());
       },
       [](TControl* c) {
         auto* g = static_cast<TStringGrid*>(c);
         return g->Col() == 3 && g->Row() == 2;
       }},
      {"TRichEdit",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TRichEdit>("RE");
         c->OnChange = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TRichEdit*>(c)->Lines()->SetText("alpha\r\nbeta\r\n"); },
       [](TControl* c) { return static_cast<QTextEdit*>(c->Widget())->toPlainText() == "alpha\nbeta"; },
       [](TControl* c) {
         auto* e = static_cast<QTextEdit*>(c->Widget());
         e->moveCursor(QTextCursor::End);
         QTest::keyClick(e, Qt::Key_X);
       },
       [](TControl* c) {
         auto* r = static_cast<TRichEdit*>(c);
         // SelStart counts CRLF as two characters: 5 for "alpha", 2 for the break and 5 for
         // "betax" give 12, the caret after the x.
         return r->Text() == "alpha\r\nbetax" && r->Lines()->Strings(1) == "betax" && r->SelStart() == 12;
       }},
      {"TDBGrid",
       [](PeersTest& t, int& n) {
         // A throwaway query creates the table and its three rows in the test directory. The
         // grid's own query is owned by the form and named Nums, so Set and Got can find it
         // through FindComponent. It is opened only in Set.
         TQuery make(nullptr);
         make.SetDatabaseName(t.dir.Slash());
         make.SQL()->SetText("create table nums (N INTEGER, NAME VARCHAR(10))");
         make.ExecSQL();
         make.SQL()->SetText("insert into nums values (1, 'one'), (2, 'two'), (3, NULL)");
         make.ExecSQL();
         auto* q = new TQuery(t.form);
         q->SetName("Nums");
         q->SetDatabaseName(t.dir.Slash());
         q->SetUniDirectional(true);
         q->SQL()->SetText("select N, NAME from nums order by N");
         auto* source = new TDataSource(t.form);
         source->SetDataSet(q);
         auto* c = t.Make<TDBGrid>("DG");
         c->SetDataSource(source);
         c->OnClick = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) { static_cast<TQuery*>(c->Owner()->FindComponent("Nums"))->Open(); },
       [](TControl* c) {
         QAbstractItemModel* m = static_cast<QTableView*>(c->Widget())->model();
         // The grid model must show three rows with NAME as the header of column 1. The NULL name
         // of the third row shows as an empty string.
         return m->rowCount() == 3 && m->headerData(1, Qt::Horizontal).toString() == "NAME" &&
                m->index(1, 1).data().toString() == "two" && m->index(2, 1).data().toString().isEmpty();
       },
       [](TControl* c) {
         auto* v = static_cast<QTableView*>(c->Widget());
         // Scrolling to the last row first places its rectangle inside the viewport before the
         // click.
         QModelIndex last = v->model()->index(2, 0);
         v->scrollTo(last);
         QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(last).center());
       },
       [](TControl* c) {
         auto* q = static_cast<TQuery*>(c->Owner()->FindComponent("Nums"));
         // The click moves the dataset's current record to the row with N 3, which Row reports as
         // 2.
         return q->FieldByName("N")->AsInteger() == 3 && static_cast<TDBGrid*>(c)->Row() == 2;
       }},
      {"TScrollBox",
       [](PeersTest& t, int& n) {
         auto* c = t.Make<TScrollBox>("SX");
         c->OnClick = [&n](TObject*) { ++n; };
         return c;
       },
       [](TControl* c) {
         // The label at top 500 with height 20 ends at 520. After UpdateScrollRange, the scroll
         // area's inner widget must be at least that tall.
         auto* l = NewControl<TLabel>(c->Owner(), static_cast<TScrollBox*>(c), "Far");
         l->SetBounds(10, 500, 50, 20);
         static_cast<TScrollBox*>(c)->UpdateScrollRange();
       },
       [](TControl* c) { return static_cast<QScrollArea*>(c->Widget())->widget()->height() >= 520; },
       [](TControl* c) { QTest::mouseClick(static_cast<QScrollArea*>(c->Widget())->widget(), Qt::LeftButton, {}, QPoint(5, 5)); },
       [](TControl* c) { return c->Visible(); }},
  };
  for (const TPeerCase& tc : cases) {
    SCOPED_TRACE(tc.Class);
    int events = 0;
    TControl* c = tc.Build(*this, events);
    // ASSERT ends the test here, because every later step dereferences the widget.
    ASSERT_NE(c->Widget(), nullptr);
    EXPECT_TRUE(c->Widget()->isVisible());
    // Common properties reach the widget too.
    c->SetBounds(12, 14, 180, 60);
    EXPECT_EQ(c->Widget()->geometry(), QRect(12, 14, 180, 60));
    c->SetHint("tip");
    EXPECT_EQ(c->Widget()->toolTip(), "tip");
    tc.Set(c);
    Pump();
    EXPECT_TRUE(tc.Shown(c));
    // Build and Set may raise the event themselves, for example by setting items or values. Only
    // events from the user action are counted.
    events = 0;
    tc.Act(c);
    Pump();
    EXPECT_TRUE(tc.Got(c));
    EXPECT_EQ(events, 1);
    // Disabling through the model must reach the widget before the control is deleted.
    c->SetEnabled(false);
    EXPECT_FALSE(c->Widget()->isEnabled());
    delete c;
  }
}

// A glyph of n images of 16 x 16 side by side on a magenta (transparent)
// ground: a red square for up, green for disabled, blue for clicked and
// yellow for stays down.
const QColor GlyphColors[] = {QColor(255, 0, 0), QColor(0, 160, 0), QColor(0, 0, 255), QColor(255, 255, 0)};
// Magenta fills every pixel of each image outside its coloured square.
const QColor Ground(255, 0, 255);

// Each of the n images is a 16 x 16 cell with a 10 x 10 square at offset 3 in that cell's colour.
// For n = 3 the bitmap is 48 wide with squares at x 3, 19 and 35. The index reads GlyphColors, so
// n is at most 4.
std::unique_ptr<TBitmap> StateGlyph(int n) {
  QImage image(16 * n, 16, QImage::Format_RGB32);
  image.fill(Ground);
  QPainter p(&image);
  for (int i = 0; i < n; ++i) p.fillRect(16 * i + 3, 3, 10, 10, GlyphColors[i]);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetData(std::string(bytes.constData(), size_t(bytes.size())));
  return bmp;
}

// How many pixels of the widget's picture have the colour.
// Pixels of the colour inside the button's frame (the frame is the style's,
// drawn in the desktop's colours).
int PixelsOf(QWidget* w, const QColor& color) {
  // The grab is converted to RGB32 so colours compare without alpha. A 3 pixel margin on every
  // side is skipped; for a 60 x 30 button that scans x 3 to 56 and y 3 to 26.
  QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 3; y < shot.height() - 3; ++y)
    for (int x = 3; x < shot.width() - 3; ++x) n += QColor(shot.pixel(x, y)) == color;
  return n;
}

TEST_F(PeersTest, GlyphButtonsShowTheImageOfTheirState) {
  enum TState { Up, Disabled, Pressed, StaysDown };
  struct TGlyphCase {
    const char* Name;
    bool Speed;
    int NumGlyphs;
    TState State;
    QColor Shown;
  };
  const QColor red = GlyphColors[0], green = GlyphColors[1], blue = GlyphColors[2], yellow = GlyphColors[3];
  const QColor Emboss = ToQColor(clBtnShadow);
  // The cases show which image each state uses. With one image, disabled is embossed and pressed
  // stays red. A second image is the disabled one and a third the pressed one. A speed button held
  // down shows the fourth image, else the third, else the first.
  const TGlyphCase cases[] = {
      {"bit 1 up", false, 1, Up, red},          {"bit 1 disabled", false, 1, Disabled, Emboss},
      {"bit 1 pressed", false, 1, Pressed, red}, {"bit 2 disabled", false, 2, Disabled, green},
      {"bit 2 pressed", false, 2, Pressed, red}, {"bit 3 pressed", false, 3, Pressed, blue},
      {"bit 4 disabled", false, 4, Disabled, green},
      {"speed 1 up", true, 1, Up, red},          {"speed 1 disabled", true, 1, Disabled, Emboss},
      {"speed 1 down", true, 1, StaysDown, red}, {"speed 2 disabled", true, 2, Disabled, green},
      {"speed 2 down", true, 2, StaysDown, red}, {"speed 3 pressed", true, 3, Pressed, blue},
      {"speed 3 down", true, 3, StaysDown, blue}, {"speed 4 down", true, 4, StaysDown, yellow},
      {"speed 4 pressed", true, 4, Pressed, blue}, {"speed 4 up", true, 4, Up, red},
  };
  for (const TGlyphCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    std::unique_ptr<TBitmap> glyph = StateGlyph(tc.NumGlyphs);
    TControl* c;
    if (tc.Speed) {
      auto* b = Make<TSpeedButton>("Glyphed");
      b->SetGlyph(glyph.get());
      b->SetNumGlyphs(tc.NumGlyphs);
      // SetDown only stays down for a speed button with a group index, so the held-down cases set
      // one.
      if (tc.State == StaysDown) {
        b->SetGroupIndex(1);
        b->SetDown(true);
      }
      c = b;
    } else {
      auto* b = Make<TBitBtn>("Glyphed");
      b->SetCaption("Run");
      b->SetGlyph(glyph.get());
      b->SetNumGlyphs(tc.NumGlyphs);
      c = b;
    }
    // In a 60 x 30 box, (30, 15) is the centre, where the press lands.
    c->SetBounds(10, 10, 60, 30);
    if (tc.State == Disabled) c->SetEnabled(false);
    if (tc.State == Pressed) QTest::mousePress(c->Widget(), Qt::LeftButton, {}, QPoint(30, 15));
    Pump();
    QWidget* w = c->Widget();
    // Each square has 100 pixels, so more than 20 means the image is drawn. Every other state
    // colour must be absent, so only the chosen image shows.
    EXPECT_GT(PixelsOf(w, tc.Shown), 20);
    for (const QColor& other : {red, green, blue, yellow}) {
      if (other != tc.Shown) {
        EXPECT_EQ(PixelsOf(w, other), 0) << other.name().toStdString();
      }
    }
    // The style may draw a pixel or two in the shadow colour; an embossed glyph has dozens.
    if (tc.Shown != Emboss) {
      EXPECT_LT(PixelsOf(w, Emboss), 5) << "not embossed";
    }
    // Magenta is the glyph's transparent colour, so it must never reach the screen.
    EXPECT_EQ(PixelsOf(w, Ground), 0) << "the ground is transparent";
    if (tc.State == Pressed) {
      // Let go: the up image again.
      QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(30, 15));
      Pump();
      // After release the up image returns. The pressed colour must vanish unless the pressed
      // state also showed red.
      EXPECT_GT(PixelsOf(w, red), 20);
      if (tc.Shown != red) {
        EXPECT_EQ(PixelsOf(w, tc.Shown), 0);
      }
    }
    delete c;
  }
}

// Both the form and a scroll box must show bars only for children outside the client area.
// Scrolling must move the children on screen while their Top and Left keep the design values.
TEST_F(PeersTest, ControlsBeyondTheClientAreaScrollWhileTheirPlaceStays) {
  struct TScrollCase {
    const char* Name;
    std::function<TScrollingWinControl*(PeersTest&)> Container;
  };
  const TScrollCase cases[] = {
      {"form", [](PeersTest& t) -> TScrollingWinControl* { return t.form; }},
      {"scroll box",
       [](PeersTest& t) -> TScrollingWinControl* {
         auto* box = t.Make<TScrollBox>("Box");
         box->SetBounds(10, 10, 200, 150);
         return box;
       }},
  };
  for (const TScrollCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TScrollingWinControl* s = tc.Container(*this);
    TControlScrollBar* vert = s->VertScrollBar();
    TControlScrollBar* horz = s->HorzScrollBar();
    // A label inside the client area needs no bar.
    auto* near = NewControl<TLabel>(form, s, "Near");
    near->SetBounds(10, 10, 60, 20);
    Pump();
    EXPECT_FALSE(vert->IsScrollBarVisible());
    EXPECT_FALSE(horz->IsScrollBarVisible());
    // The client width is taken with no bar showing, to compare once a bar appears.
    const int32_t fullWidth = s->ClientWidth();

    auto* far = NewControl<TButton>(form, s, "Far");
    // The bottom of the button is 700 + 24 = 724, which becomes the vertical range.
    far->SetBounds(20, 700, 80, 24);
    Pump();
    EXPECT_TRUE(vert->IsScrollBarVisible());
    EXPECT_FALSE(horz->IsScrollBarVisible());
    EXPECT_EQ(vert->Range(), 724);
    EXPECT_LT(s->ClientWidth(), fullWidth) << "the bar takes its width from the client area";
    // Before scrolling, the button lies below the view, so none of it is visible.
    EXPECT_TRUE(far->Widget()->visibleRegion().isEmpty());

    const TPoint before = far->ClientToScreen(TPoint{0, 0});
    // A position far past the range is clamped to the range minus the client height.
    vert->SetPosition(100000);
    Pump();
    const int32_t top = vert->Position();
    EXPECT_EQ(top, 724 - s->ClientHeight()) << "as far as the bar goes";
    const TPoint after = far->ClientToScreen(TPoint{0, 0});
    // The button moves up on screen by exactly the scrolled amount, and not sideways.
    EXPECT_EQ(after.Y, before.Y - top);
    EXPECT_EQ(after.X, before.X);
    EXPECT_EQ(far->Top(), 700);
    EXPECT_EQ(far->Left(), 20);
    EXPECT_FALSE(far->Widget()->visibleRegion().isEmpty());
    // Client coordinates stay those of the design, scrolled or not.
    EXPECT_EQ(s->ScreenToClient(after).Y, 700);

    // The right edge 900 + 80 = 980 becomes the horizontal range and brings the horizontal bar.
    far->SetLeft(900);
    Pump();
    EXPECT_TRUE(horz->IsScrollBarVisible());
    EXPECT_EQ(horz->Range(), 980);
    // Turning AutoScroll off hides both bars. Once it is back on, hiding the vertical bar leaves
    // only the horizontal one.
    s->SetAutoScroll(false);
    Pump();
    EXPECT_FALSE(vert->IsScrollBarVisible());
    EXPECT_FALSE(horz->IsScrollBarVisible());
    s->SetAutoScroll(true);
    vert->SetVisible(false);
    Pump();
    EXPECT_FALSE(vert->IsScrollBarVisible());
    EXPECT_TRUE(horz->IsScrollBarVisible());
    vert->SetVisible(true);
    // Back inside: no bars, nothing scrolled.
    far->SetBounds(20, 40, 80, 24);
    Pump();
    EXPECT_FALSE(vert->IsScrollBarVisible());
    EXPECT_FALSE(horz->IsScrollBarVisible());
    EXPECT_EQ(vert->Position(), 0);
    EXPECT_EQ(s->ClientWidth(), fullWidth);
    delete far;
    delete near;
    // The form belongs to the fixture, so only a scroll box built by the case is deleted here.
    if (s != form) delete s;
  }
  // A position set before the window first shows holds once it shows.
  TForm hidden(nullptr);
  hidden.SetBounds(60, 60, 300, 200);
  // The label ends at 620, and the client area is under 200 high. The largest position is
  // therefore over 420, and 150 is held without clamping.
  NewControl<TLabel>(&hidden, &hidden, "Far")->SetBounds(10, 600, 50, 20);
  hidden.VertScrollBar()->SetPosition(150);
  hidden.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(hidden.Widget()));
  EXPECT_EQ(hidden.VertScrollBar()->Position(), 150);
}

// The streamed text must omit the scroll position but keep a bar's Visible setting. A form read
// back from that text has its horizontal bar hidden and AutoScroll on.
TEST_F(PeersTest, ScrollBarSettingsAreStoredAndThePositionIsNot) {
  RegisterVclClasses();
  auto* far = NewControl<TLabel>(form, form, "Far");
  far->SetBounds(10, 900, 50, 20);
  form->VertScrollBar()->SetPosition(300);
  form->HorzScrollBar()->SetVisible(false);
  AnsiString text = ComponentToText(form);
  EXPECT_EQ(text.find("Position"), AnsiString::npos);
  EXPECT_NE(text.find("HorzScrollBar.Visible = False"), AnsiString::npos);
  TForm copy(nullptr);
  ReadComponentFromText(text, &copy);
  EXPECT_FALSE(copy.HorzScrollBar()->Visible());
  EXPECT_TRUE(copy.AutoScroll());
}

// An icon file of two sizes with PNG images inside, as current icon files are.
std::string TwoSizeIcon(const QColor& small, const QColor& large) {
  QByteArray images[2];
  const int sizes[2] = {16, 32};
  const QColor colors[2] = {small, large};
  for (int i = 0; i < 2; ++i) {
    QImage image(sizes[i], sizes[i], QImage::Format_ARGB32);
    image.fill(colors[i]);
    QBuffer buffer(&images[i]);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
  }
  std::string ico;
  // A word is written little-endian; a dword is two words, low word first.
  auto word = [&](int v) { ico += char(v & 0xFF), ico += char((v >> 8) & 0xFF); };
  auto dword = [&](int v) { word(v & 0xFFFF), word(v >> 16); };
  word(0), word(1), word(2);
  // The first image starts right after the header and the two entries, at 6 + 32 = 38. Each later
  // offset adds the size of the image before it.
  int offset = 6 + 2 * 16;
  for (int i = 0; i < 2; ++i) {
    ico += char(sizes[i]), ico += char(sizes[i]), ico += char(0), ico += char(0);
    word(1), word(32), dword(int(images[i].size())), dword(offset);
    offset += int(images[i].size());
  }
  for (const QByteArray& b : images) ico.append(b.constData(), size_t(b.size()));
  return ico;
}

TEST_F(PeersTest, TheFormsIconIsItsWindowIcon) {
  RegisterVclClasses();
  QImage png(24, 24, QImage::Format_ARGB32);
  png.fill(Qt::blue);
  ASSERT_TRUE(png.save(QString::fromStdString((dir / "app.png").string()), "PNG"));
  {
    std::ofstream out(dir / "app.ico", std::ios::binary);
    out << TwoSizeIcon(Qt::red, Qt::green);
  }
  struct TIconCase {
    const char* File;
    std::vector<std::pair<QSize, QColor>> Images;
  };
  const TIconCase cases[] = {
      {"app.ico", {{QSize(16, 16), Qt::red}, {QSize(32, 32), Qt::green}}},
      {"app.png", {{QSize(24, 24), Qt::blue}}},
  };
  for (const TIconCase& tc : cases) {
    SCOPED_TRACE(tc.File);
    // After loading, both the form and a form read back from its streamed text must carry the
    // picture as their window icon.
    form->Icon()->LoadFromFile((dir / tc.File).string());
    for (TForm* f : {form, static_cast<TForm*>(nullptr)}) {
      // The form, then a copy read back from its text.
      std::unique_ptr<TForm> copy;
      if (!f) {
        copy = std::make_unique<TForm>(nullptr);
        AnsiString text = ComponentToText(form);
        // The icon's bytes are streamed as a binary Icon.Data block.
        EXPECT_NE(text.find("Icon.Data = {"), AnsiString::npos);
        ReadComponentFromText(text, copy.get());
        f = copy.get();
      }
      QIcon icon = f->Widget()->windowIcon();
      ASSERT_FALSE(icon.isNull());
      // The window icon has one available size per image in the file. Each size's centre pixel
      // shows that image's colour.
      EXPECT_EQ(icon.availableSizes().size(), qsizetype(tc.Images.size()));
      for (const auto& [size, color] : tc.Images) {
        QImage shown = icon.pixmap(size).toImage();
        EXPECT_EQ(shown.size(), size);
        EXPECT_EQ(QColor(shown.pixel(size.width() / 2, size.height() / 2)), color);
      }
    }
  }
  // Bytes that are no picture, or none: no icon of the form's own, and no error.
  form->Icon()->SetData("not a picture");
  // Bytes that are no picture leave the window with no icon sizes, and raise no error.
  EXPECT_TRUE(form->Widget()->windowIcon().availableSizes().isEmpty());
  form->Icon()->LoadFromFile((dir / "app.png").string());
  // Setting a null icon after a valid PNG clears the window icon too.
  form->SetIcon(nullptr);
  EXPECT_TRUE(form->Widget()->windowIcon().availableSizes().isEmpty());
}

TEST_F(PeersTest, ComboBoxStyleSwitchesAtRunTimeAndTypingIsTheText) {
  auto* c = Make<TComboBox>("CB");
  c->Items()->SetCommaText("alpha,beta");
  int changes = 0;
  c->OnChange = [&](TObject*) { ++changes; };
  // In the default editable style, each of the three typed keys is one change. No item is called
  // "gam", so ItemIndex is -1.
  TypeText(form, "CB", "gam");
  EXPECT_EQ(c->Text(), "gam");
  EXPECT_EQ(c->ItemIndex(), -1);
  EXPECT_EQ(changes, 3);
  c->SetStyle(csDropDownList);
  EXPECT_FALSE(static_cast<QComboBox*>(c->Widget())->isEditable());
  // Switching to a drop-down list makes the widget read-only. With no item chosen, the text is
  // empty.
  EXPECT_EQ(c->Text(), "");
  c->SetItemIndex(1);
  EXPECT_EQ(static_cast<QComboBox*>(c->Widget())->currentText(), "beta");
  c->SetStyle(csDropDown);
  EXPECT_TRUE(static_cast<QComboBox*>(c->Widget())->isEditable());
  // Switching back to editable keeps the chosen item's text as the typed text.
  EXPECT_EQ(c->Text(), "beta");
}

TEST_F(PeersTest, EditTextRoundTripsThroughTheCodePage) {
  auto* e = Make<TEdit>("E");
  // The widget must show these code-page bytes as the matching Unicode characters.
  e->SetText("Gr\xFC\xDF");  // code-page text
  EXPECT_EQ(static_cast<QLineEdit*>(e->Widget())->text(), QString::fromUtf8("Gr\u00fc\u00df"));
  TypeText(form, "E", QString::fromUtf8("\u00e9"));
  // Typed Unicode comes back as code-page bytes. Each byte is one character, so four set and one
  // typed give a selection length of 5.
  EXPECT_EQ(e->Text(), "Gr\xFC\xDF\xE9");
  e->SelectAll();
  EXPECT_EQ(e->SelLength(), 5);
}

TEST_F(PeersTest, ListBoxMultiSelectReadsTheWidget) {
  auto* b = Make<TListBox>("LB");
  b->Items()->SetCommaText("a,b,c,d");
  b->SetMultiSelect(true);
  b->SetSelected(0, true);
  b->SetSelected(2, true);
  auto* w = static_cast<QListWidget*>(b->Widget());
  EXPECT_TRUE(w->item(2)->isSelected());
  // A Ctrl-click adds item 3 to the selection of items 0 and 2. SelCount must then read three from
  // the widget.
  QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::ControlModifier, w->visualItemRect(w->item(3)).center());
  Pump();
  EXPECT_EQ(b->SelCount(), 3);
  EXPECT_TRUE(b->Selected(3));
}

TEST_F(PeersTest, ControlsMadeBeforeTheParentHasAWidgetGetOneWithTheirState) {
  TForm* other = nullptr;
  {
    auto* panel = new TWinControl(form);
    auto* label = new TLabel(form);
    label->SetCaption("early");
    label->SetBounds(3, 4, 50, 20);
    label->SetParent(panel);
    // A panel with no parent has no widget yet, and neither does the label placed on it.
    EXPECT_FALSE(panel->HandleAllocated());
    panel->SetParent(form);
    // Parenting the panel to the shown form creates its widget. The label's widget follows, with
    // the caption, parent and bounds set before it existed.
    ASSERT_TRUE(label->HandleAllocated());
    EXPECT_EQ(static_cast<QLabel*>(label->Widget())->text(), "early");
    EXPECT_EQ(label->Widget()->parentWidget(), panel->Widget());
    EXPECT_EQ(label->Widget()->geometry(), QRect(3, 4, 50, 20));
  }
  (void)other;
}

TEST_F(PeersTest, AlignedControlsFillTheClientArea) {
  auto* top = Make<TGroupBox>("Top");
  top->SetHeight(40);
  top->SetAlign(alTop);
  auto* bottom = Make<TGroupBox>("Bottom");
  bottom->SetHeight(30);
  bottom->SetAlign(alBottom);
  auto* client = Make<TGroupBox>("Client");
  client->SetAlign(alClient);
  // TRect is left, top, right, bottom. The top box takes 0 to 40, the bottom box 270 to 300, and
  // the client box fills the 40 to 270 between them, across the full 400 width.
  EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 400, 40}));
  EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 270, 400, 300}));
  EXPECT_EQ(client->BoundsRect(), (TRect{0, 40, 400, 270}));
  form->Widget()->resize(500, 400);
  Pump();
  // Resizing the form's widget realigns the client box to the new 500 x 400 area, between the top
  // box and the bottom box at 370.
  EXPECT_EQ(client->BoundsRect(), (TRect{0, 40, 500, 370}));
}

}  // namespace
