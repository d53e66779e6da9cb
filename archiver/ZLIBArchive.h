// TZLBArchive: one archive file open at a time, with adding, updating, deleting,
// renaming, extracting and listing of members, selection by wildcard masks,
// attribute filters and the archive password.
//
// File names given to and reported by the component are native paths; member keys
// are the archive's own form: ANSI text, path and name joined with backslashes.
#pragma once

#include "ArchiveCrcMap.h"
#include "ArchiveDeflate.h"
#include "ArchiveFormat.h"
#include "ArchiveKeyIndex.h"
#include "FileSystem.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <unordered_map>
#include <vector>

using TErrorLogEvent = std::function<void(const AnsiString& Msg)>;
using TReplaceFileEvent = std::function<void(const AnsiString& Filename, bool& Replace)>;
using TFileExtractedEvent = std::function<void(const AnsiString& filename)>;
using TProgressEvent = std::function<void(const AnsiString& Msg, int Percentage)>;
using TInfoLogEvent = std::function<void(const AnsiString& Msg)>;

// Raised after OnErrorLogged when an operation stops through the error path; the
// archive on disk is unchanged then. Message is the reported text.
class EArchiveError : public Exception {
  using Exception::Exception;
};

// Where an extracted member goes; ExtractToStream feeds it in pieces.
class TByteSink {
public:
  virtual ~TByteSink() = default;
  virtual void Write(const void* data, size_t length) = 0;
};

class TArchiveWriter;
struct TWrittenArchive;

class TZLBArchive {
public:
  using TNotifyEvent = std::function<void()>;

  TZLBArchive();
  ~TZLBArchive();
  TZLBArchive(const TZLBArchive&) = delete;
  TZLBArchive& operator=(const TZLBArchive&) = delete;

  // Properties.
  TFileCompressionLevel CompressionLevel = fcDefault;
  bool SavePaths = true;
  bool ExtractWithPath = false;
  bool RecursePaths = false;
  bool CheckCRC = false;
  int SubDirLowLevel = -1;
  bool AddWithoutReadOnlyFiles = false;
  bool AddWithoutHiddenFiles = false;
  bool AddWithoutSysFiles = false;
  bool RefreshSameOrOlder = false;
  AnsiString WithoutFiles;          // one key pattern, backslash form
  AnsiString ExtractBehindFoolder;  // backslash form
  AnsiString Password;
  // How members are compressed: threads and block size (see TDeflateSettings).
  TDeflateSettings Deflate;

  // Events. OnStreamExtracted, OnProgress and OnInfo are offered but never raised.
  TErrorLogEvent OnErrorLogged;
  TNotifyEvent OnArchiveOpened;
  TReplaceFileEvent OnReplaceFile;
  TFileExtractedEvent OnFileExtracted;
  TFileExtractedEvent OnStreamExtracted;
  TProgressEvent OnProgress;
  TInfoLogEvent OnInfo;

  // Console lines (ANSI text, written as UTF-8). Defaults to standard output.
  std::ostream* Console;

  // Member-level operations.
  bool OpenArchive(const AnsiString& FileName);
  void CloseArchive();
  void CreateArchive(const AnsiString& FileName);
  int FileCount();
  TArchiveEntry GetFileEntry(int Index);
  int FindEntry(const AnsiString& Key);
  bool ExtractToStream(int Index, TByteSink& Target);
  void ExtractFile(const AnsiString& DestDir, const AnsiString& Key);
  void AddFiles(std::vector<AnsiString> List);
  void UpdateFiles(std::vector<AnsiString> List);
  void DeleteFiles(std::vector<AnsiString> List);
  void RenameEntry(const AnsiString& OldKey, const AnsiString& NewName);
  bool CheckPassword();

  // Mask-level operations and console output.
  void AddMask(const AnsiString& Mask);
  void ExtractMask(const AnsiString& ArchiveMask, const AnsiString& DestDir, const AnsiString& FileMask);
  void ExtractMatching(const AnsiString& DestDir, const AnsiString& FileMask);
  void DeleteMask(const AnsiString& Mask);
  void UpdateMask(const AnsiString& Mask);
  void ListFiles(const AnsiString& Mask, bool WithInfo);
  static bool WildcardMatch(const AnsiString& Text, const AnsiString& Pattern);
  static bool MatchesMask(const AnsiString& Key, const AnsiString& Pattern);
  AnsiString FindFiles(const AnsiString& Dir, const AnsiString& Pattern, int Bits);
  void ScanSubDirs(const AnsiString& Dir, const AnsiString& Pattern, int Bits);
  void ShowProgress(const AnsiString& Msg, int Percentage);

  // State.
  const AnsiString& ArchiveFileName() const { return FFileName; }
  bool IsNew() const { return FNew; }
  const TArchiveTrailer& Trailer() const { return FTrailer; }
  // Problems that did not stop the operation (a file that could not be added, an
  // unsafe member skipped, a wrong password passed over): the command line's
  // exit status reports them.
  int Failures() const { return FFailures; }

