#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/sv_error.h"
#include "grid/grid3d.h"
#include "grid/indicator_grid.h"
#include "grid_test_support.h"
#include "tools/lib/grid_writer.h"
#include "tools/lib/indicator_writer.h"

using gridtest::MessageCapture;
using gridtest::readBytesFrom;
using gridtest::writeBytesTo;
using tools::IndicatorGridPlan;

namespace {

IndicatorGridPlan smallPlan() {
    IndicatorGridPlan plan = tools::zonesAndBlocksPlan(4, 3, 2, 3, 2);
    plan.xyUnit = 521;
    plan.zUnit = 521 | 0x10000;
    plan.zDatum = 35.0;
    plan.projectionType = 1;
    plan.zone = 31;
    plan.ellipsoid = 11;
    for (int i = 0; i < 15; ++i) plan.projectionParameters[i] = 0.5 * i;
    return plan;
}

std::string writePlan(const testsupport::ScratchDir& dir, const std::string& name, const IndicatorGridPlan& plan) {
    return writeBytesTo(dir.file(name), tools::buildIndicatorGrid(plan));
}

// The plan's attributes and codes found in the grid.
void expectPlanInGrid(const IndicatorGridPlan& plan, IndicatorGrid3d& grid, const std::string& label) {
    EXPECT_EQ(grid.nx, plan.nx) << label;
    EXPECT_EQ(grid.ny, plan.ny) << label;
    EXPECT_EQ(grid.nz, plan.nz) << label;
    ASSERT_EQ(grid.attributes.size(), plan.attributes.size()) << label;
    size_t a = 0;
    for (IndicatorAttribute& attribute : grid.attributes) {
        const tools::IndicatorAttributePlan& expected = plan.attributes[a++];
        EXPECT_EQ(attribute.name.str(), expected.name) << label;
        ASSERT_EQ(attribute.entryCount(), expected.ids.size()) << label;
        for (uint32_t e = 0; e < attribute.entryCount(); ++e) {
            EXPECT_EQ(attribute.codes[e], expected.ids[e]) << label << " entry " << e;
            EXPECT_EQ(attribute.names[e].str(), expected.names[e]) << label << " entry " << e;
        }
    }
    ASSERT_EQ(grid.codeCount(), plan.codes.size()) << label;
    for (uint32_t i = 0; i < grid.codeCount(); ++i) ASSERT_EQ(grid[i], plan.codes[i]) << label << " node " << i;
}

}  // namespace

TEST(IndicatorGrids, EitherByteOrderReads) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    for (bool other : {false, true}) {
        IndicatorGridPlan plan = smallPlan();
        plan.otherByteOrder = other;
        plan.version = 2;
        plan.surfaces = true;
        std::string path = writePlan(dir, "grid.3igrd", plan);
        resetReferenceProjection();
        IndicatorGrid3d grid{Ascii(path.c_str())};
        ASSERT_EQ(grid.status, kStatusFine) << getErrorText();
        std::string label = other ? "other order" : "this order";
        expectPlanInGrid(plan, grid, label);
        EXPECT_EQ(grid.zDatum, 35.0) << label;
        EXPECT_EQ(grid.zUnit.code, 521 | 0x10000) << label;
        EXPECT_EQ(grid.projection.zone, 31) << label;
        EXPECT_EQ(grid.projection.parameters[14], 7.0) << label;
        EXPECT_EQ(grid.frameKind, kFrameBox2d) << label << ": conformal surfaces pass z";
        EXPECT_EQ(grid.range[5], 0.0) << label;
        ASSERT_TRUE(grid.isConformal()) << label;
        EXPECT_EQ(grid.baseSurface[11], 111.0f) << label;
        EXPECT_EQ(grid.spacingSurface[0], 2.0f) << label;
    }
}

TEST(IndicatorGrids, WriteKeepsEveryOrderAndReadsBackTheSame) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    IndicatorGridPlan plan = smallPlan();
    plan.attributes.push_back({"Empty", {}, {}});
    std::string source = writePlan(dir, "source.3igrd", plan);
    IndicatorGrid3d grid{Ascii(source.c_str())};
    ASSERT_EQ(grid.status, kStatusFine) << getErrorText();
    std::string copy = dir.file("copy.3igrd");
    ASSERT_EQ(grid.write(Ascii(copy.c_str())), 0) << getErrorText();
    std::vector<uint8_t> bytes = readBytesFrom(copy);
    // Written in this machine's order: on a little-endian machine E3 2A 5E F4.
    int32_t magic;
    std::memcpy(&magic, bytes.data(), 4);
    EXPECT_EQ(magic, kIndicatorMagic);
    if (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0xE3, 0x2A, 0x5E, 0xF4}));
    }
    // The library writes exactly what the independent builder lays down for the same grid.
    EXPECT_EQ(bytes, readBytesFrom(source));
    // An empty attribute is its name, int32 0 and int32 0 (before the codes).
    size_t codes = 2 * 24;
    ASSERT_GT(bytes.size(), codes + 8);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - static_cast<long>(codes) - 8, bytes.end() - static_cast<long>(codes)),
              std::vector<uint8_t>(8, 0));
    resetReferenceProjection();
    IndicatorGrid3d back{Ascii(copy.c_str())};
    ASSERT_EQ(back.status, kStatusFine);
    expectPlanInGrid(plan, back, "written and read");
}

