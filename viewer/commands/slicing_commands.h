// The commands of the MANIPULATE and ZONE menus: the slicing target and sliders, front
// slices, arbitrary slicing, chair mode, the active property and its shown level range,
// the zone lists and the Z colour-filled contours.
//
// Every command tests its precondition first (a beep and the error message, nothing
// changed), changes its setting, marks what must be rebuilt, redraws and keeps the menus
// in step. The slicing commands act on the slicing target: the primary model, the 3D grid,
// or both when the primary model is itself a 3D grid (gSliceTargetPrimary,
// gSliceTargetGrid). While the 3D grid is a target and draws nothing (rendering mode
// none) a change is only warned about in message slot 2. Main thread only.
#pragma once

// " Active slice" / " Active model": the 3D grid becomes the target, or back the primary
// model. Refused (beep, message, the primary stays the target) without a loaded 3D grid.
void onActiveSlice(int, double, const char*);
// Connects the cut reset, the re-slicing and the contour fitting to the vue reader. Called
// once at start-up.
void installSlicingCommands();
// The "Move XYZ front slice" pop-up (refused while the 3D cursor is off), and the three
// axis commands it runs (Ctrl-F1..F3): the front slice of the axis, as the event window's
// eye sees it, moves to the cursor.
void onSetFrontSliceToCursor();
void moveFrontSliceXToCursor();
void moveFrontSliceYToCursor();
void moveFrontSliceZToCursor();
// Lower, upper cut index and node count of an axis of the slicing target (the primary
// model's when it is a target, else the 3D grid's).
void frontSliceLimits(int axis, int& lowerIndex, int& upperIndex, int& nodeCount);
// The cuts of the targets back to the full range (chair cuts to the middle in chair mode).
// Returns 1 when anything changed; under arbitrary slicing a failed re-slice puts every
// plane back and returns 0.
int resetSlicePlanes(int primaryTarget, int gridTarget);
void onResetSlices();
void onArbitrarySlicing(int state);
void onActiveProperty(int, double, const char*);
void setPropertyLevelMin(double value);
void setPropertyLevelMax(double value);
// The same slider in value form (continuous colouring): the level values.
void setPropertyLevelMinAlt(double value);
void setPropertyLevelMaxAlt(double value);
void onSetPropertyLevels();
void onPropertyInside();
void onPropertyOutside();
void onResetPropertyLevels();
void setChairMode(int state);
void onChairShells(int state);
void onChairFreeze(int state);
// Preset or 3D grid slicing: the handles' values are 0-based slice indices (truncated).
void setSliceMinX(double value);
void setSliceMinY(double value);
void setSliceMinZ(double value);
void setSliceMaxX(double value);
void setSliceMaxY(double value);
void setSliceMaxZ(double value);
void setChairSliceX(double value);
void setChairSliceY(double value);
void setChairSliceZ(double value);
// Arbitrary slicing of a faces model: the handles' values are plane coordinates.
void setFacesSliceMinX(double value);
void setFacesSliceMinY(double value);
void setFacesSliceMinZ(double value);
void setFacesSliceMaxX(double value);
void setFacesSliceMaxY(double value);
void setFacesSliceMaxZ(double value);
void setFacesChairX(double value);
void setFacesChairY(double value);
void setFacesChairZ(double value);
void removeFrontSliceX();
void addFrontSliceX();
void removeFrontSliceY();
void addFrontSliceY();
void removeFrontSliceZ();
void addFrontSliceZ();
void decreaseMinPropertyLevel();
void increaseMinPropertyLevel();
void decreaseMaxPropertyLevel();
void increaseMaxPropertyLevel();
// Whether arbitrary slicing of the faces model is on: the faces model shown is the slicer's
// output of an unsliced file, or that file itself (faces_slicer.cpp).
int isArbitrarySlicingOn();

// ---------------------------------------------------------------- ZONE

void onPropertyZoneColors();
void onZoneDisplay();
void onFaultBlockDisplay();
void onZContoursDisplay();
void onMinimumZValue(int, double value, const char*);
void onMaximumZValue(int, double value, const char*);
void onZContourInterval(int, double value, const char*);
void onZStartingColor(int value, double, const char*);
void onZColorStep(int value, double, const char*);
void onZoneChairMode();
void onOutlineDisplay();
void onOutlineColors();
void onOutlinePixelWidth();
// The row (1..10) of the outline colour list that the colour checks: 2..9 the base
// palette's white, green, blue, red, brown, violet, yellow and orange, 1 black, 10
// "   User-entered" for any other colour.
struct RgbColor;
int outlineColorRow(const RgbColor& color);
// The Z contour interval fitted to the contour range: (maximum - minimum) / 62.9, the
// divisor lowered by 1 while the Z key counts more than 64 entries (never below 0.9);
// nothing changes when the maximum is not above the minimum.
void fitZContourInterval();
