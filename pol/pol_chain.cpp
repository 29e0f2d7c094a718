// Chaining: the stored pieces are linked end to start into chains, open chains are joined or
// repaired, the closed rings are sorted into outer rings (clockwise) and holes (counter-
// clockwise), each hole goes with the outer ring that holds it, and the polygons are written.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "pol/pol_internal.h"

namespace {
// Tables whose size the chain count sets; held by the library, grown as needed.
std::vector<int> gChainLast;
std::vector<char> gChainClosed;
std::vector<int> gRingCount;
std::vector<double> gBoxXmin, gBoxXmax, gBoxYmin, gBoxYmax;
std::vector<int> gPath;
// The start points of the stored segments in a uniform grid of cells at least twice the
// joining box wide, so that a search box meets at most two cells per axis.
struct StartGrid {
    bool valid = false;
    double x0 = 0.0, y0 = 0.0, columnScale = 1.0, rowScale = 1.0;
    int columns = 1, rows = 1;
    std::vector<int> cellStart, items, cellOf, fill;

    static int slot(double v, double origin, double scale, int count) {
        const double s = (v - origin) * scale;
        if (!(s >= 0.0)) return 0;
        if (s >= (double)count) return count - 1;
        return (int)s;
    }
    void build(const double* sx, const double* sy, int numseg, double wide) {
        double xmin = sx[1], xmax = sx[1], ymin = sy[1], ymax = sy[1];
        for (int k = 2; k <= numseg; ++k) {
            xmin = std::min(xmin, sx[k]);
            xmax = std::max(xmax, sx[k]);
            ymin = std::min(ymin, sy[k]);
            ymax = std::max(ymax, sy[k]);
        }
        const int side = std::max(1, (int)std::sqrt((double)numseg));
        x0 = xmin;
        y0 = ymin;
        const double cellWidth = std::max(2.0 * wide, (xmax - xmin) / side);
        const double cellHeight = std::max(2.0 * wide, (ymax - ymin) / side);
        columns = cellWidth > 0.0 ? std::clamp((int)std::min((xmax - xmin) / cellWidth, (double)side) + 1, 1, side + 1) : 1;
        rows = cellHeight > 0.0 ? std::clamp((int)std::min((ymax - ymin) / cellHeight, (double)side) + 1, 1, side + 1) : 1;
        columnScale = cellWidth > 0.0 ? 1.0 / cellWidth : 1.0;
        rowScale = cellHeight > 0.0 ? 1.0 / cellHeight : 1.0;
        const int cells = columns * rows;
        cellStart.assign((size_t)cells + 1, 0);
        cellOf.resize((size_t)numseg + 1);
        for (int k = 1; k <= numseg; ++k) {
            const int c = slot(sy[k], y0, rowScale, rows) * columns + slot(sx[k], x0, columnScale, columns);
            cellOf[k] = c;
            ++cellStart[c + 1];
        }
        for (int c = 0; c < cells; ++c) cellStart[c + 1] += cellStart[c];
        items.resize((size_t)numseg);
        fill.assign(cellStart.begin(), cellStart.end() - 1);
        for (int k = 1; k <= numseg; ++k) items[fill[cellOf[k]]++] = k;
        valid = true;
    }
    // Calls visit(k) for every start in the cells that the box meets (and maybe others).
    template <class Visit>
    void visit(double xlow, double xhigh, double ylow, double yhigh, Visit visit) const {
        const int c0 = slot(xlow, x0, columnScale, columns), c1 = slot(xhigh, x0, columnScale, columns);
        const int r0 = slot(ylow, y0, rowScale, rows), r1 = slot(yhigh, y0, rowScale, rows);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                for (int i = cellStart[r * columns + c]; i < cellStart[r * columns + c + 1]; ++i) visit(items[i]);
    }
};
StartGrid gStarts;

// Rings in a grid of cells over their boxes: a ring goes into every cell its box meets, or
// into a list that every search looks at when its box meets many cells or is not finite.
// A search visits the rings whose boxes may meet its box, each once, in no set order.
class BoxCells {
public:
    // The rings ids[0..count) in cells over their boxes and those of others[0..othersCount).
    void build(const int* ids, int count, const int* others, int othersCount) {
        bool any = false;
        auto extend = [&](int c) {
            if (!finiteBox(c)) return;
            if (!any) xmin_ = gBoxXmin[c], xmax_ = gBoxXmax[c], ymin_ = gBoxYmin[c], ymax_ = gBoxYmax[c];
            xmin_ = std::min(xmin_, gBoxXmin[c]), xmax_ = std::max(xmax_, gBoxXmax[c]);
            ymin_ = std::min(ymin_, gBoxYmin[c]), ymax_ = std::max(ymax_, gBoxYmax[c]);
            any = true;
        };
        for (int i = 0; i < count; ++i) extend(ids[i]);
        for (int i = 0; i < othersCount; ++i) extend(others[i]);
        side_ = std::max(1, (int)std::sqrt((double)count));
        const double width = xmax_ - xmin_, height = ymax_ - ymin_;
        columnScale_ = any && width > 0.0 && std::isfinite(width) ? side_ / width : 0.0;
        rowScale_ = any && height > 0.0 && std::isfinite(height) ? side_ / height : 0.0;
        cells_.assign((size_t)side_ * side_, {});
        everySearch_.clear();
        for (int i = 0; i < count; ++i) {
            const int c = ids[i];
            int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
            if (finiteBox(c)) range(gBoxXmin[c], gBoxXmax[c], gBoxYmin[c], gBoxYmax[c], c0, c1, r0, r1);
            if (!finiteBox(c) || (c1 - c0 + 1) * (r1 - r0 + 1) > 16) {
                everySearch_.push_back(c);
                continue;
            }
            for (int r = r0; r <= r1; ++r)
                for (int col = c0; col <= c1; ++col) cells_[(size_t)r * side_ + col].push_back(c);
        }
        if (seen_.size() < gBoxXmin.size()) seen_.resize(gBoxXmin.size(), 0);
    }
    // Calls visit(ring) for the rings whose boxes may meet the box (finite) until it returns
    // true.
    template <class Visit>
    void visit(double xlow, double xhigh, double ylow, double yhigh, Visit visit) {
        for (int c : everySearch_)
            if (visit(c)) return;
        int c0, c1, r0, r1;
        range(xlow, xhigh, ylow, yhigh, c0, c1, r0, r1);
        if (++stamp_ == 0) {  // marks of earlier searches, kept between grids, wrapped round
            std::fill(seen_.begin(), seen_.end(), 0u);
            stamp_ = 1;
        }
        for (int r = r0; r <= r1; ++r)
            for (int col = c0; col <= c1; ++col)
                for (int c : cells_[(size_t)r * side_ + col]) {
                    if (seen_[c] == stamp_) continue;
                    seen_[c] = stamp_;
                    if (visit(c)) return;
                }
    }
    static bool finiteBox(int c) {
        return std::isfinite(gBoxXmin[c]) && std::isfinite(gBoxXmax[c]) && std::isfinite(gBoxYmin[c]) &&
               std::isfinite(gBoxYmax[c]);
    }

private:
    int slot(double v, double origin, double scale) const {
        const double s = (v - origin) * scale;
        if (!(s >= 0.0)) return 0;
        if (s >= side_) return side_ - 1;
        return (int)s;
    }
    // The cells a box meets: every one along an axis that has no extent to divide.
    void range(double xlow, double xhigh, double ylow, double yhigh, int& c0, int& c1, int& r0, int& r1) const {
        c0 = columnScale_ > 0.0 ? slot(xlow, xmin_, columnScale_) : 0;
        c1 = columnScale_ > 0.0 ? slot(xhigh, xmin_, columnScale_) : side_ - 1;
        r0 = rowScale_ > 0.0 ? slot(ylow, ymin_, rowScale_) : 0;
        r1 = rowScale_ > 0.0 ? slot(yhigh, ymin_, rowScale_) : side_ - 1;
    }

