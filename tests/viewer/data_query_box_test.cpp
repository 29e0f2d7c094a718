// The data query box and the time animation box laid out without a display: which lines a
// picked point shows and in what order, where the values stand, and the time scale's bar.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "scatter/model_data.h"
#include "support/scratch_dir.h"
#include "viewer/commands/pick_boxes.h"

namespace {

// Seven pixels a character, in every font.
int measure(int, const std::string& text) { return static_cast<int>(text.size()) * 7; }

class DataQueryRowsTest : public ::testing::Test {
protected:
    // A model read from a file of the given columns and records.
    std::unique_ptr<ModelData> load(const char* name, const std::string& type, const std::string& columns,
                                    const std::string& records, const char* zNames = "\"z\"") {
        const std::string path = scratch_.path() + "/" + name;
        std::ofstream(path) << "# Type: " << type << "\n# Version: 8\n# Format: free\n"
                            << columns << "# End:\n"
                            << records;
        std::string message;
        int status = 0;
        auto model = std::make_unique<ModelData>(nullptr, path.c_str(), zNames, 1, nullptr, &message, &status);
        EXPECT_EQ(7, status) << message;
        return model;
    }
    static DataPoint& firstPoint(ModelData& model) { return *model.lines->next->firstPoint(); }

    testsupport::ScratchDir scratch_;
};

}  // namespace

TEST_F(DataQueryRowsTest, ColumnsInTheBoxOrderInWorldCoordinatesAndOnlyTheChosenOnes) {
    auto model = load("wells.pdat", "property scattered data",
                      "# Field: 1 remark non-numeric\n# Field: 2 symsize\n# Field: 3 lineid non-numeric\n"
                      "# Field: 4 p\n# Field: 5 z meters\n# Field: 6 y\n# Field: 7 x\n# Field: 8 time\n",
                      "deep 2.5 W1 -3.25 -1500 4100123.5 500001 7\n", "p");
    DataPoint& point = firstPoint(*model);
    const std::vector<DataQueryRow> all = {{"x:", "500001.0"},   {"y:", "4100123.5"}, {"z:", "-1500.0"},
                                           {"p:", "-3.25"},      {"lineid:", "W1"},   {"symsize:", "2.5"},
                                           {"time:", "7.0"},     {"remark:", "deep"}};
    model->unclaimed->flags[0] = 1;
    EXPECT_EQ(all, dataQueryRows(*model, point, 0, false));

    // Columns left out of the pick information leave the box, all but the Z value of a
    // file without vectors or cells.
    model->coordinates->pickX = 0;
    model->coordinates->zPicks[0] = 0;
    model->property->pickShown = 0;
    model->time->pick = 0;
    const std::vector<DataQueryRow> fewer = {
        {"y:", "4100123.5"}, {"z:", "-1500.0"}, {"lineid:", "W1"}, {"symsize:", "2.5"}, {"remark:", "deep"}};
    EXPECT_EQ(fewer, dataQueryRows(*model, point, 0, false));
}

TEST_F(DataQueryRowsTest, VectorsComeFirstWithMagnitudeAndDirection) {
    auto model = load("arrows.dat", "scattered data",
                      "# Field: 1 vec_x1\n# Field: 2 vec_y1\n# Field: 3 vec_z1\n# Field: 4 vec_x2\n"
                      "# Field: 5 vec_y2\n# Field: 6 vec_z2\n# Field: 7 lineid non-numeric\n",
                      "10 20 30 13 24 30 V\n");
    const std::vector<DataQueryRow> rows = dataQueryRows(*model, firstPoint(*model), 0, false);
    ASSERT_GE(rows.size(), 8u);
    EXPECT_EQ((DataQueryRow{"vec_x1:", "10.0"}), rows[0]);
    EXPECT_EQ((DataQueryRow{"vec_z2:", "30.0"}), rows[5]);
    EXPECT_EQ((DataQueryRow{"magnitude:", "5.0"}), rows[6]);
    EXPECT_EQ((DataQueryRow{"direction:", "0.600, 0.800, 0.000"}), rows[7]);
    // The coordinates the program supplies for a vector file are not shown again.
    for (const DataQueryRow& row : rows) {
        EXPECT_NE("x:", row.first);
        EXPECT_NE("z:", row.first);
    }
    EXPECT_EQ((DataQueryRow{"lineid:", "V"}), rows.back());
}

TEST(DataQueryBoxLayout, SizesFromTheRowsAndValuesAlignedOnTheRight) {
    const std::vector<DataQueryRow> rows = {{"x:", "1000.0"}, {"depth:", "-12.5"}, {"lineid:", " "}};
    const BoxPicture box = layoutDataQueryBox(measure, "wells.pdat", rows);
    const int header = 7 * static_cast<int>(std::string("File:   wells.pdat").size());
    EXPECT_EQ(std::max(header + 30, 7 * 7 + 7 * 6 + 50), box.width);
    EXPECT_EQ(3 * 17 + 51, box.height);
    ASSERT_TRUE(box.hasText("File:   wells.pdat"));
    EXPECT_EQ(15, box.texts[0].x);
    EXPECT_EQ(box.height - 24, box.texts[0].y);
    ASSERT_EQ(1u, box.rules.size());
    EXPECT_EQ(3, box.rules[0].x0) << "12 pixels left of the header";
    EXPECT_EQ(15 + header + 18, box.rules[0].x1);
    EXPECT_EQ(box.height - 29, box.rules[0].y0);
    // Rows 17 pixels apart from 30 below the header; values in the right-hand column, a
    // leading "-" one "-" further left.
    const int valueX = box.width - 7 * 6 - 15;
    auto find = [&](const std::string& text) {
        for (const BoxText& item : box.texts) {
            if (item.text == text) return item;
        }
        ADD_FAILURE() << text;
        return BoxText{};
    };
    EXPECT_EQ(box.height - 54, find("x:").y);
    EXPECT_EQ(box.height - 71, find("depth:").y);
    EXPECT_EQ(valueX, find("1000.0").x);
    EXPECT_EQ(valueX - 7, find("-12.5").x);
}

