// Polygon and traverse files: the three record layouts, the slots of the polygon object, its
// errors, the in-memory object and the loops over polylines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/polygon_file.h"
#include "data/sv_error.h"
#include "data_test_util.h"
#include "tools/lib/datafile_writer.h"
#include "tools/lib/kernel_file_writer.h"

namespace {

// Writes small polygon, traverse, segment and fault files, opens them and checks what the data
// object hands back. Most tests take the same path: a builder from the tools library or a literal
// makes the text, write() puts it in the fixture's directory, openPolygonObject() turns the path
// into an object, and the slots are then called with the object as first argument. polylines()
// flattens the double-precision slot into point lists that can be compared in one expectation.
// Objects that were opened or made are released with destroyDataObject(), so lists borrowed from
// them must be checked before that call.
class PolygonFileTest : public ::testing::Test {
protected:
    // A failed write is recorded as a test failure but does not stop the test. The path comes back
    // either way, so the open that follows may fail as well.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir.file(name);
        EXPECT_TRUE(tools::writeTextFile(path, text));
        return path;
    }
    // The polylines of a file as (x, y) lists, or the failure result.
    static std::vector<std::vector<std::pair<double, double>>> polylines(DataObject* object, int* result = nullptr) {
        const std::vector<int>* counts = nullptr;
        const std::vector<std::vector<double>>* x = nullptr;
        const std::vector<std::vector<double>>* y = nullptr;
        // The slot hands out pointers to lists held elsewhere. The loop copies them into pairs, so
        // the returned value stays valid after the object is destroyed.
        const int count = object->vectorValuesD(object, &counts, &x, &y);
        if (result) *result = count;
        std::vector<std::vector<std::pair<double, double>>> lines;
        // A failure gives a count of -1, so the body never runs, the three pointers are not
        // touched and the result is an empty list. Callers that must tell failure from no
        // polylines pass result.
        for (int k = 0; k < count; ++k) {
            lines.emplace_back();
            EXPECT_EQ((*counts)[size_t(k)], int((*x)[size_t(k)].size()));
            // y is read with the indices of x, so the two lists of a polyline must have the same
            // length.
            for (size_t p = 0; p < (*x)[size_t(k)].size(); ++p) lines.back().push_back({(*x)[size_t(k)][p], (*y)[size_t(k)][p]});
        }
        return lines;
    }
    TempDir dir;
};

using Points = std::vector<std::pair<double, double>>;

TEST_F(PolygonFileTest, PolygonRecordsKeepNamesValuesAndSkipEmptyPolygons) {
    std::vector<tools::PolygonRecord> records = {
        {"north", "fault 2", "", {{0, 0}, {4, 0}, {4, 3}}},
        {"empty", "", "7", {}},
        {"south", "b", "2.5", {{10, 10}, {12, 11}}},
    };
    // The record keyword is accepted in lower and upper case, and both spellings must give
    // identical results.
    for (const std::string keyword : {"polygon", "POLYGON"}) {
        SCOPED_TRACE(keyword);
        DataObject* object = openPolygonObject(write("a.ply", tools::buildPolygonFile("polygon", records, keyword)).c_str());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->kind, 73);
        const std::vector<std::string>* firsts = nullptr;
        const std::vector<std::string>* seconds = nullptr;
        const std::vector<double>* values = nullptr;
        const std::vector<int>* counts = nullptr;
        const std::vector<std::vector<float>>* x = nullptr;
        // Three records are written but 2 is returned, because the one without points is dropped.
        // The null argument shows that a list the caller does not want can be left out.
        ASSERT_EQ(object->polygonValues(object, &counts, &x, nullptr, &firsts, &seconds, &values), 2);
        EXPECT_EQ(*counts, (std::vector<int>{3, 2}));
        EXPECT_EQ((*x)[0], (std::vector<float>{0, 4, 4}));
        // The names and values are dropped together with the empty polygon, so index 1 means
        // "south" in every list and the same index can be used across them.
        EXPECT_EQ(*firsts, (std::vector<std::string>{"north", "south"}));
        EXPECT_EQ(*seconds, (std::vector<std::string>{"fault 2", "b"}));
        // An empty value field reads as 1.0, while "2.5" is parsed. The 7 of the skipped polygon
        // must not appear.
        EXPECT_EQ(*values, (std::vector<double>{1.0, 2.5}));
        double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
        EXPECT_EQ(object->getXYRange(object, &xmin, &xmax, &ymin, &ymax), 0);
        EXPECT_EQ(xmin, 0);
        // The range spans all polygons: 12 and 11 come from the second one, while the smallest x,
        // 0, comes from the first.
        EXPECT_EQ(xmax, 12);
        EXPECT_EQ(ymax, 11);
        EXPECT_EQ(object->count(object, nullptr), 2);
        destroyDataObject(object);
    }
}

