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

// Reads text and answers what writing the result gives, or false when the
// reader rejects it. asRoot reads one root component of the class the text
// names (a form file); otherwise the blocks become components of an owner
// (the clipboard's text).
bool ReadWrite(const AnsiString& text, bool asRoot, AnsiString& written) {
  TComponent owner(nullptr);
  try {
    if (asRoot) {
      TComponent* root = CreateComponentFromText(text, &owner);
      written = ComponentToText(root);
    } else {
      written = ComponentsToText(ReadComponentsFromText(text, &owner));
    }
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
  for (const bool asRoot : {true, false}) {
    AnsiString first;
    if (!ReadWrite(text, asRoot, first)) continue;
    AnsiString second;
    if (!ReadWrite(first, asRoot, second) || second != first) std::abort();
  }
  return 0;
}
