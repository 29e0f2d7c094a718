// Colour ramps, ColourRampFit and the texels of FaceSetZcontour (no GL needed).
#include <gtest/gtest.h>

#include <cstdlib>

#include "model/colour_ramp.h"
#include "model/zcontour.h"

namespace {

// Checks how a colour ramp picks evenly spaced entries from its table, and how contour bands are
// laid into a strip of 256 texels. The contour tests set bands on a draw style, then read back the
// stored texels and the scale and offset that turn a height into a texture coordinate. Colours are
// compared as packed values with red in the top byte and alpha 255 in the lowest.
uint32_t rgb(int r, int g, int b) {
    return (static_cast<uint32_t>(r) << 24) | (static_cast<uint32_t>(g) << 16) | (static_cast<uint32_t>(b) << 8) | 0xFFu;
}

int channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// The texel t of a style's Z-contour texture as a packed colour.
uint32_t texel(FaceDrawStyle* style, int t) {
    // Joining the bytes by shifts gives the same layout as rgb whatever the byte order of the
    // machine. zContour must be set before the call.
    const unsigned char* bytes = static_cast<const unsigned char*>(style->zContour->image.getPtr(&style->zContour->image, nullptr));
    return (static_cast<uint32_t>(bytes[4 * t]) << 24) | (static_cast<uint32_t>(bytes[4 * t + 1]) << 16) |
           (static_cast<uint32_t>(bytes[4 * t + 2]) << 8) | bytes[4 * t + 3];
}

}  // namespace

TEST(ColourRamp, FitSpreadsColoursOverTheRamp) {
    struct Case {
        int kind, n, start, step;
    };
    // In kind 2 the last colour sits at start + (n - 1) * step: for n = 5 that is 1 + 4 * 15 = 61,
    // inside the 64 entries. For n = 65 the formula would give a step of 0, but 1 is expected; for
    // n = 1 it would divide by zero.
    const Case cases[] = {
        {2, 5, 1, 15},   // ceil(64 / 4) - 1 = 15; (64 - 60 - 1) / 2 = 1
        {2, 2, 0, 63},   // both ends
        {2, 64, 0, 1},   // every colour
        {2, 65, 0, 1},   // more wanted than the ramp holds
        {2, 1, 31, 1},   // one colour: the middle of the ramp
        {2, 10, 2, 7},   // ceil(64 / 9) - 1 = 7; (64 - 63 - 1) / 2 = 0 ... see below
        {3, 5, 0, 1},    // other kinds keep step 1
    };
    for (const Case& c : cases) {
        ColourRamp ramp{};
        ColourRampInit(&ramp, c.kind, 0);
        ColourRampFit(&ramp, c.n);
        int expectedStart = c.start;
        // Nine steps of 7 cover 63, which leaves (64 - 63 - 1) / 2 = 0 entries in front of the
        // first colour.
        if (c.kind == 2 && c.n == 10) expectedStart = (64 - 9 * 7 - 1) / 2;
        EXPECT_EQ(ramp.step, c.step) << "kind " << c.kind << " n " << c.n;
        EXPECT_EQ(ramp.start, expectedStart) << "kind " << c.kind << " n " << c.n;
        ColourRampFree(&ramp);
    }
}

