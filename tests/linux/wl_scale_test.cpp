/*
 * Checks that PixelSide turns a logical side and a scale counted in 120ths into whole pixels,
 * logical * scale120 / 120 rounded to the nearest: 853 at 180 is 1279.5 and must give 1280, 1 at
 * 150 is 1.25 and must give 1.
 */
#include <gtest/gtest.h>

#include "linux/wl_scale.h"

namespace {

struct SideCase {
  const char* name;
  int logical, scale120;
  int pixels;
};

TEST(PixelSide, WholeMultiplesAndFractionsRoundedHalfAwayFromZero) {
  const SideCase cases[] = {
      {"scale 1", 1280, 120, 1280},
      {"scale 2: twice the logical size", 1280, 240, 2560},
      {"scale 3", 853, 360, 2559},
      // KWin at 150 %: a 1920x1080 mode is 1280x720 logical.
      {"scale 1.5", 1280, 180, 1920},
      {"scale 1.5, a half rounded up", 853, 180, 1280},
      {"scale 1.25, a half rounded up", 1366, 150, 1708},
      {"scale 1.25, below a half rounded down", 1, 150, 1},
      {"scale 1.75, above a half rounded up", 1, 210, 2},
  };
  for (const SideCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PixelSide(c.logical, c.scale120), c.pixels);
  }
}

}  // namespace
