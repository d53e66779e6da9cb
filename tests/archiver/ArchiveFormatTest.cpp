// Archive bytes: record and trailer layout, CRCs, pack percentages and round
// trips at every compression level.
#include "ArchiveFixture.h"

#include <cstring>
#include <random>

namespace {

// Builds n bytes of numbered text lines and cuts them to exactly n. The text repeats a lot, so,
// unlike RandomBytes, deflate shrinks it; the round-trip test relies on that.
std::string TextBytes(size_t n) {
  std::string s;
  for (int i = 0; s.size() < n; ++i) s += "line " + std::to_string(i) + " of some text\n";
  s.resize(n);
  return s;
}

// Pins the record layout. The name is a length byte (10 for "orders.dbf") followed by its
// characters, and the path length sits at 256. Integers are little-endian, so FileSize 0x01020304
// puts 0x04 at 512 and 0x01 at 515, and Offset -2 gives 0xFE at 520 up to 0xFF at 523.
TEST(ArchiveFormat, RecordAndTrailerLayout) {
  TArchiveEntry e;
  e.Name = "orders.dbf";
  e.Path = "\\db\\";
  e.FileSize = 0x01020304;
  e.StoredSize = 7;
  e.Offset = -2;
  e.CRC = 0xCBF43926;
  e.Stored = true;
  e.Level = 3;
  e.Date = 36526.5;
  auto b = EncodeEntry(e);
  EXPECT_EQ(b[0], 10);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[1]), 10), "orders.dbf");
  EXPECT_EQ(b[11], 0);
  EXPECT_EQ(b[256], 4);
  EXPECT_EQ(b[512], 0x04);
  EXPECT_EQ(b[515], 0x01);
  EXPECT_EQ(b[520], 0xFE);
  EXPECT_EQ(b[523], 0xFF);
  EXPECT_EQ(b[524], 0x26);
  EXPECT_EQ(b[528], 1);
  EXPECT_EQ(b[529], 3);
  // Date is copied out as a raw 8-byte double at offset 536, so the comparison is exact.
  double d;
  std::memcpy(&d, &b[536], 8);
  EXPECT_EQ(d, 36526.5);
  TArchiveEntry back = DecodeEntry(b.data());
  // Key() joins the path and the name.
  EXPECT_EQ(back.Key(), "\\db\\orders.dbf");
  EXPECT_EQ(back.Offset, -2);
  EXPECT_EQ(back.CRC, e.CRC);

  // A 300-character name comes back with 255 characters, the most a single length byte can count.
  TArchiveEntry longName;
  longName.Name = std::string(300, 'n');
  EXPECT_EQ(DecodeEntry(EncodeEntry(longName).data()).Name.size(), 255u);

  // Trailer layout: Count at 4, a constant 1 at 8, RegistryLength at 12, RegistryOffset at 16, the
  // Compressed flag at 20, and zeros from 21 up to 36.
  TArchiveTrailer t;
  t.CRC = 1;
  t.Count = 2;
  t.RegistryLength = 3;
  t.RegistryOffset = 4;
  t.Compressed = 1;
  auto tb = EncodeTrailer(t);
  EXPECT_EQ(tb[4], 2);
  EXPECT_EQ(tb[8], 1) << "the constant 1";
  EXPECT_EQ(tb[12], 3);
  EXPECT_EQ(tb[16], 4);
  EXPECT_EQ(tb[20], 1);
  for (size_t i = 21; i < 36; ++i) EXPECT_EQ(tb[i], 0);
}

