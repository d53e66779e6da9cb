// Writing and reading the saved page file: a small header, then one zlib
// stream holding the paper size, the font and image tables and the pages'
// operations and texts, every number little-endian. Reading checks every
// count and index against what the file holds, so a damaged or foreign file
// is refused with a message instead of being trusted.
#include "QRPFile.h"

#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <cstdio>
#include <cstring>

#include "QtBridge.h"

namespace {

constexpr char Magic[8] = {'V', 'O', 'R', 'D', 'A', 'Q', 'R', 'P'};
// 22 bytes, read before the packed stream; anything shorter is refused as not a page file.
constexpr size_t HeaderSize = 8 + 2 + 2 + 4 + 4 + 4;  // magic, version, flags, raw size, packed size, CRC

// Collects the body and the header as raw bytes: numbers in host byte order, strings as a 32-bit
// length followed by their bytes with no terminator.
class TOut {
public:
  std::string Bytes;
  template <class T> void Num(T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));  // little-endian hosts only, as the build requires
    Bytes.append(b, sizeof(T));
  }
  void Str(std::string_view s) {
    Num<uint32_t>(uint32_t(s.size()));
    Bytes.append(s);
  }
};

struct TDamaged {};

// Reads back what TOut wrote, starting at a given offset, and throws TDamaged instead of reading
// past the end; it refers to the caller's string, which must outlive it.
class TIn {
public:
  TIn(const std::string& bytes, size_t pos) : FBytes(bytes), FPos(pos) {}
  template <class T> T Num() {
    Need(sizeof(T));
    T v;
    std::memcpy(&v, FBytes.data() + FPos, sizeof(T));
    FPos += sizeof(T);
    return v;
  }
  std::string Str() {
    const uint32_t n = Num<uint32_t>();
    Need(n);
    std::string s = FBytes.substr(FPos, n);
    FPos += n;
    return s;
  }
  // A count of items that each take at least itemSize bytes.
  uint32_t Count(size_t itemSize) {
    const uint32_t n = Num<uint32_t>();
    // Rejects a count the remaining bytes cannot hold before any loop or reserve uses it: with 10
    // bytes left and 4-byte items, at most 2 pass. The division form cannot overflow.
    if (itemSize && n > (FBytes.size() - FPos) / itemSize) throw TDamaged{};
    return n;
  }
  bool AtEnd() const { return FPos == FBytes.size(); }

private:
  void Need(size_t n) const {
    if (n > FBytes.size() - FPos) throw TDamaged{};
  }
  const std::string& FBytes;
  size_t FPos;
};

// Images are stored as PNG: data already carrying the PNG signature is kept, other formats are
// decoded and re-encoded, and undecodable data becomes an empty entry, so the image indices still
// line up.
std::string AsPng(const std::string& bytes) {
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return bytes;
  TGraphic g;
  g.SetData(bytes);
  QImage image = GraphicToImage(g);
  if (image.isNull()) return std::string();  // an image no reader knows stays empty
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::string(out.constData(), size_t(out.size()));
}

void WriteOp(TOut& out, const TQROp& op) {
  out.Num(op.X), out.Num(op.Y), out.Num(op.W), out.Num(op.H);
  out.Num(op.Color), out.Num(op.Back), out.Num(op.Data), out.Num(op.Len), out.Num(op.Font);
  out.Num(uint8_t(op.Kind)), out.Num(op.Style);
}
// Bytes per op as ReadOp reads them: four floats, then Color, Back, Data and Len at four bytes
// each, two for Font, and one each for Kind and Style, 36 in all; Count uses this as the minimum
// size of an op.
constexpr size_t OpSize = 4 * 4 + 4 * 4 + 2 + 1 + 1;

TQROp ReadOp(TIn& in) {
  TQROp op;
  op.X = in.Num<float>(), op.Y = in.Num<float>(), op.W = in.Num<float>(), op.H = in.Num<float>();
  op.Color = in.Num<int32_t>(), op.Back = in.Num<int32_t>();
  op.Data = in.Num<uint32_t>(), op.Len = in.Num<uint32_t>(), op.Font = in.Num<uint16_t>();
  op.Kind = TQROpKind(in.Num<uint8_t>());
  op.Style = in.Num<uint8_t>();
  return op;
}

// The order here must match ReadBody field for field: the paper size, the fonts, the images, then
// per page its text buffer and its ops.
std::string Body(const TQRPageModel& pages) {
  TOut out;
  out.Num(pages.PaperWidthMM);
  out.Num(pages.PaperHeightMM);
  out.Num<uint32_t>(uint32_t(pages.FontCount()));
  for (int i = 0; i < pages.FontCount(); ++i) {
    const TFont& f = *pages.Font(i);
    out.Str(f.Name());
    out.Num(f.Height()), out.Num(int32_t(f.Color())), out.Num(f.Style().Bits);
    out.Num(uint8_t(f.Charset())), out.Num(uint8_t(f.Pitch()));
  }
  out.Num<uint32_t>(uint32_t(pages.ImageCount()));
  for (int i = 0; i < pages.ImageCount(); ++i) out.Str(AsPng(pages.Image(i)));
  out.Num<uint32_t>(uint32_t(pages.PageCount()));
  for (int p = 0; p < pages.PageCount(); ++p) {
    const TQRPrintedPage& page = pages.Page(p);
    out.Str(page.Texts);
    out.Num<uint32_t>(uint32_t(page.Ops.size()));
    for (const TQROp& op : page.Ops) WriteOp(out, op);
  }
  return std::move(out.Bytes);
}

