/*
 * Defining malloc, calloc and realloc here routes the process's calls through them; each hands its
 * return address to Note, then forwards to glibc. Note adds to the count only between
 * StartCountingHeap and StopCountingHeap.
 */
#include "heap_count.h"

#include <pthread.h>
#include <stddef.h>

#include <atomic>

// Thin wrappers around glibc's own allocator, so every block still comes from one heap.
extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);
void __libc_free(void* block);
extern char __executable_start[];
extern char etext[];
}

static std::atomic<bool> counting{false};
static pthread_t countingThread;
static std::atomic<long> allocations{0};

static void Note(const void* caller) {
  if (!counting.load(std::memory_order_relaxed)) return;
  if (!pthread_equal(pthread_self(), countingThread)) return;
  const char* at = static_cast<const char*>(caller);
  // The executable's code lies between these two linker symbols, while shared libraries are mapped
  // outside them.
  if (at >= __executable_start && at < etext) allocations.fetch_add(1);
}

extern "C" void* malloc(size_t bytes) {
  // Taken here, not inside Note, where the address would point back into this wrapper.
  Note(__builtin_return_address(0));
  return __libc_malloc(bytes);
}

extern "C" void* calloc(size_t count, size_t bytes) {
  Note(__builtin_return_address(0));
  return __libc_calloc(count, bytes);
}

extern "C" void* realloc(void* block, size_t bytes) {
  Note(__builtin_return_address(0));
  return __libc_realloc(block, bytes);
}

extern "C" void free(void* block) { __libc_free(block); }

void StartCountingHeap() {
  allocations = 0;
  countingThread = pthread_self();
  // Set last, so the zeroed count and the thread are in place before Note reads them.
  counting = true;
}

long StopCountingHeap() {
  counting = false;
  return allocations.load();
}
