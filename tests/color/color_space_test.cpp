// Colour systems: the conversions with their edge values, levels and quantisation, the
// colour slots and the rebuilding of the bars for each system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "color/color_space.h"

namespace {

// Joins the components so that one comparison covers the colour and a failure prints all of it.
std::string show(const RgbColor& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

RgbColor slot(int index) {
    RgbColor c{0, 0, 0};
    getColorSlot(index, &c.red, &c.green, &c.blue);
    return c;
}

using Converter = void (*)(float, float, float, float*, float*, float*);

}  // namespace

// Runs each converter on single colours with known results. Hue is a fraction of a full turn, so
// 300 degrees is 300/360 and a third is 120 degrees.
TEST(ColorSpaceTest, ConversionsGiveTheirTabledValues) {
    struct Case {
        const char* what;
        Converter convert;
        float in[3];
        float out[3];
    };
    const float third = 1.0f / 3.0f;
    // The editor's opening colour, worked through: lightness 63/127 at full saturation gives a
    // largest component of 2 * 63/127 = 126/127 and a smallest of 0. Grey has no hue, so its hue
    // and saturation are expected as 0.
    const Case cases[] = {
        {"rgbToHsv red", rgbToHsv, {1, 0, 0}, {0, 1, 1}},
        {"rgbToHsv magenta is 300 degrees", rgbToHsv, {1, 0, 1}, {300.0f / 360.0f, 1, 1}},
        {"rgbToHsv black has no saturation", rgbToHsv, {0, 0, 0}, {0, 0, 0}},
        {"rgbToHsv grey keeps hue 0", rgbToHsv, {0.4f, 0.4f, 0.4f}, {0, 0, 0.4f}},
        {"rgbToHsv green", rgbToHsv, {0, 1, 0}, {third, 1, 1}},
        {"hsvToRgb hue 0", hsvToRgb, {0, 1, 1}, {1, 0, 0}},
        {"hsvToRgb a full turn is hue 0", hsvToRgb, {1.0f, 1, 1}, {1, 0, 0}},
        {"hsvToRgb beyond a turn wraps", hsvToRgb, {1.0f + third, 1, 1}, {0, 1, 0}},
        {"hsvToRgb below zero wraps", hsvToRgb, {-third, 1, 1}, {0, 0, 1}},
        {"hsvToRgb grey", hsvToRgb, {0.7f, 0, 0.25f}, {0.25f, 0.25f, 0.25f}},
        {"hsvToRgb half saturation", hsvToRgb, {0.5f, 0.5f, 1.0f}, {0.5f, 1.0f, 1.0f}},
        {"rgbToCmy", rgbToCmy, {1, 0.25f, 0}, {0, 0.75f, 1}},
        {"rgbToCmy serves both ways", rgbToCmy, {0, 0.75f, 1}, {1, 0.25f, 0}},
        {"rgbToHls mid grey", rgbToHls, {0.5f, 0.5f, 0.5f}, {0, 0.5f, 0}},
        {"rgbToHls red", rgbToHls, {1, 0, 0}, {0, 0.5f, 1}},
        {"rgbToHls light blue", rgbToHls, {0.5f, 0.5f, 1}, {2 * third, 0.75f, 1}},
        {"hlsToRgb the editor's opening colour", hlsToRgb, {0, 63.0f / 127.0f, 1}, {126.0f / 127.0f, 0, 0}},
        {"hlsToRgb grey", hlsToRgb, {0.3f, 0.2f, 0}, {0.2f, 0.2f, 0.2f}},
        {"hsvToCmy red", hsvToCmy, {0, 1, 1}, {0, 1, 1}},
        {"cmyToHsv cyan ink is red's complement", cmyToHsv, {1, 0, 0}, {0.5f, 1, 1}},
        {"cmyToHls white", cmyToHls, {0, 0, 0}, {0, 1, 0}},
        {"hsvToHls red", hsvToHls, {0, 1, 1}, {0, 0.5f, 1}},
        {"hlsToCmy blue", hlsToCmy, {2 * third, 0.5f, 1}, {1, 1, 0}},
        {"hlsToHsv dark green", hlsToHsv, {third, 0.25f, 1}, {third, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        // -9 is outside the range of the components, so one that the converter does not write
        // fails.
        float out[3] = {-9, -9, -9};
        c.convert(c.in[0], c.in[1], c.in[2], &out[0], &out[1], &out[2]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(c.out[k], out[k], 1e-5) << c.what << ", component " << k;
        }
    }
}

// Here the hue is in degrees. The value rises from m1 to m2 up to 60, holds until 180, falls until
// 240 and then stays at m1. Hue 30 is halfway: 0.2 + 0.6 / 2 = 0.5. Hues outside a turn wrap, so
// 390 equals 30 and -30 equals 330.
TEST(ColorSpaceTest, HlsComponentFollowsItsFourHueRanges) {
    const float m1 = 0.2f, m2 = 0.8f;
    struct Case {
        float hue, expected;
    };
    const Case cases[] = {{0, m1},   {30, 0.5f}, {60, m2},  {179, m2}, {210, 0.5f},
                          {240, m1}, {300, m1},  {-30, m1}, {390, 0.5f}};
    for (const Case& c : cases) EXPECT_NEAR(c.expected, hlsComponent(c.hue, m1, m2), 1e-6) << "hue " << c.hue;
}

TEST(ColorSpaceTest, EverySystemComesBackToTheSameRgb) {
    const float colours[][3] = {{1, 0, 0}, {0.2f, 0.6f, 0.9f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0},
                                {1, 1, 1}, {0.9f, 0.1f, 0.45f}, {0.3f, 0.3f, 0.1f}};
    // Counting from one system to the next relies on the constants being consecutive integers.
    for (int system = kColorModelHsv; system <= kColorModelHls; ++system) {
        for (const auto& rgb : colours) {
            float there[3], back[3];
            convertColor(kColorModelRgb, system, rgb, there);
            convertColor(system, kColorModelRgb, there, back);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(rgb[k], back[k], 1e-5) << "system " << system << " colour " << rgb[0] << "," << rgb[1]
                                                   << "," << rgb[2];
            }
        }
    }
}

// Hue and saturation are compared exactly: a grey must give a true 0, because a rounding remainder
// would turn it into a faint colour.
TEST(ColorSpaceTest, GreyStaysGreyBetweenHsvAndHls) {
    float h, l, s, h2, s2, v;
    hsvToHls(0.0f, 0.0f, 0.6f, &h, &l, &s);
    EXPECT_EQ(0.0f, h);
    EXPECT_EQ(0.0f, s);
    hlsToHsv(h, l, s, &h2, &s2, &v);
    EXPECT_EQ(0.0f, h2);
    EXPECT_EQ(0.0f, s2);
    EXPECT_NEAR(0.6f, v, 1e-6);
}

TEST(ColorSpaceTest, LevelsAndTheirByteValues) {
    struct Case {
        int level, byte;
    };
    // A level is doubled to get its byte, except that 127 gives 255 and not 254, so that full
    // intensity is reached.
    for (const Case& c : {Case{127, 255}, Case{126, 252}, Case{63, 126}, Case{1, 2}, Case{0, 0}, Case{64, 128}}) {
        EXPECT_EQ(c.byte, byteOfLevel(c.level)) << "level " << c.level;
    }
    // 0.5 * 127 is 63.5 and is rounded up to 64.
    EXPECT_EQ(64, colorLevelOf(0.5f));
    EXPECT_EQ(127, colorLevelOf(1.0f));
    EXPECT_EQ(0, colorLevelOf(0.0f));
    EXPECT_EQ(127, colorLevelOf(1.5f)) << "a level never leaves 0..127";
    EXPECT_EQ(0, colorLevelOf(-0.5f));
    int r, g, b;
    // Each component goes through its level: 0.5 becomes level 64 and then byte 128.
    quantizeRgb(1.0f, 0.5f, 0.0f, &r, &g, &b);
    EXPECT_EQ("255,128,0", show({r, g, b}));
    quantizeRgb(126.0f / 127.0f, 0, 0, &r, &g, &b);
    EXPECT_EQ("252,0,0", show({r, g, b}));
}

// Tries an even grid of 11 * 11 * 11 colours in each system. The assertions end the test at the
// first bad value instead of printing many failures.
TEST(ColorSpaceTest, SlotValuesNeverLeaveTheByteRange) {
    for (int system = kColorModelRgb; system <= kColorModelHls; ++system) {
        for (int i = 0; i <= 10; ++i) {
            for (int j = 0; j <= 10; ++j) {
                for (int k = 0; k <= 10; ++k) {
                    const float c[3] = {i / 10.0f, j / 10.0f, k / 10.0f};
                    RgbColor rgb = quantizedRgbOf(system, c);
                    for (int value : {rgb.red, rgb.green, rgb.blue}) {
                        ASSERT_GE(value, 0) << "system " << system;
                        ASSERT_LE(value, 255) << "system " << system;
                    }
                }
            }
        }
    }
}

TEST(ColorSpaceTest, SlotsOutsideTheArrayAreIgnored) {
    setColorSlot(kColorSlotCount, 1, 2, 3);
    setColorSlot(-1, 1, 2, 3);
    EXPECT_EQ("0,0,0", show(slot(kColorSlotCount)));
    // An index inside the array is stored; it is read back by its plain number, which fixes
    // kTableSlotBase at 388.
    setColorSlot(kTableSlotBase + 255, 7, 8, 9);
    EXPECT_EQ("7,8,9", show(slot(643)));
}

// A new CurrentColor is red in HLS. Each bar takes 128 slots, one per level: bar 1 starts at 0,
// bar 2 at 128 and bar 3 at 256.
TEST(ColorSpaceTest, TheOpeningHlsColourIsShownAs252_0_0) {
    CurrentColor color;
    rebuildColorBars(color);
    EXPECT_EQ("252,0,0", show(slot(kCurrentColorSlot)));
    // Bar 2 (lightness) runs from black through the red to white.
    EXPECT_EQ("0,0,0", show(slot(128)));
    EXPECT_EQ("255,255,255", show(slot(255)));
    // At the colour's own lightness level, 63, the bar shows the current colour itself.
    EXPECT_EQ("252,0,0", show(slot(128 + 63)));
    // Bar 3 (saturation) starts grey at the colour's lightness.
    EXPECT_EQ("126,126,126", show(slot(256)));
}

TEST(ColorSpaceTest, RgbBarsComeFromTheLevels) {
    CurrentColor color;
    color.system = kColorModelRgb;
    color.level[0] = 127;
    color.level[1] = 63;
    color.level[2] = 1;
    // The colour is held both as levels and as floats, so a test that sets the levels brings the
    // floats into line.
    for (int k = 0; k < 3; ++k) color.component[k] = componentOfLevel(color.level[k]);
    rebuildColorBars(color);
    EXPECT_EQ("255,126,2", show(slot(kCurrentColorSlot)));
    // Each bar varies one component and keeps the other two at the current colour. Slot 0 is red
    // level 0, slot 128 + 126 is green level 126 with byte 252, and slot 256 + 64 is blue level 64
    // with byte 128.
    EXPECT_EQ("0,126,2", show(slot(0)));
    EXPECT_EQ("255,126,2", show(slot(127)));
    EXPECT_EQ("255,0,2", show(slot(128)));
    EXPECT_EQ("255,252,2", show(slot(128 + 126)));
    EXPECT_EQ("255,126,128", show(slot(256 + 64)));
}

// With convert set, rebuildColorBars turns the components from previousSystem into system and then
// updates the levels, so the shown colour stays 252,0,0 through every change.
TEST(ColorSpaceTest, ChangingTheSystemConvertsTheCurrentColourOnce) {
    CurrentColor color;  // HLS red
    color.previousSystem = kColorModelHls;
    color.system = kColorModelRgb;
    color.convert = 1;
    rebuildColorBars(color);
    EXPECT_EQ(126, color.level[0]);
    EXPECT_EQ(0, color.level[1]);
    EXPECT_EQ(0, color.level[2]);
    EXPECT_NEAR(126.0f / 127.0f, color.component[0], 1e-6);
    EXPECT_EQ("252,0,0", show(slot(kCurrentColorSlot)));

    // The caller has to name the system the components are now in. The convert flag is not set
    // again; it still takes effect in this rebuild and the next.
    color.previousSystem = kColorModelRgb;
    color.system = kColorModelCmy;
    rebuildColorBars(color);
    // Cyan is 1 - 126/127 = 1/127, which is level 1.
    EXPECT_NEAR(1.0f / 127.0f, color.component[0], 1e-6);
    EXPECT_EQ(1, color.level[0]);
    EXPECT_EQ(127, color.level[1]);
    EXPECT_EQ(127, color.level[2]);
    EXPECT_EQ("252,0,0", show(slot(kCurrentColorSlot)));
    // The cyan bar runs from red (no cyan) to black (full cyan) at full magenta and yellow.
    EXPECT_EQ("255,0,0", show(slot(0)));
    EXPECT_EQ("0,0,0", show(slot(127)));

    color.previousSystem = kColorModelCmy;
    color.system = kColorModelHsv;
    rebuildColorBars(color);
    // Back at hue 0 with full saturation; the value 126/127 keeps level 126, so nothing was lost
    // on the way through the systems.
    EXPECT_NEAR(0.0f, color.component[0], 1e-6);
    EXPECT_EQ(127, color.level[1]);
    EXPECT_EQ(126, color.level[2]);
    EXPECT_EQ("252,0,0", show(slot(kCurrentColorSlot)));

    // Without the convert flag the floats are taken as they are, in the new system.
    color.convert = 0;
    color.system = kColorModelRgb;
    // Only the levels are changed here, and the RGB colour follows them: 0, 127 and 126 give the
    // bytes 0, 255 and 252.
    color.level[0] = 0;
    color.level[1] = 127;
    color.level[2] = 126;
    rebuildColorBars(color);
    EXPECT_EQ("0,255,252", show(slot(kCurrentColorSlot)));
}

// Bytes are divided by 255 and do not pass through the 128 levels: 51 gives 0.2 exactly enough for
// the tolerance, and in CMY its complement 0.8.
TEST(ColorSpaceTest, ComponentsOfAnRgbColourPerSystem) {
    float out[3];
    componentsOfRgb(kColorModelHsv, RgbColor{255, 0, 255}, out);
    EXPECT_NEAR(300.0f / 360.0f, out[0], 1e-6);
    componentsOfRgb(kColorModelCmy, RgbColor{255, 0, 51}, out);
    EXPECT_NEAR(0.0f, out[0], 1e-6);
    EXPECT_NEAR(1.0f, out[1], 1e-6);
    EXPECT_NEAR(0.8f, out[2], 1e-6);
    componentsOfRgb(kColorModelRgb, RgbColor{255, 0, 51}, out);
    EXPECT_NEAR(0.2f, out[2], 1e-6);
}
