// The annotation data object: creation, fields, the lazily read tree and its slots.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "annotation_test_support.h"
#include "data/input_file.h"

using annotation_test::OpenedAnnotation;
using annotation_test::describeTree;
using tools::AnnotationFileBuilder;

namespace {

// googletest builds a fresh fixture for each test, so files written under `dir` by one test are
// not shared with another.
class AnnotationObjectTest : public ::testing::Test {
protected:
    // The kind defaults outlive a single object, so they are reset on both sides: before, against
    // leftovers of an earlier test, and after, so nothing set here reaches the next one.
    void SetUp() override { resetAnnotationKindDefaults(); }
    void TearDown() override { resetAnnotationKindDefaults(); }
    testsupport::ScratchDir dir;
};

// One record of three points, which describeTree gives as "L3". Callers can still change the
// returned builder, for instance its field names, before it is written.
AnnotationFileBuilder oneLine() {
    return AnnotationFileBuilder().line("SRFLNE").point(10, 20).point(30, -5).point(15, 40);
}

TEST_F(AnnotationObjectTest, CoordinateFieldsAreFoundByName) {
    struct Case {
        const char* x;
        const char* y;
    };
    // Three accepted spellings of the coordinate fields: the long label, upper case and lower
    // case. A new OpenedAnnotation is made in each round because the rounds write to the same file
    // name.
    for (Case c : {Case{"Easting (x)", "Northing (y)"}, Case{"X", "Y"}, Case{"x", "y"}}) {
        OpenedAnnotation file;
        ASSERT_TRUE(file.open(dir, "fields.ann", oneLine().fieldNames(c.x, c.y))) << c.x << ": " << getErrorText();
        AnnotationState* state = getAnnotationState(file.object);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->xField->name, c.x);
        EXPECT_EQ(state->yField->name, c.y);
        EXPECT_EQ(file.object->kind, kAnnotationFileType);
        EXPECT_EQ(describeTree(file.tree()), "L3");
    }
}

TEST_F(AnnotationObjectTest, MissingFieldsAndUnreadableFilesAreRefused) {
    OpenedAnnotation noX;
    // Each half leaves one field with an accepted name, so the error text must name the other one.
    // A bare "easting" is not taken for "Easting (x)".
    EXPECT_FALSE(noX.open(dir, "nox.ann", oneLine().fieldNames("easting", "y")));
    EXPECT_EQ(getErrorCode(), -4);
    EXPECT_STREQ(getErrorText(), "Missing field `x'");
    OpenedAnnotation noY;
    EXPECT_FALSE(noY.open(dir, "noy.ann", oneLine().fieldNames("x", "northing")));
    EXPECT_EQ(getErrorCode(), -4);
    EXPECT_STREQ(getErrorText(), "Missing field `y'");

    const std::string missing = dir.file("absent.ann");
    EXPECT_EQ(createAnnotationObject(nullptr, missing.c_str(), nullptr, nullptr), nullptr);
    EXPECT_EQ(std::string(getErrorText()), "File `" + missing + "' does not exist");

    // A file that is gone when the tree is first read gives -12 and no tree.
    OpenedAnnotation gone;
    // Opening succeeds because the tree is not read yet. Removing the file afterwards moves the
    // failure to the first request for the tree.
    ASSERT_TRUE(gone.open(dir, "gone.ann", oneLine()));
    std::filesystem::remove(gone.path);
    EXPECT_EQ(gone.tree(), nullptr);
    EXPECT_EQ(gone.treeResult, -1);
    EXPECT_EQ(getErrorCode(), -12);
    EXPECT_EQ(std::string(getErrorText()), "Cannot open " + gone.path + ": No such file or directory");
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    // The range is worked out from the tree, so it fails too when the tree cannot be read.
    EXPECT_EQ(gone.object->getXYRange(gone.object, &xMin, &xMax, &yMin, &yMax), -1);
}

