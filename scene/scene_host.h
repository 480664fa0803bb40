// What the scene takes from the program that runs it. The Windows shell and the Linux one
// give the same: the host operations (the tick count, the cursor), the settings file's
// numbers, the data folder's files, and a place to show each finished frame.
#pragma once

#include "shell/host_ops.h"
#include "shell/settings.h"

// Hands over the frame just drawn, to be shown.
void PresentFrame();
