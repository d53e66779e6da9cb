// Every writer that keeps positions puts a text where the preview draws it:
// left-aligned at x, centred on x, right-aligned ending 2 mm left of x.
#include <QImage>
#include <cmath>
#include <functional>
#include <regex>

#include "ExportTestSupport.h"

using namespace exporttest;

namespace {

const char* const Sample = "Amount 1,250.00";

// The first number that follows the pattern's match, or NaN.
double NumberAfter(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern + "(-?[0-9]+)"))) return std::nan("");
  return std::stod(m[1]);
}

// Left edge of the text in millimetres, as each writer's file places it.
double HtmlLeft(const std::string& dir, TExportAlignment) {
  // The first spacer cell runs from the page's left edge to the text's cell.
  return NumberAfter(ReadFile(dir + "/RPT0001.HTM"), "<TR VALIGN=TOP><TD WIDTH=") * 25.4 / 96;
}

double Css2Left(const std::string& dir, TExportAlignment) {
  return NumberAfter(ReadFile(dir + "/RPT0001.HTM"), "position: absolute;left: ") * 25.4 / 96;
}

double PdfLeft(const std::string& dir, TExportAlignment) {
  std::smatch m;
  std::string pdf = ReadFile(dir + "/out.pdf");
  if (!std::regex_search(pdf, m, std::regex("\r\n(-?[0-9]+) -?[0-9]+ Td \\("))) return std::nan("");
  return std::stod(m[1]) * 25.4 / 72;
}

// The tab stop is where the text starts, ends or has its middle; the page
// margin of the document lies before it.
double RtfLeft(const std::string& dir, TExportAlignment alignment, int64_t widthMicrons) {
  std::string rtf = ReadFile(dir + "/out.rtf");
  double margin = NumberAfter(rtf, "\\\\margl");
  double stop = NumberAfter(rtf, "\\\\tx");
  double width = double(MicronsToTwips(widthMicrons));
  double left = margin + stop - (alignment == eaRight ? width : alignment == eaCenter ? width / 2 : 0);
  return left * 25.4 / 1440;
}

// The leftmost column with ink in the picture.
double ImageLeft(const std::string& dir, TExportAlignment) {
  QImage image(QString::fromStdString(dir + "/IMG0001.bmp"));
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qGray(image.pixel(x, y)) < 128) return x * 25.4 / 96;
  return std::nan("");
}

TEST(PlacementTest, EveryWriterPlacesTextsWhereThePreviewDrawsThem) {
  auto font = MakeFont("Arial", 10);
  int64_t width = PixelsToMicrons(MeasureText(*font, Sample).Width);
  const double x = 100.0;  // millimetres
  struct {
    TExportAlignment Alignment;
    const char* Name;
    double Left;  // where the preview draws the text's left edge, in mm
  } alignments[] = {{eaLeft, "left", x},
                    {eaCenter, "centre", x - width / 2 / 1000.0},
                    {eaRight, "right", x - width / 1000.0 - 2.0}};
  struct {
    const char* Name;
    const char* File;
    std::function<std::unique_ptr<TExtraFilter>(const AnsiString&)> Make;
    std::function<double(const std::string&, TExportAlignment)> Left;
  } writers[] = {
      {"HTML", "out.htm", [](const AnsiString& n) { return std::make_unique<THTMLFilter>(n); }, HtmlLeft},
      {"CSS2", "out.htm", [](const AnsiString& n) { return std::make_unique<TCSS2Filter>(n); }, Css2Left},
      {"PDF", "out.pdf", [](const AnsiString& n) { return std::make_unique<TPDFFilter>(n); }, PdfLeft},
      {"RTF", "out.rtf", [](const AnsiString& n) { return std::make_unique<TRTFFilter>(n); },
       [&](const std::string& d, TExportAlignment a) { return RtfLeft(d, a, width); }},
      {"BMP", "out.bmp", [](const AnsiString& n) { return std::make_unique<TBMPFilter>(n); }, ImageLeft},
      {"JPEG", "out.bmp", [](const AnsiString& n) { return std::make_unique<TJPEGFilter>(n); }, ImageLeft},
  };
  for (const auto& w : writers) {
    for (const auto& a : alignments) {
      SCOPED_TRACE(std::string(w.Name) + ", " + a.Name);
      TTempDir dir;
      auto f = w.Make(dir / w.File);
      RunExport(*f, {{{x * 10, 500, font.get(), Sample, a.Alignment}}});
      EXPECT_NEAR(w.Left(dir.Path.string(), a.Alignment), a.Left, 0.5);
    }
  }
}

}  // namespace