TEST(AnimationBoxLayout, TheCurrentTimeAndItsBarOnlyWhileRunning) {
    const BoxPicture idle = layoutAnimationInfoBox(measure, 280, 115, 0.0f, 10.0f, false, 5.0f);
    for (const char* text : {"Time Data Values", "Time Min", "Current", "Time Max", "0.0", "10.0"}) {
        EXPECT_TRUE(idle.hasText(text)) << text;
    }
    EXPECT_FALSE(idle.hasText("5.0"));
    EXPECT_TRUE(idle.fills.empty());
    // Labels centred on columns 55, 140 and 225; their values in font 4 at 31.
    for (const BoxText& item : idle.texts) {
        if (item.text == "Current") {
            EXPECT_EQ(140 - 7 * 7 / 2, item.x);
        }
        if (item.text == "10.0") {
            EXPECT_EQ(4, item.font);
            EXPECT_EQ(31, item.y);
        }
    }

    const BoxPicture running = layoutAnimationInfoBox(measure, 280, 115, 0.0f, 10.0f, true, 2.5f);
    EXPECT_TRUE(running.hasText("2.5"));
    ASSERT_EQ(1u, running.fills.size());
    const BoxFill& bar = running.fills[0];
    // The scale runs from 3 before "Time Min" to 3 after "Time Max".
    const int x0 = 55 - 28 - 3, x1 = 225 - 28 + 56 + 3;
    EXPECT_EQ(x0 + 1, bar.x0);
    EXPECT_EQ(x0 + 1 + std::lround((x1 - x0 - 2) / 4.0), bar.x1) << "a quarter of the way";
    EXPECT_EQ(13, bar.y0);
    EXPECT_EQ(19, bar.y1);
    EXPECT_EQ(190, bar.rgb[0]);
    // Past the end the bar stops at the scale's end; an empty range fills it.
    EXPECT_EQ(x1 - 1, layoutAnimationInfoBox(measure, 280, 115, 0.0f, 10.0f, true, 12.0f).fills[0].x1);
    EXPECT_EQ(x1 - 1, layoutAnimationInfoBox(measure, 280, 115, 3.0f, 3.0f, true, 3.0f).fills[0].x1);
}

// In fonts twice as wide (a picture in fonts twice the window's) the box laid out with a
// magnification of 2 is the window's box twice as large: every text twice as far from the
// corner (within a pixel), so the headings stay apart as they are in the window; laid out as the window's
// they run into each other.
TEST(AnimationBoxLayout, InFontsTwiceAsWideEveryPlaceIsTwiceAsFar) {
    const auto wide = [](int font, const std::string& text) { return 2 * measure(font, text); };
    const BoxPicture window = layoutAnimationInfoBox(measure, 280, 115, 0.0f, 10.0f, true, 2.5f);
    const BoxPicture picture = layoutAnimationInfoBox(wide, 560, 230, 0.0f, 10.0f, true, 2.5f, 2);
    ASSERT_EQ(window.texts.size(), picture.texts.size());
    for (size_t i = 0; i < window.texts.size(); ++i) {
        EXPECT_EQ(picture.texts[i].text, window.texts[i].text);
        // Within the pixel an odd width's halving loses.
        EXPECT_NEAR(picture.texts[i].x, 2 * window.texts[i].x, 1) << window.texts[i].text;
        EXPECT_EQ(picture.texts[i].y, 2 * window.texts[i].y) << window.texts[i].text;
    }
    // The headings' extents, in order, from the laid-out texts.
    auto headingsApart = [](const BoxPicture& box, const BoxTextMeasure& width) {
        int lastEnd = -1000;
        for (const BoxText& item : box.texts) {
            if (item.text != "Time Min" && item.text != "Current" && item.text != "Time Max") continue;
            if (item.x <= lastEnd) return false;
            lastEnd = item.x + width(item.font, item.text);
        }
        return true;
    };
    EXPECT_TRUE(headingsApart(window, measure));
    EXPECT_TRUE(headingsApart(picture, wide));
    EXPECT_FALSE(headingsApart(layoutAnimationInfoBox(wide, 560, 230, 0.0f, 10.0f, true, 2.5f), wide))
        << "the window's layout in the wider fonts";
    ASSERT_EQ(1u, picture.fills.size());
    EXPECT_EQ(26, picture.fills[0].y0);
    EXPECT_EQ(38, picture.fills[0].y1);
}
