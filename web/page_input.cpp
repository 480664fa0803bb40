// The page's events: a click or the F key asks for full screen; in full screen a key press,
// or the pointer moving more than 5 pixels (the scene's own check, each frame), leaves it,
// and the scene goes on in the page.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <string.h>

#include "scene/scene_state.h"
#include "web_host.h"

// The canvas and the frame-rate figures over it, which go full screen together.
static const char kStage[] = "#stage";

// The check's origin is where the pointer is when full screen is asked for: moves made while
// the browser goes into full screen count too.
static void AskForFullscreen() {
  scene.startCursor = web.pointer;
  web.originPending = !web.pointerSeen;
  emscripten_request_fullscreen(kStage, EM_FALSE);
}

void LeaveFullscreen() { emscripten_exit_fullscreen(); }

// As the document has it now; its change event comes only at the next animation frame.
int InFullscreen() { return EM_ASM_INT({ return document.fullscreenElement ? 1 : 0; }); }

// Keeps where the pointer is on the screen, for the scene's check.
static EM_BOOL OnPointer(int, const EmscriptenMouseEvent* event, void*) {
  web.pointer = {event->screenX, event->screenY};
  web.pointerSeen = 1;
  // First seen here when the F key asked for full screen before the pointer ever moved
  // over the page.
  if (web.originPending) {
    scene.startCursor = web.pointer;
    web.originPending = 0;
  }
  return EM_FALSE;
}

static EM_BOOL OnClick(int, const EmscriptenMouseEvent*, void*) {
  // Clicks in full screen leave it running, as the Windows saver's do.
  if (!InFullscreen()) AskForFullscreen();
  return EM_FALSE;
}

// Alt alone ends nothing, as on Windows; browser shortcuts out of full screen stay theirs.
static EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* event, void*) {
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
  emscripten_set_click_callback(kStage, nullptr, EM_FALSE, OnClick);
  emscripten_set_keydown_callback(document, nullptr, EM_FALSE, OnKey);
}
