// The renderer's node values, indicator masking, colour cache, volumes and picks (no
// display needed: nothing here draws).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "grid/ren3grd.h"
#include "grid_test_support.h"
#include "render_test_support.h"
#include "tools/lib/grid_writer.h"
#include "tools/lib/indicator_writer.h"

using gridtest::fillValues;
using gridtest::makeBlockLut;
using gridtest::MessageCapture;
using gridtest::writeBytesTo;

namespace {

// Drives Ren3grd objects with known values and checks what masking, colouring, measuring and
// picking make of them. The indicator tests write the grid and its codes to scratch files, because
// a nulled value can come back only by reading the grid file again; most colour and geometry tests
// fill small grids in memory. No state passes between tests, since each builds its own renderers
// and files. The calls follow one order: load or fill, set the table or the selections, ask for
// the colours, then measure or pick.
const int kNx = 6, kNy = 5, kNz = 4;

// A real-valued grid of kNx x kNy x kNz nodes (value = node number + 0.25, one null at
// node 7) in the box 0..100 x 0..50 x 0..10.
std::string writeGrid(const testsupport::ScratchDir& dir, int nx = kNx, int ny = kNy, int nz = kNz) {
    tools::GridFilePlan plan;
    plan.is3d = true;
    plan.nx = nx, plan.ny = ny, plan.nz = nz;
    plan.body = tools::GridBody::Real;
    // The 1e20f written for node 7 comes back from the file as HUGE_VALF, the null that the tests
    // compare with. The other values are exact in a float, so they can be tested for equality.
    for (int n = 0; n < nx * ny * nz; ++n) plan.values.push_back(n == 7 ? 1e20f : n + 0.25f);
    return writeBytesTo(dir.file("values.3grd"), tools::buildGridFile(plan));
}

// Zones "Upper", "Middle", "Lower" (ids 0..2) and blocks "West", "East" (ids 0, 1): entry e
// is zone e % 3 in block e / 3. Node codes: entry of (zone by layer, block by x), 0xFFFF at
// node 0, entry 9 (beyond the attributes' six) at node 1.
tools::IndicatorGridPlan zonePlan(int nx = kNx, int ny = kNy, int nz = kNz) {
    tools::IndicatorGridPlan plan;
    plan.nx = nx, plan.ny = ny, plan.nz = nz;
    plan.geometryCode = 2;
    // Low and high end for x, y and z in turn; an indicator grid whose box differs from the value
    // grid's is refused.
    plan.geometry = {0, 100, 0, 50, 0, 10};
    tools::IndicatorAttributePlan zone{"Zone", {}, {}}, block{"FaultBlock", {}, {}};
    const char* zones[3] = {"Upper", "Middle", "Lower"};
    const char* blocks[2] = {"West", "East"};
    // Names and ids grow in parallel, so index e means the same entry in both attributes: e = 4 is
    // zone 1, Middle, in block 1, East.
    for (int e = 0; e < 6; ++e) {
        zone.names.push_back(zones[e % 3]);
        zone.ids.push_back(e % 3);
        block.names.push_back(blocks[e / 3]);
        block.ids.push_back(e / 3);
    }
    plan.attributes = {zone, block};
    // x runs fastest, so codes[n] belongs to node n of the value grid. With nx = 6 the block part
    // is 0 for x = 0..2 and 3 for x = 3..5; layer 3 wraps round to zone 0, so Upper fills layers 0
    // and 3 of four.
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) plan.codes.push_back(static_cast<uint16_t>((x * 2 / nx) * 3 + z % 3));
    // The loop gave both nodes code 0, which the selections below keep shown, so it takes the
    // special codes to hide them.
    plan.codes[0] = 0xFFFF;
    plan.codes[1] = 9;
    return plan;
}

std::string writeIndicator(const testsupport::ScratchDir& dir, const tools::IndicatorGridPlan& plan,
                           const std::string& name = "zones.3igrd") {
    return writeBytesTo(dir.file(name), tools::buildIndicatorGrid(plan));
}

// A renderer that counts the reads of its values.
class CountingRenderer : public Ren3grd {
public:
    using Ren3grd::Ren3grd;
    // Counts before the read, so a failed read counts too. A read made while the base class is
    // being constructed does not reach this override, so a new renderer starts at 0.
    int readBody(int removeMean) override {
        ++reads;
        return Ren3grd::readBody(removeMean);
    }
    int reads = 0;
};

// The cast throws std::bad_cast if the values are not a Grid32, so a wrong value type ends the
// test at once.
const std::vector<float>& floatsOf(Ren3grd& renderer) { return dynamic_cast<Grid32&>(*renderer.values).values; }

}  // namespace

// ---- Indicator grids ----------------------------------------------------------------------

