// Writes a report as a PDF file: a page object and a content stream per
// page, the fonts, page tree and cross-reference table at the end.
#include "PDFFilter.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ExtraOptions.h"

namespace {
// The most pages one intermediate page-tree node holds: the eleventh page starts a second node.
constexpr int NodeSize = 10;

// Zero-pads to the given width, so Digits(1234, 10) gives "0000001234", the fixed-width offset
// that a cross-reference entry needs.
AnsiString Digits(int64_t value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
  return buf;
}

// A CR closes the string, shows it and moves down one line by the leading (T*), then opens a new
// string; LF is dropped, so a CR LF pair gives one line break.
AnsiString EscapePDFText(const AnsiString& text) {
  AnsiString out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\r': out += ") Tj T* ("; break;
      case '\n': break;
      default: out += c;
    }
  }
  return out;
}
}  // namespace

// Only bold is considered, and later tests win: a name containing both ARIAL and TIMES ends up as
// a Times face, and unknown names get Times-Roman.
AnsiString PDFBaseFont(const TFont& font) {
  AnsiString name = UpperCase(font.Name());
  bool bold = font.Style().Contains(fsBold);
  AnsiString base = "Times-Roman";
  if (name.find("COURIER") != AnsiString::npos) base = bold ? "Courier-Bold" : "Courier";
  if (name.find("ARIAL") != AnsiString::npos) base = bold ? "Helvetica-Bold" : "Helvetica";
  if (name.find("TIMES") != AnsiString::npos) base = bold ? "Times-Bold" : "Times-Roman";
  return base;
}

// The objects written so far and where, the page tree, the fonts in use,
// and the page being written.
struct TPDFFilter::TState {
  struct TPageNode {
    int Object;
    std::vector<int> Pages;
  };
  // Objects 1, 2 and 3 are the catalog, the info dictionary and the root page tree, so numbering
  // starts at 4.
  int NextObject = 4;
  // Bytes written so far; each object's entry in the cross-reference table is taken from it.
  int64_t Offset = 0;
  // Bytes inside the current content stream, counted only while InStream is set.
  int64_t StreamBytes = 0;
  bool InStream = false;
  int Pages = 0;
  std::vector<TPageNode> Nodes;
  std::vector<AnsiString> FontNames;
  std::vector<int> FontObjects;
  // Object number and the offset of its header, in the order the objects were written.
  std::vector<std::pair<int, int64_t>> Xref;
  int Contents = 0, Length = 0, ProcSet = 0, Resources = 0;
  int64_t PageWidthPt = 0, PageHeightPt = 0;
};

TPDFFilter::TPDFFilter(AnsiString fileName)
    : TExtraFilter(std::move(fileName)), FState(std::make_unique<TState>()) {
  CreationDate = [] { return FormatDateTime("yyyymmdd", Now()); };
}

TPDFFilter::~TPDFFilter() = default;

int TPDFFilter::NewObject() { return FState->NextObject++; }

// Every byte of the file must pass through here, or the recorded offsets no longer match the file.
void TPDFFilter::Line(const AnsiString& s) {
  WriteToFile(s + "\r\n");
  FState->Offset += int64_t(s.size()) + 2;
  if (FState->InStream) FState->StreamBytes += int64_t(s.size()) + 2;
}

// Must come before the object's header line is written, so the offset points at "n 0 obj".
void TPDFFilter::Record(int object) { FState->Xref.emplace_back(object, FState->Offset); }

void TPDFFilter::BeginFile() {
  TExtraFilter::BeginFile();
  FRowGrouping = false;
  FState->NextObject = 4;
  FState->Offset = 0;
  FState->Pages = 0;
  FState->Nodes.clear();
  FState->FontNames.clear();
  FState->FontObjects.clear();
  FState->Xref.clear();
  Line("%PDF-1.2");
  Record(1);
  // The catalog points at object 3, which is only written by EndFile.
  for (const char* s : {"1 0 obj", "<< /Type /Catalog ", "/Pages 3 0 R >> ", "endobj"}) Line(s);
}

