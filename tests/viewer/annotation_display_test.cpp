// Annotation over the model without a display: the kernel's set-up for a plot, and screen
// annotation files read, written and saved back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "krtdev/krtdev.h"
#include "support/scratch_dir.h"
#include "viewer/scene/annotation_commands.h"
#include "viewer/scene/screen_annotation.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/view_params.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void setModelBox(double x0, double x1, double y0, double y1) {
    gModelBounds.minimum[0] = x0;
    gModelBounds.maximum[0] = x1;
    gModelBounds.minimum[1] = y0;
    gModelBounds.maximum[1] = y1;
    gModelBounds.minimum[2] = -100;
    gModelBounds.maximum[2] = 0;
    for (int axis = 0; axis < 3; ++axis) {
        gModelBounds.range[axis] = gModelBounds.maximum[axis] - gModelBounds.minimum[axis];
        gModelBounds.center[axis] = (gModelBounds.maximum[axis] + gModelBounds.minimum[axis]) / 2;
    }
}

// ---- the kernel's set-up ---------------------------------------------------------------------

TEST(AnnotationDefaultsTest, PlotScaleAndMeasureFromTheFileOrTheModel) {
    const ModelBounds saved = gModelBounds;
    struct Case {
        int metric;
        double fileScale;
        double width;
        double plotScale;
        float measure;
    } cases[] = {
        {-1, 1e20, 12000, 1000, 1.0f},  // nice interval of 12,000 / 12
        {1, 2540, 5000, 1000, 2.54f},   // centimetres: the scale over 2.54
        {0, 500, 5000, 500, 1.0f},
    };
    for (const Case& c : cases) {
        setModelBox(0, c.width, 0, c.width / 2);
        gPlanarAnnotation.metric = c.metric;
        gPlanarAnnotation.fileScale = c.fileScale;
        ASSERT_TRUE(setAnnotationDefaults());
        EXPECT_DOUBLE_EQ(gPlanarAnnotation.plotScale, c.plotScale) << c.width;
        float measure = 0;
        getmsr(measure);
        EXPECT_FLOAT_EQ(measure, c.measure);
        endplt();
    }
    gPlanarAnnotation = PlanarAnnotationState();
    gModelBounds = saved;
}

TEST(AnnotationDefaultsTest, AModelWithoutExtentGetsNoPlot) {
    const ModelBounds saved = gModelBounds;
    setModelBox(100, 100, 0, 50);
    EXPECT_FALSE(setAnnotationDefaults());
    endplt();
    gModelBounds = saved;
}

// ---- screen annotation files ------------------------------------------------------------------

class ScreenAnnotationFileTest : public ::testing::Test {
protected:
    void TearDown() override { freeScreenAnnotation(); }
    testsupport::ScratchDir dir;
};

TEST_F(ScreenAnnotationFileTest, OneItemOfEachKindIsWrittenExactlyAndReadsBack) {
    const std::string input =
        "# a comment line\n"
        "rgbcolor 10 20 30\n"
        "txtxcenter 0\n"
        "txtpos 100 200\n"
        "txtfont Helvetica\n"
        "txtpntsize 18\n"
        "txtstr \"Hello there\"\n"
        "rgbcolor 255 0 0\n"
        "rectanglefill 1 2 30 40\n"
        "rgbcolor 0 255 0\n"
        "circle 50 60 7\n"
        "rgbcolor 0 0 255\n"
        "linewidth 3\n"
        "line 5 6 70 80\n";
    parseScreenAnnotation(input, "x.sann");
    const std::string expected =
        "rgbcolor\t10 20 30\ntxtxcenter\t0\ntxtpos\t\t100 200\ntxtfont\t\tHelvetica\ntxtpntsize\t18\n"
        "txtstr\t\t\"Hello there\"\n\n"
        "rgbcolor\t255 0 0\nrectanglefill\t1 2 30 40\n\n"
        "rgbcolor\t0 255 0\ncircle\t\t50 60 7\n\n"
        "rgbcolor\t0 0 255\nlinewidth\t3\nline\t\t5 6 70 80\n\n";
    EXPECT_EQ(formatScreenAnnotation(), expected);
    parseScreenAnnotation(expected, "x.sann");
    EXPECT_EQ(formatScreenAnnotation(), expected);
}

