// Model set-up after loading: the ranges, slice positions and default views derived from
// the loaded primary model, and the display settings that depend on the model put back to
// their start values. Also keeps the extents and Z exaggeration a load computed, so that
// later resets return to them.
#pragma once

// After a load (reset 1, full 0 at start-up) and from the reset commands (full also frees
// the overlays). Steps that belong to the first call of a run run once.
void setupModelRanges(int reset, int full);

// Keeps the extents and Z exaggeration of a load.
void saveInitialExtents(float zExaggeration, double minX, double maxX, double minY, double maxY, double minZ,
                        double maxZ);
// Gives back the kept extents.
void restoreInitialExtents(double* minX, double* maxX, double* minY, double* maxY, double* minZ, double* maxZ);
// The kept Z exaggeration.
float initialZExaggeration();

// Grid increment per axis of the primary model (range / (node count - 1); 0 for an axis of
// fewer than two nodes), as the last setupModelRanges computed it.
double gridIncrement(int axis);

// The model-dependent settings that have no other home yet (vue keywords).
struct ModelDependentSettings {
    float volumefactor = 1.0f;
    int latticepixwid = 2;
    int cursor3d = 0;
    int outputquality = 75;
    int axespixwid = 1, axeslabpixwid = 1, axescappixwid = 1;
    int axescapsize = 3, axeslabsize = 2;
    int alnpropinout = 1;
    int flowvecskip[3] = {1, 1, 1};
    float flowvecscale = 1.0f;
    int vfltfilergb[3] = {255, 0, 0};
    int plyfilergb[3] = {255, 0, 0};
    int flowvecrgb[3] = {0, 255, 0};
    int autoRemoveInfoBoxes = 1;
    char decimalCharacter = '.';
    char groupingCharacter = ',';
};
extern ModelDependentSettings gModelSettings;