void ReadBody(TQRPageModel& pages, const std::string& body) {
  TIn in(body, 0);
  pages.PaperWidthMM = in.Num<double>();
  pages.PaperHeightMM = in.Num<double>();
  // Sizes must lie strictly between 0 and 10000 mm; written as a negation, so NaN fails too.
  if (!(pages.PaperWidthMM > 0 && pages.PaperWidthMM < 10000 && pages.PaperHeightMM > 0 &&
        pages.PaperHeightMM < 10000))
    throw TDamaged{};
  // Each font takes at least 18 bytes: a name length prefix, then height, colour and style at four
  // bytes each, and charset and pitch at one.
  const uint32_t fonts = in.Count(4 + 4 + 4 + 4 + 2);
  if (fonts > 0xFFFF) throw TDamaged{};
  for (uint32_t i = 0; i < fonts; ++i) {
    TFont f;
    f.SetName(in.Str());
    f.SetHeight(in.Num<int32_t>());
    f.SetColor(TColor(in.Num<int32_t>()));
    // Only the low four style bits are kept; the others are dropped rather than rejected.
    f.SetStyle(TFontStyles(in.Num<uint32_t>() & 0x0F));
    f.SetCharset(in.Num<uint8_t>());
    const uint8_t pitch = in.Num<uint8_t>();
    if (pitch > fpFixed) throw TDamaged{};
    f.SetPitch(TFontPitch(pitch));
    pages.AddFont(f);
  }
  const uint32_t images = in.Count(4);
  for (uint32_t i = 0; i < images; ++i) pages.AddImage(in.Str());
  // A page needs at least 8 bytes: its text length prefix and its op count.
  const uint32_t count = in.Count(8);
  for (uint32_t p = 0; p < count; ++p) {
    TQRPrintedPage& page = pages.AddPage();
    page.Texts = in.Str();
    const uint32_t ops = in.Count(OpSize);
    page.Ops.reserve(ops);
    for (uint32_t i = 0; i < ops; ++i) {
      const TQROp op = ReadOp(in);
      switch (op.Kind) {
        case TQROpKind::Text:
          // A text's slice must lie inside this page's buffer, checked by subtraction rather than
          // adding Data and Len so it cannot wrap, and its font must be one already read.
          if (op.Font >= fonts || op.Data > page.Texts.size() || op.Len > page.Texts.size() - op.Data)
            throw TDamaged{};
          break;
        case TQROpKind::Image:
          if (op.Data >= images) throw TDamaged{};
          break;
        case TQROpKind::Rect:
        case TQROpKind::Ellipse:
        case TQROpKind::Line: break;
        default: throw TDamaged{};
      }
      page.Ops.push_back(op);
    }
  }
  // Trailing bytes after the last page are refused as well.
  if (!in.AtEnd()) throw TDamaged{};
}

}  // namespace

std::string QRPagesToBytes(const TQRPageModel& pages) {
  const std::string body = Body(pages);
  uLongf packedSize = compressBound(uLong(body.size()));
  std::string packed(packedSize, '\0');
  // compressBound sizes the buffer so that compress2 cannot run out of room; packedSize then
  // shrinks to the real length.
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(body.data()),
                uLong(body.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw EWriteError("Cannot compress the saved page file");
  packed.resize(packedSize);
  TOut out;
  out.Bytes.append(Magic, sizeof Magic);
  out.Num<uint16_t>(QRPFileVersion);
  out.Num<uint16_t>(0);
  out.Num<uint32_t>(uint32_t(body.size()));
  out.Num<uint32_t>(uint32_t(packed.size()));
  // The CRC covers the uncompressed body, so reading can verify the result of decompression.
  out.Num<uint32_t>(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  out.Bytes += packed;
  return std::move(out.Bytes);
}

void QRPagesFromBytes(TQRPageModel& pages, const std::string& bytes, const AnsiString& name) {
  pages.Clear();
  if (bytes.size() < HeaderSize || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
    throw EReadError(Format(QRPFileMsg::NotAPageFile, {name}));
  TIn head(bytes, sizeof Magic);
  const uint16_t version = head.Num<uint16_t>();
  // The version is checked outside the try, so its own message naming the found version is not
  // turned into the generic damaged one.
  if (version != QRPFileVersion) throw EReadError(Format(QRPFileMsg::Version, {name, int(version)}));
  const auto damaged = [&] { return EReadError(Format(QRPFileMsg::Damaged, {name})); };
  try {
    head.Num<uint16_t>();  // flags, none defined
    const uint32_t rawSize = head.Num<uint32_t>();
    const uint32_t packedSize = head.Num<uint32_t>();
    const uint32_t crc = head.Num<uint32_t>();
    // zlib packs at most about 1032:1; a larger claim is a damaged header.
    if (packedSize != bytes.size() - HeaderSize || rawSize / 1032 > packedSize) throw TDamaged{};
    std::string body(rawSize, '\0');
    uLongf got = rawSize;
    if (uncompress(reinterpret_cast<Bytef*>(body.data()), &got, reinterpret_cast<const Bytef*>(bytes.data()) + HeaderSize,
                   packedSize) != Z_OK ||
        got != rawSize || crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())) != crc)
      throw TDamaged{};
    ReadBody(pages, body);
  } catch (const TDamaged&) {
    pages.Clear();
    throw damaged();
  } catch (...) {
    pages.Clear();
    throw;
  }
}

void QRSavePages(const TQRPageModel& pages, const AnsiString& fileName) { WriteWholeFile(fileName, QRPagesToBytes(pages)); }

void QRLoadPages(TQRPageModel& pages, const AnsiString& fileName) {
  // Messages name only the file's name part, not its folder.
  QRPagesFromBytes(pages, ReadWholeFile(fileName), ExtractFileName(fileName));
}
