// Polygon sets: records, the handle table, iteration, and the set difference PSpolyNot over
// the library's NOT driver.
#include "pol/polygon_set.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <cstring>
#include <vector>

#include "data/sv_error.h"
#include "pol/pol.h"
#include "pol/pol_internal.h"

namespace {
// ---------------------------------------------------------------------------- state
std::vector<PolygonRecord*> gSets;  // slots by handle; null = empty
bool gScratchExists = false;
PolygonRecord* gScratch = nullptr;
std::vector<PolygonRecord*> gIteration;  // current record of each running iteration

// Handles beyond this are refused rather than growing the table without bound.
constexpr int kMaxHandle = 1 << 20;

bool validHandle(int handle) {
    if (handle == PolygonSet::kScratch) return true;
    if (handle < 0 || handle >= kMaxHandle) {
        setError(kErrGeneral, "Polygon set handle %d is not valid", handle);
        return false;
    }
    return true;
}

// Grows the table so that it holds index: 20 slots at first, then the larger of capacity +
// 20 and index + 1.
void growTable(int index) {
    if (index < (int)gSets.size()) return;
    size_t capacity = gSets.empty() ? 20 : std::max(gSets.size() + 20, (size_t)index + 1);
    if (capacity < (size_t)index + 1) capacity = (size_t)index + 1;
    gSets.resize(capacity, nullptr);
}

PolygonRecord*& slotOf(int handle) {
    if (handle == PolygonSet::kScratch) return gScratch;
    growTable(handle);
    return gSets[handle];
}
}  // namespace

// ---------------------------------------------------------------------------- records
PolygonRecord* PolygonRecord::create(bool withArrays) {
    PolygonRecord* record = new PolygonRecord;
    if (withArrays) {
        record->x.assign(100, 0.0);
        record->y.assign(100, 0.0);
    }
    return record;
}

PolygonRecord* PolygonRecord::fromArrays(const double* x, const double* y, int n) {
    PolygonRecord* record = new PolygonRecord;
    if (n < 0) n = 0;
    record->x.assign(std::max(n, 1), 0.0);
    record->y.assign(std::max(n, 1), 0.0);
    if (n > 0) {
        std::copy(x, x + n, record->x.begin());
        std::copy(y, y + n, record->y.begin());
    }
    record->count = n;
    return record;
}

PolygonRecord* PolygonRecord::copy(const PolygonRecord* record, bool withNames) {
    if (!record) return nullptr;
    PolygonRecord* result = fromArrays(record->x.data(), record->y.data(), record->count);
    if (withNames) {
        result->firstName = record->firstName;
        result->secondName = record->secondName;
        result->value = record->value;
    }
    return result;
}

PolygonRecord* PolygonRecord::copyList(const PolygonRecord* head, bool withNames) {
    PolygonRecord* first = nullptr;
    PolygonRecord** tail = &first;
    for (const PolygonRecord* r = head; r; r = r->next) {
        *tail = copy(r, withNames);
        tail = &(*tail)->next;
    }
    return first;
}

void PolygonRecord::free(PolygonRecord* record) { delete record; }

void PolygonRecord::freeList(PolygonRecord* head) {
    while (head) {
        PolygonRecord* next = head->next;
        delete head;
        head = next;
    }
}

// ---------------------------------------------------------------------------- sets
int PolygonSet::create() {
    polerr(0);
    int handle = 0;
    while (handle < (int)gSets.size() && gSets[handle]) ++handle;
    growTable(handle);
    gSets[handle] = PolygonRecord::create(true);
    return handle;
}

PolygonRecord* PolygonSet::get(int handle) {
    if (!validHandle(handle)) return nullptr;
    if (handle == kScratch) {
        if (!gScratchExists) {
            gScratch = PolygonRecord::create(false);
            gScratchExists = true;
        }
        return gScratch;
    }
    PolygonRecord*& slot = slotOf(handle);
    if (!slot) slot = PolygonRecord::create(true);
    return slot;
}

int PolygonSet::free(int handle) {
    if (!validHandle(handle)) return -1;
    PolygonRecord*& slot = slotOf(handle);
    PolygonRecord::freeList(slot);
    slot = nullptr;
    if (handle == kScratch) gScratchExists = false;
    return 0;
}

