// A count of the program's own heap calls, for the tests and benchmarks that show nothing
// is allocated where nothing should be.
#pragma once

#include <stddef.h>

// Calls of malloc, calloc and realloc and of every form of operator new, and the frees and
// deletes of blocks, made straight from this test program's own code (the scene's included)
// on the counting thread; and the operator new and delete calls made inside libstdc++, whose
// compiled parts (a std::string growing) allocate for the code that called them. The other
// shared libraries' own calls (Mesa's) are left out, so the driver's housekeeping does not
// count; so is whatever runs under an UncountedHeap.
struct HeapCount {
  long allocations = 0;
  long frees = 0;
  size_t largestRequest = 0;
};
// With failAllocation n > 0 the n-th counted request fails: malloc and the nothrow forms of
// new return null, the others throw std::bad_alloc.
void StartCountingHeap(long failAllocation = 0);
HeapCount StopCountingHeap();
// False where another heap stands in (a sanitizer build, valgrind): nothing is counted.
bool HeapCountingWorks();

// Keeps the heap calls made while it lives out of the count: the fake host's own
// bookkeeping stands in for the system's, which is not the program's.
struct UncountedHeap {
  UncountedHeap();
  ~UncountedHeap();
  UncountedHeap(const UncountedHeap&) = delete;
  UncountedHeap& operator=(const UncountedHeap&) = delete;
};
