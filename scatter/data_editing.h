// The edit operations on a data model's points and lines.
//
// Not built yet: the point-adding operation refuses and says that editing is not
// available. It comes with the editing of data (picks, edit operations and their history).
#pragma once

class ModelData;

// Adds a point at the world position (x, y, z) to the model, to the line being built when
// there is one, with the default field values. 1 when a point was added, else 0 (said on
// the prompt line).
int addDataPoint(ModelData& model, const double world[3]);
