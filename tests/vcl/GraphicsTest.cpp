// Graphics objects: fonts, pens, brushes and pictures with their stored forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "Graphics.h"
#include "TestDirs.h"

namespace {

TEST(GraphicsTest, ColorTextRoundTrips) {
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {
      {clBlack, "clBlack"},          {clWhite, "clWhite"},        {clRed, "clRed"},
      {clBtnFace, "clBtnFace"},      {clWindowText, "clWindowText"}, {clInfoBk, "clInfoBk"},
      {clNone, "clNone"},            {0x00123456, "$00123456"},   {int32_t(0x80000040u), "$80000040"},
  };
  for (const Case& c : cases) {
    // Named colours convert to and from their identifiers; other values, including system colours
    // with the high bit set, use "$" and eight hex digits.
    EXPECT_EQ(ColorToString(TColor(c.value)), c.text) << c.text;
    EXPECT_EQ(int32_t(StringToColor(c.text)), c.value) << c.text;
  }
}

TEST(GraphicsTest, StringToColorAcceptsIdentInAnyCaseAndNumbers) {
  EXPECT_EQ(StringToColor("CLRED"), clRed);
  // Decimal 255 and hex $FF both equal clRed, so clRed is 0x000000FF.
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_EQ(StringToColor("$FF"), clRed);
  // -2147483640 is 0x80000008 as 32 bits, which is the value of clWindowText.
  EXPECT_EQ(int32_t(StringToColor("-2147483640")), int32_t(clWindowText));
  // A near miss of an identifier and the empty string are both rejected.
  EXPECT_THROW(StringToColor("clRedd"), EConvertError);
  EXPECT_THROW(StringToColor(""), EConvertError);
}

TEST(GraphicsTest, IdentifierListsAreCompleteAndUnique) {
  EXPECT_EQ(ColorIdents().size(), 42u);
  EXPECT_EQ(CursorIdents().size(), 21u);
  // Pairs are compared with SameText, so no two identifiers may differ only in case.
  for (const auto* list : {&ColorIdents(), &CursorIdents()})
    for (size_t i = 0; i < list->size(); ++i)
      for (size_t j = i + 1; j < list->size(); ++j) EXPECT_FALSE(SameText((*list)[i], (*list)[j])) << (*list)[i];
  // Every system colour is its index with the high bit set.
  for (const AnsiString& ident : ColorIdents()) {
    int32_t v = 0;
    ASSERT_TRUE(IdentToColor(ident, v)) << ident;
    // System colours are negative as int32; once the high bit is masked off, their index must be
    // 24 or less.
    if (v < 0) {
      EXPECT_LE(uint32_t(v) & 0x7FFFFFFFu, 24u) << ident;
    }
  }
}

TEST(GraphicsTest, CursorTextRoundTrips) {
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {{crDefault, "crDefault"}, {crNone, "crNone"}, {crHourGlass, "crHourGlass"},
               {crHelp, "crHelp"},       {-21, "-21"},         {5, "5"}};
  for (const Case& c : cases) {
    // A cursor value without an identifier, such as -21 or 5, is written as a plain decimal
    // number.
    EXPECT_EQ(CursorToString(TCursor(c.value)), c.text) << c.text;
    EXPECT_EQ(int32_t(StringToCursor(c.text)), c.value) << c.text;
  }
  EXPECT_EQ(StringToCursor("crhourglass"), crHourGlass);
  // Identifiers are matched without case, but an unknown one throws.
  EXPECT_THROW(StringToCursor("crWait"), EConvertError);
}

TEST(GraphicsTest, ColorAndCursorHaveNamedIntegerTypes) {
  const TPropInfo* color = GetPropInfo(TFont::StaticClass(), "Color");
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->PropType->Kind, tkInteger);
  EXPECT_EQ(color->PropType->Name, "TColor");
  EXPECT_EQ(TypeInfoOf<TCursor>()->Name, "TCursor");
  EXPECT_EQ(TypeInfoOf<TCursor>()->OrdType, otSWord);
}

// The cases fit height = -round(size × 96 / 72) and the reverse: 10 gives -13.33, so -13; height
// -11 gives 8.25, so size 8.
TEST(GraphicsTest, FontSizeAndHeightAreTiedAt96Dpi) {
  struct Case {
    int size, height;
  } cases[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {14, -19}, {72, -96}};
  for (const Case& c : cases) {
    TFont f;
    f.SetSize(c.size);
    EXPECT_EQ(f.Height(), c.height) << c.size;
    TFont g;
    g.SetHeight(c.height);
    EXPECT_EQ(g.Size(), c.size) << c.size;
  }
  // A fresh font starts as Arial 8 in clWindowText with DEFAULT_CHARSET.
  TFont f;
  EXPECT_EQ(f.Name(), "Arial");
  EXPECT_EQ(f.Size(), 8);
  EXPECT_EQ(f.Color(), clWindowText);
  EXPECT_EQ(f.Charset(), DEFAULT_CHARSET);
}

TEST(GraphicsTest, FontChangesNotifyOnceAndAssignCopiesEverything) {
  TFont f;
  int changes = 0;
  f.OnChange.Handler = [&](TObject* sender) {
    EXPECT_EQ(sender, &f);
    ++changes;
  };
  f.SetSize(12);
  f.SetSize(12);  // same value: no notice
  f.SetStyle(TFontStyles{fsBold, fsItalic});
  // Setting the same size twice and then the style gives two notices, not three.
  EXPECT_EQ(changes, 2);

  TFont g;
  g.SetName("Courier New");
  g.SetColor(clRed);
  g.SetPitch(fpFixed);
  g.SetCharset(EASTEUROPE_CHARSET);
  f.Assign(g);
  // Assign changes four properties but sends one notice, and a repeat Assign with equal values
  // sends none.
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(f == g);
  f.Assign(g);
  EXPECT_EQ(changes, 3);
  TPen pen;
  // A font cannot be assigned from a pen.
  EXPECT_THROW(f.Assign(pen), EConvertError);
}

