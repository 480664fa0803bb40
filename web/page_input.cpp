// The page's events: a click, a tap or the F key asks for full screen; in full screen a key
// press, a touch, or the pointer moving more than 5 pixels (the scene's own check, judged on
// each move) leaves it, and the scene goes on in the page.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <string.h>

#include "scene/frame_tick.h"
#include "scene/scene_state.h"
#include "web_host.h"

// The canvas and the frame-rate figures over it, which go full screen together.
static const char kStage[] = "#stage";

// A touch that left full screen: its lifting must not ask for it again.
static int touchLeftFullscreen = 0;

// The check's origin is where the pointer is when full screen is asked for: moves made while
// the browser goes into full screen count too.
static void AskForFullscreen() {
  scene.startCursor = web.pointer;
  web.originPending = !web.pointerSeen;
  emscripten_request_fullscreen(kStage, EM_FALSE);
}

static void LeaveFullscreen() { emscripten_exit_fullscreen(); }

// As the document has it now, under the standard name or the prefixed one older browsers
// give.
static int InFullscreen() {
  return EM_ASM_INT({ return document.fullscreenElement || document.webkitFullscreenElement ? 1 : 0; });
}

// The saver's rule, judged as soon as the pointer moves rather than at the next frame, which
// a long delay puts seconds away.
static void JudgePointer() {
  if (!web.originPending && InFullscreen() && !CursorStayedPut()) LeaveFullscreen();
}

// Keeps where the pointer is on the screen, for the scene's check.
static EM_BOOL OnPointer(int, const EmscriptenMouseEvent* event, void*) {
  web.pointer = {event->screenX, event->screenY};
  web.pointerSeen = 1;
  // First seen here when the F key or a tap asked for full screen before the pointer ever
  // moved over the page.
  if (web.originPending) {
    scene.startCursor = web.pointer;
    web.originPending = 0;
  }
  JudgePointer();
  return EM_FALSE;
}

// Entering full screen judges the moves made on the way in.
static EM_BOOL OnFullscreenChange(int, const EmscriptenFullscreenChangeEvent*, void*) {
  JudgePointer();
  return EM_FALSE;
}

static EM_BOOL OnClick(int, const EmscriptenMouseEvent*, void*) {
  // Clicks in full screen leave it running, as the Windows saver's do.
  if (!InFullscreen()) AskForFullscreen();
  return EM_FALSE;
}

// On a touch screen a touch is all the input there is: in full screen it leaves, outside a
// tap asks for full screen once the last finger lifts. The browser's default is prevented
// for both, so the mouse events and the click it would make of a tap count nothing twice.
static EM_BOOL OnTouchStart(int, const EmscriptenTouchEvent*, void*) {
  if (InFullscreen()) {
    touchLeftFullscreen = 1;
    LeaveFullscreen();
  }
  return EM_TRUE;
}

static EM_BOOL OnTouchEnd(int type, const EmscriptenTouchEvent* event, void*) {
  for (int i = 0; i < event->numTouches; ++i) {
    if (!event->touches[i].isChanged) return EM_TRUE;
  }
  if (type == EMSCRIPTEN_EVENT_TOUCHEND && !touchLeftFullscreen && !InFullscreen()) AskForFullscreen();
  touchLeftFullscreen = 0;
  return EM_TRUE;
}

// Alt alone ends nothing, as on Windows; browser shortcuts out of full screen stay theirs. A
// held key's repeats do nothing, so a held F enters full screen once and stays there.
static EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* event, void*) {
  if (event->repeat) return EM_FALSE;
  if (InFullscreen()) {
    if (!strcmp(event->key, "Alt")) return EM_FALSE;
    LeaveFullscreen();
    return EM_TRUE;
  }
  int plain = !event->ctrlKey && !event->altKey && !event->metaKey;
  if (plain && (!strcmp(event->key, "f") || !strcmp(event->key, "F"))) {
    AskForFullscreen();
    return EM_TRUE;
  }
  return EM_FALSE;
}

void ListenToPage() {
  const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  emscripten_set_mousemove_callback(document, nullptr, EM_FALSE, OnPointer);
  emscripten_set_mousedown_callback(document, nullptr, EM_FALSE, OnPointer);
  emscripten_set_fullscreenchange_callback(document, nullptr, EM_FALSE, OnFullscreenChange);
  emscripten_set_click_callback(kStage, nullptr, EM_FALSE, OnClick);
  emscripten_set_touchstart_callback(kStage, nullptr, EM_FALSE, OnTouchStart);
  emscripten_set_touchend_callback(kStage, nullptr, EM_FALSE, OnTouchEnd);
  emscripten_set_touchcancel_callback(kStage, nullptr, EM_FALSE, OnTouchEnd);
  emscripten_set_keydown_callback(document, nullptr, EM_FALSE, OnKey);
}
