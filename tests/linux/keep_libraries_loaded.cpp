// Preloaded into the sanitizer build's mirvane by its tests. Mesa unloads its GL driver when
// the X display closes, before LeakSanitizer looks; a leak inside the driver then has no
// library to its name, so no suppression can tell it from one of ours. Keeping every library
// loaded until the process ends keeps the names.
extern "C" int dlclose(void*) { return 0; }
