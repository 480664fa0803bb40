#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "fake_host.h"
#include "scene/ripple_sheets.h"
#include "scene/scene_state.h"
#include "test_files.h"

namespace {

// One strip as its six vertices give it, after checking they come in the order top-left,
// top-right, bottom-left, top-right, bottom-left, bottom-right at one depth.
struct Strip {
  float left, right, top, bottom, z;
};

class RippleSheets : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override {
    ExpectGuardsUntouched();
    ResetProgramState();
  }

  // Arrays for n strips, unwritten values NaN, with a guard strip after each that no
  // build may touch.
  void UseStrips(int n) {
    if (!backdrop.empty()) ExpectGuardsUntouched();
    scene.stripCount = n;
    backdrop.assign(n * 18, NAN);
    overlay.assign(n * 18, NAN);
    texCoords.assign(n * 12, NAN);
    backdrop.resize(backdrop.size() + 18, kGuard);
    overlay.resize(overlay.size() + 18, kGuard);
    texCoords.resize(texCoords.size() + 12, kGuard);
    scene.backdropVertices = backdrop.data();
    scene.overlayVertices = overlay.data();
    scene.stripTexCoords = texCoords.data();
  }
  static constexpr float kGuard = 12345.0f;
  void ExpectGuardsUntouched() {
    for (const std::vector<float>* v : {&backdrop, &overlay, &texCoords}) {
      size_t guard = v == &texCoords ? 12 : 18;
      for (size_t i = v->size() - guard; i < v->size(); ++i) EXPECT_EQ((*v)[i], kGuard);
    }
  }

  static std::vector<Strip> Strips(const std::vector<float>& v) {
    std::vector<Strip> strips;
    for (size_t i = 0; i + 18 < v.size(); i += 18) {
      const float* s = &v[i];
      Strip strip = {s[0], s[3], s[1], s[7], s[2]};
      const float expected[18] = {strip.left,  strip.top,    strip.z, strip.right, strip.top,    strip.z,
                                  strip.left,  strip.bottom, strip.z, strip.right, strip.top,    strip.z,
                                  strip.left,  strip.bottom, strip.z, strip.right, strip.bottom, strip.z};
      for (int k = 0; k < 18; ++k) EXPECT_EQ(s[k], expected[k]) << "strip " << i / 18 << " value " << k;
      strips.push_back(strip);
    }
    return strips;
  }

  std::vector<Strip> Sheet(const SheetParams& params, int degrees) {
    std::vector<float>& out = &params == &kBackdropSheet ? backdrop : overlay;
    BuildRippleSheet(params, degrees, out.data());
    return Strips(out);
  }

  std::vector<float> backdrop, overlay, texCoords;
};

TEST_F(RippleSheets, SeventyTwoStripsCarryOneSinePeriodDownTheSheet) {
  UseStrips(72);
  std::vector<Strip> b = Sheet(kBackdropSheet, 0);
  ASSERT_EQ(b.size(), 72u);
  EXPECT_EQ(b[0].left, -3.8f);
  EXPECT_EQ(b[0].right, 3.8f);
  EXPECT_EQ(b[0].top, 3.8f);
  EXPECT_FLOAT_EQ(b[0].bottom, 3.8f - 7.6f / 72);
  EXPECT_FLOAT_EQ(b[18].left, -3.3f);   // a quarter period down: the full 0.5
  EXPECT_FLOAT_EQ(b[18].right, 4.3f);
  EXPECT_FLOAT_EQ(b[54].left, -4.3f);
  EXPECT_NEAR(b[71].bottom, -3.8f, 1e-6);
  // The degree factor is the single-precision 0.01745329, a little short of pi / 180, so
  // half a period leaves a trace of a shift.
  EXPECT_EQ(b[36].left, nextafterf(-3.8f, 0));
  for (const Strip& s : b) EXPECT_EQ(s.z, -3.0f);

  std::vector<Strip> o = Sheet(kOverlaySheet, 0);
  EXPECT_EQ(o[0].left, -1.2f);
  EXPECT_EQ(o[0].top, 1.2f);
  EXPECT_FLOAT_EQ(o[0].bottom, 1.2f - 2.4f / 72);
  EXPECT_FLOAT_EQ(o[18].left, -1.05f);
  EXPECT_FLOAT_EQ(o[18].right, 1.35f);
  EXPECT_NEAR(o[71].bottom, -1.2f, 1e-6);
  for (const Strip& s : o) EXPECT_EQ(s.z, -2.0f);

  // At 90 degrees the top strip is shifted by the full amplitude on both sheets.
  b = Sheet(kBackdropSheet, 90);
  o = Sheet(kOverlaySheet, 90);
  EXPECT_FLOAT_EQ(b[0].left, -3.3f);
  EXPECT_FLOAT_EQ(b[0].right, 4.3f);
  EXPECT_FLOAT_EQ(o[0].left, -1.05f);
  EXPECT_FLOAT_EQ(o[0].right, 1.35f);
  EXPECT_NEAR(b[18].left, -3.8f, 1e-6);
}

