/* Counts and times the frames a program presents, from outside it. Preloaded (LD_PRELOAD),
 * it wraps glXSwapBuffers, eglSwapBuffers and XCopyArea (the Linux program copies each
 * finished frame from its GLX pixmap to the window) and records, as each returns, the
 * CLOCK_MONOTONIC time and which call it was, in the file MIRVANE_FRAME_LOG names.
 *
 * The file is mapped shared, so a record is the kernel's as soon as it is stored: it is kept
 * however the program ends (its own exit, SIGTERM's default action, even SIGKILL), and a
 * frame costs no system call. Layout, little-endian: a uint64 record count, then per record
 * an int64 time in nanoseconds, a uint32 call (1 glXSwapBuffers, 2 eglSwapBuffers,
 * 3 XCopyArea) and 4 bytes of padding. Records past kCapacity are dropped.
 *
 * With MIRVANE_FRAME_CHECK naming a file, it also checks what is drawn: srand's seed becomes 1,
 * so that a program seeding from the clock starts its scene the same way every run, and the
 * first frame, read back from the current GL context just before it is presented, is written
 * to the file as "WIDTHxHEIGHT:HASH" (FNV-1a over its RGBA bytes).
 *
 * The variables are taken out of the environment at load, so only the process started with
 * them records, never a child it runs. */
#define _GNU_SOURCE
#include <EGL/egl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

enum { kCallGlxSwap = 1, kCallEglSwap = 2, kCallCopyArea = 3 };

struct Record {
  int64_t ns;
  uint32_t call;
  uint32_t padding;
};

static const uint64_t kCapacity = 1u << 20;
static uint64_t* logCount;
static struct Record* logRecords;

static char* checkPath;

__attribute__((constructor)) static void OpenLog(void) {
  const char* check = getenv("MIRVANE_FRAME_CHECK");
  if (check != NULL && *check != '\0') checkPath = strdup(check);
  unsetenv("MIRVANE_FRAME_CHECK");
  const char* path = getenv("MIRVANE_FRAME_LOG");
  if (path == NULL || *path == '\0') return;
  int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  unsetenv("MIRVANE_FRAME_LOG");
  if (fd < 0) return;
  size_t bytes = sizeof(uint64_t) + kCapacity * sizeof(struct Record);
  void* map = MAP_FAILED;
  if (ftruncate(fd, (off_t)bytes) == 0) map = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return;
  logCount = (uint64_t*)map;
  logRecords = (struct Record*)(logCount + 1);
}

static void Record(uint32_t call) {
  if (logCount == NULL) return;
  uint64_t n = __atomic_load_n(logCount, __ATOMIC_RELAXED);
  if (n >= kCapacity) return;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  logRecords[n].ns = (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
  logRecords[n].call = call;
  __atomic_store_n(logCount, n + 1, __ATOMIC_RELEASE);
}

void srand(unsigned seed) {
  static void (*real)(unsigned);
  if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "srand");
  real(checkPath != NULL ? 1 : seed);
}

/* The frame about to be presented, from the buffer it was drawn into, at the viewport's size. */
static void CheckFrame(void) {
  if (checkPath == NULL) return;
  void (*getIntegers)(GLenum, GLint*) = (void (*)(GLenum, GLint*))dlsym(RTLD_DEFAULT, "glGetIntegerv");
  void (*readBuffer)(GLenum) = (void (*)(GLenum))dlsym(RTLD_DEFAULT, "glReadBuffer");
  void (*readPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) =
      (void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))dlsym(RTLD_DEFAULT, "glReadPixels");
  FILE* out = fopen(checkPath, "w");
  free(checkPath);
  checkPath = NULL;
  if (out == NULL || getIntegers == NULL || readBuffer == NULL || readPixels == NULL) {
    if (out != NULL) fclose(out);
    return;
  }
  GLint viewport[4] = {0, 0, 0, 0}, drawBuffer = 0, wasRead = 0;
  getIntegers(GL_VIEWPORT, viewport);
  getIntegers(GL_DRAW_BUFFER, &drawBuffer);
  getIntegers(GL_READ_BUFFER, &wasRead);
  size_t bytes = (size_t)viewport[2] * (size_t)viewport[3] * 4;
  unsigned char* pixels = malloc(bytes);
  uint32_t hash = 2166136261u;
  if (pixels != NULL) {
    readBuffer((GLenum)drawBuffer);
    readPixels(0, 0, viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    readBuffer((GLenum)wasRead);
    for (size_t i = 0; i < bytes; ++i) hash = (hash ^ pixels[i]) * 16777619u;
    free(pixels);
  }
  fprintf(out, "%dx%d:%08x\n", viewport[2], viewport[3], hash);
  fclose(out);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  static void (*real)(Display*, GLXDrawable);
  if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "glXSwapBuffers");
  CheckFrame();
  real(display, drawable);
  Record(kCallGlxSwap);
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
  static EGLBoolean (*real)(EGLDisplay, EGLSurface);
  if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "eglSwapBuffers");
  CheckFrame();
  EGLBoolean done = real(display, surface);
  Record(kCallEglSwap);
  return done;
}

int XCopyArea(Display* display, Drawable source, Drawable target, GC gc, int sourceX, int sourceY,
              unsigned int width, unsigned int height, int targetX, int targetY) {
  static int (*real)(Display*, Drawable, Drawable, GC, int, int, unsigned int, unsigned int, int, int);
  if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "XCopyArea");
  CheckFrame();
  int done = real(display, source, target, gc, sourceX, sourceY, width, height, targetX, targetY);
  Record(kCallCopyArea);
  return done;
}
