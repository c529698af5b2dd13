/*
 * Checks that a BMP file either loads as a 32-bit picture with the right pixels or is refused and
 * leaves the picture empty. The helpers build the files byte by byte from a formula for each
 * pixel, and the tests compare the loaded pixels with the same formula. Damaged files are mostly
 * good ones with a single header field overwritten. The fixture keeps one CBmp and one file name
 * for all loads of a test, so a refused load also has to drop the picture loaded before it. The
 * last test reads the pictures made by the build instead.
 */
#include "picture/cbmp.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace qs {
namespace {

// Writes a little-endian field of `bytes` bytes.
void PutField(std::vector<uint8_t>& b, size_t at, uint32_t v, size_t bytes) {
  // at() throws if the field would pass the end of the buffer, so a wrong offset fails the test
  // instead of writing outside it.
  for (size_t i = 0; i < bytes; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}
void PutU16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  PutField(b, at, v, 2);
}
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  PutField(b, at, v, 4);
}

// Field offsets of the file header and the 40-byte information header.
constexpr size_t kFileSize = 2, kPixelOffset = 10, kWidth = 18, kHeight = 22, kCompression = 30,
                 kColoursUsed = 46;

// An uncompressed bottom-up BMP. `index(x, y)` gives a palette index (bits <= 8) or, for 24 bits,
// an RGB value; `palette` holds RGB values.
template <typename PixelOf>
std::vector<uint8_t> MakeBmp(int width, int height, int bits, const std::vector<uint32_t>& palette,
                             PixelOf pixel) {
  // Rows are padded to a multiple of four bytes. The division has to come before the
  // multiplication to round up: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so 16
  // bytes for 15 bytes of colour.
  const size_t rowBytes = (static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32 * 4;
  // 14 bytes of file header, 40 of information header and 4 for each colour: with 256 colours the
  // pixels start at 1078.
  const size_t offset = 14 + 40 + 4 * palette.size();
  std::vector<uint8_t> b(offset + rowBytes * static_cast<size_t>(height), 0);
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, kFileSize, static_cast<uint32_t>(b.size()));
  PutU32(b, kPixelOffset, static_cast<uint32_t>(offset));
  PutU32(b, 14, 40);
  PutU32(b, kWidth, static_cast<uint32_t>(width));
  PutU32(b, kHeight, static_cast<uint32_t>(height));
  PutU16(b, 26, 1);
  PutU16(b, 28, static_cast<uint32_t>(bits));
  PutU32(b, kColoursUsed, static_cast<uint32_t>(palette.size()));
  // An RGB value written low byte first comes out as blue, green, red and a spare byte, the order
  // of a BMP colour table.
  for (size_t i = 0; i < palette.size(); ++i) PutU32(b, 54 + 4 * i, palette[i]);
  for (int y = 0; y < height; ++y) {
    // The file holds the bottom row first, so picture row 0 goes to the last row of the data.
    uint8_t* row = &b[offset + rowBytes * static_cast<size_t>(height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      const uint32_t v = pixel(x, y);
      if (bits == 24) {
        row[3 * x] = static_cast<uint8_t>(v);
        row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
      } else {
        const int bit = x * bits;
        // The leftmost pixel takes the highest bits of a byte. With 4 bits, x = 0 gives shift 4
        // and x = 1 gives shift 0; with 1 bit, x = 9 is bit 9, so byte 1 and shift 6.
        const int shift = 8 - bits - bit % 8;
        // Pixels sharing a byte are ORed together, which needs the buffer zeroed at the start and
        // v below 2^bits; a larger index would spill into its neighbour.
        row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | (v << shift));
      }
    }
  }
  return b;
}

