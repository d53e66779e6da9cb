// Standard controls and their widget peers. The model keeps each value;
// the peer writes it into the widget and turns the user's actions into
// model calls, so a getter always answers what the widget shows.
#include "StdCtrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractItemView>
#include <QTextCursor>

#include "Forms.h"
#include "Menus.h"
#include "QtBridge.h"
#include "QtPeer.h"

// Defines the standard controls (label, edit, memo, button, check box, radio button, list box,
// combo box, group box) and publishes their properties through BEGIN_CLASS tables; the
// DEFINE_ENUM_TYPE lines give each enum its value names in declaration order. A setter stores the
// value in a model field and calls Changed with the property's name. The control's peer, from the
// anonymous namespace, owns the Qt widget, and its Apply tests that name with Is and writes only
// the matching values into the widget. Widget signals come back through User* methods, which
// update fields directly without Changed, and most handlers ignore signals while Syncing() is
// true. Selection and check getters read the live widget when a peer exists and fall back to the
// stored fields otherwise.
DEFINE_ENUM_TYPE(TAlignment, "taLeftJustify,taRightJustify,taCenter")
DEFINE_ENUM_TYPE(TScrollStyle, "ssNone,ssHorizontal,ssVertical,ssBoth")
DEFINE_ENUM_TYPE(TCheckBoxState, "cbUnchecked,cbChecked,cbGrayed")
DEFINE_ENUM_TYPE(TComboBoxStyle, "csDropDown,csSimple,csDropDownList,csOwnerDrawFixed,csOwnerDrawVariable")

namespace {

// The widget of the control's peer as its Qt class, nullptr without one.
template <class W> W* WidgetOf(const TControl* c) {
  // The cast is unchecked, so W must be the class that the control's own peer created, e.g.
  // QLineEdit for TEdit and QPlainTextEdit for TMemo.
  return c->Peer() ? static_cast<W*>(c->Peer()->Widget()) : nullptr;
}

Qt::Alignment QtAlignment(TAlignment a) {
  // Text always starts at the top; only the horizontal part follows the TAlignment. For example,
  // taCenter gives AlignHCenter | AlignTop, and any value other than right or center gives
  // AlignLeft.
  return (a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
}

// ---------------------------------------------------------------------------

// A caption with its accelerator as rich text: "&&" gives '&', the
// character after a single '&' is underlined, blanks and breaks stay.
QString AccelText(const AnsiString& caption, bool wrap) {
  QString html;
  bool underlined = false;
  // Example: "Save && &Exit" becomes "Save &amp; <u>E</u>xit", because the doubled '&' is emitted
  // escaped and the single '&' underlines the 'E' that follows it.
  for (size_t i = 0; i < caption.size(); ++i) {
    char c = caption[i];
    // A '&' at the very end has no following character, so it fails this test and is emitted as a
    // literal '&'.
    if (c == '&' && i + 1 < caption.size()) {
      c = caption[++i];
      // Only the first accelerator is underlined. A later "&x" still drops its '&' and falls
      // through to emit 'x' plainly, so "&a&b" shows an underlined a followed by a plain b.
      if (c != '&' && !underlined) {
        html += "<u>" + ToQString(AnsiString(1, c)).toHtmlEscaped() + "</u>";
        underlined = true;
        continue;
      }
    }
    // CR is dropped so that a CR LF pair produces a single <br> from its LF.
    if (c == '\r') continue;
    html += c == '\n' ? QStringLiteral("<br>") : ToQString(AnsiString(1, c)).toHtmlEscaped();
  }
  // white-space "pre" keeps runs of blanks on one line; "pre-wrap" keeps them but also lets the
  // label wrap when WordWrap is on.
  return QStringLiteral("<span style=\"white-space:%1\">%2</span>").arg(wrap ? "pre-wrap" : "pre", html);
}

// Shows a TLabel in a QLabel. The caption becomes rich text only when an accelerator has to be
// drawn.
class TLabelPeer : public TQtPeer {
public:
  explicit TLabelPeer(TLabel* label) : TQtPeer(label, new QLabel), FLabel(label) {}

protected:
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    auto* w = static_cast<QLabel*>(Widget());
    // WordWrap belongs in this test as well, because it decides between "pre" and "pre-wrap"
    // inside the generated rich text.
    if (Is(name, "Text") || Is(name, "ShowAccelChar") || Is(name, "WordWrap")) {
      const AnsiString& caption = FLabel->ModelText();
      // Without an '&', or with ShowAccelChar off, the caption is set as plain text, so characters
      // such as '<' appear literally and are not read as markup.
      bool accel = FLabel->ShowAccelChar() && caption.find('&') != AnsiString::npos;
      w->setTextFormat(accel ? Qt::RichText : Qt::PlainText);
      w->setText(accel ? AccelText(caption, FLabel->WordWrap()) : ToQString(caption));
    }
    if (Is(name, "Alignment")) w->setAlignment(QtAlignment(FLabel->Alignment()));
    if (Is(name, "WordWrap")) w->setWordWrap(FLabel->WordWrap());
    // An opaque label of its parent's colour is the parent's background: nothing to fill.
    if (Is(name, "Transparent") || Is(name, "Color")) w->setAutoFillBackground(!FLabel->Transparent() && !FLabel->ParentColor());
  }

private:
  TLabel* FLabel;
};

// Shows a TEdit in a QLineEdit. QLineEdit emits textEdited only for user edits and not for
// setText, so Apply's own writes are not reported back.
class TEditPeer : public TQtPeer {
public:
  explicit TEditPeer(TEdit* edit) : TQtPeer(edit, new QLineEdit), FEdit(edit) {
    FClickOnRelease = true;
    QObject::connect(Line(), &QLineEdit::textEdited, Context(), [this] {
      if (!Syncing()) FEdit->UserChanged();
    });
  }
  QLineEdit* Line() const { return static_cast<QLineEdit*>(Widget()); }
  // Lets callers read what the user has typed so far, straight from the widget.
  bool LiveText(AnsiString& text) const override {
    text = FromQString(Line()->text());
    return true;
  }
  bool NativeContextMenu() const override { return true; }

protected:
  QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    // The texts are compared first because setText would also move the cursor to the end, drop the
    // selection and clear the undo history even when the text is unchanged.
    if (Is(name, "Text") && Line()->text() != ToQString(FEdit->ModelText())) Line()->setText(ToQString(FEdit->ModelText()));
    // In the model, a MaxLength of 0 or less means no limit; 32767 is QLineEdit's own default
    // maximum.
    if (Is(name, "MaxLength")) Line()->setMaxLength(FEdit->MaxLength() > 0 ? FEdit->MaxLength() : 32767);
    if (Is(name, "ReadOnly")) Line()->setReadOnly(FEdit->ReadOnly());
    // Any nonzero PasswordChar only switches the echo mode to Password; Qt draws its own mask
    // character, not the one stored in the model.
    if (Is(name, "PasswordChar")) Line()->setEchoMode(FEdit->PasswordChar() ? QLineEdit::Password : QLineEdit::Normal);
  }

private:
  TEdit* FEdit;
};

