// The node search of faulted surfaces: around a point, the nearest grid nodes that can be
// reached from it without crossing a fault trace, ring by ring of the grid, with the null
// areas recognised, and the connectivity filter that lets a node behind a fault back in when
// a path around the fault's end reaches it within the search radius.
#include <algorithm>
#include <cmath>
#include <vector>

#include "krtdev/surface/krt_surface.h"

// Keeps the state of one search in a single shared object, so searches cannot run side by side.
// qlzsch resets that state and then repeats rounds: qlvsch gathers a ring of candidates and lists
// those in direct sight, qlcsch brings back dropped ones by paths through turning points of the
// faults, and qlnsch decides whether nulls lie nearer than values. Candidates pile up over the
// rounds, so one dropped early can still be listed later, when the radius has grown. The listed
// distances are straight lines for nodes in direct sight and path lengths for the others.
KrtNodeSearch gKrtNodeSearch;

namespace {

constexpr int kIdQlcona = 7;
constexpr int kIdQlconb = 8;
constexpr int kIdQlcong = 9;
constexpr int kIdQlconn = 10;
constexpr int kIdSearch = 34;

// States of a candidate.
constexpr int kNew = -1;
constexpr int kClassified = 0;  // listed (or null) by the direct test
constexpr int kDropped = 1;     // behind or on a fault
constexpr int kReached = 2;     // listed through a path around the faults

bool isUndefined(float z) {
    const KrtFaultedGrid& g = gKrtFaultedGrid;
    return std::fabs(z - g.undefinedValue) <= g.undefinedTolerance;
}

// Appends to the node list or the null list; false (warning 4, `id`) when it is full.
bool listNode(NodeList& list, const KrtNodeSearch::Candidate& c, float distance, int id) {
    // A null candidate leaves only its distance, in the shared state and not in the list, because
    // qlnsch needs nothing more of it. The two counts have the same limit but fill independently.
    KrtNodeSearch& s = gKrtNodeSearch;
    if (isUndefined(c.z)) {
        if (s.nullCount >= kNodeListLimit) {
            qllogw(4, id);
            return false;
        }
        s.nullDistance[s.nullCount++] = distance;
        return true;
    }
    if (list.count >= kNodeListLimit) {
        qllogw(4, id);
        return false;
    }
    const int k = list.count++;
    list.x[k] = c.x;
    list.y[k] = c.y;
    list.z[k] = c.z;
    list.i[k] = c.i;
    list.j[k] = c.j;
    list.d[k] = distance;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------- node positions
void qlcgrc(int i, int j, float& x, float& y) {
    // Indices count from 1. The stored coordinates serve only for uneven spacing and indices
    // inside both arrays; otherwise the position is worked out from the cell size, which also
    // gives an answer for indices off the grid.
    const KrtGridState& grid = gKrtGridState;
    float gx = 0, gy = 0;
    if (grid.iflnsp == 1 && i >= 1 && j >= 1 && size_t(i) <= grid.xclWork.size() &&
        size_t(j) <= grid.yrwWork.size()) {
        gx = grid.xclWork[size_t(i - 1)];
        gy = grid.yrwWork[size_t(j - 1)];
    } else {
        gx = grid.workXmin + float(i - 1) * grid.xCell;
        gy = grid.workYmin + float(j - 1) * grid.yCell;
    }
    usrgrd(gx, gy, x, y);
}

// The coordinates must ascend, as the interval is found by halving. With 0, 10, 25, 40 and v = 12
// the bounds go from 1, 4 to 2, 4 to 2, 3, and the result is 3, the node at 25. A v equal to the
// last coordinate gives the count.
void qlnspi(float x, float y, int& i, int& j) {
    const KrtGridState& grid = gKrtGridState;
    // The index of the right end of the interval holding v: 2 below the first coordinate,
    // the count beyond the last.
    auto locate = [](const std::vector<float>& c, float v) {
        const int n = int(c.size());
        if (n < 2 || v < c[0]) return 2;
        if (v > c[size_t(n - 1)]) return n;
        int lo = 1, hi = n;  // c[lo - 1] <= v <= c[hi - 1]
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (c[size_t(mid - 1)] <= v) lo = mid;
            else hi = mid;
        }
        return hi;
    };
    i = locate(grid.xclWork, x);
    j = locate(grid.yrwWork, y);
}

void qlfrci(int i1, int j1, int i2, int j2, int& flag) {
    const KrtGridState& grid = gKrtGridState;
    // Only the low indices are raised and only the high ones lowered, so the caller must pass the
    // lower corner first.
    i1 = std::max(i1, 1);
    j1 = std::max(j1, 1);
    i2 = std::min(i2, grid.inmxcl);
    j2 = std::min(j2, grid.inmyrw);
    float ax = 0, ay = 0, bx = 0, by = 0;
    qlcgrc(i1, j1, ax, ay);
    qlcgrc(i2, j2, bx, by);
    // The corners have passed through usrgrd, and nothing here fixes the order it leaves them in,
    // so the box is sorted before the test.
    const float box[4] = {std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by)};
    qlfrcx(box, flag);
}