int PolygonSet::addPolygon(const double* x, const double* y, int n, int handle, int prepend) {
    if (!validHandle(handle)) return -1;
    PolygonRecord* record = PolygonRecord::fromArrays(x, y, n);
    if (prepend) {
        PolygonRecord* head = get(handle);
        if (head->count == 0 && !head->next) {
            PolygonRecord::free(head);
            head = nullptr;
        }
        record->next = head;
        slotOf(handle) = record;
    } else {
        free(handle);
        slotOf(handle) = record;
    }
    if (handle == kScratch) gScratchExists = true;
    return 0;
}

int PolygonSet::isEmpty(int handle) {
    const PolygonRecord* head = get(handle);
    for (const PolygonRecord* r = head; r; r = r->next)
        if (r->count > 0) return 0;
    return 1;
}

int PolygonSet::store(PolygonRecord* list, int handle) {
    if (!validHandle(handle)) return -1;
    if (!list) list = PolygonRecord::create(true);
    PolygonRecord*& slot = slotOf(handle);
    if (slot != list) PolygonRecord::freeList(slot);
    slot = list;
    if (handle == kScratch) gScratchExists = true;
    return 0;
}

int PolygonSet::maxVertexCount(const PolygonRecord* list) {
    int largest = 0;
    for (const PolygonRecord* r = list; r; r = r->next) largest = std::max(largest, r->count);
    return largest;
}

void PolygonSet::beginIteration(int handle) { gIteration.push_back(get(handle)); }

int PolygonSet::nextPolygon(std::vector<double>& x, std::vector<double>& y, int& n) {
    x.clear();
    y.clear();
    n = 0;
    if (gIteration.empty()) return 0;
    PolygonRecord*& current = gIteration.back();
    while (current && current->count <= 0) current = current->next;
    if (!current) return 0;
    n = current->count;
    x.assign(current->x.begin(), current->x.begin() + n);
    y.assign(current->y.begin(), current->y.begin() + n);
    current = current->next;
    return 1;
}

void PolygonSet::endIteration() {
    if (!gIteration.empty()) gIteration.pop_back();
    if (gIteration.empty()) gIteration.shrink_to_fit();
}

void PolygonSet::dropSmall(PolygonRecord*& list, double minimumArea) {
    if (minimumArea <= 0.0) return;
    PolygonRecord** link = &list;
    while (*link) {
        PolygonRecord* r = *link;
        double area = 0.0;
        if (r->count > 0) plarea(r->x.data(), r->y.data(), r->count, area);
        if (r->count > 0 && area < minimumArea) {
            *link = r->next;
            PolygonRecord::free(r);
        } else {
            link = &r->next;
        }
    }
}

