// The registry stand-in: key and value access on top of the settings file,
// read afresh on every call and rewritten whole and atomically on every change.
#include "Settings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "FileSystem.h"
#include "ScopeGuard.h"
#include "SettingsStore.h"

namespace {

// Format patterns in which the value's name replaces %s.
constexpr const char* InvalidDataType = "Invalid data type for '%s'";
constexpr const char* FailedToGetData = "Failed to get data for '%s'";
constexpr const char* FailedToSetData = "Failed to set data for '%s'";

bool IsBelow(const AnsiString& path, const AnsiString& key) {
  // With an empty key, every non-empty path counts as below it. Otherwise the path must continue
  // with a backslash right after the key, matched without regard to case, so A\B\C is below A\B
  // but A\BC is not.
  if (key.empty()) return !path.empty();
  return path.size() > key.size() && path[key.size()] == '\\' && SameText(path.substr(0, key.size()), key);
}

TStore LoadStore() {
  // A missing or unreadable file gives empty text to ParseStoreText.
  std::ifstream in(SettingsFileName(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseStoreText(text.str());
}

// Writes the whole store next to its file and swaps it in, so a crash leaves
// either the old or the new settings.
void SaveStore(const TStore& store) {
  AnsiString fileName = SettingsFileName();
  AnsiString dir = ExtractFileDir(fileName);
  if (!CreateDirectoryChain(dir)) throw EInOutError("Cannot create folder " + dir, 2);
  TFileHandle file;
  AnsiString temp = CreateTempFile(dir, ".registry", file);
  // The guard deletes the temporary file if anything throws before the swap; Dismiss stops it from
  // running after a successful ReplaceFile.
  TScopeGuard removeTemp([&temp]() noexcept { DeleteFile(temp); });
  AnsiString text = StoreText(store);
  file.Write(text.data(), text.size());
  file.Close();
  ReplaceFile(temp, fileName);
  removeTemp.Dismiss();
}

AnsiString Formatted(const char* pattern, const AnsiString& name) { return Format(pattern, {name}); }

}  // namespace

AnsiString SettingsFileName() {
  // XDG_CONFIG_HOME wins when set and not empty. Otherwise HOME/.config is used, and with HOME
  // unset the folder becomes /.config.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  AnsiString base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = AnsiString(home ? home : "") + "/.config";
  }
  return IncludeTrailingPathDelimiter(base) + "vorda/registry.ini";
}

void TRegistry::SetRootKey(THKey key) {
  // Any other root throws and leaves the current root and open key as they were.
  if (key != HKEY_CURRENT_USER) throw ERegistryException("Only the current user's settings exist");
  FRootKey = key;
  // Switching the root closes any open key.
  CloseKey();
}

AnsiString TRegistry::ResolvePath(const AnsiString& key) const {
  // A key starting with a separator, or any key while nothing is open, is taken from the root;
  // otherwise it is relative to the open key.
  bool absolute = !key.empty() && (key[0] == '\\' || key[0] == '/');
  if (absolute || !FOpen || FCurrentPath.empty()) return NormaliseKeyPath(key);
  return NormaliseKeyPath(FCurrentPath + '\\' + key);
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
  AnsiString path = ResolvePath(key);
  // The leading backslash makes KeyExists treat the path as absolute instead of joining it to the
  // open key a second time.
  if (!KeyExists('\\' + path)) {
    if (!canCreate) return false;
    TStore store = LoadStore();
    // Only the new section is added; its parent keys exist implicitly, because KeyExists also
    // accepts keys that have a section below them.
    store.Sections.push_back(TSection{path, {}});
    SaveStore(store);
  }
  FCurrentPath = path;
  FOpen = true;
  FReadOnly = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& key) {
  if (!OpenKey(key, false)) return false;
  FReadOnly = true;
  return true;
}

void TRegistry::CloseKey() {
  FCurrentPath.clear();
  FOpen = false;
  FReadOnly = false;
}

bool TRegistry::KeyExists(const AnsiString& key) const {
  AnsiString path = ResolvePath(key);
  // The root always exists.
  if (path.empty()) return true;
  for (const TSection& s : LoadStore().Sections)
    if (SameText(s.Path, path) || IsBelow(s.Path, path)) return true;
  return false;
}

bool TRegistry::DeleteKey(const AnsiString& key) {
  AnsiString path = ResolvePath(key);
  // The root cannot be deleted.
  if (path.empty()) return false;
  TStore store = LoadStore();
  size_t before = store.Sections.size();
  std::erase_if(store.Sections,
                [&](const TSection& s) { return SameText(s.Path, path) || IsBelow(s.Path, path); });
  // When nothing matched, the file is left unwritten.
  if (store.Sections.size() == before) return false;
  SaveStore(store);
  return true;
}

std::vector<AnsiString> TRegistry::GetKeyNames() const {
  std::vector<AnsiString> names;
  if (!FOpen) return names;
  for (const TSection& s : LoadStore().Sections) {
    if (!IsBelow(s.Path, FCurrentPath)) continue;
    // The first segment after the open key is kept, once regardless of case: with Open open,
    // sections Open\A\B and Open\a give only A.
    AnsiString rest = FCurrentPath.empty() ? s.Path : s.Path.substr(FCurrentPath.size() + 1);
    AnsiString first = rest.substr(0, rest.find('\\'));
    bool known = false;
    for (const AnsiString& n : names) known = known || SameText(n, first);
    if (!known) names.push_back(first);
  }
  return names;
}

std::vector<AnsiString> TRegistry::GetValueNames() const {
  std::vector<AnsiString> names;
  if (!FOpen) return names;
  TStore store = LoadStore();
  // Only the values of the open key itself are listed, not those of its subkeys.
  if (TSection* s = store.Find(FCurrentPath))
    for (const TStoredValue& v : s->Values) names.push_back(v.Name);
  return names;
}

bool TRegistry::ValueExists(const AnsiString& name) const { return GetDataType(name) != rdUnknown; }

TRegDataType TRegistry::GetDataType(const AnsiString& name) const {
  if (!FOpen) return rdUnknown;
  TStore store = LoadStore();
  TSection* s = store.Find(FCurrentPath);
  TStoredValue* v = s ? s->Find(name) : nullptr;
  return v ? v->Type : rdUnknown;
}

AnsiString TRegistry::ReadString(const AnsiString& name) const {
  if (!FOpen) return "";
  TStore store = LoadStore();
  TSection* s = store.Find(FCurrentPath);
  TStoredValue* v = s ? s->Find(name) : nullptr;
  if (!v) return "";
  if (v->Type != rdString) throw ERegistryException(Formatted(InvalidDataType, name));
  return v->Text;
}

// Unlike ReadString, a missing value or a closed key throws instead of returning a default.
int32_t TRegistry::ReadInteger(const AnsiString& name) const {
  TStore store = LoadStore();
  TSection* s = FOpen ? store.Find(FCurrentPath) : nullptr;
  TStoredValue* v = s ? s->Find(name) : nullptr;
  if (!v) throw ERegistryException(Formatted(FailedToGetData, name));
  if (v->Type != rdInteger) throw ERegistryException(Formatted(InvalidDataType, name));
  return v->Number;
}

void TRegistry::CheckWritable(const AnsiString& name) const {
  if (!FOpen || FReadOnly) throw ERegistryException(Formatted(FailedToSetData, name));
}

namespace {

void StoreValue(const AnsiString& path, const TStoredValue& value) {
  TStore store = LoadStore();
  TSection* s = store.Find(path);
  // Writing into a key that has no section yet creates that section.
  if (!s) s = &store.Sections.emplace_back(TSection{path, {}});
  if (TStoredValue* old = s->Find(value.Name)) {
    // A replaced value keeps the stored spelling of its name, so writing width over Width leaves
    // Width.
    AnsiString keptName = old->Name;
    *old = value;
    old->Name = keptName;
  } else {
    s->Values.push_back(value);
  }
  SaveStore(store);
}

}  // namespace

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
  CheckWritable(name);
  TStoredValue v{name, rdString, value, 0};
  try {
    StoreValue(FCurrentPath, v);
  } catch (const EInOutError&) {
    throw ERegistryException(Formatted(FailedToSetData, name));
  }
}

void TRegistry::WriteInteger(const AnsiString& name, int32_t value) {
  CheckWritable(name);
  TStoredValue v{name, rdInteger, "", value};
  try {
    StoreValue(FCurrentPath, v);
  } catch (const EInOutError&) {
    throw ERegistryException(Formatted(FailedToSetData, name));
  }
}

bool TRegistry::DeleteValue(const AnsiString& name) {
  // A closed or read-only key returns false here, whereas the write methods throw.
  if (!FOpen || FReadOnly) return false;
  TStore store = LoadStore();
  TSection* s = store.Find(FCurrentPath);
  if (!s || !s->Find(name)) return false;
  // Removes every value with that name, whatever its case.
  std::erase_if(s->Values, [&](const TStoredValue& v) { return SameText(v.Name, name); });
  SaveStore(store);
  return true;
}
