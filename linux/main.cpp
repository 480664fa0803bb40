// Mirvane on Linux: the Windows saver's scene in a window of its own, over the whole screen,
// or in a window a screen-saver daemon hands over, as xscreensaver and its peers run hacks.
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "data_folder.h"
#include "fps_overlay.h"
#include "frame_pacing.h"
#include "options.h"
#include "scene/frame_tick.h"
#include "scene/scene_start.h"
#include "shell/host_x11.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "signals.h"
#include "x11_window.h"

static const int64_t kSizeCheckUs = 500000;

static char* DataFolder(const Options& options) {
  if (options.dataDirectory != nullptr) return FolderWithSlash(options.dataDirectory);
  char own[4096];
  ssize_t length = readlink("/proc/self/exe", own, sizeof own - 1);
  if (length <= 0) return FolderWithSlash(".");
  own[length] = '\0';
  return DefaultDataFolder(own);
}

// The scene loads its pictures without saying which one failed; a user here is told.
static int PicturesReadable(char* error, size_t errorSize) {
  for (const char* name : kScenePictures) {
    char* path = DataFilePath(name);
    if (path == nullptr) return 0;
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
      snprintf(error, errorSize, "cannot read the picture %s: %s", path, strerror(errno));
      free(path);
      return 0;
    }
    fclose(file);
    free(path);
  }
  return 1;
}

// Waits until the next frame is due, following the window's events meanwhile. 0 when the
// run should end: a signal, the window gone, or an ending key in a window of our own.
static int WaitForFrame(int64_t due, int anyKeyEnds) {
  for (;;) {
    if (HandleEvents(anyKeyEnds) == WindowQuit || EndSignalled() || x11.windowGone) return 0;
    if (TakeContinued()) SkipClockGap();
    int64_t left = due - NowUs();
    if (left <= 0) return 1;
    pollfd fds[2] = {{DisplayFd(), POLLIN, 0}, {SignalFd(), POLLIN, 0}};
    timespec timeout = {static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
    ppoll(fds, 2, &timeout, nullptr);
  }
}

static void RunLoop(const Options& options) {
  int watchesInput = options.mode == RunModeFullscreen;
  int64_t due = NowUs();
  int64_t sizeChecked = due;
  while (WaitForFrame(due, watchesInput)) {
    // The frame drawn last time round is shown when it is due, so frames are evenly apart
    // however long each took to draw.
    ShowFrame();
    int64_t start = NowUs();
    if (!x11.ownWindow && start - sizeChecked >= kSizeCheckUs) {
      CheckWindowSize();
      sizeChecked = start;
    }
    if (watchesInput) {
      if (!FrameTick()) return;
    } else {
      AdvanceFrame();
    }
    int64_t end = NowUs();
    // The text shown over the next frame: the figures as of this one.
    if (options.showFps) {
      CountFrame(&fpsCounter, end / 1e6, (end - start) / 1e6);
      FormatFps(fpsCounter, x11.fpsText, sizeof x11.fpsText);
    }
    due = NextFrameDue(due, end, options.delayUs);
  }
}

static void Release() {
  CloseWindowAndDisplay();
  free(shell.programDirectory);
  shell.programDirectory = nullptr;
}

static int Fail(const char* error) {
  fprintf(stderr, "mirvane: %s\n", error);
  Release();
  return 1;
}

int main(int argc, char** argv) {
  Options options;
  char error[512];
  if (!ReadOptions(argc, argv, getenv("XSCREENSAVER_WINDOW"), &options, error, sizeof error)) {
    fprintf(stderr, "mirvane: %s\n", error);
    PrintUsage(stderr);
    return 1;
  }
  if (options.help) {
    PrintUsage(stdout);
    return 0;
  }
  if (!CatchSignals()) return Fail("cannot catch signals");
  shell.programDirectory = DataFolder(options);
  if (shell.programDirectory == nullptr) return Fail("out of memory");
  if (!OpenDisplay(error, sizeof error)) return Fail(error);

  // Lines 1 and 2, the display size, mean nothing here: the window sets the size.
  ReadSettings();
  if (options.walkersGiven) settings.walkerCount = options.walkers;
  if (options.stripsGiven) settings.stripCount = options.strips;

  int made = options.mode == RunModeWindow || options.mode == RunModeFullscreen
                 ? MakeOwnWindow(options.mode == RunModeFullscreen, error, sizeof error)
                 : UseGivenWindow(options.windowId, error, sizeof error);
  if (!made) return Fail(error);
  if (!MakeGlContext(error, sizeof error)) {
    // The window was there a moment ago: destroyed while the context was being made, it
    // ends the program as quietly as it does once the program runs.
    if (!x11.windowGone) return Fail(error);
    Release();
    return 0;
  }
  if (!PicturesReadable(error, sizeof error)) return Fail(error);
  x11.showFps = options.showFps;

  int started = StartScene();
  if (started) RunLoop(options);
  ShowCursor(TRUE);
  ReleaseScene();
  if (!started) {
    snprintf(error, sizeof error, "cannot start the scene: a picture size in %sMirvane.ini is below 1 "
             "or too large, or the walker or strip count needs more memory than there is",
             shell.programDirectory);
    return Fail(error);
  }
  Release();
  return 0;
}
