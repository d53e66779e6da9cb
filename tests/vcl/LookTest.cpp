// How controls look: a disabled one greyed whatever colour its font has, a
// label's caption without its accelerator mark.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTextDocumentFragment>
#include <QWidget>

#include "Forms.h"
#include "QtBridge.h"
#include "StdCtrls.h"
#include "VclTesting.h"

namespace {

// The label's font is set red and the button keeps its default font. For each control, every text
// role of the active palette must equal the font colour, and the disabled group must differ from
// it. The greying therefore comes from the palette's disabled group and overrides even an explicit
// font colour.
TEST(LookTest, DisabledControlsKeepTheGreyedText) {
  VclTest::StartApplication();
  TForm form(nullptr);
  auto* button = NewControl<TButton>(&form, &form, "Button1");
  auto* label = NewControl<TLabel>(&form, &form, "Label1");
  label->Font()->SetColor(clRed);
  for (TControl* c : {static_cast<TControl*>(button), static_cast<TControl*>(label)}) {
    c->SetEnabled(false);
    const QPalette p = c->Widget()->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
      EXPECT_EQ(p.color(QPalette::Active, role), ToQColor(c->Font()->Color())) << c->Name() << " " << role;
      EXPECT_NE(p.color(QPalette::Disabled, role), p.color(QPalette::Active, role)) << c->Name() << " " << role;
    }
  }
}

TEST(LookTest, LabelsDrawTheirCaptionWithoutTheAcceleratorMark) {
  VclTest::StartApplication();
  TForm form(nullptr);
  auto* label = NewControl<TLabel>(&form, &form, "Label1");
  // Each case pairs a caption with the text the widget must show. A single ampersand before a
  // letter is dropped, a doubled one shows once, and a trailing lone one stays, so "&&&x" shows
  // "&x".
  struct {
    const char* Caption;
    const char* Shown;
  } cases[] = {{"&Number of Glyphs - ", "Number of Glyphs - "}, {"Save && close", "Save & close"},
               {"no mark", "no mark"}, {"ends with &", "ends with &"}, {"&&&x", "&x"}};
  for (const auto& c : cases) {
    label->SetCaption(c.Caption);
    const auto* shown = static_cast<QLabel*>(label->Widget());
    // The label may hold rich text, which escapes characters. Reading it back through a document
    // fragment compares the plain text the user sees.
    const QString text =
        shown->textFormat() == Qt::RichText ? QTextDocumentFragment::fromHtml(shown->text()).toPlainText() : shown->text();
    EXPECT_EQ(text, c.Shown) << c.Caption;
    // The model's Caption keeps the marks exactly as set; only the widget's text loses them.
    EXPECT_EQ(label->Caption(), c.Caption);
  }
}

}  // namespace
