#pragma once

// Reads "Mirvane.ini" from the program directory into `settings`; beeps and keeps the
// defaults when the file cannot be opened.
void ReadSettings();

// Joins the program directory and a bare file name into a new heap string, or null when
// memory runs out. The caller frees it.
char* DataFilePath(const char* fileName);
