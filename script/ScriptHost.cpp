// The installed script host and the collected-components list: the script
// reaches the designer and the main window only through them.
#include "ScriptHost.h"

#include <utility>

#include "ExprSupport.h"
#include "Process.h"

namespace {

// The one host slot belongs to the process, not to the session, so a session scope leaves it
// unchanged.
std::unique_ptr<TScriptHost>& InstalledHost() {
  static std::unique_ptr<TScriptHost> host;
  return host;
}

constexpr const char* NoHost = "No report host";

}  // namespace

bool TScriptHost::RunProcess(const AnsiString& commandLine, bool wait, bool show) {
  return StartProcess(commandLine, wait, show).Started();
}

std::unique_ptr<TScriptHost> SetScriptHost(std::unique_ptr<TScriptHost> host) {
  // The swap leaves the previous host in the argument, which goes back to the caller, who then
  // owns it.
  std::swap(InstalledHost(), host);
  return host;
}

TScriptHost* ScriptHostOrNull() { return InstalledHost().get(); }

TScriptHost& ScriptHost() {
  if (!InstalledHost()) throw EExpression(NoHost);
  return *InstalledHost();
}

// Without a host, RUN still starts the command through the process layer, where ScriptHost() would
// raise.
bool ScriptRunProcess(const AnsiString& commandLine, bool wait, bool show) {
  if (TScriptHost* host = ScriptHostOrNull()) return host->RunProcess(commandLine, wait, show);
  return StartProcess(commandLine, wait, show).Started();
}

// std::exchange stores the new list and gives back the one it replaced, which the scope puts back.
TStrings* SetCollectedComponents(TStrings* list) { return std::exchange(ScriptSession().CollectedComponents, list); }
TStrings* CollectedComponents() { return ScriptSession().CollectedComponents; }
