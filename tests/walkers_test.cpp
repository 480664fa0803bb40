#include <gtest/gtest.h>
#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fake_host.h"
#include "scene/scene_state.h"
#include "scene/walkers.h"
#include "test_files.h"

// Where std::vector's comparison and gtest's printer find them: beside Walker itself.
static bool operator==(const Walker& a, const Walker& b) {
  return a.heading == b.heading && a.x == b.x && a.y == b.y;
}
static std::ostream& operator<<(std::ostream& out, const Walker& w) {
  return out << "{" << w.heading << ", " << w.x << ", " << w.y << "}";
}

namespace {

class Walkers : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    srand(1);
  }
  void TearDown() override {
    ExpectScratchKeptInBounds();
    ResetProgramState();
  }

  // The sort's scratch as StartScene makes it, followed by guard entries it must not touch.
  void UseWalkers(const std::vector<Walker>& w) {
    ExpectScratchKeptInBounds();
    walkers = w;
    sortTree.assign(SortTreeEntries(static_cast<int>(w.size())), SortNode{-7, -7});
    sortTree.resize(sortTree.size() + 4, SortNode{0, kGuard});
    scene.walkers = walkers.data();
    scene.sortTree = sortTree.data();
    scene.walkerCount = static_cast<int>(walkers.size());
  }

  void ExpectScratchKeptInBounds() {
    for (size_t i = sortTree.size() >= 4 ? sortTree.size() - 4 : 0; i < sortTree.size(); ++i) {
      EXPECT_EQ(sortTree[i].position, kGuard) << walkers.size() << " walkers";
    }
  }
  static constexpr int kGuard = 0x5EED;
  std::vector<Walker> walkers;
  std::vector<SortNode> sortTree;
};

// The next values rand() will give after srand(seed), without disturbing the test: the
// caller seeds again before running the code under test.
std::vector<int> RandAfter(unsigned seed, int count) {
  srand(seed);
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(rand());
  return values;
}

// The first seed whose first rand() satisfies `wanted`.
unsigned SeedWhoseFirstDraw(const std::function<bool(int)>& wanted) {
  for (unsigned seed = 1;; ++seed) {
    srand(seed);
    if (wanted(rand())) return seed;
  }
}

TEST_F(Walkers, EachMovesNStepsOf1Over200AlongItsHeading) {
  for (int n : {0, 1, 3, 100}) {
    SCOPED_TRACE(n);
    UseWalkers({{HeadingLeft, 0.1f, 0.2f}, {HeadingRight, 0.1f, 0.2f}, {HeadingUp, 0.1f, 0.2f}, {HeadingDown, 0.1f, 0.2f}});
    MoveWalkers(n);
    float d = n / 200.0f;
    EXPECT_FLOAT_EQ(walkers[0].x, 0.1f - d);
    EXPECT_FLOAT_EQ(walkers[1].x, 0.1f + d);
    EXPECT_FLOAT_EQ(walkers[2].y, 0.2f + d);
    EXPECT_FLOAT_EQ(walkers[3].y, 0.2f - d);
    EXPECT_EQ(walkers[0].y, 0.2f);
    EXPECT_EQ(walkers[1].y, 0.2f);
    EXPECT_EQ(walkers[2].x, 0.1f);
    EXPECT_EQ(walkers[3].x, 0.1f);
  }
}

