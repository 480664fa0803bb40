/*
 * Turns one name and value pair into fields of PageOptions. Numbers go through WholeNumber, and a
 * field is written only once its value has passed, so a refusal changes nothing.
 */
#include "page_options.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

// Digits with an optional sign and nothing else, within [low, high].
static int WholeNumber(const char* text, long low, long high, long* number) {
  const char* digits = text + (*text == '+' || *text == '-');
  // strtol alone would skip the blank in " 5" and stop quietly at the one in "5 ".
  if (*digits == '\0' || strspn(digits, "0123456789") != strlen(digits)) return 0;
  errno = 0;
  long n = strtol(text, nullptr, 10);
  // Where long has 32 bits, strtol turns 2147483648 into 2147483647, which is within range; only
  // ERANGE tells them apart.
  if (errno == ERANGE || n < low || n > high) return 0;
  *number = n;
  return 1;
}

int TakePageOption(const char* name, const char* value, PageOptions* options) {
  long n = 0;
  if (!strcmp(name, "walkers") || !strcmp(name, "strips")) {
    if (!WholeNumber(value, INT_MIN, INT_MAX, &n)) return 0;
    int walkers = !strcmp(name, "walkers");
    *(walkers ? &options->walkers : &options->strips) = static_cast<int>(n);
    *(walkers ? &options->walkersGiven : &options->stripsGiven) = 1;
    return 1;
  }
  if (!strcmp(name, "delay")) {
    if (!WholeNumber(value, 0, INT_MAX, &n)) return 0;
    options->delayUs = n;
    return 1;
  }
  if (!strcmp(name, "fps")) {
    if (strcmp(value, "") && strcmp(value, "0") && strcmp(value, "1")) return 0;
    options->showFps = strcmp(value, "0") != 0;
    return 1;
  }
  return 0;
}
