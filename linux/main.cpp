// Mirvane on Linux: the Windows saver's scene in a window of its own, over the whole screen,
// or in a window a screen-saver daemon hands over, as xscreensaver and its peers run hacks.
// The entry and run loop of every Linux program; the window system is linked in.
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "data_folder.h"
#include "frame_pacing.h"
#include "options.h"
#include "host_shared.h"
#include "scene/scene_host.h"
#include "scene/scene_start.h"
#include "scene/scene_state.h"
#include "shell/frame_figures.h"
#include "signals.h"
#include "window_system.h"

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

// A walker or strip count too large to hold, named by the option when it came from there.
static void NameCountTooLarge(const char* noun, int given, int count, char* error, size_t errorSize) {
  if (given) {
    snprintf(error, errorSize, "-%ss %d: more %ss than memory can hold", noun, count, noun);
  } else {
    snprintf(error, errorSize, "the %s count in %sMirvane.ini is more than memory can hold", noun, run.dataFolder);
  }
}

// StartScene refuses sizes and counts no program can hold without saying which; a user here
// is told, and where the number came from: the command line or the settings file.
static int SceneSizesFit(const Options& options, char* error, size_t errorSize) {
  switch (FindSceneSizeFault()) {
    case SceneSizesHeld:
      return 1;
    case ScenePictureSizeUnheld:
      snprintf(error, errorSize, "cannot start the scene: a picture size in %sMirvane.ini is below 1 or too large",
               run.dataFolder);
      break;
    case SceneStripsUnheld:
      NameCountTooLarge("strip", options.stripsGiven, options.strips, error, errorSize);
      break;
    case SceneWalkersUnheld:
      NameCountTooLarge("walker", options.walkersGiven, options.walkers, error, errorSize);
      break;
  }
  return 0;
}

// Waits until the next frame is due and a window can show it, following the windows' events
// meanwhile. 0 when the run should end: a signal, the window gone, or an ending key in a
// window of our own.
static int WaitForFrame(int64_t due) {
  for (;;) {
    WindowState state = HandleEvents();
    if (state == WindowsQuit || state == WindowsGone || EndSignalled()) return 0;
    if (TakeContinued()) SkipClockGap();
    int64_t left = due - NowUs();
    if (left <= 0 && state == WindowsReady) return 1;
    // A window system waiting for its server wakes on the server's word alone once due.
    pollfd fds[2] = {{DisplayFd(), POLLIN, 0}, {SignalFd(), POLLIN, 0}};
    timespec timeout = {static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
    ppoll(fds, 2, left > 0 ? &timeout : nullptr, nullptr);
  }
}

static void RunLoop(const Options& options) {
  int64_t due = NowUs();
  while (WaitForFrame(due)) {
    // The frame drawn last time round is shown when it is due, so frames are evenly apart
    // however long each took to draw.
    ShowFrame();
    // Presenting can wait on the display server, and a stop that came meanwhile is not to be
    // counted as animation time either.
    if (TakeContinued()) SkipClockGap();
    int64_t start = NowUs();
    if (!DrawNextFrame()) return;
    int64_t end = NowUs();
    // The text shown over the next frame: the figures as of this one.
    if (options.showFps) {
      CountFrame(&fpsCounter, end / 1e6, (end - start) / 1e6);
      FormatFps(fpsCounter, run.fpsText, sizeof run.fpsText);
    }
    due = NextFrameDue(due, end, options.delayUs);
  }
}

static void Release() {
  CloseDisplay();
  free(run.dataFolder);
  run.dataFolder = nullptr;
}

static int Fail(const char* error) {
  fprintf(stderr, "%s: %s\n", kProgramName, error);
  Release();
  return 1;
}

int main(int argc, char** argv) {
  Options options;
  char error[512];
  if (!ReadOptions(argc, argv, kProgramOptions, getenv("XSCREENSAVER_WINDOW"), &options, error, sizeof error)) {
    fprintf(stderr, "%s: %s\n", kProgramName, error);
    PrintUsage(stderr, kProgramOptions);
    return 1;
  }
  if (options.help) {
    PrintUsage(stdout, kProgramOptions);
    return 0;
  }
  if (!CatchSignals()) return Fail("cannot catch signals");
  run.dataFolder = DataFolder(options);
  if (run.dataFolder == nullptr) return Fail("out of memory");

  // Lines 1 and 2, the display size, mean nothing here: the window sets the size.
  ReadSettings();
  if (options.walkersGiven) settings.walkerCount = options.walkers;
  if (options.stripsGiven) settings.stripCount = options.strips;
  // Before any window, so a missing picture or an unusable size never flashes one.
  if (!PicturesReadable(error, sizeof error) || !SceneSizesFit(options, error, sizeof error)) return Fail(error);

  // Shown once; in the idle mode, each time the seat goes idle, every showing a saver
  // started afresh: the connection (which waits for the idle period first), the windows,
  // the GL context with a renderer thread count for the outputs there then, and the scene
  // from the mandala's first fade in. Nothing of a showing is kept while hidden.
  do {
    if (!OpenDisplay(options.displayName, error, sizeof error)) return Fail(error);
    if (!OpenWindows(options, error, sizeof error)) {
      if (error[0] != '\0') return Fail(error);
      Release();
      return 0;
    }
    run.showFps = options.showFps;
    scene = SceneState();
    fpsCounter = FpsCounter();
    int started = StartScene();
    if (started) RunLoop(options);
    ShowCursor(TRUE);
    ReleaseScene();
    if (!started) {
      return Fail("cannot start the scene: out of memory, or a picture could no longer be read");
    }
    CloseDisplay();
  } while (options.mode == RunModeIdle && !EndSignalled());
  Release();
  return 0;
}
