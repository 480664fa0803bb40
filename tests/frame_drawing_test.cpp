#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "fake_host.h"
#include "scene/frame_drawing.h"
#include "scene/ripple_sheets.h"
#include "scene/scene_state.h"
#include "scene_fixture.h"
#include "shell/saver_main.h"
#include "shell/shell_state.h"
#include "test_files.h"

namespace {

const unsigned kBackdrop = 0x3C3C3C;
const unsigned kOverlay = 0xF0C8A0;
// Each walker picture: its left half one colour, its right half another, its top quarter
// black, so the frame, its mirroring and its transparency all show on screen.
const unsigned kLeft[4] = {0xFF0000, 0x0000FF, 0xFF00FF, 0xFF8000};
const unsigned kRight[4] = {0x00FF00, 0xFFFF00, 0x00FFFF, 0x8000FF};
const int kWalkerSize = 8;

std::string WalkerPicture(int frame) {
  return BmpBytes(kWalkerSize, [frame](int x, int y) {
    if (y >= kWalkerSize * 3 / 4) return 0u;
    return x < kWalkerSize / 2 ? kLeft[frame] : kRight[frame];
  });
}

// The overlay's left half is black.
std::string OverlayPicture(int size) {
  return BmpBytes(size, [size](int x, int) { return x < size / 2 ? 0u : kOverlay; });
}

class FrameDrawing : public RealScene {
 protected:
  int StartWalkers(int walkerCount) {
    settings.backdropSize = 4;
    settings.overlaySize = 4;
    settings.walkerSize = kWalkerSize;
    settings.walkerCount = walkerCount;
    return Start(320, 320, {{"background.bmp", PlainPicture(4, kBackdrop)},
                            {"background2.bmp", OverlayPicture(4)},
                            {"MUM1.bmp", WalkerPicture(0)},
                            {"MUM2.bmp", WalkerPicture(1)},
                            {"MUM3.bmp", WalkerPicture(2)},
                            {"MUM4.bmp", WalkerPicture(3)}});
  }
  static double WalkerZ(int index) { return -2.5 + 0.0025 * (index + 1); }
  // What is seen of walker `index`: which picture, and whether it is mirrored; -1 when its
  // two halves show no walker picture at all.
  struct Seen {
    int frame;
    bool mirrored;
  };
  Seen SeenWalker(int index) const {
    const Walker& w = scene.walkers[index];
    double z = WalkerZ(index);
    Rgba left = PixelAtEye(w.x - 0.05, w.y - 0.1, z);
    Rgba right = PixelAtEye(w.x + 0.05, w.y - 0.1, z);
    for (int frame = 0; frame < 4; ++frame) {
      if (Near(left, Opaque(kLeft[frame]), 2) && Near(right, Opaque(kRight[frame]), 2)) return {frame, false};
      if (Near(left, Opaque(kRight[frame]), 2) && Near(right, Opaque(kLeft[frame]), 2)) return {frame, true};
    }
    ADD_FAILURE() << "walker " << index << " shows " << left << " and " << right;
    return {-1, false};
  }
};

TEST_F(FrameDrawing, TheBackdropFillsTheWholeScreen) {
  ASSERT_EQ(StartWalkers(0), 1);
  for (float phase : {0.0f, 45.0f, 90.0f, 270.0f}) {
    scene.phase = phase;
    BuildSheets(scene.phase);
    DrawFrame();
    int off = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) off += !(Pixel(x, y) == Opaque(kBackdrop));
    }
    EXPECT_EQ(off, 0) << "phase " << phase;
  }
}

// The picture is turned a quarter turn counter-clockwise: its top edge runs down the
// screen's left side.
TEST_F(FrameDrawing, TheBackdropIsTurnedAQuarterTurnCounterClockwise) {
  const unsigned topLeft = 0xFF0000, topRight = 0x00FF00, bottomLeft = 0x0000FF, bottomRight = 0xFFFF00;
  settings.walkerCount = 0;
  ASSERT_EQ(Start(320, 320, {{"background.bmp", BmpBytes(256, [=](int x, int y) {
                               if (y >= 128) return x < 128 ? topLeft : topRight;
                               return x < 128 ? bottomLeft : bottomRight;
                             })}}),
            1);
  DrawFrame();
  int left = width / 5, right = width - width / 5, bottom = height / 5, top = height - height / 5;
  EXPECT_EQ(Pixel(left, top), Opaque(topRight));
  EXPECT_EQ(Pixel(left, bottom), Opaque(topLeft));
  EXPECT_EQ(Pixel(right, bottom), Opaque(bottomLeft));
  EXPECT_EQ(Pixel(right, top), Opaque(bottomRight));
}

