#include "host_shared.h"

#include "frame_pacing.h"
#include "scene/scene_host.h"

LinuxRun run;

void SkipClockGap() { run.clockSkipGap = 1; }

// The monotonic clock stands still while the machine sleeps; a stopped process's gap is
// taken out by SkipClockGap.
DWORD GetTickCount() {
  uint64_t now = static_cast<uint64_t>(NowUs() / 1000);
  if (run.clockSkipGap && run.clockLastMs != 0) run.clockSkippedMs += now - run.clockLastMs;
  run.clockSkipGap = 0;
  run.clockLastMs = now;
  return static_cast<DWORD>(now - run.clockSkippedMs);
}

// No beep on Linux: a missing settings file is ordinary there.
BOOL Beep(DWORD, DWORD) { return TRUE; }

// Only the settings file's display size asks, and it means nothing here: the window sets it.
int GetSystemMetrics(int) { return 0; }

char* DataFilePath(const char* fileName) { return JoinFolderFile(run.dataFolder, fileName); }
