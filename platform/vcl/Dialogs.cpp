// The dialog service: message boxes, questions and file dialogs go through one
// replaceable handler, so tests and batch runs answer them without a screen.
#include "Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

#include "CodePage.h"
#include "QtBridge.h"

// Every public entry point (MessageDlg, ShowMessage, MessageBeep, AskStopProgram and each dialog
// component's Execute) looks up the installed handler at call time and forwards to it, so a swap
// affects all later calls. The handler lives in one function-local unique_ptr that starts as a
// batch handler and changes only through SetDialogHandler, which never leaves it null. The batch
// handler picks an answer from the offered buttons, the recording handler logs each request and
// pops answers from per-kind queues, and the Qt handler builds modal Qt dialogs and maps the
// clicked control back to a modal result. The dialog components only hold settings: handlers read
// them before showing and write the user's choice back.
DEFINE_ENUM_TYPE(TMsgDlgType, "mtWarning,mtError,mtInformation,mtConfirmation,mtCustom")
DEFINE_ENUM_TYPE(TMsgDlgBtn, "mbYes,mbNo,mbOK,mbCancel,mbAbort,mbRetry,mbIgnore,mbAll,mbNoToAll,mbYesToAll,mbHelp")
DEFINE_ENUM_TYPE(TOpenOption,
                 "ofReadOnly,ofOverwritePrompt,ofHideReadOnly,ofNoChangeDir,ofShowHelp,ofNoValidate,"
                 "ofAllowMultiSelect,ofExtensionDifferent,ofPathMustExist,ofFileMustExist,ofCreatePrompt,"
                 "ofShareAware,ofNoReadOnlyReturn,ofNoTestFileCreate,ofNoNetworkButton,ofNoLongNames,"
                 "ofOldStyleDialog,ofNoDereferenceLinks,ofEnableIncludeNotify,ofEnableSizing")
DEFINE_SET_TYPE(TOpenOptions, TOpenOption)

namespace {

// Created on first use, so a batch handler exists before anything installs another;
// SetDialogHandler swaps the pointer held in this static.
std::unique_ptr<TDialogHandler>& InstalledHandler() {
  static std::unique_ptr<TDialogHandler> handler = std::make_unique<TBatchDialogHandler>();
  return handler;
}

// Indexed by the enum's position, so the table needs exactly one entry per TMsgDlgBtn in that
// order. The all-variants fold into their single forms: mbNoToAll gives mrNo, mbYesToAll gives
// mrYes, and mbHelp gives mrNone.
TModalResult ResultOfButton(TMsgDlgBtn button) {
  static const TModalResult results[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore,
                                         mrAll, mrNo, mrYes, mrNone};
  return results[button];
}

// Converts from the code page to UTF-8, ends the line and flushes at once.
void WriteToStderr(const AnsiString& text) {
  std::fprintf(stderr, "%s\n", AnsiToUtf8(text).c_str());
  std::fflush(stderr);
}

}  // namespace

// Goes through the virtual MessageDlg, so each handler answers by its own rule: the batch handler
// is offered Yes and so stops, while a recording handler with no queued answer returns
// DefaultAnswer, mrNone unless set, which gives false.
bool TDialogHandler::AskStopProgram(const AnsiString& message) {
  return MessageDlg(message + "\r" + StopProgramQuestion, mtError, mbYesNo) == mrYes;
}

// Picks without asking. For mbYesNoCancel the first test gives mrYes; for mbOKCancel or an empty
// set the second gives mrOk; for mbAbortRetryIgnore the loop walks the enum order and returns
// mrAbort.
TModalResult TBatchDialogHandler::MessageDlg(const AnsiString& text, TMsgDlgType, TMsgDlgButtons buttons) {
  WriteToStderr(text);
  if (buttons.Contains(mbYes)) return mrYes;
  if (buttons.Contains(mbOK) || buttons.Empty()) return mrOk;
  for (int b = mbYes; b <= mbHelp; ++b)
    if (buttons.Contains(TMsgDlgBtn(b))) return ResultOfButton(TMsgDlgBtn(b));
  return mrOk;
}

void TBatchDialogHandler::ShowMessage(const AnsiString& text) { WriteToStderr(text); }

// Logs the call before answering, so Records holds it even when the queue is empty. Queued answers
// are consumed once each, in order.
TModalResult TRecordingDialogHandler::MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  Records.push_back({dkMessageDlg, text, type, buttons});
  if (Answers.empty()) return DefaultAnswer;
  TModalResult answer = Answers.front();
  Answers.pop_front();
  return answer;
}

