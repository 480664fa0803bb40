#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "fake_host.h"
#include "scene/frame_tick.h"
#include "scene/ripple_sheets.h"
#include "scene/scene_state.h"
#include "scene/walkers.h"
#include "test_files.h"

namespace {

// A scene set up by hand, with no GL context: the drawing's GL calls are then no-ops, and
// only the clocks, the sheets and the walkers are looked at.
class FrameTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    scene.stripCount = 2;
    scene.backdropVertices = backdrop;
    scene.overlayVertices = overlay;
    scene.stripTexCoords = texCoords;
    UseWalkers({{HeadingLeft, 0, 0}});
    scene.startCursor = fake.cursor;
    srand(1);
  }
  void TearDown() override { ResetProgramState(); }

  void UseWalkers(const std::vector<Walker>& w) {
    walkers = w;
    sortTree.assign(SortTreeEntries(static_cast<int>(w.size())), SortNode{0, 0});
    scene.walkers = walkers.data();
    scene.sortTree = sortTree.data();
    scene.walkerCount = static_cast<int>(walkers.size());
  }
  // One tick at the given host time.
  int TickAt(DWORD ticks) {
    fake.ticks = ticks;
    return FrameTick();
  }
  // A scene whose previous tick was at `ticks`.
  void LastTickAt(DWORD ticks) { scene.lastTick = ticks; }
  // How far walker 0 went in the last tick, from the centre: the steps it took / 200.
  float StepsWalked() const { return (fabsf(walkers[0].x) + fabsf(walkers[0].y)) * 200; }

  float backdrop[2 * 18] = {};
  float overlay[2 * 18] = {};
  float texCoords[2 * 12] = {};
  std::vector<Walker> walkers;
  std::vector<SortNode> sortTree;
};

TEST_F(FrameTickTest, TheCursorMayWanderFivePixelsFromWhereItStartedOnEachAxis) {
  struct Case {
    LONG dx, dy;
    int goesOn;
  } cases[] = {
      {0, 0, 1},  {5, 5, 1},   {-5, -5, 1}, {5, -5, 1}, {-5, 5, 1}, {6, 0, 0},
      {-6, 0, 0}, {0, 6, 0},   {0, -6, 0},  {6, 6, 0},  {5, 6, 0},  {-6, -5, 0},
  };
  const POINT start = {300, 200};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    LastTickAt(1000);
    scene.phase = 0;
    scene.startCursor = start;
    fake.cursor = {start.x + c.dx, start.y + c.dy};
    int swaps = fake.swaps;
    EXPECT_EQ(TickAt(1016), c.goesOn);
    EXPECT_EQ(fake.swaps - swaps, c.goesOn);  // an ending tick draws nothing
    EXPECT_EQ(scene.phase, c.goesOn ? 1.0f : 0.0f);
  }
}

TEST_F(FrameTickTest, TheCursorIsMeasuredFromTheStartSoSlowDriftAddsUp) {
  LastTickAt(1000);
  fake.cursor.x = scene.startCursor.x + 3;
  EXPECT_EQ(TickAt(1016), 1);
  fake.cursor.x += 3;
  EXPECT_EQ(TickAt(1032), 0);
}

TEST_F(FrameTickTest, AnUnreadableCursorEndsTheRunWithoutAFrame) {
  LastTickAt(1000);
  fake.cursorReadable = false;
  EXPECT_EQ(TickAt(1016), 0);
  EXPECT_EQ(fake.swaps, 0);
}

TEST_F(FrameTickTest, TheFirstTickMeasuresNoTimeButDrawsAFrame) {
  walkers[0].x = 1;
  EXPECT_EQ(TickAt(5000), 1);
  EXPECT_EQ(scene.frameStep, 0.0f);
  EXPECT_EQ(scene.phase, 0.0f);
  EXPECT_EQ(scene.walkCycle, 0);
  EXPECT_EQ(scene.fade, 0.0f);
  EXPECT_EQ(scene.fadeRising, 1);
  EXPECT_EQ(walkers[0].x, 1.0f);
  EXPECT_EQ(scene.lastTick, 5000u);
  EXPECT_EQ(fake.swaps, 1);
  // The next tick measures from there.
  EXPECT_EQ(TickAt(5032), 1);
  EXPECT_EQ(scene.frameStep, 2.0f);
}

