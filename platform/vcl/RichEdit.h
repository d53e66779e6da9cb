// A rich edit: plain text (lines joined by CR LF, positions counted so),
// runs with their looks, per-row colour and underline, and RTF files.
#pragma once

#include <functional>
#include <memory>

#include "RichText.h"
#include "StdCtrls.h"

class QTextCharFormat;

class TRichEdit : public TWinControl {
  DECLARE_CLASS(TRichEdit, TWinControl)
public:
  explicit TRichEdit(TComponent* owner);
  ~TRichEdit() override;

  // The plain text by lines; changing them resets the looks.
  TStrings* Lines() const;
  void SetLines(TStrings* lines);
  AnsiString Text() const { return Document().PlainText(); }
  void SetText(const AnsiString& text) override;
  // The content with its looks (the widget's, once it has one).
  TRichDocument Document() const;
  void SetDocument(const TRichDocument& document);
  // The document last set through the model (what a new widget shows).
  const TRichDocument& ModelDocument() const { return FDocument; }

  // Positions in the plain text, where a line break counts two.
  int32_t SelStart() const;
  void SetSelStart(int32_t start);
  int32_t SelLength() const;
  void SetSelLength(int32_t length);
  AnsiString SelText() const;

  // Colours or underlines every run of one row (0-based), or takes every
  // style (bold, italic, underline, strike-out) off it.
  void SetRowColor(int row, TColor color);
  void SetRowUnderline(int row, bool underline);
  void ClearRowStyle(int row);
  // The row (0-based) of a text position, and the rows there are.
  int RowOfPosition(int32_t position) const;
  int RowCount() const;
  // Tab types a tab character instead of moving to the next control.
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool want);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle style);

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool wrap);
  // Files are read and written as plain text instead of RTF.
  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool plain) { FPlainText = plain; }
  // RTF (or plain text for a file not beginning with "{\rtf").
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName) const;

  TEvent<TObject*> OnChange;
  TEvent<TObject*> OnSelectionChange;
  void UserChanged();

protected:
  std::unique_ptr<TControlPeer> CreatePeer() override;

private:
  void SyncLines();
  // Changes every run of the row in the model and the widget's character formats alike.
  void ChangeRow(int row, const std::function<void(TRichRun&)>& model, const QTextCharFormat& format);
  TRichDocument FDocument;
  std::unique_ptr<TStringList> FLines;
  bool FReadOnly = false, FWordWrap = true, FPlainText = false, FSyncing = false, FWantTabs = false;
  TScrollStyle FScrollBars = ssNone;
  int32_t FSelStart = 0, FSelLength = 0;
};