TEST_F(ScreenAnnotationFileTest, KeywordsAreToldByTheirHash) {
    parseScreenAnnotation(
        "Line 1 2 3 4\n"
        "rectanglefil 1 2 3 4\n"
        "rectanglefillandmore 5 6 7 8\n"
        "txtstr \"say \"hi\" now\"\n"
        "txtfont ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXY\n"
        "txtstr \"kept\"\n",
        "y.sann");
    const auto& items = gScreenAnnotation.items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].kind, ScreenItemKind::Rectangle);
    EXPECT_EQ(items[0].rectangle.filled, 1);
    EXPECT_EQ(items[1].kind, ScreenItemKind::Rectangle);
    EXPECT_EQ(items[1].rectangle.x1, 7);
    EXPECT_EQ(items[2].text.text, "say \"hi\" now");
    // A 51-character font name leaves the name as it was.
    EXPECT_EQ(items[3].text.fontName, "Times-Roman");
}

// A record's numbers are read as every integer of the program is: letters after the digits
// passed over, a real or a number beyond an integer leaving the record out.
TEST_F(ScreenAnnotationFileTest, RecordNumbersAreReadByTheIntegerRule) {
    parseScreenAnnotation("circle 10 20 5px\ncircle 1 2 3.5\nrectangle 1 2 3 99999999999\ncircle 4 5 6\n", "n.sann");
    const auto& items = gScreenAnnotation.items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].circle.radius, 5);
    EXPECT_EQ(items[1].circle.x, 4);
}

TEST_F(ScreenAnnotationFileTest, AKeywordWithNothingAfterItIsLeftOutAndTheReadGoesOn) {
    parseScreenAnnotation("circle 1 2 3\nrectangle\nline 1 2 3 4\n", "z.sann");
    ASSERT_EQ(gScreenAnnotation.items.size(), 2u);
    EXPECT_EQ(gScreenAnnotation.items[0].kind, ScreenItemKind::Circle);
    EXPECT_EQ(gScreenAnnotation.items[1].kind, ScreenItemKind::Line);
    EXPECT_NE(postedMessageText(1).find("\"z.sann\", line 2"), std::string::npos) << postedMessageText(1);
    clearMessages();
    // A long line is read whole.
    parseScreenAnnotation("txtstr \"" + std::string(5000, 'w') + "\"\n", "z.sann");
    ASSERT_EQ(gScreenAnnotation.items.size(), 1u);
    EXPECT_EQ(gScreenAnnotation.items[0].text.text.size(), 5000u);
}

