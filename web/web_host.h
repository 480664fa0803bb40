// The browser program's host: the record of the page it runs in, which the host operations,
// the page's events and the frame loop share.
#pragma once

#include <stdint.h>

#include "shell/host_ops.h"

// Where the page writes the files it fetched before the program starts.
#define WEB_DATA_FOLDER "/data/"

struct WebHost {
  int width = 0;             // of the canvas's drawing buffer, in device pixels
  int height = 0;
  POINT pointer = {0, 0};    // the pointer on the screen, in CSS pixels, as last seen
  int pointerSeen = 0;
  int originPending = 0;     // full screen asked for before the pointer was ever seen
  uint64_t skippedMs = 0;    // taken out of the tick count: the gaps between frames
};

extern WebHost web;

// The page's clock in whole milliseconds since it loaded; 64 bits outlast any page.
uint64_t PageClockMs();

// Listens to the page's pointer, keys, clicks and touches.
void ListenToPage();