TEST(ColourRamp, KindsHoldTheirTables) {
    int32_t count = 0;
    // The returned table belongs to the caller, who releases it with MemFree.
    uint32_t* distinct = ColourRampColours(0, &count);
    ASSERT_EQ(count, 64);
    EXPECT_EQ(distinct[0], rgb(99, 189, 69));
    EXPECT_EQ(distinct[3], rgb(207, 149, 119));
    EXPECT_EQ(distinct[40], rgb(211, 19, 183));
    EXPECT_EQ(distinct[63], rgb(99, 189, 69));
    // Entries 0 and 63 hold the same colour, so only neighbours inside the table are compared, not
    // the step from the last back to the first.
    for (int i = 0; i + 1 < 64; ++i) {
        int difference = std::abs(channel(distinct[i], 24) - channel(distinct[i + 1], 24)) +
                         std::abs(channel(distinct[i], 16) - channel(distinct[i + 1], 16)) +
                         std::abs(channel(distinct[i], 8) - channel(distinct[i + 1], 8));
        EXPECT_GT(difference, 40) << "distinct entries " << i << " and " << i + 1 << " look alike";
    }
    MemFree(distinct);

    uint32_t* rainbow = ColourRampColours(3, &count);
    ASSERT_EQ(count, 64);
    EXPECT_EQ(rainbow[0], rgb(53, 3, 77));
    EXPECT_EQ(rainbow[8], rgb(151, 9, 253));
    EXPECT_EQ(rainbow[24], rgb(2, 234, 254));
    EXPECT_EQ(rainbow[56], rgb(249, 88, 1));
    EXPECT_EQ(rainbow[63], rgb(173, 1, 1));
    for (int i = 0; i + 1 < 64; ++i)
        for (int shift : {24, 16, 8})
            // Steps are even in OKLab; near the gamut edge a dark channel moves further in sRGB.
            EXPECT_LE(std::abs(channel(rainbow[i], shift) - channel(rainbow[i + 1], shift)), 70)
                << "rainbow jumps between " << i << " and " << i + 1;
    MemFree(rainbow);

    uint32_t* other = ColourRampColours(7, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(other[1], rgb(81, 3, 117));
    MemFree(other);

    ColourRamp ramp{};
    ColourRampInit(&ramp, 2, 5);
    EXPECT_EQ(ramp.count, 64);
    EXPECT_EQ(ramp.step, 15);
    EXPECT_EQ(ColourRampAt(&ramp, 0), ramp.colours[1]);
    EXPECT_EQ(ColourRampAt(&ramp, 4), ramp.colours[61]);
    EXPECT_EQ(ColourRampAt(&ramp, 5), ramp.colours[(1 + 75) % 64]) << "wraps around";
    // Position -1 gives 1 - 15 = -14, and adding 64 leads to entry 50. The plain C++ remainder
    // would stay negative and point before the table.
    EXPECT_EQ(ColourRampAt(&ramp, -1), ramp.colours[50]) << "negative positions wrap too";
    ColourRampFree(&ramp);
}

TEST(Zcontour, BandsFillTheTexels) {
    struct Case {
        int bands, width;
    };
    // The width is 255 / bands without the fraction: 255 / 16 gives 15 and 255 / 64 gives 3.
    for (const Case& c : {Case{16, 15}, Case{64, 3}, Case{1, 255}, Case{5, 51}}) {
        FaceDrawStyle style;
        FaceDrawStyleInit(&style);
        std::vector<uint32_t> colours;
        for (int k = 0; k < c.bands; ++k) colours.push_back(rgb(k, 255 - k, 7));
        ASSERT_EQ(FaceSetZcontour(nullptr, &style, 0.25f, 0.5f, c.bands, colours.data()), 0);
        ASSERT_NE(style.zContour, nullptr);
        for (int t = 0; t < 256; ++t) {
            int band = t / c.width;
            // Texels left over go to the last band: 64 bands of 3 fill only 192 texels, so band 63
            // runs from texel 189 to 255.
            if (band > c.bands - 1) band = c.bands - 1;
            ASSERT_EQ(texel(&style, t), colours[static_cast<size_t>(band)]) << c.bands << " bands, texel " << t;
        }
        const float* s = style.zContour->params;
        // A height z maps to s[2] * z + s[3]. The base 0.25 lands on width / 256, the first texel
        // of band 1, and band 0 takes the interval just below the base.
        EXPECT_FLOAT_EQ(s[2], c.width / (256.0f * 0.5f));
        EXPECT_FLOAT_EQ(s[3], -(0.25f - 0.5f) * c.width / (256.0f * 0.5f));
        EXPECT_EQ(style.zContour->flags & (kTexLinear | kTexParamsApplied), 0);
        EXPECT_NE(style.zContour->flags & kTexTexelsChanged, 0) << "changed texels are uploaded again";
        FaceDrawStyleFree(&style);
    }
}

TEST(Zcontour, TooManyBandsWarnAndKeepTheTexture) {
    FaceDrawStyle style;
    FaceDrawStyleInit(&style);
    const uint32_t red = rgb(255, 0, 0);
    // One red band is set first, so that there is a texture to keep when the next call is refused.
    ASSERT_EQ(FaceSetZcontour(nullptr, &style, 0, 1, 1, &red), 0);
    std::vector<uint32_t> many(65, rgb(0, 0, 255));
    testing::internal::CaptureStderr();
    EXPECT_EQ(FaceSetZcontour(nullptr, &style, 0, 1, 65, many.data()), 1024);
    std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("Warning:FaceSetZcontour: There is a limit of 64 steps"), std::string::npos) << warning;
    EXPECT_EQ(texel(&style, 100), red) << "the previous texture stays";

    // The scale divides by the interval, so 0 is refused with the same status as too many bands.
    testing::internal::CaptureStderr();
    EXPECT_EQ(FaceSetZcontour(nullptr, &style, 0, 0, 4, many.data()), 1024) << "an interval of 0";
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(FaceSetZcontour(nullptr, &style, 0, 1, 0, nullptr), 0);
    EXPECT_EQ(style.zContour, nullptr) << "no bands remove the texture";
    FaceDrawStyleFree(&style);
}

TEST(Zcontour, DefaultIsSixtyFourRainbowBandsOverTheModel) {
    FaceDrawStyle style;
    FaceDrawStyleInit(&style);
    ASSERT_EQ(FaceDefaultZcontour(nullptr, &style), 0);
    EXPECT_EQ(style.ramp.kind, 3);
    EXPECT_EQ(texel(&style, 0), rgb(53, 3, 77));
    EXPECT_EQ(texel(&style, 3), rgb(81, 3, 117));
    EXPECT_EQ(texel(&style, 255), rgb(173, 1, 1));
    // s = (z + 1 + 1/32) * 3 / 8: z = -1 lies at the start of band 1.
    const float* s = style.zContour->params;
    // Heights from -1 to 1 in 64 bands give an interval of 2 / 64 = 1 / 32, so z = -1 yields 1 /
    // 32 * 3 / 8 = 3 / 256, which is texel 3.
    EXPECT_NEAR(s[2] * -1.0f + s[3], 3.0f / 256.0f, 1e-6);
    FaceDrawStyleFree(&style);
}