// One record whose value is refused is left out alone, said with the file and its line: the
// settings it would have changed stay as they were, a text whose place was refused is not
// drawn at the place before, and every record after it is read.
TEST_F(ScreenAnnotationFileTest, ARefusedValueLeavesOutItsRecordAloneAndIsSaidWithItsLine) {
    struct Case {
        const char* record;
        int items;          // of the rectangle, the line and the text after it
        int width;          // of the line after it
        int red;            // of the rectangle after it
        int textX;          // of the text after it (when drawn)
    };
    const Case cases[] = {
        {"linewidth thick", 3, 2, 10, 100},
        {"linewidth 3.5", 3, 2, 10, 100},
        {"linewidth", 3, 2, 10, 100},
        {"txtxcenter middle", 3, 2, 10, 100},
        {"txtpntsize 99999999999", 3, 2, 10, 100},
        {"rgbcolor 300 0 0", 3, 2, 10, 100},
        {"rgbcolor 1 2", 3, 2, 10, 100},
        {"txtpos left top", 2, 2, 10, 0},
        {"line 1 2 x 4", 3, 2, 10, 100},
        {"rectangle 1 2 3", 3, 2, 10, 100},
        {"circle 1 2", 3, 2, 10, 100},
    };
    for (const Case& c : cases) {
        clearMessages();
        const std::string file = std::string("rgbcolor 10 20 30\nlinewidth 2\ntxtpos 100 200\n") + c.record +
                                 "\nrectangle 1 2 30 40\nline 5 6 70 80\ntxtstr \"after\"\n";
        testing::internal::CaptureStderr();
        parseScreenAnnotation(file, "/data/b.sann");
        const std::string errors = testing::internal::GetCapturedStderr();
        const auto& items = gScreenAnnotation.items;
        ASSERT_EQ(static_cast<int>(items.size()), c.items) << c.record << "\n" << formatScreenAnnotation();
        EXPECT_EQ(items[0].kind, ScreenItemKind::Rectangle) << c.record;
        EXPECT_EQ(items[0].rectangle.color[0], c.red) << c.record;
        EXPECT_EQ(items[1].kind, ScreenItemKind::Line) << c.record;
        EXPECT_EQ(items[1].line.width, c.width) << c.record;
        if (c.items == 3) {
            EXPECT_EQ(items[2].text.text, "after") << c.record;
            EXPECT_EQ(items[2].text.x, c.textX) << c.record;
        }
        EXPECT_NE(postedMessageText(1).find("\"b.sann\", line 4"), std::string::npos)
            << c.record << ": " << postedMessageText(1);
        EXPECT_NE(errors.find("quarry: /data/b.sann, line 4:"), std::string::npos) << c.record << ": " << errors;
    }
    clearMessages();
    // A file without a refused record says nothing.
    parseScreenAnnotation("linewidth 2\nline 1 2 3 4\n", "c.sann");
    EXPECT_EQ(postedMessageText(1), "");
    EXPECT_EQ(gScreenAnnotation.items.at(0).line.width, 2);
}

TEST_F(ScreenAnnotationFileTest, SavingReplacesTheFileOnlyWhenTheNewOneIsComplete) {
    const std::string path = dir.file("screen.sann");
    {
        std::ofstream out(path);
        out << "rgbcolor 1 2 3\nline 1 2 3 4\n";
    }
    ASSERT_EQ(readScreenAnnotation(path), 1);
    gScreenAnnotation.items[0].line.x0 = 99;
    ASSERT_EQ(saveScreenAnnotation(), 1);
    EXPECT_EQ(readFile(path), "rgbcolor\t1 2 3\nlinewidth\t1\nline\t\t99 2 3 4\n\n");

    // A target in a directory that does not exist: refused, nothing written.
    gScreenAnnotation.path = dir.file("gone/screen.sann");
    EXPECT_EQ(saveScreenAnnotation(), 0);
    // A target that cannot be replaced (a directory of that name): the old one stays, and no
    // temporary file is left beside it.
    const std::string blocked = dir.file("blocked.sann");
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    gScreenAnnotation.path = blocked;
    EXPECT_EQ(saveScreenAnnotation(), 0);
    struct stat info;
    ASSERT_EQ(stat(blocked.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    int entries = 0;
    for (const char* name : {"screen.sann", "blocked.sann"}) entries += stat(dir.file(name).c_str(), &info) == 0;
    EXPECT_EQ(entries, 2);
}

TEST_F(ScreenAnnotationFileTest, AMissingFileKeepsTheLoadedAnnotation) {
    parseScreenAnnotation("circle 1 2 3\n", "kept.sann");
    EXPECT_EQ(readScreenAnnotation(dir.file("missing.sann")), 0);
    EXPECT_EQ(gScreenAnnotation.path, "kept.sann");
    EXPECT_EQ(gScreenAnnotation.items.size(), 1u);
}

}  // namespace
