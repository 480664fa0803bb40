// Draws the saver's six pictures as 24-bit BMP files into the directory given on the
// command line, and the program's icon into the file given after it. The saver keys pure
// black (0,0,0) as transparent and everything else as opaque, so black is used here only
// where a hole is meant; dark opaque areas use near-black instead.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

struct Rgb {
  uint8_t r, g, b;
};

// Colour with room for blending; channels are 0..255 but may stray before clamping.
struct Colour {
  double r, g, b;
};

// Pixels are top row first in memory; the writer flips them to the file's bottom-up
// order. `rowHeight` is how many drawing units one pixel spans vertically, so the walkers
// can be drawn in screen proportions although the saver stretches them to twice their
// height.
struct Image {
  int width = 0;
  int height = 0;
  double rowHeight = 1.0;
  std::vector<Rgb> pixels;
};

const Rgb kClear = {0, 0, 0};

Image MakeImage(int width, int height, double rowHeight) {
  Image image;
  image.width = width;
  image.height = height;
  image.rowHeight = rowHeight;
  image.pixels.assign(static_cast<size_t>(width) * height, kClear);
  return image;
}

Rgb& At(Image& image, int x, int y) { return image.pixels[static_cast<size_t>(y) * image.width + x]; }

bool IsClear(const Rgb& c) { return c.r == 0 && c.g == 0 && c.b == 0; }

uint8_t ToByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Never returns pure black, so an opaque pixel can't turn into a hole by rounding.
Rgb ToRgb(const Colour& c) {
  Rgb out = {ToByte(c.r), ToByte(c.g), ToByte(c.b)};
  if (IsClear(out)) out.b = 1;
  return out;
}

Colour Mix(const Colour& a, const Colour& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Add(const Colour& a, const Colour& b, double k) { return {a.r + b.r * k, a.g + b.g * k, a.b + b.b * k}; }

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double SmoothStep(double edge0, double edge1, double v) {
  double t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3.0 - 2.0 * t);
}

// Small fixed-seed generator so every run draws the same stars.
struct Random {
  uint32_t state;
};

double NextUnit(Random& random) {
  random.state ^= random.state << 13;
  random.state ^= random.state >> 17;
  random.state ^= random.state << 5;
  return (random.state & 0xFFFFFF) / double(0x1000000);
}

// ---------------------------------------------------------------------------------------
// Writing

void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

bool WriteBmp(const std::string& path, const Image& image) {
  const uint32_t rowBytes = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * image.height;
  const uint32_t headerBytes = 14 + 40;

  std::vector<uint8_t> out;
  out.reserve(headerBytes + imageBytes);
  out.push_back('B');
  out.push_back('M');
  PutLe32(out, headerBytes + imageBytes);
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe32(out, headerBytes);

  PutLe32(out, 40);
  PutLe32(out, image.width);
  PutLe32(out, image.height);  // positive: rows run bottom-up
  PutLe16(out, 1);
  PutLe16(out, 24);
  PutLe32(out, 0);
  PutLe32(out, imageBytes);
  PutLe32(out, 2835);  // 72 dpi
  PutLe32(out, 2835);
  PutLe32(out, 0);
  PutLe32(out, 0);

  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb& c = image.pixels[static_cast<size_t>(y) * image.width + x];
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    for (uint32_t pad = image.width * 3; pad < rowBytes; ++pad) out.push_back(0);
  }

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  file.close();
  return static_cast<bool>(file);
}

// ---------------------------------------------------------------------------------------
// Shapes for the walkers. A mask marks the pixels whose centre falls inside a shape,
// measured in drawing units (x per pixel, y per pixel times the image's rowHeight).

using Mask = std::vector<uint8_t>;

double UnitX(int x) { return x + 0.5; }
double UnitY(const Image& image, int y) { return (y + 0.5) * image.rowHeight; }

