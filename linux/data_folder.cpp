/*
 * Finds the data folder from the program's path and one look at the disk. If background.bmp lies
 * beside the program, that folder is the answer; otherwise a share/mirvane path is built relative
 * to it.
 */
#include "data_folder.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

char* FolderWithSlash(const char* folder) {
  size_t length = strlen(folder);
  int slash = length > 0 && folder[length - 1] == '/';
  // Two spare bytes: one for a slash, one for the terminator.
  char* result = static_cast<char*>(malloc(length + 2));
  if (result == nullptr) return nullptr;
  memcpy(result, folder, length);
  if (!slash) result[length++] = '/';
  result[length] = '\0';
  return result;
}

// The folder part of a path, with its slash; "./" when it has none.
static char* FolderOf(const char* path) {
  const char* slash = strrchr(path, '/');
  if (slash == nullptr) return FolderWithSlash(".");
  // The slash is counted in: "/usr/bin/x" gives 9, so "/usr/bin/".
  size_t length = static_cast<size_t>(slash - path) + 1;
  char* folder = static_cast<char*>(malloc(length + 1));
  if (folder == nullptr) return nullptr;
  memcpy(folder, path, length);
  folder[length] = '\0';
  return folder;
}

char* DefaultDataFolder(const char* programPath) {
  char* own = FolderOf(programPath);
  if (own == nullptr) return nullptr;
  size_t length = strlen(own);
  // Sized for a string longer than either path written below, so the buffer serves both.
  char* probe = static_cast<char*>(malloc(length + sizeof "../../share/mirvane/background.bmp"));
  if (probe == nullptr) {
    free(own);
    return nullptr;
  }
  snprintf(probe, length + sizeof "../../share/mirvane/background.bmp", "%sbackground.bmp", own);
  if (access(probe, F_OK) == 0) {
    free(probe);
    return own;
  }
  // PREFIX/bin/PROGRAM and PREFIX/libexec/xscreensaver/PROGRAM both read PREFIX/share/mirvane.
  int inBin = length >= 5 && strcmp(own + length - 5, "/bin/") == 0;
  // "/usr/bin/" becomes "/usr/bin/../share/mirvane/"; other folders climb two levels. The leading
  // slash in the "/bin/" test keeps "/sbin/" from matching.
  snprintf(probe, length + sizeof "../../share/mirvane/", "%s%sshare/mirvane/", own, inBin ? "../" : "../../");
  free(own);
  // Named without the "../" where the folder is there, so messages show a plain path.
  char* resolved = realpath(probe, nullptr);
  // realpath fails when the folder does not exist; the unresolved path, already ending in a slash,
  // is returned instead.
  if (resolved == nullptr) return probe;
  free(probe);
  // realpath drops the trailing slash, so it is put back.
  char* folder = FolderWithSlash(resolved);
  free(resolved);
  return folder;
}
