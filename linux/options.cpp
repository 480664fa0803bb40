/*
 * Turns a command line into an Options in one pass from left to right, and prints the matching
 * usage text. ReadOptions strips the dashes, refuses what the program does not have, fetches a
 * value where one is needed and hands numbers and window ids to the small readers above it. Those
 * readers return 1 and store the result, or return 0 and leave the target alone. The first failure
 * ends the pass with a reason in the caller's buffer. The daemon's window is looked at after the
 * pass, once the final mode is known.
 */
#include "options.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

// The text is printed in pieces so that -idle, -root and -window-id appear under the same
// conditions on which ReadOptions accepts them; a new option has to be added in both places.
void PrintUsage(FILE* out, const ProgramOptions& program) {
  fprintf(out,
          "usage: %s [option...]\n"
          "  -window           draw in a window of its own, about 1280x720 (the default);\n"
          "                    q, Esc or closing the window ends it\n"
          "  -fullscreen       %s\n",
          program.name, program.fullscreenHelp);
  if (program.idleHelp != nullptr) fprintf(out, "  -idle SECONDS     %s\n", program.idleHelp);
  if (program.givenWindows) {
    fputs("  -root             draw into the window in XSCREENSAVER_WINDOW, else the root window\n"
          "  -window-id ID     draw into the window ID (hex 0x... or decimal)\n",
          out);
  }
  fprintf(out,
          "  -delay USECS      target frame period in microseconds (default 20000; 0: as fast\n"
          "                    as the machine draws)\n"
          "  -walkers N        number of walkers (overrides Mirvane.ini)\n"
          "  -strips N         number of ripple strips (overrides Mirvane.ini)\n"
          "  -fps              show the frame rate and the share of time spent drawing\n"
          "  -data-dir DIR     folder with the six pictures and Mirvane.ini\n"
          "  -display NAME     %s\n"
          "  -help             show this and exit\n"
          "Options may be written with one dash or two.\n",
          program.displayHelp);
}

// A whole decimal integer with an optional sign; out of range saturates, as the settings
// file's numbers do.
static int ReadInt(const char* text, int* value) {
  if (*text == '\0') return 0;
  char* end = nullptr;
  errno = 0;
  long long n = strtoll(text, &end, 10);
  // strtoll skips leading blanks and stops at the first character it cannot use, so "12x", "-" and
  // " 5" are refused here.
  if (*end != '\0' || end == text || text[0] == ' ' || text[0] == '\t') return 0;
  // Clamping comes before the narrowing cast: "3000000000" gives 2147483647 instead of a wrapped
  // value.
  if (n > INT_MAX || (errno == ERANGE && n > 0)) n = INT_MAX;
  if (n < INT_MIN || (errno == ERANGE && n < 0)) n = INT_MIN;
  *value = static_cast<int>(n);
  return 1;
}

// A window id as daemons and pickers write it: hex with 0x, or decimal; never 0.
static int ReadWindowId(const char* text, unsigned long* id) {
  int hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = hex ? text + 2 : text;
  // Checking the digits first keeps out signs and blanks, which strtoull would accept: "-1" would
  // wrap to a huge number. A bare "0x" leaves no digits and fails too.
  if (*digits == '\0' || strspn(digits, hex ? "0123456789abcdefABCDEF" : "0123456789") != strlen(digits)) {
    return 0;
  }
  errno = 0;
  // The base is explicit, so a leading zero does not mean octal: "010" is 10.
  unsigned long long n = strtoull(digits, nullptr, hex ? 16 : 10);
  if (errno == ERANGE || n == 0 || n > 0xFFFFFFFFull) return 0;
  *id = static_cast<unsigned long>(n);
  return 1;
}

// `what` is a format with one %s, filled by `name`. The constant 0 lets callers report and return
// in one statement.
static int Fail(char* error, size_t errorSize, const char* what, const char* name) {
  snprintf(error, errorSize, what, name);
  return 0;
}

