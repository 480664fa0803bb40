// Buffer sizes for scaled outputs, apart from the compositor so that they can be tested.
#pragma once

// The buffer's side, in pixels, for a surface side of `logical` at a scale of scale120/120:
// rounded half away from zero, as wp_fractional_scale_v1 asks of toplevel surfaces. Integer
// scales (120, 240, ...) give whole multiples.
int PixelSide(int logical, int scale120);
