#include "shell_state.h"

// Defined apart from the entry so that every program built on the shared scene has them.
ShellState shell;
