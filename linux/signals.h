// The signals a screen-saver daemon sends: SIGTERM, SIGINT and SIGHUP end the run; SIGCONT
// says the process was stopped for a while; SIGUSR1, xsecurelock's reset, is ignored.
#pragma once

#include <time.h>

// Installs the handlers and blocks the signals caught, before any library starts a thread
// (Mesa's renderer starts its own), so that every thread inherits the block and the signals
// come only where WaitForInput lets them in, in the program's own thread. 0 when the
// handlers cannot be installed.
int CatchSignals();

// Whether an ending signal has come.
int EndSignalled();

// Whether the process was continued since the last call.
int TakeContinued();

// Waits until `fd` has input, `timeout` has passed (null: no limit) or a signal comes: the
// one place a wait lets the signals caught in.
void WaitForInput(int fd, const timespec* timeout);
