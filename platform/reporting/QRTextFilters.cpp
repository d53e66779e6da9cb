// The text, CSV and HTML filters that come with the engine. They group a
// page's texts into rows like the export framework does and write each row
// as a line or a table row.
#include "QRTextFilters.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "QRMeasure.h"
#include "QRUnits.h"

void TQRRowFilter::Start(double paperWidth, double paperHeight, TFont* font) {
  TQRExportFilter::Start(paperWidth, paperHeight, font);
  // The width of "0" in the report font, converted to tenths of a millimetre, becomes the column
  // width; it is held at 1 or more so the division in the text filter never divides by zero, and
  // without a font the default of 20 stays.
  if (font) FCharWidth = std::max(1.0, QRUnits::PixelsToTenthsMM(QRTextWidth(*font, "0")));
  FPage = 0;
  FFile = OpenFileStream(FFileName, "wb");
  if (!FFile) throw EFCreateError(Format("Cannot create file \"%s\". %s", {FFileName, std::strerror(errno)}));
  Write(Header());
}

void TQRRowFilter::TextOut(double x, double y, TFont* font, TColor, TExportAlignment alignment,
                           const AnsiString& text) {
  double left = x;
  // Only centred or right-aligned texts move: the left edge comes from the text's measured width,
  // scaled by 100 (tenths of a millimetre to micrometres) for the framework helper and back.
  // Without a font, x is kept.
  if (alignment != eaLeft && font) {
    const double width = QRUnits::PixelsToTenthsMM(QRTextWidth(*font, text));
    left = ExportTextLeft(x * 100, width * 100, alignment) / 100;
  }
  FTexts.push_back({left, y, text});
}

void TQRRowFilter::EndPage() {
  ++FPage;
  // Sorted by top, then left; stable, so texts at the same spot keep the order they were sent in.
  std::stable_sort(FTexts.begin(), FTexts.end(), [](const TQRRowText& a, const TQRRowText& b) {
    return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
  });
  TQRTextRows rows;
  double rowTop = 0;
  for (const TQRRowText& t : FTexts) {
    // A row's texts are compared with the row's first top, not the previous text's, so many small
    // steps in top cannot chain into one long row.
    if (rows.empty() || ExportStartsNewRow(rowTop * 100, t.Top * 100)) {
      rows.emplace_back();
      rowTop = t.Top;
    }
    rows.back().push_back(t);
  }
  // Texts in one row can have slightly different tops, so the top-first sort can leave them out of
  // left order. For example, top 100.0 at left 50 and top 100.1 at left 10 need this second sort.
  for (auto& row : rows)
    std::stable_sort(row.begin(), row.end(), [](const TQRRowText& a, const TQRRowText& b) { return a.Left < b.Left; });
  Write(PageText(rows, FPage));
  FTexts.clear();
}

void TQRRowFilter::Finish() {
  Write(Footer());
  // FFile is cleared before fclose, so a throw leaves no dangling handle and later Write calls do
  // nothing. A failing fclose is reported, since flushing buffered data can fail there.
  std::FILE* f = FFile;
  FFile = nullptr;
  if (f && std::fclose(f) != 0) throw EWriteError(Format("Error writing file \"%s\"", {FFileName}));
  TQRExportFilter::Finish();
}

void TQRRowFilter::Write(const AnsiString& s) {
  // Empty strings are skipped, and a short write throws.
  if (FFile && !s.empty() && std::fwrite(s.data(), 1, s.size(), FFile) != s.size())
    throw EWriteError(Format("Error writing file \"%s\"", {FFileName}));
}

// Each text starts at the column of its left edge, at least one blank after
// the text before it.
AnsiString TQRTextExportFilter::PageText(const TQRTextRows& rows, int pageNumber) {
  // Each page after the first starts with a blank line.
  AnsiString out = pageNumber > 1 ? "\r\n" : "";
  for (const auto& row : rows) {
    AnsiString line;
    for (const TQRRowText& t : row) {
      // Rounded character column, never negative. For example, left 95 with FCharWidth 20 gives
      // 4.75, so column 5. A line already at or past its column gets a single blank instead.
      const size_t column = size_t(std::max(0.0, std::round(t.Left / FCharWidth)));
      if (line.size() < column) line.append(column - line.size(), ' ');
      else if (!line.empty()) line += ' ';
      line += t.Text;
    }
    out += line + "\r\n";
  }
  return out;
}

AnsiString TQRCSVExportFilter::Field(const AnsiString& text, const AnsiString& separator) {
  // A field is quoted for a quote, CR, LF, the separator, or a leading or trailing blank. An empty
  // separator is not searched, because find("") would match every text.
  const bool quote = text.find_first_of("\"\r\n") != AnsiString::npos ||
                     (!separator.empty() && text.find(separator) != AnsiString::npos) ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return text;
  AnsiString out = "\"";
  for (char c : text) {
    // Quotes are doubled: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

AnsiString TQRCSVExportFilter::PageText(const TQRTextRows& rows, int) {
  AnsiString out;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i) out += FSeparator;
      out += Field(row[i].Text, FSeparator);
    }
    out += "\r\n";
  }
  return out;
}

AnsiString TQRHTMLExportFilter::Escape(const AnsiString& text) {
  AnsiString out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // CR is dropped and LF becomes <br>, so CRLF yields one break.
      case '\r': break;
      case '\n': out += "<br>"; break;
      default: out += c;
    }
  }
  return out;
}

AnsiString TQRHTMLExportFilter::Header() {
  // The charset is declared, but Write stores the text bytes as they are.
  return "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"windows-1252\">\r\n<title>Report</title>\r\n"
         "</head>\r\n<body>\r\n";
}

AnsiString TQRHTMLExportFilter::PageText(const TQRTextRows& rows, int pageNumber) {
  AnsiString out = "<table id=\"page" + IntToStr(pageNumber) + "\" border=\"0\">\r\n";
  for (const auto& row : rows) {
    out += "<tr>";
    for (const TQRRowText& t : row) out += "<td>" + Escape(t.Text) + "</td>";
    out += "</tr>\r\n";
  }
  return out + "</table>\r\n<hr>\r\n";
}

AnsiString TQRHTMLExportFilter::Footer() { return "</body>\r\n</html>\r\n"; }

std::vector<TQRExportFilterEntry> QRBuiltInFilters(const AnsiString& csvSeparator) {
  std::vector<TQRExportFilterEntry> out;
  auto add = [&](const char* cls, TQRExportFilterFactory make) {
    // A filter made with an empty file name is only read for its names; the factory itself is kept
    // for real exports.
    auto probe = make(AnsiString());
    out.push_back({cls, probe->Description(), probe->Extension(), probe->FilterName(), std::move(make)});
  };
  add("TQRTextExportFilter", [](const AnsiString& f) { return std::make_unique<TQRTextExportFilter>(f); });
  // The separator is captured by value, so every CSV filter made later uses the one given here.
  add("TQRCSVExportFilter",
      [csvSeparator](const AnsiString& f) { return std::make_unique<TQRCSVExportFilter>(f, csvSeparator); });
  add("TQRHTMLExportFilter", [](const AnsiString& f) { return std::make_unique<TQRHTMLExportFilter>(f); });
  return out;
}
