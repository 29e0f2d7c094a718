// Pick-information texts of every role, the point snapshot and the list of information lines.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scatter/model_data.h"
#include "scatter_test_support.h"

namespace {

using scattertest::makeModel;
using scattertest::parseLine;

using Text = std::optional<std::string>;

TEST(PickTexts, EachRoleFormatsItsValues) {
    // Units of -2 mark text columns and -3 whole numbers; the default -1 marks reals. No role
    // takes count, value and note, so they become unclaimed values 0, 1 and 2 in header order.
    auto model = makeModel("picks.dat", {{"x"}, {"y"}, {"z"}, {"lineid", -2}, {"symbol"}, {"dip"}, {"radius"}, {"comment", -2},
                                         {"symsize"}, {"featurecol"}, {"featureid", -2}, {"count", -3}, {"value"}, {"note", -2},
                                         {"zonecol"}});
    // The columns must be claimed before a record is parsed, since makeModel leaves them unclaimed
    // and the roles read below depend on the claim.
    ASSERT_EQ(model->claimColumns("\"z\"", nullptr, nullptr), 7);
    // The values follow the column order above. The 1e20 for symsize and the empty quotes for
    // zonecol are nulls, one real and one integer.
    DataPoint* point = parseLine(*model, "1005 2010 -5.5 W1 3 5 12345678901 hello 1e20 7 F1 42 0.0000123456789 n \"\"");
    ASSERT_NE(point, nullptr);
    model->origin[0] = 1000;
    model->origin[1] = 2000;
    // The origin is set after parsing, so the test moves the point into the local frame itself.
    // The stored x becomes 5, and formatValue must add 1000 again to show 1005.0.
    point->coordinates->x -= 1000;
    point->coordinates->y -= 2000;
    const CoordinateRole& coordinates = *model->coordinates;
    const SymbolRole& symbol = *model->symbol;
    const FeatureRole& feature = *model->feature;
    const UnclaimedFields& unclaimed = *model->unclaimed;
    // Two kinds of nothing are kept apart: a single blank stands for a value that is null or has
    // no column, and nullopt for an index the role does not have. A caller can thus stop at
    // nullopt without losing blank entries.
    struct Case {
        const char* what;
        Text text;
        Text expected;
    } cases[] = {
        {"x with the origin", coordinates.formatValue(*point, 0), "1005.0"},
        {"y", coordinates.formatValue(*point, 1), "2010.0"},
        {"the z column is only a Z column: null", coordinates.formatValue(*point, 2), " "},
        {"the line", coordinates.formatValue(*point, 3), "W1"},
        {"no such coordinate", coordinates.formatValue(*point, 4), std::nullopt},
        {"Z value", coordinates.formatZValue(*point, 0), "-5.5"},
        {"an integer never gets .0", symbol.formatValue(*point, kSlotSymbol), "3"},
        {"a real 5 gets .0", symbol.formatValue(*point, kSlotDip), "5.0"},
        {"10 digits need an exponent: 7 digits", symbol.formatValue(*point, kSlotRadius), "1.234568e+10"},
        {"a text", symbol.formatValue(*point, kSlotComment), "hello"},
        {"a null float", symbol.formatValue(*point, kSlotSymsize), " "},
        {"a null integer", symbol.formatValue(*point, kSlotZonecol), " "},
        {"a slot without column", symbol.formatValue(*point, kSlotShotpt), " "},
        {"wellid with a lineid column", symbol.formatValue(*point, kSlotWellid), " "},
        {"past the last slot", symbol.formatValue(*point, 27), std::nullopt},
        {"feature colour", feature.formatValue(*point, 0), "7"},
        {"feature name", feature.formatValue(*point, 1), "F1"},
        {"no third feature value", feature.formatValue(*point, 2), std::nullopt},
        {"unclaimed integer", unclaimed.formatValue(*point, 0), "42"},
        {"a small real", unclaimed.formatValue(*point, 1), "1.234568e-05"},
        {"unclaimed text", unclaimed.formatValue(*point, 2), "n"},
        {"no such unclaimed column", unclaimed.formatValue(*point, 3), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
}

TEST(PickTexts, WellidIsTheLineNameWithoutALineidColumn) {
    auto model = makeModel("wells.dat", {{"x"}, {"y"}, {"z"}, {"wellid", -2}});
    ASSERT_EQ(model->claimColumns(nullptr, nullptr, nullptr), 7);
    DataPoint* point = parseLine(*model, "1 2 3 W-9");
    ASSERT_NE(point, nullptr);
    EXPECT_STREQ(point->line->name.get(), "W-9") << "wellid groups the points into lines";
    // The name is held by the line and not by the symbol slot, so code that reads the slot
    // directly gets null. formatValue has to go to the line for it.
    EXPECT_EQ(point->symbol->text(kSlotWellid), nullptr);
    EXPECT_EQ(model->symbol->formatValue(*point, kSlotWellid), Text("W-9"));
    EXPECT_EQ(model->lineIds->find("W-9")->count, 1);
    RecordValues values;
    model->collectRecordValues(*point, values);
    bool written = false;
    for (const RecordValue& value : values) {
        // The flag turns true only if the wellid column is among the collected values and carries
        // the line's name, so a column left out fails the test just as a wrong text does.
        if (value.field == model->attributeColumn(kSlotWellid)) written = value.text == std::string("W-9");
    }
    EXPECT_TRUE(written) << "written from the line's name";
}

TEST(PickTexts, GlyphValuesInWorldCoordinates) {
    auto model = makeModel("glyphs.dat", {{"x"}, {"y"}, {"z"}, {"vec_x1"}, {"vec_y1"}, {"vec_z1"}, {"vec_x2"}, {"vec_y2"},
                                          {"vec_z2"}, {"vec_lenpct"}, {"orig_pt"}, {"dipmin"}, {"tplunge"}, {"eqpsymcolor"}});
    ASSERT_EQ(model->claimColumns(nullptr, nullptr, nullptr), 7);
    // In column order the record holds the place, the two vector ends, the length 0.25, then
    // orig_pt 4, dipmin 12.5, tplunge 45 and eqpsymcolor 2.
    DataPoint* point = parseLine(*model, "0 0 0  10 20 30  11 21 31  0.25 4 12.5 45 2");
    ASSERT_NE(point, nullptr);
    model->origin[0] = 100;
    model->origin[1] = 200;
    model->origin[2] = 300;
    // toLocal subtracts the origin from the ends, so the first x is stored as 10 - 100 = -90.
    // Formatting must add the 100 again to give 10.0.
    point->vector->toLocal(*model, *point);
    EXPECT_EQ(model->vector->formatValue(*point, 0), Text("10.0")) << "shown in world coordinates";
    // The indices run through x, y, z of the first end, then of the second, so 5 is the second z.
    // The length follows at 6, and 7 is past the end.
    EXPECT_EQ(model->vector->formatValue(*point, 5), Text("31.0"));
    EXPECT_EQ(model->vector->formatValue(*point, 6), Text("0.25"));
    EXPECT_EQ(model->vector->formatValue(*point, 7), std::nullopt);
    // orig_pt is declared like the real columns but is shown as 4, not 4.0: the role decides that
    // it is a whole number. The same holds for eqpsymcolor below.
    EXPECT_EQ(model->wellDeviation->formatValue(*point, 10), Text("4"));
    EXPECT_EQ(model->wellDeviation->formatValue(*point, 0), Text(" "));
    EXPECT_EQ(model->disk->formatValue(*point, 3), Text("12.5"));
    EXPECT_EQ(model->focalMechanism->formatValue(*point, 0), Text("45.0"));
    EXPECT_EQ(model->focalMechanism->formatValue(*point, 9), Text("2"));
    EXPECT_EQ(model->focalMechanism->formatValue(*point, 8), Text(" "));
}

TEST(PointSnapshot, TakesThePlaceTimeAndSymbolSize) {
    auto model = makeModel("timed.dat", {{"x"}, {"y"}, {"z"}, {"time"}, {"symsize"}});
    ASSERT_EQ(model->claimColumns("\"z\"", nullptr, nullptr), 7);
    DataPoint* point = parseLine(*model, "1 2 3 4.5 0.75");
    PointSnapshot snapshot(point);
    EXPECT_EQ(snapshot.x, 1);
    EXPECT_EQ(snapshot.y, 2);
    EXPECT_EQ(snapshot.z, 3);
    // 4.5 and 0.75 are exact in binary, so comparing the floats for equality is sound here.
    EXPECT_EQ(snapshot.time, 4.5f);
    EXPECT_EQ(snapshot.symbolSize, 0.75f);
    EXPECT_EQ(snapshot.used, 0);
    EXPECT_EQ(snapshot.point, point);
    // set overwrites the whole snapshot including the used flag, which the constructor left at 0.
    snapshot.set(point, 1);
    EXPECT_EQ(snapshot.used, 1);

    // This point belongs to no line, unlike those from parseLine, so the test must destroy it.
    // Without time and symbol data the snapshot falls back to the null value 1e20 and to size 1.0.
    DataPoint* bare = DataPoint::create(nullptr, 1, 0, kRecordCoordinates);
    snapshot.set(bare, 0);
    EXPECT_EQ(snapshot.time, 1e20f);
    EXPECT_EQ(snapshot.symbolSize, 1.0f) << "1.0 without symbol attributes";
    DataPoint::destroy(bare);
}

TEST(InfoLineList, KeepsLinesInOrder) {
    InfoLineList list;
    // init comes before the first append, and destroy at the end leaves the list empty.
    list.init();
    list.append("x", std::string("1005.0"));
    list.append(nullptr, std::string("only a value"));
    // A line counts even if its label or its value is missing. The missing value stays an empty
    // optional and does not turn into an empty string.
    list.append("label only", std::nullopt);
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(list.lines().front().value, std::string("1005.0"));
    EXPECT_FALSE(list.lines().back().value);
    list.destroy();
    EXPECT_EQ(list.size(), 0);
}

}  // namespace
