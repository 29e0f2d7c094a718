// The data object: construction, the default slots and the missing-method stubs.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "data/data_object.h"
#include "data/sv_error.h"
#include "data_test_util.h"
#include "tools/lib/datafile_writer.h"

namespace {

// Gives each test its own scratch directory and a way to put a small text file into it, so objects
// are opened from real files. GoogleTest builds a new fixture object for every test, so one test
// does not see the files of another.
class DataObjectTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::vector<std::string>& lines) {
        std::string path = dir.file(name);
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        // An ASSERT macro would not compile here, because it returns void from a function that
        // returns a string; a failed write is recorded and the test goes on.
        EXPECT_TRUE(tools::writeTextFile(path, text));
        return path;
    }
    TempDir dir;
};

TEST_F(DataObjectTest, ConstructionNeedsAPathOrAStream) {
    // With neither stream nor path there is nothing to read: the result is null and the reason
    // stays in the error state, which is checked before another call can replace it.
    EXPECT_EQ(_svObjInit(nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(getErrorCode(), -13);
    EXPECT_STREQ(getErrorText(), "_svObjInit: File name required");

    // An empty path makes an object without header.
    DataObject* bare = _svObjInit(nullptr, "", 0, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->header, nullptr);
    EXPECT_EQ(bare->kind, 0);
    // Without a header there are no units to take, so this slot answers -1 although the object
    // itself is valid.
    EXPECT_EQ(bare->getXYUnits(bare), -1);
    EXPECT_EQ(bare->count, nullptr);
    destroyDataObject(bare);

    const std::string missing = dir.file("missing.dat");
    EXPECT_EQ(openDataObject(missing.c_str()), nullptr);
    EXPECT_EQ(std::string(getErrorText()), "File `" + missing + "' does not exist");
}

TEST_F(DataObjectTest, HeaderProblemsAreKeptAsTheObjectsMessages) {
    // The clean file further down has neither the Format nor the Units line, and there messages
    // stays without a value. Here the object still opens and carries the complaint with it.
    const std::string path = write("problems.dat", {"# Type: scattered data", "# Format: binary", "# Field: 1 x",
                                                     "# Field: 2 y", "# Units: feet", "# End:", "1 2"});
    DataObject* object = openDataObject(path.c_str());
    ASSERT_NE(object, nullptr) << getErrorText();
    EXPECT_EQ(*object->path, path);
    EXPECT_EQ(object->kind, 25);
    ASSERT_TRUE(object->messages.has_value());
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this prefix.
    EXPECT_EQ(object->messages->rfind("Header problem(s):", 0), 0u) << *object->messages;
    EXPECT_EQ(object->getXYUnits(object), 2) << "feet";
    destroyDataObject(object);

    const std::string clean = write("clean.dat", {"# Type: scattered data", "# Field: 1 x", "# Field: 2 y", "# End:"});
    object = openDataObject(clean.c_str());
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->messages.has_value());
    destroyDataObject(object);
}

TEST_F(DataObjectTest, AStreamHandsBackTheFirstDataCharacter) {
    // There is no End line, so the header stops at the first data line. The reader has to take the
    // 7 off the stream to see that, which is why it hands the character back through the last
    // argument.
    const std::string path = write("stream.dat", {"# Field: 1 x", "# Field: 2 y", "# Field: 3 z", "7 8 9"});
    FILE* stream = std::fopen(path.c_str(), "r");
    ASSERT_NE(stream, nullptr);
    int first = 0;
    DataObject* object = _svObjInit(stream, "given.dat", 25, &first);
    ASSERT_NE(object, nullptr) << getErrorText();
    EXPECT_EQ(first, '7');
    EXPECT_EQ(object->kind, 25);
    EXPECT_EQ(object->header->fields.size(), 3u);
    char rest[16] = {};
    ASSERT_NE(std::fgets(rest, sizeof rest, stream), nullptr);
    EXPECT_STREQ(rest, " 8 9\n");
    // The object goes first and the test closes the stream afterwards, so destroying the object
    // must leave the stream open.
    destroyDataObject(object);
    std::fclose(stream);
}

TEST_F(DataObjectTest, EverySlotWithoutAMethodReportsTheCall) {
    const std::string path = write("slots.dat", {"# Field: 1 x", "# Field: 2 y", "# End:"});
    DataObject* object = openDataObject(path.c_str());
    ASSERT_NE(object, nullptr);
    double a = 0, b = 0, c = 0, d = 0;
    void* structure = nullptr;
    const std::vector<int>* counts = nullptr;
    const std::vector<std::vector<float>>* xf = nullptr;
    const std::vector<std::vector<float>>* yf = nullptr;
    const std::vector<std::vector<double>>* xd = nullptr;
    const std::vector<std::vector<double>>* yd = nullptr;
    const std::vector<std::string>* names = nullptr;
    const std::vector<double>* values = nullptr;
    // The slots differ in their parameters; wrapping each call in a function without arguments
    // lets one loop test them all.
    struct Call {
        const char* slot;
        std::function<int()> call;
    };
    const Call calls[] = {
        {"getXYRange", [&] { return object->getXYRange(object, &a, &b, &c, &d); }},
        {"getZRange", [&] { return object->getZRange(object, &a, &b); }},
        {"getPRange", [&] { return object->getPRange(object, 0, &a, &b); }},
        {"getZUnits", [&] { return object->getZUnits(object); }},
        {"getPUnits", [&] { return object->getPUnits(object, 0); }},
        {"gridValues", [&] { return object->gridValues(object, &structure); }},
        {"pointValues", [&] { return object->pointValues(object); }},
        {"pointValuesDF", [&] { return object->pointValuesDF(object); }},
        {"pointValuesD", [&] { return object->pointValuesD(object); }},
        {"vectorValues", [&] { return object->vectorValues(object, &counts, &xf, &yf); }},
        {"vectorValuesD", [&] { return object->vectorValuesD(object, &counts, &xd, &yd); }},
        {"polygonValues", [&] { return object->polygonValues(object, &counts, &xf, &yf, &names, &names, &values); }},
        {"polygonValuesD", [&] { return object->polygonValuesD(object, &counts, &xd, &yd, &names, &names, &values); }},
        {"structure", [&] { return object->structure(object, &structure); }},
        {"setField", [&] { return object->setField(object); }},
        {"getField", [&] { return object->getField(object); }},
        {"jointPointValuesD", [&] { return object->jointPointValuesD(object); }},
        {"setJointField", [&] { return object->setJointField(object); }},
    };
    for (const Call& call : calls) {
        // Cleared for each slot, so a stub that set no error could not pass on the error of the
        // slot before.
        clearErrors();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(call.call(), -1) << call.slot;
        const std::string expected = std::string("Bug: Call to non-existent method ") + call.slot;
        // The whole output is compared: the printed line ends in a newline, the stored error text
        // does not.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), expected + "\n");
        EXPECT_EQ(getErrorCode(), -13) << call.slot;
        EXPECT_EQ(std::string(getErrorText()), expected);
    }
    // The object stays usable.
    EXPECT_EQ(object->getXYUnits(object), object->header->space.xyUnits);
    destroyDataObject(object);
}

}  // namespace
