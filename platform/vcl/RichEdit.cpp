// TRichEdit over QTextEdit: the document moves between our run model and
// Qt's text document, and positions are translated to CR LF counting.
#include "RichEdit.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "CodePage.h"
#include "Menus.h"

#include "QtBridge.h"
#include "QtPeer.h"

namespace {

// Goes through a TFont so that FontToQFont converts name, size and style in one place; the run's
// colour becomes the foreground brush.
QTextCharFormat FormatOf(const TRichRun& r) {
  TFont f;
  f.SetName(r.FontName);
  f.SetSize(r.Size);
  f.SetStyle(r.Style);
  QTextCharFormat fmt;
  fmt.setFont(FontToQFont(f));
  fmt.setForeground(ToQColor(r.Color));
  return fmt;
}

// Every alignment except centre and right justify maps to Qt::AlignLeft, left justify included.
Qt::Alignment QtAlignmentOf(TAlignment a) {
  return a == taCenter ? Qt::AlignHCenter : a == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
}

// Clearing leaves one empty block, so the first paragraph takes that block's format and each later
// one opens a new block. Two paragraphs give exactly two blocks, with no empty block in front. An
// empty Paragraphs vector leaves only the cleared block. Each run is inserted with its own format,
// so no look carries over to the next run.
void WriteDocument(QTextDocument* qdoc, const TRichDocument& doc) {
  qdoc->clear();
  QTextCursor cursor(qdoc);
  for (size_t i = 0; i < doc.Paragraphs.size(); ++i) {
    const TRichParagraph& p = doc.Paragraphs[i];
    QTextBlockFormat block;
    block.setAlignment(QtAlignmentOf(p.Alignment));
    if (i == 0) cursor.setBlockFormat(block);
    else cursor.insertBlock(block);
    for (const TRichRun& r : p.Runs) cursor.insertText(ToQString(r.Text), FormatOf(r));
  }
}

// Each block becomes one paragraph and each valid fragment one run, the reverse of WriteDocument.
// Centre is tested before right, and any other alignment, justify included, comes back as left. A
// fragment whose foreground has no brush reads as clBlack. Normalize then drops empty runs and
// joins neighbours that read back with the same look.
TRichDocument ReadDocument(const QTextDocument* qdoc) {
  TRichDocument doc;
  for (QTextBlock b = qdoc->begin(); b.isValid(); b = b.next()) {
    TRichParagraph p;
    Qt::Alignment a = b.blockFormat().alignment();
    p.Alignment = a & Qt::AlignHCenter ? taCenter : a & Qt::AlignRight ? taRightJustify : taLeftJustify;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      QTextCharFormat fmt = frag.charFormat();
      TRichRun r;
      r.Text = FromQString(frag.text());
      TFont f;
      QFontToFont(fmt.font(), f);
      r.FontName = f.Name();
      r.Size = f.Size();
      r.Style = f.Style();
      r.Color = fmt.foreground().style() == Qt::NoBrush ? clBlack : FromQColor(fmt.foreground().color());
      p.Runs.push_back(r);
    }
    doc.Paragraphs.push_back(std::move(p));
  }
  doc.Normalize();
  return doc;
}