// ---------------------------------------------------------------------------- one ring
void qlvsch(int& status, const float* grid, int columns, int rows, NodeList& list) {
    KrtNodeSearch& s = gKrtNodeSearch;
    const KrtFaultedGrid& g = gKrtFaultedGrid;
    const KrtGridState& shared = gKrtGridState;
    status = 0;
    // The half width follows the round, not the search radius. Away from the grid's edges round 1
    // takes the centre and its 8 neighbours, and round 2 the 16 nodes around those.
    s.halfWidth = s.round <= 1 ? 1 : (s.previousCandidates > 0 ? s.halfWidth + 1 : 1);
    // From round 10 on the status asks qlzsch to stop. The ring is still gathered and classified,
    // so this round can yet bring the list up to the number wanted.
    if (s.round >= 10) status = 1;
    // Candidates before this index belong to earlier rounds and keep their states; the loops below
    // start here.
    const int tableStart = int(s.candidates.size());

    // The cell of the point, clamped into the grid so that the centre node can be read.
    int i0 = 1, j0 = 1;
    if (g.irregular == 1) {
        qlnspi(s.x, s.y, i0, j0);
    } else {
        const float fx = shared.xCell != 0 ? (s.x - g.originX) / shared.xCell + 0.00001f : 0;
        const float fy = shared.yCell != 0 ? (s.y - g.originY) / shared.yCell + 0.00001f : 0;
        // Rounds to the nearest node, the small addition tipping a point just short of halfway
        // upwards. With origin 0 and cell 10, x = 24 gives 2.40001, rounded to 2, so column 3, the
        // node at 20.
        i0 = int(std::lround(fx)) + 1;
        j0 = int(std::lround(fy)) + 1;
    }
    i0 = std::clamp(i0, 1, std::max(g.columns, 1));
    j0 = std::clamp(j0, 1, std::max(g.rows, 1));
    const int h = s.halfWidth;
    s.box[0] = std::max(1, i0 - h);
    s.box[1] = std::min(g.columns, i0 + h);
    s.box[2] = std::max(1, j0 - h);
    s.box[3] = std::min(g.rows, j0 + h);
    // Once a fault has been found the flag holds for the rest of the search, and later boxes are
    // not tested.
    if (!s.faultsInBox) {
        float ax = 0, ay = 0, bx = 0, by = 0;
        qlcgrc(s.box[0], s.box[2], ax, ay);
        qlcgrc(s.box[1], s.box[3], bx, by);
        const float box[4] = {std::min(ax, bx), std::max(ax, bx), std::min(ay, by),
                              std::max(ay, by)};
        int flag = 0;
        qlfrcx(box, flag);
        s.faultsInBox = flag != 0;
    }

    bool full = false;
    // Takes 1-based node indices. The first refusal logs the warning and sets the flag, so the
    // remaining calls of the ring return without logging it again.
    auto add = [&](int i, int j) {
        if (full) return;
        if (int(s.candidates.size()) >= kSearchCandidateLimit) {
            qllogw(4, kIdSearch);
            full = true;
            return;
        }
        KrtNodeSearch::Candidate c;
        qlcgrc(i, j, c.x, c.y);
        // The stride is the array's own column count, not the grid's: with columns = 50, node (3,
        // 2) is element 2 + 50 = 52.
        c.z = grid[size_t(i - 1) + size_t(j - 1) * size_t(columns)];
        c.i = i;
        c.j = j;
        c.d2 = (c.x - s.x) * (c.x - s.x) + (c.y - s.y) * (c.y - s.y);
        c.state = kNew;
        s.candidates.push_back(c);
    };
    if (g.scatteredMode != 2 && s.box[0] <= s.box[1] && s.box[2] <= s.box[3] && rows > 0) {
        if (s.round <= 1) add(i0, j0);
        for (int i = s.box[0]; i <= s.box[1]; ++i) add(i, s.box[2]);
        // The two rows already hold the corners, so the side columns run only between them. Where
        // clipping has made opposite sides one and the same, the second is left out, or its nodes
        // would enter twice.
        if (s.box[3] != s.box[2])
            for (int i = s.box[0]; i <= s.box[1]; ++i) add(i, s.box[3]);
        for (int j = s.box[2] + 1; j < s.box[3]; ++j) {
            add(s.box[0], j);
            if (s.box[1] != s.box[0]) add(s.box[1], j);
        }
    }
    // A point whose first ring is all null lies in a null area.
    if (s.round <= 1 && g.nullCheck != 0 && int(s.candidates.size()) > tableStart) {
        bool allNull = true;
        for (size_t k = size_t(tableStart); k < s.candidates.size(); ++k)
            allNull = allNull && std::fabs(s.candidates[k].z - g.nullValue) <= g.nullTolerance;
        // Returns before anything is classified, so the list stays empty and qlzsch ends with -1.
        if (allNull) {
            status = -1;
            return;
        }
    }
    // The scattered points of the box (none in this system: the hook finds nothing).
    if (g.scatteredMode != 0 && !full) {
        // The array works both ways: its first four values hand the box to the hook, and found
        // points come back in it as groups of four.
        float values[4 * kNodeListLimit] = {};
        float ax = 0, ay = 0, bx = 0, by = 0;
        qlcgrc(s.box[0], s.box[2], ax, ay);
        qlcgrc(s.box[1], s.box[3], bx, by);
        values[0] = ax;
        values[1] = bx;
        values[2] = ay;
        values[3] = by;
        int found = 0;
        usrsdp(2, found, values, 4 * kNodeListLimit);
        for (int k = 0; k < std::min(found, kNodeListLimit) && !full; ++k) {
            if (int(s.candidates.size()) >= kSearchCandidateLimit) {
                qllogw(4, kIdSearch);
                break;
            }
            KrtNodeSearch::Candidate c;
            c.x = values[4 * k];
            c.y = values[4 * k + 1];
            c.z = values[4 * k + 2];
            // Grid nodes have i and j of at least 1, so j = 0 marks a scattered point, whose
            // fourth value is kept negated in i.
            c.i = -int(values[4 * k + 3]);
            c.j = 0;
            c.d2 = (c.x - s.x) * (c.x - s.x) + (c.y - s.y) * (c.y - s.y);
            s.candidates.push_back(c);
        }
    }
    s.previousCandidates = int(s.candidates.size()) - tableStart;

    // Each new candidate: dropped behind or on a fault, else listed or counted as null.
    for (size_t k = size_t(tableStart); k < s.candidates.size(); ++k) {
        KrtNodeSearch::Candidate& c = s.candidates[k];
        if (s.faultsInBox) {
            int crosses = 0, on = 0;
            float z = 0;
            qllxfl(s.x, s.y, c.x, c.y, crosses);
            // The test for lying on a fault is needed only when the straight line is clear, since
            // a crossing alone already drops the candidate.
            if (!crosses) qlfrcp(c.x, c.y, 0, z, on);
            if (crosses || on) {
                c.state = kDropped;
                continue;
            }
        }
        c.state = kClassified;
        // On a full list the rest of the ring stays kNew, a state qlcong passes over, so those
        // candidates are not tried again.
        if (!listNode(list, c, std::sqrt(c.d2), kIdSearch)) break;
    }
}

