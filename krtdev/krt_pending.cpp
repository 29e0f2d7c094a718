// The kernel's lines on faulted surfaces, the placing of text on the perspective surface,
// overlap protection and pattern fills are not built yet. Until they are, these routines do
// the least that is true of them: the protocol around them runs in full (logging, checks,
// report), but they draw nothing, measure and place nothing, and leave results as they came
// in. Each moves out of this file, into the
// file of its own drawing code, when that code is built.
#include "krtdev/krt_internal.h"

// ---------------------------------------------------------------------------- lines on surfaces
// Lines draped on a faulted surface draw nothing yet.
void qlslnf(const float* /*x*/, const float* /*y*/, int /*n*/, int /*type*/,
            const KrtSurfaceArgs& /*surface*/) {}

// ---------------------------------------------------------------------------- points in the view
// Points in the perspective view are not located yet: none is visible.
void locateInView(float /*x*/, float /*y*/, float /*z*/, float& pageX, float& pageY,
                  int& visibility) {
    pageX = pageY = 0;
    visibility = 0;
}

// ---------------------------------------------------------------------------- overlap and fills
// Without an occupancy bitmap every box is free and nothing is registered.
void qloint() {}
void qloset(float /*x*/, float /*y*/, float /*h*/, float /*w*/, float /*s*/, float /*c*/) {}
void qlochk(float /*x*/, float /*y*/, float /*h*/, float /*w*/, float /*s*/, float /*c*/,
            int& result) {
    result = 0;
}
void qlsllc(float* /*xs*/, float* /*ys*/, int /*n*/, float /*width*/, float /*height*/,
            float& /*x*/, float& /*y*/, int& status) {
    status = 1;
}
void clcovp(float /*x*/, float /*y*/, int /*lineNumber*/, int /*textStyle*/, const char* /*text*/,
            int /*charCount*/, float* /*elevations*/, int /*columns*/, int /*rows*/,
            int* /*work*/, int /*workSize*/, int& result) {
    result = 0;
}
void srfpacWork(float* /*x*/, float* /*y*/, int /*count*/, int /*pattern*/, const char* /*text*/,
                int /*charCount*/, int /*textStyle*/, float* /*elevations*/, int /*columns*/,
                int /*rows*/, int* /*work*/, int /*workSize*/) {}