// ---------------------------------------------------------------------------- PSpolyNot
namespace {
// An array handed to the library: the size the library is told, over storage that only
// grows, by half again at least, so that a running polygon that gains a few points each pass
// does not reallocate each pass. The library writes every entry before it reads it, so
// nothing is cleared.
template <class T>
struct WorkArray {
    std::vector<T> storage;
    long long size = 0;
    T* data() { return storage.data(); }
    const T* data() const { return storage.data(); }
};

// The library's work and output arrays. Their storage outlives each PSpolyNot call (up to
// kKeptWorkBytes), so that a caller cutting a few boxes at a time does not allocate and
// fault in a megabyte each time.
struct NotWork {
    WorkArray<int> iwk;
    std::vector<int> iptarr;
    WorkArray<double> xplout, yplout;
};
NotWork gNotWork;
constexpr size_t kKeptWorkBytes = 32u << 20;

bool growTo(std::vector<int>& v, long long size, long long cap) {
    if (size > cap || size > 0x7fffffff) return false;
    v.assign((size_t)size, 0);
    return true;
}

template <class T>
bool growTo(WorkArray<T>& w, long long size, long long cap) {
    if (size > cap || size > 0x7fffffff) return false;
    if ((long long)w.storage.size() < size)
        w.storage.resize((size_t)std::max(size, std::min(cap, (long long)w.storage.size() * 3 / 2)));
    w.size = size;
    return true;
}

// Each output polygon becomes a record carrying a's names and value, at the head of result.
// When a is the caller's to give (`spare`) and the output is a itself, point for point and
// bit for bit, a goes to the result as it is: the record a copy would make holds the same
// points, names, value and capacity. A polygon that a box misses comes back unchanged, so
// cutting boxes out of many polygons mostly hands the records on.
void appendPolygonResults(int outCount, const NotWork& work, PolygonRecord*& result, PolygonRecord* a,
                          PolygonRecord*& spare) {
    if (spare == a && outCount == 1 && work.iptarr[0] == 1 && work.iptarr[1] - 1 == a->count &&
        a->capacity() == std::max(a->count, 1) &&
        std::memcmp(work.xplout.data(), a->x.data(), sizeof(double) * a->count) == 0 &&
        std::memcmp(work.yplout.data(), a->y.data(), sizeof(double) * a->count) == 0) {
        spare = nullptr;
        a->next = result;
        result = a;
        return;
    }
    for (int k = 0; k < outCount; ++k) {
        const int start = work.iptarr[k] - 1, n = work.iptarr[k + 1] - work.iptarr[k];
        PolygonRecord* record =
            PolygonRecord::fromArrays(work.xplout.data() + start, work.yplout.data() + start, n);
        record->firstName = a->firstName;
        record->secondName = a->secondName;
        record->value = a->value;
        record->next = result;
        result = record;
    }
}

using PolDriver = void (*)(const double*, const double*, int, const double*, const double*, int, int*, int,
                           int&, int*, int, double*, double*, int, int&);

// One library operation on the arrays of a and b, its arrays and capacities grown as the
// library asks. 0 with the output in work, or the library's error code when it still fails
// after the arrays have grown as far as they may.
int runGrowing(PolDriver driver, const double* ax, const double* ay, int na, const double* bx,
               const double* by, int nb, NotWork& work, int& outCount) {
    const long long need = 80LL * ((long long)na + nb);
    if (need > work.iwk.size && !growTo(work.iwk, std::min(need, kPolMaxWorkInts), kPolMaxWorkInts))
        return kPolWorkTooSmall;
    // Codes 3, 7 and 10 are retried with a doubled work array up to 10 times; every other
    // capacity doubles until its memory cap.
    int iflerr = 0, workRetries = 0;
    outCount = 0;
    for (;;) {
        driver(ax, ay, na, bx, by, nb, work.iwk.data(), (int)work.iwk.size, outCount, work.iptarr.data(),
               (int)work.iptarr.size(), work.xplout.data(), work.yplout.data(), (int)work.xplout.size,
               iflerr);
        if (iflerr == 0) return 0;
        const long long iwkSize = work.iwk.size;
        switch (iflerr) {
        case kPolTooManyChains:
        case kPolWorkTooSmall:
        case kPolStripIndexFull:
            if (++workRetries > 10 || !growTo(work.iwk, 2 * iwkSize, kPolMaxWorkInts)) return iflerr;
            break;
        case kPolStartsFull:
            if (!growTo(work.iptarr, 2 * (long long)work.iptarr.size(), kPolMaxOutputPolygons)) return iflerr;
            break;
        case kPolPointsFull: {
            const long long size = 2 * work.xplout.size;
            if (!growTo(work.xplout, size, kPolMaxOutputPoints) || !growTo(work.yplout, size, kPolMaxOutputPoints))
                return iflerr;
            break;
        }
        case kPolTooManyIntersections: {
            const long long points = 2LL * plgmxi();
            if (points > kPolMaxOutputPoints) return iflerr;
            plsmxi((int)points);
            break;
        }
        case kPolRingTooLong:
        case kPolSegmentStoreFull: {
            // More pieces than the polygons have points: widen the point capacity.
            const long long points = (long long)na + nb;
            const long long extra = std::max(2 * ((long long)plgext() + points), 10000LL);
            if (extra > kPolMaxWorkInts / 16) return iflerr;
            plsext((int)extra);
            const long long needed = plneed(na, nb);
            if (needed < 0 || !growTo(work.iwk, std::max(iwkSize, 2 * needed), kPolMaxWorkInts)) return iflerr;
            break;
        }
        default:
            return iflerr;
        }
    }
}

// a minus b appended to result. 0, or the library's error code. `spare` is a when the caller
// gives a up: a may then go to the result itself (spare is set to null when it does).
int polygonNotPair(PolygonRecord* a, const PolygonRecord* b, NotWork& work, PolygonRecord*& result,
                   PolygonRecord*& spare) {
    if (a->count == 0) return 0;
    if (b->count == 0) {
        PolygonRecord* record = PolygonRecord::copy(a, true);
        record->next = result;
        result = record;
        return 0;
    }
    int outCount = 0;
    const int failure =
        runGrowing(plynot, a->x.data(), a->y.data(), a->count, b->x.data(), b->y.data(), b->count, work, outCount);
    if (failure) return failure;
    appendPolygonResults(outCount, work, result, a, spare);
    return 0;
}

// The running list minus each of the boxes in turn, one NOT per polygon and box. The caller's
// list (`running` == `callers`) is read; lists made here are taken apart record by record and
// either handed on or freed. 0, or the library's error code with running and result freed
// when they were made here.
int foldNot(PolygonRecord*& running, const PolygonRecord* callers, const std::vector<const PolygonRecord*>& boxes,
            NotWork& work) {
    for (const PolygonRecord* b : boxes) {
        PolygonRecord* result = nullptr;
        const bool owned = running != callers;
        PolygonRecord* rest = running;
        int failure = 0;
        while (rest) {
            PolygonRecord* a = rest;
            rest = a->next;
            PolygonRecord* spare = owned ? a : nullptr;
            if (owned) running = rest;
            failure = polygonNotPair(a, b, work, result, spare);
            if (spare) PolygonRecord::free(spare);
            if (failure) break;
        }
        if (failure) {
            if (running != callers) PolygonRecord::freeList(running);
            running = nullptr;
            PolygonRecord::freeList(result);
            return failure;
        }
        running = result;
    }
    return 0;
}

// ------------------------------------------------------------- all boxes in one operation
// A minus the union of the boxes is A and the complement of that union: a frame around A with
// every box as a hole. One AND of A with that frame cuts every box at once, instead of one
// NOT per box, each of which walks all of A again.
//
// A box goes into the frame when it is one ring of finite points, passing no point twice,
// with an extent in x and y and an area, its range meets the range of no other box (with a
// margin far above the library's snapping) and it does not touch the polygon's boundary.
// Every other box (overlapping or touching another or the boundary, a ring with holes, a
// flat or degenerate one) is cut out first by its own NOT, so that it meets the library's
// checks and errors as it always has.
struct FrameHole {
    const PolygonRecord* record;
    std::vector<double> x, y;  // counter-clockwise
    double range[4];           // x min, x max, y min, y max
};

bool rangesMeet(const double a[4], const double b[4], double margin) {
    return a[0] <= b[1] + margin && b[0] <= a[1] + margin && a[2] <= b[3] + margin && b[2] <= a[3] + margin;
}

// Whether a ring (its first point maybe repeated at its end) passes no point twice. A ring
// that touches itself, such as two boxes joined at a corner, is no hole the frame may take.
bool passesEachPointOnce(const double* x, const double* y, int n) {
    if (n > 1 && x[0] == x[n - 1] && y[0] == y[n - 1]) --n;
    std::vector<std::pair<double, double>> points(n);
    for (int i = 0; i < n; ++i) points[i] = {x[i], y[i]};
    std::sort(points.begin(), points.end());
    return std::adjacent_find(points.begin(), points.end()) == points.end();
}

// A single ring the frame may take as a hole, with its range; false for anything else.
bool simpleRing(const PolygonRecord* b, double range[4]) {
    if (b->count < 3) return false;
    for (int i = 0; i < b->count; ++i)
        if (plisnl(b->x[i]) || !std::isfinite(b->x[i]) || !std::isfinite(b->y[i])) return false;
    plmnmx(b->x.data(), b->y.data(), b->count, range[0], range[1], range[2], range[3]);
    if (!(range[1] > range[0]) || !(range[3] > range[2])) return false;
    if (!passesEachPointOnce(b->x.data(), b->y.data(), b->count)) return false;
    double area = 0.0;
    plarea(b->x.data(), b->y.data(), b->count, area);
    return area > 0.0;
}

// Stores the ring as a counter-clockwise hole.
FrameHole makeHole(const double* x, const double* y, int n, const double range[4]) {
    FrameHole hole;
    hole.x.assign(x, x + n);
    hole.y.assign(y, y + n);
    std::copy(range, range + 4, hole.range);
    double area = 0.0;
    plpare(x, y, n, plnull.value, plnull.tolerance, area);
    if (area > 0.0) {
        std::reverse(hole.x.begin(), hole.x.end());
        std::reverse(hole.y.begin(), hole.y.end());
    }
    return hole;
}

// Sorts the boxes into frame holes and boxes left to their own NOTs.
void gatherHoles(const PolygonRecord* listB, std::vector<FrameHole>& holes,
                std::vector<const PolygonRecord*>& left) {
    std::vector<const PolygonRecord*> rings;
    std::vector<std::array<double, 4>> ranges;
    double magnitude = 0.0;
    for (const PolygonRecord* b = listB; b; b = b->next) {
        if (b->count == 0) continue;
        double range[4];
        if (!simpleRing(b, range)) {
            left.push_back(b);
            continue;
        }
        rings.push_back(b);
        ranges.push_back({range[0], range[1], range[2], range[3]});
        for (double v : range) magnitude = std::max(magnitude, std::fabs(v));
    }
    // Groups of rings whose ranges meet, within a margin far above the library's snapping.
    const double margin = 1e-8 * std::max(magnitude, 1.0);
    const int n = (int)rings.size();
    std::vector<int> order(n), group(n);
    for (int i = 0; i < n; ++i) order[i] = i, group[i] = i;
    std::function<int(int)> root = [&](int i) { return group[i] == i ? i : group[i] = root(group[i]); };
    std::sort(order.begin(), order.end(), [&](int i, int j) { return ranges[i][0] < ranges[j][0]; });
    for (int p = 0; p < n; ++p)
        for (int q = p + 1; q < n && ranges[order[q]][0] <= ranges[order[p]][1] + margin; ++q)
            if (rangesMeet(ranges[order[p]].data(), ranges[order[q]].data(), margin))
                group[root(order[p])] = root(order[q]);
    std::vector<std::vector<int>> members(n);
    for (int i = 0; i < n; ++i) members[root(i)].push_back(i);
    for (const std::vector<int>& m : members) {
        if (m.empty()) continue;
        if (m.size() == 1) {
            holes.push_back(makeHole(rings[m[0]]->x.data(), rings[m[0]]->y.data(), rings[m[0]]->count,
                                     ranges[m[0]].data()));
            holes.back().record = rings[m[0]];
            continue;
        }
        // Boxes that overlap or touch (or nearly) are cut one by one.
        for (int i : m) left.push_back(rings[i]);
    }
}

// Whether p lies within tolerance of the segment s1-s2.
bool nearSegment(double px, double py, double x1, double y1, double x2, double y2, double tolerance) {
    const double dx = x2 - x1, dy = y2 - y1, length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((px - x1) * dx + (py - y1) * dy) / length2 : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    const double ex = x1 + t * dx - px, ey = y1 + t * dy - py;
    return ex * ex + ey * ey <= tolerance * tolerance;
}

// Whether a box touches one polygon's boundary: a vertex of either on or near an edge of the
// other. The library's AND does not always cut a hole touching the boundary as its NOT cuts
// the box, so such a box is cut by its own NOT; a box that crosses the boundary or lies
// inside goes into the frame. The polygon's edges and vertices are kept in columns by x.
class BoundaryColumns {
public:
    BoundaryColumns(const PolygonRecord* a, const double range[4], double tolerance)
        : x_(a->x.data()), y_(a->y.data()), tolerance_(tolerance), low_(range[0]) {
        const int n = a->count;
        columns_ = std::max(1, std::min(n / 4, 4096));
        scale_ = columns_ / std::max(range[1] - range[0], 1e-300);
        edges_.assign(columns_, {});
        vertices_.assign(columns_, {});
        int ringStart = 0;
        for (int k = 0; k < n; ++k) {
            if (plisnl(x_[k])) {
                ringStart = k + 1;
                continue;
            }
            vertices_[column(x_[k])].push_back(k);
            const int next = k + 1 < n && !plisnl(x_[k + 1]) ? k + 1 : ringStart;
            const int c1 = column(std::min(x_[k], x_[next]) - tolerance), c2 = column(std::max(x_[k], x_[next]) + tolerance);
            for (int c = c1; c <= c2; ++c) edges_[c].push_back({k, next});
        }
    }

