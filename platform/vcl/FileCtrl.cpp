// Folder list, file list and filter box for choosing picture files; the
// lists are list boxes whose items the folder fills.
#include "FileCtrl.h"

#include <algorithm>
#include <filesystem>

#include "CodePage.h"
#include "Messages.h"

namespace fs = std::filesystem;

namespace {

// A message of the folder list's own: Click posts it with the chosen index, and WndProc rebuilds
// the list when it arrives.
constexpr uint32_t CM_DIRECTORYCHOSEN = 0xB000 + 40;

// Matches mask m against name s, with other characters compared after AnsiUpperChar; '?' takes any
// one character and '*' any run, shortest first, by recursing on the rest of the mask. For "*.bmp"
// and "a.BMP" the star first takes nothing and fails on 'a', then takes "a" and the rest matches.
bool Wildcard(const char* m, const char* s) {
  for (; *m; ++m, ++s) {
    if (*m == '*') {
      for (const char* t = s;; ++t) {
        if (Wildcard(m + 1, t)) return true;
        if (!*t) return false;
      }
    }
    if (!*s) return false;
    if (*m != '?' && AnsiUpperChar(*m) != AnsiUpperChar(*s)) return false;
  }
  return !*s;
}

// AnsiString names become paths through UTF-8 and come back the same way.
fs::path PathOf(const AnsiString& name) { return fs::path(AnsiToUtf8(name)); }
AnsiString NameOf(const fs::path& p) { return Utf8ToAnsi(p.string()); }

}  // namespace

// Tries each ';'-separated mask, trimmed, and returns at the first match; empty pieces, as a
// trailing ';' gives, never match. For "*.bmp; *.ico" and "x.ico" the first piece fails, start
// moves past the ';', and "*.ico" matches. An empty masks string matches nothing.
bool MatchesFileMask(const AnsiString& name, const AnsiString& masks) {
  size_t start = 0;
  for (;;) {
    size_t at = masks.find(';', start);
    AnsiString m = Trim(masks.substr(start, at == AnsiString::npos ? AnsiString::npos : at - start));
    // "*.*" means every file, with or without an extension.
    if (m == "*.*" || m == "*" || (!m.empty() && Wildcard(m.c_str(), name.c_str()))) return true;
    if (at == AnsiString::npos) return false;
    start = at + 1;
  }
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TDirectoryListBox) {
  b.Property("FileList", &TDirectoryListBox::FileList, &TDirectoryListBox::SetFileList);
  b.Property("OnChange", &TDirectoryListBox::OnChange, &TDirectoryListBox::OnChange);
}

// Starts in the process's current folder; a failure there lands in ec instead of being thrown.
TDirectoryListBox::TDirectoryListBox(TComponent* owner) : TListBox(owner) {
  std::error_code ec;
  SetDirectory(NameOf(fs::current_path(ec)));
}

void TDirectoryListBox::SetDirectory(const AnsiString& directory) {
  std::error_code ec;
  // A path that cannot be resolved or is not a folder leaves the list and FDirectory as they were.
  fs::path dir = fs::weakly_canonical(PathOf(directory), ec);
  if (ec || !fs::is_directory(dir, ec)) return;
  FDirectory = NameOf(dir);
  FPaths.clear();
  std::vector<AnsiString> items;
  fs::path walk;
  int depth = 0;
  // Each path element becomes an ancestor line indented two spaces per level, and FPaths gets one
  // entry per line in both loops, so item i opens FPaths[i]. For "/home/ann" the lines are "/", "
  // home" and "    ann", and depth ends at 3; empty elements are skipped.
  for (const fs::path& part : dir) {
    walk /= part;
    if (part.empty()) continue;
    items.push_back(AnsiString(size_t(depth) * 2, ' ') + NameOf(part));
    FPaths.push_back(NameOf(walk));
    ++depth;
  }
  std::vector<fs::path> subs;
  for (const auto& e : fs::directory_iterator(dir, fs::directory_options::skip_permission_denied, ec))
    if (e.is_directory(ec) && e.path().filename().string()[0] != '.') subs.push_back(e.path());
  // Sorting full paths orders siblings by name; they are indented one level deeper than the
  // current folder.
  std::sort(subs.begin(), subs.end());
  for (const fs::path& s : subs) {
    items.push_back(AnsiString(size_t(depth) * 2, ' ') + NameOf(s.filename()));
    FPaths.push_back(NameOf(s));
  }
  Items()->BeginUpdate();
  Items()->Clear();
  for (const AnsiString& i : items) Items()->Add(i);
  Items()->EndUpdate();
  // depth - 1 is the index of the current folder, the last ancestor line.
  SetItemIndex(depth - 1);
  if (FFileList) FFileList->SetDirectory(FDirectory);
  OnChange(this);
}

