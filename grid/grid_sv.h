// Node values of a grid: GridSv and its variants Grid8, Grid16 and Grid32.
//
// A GridSv is the flat sequence of node values behind a 3D grid, in the order of the grid
// file's body (x fastest, then y, then z). Grid8 and Grid16 keep raw 8- and 16-bit values
// with a scale and an offset (value = raw x scale + offset; raw 255 or 65535 is null, in
// memory and in files alike); Grid32 keeps floats, with HUGE (kGridHuge) as the null in
// memory and 1e20 in files.
//
// Values load on demand: a grid that is asked for values while it holds none asks its
// owner (a GridIO, the grid object that knows the file) to read them, and may drop them
// again with clearIfUnlocked. Minimum, maximum and the null count are cached until a change
// makes them stale. Only Grid32 does arithmetic; on the other variants it changes nothing.
// Nothing here throws: a failed allocation or a wrong variant is a status.
#pragma once

#include <boost/dynamic_bitset_fwd.hpp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "grid/ascii.h"
#include "grid/storable_state.h"

struct DataHeader;

// The in-memory null of float node values, and the "not yet computed" of the caches.
constexpr float kGridHuge = HUGE_VALF;
// Raw nulls of the integer variants.
constexpr uint8_t kGrid8Null = 255;
constexpr uint16_t kGrid16NullRaw = 65535;

// Flag bits of a GridSv.
enum : uint32_t {
    kGridDetached = 1,   // the values are not (or no longer) those of a grid file
    kGridHasNulls = 2,   // at least one node is null
    kGridAllNull = 4,    // every node is null
    kGridNullsStale = 8  // count before relying on bits 1, 2 and the null count
};

// The owner of a node grid: reads the grid's values from its file when asked.
class GridIO {
public:
    virtual ~GridIO() = default;
    // Reads the node values into the owned grid; with removeMean not 0 the grid's mean is
    // removed afterwards. 0, or 3 on failure. The base reads nothing and returns 0.
    virtual int readBody(int removeMean);
};

// Which nodes removeMasked removes: bit i of the bit set for nodes below its size, the
// default bit for every node beyond (set = remove).
struct NodeMask {
    const boost::dynamic_bitset<>* bits = nullptr;  // null: an empty bit set
    bool defaultBit = false;

    size_t size() const;
    bool bit(size_t i) const;
    // Length of the run of set bits from i: 0 when bit i is clear; -1 when the run never
    // ends (i at or past the end with the default set, or a run reaching the end of the bit
    // set with the default set).
    int64_t runOfSetBits(size_t i) const;
    // Length of the run of clear bits from i: 0 when bit i is set; -1 when the run never
    // ends (i at or past the end with the default clear, or no set bit after i with the
    // default clear); size - i when no set bit follows and the default is set.
    int64_t runOfClearBits(size_t i) const;
};

class GridSv : public StorableState {
public:
    explicit GridSv(GridIO* owner);
    GridSv(const GridSv&) = delete;
    GridSv& operator=(const GridSv&) = delete;
    virtual ~GridSv();

    // ---- Operations of every variant ----------------------------------------------------

    // Reads the values from an open grid file (header from the data library's reader) into
    // the value vector, already sized to the grid's nx x ny x nz by the owner; then turns
    // file nulls into memory nulls and counts them. True on success (the last error tells
    // why not).
    virtual bool readBody(DataHeader& header, FILE* file, const char* path);
    // The least and the greatest defined value, cached. Values are loaded on demand; 0.0
    // when they cannot be; HUGE when every node is null.
    virtual float minimum() = 0;
    virtual float maximum() = 0;
    // Values held (0 before loading).
    virtual uint64_t count() const = 0;
    // n values (new ones 0). 0, or 3 when the memory cannot be had (nothing changes then).
    virtual int resize(uint64_t n) = 0;
    // Copies other's values (only the values). 0, or 3 when other is another variant or
    // the memory cannot be had.
    virtual int assign(const GridSv& other) = 0;
    // Removes all values and their memory.
    virtual void clear() = 0;
    // Value of node i: HUGE for a null or an index past the end.
    virtual float value(uint64_t i) const = 0;
    // Removes the masked nodes; the kept ones keep their order. The caches go stale.
    virtual void removeMasked(const NodeMask& mask) = 0;
    // Subtracts the mean of the defined values and keeps it in mean (see the variants).
    // With no defined value nothing changes (mean 0).
    virtual void removeMean(uint64_t n) = 0;
    // Counts the nulls, loading the values when none are held; sets the null flags and the
    // count. The count, or -1 when the values cannot be loaded.
    virtual int64_t countNulls() = 0;
    // After a body read: file nulls become memory nulls (Grid32: 1e20 and NaN become
    // HUGE), then the flags and the count as countNulls. Returns the null count.
    virtual uint64_t nullsFromFile() = 0;
    // Before a body write: when bit 1 or 3 is set, memory nulls become file nulls (Grid32:
    // HUGE becomes 1e20) and are counted; returns the count (0 at once otherwise).
    virtual uint64_t nullsToFile() = 0;
    // Sets the first cachedNullCount values to null.
    virtual void setAllNull() = 0;

    // ---- Arithmetic (Grid32 only; the others keep their values) ------------------------