    bool touches(const FrameHole& h) const {
        const int m = (int)h.x.size();
        for (int i = 0; i < m; ++i) {
            const int j = (i + 1) % m;
            for (const auto& e : edges_[column(h.x[i])])
                if (nearSegment(h.x[i], h.y[i], x_[e.first], y_[e.first], x_[e.second], y_[e.second], tolerance_))
                    return true;
            const int c1 = column(std::min(h.x[i], h.x[j]) - tolerance_), c2 = column(std::max(h.x[i], h.x[j]) + tolerance_);
            for (int c = c1; c <= c2; ++c)
                for (int v : vertices_[c])
                    if (nearSegment(x_[v], y_[v], h.x[i], h.y[i], h.x[j], h.y[j], tolerance_)) return true;
        }
        return false;
    }

private:
    int column(double x) const {
        const double c = (x - low_) * scale_;
        return c < 0.0 ? 0 : c >= columns_ - 1 ? columns_ - 1 : (int)c;
    }
    const double* x_;
    const double* y_;
    double tolerance_, low_, scale_ = 1.0;
    int columns_ = 1;
    std::vector<std::vector<std::pair<int, int>>> edges_;
    std::vector<std::vector<int>> vertices_;
};

// The AND of one polygon with a frame holding the holes whose ranges meet its range, the
// results at the head of result. 0, or the library's error code.
int andWithFrame(PolygonRecord* a, const std::vector<const FrameHole*>& holes, NotWork& work,
                 PolygonRecord*& result) {
    double range[4];
    plmnmx(a->x.data(), a->y.data(), a->count, range[0], range[1], range[2], range[3]);
    const double margin = 1e-8 * std::max({std::fabs(range[0]), std::fabs(range[1]), std::fabs(range[2]),
                                           std::fabs(range[3]), range[1] - range[0], range[3] - range[2], 1.0});
    double frame[4] = {range[0], range[1], range[2], range[3]};
    // The frame, clockwise, then each hole after a null point.
    std::vector<double> cx(4), cy(4);
    for (const FrameHole* h : holes) {
        if (!rangesMeet(range, h->range, margin)) continue;
        frame[0] = std::min(frame[0], h->range[0]);
        frame[1] = std::max(frame[1], h->range[1]);
        frame[2] = std::min(frame[2], h->range[2]);
        frame[3] = std::max(frame[3], h->range[3]);
        cx.push_back(plnull.value);
        cy.push_back(plnull.value);
        cx.insert(cx.end(), h->x.begin(), h->x.end());
        cy.insert(cy.end(), h->y.begin(), h->y.end());
    }
    // A tenth of its size outside everything it holds.
    const double pad = 0.1 * std::max(frame[1] - frame[0], frame[3] - frame[2]) + margin;
    const double fx[4] = {frame[0] - pad, frame[0] - pad, frame[1] + pad, frame[1] + pad};
    const double fy[4] = {frame[2] - pad, frame[3] + pad, frame[3] + pad, frame[2] - pad};
    std::copy(fx, fx + 4, cx.begin());
    std::copy(fy, fy + 4, cy.begin());
    int outCount = 0;
    const int failure = runGrowing(plyand, a->x.data(), a->y.data(), a->count, cx.data(), cy.data(),
                                   (int)cx.size(), work, outCount);
    if (failure) return failure;
    PolygonRecord* spare = nullptr;
    appendPolygonResults(outCount, work, result, a, spare);
    return 0;
}

// Each polygon of listA minus the boxes: those touching its boundary first, one NOT each,
// then every other hole at once through one AND per piece. The results go to the
// head of result. 0, or the library's error code.
int cutHoles(const PolygonRecord* listA, const std::vector<FrameHole>& holes, NotWork& work, PolygonRecord*& result) {
    std::vector<const PolygonRecord*> touching;
    std::vector<const FrameHole*> inside;
    for (const PolygonRecord* a = listA; a; a = a->next) {
        if (a->count == 0) continue;
        double range[4];
        plmnmx(a->x.data(), a->y.data(), a->count, range[0], range[1], range[2], range[3]);
        const double magnitude =
            std::max({std::fabs(range[0]), std::fabs(range[1]), std::fabs(range[2]), std::fabs(range[3]),
                      range[1] - range[0], range[3] - range[2]});
        const double margin = 1e-8 * std::max(magnitude, 1.0);
        touching.clear();
        inside.clear();
        std::unique_ptr<BoundaryColumns> boundary;
        for (const FrameHole& h : holes) {
            if (!rangesMeet(range, h.range, margin)) continue;
            if (!boundary) boundary = std::make_unique<BoundaryColumns>(a, range, 1e-9 * magnitude);
            if (boundary->touches(h)) touching.push_back(h.record);
            else inside.push_back(&h);
        }
        // a alone, without the polygons after it, for the NOTs.
        PolygonRecord* alone = const_cast<PolygonRecord*>(a);
        PolygonRecord* const after = alone->next;
        alone->next = nullptr;
        PolygonRecord* pieces = alone;
        int failure = foldNot(pieces, a, touching, work);
        alone->next = after;
        if (failure) return failure;
        // The AND also writes a polygon that no box meets in the library's ring form.
        if (!inside.empty() || pieces == a) {
            // Each piece through the AND; pieces made here are freed after it.
            const bool owned = pieces != a;
            PolygonRecord* cut = nullptr;
            // a itself is followed by the caller's next polygon, not by a piece.
            for (PolygonRecord* piece = pieces; piece && !failure; piece = owned ? piece->next : nullptr)
                failure = andWithFrame(piece, inside, work, cut);
            if (owned) PolygonRecord::freeList(pieces);
            if (failure) {
                PolygonRecord::freeList(cut);
                return failure;
            }
            pieces = cut;
        }
        while (pieces) {
            PolygonRecord* next = pieces->next;
            pieces->next = result;
            result = pieces;
            pieces = next;
        }
    }
    return 0;
}
}  // namespace