// Exact values, worked out apart from the program with the formula's own roundings: the step
// is 360 / strips cut to a whole number, the degree factor is the float 0.01745329 widened
// to double, everything is computed in double and rounded to float once. Each row differs
// from what pi / 180, the double 0.01745329, float arithmetic or an uncut step would give.
TEST_F(RippleSheets, StripEdgesAreTheFormulasDoubleResultsRoundedOnceToFloat) {
  struct Case {
    const SheetParams* params;
    int strips, degrees, strip;
    float left, right, top, bottom;
  } cases[] = {
      {&kBackdropSheet, 7, 0, 4, -0x1.00372ep+2f, 0x1.cc5e6ep+1f, -0x1.15f16p-1f, -0x1.a0ea0ep+0f},
      {&kOverlaySheet, 7, 90, 2, -0x1.3b2f0ep+0f, 0x1.2b375ap+0f, 0x1.075076p-1f, 0x1.5f15f2p-3f},
      {&kBackdropSheet, 100, 0, 53, -0x1.cf76e6p+1f, 0x1.fd55e8p+1f, -0x1.d2f1aap-3f, -0x1.374bc6p-2f},
      {&kOverlaySheet, 100, 0, 64, -0x1.3b2f0ep+0f, 0x1.2b375ap+0f, -0x1.581062p-2f, -0x1.70a3d8p-2f},
      {&kBackdropSheet, 72, 123, 5, -0x1.c47c32p+1f, 0x1.04284cp+2f, 0x1.a2d82ep+1f, 0x1.955556p+1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.strips << " strips at " << c.degrees << ", strip " << c.strip);
    UseStrips(c.strips);
    Strip s = Sheet(*c.params, c.degrees)[c.strip];
    EXPECT_EQ(s.left, c.left);
    EXPECT_EQ(s.right, c.right);
    EXPECT_EQ(s.top, c.top);
    EXPECT_EQ(s.bottom, c.bottom);
  }
}

// The texture coordinate of a strip's top edge is 1 - i / strips in double, rounded once.
TEST_F(RippleSheets, TextureCoordinatesAreDoubleResultsRoundedOnceToFloat) {
  struct Case {
    int strips, strip;
    float top;
  } cases[] = {
      {3, 1, 0x1.555556p-1f}, {7, 3, 0x1.24924ap-1f}, {72, 21, 0x1.6aaaaap-1f}, {400, 36, 0x1.d1eb86p-1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.strips << " strips, strip " << c.strip);
    UseStrips(c.strips);
    BuildSheets(0);
    EXPECT_EQ(texCoords[12 * c.strip + 1], c.top);
    EXPECT_EQ(texCoords[12 * (c.strip - 1) + 5], c.top);  // the bottom of the strip above
  }
}

// Every strip is a rigid band: neighbours meet edge to edge, each as wide as the sheet.
TEST_F(RippleSheets, StripsAreRigidBandsThatTileTheSheetTopToBottom) {
  for (int n : {1, 2, 7, 72, 100, 400}) {
    SCOPED_TRACE(n);
    UseStrips(n);
    for (const SheetParams* params : {&kBackdropSheet, &kOverlaySheet}) {
      for (int degrees : {0, 17, 90, 359}) {
        std::vector<Strip> strips = Sheet(*params, degrees);
        ASSERT_EQ(strips.size(), static_cast<size_t>(n));
        EXPECT_FLOAT_EQ(strips[0].top, static_cast<float>(params->halfExtent));
        EXPECT_NEAR(strips[n - 1].bottom, -params->halfExtent, 1e-6);
        for (int i = 0; i < n; ++i) {
          EXPECT_NEAR(strips[i].right - strips[i].left, params->fullExtent, 1e-5);
          EXPECT_NEAR(strips[i].top - strips[i].bottom, params->fullExtent / n, 1e-5);
          EXPECT_LE(fabs(strips[i].left + params->halfExtent), params->amplitude + 1e-6);
          if (i + 1 < n) {
            EXPECT_EQ(strips[i].bottom, strips[i + 1].top) << "strip " << i;
          }
        }
      }
    }
  }
}