    int side_ = 1;
    double xmin_ = 0.0, xmax_ = 0.0, ymin_ = 0.0, ymax_ = 0.0, columnScale_ = 0.0, rowScale_ = 0.0;
    std::vector<std::vector<int>> cells_;
    std::vector<int> everySearch_;
    std::vector<unsigned> seen_;
    unsigned stamp_ = 0;
};
BoxCells gIslands;  // the islands of one outer ring, for its holes
BoxCells gRings;    // every ring, for the outer rings that may hold them
std::vector<int> gByBoxX;
std::vector<int> gCandidates;

void ringTooLong(int count, int npt, int& iflerr) {
    std::fprintf(stderr, " PLMERG: # poly coords (%6d) exceeds max (%6d)\n", count, npt);
    std::fprintf(stderr, "         Work array too small\n");
    std::fprintf(stderr, " PLMERG: Error, NP=%6d > idm1=%06d iflerr=4\n", count, npt);
    iflerr = kPolRingTooLong;
}
}  // namespace

// ---------------------------------------------------------------------------- output
void plyout(const double* x, const double* y, int n, PolOutput& out, int& iflerr) {
    if (*out.count + 1 >= out.startsSize) {
        std::fprintf(stderr, "PLYOUT: iptarr too small, too many polys output\n");
        iflerr = kPolStartsFull;
        return;
    }
    const long long start = out.starts[*out.count];
    if (start < 1 || start + n - 1 > out.size) {
        std::fprintf(stderr, "PLYOUT: xplout,yplout too small, too many points output\n");
        iflerr = kPolPointsFull;
        return;
    }
    std::copy(x, x + n, out.x + (start - 1));
    std::copy(y, y + n, out.y + (start - 1));
    ++*out.count;
    out.starts[*out.count] = (int)(start + n);
}

