// Shared by the scene's tests: a scene started on a real off-screen GL context whose frames
// can be read back.
#pragma once

#include <gtest/gtest.h>
#include <stddef.h>
#include <stdint.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/host.h"

#include "heap_count.h"
#include "test_files.h"

struct Rgba {
  int r, g, b, a;
};
inline bool operator==(const Rgba& x, const Rgba& y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
std::ostream& operator<<(std::ostream& out, const Rgba& c);
inline Rgba Opaque(unsigned rgb) {
  return {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
          static_cast<int>(rgb & 0xFF), 255};
}
// Whether each colour channel is within `slack` of the other's (alpha is not compared).
bool Near(const Rgba& x, const Rgba& y, int slack);

// A size x size picture of one colour.
std::string PlainPicture(int size, unsigned rgb);

// Frames of a scene started on a real Mesa context: the six pictures are written into the
// run directory, the saver's window and context are made at the given size and StartScene
// runs. Each test starts from a fresh process state and gives everything back at the end.
class RealScene : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The saver's window with a current context of this size, and nothing else.
  bool MakeContext(int width, int height);
  // Pictures by file name; the ones not given are plain grey of their setting's size, and
  // those in `missing` are not written at all. Returns what StartScene returned (0 as well
  // when the window could not be made).
  int Start(int width, int height, const std::map<std::string, std::string>& pictures);
  std::set<std::string> missing;
  // Gives everything back and begins again as a new process would.
  void StartOver();

  // A texture's level 0 as RGBA, empty when it holds no picture.
  std::vector<unsigned char> TextureImage(GLuint texture) const;

  // A pixel of the frame DrawFrame last presented, y = 0 the bottom row.
  Rgba Pixel(int x, int y) const;
  // The pixel where a point at eye coordinates (x, y, z) lands.
  Rgba PixelAtEye(double x, double y, double z) const;
  int ScreenX(double x, double z) const;
  int ScreenY(double y, double z) const;
  // The eye z of what the depth buffer holds at a pixel (the frame just drawn).
  double EyeZAt(int x, int y) const;

  int width = 0;
  int height = 0;
  ScratchDirectory scratch;
};
