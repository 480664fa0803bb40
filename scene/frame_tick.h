#pragma once

// One turn of the animation: 0 when the run should end (the mouse moved more than five
// pixels from where it started, or its position cannot be read), else 1.
int FrameTick();