// ---------------------------------------------------------------------------- open chains
namespace {

// The chains of one pass found by the points they may join at: a chain's start and its end
// in buckets of cells twice the joining distance wide, so that two points nearer than it lie
// in the same cell or in neighbouring ones. Cells share buckets by a hash and entries go
// stale as chains grow; both only add candidates, which are tested as the plain scan tests
// them, so the buckets decide nothing but which chains are looked at.
class ChainPoints {
public:
    // False when the points cannot be put into cells exactly (a joining distance that is
    // not a positive finite number, or coordinates too large for it); the plain scan then
    // serves.
    bool begin(const OpenChains& c) {
        if (!(c.far > 0.0) || !(c.farY > 0.0) || !std::isfinite(c.far) || !std::isfinite(c.farY)) return false;
        cellWidth_ = 2.0 * c.far;
        cellHeight_ = 2.0 * c.farY;
        int open = 0;
        for (int k = 1; k <= c.numply; ++k) open += c.first[k] != 0 && !c.closed[k];
        size_t buckets = 64;
        while (buckets < 4 * static_cast<size_t>(open)) buckets *= 2;
        mask_ = buckets - 1;
        for (Table* table : {&starts_, &ends_}) {
            table->head.assign(buckets, -1);
            table->chain.clear();
            table->next.clear();
        }
        exact_ = true;
        for (int k = 1; k <= c.numply && exact_; ++k) {
            if (c.first[k] == 0 || c.closed[k]) continue;
            add(starts_, k, c.sx[c.first[k]], c.sy[c.first[k]]);
            add(ends_, k, c.ex[c.last[k]], c.ey[c.last[k]]);
        }
        return exact_;
    }
    // A chain whose end moved (it took on another chain's end).
    // Its end is the end of a chain that was open, so its cell is exact.
    void moveEnd(int chain, double x, double y) { add(ends_, chain, x, y); }
    // Calls visit(chain) for the chains whose start (or end) lies in the cells about (x, y).
    template <class Visit>
    void nearStarts(double x, double y, Visit visit) const { near(starts_, x, y, visit); }
    template <class Visit>
    void nearEnds(double x, double y, Visit visit) const { near(ends_, x, y, visit); }

private:
    struct Table {
        std::vector<int> head, chain, next;
    };
    // Cell numbers stay exact below 2^50; a point that is not finite is never near another.
    bool cellOf(double x, double y, int64_t& column, int64_t& row) const {
        const double u = x / cellWidth_, v = y / cellHeight_;
        if (!std::isfinite(u) || !std::isfinite(v)) return false;
        constexpr double kLimit = 1125899906842624.0;  // 2^50
        if (std::fabs(u) >= kLimit || std::fabs(v) >= kLimit) {
            exact_ = false;
            return false;
        }
        column = static_cast<int64_t>(std::floor(u));
        row = static_cast<int64_t>(std::floor(v));
        return true;
    }
    size_t bucketOf(int64_t column, int64_t row) const {
        const uint64_t h = static_cast<uint64_t>(column) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(row) * 0xC2B2AE3D27D4EB4Full;
        return static_cast<size_t>(h ^ (h >> 29)) & mask_;
    }
    void add(Table& table, int chain, double x, double y) {
        int64_t column, row;
        if (!cellOf(x, y, column, row)) return;
        const size_t b = bucketOf(column, row);
        table.chain.push_back(chain);
        table.next.push_back(table.head[b]);
        table.head[b] = static_cast<int>(table.chain.size()) - 1;
    }
    template <class Visit>
    void near(const Table& table, double x, double y, Visit& visit) const {
        int64_t column, row;
        if (!cellOf(x, y, column, row)) return;
        size_t seen[9];
        int buckets = 0;
        for (int64_t dr = -1; dr <= 1; ++dr)
            for (int64_t dc = -1; dc <= 1; ++dc) {
                const size_t b = bucketOf(column + dc, row + dr);
                if (std::find(seen, seen + buckets, b) != seen + buckets) continue;
                seen[buckets++] = b;
                for (int e = table.head[b]; e >= 0; e = table.next[e]) visit(table.chain[e]);
            }
    }

