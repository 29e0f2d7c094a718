// Colour systems of the colour editor: conversions, levels, colour slots and the bars.
#include "color/color_space.h"

#include <algorithm>
#include <cmath>

// Converts colours between four systems and turns the editor's current colour into the slots its
// window shows. A rebuild picks the routine of the active system, which first converts the current
// colour if its flag asks, then sweeps one component per bar through 128 steps and stores each
// quantised result in a slot. Colours going from one non-RGB system to another pass through RGB.
// The single conversions keep no state; a rebuild changes the slot array and, when converting, the
// caller's current colour.
RgbColor gColorSlots[kColorSlotCount];

namespace {

// The hue in degrees (0..360) of a colour whose largest component is maximum, its spread
// d (maximum - minimum) not 0.
float hueDegrees(float r, float g, float b, float maximum, float d) {
    float rc = (maximum - r) / d;
    float gc = (maximum - g) / d;
    float bc = (maximum - b) / d;
    float hue;
    // Ties go to red, then green: yellow (1, 1, 0) takes this branch and gets 1 - 0, which is 60
    // degrees.
    if (r == maximum) hue = bc - gc;
    else if (g == maximum) hue = 2.0f + rc - bc;
    else hue = 4.0f + gc - rc;
    hue *= 60.0f;
    // Magenta (1, 0, 1) arrives as -60 and becomes 300. A tiny negative hue can round to exactly
    // 360 here, which rgbToHsv folds to 0.
    if (hue < 0.0f) hue += 360.0f;
    return hue;
}

float clampUnit(float value) {
    if (!(value > 0.0f)) return 0.0f;  // also NaN
    return value < 1.0f ? value : 1.0f;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Levels
// ---------------------------------------------------------------------------------------

const char* colorSystemName(int system) {
    switch (system) {
        case kColorModelRgb: return "RGB";
        case kColorModelHsv: return "HSV";
        case kColorModelCmy: return "CMY";
        default: return "HLS";
    }
}

int colorLevelOf(float component) {
    float scaled = component * 127.0f + 0.5f;
    if (!(scaled > 0.0f)) return 0;
    // Adding 0.5 and then truncating rounds to the nearest level: component 0.5 gives 64.0, level
    // 64.
    int level = static_cast<int>(scaled);
    return level > kColorLevelMax ? kColorLevelMax : level;
}

float componentOfLevel(int level) { return static_cast<float>(level) / 127.0f; }

int byteOfLevel(int level) {
    level = std::clamp(level, 0, kColorLevelMax);
    // Multiplying before dividing keeps the range: level 64 gives 16320 / 127, cut to 128, and
    // level 127 gives exactly 255.
    return level * 255 / 127;
}

// ---------------------------------------------------------------------------------------
// Single conversions
// ---------------------------------------------------------------------------------------

void rgbToHsv(float r, float g, float b, float* h, float* s, float* v) {
    float maximum = std::max(r, std::max(g, b));
    float minimum = std::min(r, std::min(g, b));
    *v = maximum;
    *s = maximum != 0.0f ? (maximum - minimum) / maximum : 0.0f;
    // Black and the greys leave here, as their spread of 0 would be a divisor in hueDegrees.
    if (*s == 0.0f) {
        *h = 0.0f;
        return;
    }
    float hue = hueDegrees(r, g, b, maximum, maximum - minimum);
    if (hue == 360.0f) hue = 0.0f;
    *h = hue / 360.0f;
}

void hsvToRgb(float h, float s, float v, float* r, float* g, float* b) {
    // A hue is a fraction of a turn: whatever lies outside one turn is brought into it, so
    // that every output is written (a hue of 1.0 is hue 0).
    if (!std::isfinite(h)) h = 0.0f;
    h -= std::floor(h);
    s = clampUnit(s);
    v = clampUnit(v);
    if (s == 0.0f) {
        *r = *g = *b = v;
        return;
    }
    float degrees = h * 360.0f;
    // A tiny negative hue such as -1e-9 rounds to 1.0 after the floor step; this test sends it to
    // sector 0 instead of 6.
    degrees = degrees == 360.0f ? 0.0f : degrees / 60.0f;
    // i is the 60-degree sector and f the position inside it. Hue 0.5 with s and v at 1 gives i 3,
    // f 0, p 0 and q 1, so case 3 returns cyan (0, 1, 1).
    int i = std::clamp(static_cast<int>(std::floor(degrees)), 0, 5);
    float f = degrees - static_cast<float>(i);
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    switch (i) {
        case 0: *r = v; *g = t; *b = p; break;
        case 1: *r = q; *g = v; *b = p; break;
        case 2: *r = p; *g = v; *b = t; break;
        case 3: *r = p; *g = q; *b = v; break;
        case 4: *r = t; *g = p; *b = v; break;
        default: *r = v; *g = p; *b = q; break;
    }
}

void rgbToCmy(float a, float b, float c, float* x, float* y, float* z) {
    *x = 1.0f - a;
    *y = 1.0f - b;
    *z = 1.0f - c;
}

// Follows one component round the colour circle: up from m1 to m2 over 60 degrees, flat until 180,
// down until 240, then flat at m1. One correction by 360 is enough, because hlsToRgb passes -120
// to 480 for a hue in 0..1.
float hlsComponent(float hueDegrees, float m1, float m2) {
    if (hueDegrees < 0.0f) hueDegrees += 360.0f;
    else if (hueDegrees > 360.0f) hueDegrees -= 360.0f;
    if (hueDegrees < 60.0f) return m1 + (m2 - m1) * hueDegrees / 60.0f;
    if (hueDegrees < 180.0f) return m2;
    if (hueDegrees < 240.0f) return m1 + (m2 - m1) * (240.0f - hueDegrees) / 60.0f;
    return m1;
}

void hlsToRgb(float h, float l, float s, float* r, float* g, float* b) {
    // m2 is the largest component and m1 the smallest, chosen so that they average l. With h 0, l
    // 0.25 and s 1 they are 0.5 and 0, and the result is (0.5, 0, 0).
    float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    float m1 = 2.0f * l - m2;
    if (s == 0.0f) {
        *r = *g = *b = l;
        return;
    }
    float degrees = h * 360.0f;
    *r = hlsComponent(degrees + 120.0f, m1, m2);
    *g = hlsComponent(degrees, m1, m2);
    *b = hlsComponent(degrees - 120.0f, m1, m2);
}

void rgbToHls(float r, float g, float b, float* h, float* l, float* s) {
    float maximum = std::max(r, std::max(g, b));
    float minimum = std::min(r, std::min(g, b));
    *l = (maximum + minimum) / 2.0f;
    // Must return before the divisions below: a grey has no spread, and for white 2 - maximum -
    // minimum is 0 as well.
    if (maximum == minimum) {
        *s = 0.0f;
        *h = 0.0f;
        return;
    }
    // Saturation is this spread over the widest one possible at the lightness, 2l in the lower
    // half and 2 - 2l in the upper, which undoes the m2 formula of hlsToRgb.
    float d = maximum - minimum;
    *s = *l <= 0.5f ? d / (maximum + minimum) : d / (2.0f - maximum - minimum);
    // A hue of exactly one full turn is kept here.
    *h = hueDegrees(r, g, b, maximum, d) / 360.0f;
}

void hsvToCmy(float h, float s, float v, float* c, float* m, float* y) {
    float r, g, b;
    hsvToRgb(h, s, v, &r, &g, &b);
    rgbToCmy(r, g, b, c, m, y);
}

void cmyToHsv(float c, float m, float y, float* h, float* s, float* v) {
    rgbToHsv(1.0f - c, 1.0f - m, 1.0f - y, h, s, v);
}

void cmyToHls(float c, float m, float y, float* h, float* l, float* s) {
    rgbToHls(1.0f - c, 1.0f - m, 1.0f - y, h, l, s);
}

void hsvToHls(float h, float s, float v, float* hh, float* l, float* ss) {
    float r, g, b;
    hsvToRgb(h, s, v, &r, &g, &b);
    rgbToHls(r, g, b, hh, l, ss);
}

void hlsToCmy(float h, float l, float s, float* c, float* m, float* y) {
    float r, g, b;
    hlsToRgb(h, l, s, &r, &g, &b);
    rgbToCmy(r, g, b, c, m, y);
}

void hlsToHsv(float h, float l, float s, float* hh, float* ss, float* v) {
    float r, g, b;
    hlsToRgb(h, l, s, &r, &g, &b);
    rgbToHsv(r, g, b, hh, ss, v);
}

void convertColor(int from, int to, const float in[3], float out[3]) {
    // Copied first, so in and out may be the same array.
    float a = in[0], b = in[1], c = in[2];
    // Copying for equal systems also keeps the hue of a grey, which a trip through RGB would reset
    // to 0.
    if (from == to || from < kColorModelRgb || from > kColorModelHls || to < kColorModelRgb ||
        to > kColorModelHls) {
        out[0] = a;
        out[1] = b;
        out[2] = c;
        return;
    }
    // Through RGB unless a direct conversion of the table exists.
    float r = a, g = b, bl = c;
    // This switch brings the input into r, g and bl, and the next one takes them to the target; an
    // RGB source keeps the values set above.
    switch (from) {
        case kColorModelHsv: hsvToRgb(a, b, c, &r, &g, &bl); break;
        case kColorModelCmy: rgbToCmy(a, b, c, &r, &g, &bl); break;
        case kColorModelHls: hlsToRgb(a, b, c, &r, &g, &bl); break;
        default: break;
    }
    switch (to) {
        case kColorModelRgb: out[0] = r; out[1] = g; out[2] = bl; break;
        case kColorModelHsv: rgbToHsv(r, g, bl, &out[0], &out[1], &out[2]); break;
        case kColorModelCmy: rgbToCmy(r, g, bl, &out[0], &out[1], &out[2]); break;
        default: rgbToHls(r, g, bl, &out[0], &out[1], &out[2]); break;
    }
}

void quantizeRgb(float r, float g, float b, int* red, int* green, int* blue) {
    *red = byteOfLevel(colorLevelOf(r));
    *green = byteOfLevel(colorLevelOf(g));
    *blue = byteOfLevel(colorLevelOf(b));
}

RgbColor quantizedRgbOf(int system, const float components[3]) {
    float rgb[3];
    convertColor(system, kColorModelRgb, components, rgb);
    RgbColor out{0, 0, 0};
    quantizeRgb(rgb[0], rgb[1], rgb[2], &out.red, &out.green, &out.blue);
    return out;
}

// Does not round to levels, yet a byte made by byteOfLevel finds its level again: level 63 is byte
// 126, and 126 / 255 x 127 + 0.5 is about 63.25, cut to 63.
void componentsOfRgb(int system, const RgbColor& rgb, float out[3]) {
    const float in[3] = {static_cast<float>(rgb.red) / 255.0f, static_cast<float>(rgb.green) / 255.0f,
                         static_cast<float>(rgb.blue) / 255.0f};
    convertColor(kColorModelRgb, system, in, out);
}

// ---------------------------------------------------------------------------------------
// Slots
// ---------------------------------------------------------------------------------------

void setColorSlot(int slot, int r, int g, int b) {
    if (slot < 0 || slot >= kColorSlotCount) return;
    gColorSlots[slot] = RgbColor{r, g, b};
}

void getColorSlot(int slot, int* r, int* g, int* b) {
    RgbColor c{0, 0, 0};
    if (slot >= 0 && slot < kColorSlotCount) c = gColorSlots[slot];
    *r = c.red;
    *g = c.green;
    *b = c.blue;
}

// ---------------------------------------------------------------------------------------
// Rebuilding the bars
// ---------------------------------------------------------------------------------------

namespace {

// Takes the current colour into system (when its convert flag asks) and stores the result
// unrounded with its levels.
void convertCurrentColor(CurrentColor& color, int system) {
    // The flag is only read here. The caller must clear it before the next rebuild, or components
    // already in the new system are converted again.
    if (!color.convert) return;
    float out[3];
    convertColor(color.previousSystem, system, color.component, out);
    for (int k = 0; k < 3; ++k) {
        color.component[k] = out[k];
        color.level[k] = colorLevelOf(out[k]);
    }
}

// Bars and current colour of a non-RGB system from the current floats.
void buildBarsFromComponents(const CurrentColor& color, int system) {
    for (int k = 0; k < 3; ++k) {
        // A fresh copy for each bar, since the sweep leaves c[k] at 1 and the next bar needs the
        // current value there.
        float c[3] = {color.component[0], color.component[1], color.component[2]};
        for (int j = 0; j < kBarSteps; ++j) {
            c[k] = static_cast<float>(j) / 127.0f;
            RgbColor rgb = quantizedRgbOf(system, c);
            setColorSlot(kBarSlotBase[k] + j, rgb.red, rgb.green, rgb.blue);
        }
    }
    RgbColor current = quantizedRgbOf(system, color.component);
    setColorSlot(kCurrentColorSlot, current.red, current.green, current.blue);
}

}  // namespace

// Works from the levels, where the other three use the floats, so a caller that changes a
// component without asking for a conversion must update its level too.
void toRgbModel(CurrentColor& color) {
    convertCurrentColor(color, kColorModelRgb);
    int v[3];
    for (int k = 0; k < 3; ++k) v[k] = byteOfLevel(color.level[k]);
    for (int j = 0; j < kBarSteps; ++j) {
        int s = j * 255 / 127;
        setColorSlot(kBarSlotBase[0] + j, s, v[1], v[2]);
        setColorSlot(kBarSlotBase[1] + j, v[0], s, v[2]);
        setColorSlot(kBarSlotBase[2] + j, v[0], v[1], s);
    }
    setColorSlot(kCurrentColorSlot, v[0], v[1], v[2]);
}

// The conversion has to come first, because the bars are built from the components it stores; the
// CMY and HLS versions keep the same order.
void toHsvModel(CurrentColor& color) {
    convertCurrentColor(color, kColorModelHsv);
    buildBarsFromComponents(color, kColorModelHsv);
}

void toCmyModel(CurrentColor& color) {
    convertCurrentColor(color, kColorModelCmy);
    buildBarsFromComponents(color, kColorModelCmy);
}

void toHlsModel(CurrentColor& color) {
    convertCurrentColor(color, kColorModelHls);
    buildBarsFromComponents(color, kColorModelHls);
}

// A system number outside the four is treated as HLS, as in colorSystemName.
void rebuildColorBars(CurrentColor& color) {
    switch (color.system) {
        case kColorModelRgb: toRgbModel(color); break;
        case kColorModelHsv: toHsvModel(color); break;
        case kColorModelCmy: toCmyModel(color); break;
        default: toHlsModel(color); break;
    }
}
