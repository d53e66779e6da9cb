// The function chooser: the script's operators, functions and members, each
// with the kind of its value and an example, for the program editor and the
// Evaluate window.
#pragma once

#include <array>

#include "ChooserForm.h"

// One entry: the text it inserts, the letter of its value's kind (s string,
// i integer, f float, b boolean, x an object or a kind that follows the
// operands), an example and a remark (either may be empty). Holds tells that
// the example is an expression that reads TRUE by itself (no component,
// file, dialog or variable needed).
struct TFunctionEntry {
  const char* Insert;
  char Kind;
  const char* Example;
  const char* Remark;
  bool Holds;
};

// The entries in list order.
extern const std::array<TFunctionEntry, 127> FunctionEntries;
// The column of the ":" in every line: a blank, then the insert text padded.
inline constexpr size_t FunctionNoteColumn = 21;
// The entry as the list shows it: " ABCopy(             :s. ABcopy(...)".
AnsiString FunctionEntryLine(const TFunctionEntry& entry);

// The function chooser (caption "Functions, orerators and metods"): the
// entries on silver, built once from the table.
class TF_SelFunc : public TChooserForm {
  DECLARE_CLASS(TF_SelFunc, TChooserForm)
public:
  explicit TF_SelFunc(TComponent* owner);
  ~TF_SelFunc() override;
};

// The chooser while it is open; nullptr otherwise.
extern TF_SelFunc* F_SelFunc;

// Opens the function chooser at left, top (screen pixels): the chosen text,
// empty when it was closed without a choice.
AnsiString ChooseFunction(int left, int top);
