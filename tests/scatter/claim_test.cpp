// Column claims: which group and slot a column name goes to in which file type, with the
// units code the claim leaves; claiming a whole header; columns added by the program.
#include <gtest/gtest.h>

#include <string>

#include "scatter/model_data.h"
#include "scatter_test_support.h"

namespace {

using scattertest::Column;
using scattertest::columnIndex;
using scattertest::columnNamed;
using scattertest::makeModel;

// The group and slot holding column index of the model ("unclaimed" when none).
std::string placeOf(const ModelData& model, int index) {
    // Gives the group name with the first slot that holds the column, or an empty string, which
    // lets the search go on to the next group. The count n must match the array passed.
    auto slotIn = [&](const int* columns, int n, const char* group) -> std::string {
        for (int slot = 0; slot < n; ++slot) {
            if (columns[slot] == index) return std::string(group) + " " + std::to_string(slot);
        }
        return "";
    };
    std::string place;
    // Any group can be missing, since claimColumns removes those without a claim, so each is
    // tested before it is read. The first group that holds the column ends the search.
    if (model.coordinates) {
        // The array order sets the numbers used in the expected places: x is 0, y is 1, z is 2 and
        // lineid is 3.
        int slots[4] = {model.coordinates->x, model.coordinates->y, model.coordinates->z, model.coordinates->lineid};
        place = slotIn(slots, 4, "coordinate");
    }
    if (place.empty() && model.property && model.property->column == index) place = "property 0";
    if (place.empty() && model.symbol) place = slotIn(model.symbol->columns, kSymbolSlotCount, "symbol");
    if (place.empty() && model.time && model.time->column == index) place = "time 0";
    if (place.empty() && model.feature) {
        // The color column comes first, so featurecol is expected at "feature 0" and featureid at
        // "feature 1".
        int slots[2] = {model.feature->colorColumn, model.feature->nameColumn};
        place = slotIn(slots, 2, "feature");
    }
    if (place.empty() && model.disk) place = slotIn(model.disk->columns, 8, "disk");
    if (place.empty() && model.focalMechanism) place = slotIn(model.focalMechanism->columns, 10, "focal");
    if (place.empty() && model.wellDeviation) place = slotIn(model.wellDeviation->columns, 12, "well");
    if (place.empty() && model.fourCorner) place = slotIn(model.fourCorner->columns, 12, "fourcorner");
    if (place.empty() && model.vector) place = slotIn(model.vector->columns, 7, "vector");
    // Looked at last, so a column is called unclaimed only if no other group holds it. A column
    // missing from this list as well gives an empty string, which matches no expected place.
    if (place.empty() && model.unclaimed && model.unclaimed->indexOf(index) >= 0) place = "unclaimed";
    return place;
}

// One header column, the file it appears in, and where the claim must put it.
struct ClaimCase {
    const char* name;
    // In these rows -1 is a plain number, -2 text and -3 an integer; positive values are unit
    // codes.
    int declaredUnits;
    const char* path;  // its extension gives the file type
    const char* place;
    // The code in the header after the claim, which can differ from the declared one.
    int units;
};

TEST(ColumnClaims, NameAndFileTypeGiveGroupSlotAndUnits) {
    // Names match in any case, and a name in parentheses counts, as in "Easting (x)". Text slots
    // turn the code into -2 and symbol or color slots into -3. Slots for measured numbers turn a
    // wrong -2 or -3 into -1 but keep a real unit, such as the 16 of dipazm. The same name can
    // depend on the file type: tvdss is Z only in a .path file, and p is the property only in a
    // .pdat file.
    const ClaimCase cases[] = {
        {"x", -2, "a.dat", "coordinate 0", -1},    // a coordinate declared as text has no units
        {"x", -3, "a.dat", "coordinate 0", -3},    // declared integer it stays integer
        {"Y", 2, "a.dat", "coordinate 1", 2},
        {"Easting (x)", -1, "a.dat", "coordinate 0", -1},
        {"depth ( z )", 8 | 0x1000, "a.dat", "coordinate 2", 8 | 0x1000},
        {"tvdss", 2, "w.path", "coordinate 2", 2},
        {"TVDSS", 2, "w.path", "coordinate 2", 2},
        {"tvdss", 2, "a.dat", "unclaimed", 2},
        {"tvdss", 2, "p.pdat", "unclaimed", 2},
        {"lineid", -1, "a.dat", "coordinate 3", -2},
        {"uniqueid", -1, "a.dat", "symbol 24", -2},
        {"WellID", -1, "a.dat", "symbol 24", -2},
        {"commonid", -1, "a.dat", "symbol 2", -2},
        {"comment", -1, "a.dat", "symbol 1", -2},
        {"measured depth (md)", -2, "a.dat", "symbol 12", -1},
        {"dip", -2, "a.dat", "symbol 5", -1},
        {"dipazm", 16, "a.dat", "symbol 6", 16},
        {"symbol", -1, "a.dat", "symbol 17", -3},
        {"SymColor", -2, "a.dat", "symbol 18", -3},
        {"symdatasize", -3, "a.dat", "symbol 19", -1},
        {"zonecol", -1, "a.dat", "symbol 25", -3},
        {"faultblock", -1, "a.dat", "symbol 8", -2},
        {"time", -3, "a.dat", "time 0", -1},
        {"time", -2, "a.dat", "time 0", -1},
        {"Feature", -1, "a.dat", "feature 1", -2},
        {"FEATURE", -1, "a.dat", "feature 1", -2},
        {"featureid", -3, "a.dat", "feature 1", -2},
        {"featurecol", -1, "a.dat", "feature 0", -3},
        {"p", -2, "p.pdat", "property 0", -1},
        {"P", -3, "p.pdat", "property 0", -1},
        {"p", -1, "a.dat", "unclaimed", -1},
        {"axislenmid", -2, "a.dat", "disk 1", -2},   // glyph claims keep the declared units
        {"diskthickness", 8, "a.dat", "disk 7", 8},
        {"eqpsymcolor", -1, "a.dat", "focal 9", -1},
        {"orig_pt", -1, "a.dat", "well 10", -3},
        {"radius_of_curv", 2, "a.dat", "well 11", 2},
        {"fourc_z4", -1, "a.dat", "fourcorner 11", -1},
        {"vec_lenpct", -1, "a.dat", "vector 6", -1},
        {"row", -1, "a.dat", "unclaimed", -1},
        {"lineidx", -2, "a.dat", "unclaimed", -2},  // whole names only
        {"x2", -1, "a.dat", "unclaimed", -1},
    };
    for (const ClaimCase& c : cases) {
        // A new model for each row, so that no earlier claim can already hold the slot, and the
        // column is always index 0.
        auto model = makeModel(c.path, {{c.name, c.declaredUnits}});
        // The groups must exist before a column is offered, since the claim stores the column's
        // index in one of them.
        model->createRoleGroups();
        model->offerColumn(0);
        EXPECT_EQ(placeOf(*model, 0), c.place) << c.name << " in " << c.path;
        // The claim changes the units in the header itself, so they are read back from there.
        EXPECT_EQ(model->header->fields[0].units, c.units) << c.name << " in " << c.path;
    }
}

TEST(ColumnClaims, ClaimColumnsKeepsOnlyGroupsThatClaimedAndMakesTheirLists) {
    auto model = makeModel("wells.dat", {{"x"}, {"y"}, {"z"}, {"wellid", -2}, {"faultblock", -2}, {"featureid", -2},
                                         {"featurecol", -3}, {"label", -2}});
    // 7 is the result for a header with x, y and z; the tests below show other numbers for headers
    // that lack one of them.
    ASSERT_EQ(model->claimColumns(nullptr, nullptr, nullptr), 7);
    EXPECT_TRUE(model->symbol);
    EXPECT_TRUE(model->feature);
    EXPECT_TRUE(model->unclaimed) << "the text column label";
    // No column was claimed for these four groups, so they must be gone, not merely empty.
    EXPECT_FALSE(model->time);
    EXPECT_FALSE(model->property);
    EXPECT_FALSE(model->disk);
    EXPECT_FALSE(model->vector);
    EXPECT_TRUE(model->lineIds) << "wellid names the lines";
    EXPECT_TRUE(model->featureIds);
    EXPECT_TRUE(model->faultBlocks);
    // With the whole header claimed, z moves from the single coordinate slot to the list of Z
    // columns, so code that looks for Z must not rely on the slot alone.
    EXPECT_EQ(model->coordinates->zCount, 1);
    EXPECT_EQ(model->coordinates->z, kNoColumn) << "z is only a Z column now";
    EXPECT_EQ(model->coordinateColumn(kCoordinateX)->name, "x");
    EXPECT_EQ(model->attributeColumn(kSlotWellid)->name, "wellid");
    EXPECT_EQ(model->featureColumn(0)->name, "featurecol");
    // The index counts within the unclaimed columns: label is number 0 here, though it is column 7
    // of the header.
    EXPECT_EQ(model->extraFieldName(0)->name, "label");
    EXPECT_EQ(model->extraFieldFlag(0), 0);
    // Asking for a column of a group that was removed gives null.
    EXPECT_EQ(model->timeColumn(0), nullptr);
    EXPECT_EQ(model->unclaimedCount(), 1);
}

TEST(ColumnClaims, RefusesFilesWithoutXOrY) {
    // Each missing column has its own result: 4 without x, 5 without y and 0 without anything
    // usable as Z.
    EXPECT_EQ(makeModel("a.dat", {{"y"}, {"z"}})->claimColumns(nullptr, nullptr, nullptr), 4);
    EXPECT_EQ(makeModel("a.dat", {{"x"}, {"z"}})->claimColumns(nullptr, nullptr, nullptr), 5);
    EXPECT_EQ(makeModel("a.dat", {{"x"}, {"y"}, {"lineid", -2}})->claimColumns(nullptr, nullptr, nullptr), 0)
        << "nothing can serve as Z";
    // In a .pdat file p becomes the property. There is no Z here either, yet the result is 8 and
    // not 0.
    EXPECT_EQ(makeModel("a.pdat", {{"x"}, {"y"}, {"p"}})->claimColumns(nullptr, nullptr, nullptr), 8);
}

TEST(ColumnClaims, GlyphFilesGetTheCoordinatesTheyLack) {
    // The corners alone, with no x, y or z, so the claim has to append these three to the header
    // itself.
    auto model = makeModel("cells.dat", {{"fourc_x1"}, {"fourc_y1"}, {"fourc_z1"}, {"fourc_x2"}, {"fourc_y2"},
                                         {"fourc_z2"}, {"fourc_x3"}, {"fourc_y3"}, {"fourc_z3"}, {"fourc_x4"},
                                         {"fourc_y4"}, {"fourc_z4"}},
                           true);
    // Gives each field a range of ten characters: 1 to 10 for the first and 111 to 120 for the
    // twelfth, so the next free position is 121.
    for (size_t i = 0; i < model->header->fields.size(); ++i) {
        model->header->fields[i].first = static_cast<int>(i) * 10 + 1;
        model->header->fields[i].last = static_cast<int>(i) * 10 + 10;
    }
    ASSERT_EQ(model->claimColumns(nullptr, nullptr, nullptr), 7);
    ASSERT_EQ(model->header->fields.size(), 15u);
    const FieldDef* x = model->coordinateColumn(kCoordinateX);
    const FieldDef* z = model->coordinateColumn(kCoordinateZ);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(z, nullptr) << "a cell file keeps its z slot";
    EXPECT_EQ(x->name, "x");
    EXPECT_EQ(x->first, 121) << "after the last used column";
    EXPECT_EQ(x->last, 132) << "12 wide";
    // The added columns follow each other without gaps: x takes 121 to 132, y 133 to 144 and z 145
    // to 156.
    EXPECT_EQ(z->first, 145);
    EXPECT_EQ(model->maxEndColumn, 156);
    // Records that x was added by the program and not read from the file.
    EXPECT_EQ(model->coordinates->xFromFile, 0);
    EXPECT_EQ(model->coordinates->zCount, 1);
    // All twelve corner columns must still be in place after the header has grown.
    EXPECT_TRUE(model->fourCorner->isComplete());
}

TEST(ColumnClaims, AddedColumnsTakeTheirWidthsAndLists) {
    auto model = makeModel("fixed.dat", {{"x", -1, 1, 10}, {"y", -1, 11, 20}, {"z", -1, 21, 32}}, true);
    ASSERT_EQ(model->claimColumns(nullptr, nullptr, nullptr), 7);
    // The header ends at position 32, so this column starts at 33.
    model->coordinates->setField(kCoordinateLineid, "lineid", 1);
    // claimColumns removed these groups because nothing was claimed for them, so they are made
    // again before columns are added.
    model->symbol = std::make_unique<SymbolRole>(model.get());
    model->feature = std::make_unique<FeatureRole>(model.get());
    model->symbol->addColumn(kSlotFaultblock, "faultblock");
    model->symbol->addColumn(kSlotDip, "dip");
    model->symbol->addColumn(kSlotSymbol, "symbol");
    model->feature->addColumn(1, "featureid");
    model->feature->addColumn(0, "featurecol");
    // The feature group has only slots 0 and 1. A slot number outside the group, here and in the
    // next call, must add nothing to the header.
    model->feature->addColumn(2, "ignored");
    model->symbol->addColumn(27, "ignored");
    // The columns in the order of the calls above, each starting right after the one before. The
    // line id and the fault block are 20 wide and the others 12, including featureid, although it
    // is text.
    struct Expect {
        const char* name;
        int units;
        int first;
        int last;
    } expected[] = {
        {"lineid", -2, 33, 52}, {"faultblock", -2, 53, 72}, {"dip", -1, 73, 84},
        {"symbol", -3, 85, 96}, {"featureid", -2, 97, 108}, {"featurecol", -3, 109, 120},
    };
    // Three columns from the file and six added; the two ignored calls would make it eleven. This
    // also guards the indexing in the loop.
    ASSERT_EQ(model->header->fields.size(), 9u);
    for (size_t i = 0; i < 6; ++i) {
        // Skips x, y and z, which came with the file.
        const FieldDef& field = model->header->fields[i + 3];
        EXPECT_EQ(field.name, expected[i].name);
        EXPECT_EQ(field.units, expected[i].units) << field.name;
        EXPECT_EQ(field.first, expected[i].first) << field.name;
        EXPECT_EQ(field.last, expected[i].last) << field.name;
    }
    // Adding the column must also create the list that goes with it, as claiming it from a file
    // does.
    EXPECT_TRUE(model->lineIds);
    EXPECT_TRUE(model->faultBlocks);
    EXPECT_TRUE(model->featureIds);

    auto free = makeModel("free.dat", {{"x"}, {"y"}, {"z"}});
    ASSERT_EQ(free->claimColumns(nullptr, nullptr, nullptr), 7);
    free->coordinates->setField(kCoordinateLineid, "lineid", 1);
    // In a file without fixed columns first is the number of the token, and x, y and z take 1 to
    // 3.
    EXPECT_EQ(free->header->fields.back().first, 4) << "the next token position";
}

TEST(ColumnClaims, AddingFeatureNamesGivesExistingPointsAFeature) {
    auto model = makeModel("points.dat", {{"x"}, {"y"}, {"z"}});
    ASSERT_EQ(model->claimColumns(nullptr, nullptr, nullptr), 7);
    // Both points are read before the feature column exists, so addColumn has to go back and give
    // them a feature.
    scattertest::parseLine(*model, "1 1 1");
    scattertest::parseLine(*model, "2 2 2");
    model->feature = std::make_unique<FeatureRole>(model.get());
    model->feature->addColumn(1, "featureid");
    int points = 0;
    // Starts after the head of the list and stops at the sentinel, which holds no points.
    for (DataLine* line = model->lines->next; !line->isSentinel(); line = line->next) {
        ASSERT_NE(line->firstPoint()->feature, nullptr);
        EXPECT_EQ(line->firstPoint()->feature->color, -999999);
        ++points;
    }
    // Without this count the test would pass even if the loop had met no line at all.
    EXPECT_EQ(points, 2);
    // Points without a feature name share the entry found under a null name, and its count covers
    // both of them.
    ASSERT_NE(model->featureIds->find(nullptr), nullptr);
    EXPECT_EQ(model->featureIds->find(nullptr)->count, 2);
}

TEST(ColumnClaims, ColumnsSurviveAppendingToTheHeader) {
    auto model = makeModel("grow.dat", {{"x"}, {"y"}, {"z"}, {"comment", -2}});
    ASSERT_EQ(model->claimColumns(nullptr, nullptr, nullptr), 7);
    // A hundred appends make the header's storage grow and move. The groups store column indexes,
    // not pointers, so their claims stay valid; a FieldDef pointer taken before an append may not.
    for (int i = 0; i < 100; ++i) model->appendColumn(("c" + std::to_string(i)).c_str(), -1, 12);
    EXPECT_EQ(model->attributeColumn(kSlotComment)->name, "comment");
    // Four columns came first, so c99 has index 4 + 99 = 103. Its token position below is 104,
    // because positions count from 1.
    EXPECT_EQ(columnIndex(*model, "c99"), 103);
    EXPECT_EQ(columnNamed(*model, "c99")->first, 104);
}

}  // namespace