// Shows a TMemo in a QPlainTextEdit. Unlike textEdited, textChanged also fires for setPlainText,
// so the handler depends on the Syncing() check.
class TMemoPeer : public TQtPeer {
public:
  explicit TMemoPeer(TMemo* memo) : TQtPeer(memo, new QPlainTextEdit), FMemo(memo) {
    // QPlainTextEdit receives its mouse input on the viewport child, so the viewport is watched
    // rather than the outer widget.
    Watch(Edit()->viewport());
    QObject::connect(Edit(), &QPlainTextEdit::textChanged, Context(), [this] {
      // Sends the whole plain text with LF line breaks to UserChanged.
      if (!Syncing()) FMemo->UserChanged(FromQString(Edit()->toPlainText()));
    });
  }
  QPlainTextEdit* Edit() const { return static_cast<QPlainTextEdit*>(Widget()); }
  bool WantsTab() const override { return FMemo->WantTabs(); }
  bool NativeContextMenu() const override { return true; }

protected:
  QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    // Qt's flag is the inverse of WantTabs: when the memo wants tabs, Tab must not move focus.
    if (Is(name, "WantTabs")) Edit()->setTabChangesFocus(!FMemo->WantTabs());
    if (Is(name, "Lines")) {
      AnsiString text = FMemo->Lines()->Text();
      // The widget shows lines without the final line break.
      if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
      QString q = ToQString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
      // Reloading identical text would reset the cursor and raise textChanged, so it is skipped.
      if (Edit()->toPlainText() != q) Edit()->setPlainText(q);
    }
    if (Is(name, "ReadOnly")) Edit()->setReadOnly(FMemo->ReadOnly());
    if (Is(name, "WordWrap")) Edit()->setLineWrapMode(FMemo->WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    if (Is(name, "ScrollBars")) {
      TScrollStyle s = FMemo->ScrollBars();
      // ssNone leaves both bars as needed rather than off. ssVertical forces only the vertical
      // bar; the horizontal one still appears as needed.
      Edit()->setVerticalScrollBarPolicy(s == ssVertical || s == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
      Edit()->setHorizontalScrollBarPolicy(s == ssHorizontal || s == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    }
  }

private:
  TMemo* FMemo;
};

class TButtonPeer : public TQtPeer {
public:
  explicit TButtonPeer(TButton* button) : TQtPeer(button, new QPushButton), FButton(button) {
    FClickOnRelease = false;
    // clicked is connected with no Syncing check; each widget click runs the model's Click,
    // including any ModalResult handling.
    QObject::connect(Button(), &QPushButton::clicked, Context(), [this] { FButton->Click(); });
  }
  QPushButton* Button() const { return static_cast<QPushButton*>(Widget()); }

protected:
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    if (Is(name, "Text")) Button()->setText(ToQString(FButton->ModelText()));
    if (Is(name, "Default")) Button()->setDefault(FButton->Default());
  }

private:
  TButton* FButton;
};

class TCheckBoxPeer : public TQtPeer {
public:
  explicit TCheckBoxPeer(TCheckBox* box) : TQtPeer(box, new QCheckBox), FBox(box) {
    FClickOnRelease = false;
    // setCheckState does not emit clicked, so only user clicks reach UserToggled.
    QObject::connect(Box(), &QCheckBox::clicked, Context(), [this] {
      Qt::CheckState s = Box()->checkState();
      // The grayed state can only come from the user when setTristate was turned on through
      // AllowGrayed.
      FBox->UserToggled(s == Qt::Checked ? cbChecked : s == Qt::PartiallyChecked ? cbGrayed : cbUnchecked);
    });
  }
  QCheckBox* Box() const { return static_cast<QCheckBox*>(Widget()); }

protected:
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    if (Is(name, "Text")) Box()->setText(ToQString(FBox->ModelText()));
    if (Is(name, "AllowGrayed")) Box()->setTristate(FBox->AllowGrayed());
    if (Is(name, "State")) {
      TCheckBoxState s = FBox->State();
      Box()->setCheckState(s == cbChecked ? Qt::Checked : s == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    }
  }

private:
  TCheckBox* FBox;
};

class TRadioButtonPeer : public TQtPeer {
public:
  explicit TRadioButtonPeer(TRadioButton* button) : TQtPeer(button, new QRadioButton), FButton(button) {
    FClickOnRelease = false;
    // The handler does not read the widget state; UserChecked treats every click as checking this
    // button.
    QObject::connect(Button(), &QRadioButton::clicked, Context(), [this] { FButton->UserChecked(); });
  }
  QRadioButton* Button() const { return static_cast<QRadioButton*>(Widget()); }

protected:
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    if (Is(name, "Text")) Button()->setText(ToQString(FButton->ModelText()));
  }

private:
  TRadioButton* FButton;
};