    double cellWidth_ = 1.0, cellHeight_ = 1.0;
    size_t mask_ = 0;
    mutable bool exact_ = true;
    Table starts_, ends_;
};
ChainPoints gChainPoints;

}  // namespace

void polJoinOpenChains(OpenChains& c, bool indexed) {
    auto strictlyNear = [&](double ax, double ay, double bx, double by) {
        return std::fabs(ax - bx) < c.far && std::fabs(ay - by) < c.farY;
    };
    int open = 0;
    auto countOpen = [&]() {
        open = 0;
        for (int k = 1; k <= c.numply; ++k) open += c.first[k] != 0 && !c.closed[k];
        return open > 0;
    };
    // The segment whose end joins: the last one, or in the second pass the one before it.
    auto joiningSegment = [&](int i, int pass) {
        if (pass == 1) return c.last[i];
        int s = c.first[i];
        while (c.link[s] > 0 && c.link[s] != c.last[i]) s = c.link[s];
        return s;
    };
    // Chain j's start near i's joining end joins j after i.
    auto joinAfter = [&](int i, int j, int endSegment, int pass) {
        const int fi = c.first[i];
        if (pass == 2) c.link[c.last[i]] = -1;
        c.link[endSegment] = c.first[j];
        c.last[i] = c.last[j];
        c.count[i] = c.count[i] + c.count[j] - (pass == 2 ? 1 : 0);
        c.first[j] = 0;
        c.count[j] = 0;
        const int li = c.last[i];
        c.closed[i] = strictlyNear(c.sx[fi], c.sy[fi], c.ex[li], c.ey[li]);
    };
    // Chain j's end near i's start joins i after j.
    auto joinBefore = [&](int i, int j) {
        const int fi = c.first[i], fj = c.first[j];
        c.link[c.last[j]] = fi;
        c.last[j] = c.last[i];
        c.count[j] += c.count[i];
        c.first[i] = 0;
        c.count[i] = 0;
        const int lj = c.last[j];
        c.closed[j] = strictlyNear(c.sx[fj], c.sy[fj], c.ex[lj], c.ey[lj]);
    };
    for (int pass = 1; pass <= 2 && countOpen(); ++pass) {
        // A few chains are scanned; many are found through their points.
        const bool cells = indexed && open >= kOpenChainsInCells && gChainPoints.begin(c);
        for (int i = 1; i <= c.numply; ++i) {
            if (c.first[i] == 0 || c.closed[i]) continue;
            if (pass == 2 && c.count[i] <= 1) continue;
            if (!cells) {
                // Every later chain in turn: the first that joins either way is joined.
                for (int j = i + 1; j <= c.numply; ++j) {
                    if (c.first[j] == 0 || c.closed[j]) continue;
                    const int endSegment = joiningSegment(i, pass);
                    const int fj = c.first[j];
                    if (strictlyNear(c.ex[endSegment], c.ey[endSegment], c.sx[fj], c.sy[fj])) {
                        joinAfter(i, j, endSegment, pass);
                        break;
                    }
                    const int lj = c.last[j], fi = c.first[i];
                    if (strictlyNear(c.ex[lj], c.ey[lj], c.sx[fi], c.sy[fi])) {
                        joinBefore(i, j);
                        break;
                    }
                }
                continue;
            }
            // The same choice among the chains whose points lie near: the least j after i
            // that joins either way, after i when both ways join.
            const int endSegment = joiningSegment(i, pass);
            const int fi = c.first[i];
            auto after = [&](int j) {
                return strictlyNear(c.ex[endSegment], c.ey[endSegment], c.sx[c.first[j]], c.sy[c.first[j]]);
            };
            auto before = [&](int j) { return strictlyNear(c.ex[c.last[j]], c.ey[c.last[j]], c.sx[fi], c.sy[fi]); };
            int best = c.numply + 1;
            auto consider = [&](int j, bool joinsAfter) {
                if (j <= i || j >= best || c.first[j] == 0 || c.closed[j]) return;
                if (joinsAfter ? after(j) : before(j)) best = j;
            };
            gChainPoints.nearStarts(c.ex[endSegment], c.ey[endSegment], [&](int j) { consider(j, true); });
            gChainPoints.nearEnds(c.sx[fi], c.sy[fi], [&](int j) { consider(j, false); });
            if (best > c.numply) continue;
            if (after(best)) {
                joinAfter(i, best, endSegment, pass);
                if (!c.closed[i]) gChainPoints.moveEnd(i, c.ex[c.last[i]], c.ey[c.last[i]]);
            } else {
                joinBefore(i, best);
                if (!c.closed[best]) gChainPoints.moveEnd(best, c.ex[c.last[best]], c.ey[c.last[best]]);
            }
        }
    }
}