// Crc gives the well-known CRC-32 check value for "123456789" and 0 for empty input. It can also
// be fed in pieces: 5000 bytes and then 95000 bytes give the same value as all 100000 at once.
TEST(ArchiveFormat, CrcIsTheZlibCrc) {
  EXPECT_EQ(Crc("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc(""), 0u);
  std::string big = RandomBytes(100000, 1);
  EXPECT_EQ(UpdateCRC32(UpdateCRC32(0, big.data(), 5000), big.data() + 5000, 95000), Crc(big));
}

// Equal arguments at the int32 maximum must still give 100, although multiplying such values by
// 100 in 32-bit arithmetic would overflow.
TEST(ArchiveFormat, PackPercentage) {
  EXPECT_EQ(PackPercentage(0, 0), 100) << "empty members show 100%";
  EXPECT_EQ(PackPercentage(45, 100), 45);
  EXPECT_EQ(PackPercentage(2147483647, 2147483647), 100) << "no overflow near the 32-bit limit";
}

// Runs each compression level on three files: repetitive text, random bytes and an empty file.
// Only text.txt is expected to be compressed, and only at levels above fcNone. The random bytes
// and the empty file are expected to be stored at every level.
TEST_F(ArchiveTest, MembersRoundTripAtEveryLevel) {
  WriteAll(Dir / "src/text.txt", TextBytes(300000));
  WriteAll(Dir / "src/random.bin", RandomBytes(70000, 2));
  WriteAll(Dir / "src/empty", "");
  struct Case {
    TFileCompressionLevel level;
    int zlibLevel;
  } cases[] = {{fcNone, 0}, {fcFastest, 1}, {fcDefault, Z_DEFAULT_COMPRESSION}, {fcMaximum, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.level));
    // Each level writes its own archive file, so one case cannot reuse another's bytes.
    std::string arc = Path("l" + std::to_string(int(c.level)) + ".mox");
    TZLBArchive a;
    Prepare(a);
    a.CompressionLevel = c.level;
    a.CreateArchive(arc);
    a.AddFiles({Path("src/text.txt"), Path("src/random.bin"), Path("src/empty")});
    ASSERT_EQ(a.FileCount(), 3);
    std::string bytes = ReadAll(arc);
    for (int i = 0; i < 3; ++i) {
      TArchiveEntry e = a.GetFileEntry(i);
      std::string original = ReadAll(Dir / "src" / e.Name);
      // The recorded path is the key form of the source folder, as KeyPathOf gives it.
      EXPECT_EQ(e.Path, TZLBArchive::KeyPathOf(Path("src/")));
      EXPECT_EQ(e.FileSize, int32_t(original.size()));
      EXPECT_EQ(e.CRC, Crc(original));
      bool compressible = e.Name == "text.txt" && c.level != fcNone;
      EXPECT_EQ(e.Stored, !compressible) << e.Name;
      // Level records the compression level for compressed members and 0 for stored ones.
      EXPECT_EQ(e.Level, compressible ? uint8_t(c.level) : 0);
      if (compressible) {
        EXPECT_EQ(bytes.substr(size_t(e.Offset), size_t(e.StoredSize)), Deflate(original, c.zlibLevel))
            << "the member is exactly zlib's stream at that level";
      } else {
        EXPECT_EQ(e.StoredSize, e.FileSize);
      }
      StringSink sink;
      // With CheckCRC on, extracting to a sink must reproduce the original bytes exactly.
      a.CheckCRC = true;
      EXPECT_TRUE(a.ExtractToStream(i, sink));
      EXPECT_EQ(sink.Data, original);
    }
    // The registry is zlib's one stream of all records, however it was fed.
    std::string records;
    for (int i = 0; i < 3; ++i) {
      auto b = EncodeEntry(a.GetFileEntry(i));
      records.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    const TArchiveTrailer& t = a.Trailer();
    // The trailer locates the registry, which must be byte-identical to deflating the records as
    // they are re-encoded from GetFileEntry.
    EXPECT_EQ(bytes.substr(size_t(t.RegistryOffset), size_t(t.RegistryLength)), Deflate(records, c.zlibLevel));
    EXPECT_TRUE(Errors.empty());
  }
}

// A zero-length file counts as an archive with no members. CheckPassword then gives false.
TEST_F(ArchiveTest, EmptyFileOpensAsArchiveWithoutMembers) {
  WriteAll(Dir / "zero.mox", "");
  TZLBArchive a;
  Prepare(a);
  EXPECT_TRUE(a.OpenArchive(Path("zero.mox")));
  EXPECT_EQ(a.FileCount(), 0);
  EXPECT_FALSE(a.CheckPassword());
}

// Each misuse raises EArchiveError and logs one message, in call order. CreateArchive also turns
// "fresh" into "fresh.ZLB" and marks the archive as new.
TEST_F(ArchiveTest, StateErrorsGoThroughTheErrorPath) {
  TZLBArchive a;
  Prepare(a);
  EXPECT_THROW(a.FileCount(), EArchiveError);
  EXPECT_THROW(a.OpenArchive(Path("missing.mox")), EArchiveError);
  a.CreateArchive(Path("fresh"));
  EXPECT_EQ(a.ArchiveFileName(), Path("fresh.ZLB"));
  EXPECT_TRUE(a.IsNew());
  EXPECT_THROW(a.GetFileEntry(0), EArchiveError);
  EXPECT_THROW(a.ExtractFile(Path("out"), "nothing"), EArchiveError);
  EXPECT_EQ(Errors, (std::vector<std::string>{"No archive is currently open", "Archive file not found",
                                              "Index out of bounds", "File not found in archive"}));
}

// Every damaged archive is refused with its message and nothing is written.
TEST_F(ArchiveTest, CorruptArchivesAreRejected) {
  // A valid baseline: the password member plus one stored member. Each case below damages one
  // aspect of it.
  const std::string good = BuildArchive({PasswordMember(), StoredMember("\\d\\", "a.txt", "hello")});
  // XOR with 0x40 changes exactly one bit of the byte.
  auto flip = [](std::string s, size_t i) {
    s[i] = char(s[i] ^ 0x40);
    return s;
  };
  struct Case {
    std::string name, bytes, message;
  };
  std::vector<Case> cases;
  // Flips every seventh byte before the trailer. The trailer CRC no longer matches, so each flip
  // must be reported as corruption.
  for (size_t i = 0; i + ArchiveTrailerSize < good.size(); i += 7)
    cases.push_back({"flip " + std::to_string(i), flip(good, i), "The archive file appears to be corrupted"});
  // Every proper prefix of the archive must also be refused.
  for (size_t n = 1; n < good.size(); ++n)
    cases.push_back({"truncate " + std::to_string(n), good.substr(0, n), "The archive file appears to be corrupted"});
  const std::string list = "Unable to read archive file list";
  // WithTrailer recomputes the CRC, so these cases pass the checksum and only the checks on the
  // fields themselves can refuse them.
  cases.push_back({"negative count", WithTrailer(good, [](TArchiveTrailer& t) { t.Count = -1; }), list});
  cases.push_back({"huge count", WithTrailer(good, [](TArchiveTrailer& t) { t.Count = 0x7FFFFFFF; }), list});
  cases.push_back({"more records", WithTrailer(good, [](TArchiveTrailer& t) { t.Count = 3; }), list});
  cases.push_back({"fewer records", WithTrailer(good, [](TArchiveTrailer& t) { t.Count = 1; }), list});
  cases.push_back({"offset beyond", WithTrailer(good, [](TArchiveTrailer& t) { t.RegistryOffset = 100000; }), list});
  cases.push_back({"negative offset", WithTrailer(good, [](TArchiveTrailer& t) { t.RegistryOffset = -5; }), list});
  cases.push_back({"raw flag on zlib", WithTrailer(good, [](TArchiveTrailer& t) { t.Compressed = 0; }), list});
  // An archive whose registry is raw and holds two records; claiming 3 asks for more record bytes
  // than exist.
  const std::string raw = BuildArchive({PasswordMember(), StoredMember("", "a", "x")}, false);
  cases.push_back({"raw count too big", WithTrailer(raw, [](TArchiveTrailer& t) { t.Count = 3; }), list});
  cases.push_back({"garbage registry", BuildArchive({PasswordMember()}, true, "not a zlib stream"), list});
  // Member ranges must lie apart inside the data area.
  const std::string corrupted = "The archive file appears to be corrupted";
  // A 1 MiB offset lies far past the data area. KeepOffset stops BuildArchive from overwriting it.
  TRawMember outside = StoredMember("", "outside", "abc");
  outside.Entry.Offset = 1 << 20;
  outside.KeepOffset = true;
  cases.push_back({"range past the data", BuildArchive({PasswordMember(), outside}), corrupted});
  TRawMember intoRegistry = StoredMember("", "long", "abc");
  // Ten bytes read from the member's 3-byte slot run into the registry that follows the data.
  intoRegistry.Entry.StoredSize = intoRegistry.Entry.FileSize = 10;
  cases.push_back({"range into the registry", BuildArchive({PasswordMember(), intoRegistry}), corrupted});
  TRawMember negative = StoredMember("", "negative", "abc");
  negative.Entry.StoredSize = -3;
  cases.push_back({"negative size", BuildArchive({PasswordMember(), negative}), corrupted});
  TRawMember negativeOffset = StoredMember("", "before", "abc");
  negativeOffset.Entry.Offset = -1;
  negativeOffset.KeepOffset = true;
  cases.push_back({"negative offset", BuildArchive({PasswordMember(), negativeOffset}), corrupted});
  {
    // Ten members sharing one stream would expand it ten times.
    const std::string text(200000, 'z');
    std::vector<TRawMember> shared{PasswordMember()};
    TRawMember first = StoredMember("", "m0", text);
    first.Entry.Stored = false;
    first.Bytes = Deflate(text);
    first.Entry.StoredSize = int32_t(first.Bytes.size());
    // Offset 3 is just past the password member's 3 bytes. All ten members point there, but only
    // the first member puts bytes into the data area.
    first.Entry.Offset = 3;
    first.KeepOffset = true;
    for (int i = 0; i < 10; ++i) {
      TRawMember m = first;
      m.Entry.Name = "m" + std::to_string(i);
      if (i > 0) m.Bytes.clear();
      shared.push_back(m);
    }
    cases.push_back({"overlapping ranges", BuildArchive(shared), corrupted});
    TRawMember partly = StoredMember("", "partly", "abcdef");
    // Offset 1 with 6 bytes overlaps the password member's bytes at 0 to 2.
    partly.Entry.Offset = 1;
    partly.KeepOffset = true;
    cases.push_back({"ranges overlapping partly", BuildArchive({PasswordMember(), partly}), corrupted});
  }

  // Every case must throw, log exactly its own message, leave no archive name open and leave the
  // file on disk unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(Dir / "bad.mox", c.bytes);
    TZLBArchive a;
    Prepare(a);
    Errors.clear();
    EXPECT_THROW(a.OpenArchive(Path("bad.mox")), EArchiveError);
    EXPECT_EQ(Errors, std::vector<std::string>{c.message});
    EXPECT_TRUE(a.ArchiveFileName().empty());
    EXPECT_EQ(ReadAll(Dir / "bad.mox"), c.bytes);
  }
}

// Five damaged members. The first is a stream cut at 100 bytes. The second expands past its
// FileSize of 4000, and the third stops short of 6000. The last two carry a wrong CRC, one stored
// and one compressed. The number in each message is the member index; the password member is 0.
TEST_F(ArchiveTest, DamagedMembersFailWhenReadAndLeaveNoFile) {
  const std::string data = TextBytes(5000);
  TRawMember shortStream = StoredMember("", "short", data);
  shortStream.Entry.Stored = false;
  shortStream.Bytes = Deflate(data).substr(0, 100);
  shortStream.Entry.StoredSize = 100;
  TRawMember longer = StoredMember("", "longer", data);
  longer.Entry.Stored = false;
  longer.Bytes = Deflate(data);
  longer.Entry.StoredSize = int32_t(longer.Bytes.size());
  longer.Entry.FileSize = 4000;
  TRawMember fewer = longer;
  fewer.Entry.Name = "fewer";
  fewer.Entry.FileSize = 6000;
  TRawMember badCrc = StoredMember("", "badcrc", "abc");
  badCrc.Entry.CRC ^= 1;
  TRawMember badCompressedCrc = longer;
  badCompressedCrc.Entry.Name = "badzcrc";
  badCompressedCrc.Entry.FileSize = int32_t(data.size());
  badCompressedCrc.Entry.CRC = Crc(data) ^ 0x100;
  const std::string arc = BuildArchive({PasswordMember(), shortStream, longer, fewer, badCrc, badCompressedCrc});
  WriteAll(Dir / "m.mox", arc);

  struct Case {
    std::string name, message;
  } cases[] = {{"short", "File (1) is corrupt"},
               {"longer", "File (2) is corrupt"},
               {"fewer", "File (3) is corrupt"},
               {"badcrc", "File (4) failed CRC check"},
               {"badzcrc", "File (5) failed CRC check"}};
  // Extraction to a file always checks the CRC; CheckCRC only matters for streams.
  for (bool checkCrc : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name + (checkCrc ? " checking" : " not checking"));
      // An existing file at the target shows that a failed extraction does not replace it.
      WriteAll(Dir / "out" / c.name, "the file that was there");
      TZLBArchive a;
      Prepare(a);
      a.CheckCRC = checkCrc;
      a.OpenArchive(Path("m.mox"));
      Errors.clear();
      EXPECT_THROW(a.ExtractFile(Path("out"), c.name), EArchiveError);
      EXPECT_EQ(Errors, std::vector<std::string>{c.message});
      EXPECT_EQ(ReadAll(Dir / "out" / c.name), "the file that was there") << "the old file stays";
      // Only that old file may remain, with no partial or temporary output beside it.
      EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "out"), fs::directory_iterator()), 1)
          << "no partial file stays";
      fs::remove_all(Dir / "out");
    }
  }
  // A stream reader that does not ask for the check gets the bytes as stored.
  TZLBArchive a;
  Prepare(a);
  a.OpenArchive(Path("m.mox"));
  StringSink sink;
  // Index 4 is "badcrc". Its stored bytes come back even though the CRC recorded for them is
  // wrong.
  EXPECT_TRUE(a.ExtractToStream(4, sink));
  EXPECT_EQ(sink.Data, "abc");
}

