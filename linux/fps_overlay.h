// The -fps overlay: the frame figures drawn in the lower-left corner of each frame.
#pragma once

#include "shell/frame_figures.h"

// Draws the text as light glyphs on a dark box in the lower-left corner of a width x height
// viewport, over whatever is there and whatever the depth buffer holds. Every GL state it
// changes is put back; nothing is allocated.
void DrawFpsOverlay(int width, int height, const char* text);