Mask EllipseMask(const Image& image, double cx, double cy, double rx, double ry) {
  Mask mask(image.pixels.size(), 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      double dx = (UnitX(x) - cx) / rx;
      double dy = (UnitY(image, y) - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) mask[static_cast<size_t>(y) * image.width + x] = 1;
    }
  }
  return mask;
}

// A stroke with round ends, for limbs.
Mask CapsuleMask(const Image& image, double ax, double ay, double bx, double by, double radius) {
  Mask mask(image.pixels.size(), 0);
  double vx = bx - ax;
  double vy = by - ay;
  double lengthSq = std::max(vx * vx + vy * vy, 1e-9);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      double px = UnitX(x) - ax;
      double py = UnitY(image, y) - ay;
      double t = Clamp01((px * vx + py * vy) / lengthSq);
      double dx = px - vx * t;
      double dy = py - vy * t;
      if (dx * dx + dy * dy <= radius * radius) mask[static_cast<size_t>(y) * image.width + x] = 1;
    }
  }
  return mask;
}

Mask RectMask(const Image& image, double x0, double y0, double x1, double y1) {
  Mask mask(image.pixels.size(), 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      double ux = UnitX(x);
      double uy = UnitY(image, y);
      if (ux >= x0 && ux <= x1 && uy >= y0 && uy <= y1) mask[static_cast<size_t>(y) * image.width + x] = 1;
    }
  }
  return mask;
}

Mask Unite(Mask a, const Mask& b) {
  for (size_t i = 0; i < a.size(); ++i) a[i] |= b[i];
  return a;
}

Mask Intersect(Mask a, const Mask& b) {
  for (size_t i = 0; i < a.size(); ++i) a[i] &= b[i];
  return a;
}

enum class Outline {
  kNone,
  kOuter,  // only where the outline falls on empty space
  kFull,   // also over parts already drawn, to set a near limb apart from the body
};

// Near-black, never pure black: it must stay opaque.
const Rgb kInk = {26, 18, 34};

void Stamp(Image& image, const Mask& mask, Rgb colour, Outline outline) {
  const int w = image.width;
  const int h = image.height;
  if (outline != Outline::kNone) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (mask[static_cast<size_t>(y) * w + x]) continue;
        bool touches = (x > 0 && mask[static_cast<size_t>(y) * w + x - 1]) ||
                       (x + 1 < w && mask[static_cast<size_t>(y) * w + x + 1]) ||
                       (y > 0 && mask[static_cast<size_t>(y - 1) * w + x]) ||
                       (y + 1 < h && mask[static_cast<size_t>(y + 1) * w + x]);
        if (!touches) continue;
        Rgb& target = At(image, x, y);
        if (outline == Outline::kFull || IsClear(target)) target = kInk;
      }
    }
  }
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i]) image.pixels[i] = colour;
  }
}

// Sets one pixel by its position in drawing units, for eyes and other single-pixel marks.
void Dot(Image& image, double ux, double uy, Rgb colour) {
  int x = static_cast<int>(std::floor(ux));
  int y = static_cast<int>(std::floor(uy / image.rowHeight));
  if (x >= 0 && x < image.width && y >= 0 && y < image.height) At(image, x, y) = colour;
}

// ---------------------------------------------------------------------------------------
// The walker: a small figure in a red hood and a golden tunic. Drawing units are screen
// proportions, 32 wide by 64 tall, since the saver shows the 32x32 frame twice as tall as
// it is wide.

const double kWalkerRowHeight = 2.0;

const Rgb kHood = {222, 58, 52};
const Rgb kHoodShade = {172, 36, 48};
const Rgb kSkin = {255, 208, 160};
const Rgb kCheek = {246, 150, 130};
const Rgb kTunic = {252, 178, 48};
const Rgb kTunicShade = {214, 128, 36};
const Rgb kBelt = {128, 70, 200};
const Rgb kBuckle = {255, 240, 150};
const Rgb kLeg = {96, 190, 220};
const Rgb kLegShade = {60, 132, 176};
const Rgb kShoe = {150, 78, 44};
const Rgb kShoeShade = {112, 56, 40};

