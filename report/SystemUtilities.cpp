// System utilities of the report program: starting processes, opening files
// with the desktop, clearing folders and settings strings for scripts.
#include "SystemUtilities.h"

#include <algorithm>

#include "Dialogs.h"
#include "Forms.h"
#include "Process.h"

namespace {

const char* const CreateProcessError = "Error, create process:\r";
const char* const ErrorCodeLabel = "Error code:";
const char* const DesktopOpener = "xdg-open";

bool IsStringType(TRegDataType type) { return type == rdString || type == rdExpandString; }

}  // namespace

bool RunProcess(const AnsiString& commandLine, bool wait, bool show) {
  // Pending application messages are handled before the new process starts.
  Application()->ProcessMessages();
  TProcessStart start = StartProcess(commandLine, wait, show);
  if (start.Started()) return true;
  // The message reads the error label, the command line, a line break, then "Error code:" with the
  // number, on an OK-only error dialog.
  MessageDlg(CreateProcessError + commandLine + "\r" + ErrorCodeLabel + IntToStr(start.Error), mtError, {mbOK});
  return false;
}

void ShellOpen(const AnsiString& text) { ShellOpenWith(DesktopOpener, text, false); }

bool ClearDirectory(const AnsiString& directory) {
  // The trailing delimiter is added before the tree is cleared, whether or not the caller gave
  // one.
  return ClearDirectoryTree(IncludeTrailingPathDelimiter(directory));
}

bool ReadRegistryString(THKey root, const AnsiString& keyPath, const AnsiString& name, AnsiString& text) {
  try {
    TRegistry registry;
    registry.SetRootKey(root);
    // A missing key, a missing value or a non-string type answers false before anything is read,
    // so text keeps its old content.
    if (!registry.OpenKeyReadOnly(keyPath) || !IsStringType(registry.GetDataType(name))) return false;
    text = registry.ReadString(name);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool WriteRegistryString(THKey root, const AnsiString& keyPath, const AnsiString& name, const AnsiString& text) {
  try {
    TRegistry registry;
    registry.SetRootKey(root);
    if (!registry.OpenKey(keyPath, true)) return false;
    // A missing value is created. An existing one is overwritten only when it already holds a
    // string or expandable string.
    if (registry.ValueExists(name) && !IsStringType(registry.GetDataType(name))) return false;
    registry.WriteString(name, text);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

AnsiString FitText(const AnsiString& text, char fill, int width) {
  // A negative width counts as 0. Example: "abc" with '.' and width 5 gives "abc..", and with
  // width 2 gives "ab". After a cut, the fill count is 0.
  size_t w = width > 0 ? size_t(width) : 0;
  AnsiString result = text.substr(0, w);
  result.append(w - result.size(), fill);
  return result;
}

AnsiString CopyRange(const AnsiString& text, int first, int last) {
  // A first below 1 is raised to 1 and the count shortened to match. Example: "hello" from 0 to 2
  // gives from = 1 and count 2, so "he".
  if (last < first || first > int(text.size())) return "";
  int from = std::max(first, 1);
  return Copy(text, from, last - from + 1);
}
