// Lines draped over the surface: each segment of a polyline is cut where it crosses a grid
// line, given z from the grid (linear along the crossed cell edge, bilinear at its ends),
// and drawn flat on the map (NULMAP) or in the perspective view (MSHVUE), where the pieces
// the surface hides are left out. Also the elevation of the grid at a point, and the pen of
// draped lines with its blank box.
#include <algorithm>
#include <cmath>

#include "krtdev/surface/krt_surface.h"

namespace {
// The cell [lines[i - 1], lines[i]] of non-uniform lines holding v, kept within 1..n - 1.
int cellOf(const float* lines, int n, float v) {
    const float* above = std::upper_bound(lines, lines + n, v);
    return std::clamp(int(above - lines), 1, n - 1);
}
}  // namespace

// ---------------------------------------------------------------------------- elevation
void qldhgt(float x, float y, const float* elevations, int columns, int /*rows*/, int nx,
            float xmin, float xmax, int ny, float ymin, float ymax, int spacingFlag,
            const float* columnCoordinates, const float* rowCoordinates, float& z, int iflnul,
            float zgdnul, float epsnul, int& status) {
    // Stays 1 on every early return, and z is then left as the caller had it, so z may be used
    // only when status comes back 0.
    status = 1;
    if (elevations == nullptr || nx < 2 || ny < 2 || columns < nx) return;
    // Within a ten-thousandth of the extent beyond the grid the border cell is extrapolated.
    const float tx = (xmax - xmin) / 10000, ty = (ymax - ymin) / 10000;
    if ((x < xmin && std::fabs(x - xmin) >= tx) || (x > xmax && std::fabs(x - xmax) >= tx) ||
        (y < ymin && std::fabs(y - ymin) >= ty) || (y > ymax && std::fabs(y - ymax) >= ty))
        return;
    int i = 0, j = 0;
    float xi = 0, yj = 0, dx = 0, dy = 0;
    if (spacingFlag == 1 && columnCoordinates != nullptr && rowCoordinates != nullptr) {
        i = cellOf(columnCoordinates, nx, x);
        j = cellOf(rowCoordinates, ny, y);
        xi = columnCoordinates[i - 1];
        yj = rowCoordinates[j - 1];
        dx = columnCoordinates[i] - xi;
        dy = rowCoordinates[j] - yj;
    } else {
        dx = (xmax - xmin) / float(nx - 1);
        dy = (ymax - ymin) / float(ny - 1);
        // Cells count from 1. A point on the far border falls one past the last cell and is
        // clamped into it: with xmin 0, dx 1 and nx 11, x = 10 gives 11, then 10, so xi is 9 and t
        // becomes 1.
        i = std::clamp(int(std::floor((x - xmin) / dx + 1)), 1, nx - 1);
        j = std::clamp(int(std::floor((y - ymin) / dy + 1)), 1, ny - 1);
        xi = xmin + float(i - 1) * dx;
        yj = ymin + float(j - 1) * dy;
    }
    auto at = [&](int c, int r) {
        // c and r count from 1 and the values lie row after row, `columns` apart, which may be
        // more than nx.
        return elevations[size_t(c - 1) + size_t(r - 1) * size_t(columns)];
    };
    const float z00 = at(i, j), z10 = at(i + 1, j), z01 = at(i, j + 1), z11 = at(i + 1, j + 1);
    // One null corner leaves the whole cell without a height, even for a point on an edge whose
    // own two ends are defined.
    if (iflnul == 1) {
        for (float corner : {z00, z10, z01, z11})
            if (std::fabs(corner - zgdnul) <= epsnul) return;
    }
    // Interpolates in x along the cell's lower and upper rows, then in y between the two results.
    // In the border margin t runs slightly outside 0 to 1, which extends the cell's own slope.
    const float t = (x - xi) / dx;
    const float a = z00 + t * (z10 - z00);
    const float b = z01 + t * (z11 - z01);
    z = a + (y - yj) / dy * (b - a);
    status = 0;
}

