// Colour look-up tables.
#include "grid/lut.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "grid/grid_sv.h"
#include "grid/messages.h"

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;
// The start index of the mapping's first entry: just above 1, so that truncation gives 1.
constexpr float kFirstIndex = 1.000001f;
// Two indices closer than this are the same for merging pairs.
constexpr double kMergeTolerance = 0.001;

uint32_t packColor(const int* rgb, uint32_t alpha) {
    return (static_cast<uint32_t>(rgb[0]) & 0xFFu) | ((static_cast<uint32_t>(rgb[1]) & 0xFFu) << 8) |
           ((static_cast<uint32_t>(rgb[2]) & 0xFFu) << 16) | (alpha << 24);
}

int channel(uint32_t entry, int c) { return static_cast<int>((entry >> (8 * c)) & 0xFFu); }

}  // namespace

// ---- Construction ---------------------------------------------------------------------

Lut::Lut() : ArrayQ<uint32_t>(kEntryCount), lower(-kGridHuge), upper(kGridHuge) {
    if (count() != kEntryCount) setCount(kEntryCount);
    std::memset(data(), 0, static_cast<size_t>(count()) * sizeof(uint32_t));
}

Lut::Lut(const Lut& other)
    : ArrayQ<uint32_t>(),
      Change(),
      stepped(other.stepped),
      lower(other.lower),
      upper(other.upper),
      rampFactor(other.rampFactor),
      invert(other.invert) {
    ArrayBase::assign(other);
}

Lut& Lut::copyMapping(const Lut& other) {
    if (&other == this) return *this;
    breakpoints_ = other.breakpoints_;
    slopes_ = other.slopes_;
    startIndices_ = other.startIndices_;
    lower = other.lower;
    upper = other.upper;
    rampFactor = other.rampFactor;
    invert = other.invert;
    ArrayBase::assign(other);
    stamp = other.stamp;
    return *this;
}

// ---- Mapping --------------------------------------------------------------------------

bool Lut::boundsDefined(const float* values, int n) {
    if (n >= 1 && std::isfinite(values[0]) && std::isfinite(values[n - 1])) return true;
    messageStream() << "Lut::mappingSetup bounds must be defined" << errorMessage;
    return false;
}

int Lut::mappingSetup(const float* v, const float* x, int n) {
    if (!boundsDefined(v, n)) return 3;
    std::vector<float> breakpoints, slopes, starts;
    breakpoints.reserve(static_cast<size_t>(n) + 2);
    slopes.reserve(static_cast<size_t>(n) + 2);
    starts.reserve(static_cast<size_t>(n) + 2);

    breakpoints.push_back(-kGridHuge);
    slopes.push_back(0.0f);
    starts.push_back(kFirstIndex);
    float va = v[0];
    float xa = x[0];
    for (int k = 1; k < n; ++k) {
        // A pair at the anchor's value would give an infinite slope: it adds nothing.
        if (v[k] == kGridHuge || v[k] == va) continue;
        if (k + 1 < n) {
            // The index the straight line from the anchor to pair k + 1 gives at v[k]; a
            // pair that lies on it is merged away.
            double denominator = static_cast<double>(v[k + 1]) - va;
            if (denominator != 0.0) {
                float onLine = static_cast<float>(((static_cast<double>(v[k]) - va) * x[k + 1] +
                                                   static_cast<double>(xa) * (static_cast<double>(v[k + 1]) - v[k])) /
                                                  denominator);
                if (x[k] - kMergeTolerance < onLine && onLine < x[k] + kMergeTolerance) continue;
            }
        }
        breakpoints.push_back(va);
        slopes.push_back((x[k] - xa) / (v[k] - va));
        starts.push_back(xa);
        va = v[k];
        xa = x[k];
    }
    breakpoints.push_back(v[n - 1]);
    slopes.push_back(0.0f);
    starts.push_back(255.0f);

    breakpoints_.swap(breakpoints);
    slopes_.swap(slopes);
    startIndices_.swap(starts);
    rebuildAlpha();
    return 0;
}

