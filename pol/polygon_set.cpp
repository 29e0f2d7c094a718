// Polygon sets: records, the handle table, iteration, and the set difference PSpolyNot over
// the library's NOT driver.
#include "pol/polygon_set.h"

#include <algorithm>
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

// a minus b appended to result. 0, or the library's error code when it still fails after
// the arrays have grown as far as they may. `spare` is a when the caller gives a up: a may
// then go to the result itself (spare is set to null when it does).
int polygonNotPair(PolygonRecord* a, const PolygonRecord* b, NotWork& work, PolygonRecord*& result,
                   PolygonRecord*& spare) {
    if (a->count == 0) return 0;
    if (b->count == 0) {
        PolygonRecord* record = PolygonRecord::copy(a, true);
        record->next = result;
        result = record;
        return 0;
    }
    // Codes 3, 7 and 10 are retried with a doubled work array up to 10 times; every other
    // capacity doubles until its memory cap.
    int outCount = 0, iflerr = 0, workRetries = 0;
    for (;;) {
        plynot(a->x.data(), a->y.data(), a->count, b->x.data(), b->y.data(), b->count,
               work.iwk.data(), (int)work.iwk.size, outCount, work.iptarr.data(),
               (int)work.iptarr.size(), work.xplout.data(), work.yplout.data(),
               (int)work.xplout.size, iflerr);
        if (iflerr == 0) break;
        const long long iwkSize = work.iwk.size;
        switch (iflerr) {
        case kPolTooManyChains:
        case kPolWorkTooSmall:
        case kPolStripIndexFull:
            if (++workRetries > 10 || !growTo(work.iwk, 2 * iwkSize, kPolMaxWorkInts))
                return iflerr;
            break;
        case kPolStartsFull:
            if (!growTo(work.iptarr, 2 * (long long)work.iptarr.size(), kPolMaxOutputPolygons))
                return iflerr;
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
            const long long points = (long long)a->count + b->count;
            const long long extra = std::max(2 * ((long long)plgext() + points), 10000LL);
            if (extra > kPolMaxWorkInts / 16) return iflerr;
            plsext((int)extra);
            const long long need = plneed(a->count, b->count);
            if (need < 0 || !growTo(work.iwk, std::max(iwkSize, 2 * need), kPolMaxWorkInts))
                return iflerr;
            break;
        }
        default:
            return iflerr;
        }
    }
    appendPolygonResults(outCount, work, result, a, spare);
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

    PolygonRecord* running = listA;
    int failure = 0;
    PolygonRecord* result = nullptr;
    for (const PolygonRecord* b = listB; b && !failure; b = b->next) {
        result = nullptr;
        // The caller's records are read; the records of the last box's result are taken off
        // the running list one by one and either handed on or freed.
        const bool owned = running != listA;
        PolygonRecord* rest = running;
        while (rest) {
            PolygonRecord* a = rest;
            rest = a->next;
            PolygonRecord* spare = owned ? a : nullptr;
            if (owned) running = rest;
            const long long need = 80LL * ((long long)a->count + b->count);
            if (need > work.iwk.size &&
                !growTo(work.iwk, std::min(need, kPolMaxWorkInts), kPolMaxWorkInts)) {
                failure = kPolWorkTooSmall;
            } else {
                failure = polygonNotPair(a, b, work, result, spare);
            }
            if (spare) PolygonRecord::free(spare);
            if (failure) break;
        }
        if (failure) break;
        running = result;
        result = nullptr;
    }
    plsext(savedExtra);
    plsmxi(savedIntersections);

    if (failure) {
        if (running != listA) PolygonRecord::freeList(running);
        PolygonRecord::freeList(result);
        setError(kErrGeneral, "POL error (not - %d) alloc: %d", failure, (int)work.iwk.size);
        return -1;
    }
    if (running == listA) running = PolygonRecord::copyList(listA, true);
    PolygonSet::dropSmall(running, minimumArea);
    PolygonSet::store(running, setR);
    return 0;
}