Image NewWalkerImage() { return MakeImage(32, 32, kWalkerRowHeight); }

struct Point {
  double x, y;
};

// A leg from hip to foot through a knee, with a shoe pointing the way the figure faces.
void DrawSideLeg(Image& image, Point hip, Point knee, Point foot, bool near) {
  Rgb leg = near ? kLeg : kLegShade;
  Rgb shoe = near ? kShoe : kShoeShade;
  Outline outline = near ? Outline::kFull : Outline::kOuter;
  Mask limb = Unite(CapsuleMask(image, hip.x, hip.y, knee.x, knee.y, 3.0),
                    CapsuleMask(image, knee.x, knee.y, foot.x, foot.y, 2.8));
  Stamp(image, limb, leg, outline);
  Stamp(image, EllipseMask(image, foot.x - 2.0, foot.y + 1.0, 4.2, 2.6), shoe, outline);
}

void DrawSideArm(Image& image, Point shoulder, Point elbow, Point hand, bool near) {
  Rgb sleeve = near ? kTunic : kTunicShade;
  Outline outline = near ? Outline::kFull : Outline::kOuter;
  Mask limb = Unite(CapsuleMask(image, shoulder.x, shoulder.y, elbow.x, elbow.y, 2.6),
                    CapsuleMask(image, elbow.x, elbow.y, hand.x, hand.y, 2.4));
  Stamp(image, limb, sleeve, outline);
  Stamp(image, EllipseMask(image, hand.x, hand.y + 1.0, 2.6, 2.8), kSkin, outline);
}

void DrawSideBody(Image& image) {
  Mask tunic = Unite(CapsuleMask(image, 17.0, 27.0, 17.0, 38.0, 7.0), EllipseMask(image, 17.0, 42.0, 8.5, 5.0));
  Stamp(image, tunic, kTunic, Outline::kOuter);
  // Shade the back of the tunic so the body reads as round.
  Stamp(image, Intersect(tunic, RectMask(image, 21.0, 0.0, 32.0, 64.0)), kTunicShade, Outline::kNone);
  Stamp(image, Intersect(tunic, RectMask(image, 0.0, 36.0, 32.0, 40.0)), kBelt, Outline::kNone);
}

// Hood with the face opening on the left, the hood's tip trailing behind.
void DrawSideHead(Image& image) {
  Stamp(image, CapsuleMask(image, 22.0, 10.0, 28.0, 20.0, 2.8), kHoodShade, Outline::kOuter);
  Mask hood = EllipseMask(image, 17.5, 13.0, 9.5, 10.5);
  Stamp(image, hood, kHood, Outline::kOuter);
  Mask face = Intersect(EllipseMask(image, 12.0, 15.0, 5.5, 7.0), hood);
  Stamp(image, face, kSkin, Outline::kNone);
  Stamp(image, EllipseMask(image, 6.5, 16.0, 1.0, 1.2), kSkin, Outline::kOuter);  // nose
  Dot(image, 10.5, 13.5, kInk);                                                 // eye
  Dot(image, 12.5, 19.5, kCheek);
}

// Frame 1: mid-stride, legs apart, arms swinging against them.
Image DrawWalkerSide1() {
  Image image = NewWalkerImage();
  DrawSideArm(image, {17.0, 28.0}, {13.0, 34.0}, {8.5, 38.0}, false);
  DrawSideLeg(image, {18.0, 44.0}, {22.0, 51.0}, {26.0, 58.0}, false);
  DrawSideLeg(image, {16.0, 44.0}, {12.0, 51.0}, {8.0, 58.0}, true);
  DrawSideBody(image);
  DrawSideHead(image);
  DrawSideArm(image, {17.0, 28.0}, {20.0, 34.0}, {24.5, 39.0}, true);
  return image;
}

