// Placeholders of the capture commands; the settings the menu shows are kept.
#include "viewer/commands/capture_commands.h"

#include "viewer/commands/commands.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/state/view_settings.h"

void onCursor3d(int state) {
    gModelSettings.cursor3d = state;
    redrawModelWindows(-1);
}
void onSpecifyCaptureFile() { postNotAvailableYet("Capture files"); }
void onCloseCaptureFile() { postNotAvailableYet("Capture files"); }
void onSaveCursorPosition() { postNotAvailableYet("Capture files"); }
void onSaveDataPoint() { postNotAvailableYet("Capture files"); }
void onSaveDataWithinSlices() { postNotAvailableYet("Capture files"); }
void onSaveIsosurfacePolygons() { postNotAvailableYet("Capture files"); }
void onVolumeCalculation(int state) { gDisplaySettings.volumetrics = state; }
void onVolumeConversionFactor(int, double value, const char*) {
    gModelSettings.volumefactor = static_cast<float>(value);
}
void onDistanceUnits(int, double, const char*) { postNotAvailableYet("Volume units"); }
void onSaveVrml() { postNotAvailableYet("VRML output"); }
int isCaptureFileOpen() { return 0; }
