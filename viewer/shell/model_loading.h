// Loading of the primary model of a file-cycle entry and its secondary files, and the model
// set-up after loading.
//
// Only the least of it exists so far: no model kind can be loaded; a load posts a message
// saying so and fails, which sends the viewer back to the file choice.
#pragma once

class FileCycle;

// Loads the entry's primary model and its secondary files. *error is set non-zero on
// failure (the messages are posted). Returns 1 when loaded.
int loadCycleEntry(FileCycle* entry, const char* vuePath, int flag1, int flag2, int* error);
// Extents, slider ranges and increments from the loaded models.
void setupModelRanges(int first, int flag);
