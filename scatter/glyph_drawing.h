// The drawing of the glyphs a data point can carry instead of a solid symbol: the dip
// symbol (disc or cylinder) with its transform, the oriented disk and ellipsoid, the
// earthquake focal sphere with its fault planes and axes, the four-corner cell and the
// vector arrow. Each draws into the current GL context in the model's local frame, after
// DataPoint::draw has translated to the point where the glyph is centred on it. The
// tessellations (arrow head, lune sets, dip-disc outline, ellipsoid sphere) are made once
// as arrays of the process. Main thread only.
#pragma once

class ModelData;
class DataPoint;
struct PointDisk;
struct PointFourCorner;
struct PointVector;

// Scales and turns the modelview for the dip symbol of point; the scale S it applied.
double applyDipTransform(const ModelData& model, const DataPoint& point);
// The dip symbol as an elliptical disc (with its strike/dip tick) in colour, or as a thin
// cylinder.
void drawDipDisc(const unsigned char colour[3]);
void drawDipCylinder(const ModelData& model, const DataPoint& point);
// The disk transform of the record; the Z scale it applied.
double applyDiskTransform(const ModelData& model, const PointDisk& disk);
void drawDiskGlyph(const ModelData& model, const PointDisk& disk, const struct ZValue& value);
void drawEllipsoid(const PointDisk& disk);
// The focal sphere of point (its record valid) with the scene's Z exaggeration; with
// useColours the quadrants take the record's or the settings' T and P colours.
void drawFocalSphere(const ModelData& model, const DataPoint& point, double zExaggeration, int useColours);
void drawFourCornerCell(const PointFourCorner& cell);
void drawVectorArrow(const PointVector& vector);
// The capped unit cylinder of symbol 5 (z from -1 to 1, radius 1).
void drawUnitCylinderMesh();
// The 53 points of the dip disc's outline (x, y), counterclockwise seen from +Z, the last
// repeating the first.
const double (*dipDiscOutline())[2];
