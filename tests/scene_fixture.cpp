#include "scene_fixture.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <ostream>

#include "fake_host.h"
#include "scene/scene_start.h"
#include "shell/saver_main.h"
#include "shell/saver_window.h"
#include "shell/shell_state.h"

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

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

bool Near(const Rgba& x, const Rgba& y, int slack) {
  return abs(x.r - y.r) <= slack && abs(x.g - y.g) <= slack && abs(x.b - y.b) <= slack;
}

std::string PlainPicture(int size, unsigned rgb) {
  return BmpBytes(size, [rgb](int, int) { return rgb; });
}

void RealScene::SetUp() {
  // Mesa draws on this thread alone (read when its display is first opened): each frame is
  // read back at once, and test processes running side by side do not crowd the machine.
  setenv("LP_NUM_THREADS", "0", 0);
  ResetProgramState();
  shell.programDirectory = strdup(kRunDirectory);
}

void RealScene::TearDown() {
  ReleaseScene();
  ReleaseGlContext();
  ResetProgramState();
}

bool RealScene::MakeContext(int w, int h) {
  width = w;
  height = h;
  fake.realGl = true;
  shell.saverWindow = CreateSaverWindow(w, h, SaverWindowProc, nullptr);
  if (shell.saverWindow == nullptr) return false;
  shell.saverDc = GetDC(shell.saverWindow);
  return true;
}

int RealScene::Start(int w, int h, const std::map<std::string, std::string>& pictures) {
  const std::pair<const char*, int> files[] = {
      {"background.bmp", settings.backdropSize}, {"background2.bmp", settings.overlaySize},
      {"MUM1.bmp", settings.walkerSize},         {"MUM2.bmp", settings.walkerSize},
      {"MUM3.bmp", settings.walkerSize},         {"MUM4.bmp", settings.walkerSize}};
  for (const auto& file : files) {
    if (missing.count(file.first)) continue;
    auto given = pictures.find(file.first);
    WriteFile(RunPath(file.first),
              given != pictures.end() ? given->second : PlainPicture(file.second, 0x808080));
  }
  return MakeContext(w, h) ? StartScene() : 0;
}

void RealScene::StartOver() {
  TearDown();
  SetUp();
  missing.clear();
  for (const char* name : {"background.bmp", "background2.bmp", "MUM1.bmp", "MUM2.bmp", "MUM3.bmp", "MUM4.bmp"}) {
    remove(RunPath(name).c_str());
  }
}

std::vector<unsigned char> RealScene::TextureImage(GLuint texture) const {
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
  if (!rgba.empty()) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

Rgba RealScene::Pixel(int x, int y) const {
  bool inside = x >= 0 && x < width && y >= 0 && y < height;
  EXPECT_TRUE(inside) << x << ", " << y;
  if (!inside || fake.frame.size() != static_cast<size_t>(width) * height * 4) return {-1, -1, -1, -1};
  const unsigned char* p = &fake.frame[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// The fixed projection: glFrustum(-1, 1, -1, 1, 1, 10) over the whole window.
int RealScene::ScreenX(double x, double z) const {
  return static_cast<int>((x / -z + 1) / 2 * width);
}

int RealScene::ScreenY(double y, double z) const {
  return static_cast<int>((y / -z + 1) / 2 * height);
}

Rgba RealScene::PixelAtEye(double x, double y, double z) const {
  return Pixel(ScreenX(x, z), ScreenY(y, z));
}

double RealScene::EyeZAt(int x, int y) const {
  float depth = 0;
  glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  double ndc = 2.0 * depth - 1.0;
  return 20.0 / (9.0 * ndc - 11.0);
}
