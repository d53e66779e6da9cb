// The HTML writers' page files: created per page, linked to their
// neighbours, removed again when they cannot be written whole.
#include "HTMLPageFilter.h"

#include <cstdio>

#include "ExtraOptions.h"
#include "FileSystem.h"

namespace {
constexpr const char* Quote = "\"";

AnsiString FourDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", n);
  return buf;
}
}  // namespace

// The open page file, where its heading starts, and its name.
struct THTMLPageFilter::TState {
  std::FILE* Page = nullptr;
  int64_t HeadingOffset = 0;
  AnsiString LastPageName;

  // A page file that could not be written whole is removed.
  void DiscardPage() noexcept {
    if (!Page) return;
    std::fclose(Page);
    Page = nullptr;
    DeleteFile(LastPageName);
  }

  void ClosePage() {
    std::FILE* page = Page;
    Page = nullptr;
    if (std::fclose(page) != 0) {
      DeleteFile(LastPageName);
      RaiseFileError(LastPageName);
    }
  }
};

THTMLPageFilter::THTMLPageFilter(AnsiString fileName)
    : TExtraFilter(std::move(fileName)), FState(std::make_unique<TState>()) {}

THTMLPageFilter::~THTMLPageFilter() { FState->DiscardPage(); }

AnsiString THTMLPageFilter::PageName(int n, bool withFolder) const {
  AnsiString folder = withFolder ? ExtractFilePath(FFileName) : AnsiString();
  if (UseFileName()) return folder + ExtractFileName(PageFileName(FFileName, n, false));
  return folder + "RPT" + FourDigits(n) + ".HTM";
}

AnsiString THTMLPageFilter::Title() const { return HtmlText(ExtraOptions().HTML.Title); }

AnsiString THTMLPageFilter::Heading(bool lastPage) const {
  AnsiString links;
  auto link = [&](int page, const AnsiString& text) {
    return AnsiString("<A HREF=") + Quote + HtmlText(PageName(page, false)) + Quote + ">" + text + "</A>";
  };
  AnsiString prev = link(FPageCount - 1, PrevLink());
  AnsiString next = link(FPageCount + 1, NextLink());
  if (FPageCount <= 1)
    links = lastPage ? AnsiString() : next;
  else
    links = lastPage ? prev : prev + " " + next;
  return "<H1><B><P ALIGN=CENTER>" + links + "</B></H1>";
}

void THTMLPageFilter::BeginFile() {
  TExtraFilter::BeginFile();
  FState->LastPageName.clear();
}

void THTMLPageFilter::WriteToFile(const AnsiString& s) {
  if (!FState->Page) return;
  if (std::fwrite(s.data(), 1, s.size(), FState->Page) != s.size()) RaiseFileError(FState->LastPageName);
}

void THTMLPageFilter::BeginPageOutput() {
  TExtraFilter::BeginPageOutput();
  FState->LastPageName = PageName(FPageCount, true);
  FState->Page = OpenFileStream(FState->LastPageName, "wb");
  if (!FState->Page) RaiseFileError(FState->LastPageName);
  WritePageStart();
}

void THTMLPageFilter::EndPageOutput() {
  WritePageClose();
  std::fflush(FState->Page);
  FState->HeadingOffset = std::ftell(FState->Page);
  WriteToFile(Heading(false));
  WriteToFile("</BODY>\r\n</HTML>\r\n");
  FState->ClosePage();
}

// Only now is the last page known: its heading is rewritten to link back only.
void THTMLPageFilter::EndFile() {
  DeleteOutputFile();
  if (FState->LastPageName.empty()) return;
  FState->Page = OpenFileStream(FState->LastPageName, "r+b");
  if (!FState->Page || std::fseek(FState->Page, FState->HeadingOffset, SEEK_SET) != 0)
    RaiseFileError(FState->LastPageName);
  WriteToFile(Heading(true));
  WriteToFile("</BODY>\r\n</HTML>\r\n");
  // The new heading is shorter: whatever followed the old one is cut off.
  if (!TruncateStreamHere(FState->Page)) {
    FState->DiscardPage();
    RaiseFileError(FState->LastPageName);
  }
  FState->ClosePage();
}

AnsiString THTMLPageFilter::FontStyles(const TFont& f, const char* separator) {
  AnsiString s;
  if (f.Style().Contains(fsItalic)) s += separator + AnsiString("font-style: italic;");
  if (f.Style().Contains(fsBold)) s += separator + AnsiString("font-weight: bold;");
  if (f.Style().Contains(fsUnderline)) s += separator + AnsiString("text-decoration: underline;");
  return s;
}
