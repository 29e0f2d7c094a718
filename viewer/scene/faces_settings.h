// The faces model's display settings: which zones and fault blocks are shown and how, the
// outlines, the Z contours, transparency and drapes per zone, and the Allan fault-plane
// display. The vue files, the ZONE and TRANSPARENCY menus and the loaders write them; the
// faces display (viewer/scene/faces_display.h) turns them into the volume flags and colour
// keys the model library draws by.
//
// Switch tables are indexed by the volume id of the zone or fault block (0-based), with
// room for the count itself, so that loops over "0 to the count inclusive" stay inside.
#pragma once

#include <vector>

#include "color/color_tables.h"

constexpr int kMaxZoneSwitches = 256;    // zones
constexpr int kMaxBlockSwitches = 1024;  // fault blocks

// ---------------------------------------------------------------------------------------
// Zone and fault-block switches
// ---------------------------------------------------------------------------------------

struct ZoneSwitches {
    int zoneCount = 1;
    int blockCount = 0;
    int zoneShown[kMaxZoneSwitches + 1];        // "zoneremoval" (written inverted)
    int zonePropColors[kMaxZoneSwitches + 1];   // "zonepropclrs": 1 zone colour, 0 property colours
    int zoneContours[kMaxZoneSwitches + 1];     // "zonecfc"
    int zoneChair[kMaxZoneSwitches + 1];        // "zonechairmode"
    int blockShown[kMaxBlockSwitches + 1];      // "blocks%d_%d"
    int allanZoneShown[kMaxZoneSwitches + 1];   // "alnzoneremoval" (written inverted)
    int allanZoneColors[kMaxZoneSwitches + 1];  // "alnzoneclrs"

    ZoneSwitches();
};
extern ZoneSwitches gZoneSwitches;

// Every zone and block shown in its zone colour, no Z contours, chair cut in every zone;
// the counts clamped into 0..256 zones (at least 1) and 0..1024 blocks.
void resetZoneSwitches(int zoneCount, int blockCount);
// The counts only (switches kept), clamped as above; the zone key is recounted with them.
void setZoneSwitchCounts(int zoneCount, int blockCount);

// ---------------------------------------------------------------------------------------
// Display settings of the faces model
// ---------------------------------------------------------------------------------------

enum : int { kOutlineFaultBlocks = 0, kOutlineZones = 1, kOutlineProperties = 2, kOutlineKinds = 3 };

struct FacesDisplaySettings {
    // Per zone.
    int zoneImageDrape[kMaxZoneSwitches + 1];       // "imagedrapezone"
    int zoneAnnotationDrape[kMaxZoneSwitches + 1];  // "anndrapezone"
    int zoneTransparent[kMaxZoneSwitches + 1];      // "transzone"
    int zoneTransColor[kMaxZoneSwitches + 1];       // "transcolor"

    int applyZoneColors = 0;   // "applyzonecols": the zone table colours the fault blocks
    int gouraudShading = 1;    // "gouraudshading"
    int imageTransparent = 0;  // "imagetrans"
    int faultColor = 0;        // "faultcolor": the alternative colouring of leaf volumes

    // Outlines of fault blocks, zones and properties.
    int outlines[kOutlineKinds] = {1, 1, 0};  // "fltoutlines", "zoneoutlines", "propoutlines"
    int outlineWidth[kOutlineKinds] = {1, 1, 1};  // "...outlnpixwid", 0 hides the lines
    RgbColor outlineColor[kOutlineKinds] = {{255, 0, 0}, {0, 0, 0}, {0, 255, 0}};  // "...outlnrgb"
    RgbColor nonPropertyColor{205, 120, 85};  // "nonproprgb"

    // Z contours: range relative to the model's Z centre, interval, colours (start 1..64).
    double contourMin = 0.0;       // "zcfcmin"
    double contourMax = 0.0;       // "zcfcmax"
    double contourInterval = 0.0;  // "cfcinterval"
    int contourColorStart = 1;     // "zctstart" (stored 1..64)
    int contourColorStep = 1;      // "zctstep"

    // Allan fault planes: 0 off, 1 every fault, otherwise the selected labels (surface
    // indices of the model), with its own property range and side ("alnpropinout").
    int allanFaults = 0;
    std::vector<int> allanSurfaces;
    int allanLowerIndex = 0;
    int allanUpperIndex = 1;
    int allanSide = 1;

    // Planar Z image ("imagezplanar", "imagezplanartrans"); its plane model is installed by
    // the image owner.
    int imageZPlanar = 0;
    int imageZPlanarTransparent = 0;

    // Drape textures present (set by the owners of the draped image and annotation).
    int drapeImageLoaded = 0;
    int drapeAnnotationLoaded = 0;

    // Enclosed volume display ("volumetrics" is in the display settings) and its result:
    // -1 when the model offers none.
    double enclosedVolume = 0.0;

    // The scene's chair corner (octant mask) of the last chair cut.
    int chairCorner = 0;

    FacesDisplaySettings();
};
extern FacesDisplaySettings gFacesDisplaySettings;

// Every zone opaque and keeping its colours when made transparent (transzone 0,
// transcolor 1). Installed as the transparency reset of the drawing helpers.
void resetZoneTransparency();
// Outlines, colours, shading, drapes, contours and the Allan display back to their
// defaults (the zone switches are left to resetZoneSwitches).
void resetFacesDisplaySettings();

// The ALLAN FAULT menu's selections back to their start ("Reset attributes"): no Allan
// fault shown, every zone's Allan switch and property-colour switch on, the full property
// level range, the inside side; menu 16 is rebuilt and the main window's faces display
// marked for rebuilding.
void resetAllanFaultSelections();

// The faces model's property colours back to the built-in table, spread over the property
// levels (colour start and step of the faces property state; a single level takes the
// middle colour), and the main window's faces display marked for rebuilding.
void resetFacesPropertyColors();
