// The per-tick CPU work on its own, on scene arrays set up directly: the two ripple sheets,
// the walkers' move and sort, and the sort against the plain selection sort.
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

bool SameWalkers(const std::vector<Walker>& a, const std::vector<Walker>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].heading != b[i].heading || memcmp(&a[i].x, &b[i].x, sizeof(float)) != 0 ||
        memcmp(&a[i].y, &b[i].y, sizeof(float)) != 0) {
      return false;
    }
  }
  return a.size() == b.size();
}

// A timing of a sort that gives another order than the selection sort would mean nothing.
// Done once per size, and only up to 20,000 walkers, where the selection sort still takes
// under a second: the scene's sort and the tournament alone.
void CheckSameOrder(SceneArrays& arrays) {
  static std::set<size_t> checked;
  if (arrays.walkers.size() > 20000 || !checked.insert(arrays.walkers.size()).second) return;
  std::vector<Walker> saved = arrays.walkers;
  std::vector<Walker> expected = arrays.walkers;
  int count = static_cast<int>(expected.size());
  SelectionSortWalkers(expected.data(), count);
  SortWalkers();
  bool same = SameWalkers(arrays.walkers, expected);
  std::copy(saved.begin(), saved.end(), arrays.walkers.begin());
  TournamentSortWalkers(arrays.walkers.data(), count, arrays.tree.data());
  same = same && SameWalkers(arrays.walkers, expected);
  std::copy(saved.begin(), saved.end(), arrays.walkers.begin());
  if (!same) {
    fprintf(stderr, "a sort gives another order than the selection sort at %d walkers\n", count);
    abort();
  }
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
  state.SetItemsProcessed(state.iterations() * strips);
}
BENCHMARK(BM_BuildSheets)->Arg(72)->Arg(1000)->Arg(10000)->UseRealTime();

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
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MoveAndSortWalkers)->Arg(20)->Arg(200)->Arg(20000)->UseRealTime();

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

enum Sort { Scene, Selection, Tournament };

void RunSort(Sort sort, SceneArrays& arrays) {
  int count = static_cast<int>(arrays.walkers.size());
  switch (sort) {
    case Scene: SortWalkers(); break;
    case Selection: SelectionSortWalkers(arrays.walkers.data(), count); break;
    case Tournament: TournamentSortWalkers(arrays.walkers.data(), count, arrays.tree.data()); break;
  }
}

// A sort from its snapshot, copied back before each sort: the copy is timed in every sort
// alike.
void BM_Sort(benchmark::State& state, Sort sort, Snapshot kind) {
  int count = static_cast<int>(state.range(0));
  SceneArrays arrays(0, count);
  std::vector<Walker> snapshot = TakeSnapshot(arrays, kind);
  CheckSameOrder(arrays);
  for (auto _ : state) {
    memcpy(arrays.walkers.data(), snapshot.data(), snapshot.size() * sizeof(Walker));
    RunSort(sort, arrays);
    benchmark::ClobberMemory();
  }
  state.SetComplexityN(count);
}
// The scene's sort against the plain selection sort at the default count, the slider's top
// and a crowd, from the array a tick leaves.
BENCHMARK_CAPTURE(BM_Sort, scene, Scene, OneTickAfterSort)->Arg(20)->Arg(200)->Arg(20000)->UseRealTime();
BENCHMARK_CAPTURE(BM_Sort, selection, Selection, OneTickAfterSort)->Arg(20)->Arg(200)->Arg(20000)
    ->UseRealTime();
// Where the tournament starts to beat the selection sort (kTournamentFrom).
BENCHMARK_CAPTURE(BM_Sort, crossover_tournament, Tournament, OneTickAfterSort)
    ->DenseRange(16, 128, 16)->UseRealTime();
BENCHMARK_CAPTURE(BM_Sort, crossover_selection, Selection, OneTickAfterSort)
    ->DenseRange(16, 128, 16)->UseRealTime();
// How the scene's sort grows, fitted by the library: once as n log n, and with the law it
// finds best.
BENCHMARK_CAPTURE(BM_Sort, growth, Scene, Scattered)->RangeMultiplier(4)->Range(1024, 65536)
    ->Complexity(benchmark::oNLogN)->UseRealTime();
BENCHMARK_CAPTURE(BM_Sort, growth_any_law, Scene, Scattered)->RangeMultiplier(4)->Range(1024, 65536)
    ->Complexity()->UseRealTime();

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
