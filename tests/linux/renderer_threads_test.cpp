#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "linux/renderer_threads.h"

namespace {

const long k720p = 1280L * 720;
const long k1080p = 1920L * 1080;

// The ends of the range: one core or none counted never hands a frame off; as fast as it
// can, every core; in between never more than there are, and never a single worker, which
// would only add a hand-off to the program's own thread.
TEST(RendererThreads, StaysWithinTheCoresAndNeverHandsOffToOneWorker) {
  for (int cores : {0, 1, 2, 4, 15, 64}) {
    EXPECT_EQ(RendererThreads(0, k720p, cores), cores <= 1 ? 0 : cores) << cores << " cores";
    for (long pixels : {1L, 320L * 240, k720p, k1080p, 3840L * 2160, 7680L * 4320}) {
      for (long period : {1000L, 10000L, 20000L, 100000L, 1000000L}) {
        SCOPED_TRACE(testing::Message() << pixels << " pixels every " << period << " us on " << cores << " cores");
        int threads = RendererThreads(period, pixels, cores);
        EXPECT_LE(threads, cores <= 1 ? 0 : cores);
        EXPECT_GE(threads, 0);
        EXPECT_NE(threads, 1);
      }
    }
  }
}

// What the count is for: a preview pane at the default delay draws in its own thread, and a
// full-HD screen at the default delay spreads its frames over workers.
TEST(RendererThreads, ASmallSlowFrameStaysHomeAndALargeFastOneIsShared) {
  EXPECT_EQ(RendererThreads(20000, 320L * 240, 15), 0);
  EXPECT_GT(RendererThreads(20000, k1080p, 15), 0);
}

// A longer period or a smaller window never asks for more threads, and more cores never for
// fewer.
TEST(RendererThreads, FewerForLongerPeriodsAndSmallerWindows) {
  for (long pixels = 100000; pixels <= 9000000; pixels += 100000) {
    for (long period = 5000; period <= 200000; period += 5000) {
      SCOPED_TRACE(testing::Message() << pixels << " pixels every " << period << " us");
      int threads = RendererThreads(period, pixels, 15);
      EXPECT_LE(RendererThreads(period + 5000, pixels, 15), threads);
      EXPECT_LE(RendererThreads(period, pixels - 100000, 15), threads);
      EXPECT_GE(RendererThreads(period, pixels, 16), threads);
    }
  }
}

TEST(ChooseRendererThreads, SetsTheCountOnlyWhenTheUserHasNot) {
  // The other tests in this process draw with Mesa too: whatever the run set is put back.
  const char* before = getenv("LP_NUM_THREADS");
  std::string saved = before != nullptr ? before : "";
  unsetenv("LP_NUM_THREADS");
  ChooseRendererThreads(0, k720p);
  ASSERT_NE(getenv("LP_NUM_THREADS"), nullptr);
  EXPECT_GE(atoi(getenv("LP_NUM_THREADS")), 1);  // as fast as it can: every core it may use
  unsetenv("LP_NUM_THREADS");
  ChooseRendererThreads(100000, 320L * 240);
  EXPECT_STREQ(getenv("LP_NUM_THREADS"), "0");
  // Its own count, chosen again for another size, as each showing of the idle mode does.
  ChooseRendererThreads(0, k720p);
  EXPECT_GE(atoi(getenv("LP_NUM_THREADS")), 1);
  ChooseRendererThreads(100000, 320L * 240);
  EXPECT_STREQ(getenv("LP_NUM_THREADS"), "0");
  setenv("LP_NUM_THREADS", "7", 1);
  ChooseRendererThreads(100000, 320L * 240);
  EXPECT_STREQ(getenv("LP_NUM_THREADS"), "7");
  setenv("LP_NUM_THREADS", "", 1);  // set, if to nothing: still the user's
  ChooseRendererThreads(0, k720p);
  EXPECT_STREQ(getenv("LP_NUM_THREADS"), "");
  if (before != nullptr) {
    setenv("LP_NUM_THREADS", saved.c_str(), 1);
  } else {
    unsetenv("LP_NUM_THREADS");
  }
}

}  // namespace
