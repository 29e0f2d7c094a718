// Writers of conformal grid test data: surface grids (2D grid files of tilted planes, an
// exact cubic, a plane stepped across a fault, with null patches), fault files (vertical
// fault traces, .vflt, and non-vertical fault polygons, .nvflt, as text data files) and
// conformal 3D grids whose headers name their surfaces.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/datafile_writer.h"
#include "tools/lib/grid_writer.h"

namespace tools {

// ---- Surfaces -----------------------------------------------------------------------------

enum class SurfaceKind {
    TiltedPlane,   // z0 + gx x + gy y (world coordinates)
    ExactCubic,    // the cubic below in node indices (i, j)
    SteppedPlane   // the tilted plane plus `step` where x > stepX
};

struct SurfaceSpec {
    SurfaceKind kind = SurfaceKind::TiltedPlane;
    double z0 = 0, gx = 0, gy = 0;
    // a0 + a1 i + a2 j + a3 i^2 + a4 i j + a5 j^2 + a6 i^3 + a7 i^2 j + a8 i j^2 + a9 j^3
    double cubic[10] = {};
    double stepX = 0, step = 0;
};

// The surface's z at a world point (planes) or node (cubic: i, j as x, y).
double surfaceZ(const SurfaceSpec& surface, double x, double y);

struct SurfaceGridPlan {
    int nx = 11, ny = 11;
    double xmin = 0, xmax = 100, ymin = 0, ymax = 100;
    int zUnits = 8;  // metres; | 0x1000 for depth
    SurfaceSpec surface;
    // Nodes (column, row) from nullFrom to nullTo (inclusive) are null.
    int nullFrom[2] = {-1, -1}, nullTo[2] = {-2, -2};
    bool allNull = false;
    // When above 0, only the nodes with column and row below it hold data.
    int cornerData = 0;
    std::string verticalFaultPath;  // token 14
    std::string faultPolygonPath;   // token 15
    std::vector<std::vector<std::pair<double, double>>> faultTraces;  // token 69, in the file
};

// The node values, row after row (nulls 1e20).
std::vector<float> surfaceGridValues(const SurfaceGridPlan& plan);
// The 2D grid file plan of the surface (a Space token with the units).
GridFilePlan surfaceGridFilePlan(const SurfaceGridPlan& plan);
bool writeSurfaceGrid(const std::string& path, const SurfaceGridPlan& plan);

// ---- Fault files --------------------------------------------------------------------------

using Polyline = std::vector<std::pair<double, double>>;
// A vertical fault file: one trace per polyline (points grouped by the fltnum field).
std::string verticalFaultText(const std::vector<Polyline>& traces);
// A non-vertical fault file: one polygon record per polyline; a point (1e20, 1e20)
// separates the parts of one polygon.
std::string faultPolygonText(const std::vector<Polyline>& polygons);

// ---- Conformal 3D grids -------------------------------------------------------------------

struct ConformalGridSpec {
    int type = 1;
    int nx = 6, ny = 5, nz = 4;
    double box[6] = {0, 100, 0, 100, 0, 100};
    int zUnits = 8;
    std::string topPath, bottomPath;
    double topExtension = 0, bottomExtension = 0;
    int topRelative = 0, bottomRelative = 0;
    double spacing = 0;  // token 67; 0 derives it
    int version = 3;
    // Stored transform arrays (tokens 64, 65, 66), written when not empty.
    std::vector<float> base, spacingSurface;
    std::vector<int32_t> dividers;
    float value = 1.0f;  // every node's value
};

GridFilePlan conformalGridFilePlan(const ConformalGridSpec& shape);
bool writeConformalGrid(const std::string& path, const ConformalGridSpec& shape);

// ---- A sample set -------------------------------------------------------------------------

// Writes into the directory (which must exist) a set that loads: a tilted top plane, a
// bottom plane stepped across a vertical fault (bottom.2grd with step.vflt), a bottom with a
// non-vertical fault polygon (polygon.2grd with block.nvflt), a depth surface, one smaller
// than the grids, and conformal 3D grids naming them: type1.3grd (version 3), type2.3grd,
// type3.3grd, stored.3grd (version 4 with its arrays), depth.3grd (depth units),
// polygon.3grd and small.3grd (a bottom to extrapolate). Files name one another by their
// bare names, found beside the file that names them, so the set can be moved. The grids'
// names go to *gridNames. False with the reason on the first failure.
bool writeConformalSet(const std::string& directory, std::vector<std::string>* gridNames, std::string* reason);

}  // namespace tools
