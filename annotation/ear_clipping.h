// Ear clipping: a possibly concave polygon divided into convex pieces.
//
// The annotation device receives filled polygons from the plotting kernel and draws each
// piece as one GL polygon, which must be convex. `dvdconvx_wvt` cuts triangles off the polygon
// as ears until what remains is convex, and returns the pieces as runs of 1-based vertex
// numbers. Coordinates are compared tolerantly (qli_dpcomp): a difference whose two values
// compare equal counts as exactly 0. The routines keep the style of the plotting kernel
// (1-based positions, the ring passed in and out), but hold no process-wide state.
#pragma once

#include <vector>

// The polygon's points as the routines see them: x and y in doubles.
struct EarPoints {
    std::vector<double> x, y;
    int count() const { return static_cast<int>(x.size()); }
};

// Divides the polygon of n points (x, y) into at most maxPieces pieces. pieceEnds[0] is the
// caller's start value (0 when empty on entry); piece k (1-based) is vertices[pieceEnds[k-1]
// .. pieceEnds[k] - 1]. The vertex numbers are 1-based point numbers. With 3 points or fewer
// the polygon is the only piece; otherwise consecutive duplicates and a repeated closing point
// are dropped, ears are cut until the rest is convex (or maxPieces pieces exist, or fewer than
// 4 vertices are left), and the rest becomes the last piece. Returns the piece count.
int dvdconvx_wvt(const double* x, const double* y, int n, int maxPieces, std::vector<int>& pieceEnds,
                 std::vector<int>& vertices);

// Orientation of the ring (positions 1..length of point numbers): the ring is normalised (a
// closing repeat and consecutive duplicates dropped) and rotated to begin with the vertex
// before the leftmost one. Returns -1 for a clockwise ring, +1 otherwise (also degenerate).
int fddsgd_wvt(const EarPoints& points, std::vector<int>& ring);
// 0 when the vertex at the 1-based ring position is convex or collinear, 1 when reflex.
int conv3test_wvt(int sign, int position, const EarPoints& points, const std::vector<int>& ring);
// 1 when the vertex at the position is an ear: convex, and no other ring vertex lies strictly
// inside the triangle it makes with its neighbours (a degenerate corner counts as an ear).
int dnvert_wvt(int sign, int position, const EarPoints& points, const std::vector<int>& ring);
// The last position 2 .. length - 1 that is an ear, or 0 when none is.
int dnxtri_wvt(int sign, const EarPoints& points, const std::vector<int>& ring);
// 1 when the vertex at the position has become a spike: the vertices at position + 2 x
// direction and position - direction lie in the same direction from it.
int inseg_wvt(int position, int direction, const EarPoints& points, const std::vector<int>& ring);
// Removes one 1-based position from the ring.
void rmcord_orx(int position, std::vector<int>& ring);

// Whether the polygon (closed implicitly) turns one way only; collinear points are allowed.
bool isConvexPolygon(const float* x, const float* y, int n);
