// The least bodies of menu commands whose work is not built yet: each says so on the prompt
// line and changes nothing. A command's owner replaces its body here by the real one in the
// owner's own file (and deletes the line here).
#include "viewer/commands/commands.h"
#include "viewer/commands/slicing_commands.h"
#include "viewer/commands/view_commands.h"

// ---------------------------------------------------------------- LIGHTING and TRANSPARENCY

void onLight1Azimuth(float) { postNotAvailableYet("Light 1 azimuth"); }
void onLight1Inclination(float) { postNotAvailableYet("Light 1 inclination"); }
void onLight2Azimuth(float) { postNotAvailableYet("Light 2 azimuth"); }
void onLight2Inclination(float) { postNotAvailableYet("Light 2 inclination"); }
void setLight1Intensity(double) { postNotAvailableYet("Light intensities"); }
void setLight2Intensity(double) { postNotAvailableYet("Light intensities"); }
void onSecondLight(int) { postNotAvailableYet("2nd light source"); }
void setSceneAmbience(double) { postNotAvailableYet("Scene ambience"); }
void setMaterialSpecularity(double) { postNotAvailableYet("Material specularity"); }
void onSmoothShading(int) { postNotAvailableYet("Smooth shading"); }
void onResetLighting() { postNotAvailableYet("Reset lighting"); }
void onZoneTransparencyDisplay() { postNotAvailableYet("Zone transparency display"); }
void onTransparencyColor() { postNotAvailableYet("Transparency color"); }
void onAdjustTransparency() { postNotAvailableYet("Adjust transparency"); }

// ---------------------------------------------------------------- AXES

void onAxesPixelWidth(int, double, const char*) { postNotAvailableYet("Axes pixel width"); }
void onAxesLabels(int) { postNotAvailableYet("Axes' labels"); }
void onLabelsPixelWidth(int, double, const char*) { postNotAvailableYet("Labels' pixel width"); }
void onLabelsSize(int, double, const char*) { postNotAvailableYet("Labels' size"); }
void onLattice(int) { postNotAvailableYet("Lattice"); }
void onLatticePixelWidth(int, double, const char*) { postNotAvailableYet("Lattice pixel width"); }
void onLocalMode(int) { postNotAvailableYet("Local mode"); }
void onTickIntervalX(int, double, const char*) { postNotAvailableYet("Tickmark interval"); }
void onTickIntervalY(int, double, const char*) { postNotAvailableYet("Tickmark interval"); }
void onTickIntervalZ(int, double, const char*) { postNotAvailableYet("Tickmark interval"); }
void onTickReferenceX(int, double, const char*) { postNotAvailableYet("Tickmark reference"); }
void onTickReferenceY(int, double, const char*) { postNotAvailableYet("Tickmark reference"); }
void onTickReferenceZ(int, double, const char*) { postNotAvailableYet("Tickmark reference"); }
void onCaptionX(int) { postNotAvailableYet("Axes' captions"); }
void onCaptionY(int) { postNotAvailableYet("Axes' captions"); }
void onCaptionZ(int) { postNotAvailableYet("Axes' captions"); }
void onEditAxesCaption() { postNotAvailableYet("Edit axes' caption"); }
void onCaptionPixelWidth(int, double, const char*) { postNotAvailableYet("Caption pixel width"); }
void onCaptionSize(int, double, const char*) { postNotAvailableYet("Caption size"); }
void onResetAxes() { postNotAvailableYet("Reset axes"); }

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
