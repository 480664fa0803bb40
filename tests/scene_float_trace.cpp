// scene_float_trace: prints what the scene computes from a fixed table of inputs, every
// float as its bits, one line per case: the ripple sheets for many strip counts and
// degrees, walkers stepping onto and past the edges, and runs of ticks that carry the phase
// past 360 and the fade to 1 and back to 0. Built natively on the scripted host and for
// Windows beside Mirvane.scr, from the same sources with the same flags; the end-to-end
// case float_trace compares the two, line for line.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "scene/frame_tick.h"
#include "scene/ripple_sheets.h"
#include "scene/scene_state.h"
#include "scene/walkers.h"

#ifndef _WIN32
#include "tests/fake_host.h"
#endif

namespace {

uint32_t Bits(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

// FNV-1a over the bits of the floats of both sheets and their texture coordinates.
uint64_t SheetsHash() {
  uint64_t hash = 14695981039346656037ull;
  const int counts[3] = {scene.stripCount * 18, scene.stripCount * 18, scene.stripCount * 12};
  const float* arrays[3] = {scene.backdropVertices, scene.overlayVertices, scene.stripTexCoords};
  for (int a = 0; a < 3; ++a) {
    for (int i = 0; i < counts[a]; ++i) {
      uint32_t bits = Bits(arrays[a][i]);
      for (int byte = 0; byte < 4; ++byte) {
        hash ^= (bits >> (8 * byte)) & 0xFF;
        hash *= 1099511628211ull;
      }
    }
  }
  return hash;
}

std::vector<float> backdrop, overlay, texCoords;

void UseStrips(int strips) {
  scene.stripCount = strips;
  backdrop.assign(strips * 18, 0);
  overlay.assign(strips * 18, 0);
  texCoords.assign(strips * 12, 0);
  scene.backdropVertices = backdrop.data();
  scene.overlayVertices = overlay.data();
  scene.stripTexCoords = texCoords.data();
}

void Sheets() {
  for (int strips : {1, 2, 3, 7, 72, 100, 359, 360, 361, 400}) {
    UseStrips(strips);
    for (int degrees = 0; degrees <= 360; ++degrees) {
      BuildSheets(degrees + 0.75f);
      uint64_t hash = SheetsHash();
      printf("sheets %d %d %08x%08x\n", strips, degrees, static_cast<unsigned>(hash >> 32),
             static_cast<unsigned>(hash));
    }
  }
}

// One walker, n steps toward an edge from a few floats either side of where n steps land
// exactly on it. Only the position is printed: the turns come from each C library's own
// rand().
void Moves() {
  Walker walker;
  SortNode tree[2];
  scene.walkers = &walker;
  scene.sortTree = tree;
  scene.walkerCount = 1;
  for (int heading : {HeadingLeft, HeadingRight, HeadingUp, HeadingDown}) {
    float toward = heading == HeadingRight || heading == HeadingUp ? 1.0f : -1.0f;
    for (int n = 0; n <= 120; ++n) {
      float speed = n / 200.0f;
      float landing = toward * 2.5f - toward * speed;
      for (int ulps = -3; ulps <= 3; ++ulps) {
        float start = landing;
        for (int k = 0; k < abs(ulps); ++k) start = nextafterf(start, ulps * 10.0f);
        bool across = heading == HeadingLeft || heading == HeadingRight;
        walker = {heading, across ? start : 0.3f, across ? 0.3f : start};
        MoveWalkers(n);
        printf("move %d %d %08x %08x %08x\n", heading, n, Bits(start), Bits(walker.x), Bits(walker.y));
      }
    }
  }
  scene.walkerCount = 0;
}

// The host's clock: the scripted one natively; on Windows the real one, so a tick is taken
// again when the clock moved on while it ran.
#ifdef _WIN32
int TickAfter(DWORD elapsed) {
  SceneState before = scene;
  for (;;) {
    DWORD now = GetTickCount();
    if (now == elapsed) continue;  // a last tick at 0 would read as no tick at all
    scene.lastTick = now - elapsed;
    int goesOn = FrameTick();
    if (scene.lastTick == now) return goesOn;
    scene = before;
  }
}

int StartTicks() { return GetCursorPos(&scene.startCursor); }
#else
int TickAfter(DWORD elapsed) {
  fake.ticks = 100000;
  scene.lastTick = fake.ticks - elapsed;
  return FrameTick();
}

int StartTicks() {
  ResetFake();
  scene.startCursor = fake.cursor;
  return 1;
}
#endif

// Runs of ticks from a given phase and fade, with no walkers; after each tick its clocks
// and a hash of the sheets it built.
int Ticks() {
  UseStrips(72);
  if (!StartTicks()) return 0;
  struct Run {
    float phase;
    float fade;
    int rising;
    std::vector<DWORD> elapsed;  // one tick each; a single entry is repeated `repeat` times
    int repeat;
  } runs[] = {
      {0, 0, 1, {17}, 10000},
      {0, 0, 1, {16}, 2000},
      {359.9375f, 0.999f, 1, {1, 1, 15, 16, 17, 0, 33}, 1},
      {359, 0.998f, 1, {16, 16, 16, 16}, 1},
      {0.5f, 0.002f, 0, {16, 16, 16, 16}, 1},
      {100.25f, 1, 1, {0, 1000, 5760, 5776, 40000, 10000, 0}, 1},
      {350, 0.3f, 0, {123456, 4000000, 1, 3}, 1},
  };
  int line = 0;
  for (const Run& run : runs) {
    scene.phase = run.phase;
    scene.fade = run.fade;
    scene.fadeRising = run.rising;
    scene.walkCycle = 0;
    scene.stepRemainderMs = 0;
    for (int r = 0; r < run.repeat; ++r) {
      for (DWORD elapsed : run.elapsed) {
        if (!TickAfter(elapsed)) return 0;
        uint64_t hash = SheetsHash();
        printf("tick %d %u %08x %08x %08x %d %d %u %08x%08x\n", line++, static_cast<unsigned>(elapsed),
               Bits(scene.frameStep), Bits(scene.phase), Bits(scene.fade), scene.fadeRising,
               scene.walkCycle, static_cast<unsigned>(scene.stepRemainderMs),
               static_cast<unsigned>(hash >> 32), static_cast<unsigned>(hash));
      }
    }
  }
  return 1;
}

}  // namespace

int main() {
  Sheets();
  Moves();
  if (!Ticks()) {
    fprintf(stderr, "scene_float_trace: a tick ended the run (the cursor could not be read)\n");
    return 1;
  }
  return 0;
}