// ---------------------------------------------------------------------------- null test
void qlnsch(int mode, int count, const float* distances, int nullCount,
            const float* nullDistances, int& flag) {
    flag = 0;
    if (gKrtGridState.iflnul != 1 || mode == 1 || nullCount <= 0) return;
    // Nulls were met but no value at all, so the point counts as null. This return also keeps
    // min_element below from being read on an empty range.
    if (count <= 0) {
        flag = 1;
        return;
    }
    const float nearest = *std::min_element(distances, distances + count);
    const float nearestNull = *std::min_element(nullDistances, nullDistances + nullCount);
    // A tie goes to the value. Nearest value 3 and nearest null 2 set the flag, unless faults are
    // in the box and that null is the only one.
    if (nearest > nearestNull && !(gKrtNodeSearch.faultsInBox && nullCount == 1)) flag = 1;
}

// ---------------------------------------------------------------------------- growing search
void qlzsch(int mode, float x, float y, float initialRadius, float step, const float* grid,
            int columns, int rows, NodeList& list, float& radius, int& status) {
    KrtNodeSearch& s = gKrtNodeSearch;
    const KrtFaultedGrid& g = gKrtFaultedGrid;
    const float savedX = s.x, savedY = s.y;
    s.x = x;
    s.y = y;
    s.mode = mode;
    s.radius = initialRadius;
    list.count = 0;
    s.candidates.clear();
    s.previousCandidates = 0;
    s.nullCount = 0;
    s.faultsInBox = false;
    s.round = 1;
    // Each way out passes through here, so the caller's point is put back. Status is 0 when nodes
    // were found, -1 for a null area and 1 when the search gave up.
    auto finish = [&](int result) {
        s.x = savedX;
        s.y = savedY;
        radius = s.radius;
        status = result;
    };
    // One round: its ring, the connectivity filter and the null test; false with `status`
    // set when the search ends.
    int ring = 0;
    auto round = [&]() {
        qlvsch(ring, grid, columns, rows, list);
        if (ring == -1) {
            finish(-1);
            return false;
        }
        if (ring == 1 && s.round <= 1) {
            finish(1);
            return false;
        }
        // Must come before the null test: the filter can add both values and nulls, and the test
        // compares the nearest of each.
        if (s.faultsInBox) qlcsch(list);
        int failed = 0;
        qlnsch(mode, list.count, list.d, s.nullCount, s.nullDistance, failed);
        if (failed) {
            finish(-1);
            return false;
        }
        return true;
    };
    if (!round()) return;
    // The count must exceed the number wanted: for 8 wanted, 9 are needed. A search that ends here
    // returns the whole list, unsorted, with the initial radius.
    if (list.count > g.wantedNodes) {
        finish(0);
        return;
    }
    while (s.round <= g.extraRounds) {
        // The last ring allowed has been used and the list is still short; this gives status 1
        // even if some nodes are listed.
        if (ring == 1) {
            finish(1);
            return;
        }
        // The larger radius lets the filter accept longer paths and farther turning points; the
        // ring itself grows with the round.
        s.radius += step;
        s.round += 1;
        if (!round()) return;
        if (list.count > g.wantedNodes) {
            // The wanted number of nearest nodes, and those within half a step beyond.
            for (bool exchanged = true; exchanged;) {
                exchanged = false;
                for (int k = 0; k + 1 < list.count; ++k) {
                    // The six arrays are parallel and must be exchanged together. Sorting also
                    // makes the candidates' listed indices stale, so the search has to end after
                    // it without another call of the filter.
                    if (list.d[k] > list.d[k + 1]) {
                        std::swap(list.x[k], list.x[k + 1]);
                        std::swap(list.y[k], list.y[k + 1]);
                        std::swap(list.z[k], list.z[k + 1]);
                        std::swap(list.i[k], list.i[k + 1]);
                        std::swap(list.j[k], list.j[k + 1]);
                        std::swap(list.d[k], list.d[k + 1]);
                        exchanged = true;
                    }
                }
            }
            // With 3 wanted, step 2 and distances 1, 2, 3, 3.5, 4.2 the limit is 4: four nodes are
            // kept and the radius becomes 4.2, the distance of the first one left out.
            int kept = std::max(g.wantedNodes, 1);
            const float limit = list.d[kept - 1] + step / 2;
            while (kept < list.count && list.d[kept] < limit) ++kept;
            const float next = kept < list.count ? list.d[kept] : 1.0001f * list.d[kept - 1];
            list.count = kept;
            finish(0);
            radius = s.radius = next;
            return;
        }
    }
    // The extra rounds are used up, and a list shorter than wanted is accepted as long as it is
    // not empty.
    finish(list.count > 0 ? 0 : 1);
}