// A palette of `count` distinct colours, and the picture whose pixel (x, y) shows colour
// (x + y) % count.
std::vector<uint32_t> Palette(int count) {
  std::vector<uint32_t> p;
  // Entry 0 is 0x00FF00 and entry 1 is 0x010203 ^ 0xFF0000 = 0xFE0203. At i = 255 the product is
  // 0x010100FD, one bit beyond the colour; it lands in the spare byte of the table entry.
  for (int i = 0; i < count; ++i)
    p.push_back(static_cast<uint32_t>(0x010203 * i) ^ (i % 2 != 0 ? 0xFF0000u : 0x00FF00u));
  return p;
}
std::vector<uint8_t> Indexed(int width, int height, int bits) {
  const int count = 1 << bits;
  return MakeBmp(width, height, bits, Palette(count),
                 [count](int x, int y) { return static_cast<uint32_t>((x + y) % count); });
}
// x changes only red and y only green and blue, so swapped axes or channels show up: (2, 1) is
// 0x262D37. Red passes 255 from x = 22, so the pixel comparisons keep to small pictures.
uint32_t Rgb24(int x, int y) {
  return static_cast<uint32_t>(0x102030 + x * 0x0B0000 + y * 0x000D07);
}
std::vector<uint8_t> Direct(int width, int height) {
  return MakeBmp(width, height, 24, {}, [](int x, int y) { return Rgb24(x, y); });
}

class CBmpTest : public test::Fixture {
 protected:
  // Overwrites the same file and loads into the same object, so calls in a row also test the
  // change from one picture to the next.
  bool LoadBytes(const std::vector<uint8_t>& bytes) {
    WriteFile("cert.bmp", bytes);
    return picture.Load("cert.bmp");
  }
  void ExpectEmpty() const {
    EXPECT_FALSE(picture.IsLoaded());
    EXPECT_EQ(picture.Size(), QSize(0, 0));
  }
  CBmp picture;
};