TEST(RendererIndicator, DeselectingAZoneNullsExactlyItsNodesAtTheNextLoad) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    CountingRenderer renderer{Ascii(writeGrid(dir).c_str())};
    ASSERT_EQ(renderer.values->status, 0);
    tools::IndicatorGridPlan plan = zonePlan();
    ASSERT_EQ(renderer.loadIndicatorGrid(writeIndicator(dir, plan).c_str()), 0) << MessageCapture::all();

    Array<Ascii> names;
    renderer.zoneSelection(names);
    // There is one name per entry, not per distinct zone: six names for three zones, with names[1]
    // for entry 1 and names[4] for entry 4.
    ASSERT_EQ(names.count(), 6u);
    EXPECT_EQ(names[1].str(), "Middle");
    renderer.faultBlockSelection(names);
    EXPECT_EQ(names[4].str(), "East");

    // "Middle" off, then "Lower" off too: two selections, one reload at the next use.
    const uint8_t middleOff[3] = {1, 0, 1}, lowerOffToo[3] = {1, 0, 0};
    // Both arrays are indexed by zone id, and the second still has Middle at 0, so it holds the
    // complete selection.
    ASSERT_EQ(renderer.setZoneSelection(middleOff, 3), 0);
    ASSERT_EQ(renderer.setZoneSelection(lowerOffToo, 3), 0);
    EXPECT_EQ(renderer.reads, 0);
    ASSERT_EQ(renderer.voxelColors(), 0);
    ASSERT_EQ(renderer.voxelColors(), 0);
    // The first voxelColors reads the file once for both selections; the second finds nothing
    // changed and reads nothing.
    EXPECT_EQ(renderer.reads, 1);
    const std::vector<float>& values = floatsOf(renderer);
    for (size_t n = 0; n < values.size(); ++n) {
        uint16_t code = plan.codes[n];
        // Node 7 needs its own term: its code is 0 (x = 1, layer 0), so the mask keeps it and its
        // own null hides it. Code 3, Upper in East, counts as shown because 3 % 3 = 0.
        bool shown = n != 7 && code < 6 && code % 3 == 0;
        EXPECT_EQ(values[n] != HUGE_VALF, shown) << "node " << n << " code " << code;
        if (shown) {
            EXPECT_EQ(values[n], n + 0.25f);
        }
    }
    // The fault block "East" off as well: only Upper West stays.
    const uint8_t eastOff[2] = {1, 0};
    // The zone selection stays in force, so an entry must now pass both: code 3 drops out for its
    // block and code 0 is left.
    ASSERT_EQ(renderer.setFaultBlockSelection(eastOff, 2), 0);
    EXPECT_EQ(renderer.colors, nullptr) << "a selection drops the colour cache";
    ASSERT_EQ(renderer.applyIndicatorMask(), 0);
    for (size_t n = 0; n < floatsOf(renderer).size(); ++n) {
        uint16_t code = plan.codes[n];
        // Code 0 was given to x = 0..2 in five rows of layers 0 and 3, 30 nodes; without nodes 0,
        // 1 and 7, 27 keep their value.
        EXPECT_EQ(floatsOf(renderer)[n] != HUGE_VALF, n != 7 && code == 0) << "node " << n;
    }
    // Dropping the indicator grid brings every value back.
    renderer.dropIndicatorGrid();
    // A nulled float holds nothing to restore, so the values must be read again even though no
    // mask is left; the one remaining null is node 7.
    ASSERT_EQ(renderer.applyIndicatorMask(), 0);
    EXPECT_EQ(floatsOf(renderer)[0], 0.25f);
    EXPECT_EQ(renderer.values->nullCount(), 1u);
}

TEST(RendererIndicator, WithoutAttributesEveryCodeButNoValueIsShown) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    Ren3grd renderer{Ascii(writeGrid(dir).c_str())};
    tools::IndicatorGridPlan plan = zonePlan();
    // The codes stay as they are, so node 1 still holds 9, but there is no list of entries left
    // for it to lie beyond.
    plan.attributes.clear();
    ASSERT_EQ(renderer.loadIndicatorGrid(writeIndicator(dir, plan).c_str()), 0);
    EXPECT_EQ(renderer.setZoneSelection(nullptr, 0), 3) << "no Zone attribute";
    ASSERT_EQ(renderer.applyIndicatorMask(), 0);
    const std::vector<float>& values = floatsOf(renderer);
    EXPECT_EQ(values[0], HUGE_VALF) << "0xFFFF is never shown";
    EXPECT_EQ(values[1], 1.25f) << "any other code is";
    // The two are node 0, for its code, and node 7, for its own value.
    EXPECT_EQ(renderer.values->nullCount(), 2u);
}

