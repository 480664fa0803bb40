/*
 * Feeds made-up picture files to the decoder and the texture loader and compares the RGBA bytes
 * that come out with hand-written values or with Keyed, a plain second reading of the same rules.
 * The first tests decode from memory through Decode, without a GL context. The KeyedBmpTexture
 * tests need MakeContext to succeed before their GL calls, then load picture.bmp from disk and
 * read the texture back.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "fake_host.h"
#include "scene/keyed_bmp.h"
#include "scene_fixture.h"
#include "test_files.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// A header the decoder must skip unread: all 0xFF, so reading it would show as white.
std::string Header() { return std::string(54, '\xFF'); }

// The buffer starts out as 0xAB, so a byte the decoder leaves unwritten stands out from the
// expected picture. The stream is opened for reading alone, so the const_cast lets nothing write
// to the caller's string.
Bytes Decode(const std::string& file, int size) {
  Bytes rgba(KeyedBmpBufferBytes(size), 0xAB);
  FILE* in = fmemopen(const_cast<char*>(file.data()), file.size(), "rb");
  EXPECT_NE(in, nullptr);
  if (in == nullptr) return rgba;
  DecodeKeyedBmp(in, size, rgba.data());
  fclose(in);
  return rgba;
}

// What a loader reading byte after byte makes of the file: blue, green, red from byte 54
// on, any byte past the end as 0xFF, alpha 0 for black alone.
Bytes Keyed(const std::string& file, int size) {
  Bytes rgba;
  for (size_t p = 0; p < static_cast<size_t>(size) * size; ++p) {
    unsigned char bgr[3];
    for (size_t c = 0; c < 3; ++c) {
      size_t at = 54 + 3 * p + c;
      bgr[c] = at < file.size() ? static_cast<unsigned char>(file[at]) : 0xFF;
    }
    // The OR of the three is 0 for black alone; a byte missing from the file is 0xFF, so a cut
    // pixel comes out opaque.
    rgba.insert(rgba.end(), {bgr[2], bgr[1], bgr[0], static_cast<unsigned char>(bgr[0] | bgr[1] | bgr[2] ? 255 : 0)});
  }
  return rgba;
}

TEST(KeyedBmp, BlackAloneBecomesTransparentAndBlueGreenRedComesOutAsRgba) {
  struct Pixel {
    unsigned char blue, green, red;
    Bytes rgba;
  } pixels[] = {
      {0, 0, 0, {0, 0, 0, 0}},
      {0, 0, 1, {1, 0, 0, 255}},
      {1, 0, 0, {0, 0, 1, 255}},
      {0, 1, 0, {0, 1, 0, 255}},
      {0x56, 0x34, 0x12, {0x12, 0x34, 0x56, 255}},
      {255, 255, 255, {255, 255, 255, 255}},
      {0, 0, 0, {0, 0, 0, 0}},
      {0x80, 0, 0x01, {0x01, 0, 0x80, 255}},
      {0xFE, 0xFF, 0x00, {0x00, 0xFF, 0xFE, 255}},
  };
  // Nine pixels of a 3 x 3 picture, in file order: bottom row first, no padding.
  std::string file = Header();
  Bytes expected;
  for (const Pixel& p : pixels) {
    file += {static_cast<char>(p.blue), static_cast<char>(p.green), static_cast<char>(p.red)};
    expected.insert(expected.end(), p.rgba.begin(), p.rgba.end());
  }
  EXPECT_EQ(Decode(file, 3), expected);
}

TEST(KeyedBmp, ASmallerSizeTakesTheFirstPixelsOfTheFile) {
  // Every pixel of the 32 x 32 file names its own place.
  std::string file = BmpBytes(32, [](int x, int y) { return 0x010000u * (x + 1) + 0x000100u * y + 0x7Fu; });
  // x + 1 lands in red and y in green: the pixel at x 5, y 3 is 0x06037F, hence the 6 and 3 below.
  // Both fit in a byte at this size, so no two pixels are alike.
  Bytes whole = Decode(file, 32);
  EXPECT_EQ(whole, Keyed(file, 32));
  EXPECT_EQ(whole[4 * (3 * 32 + 5)], 6);      // pixel x 5 of row 3 from the bottom
  EXPECT_EQ(whole[4 * (3 * 32 + 5) + 1], 3);
  // At 16 the first 256 pixels, the file's bottom 8 rows, repacked 16 wide.
  Bytes part = Decode(file, 16);
  EXPECT_EQ(part, Bytes(whole.begin(), whole.begin() + 256 * 4));
  EXPECT_EQ(part[4 * (1 * 16 + 0)], 17);       // texture row 1 starts at file x 16 of row 0
}

TEST(KeyedBmp, WhatTheFileLacksReadsAsWhiteOpaque) {
  std::string full = BmpBytes(4, [](int x, int y) { return x == y ? 0u : 0x102030u * (x + 1) + y; });
  // The cuts fall inside the header, right at its end, one byte into the first pixel, after three
  // whole pixels, one byte into the fourth, and at 54 + 47, where the last of the 16 pixels lacks
  // just its red byte.
  for (size_t length : {size_t(0), size_t(10), size_t(53), size_t(54), size_t(55), size_t(54 + 9),
                        size_t(54 + 10), size_t(54 + 47), full.size()}) {
    SCOPED_TRACE(length);
    std::string file = full.substr(0, length);
    Bytes rgba = Decode(file, 4);
    EXPECT_EQ(rgba, Keyed(file, 4));
    if (length <= 54) {
      EXPECT_EQ(rgba, Bytes(64, 0xFF));
    }
  }
  // A pixel cut after its blue byte keeps that byte.
  Bytes cut = Decode(full.substr(0, 54 + 10), 4);
  // Pixel 3 fills RGBA bytes 12 to 15 and starts in the file at 54 + 9 = 63 with its blue byte;
  // green and red are past the end.
  EXPECT_EQ(Bytes(cut.begin() + 12, cut.begin() + 16), (Bytes{0xFF, 0xFF, static_cast<unsigned char>(full[63]), 255}));
}

TEST(KeyedBmp, TheBufferSizeHasRoomForAnyPictureAThirtyTwoBitProgramCanHold) {
  // 23170 * 23170 * 4 is 2147395600, just under INT_MAX (2147483647); 23171 would give 2147580964,
  // so the answer is 0. -23170 has the same square as 23170, so the product alone cannot tell that
  // it must be refused.
  struct Case {
    int size;
    size_t bytes;
  } cases[] = {
      {1, 4}, {4, 64}, {256, 262144}, {23170, 2147395600u}, {23171, 0}, {100000, 0},
      {INT_MAX, 0}, {0, 0}, {-1, 0}, {-23170, 0}, {INT_MIN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyedBmpBufferBytes(c.size), c.bytes) << c.size;
}

using KeyedBmpTexture = RealScene;

TEST_F(KeyedBmpTexture, LoadsTheKeyedPictureIntoTheNamedTextureWithLinearFiltering) {
  ASSERT_TRUE(MakeContext(16, 16));
  std::string full = BmpBytes(4, [](int x, int y) { return x == y ? 0u : 0x0A1424u * (x + 1) + y; });
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"whole", full},
      {"cut short", full.substr(0, 54 + 20)},
      {"shorter than its header", full.substr(0, 30)},
      {"longer than needed", full + std::string(100, '\x01')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The loader is given the second name while the first stays unused, so an upload to the wrong
    // texture shows.
    GLuint textures[2];
    glGenTextures(2, textures);
    WriteFile("picture.bmp", c.file);
    EXPECT_EQ(LoadKeyedBmpTexture(textures[1], "picture.bmp", 4), 1);
    EXPECT_EQ(TextureImage(textures[1]), Keyed(c.file, 4));
    EXPECT_TRUE(TextureImage(textures[0]).empty());
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    GLint minFilter = 0, magFilter = 0, wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    // A new texture's minifying filter uses mipmaps, so GL_LINEAR here has to come from the
    // loader; GL_REPEAT below is what GL starts with.
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_REPEAT);
    glDeleteTextures(2, textures);
  }
}

TEST_F(KeyedBmpTexture, AMissingFileOrAnUnusableSizeIsRefusedWithoutAbsurdAllocation) {
  const bool counted = HeapCountingWorks();
  ASSERT_TRUE(MakeContext(16, 16));
  // A whole picture is there, so in the cases that name it the size alone is the reason for the
  // refusal.
  WriteFile("picture.bmp", PlainPicture(4, 0x123456));
  GLuint texture;
  glGenTextures(1, &texture);
  struct Case {
    const char* path;
    int size;
  } cases[] = {
      {"missing.bmp", 4}, {"picture.bmp", 0},      {"picture.bmp", -1},     {"picture.bmp", INT_MIN},
      {"picture.bmp", 23171}, {"picture.bmp", 100000}, {"picture.bmp", INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " " << c.size);
    StartCountingHeap();
    EXPECT_EQ(LoadKeyedBmpTexture(texture, c.path, c.size), 0);
    HeapCount count = StopCountingHeap();
    if (counted) {
      // A picture 23171 wide would take over 2 GB; this limit leaves room for small requests and
      // still shows such a buffer.
      EXPECT_LT(count.largestRequest, 1u << 20);
      EXPECT_EQ(count.allocations, count.frees);
    }
    EXPECT_TRUE(TextureImage(texture).empty());
  }
  glDeleteTextures(1, &texture);
}

TEST_F(KeyedBmpTexture, ThePixelBufferIsGivenBackAfterTheUpload) {
  if (!HeapCountingWorks()) GTEST_SKIP() << "another heap stands in (sanitizer or valgrind): nothing to count";
  ASSERT_TRUE(MakeContext(16, 16));
  WriteFile("picture.bmp", PlainPicture(64, 0x123456));
  GLuint texture;
  glGenTextures(1, &texture);
  // The context and the file are made before the count, so the balance is that of the load alone.
  StartCountingHeap();
  EXPECT_EQ(LoadKeyedBmpTexture(texture, "picture.bmp", 64), 1);
  HeapCount count = StopCountingHeap();
  EXPECT_GE(count.largestRequest, 64u * 64 * 4);  // the count sees the buffer at all
  EXPECT_EQ(count.allocations, count.frees);
  glDeleteTextures(1, &texture);
}

}  // namespace
