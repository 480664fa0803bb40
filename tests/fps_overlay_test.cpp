#include "linux/fps_overlay.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fake_host.h"
#include "scene/frame_drawing.h"
#include "scene/scene_state.h"
#include "scene_fixture.h"
#include "shell/shell_state.h"

namespace {

const Rgba kBlack = {0, 0, 0, 255};
const Rgba kWhite = {255, 255, 255, 255};

// The smallest rectangle holding every pixel that passes, and how many pass.
struct Region {
  int left = INT_MAX, bottom = INT_MAX, right = -1, top = -1;
  long count = 0;
  int Width() const { return right - left + 1; }
  int Height() const { return top - bottom + 1; }
  bool Filled() const { return count > 0 && count == static_cast<long>(Width()) * Height(); }
};

class FpsOverlay : public RealScene {
 protected:
  // The picture the overlay is drawn over: the scene's frame with a backdrop of mid-tone
  // squares, neither of the overlay's colours.
  int StartScene(int w, int h) {
    settings.backdropSize = 64;
    settings.walkerCount = 3;
    return Start(w, h, {{"background.bmp", BmpBytes(64, [](int x, int y) {
                           return (x / 8 + y / 8) % 2 ? 0x4070A0u : 0xA07040u;
                         })}});
  }
  // Reads the drawing buffer back into fake.frame, as presenting does.
  void ReadBack() { SwapBuffers(shell.saverDc); }
  template <typename Test>
  Region Find(Test pass) const {
    Region found;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!pass(x, y)) continue;
        found.left = std::min(found.left, x);
        found.right = std::max(found.right, x);
        found.bottom = std::min(found.bottom, y);
        found.top = std::max(found.top, y);
        ++found.count;
      }
    }
    return found;
  }
  Region FindWhite() const {
    return Find([this](int x, int y) { return Pixel(x, y) == kWhite; });
  }
};

// Everything the overlay could touch and must give back, by name.
std::map<std::string, std::vector<double>> GlState() {
#define MIRVANE_STATE(name, count) {#name, name, count}
  const struct {
    const char* name;
    GLenum value;
    int count;
  } queries[] = {
      MIRVANE_STATE(GL_MATRIX_MODE, 1),          MIRVANE_STATE(GL_MODELVIEW_MATRIX, 16),
      MIRVANE_STATE(GL_PROJECTION_MATRIX, 16),   MIRVANE_STATE(GL_TEXTURE_MATRIX, 16),
      MIRVANE_STATE(GL_MODELVIEW_STACK_DEPTH, 1), MIRVANE_STATE(GL_PROJECTION_STACK_DEPTH, 1),
      MIRVANE_STATE(GL_ATTRIB_STACK_DEPTH, 1),   MIRVANE_STATE(GL_VIEWPORT, 4),
      MIRVANE_STATE(GL_CURRENT_COLOR, 4),        MIRVANE_STATE(GL_CURRENT_TEXTURE_COORDS, 4),
      MIRVANE_STATE(GL_TEXTURE_BINDING_2D, 1),   MIRVANE_STATE(GL_TEXTURE_2D, 1),
      MIRVANE_STATE(GL_DEPTH_TEST, 1),           MIRVANE_STATE(GL_DEPTH_FUNC, 1),
      MIRVANE_STATE(GL_DEPTH_WRITEMASK, 1),      MIRVANE_STATE(GL_BLEND, 1),
      MIRVANE_STATE(GL_BLEND_SRC, 1),            MIRVANE_STATE(GL_BLEND_DST, 1),
      MIRVANE_STATE(GL_POLYGON_SMOOTH, 1),       MIRVANE_STATE(GL_CULL_FACE, 1),
      MIRVANE_STATE(GL_VERTEX_ARRAY, 1),         MIRVANE_STATE(GL_TEXTURE_COORD_ARRAY, 1),
      MIRVANE_STATE(GL_COLOR_ARRAY, 1),          MIRVANE_STATE(GL_COLOR_CLEAR_VALUE, 4),
  };
#undef MIRVANE_STATE
  std::map<std::string, std::vector<double>> state;
  for (const auto& query : queries) {
    GLdouble values[16] = {};
    glGetDoublev(query.value, values);
    state[query.name].assign(values, values + query.count);
  }
  return state;
}

// At 1280 x 720, over a frame of the scene and a depth buffer nearer than anything: a
// black box with white glyphs, a few pixels from the corner, and not a pixel changed
// elsewhere. The scene leaves texturing on with a texture bound, so untextured quads show.
TEST_F(FpsOverlay, TheTextIsAWhiteOnBlackBoxInTheLowerLeftCornerAndNothingElseChanges) {
  ASSERT_EQ(StartScene(1280, 720), 1);
  scene.fade = 1;
  DrawFrame();
  const std::vector<unsigned char> scenePixels = fake.frame;
  glClearDepth(0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1);

  DrawFpsOverlay(width, height, "fps: 29.9  busy: 37%");
  ReadBack();
  Region changed = Find([&](int x, int y) {
    size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return memcmp(&fake.frame[at], &scenePixels[at], 3) != 0;
  });
  EXPECT_GE(changed.left, 2);
  EXPECT_LE(changed.left, 16);
  EXPECT_GE(changed.bottom, 2);
  EXPECT_LE(changed.bottom, 16);
  EXPECT_GE(changed.Height(), 7 * 2);  // twice the glyphs' height
  EXPECT_LE(changed.Height(), 40);
  EXPECT_LE(changed.right, width / 3);
  EXPECT_TRUE(changed.Filled()) << "a box, not loose glyphs";
  long black = 0, white = 0;
  for (int y = changed.bottom; y <= changed.top; ++y) {
    for (int x = changed.left; x <= changed.right; ++x) {
      Rgba seen = Pixel(x, y);
      black += seen == kBlack;
      white += seen == kWhite;
    }
  }
  EXPECT_EQ(black + white, changed.count) << "only the box's and the text's colours";
  EXPECT_GT(white, changed.count / 10);
  EXPECT_GT(black, changed.count / 2);
}

