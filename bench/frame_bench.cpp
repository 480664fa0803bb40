// Whole frames on real Mesa OpenGL, off-screen at the saver's default 800 x 600: FrameTick
// as the run loop calls it, and next to it an empty frame (clear and present only). The
// scripted host's SwapBuffers reads the whole frame back with glReadPixels, which a real
// window's present does not: each frame is also timed with that read-back made to do
// nothing and a glFinish in its place, so the drawing is inside every timing.
#include <benchmark/benchmark.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <optional>
#include <random>
#include <string>

#include "heap_count.h"
#include "scene/frame_tick.h"
#include "scene/scene_start.h"
#include "scene/scene_state.h"
#include "shell/saver_main.h"
#include "shell/saver_window.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "tests/fake_host.h"
#include "tests/test_files.h"

namespace {

// The saver's window and GL context, and with `withScene` its scene from the build's
// Mirvane.ini and pictures; a count below 0 keeps the file's value.
struct Saver {
  bool ready = false;

  Saver(bool withScene, int strips, int walkers) {
    ResetProgramState();
    shell.programDirectory = strdup(MIRVANE_BENCH_DATA_DIR);
    ReadSettings();
    if (strips >= 0) settings.stripCount = strips;
    if (walkers >= 0) settings.walkerCount = walkers;
    fake.realGl = true;
    fake.ticksPerRead = 16;  // FrameTick reads the clock twice: one 16 ms step a frame
    fake.maxSwaps = INT_MAX;
    shell.saverWindow =
        CreateSaverWindow(settings.screenWidth, settings.screenHeight, SaverWindowProc, nullptr);
    if (shell.saverWindow == nullptr) return;
    shell.saverDc = GetDC(shell.saverWindow);
    if (withScene && !StartScene()) return;
    if (withScene) Scatter();
    ready = true;
  }

  ~Saver() {
    ReleaseScene();
    ReleaseGlContext();
    ResetProgramState();
  }

  // Every walker starts at the centre; a running saver has them spread over the screen,
  // which is what spreads llvmpipe's work over its tiles and threads.
  static void Scatter() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> plane(-2.5f, 2.5f);
    for (int i = 0; i < scene.walkerCount; ++i) {
      scene.walkers[i].x = plane(random);
      scene.walkers[i].y = plane(random);
    }
  }
};

void Report(benchmark::State& state, long allocations) {
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["walkers"] = scene.walkerCount;
  state.counters["strips"] = scene.stripCount;
  state.counters["width"] = fake.windowWidth;
  state.counters["height"] = fake.windowHeight;
}

// With an empty pixel-pack buffer bound, the host's glReadPixels asks for more than the
// buffer holds and is refused before it reads or waits; glFinish after each present then
// waits for the frame's drawing instead.
struct WithoutReadBack {
  GLuint buffer = 0;
  explicit WithoutReadBack(bool on) {
    if (!on) return;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    fake.onSwap = [](int) {
      glFinish();
      glGetError();
    };
  }
  ~WithoutReadBack() {
    if (buffer == 0) return;
    fake.onSwap = nullptr;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
  }
};

void BM_Frame(benchmark::State& state, int strips, int walkers, bool readBack) {
  Saver saver(true, strips, walkers);
  if (!saver.ready) {
    state.SkipWithError("the saver could not start its scene");
    return;
  }
  FrameTick();  // the first tick measures no time and draws the walkers where they stand
  WithoutReadBack without(!readBack);
  StartCountingHeap();
  for (auto _ : state) {
    if (!FrameTick()) {
      StopCountingHeap();
      state.SkipWithError("FrameTick ended the run");
      return;
    }
    fake.calls.clear();
  }
  Report(state, StopCountingHeap().allocations);
}
BENCHMARK_CAPTURE(BM_Frame, defaults, -1, -1, true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, defaults_no_read_back, -1, -1, false)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, walkers_10000_no_read_back, 1000, 10000, false)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_EmptyFrame(benchmark::State& state, bool readBack) {
  Saver saver(false, -1, -1);
  if (!saver.ready) {
    state.SkipWithError("no GL context");
    return;
  }
  const GLubyte* renderer = glGetString(GL_RENDERER);
  const GLubyte* version = glGetString(GL_VERSION);
  state.SetLabel(std::string(renderer ? reinterpret_cast<const char*>(renderer) : "?") + " | " +
                 (version ? reinterpret_cast<const char*>(version) : "?"));
  WithoutReadBack without(!readBack);
  StartCountingHeap();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SwapBuffers(shell.saverDc);
    fake.calls.clear();
  }
  Report(state, StopCountingHeap().allocations);
}
BENCHMARK_CAPTURE(BM_EmptyFrame, read_back, true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EmptyFrame, no_read_back, false)->UseRealTime()->Unit(benchmark::kMillisecond);

// Start-up natively, from a fresh program state to the first presented frame: the saver's
// (settings, window and context, scene start with its six pictures, first FrameTick) against
// the same window and context presenting one empty frame; and, to split the difference, the
// saver's start up to its scene without drawing. Tearing down is not timed.
enum StartUntil { EmptyFrame, SceneStarted, FirstFrame };

void BM_StartToFirstFrame(benchmark::State& state, StartUntil until) {
  for (auto _ : state) {
    std::optional<Saver> saver;
    saver.emplace(until != EmptyFrame, -1, -1);
    if (!saver->ready) {
      state.SkipWithError("the saver could not start");
      return;
    }
    if (until == FirstFrame) {
      FrameTick();
    } else if (until == EmptyFrame) {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      SwapBuffers(shell.saverDc);
    }
    state.PauseTiming();
    saver.reset();
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(BM_StartToFirstFrame, saver, FirstFrame)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartToFirstFrame, scene_only, SceneStarted)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartToFirstFrame, empty, EmptyFrame)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