TEST(RendererIndicator, MismatchedGridsAreRefusedWithTheirMessages) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    Ren3grd renderer{Ascii(writeGrid(dir, 10, 10, 6).c_str())};
    ASSERT_EQ(renderer.values->status, 0);
    struct Case {
        const char* name;
        tools::IndicatorGridPlan plan;
        const char* message;
    };
    tools::IndicatorGridPlan shifted = zonePlan(10, 10, 6);
    // Moves the x range by 5 but keeps its length of 100 and the node counts, so only the position
    // can cause the refusal.
    shifted.geometry = {5, 105, 0, 50, 0, 10};
    const Case cases[] = {
        {"10 x 10 x 5", zonePlan(10, 10, 5), "Error: Indicator grid resolution does not match the 3d grid"},
        {"shifted origin", shifted, "Error: Indicator grid space does not match the 3d grid"},
    };
    for (const Case& c : cases) {
        // The capture outlives the loop's passes, so it is emptied to compare each case's message
        // alone.
        MessageCapture::clear();
        EXPECT_EQ(renderer.loadIndicatorGrid(writeIndicator(dir, c.plan).c_str()), 3) << c.name;
        EXPECT_EQ(renderer.indicator, nullptr) << c.name;
        EXPECT_EQ(MessageCapture::all(), std::string(c.message) + "\n") << c.name;
    }
    EXPECT_EQ(renderer.loadIndicatorGrid(dir.file("missing.3igrd").c_str()), 3);
    // A matching grid still loads after three failed attempts, so a refusal leaves the renderer
    // usable.
    EXPECT_EQ(renderer.loadIndicatorGrid(writeIndicator(dir, zonePlan(10, 10, 6)).c_str()), 0);
}

// ---- Values, range and the colour cache ---------------------------------------------------

TEST(RendererValues, RangeSkipsNullsAndUnreadableValuesFailCleanly) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    std::string path = writeGrid(dir);
    Ren3grd renderer{Ascii(path.c_str())};
    makeBlockLut(renderer.colorLut);
    EXPECT_FALSE(renderer.isEntirelyNull());
    EXPECT_EQ(renderer.minValue(), 0.25f);
    EXPECT_EQ(renderer.maxValue(), kNx * kNy * kNz - 1 + 0.25f) << "the null at node 7 is skipped";

    // The file goes away: the values cannot be read again once dropped.
    renderer.values->clearIfUnlocked();
    // Removed only now, as the constructor had to read it. With the floats dropped too, the calls
    // that need them must report 3.
    std::filesystem::remove(path);
    EXPECT_EQ(renderer.voxelColors(), 3);
    EXPECT_EQ(renderer.colors, nullptr) << "no cache from missing values";
    EXPECT_EQ(renderer.render(), 3) << "nothing of the grid is drawn";
    // The range found earlier answers this, so missing values are not mistaken for nulls.
    EXPECT_FALSE(renderer.isEntirelyNull());
    EXPECT_EQ(renderer.applyIndicatorMask(), 3);
    EXPECT_EQ(renderer.buildIsoSurfaces(), 3);
    EXPECT_EQ(renderer.isoSurfaces, nullptr) << "no isosurfaces from missing values";
    renderer.scanValueRange();
    EXPECT_EQ(renderer.minValue(), 0.25f) << "the stored range stays";
}

TEST(RendererValues, AllNullGridIsEntirelyNullAndPlainGridHasItsOwnRange) {
    Ren3grd nulls(3, 2, 2);
    fillValues(nulls, [](int, int, int) { return HUGE_VALF; });
    // fillValues writes the floats directly and touches no flags, so the test sets this one
    // itself.
    nulls.values->flags |= kGridNullsStale;
    EXPECT_TRUE(nulls.isEntirelyNull());
    EXPECT_EQ(nulls.minValue(), HUGE_VALF) << "nothing to scan: asked again next time";
    Ren3grd plain(3, 2, 2);
    fillValues(plain, [](int x, int y, int z) { return -2.0f + x + 10.0f * y + 100.0f * z; });
    EXPECT_FALSE(plain.isEntirelyNull());
    EXPECT_EQ(plain.minValue(), -2.0f);
    // The last node has the maximum: -2 + 2 + 10 + 100 = 110.
    EXPECT_EQ(plain.maxValue(), 110.0f);
}