class TListBoxPeer : public TQtPeer {
public:
  explicit TListBoxPeer(TListBox* box) : TQtPeer(box, new QListWidget), FBox(box) {
    FClickOnRelease = false;
    // The rows are drawn on the viewport, which is where the mouse events arrive.
    Watch(List()->viewport());
    QObject::connect(List(), &QListWidget::itemSelectionChanged, Context(), [this] {
      if (!Syncing()) FBox->UserSelected();
    });
  }
  QListWidget* List() const { return static_cast<QListWidget*>(Widget()); }

protected:
  QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    // ExtendedSelection allows shift and ctrl ranges; SingleSelection keeps at most one row.
    if (Is(name, "MultiSelect"))
      List()->setSelectionMode(FBox->MultiSelect() ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    if (Is(name, "Items")) {
      // Items rebuilds every row from the strings. clear drops the selection, so the next block
      // restores it from the model.
      List()->clear();
      for (int i = 0; i < FBox->Items()->Count(); ++i) List()->addItem(ToQString(FBox->Items()->Strings(i)));
    }
    if (Is(name, "Items") || Is(name, "Selection")) {
      for (int i = 0; i < List()->count(); ++i) List()->item(i)->setSelected(FBox->Selected(i));
      // NoUpdate moves the current row without changing the selection just copied from the model.
      // A row of -1 is not applied here; SetItemIndex clears it itself.
      if (FBox->ItemIndex() >= 0) List()->setCurrentRow(FBox->ItemIndex(), QItemSelectionModel::NoUpdate);
    }
  }

private:
  TListBox* FBox;
};

