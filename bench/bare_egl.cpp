// The reference the Wayland program is measured against: Mirvane's frame (bare_frame.cpp)
// drawn with EGL on the Wayland platform, desktop GL in the compatibility profile, into one
// overlay-layer surface covering the compositor's output at the output's own pixels (buffer
// scale from wl_output.scale), and nothing else: no input, no scene.
//
//   bare_egl [-empty] [-delay USECS] [-data-dir DIR]
//   -empty        clear and present only
//   -delay USECS  a frame each period, the drawing time taken off the wait, as mirvane
//
// Presents as mirvane-wayland does: the frame drawn ahead is committed, with eglSwapBuffers at
// a swap interval of 0 so that EGL adds no wait of its own, only once it is due and the
// compositor has called back (wl_surface.frame) for the previous one. Prints the GL renderer on standard output,
// then runs until a signal ends it or the compositor goes away.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include "bare_frame.h"
#include "shell/gl_state.h"
#include "wlr_layer_shell.h"

namespace {

struct Bare {
  wl_display* display = nullptr;
  wl_compositor* compositor = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  wl_surface* surface = nullptr;
  zwlr_layer_surface_v1* layerSurface = nullptr;
  wl_output* output = nullptr;
  int scale = 1;
  int frameDone = 1;  // the compositor has called back for the last frame committed
  wl_egl_window* eglWindow = nullptr;
  int width = 0;   // logical size, from the configure
  int height = 0;
  int configured = 0;
  int closed = 0;
  EGLDisplay eglDisplay = EGL_NO_DISPLAY;
  EGLSurface eglSurface = EGL_NO_SURFACE;
  BareRun run;
};

Bare bare;

int Fail(const char* message) {
  fprintf(stderr, "bare_egl: %s\n", message);
  return 1;
}

int ReadArguments(int argc, char** argv) {
  bare.run.dataDir = MIRVANE_BENCH_DATA_DIR;
  for (int i = 1; i < argc; ++i) {
    if (!ReadBareOption(argc, argv, &i, &bare.run)) return 0;
  }
  return 1;
}

void OnGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                int32_t) {}
void OnMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void OnOutputDone(void*, wl_output*) {}
void OnScale(void*, wl_output*, int32_t factor) { bare.scale = factor > 0 ? factor : 1; }

void OnName(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {OnGeometry, OnMode, OnOutputDone, OnScale, OnName, OnName};

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  if (!strcmp(interface, wl_compositor_interface.name)) {
    bare.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (!strcmp(interface, zwlr_layer_shell_v1_interface.name)) {
    bare.layerShell =
        static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
  } else if (!strcmp(interface, wl_output_interface.name) && bare.output == nullptr && version >= 2) {
    bare.output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
    wl_output_add_listener(bare.output, &kOutputListener, nullptr);
  }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnConfigure(void*, zwlr_layer_surface_v1* surface, uint32_t serial, uint32_t width, uint32_t height) {
  zwlr_layer_surface_v1_ack_configure(surface, serial);
  bare.width = static_cast<int>(width);
  bare.height = static_cast<int>(height);
  if (bare.eglWindow != nullptr) {
    wl_egl_window_resize(bare.eglWindow, bare.width * bare.scale, bare.height * bare.scale, 0, 0);
  }
  bare.configured = 1;
}

void OnClosed(void*, zwlr_layer_surface_v1*) { bare.closed = 1; }

const zwlr_layer_surface_v1_listener kLayerListener = {OnConfigure, OnClosed};

// The overlay-layer surface over the whole output, at the size the compositor gives it.
int MakeSurface() {
  wl_registry* registry = wl_display_get_registry(bare.display);
  wl_registry_add_listener(registry, &kRegistryListener, nullptr);
  wl_display_roundtrip(bare.display);
  wl_display_roundtrip(bare.display);  // the output's scale
  if (bare.compositor == nullptr || bare.layerShell == nullptr) return 0;
  bare.surface = wl_compositor_create_surface(bare.compositor);
  bare.layerSurface = zwlr_layer_shell_v1_get_layer_surface(bare.layerShell, bare.surface, nullptr,
                                                            ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "bare_egl");
  zwlr_layer_surface_v1_set_anchor(bare.layerSurface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                          ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                          ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_exclusive_zone(bare.layerSurface, -1);
  zwlr_layer_surface_v1_add_listener(bare.layerSurface, &kLayerListener, nullptr);
  wl_surface_set_buffer_scale(bare.surface, bare.scale);
  wl_surface_commit(bare.surface);
  while (!bare.configured && !bare.closed) {
    if (wl_display_dispatch(bare.display) < 0) return 0;
  }
  return !bare.closed && bare.width > 0 && bare.height > 0;
}

// Desktop GL in the compatibility profile on an opaque 8-bit-a-channel config.
int MakeContext() {
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, bare.display, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return 0;
  if (!eglBindAPI(EGL_OPENGL_API)) return 0;
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                           EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 1, EGL_NONE};
  EGLConfig configs[64];
  EGLint count = 0;
  if (!eglChooseConfig(display, wanted, configs, 64, &count)) return 0;
  EGLConfig config = nullptr;
  for (EGLint i = 0; i < count && config == nullptr; ++i) {
    EGLint red, green, blue, alpha;
    eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &red);
    eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &green);
    eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &blue);
    eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &alpha);
    if (red == 8 && green == 8 && blue == 8 && alpha == 0) config = configs[i];
  }
  if (config == nullptr) return 0;
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT) return 0;
  bare.eglWindow = wl_egl_window_create(bare.surface, bare.width * bare.scale, bare.height * bare.scale);
  EGLSurface surface = eglCreatePlatformWindowSurface(display, config, bare.eglWindow, nullptr);
  if (surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context)) return 0;
  bare.eglDisplay = display;
  bare.eglSurface = surface;
  eglSwapInterval(display, 0);
  SetFixedGlState(bare.width * bare.scale, bare.height * bare.scale);
  return 1;
}

void OnFrameDone(void*, wl_callback* callback, uint32_t) {
  wl_callback_destroy(callback);
  bare.frameDone = 1;
}

const wl_callback_listener kFrameListener = {OnFrameDone};

// Waits for the compositor's call back for the last frame. 0 once it has gone or closed
// the surface.
int Ready() {
  while (!bare.frameDone && !bare.closed) {
    if (wl_display_dispatch(bare.display) < 0) return 0;
  }
  return !bare.closed;
}

// Asks for the call back, then commits the frame.
int Present() {
  bare.frameDone = 0;
  wl_callback_add_listener(wl_surface_frame(bare.surface), &kFrameListener, nullptr);
  if (!eglSwapBuffers(bare.eglDisplay, bare.eglSurface)) return 0;
  return wl_display_flush(bare.display) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ReadArguments(argc, argv)) return Fail("usage: bare_egl [-empty] [-delay USECS] [-data-dir DIR]");
  bare.display = wl_display_connect(nullptr);
  if (bare.display == nullptr) return Fail("cannot connect to a Wayland compositor");
  if (!MakeSurface()) return Fail("no overlay-layer surface from the compositor");
  if (!MakeContext()) return Fail("no desktop GL context on an 8-bit opaque EGL config");
  if (RunBareFrames(bare.run, Ready, Present) != 0) return Fail("cannot read the pictures");
  return 0;
}
