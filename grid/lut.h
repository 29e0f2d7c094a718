// Colour look-up tables: how node values of grids become colours.
//
// A Lut holds 256 packed RGBA entries (red in bits 0-7, green 8-15, blue 16-23, alpha
// 24-31) and a piecewise-linear mapping from values to a real colour index in 1..255; an
// entry is chosen by truncating the index, so entry 0 (transparent black, the null colour)
// is never chosen by a value. A visibility range (lower, upper) sets every entry's alpha
// through a soft ramp, so that values outside the range fade out; `invert` shows the
// values outside it instead.
//
// The colour builders (setContinuous, setStepped) fill the entries and the mapping from
// property levels and colours; the 3D grid renderer keeps derived copies for slices, voxel
// blocks and isosurfaces, and rebuilds a copy when its change stamp is older than its
// source's. Every operation that changes colours or alphas takes a new stamp, except
// thresholdAlpha; copyMapping takes the source's stamp.
//
// A table without a mapping maps every value to index 1. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/change_stamp.h"
#include "grid/containers.h"

class Lut : public ArrayQ<uint32_t>, public Change {
public:
    static constexpr uint32_t kEntryCount = 256;

    // 256 entries (all 0), a new stamp, continuous, unbounded (-HUGE..+HUGE), ramp factor
    // 0.1, not inverted, no mapping.
    Lut();
    // The other table's entries, stepped flag, bounds, ramp factor and invert flag, with a
    // new stamp and no mapping.
    Lut(const Lut& other);
    Lut& operator=(const Lut&) = delete;
    ~Lut() override = default;

    // ---- Mapping ------------------------------------------------------------------------

    // Copies the other table's mapping, bounds, ramp factor, invert flag, entries and its
    // stamp itself (not the stepped flag). Nothing when given itself. Returns this table.
    Lut& copyMapping(const Lut& other);
    // Builds the mapping from n (value, index) pairs, values ascending, then rebuilds the
    // alphas. Pairs that lie within 0.001 of the line through their neighbours are merged
    // away; a pair at the value of the one before is skipped. The first entry maps
    // everything below the first value to 1, the last everything from the last value on
    // to 255. Returns 0; 3 with "Lut::mappingSetup bounds must be defined" (an error
    // message) when n < 1 or the first or last value is not finite: the table is then
    // unchanged.
    int mappingSetup(const float* values, const float* indices, int n);
    // The colour index of a value, in 1..255 (1 without a mapping, for values at or below
    // the first pair and for NaN; 255 from the last pair's value on).
    float indexOf(float value) const;
    // The inverse mapping: -HUGE for indices at or below 1 (and without a mapping), +HUGE
    // at or above 255.
    float valueOf(float index) const;
    // The red, green and blue (0..255) of the entry trunc(indexOf(value)).
    void colorOf(float value, int* red, int* green, int* blue) const;
    bool hasMapping() const { return !breakpoints_.empty(); }
    int32_t mappingCount() const { return static_cast<int32_t>(breakpoints_.size()); }
    // Breakpoint, slope and start index of mapping entry k (k < mappingCount()).
    float breakpoint(int k) const { return breakpoints_[k]; }
    float slope(int k) const { return slopes_[k]; }
    float startIndex(int k) const { return startIndices_[k]; }

    // ---- Visibility and alpha -----------------------------------------------------------

    // lower / upper := value, then rebuildAlpha. Return the value.
    float setLower(float value);
    float setUpper(float value);
    // Unbounded, not inverted, ramp factor 1 (every entry but 0 opaque), rebuildAlpha.
    void resetBounds();
    // A new stamp; every entry's alpha from the ramp of the bounds (all 0 when upper is
    // not above lower).
    void rebuildAlpha();
    // Entries 1..255: alpha 255 where alpha/255 > threshold, else 0. Entry 0 and the stamp
    // are untouched.
    void thresholdAlpha(float threshold);

    // ---- Colour builders ----------------------------------------------------------------

    // A smooth table through n colours (rgb: n triples of red, green, blue; the low 8 bits
    // count) at n ascending values: entry 1 holds the first colour, entry 255 the last,
    // opaque. Returns 0; 3 (table unchanged) for n < 1 or an unbounded first or last value.
    int setContinuous(const float* values, const int* rgb, int n);
    // A table of n colour classes split at n - 1 ascending boundaries (values[0..n-2]):
    // below the first boundary colour 0, between boundaries k - 1 and k colour k, above
    // the last colour n - 1. Returns 0; 3 (table unchanged) for n < 1 or an unbounded
    // boundary.
    int setStepped(const float* values, const int* rgb, int n);

    // Refines the value pair p[0] = a, p[1] = b where the table's colour departs from a
    // straight ramp between the two ends: inserts values between them (at most 31, five
    // levels deep; p needs room for 33 floats) and returns how many; p[r + 1] is b then.
    // Nothing is inserted without a mapping.
    int interpolateColor(float* p) const;

    // ---- Fields -------------------------------------------------------------------------

    bool stepped = false;   // discrete classes: nearest-texel filtering, no volume textures
    float lower;            // -HUGE: unbounded
    float upper;            // +HUGE: unbounded
    float rampFactor = 0.1f;  // the alpha measure changes by 2 x rampFactor per entry
    bool invert = false;

private:
    int interpolateColor(float* p, int depth) const;
    // Reports and refuses a pair list whose first or last value is not finite.
    static bool boundsDefined(const float* values, int n);

    std::vector<float> breakpoints_;
    std::vector<float> slopes_;
    std::vector<float> startIndices_;
};
