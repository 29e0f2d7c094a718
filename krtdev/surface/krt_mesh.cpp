// MSHVUE's work: an elevation grid drawn in perspective as a mesh of its lines of constant x
// and constant y, with what the surface itself hides left out, and the block sides under it.
// The horizon is built first; then every node's visibility is decided once against it
// (stored two bits a node in the work array while the x lines are drawn, read back for the
// y lines), and where it changes along a segment the change point is found by halving.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "krtdev/surface/krt_surface.h"

namespace {
// Node codes: 15 two-bit fields a word, each holding code + 1.
constexpr int kCodesPerWord = 15;

// Work arrays larger than this take two-word list nodes: a one-word node's next field has
// 15 bits.
constexpr int kOneWordNodeLimit = 32767;
// Column and row indices above this take two-word horizon entries (12-bit fields).
constexpr int kOneWordEntryIndexLimit = 4095;

void setEdge(const SurfaceGrid& grid, int i1, int j1, int i2, int j2) {
    KrtMeshPassState& m = gKrtViewState.mesh;
    m.i1 = i1;
    m.j1 = j1;
    m.i2 = i2;
    m.j2 = j2;
    m.x1 = grid.nodeX(i1);
    m.y1 = grid.nodeY(j1);
    m.z1 = grid.at(i1, j1);
    m.x2 = grid.nodeX(i2);
    m.y2 = grid.nodeY(j2);
    m.z2 = grid.at(i2, j2);
}

// The six nodes of an interior edge: its ends P1, P2 and the four beside it.
void visitInteriorEdge(const KrtSurfaceArgs& surface, const SurfaceGrid& grid,
                       const int nodes[6][2]) {
    float p[6][3];
    for (int k = 0; k < 6; ++k) {
        p[k][0] = grid.nodeX(nodes[k][0]);
        p[k][1] = grid.nodeY(nodes[k][1]);
        p[k][2] = grid.at(nodes[k][0], nodes[k][1]);
    }
    const bool nullPass = gKrtViewState.mesh.nullPass != 0;
    if (grid.nulls) {
        for (int k = 0; k < 6; ++k) {
            if (!grid.isNull(p[k][2])) continue;
            if (nullPass) {
                setEdge(grid, nodes[0][0], nodes[0][1], nodes[1][0], nodes[1][1]);
                qlhtst(surface, p);
            }
            return;
        }
        if (nullPass) return;
    }
    int add = 0;
    qlrtst(surface, p, add);
    if (add != 0) {
        setEdge(grid, nodes[0][0], nodes[0][1], nodes[1][0], nodes[1][1]);
        qladdr(surface);
    }
}

void addEdge(const KrtSurfaceArgs& surface, const SurfaceGrid& grid, int i1, int j1, int i2,
             int j2) {
    setEdge(grid, i1, j1, i2, j2);
    qladdr(surface);
}

}  // namespace

// ---------------------------------------------------------------------------- work array
void qlsint(int* work, int workSize) {
    KrtHorizonState& h = gKrtViewState.horizon;
    const KrtGridState& g = gKrtGridState;
    if (workSize > kOneWordNodeLimit) gKrtRunState.horizonNodeWords = 2;
    const int nx = g.inmxcl, ny = g.inmyrw;
    h = KrtHorizonState{};
    h.nodeWords = gKrtRunState.horizonNodeWords;
    h.entryWords = nx > kOneWordEntryIndexLimit || ny > kOneWordEntryIndexLimit ? 2 : 1;
    h.codeWords = int((static_cast<long long>(nx) * ny + kCodesPerWord - 1) / kCodesPerWord);
    h.bins = std::max((nx + ny) / 2, 100);
    h.fixedWords = h.nodeWords + h.codeWords + h.nodeWords * h.bins;
    h.workSize = work != nullptr ? workSize : 0;
    h.nextNode = h.fixedWords + 1;
    h.nextEntry = h.workSize + 1;
    h.wordsUsed = h.fixedWords;
    if (h.workSize < h.fixedWords) h.overflow = 1;
    if (work == nullptr) return;
    const int codes = std::min(workSize, h.codeWords);
    std::fill(work, work + codes, INT_MAX);
    std::fill(work + codes, work + workSize, 0);
}

