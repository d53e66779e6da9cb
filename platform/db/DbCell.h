// The values a dataset holds, apart from the connection that reads them, so
// that the dataset and field layer needs no SQLite header.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "SysUtils.h"

// One value as SQLite stores it. Bytes holds code-page text for Text and
// raw bytes for Blob.
struct TCell {
  enum TKind : uint8_t { Null, Integer, Float, Text, Blob };
  TKind Kind = Null;
  int64_t Int = 0;
  double Real = 0;
  std::string Bytes;
  static TCell OfInt(int64_t v) { TCell c; c.Kind = Integer; c.Int = v; return c; }
  static TCell OfFloat(double v) { TCell c; c.Kind = Float; c.Real = v; return c; }
  static TCell OfText(AnsiString v) { TCell c; c.Kind = Text; c.Bytes = std::move(v); return c; }
  static TCell OfBlob(std::string v) { TCell c; c.Kind = Blob; c.Bytes = std::move(v); return c; }
};
using TRecord = std::vector<TCell>;
