// The faces model's display in a model window: the display settings
// (viewer/scene/faces_settings.h) turned into the volume flags and colour keys of the model
// library, and the draw of the model from the scene.
//
// The flags are rebuilt only when the window is marked for a display-list rebuild
// (setDisplayListRebuild); otherwise only the chair cut follows the window. Main thread
// only; the window's GL context must be current.
#pragma once

#include <cstdint>

#include "viewer/scene/faces_settings.h"

struct Face;
struct FaceDrawStyle;
struct Vol;
struct WindowRecord;

// ---------------------------------------------------------------------------------------
// Draw
// ---------------------------------------------------------------------------------------

// Raised whenever the faces drawing rebuilds its display (shown volumes, levels, cuts), so
// that what keeps a copy of the shown geometry (the pick tree) knows to renew it.
extern unsigned gFacesDisplayGeneration;

// Draws the loaded faces model (gFacesModel) into the current model window with its display
// settings. Nothing without a faces model.
void drawFacesModel();
// The same for the window of the record.
void drawFacesModel(WindowRecord& record);
// The faces model's drawing style, one for the run.
FaceDrawStyle* facesDrawStyle();
// Frees the style's textures (with the context that made them current).
void releaseFacesDrawStyle();

// The planar Z image's plane model and its style, installed by the image owner (null: none).
void setPlanarZImageModel(Face* model, FaceDrawStyle* style);

// ---------------------------------------------------------------------------------------
// Flags and keys from the settings
// ---------------------------------------------------------------------------------------

// Show bits, drawing modes and keys of every volume from the zone and block switches.
void prepareFacesDisplay(Face* model);
// Zones shown: keys, drawing mode, show bits, property range, transparency, drape.
void applyFacesZoneDisplay(Face* model);
// Zones of the Allan display for the fault blocks that are otherwise hidden.
void applyAllanZoneDisplay(Face* model);
// The Z-contour texture of the style when any zone shows Z contours.
void applyFacesZContours(Face* model, FaceDrawStyle* style);

// The packed key 0xRRGGBBFF of a colour (components clamped into 0..255).
uint32_t packColorKey(const RgbColor& color);
// The chair corner of a window: bit 0 X, bit 1 Y, bit 2 Z when the window's chair side of
// that axis is 1.
int getChairOctantMask(const WindowRecord& record);

// ---------------------------------------------------------------------------------------
// Volume visitors (VolTreeVisitMarked) and range markers
// ---------------------------------------------------------------------------------------

int setPropertyKey(Vol* volume, void* user);
int setNonPropertyKey(Vol* volume, void* user);
int setZoneKey(Vol* volume, void* user);
int setFirstZoneKey(Vol* volume, void* user);
// user points to a uint32_t value.
int setLeafShowBits(Vol* volume, void* user);
int setLeafDrawMode(Vol* volume, void* user);
int setLeafSecondPass(Vol* volume, void* user);
// user points to an int: non-zero sets the alternative-colour flag, 0 clears it.
int setLeafAltColor(Vol* volume, void* user);

// Property volumes (type 2) of ids lower .. upper - 1 of the faces property range marked
// (inside) or unmarked with every other one marked (outside); the Allan versions use the
// Allan display's range.
void markPropertyRangeInside(Face* model);
void markPropertyRangeOutside(Face* model);
void markAllanRangeInside(Face* model);
void markAllanRangeOutside(Face* model);