void qlgetv(int i, int j, int& code, const int* work) {
    const long long k = (i - 1) + static_cast<long long>(j - 1) * gKrtGridState.inmxcl;
    const int shift = 2 * int(k % kCodesPerWord);
    code = ((work[k / kCodesPerWord] >> shift) & 3) - 1;
}

void qlputv(int i, int j, int code, int* work) {
    const long long k = (i - 1) + static_cast<long long>(j - 1) * gKrtGridState.inmxcl;
    const int shift = 2 * int(k % kCodesPerWord);
    int& w = work[k / kCodesPerWord];
    w = (w & ~(3 << shift)) | (((code + 1) & 3) << shift);
}

// ---------------------------------------------------------------------------- horizon build
void qledge(const KrtSurfaceArgs& surface) {
    const KrtGridState& g = gKrtGridState;
    const float x0 = g.workXmin, x1 = g.workXmax, y0 = g.workYmin, y1 = g.workYmax;
    const float ex = gKrtViewState.eyeWork[0], ey = gKrtViewState.eyeWork[1];
    // The two corners that bound the grid's bearings from the eye.
    float p[2] = {ex + 1, ey}, q[2] = {ex + 1, ey};
    const bool inside = ex >= x0 && ex <= x1 && ey >= y0 && ey <= y1;
    if (ex > x1) {
        if (ey < y0) p[0] = x0, p[1] = y0, q[0] = x1, q[1] = y1;
        else if (ey > y1) p[0] = x0, p[1] = y1, q[0] = x1, q[1] = y0;
        else p[0] = x1, p[1] = y0, q[0] = x1, q[1] = y1;
    } else if (ex < x0) {
        if (ey < y0) p[0] = x0, p[1] = y1, q[0] = x1, q[1] = y0;
        else if (ey > y1) p[0] = x1, p[1] = y1, q[0] = x0, q[1] = y0;
        else p[0] = x0, p[1] = y0, q[0] = x0, q[1] = y1;
    } else if (ey < y0) {
        p[0] = x0, p[1] = y0, q[0] = x1, q[1] = y0;
    } else if (ey > y1) {
        p[0] = x0, p[1] = y1, q[0] = x1, q[1] = y1;
    }
    qlsetr(p[0], p[1], q[0], q[1]);
    if (inside) qlover(surface, ex, ey);
    qlrxmn(surface);
    qlrxmx(surface);
    qlrymn(surface);
    qlrymx(surface);
}

void qlover(const KrtSurfaceArgs& surface, float ex, float ey) {
    const SurfaceGrid grid = surfaceGrid(surface);
    // Every cell whose x and y ranges hold the eye (more than one when it is on a grid line).
    const int ci = std::clamp(int((ex - grid.xmin) / grid.dx) + 1, 1, grid.nx - 1);
    const int cj = std::clamp(int((ey - grid.ymin) / grid.dy) + 1, 1, grid.ny - 1);
    for (int j = std::max(1, cj - 1); j <= std::min(grid.ny - 1, cj + 1); ++j) {
        if (!(grid.nodeY(j) <= ey && ey <= grid.nodeY(j + 1))) continue;
        for (int i = std::max(1, ci - 1); i <= std::min(grid.nx - 1, ci + 1); ++i) {
            if (!(grid.nodeX(i) <= ex && ex <= grid.nodeX(i + 1))) continue;
            addEdge(surface, grid, i, j, i + 1, j);
            addEdge(surface, grid, i, j + 1, i + 1, j + 1);
            addEdge(surface, grid, i, j, i, j + 1);
            addEdge(surface, grid, i + 1, j, i + 1, j + 1);
        }
    }
}

void qlrxmn(const KrtSurfaceArgs& surface) {
    const SurfaceGrid grid = surfaceGrid(surface);
    for (int j = 1; j < grid.ny; ++j) addEdge(surface, grid, 1, j, 1, j + 1);
}

void qlrxmx(const KrtSurfaceArgs& surface) {
    const SurfaceGrid grid = surfaceGrid(surface);
    for (int j = 1; j < grid.ny; ++j) addEdge(surface, grid, grid.nx, j, grid.nx, j + 1);
}

void qlrymn(const KrtSurfaceArgs& surface) {
    const SurfaceGrid grid = surfaceGrid(surface);
    for (int i = 1; i < grid.nx; ++i) addEdge(surface, grid, i, 1, i + 1, 1);
}