// The overlay hangs at eye z -1.9, its 2.4-wide square in the middle of the screen.
TEST_F(FrameDrawing, TheOverlayIsMixedInByFadeExceptWhereItIsBlack) {
  ASSERT_EQ(StartWalkers(0), 1);
  const Rgba backdrop = Opaque(kBackdrop), overlay = Opaque(kOverlay);
  for (float fade : {0.0f, 0.25f, 0.5f, 1.0f}) {
    SCOPED_TRACE(fade);
    scene.fade = fade;
    DrawFrame();
    Rgba mixed = {static_cast<int>(backdrop.r + (overlay.r - backdrop.r) * fade + 0.5f),
                  static_cast<int>(backdrop.g + (overlay.g - backdrop.g) * fade + 0.5f),
                  static_cast<int>(backdrop.b + (overlay.b - backdrop.b) * fade + 0.5f), 255};
    EXPECT_PRED3(Near, PixelAtEye(0.6, 0.6, -1.9), mixed, 2);
    EXPECT_PRED3(Near, PixelAtEye(0.6, -0.6, -1.9), mixed, 2);
    EXPECT_PRED3(Near, PixelAtEye(-0.6, 0.0, -1.9), backdrop, 0);   // its black half
    EXPECT_PRED3(Near, PixelAtEye(0.0, 1.6, -1.9), backdrop, 0);    // above it
    EXPECT_PRED3(Near, PixelAtEye(1.6, 0.0, -1.9), backdrop, 0);    // beside it
  }
}

