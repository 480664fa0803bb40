#pragma once

// The folder the pictures and Mirvane.ini are read from when -data-dir is not given, found
// from the program's own path: beside it in a build tree, else the installed share/mirvane
// of its prefix (PREFIX/libexec/xscreensaver/mirvane and PREFIX/bin/mirvane-wayland read
// PREFIX/share/mirvane). The result ends with a slash; the caller frees it. Null when memory
// runs out.
char* DefaultDataFolder(const char* programPath);

// `folder` with a slash at its end, as a new string the caller frees.
char* FolderWithSlash(const char* folder);
