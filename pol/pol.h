// The polygon Boolean library.
//
// Computes AND, OR and NOT of two plane polygons, each possibly with holes. A polygon is an
// x array, a y array and a point count; a point whose x is the library's null value separates
// one ring from the next, the first ring is the outer boundary and later rings are holes.
// Results always repeat the first point of every ring at its end; an outer ring is clockwise
// (x to the right, y up) and each hole follows it after one null point, counter-clockwise.
//
// The library keeps its settings in a few global blocks (null value, tolerances, capacities),
// runs on the main thread only and allocates nothing of the caller's: the caller hands in an
// integer work array `iwk` and the output arrays with their sizes. Every failure is an error
// code `iflerr` (0 success) and, for most codes, one message on standard error:
//   1 `iptarr` has no room for another polygon      2 `xplout`/`yplout` too short
//   3 more chains than the work array holds         4 a ring longer than the point capacity
//   5 (not given: a result that fails its area check after every recovery pass is kept,
//     with the discrepancy as the last warning of the data library's store)
//   6 a flat polygon (zero x or y extent)           7 `iwk` too small for the two polygons
//   8 more than 998 intersections on one edge       9 the segment store is full
//  10 the strip index does not fit in `iwk`        11 a coordinate is not a finite number
// 100 internal chain list inconsistency
// Codes 3, 7 and 10 depend on the size of `iwk`; codes 4 and 9 on the point capacity, which
// `plsext` widens; code 8 on the list size that `plsmxi` sets. Arrays handed to the routines are 0-based in C++; the start indices the
// library writes into `iptarr` are 1-based positions, `iptarr[0]` being 1.
#pragma once

#include <cstdio>

// ---------------------------------------------------------------------------- error codes
enum : int {
    kPolOk = 0,
    kPolStartsFull = 1,
    kPolPointsFull = 2,
    kPolTooManyChains = 3,
    kPolRingTooLong = 4,
    kPolAreaCheckFailed = 5,
    kPolFlatPolygon = 6,
    kPolWorkTooSmall = 7,
    kPolTooManyIntersections = 8,
    kPolSegmentStoreFull = 9,
    kPolStripIndexFull = 10,
    kPolBadCoordinate = 11,
    kPolInternalList = 100
};

// Boolean operations by their visibility and reverse codes (see plbool).
enum PolOperation : int { kPolAnd = 1, kPolOr = 2, kPolNot = 3 };

// ------------------------------------------------------------------- settings and state
// Sets the library up once: format texts, null value -999.0 with tolerance 0.01, message level
// 0. Every routine that needs the null value calls it first; calling it again does nothing.
void plinit();
// plinit, then the null value and its tolerance (the viewer passes 1e20 and 1e15).
void setpnl(double nullValue, double tolerance);
// Stores the null value and its tolerance.
void plsnul(double nullValue, double tolerance);
// The null value and its tolerance.
void getpnl(double& nullValue, double& tolerance);
// Stores the message level (no message depends on it).
void polerr(int level);
// n <= 0: resets the nine print format texts; 1..9: replaces text n by the first 40
// characters of `text` (blank padded); n > 9: nothing. `text` may be null only for n <= 0.
void plsfmt(int n, const char* text);
// Format text n (1..9), 40 characters; "" for any other n.
const char* plgfmt(int n);
// Extra points of capacity added to the polygons' own point count when an operation sizes
// its segment store, chains and rings (0 by default). A caller that gets code 4 or 9 may
// raise it and retry with a work array grown to match (see plneed).
void plsext(int extraPoints);
int plgext();
// Points of the intersection list of one edge: its crossings with the other polygon plus
// its two end points (1000 by default; code 8 beyond). A caller may raise it and retry.
void plsmxi(int maxPoints);
int plgmxi();
// Smallest `iwk` size that passes the size check of plbool for two polygons of na and nb
// points with the current extra capacity; -1 when it would not fit in an int.
long long plneed(int na, int nb);

// 1 when v is the null value within its tolerance.
bool plisnl(double v);

// ------------------------------------------------------------- areas, ranges, translation
// Unsigned area with the library's null value (plinit first): the first ring's absolute area
// minus the absolute areas of the later rings. 0 for fewer than 3 points.
void plarea(const double* x, const double* y, int n, double& area);
// The same with an explicit null value and tolerance.
void plabar(const double* x, const double* y, int n, double nullValue, double tolerance,
            double& area);
// Signed area, ring by ring: positive for clockwise rings. 0 for n < 1.
void plpare(const double* x, const double* y, int n, double nullValue, double tolerance,
            double& area);
// Ranges of the non-null points (all four start at the first point).
void plmnmx(const double* x, const double* y, int n, double& xmin, double& xmax,
            double& ymin, double& ymax);
// Translation by (dx, dy); null points are written as (null, null). Output may be the input.
void pltran(const double* x, const double* y, int n, double dx, double dy, double* xout,
            double* yout);

// ---------------------------------------------------------------------------- operations
// A minus B. A and B are read only (the operation snaps and translates copies). `iwk` of
// `iwkSize` integers is the work array; on success `outCount` polygons are in `xplout`/
// `yplout` (capacity `outSize` points each), polygon k (from 0) at the 1-based positions
// iptarr[k] .. iptarr[k+1]-1; `iptarr` holds `iptarrSize` entries. A of zero area gives no
// polygon; B of zero area gives A itself as it was passed. `iflerr` is 0 or a code above.
void plynot(const double* xa, const double* ya, int na, const double* xb, const double* yb,
            int nb, int* iwk, int iwkSize, int& outCount, int* iptarr, int iptarrSize,
            double* xplout, double* yplout, int outSize, int& iflerr);
// A and B, with the same arguments and rules (B of zero area gives no polygon).
void plyand(const double* xa, const double* ya, int na, const double* xb, const double* yb,
            int nb, int* iwk, int iwkSize, int& outCount, int* iptarr, int iptarrSize,
            double* xplout, double* yplout, int outSize, int& iflerr);
// A or B, with the same arguments and rules (B of zero area gives A itself, A of zero area B).
void plyor(const double* xa, const double* ya, int na, const double* xb, const double* yb,
           int nb, int* iwk, int iwkSize, int& outCount, int* iptarr, int iptarrSize,
           double* xplout, double* yplout, int outSize, int& iflerr);

// The Boolean engine on polygons already near the origin. A and B are snapped in place.
// visA/visB: -1 keeps the pieces inside the other polygon, 1 those outside; revA/revB 1
// walks that polygon's rings against their normal orientation. AND is (-1,0,-1,0), OR
// (1,0,1,0), NOT (1,0,-1,1). The ranges of A and B must be stored first (plsrng).
// `messages` receives the "continuing" lines (standard error when null).
void plbool(double* xa, double* ya, int na, double areaA, double* xb, double* yb, int nb,
            double areaB, int visA, int revA, int visB, int revB, int* iwk, int iwkSize,
            int& outCount, int* iptarr, int iptarrSize, double* xplout, double* yplout,
            int outSize, std::FILE* messages, int& iflerr);
// Stores the ranges of A and B (x min, x max, y min, y max each) that plbool reads.
void plsrng(const double rangeA[4], const double rangeB[4]);

// ------------------------------------------------------------------- point in polygon
// Direct test of a point against a polygon with holes: -1 inside, 1 outside, 0 on or within
// the tolerance band of (xdel, ydel) of the boundary. A polygon with no points gives 1.
void plptst(double tx, double ty, const double* x, const double* y, int n, double nullValue,
            double nullTolerance, double xdel, double ydel, int& result);