class TComboBoxPeer : public TQtPeer {
public:
  explicit TComboBoxPeer(TComboBox* box) : TQtPeer(box, new QComboBox), FBox(box) {
    FClickOnRelease = false;
    // activated fires when the user picks an entry, even the one already shown; programmatic index
    // changes do not emit it.
    QObject::connect(Combo(), &QComboBox::activated, Context(), [this] {
      if (!Syncing()) FBox->UserChose();
    });
  }
  QComboBox* Combo() const { return static_cast<QComboBox*>(Widget()); }
  bool LiveText(AnsiString& text) const override {
    text = FromQString(Combo()->currentText());
    return true;
  }
  // Only an editable combo box has a line edit for the native menu to act on.
  bool NativeContextMenu() const override { return Combo()->isEditable(); }

protected:
  QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    if (Is(name, "Style")) {
      // csDropDown and csSimple accept typed text; csDropDownList and the owner-draw styles act as
      // plain pick lists.
      bool editable = FBox->Style() == csDropDown || FBox->Style() == csSimple;
      // setEditable(true) gives the combo box a fresh line edit, so Watch and the textEdited
      // connection are set up at each switch to editable and never repeated for the same line
      // edit.
      if (Combo()->isEditable() != editable) {
        Combo()->setEditable(editable);
        if (editable) {
          Watch(Combo()->lineEdit());
          QObject::connect(Combo()->lineEdit(), &QLineEdit::textEdited, Context(), [this] {
            if (!Syncing()) FBox->UserTyped();
          });
        }
      }
    }
    // A style change also rebuilds the items and reapplies the text below, so the widget ends up
    // matching the model.
    if (Is(name, "Items") || Is(name, "Style")) {
      Combo()->clear();
      for (int i = 0; i < FBox->Items()->Count(); ++i) Combo()->addItem(ToQString(FBox->Items()->Strings(i)));
    }
    if (Is(name, "Items") || Is(name, "Style") || Is(name, "Text")) {
      const AnsiString& text = FBox->ModelText();
      // Example: with items "Red" and "Blue" and text "Green", index is -1, so no entry is
      // current; an editable box still shows "Green" through setEditText, while a list-only box
      // shows nothing.
      int index = FBox->Items()->IndexOf(text);
      Combo()->setCurrentIndex(index);
      if (Combo()->isEditable()) Combo()->setEditText(ToQString(text));
    }
    if (Is(name, "DropDownCount")) Combo()->setMaxVisibleItems(FBox->DropDownCount());
  }

private:
  TComboBox* FBox;
};

class TGroupBoxPeer : public TQtPeer {
public:
  explicit TGroupBoxPeer(TGroupBox* box) : TQtPeer(box, new QGroupBox), FBox(box) {}

protected:
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    if (Is(name, "Text")) static_cast<QGroupBox*>(Widget())->setTitle(ToQString(FBox->ModelText()));
  }

private:
  TGroupBox* FBox;
};

}  // namespace

// ---------------------------------------------------------------------------

