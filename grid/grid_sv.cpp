// Node values of a grid.
#include "grid/grid_sv.h"

#include <algorithm>
#include <boost/dynamic_bitset.hpp>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "data/data_header.h"
#include "data/grid_file.h"
#include "data/strings.h"
#include "grid/grid8_rw.h"

// ---- Owner and mask -------------------------------------------------------------------

int GridIO::readBody(int) { return 0; }

// A null bits pointer counts as size 0, so bit and both run methods fall back to defaultBit for
// every index and never dereference it.
size_t NodeMask::size() const { return bits != nullptr ? bits->size() : 0; }

bool NodeMask::bit(size_t i) const { return i < size() ? bits->test(i) : defaultBit; }

// With bits 0 1 1 1 1 and i = 1 the run reaches the end of the set. A set default carries it on
// without end, giving -1, while a clear default ends it there, giving 4.
int64_t NodeMask::runOfSetBits(size_t i) const {
    size_t n = size();
    if (i >= n) return defaultBit ? -1 : 0;
    if (!bits->test(i)) return 0;
    size_t j = i;
    while (j < n && bits->test(j)) ++j;
    if (j == n && defaultBit) return -1;
    return static_cast<int64_t>(j - i);
}

// With a set of 5 where only bit 0 is set and i = 2, no set bit follows. A set default stops the
// run at the end of the set, giving 3, and a clear default gives -1.
int64_t NodeMask::runOfClearBits(size_t i) const {
    size_t n = size();
    if (i >= n) return defaultBit ? 0 : -1;
    if (bits->test(i)) return 0;
    // find_next searches strictly after i, which is enough because bit i itself was just found
    // clear.
    size_t next = bits->find_next(i);
    if (next == boost::dynamic_bitset<>::npos) return defaultBit ? static_cast<int64_t>(n - i) : -1;
    return static_cast<int64_t>(next - i);
}

// ---- GridSv ---------------------------------------------------------------------------

GridSv::GridSv(GridIO* owner) : owner(owner) {}

GridSv::~GridSv() = default;

bool GridSv::readBody(DataHeader&, FILE*, const char*) { return false; }

void GridSv::floor() {}

void GridSv::fill(float) {}

GridSv& GridSv::add(float) { return *this; }

GridSv& GridSv::subtract(float) { return *this; }

GridSv& GridSv::multiply(float) { return *this; }

// Goes through the virtual multiply, so Grid32 scales in place and exchanges its caches for a
// negative divisor, while the integer variants stay as they are. A divisor of -4 multiplies by
// -0.25.
void GridSv::divide(float x) {
    // Dividing by zero would turn every value infinite, that is null: keep them instead.
    if (x != 0.0f) multiply(1.0f / x);
}

int GridSv::notSupported(int) { return 3; }

int GridSv::ownerStatus(int argument) { return owner != nullptr ? owner->readBody(argument) : 3; }

// Status 0 does not prove that values are now held: an owner that keeps the base readBody returns
// 0 without reading anything. Callers therefore still have to cope with an empty vector. The
// argument reaches the owner as removeMean, and the scans and arithmetic in this file pass 0.
int GridSv::checkNotEmpty(int argument) { return count() != 0 ? 0 : ownerStatus(argument); }

// A new GridSv starts detached, so its values stay until that bit is cleared. Dropping them leaves
// the caches and the null state alone, and a minimum already computed is still answered without a
// reload.
void GridSv::clearIfUnlocked() {
    if ((flags & kGridDetached) == 0) clear();
}

// When the values cannot be loaded, countNulls changes nothing: the old count is returned and the
// stale bit stays, so the next call tries again.
uint64_t GridSv::nullCount() {
    if (flags & kGridNullsStale) countNulls();
    return cachedNullCount;
}

bool GridSv::hasNulls() {
    if (flags & kGridNullsStale) countNulls();
    return (flags & kGridHasNulls) != 0;
}

bool gridHasNulls(GridSv& grid) { return grid.hasNulls(); }

