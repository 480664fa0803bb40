// The seat's pointer, keyboard and touch screen. In a full-screen run any key, any button
// or wheel, a touch, or the pointer moving more than 5 pixels from where it was first seen
// (on either axis, on the whole layout) ends it, as the Windows saver ends, and the pointer
// is hidden over our surfaces; so does the keyboard going to another client's window for
// good (wl_session_rules.h). In a window of our own, q, Q and Escape end it, and losing the
// keyboard is what windows do.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include "frame_pacing.h"
#include "wl_host.h"

static const double kPointerSlack = 5;

// Where the pointer is, on the layout: the output's place plus the place on its window.
static void PointerAt(wl_fixed_t surfaceX, wl_fixed_t surfaceY) {
  wl.pointerX = wl_fixed_to_double(surfaceX) + (wl.pointerOutput != nullptr ? wl.pointerOutput->x : 0);
  wl.pointerY = wl_fixed_to_double(surfaceY) + (wl.pointerOutput != nullptr ? wl.pointerOutput->y : 0);
  if (!wl.fullscreen) return;
  if (!wl.pointerSeen) {
    wl.pointerSeen = 1;
    wl.pointerFirstX = wl.pointerX;
    wl.pointerFirstY = wl.pointerY;
    return;
  }
  double dx = wl.pointerX - wl.pointerFirstX;
  double dy = wl.pointerY - wl.pointerFirstY;
  if (dx > kPointerSlack || dx < -kPointerSlack || dy > kPointerSlack || dy < -kPointerSlack) wl.quit = 1;
}

// A scale or layout change moves the pointer's place on the layout with no move of the
// user's: the place it is next seen at is where it rests.
void ForgetPointerPlace() { wl.pointerSeen = 0; }

static void OnPointerEnter(void*, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                           wl_fixed_t y) {
  WlWindow* window = WindowOfSurface(surface);
  if (window == nullptr) return;
  if (wl.fullscreen) wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
  wl.pointerOutput = window->output;
  PointerAt(x, y);
}

static void OnPointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}

static void OnPointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) { PointerAt(x, y); }

static void OnPointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
  if (wl.fullscreen && state == WL_POINTER_BUTTON_STATE_PRESSED) wl.quit = 1;
}

// The wheel is a button on X11 and a button to a user.
static void OnPointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t value) {
  if (wl.fullscreen && value != 0) wl.quit = 1;
}

static void OnPointerFrame(void*, wl_pointer*) {}
static void OnPointerAxisSource(void*, wl_pointer*, uint32_t) {}
static void OnPointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
static void OnPointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}

static const wl_pointer_listener kPointerListener = {OnPointerEnter,      OnPointerLeave,    OnPointerMotion,
                                                     OnPointerButton,     OnPointerAxis,     OnPointerFrame,
                                                     OnPointerAxisSource, OnPointerAxisStop, OnPointerAxisDiscrete,
                                                     nullptr};

// The compositor's keymap, for the keys' symbols; wtype and other virtual keyboards send
// their own.
static void OnKeymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    close(fd);
    return;
  }
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) return;
  if (wl.xkb == nullptr) wl.xkb = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
  xkb_keymap* keymap = wl.xkb != nullptr ? xkb_keymap_new_from_buffer(wl.xkb, static_cast<const char*>(text),
                                                                      size - 1, XKB_KEYMAP_FORMAT_TEXT_V1,
                                                                      XKB_KEYMAP_COMPILE_NO_FLAGS)
                                         : nullptr;
  munmap(text, size);
  if (keymap == nullptr) return;
  xkb_state* state = xkb_state_new(keymap);
  if (state == nullptr) {
    xkb_keymap_unref(keymap);
    return;
  }
  xkb_state_unref(wl.keyState);
  xkb_keymap_unref(wl.keymap);
  wl.keymap = keymap;
  wl.keyState = state;
}

// Keys already down when the focus comes are no press of the user's. A leave names the
// surface left, or none once it is destroyed: ours only, either way, since the keyboard
// enters another client's surfaces unseen.
static void OnKeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
  if (WindowOfSurface(surface) != nullptr) FocusKeyboardEnter(&wl.focus);
}

static void OnKeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {
  FocusKeyboardLeave(&wl.focus, NowUs());
}

