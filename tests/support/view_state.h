// Fresh viewer state for tests of the view parameters and the projection that run without a
// display. Header only: shared by the view parameter and projection tests.
#pragma once

#include "data/space.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/windows.h"

namespace testsupport {

// Sets the model transform to a 10 x 10 box from zmin to zmax with the vertical units code
// zUnits and horizontal units code 8.
inline void useZUnits(int zUnits, double zmin, double zmax) {
    Space space;
    SpaceReset(&space);
    SpaceSetBox(&space, 0, 10, 0, 10, zmin, zmax, false);
    space.zUnits = zUnits;
    space.xyUnits = 8;
    gModelTransform.setup(&space);
}

// The window layout as at start-up and a fresh set of window records, no clones.
inline void resetWindowRecords() {
    gWindowLayout = WindowLayout();
    gWindowRecords.clear();
    gCloneWindowCount = 0;
    allocWindowRecords();
}

}  // namespace testsupport
