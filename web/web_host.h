// The browser program's host: the record of the page it runs in, which the host operations,
// the page's events and the frame loop share.
#pragma once

#include "shell/host_ops.h"

// Where the page writes the files it fetched before the program starts.
#define WEB_DATA_FOLDER "/data/"

struct WebHost {
  int width = 0;             // of the canvas's drawing buffer, in device pixels
  int height = 0;
  POINT pointer = {0, 0};    // the pointer on the screen, in CSS pixels, as last seen
  int pointerSeen = 0;
  int originPending = 0;     // full screen asked for before the pointer was ever seen
  double skippedMs = 0;      // time taken out of the tick count: the gaps between frames
};

extern WebHost web;

// Listens to the page's pointer, keys and clicks.
void ListenToPage();

// Whether the page is in full screen.
int InFullscreen();

// Asks the browser to leave full screen.
void LeaveFullscreen();
