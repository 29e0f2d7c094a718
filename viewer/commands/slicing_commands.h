// The commands of the MANIPULATE and ZONE menus: the slicing target and sliders, front
// slices, arbitrary slicing, chair mode, the active property and its shown level range,
// the zone lists and the Z colour-filled contours.
//
// Not built yet: each command changes nothing and says so on the prompt line, except the
// chair toggles and the Z contour fields, which keep their settings.
#pragma once

void onActiveSlice(int, double, const char*);
void onSetFrontSliceToCursor();
void onResetSlices();
void onArbitrarySlicing(int state);
void onActiveProperty(int, double, const char*);
void setPropertyLevelMin(double value);
void setPropertyLevelMax(double value);
void onSetPropertyLevels();
void onPropertyInside();
void onPropertyOutside();
void onResetPropertyLevels();
void setChairMode(int state);
void onChairShells(int state);
void onChairFreeze(int state);
// Preset or 3D grid slicing: the handles' values are slice positions.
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
// Whether arbitrary slicing of the faces model is on (never yet).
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

// ---------------------------------------------------------------- 3D GRID and the cursor's slices

void onSelect3dGrid();
void onSelectIndicatorGrid();
void on3dGridRendering();
void onContinuousColors(int state);
void setVolumetricTransparency(double value);
void on3dGridPlanarSlices();
void onPlanarSlicePicking(int state);
void moveFrontSliceXToCursor();
void moveFrontSliceYToCursor();
void moveFrontSliceZToCursor();
