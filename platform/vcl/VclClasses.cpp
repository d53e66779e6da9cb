// One registration of every class of the user-interface layer, so that
// form files and the designer can create them by name.
#include "AppEvnts.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "FileCtrl.h"
#include "Forms.h"
#include "Menus.h"
#include "RichEdit.h"

// Registers all the listed classes with RegisterClasses so form files and the designer can create
// them by name; it may be called any number of times, and only the first call registers.
void RegisterVclClasses() {
  // A function-local static is initialized once, on the first call, even when threads reach it
  // together, so every later call skips the lambda and registers nothing again.
  static const bool done = [] {
    // One call takes the whole list, with the base classes TControl and TWinControl next to the
    // concrete controls, forms, menus, dialogs and application events.
    RegisterClasses({&TControl::StaticClass(), &TWinControl::StaticClass(), &TForm::StaticClass(),
                     &TLabel::StaticClass(), &TEdit::StaticClass(), &TMemo::StaticClass(), &TButton::StaticClass(),
                     &TCheckBox::StaticClass(), &TRadioButton::StaticClass(), &TListBox::StaticClass(),
                     &TComboBox::StaticClass(), &TGroupBox::StaticClass(), &TPanel::StaticClass(),
                     &TBevel::StaticClass(), &TPaintBox::StaticClass(), &TTimer::StaticClass(), &TImage::StaticClass(), &TShape::StaticClass(),
                     &TRadioGroup::StaticClass(), &TBitBtn::StaticClass(), &TSpeedButton::StaticClass(),
                     &TProgressBar::StaticClass(), &TStatusBar::StaticClass(), &TPageControl::StaticClass(),
                     &TTabSheet::StaticClass(), &TDateTimePicker::StaticClass(), &TSpinEdit::StaticClass(),
                     &TStringGrid::StaticClass(), &TScrollBox::StaticClass(), &TRichEdit::StaticClass(),
                     &TDirectoryListBox::StaticClass(), &TFileListBox::StaticClass(),
                     &TFilterComboBox::StaticClass(), &TMainMenu::StaticClass(), &TPopupMenu::StaticClass(),
                     &TMenuItem::StaticClass(), &TOpenDialog::StaticClass(), &TSaveDialog::StaticClass(),
                     &TFontDialog::StaticClass(), &TColorDialog::StaticClass(),
                     &TApplicationEvents::StaticClass()});
    // The value only gives the static something to hold; the cast to void below keeps the compiler
    // from warning that it is unused.
    return true;
  }();
  (void)done;
}
