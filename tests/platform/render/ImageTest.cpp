#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/Image.h"

using namespace kb;

TEST(Image, PngRoundTripKeepsPixelsAndFlipWritesRowsBottomUp) {
  std::filesystem::create_directories("build/test_output");
  Image img = Image::filled(3, 2, Color(0, 0, 0, 1));
  img.set(0, 0, Color(1, 0, 0));
  img.set(2, 1, Color(0, 0, 1, 0.5f));
  ASSERT_TRUE(img.writePng("build/test_output/image_roundtrip.png"));
  Image back = Image::loadFile("build/test_output/image_roundtrip.png");
  ASSERT_EQ(back.width, 3);
  ASSERT_EQ(back.height, 2);
  EXPECT_EQ(back.pixels, img.pixels);

  ASSERT_TRUE(img.writePng("build/test_output/image_flipped.png", true));
  Image flipped = Image::loadFile("build/test_output/image_flipped.png");
  EXPECT_EQ(flipped.at(0, 1).r, 1.0f) << "the top row went to the bottom";
  EXPECT_EQ(flipped.at(2, 0).b, 1.0f);
}

TEST(Image, BadFilesAndOutOfRangeAccessAreHarmless) {
  LogCapture logs;
  Image missing = Image::loadFile("build/test_output/does_not_exist.png");
  EXPECT_TRUE(missing.empty());
  std::filesystem::create_directories("build/test_output");
  { std::ofstream("build/test_output/garbage.png") << "not a png at all"; }
  EXPECT_TRUE(Image::loadFile("build/test_output/garbage.png").empty());
  EXPECT_EQ(logs.count("could not load image"), 2) << logs.text();
  EXPECT_FALSE(Image{}.writePng("build/test_output/empty.png"));
  EXPECT_FALSE(Image::filled(2, 2, Color()).writePng("build/no_such_dir/x.png"));

  Image img = Image::filled(2, 2, Color(1, 1, 1));
  EXPECT_EQ(img.at(-1, 0), Color(0, 0, 0, 0));
  EXPECT_EQ(img.at(0, 2), Color(0, 0, 0, 0));
  img.set(5, 5, Color(0, 0, 0));  // ignored
  EXPECT_EQ(img.average(-10, -10, 100, 100), Color(1, 1, 1, 1));
  EXPECT_EQ(img.average(5, 5, 2, 2), Color(0, 0, 0, 0));
  EXPECT_TRUE(Image::filled(-1, 4, Color()).empty());
}