// Frame 2: passing, the far leg lifted behind, arms close to the body.
Image DrawWalkerSide2() {
  Image image = NewWalkerImage();
  DrawSideArm(image, {17.0, 28.0}, {15.0, 34.0}, {13.5, 40.0}, false);
  DrawSideLeg(image, {18.0, 44.0}, {21.0, 51.0}, {24.0, 54.0}, false);
  DrawSideLeg(image, {16.0, 44.0}, {16.0, 51.0}, {16.5, 58.0}, true);
  DrawSideBody(image);
  DrawSideHead(image);
  DrawSideArm(image, {17.0, 28.0}, {19.0, 34.0}, {20.0, 40.0}, true);
  return image;
}

// Front and back views share the body; `front` adds the buckle.
void DrawFacingBody(Image& image, bool front) {
  Mask tunic = Unite(CapsuleMask(image, 16.0, 27.0, 16.0, 38.0, 8.0), EllipseMask(image, 16.0, 42.0, 9.5, 5.0));
  Stamp(image, tunic, kTunic, Outline::kOuter);
  Stamp(image, Intersect(tunic, RectMask(image, 22.0, 0.0, 32.0, 64.0)), kTunicShade, Outline::kNone);
  Stamp(image, Intersect(tunic, RectMask(image, 0.0, 36.0, 32.0, 40.0)), kBelt, Outline::kNone);
  if (front) Stamp(image, RectMask(image, 14.0, 36.0, 18.0, 40.0), kBuckle, Outline::kNone);
}

void DrawFacingArm(Image& image, Point shoulder, Point hand) {
  Stamp(image, CapsuleMask(image, shoulder.x, shoulder.y, hand.x, hand.y, 2.7), kTunic, Outline::kOuter);
  Stamp(image, EllipseMask(image, hand.x, hand.y + 1.5, 2.7, 2.8), kSkin, Outline::kOuter);
}

void DrawFacingLeg(Image& image, Point hip, Point foot, Rgb shoe) {
  Stamp(image, CapsuleMask(image, hip.x, hip.y, foot.x, foot.y, 3.2), kLeg, Outline::kOuter);
  Stamp(image, EllipseMask(image, foot.x, foot.y + 1.5, 3.8, 2.8), shoe, Outline::kOuter);
}

// MUM3, walking up the screen: seen from behind, the left leg lifted mid-step and the right
// arm swung forward (so it looks shorter). The saver mirrors it for the other step.
Image DrawWalkerUp() {
  Image image = NewWalkerImage();
  DrawFacingLeg(image, {12.0, 44.0}, {11.5, 53.0}, kShoeShade);  // sole turned to us
  DrawFacingLeg(image, {20.0, 44.0}, {20.5, 58.0}, kShoe);
  DrawFacingArm(image, {8.0, 28.0}, {5.5, 41.0});
  DrawFacingArm(image, {24.0, 28.0}, {25.5, 36.0});
  DrawFacingBody(image, false);
  Mask hood = EllipseMask(image, 16.0, 13.5, 10.5, 10.5);
  Stamp(image, hood, kHood, Outline::kOuter);
  // A seam down the back of the hood and its tip hanging over the shoulders.
  Stamp(image, Intersect(hood, RectMask(image, 21.0, 0.0, 32.0, 64.0)), kHoodShade, Outline::kNone);
  Stamp(image, RectMask(image, 15.0, 6.0, 17.0, 22.0), kHoodShade, Outline::kNone);
  Stamp(image, CapsuleMask(image, 16.0, 22.0, 16.5, 29.0, 2.8), kHoodShade, Outline::kFull);
  return image;
}

