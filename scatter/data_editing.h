// The edit operations on the active edit file: adding, inserting, deleting and moving
// points and lines, picking features and changing fields, each recorded in the model's
// edit history (scatter/edit_state.h) so that it can be undone.
//
// The record-level operations that keep the lines, id lists and counts in step are
// ModelData's (scatter/model_data.h); the operations here build on them: they make new
// points with the default and prompted field values (scatter/field_defaults.h), redirect
// edits of a well-interpolated set to its control data and have the well interpolated
// again (through gScatterHooks.reinterpolateActiveWell), rebuild tubes and recount the
// feature colour key. The picking in the model window and the menu commands are the
// viewer's.
#pragma once

#include <string>

class ModelData;
class DataPoint;
class DataLine;
struct DataEditPick;

// Adds a point to the active edit file at the model-local position: without a point, a new
// one with the default field values and the others prompted (with complete vector columns
// the vector starts at the position and its head is asked); without a name, the line name
// comes from the lineid (else wellid) default or prompt. record: recorded in the history.
// The point added, or null when none was (no active edit file, or a required lineid or
// wellid was not given: nothing is added or recorded).
DataPoint* addDataPoint(DataPoint* point, const char* lineName, const double position[3], int record);
// The menu's " Add point": a point at the world position added to model (the active edit
// file). 1 when a point was added.
int addDataPoint(ModelData& model, const double world[3]);
// Adds a point at the model-local position and says "Data point digitized". Nothing
// without an active edit file.
void digitizeDataPoint(const double position[3]);
// Inserts a point (null: a new one as for addDataPoint, without a line name) at the
// position before neighbour (before set) or after it. 1 when a point was inserted.
int insertDataPoint(DataPoint* point, DataPoint* neighbour, int before, const double position[3], int record);
// Deletes the point (its line when it was the only point) and moves it by vector; the
// point, or null when the edit went to the control data of a twin pair (the well was
// interpolated again) or nothing was found.
DataPoint* deleteDataPoint(DataPoint* point, int record);
DataPoint* moveDataPoint(DataPoint* point, const double vector[3], int record);
// Deletes the point's whole line; moves it so that point lands on target.
void deleteDataLine(DataPoint* point, int record);
void moveDataLine(DataPoint* point, const DataPoint& target, int record);
// Gives the point (its line) the feature of the default point (chosen for " Pick
// feature"); rebuildTube: the line's tube follows.
void setDataPointFeature(DataPoint* point, int rebuildTube, int record);
void setDataLineFeature(DataPoint* point, int record);

// The float vector a - b over x, y and the current Z values, normalised: 1, or 0 when it
// has no length.
int pointDifferenceVector(const DataPoint& a, const DataPoint& b, float vector[3]);

// ---------------------------------------------------------------------------------------
// Well-interpolated data sets
// ---------------------------------------------------------------------------------------

// The control point of a point of the interpolated set: the end of the (i + 1)-th run of
// equal points of the control line of the same name, i being the control points before
// the point in its line; the last point when the runs end first; null unless the active
// edit file is the interpolated member of a twin pair.
DataPoint* findControlPoint(DataPoint* point);
// The nearest control point (orig_pt not 0) before (after) the point in its line, the
// first (last) point included; null without a well-deviation record or at the line's end.
DataPoint* previousControlPoint(DataPoint* point);
DataPoint* nextControlPoint(DataPoint* point);
// 1 when the point is an interpolated (not a control) point of a well path.
int isInterpolatedPoint(const DataPoint& point);
