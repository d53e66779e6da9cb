// A deliberately small RTF subset: what our rich-text controls can show,
// written so that word processors read it back with the same runs.
#include "RichText.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "CodePage.h"

// Rows are joined by CR LF with none after the last. Two paragraphs "a" and "b" give "a\r\nb", and
// one empty paragraph gives an empty string.
AnsiString TRichDocument::PlainText() const {
  AnsiString text;
  for (size_t i = 0; i < Paragraphs.size(); ++i) {
    if (i) text += "\r\n";
    for (const TRichRun& r : Paragraphs[i].Runs) text += r.Text;
  }
  return text;
}

// The result always has at least one paragraph. CR LF counts as one break, and a lone CR or LF as
// one too. Each break opens a new paragraph, so "a\r\n" gives [a] and an empty last paragraph, and
// empty lines become paragraphs with no runs.
TRichDocument TRichDocument::FromPlainText(const AnsiString& text) {
  TRichDocument doc;
  doc.Paragraphs.emplace_back();
  AnsiString line;
  // Only a non-empty line becomes a run, so no run made here has empty text.
  auto flush = [&] {
    if (line.empty()) return;
    TRichRun run;
    run.Text = line;
    doc.Paragraphs.back().Runs.push_back(run);
    line.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      flush();
      doc.Paragraphs.emplace_back();
    } else {
      line += c;
    }
  }
  flush();
  return doc;
}

// Drops runs with empty text and appends each run to the one before it when SameLook holds.
// Example: bold "a", an empty run and bold "b" become one bold "ab".
void TRichDocument::Normalize() {
  for (TRichParagraph& p : Paragraphs) {
    std::vector<TRichRun> runs;
    for (TRichRun& r : p.Runs) {
      if (r.Text.empty()) continue;
      if (!runs.empty() && runs.back().SameLook(r)) runs.back().Text += r.Text;
      else runs.push_back(std::move(r));
    }
    p.Runs = std::move(runs);
  }
}

// ---------------------------------------------------------------------------

namespace {

struct TState {
  int Font = 0;
  int HalfPoints = 24;
  TFontStyles Style;
  int ColorIndex = 0;
  TAlignment Alignment = taLeftJustify;
  int SkipAfterUnicode = 1;
  enum { dText, dFontTable, dColorTable, dSkip } Destination = dText;
};

// Reads in a single pass: braces push and pop TState, control words go to Control, and each
// character of content goes to Emit, which files it by the current destination.
class TRtfReader {
public:
  explicit TRtfReader(const std::string& s) : FText(s) {}

