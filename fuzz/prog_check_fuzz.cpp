// Arbitrary text as a program: the procedure scan and the syntax check of each
// procedure may end only in the script's own errors, never in a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Prog.h"
#include "prExpr.h"

namespace {
constexpr int MaxChecked = 8;  // enough to reach every check path, fast per input
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GlobalExprVar().Clear();
  TPlainTextEditor editor(AnsiString(reinterpret_cast<const char*>(data), size));
  try {
    ProgInit(editor);
  } catch (const EExpression&) {
    // A bad procedure header is reported while scanning; the check still runs.
  }
  AnsiString names = ProcedureNames() + "\r\n";
  int checked = 0;
  for (size_t start = 0, end = names.find("\r\n"); end != AnsiString::npos && checked < MaxChecked;
       start = end + 2, end = names.find("\r\n", start), ++checked)
    CheckProcedure(names.substr(start, end - start));
  CheckProcedure("NO_SUCH_PROCEDURE");
  ProgFree();
  return 0;
}
