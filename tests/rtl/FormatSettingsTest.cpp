// FormatSettings from the environment's locale: neutral locales and locales
// that are not installed keep the defaults, and the settings stay settable.
#include <cstdlib>
#include <optional>

#include "Locale.h"
#include "SysUtilsTestSupport.h"

namespace {

class TEnvGuard {
public:
  TEnvGuard(const char* name, const char* value) : FName(name) {
    // The old value is copied into a std::string before the environment is changed, because the
    // pointer getenv returns may not stay valid after setenv or unsetenv.
    if (const char* old = std::getenv(name)) FSaved = old;
    // A null value removes the variable. The overwrite flag 1 replaces any value already set.
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~TEnvGuard() {
    if (FSaved) setenv(FName, FSaved->c_str(), 1);
    else unsetenv(FName);
  }
  TEnvGuard(const TEnvGuard&) = delete;
  TEnvGuard& operator=(const TEnvGuard&) = delete;

private:
  // Only the pointer is kept, so the name must outlive the guard. The string literals passed here
  // do.
  const char* FName;
  // An empty optional records that the variable was absent, which is not the same as being set to
  // an empty string.
  std::optional<std::string> FSaved;
};

// Compares the shared settings with a default-constructed TFormatSettings field by field, and tags
// each failure with the locale being tried.
void ExpectDefaults(const char* locale) {
  const TFormatSettings& fs = FormatSettings();
  const TFormatSettings defaults;
  EXPECT_EQ(fs.DecimalSeparator, defaults.DecimalSeparator) << locale;
  EXPECT_EQ(fs.ThousandSeparator, defaults.ThousandSeparator) << locale;
  EXPECT_EQ(fs.DateSeparator, defaults.DateSeparator) << locale;
  EXPECT_EQ(fs.ShortDateFormat, defaults.ShortDateFormat) << locale;
  EXPECT_EQ(fs.LongTimeFormat, defaults.LongTimeFormat) << locale;
  EXPECT_EQ(fs.LongMonthNames[0], "January") << locale;
}

TEST(FormatSettingsTest, NeutralAndMissingLocalesKeepTheDefaults) {
  TSettingsGuard guard;
  for (const char* locale : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
    // The guard lives for one iteration, so LC_ALL is restored before the next locale is tried.
    TEnvGuard all("LC_ALL", locale);
    // Junk is put into two fields first, so the check only passes if LoadFormatSettingsFromLocale
    // really reset them to the defaults.
    FormatSettings().DecimalSeparator = '#';
    FormatSettings().ShortDateFormat = "junk";
    LoadFormatSettingsFromLocale();
    ExpectDefaults(locale);
  }
}

TEST(FormatSettingsTest, SettingsAreSettableAndShared) {
  TSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(FormatSettings().DecimalSeparator, ',');
  // FloatToStr without its own settings follows the shared separator, so 0.5 becomes "0,5".
  EXPECT_EQ(FloatToStr(0.5), "0,5");
}

// Conversions given their own settings use those and leave the shared ones alone.
TEST(FormatSettingsTest, ConversionsTakeTheirOwnSettings) {
  TSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  TFormatSettings point;
  point.DecimalSeparator = '.';
  EXPECT_EQ(FloatToStr(1234.5, point), "1234.5");
  EXPECT_EQ(FloatToStr(1.5e20, point), "1.5E20");
  EXPECT_EQ(FloatToStrF(2.25, ffFixed, 15, 1, point), "2.3");
  double value = 0;
  EXPECT_TRUE(TryStrToFloat("2.5", value, point));
  EXPECT_EQ(value, 2.5);
  // Under point settings a comma is not a decimal separator, so TryStrToFloat reports failure
  // instead of throwing.
  EXPECT_FALSE(TryStrToFloat("2,5", value, point));
  // Surrounding spaces are accepted by StrToFloat.
  EXPECT_EQ(StrToFloat(" -0.125 ", point), -0.125);
  EXPECT_THROW(StrToFloat("2,5", point), EConvertError);
  // The shared settings still hold the comma, and conversions without explicit settings still use
  // it.
  EXPECT_EQ(FormatSettings().DecimalSeparator, ',');
  EXPECT_EQ(FloatToStr(0.5), "0,5");
  EXPECT_EQ(StrToFloat("2,5"), 2.5);
}

}  // namespace
