// Where the nodes of a grid's (x, y) lattice lie: its origin, the unit directions of its
// columns and rows, and its node spacing, taken from the grid's header through the data
// library's grid geometry queries. A node (column i, row j) lies at the origin plus i
// spacings along the column direction plus j along the row direction, as the grid's Space
// places it; a world point's position in the lattice's frame is its offset from the origin
// projected on the two directions, in length units.
#pragma once

struct DataHeader;

struct LatticeFrame {
    double x0 = 0, y0 = 0;         // the first node
    double column[2] = {1, 0};     // unit direction of increasing column
    double row[2] = {0, 1};        // unit direction of increasing row
    double sx = 1, sy = 1;         // node spacing along each
    double xLength = 0, yLength = 0;
    int nx = 0, ny = 0;

    // World position of node (i, j) (fractional indices allowed).
    void node(double i, double j, double* x, double* y) const {
        *x = x0 + i * sx * column[0] + j * sy * row[0];
        *y = y0 + i * sx * column[1] + j * sy * row[1];
    }
    // The point's position (u, v) in the frame, in length units.
    void position(double x, double y, double* u, double* v) const {
        const double dx = x - x0, dy = y - y0;
        *u = dx * column[0] + dy * column[1];
        *v = dx * row[0] + dy * row[1];
    }
};

// The frame of a 2D or 3D grid header. 0; 1 when a query fails (origin: "pivot", lengths:
// "range", axes: "rotation"; *what names the failing query when given).
int latticeFrameOf(const DataHeader* header, LatticeFrame* frame, const char** what = nullptr);