int PSpolyNot(int setA, int setB, int setR, double minimumArea) {
    if (!validHandle(setA) || !validHandle(setB) || !validHandle(setR)) return -1;
    PolygonRecord* listA = PolygonSet::get(setA);
    PolygonRecord* listB = PolygonSet::get(setB);

    NotWork& work = gNotWork;
    const long long initial = std::max(
        80LL * (PolygonSet::maxVertexCount(listA) + (long long)PolygonSet::maxVertexCount(listB)),
        50000LL);
    long long largestA = 0, totalB = 0;
    for (const PolygonRecord* r = listA; r; r = r->next)
        largestA = std::max(largestA, (long long)r->count);
    for (const PolygonRecord* r = listB; r; r = r->next) totalB += r->count;
    if (!growTo(work.iwk, std::min(initial, kPolMaxWorkInts), kPolMaxWorkInts)) return -1;
    work.iptarr.assign(1000, 0);
    const long long points = std::min(std::max(50000LL, 2 * (largestA + totalB)),
                                      kPolMaxOutputPoints);
    growTo(work.xplout, points, kPolMaxOutputPoints);
    growTo(work.yplout, points, kPolMaxOutputPoints);
    // A very large call's storage is not kept.
    struct Release {
        NotWork& work;
        ~Release() {
            auto release = [](auto& array) {
                if (array.storage.size() * sizeof(array.storage[0]) > kKeptWorkBytes) {
                    array.storage.clear();
                    array.storage.shrink_to_fit();
                }
            };
            release(work.iwk);
            release(work.xplout);
            release(work.yplout);
        }
    } release{work};
    const int savedExtra = plgext();
    const int savedIntersections = plgmxi();
    polForgetKeptPieces();

    // Without a box that has points every polygon of A is copied, as a box without points
    // passes it.
    bool anyBox = false;
    for (const PolygonRecord* b = listB; b; b = b->next) anyBox = anyBox || b->count > 0;
    PolygonRecord* running = listA;
    int failure = 0;
    if (anyBox) {
        std::vector<FrameHole> holes;
        std::vector<const PolygonRecord*> left;
        gatherHoles(listB, holes, left);
        // The boxes left to their own NOTs go first: the library's NOT is at home on its own
        // output, its AND's output is not always what a NOT after it expects.
        failure = foldNot(running, listA, left, work);
        if (!failure && !holes.empty()) {
            PolygonRecord* result = nullptr;
            failure = cutHoles(running, holes, work, result);
            if (running != listA) PolygonRecord::freeList(running);
            running = failure ? listA : result;
            if (failure) PolygonRecord::freeList(result);
        }
    } else {
        std::vector<const PolygonRecord*> empty;
        for (const PolygonRecord* b = listB; b; b = b->next) empty.push_back(b);
        failure = foldNot(running, listA, empty, work);
    }
    plsext(savedExtra);
    plsmxi(savedIntersections);

    if (failure) {
        setError(kErrGeneral, "POL error (not - %d) alloc: %d", failure, (int)work.iwk.size);
        return -1;
    }
    if (running == listA) running = PolygonRecord::copyList(listA, true);
    PolygonSet::dropSmall(running, minimumArea);
    PolygonSet::store(running, setR);
    return 0;
}