TEST_F(Walkers, LeavingOneEdgeLandsExactlyOnTheOppositeOne) {
  struct Case {
    const char* name;
    Walker before;
    int n;
    float x, y;
  } cases[] = {
      {"left past -2.5", {HeadingLeft, -2.49f, 0.3f}, 3, 2.5f, 0.3f},
      {"right past 2.5", {HeadingRight, 2.49f, 0.3f}, 3, -2.5f, 0.3f},
      {"up past 2.5", {HeadingUp, 0.3f, 2.49f}, 3, 0.3f, -2.5f},
      {"down past -2.5", {HeadingDown, 0.3f, -2.49f}, 3, 0.3f, 2.5f},
      {"far past, no overshoot kept", {HeadingLeft, 0, 0}, 1000, 2.5f, 0},
      {"exactly -2.5 stays", {HeadingLeft, -2.5f, -2.5f}, 0, -2.5f, -2.5f},
      {"exactly 2.5 stays", {HeadingRight, 2.5f, 2.5f}, 0, 2.5f, 2.5f},
      {"landing on 2.5 stays", {HeadingRight, 2, 0}, 100, 2.5f, 0},
      {"landing on -2.5 stays", {HeadingDown, 0, -2}, 100, 0, -2.5f},
      {"the other axis wraps too", {HeadingLeft, 1, 3}, 0, 1, -2.5f},
      {"and below", {HeadingUp, -2.6f, 1}, 0, 2.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseWalkers({c.before});
    MoveWalkers(c.n);
    EXPECT_EQ(walkers[0].x, c.x);
    EXPECT_EQ(walkers[0].y, c.y);
  }
}

// One walker, its first draw chosen by the seed: whether it turns, to the second draw's
// heading, and how many draws that took.
TEST_F(Walkers, TheTurnChanceFollowsTheSteps) {
  struct Case {
    int n;
    const char* draw;
    std::function<bool(int)> firstDraw;
    bool turns;
  } cases[] = {
      {0, "r % 1000 == 0", [](int r) { return r % 1000 == 0; }, true},
      {0, "r % 1000 == 100", [](int r) { return r % 1000 == 100; }, false},
      {0, "r % 1000 == 1", [](int r) { return r % 1000 == 1; }, false},
      {1, "r % 100 == 0", [](int r) { return r % 100 == 0; }, true},
      {1, "r % 100 == 1", [](int r) { return r % 100 == 1; }, false},
      {30, "r % 100 == 29", [](int r) { return r % 100 == 29; }, true},
      {30, "r % 100 == 30", [](int r) { return r % 100 == 30; }, false},
      {99, "r % 100 == 98", [](int r) { return r % 100 == 98; }, true},
      {99, "r % 100 == 99", [](int r) { return r % 100 == 99; }, false},
      {100, "r % 100 == 99", [](int r) { return r % 100 == 99; }, true},
      {250, "r % 100 == 99", [](int r) { return r % 100 == 99; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << ", " << c.draw);
    unsigned seed = SeedWhoseFirstDraw(c.firstDraw);
    std::vector<int> draws = RandAfter(seed, 3);
    int newHeading = draws[1] % 4;
    int oldHeading = (newHeading + 1) % 4;  // so that a turn shows
    UseWalkers({{oldHeading, 0, 0}});
    srand(seed);
    MoveWalkers(c.n);
    EXPECT_EQ(walkers[0].heading, c.turns ? newHeading : oldHeading);
    EXPECT_EQ(rand(), draws[c.turns ? 2 : 1]) << "draws taken";
  }
}

// Walkers draw one after another in array order, a turning one twice.
TEST_F(Walkers, WalkersDrawTheirNumbersInArrayOrder) {
  for (int n : {100, 250, 30}) {
    SCOPED_TRACE(n);
    std::vector<int> draws = RandAfter(7, 200);
    std::vector<Walker> before;
    for (int i = 0; i < 40; ++i) before.push_back({i % 4, 0, 0});
    std::vector<int> expected;
    size_t next = 0;
    int turned = 0;
    for (const Walker& w : before) {
      bool turns = draws[next++] % 100 < n;
      expected.push_back(turns ? draws[next++] % 4 : w.heading);
      turned += turns;
    }
    if (n >= 100) {
      EXPECT_EQ(turned, 40);
    } else {
      EXPECT_GT(turned, 0);  // the seed shows both kinds
      EXPECT_LT(turned, 40);
    }
    UseWalkers(before);
    srand(7);
    MoveWalkers(n);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(walkers[i].heading, expected[i]) << "walker " << i;
    EXPECT_EQ(rand(), draws[next]);
  }
}

// The scene's sort, which takes the selection sort below kTournamentFrom walkers, and the
// tournament alone at every count: both must give the selection sort's order.
struct NamedSort {
  const char* name;
  void (*sort)();
};
const NamedSort kSorts[] = {
    {"SortWalkers", SortWalkers},
    {"the tournament", [] { TournamentSortWalkers(scene.walkers, scene.walkerCount, scene.sortTree); }},
};

TEST_F(Walkers, SortingPutsTheHighestFirstAndMovesWholeRecords) {
  struct Case {
    const char* name;
    std::vector<float> heights;
    std::vector<int> order;  // which of the walkers ends up at each place
  } cases[] = {
      {"three heights", {0.5f, -1, 2}, {2, 0, 1}},
      {"A and B tie below C", {1, 1, 2}, {2, 1, 0}},
      {"a tie behind the highest", {1, 2, 1}, {1, 0, 2}},
      {"three tie below the highest", {1, 1, 1, 2}, {3, 1, 2, 0}},
      {"all at one height", {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}},
      {"zero and minus zero are one height", {-0.0f, 0.0f, 1}, {2, 1, 0}},
      {"already in order", {2, 1, 0, -1}, {0, 1, 2, 3}},
      {"lowest first", {-2, -1, 0, 1, 2}, {4, 3, 2, 1, 0}},
      {"one", {1}, {0}},
      {"none", {}, {}},
  };
  for (const NamedSort& s : kSorts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ": " + c.name);
      std::vector<Walker> before;
      for (size_t i = 0; i < c.heights.size(); ++i) before.push_back({static_cast<int>(i % 4), 10.0f + i, c.heights[i]});
      UseWalkers(before);
      s.sort();
      for (size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(walkers[i], before[c.order[i]]) << "place " << i;
    }
  }
}

// The selection sort, which defines the order (SelectionSortWalkers), on a copy.
void SelectionSort(std::vector<Walker>& w) { SelectionSortWalkers(w.data(), static_cast<int>(w.size())); }

// Heights that are no number, or infinite, cannot come from moving walkers; should one
// appear, the sort still places only real records: no number and minus infinity sort as the
// lowest finite height, plus infinity as the highest.
TEST_F(Walkers, HeightsThatAreNoNumberOrInfiniteSortAsTheLowestAndHighest) {
  const float nan = NAN, inf = INFINITY;
  const std::vector<std::vector<float>> cases = {
      {1, nan},
      {nan, 1},
      {1, -inf},
      {nan, nan, nan},
      {-inf, nan, -FLT_MAX, 0},
      {0.5f, nan, 2, -inf, inf, nan, -1, 0, inf},
      {nan, 3, nan, 2, nan, 1, nan, 0, nan, -1, nan, -2},
  };
  for (const NamedSort& s : kSorts) {
  for (const std::vector<float>& heights : cases) {
    SCOPED_TRACE(std::string(s.name) + ": " + testing::PrintToString(heights));
    std::vector<Walker> before, expected;
    for (size_t i = 0; i < heights.size(); ++i) {
      before.push_back({static_cast<int>(i % 4), static_cast<float>(i), heights[i]});
      float lowest = heights[i] >= -FLT_MAX ? heights[i] : -FLT_MAX;
      expected.push_back({static_cast<int>(i % 4), static_cast<float>(i), lowest});
    }
    SelectionSort(expected);
    UseWalkers(before);
    s.sort();
    for (size_t i = 0; i < expected.size(); ++i) {
      size_t was = static_cast<size_t>(expected[i].x);
      EXPECT_EQ(walkers[i].heading, before[was].heading) << "place " << i;
      EXPECT_EQ(walkers[i].x, before[was].x) << "place " << i;
      EXPECT_EQ(memcmp(&walkers[i].y, &before[was].y, sizeof(float)), 0) << "place " << i;
    }
  }
  }
}

TEST_F(Walkers, SortingGivesExactlyTheSelectionSortsOrderTiesIncluded) {
  const float fewHeights[] = {-2.5f, -1, -0.0f, 0, 0.5f, 1, 2.5f};
  for (const NamedSort& s : kSorts) {
    SCOPED_TRACE(s.name);
    std::mt19937 random(20240611);
    for (int round = 0; round < 600; ++round) {
      int count = round % 70;
      std::vector<Walker> before;
      for (int i = 0; i < count; ++i) {
        float y = round % 3 == 0 ? std::uniform_real_distribution<float>(-2.5f, 2.5f)(random)
                                 : fewHeights[random() % (round % 2 ? 2 : 7)];
        before.push_back({i % 4, static_cast<float>(i), y});
      }
      std::vector<Walker> expected = before;
      SelectionSort(expected);
      UseWalkers(before);
      s.sort();
      ASSERT_EQ(walkers, expected) << "round " << round << ", " << count << " walkers";
      // Sorting what is sorted keeps it, as the next tick does.
      SelectionSort(expected);
      s.sort();
      ASSERT_EQ(walkers, expected) << "again, round " << round;
    }
    // Deep trees, with many ties, as a crowd stands after a tick of small moves.
    for (int count : {1000, 4097}) {
      std::vector<Walker> before;
      for (int i = 0; i < count; ++i) before.push_back({i % 4, static_cast<float>(i), fewHeights[random() % 7]});
      for (int tick = 0; tick < 3; ++tick) {
        std::vector<Walker> expected = before;
        SelectionSort(expected);
        UseWalkers(before);
        s.sort();
        ASSERT_EQ(walkers, expected) << count << " walkers, tick " << tick;
        before = walkers;
        for (Walker& w : before) w.y += (random() % 3 == 0) ? 0.5f : 0.0f;
      }
    }
  }
}

}  // namespace