void qlrymx(const KrtSurfaceArgs& surface) {
    const SurfaceGrid grid = surfaceGrid(surface);
    for (int i = 1; i < grid.nx; ++i) addEdge(surface, grid, i, grid.ny, i + 1, grid.ny);
}

void qlshle(const KrtSurfaceArgs& surface) {
    gKrtViewState.mesh.nullPass = 1;
    qlxrxx(surface);
    qlyrxx(surface);
}

void qlxrxx(const KrtSurfaceArgs& surface) {
    const SurfaceGrid grid = surfaceGrid(surface);
    for (int j = 2; j < grid.ny; ++j) {
        for (int i = 1; i < grid.nx; ++i) {
            const int nodes[6][2] = {{i, j},         {i + 1, j},     {i, j + 1},
                                     {i, j - 1},     {i + 1, j + 1}, {i + 1, j - 1}};
            visitInteriorEdge(surface, grid, nodes);
        }
    }
}

void qlyrxx(const KrtSurfaceArgs& surface) {
    const SurfaceGrid grid = surfaceGrid(surface);
    for (int j = 1; j < grid.ny; ++j) {
        for (int i = 2; i < grid.nx; ++i) {
            const int nodes[6][2] = {{i, j},     {i, j + 1},     {i - 1, j},
                                     {i + 1, j}, {i - 1, j + 1}, {i + 1, j + 1}};
            visitInteriorEdge(surface, grid, nodes);
        }
    }
}

void qlrdge(const KrtSurfaceArgs& surface) {
    KrtMeshPassState& m = gKrtViewState.mesh;
    m.phase = 1;
    m.nullPass = 0;
    qledge(surface);
    if (gKrtGridState.iflnul != 0) {
        m.phase = 2;
        qlshle(surface);
    }
    m.phase = 0;
    m.nullPass = 0;
    qlxrxx(surface);
    qlyrxx(surface);
}

// ---------------------------------------------------------------------------- mesh lines
void qlxsrf(const KrtSurfaceArgs& surface) {
    const SurfaceGrid grid = surfaceGrid(surface);
    gKrtViewState.mesh.pass = 1;
    // Rows in bands of 100 segments; within a band the columns alternately up and down.
    for (int bandStart = 1;;) {
        const int bandEnd = std::min(grid.ny, bandStart + 100);
        for (int i = 1; i <= grid.nx; ++i) {
            const bool up = (i - 1) % 2 == 0;
            int known = -1;  // the code of the node the last segment ended on
            for (int k = 0; k < bandEnd - bandStart; ++k) {
                const int j1 = up ? bandStart + k : bandEnd - k;
                const int j2 = up ? j1 + 1 : j1 - 1;
                setEdge(grid, i, j1, i, j2);
                qlshlr(surface, known, known);
            }
        }
        if (bandEnd >= grid.ny) break;
        bandStart = bandEnd;
    }
}

void qlysrf(const KrtSurfaceArgs& surface) {
    const SurfaceGrid grid = surfaceGrid(surface);
    gKrtViewState.mesh.pass = 0;
    for (int j = 1; j <= grid.ny; ++j) {
        const bool rightwards = (j - 1) % 2 == 0;
        for (int k = 0; k < grid.nx - 1; ++k) {
            const int i1 = rightwards ? 1 + k : grid.nx - k;
            const int i2 = rightwards ? i1 + 1 : i1 - 1;
            setEdge(grid, i1, j, i2, j);
            int ignored = -1;
            qlshlr(surface, -1, ignored);
        }
    }
}

