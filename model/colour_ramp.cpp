// Colour ramps of the faces drawing.
#include "model/colour_ramp.h"

#include <cstring>

#include "data/runtime.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Distinct colours: the fixed entries with categorical colours between them, each clearly
// apart (in OKLab) from its neighbours.
constexpr Rgb kDistinct[kColourRampSize] = {
    {99, 189, 69}, {131, 127, 43}, {223, 185, 67}, {207, 149, 119},
    {172, 76, 110}, {142, 203, 119}, {59, 67, 146}, {214, 127, 69},
    {71, 53, 19}, {73, 233, 225}, {137, 68, 137}, {126, 116, 0},
    {101, 193, 255}, {134, 38, 46}, {67, 176, 120}, {143, 84, 0},
    {215, 215, 215}, {0, 132, 155}, {244, 148, 199}, {61, 88, 0},
    {108, 151, 232}, {255, 176, 140}, {0, 122, 99}, {142, 87, 165},
    {207, 149, 119}, {0, 87, 133}, {219, 116, 137}, {150, 228, 152},
    {90, 86, 170}, {167, 92, 0}, {24, 208, 213}, {118, 43, 104},
    {9, 105, 57}, {154, 160, 51}, {138, 212, 255}, {160, 64, 55},
    {0, 136, 94}, {200, 162, 252}, {113, 65, 0}, {0, 171, 205},
    {211, 19, 183}, {255, 169, 210}, {68, 114, 20}, {85, 107, 189},
    {251, 156, 107}, {0, 98, 87}, {190, 123, 199}, {225, 208, 100},
    {247, 151, 183}, {0, 107, 164}, {176, 77, 88}, {112, 207, 143},
    {79, 60, 141}, {204, 135, 48}, {69, 230, 246}, {147, 64, 119},
    {23, 137, 139}, {130, 185, 255}, {133, 42, 17}, {5, 178, 144},
    {115, 39, 49}, {211, 19, 183}, {235, 225, 135}, {99, 189, 69},
};

// Rainbow: the fixed entries joined by interpolation in OKLab, so that lightness and hue
// change smoothly between them.
constexpr Rgb kRainbow[kColourRampSize] = {
    {53, 3, 77}, {81, 3, 117}, {107, 3, 157}, {127, 3, 185},
    {132, 5, 198}, {137, 6, 212}, {141, 7, 225}, {146, 8, 239},
    {151, 9, 253}, {140, 30, 253}, {128, 41, 254}, {116, 49, 254},
    {103, 55, 254}, {89, 60, 254}, {73, 64, 255}, {53, 67, 255},
    {20, 70, 255}, {0, 97, 255}, {0, 120, 255}, {0, 141, 255},
    {0, 160, 255}, {0, 179, 255}, {0, 198, 255}, {0, 216, 255},
    {2, 234, 254}, {0, 227, 229}, {2, 219, 204}, {7, 212, 179},
    {14, 204, 153}, {21, 196, 127}, {27, 188, 98}, {33, 180, 65},
    {38, 171, 1}, {63, 181, 1}, {83, 192, 1}, {100, 202, 1},
    {117, 212, 1}, {133, 223, 1}, {149, 234, 1}, {165, 244, 1},
    {180, 255, 1}, {191, 248, 1}, {201, 240, 1}, {210, 233, 1},
    {218, 225, 1}, {225, 217, 1}, {232, 209, 1}, {238, 201, 1},
    {244, 193, 1}, {246, 181, 1}, {248, 169, 1}, {249, 157, 1},
    {250, 145, 1}, {250, 132, 1}, {250, 118, 1}, {250, 104, 1},
    {249, 88, 1}, {245, 74, 1}, {241, 59, 1}, {237, 39, 1},
    {233, 1, 1}, {213, 1, 1}, {193, 1, 1}, {173, 1, 1},
};

// The casts come before the shifts because a byte promotes to a signed int, which a red of 128 or
// more would overflow at << 24. {99, 189, 69} becomes 0x63BD45FF.
uint32_t pack(const Rgb& c) {
    return (static_cast<uint32_t>(c.r) << 24) | (static_cast<uint32_t>(c.g) << 16) | (static_cast<uint32_t>(c.b) << 8) |
           0xFFu;
}

}  // namespace

uint32_t* ColourRampColours(int32_t kind, int32_t* count) {
    const Rgb* table = kind == 0 || kind == 1 ? kDistinct : kRainbow;
    // A negative kind also falls through to the rainbow table and gets just its first two colours.
    int32_t n = kind >= 0 && kind <= 4 ? kColourRampSize : 2;
    uint32_t* colours = static_cast<uint32_t*>(MemAlloc(sizeof(uint32_t) * static_cast<size_t>(n)));
    for (int32_t i = 0; i < n; ++i) colours[i] = pack(table[i]);
    if (count) *count = n;
    return colours;
}

ColourRamp* ColourRampInit(ColourRamp* ramp, int32_t kind, int32_t fitCount) {
    if (!ramp) {
        ramp = static_cast<ColourRamp*>(MemAllocZero(sizeof(ColourRamp)));
    } else {
        MemFreeIf(ramp->colours);
        ramp->colours = nullptr;
    }
    ramp->reserved = 0;
    ramp->kind = kind;
    ramp->start = 0;
    ramp->step = 1;
    // This sets the count that ColourRampFit divides up, so it has to run before the fit.
    ramp->colours = ColourRampColours(kind, &ramp->count);
    if (fitCount != 0) ColourRampFit(ramp, fitCount);
    return ramp;
}

void ColourRampFit(ColourRamp* ramp, int32_t n) {
    // Returns before start is touched, so the other kinds keep the start they had.
    if (ramp->kind != 2) {
        ramp->step = 1;
        return;
    }
    const int32_t m = ramp->count;
    // Also keeps n = 1 away from the division by n - 1 below.
    if (n < 2 || m < n) {
        ramp->step = 1;
    } else {
        // The largest step for which (n - 1) * step stays below m, so the last colour is still
        // inside the table. With m = 64 and n = 5 it is 67 / 4 - 1 = 15.
        ramp->step = (m + (n - 1) - 1) / (n - 1) - 1;
        if (ramp->step < 1) ramp->step = 1;
    }
    // Halves the entries left over at the ends: for m = 64, n = 5 and step 15 the start is (64 -
    // 60 - 1) / 2 = 1, giving entries 1, 16, 31, 46 and 61. A single colour comes from entry 31,
    // near the middle. When n exceeds m the start is 0 and ColourRampAt wraps round.
    ramp->start = m < n ? 0 : (m - (n - 1) * ramp->step - 1) / 2;
    if (ramp->start < 0) ramp->start = 0;
}

uint32_t ColourRampAt(const ColourRamp* ramp, int32_t i) {
    // An emptied ramp gives opaque black, and the test also keeps a zero count out of the
    // remainder below.
    if (!ramp->colours || ramp->count <= 0) return 0xFFu;
    // The product is formed in 64 bits so that a large i times step cannot overflow.
    int64_t at = (static_cast<int64_t>(ramp->start) + static_cast<int64_t>(i) * ramp->step) % ramp->count;
    // The remainder of a negative number is negative in C++, so the count is added once more:
    // start 1, step 15 and i = -1 give -14, which becomes entry 50.
    at = (at + ramp->count) % ramp->count;
    return ramp->colours[at];
}

// The record itself is not freed, even when ColourRampInit allocated it; zeroed, it can be passed
// to ColourRampInit again.
void ColourRampFree(ColourRamp* ramp) {
    MemFreeIf(ramp->colours);
    std::memset(ramp, 0, sizeof *ramp);
}
