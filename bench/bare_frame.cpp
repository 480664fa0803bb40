// The sheets' vertices are written out here rather than taken from scene/, so that none of
// the program's per-frame code runs.
#include "bare_frame.h"

#include <GL/gl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "scene/keyed_bmp.h"
#include "scene/scene_pictures.h"

namespace {

const int kStrips = 72;
const int kWalkers = 20;
const int kPictureSize = 256;  // backdrop and overlay, as Mirvane.ini sets them
const int kWalkerSize = 32;
const float kWalkerQuad[6 * 3] = {-0.1f, 0.2f, 0, 0.1f, 0.2f, 0, -0.1f, -0.2f, 0,
                                  0.1f, 0.2f, 0,  -0.1f, -0.2f, 0, 0.1f, -0.2f, 0};
const float kWalkerQuadTexCoords[6 * 2] = {0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0};

struct BareFrame {
  GLuint backdrop = 0;
  GLuint overlay = 0;
  GLuint walkers[4] = {0, 0, 0, 0};
  float backdropVertices[kStrips * 18];
  float overlayVertices[kStrips * 18];
  float texCoords[kStrips * 12];
  float walkerX[kWalkers];
  float walkerY[kWalkers];
  int heading[kWalkers];  // left, right, up, down
};

BareFrame bare;

int LoadTextures(const char* dataDir) {
  glGenTextures(1, &bare.backdrop);
  glGenTextures(1, &bare.overlay);
  glGenTextures(4, bare.walkers);
  GLuint textures[6] = {bare.backdrop, bare.overlay, bare.walkers[0], bare.walkers[1], bare.walkers[2],
                        bare.walkers[3]};
  for (int i = 0; i < 6; ++i) {
    std::string path = std::string(dataDir) + kScenePictures[i];
    if (!LoadKeyedBmpTexture(textures[i], path.c_str(), i < 2 ? kPictureSize : kWalkerSize)) return 0;
  }
  return 1;
}

// One sheet of strips, each slid sideways by a sine of its index and the phase, in the
// program's own arithmetic (scene/ripple_sheets.cpp), so that the vertices are the same floats.
void BuildSheet(float* out, double half, double amplitude, float depth, int degrees) {
  double stripHeight = 2 * half / kStrips;
  float step = static_cast<float>(360 / kStrips);
  for (int i = 0; i < kStrips; ++i) {
    double angle = (static_cast<double>(i) * step + degrees) * static_cast<double>(0.01745329f);
    double shift = amplitude * sin(angle);
    double top = half - i * stripHeight;
    double bottom = half - (i + 1) * stripHeight;
    const double corners[6][2] = {{-half + shift, top},    {half + shift, top},  {-half + shift, bottom},
                                  {half + shift, top},     {-half + shift, bottom}, {half + shift, bottom}};
    for (const auto& corner : corners) {
      *out++ = static_cast<float>(corner[0]);
      *out++ = static_cast<float>(corner[1]);
      *out++ = depth;
    }
  }
}

void DrawSheet(const float* vertices) {
  glVertexPointer(3, GL_FLOAT, 0, vertices);
  glTexCoordPointer(2, GL_FLOAT, 0, bare.texCoords);
  glDrawArrays(GL_TRIANGLES, 0, kStrips * 6);
}

}  // namespace

// Walkers spread over their plane, as in a saver that has run a while, facing each way in
// turn; or with `firstFrame` as the program's first frame has them: all at the centre, each
// facing as rand() after srand(1) has it (the check preloads a seed of 1 into the program),
// then given the program's first tick's chance to turn.
int SetUpBareFrame(const char* dataDir, bool firstFrame) {
  if (!LoadTextures(dataDir)) return 0;
  for (int i = 0; i < kStrips; ++i) {
    float top = static_cast<float>(1.0 - static_cast<double>(i) / kStrips);
    float bottom = static_cast<float>(1.0 - static_cast<double>(i + 1) / kStrips);
    const float pairs[12] = {0, top, 1, top, 0, bottom, 1, top, 0, bottom, 1, bottom};
    memcpy(bare.texCoords + 12 * i, pairs, sizeof pairs);
  }
  if (firstFrame) {
    srand(1);
    for (int i = 0; i < kWalkers; ++i) {
      bare.walkerX[i] = bare.walkerY[i] = 0;
      bare.heading[i] = rand() % 4;
    }
    for (int i = 0; i < kWalkers; ++i) {
      if (rand() % 1000 == 0) bare.heading[i] = rand() % 4;
    }
    return 1;
  }
  srand(7);
  for (int i = 0; i < kWalkers; ++i) {
    bare.walkerX[i] = 5.0f * static_cast<float>(rand()) / static_cast<float>(RAND_MAX) - 2.5f;
    bare.walkerY[i] = 5.0f * static_cast<float>(rand()) / static_cast<float>(RAND_MAX) - 2.5f;
    bare.heading[i] = i % 4;
  }
  return 1;
}

// The phase turns one degree a frame, the walkers step through their frames, the overlay is
// half faded; the first frame has the phase, the step and the fade at 0.
void DrawBareFrame(long frame, bool firstFrame) {
  int degrees = firstFrame ? 0 : static_cast<int>(frame % 360);
  BuildSheet(bare.backdropVertices, 3.8, 0.5, -3.0f, degrees);
  BuildSheet(bare.overlayVertices, 1.2, 0.15, -2.0f, degrees);
  bool firstHalf = firstFrame || frame % 50 < 25;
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
    int heading = bare.heading[i];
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
  glTranslatef(0, 0, static_cast<float>(-0.0025 * kWalkers));
  glColor4f(1, 1, 1, firstFrame ? 0.0f : 0.5f);
  glBindTexture(GL_TEXTURE_2D, bare.overlay);
  glTranslatef(0, 0, 0.1f);
  DrawSheet(bare.overlayVertices);
  glPopMatrix();
  glFlush();
}

int ReadBareOption(int argc, char** argv, int* i, BareRun* run) {
  const char* value = *i + 1 < argc ? argv[*i + 1] : nullptr;
  if (!strcmp(argv[*i], "-empty")) {
    run->empty = true;
    return 1;
  }
  if (!strcmp(argv[*i], "-first-frame")) {
    run->firstFrame = true;
    return 1;
  }
  if (value == nullptr) return 0;
  if (!strcmp(argv[*i], "-delay")) {
    run->delayUs = atol(value);
  } else if (!strcmp(argv[*i], "-data-dir")) {
    run->dataDir = std::string(value) + "/";
  } else {
    return 0;
  }
  ++*i;
  return 1;
}

namespace {

long long NowUs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

void WaitUntilDue(long periodUs, long long* due) {
  long long now = NowUs();
  *due = *due == 0 || now - (*due + periodUs) > periodUs ? now : *due + periodUs;
  if (*due <= now) return;
  long long wait = *due - now;
  timespec pause = {static_cast<time_t>(wait / 1000000), static_cast<long>(wait % 1000000) * 1000};
  nanosleep(&pause, nullptr);
}

}  // namespace

int RunBareFrames(const BareRun& run, int (*ready)(), int (*present)()) {
  if (!run.empty && !SetUpBareFrame(run.dataDir.c_str(), run.firstFrame)) return 1;
  printf("%s | %s\n", glGetString(GL_RENDERER), glGetString(GL_VERSION));
  fflush(stdout);
  long long due = 0;
  for (long frame = 0;; ++frame) {
    if (run.empty) {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
      DrawBareFrame(frame, run.firstFrame);
    }
    if (run.delayUs > 0) WaitUntilDue(run.delayUs, &due);
    if (!ready() || !present()) return 0;
  }
}