// ---------------------------------------------------------------------------- grid lines
void qldrng(float x1, float y1, float x2, float y2, const SurfaceGrid& grid, int& firstColumn,
            int& lastColumn, int& firstRow, int& lastRow, int& columnStep, int& rowStep) {
    // Gives the grid lines crossed in the order of travel. With xmin 0 and dx 1, going from x = 2
    // to 5 yields columns 4 to 6 (x = 3, 4, 5), and going back yields 6 to 4 with step -1. From
    // 2.2 to 2.7 it yields 4 to 3, an empty range that the caller's loop must accept.
    columnStep = x1 > x2 ? -1 : 1;
    rowStep = y1 > y2 ? -1 : 1;
    // A line through the low end is not crossed, one through the high end is.
    const int ca = int((std::min(x1, x2) - grid.xmin) / grid.dx + 2);
    const int cb = int((std::max(x1, x2) - grid.xmin) / grid.dx + 1);
    const int ra = int((std::min(y1, y2) - grid.ymin) / grid.dy + 2);
    const int rb = int((std::max(y1, y2) - grid.ymin) / grid.dy + 1);
    firstColumn = columnStep > 0 ? ca : cb;
    lastColumn = columnStep > 0 ? cb : ca;
    firstRow = rowStep > 0 ? ra : rb;
    lastRow = rowStep > 0 ? rb : ra;
}

void qldint(int column, int row, float x, float y, const SurfaceGrid& grid, float& z,
            bool& defined) {
    // A nonzero column means the point lies on that grid column and z is taken between two rows;
    // column 0 means it lies on the given row.
    defined = false;
    float z1 = 0, z2 = 0, fraction = 0;
    if (column != 0) {
        const int k = std::clamp(column, 1, grid.nx);
        // The extra 0.001 moves a point that rounding left just short of a row into the next cell.
        // With ymin 0 and dy 1, y = 2.9995 gives j = 4 and a fraction of -0.0005. The clamp keeps
        // j + 1 within the grid.
        const int j = std::clamp(int((y - grid.ymin) / grid.dy + 1.001f), 1, grid.ny - 1);
        z1 = grid.at(k, j);
        z2 = grid.at(k, j + 1);
        fraction = (y - grid.nodeY(j)) / grid.dy;
    } else {
        const int r = std::clamp(row, 1, grid.ny);
        const int i = std::clamp(int((x - grid.xmin) / grid.dx + 1.001f), 1, grid.nx - 1);
        z1 = grid.at(i, r);
        z2 = grid.at(i + 1, r);
        fraction = (x - grid.nodeX(i)) / grid.dx;
    }
    // Only the two ends of the crossed edge matter here, unlike the four corners qldhgt looks at.
    if (grid.isNull(z1) || grid.isNull(z2)) return;
    z = z1 + fraction * (z2 - z1);
    defined = true;
}

// ---------------------------------------------------------------------------- draping
namespace {
// Returns 0 where the grid has no height, so callers must go by `defined` and not by the value.
float gridHeight(const SurfaceGrid& grid, float x, float y, bool& defined) {
    float z = 0;
    int status = 1;
    qldhgt(x, y, grid.z, grid.stride, 0, grid.nx, grid.xmin, grid.xmax, grid.ny, grid.ymin,
           grid.ymax, 0, nullptr, nullptr, z, grid.nulls ? 1 : 0, grid.nullValue,
           grid.tolerance, status);
    defined = status == 0;
    return z;
}

// One piece between two successive points of a draped segment: drawn when both have a z.
void drapePiece(const float p[3], bool pDefined, const float q[3], bool qDefined, int type,
                const KrtSurfaceArgs& surface) {
    KrtDrapeState& drape = gKrtViewState.drape;
    // A gap at either end drops the piece and makes the next drawn piece begin with a move, so
    // that the gap isn't bridged.
    if (!pDefined || !qDefined) {
        drape.continues = 0;
        return;
    }
    float c[6];
    int code = 0;
    qleclp(p[0], p[1], p[2], q[0], q[1], q[2], c[0], c[1], c[2], c[3], c[4], c[5], code);
    if (code == 0) {
        drape.continues = 0;
        return;
    }
    // Pieces that join are drawn on without a move. A move is needed after a gap, and also when
    // the clip answers 1 or 3.
    if (drape.continues == 0 || code == 1 || code == 3) qldadp(0, c[0], c[1], c[2], type, surface);
    qldadp(1, c[3], c[4], c[5], type, surface);
    drape.continues = 1;
}
}  // namespace