TEST_F(CBmpTest, MissingFileOrFolderLoadsNothingAndPaintsNothing) {
  EXPECT_FALSE(picture.Load("cert.bmp"));
  ExpectEmpty();
  std::filesystem::create_directory("folder.bmp");
  EXPECT_FALSE(picture.Load("folder.bmp"));
  ExpectEmpty();
  // With no picture loaded, scaling gives a null image and painting leaves the white canvas as it
  // was.
  EXPECT_TRUE(picture.Scaled(16).isNull());
  QImage canvas(8, 8, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  picture.Paint(painter, QPoint(0, 0), 1.0);
  painter.end();
  EXPECT_EQ(canvas.pixel(0, 0), QColor(Qt::white).rgb());
}

TEST_F(CBmpTest, PalettePicturesShowTheirColourTableEntries) {
  struct Case {
    int bits, width, height;
  };
  // The widths leave rows that do not end evenly: 13 one-bit pixels use 5 bits of their second
  // byte, 7 four-bit pixels leave half a byte over, and 19 bytes are padded to 20.
  for (const Case& c : {Case{1, 13, 3}, Case{4, 7, 5}, Case{8, 19, 16}}) {
    SCOPED_TRACE(c.bits);
    ASSERT_TRUE(LoadBytes(Indexed(c.width, c.height, c.bits)));
    EXPECT_EQ(picture.Size(), QSize(c.width, c.height));
    // The loaded image is converted to 32 bits, whatever the depth of the file.
    EXPECT_EQ(picture.Image().depth(), 32);
    const std::vector<uint32_t> palette = Palette(1 << c.bits);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(picture.Image().pixel(x, y),
                  0xFF000000u | palette[static_cast<size_t>((x + y) % (1 << c.bits))])
            << x << "," << y;
  }
}

TEST_F(CBmpTest, DirectColourPictureUsesItsOwnPixels) {
  ASSERT_TRUE(LoadBytes(Direct(5, 3)));
  EXPECT_EQ(picture.Size(), QSize(5, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(picture.Image().pixel(x, y), 0xFF000000u | Rgb24(x, y));
}

TEST_F(CBmpTest, TopRowFirstPictureIsUpright) {
  // A negative height is how a BMP says that its top row comes first; -2 is stored as 0xFFFFFFFE,
  // and Size() must still report 2.
  std::vector<uint8_t> bytes = Direct(3, 2);
  // The same rows read top row first show the picture upside down.
  PutU32(bytes, kHeight, static_cast<uint32_t>(-2));
  ASSERT_TRUE(LoadBytes(bytes));
  EXPECT_EQ(picture.Size(), QSize(3, 2));
  // The first row in the file was made for y = 1, so it now appears as row 0.
  EXPECT_EQ(picture.Image().pixel(2, 0), 0xFF000000u | Rgb24(2, 1));
}

TEST_F(CBmpTest, StatedFileSizeIsIgnored) {
  std::vector<uint8_t> bytes = Direct(4, 4);
  // Nothing, less than the headers alone, and far more than the file holds.
  for (uint32_t stated : {0u, 10u, 0xFFFFFFF0u}) {
    PutU32(bytes, kFileSize, stated);
    EXPECT_TRUE(LoadBytes(bytes)) << stated;
    EXPECT_EQ(picture.Image().pixel(3, 2), 0xFF000000u | Rgb24(3, 2));
  }
}

TEST_F(CBmpTest, BrokenOrLyingFilesAreRefusedAndEmptyThePainter) {
  // 1078 bytes of headers and colour table plus 8 rows of 8 bytes make 1142, so the offset and
  // colour count patched in below lie far outside the file.
  const std::vector<uint8_t> good = Indexed(8, 8, 8);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"header only", {good.begin(), good.begin() + 14}});
  cases.push_back({"empty file", {}});
  {
    std::vector<uint8_t> b = good;
    PutU32(b, kPixelOffset, 0x00FFFF00u);
    cases.push_back({"pixel offset beyond the file", b});
  }
  {
    std::vector<uint8_t> b = good;
    PutU32(b, kColoursUsed, 0xFFFFFFFFu);
    cases.push_back({"colour count beyond any table", b});
  }
  {
    // A run of two pixels, then the end-of-picture mark: the other 62 pixels stay unwritten.
    std::vector<uint8_t> b(good.begin(), good.begin() + 14 + 40 + 4 * 256);
    // The pair 2, 5 means two pixels of colour 5, and 0, 1 ends the picture. The header and table
    // are kept, so the pixel offset still points at these bytes.
    b.insert(b.end(), {2, 5, 0, 1});
    PutU32(b, kCompression, 1);
    cases.push_back({"run-length compressed", b});
  }
  {
    std::vector<uint8_t> b = good;
    b[0] = 'X';
    cases.push_back({"no BMP signature", b});
  }
  {
    // A sound picture in another format: the contents must decide, not the file's name.
    QImage png(4, 4, QImage::Format_RGB32);
    png.fill(Qt::red);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(png.save(&buffer, "PNG"));
    cases.push_back({"a PNG named .bmp", {encoded.begin(), encoded.end()}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A good picture goes in first; otherwise ExpectEmpty would pass even if a refused load kept
    // the old one.
    ASSERT_TRUE(LoadBytes(good));
    EXPECT_FALSE(LoadBytes(c.bytes));
    ExpectEmpty();
  }
}

TEST_F(CBmpTest, TruncatedPixelDataIsRefused) {
  const std::vector<uint8_t> good = Direct(16, 16);
  // Rows are 48 bytes, so 100 bytes take away two whole rows and 4 bytes of a third. The headers
  // stay intact and still promise all 16.
  EXPECT_FALSE(LoadBytes({good.begin(), good.end() - 100}));
  ExpectEmpty();
}

TEST_F(CBmpTest, SidesAboveTheLimitAreRefusedBeforeDecoding) {
  // 1024 x 1 is the largest accepted width; larger declared sides are refused even though the
  // file holds only one row (decoding them would allocate from the header's numbers).
  ASSERT_TRUE(LoadBytes(Direct(CBmp::kMaxSide, 1)));
  EXPECT_EQ(picture.Size(), QSize(CBmp::kMaxSide, 1));
  ASSERT_TRUE(LoadBytes(Direct(1, CBmp::kMaxSide)));
  struct Case {
    uint32_t width, height;
  };
  // Each side goes one past the limit, then both to the largest positive value. A width of 0 and a
  // top-row-first height of -1025 follow. The last height, 0x80000000, is the lowest 32-bit
  // integer, which has no positive counterpart, so a check that simply negates it would overflow.
  for (const Case& c :
       {Case{CBmp::kMaxSide + 1, 1}, Case{1, CBmp::kMaxSide + 1}, Case{0x7FFFFFFF, 0x7FFFFFFF},
        Case{0, 4}, Case{1, static_cast<uint32_t>(-CBmp::kMaxSide - 1)}, Case{1, 0x80000000u}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    std::vector<uint8_t> bytes = Direct(1, 1);
    PutU32(bytes, kWidth, c.width);
    PutU32(bytes, kHeight, c.height);
    EXPECT_FALSE(LoadBytes(bytes));
    ExpectEmpty();
  }
}

TEST_F(CBmpTest, FileAboveTheByteLimitIsRefused) {
  std::vector<uint8_t> bytes = Direct(2, 2);
  // Zeros after the pixel data do no harm: a file of exactly the limit loads, and one more byte
  // gets it refused.
  bytes.resize(static_cast<size_t>(CBmp::kMaxFileBytes), 0);
  EXPECT_TRUE(LoadBytes(bytes));
  bytes.push_back(0);
  EXPECT_FALSE(LoadBytes(bytes));
  ExpectEmpty();
}

TEST_F(CBmpTest, PaintsAtTheScaledNaturalSizeAndScalesToAnIcon) {
  ASSERT_TRUE(LoadBytes(Direct(2, 2)));
  QImage canvas(10, 10, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  // 2 x 2 pixels at scale 2 cover 4 x 4, from (3, 4) to (6, 7). The checks below take both end
  // corners and the white pixels just outside them.
  picture.Paint(painter, QPoint(3, 4), 2.0);
  painter.end();
  const uint32_t white = QColor(Qt::white).rgb();
  EXPECT_EQ(canvas.pixel(2, 4), white);
  EXPECT_EQ(canvas.pixel(3, 3), white);
  EXPECT_EQ(canvas.pixel(3, 4), 0xFF000000u | Rgb24(0, 0));
  EXPECT_EQ(canvas.pixel(6, 7), 0xFF000000u | Rgb24(1, 1));
  EXPECT_EQ(canvas.pixel(7, 7), white);
  EXPECT_EQ(canvas.pixel(6, 8), white);

  EXPECT_EQ(picture.Scaled(24).size(), QSize(24, 24));
  // A side of 0 gives a null image even though a picture is loaded.
  EXPECT_TRUE(picture.Scaled(0).isNull());
}

// The pictures the build renders from resources/ for the data folder.
TEST(ShippedPicturesTest, LoadAtTheirSizesOverTheBackgroundTheyAreShownOn) {
  struct Case {
    const char* file;
    QSize size;
    uint32_t background;
  };
  for (const Case& c : {Case{"cert.bmp", QSize(56, 72), 0xFFEFEFEFu},
                        Case{"oemDeviceIconHS.bmp", QSize(32, 32), 0xFFFFFFFFu}}) {
    SCOPED_TRACE(c.file);
    CBmp picture;
    ASSERT_TRUE(picture.Load(std::string(QS_TEST_BUILD_DIR) + "/pictures/" + c.file));
    EXPECT_EQ(picture.Size(), c.size);
    EXPECT_EQ(picture.Image().pixel(0, 0), c.background);
    // A point in the middle, a third of the way down, must differ from the background: (28, 24) in
    // the first picture and (16, 10) in the second. A picture rendered blank would fail here.
    EXPECT_NE(picture.Image().pixel(c.size.width() / 2, c.size.height() / 3), c.background);
  }
}

}  // namespace
}  // namespace qs
