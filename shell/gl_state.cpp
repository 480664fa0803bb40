/*
 * Sets up the fixed-function GL pipeline in one pass, so a context must already be current.
 */
#include "gl_state.h"

#include "host_ops.h"

void SetFixedGlState(int width, int height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // With the near plane at 1, the view spans 90 degrees: at depth 5, x runs from -5 to 5.
  glFrustum(-1, 1, -1, 1, 1, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_MODULATE));
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, width, height);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glClearColor(0, 0, 0, 0);
  glEnable(GL_POLYGON_SMOOTH);
}