// MUM4, walking down the screen: face to us, the left leg lifted towards us and the right
// arm swung forward. The saver mirrors it for the other step.
Image DrawWalkerDown() {
  Image image = NewWalkerImage();
  DrawFacingLeg(image, {20.0, 44.0}, {20.5, 58.0}, kShoe);
  DrawFacingLeg(image, {12.0, 44.0}, {11.0, 54.0}, kShoe);
  DrawFacingArm(image, {8.0, 28.0}, {6.0, 36.5});
  DrawFacingArm(image, {24.0, 28.0}, {26.5, 41.0});
  DrawFacingBody(image, true);
  Mask hood = EllipseMask(image, 16.0, 13.5, 10.5, 10.5);
  Stamp(image, hood, kHood, Outline::kOuter);
  Stamp(image, Intersect(hood, RectMask(image, 23.0, 0.0, 32.0, 64.0)), kHoodShade, Outline::kNone);
  Stamp(image, Intersect(EllipseMask(image, 16.0, 15.5, 7.0, 7.5), hood), kSkin, Outline::kFull);
  Dot(image, 13.5, 14.5, kInk);  // eyes
  Dot(image, 18.5, 14.5, kInk);
  Dot(image, 11.5, 18.5, kCheek);
  Dot(image, 20.5, 18.5, kCheek);
  Dot(image, 15.5, 19.5, kHoodShade);  // mouth
  return image;
}

// ---------------------------------------------------------------------------------------
// Backdrop: a night sky with aurora curtains over a glowing horizon. The saver turns it a
// quarter turn counter-clockwise, so the picture's left edge becomes the bottom of the
// screen: the horizon lies along the left, the sky deepens to the right, and the curtains
// run top to bottom here to hang across the screen. Unturned it reads as deep water.

Colour Gaussian2(const Colour& tint, double dx, double dy, double radius) {
  double k = std::exp(-(dx * dx + dy * dy) / (2.0 * radius * radius));
  return {tint.r * k, tint.g * k, tint.b * k};
}

Image DrawBackdrop() {
  const int size = 256;
  Image image = MakeImage(size, size, 1.0);
  std::vector<Colour> sky(static_cast<size_t>(size) * size);

  const Colour horizon = {28, 74, 104};
  const Colour middle = {16, 30, 72};
  const Colour zenith = {10, 10, 34};
  const Colour green = {60, 220, 150};
  const Colour teal = {40, 170, 210};
  const Colour violet = {150, 70, 200};

  // Curtain centre lines: x = base + sum of two waves in y, each with its own colour.
  struct Curtain {
    double base, amp1, freq1, phase1, amp2, freq2, phase2, width, strength;
    Colour low, high;
  };
  const Curtain curtains[] = {
      {0.38, 0.06, 1.3, 0.4, 0.02, 3.7, 1.9, 0.050, 0.85, green, teal},
      {0.56, 0.05, 1.7, 2.2, 0.025, 4.3, 0.3, 0.040, 0.60, teal, violet},
      {0.74, 0.07, 1.1, 4.1, 0.02, 5.1, 2.7, 0.035, 0.45, violet, teal},
  };

  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double u = (x + 0.5) / size;  // 0 horizon .. 1 zenith
      double v = (y + 0.5) / size;
      Colour c = u < 0.45 ? Mix(horizon, middle, SmoothStep(0.0, 0.45, u))
                          : Mix(middle, zenith, SmoothStep(0.45, 1.0, u));
      // A soft moonlit glow low in the sky, off centre.
      double gx = u - 0.18;
      double gy = v - 0.62;
      c = Add(c, Colour{60, 80, 90}, std::exp(-(gx * gx + gy * gy) / 0.03));

      for (const Curtain& k : curtains) {
        double centre = k.base + k.amp1 * std::sin(2.0 * kPi * k.freq1 * v + k.phase1) +
                        k.amp2 * std::sin(2.0 * kPi * k.freq2 * v + k.phase2);
        double d = u - centre;
        // Sharp lower hem, long fade upwards, like a real curtain of light.
        double across = d < 0.0 ? std::exp(-(d * d) / (2.0 * 0.25 * k.width * k.width))
                                : std::exp(-(d * d) / (2.0 * 2.0 * k.width * k.width));
        // Vertical rays, constant along the curtain's fall.
        double rays = 0.7 + 0.18 * std::sin(v * 71.0 + 1.3 * std::sin(v * 13.0)) +
                      0.12 * std::sin(v * 173.0 + k.phase2);
        double tone = Clamp01(0.5 + d / (4.0 * k.width));
        c = Add(c, Mix(k.low, k.high, tone), 0.55 * k.strength * across * rays);
      }

      // Darken towards the edges so the sliding strips fade into the black behind them.
      double ex = std::min(u, 1.0 - u);
      double ey = std::min(v, 1.0 - v);
      double edge = 0.55 + 0.45 * SmoothStep(0.0, 0.18, std::min(ex, ey));
      c = {c.r * edge, c.g * edge, c.b * edge};
      sky[static_cast<size_t>(y) * size + x] = c;
    }
  }

  // Stars, thicker towards the zenith, a few larger ones with a tint.
  Random random = {0x6D1A7E5u};
  for (int i = 0; i < 230; ++i) {
    double sx = NextUnit(random);
    double sy = NextUnit(random);
    double brightness = NextUnit(random);
    double tintPick = NextUnit(random);
    if (NextUnit(random) > 0.25 + 0.75 * sx) continue;  // fewer near the horizon
    double px = sx * size;
    double py = sy * size;
    bool large = brightness > 0.92;
    double radius = large ? 1.1 : 0.55 + 0.25 * brightness;
    Colour tint = tintPick < 0.6 ? Colour{230, 235, 255} : tintPick < 0.85 ? Colour{180, 210, 255} : Colour{255, 225, 170};
    double strength = 0.35 + 0.65 * brightness;
    int x0 = std::max(0, static_cast<int>(px) - 4);
    int x1 = std::min(size - 1, static_cast<int>(px) + 4);
    int y0 = std::max(0, static_cast<int>(py) - 4);
    int y1 = std::min(size - 1, static_cast<int>(py) + 4);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        Colour& c = sky[static_cast<size_t>(y) * size + x];
        c = Add(c, Gaussian2(tint, x + 0.5 - px, y + 0.5 - py, radius), strength);
        if (large) {
          // A faint cross of light on the brightest.
          double dx = x + 0.5 - px;
          double dy = y + 0.5 - py;
          double arm = std::exp(-std::fabs(dx) * 3.0) * std::exp(-std::fabs(dy) * 0.8) +
                       std::exp(-std::fabs(dy) * 3.0) * std::exp(-std::fabs(dx) * 0.8);
          c = Add(c, tint, 0.18 * arm);
        }
      }
    }
  }

  for (size_t i = 0; i < sky.size(); ++i) image.pixels[i] = ToRgb(sky[i]);
  return image;
}