TEST_F(AnnotationObjectTest, AFileWithoutBodyHasAnEmptyTree) {
    OpenedAnnotation file;
    ASSERT_TRUE(file.open(dir, "empty.ann", AnnotationFileBuilder().attribute("attributes", "a")));
    // A null tree alone does not tell an empty file from a failed read. The result does: 0 here,
    // -1 for the file that was removed.
    EXPECT_EQ(file.tree(), nullptr);
    EXPECT_EQ(file.treeResult, 0);
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    EXPECT_EQ(file.object->getXYRange(file.object, &xMin, &xMax, &yMin, &yMax), -1);
    // Even when it returns -1, getXYRange overwrites the caller's zeros with its inverted start
    // values, minimum above maximum. Callers must check the result before using the numbers.
    EXPECT_EQ(xMin, 1e20);
    EXPECT_EQ(xMax, -1e20);
    EXPECT_EQ(yMin, 1e20);
    EXPECT_EQ(yMax, -1e20);
    // The attribute list holds the block's set and the body's default polygon set.
    AnnotationAttributes* list = file.attributes();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->type, kAttrPolygon);
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(*list->next->name, "a");
}

TEST_F(AnnotationObjectTest, RangesVersionsAndTheTreeReadOnce) {
    OpenedAnnotation file;
    AnnotationFileBuilder builder;
    // The second ring is not inside the first: at x = 10 the triangle's slanted edge is at y = 5,
    // while the ring has a point at (10, 10). The nesting expected below therefore comes from the
    // null point between the rings, not from geometry.
    builder.attribute("version_of_attributes", "2.0")
        .attribute("attributes", "a")
        .line("VERSION 7.5")
        .line("SRFPLY")
        .point(0, 0)
        .point(100, 0)
        .point(100, 50)
        .nullPoint()
        .point(10, 10)
        .point(20, 10)
        .point(20, 20)
        .line("SRFTXT 5 0")
        .point(-30, 70, "far");
    ASSERT_TRUE(file.open(dir, "ranges.ann", builder));
    double low = 0, high = 0;
    // This call has to come before anything that reads the tree. The low value is the attribute
    // version from the header, known at opening, while the high value still shows its default of
    // 8.
    EXPECT_EQ(file.object->getZRange(file.object, &low, &high), 0);
    EXPECT_DOUBLE_EQ(low, 2.0);
    EXPECT_DOUBLE_EQ(high, 8.0) << "the command version is read with the tree";
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    // Asking for the range reads the tree as a side effect. The text's point (-30, 70) sets the
    // minimum x and maximum y, the polygon the other two limits.
    EXPECT_EQ(file.object->getXYRange(file.object, &xMin, &xMax, &yMin, &yMax), 0);
    EXPECT_EQ(xMin, -30);
    EXPECT_EQ(xMax, 100);
    EXPECT_EQ(yMin, 0);
    EXPECT_EQ(yMax, 70);
    // The same call now gives 7.5, because the VERSION command was met when getXYRange read the
    // tree.
    file.object->getZRange(file.object, &low, &high);
    EXPECT_DOUBLE_EQ(high, 7.5);

    AnnotationNode* tree = file.tree();
    EXPECT_EQ(describeTree(tree), "P3[P3[O0] O0] T1/1:far");
    // The file is not read again: a changed file leaves the tree as it was.
    ASSERT_TRUE(AnnotationFileBuilder().line("SRFSYM").point(1, 1).write(file.path));
    // The same pointer shows that no second tree was built, and the description after it shows
    // that the contents of the first were not altered either.
    EXPECT_EQ(file.tree(), tree);
    EXPECT_EQ(describeTree(file.tree()), "P3[P3[O0] O0] T1/1:far");

    // Slots the annotation object does not implement keep the stub.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(file.object->getZUnits(file.object), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Bug: Call to non-existent method getZUnits\n");
    EXPECT_EQ(getErrorCode(), -13);
}

