#pragma once

// Whether the mouse is still within five pixels, on each axis, of where it was when the
// scene started; 0 also when its position cannot be read.
int CursorStayedPut();

// Measures the time since the last frame, advances the clocks, the sheets and the walkers,
// and draws and presents the frame. Programs that leave input to someone else call only this.
void AdvanceFrame();

// One turn of the animation: 0 when the run should end (the mouse moved more than five
// pixels from where it started, or its position cannot be read), else 1.
int FrameTick();
