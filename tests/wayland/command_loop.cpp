#include "command_loop.h"

#include <poll.h>
#include <stdio.h>

// Waits for a command, following the compositor meanwhile; 0 when it has gone.
static int WaitForLine(wl_display* display) {
  for (;;) {
    if (wl_display_flush(display) < 0) return 0;
    pollfd fds[2] = {{0, POLLIN, 0}, {wl_display_get_fd(display), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0 && wl_display_dispatch(display) < 0) return 0;
    if (fds[0].revents != 0) return 1;
  }
}

int RunCommands(const char* name, wl_display* display, int (*send)(const char* line)) {
  printf("ready\n");
  fflush(stdout);
  // Read a byte at a time, so no command waits in a buffer while poll sees none.
  setvbuf(stdin, nullptr, _IONBF, 0);
  char line[256];
  for (;;) {
    if (!WaitForLine(display)) break;
    if (fgets(line, sizeof line, stdin) == nullptr) return 1;
    if (!send(line)) {
      printf("error unknown command %s", line);
    } else if (wl_display_roundtrip(display) < 0) {
      break;
    } else {
      printf("done\n");
    }
    fflush(stdout);
  }
  fprintf(stderr, "%s: lost the compositor\n", name);
  return 0;
}