TEST_F(AnnotationObjectTest, SettingsAndColoursComeBackToTheCaller) {
    OpenedAnnotation file;
    AnnotationFileBuilder builder;
    builder.attribute("scale", "2500")
        .attribute("colortable", "earth tones")
        .attribute("reverse_X")
        .attribute("color_def", "9: 0x20/128/0300")
        .attribute("attributes", "a")
        .attribute("size", "0")
        .line("SRFSYM")
        .point(5, 5);
    ASSERT_TRUE(file.open(dir, "settings.ann", builder));
    EXPECT_DOUBLE_EQ(file.settings.scale, 2500);
    ASSERT_TRUE(file.settings.colorTableName.has_value());
    EXPECT_EQ(*file.settings.colorTableName, "earth tones");
    EXPECT_EQ(file.settings.reverseX, 1);
    // The file says nothing about metric units, and -1 keeps that apart from a setting that was
    // given, such as the 1 for reverse_X.
    EXPECT_EQ(file.settings.metric, -1);
    EXPECT_EQ(file.colors.highestIndex, 9);
    // The three parts of the colour are written in different bases: 0x20 is hexadecimal for 32,
    // 128 is decimal, and 0300 is octal, 3 * 64 = 192.
    EXPECT_EQ(file.colors.red[9], 32);
    EXPECT_EQ(file.colors.green[9], 128);
    EXPECT_EQ(file.colors.blue[9], 192);
    // The header takes 9 lines: the block's problem is counted on the file's own lines.
    EXPECT_EQ(file.warningAfterOpen, "Attribute problem(s):\nInvalid `size' value `0', file " + file.path + ", line 15");
    // The bad size is only a warning: the object opens and its symbol is still read.
    EXPECT_EQ(describeTree(file.tree()), "S1");
}

TEST_F(AnnotationObjectTest, AnObjectOnAStreamReadsItsTreeFromThatStream) {
    const std::string path = dir.file("stream.ann");
    AnnotationFileBuilder builder;
    builder.attribute("version_of_attributes", "2.0").attribute("attributes", "s").attribute("type", "symbol")
        .line("SETATR s").line("SRFSYM").point(3, 4).point(5, 6);
    ASSERT_TRUE(builder.write(path));
    FILE* stream = std::fopen(path.c_str(), "r");
    ASSERT_NE(stream, nullptr);
    // The name differs from the file that was written, and this test creates no "named.ann", so
    // the tree can only come from the stream. The name is just kept as the object's path.
    DataObject* object = createAnnotationObject(stream, "named.ann", nullptr, nullptr);
    ASSERT_NE(object, nullptr) << getErrorText();
    EXPECT_EQ(*object->path, "named.ann");
    void* structure = nullptr;
    // The stream must still be open here, since the tree is read on this first request and not at
    // creation.
    EXPECT_EQ(object->structure(object, &structure), 0);
    auto* tree = static_cast<AnnotationNode*>(structure);
    EXPECT_EQ(describeTree(tree), "S2");
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->attributes->name.has_value());
    EXPECT_EQ(*tree->attributes->name, "s");
    double low = 0, high = 0;
    object->getZRange(object, &low, &high);
    EXPECT_DOUBLE_EQ(low, 2.0);
    // The caller keeps ownership of the stream: it is closed here, after the object is destroyed,
    // and not by the object.
    destroyDataObject(object);
    std::fclose(stream);
}

// A line too long to read is said once, by the reader that reads it first: one of the
// attribute block (read again from the start by the command reader) and one of the commands
// make two reports, whether the object was opened by its path or on a stream.
TEST_F(AnnotationObjectTest, ALineTooLongIsSaidOnceByItsOwnReader) {
    const std::string path = dir.file("long.ann");
    AnnotationFileBuilder builder;
    // The 'y' line is too long within the attribute block, the 'x' line further down among the
    // commands, so each reader has one such line of its own.
    builder.attribute("attributes", "s").attribute("remark", std::string(kLongestRecordLine + 5, 'y'));
    builder.attribute("type", "line").line("SETATR s").line("SRFLNE").point(3, 4).point(5, 6);
    builder.line("REMARK " + std::string(kLongestRecordLine + 5, 'x')).line("SRFLNE").point(1, 1).point(2, 2);
    ASSERT_TRUE(builder.write(path));
    for (bool onStream : {false, true}) {
        SCOPED_TRACE(onStream ? "on a stream" : "by its path");
        FILE* stream = onStream ? std::fopen(path.c_str(), "r") : nullptr;
        ::testing::internal::CaptureStderr();
        DataObject* object = createAnnotationObject(stream, path.c_str(), nullptr, nullptr);
        void* structure = nullptr;
        // This stays inside the capture because the commands are read only now, so their report
        // would otherwise be missed.
        if (object != nullptr) object->structure(object, &structure);
        // The capture ends before the first ASSERT, which would leave the test early with standard
        // error still redirected.
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_NE(object, nullptr) << getErrorText();
        // Both lines around the overlong REMARK arrive with their two points, so skipping it does
        // not disturb its neighbours.
        EXPECT_EQ(describeTree(static_cast<AnnotationNode*>(structure)), "L2 L2");
        size_t reports = 0;
        // Counts the occurrences by searching on from one character past the last hit. A count of
        // three would mean that the attribute line was reported again when the command reader
        // passed over it.
        for (size_t at = said.find("longer than"); at != std::string::npos; at = said.find("longer than", at + 1)) ++reports;
        EXPECT_EQ(reports, 2u) << said;
        destroyDataObject(object);
        if (stream != nullptr) std::fclose(stream);
    }
}

