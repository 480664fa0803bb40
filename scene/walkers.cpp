#include "walkers.h"

#include <float.h>
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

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

// The tournament finds the selection sort's first highest walker of i..end in
// log n steps instead of n: each node holds the winner of its subtree with its height.
// A left subtree holds only earlier positions than its sibling, so letting the left win
// ties picks the earliest of equal heights, as the selection sort does. Placed positions
// and the padding past the last walker are empty nodes that lose to every height.

static const SortNode kEmptyNode = {-INFINITY, -1};

// A height that is no number, or minus infinity, would not beat an empty node, and the
// tournament could then name the empty node's position, -1, as the next walker to place. It
// sorts as the lowest finite height instead; finite heights keep their order.
static float SortHeight(float y) { return y >= -FLT_MAX ? y : -FLT_MAX; }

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

static uint64_t Bits(SortNode node) {
  uint64_t bits;
  memcpy(&bits, &node, sizeof bits);
  return bits;
}

// The heights are as unpredictable as the path, so nodes are chosen by a mask, not a branch.
static SortNode Pick(SortNode keep, SortNode take, bool takeIt) {
  uint64_t mask = 0 - static_cast<uint64_t>(takeIt);
  uint64_t bits = (Bits(keep) & ~mask) | (Bits(take) & mask);
  SortNode picked;
  memcpy(&picked, &bits, sizeof picked);
  return picked;
}

static SortNode Winner(SortNode left, SortNode right) { return Pick(left, right, left.y < right.y); }

// Plays a changed leaf's matches again toward the root, carrying the winner along, and
// stops at the first match whose result is as it was: every match above it is unchanged.
static void Replay(SortNode* tree, int leaf) {
  SortNode current = tree[leaf];
  for (int node = leaf; node > 1; node /= 2) {
    SortNode sibling = tree[node ^ 1];
    bool currentIsRight = node & 1;
    bool siblingWins = (sibling.y > current.y) | (currentIsRight & (sibling.y == current.y));
    current = Pick(current, sibling, siblingWins);
    if (Bits(tree[node / 2]) == Bits(current)) return;
    tree[node / 2] = current;
  }
}

// Each place takes the tournament's winner. The walker it displaces moves to the winner's
// old place, whose leaf is replayed first; emptying the placed leaf then mends every match
// both paths share.
void TournamentSortWalkers(Walker* walkers, int count, SortNode* tree) {
  if (count < 2) return;
  int leaves = TreeLeaves(count);
  for (int i = 0; i < leaves; ++i) tree[leaves + i] = i < count ? SortNode{SortHeight(walkers[i].y), i} : kEmptyNode;
  for (int node = leaves - 1; node >= 1; --node) tree[node] = Winner(tree[2 * node], tree[2 * node + 1]);
  for (int i = 0; i < count; ++i) {
    int best = tree[1].position;
    Walker held = walkers[i];
    walkers[i] = walkers[best];
    walkers[best] = held;
    if (best != i) {
      tree[leaves + best].y = SortHeight(walkers[best].y);
      Replay(tree, leaves + best);
    }
    tree[leaves + i] = kEmptyNode;
    Replay(tree, leaves + i);
  }
}

// Heights compare as in the tournament (SortHeight), so that the two agree even on heights
// that are no number.
void SelectionSortWalkers(Walker* walkers, int count) {
  for (int i = 0; i < count; ++i) {
    int best = i;
    float highest = SortHeight(walkers[i].y);
    for (int j = i + 1; j < count; ++j) {
      float y = SortHeight(walkers[j].y);
      if (highest < y) {
        best = j;
        highest = y;
      }
    }
    Walker held = walkers[i];
    walkers[i] = walkers[best];
    walkers[best] = held;
  }
}

// The tree's set-up and its masked matches cost more than the selection sort's n²/2 plain
// comparisons until about kTournamentFrom walkers (bench/RESULTS.md, the sort's crossover).
void SortWalkers() {
  if (scene.walkerCount < kTournamentFrom) {
    SelectionSortWalkers(scene.walkers, scene.walkerCount);
  } else {
    TournamentSortWalkers(scene.walkers, scene.walkerCount, scene.sortTree);
  }
}
