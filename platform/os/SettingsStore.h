// The text of the settings file in memory: sections in file order, each with
// its typed values. Parsing and writing live apart from the file access so
// that the text format can be checked on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "Settings.h"

struct TStoredValue {
  AnsiString Name;
  TRegDataType Type = rdString;
  AnsiString Text;    // strings
  int32_t Number = 0; // dwords
};

struct TSection {
  AnsiString Path;
  std::vector<TStoredValue> Values;
  TStoredValue* Find(const AnsiString& name);
};

// The whole store in memory: sections in file order.
struct TStore {
  std::vector<TSection> Sections;
  TSection* Find(const AnsiString& path);
};

// Folds "\\a\\\\b\\" to "a\\b": keys never carry empty segments.
AnsiString NormaliseKeyPath(const AnsiString& path);
// The store a file text holds; lines that are not understood are dropped.
TStore ParseStoreText(const AnsiString& text);
// The file text of a store; ParseStoreText gives the same store back.
AnsiString StoreText(const TStore& store);
