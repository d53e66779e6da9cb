// System utilities of the report program on a real folder and settings file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Dialogs.h"
#include "SystemUtilities.h"
#include "TestDirs.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory that is also the settings home, removed afterwards.
class SystemUtilitiesTest : public ::testing::Test {
protected:
  // Each test gets a fresh recorder. Dialogs points into it until TearDown resets Scope.
  void SetUp() override {
    auto handler = std::make_unique<TRecordingDialogHandler>();
    Dialogs = handler.get();
    Scope = std::make_unique<TDialogHandlerScope>(std::move(handler));
  }
  void TearDown() override { Scope.reset(); }
  vorda::test::TTempDir Temp{"rozne-test"};
  // Members are initialised in declaration order, so Settings and Dir are built after Temp already
  // has its path.
  vorda::test::TSettingsDir Settings{Temp.Path()};
  std::string Dir = Temp.Path().string();
  TRecordingDialogHandler* Dialogs = nullptr;
  std::unique_ptr<TDialogHandlerScope> Scope;
};

TEST_F(SystemUtilitiesTest, RunProcessWaitsForTheProgram) {
  std::string out = Dir + "/out";
  // The file is read right after the call returns, so this passes only if the shell has already
  // finished writing it. No dialog is expected on success.
  EXPECT_TRUE(RunProcess("/bin/sh -c \"echo done > " + out + "\"", true, false));
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "done");
  EXPECT_TRUE(Dialogs->Records.empty());
}

TEST_F(SystemUtilitiesTest, RunProcessReportsAMissingProgram) {
  // A command that cannot start returns false and shows exactly one error message, with \r between
  // its parts and the error code at the end.
  EXPECT_FALSE(RunProcess("NOSUCHPROGRAM.exe b x.arc", true, false));
  ASSERT_EQ(Dialogs->Records.size(), 1u);
  const auto& shown = Dialogs->Records[0];
  EXPECT_EQ(shown.Kind, TRecordingDialogHandler::dkMessageDlg);
  EXPECT_EQ(shown.Text, "Error, create process:\rNOSUCHPROGRAM.exe b x.arc\rError code:2");
  EXPECT_EQ(shown.Type, mtError);
  EXPECT_EQ(shown.Buttons, TMsgDlgButtons{mbOK});
}

TEST_F(SystemUtilitiesTest, RegistryStringsAreTyped) {
  const AnsiString key = "software\\Vorda\\Options";
  AnsiString text = "unchanged";
  // Reading an absent value returns false, leaves the output untouched and must not create the
  // key.
  EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, key, "Assist", text));
  EXPECT_EQ(text, "unchanged");
  EXPECT_FALSE(TRegistry().KeyExists(key)) << "reading must not create the key";

  ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, key, "Assist", "Y"));
  // The second write replaces the first, so the read gives "N". Another absent name still leaves
  // text unchanged.
  ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, key, "Assist", "N"));
  EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, key, "Assist", text));
  EXPECT_EQ(text, "N");
  text = "unchanged";
  EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, key, "AutoSave", text));
  EXPECT_EQ(text, "unchanged");

  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(key, false));
  // A value stored as an integer is refused both ways: the string read fails, and the string write
  // fails without overwriting 10.
  registry.WriteInteger("Count", 10);
  EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, key, "Count", text));
  EXPECT_EQ(text, "unchanged");
  EXPECT_FALSE(WriteRegistryString(HKEY_CURRENT_USER, key, "Count", "11"));
  EXPECT_EQ(registry.ReadInteger("Count"), 10);
  // Writing under a root key built from a raw value is expected to fail.
  EXPECT_FALSE(WriteRegistryString(THKey(0x80000002u), key, "Assist", "Y"));
}

TEST_F(SystemUtilitiesTest, ClearDirectoryKeepsTheTopAndRemovesReadOnlyEntries) {
  fs::create_directories(Dir + "/work/sub");
  std::ofstream(Dir + "/work/sub/ro.db") << "x";
  // The read-only file sits in a subdirectory, so clearing has to remove it and its directory
  // while keeping "work" itself.
  fs::permissions(Dir + "/work/sub/ro.db", fs::perms::owner_read);
  EXPECT_TRUE(ClearDirectory(Dir + "/work"));
  EXPECT_TRUE(fs::is_directory(Dir + "/work"));
  EXPECT_TRUE(fs::is_empty(Dir + "/work"));
  EXPECT_FALSE(ClearDirectory(Dir + "/absent"));
}

// Longer text is cut to width ("abcde",3 gives "abc"). Shorter text is padded on the right with
// the fill ("abcde",8 gives "abcde..."). A width of zero or less gives an empty result.
TEST(TextHelpers, FitText) {
  struct Case {
    const char* text;
    char fill;
    int width;
    const char* expected;
  } cases[] = {
      {"abcde", '.', 3, "abc"}, {"abcde", '.', 8, "abcde..."}, {"abcde", ' ', 5, "abcde"},
      {"", '-', 2, "--"},       {"abc", '.', 0, ""},           {"abc", '.', -1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FitText(c.text, c.fill, c.width), c.expected) << c.text << "/" << c.width;
}

// Positions are 1-based and inclusive: 2..4 of "abcde" is "bcd". A last position past the end is
// clipped (4..9 gives "de"). first > last, or a start past the end, gives "". A first position of
// 0 acts as 1, and an all-negative range is empty.
TEST(TextHelpers, CopyRange) {
  struct Case {
    int first, last;
    const char* expected;
  } cases[] = {
      {2, 4, "bcd"}, {1, 1, "a"}, {5, 5, "e"}, {4, 9, "de"}, {3, 2, ""}, {6, 6, ""}, {0, 2, "ab"}, {-3, -1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CopyRange("abcde", c.first, c.last), c.expected) << c.first << ".." << c.last;
}

}  // namespace
