// The settings store: keys and typed values in the settings file, its text
// form, and the errors of reading and writing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Settings.h"
#include "TestDirs.h"

namespace {

namespace fs = std::filesystem;

// Points the store at a fresh folder for each test and restores the variable.
class SettingsTest : public ::testing::Test {
protected:
  // Reads the whole settings file into one string so tests can check its exact line layout, not
  // only what TRegistry reads back.
  std::string FileText() const {
    std::ifstream in(FDir / "vorda" / "registry.ini");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Members are built in declaration order, so the temporary folder exists before FSettings points
  // the settings variable at it. In reverse order on destruction, the variable is restored before
  // the folder is removed.
  vorda::test::TTempDir FTemp{"settings-test"};
  vorda::test::TSettingsDir FSettings{FTemp.Path()};
  const fs::path FDir = FTemp.Path();
};

TEST_F(SettingsTest, FileLivesUnderXdgConfigHome) {
  EXPECT_EQ(SettingsFileName(), FDir.string() + "/vorda/registry.ini");
}

// The inner scope ends the writing TRegistry before the file text is checked, and a second
// instance then reads the values back from the file.
TEST_F(SettingsTest, ValuesRoundTripThroughTheFileWithTheirTypes) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("software\\Vorda\\Options", true));
    reg.WriteString("Assist", "Y");
    reg.WriteInteger("Count", 10);
    reg.WriteInteger("Negative", -2);
    reg.WriteString("Tricky", "a \"q\" \\ back\r\nnext=1 [x]");
    reg.WriteString("with = sign", "v");
  }
  // Strings are written quoted and integers as dword with eight lowercase hex digits, so 10
  // becomes 0000000a. Each line ends with a bare newline.
  EXPECT_NE(FileText().find("[software\\Vorda\\Options]\nAssist=\"Y\"\nCount=dword:0000000a\n"), std::string::npos)
      << FileText();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("SOFTWARE\\vorda\\options", false));  // case does not matter
  EXPECT_EQ(reg.ReadString("assist"), "Y");
  EXPECT_EQ(reg.ReadInteger("Count"), 10);
  EXPECT_EQ(reg.ReadInteger("Negative"), -2);
  // The value mixes quotes, a backslash, CR LF, an equals sign and brackets, and each must come
  // back unchanged after the file round trip.
  EXPECT_EQ(reg.ReadString("Tricky"), "a \"q\" \\ back\r\nnext=1 [x]");
  EXPECT_EQ(reg.ReadString("with = sign"), "v");
  EXPECT_EQ(reg.GetDataType("Assist"), rdString);
  EXPECT_EQ(reg.GetDataType("Count"), rdInteger);
  EXPECT_EQ(reg.GetDataType("Missing"), rdUnknown);
  EXPECT_EQ(reg.GetValueNames().size(), 5u);
}

// A value name that would start a comment or a section when written bare must
// be written quoted; a name beginning with '#' used to be lost on the next read.
TEST_F(SettingsTest, NamesThatLookLikeOtherLinesSurviveTheFile) {
  // Each name collides with another line form: comment markers, a section header, blanks a reader
  // could trim, an empty name, quotes and an equals sign.
  const char* const names[] = {"#note", ";note", "[section]", " lead", "trail ", "", "\"quoted\"", "a=b"};
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("software\\Vorda\\Names", true));
    for (const char* name : names) reg.WriteString(name, AnsiString("value of ") + name);
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("software\\Vorda\\Names", false));
  for (const char* name : names) {
    EXPECT_TRUE(reg.ValueExists(name)) << "'" << name << "' in\n" << FileText();
    EXPECT_EQ(reg.ReadString(name), AnsiString("value of ") + name) << name;
  }
  // Counting every name shows that none was merged with another or dropped on reading.
  EXPECT_EQ(reg.GetValueNames().size(), std::size(names));
}

