// A libFuzzer target around one of the checks of fuzz_checks.h, chosen when it is built
// (MIRVANE_FUZZ_CHECK); a failed check stops the run so libFuzzer keeps the input.
#include <stdio.h>
#include <stdlib.h>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string failure = MIRVANE_FUZZ_CHECK(data, size);
  if (!failure.empty()) {
    fprintf(stderr, "%s: %s\n", MIRVANE_FUZZ_NAME, failure.c_str());
    abort();
  }
  return 0;
}