void TDirectoryListBox::Click() {
  TListBox::Click();
  // The list is rebuilt after the choosing event, not under it.
  PostMessage(this, CM_DIRECTORYCHOSEN, ItemIndex());
}

void TDirectoryListBox::WndProc(TMessage& message) {
  if (message.Msg == CM_DIRECTORYCHOSEN) {
    auto i = size_t(message.WParam);
    // An index outside FPaths, as when nothing is chosen, is ignored, and choosing the current
    // folder again does not rebuild the list.
    if (i < FPaths.size() && FPaths[i] != FDirectory) SetDirectory(FPaths[i]);
    return;
  }
  TListBox::WndProc(message);
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TFileListBox) {
  b.Property("Mask", &TFileListBox::Mask, &TFileListBox::SetMask);
  b.Property("OnChange", &TFileListBox::OnChange, &TFileListBox::OnChange);
}

TFileListBox::TFileListBox(TComponent* owner) : TListBox(owner) {
  std::error_code ec;
  FDirectory = NameOf(fs::current_path(ec));
  Update();
}

void TFileListBox::SetDirectory(const AnsiString& directory) {
  FDirectory = directory;
  Update();
}

void TFileListBox::SetMask(const AnsiString& mask) {
  FMask = mask.empty() ? AnsiString("*.*") : mask;
  Update();
}

// Lists the regular files of FDirectory that match FMask, sorted with CompareText; a folder that
// cannot be opened leaves the list empty.
void TFileListBox::Update() {
  std::vector<AnsiString> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(PathOf(FDirectory), fs::directory_options::skip_permission_denied, ec)) {
    if (!e.is_regular_file(ec)) continue;
    AnsiString name = NameOf(e.path().filename());
    if (MatchesFileMask(name, FMask)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const AnsiString& a, const AnsiString& b) { return CompareText(a, b) < 0; });
  Items()->BeginUpdate();
  Items()->Clear();
  for (const AnsiString& n : names) Items()->Add(n);
  Items()->EndUpdate();
}

AnsiString TFileListBox::FileName() const {
  int i = ItemIndex();
  if (i < 0 || i >= Items()->Count()) return AnsiString();
  return NameOf(PathOf(FDirectory) / PathOf(Items()->Strings(i)));
}

void TFileListBox::Click() {
  TListBox::Click();
  OnChange(this);
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TFilterComboBox) {
  b.Property("FileList", &TFilterComboBox::FileList, &TFilterComboBox::SetFileList);
  b.Property("Filter", &TFilterComboBox::Filter, &TFilterComboBox::SetFilter);
}

TFilterComboBox::TFilterComboBox(TComponent* owner) : TComboBox(owner) {
  SetStyle(csDropDownList);
  // Each choice of entry passes its mask on to the linked file list.
  OnChange = [this](TObject*) {
    if (FFileList) FFileList->SetMask(Mask());
  };
}

void TFilterComboBox::SetFilter(const AnsiString& filter) {
  FFilter = filter;
  FMasks.clear();
  Items()->BeginUpdate();
  Items()->Clear();
  size_t start = 0;
  std::vector<AnsiString> parts;
  for (;;) {
    size_t at = filter.find('|', start);
    parts.push_back(filter.substr(start, at == AnsiString::npos ? AnsiString::npos : at - start));
    if (at == AnsiString::npos) break;
    start = at + 1;
  }
  // Parts pair up as text then mask, and an odd last part is dropped: "Bitmaps|*.bmp|Icons" gives
  // one entry, Bitmaps with *.bmp. An empty filter gives none, leaving ItemIndex at -1 and Mask at
  // "*.*".
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    Items()->Add(parts[i]);
    FMasks.push_back(parts[i + 1]);
  }
  Items()->EndUpdate();
  SetItemIndex(FMasks.empty() ? -1 : 0);
  if (FFileList) FFileList->SetMask(Mask());
}

AnsiString TFilterComboBox::Mask() const {
  int i = ItemIndex();
  return i >= 0 && size_t(i) < FMasks.size() ? FMasks[size_t(i)] : AnsiString("*.*");
}

void TFilterComboBox::SetFileList(TFileListBox* list) {
  FFileList = list;
  if (FFileList) FFileList->SetMask(Mask());
}