// ---------------------------------------------------------------------------- chaining
void plmerg(SegmentStore& store, ChainTables& tables, int npt, int nplmax, PolOutput& out,
            int& iflerr) {
    iflerr = 0;
    const int numseg = plsize.numseg;
    if (numseg <= 0) return;
    const double xdel = pldels.xdel, ydel = pldels.ydel;
    const double far = 200.0 * xdel, farY = 200.0 * ydel;
    double* sx = store.x1;
    double* sy = store.y1;
    double* ex = store.x2;
    double* ey = store.y2;
    int* link = tables.link;
    int* first = tables.first;
    int* count = tables.count;

    // Entries are set as their chains open.
    if (gChainLast.size() < (size_t)nplmax + 1) gChainLast.resize((size_t)nplmax + 1);
    if (gChainClosed.size() < (size_t)nplmax + 1) gChainClosed.resize((size_t)nplmax + 1);

    // Links, with the tiny segments deleted.
    const double zeroLength = std::min(1.5e-6, 100.0 * std::max(xdel, ydel));
    for (int k = 1; k <= numseg; ++k)
        link[k] = polHypotBelow(ex[k] - sx[k], ey[k] - sy[k], zeroLength) ? -1 : 0;

    auto coincide = [&](double ax, double ay, double bx, double by) {
        return std::fabs(ax - bx) <= xdel && std::fabs(ay - by) <= ydel;
    };
    auto strictlyNear = [&](double ax, double ay, double bx, double by, double fx, double fy) {
        return std::fabs(ax - bx) < fx && std::fabs(ay - by) < fy;
    };
    // Segment `other` runs exactly back over segment `current`.
    auto runsBack = [&](int current, int other) {
        return strictlyNear(ex[other], ey[other], sx[current], sy[current], xdel, ydel) &&
               std::fabs(sx[other] - ex[current]) < xdel;
    };

    // Nearest free start to (x, y), or 0 when none lies within the joining distance. Only
    // starts within a box somewhat wider than that distance can be nearer than one inside it;
    // the nearest is the least distance, then the least segment number, so that the grid of
    // starts (built when a chain first ends open) finds the one a scan in any order finds.
    const double wide = 1.5 * std::max(far, farY);
    // With the plain searches installed (tests), every start is visited.
    const bool plain = polInstalledSearch() != nullptr;
    gStarts.valid = false;
    auto nearestStart = [&](double x, double y) {
        if (!plain && !gStarts.valid) gStarts.build(sx, sy, numseg, wide);
        const double low = x - wide, high = x + wide;
        int best = 0;
        double bestDistance = 0.0;
        auto visit = [&](auto&& consider) {
            if (!plain) return gStarts.visit(low, high, y - 2.0 * wide, y + 2.0 * wide, consider);
            for (int k = 1; k <= numseg; ++k) consider(k);
        };
        visit([&](int k) {
            if (sx[k] < low || sx[k] > high) return;
            if (link[k] != 0 || std::fabs(sy[k] - y) > wide) return;
            double d = (sx[k] - x) * (sx[k] - x) + (sy[k] - y) * (sy[k] - y);
            if (d >= 1e7) return;
            if (best == 0 || d < bestDistance || (d == bestDistance && k < best)) {
                best = k;
                bestDistance = d;
            }
        });
        if (best && (std::fabs(sx[best] - x) > far || std::fabs(sy[best] - y) > farY)) best = 0;
        return best;
    };

    // Build the chains.
    int numply = 0;
    int searchFrom = 1;
    for (;;) {
        while (searchFrom <= numseg && link[searchFrom] != 0) ++searchFrom;
        if (searchFrom > numseg) break;
        const int k = numply + 1;
        if (k > nplmax) {
            std::fprintf(stderr, " PLMERG: Error, numply (%06d) > idm2 (%10d)\n", k, nplmax);
            std::fprintf(stderr, "PLMERG: Error, IFLERR=3, NUMPLY = %12d\n", k);
            iflerr = kPolTooManyChains;
            return;
        }
        numply = k;
        int current = searchFrom;
        first[k] = current;
        count[k] = 1;
        gChainLast[k] = current;
        gChainClosed[k] = 0;
        gPath.assign(1, current);
        const int head = current;
        link[current] = -1;  // taken; relinked below when the chain grows
        bool growing = true;
        while (growing) {
            // Consecutive link.
            const int next = current + 1;
            if (next <= numseg && link[next] == 0 &&
                coincide(sx[next], sy[next], ex[current], ey[current])) {
                if (runsBack(current, next)) {
                    link[next] = -1;
                    if (count[k] == 1) {
                        link[current] = -1;
                        first[k] = 0;
                        count[k] = 0;
                    } else {
                        gPath.pop_back();
                        int previous = gPath.back();
                        link[previous] = -1;
                        link[current] = -1;
                        gChainLast[k] = previous;
                        count[k] -= 1;
                    }
                    break;
                }
                const int f = first[k];
                if (coincide(sx[next], sy[next], sx[f], sy[f]) &&
                    coincide(ex[next], ey[next], ex[f], ey[f])) {
                    link[next] = -1;
                    link[current] = -1;
                    gChainLast[k] = current;
                    gChainClosed[k] =
                        strictlyNear(ex[current], ey[current], sx[f], sy[f], xdel, ydel);
                    break;
                }
                link[current] = next;
                link[next] = -1;
                if (++count[k] > npt) {
                    ringTooLong(count[k], npt, iflerr);
                    return;
                }
                gPath.push_back(next);
                current = next;
                gChainLast[k] = current;
                continue;
            }
            // The chain ends here for now, unless it closes or a free start lies near.
            link[current] = -1;
            gChainLast[k] = current;
            if (count[k] > 2 && std::fabs(ex[current] - sx[head]) <= far &&
                std::fabs(ey[current] - sy[head]) <= farY) {
                gChainClosed[k] = 1;
                break;
            }
            for (;;) {
                const int found = nearestStart(ex[current], ey[current]);
                if (found == 0) {
                    growing = false;
                    break;
                }
                if (runsBack(current, found)) {
                    link[found] = -1;
                    if (count[k] == 1) {
                        link[current] = -1;
                        first[k] = 0;
                        count[k] = 0;
                        numply = k - 1;
                        growing = false;
                        break;
                    }
                    gPath.pop_back();
                    current = gPath.back();
                    link[current] = -1;
                    gChainLast[k] = current;
                    count[k] -= 1;
                    continue;
                }
                link[current] = found;
                link[found] = -1;
                if (++count[k] > npt) {
                    ringTooLong(count[k], npt, iflerr);
                    return;
                }
                gPath.push_back(found);
                current = found;
                gChainLast[k] = current;
                break;
            }
        }
    }

    // Join open chains end to start, in up to two passes.
    OpenChains chains{sx, sy, ex, ey, link, first, count, gChainLast.data(), gChainClosed.data(), numply, far, farY};
    polJoinOpenChains(chains, !plain);

    // Dangling heads: a chain whose end comes back to its second or third segment.
    for (int c = 1; c <= numply; ++c) {
        if (first[c] == 0 || gChainClosed[c] || count[c] <= 4) continue;
        const int s1 = first[c], s2 = link[s1], s3 = s2 > 0 ? link[s2] : -1;
        const int e = gChainLast[c];
        if (s2 <= 0 || s3 <= 0) continue;
        for (int kk = 2; kk <= 3; ++kk) {
            const int sk = kk == 2 ? s2 : s3;
            bool fits = strictlyNear(sx[sk], sy[sk], ex[e], ey[e], far, farY);
            if (!fits && strictlyNear(sx[sk], sy[sk], sx[e], sy[e], far, farY)) {
                ex[e] = sx[e];
                ey[e] = sy[e];
                fits = true;
            }
            if (!fits) continue;
            link[s1] = -1;
            if (kk == 3) link[s2] = -1;
            first[c] = sk;
            count[c] -= kk - 1;
            gChainClosed[c] = 1;
            break;
        }
    }

    // Ring list: the start points of each chain's segments, in the end-point arrays.
    gRingCount.assign((size_t)numply + 1, 0);
    gBoxXmin.resize((size_t)numply + 1);
    gBoxXmax.resize((size_t)numply + 1);
    gBoxYmin.resize((size_t)numply + 1);
    gBoxYmax.resize((size_t)numply + 1);
    int* ringStart = tables.ringStart;
    double* area = tables.ringArea;
    int position = 1;
    for (int c = 1; c <= numply; ++c) {
        ringStart[c] = 0;
        area[c] = 0.0;
        if (first[c] == 0 || count[c] == 0) continue;
        ringStart[c] = position;
        int s = first[c];
        bool broken = false;
        for (int m = 1; m <= count[c]; ++m) {
            if (s < 1 || s > numseg || position > numseg) {
                broken = true;
                break;
            }
            const double x = sx[s], y = sy[s];
            ex[position] = x;
            ey[position] = y;
            ++position;
            if (m < count[c]) s = link[s];
        }
        if (broken || link[s] != -1) {
            std::fprintf(stderr, " PLMERG: Internal list format error\n");
            std::fprintf(stderr, "         Please submit case to QLI\n");
            iflerr = kPolInternalList;
            return;
        }
        const int n = count[c];
        gRingCount[c] = n;
        const double* rx = ex + ringStart[c];
        const double* ry = ey + ringStart[c];
        plringareabox(rx, ry, n, area[c], gBoxXmin, gBoxXmax, gBoxYmin, gBoxYmax, c);
    }

    // Chains by the left edge of their box, for finding the rings an outer ring may hold.
    gByBoxX.clear();
    for (int c = 1; c <= numply; ++c)
        if (ringStart[c] != 0) gByBoxX.push_back(c);
    // Many rings: the rings an outer ring may hold are found in cells over their boxes (a
    // list by x alone visits every ring of a column of rings for each of them). Boxes that
    // are not finite keep the list.
    const bool ringCells = !plain && (int)gByBoxX.size() >= kRingsInCells &&
                           std::all_of(gByBoxX.begin(), gByBoxX.end(), BoxCells::finiteBox);
    if (ringCells)
        gRings.build(gByBoxX.data(), (int)gByBoxX.size(), nullptr, 0);
    else
        std::sort(gByBoxX.begin(), gByBoxX.end(), [&](int a, int b) {
            return gBoxXmin[a] < gBoxXmin[b] || (gBoxXmin[a] == gBoxXmin[b] && a < b);
        });

    // 1 when no point of ring c lies outside ring o, whose index is built when first needed.
    // A point left or right of o, or further above or below it than half its height (no
    // tolerance band is wider), lies outside.
    bool outerIndexed = false;
    RingTests* outerTests = nullptr;
    auto noPointOutside = [&](int c, int o) {
        const double h = (gBoxYmax[o] - gBoxYmin[o]) / 2.0;
        if (gBoxXmin[c] < gBoxXmin[o] || gBoxXmax[c] > gBoxXmax[o] ||
            gBoxYmin[c] < gBoxYmin[o] - h || gBoxYmax[c] > gBoxYmax[o] + h)
            return false;
        if (plain) {
            // The direct test over the whole ring.
            for (int m = 0; m < gRingCount[c]; ++m) {
                int result = 1;
                plptst(ex[ringStart[c] + m], ey[ringStart[c] + m], ex + ringStart[o], ey + ringStart[o], gRingCount[o],
                       plnull.value, plnull.tolerance, xdel, ydel, result);
                if (result == 1) return false;
            }
            return true;
        }
        if (!outerIndexed) {
            outerTests = &polOuterRingTests(gRingCount[o]);
            outerTests->begin(ex + ringStart[o], ey + ringStart[o], gRingCount[o], xdel, ydel);
            outerIndexed = true;
        }
        return outerTests->noneOutside(ex + ringStart[c], ey + ringStart[c], gRingCount[c]);
    };
    // 1 when some point of ring c lies inside ring o.
    auto somePointInside = [&](int c, int o) {
        if (gBoxXmax[c] < gBoxXmin[o] || gBoxXmin[c] > gBoxXmax[o] ||
            gBoxYmax[c] < gBoxYmin[o] || gBoxYmin[c] > gBoxYmax[o])
            return false;
        const double* ox = ex + ringStart[o];
        const double* oy = ey + ringStart[o];
        for (int m = 0; m < gRingCount[c]; ++m) {
            int result = 1;
            plptst(ex[ringStart[c] + m], ey[ringStart[c] + m], ox, oy, gRingCount[o],
                   plnull.value, plnull.tolerance, xdel, ydel, result);
            if (result == -1) return true;
        }
        return false;
    };

    // Output: each outer ring with the holes it takes.
    double* bx = tables.bufferX;
    double* by = tables.bufferY;
    int* inner = tables.innerList;
    int* holes = tables.holeList;
    int scanFrom = 1;
    for (;;) {
        int outer = 0;
        for (int c = scanFrom; c <= numply; ++c) {
            if (ringStart[c] == 0) continue;
            if (!gChainClosed[c] && area[c] < 0.0005) {
                ringStart[c] = 0;
                continue;
            }
            if (gChainClosed[c] && area[c] <= 0.0) continue;
            outer = c;
            break;
        }
        if (outer == 0) break;
        // Every chain before the outer ring stays unfit to be one.
        scanFrom = outer + 1;
        const int n = gRingCount[outer];
        if (n + 1 > npt) {
            ringTooLong(n + 1, npt, iflerr);
            return;
        }
        std::copy(ex + ringStart[outer], ex + ringStart[outer] + n, bx);
        std::copy(ey + ringStart[outer], ey + ringStart[outer] + n, by);
        bx[n] = bx[0];
        by[n] = by[0];
        int buffered = n + 1;

        // Rings that the outer ring holds, in chain order.
        gCandidates.clear();
        auto candidate = [&](int c) {
            if (gBoxXmin[c] >= gBoxXmin[outer] && gBoxXmin[c] <= gBoxXmax[outer] && c != outer && ringStart[c] != 0 &&
                area[c] != 0.0)
                gCandidates.push_back(c);
            return false;
        };
        if (ringCells) {
            // A ring whose box misses this box is not held (noPointOutside).
            const double h = (gBoxYmax[outer] - gBoxYmin[outer]) / 2.0;
            gRings.visit(gBoxXmin[outer], gBoxXmax[outer], gBoxYmin[outer] - h, gBoxYmax[outer] + h, candidate);
        } else {
            auto it = std::lower_bound(gByBoxX.begin(), gByBoxX.end(), gBoxXmin[outer],
                                       [&](int c, double v) { return gBoxXmin[c] < v; });
            for (; it != gByBoxX.end() && gBoxXmin[*it] <= gBoxXmax[outer]; ++it) candidate(*it);
        }
        std::sort(gCandidates.begin(), gCandidates.end());
        int innerCount = 0, holeCount = 0;
        outerIndexed = false;
        for (int c : gCandidates) {
            if (!noPointOutside(c, outer)) continue;
            if (area[c] > 0.0) {
                inner[++innerCount] = c;
            } else {
                holes[++holeCount] = c;
            }
        }
        ringStart[outer] = 0;  // used

        // Many holes and islands: each hole looks only at the islands whose boxes lie in
        // the cells its box meets (an island whose box it misses holds none of its points).
        const bool islandCells = !plain && innerCount >= kIslandsInCells && holeCount >= kIslandsInCells;
        if (islandCells) gIslands.build(inner + 1, innerCount, holes + 1, holeCount);
        for (int h = 1; h <= holeCount; ++h) {
            const int c = holes[h];
            bool belongsToInner = false;
            if (islandCells && BoxCells::finiteBox(c))
                gIslands.visit(gBoxXmin[c], gBoxXmax[c], gBoxYmin[c], gBoxYmax[c],
                               [&](int island) { return belongsToInner = somePointInside(c, island); });
            else
                for (int i = 1; i <= innerCount && !belongsToInner; ++i) belongsToInner = somePointInside(c, inner[i]);
            if (belongsToInner) continue;
            const int m = gRingCount[c];
            if ((buffered + 1) + m + 2 > npt) {
                std::fprintf(stderr, " PLMERG: # poly coords (%6d) exceeds max (%6d)\n",
                             buffered + m + 2, npt);
                std::fprintf(stderr, "         Work array too small, iflerr=4\n");
                std::fprintf(stderr, " PLMERG: Error, nout+inegln+2 > idm1\n");
                std::fprintf(stderr, "         nout=%6d inegln=%6d idm1=%6d\n", buffered, m,
                             npt);
                iflerr = kPolRingTooLong;
                return;
            }
            bx[buffered] = plnull.value;
            by[buffered] = plnull.value;
            ++buffered;
            std::copy(ex + ringStart[c], ex + ringStart[c] + m, bx + buffered);
            std::copy(ey + ringStart[c], ey + ringStart[c] + m, by + buffered);
            buffered += m;
            bx[buffered] = ex[ringStart[c]];
            by[buffered] = ey[ringStart[c]];
            ++buffered;
            ringStart[c] = 0;
        }
        plyout(bx, by, buffered, out, iflerr);
        if (iflerr) return;
    }
}