// The model's document reaches the widget only through Apply, and the widget's edits reach the
// model through UserChanged.
class TRichEditPeer : public TQtPeer {
public:
  explicit TRichEditPeer(TRichEdit* edit) : TQtPeer(edit, new QTextEdit), FEdit(edit) {
    // A QTextEdit receives its mouse events on its viewport, so the viewport gets the same event
    // filter as the widget.
    Watch(Edit()->viewport());
    Edit()->setAcceptRichText(false);  // pasted text comes in as text
    // While the model writes into the widget, both signals are ignored, so only the user's edits
    // and selections reach UserChanged and OnSelectionChange.
    QObject::connect(Edit(), &QTextEdit::textChanged, Context(), [this] {
      if (!Syncing()) FEdit->UserChanged();
    });
    QObject::connect(Edit(), &QTextEdit::selectionChanged, Context(), [this] {
      if (!Syncing()) FEdit->OnSelectionChange(FEdit);
    });
  }
  QTextEdit* Edit() const { return static_cast<QTextEdit*>(Widget()); }
  bool WantsTab() const override { return FEdit->WantTabs(); }
  bool NativeContextMenu() const override { return true; }

protected:
  QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
  // The base class mirrors the common properties first, and each block below runs for its own
  // property name or for "*".
  void Apply(const AnsiString& name) override {
    TQtPeer::Apply(name);
    if (Is(name, "WantTabs")) Edit()->setTabChangesFocus(!FEdit->WantTabs());
    // A style without a bar in one direction leaves that bar as needed rather than hidden.
    if (Is(name, "ScrollBars")) {
      TScrollStyle s = FEdit->ScrollBars();
      Edit()->setVerticalScrollBarPolicy(s == ssVertical || s == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
      Edit()->setHorizontalScrollBarPolicy(s == ssHorizontal || s == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    }
    // Rewrites the whole widget, content and looks, from ModelDocument.
    if (Is(name, "Document")) WriteDocument(Edit()->document(), FEdit->ModelDocument());
    if (Is(name, "ReadOnly")) Edit()->setReadOnly(FEdit->ReadOnly());
    if (Is(name, "WordWrap")) Edit()->setLineWrapMode(FEdit->WordWrap() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  }

private:
  TRichEdit* FEdit;
};

// Null while the control has no peer, so every caller below falls back to the model fields.
QTextEdit* EditOf(const TControl* c) { return c->Peer() ? static_cast<QTextEdit*>(c->Peer()->Widget()) : nullptr; }

}  // namespace

// The defaults match the initial values of the fields: ReadOnly, WantTabs and PlainText off,
// WordWrap on, ScrollBars ssNone.
BEGIN_CLASS(TRichEdit) {
  b.Property("Lines", &TRichEdit::Lines, &TRichEdit::SetLines);
  b.Property("PlainText", &TRichEdit::PlainText, &TRichEdit::SetPlainText).Default(false);
  b.Property("ReadOnly", &TRichEdit::ReadOnly, &TRichEdit::SetReadOnly).Default(false);
  b.Property("ScrollBars", &TRichEdit::ScrollBars, &TRichEdit::SetScrollBars).Default(ssNone);
  b.Property("WantTabs", &TRichEdit::WantTabs, &TRichEdit::SetWantTabs).Default(false);
  b.Property("WordWrap", &TRichEdit::WordWrap, &TRichEdit::SetWordWrap).Default(true);
  b.Property("OnChange", &TRichEdit::OnChange, &TRichEdit::OnChange);
  b.Property("OnSelectionChange", &TRichEdit::OnSelectionChange, &TRichEdit::OnSelectionChange);
  PublishInput(b, true);
}

// A new rich edit holds one empty paragraph, so the document never starts without a row.
TRichEdit::TRichEdit(TComponent* owner) : TWinControl(owner), FLines(std::make_unique<TStringList>()) {
  FTabStop = true;
  FColor = clWindow;
  SetBounds(0, 0, 185, 89);
  FDocument.Paragraphs.emplace_back();
  // A change to Lines from outside replaces the whole document with plain text, dropping every
  // look. FSyncing is raised while SyncLines refreshes the list, so that refresh does not come
  // back here. Example: "a\r\nb\r\n" splits into [a][b][], and the empty last paragraph is popped,
  // leaving two rows; a lone empty paragraph is kept.
  FLines->OnChange.Handler = [this](TObject*) {
    if (FSyncing) return;
    FDocument = TRichDocument::FromPlainText(FLines->Text());
    // The text of the lines ends with a break that starts no new row.
    if (FDocument.Paragraphs.size() > 1 && FDocument.Paragraphs.back().Runs.empty()) FDocument.Paragraphs.pop_back();
    Changed("Document");
    OnChange(this);
  };
}

TRichEdit::~TRichEdit() = default;
std::unique_ptr<TControlPeer> TRichEdit::CreatePeer() { return std::make_unique<TRichEditPeer>(this); }

// The list is refreshed from the current document on each read, hence the const_cast.
TStrings* TRichEdit::Lines() const {
  const_cast<TRichEdit*>(this)->SyncLines();
  return FLines.get();
}

// The list's Text ends with one CR LF more than the document's plain text. When the two match, the
// list is left alone; otherwise it is rewritten with FSyncing raised.
void TRichEdit::SyncLines() {
  AnsiString text = Document().PlainText();
  if (FLines->Count() > 0 && FLines->Text() == text + "\r\n") return;
  FSyncing = true;
  FLines->SetText(text);
  FSyncing = false;
}

// Null is ignored; the lines are copied into the owned list, never taken over.
void TRichEdit::SetLines(TStrings* lines) {
  if (lines) FLines->Assign(*lines);
}

// CR, LF and CR LF each end a paragraph, and every look is reset.
void TRichEdit::SetText(const AnsiString& text) { SetDocument(TRichDocument::FromPlainText(text)); }

TRichDocument TRichEdit::Document() const {
  if (QTextEdit* e = EditOf(this)) return ReadDocument(e->document());
  return FDocument;
}

// An empty document gets one empty paragraph, so RowCount and the widget always have a row.
// Changed("Document") makes the peer rewrite the widget before OnChange fires.
void TRichEdit::SetDocument(const TRichDocument& document) {
  FDocument = document;
  if (FDocument.Paragraphs.empty()) FDocument.Paragraphs.emplace_back();
  Changed("Document");
  OnChange(this);
}

// With a widget the position comes from its text cursor through SelectionOf; without one, from the
// stored field.
int32_t TRichEdit::SelStart() const {
  if (auto* w = EditOf(this)) return SelectionOf(w->textCursor()).Start;
  return FSelStart;
}
int32_t TRichEdit::SelLength() const {
  if (auto* w = EditOf(this)) return SelectionOf(w->textCursor()).Length;
  return FSelLength;
}
// A negative start becomes 0, and the selection collapses to a caret there.
void TRichEdit::SetSelStart(int32_t start) {
  FSelStart = std::max(0, start);
  FSelLength = 0;
  if (auto* w = EditOf(this)) w->setTextCursor(WithSelection(w->textCursor(), FSelStart, 0));
}
// Keeps the current start, the widget's if there is one, and extends from it; a negative length
// becomes 0.
void TRichEdit::SetSelLength(int32_t length) {
  FSelLength = std::max(0, length);
  if (auto* w = EditOf(this)) w->setTextCursor(WithSelection(w->textCursor(), SelectionOf(w->textCursor()).Start, FSelLength));
}

// The start is clamped to the text length so that substr never begins past the end, and substr
// itself cuts a length that runs over. Example: in "ab\r\ncd", start 2 with length 2 gives "\r\n".
AnsiString TRichEdit::SelText() const {
  AnsiString text = Text();
  size_t start = size_t(std::min<int32_t>(SelStart(), int32_t(text.size())));
  return text.substr(start, size_t(SelLength()));
}

// Works on a copy of the current document, so a row out of range, negative included, changes
// nothing. FDocument is set without Changed, so the widget is not rewritten. Instead the row's
// block is selected from start to end and the format is merged in, which changes only the
// properties the format sets.
void TRichEdit::ChangeRow(int row, const std::function<void(TRichRun&)>& model, const QTextCharFormat& format) {
  TRichDocument doc = Document();
  if (row < 0 || size_t(row) >= doc.Paragraphs.size()) return;
  for (TRichRun& r : doc.Paragraphs[size_t(row)].Runs) model(r);
  FDocument = doc;
  if (QTextEdit* e = EditOf(this)) {
    // Only this row changes, so the cursor and scroll position stay.
    QTextCursor c(e->document()->findBlockByNumber(row));
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.mergeCharFormat(format);
  }
}

void TRichEdit::SetRowColor(int row, TColor color) {
  QTextCharFormat f;
  f.setForeground(ToQColor(color));
  ChangeRow(row, [color](TRichRun& r) { r.Color = color; }, f);
}

void TRichEdit::SetRowUnderline(int row, bool underline) {
  QTextCharFormat f;
  f.setFontUnderline(underline);
  // Adds or removes fsUnderline in the run's style set and keeps its other styles.
  ChangeRow(row, [underline](TRichRun& r) { underline ? (void)(r.Style << fsUnderline) : (void)(r.Style >> fsUnderline); }, f);
}

// Each style property is set off explicitly, because a merge leaves any property it does not set
// as it was.
void TRichEdit::ClearRowStyle(int row) {
  QTextCharFormat f;
  f.setFontWeight(QFont::Normal);
  f.setFontItalic(false);
  f.setFontUnderline(false);
  f.setFontStrikeOut(false);
  ChangeRow(row, [](TRichRun& r) { r.Style = TFontStyles(); }, f);
}

// Counts the LF bytes before the position, so a CR LF is one break. Example: in "ab\r\ncd",
// position 3 (between CR and LF) is row 0 and position 4 is row 1. A negative position gives 0,
// and one past the end gives the last row.
int TRichEdit::RowOfPosition(int32_t position) const {
  AnsiString text = Text();
  int row = 0;
  for (size_t i = 0; i < text.size() && int32_t(i) < position; ++i)
    if (text[i] == '\n') ++row;
  return row;
}

// The widget's block count when there is a widget, the model's paragraph count otherwise.
int TRichEdit::RowCount() const {
  if (QTextEdit* e = EditOf(this)) return e->document()->blockCount();
  return int(FDocument.Paragraphs.size());
}

// Each setter stores the value and passes its property name to Changed, which the peer's Apply
// matches to mirror the value into the widget.
void TRichEdit::SetWantTabs(bool want) {
  FWantTabs = want;
  Changed("WantTabs");
}

void TRichEdit::SetScrollBars(TScrollStyle style) {
  FScrollBars = style;
  Changed("ScrollBars");
}

void TRichEdit::SetReadOnly(bool readOnly) {
  FReadOnly = readOnly;
  Changed("ReadOnly");
}

void TRichEdit::SetWordWrap(bool wrap) {
  FWordWrap = wrap;
  Changed("WordWrap");
}

// In plain-text mode the bytes become paragraphs directly. Otherwise they go to ReadRtf, which
// itself reads them as plain text when they lack the RTF header.
void TRichEdit::LoadFromFile(const AnsiString& fileName) {
  const AnsiString bytes = ReadWholeFile(fileName);
  SetDocument(FPlainText ? TRichDocument::FromPlainText(bytes) : ReadRtf(bytes));
}

// Plain text is written with CR LF between rows and none after the last.
void TRichEdit::SaveToFile(const AnsiString& fileName) const {
  WriteWholeFile(fileName, FPlainText ? Text() : AnsiString(WriteRtf(Document())));
}

// Copies the widget's document into FDocument so that ModelDocument, and any new widget, has what
// the user typed.
void TRichEdit::UserChanged() {
  FDocument = Document();
  OnChange(this);
}
