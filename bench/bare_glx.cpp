// The reference the Linux program is measured against: the GL calls of Mirvane's frame at
// the default settings (the backdrop sheet of 72 strips, 20 walkers, the overlay sheet),
// with the program's fixed GL state and its pictures as textures, issued in a loop into
// the root window, and nothing else: no clock, no events, no pacing, no scene beyond what
// the calls need. The sheets' vertices are written out here rather than taken from scene/,
// so that none of the program's per-frame code runs.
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
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "scene/keyed_bmp.h"
#include "scene/scene_pictures.h"
#include "shell/gl_state.h"

namespace {

const int kStrips = 72;
const int kWalkers = 20;
const int kPictureSize = 256;  // backdrop and overlay, as Mirvane.ini sets them
const int kWalkerSize = 32;
const float kWalkerQuad[6 * 3] = {-0.1f, 0.2f, 0, 0.1f, 0.2f, 0, -0.1f, -0.2f, 0,
                                  0.1f, 0.2f, 0,  -0.1f, -0.2f, 0, 0.1f, -0.2f, 0};
const float kWalkerQuadTexCoords[6 * 2] = {0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0};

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
  GLuint backdrop = 0;
  GLuint overlay = 0;
  GLuint walkers[4] = {0, 0, 0, 0};
  float backdropVertices[kStrips * 18];
  float overlayVertices[kStrips * 18];
  float texCoords[kStrips * 12];
  float walkerX[kWalkers];
  float walkerY[kWalkers];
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

int LoadTextures() {
  glGenTextures(1, &bare.backdrop);
  glGenTextures(1, &bare.overlay);
  glGenTextures(4, bare.walkers);
  GLuint textures[6] = {bare.backdrop, bare.overlay, bare.walkers[0], bare.walkers[1], bare.walkers[2],
                        bare.walkers[3]};
  for (int i = 0; i < 6; ++i) {
    std::string path = bare.dataDir + kScenePictures[i];
    if (!LoadKeyedBmpTexture(textures[i], path.c_str(), i < 2 ? kPictureSize : kWalkerSize)) return 0;
  }
  return 1;
}

// One sheet of strips, each slid sideways by a sine of its index and the phase.
void BuildSheet(float* out, double half, double amplitude, float depth, int degrees) {
  double stripHeight = 2 * half / kStrips;
  for (int i = 0; i < kStrips; ++i) {
    double shift = amplitude * sin((i * (360.0 / kStrips) + degrees) * M_PI / 180);
    double top = half - i * stripHeight;
    double bottom = top - stripHeight;
    const double corners[6][2] = {{-half + shift, top},    {half + shift, top},  {-half + shift, bottom},
                                  {half + shift, top},     {-half + shift, bottom}, {half + shift, bottom}};
    for (const auto& corner : corners) {
      *out++ = static_cast<float>(corner[0]);
      *out++ = static_cast<float>(corner[1]);
      *out++ = depth;
    }
  }
}

// Walkers spread over their plane, as in a saver that has run a while.
void SetUpScene() {
  for (int i = 0; i < kStrips; ++i) {
    float top = 1.0f - static_cast<float>(i) / kStrips;
    float bottom = 1.0f - static_cast<float>(i + 1) / kStrips;
    const float pairs[12] = {0, top, 1, top, 0, bottom, 1, top, 0, bottom, 1, bottom};
    memcpy(bare.texCoords + 12 * i, pairs, sizeof pairs);
  }
  srand(7);
  for (int i = 0; i < kWalkers; ++i) {
    bare.walkerX[i] = 5.0f * static_cast<float>(rand()) / static_cast<float>(RAND_MAX) - 2.5f;
    bare.walkerY[i] = 5.0f * static_cast<float>(rand()) / static_cast<float>(RAND_MAX) - 2.5f;
  }
}

void DrawSheet(const float* vertices) {
  glVertexPointer(3, GL_FLOAT, 0, vertices);
  glTexCoordPointer(2, GL_FLOAT, 0, bare.texCoords);
  glDrawArrays(GL_TRIANGLES, 0, kStrips * 6);
}

// Mirvane's frame, call for call: the phase turns one degree a frame, the walkers face each
// way in turn and step through their frames, the overlay is half faded.
void DrawFrame(long frame) {
  int degrees = static_cast<int>(frame % 360);
  BuildSheet(bare.backdropVertices, 3.8, 0.5, -3.0f, degrees);
  BuildSheet(bare.overlayVertices, 1.2, 0.15, -2.0f, degrees);
  bool firstHalf = frame % 50 < 25;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  glPushMatrix();
  glLoadIdentity();
  glRotatef(90, 0, 0, 1);
  glColor4f(1, 1, 1, 1);
  glBindTexture(GL_TEXTURE_2D, bare.backdrop);
  DrawSheet(bare.backdropVertices);
  glRotatef(-90, 0, 0, 1);
  glVertexPointer(3, GL_FLOAT, 0, kWalkerQuad);
  glTexCoordPointer(2, GL_FLOAT, 0, kWalkerQuadTexCoords);
  for (int i = 0; i < kWalkers; ++i) {
    int heading = i % 4;  // left, right, up, down
    bool mirrored = heading == 1 || (heading >= 2 && firstHalf);
    GLuint texture = heading < 2 ? bare.walkers[firstHalf ? 0 : 1] : bare.walkers[heading];
    glTranslatef(0, 0, 0.0025f);
    glTranslatef(bare.walkerX[i], bare.walkerY[i], -2.5f);
    if (mirrored) glRotatef(180, 0, 1, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    if (mirrored) glRotatef(180, 0, 1, 0);
    glTranslatef(-bare.walkerX[i], -bare.walkerY[i], 2.5f);
  }
  glTranslatef(0, 0, -0.0025f * kWalkers);
  glColor4f(1, 1, 1, 0.5f);
  glBindTexture(GL_TEXTURE_2D, bare.overlay);
  glTranslatef(0, 0, 0.1f);
  DrawSheet(bare.overlayVertices);
  glPopMatrix();
  glFlush();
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
  if (!bare.empty && !LoadTextures()) return Fail("cannot read the pictures");
  SetUpScene();
  printf("%s | %s\n", glGetString(GL_RENDERER), glGetString(GL_VERSION));
  fflush(stdout);
  timespec pause = {bare.sleepUs / 1000000, (bare.sleepUs % 1000000) * 1000};
  for (long frame = 0;; ++frame) {
    if (bare.empty) {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
      DrawFrame(frame);
    }
    Present();
    if (bare.sleepUs > 0) nanosleep(&pause, nullptr);
  }
}
