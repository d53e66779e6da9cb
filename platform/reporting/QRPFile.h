// The saved page file ".qrp": prepared pages kept for later previewing,
// printing and exporting. The format is written down in
// docs/saved-page-file.md.
#pragma once

#include <string>

#include "QRPageModel.h"

namespace QRPFileMsg {
inline constexpr const char* NotAPageFile = "%s is not a saved report page file";
inline constexpr const char* Version = "%s is a saved page file of version %d, which this program cannot read";
inline constexpr const char* Damaged = "The saved page file %s is damaged";
}  // namespace QRPFileMsg

inline constexpr uint16_t QRPFileVersion = 1;

// The file's bytes. Images are stored as PNG (converted when they are not).
std::string QRPagesToBytes(const TQRPageModel& pages);
// Replaces the model's content; raises EReadError with one of the messages
// above (name stands in the message) and leaves the model empty then.
void QRPagesFromBytes(TQRPageModel& pages, const std::string& bytes, const AnsiString& name = "The file");

// Raise EFCreateError / EFOpenError, and EReadError as above.
void QRSavePages(const TQRPageModel& pages, const AnsiString& fileName);
void QRLoadPages(TQRPageModel& pages, const AnsiString& fileName);