  // The document starts with one paragraph, and \par and \line add more.
  TRichDocument Read() {
    FDoc.Paragraphs.emplace_back();
    std::vector<TState> stack;
    TState st;
    size_t skipChars = 0;  // fallback characters still to skip after \uN
    while (FPos < FText.size()) {
      char c = FText[FPos];
      if (c == '{') {
        stack.push_back(st);
        ++FPos;
        // "{\*\dest ...}": a destination we do not know is skipped whole.
        if (FText.compare(FPos, 2, "\\*") == 0) st.Destination = TState::dSkip;
        continue;
      }
      // A font entry closed by its brace without a ';' is ended here. A '}' with nothing on the
      // stack leaves the state as it is.
      if (c == '}') {
        if (st.Destination == TState::dFontTable && !FFontName.empty()) EndFontEntry();
        if (!stack.empty()) {
          st = stack.back();
          stack.pop_back();
        }
        ++FPos;
        continue;
      }
      // Raw line breaks in the source are not content; only \par and \line start a paragraph.
      if (c == '\r' || c == '\n') {
        ++FPos;
        continue;
      }
      if (c == '\\') {
        ++FPos;
        if (FPos >= FText.size()) break;
        char n = FText[FPos];
        if (n == '\\' || n == '{' || n == '}') {
          ++FPos;
          Emit(st, std::string(1, n), skipChars);
          continue;
        }
        if (n == '\'') {
          // \'hh: the two hex digits after the quote give one code-page byte.
          int byte = int(std::strtol(FText.substr(FPos + 1, 2).c_str(), nullptr, 16));
          FPos += 3;
          Emit(st, std::string(1, char(byte)), skipChars);
          continue;
        }
        if (n == '~') {
          ++FPos;
          Emit(st, "\xA0", skipChars);
          continue;
        }
        // Other control symbols are passed over, except \_, which gives a hyphen.
        if (!std::isalpha(static_cast<unsigned char>(n))) {  // \* \- \_ \| and the like
          ++FPos;
          if (n == '_') Emit(st, "-", skipChars);
          continue;
        }
        // A control word is its letters followed by an optional signed number, and one space after
        // it is consumed as its delimiter. Example: "\fs28 Hi" gives word "fs", argument 28 and
        // content "Hi".
        std::string word;
        while (FPos < FText.size() && std::isalpha(static_cast<unsigned char>(FText[FPos]))) word += FText[FPos++];
        bool hasArg = false;
        int arg = 0;
        size_t start = FPos;
        if (FPos < FText.size() && (FText[FPos] == '-' || std::isdigit(static_cast<unsigned char>(FText[FPos])))) {
          ++FPos;
          while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos]))) ++FPos;
          arg = std::atoi(FText.substr(start, FPos - start).c_str());
          hasArg = true;
        }
        if (FPos < FText.size() && FText[FPos] == ' ') ++FPos;  // the delimiter belongs to the word
        Control(st, word, hasArg, arg, skipChars);
        continue;
      }
      ++FPos;
      Emit(st, std::string(1, c), skipChars);
    }
    // A closing \par leaves an empty last paragraph that is no content.
    if (FDoc.Paragraphs.size() > 1 && FDoc.Paragraphs.back().Runs.empty() && FSawPar) FDoc.Paragraphs.pop_back();
    FDoc.Normalize();
    return FDoc;
  }

