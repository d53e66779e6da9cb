// The member key table: linear probing over a power-of-two table kept at most
// half full, so a lookup touches few slots and compares one key in the usual case.
#include "ArchiveKeyIndex.h"

#include <string_view>

void TKeyIndex::Clear() {
  FSlots.clear();
  FCount = 0;
}

uint32_t TKeyIndex::HashOf(const AnsiString& key) {
  uint64_t h = std::hash<std::string_view>{}(std::string_view(key));
  return uint32_t(h ^ (h >> 32));
}

void TKeyIndex::Grow() {
  std::vector<TSlot> old = std::move(FSlots);
  FSlots.assign(old.empty() ? 64 : old.size() * 2, TSlot{});
  size_t mask = FSlots.size() - 1;
  for (const auto& s : old) {
    if (s.Index < 0) continue;
    size_t i = s.Hash & mask;
    while (FSlots[i].Index >= 0) i = (i + 1) & mask;
    FSlots[i] = s;
  }
}

void TKeyIndex::Add(const AnsiString& key, int index, const TKeyOf& keyOf) {
  if ((FCount + 1) * 2 > FSlots.size()) Grow();
  uint32_t hash = HashOf(key);
  size_t mask = FSlots.size() - 1;
  size_t i = hash & mask;
  for (; FSlots[i].Index >= 0; i = (i + 1) & mask)
    if (FSlots[i].Hash == hash && keyOf(FSlots[i].Index) == key) return;
  FSlots[i] = {hash, int32_t(index)};
  ++FCount;
}

int TKeyIndex::Find(const AnsiString& key, const TKeyOf& keyOf) const {
  if (FSlots.empty()) return -1;
  uint32_t hash = HashOf(key);
  size_t mask = FSlots.size() - 1;
  for (size_t i = hash & mask; FSlots[i].Index >= 0; i = (i + 1) & mask)
    if (FSlots[i].Hash == hash && keyOf(FSlots[i].Index) == key) return FSlots[i].Index;
  return -1;
}