TEST_F(RippleSheets, OneStripOrMoreThan360SlideTheWholeSheetAsOne) {
  struct Case {
    int degrees;
    double sine;
  } cases[] = {{0, 0}, {30, 0.5}, {90, 1}, {210, -0.5}, {270, -1}};
  for (int n : {1, 361, 400}) {
    UseStrips(n);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << n << " strips at " << c.degrees);
      std::vector<Strip> b = Sheet(kBackdropSheet, c.degrees);
      std::vector<Strip> o = Sheet(kOverlaySheet, c.degrees);
      for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(b[i].left, -3.8 + 0.5 * c.sine, 1e-5);
        EXPECT_NEAR(o[i].left, -1.2 + 0.15 * c.sine, 1e-5);
        EXPECT_EQ(b[i].left, b[0].left);
      }
    }
  }
}

// Strip i at d has the shift strip i + 1 has at d - step: the wave moves toward strip 0.
TEST_F(RippleSheets, TheRippleTravelsTowardTheTopStripAsTheDegreesGrow) {
  for (int n : {72, 100, 7, 3}) {
    int step = 360 / n;
    UseStrips(n);
    for (int degrees : {step, 40 + step, 359}) {
      SCOPED_TRACE(testing::Message() << n << " strips at " << degrees);
      std::vector<Strip> now = Sheet(kBackdropSheet, degrees);
      std::vector<Strip> before = Sheet(kBackdropSheet, degrees - step);
      int moved = 0;
      for (int i = 0; i + 1 < n; ++i) {
        EXPECT_EQ(now[i].left, before[i + 1].left) << "strip " << i;
        EXPECT_EQ(now[i].right, before[i + 1].right) << "strip " << i;
        moved += now[i].left != before[i].left;
      }
      EXPECT_GT(moved, 0);
    }
  }
}

TEST_F(RippleSheets, TextureCoordinatesRunFromOneAtTheTopToZeroAtTheBottom) {
  for (int n : {1, 3, 72, 400}) {
    SCOPED_TRACE(n);
    UseStrips(n);
    BuildSheets(0);
    for (int i = 0; i < n; ++i) {
      float top = texCoords[12 * i + 1], bottom = texCoords[12 * i + 5];
      const float expected[12] = {0, top, 1, top, 0, bottom, 1, top, 0, bottom, 1, bottom};
      for (int k = 0; k < 12; ++k) ASSERT_EQ(texCoords[12 * i + k], expected[k]) << "strip " << i << " value " << k;
      EXPECT_FLOAT_EQ(top, static_cast<float>(1.0 - static_cast<double>(i) / n));
      if (i + 1 < n) {
        EXPECT_EQ(bottom, texCoords[12 * (i + 1) + 1]);
      }
    }
    EXPECT_EQ(texCoords[1], 1.0f);
    EXPECT_EQ(texCoords[12 * (n - 1) + 5], 0.0f);
  }
  UseStrips(3);
  BuildSheets(0);
  EXPECT_EQ(texCoords[12 + 1], 2.0f / 3);  // not cut by integer division
}

TEST_F(RippleSheets, BuildSheetsCutsThePhaseToWholeDegrees) {
  UseStrips(72);
  for (float phase : {0.0f, 0.99f, 90.9f, 359.99f, 360.0f, 400.5f}) {
    SCOPED_TRACE(phase);
    BuildSheets(phase);
    std::vector<float> builtBackdrop = backdrop, builtOverlay = overlay;
    BuildRippleSheet(kBackdropSheet, static_cast<int>(floorf(phase)), backdrop.data());
    BuildRippleSheet(kOverlaySheet, static_cast<int>(floorf(phase)), overlay.data());
    EXPECT_EQ(builtBackdrop, backdrop);
    EXPECT_EQ(builtOverlay, overlay);
  }
}

}  // namespace