// ShowMessage and Beep have no type or buttons, so they record mtCustom and an empty set.
void TRecordingDialogHandler::ShowMessage(const AnsiString& text) { Records.push_back({dkShowMessage, text, mtCustom, {}}); }

void TRecordingDialogHandler::Beep() { Records.push_back({dkBeep, AnsiString(), mtCustom, {}}); }

bool TRecordingDialogHandler::ExecuteFileDialog(TOpenDialog& dialog, bool save) {
  // The Type field marks the direction, mtConfirmation for a save dialog and mtInformation for an
  // open one, while Text holds the dialog's title.
  Records.push_back({dkFileDialog, dialog.Title(), save ? mtConfirmation : mtInformation, {}});
  if (FileAnswers.empty()) return false;
  // One queued name becomes both FileName and the single entry of Files; FilterIndex is left as it
  // was.
  dialog.SetFileName(FileAnswers.front());
  dialog.Files()->Clear();
  dialog.Files()->Add(FileAnswers.front());
  FileAnswers.pop_front();
  return true;
}

bool TRecordingDialogHandler::ExecuteFontDialog(TFontDialog& dialog) {
  // Records the font name as it was before any answer is applied.
  Records.push_back({dkFontDialog, dialog.Font()->Name(), mtCustom, {}});
  if (FontAnswers.empty()) return false;
  // a refers into the queue, so the pop has to come after its last use.
  const TFontAnswer& a = FontAnswers.front();
  // Starts from a copy of the dialog's current font so attributes the answer does not carry
  // survive; SetFont copies f into the dialog's own font, so f may end with this scope.
  TFont f;
  f.Assign(*dialog.Font());
  f.SetName(a.Name);
  f.SetHeight(a.Height);
  f.SetStyle(a.Style);
  f.SetColor(a.Color);
  dialog.SetFont(&f);
  FontAnswers.pop_front();
  return true;
}

bool TRecordingDialogHandler::ExecuteColorDialog(TColorDialog& dialog) {
  // The colour is recorded as text, as it was before the answer.
  Records.push_back({dkColorDialog, ColorToString(dialog.Color()), mtCustom, {}});
  if (ColorAnswers.empty()) return false;
  dialog.SetColor(ColorAnswers.front());
  ColorAnswers.pop_front();
  return true;
}

// Beeps and dialog records are left out; only MessageDlg and ShowMessage texts are gathered, in
// call order.
std::vector<AnsiString> TRecordingDialogHandler::Texts() const {
  std::vector<AnsiString> texts;
  for (const TRecord& r : Records)
    if (r.Kind == dkMessageDlg || r.Kind == dkShowMessage) texts.push_back(r.Text);
  return texts;
}

// ---------------------------------------------------------------------------

namespace {

// Null when no window of this application is active; Qt then shows the dialog without a parent.
QWidget* DialogParent() { return QApplication::activeWindow(); }

// Indexed by TMsgDlgType order; mtCustom gets an empty caption.
const char* CaptionOf(TMsgDlgType type) {
  static const char* const captions[] = {"Warning", "Error", "Information", "Confirm", ""};
  return captions[type];
}

}  // namespace

// The icon, label and role tables below are indexed by enum position and must keep the order of
// TMsgDlgType and TMsgDlgBtn.
TModalResult TQtDialogHandler::MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Information,
                                            QMessageBox::Question, QMessageBox::NoIcon};
  static const char* const labels[] = {"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All",
                                       "N&o to All", "Yes to &All", "&Help"};
  static const QMessageBox::ButtonRole roles[] = {
      QMessageBox::YesRole, QMessageBox::NoRole, QMessageBox::AcceptRole, QMessageBox::RejectRole,
      QMessageBox::RejectRole, QMessageBox::AcceptRole, QMessageBox::AcceptRole, QMessageBox::YesRole,
      QMessageBox::NoRole, QMessageBox::YesRole, QMessageBox::HelpRole};
  // The application title wins; the per-type caption is used only when that title is empty.
  QMessageBox box(icons[type], ToQString(Application()->Title().empty() ? AnsiString(CaptionOf(type)) : Application()->Title()),
                  ToQString(text), QMessageBox::NoButton, DialogParent());
  // An empty set is treated as OK alone, so the result below always comes from a button of ours.
  if (buttons.Empty()) buttons = TMsgDlgButtons{mbOK};
  std::vector<std::pair<QPushButton*, TMsgDlgBtn>> made;
  // Buttons are added in enum order, each paired with its kind so the click can be mapped back
  // after exec.
  for (int b = mbYes; b <= mbHelp; ++b)
    if (buttons.Contains(TMsgDlgBtn(b))) made.push_back({box.addButton(labels[b], roles[b]), TMsgDlgBtn(b)});
  // Escape answers Cancel (or No) when offered.
  for (auto& [button, kind] : made)
    if (kind == mbCancel || (kind == mbNo && !buttons.Contains(mbCancel))) box.setEscapeButton(button);
  box.exec();
  // Matches the clicked widget back to its kind. When none matches, the answer is mrCancel if
  // Cancel was offered, else mrNone.
  for (auto& [button, kind] : made)
    if (box.clickedButton() == button) return ResultOfButton(kind);
  return buttons.Contains(mbCancel) ? mrCancel : mrNone;
}

