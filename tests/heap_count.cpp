#include "heap_count.h"

#include <pthread.h>
#include <stdlib.h>

#include <atomic>

// Sanitizer runtimes bring their own heap, which must stay the only one: there nothing is
// counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MIRVANE_OWN_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define MIRVANE_OWN_HEAP 0
#endif
#endif
#ifndef MIRVANE_OWN_HEAP
#define MIRVANE_OWN_HEAP 1
#endif

static std::atomic<bool> counting{false};
static pthread_t countingThread;
static std::atomic<long> allocations{0};
static std::atomic<long> frees{0};
static std::atomic<size_t> largestRequest{0};
static std::atomic<long> failingAllocation{0};

#if MIRVANE_OWN_HEAP
// The C heap, replaced for the whole test program by thin wrappers around glibc's own
// allocator, so that every block still comes from and goes back to the same heap.
extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);
void __libc_free(void* block);
extern char __executable_start[];
extern char etext[];
}

// Only calls from the program's own machine code count: those of shared libraries do not.
static bool Counted(const void* caller) {
  if (!counting.load(std::memory_order_relaxed)) return false;
  if (!pthread_equal(pthread_self(), countingThread)) return false;
  const char* at = static_cast<const char*>(caller);
  return at >= __executable_start && at < etext;
}

// Counts a request; false when it is the one that is to fail.
static bool CountRequest(size_t bytes) {
  long number = allocations.fetch_add(1) + 1;
  size_t largest = largestRequest.load();
  while (bytes > largest && !largestRequest.compare_exchange_weak(largest, bytes)) {
  }
  return number != failingAllocation.load();
}

extern "C" void* malloc(size_t bytes) {
  if (Counted(__builtin_return_address(0)) && !CountRequest(bytes)) return nullptr;
  return __libc_malloc(bytes);
}

extern "C" void* calloc(size_t count, size_t bytes) {
  if (Counted(__builtin_return_address(0)) && !CountRequest(count * bytes)) return nullptr;
  return __libc_calloc(count, bytes);
}

extern "C" void* realloc(void* block, size_t bytes) {
  if (Counted(__builtin_return_address(0)) && !CountRequest(bytes)) return nullptr;
  return __libc_realloc(block, bytes);
}

extern "C" void free(void* block) {
  if (block != nullptr && Counted(__builtin_return_address(0))) frees.fetch_add(1);
  __libc_free(block);
}
#endif

// Under valgrind, whose own heap takes the place of these wrappers, the count stays 0.
bool HeapCountingWorks() {
#if MIRVANE_OWN_HEAP
  static const bool works = [] {
    // Called through a pointer, as from another file: not inlined past a stand-in heap.
    void* (*volatile allocate)(size_t) = malloc;
    StartCountingHeap();
    void* volatile probe = allocate(1);
    free(probe);
    return StopCountingHeap().allocations == 1;
  }();
  return works;
#else
  return false;
#endif
}

void StartCountingHeap(long failAllocation) {
  failingAllocation = failAllocation;
  allocations = 0;
  frees = 0;
  largestRequest = 0;
  countingThread = pthread_self();
  counting = true;
}

HeapCount StopCountingHeap() {
  counting = false;
  failingAllocation = 0;
  HeapCount count;
  count.allocations = allocations;
  count.frees = frees;
  count.largestRequest = largestRequest;
  return count;
}
