// Isosurfaces and their set.
#include "grid/iso_surface.h"

void IsoSurfaceSet::clearSurfaces() {
    surfaces.reset();
    surfaceCount = 0;
    built_ = false;
}
