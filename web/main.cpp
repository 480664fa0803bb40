// Mirvane in the browser: the scene on a canvas that fills the page, one frame per animation
// frame the browser offers (or fewer, with delay), full screen on a click or the F key.
#include <EGL/egl.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "shell/frame_figures.h"
#include "page_options.h"
#include "scene/frame_tick.h"
#include "scene/scene_host.h"
#include "scene/scene_start.h"
#include "shell/gl_state.h"
#include "web_host.h"

// Animation frames come on the display's beat while the page shows, and stop while its tab
// is hidden (or the page is stalled); a longer gap is taken out of the scene's clock, so the
// animation goes on from where it stopped.
static const uint64_t kLongestGapMs = 1000;

static PageOptions options;
static int calledBack = 0;
static uint64_t lastCallbackEndMs = 0;
static double lastFrameMs = -1;
static char shownFps[kFpsTextSize] = "";

// The page's query parameters come as argv, one "name=value" each, decoded. A bad one is
// named on the console and leaves its default in place.
static void ReadPageOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    char name[64];
    const char* equals = strchr(argv[i], '=');
    const char* value = equals ? equals + 1 : "";
    size_t length = equals ? static_cast<size_t>(equals - argv[i]) : strlen(argv[i]);
    snprintf(name, sizeof name, "%.*s", static_cast<int>(length), argv[i]);
    if (!TakePageOption(name, value, &options)) {
      emscripten_log(EM_LOG_CONSOLE | EM_LOG_WARN,
                     "mirvane: ignored the query parameter %s=%s, keeping the default (the page takes "
                     "walkers=N, strips=N, delay=USEC from 0, fps=0 or 1)", name, value);
    }
  }
}

// A WebGL context through EGL, which also sets up the legacy GL emulation the scene draws
// with; a depth buffer, no alpha, so the page behind never shows through.
static int MakeContext() {
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return 0;
  const EGLint configAttributes[] = {EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                     EGL_ALPHA_SIZE, 0, EGL_DEPTH_SIZE, 16, EGL_NONE};
  EGLConfig config;
  EGLint configs = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1) return 0;
  EGLSurface surface = eglCreateWindowSurface(display, config, 0, nullptr);
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT) return 0;
  return eglMakeCurrent(display, surface, surface, context);
}

// The canvas's size on the page in CSS pixels, as a ResizeObserver last reported it, so a
// frame needs no layout of the page to learn it.
static double cssSize[2] = {0, 0};

static void ObserveCanvasSize() {
  emscripten_get_element_css_size("#canvas", &cssSize[0], &cssSize[1]);
  EM_ASM({
    const size = $0 >> 3;
    new ResizeObserver((entries) => {
      const box = entries[entries.length - 1].contentRect;
      HEAPF64[size] = box.width;
      HEAPF64[size + 1] = box.height;
    }).observe(Module.canvas);
  }, cssSize);
}

// The drawing buffer takes that size times the pixel ratio, read each frame, since a new
// ratio (the page zoomed, the window on another screen) need not resize the canvas; the
// picture is then sharp on high-density screens.
static void FollowCanvasSize() {
  double ratio = emscripten_get_device_pixel_ratio();
  int width = static_cast<int>(lround(cssSize[0] * ratio));
  int height = static_cast<int>(lround(cssSize[1] * ratio));
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (width == web.width && height == web.height) return;
  web.width = width;
  web.height = height;
  emscripten_set_canvas_element_size("#canvas", width, height);
  glViewport(0, 0, width, height);
}

// The frame's figures, shown over the canvas when they change.
static void ShowFps(double endMs, double busyMs) {
  char text[kFpsTextSize];
  CountFrame(&fpsCounter, endMs / 1000, busyMs / 1000);
  FormatFps(fpsCounter, text, sizeof text);
  if (!strcmp(text, shownFps)) return;
  memcpy(shownFps, text, sizeof text);
  EM_ASM({ document.getElementById('fps').textContent = UTF8ToString($0); }, text);
}

// A frame is drawn once at least delay has passed since the last one began; animation frames
// arrive on the display's beat, so a frame within a millisecond of its time counts as due.
static int FrameDue(double timeMs) {
  if (lastFrameMs >= 0 && timeMs - lastFrameMs < options.delayUs / 1000.0 - 1) return 0;
  lastFrameMs = timeMs;
  return 1;
}

// One frame of the scene; the pointer's moves are judged as they come, not here.
static void DrawPageFrame() {
  double start = emscripten_get_now();
  FollowCanvasSize();
  AdvanceFrame();
  double end = emscripten_get_now();
  if (options.showFps) ShowFps(end, end - start);
}

// The gap is measured on the scene's own clock from the end of the last callback, so no more
// is taken out than has passed since the scene last read it.
static EM_BOOL OnAnimationFrame(double timeMs, void*) {
  uint64_t now = PageClockMs();
  if (calledBack && now - lastCallbackEndMs > kLongestGapMs) web.skippedMs += now - lastCallbackEndMs;
  if (FrameDue(timeMs)) DrawPageFrame();
  lastCallbackEndMs = PageClockMs();
  calledBack = 1;
  return EM_TRUE;
}

// Says on the page, in place of the scene, why there is none.
static int Fail(const char* message) {
  EM_ASM({ showProblem(UTF8ToString($0)); }, message);
  return 1;
}

int main(int argc, char** argv) {
  ReadPageOptions(argc, argv);
  ReadSettings();
  if (options.walkersGiven) settings.walkerCount = options.walkers;
  if (options.stripsGiven) settings.stripCount = options.strips;
  if (!MakeContext()) return Fail("This browser could not make a WebGL context, which Mirvane needs to draw.");
  ObserveCanvasSize();
  FollowCanvasSize();
  SetFixedGlState(web.width, web.height);
  if (!StartScene()) {
    ReleaseScene();
    return Fail("Mirvane could not start: a picture size in Mirvane.ini is below 1 or too large, "
                "or the walker or strip count needs more memory than there is.");
  }
  if (options.showFps) EM_ASM({ document.getElementById('fps').hidden = false; });
  ListenToPage();
  emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
  return 0;
}
