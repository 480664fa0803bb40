// The per-tick CPU work on its own, on scene arrays set up directly: the two ripple sheets,
// the walkers' move and sort, and the sort against the plain selection sort it replaces.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "scene/ripple_sheets.h"
#include "scene/scene_state.h"
#include "scene/walkers.h"

namespace {

// The scene's arrays, owned here and lent to the global record for one benchmark run.
struct SceneArrays {
  std::vector<float> backdrop, overlay, texCoords;
  std::vector<Walker> walkers;
  std::vector<SortNode> tree;

  SceneArrays(int strips, int walkerCount)
      : backdrop(static_cast<size_t>(strips) * 18), overlay(backdrop.size()),
        texCoords(static_cast<size_t>(strips) * 12), walkers(Scattered(walkerCount)),
        tree(static_cast<size_t>(SortTreeEntries(walkerCount))) {
    scene = SceneState();
    scene.stripCount = strips;
    scene.walkerCount = walkerCount;
    scene.backdropVertices = backdrop.data();
    scene.overlayVertices = overlay.data();
    scene.stripTexCoords = texCoords.data();
    scene.walkers = walkers.data();
    scene.sortTree = tree.data();
    srand(1);
  }
  ~SceneArrays() { scene = SceneState(); }

  // Walkers spread over the plane as after a long run. They move in steps of 1/200 from
  // the centre, so positions sit on that grid and many share a height: the ties the sort
  // must order exactly as the selection sort does.
  static std::vector<Walker> Scattered(int count) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> grid(-500, 500);
    std::uniform_int_distribution<int> heading(0, 3);
    std::vector<Walker> out(static_cast<size_t>(count));
    for (Walker& w : out) {
      w.heading = heading(random);
      w.x = static_cast<float>(grid(random)) / 200.0f;
      w.y = static_cast<float>(grid(random)) / 200.0f;
    }
    return out;
  }
};

// The selection sort the walkers were first ordered with: the O(n^2) reference.
void ReferenceSort(Walker* walkers, int count) {
  for (int i = 0; i < count; ++i) {
    int best = i;
    for (int j = i; j < count; ++j) {
      if (walkers[best].y < walkers[j].y) best = j;
    }
    Walker held = walkers[i];
    walkers[i] = walkers[best];
    walkers[best] = held;
  }
}

bool SameWalkers(const std::vector<Walker>& a, const std::vector<Walker>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].heading != b[i].heading || memcmp(&a[i].x, &b[i].x, sizeof(float)) != 0 ||
        memcmp(&a[i].y, &b[i].y, sizeof(float)) != 0) {
      return false;
    }
  }
  return a.size() == b.size();
}

// A timing of a sort that gives another order than the reference would mean nothing. Done
// once per size, and only up to 20,000 walkers, where the reference still takes under a
// second.
void CheckSameOrder(SceneArrays& arrays) {
  static std::set<size_t> checked;
  if (arrays.walkers.size() > 20000 || !checked.insert(arrays.walkers.size()).second) return;
  std::vector<Walker> saved = arrays.walkers;
  std::vector<Walker> expected = arrays.walkers;
  ReferenceSort(expected.data(), static_cast<int>(expected.size()));
  SortWalkers();
  if (!SameWalkers(arrays.walkers, expected)) {
    fprintf(stderr, "SortWalkers gives another order than the selection sort at %zu walkers\n",
            expected.size());
    abort();
  }
  std::copy(saved.begin(), saved.end(), arrays.walkers.begin());
}

void BM_BuildSheets(benchmark::State& state) {
  int strips = static_cast<int>(state.range(0));
  SceneArrays arrays(strips, 0);
  float phase = 0;
  for (auto _ : state) {
    BuildSheets(phase);
    benchmark::ClobberMemory();
    phase = phase >= 359 ? 0 : phase + 1;
  }
  state.SetComplexityN(strips);
  state.SetItemsProcessed(state.iterations() * strips);
}
BENCHMARK(BM_BuildSheets)->Arg(72)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)
    ->UseRealTime();

// One tick's walker work, as FrameTick does it: one 16 ms step, then the sort of an array
// that the previous tick left sorted.
void BM_MoveAndSortWalkers(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  SceneArrays arrays(0, count);
  SortWalkers();
  for (auto _ : state) {
    MoveWalkers(1);
    SortWalkers();
    benchmark::ClobberMemory();
  }
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MoveAndSortWalkers)->Arg(20)->Arg(1000)->Arg(20000)->Arg(100000)
    ->Complexity(benchmark::oNLogN)->UseRealTime();

// What the sorts start from, the same for both: walkers scattered over the plane in no
// order, or the array one tick after a sort, as SortWalkers finds it on every tick.
enum Snapshot { Scattered, OneTickAfterSort };

std::vector<Walker> TakeSnapshot(SceneArrays& arrays, Snapshot kind) {
  if (kind == OneTickAfterSort) {
    SortWalkers();
    MoveWalkers(1);
  }
  return arrays.walkers;
}

// The sorts alone, each from its snapshot: the copy back is timed in both and measured on
// its own below.
void BM_SortWalkers(benchmark::State& state, Snapshot kind) {
  int count = static_cast<int>(state.range(0));
  SceneArrays arrays(0, count);
  std::vector<Walker> snapshot = TakeSnapshot(arrays, kind);
  CheckSameOrder(arrays);
  for (auto _ : state) {
    memcpy(arrays.walkers.data(), snapshot.data(), snapshot.size() * sizeof(Walker));
    SortWalkers();
    benchmark::ClobberMemory();
  }
  state.SetComplexityN(count);
}
BENCHMARK_CAPTURE(BM_SortWalkers, scattered, Scattered)->Arg(20)->Arg(1000)->Arg(20000)
    ->Arg(100000)->Complexity(benchmark::oNLogN)->UseRealTime();
BENCHMARK_CAPTURE(BM_SortWalkers, tick, OneTickAfterSort)->Arg(20)->Arg(1000)->Arg(20000)
    ->Arg(100000)->Complexity(benchmark::oNLogN)->UseRealTime();

void BM_ReferenceSort(benchmark::State& state, Snapshot kind) {
  int count = static_cast<int>(state.range(0));
  SceneArrays arrays(0, count);
  std::vector<Walker> snapshot = TakeSnapshot(arrays, kind);
  for (auto _ : state) {
    memcpy(arrays.walkers.data(), snapshot.data(), snapshot.size() * sizeof(Walker));
    ReferenceSort(arrays.walkers.data(), count);
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_ReferenceSort, scattered, Scattered)->Arg(20000)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReferenceSort, tick, OneTickAfterSort)->Arg(20000)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_SnapshotCopy(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  SceneArrays arrays(0, count);
  std::vector<Walker> snapshot = arrays.walkers;
  for (auto _ : state) {
    memcpy(arrays.walkers.data(), snapshot.data(), snapshot.size() * sizeof(Walker));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SnapshotCopy)->Arg(20000)->UseRealTime();

// Everything a tick computes before drawing: the sheets, then the walkers' move and sort.
void BM_TickCpuWork(benchmark::State& state) {
  int strips = static_cast<int>(state.range(0));
  int count = static_cast<int>(state.range(1));
  SceneArrays arrays(strips, count);
  SortWalkers();
  float phase = 0;
  for (auto _ : state) {
    BuildSheets(phase);
    MoveWalkers(1);
    SortWalkers();
    benchmark::ClobberMemory();
    phase = phase >= 359 ? 0 : phase + 1;
  }
}
BENCHMARK(BM_TickCpuWork)->Args({72, 20})->Args({1000, 10000})->UseRealTime();

}  // namespace