void TQtDialogHandler::ShowMessage(const AnsiString& text) {
  // No icon and a single OK; the caption is the application title even when that is empty.
  QMessageBox box(QMessageBox::NoIcon, ToQString(Application()->Title()), ToQString(text), QMessageBox::Ok, DialogParent());
  box.exec();
}

void TQtDialogHandler::Beep() { QApplication::beep(); }

namespace {
// Always returns at least one part: an empty text gives one empty part, and "a||b" gives "a", ""
// and "b".
std::vector<AnsiString> Split(const AnsiString& text, char sep) {
  std::vector<AnsiString> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == AnsiString::npos ? AnsiString::npos : at - start));
    if (at == AnsiString::npos) return parts;
    start = at + 1;
  }
}
}  // namespace

// Reads the filter as description/mask pairs; a lone trailing description is dropped and an empty
// filter gives no entries. Example: "Pictures| *.bmp ; ;*.png|Lone" splits into three parts; the
// one pair gives "Pictures (*.bmp *.png)" after trimming and skipping the empty mask, and "Lone"
// is ignored.
std::vector<AnsiString> FilterToNameFilters(const AnsiString& filter) {
  std::vector<AnsiString> parts = Split(filter, '|');
  std::vector<AnsiString> result;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    AnsiString masks;
    for (AnsiString m : Split(parts[i + 1], ';')) {
      m = Trim(m);
      // *.* becomes * so names without a dot also match.
      if (m == "*.*") m = "*";
      if (m.empty()) continue;
      masks += (masks.empty() ? "" : " ") + m;
    }
    // Qt reads the masks from the parentheses; a text that has its own keeps it before ours.
    result.push_back(Trim(parts[i]) + " (" + masks + ")");
  }
  return result;
}

bool TQtDialogHandler::ExecuteFileDialog(TOpenDialog& dialog, bool save) {
  QFileDialog fd(DialogParent(), ToQString(dialog.Title()));
  fd.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Save accepts any name; open requires existing files, and several only with ofAllowMultiSelect.
  fd.setFileMode(save ? QFileDialog::AnyFile
                 : dialog.Options().Contains(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                                 : QFileDialog::ExistingFile);
  // Qt's overwrite question is shown only when ofOverwritePrompt is set.
  fd.setOption(QFileDialog::DontConfirmOverwrite, !dialog.Options().Contains(ofOverwritePrompt));
  QStringList filters;
  for (const AnsiString& f : FilterToNameFilters(dialog.Filter())) filters << ToQString(f);
  if (!filters.isEmpty()) {
    fd.setNameFilters(filters);
    // FilterIndex counts from 1; an index outside the list leaves Qt's own choice.
    int index = dialog.FilterIndex() - 1;
    if (index >= 0 && index < filters.size()) fd.selectNameFilter(filters[index]);
  }
  if (!dialog.DefaultExt().empty()) {
    AnsiString ext = dialog.DefaultExt();
    // A leading dot is dropped, so ".txt" and "txt" both give the suffix "txt"; ext[0] is read
    // only after the emptiness test.
    fd.setDefaultSuffix(ToQString(ext[0] == '.' ? ext.substr(1) : ext));
  }
  if (!dialog.InitialDir().empty()) fd.setDirectory(ToQString(dialog.InitialDir()));
  if (!dialog.FileName().empty()) fd.selectFile(ToQString(dialog.FileName()));
  // A cancel, or an accept with no selection, leaves the dialog's fields untouched.
  if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) return false;
  dialog.Files()->Clear();
  for (const QString& f : fd.selectedFiles()) dialog.Files()->Add(FromQString(f));
  // FileName is the first chosen file, and the chosen filter is stored back 1-based; with no
  // filters indexOf gives -1, so FilterIndex becomes 0.
  dialog.SetFileName(dialog.Files()->Strings(0));
  dialog.SetFilterIndex(int32_t(filters.indexOf(fd.selectedNameFilter())) + 1);
  return true;
}

