// The commands of the CAPTURE DATA menu and the 3D cursor toggle: the capture file (a text
// file that collects cursor positions, data points and isosurface polygons, flushed after
// every command), volume calculation, the distance units and the VRML save.
//
// A refused command beeps, posts its message and leaves every setting and the capture file
// as they were. Saving a data point and the data within the slices wait for the data
// files' picked points: after their checks they say so and write nothing. Main thread only.
#pragma once

#include <string>

void onCursor3d(int state);
void onSpecifyCaptureFile();
void onCloseCaptureFile();
void onSaveCursorPosition();
void onSaveDataPoint();
void onSaveDataWithinSlices();
void onSaveIsosurfacePolygons();
void onVolumeCalculation(int state);
// Volume calculation on or off: the setting and the volume box's showing take the value, and
// a faces model measures its volume at its next drawing. The vue reader's "volumetrics".
void setVolumeCalculation(int on);
void onVolumeConversionFactor(int, double value, const char*);
// Flips the distance units between the model's XY (0) and Z (1) unit, converting the well
// extension's lengths.
void onDistanceUnits(int, double, const char*);
void onSaveVrml();
// Whether a capture file is open, and its name ("" for none).
int isCaptureFileOpen();
const std::string& captureFileName();
// Closes the capture file (at the end of the program, or " Close capture file").
void closeCaptureFile();
// What the VRML prompt shows after the typed name: ".wrl", with ".gz" when gzip is found.
std::string vrmlPromptTail();