TEST(GraphicsTest, FontStyleIsASetOfFourNamedMembers) {
  const TPropInfo* style = GetPropInfo(TFont::StaticClass(), "Style");
  ASSERT_NE(style, nullptr);
  ASSERT_EQ(style->PropType->Kind, tkSet);
  const TTypeInfo* el = style->PropType->CompType;
  ASSERT_NE(el, nullptr);
  EXPECT_EQ(el->EnumNames, (std::vector<AnsiString>{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}));
  TFont f;
  // Bit i of the mask stands for the style with ordinal i: fsUnderline is 2 and fsStrikeOut is 3,
  // giving 4 | 8 = 12.
  SetOrdProp(&f, style, (1 << fsUnderline) | (1 << fsStrikeOut));
  EXPECT_TRUE(f.Style().Contains(fsUnderline));
  EXPECT_FALSE(f.Style().Contains(fsBold));
}

// A 3x2 BMP header is enough for the size reader.
std::string TinyBmp() {
  std::string d(54, '\0');
  d[0] = 'B';
  d[1] = 'M';
  d[18] = 3;
  d[22] = char(0xFE);  // -2: top-down rows
  d[23] = d[24] = d[25] = char(0xFF);
  return d;
}

TEST(GraphicsTest, PictureKeepsItsGraphicClassThroughBytes) {
  TPicture p;
  int changes = 0;
  p.OnChange.Handler = [&](TObject*) { ++changes; };
  p.Bitmap()->SetData(TinyBmp());
  // GE is used because setting the data may raise more than one notice.
  EXPECT_GE(changes, 1);
  EXPECT_EQ(p.Width(), 3);
  EXPECT_EQ(p.Height(), 2);

  TPicture q;
  // The saved bytes carry the graphic's class, so loading them rebuilds a TBitmap with the same
  // data.
  q.LoadFromBytes(p.SaveToBytes());
  ASSERT_NE(q.Graphic(), nullptr);
  EXPECT_EQ(q.Graphic()->ClassName(), "TBitmap");
  EXPECT_EQ(q.Graphic()->Data(), TinyBmp());

  // Asking for another kind of graphic replaces the bitmap with an empty icon.
  q.Icon();  // another kind replaces the bitmap
  EXPECT_EQ(q.Graphic()->ClassName(), "TIcon");
  EXPECT_TRUE(q.Empty());
  q.Assign(p);
  EXPECT_EQ(q.Graphic()->ClassName(), "TBitmap");
  // Assign gives q its own graphic object instead of sharing p's.
  EXPECT_NE(q.Graphic(), p.Graphic());
  // LoadFromBytes rejects these bytes with EReadError.
  EXPECT_THROW(q.LoadFromBytes(std::string("\x09TBit")), EReadError);
}

// A JPEG's size is read from its frame header wherever the segments before
// it end; a header cut short or a length past the end gives no size.
TEST(GraphicsTest, JpegSizeComesFromTheFrameHeader) {
  const std::string start("\xFF\xD8", 2);
  const std::string jfif("\xFF\xE0\x00\x06JFIF", 8);
  const std::string huffman("\xFF\xC4\x00\x03\x00", 5);
  const std::string frame("\xFF\xC0\x00\x11\x08\x00\x20\x00\x40\x03", 10);    // 64 x 32
  const std::string progressive("\xFF\xC2\x00\x11\x08\x01\x00\x00\x02", 9);  // 2 x 256
  struct {
    const char* Name;
    std::string Data;
    int32_t Width, Height;
  } cases[] = {
      {"segments before the frame", start + jfif + frame, 64, 32},
      {"fill bytes before a marker", start + jfif + "\xFF\xFF" + frame, 64, 32},
      {"a huffman table is no frame", start + huffman + progressive, 2, 256},
      {"cut inside the frame header", start + jfif + frame.substr(0, 7), 0, 0},
      {"a length past the end", start + std::string("\xFF\xE1\x7F\xFF", 4) + frame, 0, 0},
  };
  for (const auto& c : cases) {
    // Each case reads into a fresh graphic; a failed read leaves a size of 0 by 0.
    TGraphic g;
    g.SetData(c.Data);
    EXPECT_EQ(g.Width(), c.Width) << c.Name;
    EXPECT_EQ(g.Height(), c.Height) << c.Name;
  }
}

TEST(GraphicsTest, PictureFileClassFollowsExtension) {
  const vorda::test::TTempDir temp{"vcl_pic"};
  const std::filesystem::path& dir = temp.Path();
  AnsiString file = (dir / "a.BMP").string();
  TBitmap bmp;
  bmp.SetData(TinyBmp());
  bmp.SaveToFile(file);
  TPicture p;
  // The class is chosen from the extension without regard to case, so ".BMP" still gives a
  // TBitmap.
  p.LoadFromFile(file);
  EXPECT_EQ(p.Graphic()->ClassName(), "TBitmap");
  EXPECT_EQ(p.Graphic()->Data(), TinyBmp());
  // A missing file throws EFOpenError.
  EXPECT_THROW(p.LoadFromFile((dir / "missing.png").string()), EFOpenError);
}

}  // namespace