  // Key form of a native directory ("\dir\sub\") and of a native file name.
  static AnsiString KeyPathOf(const AnsiString& nativeDir);
  AnsiString KeyOfFile(const AnsiString& nativeFile) const;

private:
  [[noreturn]] void Fail(const AnsiString& msg);
  void Note(const AnsiString& msg);
  void ConsoleLine(const AnsiString& text);
  void RequireOpen();
  TFileHandle OpenForReading(const AnsiString& FileName);
  TArchiveTrailer CheckedTrailer(TFileHandle& file, int64_t size, TCrcMap& map);
  void LoadRegistry(const AnsiString& FileName, TFileHandle& file, int64_t size, const TArchiveTrailer& trailer);
  void ReadRegistry(TFileHandle& file, int64_t fileSize);
  void ExpandDirectories(std::vector<AnsiString>& list);
  void AppendTree(const AnsiString& dir, std::vector<AnsiString>& list);
  // The archive being replaced, with the CRC map of the open archive while the file
  // is still the version it was taken from.
  struct TOldArchive {
    TFileHandle File;
    const TCrcMap* Known = nullptr;
  };
  TOldArchive OpenOldArchive();
  void CheckOldUnchanged(const TOldArchive& old);
  void ReplaceArchive(TArchiveWriter& writer);
  void ReopenWritten(const TWrittenArchive& written);
  enum class TStoreResult { Stored, Unreadable, TooLarge };
  TStoreResult StoreMember(TArchiveWriter& writer, const AnsiString& file, TArchiveEntry& entry, bool adding);
  TStoreResult StoreSource(TArchiveWriter& writer, TFileHandle& src, int64_t size, const AnsiString& shownName,
                           TArchiveEntry& entry, bool adding);
  TStoreResult StoreShown(TArchiveWriter& writer, const AnsiString& shownName, TArchiveEntry& entry, bool adding,
                          const std::function<void(TArchiveEntry&)>& write);
  class TInOrder;
  void QueueNewMember(TArchiveWriter& writer, TInOrder& inOrder, const AnsiString& item, TArchiveEntry entry,
                      std::unordered_map<AnsiString, int>& queuedKeys);
  AnsiString LookupKey(const AnsiString& Key) const;
  void AddListed(std::vector<AnsiString> List, bool withPasswordEntry);
  bool IsCaseTwin(const AnsiString& file, int index) const;
  void CheckMemberRanges();
  void ReportStoreProblem(TStoreResult result, const AnsiString& file);
  template <class F> void Rewrite(F&& build);
  static TDateTime FileDate(const TSearchRec& info);
  bool IsArchiveItself(const AnsiString& file) const;
  void CopyMember(TOldArchive& old, TArchiveWriter& writer, int index, TArchiveEntry& entry);
  void CheckMemberRange(int index);
  bool ReadMember(int index, TByteSink& target, bool checkCrc);
  void WriteMemberFile(int index, const TFileHandle& dir, const AnsiString& nativeName, const AnsiString& fullName);
  void SkipUnsafe(const AnsiString& key);
  std::vector<AnsiString> MatchingKeys(const AnsiString& mask);
  AnsiString PasswordEntryName() const;
  // The key index follows FEntries: rebuilt on first use after the registry was
  // replaced, extended as members are appended.
  void InvalidateIndex();
  void EnsureIndex();
  void AppendEntry(const TArchiveEntry& entry);
  int FirstWithKey(const AnsiString& lowerKey);

  AnsiString FFileName;  // native
  bool FNew = false;
  TArchiveTrailer FTrailer;
  std::vector<TArchiveEntry> FEntries;
  TKeyIndex FKeyIndex;
  std::vector<int> FPasswordEntries;  // members whose name begins with the marker
  bool FIndexValid = false;
  // The open archive for reading members, and the folder the last member went to
  // (below which destination, by which stored folders), kept for the next member.
  TFileHandle FReadFile;
  // The inflater that members are read with, kept from one member to the next.
  std::unique_ptr<struct TInflateState> FInflateState;
  struct TExtractDir {
    AnsiString Given;  // the destination as the caller named it
    AnsiString Base;
    std::vector<AnsiString> Segments;
    TFileHandle Dir;
  };
  TExtractDir FExtractDir;
  int FNewFileMode = -1;  // permission bits of a new file under this process's umask
  // CRCs of the pieces of the open archive file, valid while it is FVersion.
  TCrcMap FCrcMap;
  TFileVersion FVersion;
  AnsiString FFileList;  // the working text of FindFiles/ScanSubDirs
  int FDirCounter = 0;
  AnsiString FLastMessage;
  int FFailures = 0;
};
