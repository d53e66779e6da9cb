// Fonts, pens, brushes and pictures: the graphics objects controls publish and
// form files store.
#include "Graphics.h"

#include <cmath>

#include "CodePage.h"

namespace {

// One pairing of a numeric value with its identifier, so the lookups below can translate in both
// directions over a single table.
struct TIdentEntry {
  int32_t Value;
  const char* Name;
};

// The order here is the order ColorIdents returns, and on a duplicate value the first entry wins
// in ValueToIdent.
const TIdentEntry ColorTable[] = {
  {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
  {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
  {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
  {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
  {clActiveBorder, "clActiveBorder"}, {clActiveCaption, "clActiveCaption"},
  {clAppWorkSpace, "clAppWorkSpace"}, {clBackground, "clBackground"},
  {clBtnFace, "clBtnFace"}, {clBtnHighlight, "clBtnHighlight"}, {clBtnShadow, "clBtnShadow"},
  {clBtnText, "clBtnText"}, {clCaptionText, "clCaptionText"}, {clGrayText, "clGrayText"},
  {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
  {clInactiveBorder, "clInactiveBorder"}, {clInactiveCaption, "clInactiveCaption"},
  {clInactiveCaptionText, "clInactiveCaptionText"}, {clInfoBk, "clInfoBk"},
  {clInfoText, "clInfoText"}, {clMenu, "clMenu"}, {clMenuText, "clMenuText"},
  {clNone, "clNone"}, {clScrollBar, "clScrollBar"}, {cl3DDkShadow, "cl3DDkShadow"},
  {cl3DLight, "cl3DLight"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
  {clWindowText, "clWindowText"},
};

// The cursor identifiers, looked up the same way as the colours; StringToCursor narrows what it
// reads to 16 bits.
const TIdentEntry CursorTable[] = {
  {crDefault, "crDefault"}, {crNone, "crNone"}, {crArrow, "crArrow"}, {crCross, "crCross"},
  {crIBeam, "crIBeam"}, {crSize, "crSize"}, {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"},
  {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"}, {crUpArrow, "crUpArrow"},
  {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"}, {crNoDrop, "crNoDrop"},
  {crHSplit, "crHSplit"}, {crVSplit, "crVSplit"}, {crMultiDrag, "crMultiDrag"},
  {crSQLWait, "crSQLWait"}, {crNo, "crNo"}, {crAppStart, "crAppStart"}, {crHelp, "crHelp"},
};

// The default scheme's RGB values of the system colours, by index.
const int32_t SystemColorRGB[] = {
  0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
  0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
  0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
  0xE1FFFF,
};

// Linear scan that stops at the first entry with an equal value; on a miss it returns false and
// leaves ident untouched.
template <size_t N> bool ValueToIdent(const TIdentEntry (&table)[N], int32_t value, AnsiString& ident) {
  for (const TIdentEntry& e : table)
    if (e.Value == value) {
      ident = e.Name;
      return true;
    }
  return false;
}

// Matching uses SameText, so "CLRED" and "clRed" give the same value; value is written only on a
// hit.
template <size_t N> bool IdentToValue(const TIdentEntry (&table)[N], const AnsiString& ident, int32_t& value) {
  for (const TIdentEntry& e : table)
    if (SameText(ident, e.Name)) {
      value = e.Value;
      return true;
    }
  return false;
}

// Copies the names in table order.
template <size_t N> std::vector<AnsiString> NamesOf(const TIdentEntry (&table)[N]) {
  std::vector<AnsiString> names;
  for (const TIdentEntry& e : table) names.push_back(e.Name);
  return names;
}


// Reads 1 to 4 bytes least significant first; for example bytes 10 27 at `at` with bytes = 2 give
// 0x2710 = 10000. The caller must ensure at + bytes is within d.
uint32_t LittleEndian(const std::string& d, size_t at, size_t bytes) {
  uint32_t v = 0;
  for (size_t i = 0; i < bytes; ++i) v |= uint32_t(uint8_t(d[at + i])) << (8 * i);
  return v;
}

// Most significant byte first: bytes 00 00 01 00 give 256. The caller must ensure four bytes are
// available from at.
uint32_t BigEndian32(const std::string& d, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | uint8_t(d[at + i]);
  return v;
}

uint32_t BigEndian16(const std::string& d, size_t at) { return uint32_t(uint8_t(d[at])) << 8 | uint8_t(d[at + 1]); }

// A JPEG's size stands in its frame header, after any number of segments.
bool JpegSize(const std::string& d, int32_t& w, int32_t& h) {
  // Starts after the two bytes that ImageSize already matched as the start of the image. The loop
  // needs four bytes (marker plus segment length) and an 0xFF lead byte; anything else ends the
  // search with false.
  size_t at = 2;
  while (at + 4 <= d.size() && uint8_t(d[at]) == 0xFF) {
    const uint8_t marker = uint8_t(d[at + 1]);
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    // A marker counts as a frame header when it lies in 0xC0..0xCF and is not one of the three
    // excluded codes. Any other segment is skipped.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // The width occupies bytes at+7 and at+8, so nine bytes from `at` must exist. After the
      // marker and length comes one byte of precision, hence height at +5 and width at +7.
      if (at + 9 > d.size()) return false;
      h = int32_t(BigEndian16(d, at + 5));
      w = int32_t(BigEndian16(d, at + 7));
      return true;
    }
    // The segment length counts its own two bytes but not the marker. With at = 2 and a length of
    // 16, the next marker is read at 20.
    at += 2 + BigEndian16(d, at + 2);
  }
  return false;
}

// Width and height from the header of the common image formats.
bool ImageSize(const std::string& d, int32_t& w, int32_t& h) {
  // The checks run in this order and the first matching signature decides. Each one first makes
  // sure the header is long enough for the fixed offsets it reads.
  if (d.size() >= 4 && d.compare(0, 3, "\xFF\xD8\xFF") == 0) return JpegSize(d, w, h);
  if (d.size() >= 26 && d.compare(0, 2, "BM") == 0) {
    w = int32_t(LittleEndian(d, 18, 4));
    // The stored height may be negative, so its absolute value is taken to keep the reported
    // height positive.
    h = std::abs(int32_t(LittleEndian(d, 22, 4)));
    return true;
  }
  if (d.size() >= 24 && d.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    w = int32_t(BigEndian32(d, 16));
    h = int32_t(BigEndian32(d, 20));
    return true;
  }
  if (d.size() >= 10 && d.compare(0, 3, "GIF") == 0) {
    w = int32_t(LittleEndian(d, 6, 2));
    h = int32_t(LittleEndian(d, 8, 2));
    return true;
  }
  if (d.size() >= 8 && LittleEndian(d, 0, 4) == 0x00010000u) {  // icon directory, first entry
    // A zero byte in the first directory entry means 256, so 0x00 gives 256 and 0x30 gives 48.
    w = uint8_t(d[6]) ? uint8_t(d[6]) : 256;
    h = uint8_t(d[7]) ? uint8_t(d[7]) : 256;
    return true;
  }
  // Unrecognised or too-short data gives false, and TGraphic::Width and Height then report 0.
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------

template <> const TTypeInfo* TypeInfoOf<TColor>() {
  // Built once on first call and shared afterwards; a colour takes the full signed 32-bit range.
  static const TTypeInfo* t = MakeIntegerType("TColor", otSLong, INT32_MIN, INT32_MAX);
  return t;
}
template <> const TTypeInfo* TypeInfoOf<TCursor>() {
  // A cursor is streamed as a signed 16-bit value, matching the narrowing in StringToCursor.
  static const TTypeInfo* t = MakeIntegerType("TCursor", otSWord, -32768, 32767);
  return t;
}

bool ColorToIdent(int32_t color, AnsiString& ident) { return ValueToIdent(ColorTable, color, ident); }
bool IdentToColor(const AnsiString& ident, int32_t& color) { return IdentToValue(ColorTable, ident, color); }

AnsiString ColorToString(TColor color) {
  AnsiString ident;
  if (ColorToIdent(color, ident)) return ident;
  // Values without a name are written as "$" and eight hex digits, for example 0x00FF8000 gives
  // "$00FF8000". A negative value prints in its unsigned 32-bit form.
  return "$" + IntToHex(uint32_t(color), 8);
}

TColor StringToColor(const AnsiString& text) {
  int32_t value = 0;
  // Only the identifier lookup uses the trimmed text. Otherwise the original text goes to
  // StrToInt, and whatever StrToInt throws reaches the caller.
  if (!IdentToColor(Trim(text), value)) value = StrToInt(text);
  return TColor(value);
}

const std::vector<AnsiString>& ColorIdents() {
  // Filled once on the first call; later calls return the same vector.
  static const std::vector<AnsiString> names = NamesOf(ColorTable);
  return names;
}

int32_t ColorToRGB(TColor color) {
  uint32_t c = uint32_t(color);
  // A value with the high bit set whose low byte indexes the table maps to that table entry, for
  // example 0x80000005 gives SystemColorRGB[5]. Any other value, including a high-bit value whose
  // index lies past the table's end, comes back unchanged.
  if ((c & 0x80000000u) && (c & 0xFFu) < std::size(SystemColorRGB)) return SystemColorRGB[c & 0xFFu];
  return color;
}

bool CursorToIdent(int32_t cursor, AnsiString& ident) { return ValueToIdent(CursorTable, cursor, ident); }
bool IdentToCursor(const AnsiString& ident, int32_t& cursor) { return IdentToValue(CursorTable, ident, cursor); }

AnsiString CursorToString(TCursor cursor) {
  AnsiString ident;
  return CursorToIdent(cursor, ident) ? ident : IntToStr(cursor);
}

TCursor StringToCursor(const AnsiString& text) {
  int32_t value = 0;
  if (!IdentToCursor(Trim(text), value)) value = StrToInt(text);
  // Only the low 16 bits are kept, so 70000 becomes 4464.
  return TCursor(int16_t(value));
}

const std::vector<AnsiString>& CursorIdents() {
  static const std::vector<AnsiString> names = NamesOf(CursorTable);
  return names;
}

// ---------------------------------------------------------------------------

DEFINE_ENUM_TYPE(TFontStyle, "fsBold,fsItalic,fsUnderline,fsStrikeOut")
DEFINE_SET_TYPE(TFontStyles, TFontStyle)
DEFINE_ENUM_TYPE(TFontPitch, "fpDefault,fpVariable,fpFixed")
DEFINE_ENUM_TYPE(TPenStyle, "psSolid,psDash,psDot,psDashDot,psDashDotDot,psClear,psInsideFrame")
DEFINE_ENUM_TYPE(TPenMode,
                 "pmBlack,pmWhite,pmNop,pmNot,pmCopy,pmNotCopy,pmMergePenNot,pmMaskPenNot,"
                 "pmMergeNotPen,pmMaskNotPen,pmMerge,pmNotMerge,pmMask,pmNotMask,pmXor,pmNotXor")
DEFINE_ENUM_TYPE(TBrushStyle, "bsSolid,bsClear,bsHorizontal,bsVertical,bsFDiagonal,bsBDiagonal,bsCross,bsDiagCross")

BEGIN_CLASS(TGraphicsObject) {}

BEGIN_CLASS(TFont) {
  // Charset is published as an unsigned byte, 0 to 255.
  static const TTypeInfo* charset = MakeIntegerType("TFontCharset", otUByte, 0, 255);
  b.Property("Charset", &TFont::Charset, &TFont::SetCharset, charset).Default(DEFAULT_CHARSET);
  b.Property("Color", &TFont::Color, &TFont::SetColor).Default(clWindowText);
  b.Property("Height", &TFont::Height, &TFont::SetHeight);
  b.Property("Name", &TFont::Name, &TFont::SetName);
  b.Property("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
  // Size is derived from Height and is not stored, so form files carry only Height.
  b.Property("Size", &TFont::Size, &TFont::SetSize).NotStored();
  b.Property("Style", &TFont::Style, &TFont::SetStyle).Default(TFontStyles{});
}

namespace {
// Works in double so a * b cannot overflow int32; lround rounds halves away from zero.
int32_t MulDivRound(int32_t a, int32_t b, int32_t c) { return int32_t(std::lround(double(a) * b / c)); }
}  // namespace

void TFont::SetName(const AnsiString& name) {
  // Each setter returns early on an equal value, so Changed fires only for a real change.
  if (name == FName) return;
  FName = name;
  Changed();
}
// A negative Height yields a positive point size. At 96 pixels per inch, Height -16 gives
// -lround(-16*72/96) = 12, and SetSize(12) sets Height back to -16.
int32_t TFont::Size() const { return -MulDivRound(FHeight, 72, ScreenPixelsPerInch); }
void TFont::SetSize(int32_t size) { SetHeight(-MulDivRound(size, ScreenPixelsPerInch, 72)); }
void TFont::SetHeight(int32_t height) {
  if (height == FHeight) return;
  FHeight = height;
  Changed();
}
void TFont::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}
void TFont::SetStyle(TFontStyles style) {
  if (style == FStyle) return;
  FStyle = style;
  Changed();
}
void TFont::SetCharset(TFontCharset charset) {
  if (charset == FCharset) return;
  FCharset = charset;
  Changed();
}
void TFont::SetPitch(TFontPitch pitch) {
  if (pitch == FPitch) return;
  FPitch = pitch;
  Changed();
}

// Compares all six stored fields; Size needs no comparison because it follows from Height.
bool TFont::operator==(const TFont& o) const {
  return FName == o.FName && FHeight == o.FHeight && FColor == o.FColor && FStyle == o.FStyle &&
         FCharset == o.FCharset && FPitch == o.FPitch;
}

void TFont::Assign(const TPersistent& source) {
  const auto* f = dynamic_cast<const TFont*>(&source);
  if (!f) return TGraphicsObject::Assign(source);
  // An equal font returns without firing Changed. Otherwise all six fields are copied and Changed
  // fires once, not once per field.
  if (*f == *this) return;
  FName = f->FName;
  FHeight = f->FHeight;
  FColor = f->FColor;
  FStyle = f->FStyle;
  FCharset = f->FCharset;
  FPitch = f->FPitch;
  Changed();
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TPen) {
  b.Property("Color", &TPen::Color, &TPen::SetColor).Default(clBlack);
  b.Property("Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
  b.Property("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
  b.Property("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

void TPen::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}
void TPen::SetMode(TPenMode mode) {
  if (mode == FMode) return;
  FMode = mode;
  Changed();
}
void TPen::SetStyle(TPenStyle style) {
  if (style == FStyle) return;
  FStyle = style;
  Changed();
}
void TPen::SetWidth(int32_t width) {
  if (width == FWidth) return;
  FWidth = width;
  Changed();
}
void TPen::Assign(const TPersistent& source) {
  const auto* p = dynamic_cast<const TPen*>(&source);
  if (!p) return TGraphicsObject::Assign(source);
  FColor = p->FColor;
  FMode = p->FMode;
  FStyle = p->FStyle;
  FWidth = p->FWidth;
  // Unlike TFont::Assign, Changed fires here even when the source equals this pen.
  Changed();
}

BEGIN_CLASS(TBrush) {
  b.Property("Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite);
  b.Property("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}

void TBrush::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}
void TBrush::SetStyle(TBrushStyle style) {
  if (style == FStyle) return;
  FStyle = style;
  Changed();
}
void TBrush::Assign(const TPersistent& source) {
  const auto* p = dynamic_cast<const TBrush*>(&source);
  if (!p) return TGraphicsObject::Assign(source);
  FColor = p->FColor;
  FStyle = p->FStyle;
  Changed();
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TGraphic) {}
BEGIN_CLASS(TBitmap) {}
BEGIN_CLASS(TIcon) {}

void TGraphic::SetData(std::string data) {
  if (data == FData) return;
  // The data is taken by value and moved in; equal bytes leave the graphic unchanged and fire
  // nothing.
  FData = std::move(data);
  Changed();
}
void TGraphic::LoadFromFile(const AnsiString& fileName) { SetData(ReadWholeFile(fileName)); }
void TGraphic::SaveToFile(const AnsiString& fileName) const { WriteWholeFile(fileName, FData); }

int32_t TGraphic::Width() const {
  int32_t w = 0, h = 0;
  // The header is parsed again on every call.
  return ImageSize(FData, w, h) ? w : 0;
}
int32_t TGraphic::Height() const {
  int32_t w = 0, h = 0;
  return ImageSize(FData, w, h) ? h : 0;
}

void TGraphic::Assign(const TPersistent& source) {
  const auto* g = dynamic_cast<const TGraphic*>(&source);
  if (!g) return TGraphicsObject::Assign(source);
  // Only the bytes are copied; this graphic keeps its own class.
  SetData(g->FData);
}

void TGraphic::DefineProperties(TFiler& filer) {
  // The last argument is !Empty(), so an empty graphic writes no Data property.
  filer.DefineBinaryProperty(
      "Data", [this](const std::string& bytes) { SetData(bytes); }, [this] { return FData; }, !Empty());
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TPicture) {}

TPicture::~TPicture() = default;

void TPicture::Take(std::unique_ptr<TGraphic> graphic) {
  FGraphic = std::move(graphic);
  // The contained graphic's OnChange is wired to the picture, so an edit to the graphic also fires
  // the picture's Changed. This replaces any handler already set on that graphic.
  if (FGraphic) FGraphic->OnChange.Handler = [this](TObject*) { Changed(); };
  // Fires even when the graphic is cleared to null.
  Changed();
}

namespace {
std::unique_ptr<TGraphic> NewGraphicOfClass(const AnsiString& className) {
  if (SameText(className, "TBitmap")) return std::make_unique<TBitmap>();
  if (SameText(className, "TIcon")) return std::make_unique<TIcon>();
  // Matching is case-insensitive, and any unknown class name falls back to a plain TGraphic that
  // keeps the bytes.
  return std::make_unique<TGraphic>();
}
}  // namespace

void TPicture::SetGraphic(const TGraphic* graphic) {
  if (!graphic) return Take(nullptr);
  // The picture owns a new copy of the matching class and never takes the argument itself.
  auto copy = NewGraphicOfClass(graphic->ClassName());
  copy->SetData(graphic->Data());
  Take(std::move(copy));
}

template <class G> G* TPicture::ForceGraphic() {
  // A graphic of another class is replaced by an empty G and its data is dropped. For example,
  // calling Bitmap() on a picture holding a TIcon leaves an empty TBitmap.
  if (auto* g = dynamic_cast<G*>(FGraphic.get())) return g;
  Take(std::make_unique<G>());
  return static_cast<G*>(FGraphic.get());
}
TBitmap* TPicture::Bitmap() { return ForceGraphic<TBitmap>(); }
TIcon* TPicture::Icon() { return ForceGraphic<TIcon>(); }

void TPicture::LoadFromFile(const AnsiString& fileName) {
  AnsiString ext = LowerCase(ExtractFileExt(fileName));
  // The extension is lowercased, so ".BMP" gives a TBitmap. Other extensions such as ".png" give a
  // TGraphic.
  auto g = NewGraphicOfClass(ext == ".bmp" ? "TBitmap" : ext == ".ico" ? "TIcon" : "TGraphic");
  g->LoadFromFile(fileName);
  // Take runs only after the load succeeds, so if reading the file throws, the current graphic is
  // kept.
  Take(std::move(g));
}

void TPicture::SaveToFile(const AnsiString& fileName) const {
  // An empty picture writes an empty file.
  WriteWholeFile(fileName, FGraphic ? FGraphic->Data() : std::string());
}

void TPicture::Assign(const TPersistent& source) {
  // A picture source copies its graphic, or clears this one when that graphic is null. A bare
  // graphic is copied the same way.
  if (const auto* p = dynamic_cast<const TPicture*>(&source)) return SetGraphic(p->Graphic());
  if (const auto* g = dynamic_cast<const TGraphic*>(&source)) return SetGraphic(g);
  TGraphicsObject::Assign(source);
}

std::string TPicture::SaveToBytes() const {
  if (Empty()) return std::string();
  const AnsiString& name = FGraphic->ClassName();
  // The layout is one length byte, the class name, then the graphic's bytes. "TIcon" with data D
  // gives byte 5, "TIcon", D.
  return std::string(1, char(name.size())) + name + FGraphic->Data();
}

void TPicture::LoadFromBytes(const std::string& bytes) {
  // Empty bytes clear the picture, matching what SaveToBytes writes for an empty one.
  if (bytes.empty()) return Take(nullptr);
  size_t len = uint8_t(bytes[0]);
  // The length byte must not point past the end. With "\x05TIcon" followed by data, the class is
  // bytes 1 to 5 and the data starts at index 6.
  if (len + 1 > bytes.size()) throw EReadError("Invalid picture data");
  auto g = NewGraphicOfClass(bytes.substr(1, len));
  g->SetData(bytes.substr(len + 1));
  Take(std::move(g));
}

void TPicture::DefineProperties(TFiler& filer) {
  // Stores the class-tagged bytes from SaveToBytes rather than the raw data, so reading back
  // restores the graphic's class.
  filer.DefineBinaryProperty(
      "Data", [this](const std::string& bytes) { LoadFromBytes(bytes); }, [this] { return SaveToBytes(); },
      !Empty());
}