private:
  // Inside a skipped destination every word is ignored, nested groups included, since each
  // inherits that destination until its brace closes. A word with no argument or a nonzero one
  // turns a style on, so \b0 turns bold off.
  void Control(TState& st, const std::string& w, bool hasArg, int arg, size_t& skipChars) {
    bool on = !hasArg || arg != 0;
    if (st.Destination == TState::dSkip) return;
    if (w == "fonttbl") st.Destination = TState::dFontTable;
    else if (w == "colortbl") {
      st.Destination = TState::dColorTable;
      FColors.clear();
      FRed = FGreen = FBlue = 0;
    } else if (w == "stylesheet" || w == "info" || w == "pict" || w == "header" || w == "footer" ||
               w == "object" || w == "listtable" || w == "listoverridetable" || w == "generator")
      st.Destination = TState::dSkip;
    else if (st.Destination == TState::dFontTable) {
      if (w == "f") FFontIndex = arg;
    } else if (st.Destination == TState::dColorTable) {
      if (w == "red") FRed = arg;
      else if (w == "green") FGreen = arg;
      else if (w == "blue") FBlue = arg;
    } else if (w == "par" || w == "line") {
      FSawPar = true;
      FDoc.Paragraphs.emplace_back();
      FDoc.Paragraphs.back().Alignment = st.Alignment;
    } else if (w == "pard") {
      st.Alignment = taLeftJustify;
      FDoc.Paragraphs.back().Alignment = st.Alignment;
    } else if (w == "plain") {
      st.Style = TFontStyles{};
      st.HalfPoints = 24;
      st.Font = FDefaultFont;
      st.ColorIndex = 0;
    } else if (w == "ql" || w == "qj") SetAlignment(st, taLeftJustify);
    else if (w == "qc") SetAlignment(st, taCenter);
    else if (w == "qr") SetAlignment(st, taRightJustify);
    else if (w == "b") on ? (void)(st.Style << fsBold) : (void)(st.Style >> fsBold);
    else if (w == "i") on ? (void)(st.Style << fsItalic) : (void)(st.Style >> fsItalic);
    else if (w == "ul") on ? (void)(st.Style << fsUnderline) : (void)(st.Style >> fsUnderline);
    else if (w == "ulnone") st.Style >> fsUnderline;
    else if (w == "strike") on ? (void)(st.Style << fsStrikeOut) : (void)(st.Style >> fsStrikeOut);
    else if (w == "fs" && hasArg) st.HalfPoints = arg;
    else if (w == "f" && hasArg) st.Font = arg;
    else if (w == "deff" && hasArg) st.Font = FDefaultFont = arg;
    else if (w == "cf" && hasArg) st.ColorIndex = arg;
    else if (w == "tab") Emit(st, "\t", skipChars);
    else if (w == "uc" && hasArg) st.SkipAfterUnicode = arg;
    else if (w == "u" && hasArg) {
      char32_t cp = char32_t(arg < 0 ? arg + 65536 : arg);
      int byte = UnicodeToAnsiChar(cp);
      Emit(st, std::string(1, byte < 0 ? '?' : char(byte)), skipChars);
      skipChars = size_t(st.SkipAfterUnicode);
    } else if (w == "emdash") Emit(st, "\x97", skipChars);
    else if (w == "endash") Emit(st, "\x96", skipChars);
    else if (w == "bullet") Emit(st, "\x95", skipChars);
    else if (w == "lquote") Emit(st, "\x91", skipChars);
    else if (w == "rquote") Emit(st, "\x92", skipChars);
    else if (w == "ldblquote") Emit(st, "\x93", skipChars);
    else if (w == "rdblquote") Emit(st, "\x94", skipChars);
  }

  // Also sets the current paragraph, so an alignment word that comes after \par or \pard applies
  // to the paragraph already begun.
  void SetAlignment(TState& st, TAlignment a) {
    st.Alignment = a;
    FDoc.Paragraphs.back().Alignment = a;
  }

  // Trailing ';' and spaces are stripped, and the name is stored under the last \f index; an empty
  // name is not stored.
  void EndFontEntry() {
    std::string name = FFontName;
    while (!name.empty() && (name.back() == ';' || name.back() == ' ')) name.pop_back();
    if (!name.empty()) FFonts[FFontIndex] = name;
    FFontName.clear();
  }

  void Emit(TState& st, const std::string& text, size_t& skipChars) {
    if (skipChars > 0) {  // the fallback of a \uN
      --skipChars;
      return;
    }
    if (st.Destination == TState::dSkip) return;
    if (st.Destination == TState::dFontTable) {
      FFontName += text;
      if (text == ";") EndFontEntry();
      return;
    }
    if (st.Destination == TState::dColorTable) {
      if (text == ";") {
        // Red takes the low byte, then green, then blue, the same packing WriteRtf unpacks.
        FColors.push_back(TColor(FRed | (FGreen << 8) | (FBlue << 16)));
        FRed = FGreen = FBlue = 0;
      }
      return;
    }
    TRichRun run;
    run.Text = text;
    auto f = FFonts.find(st.Font);
    // A font index missing from the table gives Arial. Halving the half points rounds down, so
    // \fs23 gives 11.
    run.FontName = f != FFonts.end() ? AnsiString(f->second) : AnsiString("Arial");
    run.Size = st.HalfPoints / 2;
    run.Style = st.Style;
    // Index 0 of the colour table is the automatic colour.
    run.Color = st.ColorIndex > 0 && size_t(st.ColorIndex) < FColors.size() ? FColors[size_t(st.ColorIndex)] : clBlack;
    TRichParagraph& p = FDoc.Paragraphs.back();
    // Text with the same look as the run before it joins that run.
    if (!p.Runs.empty() && p.Runs.back().SameLook(run)) p.Runs.back().Text += text;
    else p.Runs.push_back(run);
  }

  // Refers to the caller's string, which must outlive the reader; ReadRtf's temporary reader ends
  // within the call.
  const std::string& FText;
  size_t FPos = 0;
  TRichDocument FDoc;
  std::map<int, std::string> FFonts;
  std::vector<TColor> FColors;
  std::string FFontName;
  int FFontIndex = 0, FDefaultFont = 0, FRed = 0, FGreen = 0, FBlue = 0;
  bool FSawPar = false;
};