TEST(IndicatorGrids, OlderVersionsAndRecords) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    struct Case {
        int version;
        bool surfaces;
        bool oldSpace;
        bool conformal;
    };
    const Case cases[] = {{1, false, false, false}, {2, false, false, false}, {2, true, true, true}, {3, true, false, true}};
    for (const Case& c : cases) {
        IndicatorGridPlan plan = smallPlan();
        plan.version = c.version;
        plan.surfaces = c.surfaces;
        plan.oldSpaceRecord = c.oldSpace;
        resetReferenceProjection();
        IndicatorGrid3d grid{Ascii(writePlan(dir, "old.3igrd", plan).c_str())};
        std::string label = "version " + std::to_string(c.version) + (c.oldSpace ? " old Space" : "");
        ASSERT_EQ(grid.status, kStatusFine) << label << ": " << getErrorText();
        EXPECT_EQ(grid.isConformal(), c.conformal) << label;
        expectPlanInGrid(plan, grid, label);
        EXPECT_EQ(grid.zUnit.code, 521 | 0x10000) << label;
        if (c.oldSpace) {
            EXPECT_EQ(grid.zDatum, HUGE_VAL) << label;
        } else {
            EXPECT_EQ(grid.zDatum, 35.0) << label;
        }
    }
}

TEST(IndicatorGrids, EveryGeometryCode) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    struct Case {
        int code;
        uint32_t kind;
        double xmax;
    };
    const Case cases[] = {{0, kFrameNone, -1.0},          {1, kFrameBox2d, 300.0}, {2, kFrameBox3d, 300.0},
                          {4, kFrameRotatedRect, NAN},    {5, kFrameRotatedBox, NAN}, {8, kFrameAxes, 310.0},
                          {7, kFrameNone, -1.0},          {3, kFrameNone, -1.0}};
    for (const Case& c : cases) {
        IndicatorGridPlan plan = smallPlan();
        plan.geometryCode = c.code;
        resetReferenceProjection();
        IndicatorGrid3d grid{Ascii(writePlan(dir, "code.3igrd", plan).c_str())};
        ASSERT_EQ(grid.status, kStatusFine) << "code " << c.code << ": " << getErrorText();
        EXPECT_EQ(grid.frameKind, c.kind) << "code " << c.code;
        if (!std::isnan(c.xmax)) {
            EXPECT_EQ(grid.range[1], c.xmax) << "code " << c.code;
        }
        if (c.code == 1 || c.code == 2 || c.code == 4 || c.code == 5 || c.code == 8) {
            EXPECT_EQ(grid.geometryCode(), c.code) << "the code written again";
            // The transforms were recomputed with the counts read: node nx - 1 lies on the frame's far side.
            double x = grid.indexToModel[0][0] * (grid.nx - 1) + grid.indexToModel[0][3];
            if (c.code == 1 || c.code == 2) {
                EXPECT_NEAR(x, 300.0, 1e-9) << "code " << c.code;
            }
        }
    }
}

TEST(IndicatorGrids, RefusalsAndTheirStatuses) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    IndicatorGrid3d wrongName{Ascii(dir.file("grid.3grd").c_str())};
    EXPECT_EQ(wrongName.status, kStatusWrongExtension);
    EXPECT_EQ(std::string(getErrorText()),
              "File \"" + dir.file("grid.3grd") + "\" should have a file extension of \".3igrd\"");
    IndicatorGrid3d absent{Ascii(dir.file("absent.3igrd").c_str())};
    EXPECT_EQ(absent.status, kStatusNoReadAccess);
    IndicatorGrid3d badMagic{Ascii(writeBytesTo(dir.file("magic.3igrd"), {1, 2, 3, 4, 5, 6, 7, 8}).c_str())};
    EXPECT_EQ(badMagic.status, kStatusNoReadAccess);

    for (bool other : {false, true}) {
        for (tools::IndicatorDamage damage : tools::allIndicatorDamages()) {
            std::string path = writeBytesTo(dir.file("broken.3igrd"), tools::damagedIndicatorGrid(damage, other));
            resetReferenceProjection();
            IndicatorGrid3d grid{Ascii(path.c_str())};
            std::string label = std::string(tools::indicatorDamageName(damage)) + (other ? " swapped" : "");
            if (tools::indicatorDamageRefused(damage)) {
                EXPECT_EQ(grid.status, kStatusReadError) << label;
                EXPECT_EQ(std::string(getErrorText()), "File \"" + path + "\" had a read error") << label;
            } else {
                EXPECT_EQ(grid.status, kStatusFine) << label;
            }
        }
    }
    // Ids beyond any table: read, but no selection table is indexed past its end.
    std::string path =
        writeBytesTo(dir.file("ids.3igrd"), tools::damagedIndicatorGrid(tools::IndicatorDamage::IdsBeyond256, false));
    IndicatorGrid3d grid{Ascii(path.c_str())};
    ASSERT_EQ(grid.status, kStatusFine);
    IndicatorAttribute* zone = grid.findAttribute(Ascii("Zone"));
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->codes[0], 300);
    std::vector<uint8_t> table(256, 1);
    zone->setSelection(table.data(), table.size());
    EXPECT_FALSE(zone->selection()[0]) << "an id the table does not reach is not selected";
    EXPECT_TRUE(zone->selection()[1]);
}