TEST_F(FrameTickTest, AOneSecondPauseMovesEveryClockByItsShare) {
  LastTickAt(1000);
  scene.phase = 10;
  scene.walkCycle = 0;
  scene.fade = 0.25f;
  EXPECT_EQ(TickAt(2000), 1);
  EXPECT_EQ(scene.frameStep, 62.5f);
  EXPECT_EQ(scene.phase, 72.5f);
  EXPECT_EQ(scene.walkCycle, 0);         // 62 steps: past 50, so back to 0
  EXPECT_FLOAT_EQ(scene.fade, 0.375f);   // an eighth of its range
  EXPECT_FLOAT_EQ(StepsWalked(), 62);
  EXPECT_EQ(scene.stepRemainderMs, 8u);
  EXPECT_EQ(scene.lastTick, 2000u);
}

TEST_F(FrameTickTest, ThePhasePassing360LosesOneTurnPerTick) {
  struct Case {
    float phase;
    DWORD elapsed;
    float expected;
  } cases[] = {
      {359, 16, 360},        // exactly 360 stays
      {359.5f, 16, 0.5f},
      {0, 5760, 360},
      {0, 5776, 1},
      {350, 10000, 615},     // 625 steps: still above 360 after one turn
      {615, 0, 255},         // and the next tick takes the next turn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.phase << " + " << c.elapsed << " ms");
    scene.phase = c.phase;
    LastTickAt(1000);
    TickAt(1000 + c.elapsed);
    EXPECT_FLOAT_EQ(scene.phase, c.expected);
  }
}

TEST_F(FrameTickTest, TheWalkCycleCountsWholeStepsAndStartsOverPast50) {
  struct Case {
    int walkCycle;
    DWORD elapsed;
    int expected;
  } cases[] = {
      {0, 15, 0}, {0, 16, 1}, {10, 224, 24}, {24, 16, 25}, {45, 80, 50}, {45, 96, 0},
      {50, 15, 50}, {50, 16, 0}, {0, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.walkCycle << " + " << c.elapsed << " ms");
    scene.walkCycle = c.walkCycle;
    scene.stepRemainderMs = 0;
    LastTickAt(1000);
    TickAt(1000 + c.elapsed);
    EXPECT_EQ(scene.walkCycle, c.expected);
  }
}

TEST_F(FrameTickTest, ElapsedTimeIsRightAcrossTheTickCountWrapping) {
  LastTickAt(0xFFFFFFF8u);
  TickAt(8);
  EXPECT_EQ(scene.frameStep, 1.0f);
  EXPECT_EQ(scene.walkCycle, 1);
  EXPECT_FLOAT_EQ(StepsWalked(), 1);
  // A tick that reads exactly 0 looks like no tick at all: the next one measures afresh.
  LastTickAt(0xFFFFFFF0u);
  TickAt(0);
  EXPECT_EQ(scene.frameStep, 1.0f);
  TickAt(48);
  EXPECT_EQ(scene.frameStep, 0.0f);
  EXPECT_EQ(scene.lastTick, 48u);
}

TEST_F(FrameTickTest, TheFadeTurnsAroundAtOneAndAtZero) {
  struct Case {
    float fade;
    int rising;
    DWORD elapsed;
    float expectedFade;
    int expectedRising;
  } cases[] = {
      {0, 1, 16, 0.002f, 1},
      {0.5f, 1, 160, 0.52f, 1},
      {0.999f, 1, 16, 1, 0},      // carried past 1: set to 1, and falling
      {1, 1, 0, 1, 0},            // exactly 1 turns with no time passing
      {1, 0, 16, 0.998f, 0},
      {0.5f, 0, 160, 0.48f, 0},
      {0.001f, 0, 16, 0, 1},
      {0, 0, 0, 0, 1},            // exactly 0 turns too
      {0, 1, 8000, 1, 0},         // a whole swing takes 8 s
      {1, 0, 8000, 0, 1},
      {0.3f, 1, 40000, 1, 0},     // a long pause stops at the end, never beyond
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fade << (c.rising ? " rising" : " falling") << " + " << c.elapsed);
    scene.fade = c.fade;
    scene.fadeRising = c.rising;
    LastTickAt(1000);
    TickAt(1000 + c.elapsed);
    EXPECT_FLOAT_EQ(scene.fade, c.expectedFade);
    EXPECT_EQ(scene.fadeRising, c.expectedRising);
  }
}

