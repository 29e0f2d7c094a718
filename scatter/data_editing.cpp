// The edit operations (see the header: only the least of them so far).
#include "scatter/data_editing.h"

#include "scatter/scatter_hooks.h"

int addDataPoint(ModelData&, const double*) {
    scatterBeep();
    scatterShowPrompt(1, "Adding data points:~not available yet");
    return 0;
}
