// The GL work of Mirvane's frame at the default settings, issued with nothing of the
// program around it: the reference the Linux programs are measured against, drawn by
// bare_glx (X11 and GLX) and bare_egl (Wayland and EGL) on a context they make current.
#pragma once

// Loads the six pictures from `dataDir` (ending with a slash) as textures on the current
// context and lays out the walkers. 0 when a picture cannot be read.
int SetUpBareFrame(const char* dataDir);

// Mirvane's frame, call for call, for frame number `frame`, flushed but not presented.
void DrawBareFrame(long frame);
