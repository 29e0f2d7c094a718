/*
 * Builds grid files from a GridFilePlan, reads them back and compares header, values and error
 * text with the plan. In most tests the data runs from grid3d or a plan filled by hand through
 * buildGridFile to readBytes, which writes the bytes to a scratch directory and returns a
 * ReadResult; the truncation test reads from memory instead, and the data-reader tests keep the
 * file open and fetch the values in a second step. The error state and the conformal hook are
 * shared by all reads, so the one is cleared before a read and the other reset after use.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/data_object.h"
#include "data/grid_file.h"
#include "data/legacy_grid.h"
#include "data/sv_error.h"
#include "data/units.h"
#include "data_test_util.h"
#include "tools/lib/grid_writer.h"

using tools::GridBody;
using tools::GridDamage;
using tools::GridFilePlan;
using tools::GridLayout;

namespace {

// The tests that must hold for every layout loop over this list. The layouts differ in byte order
// and in the width of the token lengths: 4 bytes in OldBig, 8 in NewLittle.
const GridLayout kLayouts[] = {GridLayout::OldBig, GridLayout::NewLittle, GridLayout::NewBig};

const char* layoutName(GridLayout layout) {
    return layout == GridLayout::OldBig ? "old" : layout == GridLayout::NewLittle ? "v-v-" : "-v-v";
}

// The outcome of one read. A null header means the grid was refused, but a text in error does not:
// a warning can come together with a good header.
struct ReadResult {
    DataHeaderPtr header;
    std::vector<float> values;
    std::string error;
};

ReadResult readBytes(const TempDir& dir, const std::vector<uint8_t>& bytes, bool withValues, bool strip,
                     const std::string& name = "g.3grd") {
    std::string path = dir.file(name);
    EXPECT_TRUE(writeFileBytes(path, bytes.data(), bytes.size()));
    ReadResult result;
    // The error state outlives a read, so without this an earlier test's message could end up in
    // the result.
    clearErrors();
    // A null pointer in place of the value array asks for a header-only read, and result.values
    // then stays empty.
    result.header = readGridPath(path.c_str(), withValues ? &result.values : nullptr, strip);
    result.error = getMessageCode() != 0 ? getMessageText() : "";
    return result;
}

GridFilePlan grid3d(int nx, int ny, int nz, GridBody body, GridLayout layout) {
    GridFilePlan plan;
    plan.is3d = true;
    plan.layout = layout;
    plan.nx = nx;
    plan.ny = ny;
    plan.nz = nz;
    plan.body = body;
    // The pattern can hold nulls of about 1e20, so tests that rewrite or convert these values
    // first compare them with 1e19.
    plan.values = tools::patternValues(nx, ny, nz, true);
    return plan;
}

}  // namespace

TEST(GridFormat, TokenLengthsForPlainAndBrickedBodies) {
    // Six nodes take 4, 1 or 2 bytes each, which gives 24, 6 and 12.
    EXPECT_EQ(expectedBodyLength(kTokRealBody, 3 * 2, 0), 24);
    EXPECT_EQ(expectedBodyLength(kTokByteBody, 6, 0), 6);
    EXPECT_EQ(expectedBodyLength(kTok16Body, 6, 0), 12);
    BrickLayout layout;
    const int brick[3] = {2, 2, 2};
    // Bricks of two nodes along an axis of five make three bricks, the last one partly filled, so
    // there are 3 * 3 * 3 = 27.
    ASSERT_TRUE(computeBrickLayout(5, 5, 5, brick, &layout));
    EXPECT_EQ(layout.count(), 27);
    // Each brick adds 8 bytes to the plain body, whatever the value size: 125 * 4 + 27 * 8 = 716
    // here, 125 + 216 = 341 for bytes and 250 + 216 = 466 for 16-bit values.
    EXPECT_EQ(expectedBodyLength(kTokBrickRealBody, 125, 27), 716);
    EXPECT_EQ(expectedBodyLength(kTokBrickByteBody, 125, 27), 125 + 8 * 27);
    EXPECT_EQ(expectedBodyLength(kTokBrick16Body, 125, 27), 2 * (125 + 4 * 27));
    // No number of zero-sized bricks covers an axis, so the layout is refused and no count is
    // computed from it.
    const int zero[3] = {0, 2, 2};
    EXPECT_FALSE(computeBrickLayout(5, 5, 5, zero, &layout));
    // The node count itself fits into 64 bits, but four bytes for each node do not.
    EXPECT_EQ(expectedBodyLength(kTokRealBody, INT64_MAX / 2, 0), -1) << "overflow is refused";
    // The files the tools write agree: a 2D 3 x 2 grid's body token is 24 bytes long in
    // both layouts (4- and 8-byte lengths before it).
    for (GridLayout lay : {GridLayout::OldBig, GridLayout::NewLittle}) {
        GridFilePlan plan;
        plan.layout = lay;
        plan.values = tools::patternValues(3, 2, 1, false);
        std::vector<uint8_t> bytes = tools::buildGridFile(plan);
        size_t lengthBytes = lay == GridLayout::OldBig ? 4 : 8;
        // The body is the last token in this file, so its length field starts 24 + 4 or 24 + 8
        // bytes before the end; that is where bodyStart points.
        size_t bodyStart = bytes.size() - 24 - lengthBytes;
        uint64_t length = 0;
        for (size_t i = 0; i < lengthBytes; ++i) {
            // The loop wants the most significant byte first. The old layout stores it that way;
            // in the little-endian one the index runs from the last length byte back to the first.
            size_t at = lay == GridLayout::OldBig ? bodyStart + i : bodyStart + lengthBytes - 1 - i;
            length = (length << 8) | bytes[at];
        }
        EXPECT_EQ(length, 24u) << layoutName(lay);
    }
}

TEST(GridReader, EveryLayoutAndBodyReadsTheSameValues) {
    TempDir dir;
    const GridBody bodies[] = {GridBody::Real, GridBody::Byte, GridBody::Short,
                               GridBody::BrickReal, GridBody::BrickByte, GridBody::BrickShort};
    for (GridLayout layout : kLayouts) {
        for (GridBody body : bodies) {
            GridFilePlan plan = grid3d(5, 5, 5, body, layout);
            // Values that 8-bit codes hold exactly: scale 2, offset -10.
            for (size_t i = 0; i < plan.values.size(); ++i) {
                // Nulls are left alone. The other values are offset + scale * code with codes 0 to
                // 119, so they fit a byte: node 3 becomes -10 + 2 * 3 = -4, and the largest
                // possible value is 228.
                if (plan.values[i] < 1e19f) plan.values[i] = static_cast<float>(-10 + 2 * static_cast<int>(i % 120));
            }
            // These two must match the formula above, or the byte bodies could not give back
            // exactly the same values.
            plan.scale = 2.0f;
            plan.offset = -10.0f;
            ReadResult r = readBytes(dir, tools::buildGridFile(plan), true, false);
            ASSERT_TRUE(r.header) << layoutName(layout) << " body " << int(body) << ": " << r.error;
            EXPECT_EQ(r.header->type, 6);
            const GridInfo& grid = *r.header->grid;
            EXPECT_EQ(grid.nx, 5);
            EXPECT_EQ(grid.nz, 5);
            ASSERT_EQ(r.values.size(), 125u);
            for (size_t i = 0; i < 125; ++i) {
                // The comparison is exact and covers the null nodes too, so each body type has to
                // bring back the same 1e20 values.
                ASSERT_EQ(r.values[i], plan.values[i]) << layoutName(layout) << " body " << int(body) << " node " << i;
            }
            // A bricked body reports the same storage kind as its plain counterpart; only the
            // brick offsets tell the two apart.
            int storage = (body == GridBody::Byte || body == GridBody::BrickByte) ? kGridStoreByte
                        : (body == GridBody::Short || body == GridBody::BrickShort) ? kGridStore16 : kGridStoreReal;
            EXPECT_EQ(grid.storageKind, storage);
            bool bricked = body == GridBody::BrickReal || body == GridBody::BrickByte || body == GridBody::BrickShort;
            EXPECT_EQ(grid.brickOffsets.size(), bricked ? 27u : 0u);
            // A header-only read records the same brick positions by seeking.
            ReadResult h = readBytes(dir, tools::buildGridFile(plan), false, false);
            ASSERT_TRUE(h.header) << h.error;
            EXPECT_EQ(h.header->grid->brickOffsets, grid.brickOffsets);
            EXPECT_TRUE(h.values.empty());
        }
    }
}

TEST(GridReader, LittleAndBigEndianNewLayoutsReadIdentically) {
    TempDir dir;
    ReadResult results[2];
    int index = 0;
    for (GridLayout layout : {GridLayout::NewLittle, GridLayout::NewBig}) {
        GridFilePlan plan = grid3d(4, 3, 2, GridBody::Real, layout);
        plan.description = "two\nlines";
        plan.valueName = "porosity";
        plan.date = "2024-01-02";
        plan.history = {"made", "edited"};
        plan.nullCount = 3;
        plan.valueUnits = 26;
        // The file holds one flat list. The reader takes the first three numbers as the origin and
        // leaves 0.5 as the only parameter value.
        plan.parameterValues = {10, 20, 30, 0.5};
        // Each layout gets its own file name, o0.3grd and o1.3grd, and its own result, so both
        // headers can be compared after the loop.
        results[index] = readBytes(dir, tools::buildGridFile(plan), true, false, "o" + std::to_string(index) + ".3grd");
        ASSERT_TRUE(results[index].header) << results[index].error;
        ++index;
    }
    const DataHeader& a = *results[0].header;
    const DataHeader& b = *results[1].header;
    // Only the big-endian file is marked as reversed; apart from this flag the fields compared
    // below must come out the same.
    EXPECT_FALSE(a.grid->byteReversed);
    EXPECT_TRUE(b.grid->byteReversed);
    EXPECT_EQ(results[0].values, results[1].values);
    EXPECT_EQ(a.description, "two\nlines");
    EXPECT_EQ(a.description, b.description);
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.grid->valueName, "porosity");
    EXPECT_EQ(a.grid->history, (std::vector<std::string>{"made", "edited"}));
    EXPECT_EQ(b.grid->history, a.grid->history);
    EXPECT_EQ(a.grid->nullCount, 3);
    EXPECT_EQ(b.grid->valueUnits, 26);
    // The test sets no limits itself, so these are the plan's own defaults passing through the
    // file.
    EXPECT_EQ(a.space.xmax, 100.0);
    EXPECT_EQ(b.space.ymax, 50.0);
    EXPECT_EQ(b.space.zmax, 10.0);
    ASSERT_TRUE(b.grid->parameters);
    EXPECT_EQ(b.grid->parameters->origin, (std::vector<double>{10, 20, 30})) << "the origin is split off the list";
    EXPECT_EQ(b.grid->parameters->values, (std::vector<double>{0.5}));
}

TEST(GridReader, BorderNodesAreStrippedOrKept) {
    TempDir dir;
    GridFilePlan plan;
    // The plan takes the stored counts, border included: 12 x 10 nodes with a border one node wide
    // leave 10 x 8 inside.
    plan.nx = 12;
    plan.ny = 10;
    plan.border = true;
    plan.values = tools::patternValues(12, 10, 1, false);
    plan.values[0] = 1e20f;   // a border null
    // Index 13 is 1 + 12 * 1, the first inner node, so it becomes values[0] once the border is
    // stripped.
    plan.values[13] = 1e20f;  // an inner null (i 1, j 1)
    plan.nullCount = 2;
    std::vector<uint8_t> bytes = tools::buildGridFile(plan);
    ReadResult inner = readBytes(dir, bytes, true, true, "b.2grd");
    ASSERT_TRUE(inner.header) << inner.error;
    EXPECT_EQ(inner.header->grid->nx, 10);
    EXPECT_EQ(inner.header->grid->ny, 8);
    EXPECT_EQ(hasGridBorder(inner.header.get()), 0);
    ASSERT_EQ(inner.values.size(), 80u);
    EXPECT_EQ(inner.values[0], 1e20f);
    // The pattern value of a node is i + 100 * j, so the second inner node gives 102. The last
    // one, stored at (10, 8), gives 810.
    EXPECT_EQ(inner.values[1], 2.0f + 100.0f);  // stored node (2, 1)
    EXPECT_EQ(inner.values[79], 10.0f + 100.0f * 8);
    EXPECT_EQ(inner.header->grid->nullCount, 1) << "border nulls are taken off the null count";
    ReadResult kept = readBytes(dir, bytes, true, false, "b.2grd");
    ASSERT_TRUE(kept.header);
    // The counts describe the inner nodes even when the border is kept. The array then holds (10 +
    // 2) * (8 + 2) = 120 values, so code that indexes it has to ask hasGridBorder first.
    EXPECT_EQ(kept.header->grid->nx, 10);
    EXPECT_EQ(hasGridBorder(kept.header.get()), 1);
    ASSERT_EQ(kept.values.size(), 120u);
    // Only the null at index 0 lies on the border; the one at index 13 is an inner node.
    EXPECT_EQ(countBorderNulls(*kept.header, kept.values.data()), 1);
    EXPECT_EQ(kept.header->grid->nullCount, 2);
}

TEST(GridReader, HeaderOnlyReadsTokensAfterTheBody) {
    TempDir dir;
    GridFilePlan plan;
    plan.values = tools::patternValues(3, 2, 1, false);
    // Each polygon is a list of x values followed by a list of y values, so the first trace is (0,
    // 0), (1, 0), (1, 1).
    plan.polygons = {{{0, 1, 1}, {0, 0, 1}}, {{5, 6}, {5, 6}}};
    plan.secondPolygons = {{{2}, {3}}};
    plan.history = {"after the body"};
    plan.extraTokens.push_back({100, {1, 2, 3}, std::nullopt});  // unknown id up to 100: skipped
    ReadResult r = readBytes(dir, tools::buildGridFile(plan), false, true, "p.2grd");
    ASSERT_TRUE(r.header) << r.error;
    EXPECT_TRUE(r.values.empty());
    const GridInfo& grid = *r.header->grid;
    EXPECT_EQ(grid.history, (std::vector<std::string>{"after the body"}));
    ASSERT_EQ(grid.firstPolygons.polygons.size(), 2u);
    EXPECT_EQ(grid.firstPolygons.fileType, 101);
    EXPECT_EQ(grid.firstPolygons.polygons[0].y, (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(grid.secondPolygons.polygons.size(), 1u);
    // The traces become the grid's first polygon object, a vertical fault object, even in a
    // header-only read.
    ASSERT_TRUE(grid.firstPolygonObject);
    EXPECT_EQ(grid.firstPolygonObject->kind, 101);
    const std::vector<int>* counts = nullptr;
    const std::vector<std::vector<double>>*xs = nullptr, *ys = nullptr;
    // The return value is the number of traces, and the points come back through the three
    // pointers. They are checked against null before use, because a failed EXPECT lets the test go
    // on.
    EXPECT_EQ(grid.firstPolygonObject->vectorValuesD(grid.firstPolygonObject.get(), &counts, &xs, &ys), 2);
    ASSERT_NE(ys, nullptr);
    EXPECT_EQ((*ys)[0], (std::vector<double>{0, 0, 1}));

    // A file that ends right after its magic gives the defaults.
    const uint8_t magicOnly[4] = {'v', '=', 'v', '='};
    // Four bytes hold the magic and nothing else, so whatever the header contains was set before
    // any token was read.
    ReadResult empty = readBytes(dir, std::vector<uint8_t>(magicOnly, magicOnly + 4), true, false, "e.3grd");
    ASSERT_TRUE(empty.header) << empty.error;
    EXPECT_EQ(empty.header->type, 6);
    EXPECT_EQ(empty.header->version, 80);
    EXPECT_EQ(empty.header->grid->nx, 0);
    EXPECT_EQ(empty.header->grid->dataOrder, 1);
    // Without a null count token the count is -1, which differs from a stored count of zero.
    EXPECT_EQ(empty.header->grid->nullCount, -1);
    EXPECT_EQ(empty.header->grid->scale, 1.0f);
}

TEST(GridReader, EveryBrokenVariantIsRefusedWithItsText) {
    TempDir dir;
    for (GridLayout layout : kLayouts) {
        for (GridDamage damage : tools::allGridDamages()) {
            std::string name = std::string(tools::gridDamageName(damage)) + ".3grd";
            // Several of the messages contain the full path, so it is built from the same name
            // that readBytes uses for the file.
            std::string path = dir.file(name);
            std::string expected;
            switch (damage) {
            case GridDamage::BadMagic: expected = "Magic number wrong in grid " + path; break;
            case GridDamage::TokenIdTooLarge: expected = "Grid file `" + path + "' is corrupt."; break;
            // 240 bytes are 60 reals of four bytes; the damaged length is one real short.
            case GridDamage::BodyLengthWrong: expected = "Length wrong on token 30.  Expected 240, got 236"; break;
            case GridDamage::VersionLengthWrong: expected = "Length wrong on token 2.  Expected 4, got 5"; break;
            case GridDamage::BadConformalType: expected = "Detected illegal conformal type 4"; break;
            case GridDamage::PolygonLengthWrong: expected = "Length wrong on token 69.  Expected 36, got 20"; break;
            // The damages not listed above share one general message.
            default: expected = "Grid " + path + " is corrupted"; break;
            }
            ReadResult r = readBytes(dir, tools::damagedGridFile(damage, layout), true, true, name);
            EXPECT_FALSE(r.header) << name << " " << layoutName(layout);
            EXPECT_EQ(r.error, expected) << name << " " << layoutName(layout);
            EXPECT_TRUE(r.values.empty()) << name;
            // A header-only read never crashes either (body faults show only with values).
            ReadResult h = readBytes(dir, tools::damagedGridFile(damage, layout), false, true, name);
            // Either outcome is accepted here, because a fault in the body can go unnoticed when
            // only the header is read. A header that does come back must still bring no values.
            if (h.header) {
                EXPECT_TRUE(h.values.empty());
            }
            if (damage == GridDamage::HugeNodeCounts) {
                EXPECT_FALSE(h.header) << "counts whose node count overflows are refused even header-only";
            }
        }
    }
}

TEST(GridReader, SpaceTokenFutureVersionAndPaths) {
    TempDir dir;
    GridFilePlan plan = grid3d(3, 3, 3, GridBody::Real, GridLayout::NewLittle);
    plan.writeSpaceToken = true;
    // The reset gives the fields not set below a defined state before the block is written to the
    // file.
    SpaceReset(&plan.space);
    SpaceSetBox(&plan.space, 10, 20, 30, 50, -5, 5, false);
    plan.space.xyUnits = 8;
    plan.space.zUnits = 8 | 0x1000;
    // One above the 80 a header gets by default. A newer version is not refused: the header comes
    // back complete and the message is left as a warning with code -15.
    plan.version = 81;
    plan.relatedPath = "related.2grd";
    ReadResult r = readBytes(dir, tools::buildGridFile(plan), false, false, "s.3grd");
    ASSERT_TRUE(r.header) << r.error;
    EXPECT_EQ(r.header->space.xmin, 10.0);
    EXPECT_EQ(r.header->space.zmax, 5.0);
    EXPECT_EQ(r.header->space.zUnits, 8 | 0x1000);
    EXPECT_EQ(getMessageCode(), -15);
    EXPECT_EQ(r.error, "Grid file `" + dir.file("s.3grd") + "' was written by a future version of sv.");
    EXPECT_EQ(r.header->grid->relatedPath, dir.path() + "/related.2grd") << "completed: it does not exist as given";

    // An unreadable Space block only sets the error; the grid is read.
    GridFilePlan broken = grid3d(3, 3, 3, GridBody::Real, GridLayout::NewLittle);
    // Token 73 is read as a Space block, and these four bytes do not make one.
    broken.extraTokens.push_back({73, {0, 0, 0, 7}, std::nullopt});
    ReadResult b = readBytes(dir, tools::buildGridFile(broken), true, false, "bs.3grd");
    ASSERT_TRUE(b.header);
    EXPECT_STREQ(getErrorText(), "Unable to read space from header");
    // All 3 * 3 * 3 values arrive although the error text is set, so callers have to judge success
    // by the header.
    EXPECT_EQ(b.values.size(), 27u);
}

// After the tokens, a Space on ellipsoid 5 takes that ellipsoid's semi-minor axis from the
// table, whatever the file holds; then the ellipsoid code is recomputed from the two axes.
TEST(GridReader, EllipsoidFiveTakesItsSemiMinorAxisAndCodesFollowTheAxes) {
    double hayfordA = 0, hayfordB = 0, wgsA = 0, wgsB = 0;
    // The expected axes come from the same table the reader uses, so the cases follow the table if
    // it changes.
    ASSERT_TRUE(getEllipsoidTableAxes(kEllipsoidHayford1924, &hayfordA, &hayfordB, nullptr));
    ASSERT_TRUE(getEllipsoidTableAxes(kEllipsoidWgs1984, &wgsA, &wgsB, nullptr));
    const struct {
        const char* what;
        int ellipsoid;
        double semiMajor, semiMinor;  // as written
        // The third case shows that the order of the two steps counts: code 5 first puts in its
        // own semi-minor axis, and the pair that results fits no ellipsoid. Recomputing the code
        // first would turn it into user-defined too early and leave the axis at 0.
        int code;                     // as read
        double readSemiMinor;
    } cases[] = {
        {"ellipsoid 5 without its semi-minor axis", kEllipsoidHayford1924, hayfordA, 0, kEllipsoidHayford1924, hayfordB},
        {"ellipsoid 5 with a wrong semi-minor axis", kEllipsoidHayford1924, hayfordA, 6350000, kEllipsoidHayford1924,
         hayfordB},
        {"ellipsoid 5 on another semi-major axis", kEllipsoidHayford1924, wgsA, 0, kEllipsoidUserDefined, hayfordB},
        {"WGS 1984's axes under Clarke 1866's code", kEllipsoidClarke1866, wgsA, wgsB, kEllipsoidWgs1984, wgsB},
        {"axes of no ellipsoid under WGS 1984's code", kEllipsoidWgs1984, 6000000, 5990000, kEllipsoidUserDefined,
         5990000},
    };
    TempDir dir;
    for (const auto& c : cases) {
        for (GridLayout layout : kLayouts) {
            GridFilePlan plan = grid3d(2, 2, 2, GridBody::Real, layout);
            plan.writeSpaceToken = true;
            // Each plan starts from a reset Space, so only the values of the current case differ
            // between rounds.
            SpaceReset(&plan.space);
            SpaceSetBox(&plan.space, 0, 100, 0, 100, 0, 10, false);
            plan.space.projection = 1;
            plan.space.zone = 31;
            plan.space.ellipsoid = c.ellipsoid;
            plan.space.projParams[kProjSemiMajor] = c.semiMajor;
            plan.space.projParams[kProjSemiMinor] = c.semiMinor;
            ReadResult r = readBytes(dir, tools::buildGridFile(plan), false, false, "e.3grd");
            ASSERT_TRUE(r.header) << c.what << ": " << r.error;
            EXPECT_EQ(r.header->space.ellipsoid, c.code) << c.what << " (" << layoutName(layout) << ")";
            EXPECT_DOUBLE_EQ(r.header->space.projParams[kProjSemiMinor], c.readSemiMinor)
                << c.what << " (" << layoutName(layout) << ")";
            // The semi-major axis is never replaced; in each case it comes back as written.
            EXPECT_DOUBLE_EQ(r.header->space.projParams[kProjSemiMajor], c.semiMajor) << c.what;
        }
    }
}

TEST(GridReader, RelatedPathsCompletedOnlyWhenMissing) {
    TempDir dir;
    std::string grid = dir.path();
    EXPECT_FALSE(pathNeedsGridDir("", grid));
    // A path of blanks counts as empty, since joining it to the directory would give a path that
    // names no file.
    EXPECT_FALSE(pathNeedsGridDir("   ", grid));
    EXPECT_FALSE(pathNeedsGridDir("/abs/x.vflt", grid));
    EXPECT_FALSE(pathNeedsGridDir(grid + "/x.vflt", grid)) << "already in the grid directory";
    EXPECT_TRUE(pathNeedsGridDir("x.vflt", grid));
    EXPECT_TRUE(pathNeedsGridDir("sub/x.vflt", grid));
    // A relative name in the current directory, which other test processes share: named
    // after this process.
    const std::string here = "quarry_exists_here_" + std::to_string(getpid()) + ".tmp";
    ASSERT_TRUE(writeFileBytes(here, "x", 1));
    EXPECT_FALSE(pathNeedsGridDir(here, grid)) << "an existing file stands as given";
    // This file lies in the current directory, outside the scratch directory, so the test has to
    // remove it itself.
    std::remove(here.c_str());
}

TEST(GridReader, DataReadersForKnownHeaders) {
    TempDir dir;
    for (GridBody body : {GridBody::Real, GridBody::Short, GridBody::BrickReal, GridBody::BrickShort}) {
        GridFilePlan plan = grid3d(5, 4, 3, body, GridLayout::NewBig);
        std::vector<uint8_t> bytes = tools::buildGridFile(plan);
        std::string path = dir.file("d.3grd");
        ASSERT_TRUE(writeFileBytes(path, bytes.data(), bytes.size()));
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        // Only the header is read here. The stream stays open for the data readers, which are then
        // called one after the other on it, so each has to find the body from the header and not
        // from the current position.
        DataHeaderPtr header = readGrid(file, nullptr, path.c_str());
        ASSERT_TRUE(header) << getErrorText();
        // Room for 5 * 4 * 3 nodes, filled with a value that shows any node the reader skips.
        std::vector<float> values(60, -1.0f);
        EXPECT_EQ(readGrid32Data(*header, file, path.c_str(), values.data(), values.size()), 0) << getErrorText();
        EXPECT_EQ(values, plan.values) << "body " << int(body);
        std::vector<uint16_t> shorts(60, 1);
        EXPECT_EQ(readGrid16Data(*header, file, path.c_str(), shorts.data(), shorts.size()), 0) << getErrorText();
        for (size_t i = 0; i < 60; ++i) {
            // A null becomes 65535 in 16 bits; the other values are whole numbers, so the cast
            // keeps them.
            uint16_t expected = plan.values[i] > 1e19f ? 65535 : static_cast<uint16_t>(plan.values[i]);
            ASSERT_EQ(shorts[i], expected) << "body " << int(body) << " node " << i << ": a real body is converted";
        }
        std::vector<float> small(10);
        // The size argument counts values: ten places cannot take 60 nodes, and the call fails.
        EXPECT_EQ(readGrid32Data(*header, file, path.c_str(), small.data(), small.size()), -1)
            << "a destination too small is refused";
        std::fclose(file);
    }
    DataHeaderPtr empty = newDataHeader();
    empty->type = 6;
    // New grid information has zero node counts. The file opened below does have a body, left by
    // the loop above, so the refusal comes from the header alone.
    empty->grid = newGridInfo(6);
    float value = 0;
    FILE* file = std::fopen(dir.file("d.3grd").c_str(), "rb");
    EXPECT_EQ(readGrid32Data(*empty, file, "d.3grd", &value, 1), -1);
    EXPECT_STREQ(getErrorText(), "Grid header says file `d.3grd' is empty");
    std::fclose(file);
}

namespace {

// A hook that turns down every grid. The nonzero return makes the read fail, and the text set here
// is the one the caller of the read gets to see.
int refuseConformal(DataHeader* header) {
    // The cast matches the argument to %d, which expects an int in a variable argument list.
    setError(-1, "transform arrays of %d layers cannot be built", static_cast<int>(header->grid->nz));
    return 1;
}

}  // namespace

TEST(GridReader, ConformalPrepareHookDecidesTheRead) {
    TempDir dir;
    GridFilePlan plan = grid3d(3, 3, 2, GridBody::Real, GridLayout::NewLittle);
    plan.conformalType = 2;
    std::vector<uint8_t> bytes = tools::buildGridFile(plan);
    // First a read without a hook, to show that the file itself is good and that a later refusal
    // is the hook's doing.
    ReadResult plain = readBytes(dir, bytes, true, false, "c.3grd");
    ASSERT_TRUE(plain.header) << plain.error;
    EXPECT_EQ(plain.header->grid->conformal->type, 2);
    setConformalPrepareHook(refuseConformal);
    ReadResult refused = readBytes(dir, bytes, true, false, "c.3grd");
    // Reset before the checks, because the hook applies to every read and would make later
    // conformal grids fail as well.
    setConformalPrepareHook(nullptr);
    EXPECT_FALSE(refused.header);
    // The layer count in the text shows that the hook runs after the grid counts have been read.
    EXPECT_EQ(refused.error, "transform arrays of 2 layers cannot be built");
    EXPECT_TRUE(refused.values.empty());
}

TEST(GridReader, ValueArrayIsReusedAndEmptiedWithoutABody) {
    TempDir dir;
    GridFilePlan plan = grid3d(4, 4, 4, GridBody::Real, GridLayout::OldBig);
    std::vector<uint8_t> bytes = tools::buildGridFile(plan);
    std::string path = dir.file("r.3grd");
    ASSERT_TRUE(writeFileBytes(path, bytes.data(), bytes.size()));
    // The array already has the right size and holds -7 everywhere, so equality below proves that
    // each value was overwritten. readBytes would not do, as it starts with an empty array.
    std::vector<float> values(64, -7.0f);
    ASSERT_TRUE(readGridPath(path.c_str(), &values, false));
    EXPECT_EQ(values, plan.values);
    // The same path is read again into the full array, this time from a file whose counts are set
    // but whose body is absent.
    plan.body = GridBody::None;
    bytes = tools::buildGridFile(plan);
    ASSERT_TRUE(writeFileBytes(path, bytes.data(), bytes.size()));
    ASSERT_TRUE(readGridPath(path.c_str(), &values, false));
    EXPECT_TRUE(values.empty()) << "a grid without a body leaves no stale values";
}

namespace {

// Reads grid bytes from a memory stream (no file written).
DataHeaderPtr readInMemory(std::vector<uint8_t> bytes, const std::string& path, std::vector<float>* values) {
    bytes.push_back(0);  // fmemopen needs a non-empty buffer; the extra byte is not part of the stream
    // The length leaves out the added byte, but is at least 1. For empty input the stream
    // therefore holds that one byte, which the next line reads away.
    FILE* stream = fmemopen(bytes.data(), bytes.size() - 1 == 0 ? 1 : bytes.size() - 1, "rb");
    if (stream == nullptr) return nullptr;
    if (bytes.size() == 1) std::fgetc(stream);  // an empty file: at its end at once
    DataHeaderPtr header = readGridInner(stream, values, path.c_str());
    // The stream works directly on the buffer, so it is closed before bytes goes out of scope.
    std::fclose(stream);
    return header;
}

}  // namespace

TEST(GridReader, TruncatedOrScrambledFilesNeverReadOutOfBounds) {
    TempDir dir;
    std::string path = dir.file("t.3grd");
    // A fixed seed makes each run damage the same bytes, so a failure can be repeated. The
    // unsigned arithmetic wraps around by definition.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (GridLayout layout : kLayouts) {
        for (GridBody body : {GridBody::Real, GridBody::BrickByte, GridBody::BrickShort}) {
            GridFilePlan plan = grid3d(3, 3, 2, body, layout);
            plan.polygons = {{{0, 1}, {2, 3}}};
            plan.history = {"h"};
            std::vector<uint8_t> whole = tools::buildGridFile(plan);
            // Tries each shorter length, from the empty file to one byte less than the whole.
            for (size_t cut = 0; cut < whole.size(); ++cut) {
                std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<long>(cut));
                std::vector<float> values;
                DataHeaderPtr header = readInMemory(bytes, path, &values);
                // A cut file may still give a header, for instance when it ends between two
                // tokens. What must hold is that any values returned number exactly nx * ny * nz;
                // these plans have no border to add.
                if (header && !values.empty()) {
                    EXPECT_EQ(values.size(), static_cast<size_t>(header->grid->nx * header->grid->ny * header->grid->nz));
                }
            }
            for (int round = 0; round < 200; ++round) {
                std::vector<uint8_t> bytes = whole;
                // The first four bytes, the magic, are kept so that the damage reaches the token
                // reading. The remainder is below size - 4, so adding 4 stays inside the array.
                for (int flips = 0; flips < 3; ++flips) bytes[4 + next() % (bytes.size() - 4)] = static_cast<uint8_t>(next());
                std::vector<float> values;
                DataHeaderPtr header = readInMemory(bytes, path, &values);
                if (header && !values.empty()) {
                    EXPECT_EQ(values.size(), static_cast<size_t>(header->grid->nx * header->grid->ny * header->grid->nz));
                }
            }
        }
    }
}

TEST(GridReader, CountTokensAfterTheBodyMustKeepTheCounts) {
    // A count token after the body that repeats the count is harmless; one that changes it
    // (tested with the broken variants) would leave fewer values than the header says.
    TempDir dir;
    for (GridLayout layout : kLayouts) {
        GridFilePlan plan = grid3d(5, 4, 3, GridBody::Real, layout);
        bool bigEndian = layout != GridLayout::NewLittle;
        // The count 5 as a 4-byte little-endian integer; the big-endian layouts need it as 0, 0,
        // 0, 5.
        std::vector<uint8_t> five = {5, 0, 0, 0};
        if (bigEndian) std::reverse(five.begin(), five.end());
        plan.tokensAfterBody.push_back({kTokNx, five, std::nullopt});
        ReadResult same = readBytes(dir, tools::buildGridFile(plan), true, false, "same.3grd");
        ASSERT_TRUE(same.header) << same.error << " " << layoutName(layout);
        EXPECT_EQ(same.values.size(), 60u);

        // With a changed count the values already read no longer fit the header, so the whole grid
        // is refused and the array left empty.
        ReadResult changed = readBytes(dir, tools::damagedGridFile(GridDamage::CountAfterBody, layout), true, false);
        EXPECT_FALSE(changed.header) << layoutName(layout);
        EXPECT_TRUE(changed.values.empty());
    }
}

TEST(GridReader, DataReadersHandOverTheGridWithoutItsBorder) {
    TempDir dir;
    for (GridBody body : {GridBody::Real, GridBody::BrickShort}) {
        GridFilePlan plan = grid3d(6, 5, 4, body, GridLayout::OldBig);  // stored counts, border included
        plan.border = true;
        std::vector<uint8_t> bytes = tools::buildGridFile(plan);
        std::string path = dir.file("b.3grd");
        ASSERT_TRUE(writeFileBytes(path, bytes.data(), bytes.size()));
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        DataHeaderPtr header = readGrid(file, nullptr, path.c_str());
        ASSERT_TRUE(header) << getErrorText();
        std::vector<float> inner;
        // Leaves out the first and last node along each axis, so 4 * 3 * 2 = 24 of the 120 stored
        // nodes remain. The first is (1, 1, 1), at index 1 + 6 * (1 + 5 * 1) = 37.
        for (int k = 1; k < 3; ++k)
            for (int j = 1; j < 4; ++j)
                for (int i = 1; i < 5; ++i) inner.push_back(plan.values[static_cast<size_t>(i + 6 * (j + 5 * k))]);
        ASSERT_EQ(inner.size(), 24u);
        // Guards after the 24 inner values: nothing is written past them.
        std::vector<float> values(26, -1.0f);
        // The size passed is 24, not the 26 the array has, so the two places behind it must keep
        // their -1.
        EXPECT_EQ(readGrid32Data(*header, file, path.c_str(), values.data(), 24), 0) << getErrorText();
        EXPECT_EQ(std::vector<float>(values.begin(), values.begin() + 24), inner) << "body " << int(body);
        EXPECT_EQ(values[24], -1.0f);
        std::vector<uint16_t> shorts(25, 7);
        EXPECT_EQ(readGrid16Data(*header, file, path.c_str(), shorts.data(), 24), 0) << getErrorText();
        // The real body is converted to 16 bits while its border is being dropped, the brick body
        // only reordered; both must begin with the same inner node.
        EXPECT_EQ(shorts[0], static_cast<uint16_t>(inner[0])) << "body " << int(body);
        EXPECT_EQ(shorts[24], 7);
        EXPECT_EQ(readGrid32Data(*header, file, path.c_str(), values.data(), 23), -1)
            << "room for the inner nodes is needed, not for the stored ones";
        std::fclose(file);
    }
}
