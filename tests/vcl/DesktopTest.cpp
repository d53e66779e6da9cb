// The layer follows the desktop: the desktop's font and colours until a
// control or its form sets its own, windows scaled by the desktop's factor
// while bounds stay in 96-per-inch units, dates in the settings' format, and
// a clean end of the process whatever the windows showed. The end of a
// process and a scale factor need a process of their own: those cases run
// as death tests, in a child started afresh.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include "ComCtrls.h"
#include "Forms.h"
#include "QtBridge.h"
#include "StdCtrls.h"
#include "VclTesting.h"

namespace {

using namespace VclTest;

TEST(DesktopTest, ControlsShowTheDesktopFontUntilTheyOrTheirFormSetOne) {
  StartApplication();
  TForm form(nullptr);
  auto* plain = NewControl<TLabel>(&form, &form, "Plain");
  auto* own = NewControl<TLabel>(&form, &form, "Own");
  own->Font()->SetName("Courier New");
  own->Font()->SetHeight(-15);
  EXPECT_EQ(plain->Widget()->font(), QApplication::font()) << "the font menus and dialogs use";
  EXPECT_EQ(own->Widget()->font().family(), "Liberation Mono");
  EXPECT_EQ(own->Widget()->font().pixelSize(), 15);

  // A form with its own font passes it to its controls that have none.
  form.Font()->SetName("Times New Roman");
  form.Font()->SetHeight(-13);
  EXPECT_EQ(plain->Widget()->font().family(), "Liberation Serif");
  EXPECT_EQ(plain->Widget()->font().pixelSize(), 13);
  EXPECT_EQ(own->Widget()->font().family(), "Liberation Mono");
  auto* later = NewControl<TEdit>(&form, &form, "Later");
  EXPECT_EQ(later->Widget()->font().family(), "Liberation Serif");
}

TEST(DesktopTest, LabelsShowTheBackgroundTheyStandOn) {
  StartApplication();
  TForm form(nullptr);
  form.SetBounds(40, 40, 300, 200);
  auto* group = NewControl<TGroupBox>(&form, &form, "Group");
  group->SetCaption("Margins");
  group->SetBounds(10, 10, 260, 150);
  auto* label = NewControl<TLabel>(&form, group, "Label");
  label->SetCaption("x");
  label->SetBounds(20, 40, 200, 30);
  auto* coloured = NewControl<TLabel>(&form, group, "Coloured");
  coloured->SetColor(clYellow);
  coloured->SetBounds(20, 90, 200, 30);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
  QImage shot = group->Widget()->grab().toImage();
  // Inside the label away from its text, and the group box beside the label.
  QColor inLabel = shot.pixelColor(20 + 150, 40 + 15), beside = shot.pixelColor(20 + 150, 40 - 6);
  EXPECT_EQ(inLabel, beside);
  EXPECT_EQ(shot.pixelColor(20 + 150, 90 + 15), QColor(Qt::yellow)) << "a colour of its own still shows";
}

TEST(DesktopTest, TheDatePickerShowsTheSettingsShortDateFormat) {
  StartApplication();
  TFormatSettings saved = FormatSettings();
  FormatSettings().ShortDateFormat = "yyyy/mm/dd";
  FormatSettings().DateSeparator = '-';
  FormatSettings().LongTimeFormat = "hh:nn";
  TForm form(nullptr);
  auto* date = NewControl<TDateTimePicker>(&form, &form, "Date");
  date->SetDateTime(EncodeDate(2026, 12, 9) + EncodeTime(14, 5, 0, 0));
  auto* time = NewControl<TDateTimePicker>(&form, &form, "Time");
  time->SetKind(dtkTime);
  time->SetDateTime(date->DateTime());
  EXPECT_EQ(static_cast<QDateTimeEdit*>(date->Widget())->text(), "2026-12-09");
  EXPECT_EQ(static_cast<QDateTimeEdit*>(time->Widget())->text(), "14:05");
  EXPECT_EQ(DateToStr(date->Date()), "2026-12-09") << "the same text as every other date";
  FormatSettings() = saved;

  struct TFormatCase {
    const char* Settings;
    const char* Qt;
  } formats[] = {{"dd/mm/yyyy", "dd'-'MM'-'yyyy"}, {"d.m.yy", "d'.'M'.'yy"}, {"hh:nn:ss", "HH':'mm':'ss"},
                 {"h:mm", "H':'mm"}, {"yyyy\"r.\" mmmm", "yyyy'r. 'MMMM"}};
  FormatSettings().DateSeparator = '-';
  FormatSettings().TimeSeparator = ':';
  for (const TFormatCase& f : formats) EXPECT_EQ(QtDateTimeFormat(f.Settings), f.Qt) << f.Settings;
  FormatSettings() = saved;
}

// Exit statuses are the child's: a crash while the process ends fails them.
class ExitTest : public ::testing::Test {
protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ExitTest, TheProcessEndsCleanlyAfterATooltipOverAnApplicationsForm) {
  EXPECT_EXIT(
      {
        StartApplication();
        auto* form = Application()->CreateForm<TForm>();  // freed with the application, at exit
        auto* button = NewControl<TButton>(form, form, "Button");
        button->SetHint("Run preview");
        form->Show();
        if (!QTest::qWaitForWindowExposed(form->Widget())) std::exit(2);
        QWidget* w = button->Widget();
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w, &help);
        if (!WaitFor([] { return QToolTip::isVisible(); })) std::exit(3);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ExitTest, WindowsScaleWithTheDesktopWhileBoundsStayIn96DpiUnits) {
  EXPECT_EXIT(
      {
        qputenv("QT_SCALE_FACTOR", "2");  // what a 192-dpi desktop asks for
        StartApplication();
        TForm form(nullptr);
        form.SetBounds(10, 10, 300, 200);
        auto* edit = NewControl<TEdit>(&form, &form, "Edit");
        edit->SetBounds(20, 30, 100, 24);
        form.Show();
        if (!QTest::qWaitForWindowExposed(form.Widget())) std::exit(2);
        QImage shot = form.Widget()->grab().toImage();
        bool units = form.Width() == 300 && edit->Left() == 20 && edit->Width() == 100 && form.Widget()->width() == 300;
        bool scaled = form.Widget()->devicePixelRatioF() == 2.0 && shot.width() == 600 && shot.height() == 400;
        std::exit(units && scaled ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
