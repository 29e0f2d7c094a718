// Polygon and traverse files: polygon data (.ply), volumetrics polygon (.vply), vertical
// and non-vertical fault (.vflt, .nvflt) and traverse (.trv) files, and any other text data
// file laid out the same way. They are text data files with the "#"-line header followed by
// coordinate records in one of three layouts, chosen by the header:
//   - segments, whenever a field is named x1, y1, x2 or y2: each record is a segment; one
//     that starts where the current polyline ends extends it, any other starts a new one;
//   - polygon records, for file types 68, 73 and 103: a line whose first token is "polygon"
//     (any letter case) starts a polygon and names it (first name, second name, value,
//     tokenized with double quotes and escapes; the value is 1.0 when absent); the point
//     lines (x, y) up to the next such line are its points;
//   - id-grouped points, for any other type: every record is a point with x, y and an id
//     (field fltnum, traverse or linnum); consecutive points of one id form a polyline.
// Records are read by the header's field definitions; '#' lines are skipped.
//
// The polygon object is a DataObject whose slots deliver the polylines, loaded from the
// file on the first query and kept: getXYRange, count, vectorValues(D), polygonValues(D),
// destroy. A failed load sets the last error (with the file name and line) and makes the
// slot return -1; the object stays usable and the next query tries again.
#pragma once

#include <vector>

#include "data/data_header.h"
#include "data/data_object.h"

// Opens the file's header and returns a polygon object with nothing loaded yet; null (the
// header reader's error set) when the header cannot be read.
DataObject* openPolygonObject(const char* path);
// The same.
DataObject* openPolygonFile(const char* path);
// A polygon object without path or header holding copies of the given polylines (a
// polyline without points is kept as it is); the caller sets its file type (`kind`). With
// no polylines every query fails with -1.
DataObject* makePolygonObject(const std::vector<GridPolygon>& polylines);

// Receives one polyline: the code (-4 polygon files, -2 traverse and vertical fault files),
// its x and y and the point count.
using PolygonCallback = void (*)(int code, const float* x, const float* y, int count, void* context);
// Calls `callback` for each polyline with every coordinate reduced by (dx, dy): file types
// 68, 73 and 103 give code -4 and keep a null point null (1e20 in both coordinates); types
// 96 and 101 give code -2; other types give no call. 0, or -1 when loading fails.
int forEachPolygon(DataObject* object, double dx, double dy, PolygonCallback callback, void* context);
// forEachPolygon over a file opened for the purpose: 0 for a null path (no call); -1 when
// the object cannot be opened or loaded.
int forEachPolygonInFile(const char* path, double dx, double dy, PolygonCallback callback,
                         void* context);