TEST_F(PolygonFileTest, TraverseIdsGroupConsecutivePoints) {
    const std::string path = write("t.trv", tools::buildIdGroupedFile("traverse", "traverse",
                                                                      {{0, 0, "A"}, {1, 0, "A"}, {2, 0, "B"}, {3, 0, "A"}}));
    DataObject* object = openPolygonObject(path.c_str());
    ASSERT_NE(object, nullptr);
    // A polyline ends when the id changes from one row to the next. The ids A, A, B, A therefore
    // give three lines of 2, 1 and 1 points, and the later A is not merged with the first run.
    EXPECT_EQ(polylines(object), (std::vector<Points>{{{0, 0}, {1, 0}}, {{2, 0}}, {{3, 0}}}));
    const std::vector<std::string>* ids = nullptr;
    EXPECT_EQ(object->count(object, &ids), 3);
    ASSERT_NE(ids, nullptr);
    // There is one id per polyline, in file order, so an id that comes back later is listed twice.
    EXPECT_EQ(*ids, (std::vector<std::string>{"A", "B", "A"}));
    destroyDataObject(object);
}

TEST_F(PolygonFileTest, SegmentsJoinWhereTheyMeet) {
    // Each row is a start point and an end point. The second row starts at (1, 0), where the first
    // ends, so they share that point once in a line of three points; (5, 5) meets nothing and
    // begins a new line.
    const std::string path = write("s.trv", tools::buildSegmentFile({{0, 0, 1, 0}, {1, 0, 1, 1}, {5, 5, 6, 6}}));
    DataObject* object = openPolygonObject(path.c_str());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(polylines(object), (std::vector<Points>{{{0, 0}, {1, 0}, {1, 1}}, {{5, 5}, {6, 6}}}));
    destroyDataObject(object);
}

TEST_F(PolygonFileTest, ReportsMissingFieldsUnreadableLinesAndMissingPolygons) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // with %s for the path
        int code;
    };
    const std::string head = "# Type: polygon\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# End:\n";
    const Case cases[] = {
        {"noy.ply", "# Type: polygon\n# Format: free\n# Field: 1 x\n# End:\npolygon a\n1 2\n",
         "Missing required field `y' in %s", -4},
        {"noid.trv", "# Type: traverse\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# End:\n1 2\n",
         "Missing required field `fltnum/traverse/linnum' in %s", -4},
        {"bad.ply", head + "polygon a\n1 2\n1 oops\n", "Error reading polygon coordinates in %s, line: 8", -1},
        {"none.ply", head + "1 2\n3 4\n", "Could not find first polygon record in %s", -6},
        {"bad.trv",
         "# Type: traverse\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# Field: 3 traverse\n# End:\n1 2 A\n\n1 A\n",
         "Error reading X,Y coordinates from file %s, line: 9", -1},
        {"bad.seg", tools::buildSegmentFile({{0, 0, 1, 1}}) + "1 2 3\n", "Error reading file %s, line: 11", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.name, c.text);
        DataObject* object = openPolygonObject(path.c_str());
        // Bad content does not make the open fail; the error shows when values are asked for. Only
        // a file that is not there gives null at open, as the last check of this test shows.
        ASSERT_NE(object, nullptr);
        int result = 0;
        polylines(object, &result);
        // The slot returns -1 whatever went wrong; the cause is told apart by getErrorCode(), such
        // as -4 for a missing field or -6 for no polygon record.
        EXPECT_EQ(result, -1);
        char expected[512];
        // The table text is itself the format string, so each entry must hold exactly one %s and
        // no other conversion.
        std::snprintf(expected, sizeof expected, c.error, path.c_str());
        EXPECT_STREQ(getErrorText(), expected);
        EXPECT_EQ(getErrorCode(), c.code);
        // The object stays usable and fails the same way again.
        EXPECT_EQ(object->getXYRange(object, nullptr, nullptr, nullptr, nullptr), -1);
        destroyDataObject(object);
    }
    EXPECT_EQ(openPolygonObject(dir.file("missing.ply").c_str()), nullptr);
}