// For 1000 nodes, a count of 0 sets no flag, 40 sets kGridHasNulls, 1000 sets kGridAllNull as
// well, and -1 or 1001 sets only kGridNullsStale. The sign is tested before the cast, since a
// negative count would turn into a huge unsigned one.
void GridSv::applyHeaderNullCount(int64_t headerCount, uint64_t nodes) {
    flags &= ~(kGridHasNulls | kGridAllNull | kGridNullsStale);
    if (headerCount < 0 || static_cast<uint64_t>(headerCount) > nodes) {
        // Not counted, or a count no grid of this size can have: count when asked.
        flags |= kGridNullsStale;
        cachedNullCount = 0;
        return;
    }
    cachedNullCount = static_cast<uint64_t>(headerCount);
    if (headerCount > 0) flags |= kGridHasNulls;
    if (headerCount > 0 && static_cast<uint64_t>(headerCount) == nodes) flags |= kGridAllNull;
}

// ---- Typed variants: nulls ------------------------------------------------------------

namespace {

template <class T>
constexpr T nullRaw() {
    if constexpr (std::is_same<T, float>::value) return kGridHuge;
    else if constexpr (std::is_same<T, uint8_t>::value) return kGrid8Null;
    else return kGrid16NullRaw;
}

// Null in memory. A NaN among floats counts as null too, so no scan ever takes one.
template <class T>
inline bool isNullRaw(T raw) {
    // NaN is the one value that differs from itself. Negative infinity is not a null here, because
    // only the positive kGridHuge is compared.
    if constexpr (std::is_same<T, float>::value) return raw == kGridHuge || raw != raw;
    else return raw == nullRaw<T>();
}

}  // namespace

// The count must cover the whole vector, as it is compared with its size. The test for more than 0
// keeps an empty vector from being flagged all null. The detached bit and the extremes are not
// touched.
template <class T>
void TypedGrid<T>::setNullState(uint64_t nulls) {
    this->flags &= ~(kGridHasNulls | kGridAllNull | kGridNullsStale);
    if (nulls > 0) this->flags |= kGridHasNulls;
    if (nulls > 0 && nulls == values.size()) this->flags |= kGridAllNull;
    this->cachedNullCount = nulls;
}

template <class T>
int64_t TypedGrid<T>::countNulls() {
    // Only a failed load gives -1. A load that succeeds but leaves the vector empty counts as 0
    // nulls.
    if (values.empty() && this->checkNotEmpty(0) != 0) return -1;
    uint64_t nulls = 0;
    for (T raw : values) nulls += isNullRaw(raw) ? 1 : 0;
    setNullState(nulls);
    return static_cast<int64_t>(nulls);
}

template <class T>
uint64_t TypedGrid<T>::nullsFromFile() {
    if (values.empty()) return 0;  // nothing was read: the state stays as the header gave it
    uint64_t nulls = 0;
    for (T& raw : values) {
        if constexpr (std::is_same<T, float>::value) {
            // One null test for every file value: near 1e20, or not a number.
            if (raw != kGridHuge && (isNullValue(raw) || raw != raw)) raw = kGridHuge;
        }
        nulls += isNullRaw(raw) ? 1 : 0;
    }
    setNullState(nulls);
    return nulls;
}

// For Grid32 this rewrites the values held in memory. Until nullsFromFile turns them back, 1e20
// passes isNullRaw as an ordinary value, so scans and value would take it as data. The integer
// variants use one raw null in both places and are only counted.
template <class T>
uint64_t TypedGrid<T>::nullsToFile() {
    if ((this->flags & (kGridHasNulls | kGridNullsStale)) == 0) return 0;
    uint64_t nulls = 0;
    for (T& raw : values) {
        if (!isNullRaw(raw)) continue;
        ++nulls;
        if constexpr (std::is_same<T, float>::value) raw = static_cast<float>(kNullValue);
    }
    this->flags &= ~kGridNullsStale;
    if (nulls > 0) {
        this->flags |= kGridHasNulls;
    } else {
        this->flags &= ~kGridHasNulls;
    }
    this->cachedNullCount = nulls;
    return nulls;
}

