#include "signals.h"

#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>

#include <atomic>

static std::atomic<int> endSignalled{0};
static std::atomic<int> continued{0};
static const int kCaught[] = {SIGTERM, SIGINT, SIGHUP, SIGCONT};
// The mask the program runs with, less the signals caught, for the waits.
static sigset_t waitMask;

// Runs only where the signals are let in, and leaves errno as it found it, as a handler must.
static void OnSignal(int number) {
  int savedErrno = errno;
  if (number == SIGCONT) {
    continued.store(1);
  } else {
    endSignalled.store(1);
  }
  errno = savedErrno;
}

// A continue is let in at the same place as the ending signals, so one that comes just
// before a wait still ends the wait at once. The process continues wherever it stopped all
// the same: a blocked SIGCONT still continues it.
int CatchSignals() {
  sigset_t caught;
  sigemptyset(&caught);
  for (int number : kCaught) sigaddset(&caught, number);
  if (pthread_sigmask(SIG_BLOCK, &caught, &waitMask) != 0) return 0;
  for (int number : kCaught) sigdelset(&waitMask, number);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int number : kCaught) {
    if (sigaction(number, &action, nullptr) != 0) return 0;
  }
  // xsecurelock sends it to ask its saver to reset. By default it would kill the process,
  // which the locker reports as a crash; the scene has nothing to reset.
  signal(SIGUSR1, SIG_IGN);
  return 1;
}

// A run that draws frame after frame without waiting (-delay 0) never reaches the wait: a
// signal waiting is let in here, where the run looks for one.
static void LetWaitingSignalsIn() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return;
  for (int number : kCaught) {
    if (!sigismember(&pending, number)) continue;
    sigset_t running;
    pthread_sigmask(SIG_SETMASK, &waitMask, &running);
    pthread_sigmask(SIG_SETMASK, &running, nullptr);
    return;
  }
}

int EndSignalled() {
  LetWaitingSignalsIn();
  return endSignalled.load();
}

int TakeContinued() {
  LetWaitingSignalsIn();
  return continued.exchange(0);
}

void WaitForInput(int fd, const timespec* timeout) {
  pollfd wanted = {fd, POLLIN, 0};
  ppoll(&wanted, 1, timeout, &waitMask);
}
