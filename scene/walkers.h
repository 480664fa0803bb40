#pragma once

// Moves every walker n whole 16 ms steps along its heading, wraps it at the edges and lets
// it turn at random.
void MoveWalkers(int n);

// Entries of the scratch tree SortWalkers needs for `count` walkers.
int SortTreeEntries(int count);

// Orders the walkers by height on screen, highest first, exactly as a selection sort that
// swaps whole records would, ties included.
void SortWalkers();
