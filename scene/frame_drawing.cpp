#include "frame_drawing.h"

#include "scene_state.h"
#include "scene_host.h"

static const int kWalkCycleHalf = 25;
static const float kWalkerSpacing = 0.0025f;
static const float kWalkerPlane = -2.5f;

const float kWalkerQuadVertices[6 * 3] = {
    -0.1f, 0.2f, 0, 0.1f, 0.2f, 0, -0.1f, -0.2f, 0,
    0.1f, 0.2f, 0, -0.1f, -0.2f, 0, 0.1f, -0.2f, 0,
};
const float kWalkerQuadTexCoords[6 * 2] = {0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0};

static void DrawSheet(const float* vertices) {
  glVertexPointer(3, GL_FLOAT, 0, vertices);
  glTexCoordPointer(2, GL_FLOAT, 0, scene.stripTexCoords);
  glDrawArrays(GL_TRIANGLES, 0, scene.stripCount * 6);
}

// The frame and facing of a walker: the sideways frames alternate and face left unless
// mirrored; the up and down frames alternate by mirroring.
static GLuint WalkerFrame(int heading, int* mirrored) {
  bool firstHalf = scene.walkCycle < kWalkCycleHalf;
  switch (heading) {
    case HeadingLeft:
      *mirrored = 0;
      return scene.walkerTextures[firstHalf ? 0 : 1];
    case HeadingRight:
      *mirrored = 1;
      return scene.walkerTextures[firstHalf ? 0 : 1];
    case HeadingUp:
      *mirrored = firstHalf;
      return scene.walkerTextures[2];
    case HeadingDown:
      *mirrored = firstHalf;
      return scene.walkerTextures[3];
  }
  *mirrored = 0;
  return scene.walkerTextures[0];
}

// Each walker lies a little nearer than the one before, so a later walker is never hidden
// by the depth its predecessors' transparent corners wrote.
static void DrawWalkers() {
  glVertexPointer(3, GL_FLOAT, 0, kWalkerQuadVertices);
  glTexCoordPointer(2, GL_FLOAT, 0, kWalkerQuadTexCoords);
  for (int i = 0; i < scene.walkerCount; ++i) {
    const Walker& w = scene.walkers[i];
    glTranslatef(0, 0, kWalkerSpacing);
    glTranslatef(w.x, w.y, kWalkerPlane);
    int mirrored;
    GLuint texture = WalkerFrame(w.heading, &mirrored);
    if (mirrored) glRotatef(180, 0, 1, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    if (mirrored) glRotatef(180, 0, 1, 0);
    glTranslatef(-w.x, -w.y, -kWalkerPlane);
  }
  glTranslatef(0, 0, static_cast<float>(-0.0025 * scene.walkerCount));
}

void DrawFrame() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  glPushMatrix();
  glLoadIdentity();

  // The backdrop's strips run up and down the screen.
  glRotatef(90, 0, 0, 1);
  glColor4f(1, 1, 1, 1);
  glBindTexture(GL_TEXTURE_2D, scene.backdropTexture);
  DrawSheet(scene.backdropVertices);
  glRotatef(-90, 0, 0, 1);

  DrawWalkers();

  glColor4f(1, 1, 1, scene.fade);
  glBindTexture(GL_TEXTURE_2D, scene.overlayTexture);
  glTranslatef(0, 0, 0.1f);
  DrawSheet(scene.overlayVertices);

  glPopMatrix();
  glFlush();
  PresentFrame();
}
