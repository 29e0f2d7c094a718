// Placeholders of the slicing, property-level and zone commands.
#include "viewer/commands/slicing_commands.h"

#include "viewer/commands/commands.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"

void onActiveSlice(int, double, const char*) { postNotAvailableYet("Slicing target"); }
void onSetFrontSliceToCursor() { postNotAvailableYet("Front slice to 3D cursor"); }
void onResetSlices() { postNotAvailableYet("Reset slices"); }
void onArbitrarySlicing(int) { postNotAvailableYet("Arbitrary slicing"); }
void onActiveProperty(int, double, const char*) { postNotAvailableYet("Active property"); }
void setPropertyLevelMin(double) { postNotAvailableYet("Property levels"); }
void setPropertyLevelMax(double) { postNotAvailableYet("Property levels"); }
void onSetPropertyLevels() { postNotAvailableYet("Property levels"); }
void onPropertyInside() { postNotAvailableYet("Property levels"); }
void onPropertyOutside() { postNotAvailableYet("Property levels"); }
void onResetPropertyLevels() { postNotAvailableYet("Property levels"); }
// The chair settings are kept so that the toggles show what was chosen; the chair cut
// itself comes with the slicing commands.
void setChairMode(int state) {
    gDisplaySettings.chairmode = state;
    redrawModelWindows(-1);
}
void onChairShells(int state) {
    gDisplaySettings.chairshells = state;
    redrawModelWindows(-1);
}
void onChairFreeze(int state) { gDisplaySettings.chairfreeze = state; }
void setSliceMinX(double) { postNotAvailableYet("Slicing"); }
void setSliceMinY(double) { postNotAvailableYet("Slicing"); }
void setSliceMinZ(double) { postNotAvailableYet("Slicing"); }
void setSliceMaxX(double) { postNotAvailableYet("Slicing"); }
void setSliceMaxY(double) { postNotAvailableYet("Slicing"); }
void setSliceMaxZ(double) { postNotAvailableYet("Slicing"); }
void setChairSliceX(double) { postNotAvailableYet("Slicing"); }
void setChairSliceY(double) { postNotAvailableYet("Slicing"); }
void setChairSliceZ(double) { postNotAvailableYet("Slicing"); }
void setFacesSliceMinX(double) { postNotAvailableYet("Arbitrary slicing"); }
void setFacesSliceMinY(double) { postNotAvailableYet("Arbitrary slicing"); }
void setFacesSliceMinZ(double) { postNotAvailableYet("Arbitrary slicing"); }
void setFacesSliceMaxX(double) { postNotAvailableYet("Arbitrary slicing"); }
void setFacesSliceMaxY(double) { postNotAvailableYet("Arbitrary slicing"); }
void setFacesSliceMaxZ(double) { postNotAvailableYet("Arbitrary slicing"); }
void setFacesChairX(double) { postNotAvailableYet("Arbitrary slicing"); }
void setFacesChairY(double) { postNotAvailableYet("Arbitrary slicing"); }
void setFacesChairZ(double) { postNotAvailableYet("Arbitrary slicing"); }
void removeFrontSliceX() { postNotAvailableYet("Front slices"); }
void addFrontSliceX() { postNotAvailableYet("Front slices"); }
void removeFrontSliceY() { postNotAvailableYet("Front slices"); }
void addFrontSliceY() { postNotAvailableYet("Front slices"); }
void removeFrontSliceZ() { postNotAvailableYet("Front slices"); }
void addFrontSliceZ() { postNotAvailableYet("Front slices"); }
void decreaseMinPropertyLevel() { postNotAvailableYet("Property levels"); }
void increaseMinPropertyLevel() { postNotAvailableYet("Property levels"); }
void decreaseMaxPropertyLevel() { postNotAvailableYet("Property levels"); }
void increaseMaxPropertyLevel() { postNotAvailableYet("Property levels"); }
int isArbitrarySlicingOn() { return 0; }

void onPropertyZoneColors() { postNotAvailableYet("Property / zone colors"); }
void onZoneDisplay() { postNotAvailableYet("Zone display"); }
void onFaultBlockDisplay() { postNotAvailableYet("Fault block display"); }
void onZContoursDisplay() { postNotAvailableYet("Z contours display"); }
void onMinimumZValue(int, double value, const char*) { gZContours.minimum = value; }
void onMaximumZValue(int, double value, const char*) { gZContours.maximum = value; }
void onZContourInterval(int, double value, const char*) { gZContours.interval = value; }
void onZStartingColor(int, double, const char*) { postNotAvailableYet("Z colors"); }
void onZColorStep(int, double, const char*) { postNotAvailableYet("Z colors"); }
void onZoneChairMode() { postNotAvailableYet("Zone chair mode"); }
void onOutlineDisplay() { postNotAvailableYet("Outline display"); }
void onOutlineColors() { postNotAvailableYet("Outline display"); }
void onOutlinePixelWidth() { postNotAvailableYet("Outline display"); }
