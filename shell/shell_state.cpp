/*
 * Holds the shell's shared state; programDirectory must be set before DataFilePath is called.
 */
#include "shell_state.h"

ShellState shell;

char* DataFilePath(const char* fileName) { return JoinFolderFile(shell.programDirectory, fileName); }
