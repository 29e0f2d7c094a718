// The kernel's set-up for drawing into the scene.
#include "viewer/scene/annotation_plotting.h"

#include "annotation/annotation_device.h"
#include "krtdev/krtdev.h"
#include "viewer/scene/axis_labels.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/view_params.h"

void initAnnotationPlotting() {
    beginPlotToStdout();
    krtSetrpl(1, 0);
    krtSetPlotFile(nullptr);
    krtSetnul(1, 1e20f, 1e16f);
    for (int axis = 0; axis < 3; ++axis) gAxisOrigin[axis] = gModelBounds.center[axis];
}

void restoreAnnotationDevice() {
    setLineWidth(1);
    endplt();
    krtSetDeviceCallback(annotationDeviceCallback);
}