// A registry that claims more records than bounded memory can hold is refused
// before it is expanded: two million zero records fit in a 1 MB stream.
TEST_F(ArchiveTest, RegistryMemoryStaysBounded) {
  // Two million zero records stay under 2 MiB once compressed, so the registry's claimed size, not
  // the file's size, is what must be bounded.
  const std::string stream = ZeroRecordsStream(2000000);
  ASSERT_LT(stream.size(), 2u << 20);
  std::string bytes = BuildArchive({}, true, stream);
  // Count is set to match the records, so the refusal cannot come from a count mismatch.
  bytes = WithTrailer(bytes, [](TArchiveTrailer& t) { t.Count = 2000000; });
  WriteAll(Dir / "many.mox", bytes);
  // Runs in a child process whose data segment may grow by at most 128 MiB. Status 3 means the
  // child raised EArchiveError rather than crashing or running out of memory.
  int status = ExitStatusWithMemoryLimit(128u << 20, [&](TZLBArchive& a) { a.OpenArchive(Path("many.mox")); });
  ASSERT_EQ(status, 3) << "refused within 128 MiB, not ended by running out of memory";
  // Repeats the open in this process to check the logged message.
  TZLBArchive a;
  Prepare(a);
  EXPECT_THROW(a.OpenArchive(Path("many.mox")), EArchiveError);
  EXPECT_EQ(Errors, std::vector<std::string>{"Unable to read archive file list"});

  // A registry of real size opens within the same bound.
  std::vector<TRawMember> members{PasswordMember()};
  // 100000 empty members plus the password member give the 100001 expected below.
  for (int i = 0; i < 100000; ++i) members.push_back(StoredMember("\\some\\folder\\", "f" + std::to_string(i), ""));
  WriteAll(Dir / "large.mox", BuildArchive(members));
  status = ExitStatusWithMemoryLimit(128u << 20, [&](TZLBArchive& b) {
    b.OpenArchive(Path("large.mox"));
    // Exit status 4 separates a wrong member count from a successful open, which exits with 0.
    if (b.FileCount() != 100001) _exit(4);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