template <class T>
void TypedGrid<T>::setAllNull() {
    // The cached count may come from a header rather than from this vector, so it is limited to
    // the values held. A count of 3 with 5 values nulls nodes 0 to 2.
    uint64_t n = std::min<uint64_t>(this->cachedNullCount, values.size());
    std::fill(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n), nullRaw<T>());
}

// ---- Typed variants: values -----------------------------------------------------------

template <class T>
int TypedGrid<T>::resize(uint64_t n) {
    // A vector resize that throws leaves the old contents in place. length_error covers an n
    // beyond what a vector can ever hold, bad_alloc one that memory cannot meet.
    try {
        values.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return 3;
    } catch (const std::length_error&) {
        return 3;
    }
    return 0;
}

// The cast compares raw types, so a Grid16 cannot be assigned to a Grid8. Scale, offset, flags and
// caches remain this grid's own, and copied raw values are read with the scale of the target.
template <class T>
int TypedGrid<T>::assign(const GridSv& other) {
    const TypedGrid<T>* same = dynamic_cast<const TypedGrid<T>*>(&other);
    if (same == nullptr) return 3;
    if (same == this) return 0;
    try {
        values = same->values;
    } catch (const std::bad_alloc&) {
        return 3;
    }
    return 0;
}

template <class T>
void TypedGrid<T>::clear() {
    // Swapping with an empty temporary releases the memory, whereas values.clear() would keep the
    // capacity.
    std::vector<T>().swap(values);
}

// Never loads: while no values are held every index gives HUGE. For an integer variant with scale
// 0.5 and offset 100, raw 10 gives 105.
template <class T>
float TypedGrid<T>::value(uint64_t i) const {
    if (i >= values.size()) return kGridHuge;
    T raw = values[static_cast<size_t>(i)];
    if (isNullRaw(raw)) return kGridHuge;
    if constexpr (std::is_same<T, float>::value) return raw;
    else return static_cast<float>(raw) * rawScale() + rawOffset();
}

template <class T>
bool TypedGrid<T>::scanRange(float* least, float* greatest) const {
    bool found = false;
    T low = T(), high = T();
    for (T raw : values) {
        if (isNullRaw(raw)) continue;
        if (!found) {
            low = high = raw;
            found = true;
        } else if (raw < low) {
            low = raw;
        } else if (raw > high) {
            high = raw;
        }
    }
    if (!found) return false;
    if constexpr (std::is_same<T, float>::value) {
        *least = low;
        *greatest = high;
    } else {
        // Scanning raw values and converting only the two ends spares a conversion per node. With
        // scale -2 and offset 0, raws 1 to 5 give a = -2 and b = -10, so the least is -10.
        float a = static_cast<float>(low) * rawScale() + rawOffset();
        float b = static_cast<float>(high) * rawScale() + rawOffset();
        *least = std::min(a, b);  // a negative scale turns the raw order round
        *greatest = std::max(a, b);
    }
    return true;
}

template <class T>
float TypedGrid<T>::minimum() {
    // The null state has to be current before the next test. In an all-null grid the cache stays
    // at HUGE, which also means not computed, and only kGridAllNull saves a scan on every call.
    if (this->flags & kGridNullsStale) countNulls();
    if ((this->flags & kGridAllNull) || this->cachedMinimum != kGridHuge) return this->cachedMinimum;
    if (this->checkNotEmpty(0) != 0) return 0.0f;
    float least, greatest;
    if (!scanRange(&least, &greatest)) return this->cachedMinimum;
    this->cachedMinimum = least;
    if (this->cachedMaximum == kGridHuge) this->cachedMaximum = greatest;  // the same scan found it
    return least;
}

