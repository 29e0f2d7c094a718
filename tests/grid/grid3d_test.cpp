/*
 * Checks how Grid3d reads grid files, sound and broken ones, by building each file from a plan,
 * writing it to a scratch directory and opening it. The constructor reads the header and leaves
 * its verdict in values->status; the node values arrive later, through checkNotEmpty or readBody,
 * which can still fail and change that status. Failures also show in getErrorText and in the
 * messages that MessageCapture collects. The reference projection outlives a single grid: a later
 * grid with another projection is refused, so tests call resetReferenceProjection before opening a
 * grid that is to be judged by itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include "data/sv_error.h"
#include "grid/grid3d.h"
#include "grid/xform_grids.h"
#include "grid_test_support.h"
#include "tools/lib/grid_writer.h"

using gridtest::MessageCapture;
using gridtest::writeBytesTo;
using tools::GridBody;
using tools::GridFilePlan;
using tools::GridLayout;

namespace {

// The broken-file test repeats its damages in each of these layouts, so a check that works for one
// byte order alone would be noticed.
const GridLayout kLayouts[] = {GridLayout::OldBig, GridLayout::NewLittle, GridLayout::NewBig};

// A 5 x 4 x 3 grid of pattern values (every seventh node null) in a box Space in UTM zone
// 31. Bodies of codes hold values code x scale + offset, codes 0 .. 199.
GridFilePlan boxPlan(GridBody body = GridBody::Real, float scale = 1.0f, float offset = 0.0f) {
    GridFilePlan plan;
    plan.is3d = true;
    plan.layout = GridLayout::NewLittle;
    plan.nx = 5;
    plan.ny = 4;
    plan.nz = 3;
    plan.body = body;
    plan.scale = scale;
    plan.offset = offset;
    // Without a border the pattern gives 60 values, of which nine are null: nodes 0, 7, 14 and so
    // on up to 56. Several tests below rely on that count of nine.
    plan.values = tools::patternValues(5, 4, 3, true);
    if (body != GridBody::Real && body != GridBody::BrickReal) {
        // Gives stored codes values they can represent exactly. With scale 0.5 and offset 2, node
        // 1 has code 37 and value 20.5, and node 6 has code 222 % 200 = 22 and value 13. Nulls are
        // left alone, so their positions match the other bodies.
        for (size_t i = 0; i < plan.values.size(); ++i)
            if (plan.values[i] < 1e19f) plan.values[i] = static_cast<float>((i * 37) % 200) * scale + offset;
    }
    plan.writeSpaceToken = true;
    plan.space = tools::boxSpace(0, 400, 0, 300, -20, 0);
    plan.space.projection = 1;
    plan.space.zone = 31;
    // The reader turns these unit codes into its own: the header test expects 521 for x and y, and
    // 521 with the downward flag for z.
    plan.space.xyUnits = 8;
    plan.space.zUnits = 8 | 0x1000;
    return plan;
}

// Returns the full path of the written file. A name used twice in one directory replaces the
// earlier file.
std::string writePlan(const testsupport::ScratchDir& dir, const std::string& name, const GridFilePlan& plan) {
    return writeBytesTo(dir.file(name), tools::buildGridFile(plan));
}

}  // namespace

TEST(Grid3dRead, ValueKindFollowsTheFileAndForceFloat) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    struct Case {
        GridBody body;
        bool forceFloat;
        const std::type_info& kind;
    };
    const Case cases[] = {
        {GridBody::Byte, false, typeid(Grid8)},   {GridBody::Byte, true, typeid(Grid32)},
        {GridBody::Short, false, typeid(Grid16)}, {GridBody::Short, true, typeid(Grid32)},
        {GridBody::Real, false, typeid(Grid32)},  {GridBody::BrickByte, false, typeid(Grid8)},
    };
    for (const Case& c : cases) {
        // A scale and offset other than 1 and 0 make a missing conversion visible: code 37 must
        // come back as 20.5, not as 37.
        GridFilePlan plan = boxPlan(c.body, 0.5f, 2.0f);
        std::string path = writePlan(dir, "kind.3grd", plan);
        Grid3d grid(Ascii(path.c_str()), c.forceFloat);
        ASSERT_TRUE(grid.values);
        ASSERT_EQ(grid.values->status, kStatusFine) << getErrorText();
        // typeid applied to a reference to a polymorphic object gives its dynamic type, which here
        // is the storage class the reader chose.
        const GridSv& values = *grid.values;
        EXPECT_EQ(typeid(values), c.kind) << static_cast<int>(c.body) << " force " << c.forceFloat;
        // The values read are the file's, converted by scale and offset where stored as codes.
        ASSERT_EQ(grid.values->checkNotEmpty(0), 0) << getErrorText();
        ASSERT_EQ(grid.values->count(), 60u);
        for (uint64_t i = 0; i < 60; ++i) {
            float expected = plan.values[i];
            // Nulls are compared apart from the rest because the reader hands them back as
            // kGridHuge, whichever way the body stored them.
            if (expected > 1e19f) {
                EXPECT_EQ(grid.values->value(i), kGridHuge) << i;
            } else {
                EXPECT_FLOAT_EQ(grid.values->value(i), expected) << "node " << i;
            }
        }
        EXPECT_EQ(grid.values->nullCount(), 9u);
    }
}

TEST(Grid3dRead, HeaderFieldsAndDefaults) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    GridFilePlan plan = boxPlan();
    std::string bare = writePlan(dir, "bare.3grd", plan);
    // A file with none of the optional tokens shows the defaults: the name "undefined", extraKind
    // 0 and ones in extra.
    Grid3d plain(Ascii(bare.c_str()), false);
    ASSERT_EQ(plain.values->status, kStatusFine);
    EXPECT_EQ(plain.name.str(), "undefined");
    EXPECT_EQ(plain.extraKind, 0);
    EXPECT_EQ(plain.extra[0], 1);
    EXPECT_EQ(plain.extra[3], 1);
    EXPECT_EQ(plain.values->dataType, 0);
    EXPECT_EQ(plain.nx, 5);
    EXPECT_EQ(plain.nz, 3);
    EXPECT_EQ(plain.zUnit.code, 521 | kGridUnitDownward);
    EXPECT_EQ(plain.projection.type, 1);
    EXPECT_EQ(plain.projection.xyUnit.code, 521);
    // Opening reads the header alone. The count stays 0 until checkNotEmpty or readBody brings the
    // values in.
    EXPECT_EQ(plain.values->count(), 0u) << "values wait until asked for";
    EXPECT_EQ(plain.values->flags & kGridDetached, 0u);

    plan.valueName = "Porosity";
    plan.valueUnits = 56;
    plan.gridKind = 4;
    plan.date = "second text";
    plan.history = {"made", "changed"};
    // The minimum is an ordinary number and the maximum is a null. Each is judged separately, so
    // -5 is taken over while the maximum remains kGridHuge.
    plan.extremes = std::make_pair(-5.0f, 1e20f);
    // The first word picks extraKind, and the four after it fill extra: 7 gives kind 2, then 2, 3,
    // 4, 5 go to extra[0] to extra[3].
    plan.integers87 = std::vector<int32_t>{7, 2, 3, 4, 5};
    resetReferenceProjection();
    std::string full = writePlan(dir, "full.3grd", plan);
    Grid3d grid(Ascii(full.c_str()), false);
    ASSERT_EQ(grid.values->status, kStatusFine);
    EXPECT_EQ(grid.name.str(), "Porosity");
    EXPECT_EQ(grid.valueUnit.unitName(), "fraction");
    EXPECT_EQ(grid.values->dataType, 4);
    EXPECT_EQ(grid.values->text3.str(), "second text");
    EXPECT_EQ(grid.values->history, (std::vector<std::string>{"made", "changed"}));
    EXPECT_EQ(grid.values->cachedMinimum, -5.0f);
    EXPECT_EQ(grid.values->cachedMaximum, kGridHuge) << "a null maximum is not taken";
    EXPECT_EQ(grid.extraKind, 2) << "a first word other than 1";
    EXPECT_EQ(grid.extra[0], 2);
    EXPECT_EQ(grid.extra[3], 5);
}

TEST(Grid3dRead, HeaderNullCountBeforeAnyValue) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    struct Case {
        int headerCount;
        uint32_t flags;
    };
    // The grid has 60 nodes, so a header count from 0 to 60 is believable: 60 means all null, 9
    // some and 0 none. The counts -1 and 61 are impossible, and they mark the nulls as still to be
    // counted rather than refusing the file.
    const Case cases[] = {
        {60, kGridHasNulls | kGridAllNull}, {9, kGridHasNulls}, {0, 0}, {-1, kGridNullsStale}, {61, kGridNullsStale}};
    for (const Case& c : cases) {
        GridFilePlan plan = boxPlan();
        plan.nullCount = c.headerCount;
        std::string path = writePlan(dir, "nulls.3grd", plan);
        Grid3d grid(Ascii(path.c_str()), true);
        ASSERT_EQ(grid.values->status, kStatusFine);
        EXPECT_EQ(grid.values->flags & (kGridHasNulls | kGridAllNull | kGridNullsStale), c.flags) << c.headerCount;
        EXPECT_EQ(grid.values->count(), 0u) << "known from the header alone";
    }
    // Whatever token 68 said, a body read counts the nulls itself.
    GridFilePlan wrong = boxPlan();
    // This count is in range, so the header is believed and the grid starts out as all null.
    // Reading the body finds nine nulls, and the all-null flag has to go again.
    wrong.nullCount = 60;
    std::string path = writePlan(dir, "wrong.3grd", wrong);
    Grid3d grid(Ascii(path.c_str()), true);
    ASSERT_EQ(grid.readBody(0), 0);
    EXPECT_EQ(grid.values->nullCount(), 9u);
    EXPECT_EQ(grid.values->flags & kGridAllNull, 0u);
}

TEST(Grid3dRead, FramesOfEveryKind) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    GridFilePlan plan = boxPlan();
    plan.space = tools::rotatedSpace(1000, 2000, -50, 400, 300, 50, 0.5);
    Grid3d rotated(Ascii(writePlan(dir, "rotated.3grd", plan).c_str()), true);
    ASSERT_EQ(rotated.values->status, kStatusFine);
    EXPECT_EQ(rotated.frameKind, kFrameRotatedBox);
    EXPECT_NEAR(rotated.indexToModel[0][3], 1000, 1e-9);
    // The box is 400 long over 4 cells, so one step along i is 100 units, turned by 0.5 radians:
    // cos(0.5) * 100 is about 87.76. In z, 50 over 2 steps gives 25. The last column of the matrix
    // holds the origin.
    EXPECT_NEAR(rotated.indexToModel[0][0], std::cos(0.5) * 100, 1e-9);
    EXPECT_NEAR(rotated.indexToModel[2][2], 25, 1e-9);

    // The axes are three vectors in a row, each spanning the whole grid. Rows of indexToModel
    // stand for model coordinates and columns for index directions, so element [1][0] is the y
    // part of the first axis divided by its 4 steps.
    const double origin[3] = {10, 20, 30}, axes[9] = {300, 100, 0, -100, 300, 0, 0, 0, 40};
    plan.space = tools::frameSpace(origin, axes);
    resetReferenceProjection();
    Grid3d framed(Ascii(writePlan(dir, "frame.3grd", plan).c_str()), true);
    ASSERT_EQ(framed.values->status, kStatusFine);
    EXPECT_EQ(framed.frameKind, kFrameAxes);
    EXPECT_NEAR(framed.indexToModel[1][0], 25, 1e-9);  // 100 over 4 steps
    EXPECT_NEAR(framed.indexToModel[2][3], 30, 1e-9);
}

TEST(Grid3dRead, ConformalGridsInABoxOnly) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    GridFilePlan plan = boxPlan();
    tools::ConformalPlan conformal;
    // The surfaces hold one value per node column, 5 x 4 = 20, and the flags one per cell column,
    // 4 x 3 = 12.
    conformal.base.assign(20, 100.0f);
    conformal.spacing.assign(20, 2.0f);
    conformal.cellFlags.assign(12, 0);
    plan.conformal = conformal;
    std::string path = writePlan(dir, "conformal.3grd", plan);
    Grid3d grid(Ascii(path.c_str()), true);
    ASSERT_EQ(grid.values->status, kStatusFine) << getErrorText() << MessageCapture::all();
    EXPECT_TRUE(grid.isConformal());
    EXPECT_EQ(grid.frameKind, kFrameBox2d);
    // Layer 2 at node (4, 3) lies two spacings from the base: 100 + 2 * 2 = 104.
    const double node[3] = {4, 3, 2};
    EXPECT_FLOAT_EQ(grid.surfaceValue(node), 104.0f);

    const double origin[3] = {0, 0, 0}, axes[9] = {300, 100, 0, -100, 300, 0, 0, 0, 40};
    // The same surfaces in a frame of free axes. The combination is refused while the header is
    // read, before any values are asked for.
    plan.space = tools::frameSpace(origin, axes);
    resetReferenceProjection();
    MessageCapture::clear();
    Grid3d rotated(Ascii(writePlan(dir, "conformal3d.3grd", plan).c_str()), true);
    EXPECT_EQ(rotated.values->status, kStatusCorruptHeader);
    EXPECT_EQ(MessageCapture::all(), "Error: The grid '" + dir.file("conformal3d.3grd") +
                                         "' is conformal and rotated in 3dthis is not supported.\n");

    // Surfaces that do not hold the grid's nodes, or none at all, are refused.
    plan.space = tools::boxSpace(0, 400, 0, 300, -20, 0);
    // One value short of the 20 nodes. The test asks for a refusal without fixing which status it
    // gives.
    plan.conformal->base.assign(19, 100.0f);
    plan.conformal->spacing.assign(19, 1.0f);
    resetReferenceProjection();
    Grid3d shortSurfaces(Ascii(writePlan(dir, "short.3grd", plan).c_str()), true);
    EXPECT_NE(shortSurfaces.values->status, kStatusFine);
    // The conformal part stays in the plan but its arrays are empty, which is reported as missing
    // information instead of being read as an ordinary grid.
    plan.conformal->base.clear();
    plan.conformal->spacing.clear();
    plan.conformal->cellFlags.clear();
    Grid3d missing(Ascii(writePlan(dir, "missing.3grd", plan).c_str()), true);
    EXPECT_EQ(missing.values->status, kStatusCorruptHeader);
    EXPECT_NE(MessageCapture::all().find("missing top internal conformal information"), std::string::npos)
        << MessageCapture::all();
}

TEST(Grid3dRead, StatusesOfRefusedFiles) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    Grid3d absent(Ascii(dir.file("absent.3grd").c_str()), true);
    // The values object exists even when the file does not, which lets a caller read the status
    // without a null check after a failed open.
    ASSERT_TRUE(absent.values);
    EXPECT_EQ(absent.values->status, kStatusDoesNotExist);
    EXPECT_EQ(std::string(getErrorText()), "File \"" + dir.file("absent.3grd") + "\" does not exist");
    EXPECT_EQ(absent.readBody(0), 3) << "no header, no values";

    // A directory exists but cannot be read as a grid, so it counts as a corrupt header and not as
    // a missing file.
    Grid3d directory(Ascii(dir.path().c_str()), true);
    EXPECT_EQ(directory.values->status, kStatusCorruptHeader);

    std::string garbage = writeBytesTo(dir.file("garbage.3grd"), {'a', 'b', 'c', 'd', 'e'});
    Grid3d refused(Ascii(garbage.c_str()), true);
    EXPECT_EQ(refused.values->status, kStatusCorruptHeader);
    EXPECT_NE(MessageCapture::all().find("Magic number wrong in grid"), std::string::npos);

    GridFilePlan flat = boxPlan();
    // A 2D header may be sound in itself, so it has a status of its own, apart from corrupt.
    flat.is3d = false;
    flat.nz = 1;
    Grid3d twoD(Ascii(writePlan(dir, "flat.3grd", flat).c_str()), true);
    EXPECT_EQ(twoD.values->status, kStatusUnexpectedHeader);

    resetReferenceProjection();
    // After the reset, this grid sets the projection that the next one is held against. The second
    // differs in its zone alone, 32 against 31, and that is enough to refuse it.
    Grid3d first(Ascii(writePlan(dir, "first.3grd", boxPlan()).c_str()), true);
    ASSERT_EQ(first.values->status, kStatusFine);
    GridFilePlan otherZone = boxPlan();
    otherZone.space.zone = 32;
    Grid3d second(Ascii(writePlan(dir, "second.3grd", otherZone).c_str()), true);
    EXPECT_EQ(second.values->status, kStatusInconsistentProjection);
    EXPECT_EQ(std::string(getErrorText()),
              "File \"" + dir.file("second.3grd") + "\" has a projection not consistent with others");

    // A header of a billion nodes over a body of four: refused before any memory is taken.
    GridFilePlan vast = boxPlan();
    // 1024 cubed is 1,073,741,824 nodes, which as 4-byte values would need 4 GiB, while the token
    // added below carries 16 bytes.
    vast.nx = vast.ny = vast.nz = 1024;
    vast.body = GridBody::None;
    vast.extraTokens.push_back({30, std::vector<uint8_t>(16, 0), std::nullopt});
    resetReferenceProjection();
    Grid3d claims(Ascii(writePlan(dir, "vast.3grd", vast).c_str()), true);
    ASSERT_EQ(claims.values->status, kStatusFine) << "the header itself is sound";
    // The claim is tested against the file when the body is read. The status then turns from fine
    // to corrupt, and no values are kept.
    EXPECT_EQ(claims.readBody(0), 3);
    EXPECT_EQ(claims.values->status, kStatusCorrupt);
    EXPECT_EQ(claims.values->count(), 0u);
    GridFilePlan headerOnly = boxPlan();
    headerOnly.body = GridBody::None;
    resetReferenceProjection();
    Grid3d bodiless(Ascii(writePlan(dir, "bodiless.3grd", headerOnly).c_str()), true);
    // A file that ends after its header opens without complaint too, and fails when its values are
    // first needed.
    EXPECT_NE(bodiless.values->checkNotEmpty(0), 0);
    EXPECT_EQ(bodiless.values->status, kStatusCorrupt);

    // A frame with no volume (a z range of nothing over three layers).
    GridFilePlan thin = boxPlan();
    // With z from 5 to 5 the step between layers is zero, so the frame has no volume and is
    // refused with the header.
    thin.space = tools::boxSpace(0, 400, 0, 300, 5, 5);
    resetReferenceProjection();
    Grid3d flatFrame(Ascii(writePlan(dir, "thin.3grd", thin).c_str()), true);
    EXPECT_EQ(flatFrame.values->status, kStatusCorruptHeader);
}

TEST(Grid3dRead, BlankFileNamesAndUndefinedGrids) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    std::string path = writePlan(dir, "grid.3grd", boxPlan());
    Grid3d grid(Ascii(path.c_str()), true);
    // The header is already loaded and fine, so the blank name is the one reason left for the read
    // to fail.
    grid.values->fileName = FileName();
    EXPECT_EQ(grid.readBody(0), 3);
    EXPECT_EQ(MessageCapture::all(), "Error: Grid could not be read because its filename is blank.\n");
    EXPECT_EQ(grid.values->count(), 0u);

    // With this flag set, a blank name yields a grid of the header's size with all 60 nodes null,
    // and the null flags are settled at once instead of being left stale.
    grid.allowBlankFile = true;
    ASSERT_EQ(grid.readBody(0), 0);
    EXPECT_EQ(grid.values->count(), 60u);
    EXPECT_EQ(grid.values->nullCount(), 60u);
    EXPECT_EQ(grid.values->flags & (kGridHasNulls | kGridAllNull | kGridNullsStale), kGridHasNulls | kGridAllNull);
    EXPECT_EQ(grid.values->value(59), kGridHuge);

    MessageCapture::clear();
    // Setting the size drops the values even though 5 is what nx already was, and leaves the grid
    // undefined. The next read is refused with a different message, although allowBlankFile is
    // still set.
    grid.setNx(5);
    EXPECT_EQ(grid.values->count(), 0u);
    EXPECT_EQ(grid.readBody(0), 3);
    EXPECT_EQ(MessageCapture::all(), "Error: Attempt to access undefined grid\n");
}

TEST(Grid3dRead, AReplacedFileGivesNoValues) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    GridFilePlan plan = boxPlan();
    std::string path = writePlan(dir, "grid.3grd", plan);
    Grid3d grid(Ascii(path.c_str()), true);
    ASSERT_EQ(grid.values->checkNotEmpty(0), 0);
    // Dropping the values makes the next checkNotEmpty go back to the file, which is the moment at
    // which a replaced file can be noticed.
    grid.values->clearIfUnlocked();
    ASSERT_EQ(grid.values->count(), 0u);
    ASSERT_EQ(grid.values->checkNotEmpty(0), 0) << "the same file reads again";
    EXPECT_FLOAT_EQ(grid.values->value(1), 1.0f);

    // Another grid of the same size put in its place.
    GridFilePlan other = plan;
    // Adding 1 to each real value and leaving the nulls keeps the file's shape and null positions
    // the same, so neither node count nor null count gives the replacement away.
    for (float& v : other.values) v = v > 1e19f ? v : v + 1.0f;
    std::string replacement = writePlan(dir, "other.3grd", other);
    // The rename puts the other file under the path that the open grid remembers.
    std::filesystem::rename(replacement, path);
    grid.values->clearIfUnlocked();
    // Had the read been accepted, the header in memory would have been paired with another grid's
    // values. Instead the grid becomes corrupt and stays empty.
    EXPECT_NE(grid.values->checkNotEmpty(0), 0);
    EXPECT_EQ(grid.values->status, kStatusCorrupt);
    EXPECT_EQ(grid.values->count(), 0u);
    EXPECT_EQ(std::string(getErrorText()), "File \"" + path + "\" is corrupt");
}

TEST(Grid3dRead, BorderedGridsLoseTheirBorder) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    GridFilePlan plan = boxPlan();
    plan.border = true;
    // The stored sizes include one border node at each end of each axis: 7 x 6 x 5 leaves 5 x 4 x
    // 3 = 60 inner nodes.
    plan.nx = 7;
    plan.ny = 6;
    plan.nz = 5;
    plan.values = tools::patternValues(7, 6, 5, false);
    plan.nullCount = 3;  // counted with the border: not to be trusted for the inner nodes
    Grid3d grid(Ascii(writePlan(dir, "border.3grd", plan).c_str()), true);
    ASSERT_EQ(grid.values->status, kStatusFine);
    EXPECT_EQ(grid.nodeCount(), 60u);
    EXPECT_TRUE(grid.values->flags & kGridNullsStale);
    // This read passes 1, where the other tests pass 0, and its values come back as differences
    // from their mean.
    ASSERT_EQ(grid.readBody(1), 0);
    // Inner node (i, j, k) is stored node (i + 1, j + 1, k + 1); the mean is removed.
    double sum = 0;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 5; ++i) sum += (i + 1) + 100 * (j + 1) + 10000 * (k + 1);
    // The mean of the inner nodes is 3 + 250 + 20000 = 20253. The first inner node, 10101 in the
    // file, is therefore held as -10152 and the last, 30405, as 10152. Adding the mean back
    // recovers the written numbers.
    float mean = static_cast<float>(sum / 60);
    EXPECT_FLOAT_EQ(grid.values->value(0) + mean, 1 + 100 + 10000);
    EXPECT_FLOAT_EQ(grid.values->value(59) + mean, 5 + 400 + 30000);
}

TEST(Grid3dRead, EveryBrokenFileIsRefused) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    std::string path = dir.file("broken.3grd");
    int refused = 0;
    for (GridLayout layout : kLayouts) {
        for (tools::GridDamage damage : tools::allGridDamages()) {
            // Each damaged grid must be refused for its own damage. Without the reset, a
            // projection left by an earlier file could cause the refusal instead.
            resetReferenceProjection();
            writeBytesTo(path, tools::damagedGridFile(damage, layout));
            Grid3d grid(Ascii(path.c_str()), true);
            ASSERT_TRUE(grid.values);
            // A damage may show in the header or in the body alone. The values are requested just
            // when the header passed, so either stage may catch it.
            bool failed = grid.values->status != kStatusFine || grid.values->checkNotEmpty(0) != 0;
            EXPECT_TRUE(failed) << tools::gridDamageName(damage);
            if (failed) ++refused;
            if (grid.values->status == kStatusFine) {
                EXPECT_EQ(grid.values->count(), 0u) << "no values are kept from a broken body";
            }
        }
        for (tools::ByteGridDamage damage : tools::allByteGridDamages()) {
            writeBytesTo(path, tools::damagedByteGridFile(damage, layout));
            // Force float is off here, so byte bodies are read in their own kind and not converted
            // on the way in.
            Grid3d grid(Ascii(path.c_str()), false);
            bool failed = grid.values->status != kStatusFine || grid.values->checkNotEmpty(0) != 0;
            EXPECT_TRUE(failed) << tools::byteGridDamageName(damage);
        }
    }
    // If the list of damages were empty, the loops would check nothing and still pass. This count
    // rules that out for the first list.
    EXPECT_GT(refused, 0);
}

// A grid in the suite's oldest layout (record-framed, a 320-byte text header) reads through
// the grid library as any other 3D grid: its header, then its values on first use, node for
// node as written, with or without its trailer records and projection record; a legacy
// grid whose data or trailer record is broken is still refused.
TEST(Grid3dRead, ALegacyGridReadsItsValues) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    const std::string path = dir.file("plain.3grd");
    // Four trailer counts, two projection settings and two force-float settings make 16 files,
    // each written over the last at the same path.
    for (int trailer = 0; trailer <= 3; ++trailer) {
        for (bool projection : {false, true}) {
            for (bool forceFloat : {false, true}) {
                SCOPED_TRACE("trailer " + std::to_string(trailer) + (projection ? ", projection" : "") +
                             (forceFloat ? ", force float" : ""));
                resetReferenceProjection();
                tools::LegacyGridPlan plan = tools::legacyGrid3dPlan(5, 4, 3);
                plan.trailerRecords = trailer;
                plan.withProjection = projection;
                writeBytesTo(path, tools::buildLegacyGrid(plan));
                Grid3d grid(Ascii(path.c_str()), forceFloat);
                ASSERT_TRUE(grid.values);
                ASSERT_EQ(grid.values->status, kStatusFine) << capture.all();
                // The values are 32-bit floats with or without force float, so both settings must
                // give the same kind.
                EXPECT_EQ(typeid(*grid.values), typeid(Grid32));
                EXPECT_EQ(grid.nx, 5);
                EXPECT_EQ(grid.ny, 4);
                EXPECT_EQ(grid.nz, 3);
                EXPECT_DOUBLE_EQ(grid.range[1], 100.0);
                EXPECT_DOUBLE_EQ(grid.range[5], 10.0);
                ASSERT_EQ(grid.values->checkNotEmpty(0), 0) << capture.all();
                ASSERT_EQ(grid.values->count(), plan.values.size());
                for (size_t i = 0; i < plan.values.size(); ++i)
                    ASSERT_EQ(grid.values->value(i), plan.values[i]) << "node " << i;
                // Messages are not cleared inside the loops, so one left by any earlier
                // combination would also fail here. A sound legacy grid must read without a
                // warning.
                EXPECT_EQ(capture.all(), "");
            }
        }
    }
    for (tools::LegacyDamage damage : {tools::LegacyDamage::DataLengthWrong, tools::LegacyDamage::TrailerLengthWrong,
                                        tools::LegacyDamage::Truncated}) {
        writeBytesTo(path, tools::damagedLegacyGrid(damage));
        Grid3d grid(Ascii(path.c_str()), true);
        ASSERT_TRUE(grid.values);
        // As with the damages above, either the header or the first request for values may refuse
        // the file.
        EXPECT_TRUE(grid.values->status != kStatusFine || grid.values->checkNotEmpty(0) != 0)
            << tools::legacyDamageName(damage);
    }
}
