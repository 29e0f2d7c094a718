// Labelled lines: draped page points collected while the labelled-line flag is set, resampled,
// and drawn with their labels written into gaps along the curve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../support/recording_device.h"
#include "krt_test_support.h"
#include "krtdev/surface/krt_surface.h"

using namespace krttest;
using testsupport::DeviceCall;
using testsupport::RecordingDevice;

namespace {

constexpr float kHeight = 0.1f;

class LabelledLineTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        startQuietPlot();
        krtSetpag(20, 20, 0, 0);
        krtSettxt(1, kHeight);
        setLabel("VV", 0);
    }
    void TearDown() override {
        gKrtLineStyles.labelFlag = 0;
        KernelTest::TearDown();
    }
    static void setLabel(const char* text, int tick) {
        KrtLineStyles& s = gKrtLineStyles;
        s.labelFlag = 1;
        std::strcpy(s.labelText, text);
        s.labelCount = int(std::strlen(text));
        s.labelStyle = 1;
        s.labelTick = tick;
    }
    // A line handed to the draped-line pen: a move, draws, and the closing move.
    static void penLine(const std::vector<float>& x, const std::vector<float>& y) {
        qldpnt(0, x[0], y[0], 1);
        for (size_t k = 1; k < x.size(); ++k) qldpnt(1, x[k], y[k], 1);
        qldpnt(0, 0, 0, 1);
        qliplt(0, 0, 3);
    }
    // The drawn pieces that lie on the horizontal line y = `at` (the line's own pieces; the
    // characters' strokes leave it).
    static std::vector<DeviceCall> onLine(const RecordingDevice& device, float at) {
        std::vector<DeviceCall> pieces;
        for (const DeviceCall& call : device.ofOps({1})) {
            bool on = call.count >= 2;
            for (int k = 0; k < call.count && on; ++k) on = std::fabs(call.y[size_t(k)] - at) < 1e-4f;
            if (on) pieces.push_back(call);
        }
        return pieces;
    }
};

TEST_F(LabelledLineTest, AStraightLineGetsItsFirstLabelAfterTheFirstDistanceAndTheNextAfterTheSpacing) {
    RecordingDevice device;
    penLine({1, 11}, {5, 5});
    const auto pieces = onLine(device, 5);
    ASSERT_GE(pieces.size(), 3u);
    // 41 resampled steps of 10/41: the path passes 0.25 at the third point, and the label
    // begins at the next one.
    const float step = 10.0f / 41;
    EXPECT_NEAR(pieces[0].x.front(), 1, 1e-5f);
    EXPECT_NEAR(pieces[0].x.back(), 1 + 3 * step, 1e-4f);
    // The gap spans the label: gap, two characters, gap.
    float width = 0;
    qltxsz("VV", 2, kHeight, width);
    const float gap = gKrtLineStyles.labelledLineLengths[kLabelGap];
    EXPECT_NEAR(pieces[1].x.front() - pieces[0].x.back(), width + 2 * gap, 0.01f);
    // The next label begins at the second point whose path from the end of the gap passes 3.5.
    const float run = pieces[1].x.back() - pieces[1].x.front();
    EXPECT_GT(run, 3.5f);
    EXPECT_LE(run, 3.5f + 2 * step + 1e-4f);
    // Characters were drawn between the pieces, and the last piece ends at the line's end.
    EXPECT_GT(device.ofOps({1}).size(), pieces.size());
    EXPECT_NEAR(pieces.back().x.back(), 11, 1e-4f);
}

