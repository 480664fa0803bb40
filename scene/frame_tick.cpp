#include "frame_tick.h"

#include "frame_drawing.h"
#include "ripple_sheets.h"
#include "scene_state.h"
#include "walkers.h"

static const LONG kCursorSlack = 5;
static const DWORD kStepMs = 16;
static const int kWalkCycleTop = 50;
static const double kFadePerStep = 0.002;

int CursorStayedPut() {
  POINT p;
  if (!GetCursorPos(&p)) return 0;
  LONG dx = p.x - scene.startCursor.x;
  if (dx > kCursorSlack || dx < -kCursorSlack) return 0;
  LONG dy = p.y - scene.startCursor.y;
  if (dy > kCursorSlack || dy < -kCursorSlack) return 0;
  return 1;
}

// Measures the time since the last tick, in steps for the float clocks, and returns the
// whole steps the walkers take. The part of a step that a short tick leaves over is kept
// for the next one, so fast frames still add up to one step per 16 ms.
static int MeasureSteps() {
  if (scene.lastTick == 0) scene.lastTick = GetTickCount();
  DWORD elapsed = GetTickCount() - scene.lastTick;
  scene.frameStep = static_cast<float>(elapsed) / static_cast<float>(kStepMs);
  scene.lastTick = GetTickCount();
  unsigned long long carried = static_cast<unsigned long long>(elapsed) + scene.stepRemainderMs;
  scene.stepRemainderMs = static_cast<DWORD>(carried % kStepMs);
  return static_cast<int>(carried / kStepMs);
}

static void AdvanceClocks(int steps) {
  scene.phase += scene.frameStep;
  if (scene.phase > 360.0f) scene.phase -= 360.0f;

  scene.walkCycle += steps;
  if (scene.walkCycle > kWalkCycleTop) scene.walkCycle = 0;

  if (scene.fadeRising) {
    scene.fade = static_cast<float>(scene.fade + kFadePerStep * scene.frameStep);
  } else {
    scene.fade = static_cast<float>(scene.fade - kFadePerStep * scene.frameStep);
  }
  if (scene.fade >= 1.0f) {
    scene.fade = 1.0f;
    scene.fadeRising = 0;
  }
  if (scene.fade <= 0.0f) {
    scene.fade = 0.0f;
    scene.fadeRising = 1;
  }
}

void AdvanceFrame() {
  int steps = MeasureSteps();
  AdvanceClocks(steps);
  BuildSheets(scene.phase);
  MoveWalkers(steps);
  SortWalkers();
  DrawFrame();
}

int FrameTick() {
  if (!CursorStayedPut()) return 0;
  AdvanceFrame();
  return 1;
}
