// The session in place: the process's own until a scope installs another.
#include "ScriptSession.h"

#include "Prog.h"
#include "SqliteConnection.h"

namespace {

// The process session lives for the whole program, and installed points at it until a scope moves
// the pointer and later puts back the previous one.
TScriptSession*& Installed() {
  static TScriptSession processSession;
  static TScriptSession* installed = &processSession;
  return installed;
}

}  // namespace

TScriptSession::TScriptSession() = default;
TScriptSession::~TScriptSession() = default;

void TScriptSession::SetSafeMode(bool on) {
  FSafeMode = on;
  SetSqlWritesRefused(on);
}

TScriptSession& ScriptSession() { return *Installed(); }

TScriptSessionScope::TScriptSessionScope()
    : FSession(std::make_unique<TScriptSession>()), FPrevious(Installed()) {
  Installed() = FSession.get();
  // A fresh session starts outside safe mode, so the database layer's refusal is lifted for it;
  // the destructor sets it again from the restored session.
  SetSqlWritesRefused(false);
}

TScriptSessionScope::~TScriptSessionScope() {
  Installed() = FPrevious;
  SetSqlWritesRefused(FPrevious->SafeMode());
}