BEGIN_CLASS(TLabel) {
  b.Property("Alignment", &TLabel::Alignment, &TLabel::SetAlignment).Default(taLeftJustify);
  b.Property("Caption", &TLabel::Caption, &TLabel::SetCaption);
  b.Property("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
  b.Property("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar).Default(true);
  b.Property("Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Default(false);
  b.Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false);
}

// Setters of TLabel return early on an unchanged value, so the peer only hears of real changes.
TLabel::TLabel(TComponent* owner) : TControl(owner) { SetBounds(0, 0, 65, 13); }
std::unique_ptr<TControlPeer> TLabel::CreatePeer() { return std::make_unique<TLabelPeer>(this); }
void TLabel::SetAlignment(TAlignment a) {
  if (a == FAlignment) return;
  FAlignment = a;
  Changed("Alignment");
}
void TLabel::SetWordWrap(bool wrap) {
  if (wrap == FWordWrap) return;
  FWordWrap = wrap;
  Changed("WordWrap");
}
void TLabel::SetTransparent(bool transparent) {
  if (transparent == FTransparent) return;
  FTransparent = transparent;
  Changed("Transparent");
}
void TLabel::SetShowAccelChar(bool show) {
  if (show == FShowAccelChar) return;
  FShowAccelChar = show;
  Changed("ShowAccelChar");
}
void TLabel::SetFocusControl(TWinControl* control) { SetReference(this, FFocusControl, control); }
// When the focus control is removed, the label drops its pointer so it is not left referring to
// that control.
void TLabel::Notification(TComponent* component, TOperation operation) {
  TControl::Notification(component, operation);
  if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TEdit) {
  b.Property("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(0);
  b.Property("PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar).Default(char(0));
  b.Property("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).Default(false);
  b.Property("Text", &TEdit::Text, &TEdit::SetText);
  b.Property("OnChange", &TEdit::OnChange, &TEdit::OnChange);
  PublishInput(b, true);
}

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
  FTabStop = true;
  FColor = clWindow;
  SetBounds(0, 0, 121, 21);
}
std::unique_ptr<TControlPeer> TEdit::CreatePeer() { return std::make_unique<TEditPeer>(this); }

// Truncates first, then compares, so setting the same text again does not fire OnChange. Example:
// with MaxLength 3, "abcdef" is stored as "abc", and a later SetText("abcxyz") changes nothing.
void TEdit::SetText(const AnsiString& text) {
  AnsiString t = FMaxLength > 0 && int32_t(text.size()) > FMaxLength ? text.substr(0, size_t(FMaxLength)) : text;
  if (t == GetText()) return;
  TWinControl::SetText(t);
  OnChange(this);
}
// This setter and the other TEdit setters below have no equality check; each call sends Changed to
// the peer.
void TEdit::SetMaxLength(int32_t length) {
  FMaxLength = length;
  Changed("MaxLength");
}
void TEdit::SetReadOnly(bool readOnly) {
  FReadOnly = readOnly;
  Changed("ReadOnly");
}
void TEdit::SetPasswordChar(char c) {
  FPasswordChar = c;
  Changed("PasswordChar");
}
// With a selection the start is its left end; without one it is the cursor position. Without a
// widget the stored value is returned.
int32_t TEdit::SelStart() const {
  if (auto* w = WidgetOf<QLineEdit>(this))
    return int32_t(w->hasSelectedText() ? w->selectionStart() : w->cursorPosition());
  return FSelStart;
}
// Setting the start always collapses the selection to zero length.
void TEdit::SetSelStart(int32_t start) {
  FSelStart = start;
  FSelLength = 0;
  if (auto* w = WidgetOf<QLineEdit>(this)) w->setCursorPosition(start);
}
int32_t TEdit::SelLength() const {
  if (auto* w = WidgetOf<QLineEdit>(this)) return int32_t(w->selectionLength());
  return FSelLength;
}
void TEdit::SetSelLength(int32_t length) {
  FSelLength = length;
  // The selection is laid from FSelStart, the start last given by SetSelStart or SelectAll.
  if (auto* w = WidgetOf<QLineEdit>(this)) w->setSelection(FSelStart, length);
}
// Cuts the model text at the reported start and length; e.g. text "hello", start 1 and length 3
// give "ell".
AnsiString TEdit::SelText() const { return GetText().substr(size_t(SelStart()), size_t(SelLength())); }
// The fields are set as well, so the selection is known even before a widget exists.
void TEdit::SelectAll() {
  FSelStart = 0;
  FSelLength = int32_t(GetText().size());
  if (auto* w = WidgetOf<QLineEdit>(this)) w->selectAll();
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TMemo) {
  b.Property("Lines", &TMemo::Lines, &TMemo::SetLines);
  b.Property("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly).Default(false);
  b.Property("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars).Default(ssNone);
  b.Property("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs).Default(false);
  b.Property("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Default(true);
  b.Property("OnChange", &TMemo::OnChange, &TMemo::OnChange);
  PublishInput(b, true);
}

TMemo::TMemo(TComponent* owner) : TWinControl(owner), FLines(std::make_unique<TStringList>()) {
  FTabStop = true;
  FColor = clWindow;
  SetBounds(0, 0, 185, 89);
  // Each change made to the string list from code reaches LinesChanged.
  FLines->OnChange.Handler = [this](TObject*) { LinesChanged(); };
}
TMemo::~TMemo() = default;
std::unique_ptr<TControlPeer> TMemo::CreatePeer() { return std::make_unique<TMemoPeer>(this); }
TStrings* TMemo::Lines() const { return FLines.get(); }
void TMemo::SetLines(TStrings* lines) {
  if (lines) FLines->Assign(*lines);
}
void TMemo::LinesChanged() {
  // Changes made by code notify both the peer and OnChange. Changes that came from the widget are
  // reported by UserChanged instead.
  if (FFromWidget) return;
  Changed("Lines");
  OnChange(this);
}
void TMemo::UserChanged(const AnsiString& text) {
  // The flag keeps LinesChanged from sending the text back to the widget, which would reset its
  // cursor, and it also prevents a second OnChange.
  FFromWidget = true;
  // Each widget line is one string, the last one too even when empty.
  FLines->SetText(text.empty() ? text : text + "\r\n");
  FFromWidget = false;
  OnChange(this);
}
void TMemo::SetReadOnly(bool readOnly) {
  FReadOnly = readOnly;
  Changed("ReadOnly");
}
void TMemo::SetWordWrap(bool wrap) {
  FWordWrap = wrap;
  Changed("WordWrap");
}
void TMemo::SetScrollBars(TScrollStyle style) {
  FScrollBars = style;
  Changed("ScrollBars");
}
void TMemo::SetWantTabs(bool want) {
  FWantTabs = want;
  Changed("WantTabs");
}
int32_t TMemo::SelStart() const {
  if (auto* w = WidgetOf<QPlainTextEdit>(this)) return SelectionOf(w->textCursor()).Start;
  return FSelStart;
}
int32_t TMemo::SelLength() const {
  if (auto* w = WidgetOf<QPlainTextEdit>(this)) return SelectionOf(w->textCursor()).Length;
  return FSelLength;
}
void TMemo::SetSelStart(int32_t start) {
  // Negative positions are clamped to 0. Both positions go through the widget's text cursor when a
  // peer exists.
  FSelStart = std::max(0, start);
  FSelLength = 0;
  if (auto* w = WidgetOf<QPlainTextEdit>(this)) w->setTextCursor(WithSelection(w->textCursor(), FSelStart, 0));
}
void TMemo::SetSelLength(int32_t length) {
  FSelLength = std::max(0, length);
  // The new length is laid from the widget's current selection start, not from the stored field.
  if (auto* w = WidgetOf<QPlainTextEdit>(this)) w->setTextCursor(WithSelection(w->textCursor(), SelectionOf(w->textCursor()).Start, FSelLength));
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TButton) {
  b.Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
  b.Property("Caption", &TButton::Caption, &TButton::SetCaption);
  b.Property("Default", &TButton::Default, &TButton::SetDefault).Default(false);
  b.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, ModalResultType()).Default(0);
  PublishInput(b, true);
}

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  FTabStop = true;
  SetBounds(0, 0, 75, 25);
}
std::unique_ptr<TControlPeer> TButton::CreatePeer() { return std::make_unique<TButtonPeer>(this); }
void TButton::SetDefault(bool value) {
  FDefault = value;
  Changed("Default");
}

void TButton::Click() {
  std::weak_ptr<bool> alive = LifeToken();
  // The form's result is set first so that OnClick may still change it.
  TForm* form = nullptr;
  // Walks up the parent chain and stops at the nearest TForm; a button outside any form only runs
  // Click.
  for (TWinControl* p = Parent(); p; p = p->Parent())
    if ((form = dynamic_cast<TForm*>(p))) break;
  // mrNone leaves the form's result unchanged.
  if (form && FModalResult != mrNone) form->SetModalResult(FModalResult);
  TWinControl::Click();
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TCheckBox) {
  b.Property("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed).Default(false);
  b.Property("Caption", &TCheckBox::Caption, &TCheckBox::SetCaption);
  b.Property("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(false);
  b.Property("State", &TCheckBox::State, &TCheckBox::SetState).Default(cbUnchecked);
  PublishInput(b, true);
}

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
  FTabStop = true;
  SetBounds(0, 0, 97, 17);
}
std::unique_ptr<TControlPeer> TCheckBox::CreatePeer() { return std::make_unique<TCheckBoxPeer>(this); }
TCheckBoxState TCheckBox::State() const { return FState; }
// A state change made from code runs Click just like a user toggle; setting the same state again
// does neither.
void TCheckBox::SetState(TCheckBoxState state) {
  if (state == FState) return;
  FState = state;
  Changed("State");
  Click();
}
// No Changed call here: the widget already shows the state the user chose.
void TCheckBox::UserToggled(TCheckBoxState state) {
  FState = state;
  Click();
}
void TCheckBox::SetAllowGrayed(bool allow) {
  FAllowGrayed = allow;
  Changed("AllowGrayed");
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TRadioButton) {
  b.Property("Caption", &TRadioButton::Caption, &TRadioButton::SetCaption);
  b.Property("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
  PublishInput(b, true);
}

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner) {
  FTabStop = true;
  SetBounds(0, 0, 113, 17);
}
std::unique_ptr<TControlPeer> TRadioButton::CreatePeer() { return std::make_unique<TRadioButtonPeer>(this); }

// While a widget exists, its check mark is the answer, since user clicks set only FChecked through
// UserChecked.
bool TRadioButton::Checked() const {
  if (auto* w = WidgetOf<QRadioButton>(this)) return w->isChecked();
  return FChecked;
}

void TRadioButton::SetChecked(bool checked) {
  if (checked == Checked()) return;
  FChecked = checked;
  if (auto* w = WidgetOf<QRadioButton>(this)) {
    // Qt does not let an exclusive button be unchecked directly.
    w->setAutoExclusive(false);
    w->setChecked(checked);
    w->setAutoExclusive(true);
  }
  // Siblings with the same parent are unchecked through SetChecked, which also updates their
  // widgets; those already unchecked return early.
  if (checked && Parent())
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); r && r != this) r->SetChecked(false);
  // Only checking raises Click; unchecking is silent.
  if (checked) Click();
}

// Qt's auto-exclusive group has already unchecked the sibling widgets, so only their fields are
// cleared here, and the siblings get no Click.
void TRadioButton::UserChecked() {
  FChecked = true;
  if (Parent())
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); r && r != this) r->FChecked = false;
  Click();
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TListBox) {
  b.Property("ItemIndex", &TListBox::ItemIndex, &TListBox::SetItemIndex).NotStored();
  b.Property("Items", &TListBox::Items, &TListBox::SetItems);
  b.Property("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect).Default(false);
  b.Property("Sorted", &TListBox::Sorted, &TListBox::SetSorted).Default(false);
  PublishInput(b, true);
}

TListBox::TListBox(TComponent* owner) : TWinControl(owner), FItems(std::make_unique<TStringList>()) {
  FTabStop = true;
  FColor = clWindow;
  SetBounds(0, 0, 121, 97);
  // Any change to the items clears every selection and clamps the index to the last item. Example:
  // index 5 with 3 items becomes 2; with no items it becomes -1, and -1 stays -1.
  FItems->OnChange.Handler = [this](TObject*) {
    FSelected.assign(size_t(FItems->Count()), false);
    FItemIndex = std::min(FItemIndex, FItems->Count() - 1);
    Changed("Items");
  };
}
TListBox::~TListBox() = default;
std::unique_ptr<TControlPeer> TListBox::CreatePeer() { return std::make_unique<TListBoxPeer>(this); }
void TListBox::SetItems(TStrings* items) {
  if (items) FItems->Assign(*items);
}
int TListBox::ItemIndex() const {
  // The widget's current row reaches FItemIndex at once (UserSelected).
  return FItemIndex;
}
void TListBox::SetItemIndex(int index) {
  // Out-of-range values become -1; e.g. 7 with 3 items selects nothing.
  if (index < -1 || index >= FItems->Count()) index = -1;
  FItemIndex = index;
  // In single-select mode the selection becomes exactly this item. In multi-select mode only the
  // current index moves.
  if (!FMultiSelect) {
    FSelected.assign(size_t(FItems->Count()), false);
    if (index >= 0) FSelected[size_t(index)] = true;
  }
  // Without a widget the fields alone hold the state. -1 needs its own call because Apply only
  // sets a current row for an index of 0 or more.
  if (auto* w = WidgetOf<QListWidget>(this)) {
    Changed("Selection");
    if (index < 0) w->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
  }
}
void TListBox::SetMultiSelect(bool multi) {
  FMultiSelect = multi;
  Changed("MultiSelect");
}
bool TListBox::Selected(int index) const {
  if (index < 0 || index >= FItems->Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
  // The widget's selection changes reach FSelected at once (UserSelected).
  return index < int(FSelected.size()) && FSelected[size_t(index)];
}
void TListBox::SetSelected(int index, bool selected) {
  if (index < 0 || index >= FItems->Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
  // Selecting in single-select mode first clears the others. Deselecting leaves FItemIndex as it
  // was.
  if (!FMultiSelect && selected) FSelected.assign(size_t(FItems->Count()), false);
  FSelected.resize(size_t(FItems->Count()));
  FSelected[size_t(index)] = selected;
  if (selected && !FMultiSelect) FItemIndex = index;
  Changed("Selection");
}
// Counts by calling Selected for each item, so it takes time linear in the item count.
int TListBox::SelCount() const {
  int n = 0;
  for (int i = 0; i < FItems->Count(); ++i) n += Selected(i) ? 1 : 0;
  return n;
}
void TListBox::UserSelected() {
  auto* w = WidgetOf<QListWidget>(this);
  // currentRow is -1 when no row is current. The copy below is bounded by both counts in case they
  // differ.
  FItemIndex = w->currentRow();
  FSelected.assign(size_t(FItems->Count()), false);
  for (int i = 0; i < w->count() && i < FItems->Count(); ++i) FSelected[size_t(i)] = w->item(i)->isSelected();
  Click();
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TComboBox) {
  b.Property("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount).Default(8);
  b.Property("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex).NotStored();
  b.Property("Items", &TComboBox::Items, &TComboBox::SetItems);
  b.Property("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted).Default(false);
  b.Property("Style", &TComboBox::Style, &TComboBox::SetStyle).Default(csDropDown);
  b.Property("Text", &TComboBox::Text, &TComboBox::SetText);
  b.Property("OnChange", &TComboBox::OnChange, &TComboBox::OnChange);
  PublishInput(b, true);
}

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner), FItems(std::make_unique<TStringList>()) {
  FTabStop = true;
  FColor = clWindow;
  SetBounds(0, 0, 145, 21);
  FItems->OnChange.Handler = [this](TObject*) { ItemsChanged(); };
}

TComboBox::~TComboBox() = default;
std::unique_ptr<TControlPeer> TComboBox::CreatePeer() { return std::make_unique<TComboBoxPeer>(this); }

void TComboBox::SetItems(TStrings* items) {
  if (items) FItems->Assign(*items);
}

void TComboBox::ItemsChanged() {
  // The selection follows its text; a vanished item leaves nothing selected.
  AnsiString text = GetText();
  FItemIndex = FItems->IndexOf(text);
  // Example: if "Blue" is removed while the text is "Blue", a csDropDownList box is cleared, while
  // other styles keep "Blue" as free text with no item selected.
  if (FItemIndex < 0 && FStyle == csDropDownList) text.clear();
  TWinControl::SetText(text);  // the model keeps what the widget showed
  Changed("Items");
}

void TComboBox::SetText(const AnsiString& text) {
  int index = FItems->IndexOf(text);
  // A list-only box silently ignores text that is not an item; empty text is still accepted and
  // clears it.
  if (FStyle == csDropDownList && index < 0 && !text.empty()) return;
  FItemIndex = index;
  // When IndexOf matches an item whose string differs from text, the text is replaced by the
  // item's own string rather than returning here.
  if (text == GetText() && (index < 0 || FItems->Strings(index) == text)) return;
  TWinControl::SetText(index >= 0 ? FItems->Strings(index) : text);
  OnChange(this);
}

// A stored index that still points at an item equal to the text wins over the first match, which
// tells duplicates apart. Example: items "A","B","A", index 2 and text "A" give 2, where IndexOf
// alone would give 0.
int TComboBox::ItemIndex() const {
  if (FItemIndex >= 0 && FItemIndex < FItems->Count() && FItems->Strings(FItemIndex) == GetText())
    return FItemIndex;
  return FItems->IndexOf(GetText());
}

// Neither branch fires OnChange. Any out-of-range index, -1 included, empties the text.
void TComboBox::SetItemIndex(int index) {
  if (index < 0 || index >= FItems->Count()) {
    FItemIndex = -1;
    TWinControl::SetText(AnsiString());
    return;
  }
  FItemIndex = index;
  TWinControl::SetText(FItems->Strings(index));
}

void TComboBox::SetStyle(TComboBoxStyle style) {
  if (style == FStyle) return;
  // The text is checked again under the new style: switching to csDropDownList clears text that is
  // not an item.
  AnsiString text = GetText();
  FStyle = style;
  if (FStyle == csDropDownList && FItems->IndexOf(text) < 0) text.clear();
  TWinControl::SetText(text);
  Changed("Style");
}

void TComboBox::SetSorted(bool sorted) { FItems->SetSorted(sorted); }

bool TComboBox::DroppedDown() const {
  auto* w = WidgetOf<QComboBox>(this);
  return w && w->view() && w->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool dropped) {
  auto* w = WidgetOf<QComboBox>(this);
  // Without a widget there is no popup, so the call does nothing.
  if (!w || dropped == DroppedDown()) return;
  if (dropped) w->showPopup();
  else w->hidePopup();
}

void TComboBox::UserChose() {
  auto* w = WidgetOf<QComboBox>(this);
  FItemIndex = w->currentIndex();
  TWinControl::SetText(FItemIndex >= 0 ? FItems->Strings(FItemIndex) : AnsiString());
  // An OnChange handler may destroy this control; the token then expires and Click is skipped.
  std::weak_ptr<bool> alive = LifeToken();
  OnChange(this);
  if (!alive.expired()) Click();
}

void TComboBox::UserTyped() {
  // Typing detaches the box from any item, and OnChange fires on each edit.
  FItemIndex = -1;
  OnChange(this);
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TGroupBox) {
  b.Property("Caption", &TGroupBox::Caption, &TGroupBox::SetCaption);
  PublishInput(b, false);
}

// Unlike the other windowed controls in this file, the constructor leaves FTabStop and FColor
// unchanged and only sets the bounds.
TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 185, 105); }
std::unique_ptr<TControlPeer> TGroupBox::CreatePeer() { return std::make_unique<TGroupBoxPeer>(this); }