float Lut::indexOf(float value) const {
    int n = mappingCount();
    if (n == 0) return 1.0f;
    if (breakpoints_[n - 1] <= value) return 255.0f;
    for (int k = n - 2; k >= 1; --k) {
        if (breakpoints_[k] < value) {
            float index = static_cast<float>((static_cast<double>(value) - breakpoints_[k]) * slopes_[k] +
                                             startIndices_[k]);
            // Indices given to mappingSetup by hand may lie outside 1..255; an index is
            // always truncated into the 256 entries, so it is kept inside them.
            return std::min(255.0f, std::max(1.0f, index));
        }
    }
    return 1.0f;
}

float Lut::valueOf(float index) const {
    if (index <= 1.0f) return -kGridHuge;
    if (index >= 255.0f) return kGridHuge;
    int n = mappingCount();
    if (n == 0) return -kGridHuge;
    int k = 0;
    for (int j = n - 2; j >= 1; --j) {
        if (startIndices_[j] < index) {
            k = j;
            break;
        }
    }
    // The first entry and flat pieces have no inverse: their start value stands for them.
    if (slopes_[k] == 0.0f) return breakpoints_[k];
    return (index - startIndices_[k]) / slopes_[k] + breakpoints_[k];
}

void Lut::colorOf(float value, int* red, int* green, int* blue) const {
    uint32_t entry = (*this)[static_cast<uint32_t>(indexOf(value))];
    *red = channel(entry, 0);
    *green = channel(entry, 1);
    *blue = channel(entry, 2);
}

// ---- Visibility and alpha -------------------------------------------------------------

float Lut::setLower(float value) {
    lower = value;
    rebuildAlpha();
    return value;
}

float Lut::setUpper(float value) {
    upper = value;
    rebuildAlpha();
    return value;
}

void Lut::resetBounds() {
    lower = -kGridHuge;
    upper = kGridHuge;
    invert = false;
    rampFactor = 1.0f;
    rebuildAlpha();
}

void Lut::rebuildAlpha() {
    newStamp();
    uint32_t n = count();
    for (uint32_t i = 0; i < n; ++i) (*this)[i] &= ~kAlphaMask;
    if (upper <= lower) return;

    // g rises from the lower bound, f falls towards the upper one, by 2w per entry; an
    // entry half an index below a bound's index gets alpha 128. Each entry's measure is
    // computed from the start rather than summed, so that no rounding builds up.
    const double step = 2.0 * static_cast<double>(rampFactor);
    double g0 = 1.0;
    if (lower != -kGridHuge) {
        double p = indexOf(lower);
        if (p > 1.0) g0 = step * (1.5 - p);
    }
    double f0 = step * static_cast<double>(n);
    if (upper != kGridHuge) {
        double u = indexOf(upper);
        if (u < static_cast<double>(n) - 1.0) f0 = step * (u - 1.5);
    }
    for (uint32_t i = 1; i < n; ++i) {
        double moved = step * static_cast<double>(i - 1);
        double m = std::max(-1.0, std::min(1.0, std::min(f0 - moved, g0 + moved)));
        if (invert) m = -m;
        uint32_t alpha = static_cast<uint32_t>((m + 1.0) * 127.5 + 0.5);
        (*this)[i] |= std::min(alpha, 255u) << 24;
    }
}

void Lut::thresholdAlpha(float threshold) {
    uint32_t n = count();
    for (uint32_t i = 1; i < n; ++i) {
        uint32_t alpha = (*this)[i] >> 24;
        uint32_t kept = static_cast<float>(alpha) / 255.0f > threshold ? 255u : 0u;
        (*this)[i] = ((*this)[i] & ~kAlphaMask) | (kept << 24);
    }
}

// ---- Colour builders ------------------------------------------------------------------

