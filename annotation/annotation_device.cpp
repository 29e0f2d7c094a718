// The annotation device of the plotting kernel.
#include "annotation/annotation_device.h"

int lineWidthToPixels(float width) {
    if (width <= 0.01f) return 1;
    if (width <= 0.02f) return 2;
    if (width <= 0.03f) return 3;
    if (width > 0.03f) return 4;
    return 1;
}

void annotationDeviceCallback(int&, int&, int&, int&, float*, float*) {}
