// The file-system controls of the image viewer: a folder list, a file list
// with a mask and a filter box that sets the mask. No drive box on Linux.
#pragma once

#include "StdCtrls.h"

class TFileListBox;

// True when the name matches one of the masks ("*.bmp;*.ico"), without case.
bool MatchesFileMask(const AnsiString& name, const AnsiString& masks);

// The current folder's ancestors (indented) and sub-folders; choosing one
// makes it the current folder.
class TDirectoryListBox : public TListBox {
  DECLARE_CLASS(TDirectoryListBox, TListBox)
public:
  explicit TDirectoryListBox(TComponent* owner);
  const AnsiString& Directory() const { return FDirectory; }
  void SetDirectory(const AnsiString& directory);
  TFileListBox* FileList() const { return FFileList; }
  void SetFileList(TFileListBox* list) { FFileList = list; }
  void Click() override;
  void WndProc(TMessage& message) override;
  TEvent<TObject*> OnChange;

private:
  AnsiString FDirectory;
  std::vector<AnsiString> FPaths;  // the folder of each item
  TFileListBox* FFileList = nullptr;
};

class TFileListBox : public TListBox {
  DECLARE_CLASS(TFileListBox, TListBox)
public:
  explicit TFileListBox(TComponent* owner);
  const AnsiString& Directory() const { return FDirectory; }
  void SetDirectory(const AnsiString& directory);
  const AnsiString& Mask() const { return FMask; }
  void SetMask(const AnsiString& mask);
  // The chosen file with its folder; empty when none is chosen.
  AnsiString FileName() const;
  // Reads the folder again.
  void Update();
  void Click() override;
  TEvent<TObject*> OnChange;

private:
  AnsiString FDirectory;
  AnsiString FMask = "*.*";
};

// A drop-down list of a "text|mask|text|mask" filter; choosing an entry sets
// the linked file list's mask.
class TFilterComboBox : public TComboBox {
  DECLARE_CLASS(TFilterComboBox, TComboBox)
public:
  explicit TFilterComboBox(TComponent* owner);
  const AnsiString& Filter() const { return FFilter; }
  void SetFilter(const AnsiString& filter);
  AnsiString Mask() const;
  TFileListBox* FileList() const { return FFileList; }
  void SetFileList(TFileListBox* list);

private:
  AnsiString FFilter;
  std::vector<AnsiString> FMasks;
  TFileListBox* FFileList = nullptr;
};
