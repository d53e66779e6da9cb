// The process's one FormatSettings: neutral defaults until a program loads its
// locale's (the os layer reads the locale) or sets them.
#include "SysUtils.h"

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}