// Any key ends a full-screen run; q, Q and Escape end a window of our own.
static void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
  if (wl.fullscreen) {
    wl.quit = 1;
    return;
  }
  if (wl.keyState == nullptr) return;
  // Wayland's key codes are the kernel's; XKB's are 8 more.
  xkb_keysym_t symbol = xkb_state_key_get_one_sym(wl.keyState, key + 8);
  if (symbol == XKB_KEY_q || symbol == XKB_KEY_Q || symbol == XKB_KEY_Escape) wl.quit = 1;
}

static void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                        uint32_t group) {
  if (wl.keyState != nullptr) xkb_state_update_mask(wl.keyState, depressed, latched, locked, 0, 0, group);
}

static void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

static const wl_keyboard_listener kKeyboardListener = {OnKeymap, OnKeyboardEnter, OnKeyboardLeave,
                                                       OnKey,    OnModifiers,     OnRepeatInfo};

// A finger put down ends a full-screen run as a button does; where it moves and lifts does
// not matter.
static void OnTouchDown(void*, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t, wl_fixed_t, wl_fixed_t) {
  if (wl.fullscreen) wl.quit = 1;
}

static void OnTouchUp(void*, wl_touch*, uint32_t, uint32_t, int32_t) {}
static void OnTouchMotion(void*, wl_touch*, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {}
static void OnTouchFrame(void*, wl_touch*) {}
static void OnTouchCancel(void*, wl_touch*) {}
static void OnTouchShape(void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {}
static void OnTouchOrientation(void*, wl_touch*, int32_t, wl_fixed_t) {}

static const wl_touch_listener kTouchListener = {OnTouchDown,   OnTouchUp,    OnTouchMotion,     OnTouchFrame,
                                                 OnTouchCancel, OnTouchShape, OnTouchOrientation};

static void ReleasePointer() {
  if (wl.pointer == nullptr) return;
  if (wl_pointer_get_version(wl.pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
    wl_pointer_release(wl.pointer);
  } else {
    wl_pointer_destroy(wl.pointer);
  }
  wl.pointer = nullptr;
}

static void ReleaseKeyboard() {
  if (wl.keyboard == nullptr) return;
  if (wl_keyboard_get_version(wl.keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
    wl_keyboard_release(wl.keyboard);
  } else {
    wl_keyboard_destroy(wl.keyboard);
  }
  wl.keyboard = nullptr;
}

static void ReleaseTouch() {
  if (wl.touch == nullptr) return;
  if (wl_touch_get_version(wl.touch) >= WL_TOUCH_RELEASE_SINCE_VERSION) {
    wl_touch_release(wl.touch);
  } else {
    wl_touch_destroy(wl.touch);
  }
  wl.touch = nullptr;
}

// A headless seat may gain its pointer only when a virtual one joins it, and a real one
// loses its keyboard when it is unplugged: no window of another's took the keys then.
static void OnCapabilities(void*, wl_seat* seat, uint32_t capabilities) {
  if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && wl.pointer == nullptr) {
    wl.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(wl.pointer, &kPointerListener, nullptr);
  } else if (!(capabilities & WL_SEAT_CAPABILITY_POINTER)) {
    ReleasePointer();
  }
  if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && wl.keyboard == nullptr) {
    wl.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(wl.keyboard, &kKeyboardListener, nullptr);
  } else if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && wl.keyboard != nullptr) {
    ReleaseKeyboard();
    FocusKeyboardGone(&wl.focus);
  }
  if ((capabilities & WL_SEAT_CAPABILITY_TOUCH) && wl.touch == nullptr) {
    wl.touch = wl_seat_get_touch(seat);
    wl_touch_add_listener(wl.touch, &kTouchListener, nullptr);
  } else if (!(capabilities & WL_SEAT_CAPABILITY_TOUCH)) {
    ReleaseTouch();
  }
}

static void OnSeatName(void*, wl_seat*, const char*) {}

static const wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};

void FollowSeat(wl_seat* seat) { wl_seat_add_listener(seat, &kSeatListener, nullptr); }

void ReleaseInput() {
  ReleasePointer();
  ReleaseKeyboard();
  ReleaseTouch();
  if (wl.seat != nullptr) {
    if (wl_seat_get_version(wl.seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
      wl_seat_release(wl.seat);
    } else {
      wl_seat_destroy(wl.seat);
    }
  }
  xkb_state_unref(wl.keyState);
  xkb_keymap_unref(wl.keymap);
  xkb_context_unref(wl.xkb);
  wl.seat = nullptr;
  wl.keyState = nullptr;
  wl.keymap = nullptr;
  wl.xkb = nullptr;
}
