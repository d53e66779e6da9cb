// The library of export filters keeps registration order and removes by class.
#include <gtest/gtest.h>

#include "QRExport.h"

namespace {

class TNamedFilter : public TQRExportFilter {
public:
  // Description appends " File" to the name.
  TNamedFilter(AnsiString file, AnsiString name) : TQRExportFilter(std::move(file)), FName(std::move(name)) {}
  AnsiString Description() const override { return FName + " File"; }
  // The first three characters of the name, as "Three" gives "Thr" and "Two" stays "Two".
  AnsiString Extension() const override { return FName.substr(0, 3); }
  AnsiString FilterName() const override { return FName; }
  void TextOut(double, double, TFont*, TColor, TExportAlignment, const AnsiString&) override {}

private:
  AnsiString FName;
};

TQRExportFilterFactory Named(const AnsiString& name) {
  // The name is captured by value, and the file name comes from whoever calls Create.
  return [name](const AnsiString& file) { return std::make_unique<TNamedFilter>(file, name); };
}

TEST(ExportFilterLibraryTest, KeepsRegistrationOrderAndRemovesByClass) {
  TQRExportFilterLibrary library;
  library.AddFilter("TOneFilter", Named("One"));
  library.AddFilter("TTwoFilter", Named("Two"));
  library.AddFilter("TThreeFilter", Named("Three"));
  // Class names match regardless of case. The uppercase entry replaces "TOneFilter" in its first
  // place, so there are still three entries and the first reads "Uno File".
  library.AddFilter("TONEFILTER", Named("Uno"));  // same class again: keeps its place

  ASSERT_EQ(library.Filters().size(), 3u);
  EXPECT_EQ(library.Filters()[0].Description, "Uno File");
  EXPECT_EQ(library.Filters()[1].Extension, "Two");
  EXPECT_EQ(library.Filters()[2].FilterName, "Three");

  // Removing succeeds once. A second removal of the same class returns false.
  EXPECT_TRUE(library.RemoveFilter("TTwoFilter"));
  EXPECT_FALSE(library.RemoveFilter("TTwoFilter"));
  ASSERT_EQ(library.Filters().size(), 2u);
  EXPECT_EQ(library.Filters()[1].ClassName, "TThreeFilter");
  EXPECT_FALSE(library.Contains("TTwoFilter"));

  const TQRExportFilterEntry* entry = library.FindByDescription("Three File");
  ASSERT_NE(entry, nullptr);
  // The created filter carries the file name given to Create. It is Active only between Start and
  // Finish.
  auto filter = entry->Create("/tmp/x.thr");
  EXPECT_EQ(filter->FileName(), "/tmp/x.thr");
  EXPECT_FALSE(filter->Active());
  filter->Start(2100, 2970, nullptr);
  EXPECT_TRUE(filter->Active());
  filter->Finish();
  EXPECT_FALSE(filter->Active());
  // The removed class can no longer be found by its description.
  EXPECT_EQ(library.FindByDescription("Two File"), nullptr);
}

}  // namespace
