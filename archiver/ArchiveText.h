// Every message text of the archiver, written once.
#pragma once

#include "SysUtils.h"

inline const AnsiString PasswordMarker = "moxarpwd";

inline const AnsiString MsgNoArchive = "No archive is currently open";
inline const AnsiString MsgIndexOutOfBounds = "Index out of bounds";
inline const AnsiString MsgArchiveNotFound = "Archive file not found";
inline const AnsiString MsgCorrupted = "The archive file appears to be corrupted";
inline const AnsiString MsgRegistryUnreadable = "Unable to read archive file list";
inline const AnsiString MsgNotInArchive = "File not found in archive";
inline const AnsiString MsgNoDestination = "Unable to create destination path";
inline const AnsiString MsgFileCreation = "File creation error";
inline const AnsiString MsgInvalidPassword = "Invalid archive password: ";
inline const AnsiString MsgUnsafePath = "Unsafe path skipped: ";
inline const AnsiString MsgEmptyArchive = "Empty archive";

inline AnsiString MsgUnableToOpen(const AnsiString& name) { return "Unable to open file (" + name + ")"; }
inline AnsiString MsgFileCorrupt(int index) { return "File (" + IntToStr(index) + ") is corrupt"; }
inline AnsiString MsgFileFailedCRC(int index) { return "File (" + IntToStr(index) + ") failed CRC check"; }
// Sizes and offsets of the format are signed 32-bit numbers.
inline AnsiString MsgFileTooLarge(const AnsiString& name) {
  return "File too large for an archive, 2 GB or more (" + name + ")";
}

// A file that cannot be written (the archive being rebuilt or an extracted member),
// with the system's reason.
inline AnsiString MsgUnableToWrite(const AnsiString& name, const AnsiString& reason) {
  return "Unable to write file (" + name + "): " + reason;
}
// Names on this system differ by letter case; the archive's keys do not.
inline AnsiString MsgCaseTwin(const AnsiString& name) {
  return "Name differs from a member only in letter case, not added (" + name + ")";
}
// A file without any registry record (an empty file, say) holds no archive.
inline AnsiString MsgNotAnArchive(const AnsiString& name) { return "Not an archive: " + name; }

// Native file names are UTF-8; the archive and the console texts are ANSI.
AnsiString NativeToAnsi(const AnsiString& native);
AnsiString AnsiToNative(const AnsiString& ansi);
