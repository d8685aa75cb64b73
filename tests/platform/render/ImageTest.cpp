#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