TEST_F(LabelledLineTest, SteepOrBentLinesAreDrawnWithoutALabel) {
    struct Case {
        const char* what;
        std::vector<float> x, y;
    };
    std::vector<Case> cases = {
        {"straight up the page", {5, 5}, {1, 11}},
        {"12 degrees from the y direction", {5, 5 + 10 * std::tan(12 / 57.29578f)}, {1, 11}},
        {"straight down the page", {5, 5}, {11, 1}},
    };
    Case zigzag{"turning 40 degrees at every step", {1}, {5}};
    for (int k = 1; k <= 40; ++k) {
        const float bearing = (k % 2 ? 70 : 110) / 57.29578f;
        zigzag.x.push_back(zigzag.x.back() + 0.2f * std::sin(bearing));
        zigzag.y.push_back(zigzag.y.back() + 0.2f * std::cos(bearing));
    }
    cases.push_back(zigzag);
    for (const Case& c : cases) {
        RecordingDevice device;
        penLine(c.x, c.y);
        const auto lines = device.ofOps({1});
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NEAR(lines[0].x.front(), c.x.front(), 1e-4f) << c.what;
        EXPECT_NEAR(lines[0].y.back(), c.y.back(), 1e-4f) << c.what;
    }
    // 20 degrees from the y direction is labelled.
    RecordingDevice device;
    penLine({5, 5 + 10 * std::tan(20 / 57.29578f)}, {1, 11});
    EXPECT_GT(device.ofOps({1}).size(), 2u);
}

TEST_F(LabelledLineTest, ALineRunningLeftIsWrittenLastCharacterFirstAndReadsLeftToRight) {
    for (const bool leftwards : {false, true}) {
        std::vector<float> x, y;
        for (int k = 0; k <= 40; ++k) {
            x.push_back(leftwards ? 11 - 0.25f * float(k) : 1 + 0.25f * float(k));
            y.push_back(5);
        }
        std::vector<LabelCharacter> characters;
        float endX = 0, endY = 0;
        int next = 0;
        ASSERT_TRUE(labelPlacement(x.data(), y.data(), int(x.size()), 4, 3, "ABC", 1,
                                   characters, endX, endY, next));
        ASSERT_EQ(characters.size(), 3u);
        EXPECT_EQ(characters[0].index, leftwards ? 2 : 0);
        for (const LabelCharacter& c : characters) {
            EXPECT_NEAR(c.angle, 0, 1e-3f);
            EXPECT_NEAR(c.y, 5 - kHeight / 2, 1e-5f) << "centred on the line";
        }
        // By text position the characters go from left to right.
        std::vector<float> byIndex(3);
        for (const LabelCharacter& c : characters) byIndex[size_t(c.index)] = c.x;
        EXPECT_LT(byIndex[0], byIndex[1]);
        EXPECT_LT(byIndex[1], byIndex[2]);
        // E lies beyond the label along the line, on the segment after point `next`.
        float width = 0;
        qltxsz("ABC", 3, kHeight, width);
        const float gap = gKrtLineStyles.labelledLineLengths[kLabelGap];
        EXPECT_NEAR(std::fabs(endX - x[4]), width + 2 * gap, 0.01f);
        EXPECT_NEAR(std::fabs(endX - x[size_t(next)]), std::fmod(width + 2 * gap, 0.25f), 0.01f);
    }
}

TEST_F(LabelledLineTest, CollectedPointsArePiecesOfAHundredAndCloseDrawsAreMerged) {
    // Two draws 0.0005 apart keep only the first.
    qldpnt(0, 1, 1, 1);
    qldpnt(1, 2, 1, 1);
    qldpnt(1, 2.0005f, 1.0005f, 1);
    EXPECT_EQ(gKrtLineStyles.labelPenCount, 2);
    qldpnt(1, 2.002f, 1, 1);
    EXPECT_EQ(gKrtLineStyles.labelPenCount, 3);
    {
        RecordingDevice device;
        qldpnt(0, 3, 3, 1);  // hands on the piece above
        qliplt(0, 0, 3);
        EXPECT_FALSE(device.ofOps({1}).empty()) << "the move hands the collected piece on";
        device.clear();
        qldpnt(1, 3.0002f, 3, 1);  // merged: a piece of one point
        qldpnt(0, 5, 5, 1);
        qliplt(0, 0, 3);
        EXPECT_TRUE(device.ofOps({1}).empty()) << "a piece of one point draws nothing";
    }
    // 150 points 0.1 apart: pieces 1-100 and 100-150, each labelled 0.4 from its start.
    RecordingDevice device;
    std::vector<float> x, y;
    for (int k = 0; k < 150; ++k) {
        x.push_back(1 + 0.1f * float(k));
        y.push_back(5);
    }
    penLine(x, y);
    std::vector<float> labelStarts;
    for (const DeviceCall& piece : onLine(device, 5)) labelStarts.push_back(piece.x.back());
    auto has = [&](float at) {
        for (float v : labelStarts)
            if (std::fabs(v - at) < 1e-4f) return true;
        return false;
    };
    EXPECT_TRUE(has(1.4f));
    EXPECT_TRUE(has(1 + 0.1f * 99 + 0.4f)) << "the second piece starts again at its own point";
}