void qlshlr(const KrtSurfaceArgs& surface, int known1, int& code2) {
    const KrtMeshPassState& m = gKrtViewState.mesh;
    const SurfaceGrid grid = surfaceGrid(surface);
    code2 = -1;
    if (grid.isNull(m.z1) || grid.isNull(m.z2)) return;
    const float p1[3] = {m.x1, m.y1, m.z1}, p2[3] = {m.x2, m.y2, m.z2};
    // The x lines decide each node's code and store it; the y lines read it back. A code 2
    // read back is decided again: it also marks a node no x line reached (its column
    // neighbours null).
    auto code = [&](const float p[3], int i, int j, int known) {
        int c = known;
        if (m.pass == 1) {
            if (c < 0) {
                qlsvis(p[0], p[1], p[2], surface, c);
                qlputv(i, j, c, surface.work);
            }
        } else {
            qlgetv(i, j, c, surface.work);
            if (c == 2) qlsvis(p[0], p[1], p[2], surface, c);
        }
        return c;
    };
    const int c1 = code(p1, m.i1, m.j1, known1);
    const int c2 = code(p2, m.i2, m.j2, -1);
    code2 = c2;
    if (c1 == 0 && c2 == 0) return;
    float start[3] = {p1[0], p1[1], p1[2]}, end[3] = {p2[0], p2[1], p2[2]};
    if (c1 == 0)
        qlchng(surface, p2, p1, c2, start);
    else if (c2 == 0)
        qlchng(surface, p1, p2, c1, end);
    const float xs[2] = {start[0], end[0]}, ys[2] = {start[1], end[1]}, zs[2] = {start[2], end[2]};
    // With the z band on, only the part of the visible run within it is drawn. The nodes'
    // codes above are decided whatever the band, as the lines of constant y read them back.
    int band = 0;
    float low = 0, high = 0;
    qlgzbd(band, low, high);
    if (band != 0) {
        float bx[2], by[2], bz[2];
        int inBand = 0;
        qlzint(xs, ys, zs, low, high, bx, by, bz, inBand);
        if (inBand == 1) return;
        qlvlne(bx, by, bz, 2, 1);
        return;
    }
    qlvlne(xs, ys, zs, 2, 1);
}

int changeHalvings(float inches) {
    // Enough halvings to place the change within about 0.01 inch.
    static const float kLimits[10] = {0.01f, 0.02f, 0.04f, 0.08f, 0.16f,
                                      0.32f, 0.64f, 1.25f, 2.5f,  5.0f};
    for (int k = 0; k < 10; ++k)
        if (inches <= kLimits[k]) return k + 1;
    return 11;
}

void qlchng(const KrtSurfaceArgs& surface, const float a[3], const float b[3], int codeA,
            float x[3]) {
    float ax = 0, ay = 0, bx = 0, by = 0;
    qlcpvu(a[0], a[1], a[2], ax, ay);
    qlcpvu(b[0], b[1], b[2], bx, by);
    const int halvings = changeHalvings(std::hypot(bx - ax, by - ay) * gKrtFrameState.pageScale);
    halveToChange(a, b, codeA, halvings, x, [&surface](const float* p) {
        int code = 0;
        qlsvis(p[0], p[1], p[2], surface, code);
        return code;
    });
}

void qlvlne(const float* x, const float* y, const float* z, int n, int type) {
    if (n <= 0) return;
    float px[2], py[2];
    float* pagesX = px;
    float* pagesY = py;
    std::vector<float> manyX, manyY;
    if (n > 2) {
        manyX.resize(size_t(n));
        manyY.resize(size_t(n));
        pagesX = manyX.data();
        pagesY = manyY.data();
    }
    for (int k = 0; k < n; ++k) qlcpvu(x[k], y[k], z[k], pagesX[k], pagesY[k]);
    if (type == 2) {
        krtBoldPolyline(pagesX, pagesY, n);
    } else if (type > 2) {
        for (int k = 0; k < n; ++k) qldash(pagesX[k], pagesY[k], type, k == 0 ? 2 : 1);
    } else {
        for (int k = 0; k < n; ++k) qliplt(pagesX[k], pagesY[k], k == 0 ? 2 : 1);
    }
}

// ---------------------------------------------------------------------------- block sides
void qlblkv(float baseZ, const KrtSurfaceArgs& surface) {
    const SurfaceGrid grid = surfaceGrid(surface);
    const float* eye = gKrtViewState.eyeWork;
    float originX = 0, originY = 0;
    qlgxym(originX, originY);
    const float x0 = grid.xmin + originX, x1 = grid.xmax + originX;
    const float y0 = grid.ymin + originY, y1 = grid.ymax + originY;
    auto corner = [&](int i, int j) {
        const float z = grid.at(i, j);
        return grid.isNull(z) ? baseZ : z;
    };
    const float z00 = corner(1, 1), z10 = corner(grid.nx, 1);
    const float z01 = corner(1, grid.ny), z11 = corner(grid.nx, grid.ny);
    auto side = [&](float xa, float ya, float za, float xb, float yb, float zb) {
        const float xs[4] = {xa, xa, xb, xb}, ys[4] = {ya, ya, yb, yb};
        const float zs[4] = {za, baseZ, baseZ, zb};
        qlvlnc(xs, ys, zs, 4);
    };
    if (eye[1] < grid.ymin) side(x0, y0, z00, x1, y0, z10);
    if (eye[1] > grid.ymax) side(x0, y1, z01, x1, y1, z11);
    if (eye[0] < grid.xmin) side(x0, y0, z00, x0, y1, z01);
    if (eye[0] > grid.xmax) side(x1, y0, z10, x1, y1, z11);
    if (eye[2] < baseZ) {
        const float xs[5] = {x0, x0, x1, x1, x0}, ys[5] = {y0, y1, y1, y0, y0};
        const float zs[5] = {baseZ, baseZ, baseZ, baseZ, baseZ};
        qlvlnc(xs, ys, zs, 5);
    }
}

