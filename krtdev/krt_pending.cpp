// The kernel's text, perspective view, surface lines, overlap protection and pattern fills are
// not built yet. Until they are, these routines do the least that is true of them: the
// protocol around them runs in full (logging, checks, report), but they draw nothing, measure
// and place nothing, and leave results as they came in. Each moves out of this file, into the
// file of its own drawing code, when that code is built.
#include "krtdev/krt_internal.h"

// ---------------------------------------------------------------------------- lines on surfaces
// Draped and perspective lines and arrowheads draw nothing yet.
void qlpahv(int /*type*/, int /*atEnd*/, float /*size*/, const float* /*x*/, const float* /*y*/,
            const float* /*z*/, int /*n*/) {}
void qlvlnf(const float* /*x*/, const float* /*y*/, const float* /*z*/, int /*n*/, int /*type*/) {}
void qlslne(const float* /*x*/, const float* /*y*/, int /*n*/, int /*type*/,
            const KrtSurfaceArgs& /*surface*/) {}
void qlslnf(const float* /*x*/, const float* /*y*/, int /*n*/, int /*type*/,
            const KrtSurfaceArgs& /*surface*/) {}

// ---------------------------------------------------------------------------- text
void srftxcWork(float* /*x*/, float* /*y*/, int /*count*/, int /*lineNumber*/, int /*textStyle*/,
                const char* /*text*/, int /*charCount*/, float* /*elevations*/, int /*columns*/,
                int /*rows*/, int* /*work*/, int /*workSize*/) {}
void qltxsz(const char* /*text*/, int /*count*/, float /*height*/, float& width) { width = 0; }

// ---------------------------------------------------------------------------- perspective view
void mshvueWork(float* /*elevations*/, int /*columns*/, int /*rows*/, int* /*work*/,
                int /*workSize*/) {}
void vuecacWork(int /*side*/, float /*offset*/, int /*justification*/, int /*textStyle*/,
                const char* /*text*/, int /*charCount*/) {}

// ---------------------------------------------------------------------------- overlap and fills
void qloint() {}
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
