// The reference the X11 program is measured against: the GL calls of Mirvane's frame at
// the default settings (the backdrop sheet of 72 strips, 20 walkers, the overlay sheet;
// bare_frame.cpp), with the program's fixed GL state and its pictures as textures, issued
// in a loop into the root window, and nothing else: no clock, no events, no pacing, no
// scene beyond what the calls need.
//
//   bare_glx [-present pixmap|swap] [-empty] [-sleep USECS] [-data-dir DIR]
//   -present pixmap  draw into a GLX pixmap and copy it to the window, as mirvane does
//                    (the default)
//   -present swap    a double-buffered context on the window itself, glXSwapBuffers
//   -empty           clear and present only
//   -sleep USECS     sleep that long after each frame, as xscreensaver's hacks do
//
// Prints the GL renderer on standard output, then runs until a signal ends it.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "bare_frame.h"
#include "shell/gl_state.h"

namespace {

struct Bare {
  Display* display = nullptr;
  Window window = 0;
  Pixmap pixmap = 0;  // with -present pixmap
  GC gc = nullptr;
  int width = 0;
  int height = 0;
  bool swap = false;
  bool empty = false;
  long sleepUs = 0;
  std::string dataDir = MIRVANE_BENCH_DATA_DIR;
};

Bare bare;

int Fail(const char* message) {
  fprintf(stderr, "bare_glx: %s\n", message);
  return 1;
}

int ReadArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!strcmp(argv[i], "-empty")) {
      bare.empty = true;
    } else if (!strcmp(argv[i], "-present") && value && (!strcmp(value, "swap") || !strcmp(value, "pixmap"))) {
      bare.swap = !strcmp(value, "swap");
      ++i;
    } else if (!strcmp(argv[i], "-sleep") && value) {
      bare.sleepUs = atol(value);
      ++i;
    } else if (!strcmp(argv[i], "-data-dir") && value) {
      bare.dataDir = std::string(value) + "/";
      ++i;
    } else {
      return 0;
    }
  }
  return 1;
}

// The root window's own visual, as mirvane takes the window's; drawn into directly with
// -present swap, else through a pixmap of the window's size.
int MakeContext() {
  Display* d = bare.display;
  bare.window = DefaultRootWindow(d);
  XWindowAttributes attributes;
  XGetWindowAttributes(d, bare.window, &attributes);
  bare.width = attributes.width;
  bare.height = attributes.height;
  XVisualInfo wanted;
  memset(&wanted, 0, sizeof wanted);
  wanted.visualid = XVisualIDFromVisual(attributes.visual);
  int found = 0;
  XVisualInfo* visual = XGetVisualInfo(d, VisualIDMask, &wanted, &found);
  if (visual == nullptr) return 0;
  int doubleBuffered = 0;
  glXGetConfig(d, visual, GLX_DOUBLEBUFFER, &doubleBuffered);
  GLXContext context = bare.swap && !doubleBuffered ? nullptr : glXCreateContext(d, visual, nullptr, True);
  GLXDrawable drawable = bare.window;
  if (context != nullptr && !bare.swap) {
    bare.pixmap = XCreatePixmap(d, bare.window, static_cast<unsigned>(bare.width),
                                static_cast<unsigned>(bare.height), static_cast<unsigned>(attributes.depth));
    drawable = glXCreateGLXPixmap(d, visual, bare.pixmap);
    bare.gc = XCreateGC(d, bare.window, 0, nullptr);
  }
  XFree(visual);
  if (context == nullptr) return 0;
  if (!glXMakeCurrent(d, drawable, context)) return 0;
  if (!bare.swap && doubleBuffered) glDrawBuffer(GL_FRONT);
  SetFixedGlState(bare.width, bare.height);
  return 1;
}

void Present() {
  if (bare.swap) {
    glXSwapBuffers(bare.display, bare.window);
    return;
  }
  glFinish();
  XCopyArea(bare.display, bare.pixmap, bare.window, bare.gc, 0, 0, static_cast<unsigned>(bare.width),
            static_cast<unsigned>(bare.height), 0, 0);
  XFlush(bare.display);
}

}  // namespace

int main(int argc, char** argv) {
  if (!ReadArguments(argc, argv)) {
    return Fail("usage: bare_glx [-present pixmap|swap] [-empty] [-sleep USECS] [-data-dir DIR]");
  }
  bare.display = XOpenDisplay(nullptr);
  if (bare.display == nullptr) return Fail("cannot open the X display");
  if (!MakeContext()) return Fail("no GL context of the kind asked for on the root window");
  if (!bare.empty && !SetUpBareFrame(bare.dataDir.c_str())) return Fail("cannot read the pictures");
  printf("%s | %s\n", glGetString(GL_RENDERER), glGetString(GL_VERSION));
  fflush(stdout);
  timespec pause = {bare.sleepUs / 1000000, (bare.sleepUs % 1000000) * 1000};
  for (long frame = 0;; ++frame) {
    if (bare.empty) {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
      DrawBareFrame(frame);
    }
    Present();
    if (bare.sleepUs > 0) nanosleep(&pause, nullptr);
  }
}