TEST(IndicatorGrids, SelectionsAndLookups) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    IndicatorGridPlan plan = smallPlan();  // 6 entries: zone e % 3 + 1, block e / 3 + 1
    plan.attributes[0].ids[4] = -1;        // an entry without zone
    IndicatorGrid3d grid{Ascii(writePlan(dir, "select.3igrd", plan).c_str())};
    ASSERT_EQ(grid.status, kStatusFine);
    EXPECT_EQ(grid.findAttribute(Ascii("zone")), nullptr) << "names compare exactly";
    IndicatorAttribute* zone = grid.findAttribute(Ascii("Zone"));
    IndicatorAttribute* block = grid.findAttribute(Ascii("FaultBlock"));
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(block, nullptr);
    ArrayQ<bool> combined;
    grid.combinedSelection(combined);
    ASSERT_EQ(combined.count(), 6u);
    EXPECT_EQ(std::vector<bool>(combined.begin(), combined.end()),
              (std::vector<bool>{true, true, true, true, false, true}));
    const uint8_t zones[4] = {0, 1, 0, 1};  // zones 1 and 3
    zone->setSelection(zones, 4);
    const uint8_t blocks[3] = {0, 0, 1};    // block 2
    block->setSelection(blocks, 3);
    grid.combinedSelection(combined);
    EXPECT_EQ(std::vector<bool>(combined.begin(), combined.end()),
              (std::vector<bool>{false, false, false, true, false, true}));
    // An attribute shorter than the first: its missing entries are not selected.
    IndicatorAttribute* shortOne = new IndicatorAttribute();
    shortOne->codes.append(1);
    grid.attributes.append(shortOne);
    grid.combinedSelection(combined);
    EXPECT_EQ(std::vector<bool>(combined.begin(), combined.end()),
              (std::vector<bool>{false, false, false, false, false, false}));
    IndicatorGrid3d none;
    none.combinedSelection(combined);
    EXPECT_EQ(combined.count(), 0u);
}

TEST(IndicatorGrids, ProjectionsAndSpaces) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    // A 3D grid sets the reference; an indicator grid of another zone still reads, with a warning.
    tools::GridFilePlan gridPlan;
    gridPlan.is3d = true;
    gridPlan.nx = 4;
    gridPlan.ny = 3;
    gridPlan.nz = 2;
    gridPlan.values = tools::patternValues(4, 3, 2, false);
    gridPlan.writeSpaceToken = true;
    gridPlan.space = tools::boxSpace(0, 300, 0, 200, -50, 0);
    gridPlan.space.projection = 1;
    gridPlan.space.zone = 32;
    gridPlan.space.xyUnits = 8;
    std::string gridPath = writeBytesTo(dir.file("grid.3grd"), tools::buildGridFile(gridPlan));
    Grid3d grid(Ascii(gridPath.c_str()), true);
    ASSERT_EQ(grid.values->status, kStatusFine);
    IndicatorGridPlan plan = smallPlan();
    std::string path = writePlan(dir, "zones.3igrd", plan);
    IndicatorGrid3d zones{Ascii(path.c_str())};
    EXPECT_EQ(zones.status, kStatusFine);
    EXPECT_NE(MessageCapture::all().find("projection zones are inconsistent"), std::string::npos);
    EXPECT_EQ(zones.projection.zone, 31) << "the grid keeps the projection it was read with";
    EXPECT_TRUE(grid.sameSpace(zones)) << "the same nodes in the same places";
    ASSERT_EQ(zones.write(Ascii(dir.file("again.3igrd").c_str())), 0);
    EXPECT_EQ(readBytesFrom(dir.file("again.3igrd")), readBytesFrom(path)) << "and writes it";

    // Write failures: no place for a file, a target that cannot be replaced.
    EXPECT_EQ(zones.write(Ascii(dir.file("missing/x.3igrd").c_str())), 3);
    EXPECT_EQ(zones.status, kStatusNoWriteAccess);
    std::filesystem::create_directory(dir.file("taken.3igrd"));
    EXPECT_EQ(zones.write(Ascii(dir.file("taken.3igrd").c_str())), 3);
    EXPECT_EQ(zones.status, kStatusWriteError);
    EXPECT_EQ(zones.write(Ascii(dir.file("zones.3grd").c_str())), 3);
    EXPECT_EQ(zones.status, kStatusWrongExtension);
}
