// Arbitrary form-file text read into real components: reading may only fail with
// the reader's own error, and what was read must write back and read again to the
// same text, so a form file never loses what it loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "Streaming.h"

namespace {

void RegisterOnce() {
  static const bool done = [] {
    RegisterClasses({&TForm::StaticClass(), &TComboBox::StaticClass(), &TOpenDialog::StaticClass(),
                     &TSaveDialog::StaticClass(), &TComponent::StaticClass()});
    return true;
  }();
  (void)done;
}

// Reads text as new components of a fresh owner and answers their text, or
// nothing when the reader rejects it.
bool ReadWrite(const AnsiString& text, AnsiString& written) {
  TComponent owner(nullptr);
  try {
    std::vector<TComponent*> read = ReadComponentsFromText(text, &owner);
    written = ComponentsToText(read);
    return true;
  } catch (const EReadError&) {
    return false;
  } catch (const EConvertError&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegisterOnce();
  const AnsiString text(reinterpret_cast<const char*>(data), size);
  AnsiString first;
  if (!ReadWrite(text, first)) return 0;
  AnsiString second;
  if (!ReadWrite(first, second) || second != first) std::abort();
  return 0;
}
