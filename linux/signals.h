// The signals a screen-saver daemon sends: SIGTERM, SIGINT and SIGHUP end the run; SIGCONT
// says the process was stopped for a while; SIGUSR1, xsecurelock's reset, is ignored.
#pragma once

// Installs the handlers. 0 when they cannot be installed.
int CatchSignals();

// Whether an ending signal has come.
int EndSignalled();

// Whether the process was continued since the last call.
int TakeContinued();

// Readable once a signal has come, so a wait can end at once.
int SignalFd();
