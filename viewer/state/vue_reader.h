// Vue files: the display settings named by their vue keywords, and the reader that applies
// a vue file to them.
//
// Only the least of it exists so far: the settings that the view-state reset puts back, and
// a reader that reads nothing.
#pragma once

// Display settings, each named by its vue keyword.
struct DisplaySettings {
    int chairmode = 0, chairshells = 0, dataeditfullline = 0, tubecap = 0, datapointclip = 0;
    int datapointcap = 0, annfollowz = 0, vfaults = 0, vfltcurtain = 0, plydata = 0;
    int plycurtain = 0, revzonecolors = 0, revzcolors = 0, outputimgsize = 0, logo = 0;
    int volumetrics = 0, chairaxmarkers = 0, lattice = 0, local = 0, xcaptiondpy = 0;
    int ycaptiondpy = 0, zcaptiondpy = 0, eqaxes = 0, flowvectors = 0;
    int chairfreeze = 1, perspective = 1, lineclipdashed = 1, slicemarkers = 1, volumeunits = 1;
    int axes = 1, axesrot = 1, axeslabels = 1, eqplanes = 1;
    int outputformat = 57;  // the file type of ".jpg"
    int lineantialias = 1;
    int bckgrndrgb[3] = {0, 0, 0};
};
extern DisplaySettings gDisplaySettings;

// Applies vue keywords to the display settings: type 0 with readDefaults 1 the defaults.vue
// files, the given file and the -v list; type 2 the given file only; type 3 the -v list at
// start-up. *status receives 0 when nothing was applied. Returns 1 when a file was read.
int readVueFile(const char* path, int type, int readDefaults, int* status);
