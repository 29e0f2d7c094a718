// The least loader: every load fails honestly.
#include "viewer/shell/model_loading.h"

#include <string>

#include "viewer/shell/file_cycle.h"
#include "viewer/shell/messages.h"

int loadCycleEntry(FileCycle* entry, const char*, int, int, int* error) {
    std::string text = "Error: cannot load~";
    text += entry != nullptr ? entry->modelFile() : std::string("(no file)");
    text += "~(model loading is not built yet)";
    postMessage(1, text.c_str(), 1);
    if (error != nullptr) *error = 1;
    return 0;
}

void setupModelRanges(int, int) {}