    // Defined values to their floor; caches reset. Keeps the detached bit as it is.
    virtual void floor();
    // Every value x, detached; both caches x.
    virtual void fill(float x);
    // Defined values and the computed caches changed in place; detached. Values are loaded
    // first; when they cannot be, the grid is returned unchanged.
    virtual GridSv& add(float x);
    virtual GridSv& subtract(float x);
    // A negative factor exchanges the two caches.
    virtual GridSv& multiply(float x);
    // multiply(1 / x); nothing for x = 0.
    virtual void divide(float x);
    // Operations a variant does not offer: 3.
    virtual int notSupported(int argument);
    // Asks the owner to read the values (GridIO::readBody with the argument); its status,
    // or 3 without an owner.
    virtual int ownerStatus(int argument);

    // ---- Shared -------------------------------------------------------------------------

    // 0 when values are held; otherwise the owner reads them (ownerStatus).
    int checkNotEmpty(int argument);
    // Drops the values unless they are detached, so that the next use reads them again.
    void clearIfUnlocked();
    // The null count (counted first when stale).
    uint64_t nullCount();
    // True when a node is null (counted first when stale).
    bool hasNulls();
    // The null state a grid file's header gives (token 68) for nodes nodes: a count above 0
    // is taken (every node null when it equals nodes); 0 means none; a negative count, or
    // one above nodes, leaves the state unknown (stale).
    void applyHeaderNullCount(int64_t headerCount, uint64_t nodes);

    FileName fileName;
    Ascii text1;                // the header's first file name when the grid is written
    Ascii text2;
    double mean = 0.0;          // the mean that removeMean took away
    uint32_t flags = kGridDetached;
    Ascii text3;                // the header's second text (token 84)
    float cachedMinimum = kGridHuge;
    float cachedMaximum = kGridHuge;
    uint64_t cachedNullCount = 0;
    int32_t dataType = 0;       // the header's data-type word 1..5, else 0
    std::vector<std::string> history;  // the header's history lines in file order
    GridIO* owner;
};

// ---- Typed variants -------------------------------------------------------------------

// The value vector and every scan, shared by the three variants. T is the raw type.
template <class T>
class TypedGrid : public GridSv {
public:
    explicit TypedGrid(GridIO* owner) : GridSv(owner) {}

    float minimum() override;
    float maximum() override;
    uint64_t count() const override { return values.size(); }
    int resize(uint64_t n) override;
    int assign(const GridSv& other) override;
    void clear() override;
    float value(uint64_t i) const override;
    void removeMasked(const NodeMask& mask) override;
    int64_t countNulls() override;
    uint64_t nullsFromFile() override;
    uint64_t nullsToFile() override;
    void setAllNull() override;

    // The raw values; renderers and scans read them directly.
    std::vector<T> values;

protected:
    // value = raw x rawScale() + rawOffset() for integer variants.
    virtual float rawScale() const { return 1.0f; }
    virtual float rawOffset() const { return 0.0f; }
    // Scans the defined values; false when there is none.
    bool scanRange(float* least, float* greatest) const;
    // Sets the flags and the count from a null count.
    void setNullState(uint64_t nulls);
};

// Integer variants: raw values with a scale and an offset.
template <class T>
class ScaledGrid : public TypedGrid<T> {
public:
    explicit ScaledGrid(GridIO* owner) : TypedGrid<T>(owner) {}
    // The mean (in value units) of every defined value is kept in mean; the nearest lower
    // whole number of raw steps, trunc((mean - offset) / scale), is taken from every
    // defined raw value, clamped so that none becomes the null.
    void removeMean(uint64_t n) override;

    float scale = 1.0f;
    float offset = 0.0f;

protected:
    float rawScale() const override { return scale; }
    float rawOffset() const override { return offset; }
};

class Grid8 : public ScaledGrid<uint8_t> {
public:
    explicit Grid8(GridIO* owner) : ScaledGrid<uint8_t>(owner) {}
    // Through readGrid8Body (grid/grid8_rw.h).
    bool readBody(DataHeader& header, FILE* file, const char* path) override;
};

class Grid16 : public ScaledGrid<uint16_t> {
public:
    explicit Grid16(GridIO* owner) : ScaledGrid<uint16_t>(owner) {}
    // Through the data library's readGrid16Data.
    bool readBody(DataHeader& header, FILE* file, const char* path) override;
};

class Grid32 : public TypedGrid<float> {
public:
    explicit Grid32(GridIO* owner) : TypedGrid<float>(owner) {}
    // Through the data library's readGrid32Data.
    bool readBody(DataHeader& header, FILE* file, const char* path) override;
    // The mean of the defined values among the first n (summed in extended precision) is
    // kept in mean and subtracted from each of them.
    void removeMean(uint64_t n) override;

    void floor() override;
    void fill(float x) override;
    GridSv& add(float x) override;
    GridSv& subtract(float x) override;
    GridSv& multiply(float x) override;
};

// True when a node of grid is null (the null state refreshed first when stale): hasNulls.
bool gridHasNulls(GridSv& grid);

extern template class TypedGrid<uint8_t>;
extern template class TypedGrid<uint16_t>;
extern template class TypedGrid<float>;
extern template class ScaledGrid<uint8_t>;
extern template class ScaledGrid<uint16_t>;