bool TQtDialogHandler::ExecuteFontDialog(TFontDialog& dialog) {
  bool ok = false;
  // Starts from the dialog's current font; ok stays false when the user cancels.
  QFont chosen = QFontDialog::getFont(&ok, FontToQFont(*dialog.Font()), DialogParent(), QString(),
                                      QFontDialog::FontDialogOptions());
  if (!ok) return false;
  TFont f;
  // Copies first so attributes QFontToFont does not set are kept, then copies the result into the
  // dialog's font.
  f.Assign(*dialog.Font());
  QFontToFont(chosen, f);
  dialog.SetFont(&f);
  return true;
}

bool TQtDialogHandler::ExecuteColorDialog(TColorDialog& dialog) {
  QColor c = QColorDialog::getColor(ToQColor(dialog.Color()), DialogParent());
  // getColor reports a cancel with an invalid colour.
  if (!c.isValid()) return false;
  dialog.SetColor(FromQColor(c));
  return true;
}

// Never null, because SetDialogHandler replaces a null argument with a batch handler.
TDialogHandler& DialogHandler() { return *InstalledHandler(); }

std::unique_ptr<TDialogHandler> SetDialogHandler(std::unique_ptr<TDialogHandler> handler) {
  // The swap leaves the old handler in handler and returns it, so the caller owns it; a reference
  // taken earlier from DialogHandler() stays valid only while that returned pointer lives.
  // TDialogHandlerScope relies on this return to reinstall the previous handler.
  if (!handler) handler = std::make_unique<TBatchDialogHandler>();
  std::swap(InstalledHandler(), handler);
  return handler;
}

// These free functions look up the handler on every call, so they follow any handler installed
// later.
TModalResult MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  return DialogHandler().MessageDlg(text, type, buttons);
}
void ShowMessage(const AnsiString& text) { DialogHandler().ShowMessage(text); }
void MessageBeep() { DialogHandler().Beep(); }
bool AskStopProgram(const AnsiString& message) { return DialogHandler().AskStopProgram(message); }

// ---------------------------------------------------------------------------

BEGIN_CLASS(TOpenDialog) {
  // The defaults given for FilterIndex and Options must agree with the member initializers in the
  // header. Files is not published.
  b.Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
  b.Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
  b.Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
  b.Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  b.Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
  b.Property("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions).Default(TOpenOptions{ofHideReadOnly});
  b.Property("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
}

// Files is created here so Files() never returns null.
TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner), FFiles(std::make_unique<TStringList>()) {}
TOpenDialog::~TOpenDialog() = default;

// Open and save share the handler's ExecuteFileDialog and differ only in the flag; a handler that
// does not override it returns false.
bool TOpenDialog::Execute() { return DialogHandler().ExecuteFileDialog(*this, false); }

BEGIN_CLASS(TSaveDialog) {}

bool TSaveDialog::Execute() { return DialogHandler().ExecuteFileDialog(*this, true); }

// ---------------------------------------------------------------------------

BEGIN_CLASS(TFontDialog) { b.Property("Font", &TFontDialog::Font, &TFontDialog::SetFont); }
// The font is owned here and never null; SetFont copies into it rather than keeping the pointer.
TFontDialog::TFontDialog(TComponent* owner) : TComponent(owner), FFont(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;
bool TFontDialog::Execute() { return DialogHandler().ExecuteFontDialog(*this); }

// The clBlack default matches FColor's initializer.
BEGIN_CLASS(TColorDialog) { b.Property("Color", &TColorDialog::Color, &TColorDialog::SetColor).Default(clBlack); }
TColorDialog::TColorDialog(TComponent* owner) : TComponent(owner) {}
bool TColorDialog::Execute() { return DialogHandler().ExecuteColorDialog(*this); }

// ---------------------------------------------------------------------------

AnsiString TClipboard::AsText() const {
  // Reading never creates the Qt application: without one the clipboard reads as empty.
  if (!QtApplicationExists()) return AnsiString();
  return FromQString(QGuiApplication::clipboard()->text());
}

void TClipboard::SetAsText(const AnsiString& text) {
  // Unlike the readers, writing creates the Qt application when needed.
  EnsureQtApplication();
  QGuiApplication::clipboard()->setText(ToQString(text));
}

void TClipboard::Clear() {
  // Without a Qt application Clear does nothing and HasText gives false.
  if (QtApplicationExists()) QGuiApplication::clipboard()->clear();
}

bool TClipboard::HasText() const { return QtApplicationExists() && !QGuiApplication::clipboard()->text().isEmpty(); }

TClipboard* Clipboard() {
  // One clipboard object for the process, created on first call.
  static TClipboard clipboard;
  return &clipboard;
}
