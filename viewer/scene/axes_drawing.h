// Scene furniture that frames the model: the axes box (the model box's outline with its
// three edges from the minimum corner in the origin colour), the rotation axes (the unit box
// of a rotated model frame with red, green and blue axes), the slice markers (L-shaped marks
// on the box edges where the cuts and, in chair mode, the chair cuts lie) and the tick lattice
// (grid lines at the axis ticks on the box faces the eye looks at).
//
// Drawn in scene coordinates (relative to the model centre, the box from minus to plus the
// half ranges); the rotated-frame variants in unit coordinates (0 to 1 on each axis) under
// the model transform's matrix. They read the current window record, gModelBounds, the cut
// state gGridCut and the axes settings. Main thread only; the model window's context must be
// current.
#pragma once

// ---- settings --------------------------------------------------------------------------------------

// The rotation axes and the axes box's origin edges use the axes line width but at least 2.
// The axes line-width command sets both through setAxesLineWidth; resetAxes puts this back
// to 2.
extern int gRotationAxesLineWidth;
// axespixwid = width; the rotation-axes width = max(width, 2).
void setAxesLineWidth(int width);

// The 3D grid's cuts, for the slice markers while slicing acts on the 3D grid: world
// positions of the lower, upper and chair slices, the grid's extent, and its 1-based slice
// indices and node counts. The 3D grid model installs the provider; it returns 0 when it has
// no grid. While none is installed the markers show the faces and data cuts.
struct GridSliceMarkerSource {
    double lower[3] = {0, 0, 0}, upper[3] = {0, 0, 0}, chair[3] = {0, 0, 0};
    double extentMin[3] = {0, 0, 0}, extentMax[3] = {0, 0, 0};
    int lowerIndex[3] = {1, 1, 1}, upperIndex[3] = {2, 2, 2}, nodeCount[3] = {2, 2, 2};
};
extern int (*gGridSliceMarkerProvider)(GridSliceMarkerSource& out);

// ---- drawing ---------------------------------------------------------------------------------------

// The axes box around the given box (the scene passes minus and plus the half ranges),
// enlarged by range / 600 of its axis on each side; nine edges in axesrgb at axespixwid,
// the three edges from the minimum corner in axesoriginrgb at the rotation-axes width.
void drawAxesBox(double xMin, double xMax, double yMin, double yMax, double zMin, double zMax);
// The unit box of the rotated frame with its X, Y and Z axes in red, green and blue.
void drawRotationAxes();
// The slice markers on the axes box, and the same in the rotated frame's unit box.
void drawSliceMarkers();
void drawSliceMarkersRotated();
// The tick lattice on the box faces chosen by the window's front sides.
void drawTickLattice();

// ---- pieces (for the drawing and its tests) ---------------------------------------------------

// The points of one set of slice markers: per axis the cut point P, the edge point E, the
// inner point T (the arm's end) and, in chair mode, the chair point K.
struct SliceMarkerPoints {
    double cut[3] = {0, 0, 0};
    double edge[3] = {0, 0, 0};
    double inner[3] = {0, 0, 0};
    double chair[3] = {0, 0, 0};
};
// From the faces and data cuts, and from the 3D grid's cuts (scene coordinates).
void computeSliceMarkers(SliceMarkerPoints& out);
void computeGridSliceMarkers(const GridSliceMarkerSource& grid, SliceMarkerPoints& out);
// The same in the rotated frame's unit coordinates.
void computeSliceFractions(SliceMarkerPoints& out);
void computeGridSliceFractions(const GridSliceMarkerSource& grid, SliceMarkerPoints& out);

// The first lattice tick strictly above lowerBound (world units) that lies on the grid of
// interval through reference.
double firstLatticeTick(double lowerBound, double reference, double interval);

// Installs the lattice, the axes box, the rotation axes and the slice markers as layers of
// the scene.
void installAxesDrawing();
