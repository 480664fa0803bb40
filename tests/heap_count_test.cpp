/*
 * Takes and gives back heap blocks in known ways between StartCountingHeap and StopCountingHeap
 * and compares the HeapCount that comes back with what they must add up to. The counts are checked
 * after the stop, so gtest's own heap use stays out of them. Where HeapCountingWorks returns false
 * the tests skip, as nothing would be counted or made to fail.
 */
#include "heap_count.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

// Lets a block escape, so the compiler cannot drop a new and its delete as a pair.
void Escape(void* block) { asm volatile("" : : "r"(block) : "memory"); }

// 64 is more than alignof(max_align_t), so new and delete of this type go to the std::align_val_t
// forms.
struct alignas(64) Aligned {
  char bytes[64];
};

// Each way C or C++ code takes a block and gives it back counts once each way.
TEST(HeapCount, SeesEveryFormOfAllocationAndItsRelease) {
  if (!HeapCountingWorks()) GTEST_SKIP() << "another heap stands in (sanitizer or valgrind): nothing to count";
  struct Case {
    const char* name;
    std::function<void()> allocateAndRelease;
  } cases[] = {
      {"malloc", [] { void* p = malloc(24); Escape(p); free(p); }},
      {"calloc", [] { void* p = calloc(3, 8); Escape(p); free(p); }},
      {"realloc", [] { void* p = realloc(nullptr, 24); Escape(p); free(p); }},
      {"new", [] { int* p = new int(1); Escape(p); delete p; }},
      {"new[]", [] { int* p = new int[6]; Escape(p); delete[] p; }},
      {"new, nothrow", [] { int* p = new (std::nothrow) int(1); Escape(p); delete p; }},
      {"new[], nothrow", [] { int* p = new (std::nothrow) int[6]; Escape(p); delete[] p; }},
      {"new, aligned", [] { Aligned* p = new Aligned; Escape(p); delete p; }},
      {"new[], aligned", [] { Aligned* p = new Aligned[2]; Escape(p); delete[] p; }},
      {"new, aligned, nothrow", [] { Aligned* p = new (std::nothrow) Aligned; Escape(p); delete p; }},
      {"std::vector", [] { std::vector<int> v; v.push_back(1); Escape(v.data()); }},
      {"std::string, grown inside libstdc++", [] {
         // 100 characters do not fit in the string object itself, so it has to ask the heap.
         std::string s(100, 'x');
         Escape(&s[0]);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartCountingHeap();
    c.allocateAndRelease();
    HeapCount count = StopCountingHeap();
    EXPECT_EQ(count.allocations, 1);
    EXPECT_EQ(count.frees, 1);
    EXPECT_GE(count.largestRequest, sizeof(int));
  }
}

TEST(HeapCount, ARequestMadeToFailFailsAsItsFormDoes) {
  if (!HeapCountingWorks()) GTEST_SKIP() << "another heap stands in (sanitizer or valgrind): nothing to fail";
  StartCountingHeap(1);
  // The throw comes out of new, so Escape is not reached and no block is left to free.
  EXPECT_THROW(Escape(new int[6]), std::bad_alloc);
  StopCountingHeap();
  StartCountingHeap(1);
  int* none = new (std::nothrow) int[6];
  StopCountingHeap();
  EXPECT_EQ(none, nullptr);
  // The first malloc is request 1 and succeeds, the second is request 2 and gets null.
  StartCountingHeap(2);
  void* first = malloc(8);
  void* second = malloc(8);
  StopCountingHeap();
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  free(first);
}

TEST(HeapCount, WhatRunsUnderAnUncountedHeapIsLeftOut) {
  if (!HeapCountingWorks()) GTEST_SKIP() << "another heap stands in (sanitizer or valgrind): nothing to count";
  std::vector<std::string> log;
  StartCountingHeap();
  {
    UncountedHeap systemsOwn;
    // The vector's array and the string's characters both need blocks here; log outlives the
    // count, so their release is not counted either.
    log.emplace_back(100, 'x');
  }
  int* counted = new int(1);
  Escape(counted);
  delete counted;
  HeapCount count = StopCountingHeap();
  EXPECT_EQ(count.allocations, 1);
  EXPECT_EQ(count.frees, 1);
}

}  // namespace
