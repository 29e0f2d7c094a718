// Axis ticks, labels and captions, and the axes reset.
#include "viewer/scene/axis_labels.h"

#include "data/strings.h"
#include "viewer/scene/axes_drawing.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"

double gAxisOrigin[3] = {0.0, 0.0, 0.0};

namespace {

constexpr int kAxesMenu = 14;

}  // namespace

// ---- reset ------------------------------------------------------------------------------------

void resetAxes() {
    for (int axis = 0; axis < 3; ++axis) {
        gTickSettings.interval[axis] = getNiceInterval(gModelBounds.range[axis], 5);
        gTickSettings.reference[axis] = 0.0;
        gTickIntervalTyped[axis] = 0;
        gDisplaySettings.axescaption[axis].clear();
    }
    DisplaySettings& d = gDisplaySettings;
    ModelDependentSettings& m = gModelSettings;
    d.axes = 1;
    m.axespixwid = 1;
    d.lattice = 0;
    m.latticepixwid = 2;
    d.axeslabels = 1;
    m.axeslabpixwid = 1;
    m.axeslabsize = 2;
    m.axescappixwid = 1;
    m.axescapsize = 3;
    gRotationAxesLineWidth = 2;
    if (gSceneHooks.initMenu != nullptr) gSceneHooks.initMenu(kAxesMenu, 0);
}

// ---- the pen ----------------------------------------------------------------------------------

void drawln(float x, float y, float z, int op) {
    const double px = static_cast<float>(x - gAxisOrigin[0]);
    const double py = static_cast<float>(y - gAxisOrigin[1]);
    const double pz = static_cast<float>(z - gAxisOrigin[2]);
    if (op == 2) {
        moveTo3d(px, py, pz);
    } else if (op == 1) {
        lineTo3d(px, py, pz);
    } else {
        fatalError("Invalid draw operation value.");
    }
}