TEST_F(SettingsTest, ReadingAnotherTypeOrAMissingIntegerRaises) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("k", true));
  reg.WriteInteger("N", 1);
  reg.WriteString("S", "x");
  struct Case {
    const char* what;
    std::function<void()> read;
    const char* message;
  } cases[] = {
      {"string of dword", [&] { reg.ReadString("N"); }, "Invalid data type for 'N'"},
      {"dword of string", [&] { reg.ReadInteger("S"); }, "Invalid data type for 'S'"},
      {"missing dword", [&] { reg.ReadInteger("Z"); }, "Failed to get data for 'Z'"},
  };
  // A wrong type and a missing integer both throw ERegistryException, each with its own message.
  // The loop fails the case if no exception is thrown.
  for (const Case& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ERegistryException& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
  }
  EXPECT_EQ(reg.ReadString("Z"), "");  // a missing string reads as empty
}

TEST_F(SettingsTest, KeysOpenCreateListAndDelete) {
  TRegistry reg;
  // Opening without create fails for a missing key and creates nothing, so its parent does not
  // exist afterwards either.
  EXPECT_FALSE(reg.OpenKey("a\\b", false));
  EXPECT_FALSE(reg.KeyExists("a"));
  ASSERT_TRUE(reg.OpenKey("a\\b", true));
  // A leading backslash makes the path absolute rather than relative to the key that is open.
  EXPECT_TRUE(reg.KeyExists("\\a"));  // a parent of an existing key exists
  reg.WriteString("v", "1");
  ASSERT_TRUE(reg.OpenKey("c", true));  // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), "a\\b\\c");
  ASSERT_TRUE(reg.OpenKey("\\a", false));
  // Only direct children are listed, so c under b does not appear.
  EXPECT_EQ(reg.GetKeyNames(), std::vector<AnsiString>{"b"});
  // Deleting b takes its subkey c with it, and a second delete of the same key reports false.
  EXPECT_TRUE(reg.DeleteKey("b"));
  EXPECT_FALSE(reg.KeyExists("\\a\\b\\c"));
  EXPECT_FALSE(reg.DeleteKey("b"));
}

TEST_F(SettingsTest, DeleteValueAndOverwriteKeepOthers) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("k", true));
  reg.WriteString("A", "1");
  reg.WriteString("B", "2");
  // Value names match without regard to case, so writing a replaces A and changes its stored type.
  reg.WriteInteger("a", 3);  // same value, new type
  EXPECT_EQ(reg.GetDataType("A"), rdInteger);
  EXPECT_TRUE(reg.DeleteValue("b"));
  EXPECT_FALSE(reg.DeleteValue("b"));
  EXPECT_FALSE(reg.ValueExists("B"));
  EXPECT_EQ(reg.ReadInteger("A"), 3);
}

TEST_F(SettingsTest, ReadOnlyOrClosedKeyRefusesWrites) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("k", true));
  }
  TRegistry reg;
  // With no key open, a write throws. Writing to a key opened read-only throws as well, while
  // deleting a value there only returns false.
  EXPECT_THROW(reg.WriteString("x", "1"), ERegistryException);
  ASSERT_TRUE(reg.OpenKeyReadOnly("k"));
  EXPECT_THROW(reg.WriteString("x", "1"), ERegistryException);
  EXPECT_FALSE(reg.DeleteValue("x"));
}

TEST_F(SettingsTest, HandWrittenFileIsReadAndUnknownLinesAreSkipped) {
  fs::create_directories(FDir / "vorda");
  // The hand-written file uses CR LF, blanks around the equals sign, a section name with leading,
  // trailing and doubled backslashes, and a line with no equals sign.
  std::ofstream(FDir / "vorda" / "registry.ini") << "; comment\r\n[\\software\\\\X\\]\r\n"
                                                  << "Name = \"v\"\r\ngarbage line\r\nNum=dword:ffffffff\r\n";
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("software\\X", false));
  EXPECT_EQ(reg.ReadString("Name"), "v");
  // The dword ffffffff is read as a signed 32-bit value, giving -1.
  EXPECT_EQ(reg.ReadInteger("Num"), -1);
  // Neither the comment line nor the line without an equals sign is counted as a value.
  EXPECT_EQ(reg.GetValueNames().size(), 2u);
}

}  // namespace
