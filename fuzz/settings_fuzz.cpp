// Arbitrary settings-file text: parsing must not fail, and what the store writes
// back must read as the same store, so a rewrite never loses or changes a value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "SettingsStore.h"

namespace {

bool SameStore(const TStore& a, const TStore& b) {
  if (a.Sections.size() != b.Sections.size()) return false;
  for (size_t i = 0; i < a.Sections.size(); ++i) {
    const TSection& x = a.Sections[i];
    const TSection& y = b.Sections[i];
    if (x.Path != y.Path || x.Values.size() != y.Values.size()) return false;
    for (size_t j = 0; j < x.Values.size(); ++j) {
      const TStoredValue& v = x.Values[j];
      const TStoredValue& w = y.Values[j];
      if (v.Name != w.Name || v.Type != w.Type) return false;
      if (v.Type == rdInteger ? v.Number != w.Number : v.Text != w.Text) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const AnsiString text(reinterpret_cast<const char*>(data), size);
  const TStore first = ParseStoreText(text);
  const TStore again = ParseStoreText(StoreText(first));
  if (!SameStore(first, again)) std::abort();
  return 0;
}
