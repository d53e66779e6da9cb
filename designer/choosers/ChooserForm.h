// The choosers' common part: a modal list of entries, each a display line
// (the text to insert, padding, ":" and a note) and the text it inserts.
#pragma once

#include <vector>

#include "Forms.h"
#include "StdCtrls.h"

// What an entry line inserts: the part before its first ":", trimmed.
AnsiString EntryInsertText(const AnsiString& line);
// What a chooser returns for an insert text: as it is when it begins with
// "." (a member goes right after its object), otherwise after one blank.
AnsiString ChosenText(const AnsiString& insertText);

// A chooser: entries in a fixed-pitch list, the first selected on
// activation; a double click or Enter takes the selected one, Escape leaves.
class TChooserForm : public TForm {
  DECLARE_CLASS(TChooserForm, TForm)
public:
  explicit TChooserForm(TComponent* owner);

  TListBox* ListBox1() const { return FList; }
  // An entry whose insert text is the line's part before its first ":".
  void AddEntry(const AnsiString& line);
  // An entry that inserts a text of its own (a field name may hold a ":").
  void AddEntry(const AnsiString& line, const AnsiString& insertText);
  void ClearEntries();
  int EntryCount() const { return int(FInsertTexts.size()); }

  // Takes the selected entry and closes; nothing happens when none is selected.
  void TakeEntry();
  // Closes with a text that is no entry (a marker for the caller).
  void CloseWith(const AnsiString& text);
  // Places the form at left and top and shows it modally: the chosen text,
  // empty when closed without a choice.
  AnsiString Choose(int left, int top);

protected:
  // Called on every activation before the first entry is selected.
  virtual void RebuildEntries() {}

private:
  TListBox* FList = nullptr;
  std::vector<AnsiString> FInsertTexts;
  AnsiString FResult;
};
