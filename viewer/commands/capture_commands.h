// The commands of the CAPTURE DATA menu and the 3D cursor toggle: the capture file, saved
// cursor positions and data points, isosurface polygons, volumetrics and VRML output.
//
// Not built yet, except the 3D cursor toggle's setting, the volumetrics switch and the
// volume conversion factor, which are kept: the other commands change nothing and say so.
#pragma once

void onCursor3d(int state);
void onSpecifyCaptureFile();
void onCloseCaptureFile();
void onSaveCursorPosition();
void onSaveDataPoint();
void onSaveDataWithinSlices();
void onSaveIsosurfacePolygons();
void onVolumeCalculation(int state);
void onVolumeConversionFactor(int, double value, const char*);
void onDistanceUnits(int, double, const char*);
void onSaveVrml();
// Whether a capture file is open (none can be yet).
int isCaptureFileOpen();
