// The reference the X11 program is measured against: the GL calls of Mirvane's frame at
// the default settings (the backdrop sheet of 72 strips, 20 walkers, the overlay sheet;
// bare_frame.cpp), with the program's fixed GL state and its pictures as textures, issued
// in a loop into the root window, and nothing else: no events, no scene beyond what the
// calls need, and no pacing but mirvane's own with -delay.
//
//   bare_glx [-present pixmap|swap] [-empty] [-delay USECS] [-data-dir DIR]
//   -present pixmap  draw into a GLX pixmap and copy it to the window, as mirvane does
//                    (the default)
//   -present swap    a double-buffered context on the window itself, glXSwapBuffers
//   -empty           clear and present only
//   -delay USECS     a frame each period, the drawing time taken off the wait, as mirvane
//
// Prints the GL renderer on standard output, then runs until a signal ends it.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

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
  BareRun run;
};

Bare bare;

int Fail(const char* message) {
  fprintf(stderr, "bare_glx: %s\n", message);
  return 1;
}

int ReadArguments(int argc, char** argv) {
  bare.run.dataDir = MIRVANE_BENCH_DATA_DIR;
  for (int i = 1; i < argc; ++i) {
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!strcmp(argv[i], "-present") && value && (!strcmp(value, "swap") || !strcmp(value, "pixmap"))) {
      bare.swap = !strcmp(value, "swap");
      ++i;
    } else if (!ReadBareOption(argc, argv, &i, &bare.run)) {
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

int Ready() { return 1; }

int Present() {
  if (bare.swap) {
    glXSwapBuffers(bare.display, bare.window);
    return 1;
  }
  glFinish();
  XCopyArea(bare.display, bare.pixmap, bare.window, bare.gc, 0, 0, static_cast<unsigned>(bare.width),
            static_cast<unsigned>(bare.height), 0, 0);
  XFlush(bare.display);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ReadArguments(argc, argv)) {
    return Fail("usage: bare_glx [-present pixmap|swap] [-empty] [-delay USECS] [-data-dir DIR]");
  }
  bare.display = XOpenDisplay(nullptr);
  if (bare.display == nullptr) return Fail("cannot open the X display");
  if (!MakeContext()) return Fail("no GL context of the kind asked for on the root window");
  if (RunBareFrames(bare.run, Ready, Present) != 0) return Fail("cannot read the pictures");
  return 0;
}