void WriteText(std::string& out, const AnsiString& text) {
  for (unsigned char c : text) {
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += char(c);
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c >= 0x80) {
      // Unicode for readers that know it, the code-page byte as the fallback.
      char32_t cp = AnsiCharToUnicode(c);
      int u = cp > 32767 ? int(cp) - 65536 : int(cp);
      char hex[32];
      std::snprintf(hex, sizeof hex, "\\u%d\\'%02x", u, c);
      out += hex;
    } else {
      out += char(c);
    }
  }
}

}  // namespace

// Bytes without the RTF header are read as plain text, so a plain file loads too.
TRichDocument ReadRtf(const std::string& bytes) {
  if (bytes.compare(0, 5, "{\\rtf") != 0) return TRichDocument::FromPlainText(bytes);
  return TRtfReader(bytes).Read();
}

// Fonts are numbered from 0 in order of first use. Colours are numbered from 1, since entry 0 of
// the colour table stays empty as the automatic colour.
std::string WriteRtf(const TRichDocument& doc) {
  std::vector<AnsiString> fonts;
  std::vector<TColor> colors;
  auto fontIndex = [&](const AnsiString& name) {
    for (size_t i = 0; i < fonts.size(); ++i)
      if (fonts[i] == name) return int(i);
    fonts.push_back(name);
    return int(fonts.size() - 1);
  };
  auto colorIndex = [&](TColor c) {
    for (size_t i = 0; i < colors.size(); ++i)
      if (colors[i] == c) return int(i + 1);
    colors.push_back(c);
    return int(colors.size());
  };
  std::string body;
  for (size_t pi = 0; pi < doc.Paragraphs.size(); ++pi) {
    const TRichParagraph& p = doc.Paragraphs[pi];
    body += "\\pard";
    body += p.Alignment == taCenter ? "\\qc" : p.Alignment == taRightJustify ? "\\qr" : "\\ql";
    body += ' ';
    for (const TRichRun& r : p.Runs) {
      char head[96];
      // Each run is its own group with its size in half points, and it sets each of the four
      // styles on or off, so no look carries over from the run before.
      std::snprintf(head, sizeof head, "{\\f%d\\fs%d\\cf%d", fontIndex(r.FontName), r.Size * 2,
                    colorIndex(TColor(ColorToRGB(r.Color))));
      body += head;
      body += r.Style.Contains(fsBold) ? "\\b" : "\\b0";
      body += r.Style.Contains(fsItalic) ? "\\i" : "\\i0";
      body += r.Style.Contains(fsUnderline) ? "\\ul" : "\\ulnone";
      body += r.Style.Contains(fsStrikeOut) ? "\\strike" : "\\strike0";
      body += ' ';
      WriteText(body, r.Text);
      body += '}';
    }
    // \par goes between paragraphs and once more before the closing brace, and the reader drops
    // the empty paragraph that the final \par leaves.
    if (pi + 1 < doc.Paragraphs.size()) body += "\\par\n";
  }
  std::string out = "{\\rtf1\\ansi\\ansicpg" + std::to_string(int(AnsiCodePage())) + "\\deff0\\uc1\n{\\fonttbl";
  // With no runs there are no fonts, so Arial fills entry 0 for \deff0.
  if (fonts.empty()) fonts.push_back("Arial");
  for (size_t i = 0; i < fonts.size(); ++i) {
    out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
    WriteText(out, fonts[i]);
    out += ";}";
  }
  out += "}\n{\\colortbl ;";
  for (TColor c : colors) {
    // Unpacks in the same byte order the reader packs.
    auto rgb = uint32_t(c);
    out += "\\red" + std::to_string(rgb & 0xFF) + "\\green" + std::to_string((rgb >> 8) & 0xFF) + "\\blue" +
           std::to_string((rgb >> 16) & 0xFF) + ";";
  }
  out += "}\n" + body + "\\par\n}\n";
  return out;
}
