// The script's one error reporter and the floating-point and text helpers
// that every node shares.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "CodePage.h"
#include "Dialogs.h"
#include "ExprSupport.h"
#include "Forms.h"
#include "Messages.h"
#include "QRPreview.h"

namespace {

// The script writes and reads floats with '.' whatever the user's settings
// say; the conversions take these settings and leave the process-wide ones alone.
const TFormatSettings& ScriptNumberSettings() {
  static const TFormatSettings settings = [] {
    TFormatSettings result;
    result.DecimalSeparator = '.';
    return result;
  }();
  return settings;
}

}  // namespace

void ReportScriptError(const AnsiString& message, bool offerStop) {
  TScriptSession& session = ScriptSession();
  if (!session.InteractiveErrors) throw EExpression(message);
  if (!offerStop) {
    MessageDlg(message, mtError, TMsgDlgButtons{mbOK});
    return;
  }
  if (AskStopProgram(message)) {
    session.StopRequested = true;
    ClosePreviewWindow(false);
  }
}

void ReportScriptErrorFmt(const char* format, std::initializer_list<TVarRec> args) {
  ReportScriptError(Format(format, args));
}

void ClosePreviewWindow(bool wait) {
  // The run that asks is ending anyway: a failure here must not stop it.
  try {
    Application()->ProcessMessages();
    if (TForm* preview = FindWindow("TQRStandardPreview")) {
      if (wait) SendMessage(preview, WM_CLOSE);
      else PostMessage(preview, WM_CLOSE);
    } else {
      QRClosePreview();  // a report still being prepared stops after its current band
    }
  } catch (const std::exception&) {
  }
}

AnsiString ScriptFloatToStr(double value) { return FloatToStr(value, ScriptNumberSettings()); }

double ScriptStrToFloat(const AnsiString& text) { return StrToFloat(text, ScriptNumberSettings()); }

bool ScriptTryStrToFloat(const AnsiString& text, double& value) {
  return TryStrToFloat(text, value, ScriptNumberSettings());
}

AnsiString FixedText(double value, int decimals) {
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) throw EInvalidOp();
  return AnsiString(buffer, result.ptr);
}

double CheckFloat(double value) {
  if (std::isnan(value)) throw EInvalidOp();
  if (std::isinf(value)) throw EInvalidOp(ExprMsg::FloatOverflow);
  return value;
}

double CheckedDivide(double left, double right) {
  if (right == 0.0) {
    if (left == 0.0) throw EInvalidOp();
    throw EZeroDivide();
  }
  return CheckFloat(left / right);
}

double CheckedLn(double value) {
  if (value < 0.0) throw EInvalidOp();
  if (value == 0.0) throw EZeroDivide();
  return std::log(value);
}

namespace {
int64_t CheckedInt64(double value) {
  // Beyond the 64-bit range the processor's conversion is an invalid operation.
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) throw EInvalidOp();
  return static_cast<int64_t>(value);
}
}  // namespace

int32_t RoundToInt32(double value) {
  return static_cast<int32_t>(static_cast<uint32_t>(CheckedInt64(std::nearbyint(value))));
}

int32_t TruncToInt32(double value) {
  return static_cast<int32_t>(static_cast<uint32_t>(CheckedInt64(std::trunc(value))));
}

bool ScriptStringFits(size_t length) {
  if (length <= MaxScriptString) return true;
  ReportScriptError(ExprMsg::StringTooLong);
  return false;
}