void TPDFFilter::BeginPageOutput() {
  TExtraFilter::BeginPageOutput();
  FState->PageHeightPt = MicronsToPoints(FPaperHeight);
  FState->PageWidthPt = MicronsToPoints(FPaperWidth);
  // A node is opened before its first page, so Nodes.back() is always the node of the current
  // page.
  if (FState->Pages % NodeSize == 0) FState->Nodes.push_back({NewObject(), {}});
  ++FState->Pages;
  int page = NewObject();
  FState->Nodes.back().Pages.push_back(page);
  Record(page);
  Line(IntToStr(page) + " 0 obj");
  Line("<< /Type /Page ");
  // The page dictionary is left open; WriteBand adds its MediaBox, Resources and Contents and
  // closes it.
  Line("/Parent " + IntToStr(FState->Nodes.back().Object) + " 0 R ");
}

// Fonts are shared by base name, and the index names the font /F0, /F1, …; the object number is
// taken now, and the object itself is written by WriteFonts.
int TPDFFilter::FontFor(const TFont& font) {
  AnsiString base = PDFBaseFont(font);
  auto it = std::find(FState->FontNames.begin(), FState->FontNames.end(), base);
  if (it != FState->FontNames.end()) return int(it - FState->FontNames.begin());
  FState->FontNames.push_back(base);
  FState->FontObjects.push_back(NewObject());
  return int(FState->FontNames.size()) - 1;
}

void TPDFFilter::WriteBand(TReportBand& band) {
  // The stream's length is an object of its own because it is only known once the stream is
  // written.
  FState->Contents = NewObject();
  FState->Length = NewObject();
  FState->ProcSet = NewObject();
  FState->Resources = NewObject();
  TReportBand items = band;
  std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->SeqNo < b->SeqNo; });
  // All fonts are registered before the resource dictionary is written, so it lists each font used
  // so far in the file.
  for (const TReportItem* item : items) FontFor(*item->Font);

  Line("/MediaBox [0 0 " + IntToStr(FState->PageWidthPt) + " " + IntToStr(FState->PageHeightPt) + "] ");
  Line("/Resources " + IntToStr(FState->Resources) + " 0 R");
  Line("/Contents " + IntToStr(FState->Contents) + " 0 R >> ");
  Line("endobj");

  Record(FState->Resources);
  Line(IntToStr(FState->Resources) + " 0 obj");
  Line("<<");
  if (!FState->FontNames.empty()) {
    AnsiString fonts = "/Font << ";
    for (size_t k = 0; k < FState->FontNames.size(); ++k)
      fonts += "/F" + IntToStr(int64_t(k)) + " " + IntToStr(FState->FontObjects[k]) + " 0 R ";
    Line(fonts + ">>");
  }
  Line("/ProcSet " + IntToStr(FState->ProcSet) + " 0 R");
  Line(">>");
  Line("endobj");

  Record(FState->Contents);
  Line(IntToStr(FState->Contents) + " 0 obj");
  Line("<< /Length " + IntToStr(FState->Length) + " 0 R >> ");
  Line("stream");
  FState->StreamBytes = 0;
  FState->InStream = true;
  for (const TReportItem* item : items) WriteTextItem(*item);
  FState->InStream = false;
}

void TPDFFilter::WriteTextItem(const TReportItem& item) {
  const TFont& font = *item.Font;
  // Colour is set only for non-black text and reset to black afterwards.
  bool colored = PlainRGB(font.Color()) != 0;
  Line("BT");
  if (colored) Line(ColorToFractions(font.Color()) + " rg");
  Line("/F" + IntToStr(FontFor(font)) + " " + IntToStr(font.Size()) + " Tf");
  // The leading that T* uses for the line breaks EscapePDFText inserts.
  Line(IntToStr(font.Size() + 2) + " TL");
  // PDF measures y from the bottom: on a 842 pt page an item 100 pt from the top starts at 842 −
  // 100 + 2 = 744.
  Line(IntToStr(MicronsToPoints(item.Left)) + " " + IntToStr(FState->PageHeightPt - MicronsToPoints(item.Top) + 2) +
       " Td (" + EscapePDFText(item.Text) + ") Tj ");
  if (colored) Line(ColorToFractions(clBlack) + " rg");
  Line("ET");
}