// ---------------------------------------------------------------------------------------
// Overlay: a glowing mandala on clear black. Shapes have hard edges with full colour at the
// rim, never fading to near-black, so there is no dark halo when it fades in over the scene.

// Colour across a band: the rim colour at the edge, the core colour along the middle.
Colour Band(const Colour& rim, const Colour& core, double depth) { return Mix(rim, core, std::pow(Clamp01(depth), 0.8)); }

// Lens-shaped petal along the ray at angle `axis`, from radius r0 to r1, half-width w at
// its widest. Returns depth 0..1 inside (1 on the centre line), or -1 outside.
double PetalDepth(double r, double angle, double axis, double r0, double r1, double w) {
  if (r <= r0 || r >= r1) return -1.0;
  double da = std::remainder(angle - axis, 2.0 * kPi);
  if (std::fabs(da) > kPi / 2.0) return -1.0;
  double across = std::fabs(r * std::sin(da));
  double halfWidth = w * std::sin(kPi * (r - r0) / (r1 - r0));
  if (across >= halfWidth) return -1.0;
  return 1.0 - across / halfWidth;
}

// Depth within a ring of radii inner..outer, or -1 outside.
double RingDepth(double r, double inner, double outer) {
  if (r < inner || r > outer) return -1.0;
  double mid = 0.5 * (inner + outer);
  return 1.0 - std::fabs(r - mid) / (0.5 * (outer - inner));
}