// ---------------------------------------------------------------------------- connectivity
void qlcona() {
    KrtNodeSearch& s = gKrtNodeSearch;
    const KrtFaultState& f = gKrtFaults;
    // The reached points form a tree stored as parallel arrays. Entry 0 is the search point and
    // its own parent, which is where qlcont stops. It is rebuilt each round because the box and
    // radius have grown.
    s.reachedX.assign(1, s.x);
    s.reachedY.assign(1, s.y);
    s.reachedFrom.assign(1, 0);
    s.levelStart.assign(1, 0);
    s.turning.clear();
    const KrtBucketIndex& index = f.turnBuckets;
    if (f.turnX.empty() || index.columns < 1) return;
    float ax = 0, ay = 0, bx = 0, by = 0;
    qlcgrc(s.box[0], s.box[2], ax, ay);
    qlcgrc(s.box[1], s.box[3], bx, by);
    const float xmin = gKrtGridState.workXmin, ymin = gKrtGridState.workYmin;
    auto bucket = [](float v, float origin, float size, int count) {
        const float t = size > 0 ? (v - origin) / size : 0.0f;
        // Buckets count from 1, and positions outside go to the edge buckets. With origin 0 and
        // size 10, v = 25 gives 2.5 and so bucket 3.
        return std::clamp(t > 0 ? int(t) + 1 : 1, 1, count);
    };
    const int c1 = bucket(std::min(ax, bx), xmin, index.width, index.columns);
    const int c2 = bucket(std::max(ax, bx), xmin, index.width, index.columns);
    const int r1 = bucket(std::min(ay, by), ymin, index.height, index.rows);
    const int r2 = bucket(std::max(ay, by), ymin, index.height, index.rows);
    const float r2limit = s.radius * s.radius;
    std::vector<unsigned char> seen(f.turnX.size(), 0);
    for (int c = c1; c <= c2; ++c) {
        for (int r = r1; r <= r2; ++r) {
            // Links and items are stored counting from 1, so 0 ends a chain and each use subtracts
            // 1.
            for (int l = index.heads[size_t((c - 1) + (r - 1) * kFaultBucketLimit)]; l > 0;
                 l = index.next[size_t(l - 1)]) {
                const int n = index.item[size_t(l - 1)];
                // A turning point met again in another bucket or chain must not be taken twice, as
                // qlconb would then reach it twice.
                if (seen[size_t(n - 1)]) continue;
                seen[size_t(n - 1)] = 1;
                const float dx = f.turnX[size_t(n - 1)] - s.x, dy = f.turnY[size_t(n - 1)] - s.y;
                // A path through a turning point is at least as long as the straight line to it,
                // so one beyond the radius cannot help.
                if (dx * dx + dy * dy > r2limit) continue;
                if (int(s.turning.size()) >= kFaultTurningLimit) {
                    qllogw(4, kIdQlcona);
                    return;
                }
                s.turning.push_back(n);
            }
        }
    }
}

