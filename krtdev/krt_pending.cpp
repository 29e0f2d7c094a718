// The kernel's lines on faulted surfaces are not built yet. Until they are, this routine does
// the least that is true of it: it draws nothing. It moves out of this file, into the file of
// its own drawing code, when that code is built.
#include "krtdev/krt_internal.h"

// ---------------------------------------------------------------------------- lines on surfaces
// Lines draped on a faulted surface draw nothing yet.
void qlslnf(const float* /*x*/, const float* /*y*/, int /*n*/, int /*type*/,
            const KrtSurfaceArgs& /*surface*/) {}
