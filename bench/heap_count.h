// Counts the heap calls made directly by this program's own code on the counting thread;
// calls from shared libraries (Mesa, the C++ library, the benchmark library) are left out,
// so only what Mirvane itself allocates shows.
#pragma once

void StartCountingHeap();
long StopCountingHeap();  // allocations since the start