// The mandala at a point given from its centre, -1 to 1 on each axis: false where it is
// clear, else true with its colour.
bool MandalaAt(double dx, double dy, Colour* colour) {
  const Colour goldRim = {214, 120, 60};
  const Colour goldCore = {255, 236, 170};
  const Colour cyanRim = {48, 132, 196};
  const Colour cyanCore = {200, 250, 255};
  const Colour lilacRim = {130, 76, 190};
  const Colour lilacCore = {236, 196, 255};
  const int petals = 12;

  double r = std::sqrt(dx * dx + dy * dy);
  double a = std::atan2(dy, dx);
  bool inside = false;
  Colour c = {0, 0, 0};

  // Painted back to front: later layers win.
  double ringOuter = 0.935 + 0.03 * std::cos(petals * 2.0 * a);
  double d = RingDepth(r, 0.80, ringOuter);
  if (d >= 0.0) {
    inside = true;
    c = Band(goldRim, goldCore, d);
  }
  // A bead beyond the tip of each cyan petal.
  for (int i = 0; i < petals; ++i) {
    double ba = i * 2.0 * kPi / petals;
    double bx = dx - 0.74 * std::cos(ba);
    double by = dy - 0.74 * std::sin(ba);
    double br = std::sqrt(bx * bx + by * by);
    if (br < 0.035) {
      inside = true;
      c = Band(cyanRim, cyanCore, 1.0 - br / 0.035);
    }
  }
  // Slim lilac petals reaching out between the cyan ones, then the cyan petals with
  // windows cut in them.
  for (int i = 0; i < petals; ++i) {
    double axis = (i + 0.5) * 2.0 * kPi / petals;
    double pd = PetalDepth(r, a, axis, 0.30, 0.78, 0.07);
    if (pd >= 0.0) {
      inside = true;
      c = Band(lilacRim, lilacCore, pd);
    }
  }
  for (int i = 0; i < petals; ++i) {
    double axis = i * 2.0 * kPi / petals;
    double pd = PetalDepth(r, a, axis, 0.27, 0.68, 0.11);
    if (pd >= 0.0) {
      inside = true;
      c = Band(cyanRim, cyanCore, pd);
      if (PetalDepth(r, a, axis, 0.40, 0.58, 0.035) >= 0.0) inside = false;  // window
    }
  }
  d = RingDepth(r, 0.19, 0.26);
  if (d >= 0.0) {
    inside = true;
    c = Band(goldRim, goldCore, d);
  }
  // Eight-pointed star in the middle of the clear centre.
  double starEdge = 0.045 + 0.075 * std::pow(std::fabs(std::cos(4.0 * a)), 4.0);
  if (r < starEdge) {
    inside = true;
    c = Band(goldRim, Colour{255, 252, 230}, 1.0 - r / starEdge);
  }

  *colour = c;
  return inside;
}

Image DrawOverlay() {
  const int size = 256;
  Image image = MakeImage(size, size, 1.0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Colour c;
      if (MandalaAt((x + 0.5 - size / 2.0) / (size / 2.0), (y + 0.5 - size / 2.0) / (size / 2.0), &c)) {
        At(image, x, y) = ToRgb(c);
      }
    }
  }
  return image;
}

// ---------------------------------------------------------------------------------------
// Icon: the mandala on a disc of the backdrop's night sky, drawn afresh at each size with
// 8 x 8 samples a pixel, so its edges are smooth and the disc's rim fades into the alpha.

struct Rgba {
  uint8_t r, g, b, a;
};

struct IconImage {
  int size = 0;
  std::vector<Rgba> pixels;  // top row first
};

IconImage DrawIcon(int size) {
  const int samples = 8;
  const Colour centre = {20, 44, 88};
  const Colour rim = {10, 10, 34};
  IconImage icon;
  icon.size = size;
  icon.pixels.assign(static_cast<size_t>(size) * size, Rgba{0, 0, 0, 0});
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Colour sum = {0, 0, 0};
      int covered = 0;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          double dx = (x + (sx + 0.5) / samples) / size * 2.0 - 1.0;
          double dy = (y + (sy + 0.5) / samples) / size * 2.0 - 1.0;
          double r = std::sqrt(dx * dx + dy * dy);
          if (r > 1.0) continue;
          Colour c;
          if (!MandalaAt(dx / 0.94, dy / 0.94, &c)) c = Mix(centre, rim, SmoothStep(0.0, 1.0, r));
          sum = Add(sum, c, 1.0);
          ++covered;
        }
      }
      if (covered == 0) continue;
      Rgb c = ToRgb({sum.r / covered, sum.g / covered, sum.b / covered});
      icon.pixels[static_cast<size_t>(y) * size + x] = {c.r, c.g, c.b, ToByte(255.0 * covered / (samples * samples))};
    }
  }
  return icon;
}