template <class T>
float TypedGrid<T>::maximum() {
    if (this->flags & kGridNullsStale) countNulls();
    if ((this->flags & kGridAllNull) || this->cachedMaximum != kGridHuge) return this->cachedMaximum;
    // The 0.0 for a failed load is not cached, so a later call asks the owner again.
    if (this->checkNotEmpty(0) != 0) return 0.0f;
    float least, greatest;
    if (!scanRange(&least, &greatest)) return this->cachedMaximum;
    this->cachedMaximum = greatest;
    if (this->cachedMinimum == kGridHuge) this->cachedMinimum = least;
    return greatest;
}

// Compacts in place: a reads, w writes. With 6 nodes, mask bits 0 1 1 0 0 1 and a clear default,
// both start at 1, nodes 1 and 2 are skipped, nodes 3 and 4 move to 1 and 2, node 5 is skipped,
// and 3 values remain.
template <class T>
void TypedGrid<T>::removeMasked(const NodeMask& mask) {
    int64_t firstRun = mask.runOfClearBits(0);
    if (firstRun < 0) return;  // nothing is masked
    size_t n = values.size();
    size_t a = std::min<size_t>(static_cast<size_t>(firstRun), n);
    size_t w = a;  // the first clear run stays where it is
    while (a < n) {
        int64_t removed = mask.runOfSetBits(a);
        if (removed < 0) break;  // every node from here on goes
        a += static_cast<size_t>(removed);
        if (a >= n) break;
        int64_t kept = mask.runOfClearBits(a);
        // The kept run reaches the end of the grid, either because it never ends or because the
        // mask is longer than the grid. The copy must then stop at the last value.
        if (kept < 0 || a + static_cast<size_t>(kept) >= n) {
            std::copy(values.begin() + static_cast<std::ptrdiff_t>(a), values.end(),
                      values.begin() + static_cast<std::ptrdiff_t>(w));
            w += n - a;
            break;
        }
        // At least one node has been removed by now, so w lies below a and a forward copy of
        // overlapping ranges is well defined.
        std::copy(values.begin() + static_cast<std::ptrdiff_t>(a),
                  values.begin() + static_cast<std::ptrdiff_t>(a + static_cast<size_t>(kept)),
                  values.begin() + static_cast<std::ptrdiff_t>(w));
        w += static_cast<size_t>(kept);
        a += static_cast<size_t>(kept);
    }
    if (w == n) return;
    values.resize(w);
    // The removed nodes may have held the extremes or the nulls.
    this->cachedMinimum = this->cachedMaximum = kGridHuge;
    this->flags |= kGridNullsStale;
}

// ---- Integer variants -----------------------------------------------------------------

template <class T>
void ScaledGrid<T>::removeMean(uint64_t) {
    // Summed in value units over the whole vector; the argument is not used and nothing is loaded.
    double sum = 0.0;
    uint64_t defined = 0;
    for (T raw : this->values) {
        if (raw == nullRaw<T>()) continue;
        sum += static_cast<double>(raw) * scale + offset;
        ++defined;
    }
    this->mean = 0.0;
    if (defined == 0) return;
    this->mean = sum / static_cast<double>(defined);
    // The quotient is the mean raw value, hence not negative. Raws 10, 20 and 31 with scale 0.5
    // and offset 100 have the mean 110.17, which gives 20.33 and so 20 steps; the raws become 0, 0
    // and 11.
    double steps = std::trunc((this->mean - offset) / scale);
    if (!std::isfinite(steps)) return;  // a zero scale: no raw step to take
    const double highest = static_cast<double>(nullRaw<T>()) - 1.0;
    for (T& raw : this->values) {
        if (raw == nullRaw<T>()) continue;
        // Clamped, so that no value wraps round or becomes the null.
        raw = static_cast<T>(std::clamp(static_cast<double>(raw) - steps, 0.0, highest));
    }
    this->cachedMinimum = this->cachedMaximum = kGridHuge;
}

