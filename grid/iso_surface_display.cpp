// Building, drawing, measuring and picking isosurfaces. Extraction is not part of the
// library yet: a set holds no isosurfaces and no caps, so it cannot be built or drawn,
// encloses nothing and is never hit.
#include <cmath>

#include "grid/iso_surface.h"
#include "grid/messages.h"

int IsoSurfaceSet::build(Ren3grd& /*renderer*/, const Lut& /*lut*/, const CutBox& /*cutBox*/) {
    messageStream() << "Isosurfaces cannot be built: their extraction is not available" << errorMessage;
    return 3;
}

int IsoSurfaceSet::draw(Ren3grd& /*renderer*/, const Lut& /*lut*/, const CutBox& /*cutBox*/, bool /*smooth*/) {
    return 3;
}

double IsoSurfaceSet::enclosedVolume() { return 0.0; }

double IsoSurfaceSet::pick(const float* /*origin*/, const float* /*direction*/) { return HUGE_VAL; }
