// The least vue reader: no keyword is applied yet.
#include "viewer/state/vue_reader.h"

DisplaySettings gDisplaySettings;

int readVueFile(const char*, int, int, int* status) {
    if (status != nullptr) *status = 0;
    return 0;
}
