#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "linux/renderer_threads.h"

namespace {

const long k720p = 1280L * 720;
const long k1080p = 1920L * 1080;

struct ThreadsCase {
  const char* name;
  long periodUs, pixels;
  int cores;
  int threads;
};

TEST(RendererThreads, TheFewestThatDrawAFrameWellInsideThePeriod) {
  const ThreadsCase cases[] = {
      {"as fast as it can: every core", 0, k720p, 15, 15},
      {"one core: its own thread, never a hand-off", 20000, k1080p, 1, 0},
      {"no core counted", 20000, k720p, 0, 0},
      {"a preview pane: its own thread", 20000, 320L * 240, 15, 0},
      {"a small window slowly: its own thread", 100000, 640L * 480, 15, 0},
      {"720p every 30 ms", 30000, k720p, 15, 2},
      {"720p at the default 20 ms", 20000, k720p, 15, 3},
      {"720p every 10 ms", 10000, k720p, 15, 14},
      {"720p every tenth of a second: its own thread", 100000, k720p, 15, 0},
      {"1080p every 30 ms", 30000, k1080p, 15, 6},
      {"1080p at the default 20 ms: more than there are", 20000, k1080p, 15, 15},
      {"1080p every 30 ms on four cores: all four", 30000, k1080p, 4, 4},
      {"4K every 30 ms", 30000, 3840L * 2160, 15, 15},
  };
  for (const ThreadsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RendererThreads(c.periodUs, c.pixels, c.cores), c.threads);
  }
}

// A longer period or a smaller window never asks for more threads.
TEST(RendererThreads, FewerForLongerPeriodsAndSmallerWindows) {
  for (long pixels = 100000; pixels <= 9000000; pixels += 100000) {
    for (long period = 5000; period <= 200000; period += 5000) {
      SCOPED_TRACE(testing::Message() << pixels << " pixels every " << period << " us");
      int threads = RendererThreads(period, pixels, 15);
      EXPECT_LE(RendererThreads(period + 5000, pixels, 15), threads);
      EXPECT_LE(RendererThreads(period, pixels - 100000, 15), threads);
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