TEST(AnnotationScale, DefaultScaleIsANiceStepOfTheLargerExtent) {
    EXPECT_DOUBLE_EQ(defaultAnnotationScale(1.0, 12000, 5000), 1000);
    // Swapping the extents must not change the scale, as only the larger one counts.
    EXPECT_DOUBLE_EQ(defaultAnnotationScale(1.0, 5000, 12000), 1000);
    // 12000 / 2.54 is about 4724, and a scale of 400 divides that into about 11.8 parts, close to
    // the 12 parts of the cases with 1.0.
    EXPECT_DOUBLE_EQ(defaultAnnotationScale(2.54, 12000, 100), 400);
    EXPECT_DOUBLE_EQ(defaultAnnotationScale(1.0, 120, 0), 10);
}

// ---- Broken files ---------------------------------------------------------------------------

TEST_F(AnnotationObjectTest, CorruptedFilesNeverCrash) {
    const std::string sample = tools::sampleAnnotationFile(false, 0, 0, 1000, 1000).build();
    const std::string fixedSample = tools::sampleAnnotationFile(true, 0, 0, 1000, 1000).build();
    // The fixed seed makes a failing round come back when the same build is run again.
    std::mt19937 random(4141);
    // Characters with a meaning in the format, plus digits and keyword letters, so that edits
    // reach deeper than plain noise would. The picks use sizeof minus 1 to leave out the
    // terminating null.
    const char kBytes[] = "#\n\r\t ,\"\\:0123456789-.eGROUPENDGRPSRFPLY";
    const std::string path = dir.file("broken.ann");
    for (int round = 0; round < 300; ++round) {
        std::string text = round % 2 == 0 ? sample : fixedSample;
        const int edits = 1 + static_cast<int>(random() % 12);
        for (int e = 0; e < edits; ++e) {
            // Needs a non-empty text, since a remainder by zero is undefined. The check at the end
            // of the loop ensures it, because an erase or a cut at position 0 can remove
            // everything.
            size_t at = random() % text.size();
            switch (random() % 4) {
            case 0: text[at] = kBytes[random() % (sizeof kBytes - 1)]; break;
            case 1: text.erase(at, 1 + random() % 40); break;
            case 2: text.insert(at, std::string(1 + random() % 4, kBytes[random() % (sizeof kBytes - 1)])); break;
            default: text.resize(at); break;
            }
            if (text.empty()) text = "#";
        }
        // Binary mode keeps inserted carriage returns and line feeds exactly as they were
        // generated.
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        // Unknown block keywords are reported on standard error; keep the test's output clean.
        ::testing::internal::CaptureStderr();
        DataObject* object = createAnnotationObject(nullptr, path.c_str(), nullptr, nullptr);
        // Refusing a broken file is a valid outcome, and the results of the calls below are
        // ignored on purpose: the test only asks that reading, ranging and destroying survive
        // whatever was accepted.
        if (object != nullptr) {
            void* tree = nullptr;
            object->structure(object, &tree);
            double range[4];
            object->getXYRange(object, &range[0], &range[1], &range[2], &range[3]);
            destroyDataObject(object);
        }
        ::testing::internal::GetCapturedStderr();
        // A broken file may have changed the kind defaults, and the fixture resets them only
        // around the whole test. Without this, one round could influence the next.
        resetAnnotationKindDefaults();
    }
}

}  // namespace