TEST_F(FrameDrawing, TheWalkerFrameAndMirroringFollowHeadingAndWalkCycle) {
  ASSERT_EQ(StartWalkers(4), 1);
  const int headings[4] = {HeadingLeft, HeadingRight, HeadingUp, HeadingDown};
  for (int i = 0; i < 4; ++i) scene.walkers[i] = {headings[i], -1.5f + i, 1.9f};
  struct Case {
    int walkCycle;
    Seen left, right, up, down;
  } cases[] = {
      {0, {0, false}, {0, true}, {2, true}, {3, true}},
      {10, {0, false}, {0, true}, {2, true}, {3, true}},
      {24, {0, false}, {0, true}, {2, true}, {3, true}},
      {25, {1, false}, {1, true}, {2, false}, {3, false}},
      {30, {1, false}, {1, true}, {2, false}, {3, false}},
      {50, {1, false}, {1, true}, {2, false}, {3, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.walkCycle);
    scene.walkCycle = c.walkCycle;
    DrawFrame();
    const Seen expected[4] = {c.left, c.right, c.up, c.down};
    for (int i = 0; i < 4; ++i) {
      Seen seen = SeenWalker(i);
      EXPECT_EQ(seen.frame, expected[i].frame) << "heading " << headings[i];
      EXPECT_EQ(seen.mirrored, expected[i].mirrored) << "heading " << headings[i];
    }
  }
}

// Where two walkers overlap the later one is in front, on either side of the earlier one,
// and the black corners the earlier one drew (depth included) never hide it.
TEST_F(FrameDrawing, ALaterWalkerLiesInFrontOfAnEarlierOne) {
  ASSERT_EQ(StartWalkers(2), 1);
  const Rgba backdrop = Opaque(kBackdrop);
  scene.walkCycle = 0;  // heading left: MUM1 unmirrored, red left half, green right half
  double z = WalkerZ(1);

  scene.walkers[0] = {HeadingLeft, 1.0f, -1.8f};
  scene.walkers[1] = {HeadingLeft, 1.1f, -1.8f};
  DrawFrame();
  EXPECT_EQ(PixelAtEye(1.05, -1.9, z), Opaque(kLeft[0]));     // the later one's left half
  EXPECT_EQ(PixelAtEye(0.95, -1.9, z), Opaque(kLeft[0]));     // the earlier one's, uncovered
  EXPECT_EQ(PixelAtEye(1.15, -1.9, z), Opaque(kRight[0]));

  scene.walkers[0] = {HeadingLeft, 1.1f, -1.8f};
  scene.walkers[1] = {HeadingLeft, 1.0f, -1.8f};
  DrawFrame();
  EXPECT_EQ(PixelAtEye(1.05, -1.9, z), Opaque(kRight[0]));    // the later one's right half

  // The earlier walker's black top overlaps the later one's coloured bottom.
  scene.walkers[0] = {HeadingLeft, -1.0f, -2.1f};
  scene.walkers[1] = {HeadingLeft, -1.0f, -1.8f};
  DrawFrame();
  EXPECT_EQ(PixelAtEye(-1.05, -1.95, z), Opaque(kLeft[0]));
  EXPECT_EQ(PixelAtEye(-0.95, -1.95, z), Opaque(kRight[0]));
  // And the other way round, the later one's black top shows the earlier one through it.
  scene.walkers[0] = {HeadingLeft, -1.0f, -1.8f};
  scene.walkers[1] = {HeadingLeft, -1.0f, -2.1f};
  DrawFrame();
  EXPECT_EQ(PixelAtEye(-1.05, -1.95, z), Opaque(kLeft[0]));
  EXPECT_EQ(PixelAtEye(-1.05, -1.65, z), backdrop);          // above both: black top of walker 0
}

// Backdrop at -3, walker k at -2.5 + 0.0025 (k + 1), and the overlay at -1.9 however many
// walkers came before it.
TEST_F(FrameDrawing, EachLayerLiesAtItsDepth) {
  ASSERT_EQ(StartWalkers(20), 1);
  // Two rows, above and below the overlay's square.
  for (int k = 0; k < 20; ++k) scene.walkers[k] = {HeadingLeft, -2.2f + 0.45f * (k % 10), k < 10 ? 2.1f : -2.1f};
  scene.fade = 1;
  DrawFrame();
  for (int k = 0; k < 20; ++k) {
    const Walker& w = scene.walkers[k];
    double z = WalkerZ(k);
    EXPECT_NEAR(EyeZAt(ScreenX(w.x, z), ScreenY(w.y - 0.1, z)), z, 2e-4) << "walker " << k;
  }
  EXPECT_NEAR(EyeZAt(ScreenX(0.6, -1.9), ScreenY(0.6, -1.9)), -1.9, 1e-3);
  EXPECT_NEAR(EyeZAt(ScreenX(-0.6, -1.9), ScreenY(0, -1.9)), -1.9, 1e-3);  // black writes depth too
  EXPECT_NEAR(EyeZAt(2, 2), -3.0, 2e-3);
  EXPECT_NEAR(EyeZAt(width - 3, height / 2), -3.0, 2e-3);
}

// The whole program, frame after frame, as WinMain runs it.
class SaverRun : public FrameDrawing {
 protected:
  void SetUp() override {
    FrameDrawing::SetUp();
    free(shell.programDirectory);  // WinMain finds its own
    shell.programDirectory = nullptr;
    fake.commandLine = std::string(kRunDirectory) + "Mirvane.scr /s";
    fake.realGl = true;
  }
  void TearDown() override { ResetProgramState(); }
  void WritePictures() {
    WriteFile(RunPath("background.bmp"), PlainPicture(4, kBackdrop));
    WriteFile(RunPath("background2.bmp"), OverlayPicture(4));
    for (int frame = 0; frame < 4; ++frame) {
      WriteFile(RunPath("MUM" + std::to_string(frame + 1) + ".bmp"), WalkerPicture(frame));
    }
  }
  int Run() {
    width = 320;
    height = 320;
    return WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
  }
};

TEST_F(SaverRun, TheFirstFrameShowsEveryWalkerAtTheCentre) {
  WriteRunFiles("320\n320\n4\n4\n8\n3\n72\n");
  WritePictures();
  fake.ticksPerRead = 1;
  bool checked = false;
  fake.onSwap = [&](int swap) {
    if (swap != 1) return;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(scene.walkers[k].x, 0.0f);
      EXPECT_EQ(scene.walkers[k].y, 0.0f);
    }
    // The last walker is in front; beside the centre only the backdrop shows.
    Seen seen = SeenWalker(2);
    EXPECT_GE(seen.frame, 0);
    EXPECT_EQ(PixelAtEye(-0.3, -0.1, -2.49), Opaque(kBackdrop));
    EXPECT_EQ(PixelAtEye(0.3, -0.1, -2.49), Opaque(kBackdrop));
    EXPECT_EQ(PixelAtEye(0.0, 0.3, -2.49), Opaque(kBackdrop));
    checked = true;
    QueueMessage(WM_KEYDOWN, 'A');
  };
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(checked);
}

// Mesa allocates on its own in the first frames, so the count starts after some of them.
TEST_F(SaverRun, NothingIsAllocatedFromOneFrameToTheNext) {
  if (!HeapCountingWorks()) GTEST_SKIP() << "another heap stands in (sanitizer or valgrind): nothing to count";
  WriteRunFiles("64\n64\n4\n4\n8\n20\n72\n");
  fake.ticksPerRead = 7;  // the clocks, walkers and sheets all move
  HeapCount count;
  fake.onSwap = [&](int swap) {
    if (swap == 10) StartCountingHeap();
    if (swap == 100) {
      count = StopCountingHeap();
      QueueMessage(WM_KEYDOWN, 'A');
    }
  };
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(fake.swaps, 100);
  EXPECT_EQ(count.allocations, 0);
}

}  // namespace
