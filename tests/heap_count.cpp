#include "heap_count.h"

#include <link.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <new>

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
// The C heap and operator new, replaced for the whole test program by thin wrappers around
// glibc's own allocator, so that every block still comes from and goes back to the same heap.
extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);
void* __libc_memalign(size_t alignment, size_t bytes);
void __libc_free(void* block);
extern char __executable_start[];
extern char etext[];
}

// libstdc++'s machine code, found once before the first count.
static const char* cppLibraryStart = nullptr;
static const char* cppLibraryEnd = nullptr;

static int FindCppLibrary(dl_phdr_info* info, size_t, void*) {
  if (info->dlpi_name == nullptr || strstr(info->dlpi_name, "/libstdc++.so") == nullptr) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
    const char* start = reinterpret_cast<const char*>(info->dlpi_addr + segment.p_vaddr);
    if (cppLibraryStart == nullptr || start < cppLibraryStart) cppLibraryStart = start;
    if (start + segment.p_memsz > cppLibraryEnd) cppLibraryEnd = start + segment.p_memsz;
  }
  return 1;
}

static thread_local int uncountedDepth = 0;

// Only calls from the program's own machine code count, and for operator new libstdc++'s;
// those of the other shared libraries do not.
static bool Counted(const void* caller, bool fromCppLibraryToo) {
  if (!counting.load(std::memory_order_relaxed)) return false;
  if (!pthread_equal(pthread_self(), countingThread)) return false;
  if (uncountedDepth > 0) return false;
  const char* at = static_cast<const char*>(caller);
  if (at >= __executable_start && at < etext) return true;
  return fromCppLibraryToo && at >= cppLibraryStart && at < cppLibraryEnd;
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
  if (Counted(__builtin_return_address(0), false) && !CountRequest(bytes)) return nullptr;
  return __libc_malloc(bytes);
}

extern "C" void* calloc(size_t count, size_t bytes) {
  if (Counted(__builtin_return_address(0), false) && !CountRequest(count * bytes)) return nullptr;
  return __libc_calloc(count, bytes);
}

extern "C" void* realloc(void* block, size_t bytes) {
  if (Counted(__builtin_return_address(0), false) && !CountRequest(bytes)) return nullptr;
  return __libc_realloc(block, bytes);
}

extern "C" void free(void* block) {
  if (block != nullptr && Counted(__builtin_return_address(0), false)) frees.fetch_add(1);
  __libc_free(block);
}

// Every replaceable form of operator new ends here, with the caller it was called from. As
// the standard has it: a zero-byte request gets a block of its own, and a heap that is out of
// memory calls the new handler until it finds some or there is none.
static void* NewBlock(size_t bytes, size_t alignment, bool throws, const void* caller) {
  if (Counted(caller, true) && !CountRequest(bytes)) {
    if (throws) throw std::bad_alloc();
    return nullptr;
  }
  if (bytes == 0) bytes = 1;
  for (;;) {
    void* block = alignment > alignof(max_align_t) ? __libc_memalign(alignment, bytes) : __libc_malloc(bytes);
    if (block != nullptr) return block;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) {
      if (throws) throw std::bad_alloc();
      return nullptr;
    }
    try {
      handler();
    } catch (const std::bad_alloc&) {
      if (throws) throw;
      return nullptr;
    }
  }
}

static void DeleteBlock(void* block, const void* caller) {
  if (block != nullptr && Counted(caller, true)) frees.fetch_add(1);
  __libc_free(block);
}

#define CALLER __builtin_return_address(0)
static const size_t kPlain = 0;
void* operator new(size_t bytes) { return NewBlock(bytes, kPlain, true, CALLER); }
void* operator new[](size_t bytes) { return NewBlock(bytes, kPlain, true, CALLER); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return NewBlock(bytes, kPlain, false, CALLER); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return NewBlock(bytes, kPlain, false, CALLER); }
void* operator new(size_t bytes, std::align_val_t a) { return NewBlock(bytes, size_t(a), true, CALLER); }
void* operator new[](size_t bytes, std::align_val_t a) { return NewBlock(bytes, size_t(a), true, CALLER); }
void* operator new(size_t bytes, std::align_val_t a, const std::nothrow_t&) noexcept {
  return NewBlock(bytes, size_t(a), false, CALLER);
}
void* operator new[](size_t bytes, std::align_val_t a, const std::nothrow_t&) noexcept {
  return NewBlock(bytes, size_t(a), false, CALLER);
}
void operator delete(void* block) noexcept { DeleteBlock(block, CALLER); }
void operator delete[](void* block) noexcept { DeleteBlock(block, CALLER); }
void operator delete(void* block, const std::nothrow_t&) noexcept { DeleteBlock(block, CALLER); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { DeleteBlock(block, CALLER); }
void operator delete(void* block, size_t) noexcept { DeleteBlock(block, CALLER); }
void operator delete[](void* block, size_t) noexcept { DeleteBlock(block, CALLER); }
void operator delete(void* block, std::align_val_t) noexcept { DeleteBlock(block, CALLER); }
void operator delete[](void* block, std::align_val_t) noexcept { DeleteBlock(block, CALLER); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { DeleteBlock(block, CALLER); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { DeleteBlock(block, CALLER); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { DeleteBlock(block, CALLER); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { DeleteBlock(block, CALLER); }
#undef CALLER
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

UncountedHeap::UncountedHeap() {
#if MIRVANE_OWN_HEAP
  ++uncountedDepth;
#endif
}

UncountedHeap::~UncountedHeap() {
#if MIRVANE_OWN_HEAP
  --uncountedDepth;
#endif
}

void StartCountingHeap(long failAllocation) {
#if MIRVANE_OWN_HEAP
  if (cppLibraryEnd == nullptr) dl_iterate_phdr(FindCppLibrary, nullptr);
#endif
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
