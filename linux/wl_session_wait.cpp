// What the run loop waits on, as the one descriptor DisplayFd gives it: the compositor's
// connection, the session bus where GNOME's idle monitor speaks, and the moment the focus
// rule's half second runs out, which no event marks. A saver whose output shows nothing
// may get no event for as long as it stays hidden, and it must still see that the front
// was lost.
#include <poll.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "wl_host.h"
#include "wl_idle.h"

static int epollFd = -1;
static int timerFd = -1;
static int busFd = -1;

static int Watch(int fd, uint32_t events, int operation) {
  epoll_event event = {};
  event.events = events;
  event.data.fd = fd;
  return epoll_ctl(epollFd, operation, fd, &event) == 0;
}

int OpenSessionWait() {
  epollFd = epoll_create1(EPOLL_CLOEXEC);
  timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (epollFd < 0 || timerFd < 0 || !Watch(wl_display_get_fd(wl.display), EPOLLIN, EPOLL_CTL_ADD) ||
      !Watch(timerFd, EPOLLIN, EPOLL_CTL_ADD)) {
    CloseSessionWait();
    return 0;
  }
  return 1;
}

int SessionWaitFd() { return epollFd; }

void FollowSessionWait() {
  uint64_t expirations = 0;
  ssize_t drained = read(timerFd, &expirations, sizeof expirations);
  (void)drained;
  int64_t dueUs = wl.fullscreen && !wl.quit ? FocusLossDue(wl.focus) : 0;
  itimerspec timer = {};
  timer.it_value.tv_sec = static_cast<time_t>(dueUs / 1000000);
  timer.it_value.tv_nsec = static_cast<long>(dueUs % 1000000) * 1000;
  // A due time already past fires at once; none disarms it.
  timerfd_settime(timerFd, TFD_TIMER_ABSTIME, &timer, nullptr);
  short events = 0;
  int fd = IdleFd(&events);
  if (fd != busFd && busFd >= 0) epoll_ctl(epollFd, EPOLL_CTL_DEL, busFd, nullptr);
  if (fd >= 0) {
    uint32_t wanted = 0;
    if (events & POLLIN) wanted |= EPOLLIN;
    if (events & POLLOUT) wanted |= EPOLLOUT;
    if (!Watch(fd, wanted, fd == busFd ? EPOLL_CTL_MOD : EPOLL_CTL_ADD)) fd = -1;
  }
  busFd = fd;
}

void CloseSessionWait() {
  if (timerFd >= 0) close(timerFd);
  if (epollFd >= 0) close(epollFd);
  timerFd = -1;
  epollFd = -1;
  busFd = -1;
}
