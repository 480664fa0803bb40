#include "renderer_threads.h"

#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// One frame of the scene on llvmpipe, measured on a 15-core machine from 640x480 to
// 3840x2160: a part no thread count shortens (binning, handing the frame to the X server)
// and a part its threads share, both growing with the pixels filled. At 1280x720 one thread
// takes about 23 ms, two 14 ms, eight 8 ms.
static const double kSerialNsPerPixel = 5.0;
static const double kSharedNsPerPixel = 20.0;
// The share of the period a frame may take: the rest absorbs other work on the machine. A
// frame drawn in more than the period is shown late, and the spacing suffers first.
static const double kBusyShare = 0.6;

int RendererThreads(long periodUs, long pixels, int cores) {
  if (cores <= 1) return 0;
  if (periodUs <= 0) return cores;
  double budgetNs = kBusyShare * static_cast<double>(periodUs) * 1000;
  double serialNs = kSerialNsPerPixel * static_cast<double>(pixels);
  double sharedNs = kSharedNsPerPixel * static_cast<double>(pixels);
  if (serialNs + sharedNs <= budgetNs) return 0;
  for (int threads = 2; threads < cores; ++threads) {
    if (serialNs + sharedNs / threads <= budgetNs) return threads;
  }
  return cores;
}

// A count this process set itself is chosen again for the pixels of the time, as the
// Wayland idle mode makes its context anew for each showing; the user's stands.
static char chosen[16] = "";

void ChooseRendererThreads(long periodUs, long pixels) {
  const char* set = getenv("LP_NUM_THREADS");
  if (set != nullptr && (chosen[0] == '\0' || strcmp(set, chosen) != 0)) return;
  cpu_set_t allowed;
  int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
  snprintf(chosen, sizeof chosen, "%d", RendererThreads(periodUs, pixels, cores));
  setenv("LP_NUM_THREADS", chosen, 1);
}
