/*
 * Tests what StartScene sets up, when it refuses, and what ReleaseScene gives back. SceneStart has
 * no GL context and checks the arrays, headings, host calls and failing allocations; SceneStartGl
 * has a real one and reads textures and frames back. Both work on the shared scene, settings,
 * shell and fake state, so a test changes settings or fake first and calls StartScene after. Loops
 * over cases call StartOver between them, which brings back the fixture's starting settings; a
 * case's own change therefore has to follow it.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fake_host.h"
#include "scene/frame_drawing.h"
#include "scene/scene_start.h"
#include "scene/scene_state.h"
#include "scene_fixture.h"
#include "shell/shell_state.h"
#include "test_files.h"

namespace {

// StartScene with no GL context: the pictures are read but their uploads are no-ops.
class SceneStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    WriteSmallPictures();
  }
  void TearDown() override {
    // Frees the scene while its pointers are still in place, before the state is reset.
    ReleaseScene();
    ResetProgramState();
  }
  void StartOver() {
    TearDown();
    SetUp();
  }
  void WriteSmallPictures() {
    shell.programDirectory = strdup(kRunDirectory);
    // The settings and the files written below agree on 4 x 4 pictures.
    settings.backdropSize = settings.overlaySize = settings.walkerSize = 4;
    for (const char* name : kScenePictures) WriteFile(RunPath(name), PlainPicture(4, 0x808080));
  }
  ScratchDirectory scratch;
};

TEST_F(SceneStart, WalkersStartAtTheCentreWithHeadingsDrawnInIndexOrder) {
  settings.walkerCount = 40;
  fake.ticks = 4321;  // the seed
  srand(4321);
  std::vector<int> draws;
  // One draw more than there are walkers; the last shows where the generator stands after the
  // start.
  for (int i = 0; i < 41; ++i) draws.push_back(rand());
  // Moves the generator off the expected sequence, so the headings match only if StartScene seeds
  // it from the tick count itself.
  srand(99);
  ASSERT_EQ(StartScene(), 1);
  ASSERT_EQ(scene.walkerCount, 40);
  int headingsSeen[4] = {};
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(scene.walkers[i].x, 0.0f);
    EXPECT_EQ(scene.walkers[i].y, 0.0f);
    EXPECT_EQ(scene.walkers[i].heading, draws[i] % 4) << "walker " << i;
    ++headingsSeen[scene.walkers[i].heading];
  }
  for (int seen : headingsSeen) EXPECT_GT(seen, 0);
  // The 41st draw comes next, so the start took exactly 40.
  EXPECT_EQ(rand(), draws[40]);  // nothing else drew
}

TEST_F(SceneStart, TheSheetsAreBuiltOnceBeforeTheFirstFrame) {
  settings.stripCount = 72;
  ASSERT_EQ(StartScene(), 1);
  ASSERT_EQ(scene.stripCount, 72);
  // The first two vertices of strip 0, top-left and top-right, as x, y, z. At phase 0 this strip
  // has no shift.
  const float backdropTop[6] = {-3.8f, 3.8f, -3.0f, 3.8f, 3.8f, -3.0f};
  const float overlayTop[6] = {-1.2f, 1.2f, -2.0f, 1.2f, 1.2f, -2.0f};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(scene.backdropVertices[k], backdropTop[k]);
    EXPECT_EQ(scene.overlayVertices[k], overlayTop[k]);
  }
  // Each strip has 18 floats, so this is the left x of strip 18. At 360 / 72 = 5 degrees a strip
  // it stands at 90 degrees, and -3.8 + 0.5 * 1 = -3.3.
  EXPECT_FLOAT_EQ(scene.backdropVertices[18 * 18], -3.3f);  // strip 18, a quarter period down
  EXPECT_EQ(scene.stripTexCoords[1], 1.0f);
  // Each strip has 12 texture floats; number 11 is the vertical coordinate of the bottom-right
  // vertex, here in the last strip.
  EXPECT_EQ(scene.stripTexCoords[71 * 12 + 11], 0.0f);
  EXPECT_EQ(scene.phase, 0.0f);
  EXPECT_EQ(scene.fade, 0.0f);
  EXPECT_EQ(scene.fadeRising, 1);
  EXPECT_EQ(scene.lastTick, 0u);
}

TEST_F(SceneStart, TheCursorIsHiddenOnlyOnceItsPositionIsRead) {
  fake.cursor = {123, 456};
  ASSERT_EQ(StartScene(), 1);
  EXPECT_EQ(scene.startCursor.x, 123);
  EXPECT_EQ(scene.startCursor.y, 456);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"GetCursorPos", "ShowCursor(0)"}));
  EXPECT_EQ(fake.cursorShowCount, -1);

  StartOver();
  fake.cursorReadable = false;
  EXPECT_EQ(StartScene(), 0);
  // A refused start must not leave the cursor hidden, so the list may hold no ShowCursor at all.
  EXPECT_EQ(fake.calls, std::vector<std::string>{"GetCursorPos"});
  EXPECT_EQ(fake.cursorShowCount, 0);
  EXPECT_EQ(scene.walkers, nullptr);
}

// Counts the program cannot use are made usable; sizes it cannot use end the start quietly,
// and FindSceneSizeFault names them beforehand.
TEST_F(SceneStart, UnusableSettingsAreMadeUsableOrRefused) {
  struct Case {
    const char* name;
    // The one setting the row changes. The others stay as the reset leaves them, which is why rows
    // about walkers still expect 72 strips and rows about strips 20 walkers.
    int Settings::*field;
    int value;
    SceneSizeFault fault;
    int strips, walkers;  // what the arrays were made for, when started
  } cases[] = {
      {"no strips", &Settings::stripCount, 0, SceneSizesHeld, 1, 20},
      {"negative strips", &Settings::stripCount, -5, SceneSizesHeld, 1, 20},
      {"the fewest strips", &Settings::stripCount, INT_MIN, SceneSizesHeld, 1, 20},
      {"one strip", &Settings::stripCount, 1, SceneSizesHeld, 1, 20},
      {"no walkers", &Settings::walkerCount, 0, SceneSizesHeld, 72, 0},
      {"negative walkers", &Settings::walkerCount, -3, SceneSizesHeld, 72, 0},
      {"the fewest walkers", &Settings::walkerCount, INT_MIN, SceneSizesHeld, 72, 0},
      {"strips no array can hold", &Settings::stripCount, 30000000, SceneStripsUnheld, 0, 0},
      {"the most strips", &Settings::stripCount, INT_MAX, SceneStripsUnheld, 0, 0},
      {"walkers no array can hold", &Settings::walkerCount, 178956971, SceneWalkersUnheld, 0, 0},
      {"more walkers than a sort tree can count", &Settings::walkerCount, (1 << 30) + 1, SceneWalkersUnheld, 0, 0},
      {"the most walkers", &Settings::walkerCount, INT_MAX, SceneWalkersUnheld, 0, 0},
      {"backdrop size 0", &Settings::backdropSize, 0, ScenePictureSizeUnheld, 0, 0},
      {"backdrop size -1", &Settings::backdropSize, -1, ScenePictureSizeUnheld, 0, 0},
      {"backdrop size 100000", &Settings::backdropSize, 100000, ScenePictureSizeUnheld, 0, 0},
      {"overlay size 0", &Settings::overlaySize, 0, ScenePictureSizeUnheld, 0, 0},
      {"overlay size -1", &Settings::overlaySize, -1, ScenePictureSizeUnheld, 0, 0},
      {"overlay size 100000", &Settings::overlaySize, 100000, ScenePictureSizeUnheld, 0, 0},
      {"walker size 0", &Settings::walkerSize, 0, ScenePictureSizeUnheld, 0, 0},
      {"walker size -1", &Settings::walkerSize, -1, ScenePictureSizeUnheld, 0, 0},
      {"walker size 100000", &Settings::walkerSize, 100000, ScenePictureSizeUnheld, 0, 0},
      {"walker size INT_MIN", &Settings::walkerSize, INT_MIN, ScenePictureSizeUnheld, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    settings.*c.field = c.value;
    EXPECT_EQ(FindSceneSizeFault(), c.fault);
    // Ties the two functions together: StartScene must succeed exactly where FindSceneSizeFault
    // finds nothing wrong.
    int started = c.fault == SceneSizesHeld;
    EXPECT_EQ(StartScene(), started);
    EXPECT_EQ(CallCount("MessageBoxA"), 0);
    if (started) {
      EXPECT_EQ(scene.stripCount, c.strips);
      EXPECT_EQ(scene.walkerCount, c.walkers);
      // The sheets and walkers are there to tick and draw.
      EXPECT_EQ(scene.backdropVertices[1], 3.8f);
      // Float 7 of a strip is the y of its bottom-left vertex, so the last strip must end at the
      // sheet's lower edge, even when it is the only one.
      EXPECT_FLOAT_EQ(scene.backdropVertices[18 * (c.strips - 1) + 7], -3.8f);
      EXPECT_EQ(scene.stripTexCoords[12 * (c.strips - 1) + 11], 0.0f);
      // With no walkers the index below would be -1.
      if (c.walkers) {
        EXPECT_EQ(scene.walkers[c.walkers - 1].x, 0.0f);
      }
    }
    // Runs after refused starts too, and must leave null pointers either way.
    ReleaseScene();
    EXPECT_EQ(scene.backdropVertices, nullptr);
    EXPECT_EQ(scene.walkers, nullptr);
  }
}

// The largest counts and sizes held and the smallest refused: 72 bytes of vertices a strip,
// a walker's sort tree of 16 bytes a leaf, leaves a power of two; 4 bytes a picture pixel.
TEST_F(SceneStart, TheSizeRuleHoldsUpToTheLargestArraysAProgramCanHold) {
  // The byte counts must fit a signed 32-bit int, at most 2147483647. 29826161 strips * 72 is
  // 2147483592, and one more gives 2147483664. 1 << 26 walkers need 2^26 leaves * 16 = 2^30 bytes,
  // but one more walker doubles the leaves and reaches 2^31. 23170 * 23170 * 4 is 2147395600,
  // while 23171 gives 2147580964.
  struct Case {
    const char* name;
    int Settings::*field;
    int value;
    SceneSizeFault fault;
  } cases[] = {
      {"the most strips held", &Settings::stripCount, 29826161, SceneSizesHeld},
      {"one strip more", &Settings::stripCount, 29826162, SceneStripsUnheld},
      {"the most walkers held", &Settings::walkerCount, 1 << 26, SceneSizesHeld},
      {"one walker more", &Settings::walkerCount, (1 << 26) + 1, SceneWalkersUnheld},
      {"the largest picture held", &Settings::backdropSize, 23170, SceneSizesHeld},
      {"one pixel larger", &Settings::overlaySize, 23171, ScenePictureSizeUnheld},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    settings.*c.field = c.value;
    // Only the rule is asked, since starting the scene here would mean arrays and pictures of up
    // to two gigabytes.
    EXPECT_EQ(FindSceneSizeFault(), c.fault);
  }
  // The pictures come first, as StartScene loads them before it makes the arrays.
  StartOver();
  settings.walkerSize = 0;
  settings.stripCount = INT_MAX;
  settings.walkerCount = INT_MAX;
  EXPECT_EQ(FindSceneSizeFault(), ScenePictureSizeUnheld);
  // Strips and walkers are both still too many; the strips are the ones named, so they are checked
  // before the walkers.
  settings.walkerSize = 32;
  EXPECT_EQ(FindSceneSizeFault(), SceneStripsUnheld);
}

// Each allocation StartScene makes (file paths, picture buffers, arrays) failing in turn.
TEST_F(SceneStart, AnyAllocationThatFailsEndsTheStartQuietly) {
  if (!HeapCountingWorks()) GTEST_SKIP() << "another heap stands in (sanitizer or valgrind): nothing to fail";
  // A start with nothing failing tells how many allocations there are to fail in the loop below.
  StartCountingHeap();
  ASSERT_EQ(StartScene(), 1);
  HeapCount whole = StopCountingHeap();
  ASSERT_GE(whole.allocations, 6 + 4);  // six pictures, four arrays at the least
  for (long failing = 1; failing <= whole.allocations; ++failing) {
    SCOPED_TRACE(failing);
    // Done before counting begins, so the fixture's own strdup and picture writing do not shift
    // the numbering.
    StartOver();
    StartCountingHeap(failing);
    int started = StartScene();
    HeapCount count = StopCountingHeap();
    EXPECT_EQ(started, 0);
    // Shows the start really got as far as the allocation meant to fail.
    EXPECT_GE(count.allocations, failing);
    // The cursor is hidden before the first allocation, so it is hidden in each of these failures.
    EXPECT_EQ(fake.cursorShowCount, -1);
    EXPECT_EQ(CallCount("MessageBoxA"), 0);
    StartCountingHeap();
    ReleaseScene();
    // The failed allocation is counted but gives nothing to free: with 3 counted, the start and
    // the release together must free 2.
    EXPECT_EQ(StopCountingHeap().frees + count.frees, count.allocations - 1) << "all given back";
  }
}

TEST_F(SceneStart, ReleasingASceneThatNeverStartedOrWasReleasedIsHarmless) {
  ReleaseScene();
  ReleaseScene();
  ASSERT_EQ(StartScene(), 1);
  ReleaseScene();
  // The release before this one must have cleared the pointers, or the same memory would be freed
  // twice.
  ReleaseScene();
  EXPECT_EQ(scene.backdropVertices, nullptr);
  EXPECT_EQ(scene.overlayVertices, nullptr);
  EXPECT_EQ(scene.stripTexCoords, nullptr);
  EXPECT_EQ(scene.walkers, nullptr);
}

// The same with a real context: which pictures reached which texture, at which size.
class SceneStartGl : public RealScene {
 protected:
  // RealScene::StartOver calls SetUp virtually, so these settings come back after it as well.
  void SetUp() override {
    RealScene::SetUp();
    UsePictureSettings();
  }
  void UsePictureSettings() {
    settings.backdropSize = 8;
    settings.overlaySize = 4;
    settings.walkerSize = 2;
    settings.walkerCount = 3;
  }
  // Picture k: its first pixel black, the rest colour k.
  static unsigned Colour(int k) { return 0x102030u * (k + 1) + 0x0F; }
  // The colours run from 0x10203F for picture 0 to 0x60C12F for picture 5, all different and none
  // black, so a picture in the wrong texture shows and only the first pixel is keyed out.
  static std::string Picture(int k, int size) {
    return BmpBytes(size, [k](int x, int y) { return x == 0 && y == 0 ? 0u : Colour(k); });
  }
  // The texels expected once picture k is loaded: the black first pixel with alpha 0, the others
  // opaque.
  static std::vector<unsigned char> Keyed(int k, int size) {
    std::vector<unsigned char> rgba;
    for (int p = 0; p < size * size; ++p) {
      Rgba c = p == 0 ? Rgba{0, 0, 0, 0} : Opaque(Colour(k));
      rgba.insert(rgba.end(), {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                               static_cast<unsigned char>(c.b), static_cast<unsigned char>(c.a)});
    }
    return rgba;
  }
  int StartWithPictures() {
    // Has to match UsePictureSettings, because Start writes given pictures as they are and uses
    // the settings only for those not given.
    const int sizes[6] = {8, 4, 2, 2, 2, 2};
    std::map<std::string, std::string> pictures;
    for (int k = 0; k < 6; ++k) pictures[kScenePictures[k]] = Picture(k, sizes[k]);
    return Start(16, 16, pictures);
  }
  // In the order of kScenePictures, so index k means the same picture in both.
  std::vector<GLuint> Textures() const {
    return {scene.backdropTexture, scene.overlayTexture, scene.walkerTextures[0],
            scene.walkerTextures[1], scene.walkerTextures[2], scene.walkerTextures[3]};
  }
};

// Each picture goes to its own texture at its own size, black made transparent; the first
// missing one ends the start and no later one is read.
TEST_F(SceneStartGl, PicturesLoadInOrderUntilTheFirstMissingOne) {
  const int sizes[6] = {8, 4, 2, 2, 2, 2};
  // The round with gone at 6 removes nothing and is the one start that must succeed.
  for (int gone = 0; gone <= 6; ++gone) {
    SCOPED_TRACE(gone < 6 ? kScenePictures[gone] : "none missing");
    StartOver();
    UsePictureSettings();
    if (gone < 6) missing.insert(kScenePictures[gone]);
    EXPECT_EQ(StartWithPictures(), gone == 6 ? 1 : 0);
    std::vector<GLuint> textures = Textures();
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(kScenePictures[k]);
      // Holds for pictures after the missing one too: all the texture names are made before
      // loading can stop.
      EXPECT_NE(textures[k], 0u);
      if (k < gone) {
        EXPECT_EQ(TextureImage(textures[k]), Keyed(k, sizes[k]));
      } else {
        EXPECT_TRUE(TextureImage(textures[k]).empty());
      }
    }
  }
}

TEST_F(SceneStartGl, ReleaseDeletesEveryTextureWhileTheContextIsCurrent) {
  ASSERT_EQ(StartWithPictures(), 1);
  std::vector<GLuint> textures = Textures();
  // GL counts a name as a texture only once it has been bound, so this also shows that each was
  // used.
  for (GLuint t : textures) EXPECT_TRUE(glIsTexture(t));
  ReleaseScene();
  for (GLuint t : textures) EXPECT_FALSE(glIsTexture(t));
  ReleaseScene();
}

TEST_F(SceneStartGl, AnUnreadableCursorStopsTheStartBeforeAnyTextureIsMade) {
  fake.cursorReadable = false;
  EXPECT_EQ(StartWithPictures(), 0);
  GLuint first = 0;
  glGenTextures(1, &first);
  EXPECT_EQ(first, 1u);  // no name was taken before
  glDeleteTextures(1, &first);
  EXPECT_EQ(scene.backdropTexture, 0u);
}

TEST_F(SceneStartGl, TheCurrentColourIsOpaqueWhiteAfterTheStart) {
  // Done by hand instead of through Start, because the colour has to be changed between making the
  // context and StartScene. White is GL's initial colour, so without that change the test would
  // pass even if the start set nothing.
  ASSERT_TRUE(MakeContext(16, 16));
  glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
  const int sizes[6] = {8, 4, 2, 2, 2, 2};
  for (int k = 0; k < 6; ++k) WriteFile(RunPath(kScenePictures[k]), Picture(k, sizes[k]));
  ASSERT_EQ(StartScene(), 1);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(std::vector<GLfloat>(colour, colour + 4), (std::vector<GLfloat>{1, 1, 1, 1}));
}

// Without walkers only the two sheets are drawn: with the overlay faded out, the backdrop
// alone. One walker, as a check, shows at the centre.
TEST_F(SceneStartGl, AWalkerCountOfZeroDrawsOnlyTheSheets) {
  for (int walkers : {0, 1}) {
    SCOPED_TRACE(walkers);
    StartOver();
    UsePictureSettings();
    settings.walkerCount = walkers;
    // Agrees with the 4 x 4 walker pictures given below. The overlay is not given and becomes
    // plain grey, which does not show while the fade is 0.
    settings.walkerSize = 4;
    ASSERT_EQ(Start(64, 64, {{"background.bmp", PlainPicture(8, 0x204060)},
                             {"MUM1.bmp", PlainPicture(4, 0xFF0000)},
                             {"MUM2.bmp", PlainPicture(4, 0xFF0000)},
                             {"MUM3.bmp", PlainPicture(4, 0xFF0000)},
                             {"MUM4.bmp", PlainPicture(4, 0xFF0000)}}),
              1);
    DrawFrame();
    int backdrop = 0, walker = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        backdrop += Pixel(x, y) == Opaque(0x204060);
        walker += Pixel(x, y) == Opaque(0xFF0000);
      }
    }
    EXPECT_EQ(walker > 0, walkers == 1);
    if (walkers == 0) {
      // The backdrop reaches past the view on every side: at z = -3 the view spans -3 to 3, and a
      // strip shifted by the full 0.5 still starts at -3.3.
      EXPECT_EQ(backdrop, width * height);
    }
    // The walker has not moved yet, so it covers the middle of the window.
    EXPECT_EQ(Pixel(width / 2, height / 2) == Opaque(0xFF0000), walkers == 1);
  }
}

}  // namespace
