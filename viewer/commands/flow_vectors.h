// Flow vectors: a 3D grid file that attaches one vector to every cell of the faces model's
// grid, read into the scene's flow-vector field (viewer/scene/overlay_lines.h draws it), and
// the FLOW VECTOR menu's commands (file, display switch, skip factors, length scale,
// colour, reset).
//
// A flow-vector grid is a 3D grid whose first history line holds "(FLOW_VECTOR_GRID)".
// Its node counts are 6 cx, cy and cz for a faces grid of cx + 1, cy + 1, cz + 1 nodes, and
// its values, in file order, are one group of six floats per cell: the start x, y, z in
// world coordinates and the vector vx, vy, vz. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "data/data_header.h"

// Reading statuses.
enum : int {
    kFlowVectorsLoaded = 0,
    kFlowVectorCannotOpen = 1,
    kFlowVectorNotAGrid = 2,
    kFlowVectorCountsDiffer = 3,
    kFlowVectorNoneInside = 5
};

// Whether the header (and its values) describe a flow-vector grid: a 3D grid whose first
// history line holds "(FLOW_VECTOR_GRID)". When not, the header and values are freed.
bool isFlowVectorGrid(DataHeaderPtr& header, std::vector<float>& values);
// Reads the flow-vector grid at path into the scene's field, replacing the vectors only
// when the file fits the faces grid (gGridCut's node counts): a status above. Cells whose
// start lies outside the model box, or whose vector is zero, are not drawn. The dip is
// exaggerated with the Z exaggeration.
int readFlowVectorGrid(const std::string& path);
// The message of a status (%s the path); "" for 0. A file the grid reader refused has the
// reader's reason of the last read after the status text.
std::string flowVectorErrorText(int status, const std::string& path);
// Every drawn vector's end = start + vector x length scale.
void scaleFlowVectors();
// The dip and azimuth (degrees) the field stores for a vector (any length) with the
// Z exaggeration e.
void flowVectorAngles(const float vector[3], double zExaggeration, float* dip, float* azimuth);
// Frees the vectors and forgets the file.
void releaseFlowVectors();

// The FLOW VECTOR menu's callbacks.
void onSelectFlowVectorFile();
void onFlowVectors(int state);
void onFlowSkipX(int value, double, const char*);
void onFlowSkipY(int value, double, const char*);
void onFlowSkipZ(int value, double, const char*);
void onFlowScaleFactor(int, double value, const char*);
void onFlowVectorColors();
void onResetFlowVectors();
// Whether a flow-vector grid is loaded.
int isFlowVectorGridLoaded();
