// The loop of the tests' input tools (virtual_pointer, fake_input): commands a line at a
// time on standard input, each answered on standard output once the compositor has had it.
#pragma once

#include <wayland-client.h>

// Says "ready", then reads commands until the input ends, following the compositor
// meanwhile. Each line goes to send, which makes its requests and returns 0 when the line is
// no command ("error unknown command LINE" is the answer then); after a round trip to the
// compositor the answer is "done". Returns 1 when the input ended, 0 when the compositor went
// (NAME says so on standard error).
int RunCommands(const char* name, wl_display* display, int (*send)(const char* line));