// An .ico file of 32-bit images: each a bottom-up BGRA bitmap of twice its height, the
// second half being the 1-bit mask of the fully transparent pixels.
bool WriteIco(const std::string& path, const std::vector<IconImage>& icons) {
  std::vector<std::vector<uint8_t>> bitmaps;
  for (const IconImage& icon : icons) {
    const int size = icon.size;
    const uint32_t maskRowBytes = ((size + 31) / 32) * 4;
    std::vector<uint8_t> bitmap;
    PutLe32(bitmap, 40);
    PutLe32(bitmap, size);
    PutLe32(bitmap, 2 * size);
    PutLe16(bitmap, 1);
    PutLe16(bitmap, 32);
    PutLe32(bitmap, 0);
    PutLe32(bitmap, size * size * 4 + maskRowBytes * size);
    for (int i = 0; i < 4; ++i) PutLe32(bitmap, 0);
    for (int y = size - 1; y >= 0; --y) {
      for (int x = 0; x < size; ++x) {
        const Rgba& p = icon.pixels[static_cast<size_t>(y) * size + x];
        bitmap.insert(bitmap.end(), {p.b, p.g, p.r, p.a});
      }
    }
    for (int y = size - 1; y >= 0; --y) {
      std::vector<uint8_t> row(maskRowBytes, 0);
      for (int x = 0; x < size; ++x) {
        if (icon.pixels[static_cast<size_t>(y) * size + x].a == 0) row[x / 8] |= 0x80 >> (x % 8);
      }
      bitmap.insert(bitmap.end(), row.begin(), row.end());
    }
    bitmaps.push_back(bitmap);
  }

  std::vector<uint8_t> out;
  PutLe16(out, 0);
  PutLe16(out, 1);  // an icon, not a cursor
  PutLe16(out, static_cast<uint32_t>(icons.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(icons.size());
  for (size_t i = 0; i < icons.size(); ++i) {
    out.push_back(static_cast<uint8_t>(icons[i].size));
    out.push_back(static_cast<uint8_t>(icons[i].size));
    out.push_back(0);  // no palette
    out.push_back(0);
    PutLe16(out, 1);   // planes
    PutLe16(out, 32);  // bits per pixel
    PutLe32(out, static_cast<uint32_t>(bitmaps[i].size()));
    PutLe32(out, offset);
    offset += static_cast<uint32_t>(bitmaps[i].size());
  }
  for (const std::vector<uint8_t>& bitmap : bitmaps) out.insert(out.end(), bitmap.begin(), bitmap.end());

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_pictures OUTPUT_DIR ICON_FILE\n");
    return 1;
  }
  std::string dir = argv[1];
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';

  struct Picture {
    const char* name;
    Image image;
  };
  const Picture pictures[] = {
      {"background.bmp", DrawBackdrop()},   {"background2.bmp", DrawOverlay()},
      {"MUM1.bmp", DrawWalkerSide1()},      {"MUM2.bmp", DrawWalkerSide2()},
      {"MUM3.bmp", DrawWalkerUp()},         {"MUM4.bmp", DrawWalkerDown()},
  };
  for (const Picture& picture : pictures) {
    std::string path = dir + picture.name;
    if (!WriteBmp(path, picture.image)) {
      std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  if (!WriteIco(argv[2], {DrawIcon(16), DrawIcon(32), DrawIcon(48)})) {
    std::fprintf(stderr, "make_pictures: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
