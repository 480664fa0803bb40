// How many threads Mesa's software renderer (llvmpipe) draws with, where there is no GPU.
// By itself it spreads every frame over all cores, and once frames are spaced apart the
// hand-offs between its threads cost more than they save: the count is chosen for the frame
// period and the size drawn instead. A GPU's driver ignores it.
#pragma once

// The llvmpipe thread count for frames of `pixels` pixels every `periodUs` microseconds
// (0: as fast as it can) on a machine with `cores` cores: the fewest threads that draw a
// frame well inside the period. 0 draws in the program's own thread, with no hand-offs.
int RendererThreads(long periodUs, long pixels, int cores);

// Sets LP_NUM_THREADS to that count for the cores this process may run on, unless the user
// has set it; a count it set before is chosen again. llvmpipe reads it when GLX or EGL first looks at the display, so this comes
// before that.
void ChooseRendererThreads(long periodUs, long pixels);
