// Colour ramps of the faces drawing: tables of packed colours 0xRRGGBBAA from which the
// default Z contour is built.
//
// Kinds 0 and 1 are 64 distinct (categorical) colours, kinds 2 to 4 a 64-step rainbow from
// dark violet through blue, cyan, green, yellow and orange to dark red; higher kinds hold
// the rainbow's first two colours. The entries between the fixed ones are chosen so that the
// rainbow runs smoothly in a perceptual colour space (OKLab) and neighbouring distinct
// colours stay clearly apart.
#pragma once

#include <cstdint>

struct ColourRamp {
    int32_t reserved;   // 0
    int32_t kind;
    int32_t start;
    int32_t step;
    int32_t count;
    uint32_t* colours;  // count packed colours (MemAlloc), owned
};

constexpr int kColourRampSize = 64;

// Fills a ramp (null: allocated; a given ramp must be zeroed or initialised before, its old
// colours are freed): reserved 0, the kind, start 0, step 1, count 64 for kinds 0 to 4 and 2
// above, the colours of the kind; with a fit count other than 0, ColourRampFit. Returns it.
ColourRamp* ColourRampInit(ColourRamp* ramp, int32_t kind, int32_t fitCount);
// A new array (MemAlloc) of the kind's colours, each red << 24 | green << 16 | blue << 8 |
// 255; *count (when given) receives its length.
uint32_t* ColourRampColours(int32_t kind, int32_t* count = nullptr);
// Kind 2 only: start and step so that n colours spread over the ramp (step 1 when n < 2 or
// the ramp has fewer than n colours, else ceil(m / (n - 1)) - 1; start centring the
// spread). Other kinds keep step 1.
void ColourRampFit(ColourRamp* ramp, int32_t n);
// Colour i of the spread: colours[((start + i step) mod count + count) mod count].
uint32_t ColourRampAt(const ColourRamp* ramp, int32_t i);
// Frees the colours (the record stays, emptied).
void ColourRampFree(ColourRamp* ramp);
