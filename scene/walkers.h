#pragma once

#include "scene_state.h"

// Moves every walker n whole 16 ms steps along its heading, wraps it at the edges and lets
// it turn at random.
void MoveWalkers(int n);

// Entries of the scratch tree SortWalkers needs for `count` walkers.
int SortTreeEntries(int count);

// The walkers' order, highest on screen first: for each place i, swap in the first of the
// highest walkers of i..end. Its unstable swaps decide where equal heights end up, and so
// which walker takes which of the later random draws.
void SelectionSortWalkers(Walker* walkers, int count);

// Exactly that order, ties included, in n log n steps; `tree` holds SortTreeEntries(count).
void TournamentSortWalkers(Walker* walkers, int count, SortNode* tree);

// From this many walkers the tournament is the faster of the two.
const int kTournamentFrom = 64;

// Orders the scene's walkers, by whichever of the two is faster at their count.
void SortWalkers();