// Two flags are at work. `continues` belongs to the caller and says that drape.endZ is the height
// at this segment's start; drape.continues says that the pen already stands at the end of the last
// piece.
void qldlna(int& continues, float x1, float y1, float x2, float y2, int type,
            const KrtSurfaceArgs& surface) {
    KrtDrapeState& drape = gKrtViewState.drape;
    const SurfaceGrid grid = surfaceGrid(surface);
    const float rect[4] = {grid.xmin, grid.xmax, grid.ymin, grid.ymax};
    const float from[2] = {x1, y1}, to[2] = {x2, y2};
    float start[2], end[2];
    int clip = 0;
    qlclip(from, to, rect, start, end, clip);
    if (clip == 1) {
        drape.continues = 0;
        continues = 0;
        return;
    }
    // Once the clip has shifted the start, drape.endZ no longer belongs to it and the height must
    // be read from the grid again. If only the far end was cut, the saved height still holds.
    if (clip == -1) {
        drape.continues = 0;
        if (start[0] != x1 || start[1] != y1) continues = 0;
    }

    float previous[3] = {start[0], start[1], 0};
    bool previousDefined = true;
    if (continues == 1) {
        previous[2] = drape.endZ;
    } else {
        previous[2] = gridHeight(grid, start[0], start[1], previousDefined);
    }
    drape.previousUndefined = previousDefined ? 0 : 1;

    const float sx = start[0], sy = start[1], ex = end[0], ey = end[1];
    int column = 0, lastColumn = 0, row = 0, lastRow = 0, columnStep = 1, rowStep = 1;
    qldrng(sx, sy, ex, ey, grid, column, lastColumn, row, lastRow, columnStep, rowStep);
    auto remains = [](int index, int last, int step) {
        return step > 0 ? index <= last : index >= last;
    };
    // Merges column and row crossings by distance from the start. On a unit grid from 0, going
    // from (0.5, 0.2) to (2.5, 1.2) meets column 2 at (1, 0.45), column 3 at (2, 0.95), then row 2
    // at (2.1, 1). Each pass uses up at least one index, so the loop ends.
    while (remains(column, lastColumn, columnStep) || remains(row, lastRow, rowStep)) {
        bool haveColumn = false, haveRow = false;
        float cx = 0, cy = 0, rx = 0, ry = 0;
        if (remains(column, lastColumn, columnStep)) {
            if (sx != ex) {
                cx = grid.nodeX(column);
                cy = sy + (cx - sx) / (ex - sx) * (ey - sy);
                haveColumn = true;
            } else {
                // A segment of constant x can't cross a column; the index is passed over to avoid
                // dividing by zero and to keep the loop moving.
                column += columnStep;
            }
        }
        if (remains(row, lastRow, rowStep)) {
            if (sy != ey) {
                ry = grid.nodeY(row);
                rx = sx + (ry - sy) / (ey - sy) * (ex - sx);
                haveRow = true;
            } else {
                row += rowStep;
            }
        }
        if (!haveColumn && !haveRow) continue;
        // The nearer crossing first; a tie takes the row line.
        const float dColumn = (cx - sx) * (cx - sx) + (cy - sy) * (cy - sy);
        const float dRow = (rx - sx) * (rx - sx) + (ry - sy) * (ry - sy);
        // At a grid node both crossings coincide, so the column follows in the next pass as a
        // piece without length.
        const bool takeRow = haveRow && (!haveColumn || dRow <= dColumn);
        float point[3] = {takeRow ? rx : cx, takeRow ? ry : cy, 0};
        bool defined = false;
        if (takeRow) {
            qldint(0, row, point[0], point[1], grid, point[2], defined);
            row += rowStep;
        } else {
            qldint(column, 0, point[0], point[1], grid, point[2], defined);
            column += columnStep;
        }
        drapePiece(previous, previousDefined, point, defined, type, surface);
        // An undefined crossing is carried on as well, so the pieces on both sides of it are left
        // out.
        std::copy(point, point + 3, previous);
        previousDefined = defined;
    }
    bool endDefined = false;
    const float last[3] = {ex, ey, gridHeight(grid, ex, ey, endDefined)};
    drapePiece(previous, previousDefined, last, endDefined, type, surface);
    drape.previousUndefined = endDefined ? 0 : 1;
    drape.endX = ex;
    drape.endY = ey;
    // Saved for the next segment of the polyline, which reuses it instead of interpolating again
    // while `continues` is 1.
    drape.endZ = last[2];
    continues = endDefined ? 1 : 0;
}

void qldlne(const float* x, const float* y, int n, int type, const KrtSurfaceArgs& surface) {
    if (n < 2) return;
    const KrtGridState& g = gKrtGridState;
    float originX = 0, originY = 0;
    qlgxym(originX, originY);
    KrtDrapeState& drape = gKrtViewState.drape;
    // The drape state is global, so without this reset a new polyline could be joined to the end
    // of the one before.
    drape.continues = 0;
    drape.previousUndefined = 0;
    int continues = 0;
    // Tested on the caller's x before the origin is taken off, since the shift would hide the null
    // value.
    auto nullX = [&](float v) { return g.iflnul == 1 && std::fabs(v - g.zgdnul) <= g.epsnul; };
    for (int k = 0; k + 1 < n; ++k) {
        // A null x breaks the polyline.
        if (nullX(x[k]) || nullX(x[k + 1])) {
            continues = 0;
            drape.continues = 0;
            continue;
        }
        qldlna(continues, x[k] - originX, y[k] - originY, x[k + 1] - originX, y[k + 1] - originY,
               type, surface);
    }
    qliplt(0, 0, 3);
}