TEST(RendererValues, TheCacheFollowsTheTablesMappingButNotItsBounds) {
    Ren3grd renderer(4, 3, 2);
    fillValues(renderer, [](int x, int, int) { return 2.5f * x; });
    makeBlockLut(renderer.colorLut);
    ASSERT_EQ(renderer.voxelColors(), 0);
    const VoxelUint8* first = renderer.colors.get();
    // Copied, because a rebuild may destroy the cache that first points to.
    uint32_t firstStamp = first->stamp;
    EXPECT_GT(firstStamp, renderer.colorLut.stamp);
    // New bounds: a new stamp, the same mapping; the indices still hold.
    renderer.colorLut.setLower(3.0f);
    ASSERT_EQ(renderer.voxelColors(), 0);
    EXPECT_EQ(renderer.colors.get(), first);
    // A new mapping: the cache is rebuilt with a later stamp.
    const float values[2] = {0.0f, 20.0f};
    const int rgb[6] = {0, 0, 0, 255, 255, 255};
    renderer.colorLut.setContinuous(values, rgb, 2);
    ASSERT_EQ(renderer.voxelColors(), 0);
    // Stamps are compared and not addresses, since a new cache may be allocated where the old one
    // was.
    EXPECT_GT(renderer.colors->stamp, firstStamp);
    // Node x = 3 holds 2.5 * 3 = 7.5, which the new table places on 0..20 and not on 0..10.
    EXPECT_EQ(renderer.colors->indexAt(3, 0, 0), static_cast<unsigned>(renderer.colorLut.indexOf(7.5f)));
    // A stepped table refuses volume textures and isosurfaces.
    renderer.colorLut.setStepped(values, rgb, 2);
    EXPECT_EQ(renderer.createVolumeTextures(), 3);
    EXPECT_EQ(renderer.volume, nullptr);
    EXPECT_EQ(renderer.buildIsoSurfaces(), 3);
    EXPECT_EQ(renderer.isoSurfaces, nullptr);
}

// ---- Volumes and picks --------------------------------------------------------------------

TEST(RendererGeometry, EnclosedVolumeIsPositiveInEveryFrame) {
    struct Case {
        const char* name;
        bool downward;
        bool leftHanded;
    };
    const Case cases[] = {{"plain", false, false}, {"downward z", true, false}, {"left-handed frame", false, true}};
    for (const Case& c : cases) {
        Ren3grd renderer(3, 3, 3);
        fillValues(renderer, [](int, int, int) { return 5.0f; });
        makeBlockLut(renderer.colorLut);
        if (c.leftHanded) {
            // u runs along y and v along x, so (u x v) . w = -1000: the determinant is negative
            // while the box has the same size as the plain one.
            const double origin[3] = {0, 0, 0}, u[3] = {0, 10, 0}, v[3] = {20, 0, 0}, w[3] = {0, 0, 5};
            renderer.setFrame3d(origin, u, v, w);
        } else {
            renderer.setBox(0, 20, 0, 10, 0, 5);
        }
        if (c.downward) renderer.zUnit = GridUnit(514 | kGridUnitDownward);
        EXPECT_EQ(renderer.enclosedVolume(), -1.0) << c.name << ": nothing measurable attached";
        renderer.voxelBlocks = true;
        ASSERT_EQ(renderer.voxelColors(), 0);
        // 3 nodes per axis span 2 x 2 x 2 cells of 10 x 5 x 2.5, so 8 * 125 = 1000. A signed
        // determinant would give -1000 in the mirrored frames.
        EXPECT_NEAR(renderer.enclosedVolume(), 1000.0, 1e-9) << c.name;
    }
}

TEST(RendererGeometry, PicksMeetWhatRenderDraws) {
    Ren3grd renderer(3, 3, 3);
    fillValues(renderer, [](int, int, int) { return 5.0f; });
    makeBlockLut(renderer.colorLut);
    renderer.setBox(0, 20, 0, 10, 0, 4);
    const double point[3] = {10, 5, 100}, down[3] = {0, 0, -1};
    EXPECT_EQ(renderer.pick(point, down), HUGE_VAL) << "no voxel blocks";
    renderer.voxelBlocks = true;
    ASSERT_EQ(renderer.voxelColors(), 0);
    EXPECT_NEAR(renderer.pick(point, down), 96.0, 1e-5) << "the top at z = 4";
    const double side[3] = {-30, 5, 2}, east[3] = {2, 0, 0};
    EXPECT_NEAR(renderer.pick(side, east), 15.0, 1e-5) << "the x = 0 face, half a ray away per 2 units";
    // Drawn mirrored (z negated) for a downward z unit: from above, the first face met is
    // the one drawn at z = 0.
    renderer.zUnit = GridUnit(514 | kGridUnitDownward);
    EXPECT_NEAR(renderer.pick(point, down), 100.0, 1e-5);
    // The colour cache still exists here; switching the blocks off is enough to end the picks.
    renderer.voxelBlocks = false;
    EXPECT_EQ(renderer.pick(point, down), HUGE_VAL);
}
