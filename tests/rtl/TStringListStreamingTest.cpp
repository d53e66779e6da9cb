// String lists inside form files: their lines as the "Strings" list property.
#include <gtest/gtest.h>

#include "Streaming.h"
#include "TStringList.h"

namespace {

// A component holding a string list as a sub-object, as queries and memos do.
class TLinesHolder : public TComponent {
  DECLARE_CLASS(TLinesHolder, TComponent)
public:
  using TComponent::TComponent;
  // GetLines hands out the live list from a const method through the mutable field, so the writer
  // streams these very lines; SetLines copies lines in with Assign instead of keeping the pointer.
  TStringList* GetLines() const { return &FLines; }
  void SetLines(TStringList* lines) { FLines.Assign(*lines); }
  mutable TStringList FLines;
};

BEGIN_CLASS(TLinesHolder) { b.Property("Lines", &TLinesHolder::GetLines, &TLinesHolder::SetLines); }

TEST(TStringListStreamingTest, LinesAreWrittenAsStringsListAndReadBack) {
  TLinesHolder holder(nullptr);
  holder.SetName("Q1");
  holder.FLines.SetText("select *\r\nfrom t\r\n\r\nwhere a = 'x'\r\n");
  const AnsiString text = ComponentToText(&holder);
  EXPECT_EQ(text,
            "object Q1: TLinesHolder\n"
            "  Lines.Strings = (\n"
            "    'select *'\n"
            "    'from t'\n"
            "    ''\n"
            "    'where a = ''x''')\n"
            "end\n");

  TLinesHolder back(nullptr);
  // A line already present before the read shows that reading replaces the list rather than
  // appending to it, and the count of 1 below shows the whole read raises a single change event.
  back.FLines.Add("replaced by the read");
  int changes = 0;
  back.FLines.OnChange.Handler = [&](TObject*) { ++changes; };
  ReadComponentFromText(text, &back);
  EXPECT_TRUE(back.FLines.Equals(holder.FLines)) << back.FLines.Text();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ComponentToText(&back), text);
}

TEST(TStringListStreamingTest, EmptyListIsNotWritten) {
  TLinesHolder holder(nullptr);
  holder.SetName("Q1");
  // An empty list writes no Lines.Strings entry at all, so only the object header and end remain.
  EXPECT_EQ(ComponentToText(&holder), "object Q1: TLinesHolder\nend\n");
}

}  // namespace