void qlslne(const float* x, const float* y, int n, int type, const KrtSurfaceArgs& surface) {
    if (type == 0) return;
    // The 4 and the 5 further down form a pair around the line, as in qlplne's type 2. qldlne's
    // early return for short input still reaches the 5.
    if (type == 2) qliplt(0, 0, 4);
    qldlne(x, y, n, type, surface);
    if (type == 2) qliplt(0, 0, 5);
    qldpnt(0, 0, 0, type);
}

// ---------------------------------------------------------------------------- points and pen
void qldadp(int op, float x, float y, float z, int type, const KrtSurfaceArgs& surface) {
    float px = 0, py = 0;
    // Only surface kind 4 draws in the view with hidden parts left out; the others ignore z and
    // draw flat.
    if (gKrtSectionState.surfaceKind != 4) {
        qlcpwn(x, y, px, py);
        qldpnt(op, px, py, type);
        return;
    }
    KrtDrapeState& drape = gKrtViewState.drape;
    int code = 0;
    qlsvis(x, y, z, surface, code);
    const float q[3] = {x, y, z};
    if (op == 0) {
        // A hidden start makes no move, but its position and code are still stored below, so the
        // next draw can find where the line comes into sight.
        if (code != 0) {
            qlcpvu(x, y, z, px, py);
            qldpnt(0, px, py, type);
        }
    } else {
        const float p[3] = {drape.lastX, drape.lastY, drape.lastZ};
        const int previous = drape.lastVisibility;
        if (previous == 0 && code != 0) {
            // Out from behind the surface: from the change point on.
            float change[3];
            // The visible end and its code go first, hence q before p here and p before q when the
            // line goes out of sight.
            qlchng(surface, q, p, code, change);
            qlcpvu(change[0], change[1], change[2], px, py);
            qldpnt(0, px, py, type);
            qlcpvu(x, y, z, px, py);
            qldpnt(1, px, py, type);
        } else if (previous != 0 && code == 0) {
            float change[3];
            qlchng(surface, p, q, previous, change);
            qlcpvu(change[0], change[1], change[2], px, py);
            qldpnt(1, px, py, type);
        } else if (previous != 0) {
            // Two different nonzero codes both count as visible, and no change point is sought
            // between them.
            qlcpvu(x, y, z, px, py);
            qldpnt(1, px, py, type);
        }
    }
    drape.lastX = x;
    drape.lastY = y;
    drape.lastZ = z;
    drape.lastVisibility = code;
}

void qlepnt(int op, float x, float y, int type) {
    if (type == 0) return;
    auto pen = [type](float px, float py, bool draw) {
        if (type > 2)
            qldash(px, py, type, draw ? 1 : 2);
        else
            qliplt(px, py, draw ? 1 : 2);
    };
    KrtDrapeState& drape = gKrtViewState.drape;
    const KrtSectionState& section = gKrtSectionState;
    if (op <= 0) {
        pen(x, y, false);
    } else if (section.blankBox != 1) {
        pen(x, y, true);
    } else {
        // The stroke leaves out the part inside the blank box.
        float c1x = 0, c1y = 0, c2x = 0, c2y = 0;
        int code = 0;
        qldclp(drape.penX, drape.penY, x, y, section.blankBoxRect, c1x, c1y, c2x, c2y, code);
        if (code == 1) {
            pen(x, y, true);
        } else if (code == -1) {
            // c1 to c2 is the part inside the box. If c1 is the pen's own position, the stroke
            // starts inside and only the part after c2 is drawn. Otherwise, with a box from x = 2
            // to 4 and a stroke from 0 to 6, it draws to 2, moves to 4 and draws to 6.
            if (c1x == drape.penX && c1y == drape.penY) {
                pen(c2x, c2y, false);
                pen(x, y, true);
            } else {
                pen(c1x, c1y, true);
                pen(c2x, c2y, false);
                if (c2x != x || c2y != y) pen(x, y, true);
            }
        }
    }
    // Kept even when the box swallowed the whole stroke, because the next stroke must be clipped
    // from its true start.
    drape.penX = x;
    drape.penY = y;
}