TEST_F(LabelledLineTest, TicksMarkEachLabelStart) {
    setLabel("VV", 1);
    RecordingDevice device;
    penLine({1, 11}, {5, 5});
    int ticks = 0;
    const float at = 1 + 3 * 10.0f / 41;
    for (const DeviceCall& call : device.ofOps({1})) {
        if (call.count == 2 && call.x[0] == call.x[1] && std::fabs(call.y[1] - call.y[0] - 0.03f) < 1e-5f) {
            if (ticks == 0) {
                EXPECT_NEAR(call.x[0], at, 1e-4f);
            }
            EXPECT_NEAR(call.y[0], 5 - 0.015f, 1e-5f);
            ++ticks;
        }
    }
    EXPECT_GE(ticks, 2);
}

TEST_F(LabelledLineTest, ALabelThatCannotFitBeforeThePointsEndIsLeftOut) {
    std::vector<float> x = {1, 1.25f, 1.5f}, y = {5, 5, 5};
    std::vector<LabelCharacter> characters;
    float endX = -1, endY = -1;
    int next = -1;
    EXPECT_FALSE(labelPlacement(x.data(), y.data(), 3, 1, 2, "VV", 1, characters, endX, endY, next));
    EXPECT_TRUE(characters.empty());
    // A gap too long for the line: the position is found, but the label is left out and the
    // line is drawn whole.
    gKrtLineStyles.labelledLineLengths[kLabelGap] = 2.5f;
    RecordingDevice device;
    penLine({1, 6}, {5, 5});
    const auto lines = device.ofOps({1});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].x.front(), 1, 1e-5f);
    EXPECT_NEAR(lines[0].x.back(), 6, 1e-4f);
}

TEST_F(LabelledLineTest, CharacterPlacementCentresTheCharacterOnItsSlot) {
    struct Case {
        float x1, y1, x2, y2, angle, x, y;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 0, 0, -0.05f},      // rightwards: half a height below
        {0, 0, 0, 1, 90, 0.05f, 0},      // upwards: half a height to the right
        {0, 0, 0, 0, 0, 0, -0.05f},      // no length: as rightwards
        {1, 1, 0, 0, -135, 1 - 0.05f * std::sqrt(0.5f), 1 + 0.05f * std::sqrt(0.5f)},
    };
    for (const Case& c : cases) {
        float x = 0, y = 0, angle = 0;
        qlangl(c.x1, c.y1, c.x2, c.y2, kHeight, x, y, angle);
        const float turned = std::remainder(angle - c.angle, 360.0f);
        EXPECT_NEAR(turned, 0, 1e-3f);
        EXPECT_NEAR(x, c.x, 1e-5f);
        EXPECT_NEAR(y, c.y, 1e-5f);
    }
}

}  // namespace

// A label past 256 bytes keeps the whole characters that fit, in its own reading: 256
// Windows-1252 degree signs (a byte each, none of them the rest of another), and of letters of
// two UTF-8 bytes the ones that end within 256.
TEST_F(LabelledLineTest, ALongLabelIsCutToWholeCharactersOfItsReading) {
    std::string degrees, letters;
    for (int i = 0; i < 300; ++i) degrees += '\xb0';
    for (int i = 0; i < 150; ++i) letters += "\xc3\xa9";
    struct Case {
        const char* what;
        std::string text;
        std::string kept;
    };
    const Case cases[] = {
        {"Windows-1252", degrees, degrees.substr(0, 256)},
        {"UTF-8", "a" + letters, "a" + letters.substr(0, 254)},
    };
    const float x[2] = {1, 11}, y[2] = {5, 5};
    for (const Case& c : cases) {
        RecordingDevice device;
        qllinw(x, y, 2, 1, static_cast<int>(c.text.size()), c.text.c_str(), 1, 0);
        const KrtLineStyles& s = gKrtLineStyles;
        EXPECT_EQ(std::string(s.labelText, static_cast<size_t>(s.labelCount)), c.kept) << c.what;
    }
}
