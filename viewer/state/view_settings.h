// The display settings that vue files name by their keywords.
//
// Commands, the vue reader and writer and the renderers read and write these same values.
// Each field carries the keyword it stands for; a setting that another record already
// holds (the faces display, the lighting, the view of a window, the colour tables) lives
// there and not here. The values given here are the start values; resetViewState
// (viewer/shell/startup.h) and the model set-up put a part of them back.
#pragma once

#include <string>
#include <vector>

// One data query program: its name and the path it is run from.
struct QueryProgram {
    std::string name;
    std::string path;
    int selected = 0;
};

struct DisplaySettings {
    // ---- reset by resetViewState ----------------------------------------------------------
    int chairmode = 0, chairshells = 0, dataeditfullline = 0, tubecap = 0, datapointclip = 0;
    int datapointcap = 0, annfollowz = 0, vfaults = 0, vfltcurtain = 0, plydata = 0;
    int plycurtain = 0, revzonecolors = 0, revzcolors = 0, outputimgsize = 0, logo = 0;
    int volumetrics = 0, chairaxmarkers = 0, lattice = 0, local = 0, xcaptiondpy = 0;
    int ycaptiondpy = 0, zcaptiondpy = 0, eqaxes = 0, flowvectors = 0;
    int chairfreeze = 1, perspective = 1, lineclipdashed = 1, slicemarkers = 1, volumeunits = 1;
    int axes = 1, axesrot = 1, axeslabels = 1, eqplanes = 1;
    int outputformat = 57;  // the file type of ".jpg"
    int lineantialias = 1;

    // ---- the mouse mode ---------------------------------------------------------------------
    // Set once "modelmanip" was read or the mode chosen: from then on it is written.
    int modelmanipKept = 0;

    // ---- key labels, overlays and annotation ---------------------------------------------
    // The places of the overlay boxes ("ascdatwinpos", "curswinpos", "qlilogoxpos" and the
    // like) are the boxes' own (viewer/scene/overlay_boxes.h).
    int keypropstrs = 0;                // the property key shows its labels
    int bwdon = 0;                      // the binary well display is drawn
    int annotation = 0;                 // annotation shown
    int annpos = 0;                     // 0 top, 1 bottom, 2 top and bottom
    int screenann = 0;                  // screen annotation shown
    std::vector<QueryProgram> queryproglist;

    // ---- titles and logo ------------------------------------------------------------------
    int maintitleposDefault = 1;        // "maintitlepos default"
    int maintitlepos[2] = {0, 0};
    int subtitleposDefault = 1;
    int subtitlepos[2] = {0, 0};

    // ---- output image ----------------------------------------------------------------------
    int outputimgxsize = 0, outputimgysize = 0;

    // ---- volumes ----------------------------------------------------------------------------
    char decimalpt = '.';               // the decimal character of shown volumes
    char kilomark = ',';                // their thousands mark

    // ---- animation --------------------------------------------------------------------------
    // The animations' own settings (autosequence, growanimate, frametime, grd3anim...,
    // animout...) live in viewer/shell/animation.h.
    // The time box: on unless turned off (timeBoxOnShow, viewer/scene/overlay_boxes.h).
    int timeinfowin = 1;

    // ---- axes -------------------------------------------------------------------------------
    std::string axescaption[3];         // "xaxescaption", "yaxescaption", "zaxescaption"
    int axesoriginrgb[3] = {255, 255, 0};

    // ---- images -----------------------------------------------------------------------------
    std::string imregfile;              // "" for none
    std::string imregzplanefile;
    double imagezpos = 0.0;             // relative to the model's Z centre

    // ---- wells ------------------------------------------------------------------------------
    int wellExtendMode = 3;             // the active edit file's: 1 to the 3D cursor, 2 along a vector, 3 off
    double vecextenddist = 1e20;        // null while its field shows none
    std::string wellextendid;           // "" for none
    double interpdist = 10.0;
    int dlhighlight = 0;
    double dlmincutoff = 1e20;          // null while its field shows none

    // ---- 3D cursor options -------------------------------------------------------------------
    int cursorcue3d = 0, curs3dsubdivide = 0, snaptosurf = 0;
    int curs3dmark1 = 0, curs3dmark2 = 0;
    double curs3dmark1pos[3] = {0.0, 0.0, 0.0};  // relative to the model centre
    double curs3dmark2pos[3] = {0.0, 0.0, 0.0};
    double curs3dxytickint = 1.0, curs3dztickint = 1.0;
    int curs3dautoints = 1, curs3dshade = 0, curs3dpixwid = 1, curs3daxes = 1, curs3daxtickwhite = 0;
    double curs3daxtickscale = 0.0;
    int curs3dxaxesrgb[3] = {255, 0, 0};
    int curs3dyaxesrgb[3] = {0, 255, 0};
    int curs3dzaxesrgb[3] = {0, 0, 255};
    int curs3dgaprgb[3] = {255, 255, 255};

    // ---- earthquakes and flow vectors ---------------------------------------------------------
    float eqtaxisrgb[3] = {1.0f, 0.0f, 0.0f};  // fractions of 255
    float eqpaxisrgb[3] = {0.0f, 0.0f, 1.0f};
    float eqplanergb[3] = {1.0f, 1.0f, 1.0f};
    std::string flowvectorfile;         // "" for none
    // The stereo factors and steps are the stereo record's (viewer/shell/stereo.h).
};
extern DisplaySettings gDisplaySettings;