TEST_F(PolygonFileTest, InMemoryObjectsAndLoops) {
    DataObject* empty = makePolygonObject({});
    ASSERT_NE(empty, nullptr);
    // An object made from no polylines is still created, but its count is -1 rather than 0.
    EXPECT_EQ(empty->count(empty, nullptr), -1);
    destroyDataObject(empty);

    // Each entry is a list of x values followed by its list of y values, so this makes one
    // polyline of three points, the middle one null, and one of a single point (5, 6).
    DataObject* object = makePolygonObject({{{0, 1e20, 2}, {0, 1e20, 3}}, {{5}, {6}}});
    ASSERT_NE(object, nullptr);
    object->kind = 73;
    struct Seen {
        std::vector<int> codes;
        std::vector<std::vector<float>> x, y;
    } seen;
    // The callback captures nothing and reaches its results through the context pointer. It copies
    // the coordinates, so the checks do not depend on the passed arrays outliving the call.
    const PolygonCallback record = [](int code, const float* x, const float* y, int count, void* context) {
        auto* s = static_cast<Seen*>(context);
        s->codes.push_back(code);
        s->x.emplace_back(x, x + count);
        s->y.emplace_back(y, y + count);
    };
    // The two numbers are an origin subtracted from x and y: x values 0 and 2 become -1 and 1, and
    // the y of the second polyline goes from 6 to 5.
    EXPECT_EQ(forEachPolygon(object, 1, 1, record, &seen), 0);
    EXPECT_EQ(seen.codes, (std::vector<int>{-4, -4}));
    EXPECT_EQ(seen.x[0], (std::vector<float>{-1, 1e20f, 1}));  // the null point stays null
    EXPECT_EQ(seen.y[1], (std::vector<float>{5}));
    double xmin = 0, xmax = 0;
    EXPECT_EQ(object->getXYRange(object, &xmin, &xmax, nullptr, nullptr), 0);
    EXPECT_EQ(xmin, 0);
    EXPECT_EQ(xmax, 5);  // null x is left out

    // The callback appends, so the record is cleared before each new run. The kind alone then
    // changes the code passed for the same polylines: -4 for 73, -2 for 101.
    seen = Seen{};
    object->kind = 101;
    EXPECT_EQ(forEachPolygon(object, 1, 1, record, &seen), 0);
    EXPECT_EQ(seen.codes, (std::vector<int>{-2, -2}));
    seen = Seen{};
    object->kind = 25;
    // A kind the loop does not handle counts as success with no calls, not as an error.
    EXPECT_EQ(forEachPolygon(object, 0, 0, record, &seen), 0);
    EXPECT_TRUE(seen.codes.empty());
    destroyDataObject(object);

    // A null path is also success without calls, unlike a named file that is missing, which gives
    // -1 below.
    EXPECT_EQ(forEachPolygonInFile(nullptr, 0, 0, record, &seen), 0);
    EXPECT_TRUE(seen.codes.empty());
    const std::string path = write("f.vflt", tools::buildIdGroupedFile("vertical fault", "fltnum", {{1, 2, "7"}, {3, 4, "7"}}));
    // Both rows carry id 7, so there is one call. Subtracting the x origin 1 turns 1 and 3 into 0
    // and 2.
    EXPECT_EQ(forEachPolygonInFile(path.c_str(), 1, 2, record, &seen), 0);
    EXPECT_EQ(seen.codes, (std::vector<int>{-2}));
    EXPECT_EQ(seen.x[0], (std::vector<float>{0, 2}));
    EXPECT_EQ(forEachPolygonInFile(dir.file("none.vflt").c_str(), 0, 0, record, &seen), -1);
}

}  // namespace