void qlvlnc(const float* x, const float* y, const float* z, int n) {
    float originX = 0, originY = 0;
    qlgxym(originX, originY);
    for (int k = 0; k + 1 < n; ++k) {
        float c[6];
        int code = 0;
        qleclp(x[k] - originX, y[k] - originY, z[k], x[k + 1] - originX, y[k + 1] - originY,
               z[k + 1], c[0], c[1], c[2], c[3], c[4], c[5], code);
        if (code == 0) continue;
        float px = 0, py = 0;
        if (k == 0 || code == 1 || code == 3) {
            qlcpvu(c[0], c[1], c[2], px, py);
            qliplt(px, py, 2);
        }
        qlcpvu(c[3], c[4], c[5], px, py);
        qliplt(px, py, 1);
    }
}

// ---------------------------------------------------------------------------- MSHVUE
void mshvueWork(float* elevations, int columns, int rows, int* work, int workSize) {
    qlpbnd();
    KrtPlotState& plot = gKrtPlotState;
    plot.extentOn = true;
    plot.extentMaxX = plot.extentMaxY = -100;
    plot.extentMinX = plot.extentMinY = 100;
    qlpsta(17);
    gKrtSectionState.surfaceKind = 4;
    qlxyof();

    KrtViewState& view = gKrtViewState;
    const KrtGridState& grid = gKrtGridState;
    if (elevations == nullptr) return;
    qlzrge(elevations, columns, grid.inmxcl, grid.inmyrw, view.zmin, view.zmax);
    if (view.iflslb == 2 || view.iflslb == 3) view.zmin = view.slbhgt;
    view.baseZ = view.zmin;

    qlsint(work, workSize);
    float xFuzz = 0, yFuzz = 0;
    qlcfuz(xFuzz, yFuzz);
    qlprjc();
    qlzset();
    if ((view.iflslb == 0 || view.iflslb == 1) && view.slbhgt != 0.0f) {
        // The slab height is a height on the page: the base goes that far below the lowest
        // z, measured at the near corner.
        const float top = view.zmax != view.zmin ? view.zmax : view.zmin + 1;
        float bx = 0, by = 0, tx = 0, ty = 0;
        qlcpvu(view.nearCorner[0], view.nearCorner[1], view.zmin, bx, by);
        qlcpvu(view.nearCorner[0], view.nearCorner[1], top, tx, ty);
        const float length = std::hypot(tx - bx, ty - by);
        if (length != 0.0f) {
            view.baseZ = view.zmin - view.slbhgt * (top - view.zmin) / length;
            qlprjc();
        }
    }
    qlrtio();

    const KrtSurfaceArgs surface{elevations, columns, rows, work, workSize};
    KrtHorizonState& horizon = view.horizon;
    horizon.ready = 2;  // being built: the silhouette test walks what is there
    qlrdge(surface);
    KrtSectionState& section = gKrtSectionState;
    const int used = int(std::min<long long>(horizon.wordsUsed, INT_MAX));
    if (horizon.overflow != 0) {
        horizon.ready = 0;
        section.intSlots[0] = 5;
        section.intSlots[1] = used;
        int severity = 0;
        qlloge(kRoutineMshvue, 1, severity);
        return;
    }
    horizon.ready = 1;

    qlpsta(109);
    qlxsrf(surface);
    qlpsta(110);
    qlysrf(surface);
    if (view.iflslb == 0 || view.iflslb == 2) {
        qlpsta(104);
        qlblkv(view.baseZ, surface);
    }
    qllogt();
    section.intSlots[0] = used;
    qllogm(kRoutineMshvue, 1);
}