void qlconb(int point, int& added) {
    KrtNodeSearch& s = gKrtNodeSearch;
    const KrtFaultState& f = gKrtFaults;
    added = 0;
    // Copied rather than referenced, because the push_back calls below may move the arrays'
    // storage.
    const float px = s.reachedX[size_t(point)], py = s.reachedY[size_t(point)];
    for (size_t k = 0; k < s.turning.size();) {
        const int n = s.turning[k];
        const float tx = f.turnX[size_t(n - 1)], ty = f.turnY[size_t(n - 1)];
        int crosses = 0;
        qllxfl(px, py, tx, ty, crosses);
        if (crosses) {
            ++k;
            continue;
        }
        if (int(s.reachedX.size()) >= kFaultTurningLimit) {
            qllogw(4, kIdQlconb);
            return;
        }
        s.reachedX.push_back(tx);
        s.reachedY.push_back(ty);
        s.reachedFrom.push_back(point);
        // The next entry slides into position k, so k advances only when a point is kept. Removal
        // also means a turning point has one parent, the first reached point that sees it.
        s.turning.erase(s.turning.begin() + long(k));
        ++added;
    }
}

// Follows the parents back to the search point. From a node at (0, 0) by a reached point at (3, 4)
// to a search point at (3, 0) the length is 5 + 4 = 9. The walk ends because a parent's index is
// below its child's.
float qlcont(float x, float y, int point) {
    KrtNodeSearch& s = gKrtNodeSearch;
    const float td = gKrtFrameState.lengthFuzz;
    float length = 0, cx = x, cy = y;
    for (int p = point;; p = s.reachedFrom[size_t(p)]) {
        const float px = s.reachedX[size_t(p)], py = s.reachedY[size_t(p)];
        const float leg = std::hypot(px - cx, py - cy);
        // A leg shorter than the tolerance adds nothing, and the next one is measured from the
        // earlier place, so a run of tiny legs is not lost from the length.
        if (leg >= td) {
            length += leg;
            cx = px;
            cy = py;
        }
        if (p == 0) break;
    }
    return length;
}