namespace {

std::uint32_t crc32(const unsigned char* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

void putBigEndian(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// A valid small PNG whose header claims `w` × `h` pixels (with a correct header checksum).
std::string pngClaiming(std::uint32_t w, std::uint32_t h) {
  Image small = Image::filled(2, 2, Color(1, 0, 0, 1));
  EXPECT_TRUE(small.writePng("build/test_output/claims.png"));
  std::ifstream in("build/test_output/claims.png", std::ios::binary);
  std::string png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Signature (8), IHDR length (4), "IHDR" at 12, width at 16, height at 20, CRC at 29.
  putBigEndian(png, 16, w);
  putBigEndian(png, 20, h);
  putBigEndian(png, 29, crc32(reinterpret_cast<const unsigned char*>(png.data()) + 12, 17));
  return png;
}

// A PNG of `w` × `h` grey pixels whose image data is `raw` compressed (one chunk, right checksums).
std::string pngWithData(std::uint32_t w, std::uint32_t h, const std::string& raw) {
  auto chunk = [](const std::string& type, const std::string& body) {
    std::string c(4, '\0');
    putBigEndian(c, 0, static_cast<std::uint32_t>(body.size()));
    c += type + body;
    c += std::string(4, '\0');
    putBigEndian(c, c.size() - 4,
                 crc32(reinterpret_cast<const unsigned char*>(c.data()) + 4, body.size() + 4));
    return c;
  };
  std::string ihdr(13, '\0');
  putBigEndian(ihdr, 0, w);
  putBigEndian(ihdr, 4, h);
  ihdr[8] = 8;  // bit depth; colour type 0 (grey), no interlace
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", packed) +
         chunk("IEND", "");
}

}  // namespace

TEST(Image, ImageDataThatInflatesBeyondItsSizeIsRefused) {
  // 2 × 2 grey pixels need 2 rows of 1 + 2 bytes; these inflate to 64 MB of zeros from about 64 kB.
  const std::string fits = pngWithData(2, 2, std::string("\0\x10\x20\0\x30\x40", 6));
  const std::string bomb = pngWithData(2, 2, std::string(64u << 20, '\0'));
  ASSERT_LT(bomb.size(), 100000u);
  LogCapture logs;
  Image good = Image::decode(fits.data(), fits.size(), "fits.png");
  EXPECT_EQ(good.width, 2) << logs.text();
  EXPECT_TRUE(Image::decode(bomb.data(), bomb.size(), "bomb.png").empty());
  EXPECT_EQ(logs.count("RENDER: [bomb.png] could not load image (its data inflates beyond its 2x2 pixels)"),
            1)
      << logs.text();
}

TEST(Image, ASizeAboveTheCapIsRefusedBeforeDecoding) {
  std::filesystem::create_directories("build/test_output");
  struct Case {
    std::uint32_t w, h;
    bool loads;
  };
  const Case cases[] = {
      {2, 2, true}, {16384, 16384, false}, {8193, 1, false}, {8192, 4096, false}, {1, 0x7FFFFFFF, false}};
  for (const Case& c : cases) {
    LogCapture logs;
    const std::string png = pngClaiming(c.w, c.h);
    Image img = Image::decode(png.data(), png.size(), "claims.png");
    if (c.loads) {
      EXPECT_EQ(img.width, 2);
      EXPECT_TRUE(logs.lines().empty()) << logs.text();
    } else {
      EXPECT_TRUE(img.empty()) << c.w << "x" << c.h;
      // stb_image itself refuses a side above 2^24 as not an image; the rest are ours to refuse.
      EXPECT_EQ(logs.count(c.h > (1u << 24) ? "RENDER: [claims.png] could not load image"
                                            : "RENDER: [claims.png] image size"),
                1)
          << c.w << "x" << c.h << "\n"
          << logs.text();
    }
  }
  LogCapture logs;
  EXPECT_TRUE(Image::loadFile("build/test_output").empty()) << "a directory is not an image";
  EXPECT_EQ(logs.count("not a regular file"), 1) << logs.text();
  // A 16-bit PNM and a JPEG with an overlong Huffman table make stb_image write or read past its
  // buffers (found by fuzzing): only PNG files reach it.
  const std::string pnm("P6\n2 1\n510\n\xff\0\0\0\0\xf7", 16);
  EXPECT_TRUE(Image::decode(pnm.data(), pnm.size(), "fuzzed.ppm").empty());
  const std::string jpeg("\xff\xd8\xff\xc4\x00\x14\x00\xff\xff", 9);
  EXPECT_TRUE(Image::decode(jpeg.data(), jpeg.size(), "fuzzed.jpg").empty());
  EXPECT_EQ(logs.count("could not load image (not a PNG file)"), 2) << logs.text();
  // A chunk that claims 2 GB in a file of a few bytes would have stb_image allocate the 2 GB.
  std::string claims = pngClaiming(2, 2);
  claims.insert(claims.size() - 12, std::string("\x7f\xff\xff\xf0IDAT", 8));
  EXPECT_TRUE(Image::decode(claims.data(), claims.size(), "claims-2gb.png").empty());
  EXPECT_EQ(logs.count("RENDER: [claims-2gb.png] could not load image (a PNG chunk runs past the end"), 1)
      << logs.text();
}

TEST(Image, SpriteRectangleMapsToTextureCoordinates) {
  Sprite s;
  s.textureSize = Vec2(256, 128);
  s.rectMin = Vec2(64, 0);  // top row of the texture
  s.rectSize = Vec2(32, 32);
  EXPECT_EQ(s.uvMin(), Vec2(0.25f, 0.75f));
  EXPECT_EQ(s.uvMax(), Vec2(0.375f, 1.0f));
  Sprite none;
  EXPECT_EQ(none.uvMin(), Vec2(0));
  EXPECT_EQ(none.uvMax(), Vec2(1));
}
