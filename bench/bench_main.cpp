#include <benchmark/benchmark.h>
#include <string.h>

#include <thread>

// The saver's process always has threads besides its own (the GL driver's), and once a
// second thread has existed glibc locks every stream call, getc's included. One short thread
// puts this process in that state from the start, so no timing depends on which benchmark
// ran first. --single_threaded_stdio leaves it out, for runs that start no GL context.
int main(int argc, char** argv) {
  bool singleThreaded = false;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (strcmp(argv[i], "--single_threaded_stdio") == 0) {
      singleThreaded = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (!singleThreaded) std::thread([] {}).join();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