int Lut::setContinuous(const float* values, const int* rgb, int n) {
    if (!boundsDefined(values, n)) return 3;
    newStamp();
    stepped = false;
    setCount(kEntryCount);
    (*this)[0] = 0;
    for (uint32_t e = 1; e < kEntryCount; ++e) {
        float t = static_cast<float>(n - 1) * static_cast<float>(e - 1) / 254.0f;
        int j = static_cast<int>(std::floor(t));
        if (j >= n - 1) {
            (*this)[e] = packColor(rgb + 3 * (n - 1), 255);
        } else if (j < 0) {
            (*this)[e] = packColor(rgb, 255);
        } else {
            float d = t - static_cast<float>(j);
            int mixed[3];
            for (int c = 0; c < 3; ++c) {
                mixed[c] = static_cast<int>((1.0f - d) * static_cast<float>(rgb[3 * j + c]) +
                                            d * static_cast<float>(rgb[3 * (j + 1) + c]));
            }
            (*this)[e] = packColor(mixed, 255);
        }
    }
    std::vector<float> indices(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        // One colour: its single value starts the table.
        indices[k] = n == 1 ? 1.0f : static_cast<float>(k) * 254.0f / static_cast<float>(n - 1) + 1.0f;
    }
    return mappingSetup(values, indices.data(), n);
}

int Lut::setStepped(const float* values, const int* rgb, int n) {
    if (n < 1) {
        boundsDefined(values, 0);  // reports the refusal
        return 3;
    }
    // n - 1 pairs (boundary k, index k + 2), widened at both ends so that the first and
    // last classes reach index 1 and one past their boundary's index.
    int pairCount = n - 1;
    std::vector<float> v, x;
    if (pairCount == 0) {
        // One class: every index shows it; any single pair will do.
        v.push_back(0.0f);
        x.push_back(1.0f);
        pairCount = 1;
    } else {
        for (int k = 0; k < pairCount; ++k) {
            v.push_back(values[k]);
            x.push_back(static_cast<float>(k + 2));
        }
        if (n > 2) {
            float d0 = values[1] - values[0];
            float d1 = values[n - 2] - values[n - 3];
            v[0] = values[0] - d0;
            x[0] = 1.0f;
            v[pairCount - 1] = values[n - 2] + d1;
            x[pairCount - 1] += 1.0f;
        }
    }
    if (!boundsDefined(v.data(), pairCount)) return 3;
    newStamp();
    stepped = true;
    setCount(kEntryCount);
    (*this)[0] = 0;
    for (uint32_t e = 1; e < kEntryCount; ++e) {
        int k = std::min(static_cast<int>(e) - 1, n - 1);
        (*this)[e] = packColor(rgb + 3 * k, 255);
    }
    return mappingSetup(v.data(), x.data(), pairCount);
}

// ---- Colour refinement ----------------------------------------------------------------

int Lut::interpolateColor(float* p) const { return interpolateColor(p, 0); }

int Lut::interpolateColor(float* p, int depth) const {
    if (depth >= 5 || !hasMapping()) return 0;
    const float a = p[0];
    const float b = p[1];
    int i0 = static_cast<int>(indexOf(a));
    int i1 = static_cast<int>(indexOf(b));
    if (i1 - i0 < 2) return 0;

    const uint32_t e0 = (*this)[static_cast<uint32_t>(i0)] | kAlphaMask;
    const uint32_t e1 = (*this)[static_cast<uint32_t>(i1)] | kAlphaMask;
    float largest = -1.0f;
    int worst = i1 - 1;
    for (int k = i1 - 1; k > i0; --k) {
        uint32_t entry = (*this)[static_cast<uint32_t>(k)] | kAlphaMask;
        float t = static_cast<float>(k - i0) / static_cast<float>(i1 - i0);
        float distance = 0.0f;
        for (int c = 0; c < 4; ++c) {
            float straight = static_cast<float>(channel(e0, c)) +
                             t * static_cast<float>(channel(e1, c) - channel(e0, c));
            float diff = static_cast<float>(channel(entry, c)) - straight;
            distance += diff * diff;
        }
        // An equal departure replaces the kept one: the lowest such entry wins.
        if (distance >= largest) {
            largest = distance;
            worst = k;
        }
    }
    if (largest < 1000.0f) return 0;

    p[1] = valueOf(static_cast<float>(worst));
    int below = interpolateColor(p, depth + 1);
    p[below + 2] = b;
    int above = interpolateColor(p + below + 1, depth + 1);
    return below + 1 + above;
}
