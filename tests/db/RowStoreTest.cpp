// The packed rows of a bidirectional dataset give back exactly what was put in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "DB.h"

namespace {

// Compares two cells by kind first. Floats are compared byte for byte, so NaN equals itself and
// -0.0 differs from 0.0. Text and blob cells compare their bytes, and any other kind, such as
// null, matches on kind alone.
bool SameCell(const TCell& a, const TCell& b) {
  if (a.Kind != b.Kind) return false;
  switch (a.Kind) {
    case TCell::Integer: return a.Int == b.Int;
    case TCell::Float: return std::memcmp(&a.Real, &b.Real, sizeof a.Real) == 0;
    case TCell::Text: case TCell::Blob: return a.Bytes == b.Bytes;
    default: return true;
  }
}

void ExpectRow(const TRowStore& store, int64_t index, const TRecord& want, const char* what) {
  // A record that held longer rows before, as the dataset's current row does.
  TRecord got(want.size() + 3, TCell::OfText(std::string(100, 'x')));
  store.Read(index, got);
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(SameCell(got[i], want[i])) << what << ", cell " << i;
}

TEST(RowStoreTest, CellsOfEveryKindAndSizeComeBackUnchanged) {
  // The length 5 is given explicitly, because the string holds a zero byte that would otherwise
  // end it.
  std::string binary("\0\1\xff\x80z", 5);
  struct Case { const char* what; TRecord row; };
  // The values sit at edges: integers near 16 and the int64 limits, signed zero and NaN, and text
  // lengths 30, 31 and 32. Texts shaped like dates, including the impossible 2024-02-31, must come
  // back byte for byte, as must blobs whose bytes look like a date. The large blob is 5 << 20,
  // that is 5,242,880 bytes.
  const Case cases[] = {
      {"empty row", {}},
      {"null", {TCell()}},
      {"small integers", {TCell::OfInt(0), TCell::OfInt(-1), TCell::OfInt(15), TCell::OfInt(16), TCell::OfInt(-16)}},
      {"large integers",
       {TCell::OfInt(std::numeric_limits<int64_t>::min()), TCell::OfInt(std::numeric_limits<int64_t>::max()),
        TCell::OfInt(int64_t(1) << 40), TCell::OfInt(-(int64_t(1) << 40))}},
      {"floats", {TCell::OfFloat(-0.0), TCell::OfFloat(0.25), TCell::OfFloat(1e308), TCell::OfFloat(std::nan(""))}},
      {"texts around the inline length",
       {TCell::OfText(""), TCell::OfText(std::string(30, 'a')), TCell::OfText(std::string(31, 'b')),
        TCell::OfText(std::string(32, 'c')), TCell::OfText(std::string(300, 'd'))}},
      {"blobs", {TCell::OfBlob(binary), TCell::OfBlob(""), TCell::OfBlob("2024-02-29")}},
      {"date texts",
       {TCell::OfText("2024-02-29"), TCell::OfText("0000-01-01"), TCell::OfText("9999-12-31"),
        TCell::OfText("2024-02-31"), TCell::OfText("2000-01-01 00:00:00"), TCell::OfText("9999-12-31 23:59:59")}},
      {"texts almost in a date form",
       {TCell::OfText("2024-13-01"), TCell::OfText("2024-00-10"), TCell::OfText("2024-01-32"),
        TCell::OfText("2024-01-00"), TCell::OfText("2024-1-01"), TCell::OfText("2024/01/01"),
        TCell::OfText("20x4-01-01"), TCell::OfText("2024-01-01T10:00:00"), TCell::OfText("2024-01-01 24:00:00"),
        TCell::OfText("2024-01-01 10:60:00"), TCell::OfText("2024-01-01 10:00:60"),
        TCell::OfText("2024-01-01 10:00:00.5"), TCell::OfText("2024-01-01 10-00-00"), TCell::OfText(" 2024-01-01")}},
      {"a row larger than a block", {TCell::OfInt(7), TCell::OfBlob(std::string(5 << 20, 'q')), TCell()}},
      {"mixed", {TCell::OfInt(42), TCell(), TCell::OfText("Customer"), TCell::OfFloat(3.5), TCell::OfBlob(binary)}},
  };
  TRowStore store;
  for (int round = 0; round < 2; ++round) {  // the second round fills the blocks' ends
    for (const Case& c : cases) store.Append(c.row);
  }
  // There are eleven cases appended twice, so rows i and i + 11 hold the same case; row 13 is the
  // small-integers row.
  const int64_t n = int64_t(std::size(cases));
  ASSERT_EQ(store.Count(), 2 * n);
  for (int64_t i = 0; i < store.Count(); ++i) ExpectRow(store, i, cases[i % n].row, cases[i % n].what);
}

TEST(RowStoreTest, InsertReplaceAndEraseKeepTheOtherRows) {
  TRowStore store;
  for (int i = 0; i < 100000; ++i) store.Append({TCell::OfInt(i), TCell::OfText("row " + std::to_string(i))});
  // After the insert, the appended row 1 sits at index 2, which is the row Erase then removes. The
  // count returns to 100000, and index i of 2 or more again holds appended row i.
  store.Insert(1, {TCell::OfText("inserted")});
  store.Replace(0, {TCell::OfFloat(1.5), TCell()});
  store.Erase(2);  // row 1 of the appended ones
  ASSERT_EQ(store.Count(), 100000);
  ExpectRow(store, 0, {TCell::OfFloat(1.5), TCell()}, "replaced");
  ExpectRow(store, 1, {TCell::OfText("inserted")}, "inserted");
  ExpectRow(store, 2, {TCell::OfInt(2), TCell::OfText("row 2")}, "after the erased row");
  ExpectRow(store, 99999, {TCell::OfInt(99999), TCell::OfText("row 99999")}, "last");
  // Shrinking below a whole number of index chunks and growing again.
  while (store.Count() > 65530) store.Erase(store.Count() - 1);
  for (int i = 0; i < 10; ++i) store.Append({TCell::OfInt(-i)});
  ExpectRow(store, 65529, {TCell::OfInt(65529), TCell::OfText("row 65529")}, "kept before the end");
  ExpectRow(store, 65539, {TCell::OfInt(-9)}, "appended after erasing");
  // After Clear the store is empty and can be filled again from index 0.
  store.Clear();
  EXPECT_EQ(store.Count(), 0);
  store.Append({TCell::OfInt(5)});
  ExpectRow(store, 0, {TCell::OfInt(5)}, "after Clear");
}

}  // namespace
