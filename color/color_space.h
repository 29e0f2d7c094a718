// Colour systems of the colour editor: conversions between RGB, HSV, CMY and HLS, the
// 128-level quantisation the editor applies everywhere, and the colour slots that hold every
// colour the editor window shows (its three colour bars, the current colour and the table
// being edited).
//
// Every component is a float in 0..1, a hue a fraction of a full turn. The editor also keeps
// each component as a level 0..127: level = int(component x 127 + 0.5), component = level /
// 127, and the 0..255 value of an RGB level L is int(L x 255 / 127). The conversions never
// leave an output unwritten and, for components in 0..1, never leave 0..1; slot values never
// leave 0..255. No GL: the editor window draws from the slots. Main thread only.
#pragma once

#include "color/color_tables.h"

// ---------------------------------------------------------------------------------------
// Colour systems and levels
// ---------------------------------------------------------------------------------------

// The colour systems, components in this order: RGB red, green, blue; HSV hue, saturation,
// value; CMY cyan, magenta, yellow; HLS hue, lightness, saturation.
enum ColorModel : int {
    kColorModelRgb = 1,
    kColorModelHsv = 2,
    kColorModelCmy = 3,
    kColorModelHls = 4
};

constexpr int kColorLevelMax = 127;  // levels 0..127

// "RGB", "HSV", "CMY" or "HLS" (any other number: "HLS").
const char* colorSystemName(int system);

// The level of a component (clamped into 0..127).
int colorLevelOf(float component);
// The component of a level: level / 127.
float componentOfLevel(int level);
// The 0..255 value of a level: int(level x 255 / 127) (clamped level).
int byteOfLevel(int level);

// ---------------------------------------------------------------------------------------
// Single conversions (three floats in, three floats out)
// ---------------------------------------------------------------------------------------

void rgbToHsv(float r, float g, float b, float* h, float* s, float* v);
// A hue outside 0..1 is brought into one turn first (1.0 is hue 0); saturation and value
// are clamped into 0..1, so every output is written and lies in 0..1.
void hsvToRgb(float h, float s, float v, float* r, float* g, float* b);
// 1 minus each input: RGB to CMY and CMY to RGB alike.
void rgbToCmy(float a, float b, float c, float* x, float* y, float* z);
void rgbToHls(float r, float g, float b, float* h, float* l, float* s);
void hlsToRgb(float h, float l, float s, float* r, float* g, float* b);
// One component of hlsToRgb: hue in degrees (brought into 0..360 once), m1, m2.
float hlsComponent(float hueDegrees, float m1, float m2);
void hsvToCmy(float h, float s, float v, float* c, float* m, float* y);
void cmyToHsv(float c, float m, float y, float* h, float* s, float* v);
void cmyToHls(float c, float m, float y, float* h, float* l, float* s);
void hsvToHls(float h, float s, float v, float* hh, float* l, float* ss);
void hlsToCmy(float h, float l, float s, float* c, float* m, float* y);
void hlsToHsv(float h, float l, float s, float* hh, float* ss, float* v);

// Converts a colour of system from (1..4) into system to; an unknown system copies.
void convertColor(int from, int to, const float in[3], float out[3]);

// Each output is the 0..255 value of the level of its input.
void quantizeRgb(float r, float g, float b, int* red, int* green, int* blue);

// ---------------------------------------------------------------------------------------
// The current colour and the colour slots
// ---------------------------------------------------------------------------------------

// The editor's current colour: the active system, the one it was in before a change of
// system, the flag that asks the next rebuild to convert from the previous system, the
// components as floats and their levels.
struct CurrentColor {
    int system = kColorModelHls;
    int previousSystem = kColorModelHls;
    int convert = 0;
    float component[3] = {0.0f, 63.0f / 127.0f, 1.0f};
    int level[3] = {0, 63, 127};
};

constexpr int kColorSlotCount = 644;
constexpr int kBarSlotBase[3] = {0, 128, 256};  // bar k's step j is slot base[k] + j
constexpr int kBarSteps = 128;
constexpr int kCurrentColorSlot = 387;
constexpr int kTableSlotBase = 388;              // table entry i in slot 388 + i (64 or 256)

// Every colour the editor window shows (slots 384..386 hold nothing).
extern RgbColor gColorSlots[kColorSlotCount];

// Store and read one slot; a slot outside the array is ignored (reads give black).
void setColorSlot(int slot, int r, int g, int b);
void getColorSlot(int slot, int* r, int* g, int* b);

// Bring the current colour into the named system (converting from its previous system
// when its convert flag is set) and rebuild the three bars (slots 0..383) and the current
// colour's slot 387 from it.
void toRgbModel(CurrentColor& color);
void toHsvModel(CurrentColor& color);
void toCmyModel(CurrentColor& color);
void toHlsModel(CurrentColor& color);
// The one of the above for the colour's active system.
void rebuildColorBars(CurrentColor& color);

// The RGB colour (0..255) of a colour of the system given as floats, quantised to levels.
RgbColor quantizedRgbOf(int system, const float components[3]);
// The components of an RGB colour (0..255) in a system.
void componentsOfRgb(int system, const RgbColor& rgb, float out[3]);