int ReadOptions(int argc, char** argv, const ProgramOptions& program, const char* screensaverWindow,
                Options* options, char* error, size_t errorSize) {
  *options = Options();
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // The comparison adds 1 for a second dash, so "-fps" and "--fps" both give "fps"; "-" and "--"
    // leave an empty name, refused next.
    const char* name = arg[0] == '-' ? arg + 1 + (arg[1] == '-') : arg;
    if (arg[0] != '-' || *name == '\0') return Fail(error, errorSize, "unknown option '%s'", arg);
    // Refused before a value is looked for, so a lone -window-id is reported as unknown, not as
    // lacking its value.
    if (!program.givenWindows && (!strcmp(name, "root") || !strcmp(name, "window-id"))) {
      return Fail(error, errorSize, "unknown option '%s'", arg);
    }
    if (program.idleHelp == nullptr && !strcmp(name, "idle")) return Fail(error, errorSize, "unknown option '%s'", arg);
    int takesValue = !strcmp(name, "window-id") || !strcmp(name, "idle") || !strcmp(name, "delay") ||
                     !strcmp(name, "walkers") || !strcmp(name, "strips") || !strcmp(name, "data-dir") ||
                     !strcmp(name, "display");
    const char* value = nullptr;
    if (takesValue) {
      if (i + 1 >= argc) return Fail(error, errorSize, "option '%s' needs a value", arg);
      // The next argument is taken whatever it looks like: "-delay -5" reads -5 as the value,
      // which the delay check then refuses.
      value = argv[++i];
    }
    int delay = 0;
    if (!strcmp(name, "window")) {
      // Each mode option overwrites the one before, so the last on the line wins.
      options->mode = RunModeWindow;
    } else if (!strcmp(name, "fullscreen")) {
      options->mode = RunModeFullscreen;
    } else if (!strcmp(name, "root")) {
      // An earlier -window-id names no window here: without the daemon's, the real root.
      options->mode = RunModeRoot;
      options->windowId = 0;
    } else if (!strcmp(name, "window-id")) {
      options->mode = RunModeWindowId;
      if (!ReadWindowId(value, &options->windowId)) {
        return Fail(error, errorSize, "'%s' is not a window id (hex 0x... or decimal)", value);
      }
    } else if (!strcmp(name, "idle")) {
      options->mode = RunModeIdle;
      int seconds = 0;
      // The digit test refuses signs, and ReadInt the empty string. A number too large for an int
      // saturates and so still fails the upper bound.
      if (strspn(value, "0123456789") != strlen(value) || !ReadInt(value, &seconds) || seconds < 1 ||
          seconds > kMaxIdleSeconds) {
        snprintf(error, errorSize, "-idle '%s': the idle time is a whole number of seconds from 1 to %d", value,
                 kMaxIdleSeconds);
        return 0;
      }
      options->idleSeconds = seconds;
    } else if (!strcmp(name, "delay")) {
      if (!ReadInt(value, &delay) || delay < 0) {
        return Fail(error, errorSize, "'%s' is not a frame period in microseconds", value);
      }
      options->delayUs = delay;
    } else if (!strcmp(name, "walkers")) {
      if (!ReadInt(value, &options->walkers)) return Fail(error, errorSize, "'%s' is not a number of walkers", value);
      // The flag tells a given 0 from the default 0; the count itself is not range-checked here.
      options->walkersGiven = 1;
    } else if (!strcmp(name, "strips")) {
      if (!ReadInt(value, &options->strips)) return Fail(error, errorSize, "'%s' is not a number of strips", value);
      options->stripsGiven = 1;
    } else if (!strcmp(name, "fps")) {
      options->showFps = 1;
    } else if (!strcmp(name, "data-dir")) {
      // Only the pointer is kept, so argv must outlive the options.
      options->dataDirectory = value;
    } else if (!strcmp(name, "display")) {
      options->displayName = value;
    } else if (!strcmp(name, "help")) {
      // Parsing goes on, so a bad option after -help still fails.
      options->help = 1;
    } else {
      return Fail(error, errorSize, "unknown option '%s'", arg);
    }
  }
  // Root mode's window comes from the daemon, when one started us.
  if (options->mode == RunModeRoot && screensaverWindow != nullptr && *screensaverWindow != '\0' &&
      !ReadWindowId(screensaverWindow, &options->windowId)) {
    return Fail(error, errorSize, "XSCREENSAVER_WINDOW '%s' is not a window id", screensaverWindow);
  }
  return 1;
}