void qlcong(int firstPoint, int lastPoint, NodeList& list) {
    KrtNodeSearch& s = gKrtNodeSearch;
    for (KrtNodeSearch::Candidate& c : s.candidates) {
        // Candidates in direct sight keep their straight distance, which no path can better.
        // Reached ones are tried again, since a later turning point may give a shorter path.
        if (c.state != kDropped && c.state != kReached) continue;
        for (int p = firstPoint; p <= lastPoint; ++p) {
            int crosses = 0, on = 0;
            float z = 0;
            qllxfl(s.reachedX[size_t(p)], s.reachedY[size_t(p)], c.x, c.y, crosses);
            if (crosses) continue;
            qlfrcp(c.x, c.y, 0, z, on);
            if (on) continue;
            const float path = qlcont(c.x, c.y, p);
            if (path > s.radius) continue;
            if (c.state == kDropped) {
                if (!listNode(list, c, path, kIdQlcong)) return;
                c.state = kReached;
                // The index is valid because listNode has just appended at the end. A null has no
                // place in the list and gets -1, so its distance stays that of the first path
                // accepted.
                c.listed = isUndefined(c.z) ? -1 : list.count - 1;
            } else if (c.listed >= 0 && path < list.d[c.listed]) {
                list.d[c.listed] = path;
            }
        }
    }
}

void qlconn(NodeList& list) {
    KrtNodeSearch& s = gKrtNodeSearch;
    for (;;) {
        // Only the newest level is extended. If the search point reaches three turning points,
        // they become entries 1 to 3, and the next pass starts from those three alone.
        const int first = s.levelStart.back();
        const int last = int(s.reachedX.size()) - 1;
        if (int(s.levelStart.size()) >= kFaultLevelLimit) {
            qllogw(4, kIdQlconn);
            return;
        }
        int total = 0;
        for (int p = first; p <= last; ++p) {
            int added = 0;
            qlconb(p, added);
            total += added;
            if (int(s.reachedX.size()) >= kFaultTurningLimit) break;
        }
        // No turning point is newly in sight, so further passes would find nothing either.
        if (total == 0) return;
        s.levelStart.push_back(last + 1);
        // Runs before the limit is checked, so the points that filled the table still serve to
        // reach candidates.
        qlcong(last + 1, int(s.reachedX.size()) - 1, list);
        if (int(s.reachedX.size()) >= kFaultTurningLimit) {
            qllogw(4, kIdQlconn);
            return;
        }
    }
}

void qlcsch(NodeList& list) {
    // Has to come first: qlconn extends the tree and uses up the turning points that this call
    // sets out.
    qlcona();
    qlconn(list);
}
