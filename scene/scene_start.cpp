/*
 * Brings the shared scene to life and takes it down again. The settings' counts are first made
 * usable, then the same size limits serve both the advance check and the real allocations.
 * StartScene fills the scene step by step and stops at the first failure, leaving what it has made
 * in the scene for ReleaseScene to free.
 */
#include "scene_start.h"

#include <stdint.h>
#include <stdlib.h>

#include "keyed_bmp.h"
#include "ripple_sheets.h"
#include "scene_host.h"
#include "scene_state.h"
#include "walkers.h"

SceneState scene;

// Whether count records of recordBytes each fit what a 32-bit program could ever hold.
static int ArrayHeld(int count, size_t recordBytes) {
  // The product is taken in 64 bits so that it cannot wrap on a 32-bit build. At 72 bytes a strip,
  // 29,826,161 strips still fit.
  return static_cast<uint64_t>(count) * recordBytes <= INT32_MAX;
}

// Heap space for count records of recordBytes each, or null when it cannot be allocated or
// cannot be held.
static void* AllocateArray(int count, size_t recordBytes) {
  if (!ArrayHeld(count, recordBytes)) return nullptr;
  size_t bytes = static_cast<size_t>(count) * recordBytes;
  // malloc may return null for zero bytes, which would look like a failure; asking for one byte
  // lets a scene with no walkers start.
  return malloc(bytes > 0 ? bytes : 1);
}

// A strip count below 1 draws each picture as one strip; a negative walker count means
// no walkers.
static int StripsDrawn() { return settings.stripCount < 1 ? 1 : settings.stripCount; }
static int WalkersDrawn() { return settings.walkerCount < 0 ? 0 : settings.walkerCount; }

SceneSizeFault FindSceneSizeFault() {
  const int sizes[3] = {settings.backdropSize, settings.overlaySize, settings.walkerSize};
  for (int size : sizes) {
    if (KeyedBmpBufferBytes(size) == 0) return ScenePictureSizeUnheld;
  }
  // The vertex arrays are the larger of the strips' two kinds.
  if (!ArrayHeld(StripsDrawn(), 6 * 3 * sizeof(float))) return SceneStripsUnheld;
  int walkers = WalkersDrawn();
  // The tree's size is worked out only once the walkers themselves are known to fit.
  if (!ArrayHeld(walkers, sizeof(Walker)) || !ArrayHeld(SortTreeEntries(walkers), sizeof(SortNode))) {
    return SceneWalkersUnheld;
  }
  return SceneSizesHeld;
}

static int LoadPicture(GLuint texture, const char* fileName, int size) {
  char* path = DataFilePath(fileName);
  if (path == nullptr) return 0;
  int loaded = LoadKeyedBmpTexture(texture, path, size);
  // The path belongs to this function, so it is freed whether or not the picture loaded.
  free(path);
  return loaded;
}

// In this order, stopping at the first that cannot be loaded.
static int LoadPictures() {
  const GLuint textures[6] = {scene.backdropTexture,    scene.overlayTexture,
                              scene.walkerTextures[0], scene.walkerTextures[1],
                              scene.walkerTextures[2], scene.walkerTextures[3]};
  const int sizes[6] = {settings.backdropSize, settings.overlaySize, settings.walkerSize,
                        settings.walkerSize,   settings.walkerSize,  settings.walkerSize};
  // The textures, names and sizes are matched by index, so a change of order in one must be made
  // in all three.
  for (int i = 0; i < 6; ++i) {
    if (!LoadPicture(textures[i], kScenePictures[i], sizes[i])) return 0;
  }
  return 1;
}

static int AllocateArrays() {
  // The scene keeps the corrected counts, not the settings' own, because the drawing and sheet
  // loops run to these and must match the arrays' lengths.
  scene.stripCount = StripsDrawn();
  scene.walkerCount = WalkersDrawn();
  scene.backdropVertices = static_cast<float*>(AllocateArray(scene.stripCount, 6 * 3 * sizeof(float)));
  scene.overlayVertices = static_cast<float*>(AllocateArray(scene.stripCount, 6 * 3 * sizeof(float)));
  scene.stripTexCoords = static_cast<float*>(AllocateArray(scene.stripCount, 6 * 2 * sizeof(float)));
  scene.walkers = static_cast<Walker*>(AllocateArray(scene.walkerCount, sizeof(Walker)));
  if (!scene.backdropVertices || !scene.overlayVertices || !scene.stripTexCoords || !scene.walkers) {
    return 0;
  }
  scene.sortTree = static_cast<SortNode*>(AllocateArray(SortTreeEntries(scene.walkerCount), sizeof(SortNode)));
  return scene.sortTree != nullptr;
}

int StartScene() {
  srand(GetTickCount());
  if (!GetCursorPos(&scene.startCursor)) return 0;
  ShowCursor(FALSE);
  glGenTextures(1, &scene.backdropTexture);
  glGenTextures(1, &scene.overlayTexture);
  glGenTextures(4, scene.walkerTextures);
  if (!LoadPictures()) return 0;
  if (!AllocateArrays()) return 0;
  for (int i = 0; i < scene.walkerCount; ++i) {
    scene.walkers[i].x = 0;
    scene.walkers[i].y = 0;
    // The remainder is 0 to 3, the four Heading values.
    scene.walkers[i].heading = rand() % 4;
  }
  // This has to follow AllocateArrays, which sets the strip count and makes the arrays written
  // here.
  BuildSheets(scene.phase);
  glColor4f(1, 1, 1, 1);
  return 1;
}

void ReleaseScene() {
  // GL ignores texture name 0 and free ignores null, so this also works after a start that stopped
  // partway.
  glDeleteTextures(1, &scene.backdropTexture);
  glDeleteTextures(1, &scene.overlayTexture);
  glDeleteTextures(4, scene.walkerTextures);
  free(scene.backdropVertices);
  free(scene.overlayVertices);
  free(scene.stripTexCoords);
  free(scene.walkers);
  free(scene.sortTree);
  // Cleared pointers keep a second call from freeing the same arrays twice.
  scene.backdropVertices = nullptr;
  scene.overlayVertices = nullptr;
  scene.stripTexCoords = nullptr;
  scene.walkers = nullptr;
  scene.sortTree = nullptr;
}
