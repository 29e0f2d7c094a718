// The least bodies of menu commands whose work is not built yet: each says so on the prompt
// line and changes nothing. A command's owner replaces its body here by the real one in the
// owner's own file (and deletes the line here).
#include "viewer/commands/commands.h"
#include "viewer/commands/slicing_commands.h"
#include "viewer/commands/view_commands.h"

// ---------------------------------------------------------------- WELL POSITIONING

void onExtendWellToCursor(int) { postNotAvailableYet("Well extension"); }
void onExtendWellAlongVector(int) { postNotAvailableYet("Well extension"); }
void onVectorExtendDistance(int, double, const char*) { postNotAvailableYet("Vector extend distance"); }
void onSelectWellId() { postNotAvailableYet("Select well ID"); }
void onSaveExtendedDataPoint() { postNotAvailableYet("Save extended data point"); }
void onInterpolateWell(int) { postNotAvailableYet("Well interpolation"); }
void onInterpolatedSet() { postNotAvailableYet("Well interpolation"); }
void onControlSet() { postNotAvailableYet("Well interpolation"); }
void onIntervalDistance(int, double, const char*) { postNotAvailableYet("Interval distance"); }
void onDlsHighlighting(int) { postNotAvailableYet("DLS highlighting"); }
void onDlsMinimumCutoff(int, double, const char*) { postNotAvailableYet("DLS minimum cutoff"); }
void onWellToolbox() { postNotAvailableYet("Well positioning toolbox"); }
int isWellExtensionToCursorOn() { return 0; }
int isWellExtensionAlongVectorOn() { return 0; }
int isActiveWellInterpolated() { return 0; }

// ---------------------------------------------------------------- 3D GRID and the cursor's slices

void onSelect3dGrid() { postNotAvailableYet("Select 3D grid"); }
void onSelectIndicatorGrid() { postNotAvailableYet("Select indicator grid"); }
void on3dGridRendering() { postNotAvailableYet("3D grid rendering"); }
void onContinuousColors(int) { postNotAvailableYet("Continuous colors"); }
void setVolumetricTransparency(double) { postNotAvailableYet("Volumetric transparency"); }
void on3dGridPlanarSlices() { postNotAvailableYet("3D grid planar slices"); }
void onPlanarSlicePicking(int) { postNotAvailableYet("Planar slice picking"); }
void moveFrontSliceXToCursor() { postNotAvailableYet("Front slice to 3D cursor"); }
void moveFrontSliceYToCursor() { postNotAvailableYet("Front slice to 3D cursor"); }
void moveFrontSliceZToCursor() { postNotAvailableYet("Front slice to 3D cursor"); }