// As the scene leaves the state after its frame, and with a tint and a moved modelview
// besides, so that putting back differs from setting defaults.
TEST_F(FpsOverlay, EveryGlStateIsAsItWasBefore) {
  ASSERT_EQ(StartScene(320, 240), 1);
  DrawFrame();
  glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
  glTranslatef(0.5f, -0.25f, -2);
  const auto before = GlState();
  const struct {
    int width, height;
    const char* text;
  } calls[] = {{320, 240, "fps: 29.9  busy: 37%"}, {320, 240, ""}, {0, 0, "fps: --"}, {160, 120, "fps: --"}};
  for (const auto& call : calls) {
    SCOPED_TRACE(testing::Message() << call.width << " x " << call.height << " \"" << call.text << "\"");
    DrawFpsOverlay(call.width, call.height, call.text);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(GlState(), before);
  }
}

// A dash is one bar of five glyph pixels, a dot a square of two lying below it: the glyphs
// stand upright, twice their size at 720 lines and never smaller than their own.
TEST_F(FpsOverlay, TheGlyphsStandUprightAtAScaleThatGrowsWithTheHeight) {
  ASSERT_TRUE(MakeContext(1920, 1080));
  const struct {
    int width, height, scale;
  } cases[] = {{1920, 1080, 3}, {1280, 720, 2}, {800, 600, 1}, {320, 200, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    glClear(GL_COLOR_BUFFER_BIT);  // black, as the box is: only the glyphs show
    DrawFpsOverlay(c.width, c.height, "-");
    ReadBack();
    Region dash = FindWhite();
    glClear(GL_COLOR_BUFFER_BIT);
    DrawFpsOverlay(c.width, c.height, ".");
    ReadBack();
    Region dot = FindWhite();
    EXPECT_TRUE(dash.Filled());
    EXPECT_EQ(dash.Width(), 5 * c.scale);
    EXPECT_EQ(dash.Height(), c.scale);
    EXPECT_TRUE(dot.Filled());
    EXPECT_EQ(dot.Width(), 2 * c.scale);
    EXPECT_EQ(dot.Height(), 2 * c.scale);
    EXPECT_LT(dot.top, dash.bottom);
    EXPECT_LT(dash.top, c.height / 10);
  }
}

// Frames ending at i / rate seconds for i = first..last, each busy for `busy` seconds.
struct Frames {
  double rate;
  int first, last;
  double busy;
};

TEST(FpsCounting, TheFiguresAreThoseOfTheLastWholeSecond) {
  const struct {
    const char* what;
    std::vector<Frames> frames;
    const char* shown;
  } cases[] = {
      {"no frame yet", {}, "fps: --"},
      {"just under a second", {{30, 0, 29, 0.01}}, "fps: --"},
      {"one second at 30 frames of 10 ms", {{30, 0, 30, 0.01}}, "fps: 30.0  busy: 30%"},
      {"the figures hold until the next second is whole",
       {{30, 0, 30, 0.01}, {60, 61, 119, 0.008}},
       "fps: 30.0  busy: 30%"},
      {"the next second replaces them", {{30, 0, 30, 0.01}, {60, 61, 120, 0.008}}, "fps: 60.0  busy: 48%"},
      {"a gap of ten seconds is one slow window", {{30, 0, 30, 0.01}, {1, 11, 11, 0.01}}, "fps: 0.1  busy: 0%"},
      {"and the second after it is counted afresh",
       {{30, 0, 30, 0.01}, {1, 11, 11, 0.01}, {60, 661, 720, 0.008}},
       "fps: 60.0  busy: 48%"},
      {"frames slower than a second", {{0.4, 0, 2, 2.5}}, "fps: 0.4  busy: 100%"},
      {"more busy time than time passed (a coarse clock)", {{30, 0, 30, 0.05}}, "fps: 30.0  busy: 100%"},
      {"a clock that runs back opens a new window there",
       {{30, 0, 30, 0.01}, {30, 15, 45, 0.02}},
       "fps: 30.0  busy: 60%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FpsCounter counter = {};
    for (const Frames& run : c.frames) {
      for (int i = run.first; i <= run.last; ++i) CountFrame(&counter, i / run.rate, run.busy);
    }
    char text[kFpsTextSize];
    FormatFps(counter, text, sizeof text);
    EXPECT_STREQ(text, c.shown);
  }
}

// Counting, formatting and drawing, frame after frame, as the program's loop does.
TEST_F(FpsOverlay, NothingIsAllocatedFromOneFrameToTheNext) {
  if (!HeapCountingWorks()) GTEST_SKIP() << "another heap stands in (sanitizer or valgrind): nothing to count";
  ASSERT_TRUE(MakeContext(320, 240));
  fpsCounter = FpsCounter();
  char text[kFpsTextSize];
  auto frame = [&](int i) {
    CountFrame(&fpsCounter, i / 60.0, 0.005);
    FormatFps(fpsCounter, text, sizeof text);
    DrawFpsOverlay(width, height, text);
  };
  for (int i = 0; i < 10; ++i) frame(i);  // Mesa's own first-use allocations
  StartCountingHeap();
  for (int i = 10; i <= 200; ++i) frame(i);
  HeapCount count = StopCountingHeap();
  EXPECT_EQ(count.allocations, 0);
  EXPECT_STREQ(text, "fps: 60.0  busy: 30%");
}

}  // namespace