bool Grid8::readBody(DataHeader& header, FILE* file, const char* path) {
    // The reader fills the vector at its present size, so the owner must call resize first. A
    // failed read returns before the null state is renewed.
    if (readGrid8Body(header, file, path, values.data(), values.size()) != 0) return false;
    nullsFromFile();
    return true;
}

bool Grid16::readBody(DataHeader& header, FILE* file, const char* path) {
    if (readGrid16Data(header, file, path, values.data(), values.size()) != 0) return false;
    nullsFromFile();
    return true;
}

// ---- Grid32 ---------------------------------------------------------------------------

bool Grid32::readBody(DataHeader& header, FILE* file, const char* path) {
    if (readGrid32Data(header, file, path, values.data(), values.size()) != 0) return false;
    // Whatever the header said about nulls, the values now say it for certain.
    nullsFromFile();
    return true;
}

// Works on the values held, without loading. For 1, HUGE, 3, 8 and n = 3 the mean is 2 and the
// result is -1, HUGE, 1, 8.
void Grid32::removeMean(uint64_t n) {
    size_t limit = static_cast<size_t>(std::min<uint64_t>(n, values.size()));
    long double sum = 0.0L;
    uint64_t defined = 0;
    for (size_t i = 0; i < limit; ++i) {
        if (isNullRaw(values[i])) continue;
        sum += values[i];
        ++defined;
    }
    mean = 0.0;
    if (defined == 0) return;
    mean = static_cast<double>(sum / static_cast<long double>(defined));
    float removed = static_cast<float>(mean);
    for (size_t i = 0; i < limit; ++i) {
        if (!isNullRaw(values[i])) values[i] -= removed;
    }
    cachedMinimum = cachedMaximum = kGridHuge;
}

void Grid32::floor() {
    if (checkNotEmpty(0) != 0) return;
    for (float& v : values) {
        if (!isNullRaw(v)) v = std::floor(v);
    }
    cachedMinimum = cachedMaximum = kGridHuge;
}

// x may itself be HUGE or NaN, so the null state is marked stale and counted when next asked for.
void Grid32::fill(float x) {
    flags |= kGridDetached | kGridNullsStale;
    std::fill(values.begin(), values.end(), x);
    cachedMinimum = cachedMaximum = x;
}

namespace {

// Applies op to every defined value and to each computed cache.
template <class Op>
void applyInPlace(Grid32& grid, Op op) {
    for (float& v : grid.values) {
        if (!isNullRaw(v)) v = op(v);
    }
    // A cache at HUGE has not been computed and must stay so, or the marker would be taken for a
    // real extreme.
    if (grid.cachedMinimum != kGridHuge) grid.cachedMinimum = op(grid.cachedMinimum);
    if (grid.cachedMaximum != kGridHuge) grid.cachedMaximum = op(grid.cachedMaximum);
}

}  // namespace

GridSv& Grid32::add(float x) {
    if (checkNotEmpty(0) != 0) return *this;
    flags |= kGridDetached;
    applyInPlace(*this, [x](float v) { return v + x; });
    return *this;
}

GridSv& Grid32::subtract(float x) {
    if (checkNotEmpty(0) != 0) return *this;
    flags |= kGridDetached;
    applyInPlace(*this, [x](float v) { return v - x; });
    return *this;
}

GridSv& Grid32::multiply(float x) {
    if (checkNotEmpty(0) != 0) return *this;
    flags |= kGridDetached;
    applyInPlace(*this, [x](float v) { return v * x; });
    // With minimum -2, maximum 3 and x = -4 the caches become 8 and -12, and the exchange puts
    // them back in order. It also holds when just one was computed: a scaled minimum is the new
    // maximum, and HUGE moves to the other side.
    if (x < 0.0f) std::swap(cachedMinimum, cachedMaximum);
    return *this;
}

template class TypedGrid<uint8_t>;
template class TypedGrid<uint16_t>;
template class TypedGrid<float>;
template class ScaledGrid<uint8_t>;
template class ScaledGrid<uint16_t>;
