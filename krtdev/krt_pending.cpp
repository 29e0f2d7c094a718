// The kernel's drawing is not built yet. Until it is, these routines do the least that is
// true of them: the protocol around them runs in full (logging, checks, report), but nothing
// reaches a device, nothing is measured or placed, and results are left as they came in. Each
// moves out of this file, into the file of its own drawing code, when that code is built.
#include "krtdev/krt_internal.h"

// ---------------------------------------------------------------------------- pen primitive and plot file
void qliplt(float /*x*/, float /*y*/, int /*op*/) {}
void qlpbnd() {}
void qlpsta(int /*code*/) {}
void krtSetPlotFile(std::FILE* stream) { gKrtRunState.plotFile = stream; }

// ---------------------------------------------------------------------------- map frame and lines
void nulmapWork() {}
void maplneWork(float* /*x*/, float* /*y*/, int /*count*/, int /*lineType*/) {}
void clcpwnWork(float /*x*/, float /*y*/, float& /*pageX*/, float& /*pageY*/) {}
void qlcppg(float /*pageX*/, float /*pageY*/, float& /*x*/, float& /*y*/) {}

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
