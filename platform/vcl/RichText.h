// Rich text as paragraphs of runs, and the small RTF reader and writer
// shared by TRichEdit and the report's rich-text control.
#pragma once

#include <string>
#include <vector>

#include "Graphics.h"
#include "StdCtrls.h"

struct TRichRun {
  AnsiString Text;  // in the code page; no line breaks
  AnsiString FontName = "Arial";
  int32_t Size = 10;  // points
  TFontStyles Style;
  TColor Color = clBlack;
  bool SameLook(const TRichRun& o) const {
    return FontName == o.FontName && Size == o.Size && Style == o.Style && Color == o.Color;
  }
  bool operator==(const TRichRun&) const = default;
};

struct TRichParagraph {
  TAlignment Alignment = taLeftJustify;
  std::vector<TRichRun> Runs;
  bool operator==(const TRichParagraph&) const = default;
};

struct TRichDocument {
  std::vector<TRichParagraph> Paragraphs;
  // The paragraphs' texts joined by CR LF.
  AnsiString PlainText() const;
  // One paragraph per line (CR LF, CR or LF) in the default look.
  static TRichDocument FromPlainText(const AnsiString& text);
  // Joins neighbouring runs of one look.
  void Normalize();
};

// Reads RTF (groups, \par, \tab, \b \i \ul \strike, \fs, font and colour
// tables, \cf, \ql \qc \qr, \'hh, \uN with its fallback); a text that does
// not begin with "{\rtf" is read as plain text.
TRichDocument ReadRtf(const std::string& bytes);
std::string WriteRtf(const TRichDocument& document);
