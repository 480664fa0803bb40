/*
 * Multiplies in 64 bits, then rounds: 101 at 180 gives 152.
 */
#include "wl_scale.h"

int PixelSide(int logical, int scale120) {
  long long scaled = static_cast<long long>(logical) * scale120;
  return static_cast<int>((scaled + 60) / 120);
}