void TPDFFilter::EndPageOutput() {
  // The final CR LF before "endstream" is not part of the stream: "BT\r\nET\r\n" counts 8 bytes,
  // Length 6.
  int64_t length = FState->StreamBytes - 2;
  Line("endstream");
  Line("endobj");
  Record(FState->Length);
  Line(IntToStr(FState->Length) + " 0 obj");
  Line(IntToStr(length));
  Line("endobj");
  Record(FState->ProcSet);
  Line(IntToStr(FState->ProcSet) + " 0 obj");
  Line("[ /PDF /Text ] ");
  Line("endobj");
}

void TPDFFilter::WriteFonts() {
  for (size_t k = 0; k < FState->FontNames.size(); ++k) {
    int f = FState->FontObjects[k];
    Record(f);
    Line(IntToStr(f) + " 0 obj");
    Line("<< /Type /Font ");
    Line("/Subtype /Type1 ");
    Line("/Name /F" + IntToStr(int64_t(k)) + " ");
    Line("/BaseFont /" + FState->FontNames[k] + " ");
    Line(FState->FontNames[k] == "ZapfDingbats" ? "/Encoding /StandardEncoding >>" : "/Encoding /WinAnsiEncoding >>");
    Line("endobj");
  }
}

void TPDFFilter::WriteInfo() {
  const TPDFFilterOptions& o = ExtraOptions().PDF;
  Record(2);
  Line("2 0 obj");
  Line("<< /Creator (" + o.Creator + ")");
  Line("/CreationDate (D:" + CreationDate() + ")");
  Line("/Title (" + o.Title + ")");
  Line("/Author (" + o.Author + ")");
  Line("/Producer (ROdudeDerovav)");
  Line("/Keywords (" + o.Keywords + ")");
  Line("/Subject (" + o.Subject + ") >>");
  Line("endobj");
}

void TPDFFilter::WritePageTree() {
  Record(3);
  Line("3 0 obj");
  Line("<< /Type /Pages ");
  AnsiString kids = "/Kids [ ";
  for (const TState::TPageNode& node : FState->Nodes) kids += IntToStr(node.Object) + " 0 R ";
  Line(kids + " ] ");
  Line("/Count " + IntToStr(FState->Pages) + " >> ");
  Line("endobj");
  for (const TState::TPageNode& node : FState->Nodes) {
    Record(node.Object);
    Line(IntToStr(node.Object) + " 0 obj");
    Line("<< /Type /Pages ");
    AnsiString pages;
    for (int p : node.Pages) pages += " " + IntToStr(p) + " 0 R";
    Line("/Kids [ " + pages + " ] ");
    Line("/Count " + IntToStr(int64_t(node.Pages.size())) + " ");
    Line("/Parent 3 0 R >> ");
    Line("endobj");
  }
}

void TPDFFilter::WriteXref() {
  int64_t start = FState->Offset;
  // Sorting by object number lines the entries up with objects 1, 2, 3, …, which holds only
  // because every number handed out was recorded.
  std::sort(FState->Xref.begin(), FState->Xref.end());
  Line("xref");
  Line("0 " + IntToStr(int64_t(FState->Xref.size()) + 1));
  // Entry for object 0, the head of the free list.
  Line("0000000000 65535 f");
  for (const auto& [object, offset] : FState->Xref) Line(Digits(offset, 10) + " 00000 n");
  Line("trailer");
  Line("<< /Root 1 0 R ");
  Line("/Info 2 0 R ");
  Line("/Size " + IntToStr(int64_t(FState->Xref.size()) + 1) + " >> ");
  Line("startxref");
  Line(IntToStr(start));
  WriteToFile("%%EOF");
}

// The cross-reference table goes last because it needs the offset of every object written before
// it.
void TPDFFilter::EndFile() {
  WriteFonts();
  WriteInfo();
  WritePageTree();
  WriteXref();
  TExtraFilter::EndFile();
}
