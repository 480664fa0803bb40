#include "signals.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

static volatile sig_atomic_t endSignalled = 0;
static volatile sig_atomic_t continued = 0;
static int wakePipe[2] = {-1, -1};

static void OnSignal(int number) {
  if (number == SIGCONT) {
    continued = 1;
  } else {
    endSignalled = 1;
  }
  char byte = 0;
  ssize_t ignored = write(wakePipe[1], &byte, 1);
  (void)ignored;
}

int CatchSignals() {
  if (pipe(wakePipe) != 0) return 0;
  for (int end : wakePipe) {
    fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  static const int kCaught[] = {SIGTERM, SIGINT, SIGHUP, SIGCONT};
  for (int number : kCaught) {
    if (sigaction(number, &action, nullptr) != 0) return 0;
  }
  // xsecurelock sends it to ask its saver to reset. By default it would kill the process,
  // which the locker reports as a crash; the scene has nothing to reset.
  signal(SIGUSR1, SIG_IGN);
  return 1;
}

int EndSignalled() { return endSignalled; }

int TakeContinued() {
  if (!continued) return 0;
  continued = 0;
  char drain[64];
  while (read(wakePipe[0], drain, sizeof drain) > 0) {
  }
  return 1;
}

int SignalFd() { return wakePipe[0]; }
