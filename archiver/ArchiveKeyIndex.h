// Finding a member by its key in constant time: an open-addressing table of
// member indices, built once after the registry was read and grown as members
// are appended.
#pragma once

#include "SysUtils.h"

#include <cstdint>
#include <functional>
#include <vector>

class TKeyIndex {
public:
  // The lower-cased key of member i.
  using TKeyOf = std::function<AnsiString(int)>;

  void Clear();
  // Registers member index under key (lower-cased) unless an earlier member holds
  // that key already: the first member with a key is the one found.
  void Add(const AnsiString& key, int index, const TKeyOf& keyOf);
  // The first member with key (lower-cased), or -1.
  int Find(const AnsiString& key, const TKeyOf& keyOf) const;

private:
  struct TSlot {
    uint32_t Hash = 0;
    int32_t Index = -1;
  };
  static uint32_t HashOf(const AnsiString& key);
  void Grow();

  std::vector<TSlot> FSlots;
  size_t FCount = 0;
};
