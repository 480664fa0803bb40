/*
 * Runs the scene on a real GL context and reads back what it drew. Start writes the pictures, has
 * MakeContext create the window and its device context, then calls StartScene. Pixel looks into
 * the frame kept in fake.frame, while EyeZAt asks GL for the depth buffer. The bounds check and
 * the projection helpers rely on the width and height that MakeContext stores, so it has to run
 * before them.
 */
#include "scene_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <ostream>

#include "fake_host.h"
#include "scene/scene_start.h"
#include "shell/saver_main.h"
#include "shell/saver_window.h"
#include "shell/shell_state.h"

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

bool Near(const Rgba& x, const Rgba& y, int slack) {
  return abs(x.r - y.r) <= slack && abs(x.g - y.g) <= slack && abs(x.b - y.b) <= slack;
}

std::string PlainPicture(int size, unsigned rgb) {
  return BmpBytes(size, [rgb](int, int) { return rgb; });
}

void RealScene::SetUp() {
  // Mesa draws on this thread alone (read when its display is first opened): each frame is
  // read back at once, and test processes running side by side do not crowd the machine.
  setenv("LP_NUM_THREADS", "0", 0);
  ResetProgramState();
  shell.programDirectory = strdup(kRunDirectory);
}

void RealScene::TearDown() {
  // Deleting textures needs a current context, so the scene goes before the context does.
  ReleaseScene();
  ReleaseGlContext();
  ResetProgramState();
}

bool RealScene::MakeContext(int w, int h) {
  width = w;
  height = h;
  fake.realGl = true;
  shell.saverWindow = CreateSaverWindow(w, h, SaverWindowProc, nullptr);
  if (shell.saverWindow == nullptr) return false;
  shell.saverDc = GetDC(shell.saverWindow);
  return true;
}

int RealScene::Start(int w, int h, const std::map<std::string, std::string>& pictures) {
  // In the order of kScenePictures. The settings are read here, so a test has to change them
  // before it calls Start.
  const int sizes[6] = {settings.backdropSize, settings.overlaySize, settings.walkerSize,
                        settings.walkerSize,   settings.walkerSize,  settings.walkerSize};
  for (int i = 0; i < 6; ++i) {
    const char* name = kScenePictures[i];
    if (missing.count(name)) continue;
    auto given = pictures.find(name);
    WriteFile(RunPath(name), given != pictures.end() ? given->second : PlainPicture(sizes[i], 0x808080));
  }
  return MakeContext(w, h) ? StartScene() : 0;
}

void RealScene::StartOver() {
  TearDown();
  SetUp();
  missing.clear();
  // A picture left by an earlier Start would otherwise still be found for a name now in `missing`.
  for (const char* name : kScenePictures) {
    remove(RunPath(name).c_str());
  }
}

std::vector<unsigned char> RealScene::TextureImage(GLuint texture) const {
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
  // A texture without a level 0 reports 0 x 0, which leaves the vector empty and skips the read.
  if (!rgba.empty()) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

Rgba RealScene::Pixel(int x, int y) const {
  bool inside = x >= 0 && x < width && y >= 0 && y < height;
  EXPECT_TRUE(inside) << x << ", " << y;
  // No real channel is -1, so an exact comparison with this result fails.
  if (!inside || fake.frame.size() != static_cast<size_t>(width) * height * 4) return {-1, -1, -1, -1};
  const unsigned char* p = &fake.frame[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// The fixed projection: glFrustum(-1, 1, -1, 1, 1, 10) over the whole window.
int RealScene::ScreenX(double x, double z) const {
  // At width 64, x = 1.5 and z = -3 give (0.5 + 1) / 2 * 64 = 48.
  return static_cast<int>((x / -z + 1) / 2 * width);
}

int RealScene::ScreenY(double y, double z) const {
  return static_cast<int>((y / -z + 1) / 2 * height);
}

Rgba RealScene::PixelAtEye(double x, double y, double z) const {
  return Pixel(ScreenX(x, z), ScreenY(y, z));
}

double RealScene::EyeZAt(int x, int y) const {
  float depth = 0;
  glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  double ndc = 2.0 * depth - 1.0;
  // Undoes the projection's depth for near 1 and far 10: depth 0 gives 20 / -20 = -1, depth 1
  // gives 20 / -2 = -10.
  return 20.0 / (9.0 * ndc - 11.0);
}