// Short ticks keep the part of a step they leave over, so walkers and walk cycle advance
// one step per 16 ms whatever the frame rate; the float clocks take each tick as it is.
TEST_F(FrameTickTest, WholeStepsAreCarriedFromTickToTick) {
  struct Case {
    const char* name;
    std::vector<DWORD> elapsed;
    std::vector<int> steps;  // expected for each tick
  } cases[] = {
      {"1 ms ticks", std::vector<DWORD>(100, 1), {}},
      {"4 ms ticks", std::vector<DWORD>(16, 4), {}},
      {"17 ms ticks", std::vector<DWORD>(16, 17), {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},
      {"mixed", {10, 10, 10, 10, 30, 0, 16, 17, 15}, {0, 1, 0, 1, 2, 0, 1, 1, 1}},
      {"a pause, then what it left over", {1000, 8}, {62, 1}},
  };
  for (int i = 0; i < 100; ++i) cases[0].steps.push_back(i % 16 == 15);
  for (int i = 0; i < 16; ++i) cases[1].steps.push_back(i % 4 == 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene.stepRemainderMs = 0;
    LastTickAt(1000);
    DWORD now = 1000, total = 0;
    for (size_t i = 0; i < c.elapsed.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "tick " << i);
      now += c.elapsed[i];
      total += c.elapsed[i];
      scene.walkCycle = 0;
      walkers[0].x = walkers[0].y = 0;
      TickAt(now);
      EXPECT_EQ(scene.frameStep, c.elapsed[i] / 16.0f);
      EXPECT_EQ(scene.walkCycle, c.steps[i] > 50 ? 0 : c.steps[i]);
      EXPECT_FLOAT_EQ(StepsWalked(), static_cast<float>(c.steps[i]));
    }
    EXPECT_EQ(scene.stepRemainderMs, total % 16);
  }
}

TEST_F(FrameTickTest, EachTickRebuildsTheSheetsMovesSortsAndDraws) {
  UseWalkers({{HeadingLeft, 0, -1}, {HeadingRight, 0, 2}, {HeadingLeft, 0.5f, 0.5f}});
  scene.phase = 89.5f;
  LastTickAt(1000);
  EXPECT_EQ(TickAt(1016), 1);
  // Sheets for phase 90.5, cut to 90 degrees: the top strip shifted by the full amplitude.
  EXPECT_FLOAT_EQ(backdrop[0], -3.3f);
  EXPECT_FLOAT_EQ(overlay[0], -1.05f);
  EXPECT_EQ(texCoords[1], 1.0f);
  // Moved one step each, then sorted highest first.
  EXPECT_EQ(walkers[0].y, 2.0f);
  EXPECT_EQ(walkers[1].y, 0.5f);
  EXPECT_EQ(walkers[2].y, -1.0f);
  EXPECT_NEAR(fabsf(walkers[0].x) + fabsf(walkers[1].x - 0.5f) + fabsf(walkers[2].x), 3 * 0.005, 1e-6);
  EXPECT_EQ(fake.swaps, 1);
}

// The walkers move in array order, drawing their turns as they go, and are sorted after:
// the upward one overtakes the other two and the downward one falls below them, so sorting
// first would leave them in another order and hand the turn to another walker.
TEST_F(FrameTickTest, WalkersMoveAndDrawTheirTurnsBeforeTheyAreSorted) {
  // A seed whose first draw turns the first walker (1 step: r % 100 == 0), to a heading
  // other than up, and whose next two draws turn no one.
  unsigned seed = 1;
  std::vector<int> draws;
  for (;; ++seed) {
    srand(seed);
    draws.clear();
    for (int i = 0; i < 5; ++i) draws.push_back(rand());
    if (draws[0] % 100 == 0 && draws[1] % 4 != HeadingUp && draws[2] % 100 != 0 && draws[3] % 100 != 0) break;
  }
  UseWalkers({{HeadingUp, 0, 0.5f}, {HeadingLeft, 1, 0.502f}, {HeadingDown, -1, 0.503f}});
  srand(seed);
  LastTickAt(1000);
  EXPECT_EQ(TickAt(1016), 1);
  const float step = 1 / 200.0f;
  EXPECT_EQ(walkers[0].heading, draws[1] % 4);
  EXPECT_EQ(walkers[0].x, 0.0f);
  EXPECT_EQ(walkers[0].y, 0.5f + step);
  EXPECT_EQ(walkers[1].heading, HeadingLeft);
  EXPECT_EQ(walkers[1].x, 1 - step);
  EXPECT_EQ(walkers[1].y, 0.502f);
  EXPECT_EQ(walkers[2].heading, HeadingDown);
  EXPECT_EQ(walkers[2].x, -1.0f);
  EXPECT_EQ(walkers[2].y, 0.503f - step);
  EXPECT_EQ(rand(), draws[4]) << "four draws taken";
}

}  // namespace
