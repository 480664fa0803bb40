// A count of the program's own heap calls, for the tests and benchmarks that show nothing
// is allocated where nothing should be.
#pragma once

#include <stddef.h>

// Calls of malloc, calloc and realloc (and non-null frees) made straight from this test
// program's own code, the scene's included, on the counting thread. Those of shared
// libraries (Mesa; operator new behind std::string) are left out, so the host's logging and
// the driver's housekeeping do not count. Frees are rougher: operator delete jumps straight
// into free, so a container of the test program letting go of its block counts too.
struct HeapCount {
  long allocations = 0;
  long frees = 0;
  size_t largestRequest = 0;
};
// With failAllocation n > 0 the n-th counted request fails, returning null.
void StartCountingHeap(long failAllocation = 0);
HeapCount StopCountingHeap();
// False where another heap stands in (a sanitizer build, valgrind): nothing is counted.
bool HeapCountingWorks();
