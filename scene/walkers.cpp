#include "walkers.h"

#include <limits.h>
#include <stdlib.h>

#include "scene_state.h"

static const float kBound = 2.5f;

static float Wrap(float value) {
  if (value < -kBound) value = kBound;
  if (value > kBound) value = -kBound;
  return value;
}

void MoveWalkers(int n) {
  float speed = n / 200.0f;
  for (int i = 0; i < scene.walkerCount; ++i) {
    Walker& w = scene.walkers[i];
    switch (w.heading) {
      case HeadingLeft: w.x -= speed; break;
      case HeadingRight: w.x += speed; break;
      case HeadingUp: w.y += speed; break;
      case HeadingDown: w.y -= speed; break;
    }
    w.x = Wrap(w.x);
    w.y = Wrap(w.y);
    bool turns = n > 0 ? (rand() % 100) / n == 0 : rand() % 1000 == 0;
    if (turns) w.heading = rand() % 4;
  }
}

// SortWalkers is the selection sort "for each place i, swap in the first highest walker of
// i..end", whose unstable swaps decide where equal heights end up and so the order of the
// walkers' later random draws. A tournament tree finds that first highest walker in
// log n steps instead of n: each node holds the winning position of its subtree, the
// higher walker or, at equal height, the earlier position; placed positions hold -1.

static int TreeLeaves(int count) {
  int leaves = 1;
  while (leaves < count) leaves *= 2;
  return leaves;
}

// A count beyond any tree a 32-bit program could hold asks for more than can be allocated.
int SortTreeEntries(int count) {
  if (count <= 0) return 0;
  if (count > (1 << 29)) return INT_MAX;
  return 2 * TreeLeaves(count);
}

static int Winner(const Walker* walkers, int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  if (walkers[a].y < walkers[b].y) return b;
  if (walkers[b].y < walkers[a].y) return a;
  return a < b ? a : b;
}

static void Replay(int* tree, const Walker* walkers, int node) {
  for (node /= 2; node >= 1; node /= 2) {
    tree[node] = Winner(walkers, tree[2 * node], tree[2 * node + 1]);
  }
}

void SortWalkers() {
  int count = scene.walkerCount;
  if (count < 2) return;
  Walker* walkers = scene.walkers;
  int* tree = scene.sortTree;
  int leaves = TreeLeaves(count);
  for (int i = 0; i < leaves; ++i) tree[leaves + i] = i < count ? i : -1;
  for (int node = leaves - 1; node >= 1; --node) {
    tree[node] = Winner(walkers, tree[2 * node], tree[2 * node + 1]);
  }
  for (int i = 0; i < count; ++i) {
    int best = tree[1];
    Walker held = walkers[i];
    walkers[i] = walkers[best];
    walkers[best] = held;
    tree[leaves + i] = -1;
    Replay(tree, walkers, leaves + i);
    if (best != i) Replay(tree, walkers, leaves + best);
  }
}
