// Tests of the Space block: writers, reader, and broken blocks.
#include "data/space_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/container.h"
#include "tools/lib/container_writer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The bytes a writer puts in a temporary file.
std::vector<uint8_t> written(const Space& space, int kind, int* reported) {
    // The stream starts at offset 0, so ftell after the write gives the length really written,
    // while *reported holds the count the writer returned. The tests compare the two.
    FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    *reported = kind == 2 ? SpaceWr(&space, file) : SpaceWrOld(&space, file);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(file)));
    // A stream open for both writing and reading needs a repositioning call before it changes from
    // one to the other.
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// Returns an open stream standing at its first byte, which the caller must close. An empty vector
// gives an empty file, which the cut at length 0 needs.
FILE* fileWith(const std::vector<uint8_t>& bytes) {
    FILE* file = std::tmpfile();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}

// Works on a copy, so the geometry is kept and the caller's Space gains no projection. The
// parameters run -1, -0.5, 0, 0.5 and so on: they all differ, so a shifted or swapped one shows,
// and they are exact in binary, so they can be compared with plain equality.
Space withProjection(Space s) {
    s.projection = 9;
    s.zone = 0;
    s.ellipsoid = 7;
    for (int i = 0; i < kProjParamCount; ++i) s.projParams[i] = 0.5 * i - 1;
    s.xyUnits = 1;
    s.zUnits = 1 | 0x1000;
    s.zDatum = 12.5;
    return s;
}

// The code is what SpaceGeomCode must return, and the size counts the whole block with its kind
// word. The older form is 8 bytes shorter.
struct Sample {
    const char* name;
    Space space;
    int code;
    size_t size;  // current form
};

// Sizes add up as kind word, geometry, projection and units. A 2D box takes 4 + 36 + 4 + 16 = 60
// bytes, where 36 is a 4-byte code and four doubles. Projection -1 takes 4 bytes and a projection
// with its parameters 132. The same s passes from setter to setter, so each must replace the
// geometry left by the one before.
std::vector<Sample> samples() {
    std::vector<Sample> out;
    Space s;
    ProjReferenceReset();
    SpaceReset(&s);
    out.push_back({"reset", s, 0, 28});
    SpaceSetXY(&s, 0, 10, 0, 20, false);
    out.push_back({"2D box", s, 1, 4 + 36 + 4 + 16});
    SpaceSetBox(&s, 0, 10, 0, 20, -5, 5, false);
    out.push_back({"3D box", s, 2, 76});
    SpaceSetRotated(&s, 1, 2, 30, 40, 0.25, false);
    out.push_back({"rotated 2D", s, 4, 4 + 44 + 4 + 16});
    SpaceSetRotated3d(&s, 1, 2, -100, 30, 40, 60, kPi / 3, false);
    out.push_back({"rotated 3D", withProjection(s), 5, 4 + 60 + 132 + 16});
    // The axes are neither along x, y and z nor all positive, so the frame is not reduced to a
    // plain box.
    double axes[9] = {1, 2, 0, -2, 1, 0, 0, 0.5, -3};
    SpaceReset(&s);
    SpaceSetFrame(&s, 7, 8, 9, axes, false);
    out.push_back({"3D frame", withProjection(s), 8, 4 + 100 + 132 + 16});
    // Angle 0 must bring the Space back from a 3D frame to the plain 2D box, with geometry code 1
    // instead of 4.
    SpaceSetRotated(&s, 1, 2, 30, 40, 0, false);
    out.push_back({"rotated with angle 0", s, 1, 4 + 36 + 4 + 16});
    return out;
}

void expectSameSpace(const Space& a, const Space& b, const char* name) {
    EXPECT_EQ(a.frameKind, b.frameKind) << name;
    EXPECT_EQ(a.flags, b.flags) << name;
    EXPECT_EQ(a.xmin, b.xmin) << name;
    EXPECT_EQ(a.xmax, b.xmax) << name;
    EXPECT_EQ(a.ymin, b.ymin) << name;
    EXPECT_EQ(a.ymax, b.ymax) << name;
    // The test for equality comes first because unset bounds are infinite: infinity minus infinity
    // is NaN, and no comparison with NaN holds.
    auto close = [](double x, double y) { return x == y || std::fabs(x - y) < 1e-9; };
    EXPECT_TRUE(close(a.zmin, b.zmin)) << name << ": zmin " << a.zmin << " against " << b.zmin;
    EXPECT_TRUE(close(a.zmax, b.zmax)) << name << ": zmax " << a.zmax << " against " << b.zmax;
    EXPECT_EQ(a.xyUnits, b.xyUnits) << name;
    EXPECT_EQ(a.zUnits, b.zUnits) << name;
    EXPECT_EQ(a.zDatum, b.zDatum) << name;
    EXPECT_EQ(a.projection, b.projection) << name;
    EXPECT_EQ(a.zone, b.zone) << name;
    EXPECT_EQ(a.ellipsoid, b.ellipsoid) << name;
    for (int i = 0; i < kProjParamCount; ++i) EXPECT_EQ(a.projParams[i], b.projParams[i]) << name << " param " << i;
    if (a.frameKind != kFrameBox) {
        // A rotated frame uses five values, and its z range is compared through zmin and zmax
        // above. The full 3D frame uses twelve, an origin and three axes.
        for (int i = 0; i < (a.frameKind == kFrameRotated ? 5 : 12); ++i)
            EXPECT_EQ(a.frame[i], b.frame[i]) << name << " frame value " << i;
    }
}

TEST(SpaceBlock, RoundTripsEveryGeometry) {
    for (const Sample& sample : samples()) {
        // SpaceReset copies from the shared projection reference, so the reference is cleared to
        // let back start unset.
        ProjReferenceReset();
        int reported = 0;
        std::vector<uint8_t> bytes = written(sample.space, 2, &reported);
        EXPECT_EQ(static_cast<size_t>(reported), sample.size) << sample.name;
        EXPECT_EQ(bytes.size(), sample.size) << sample.name;
        // With a null file the writer only counts, and that count must equal the one from a real
        // write.
        EXPECT_EQ(SpaceWr(&sample.space, nullptr), reported) << sample.name << ": counting differs from writing";
        // The body alone is the block without its kind word, and reads back through SpaceRdBody.
        FILE* bodyFile = std::tmpfile();
        ASSERT_NE(bodyFile, nullptr);
        EXPECT_EQ(SpaceBodyWr(bodyFile, &sample.space), reported - 4) << sample.name;
        EXPECT_EQ(std::ftell(bodyFile), reported - 4) << sample.name;
        std::rewind(bodyFile);
        Space body;
        EXPECT_EQ(SpaceRdBody(bodyFile, &body), kSpaceRdOk) << sample.name;
        std::fclose(bodyFile);
        expectSameSpace(body, sample.space, sample.name);
        EXPECT_EQ(SpaceGeomCode(&sample.space), sample.code) << sample.name;
        EXPECT_EQ(bytes, tools::spaceBlockBytes(sample.space, 2)) << sample.name << ": tools writer differs";
        FILE* file = fileWith(bytes);
        Space back;
        SpaceReset(&back);
        int kind = 0;
        EXPECT_EQ(SpaceRd(&back, file, &kind), kSpaceRdOk) << sample.name;
        EXPECT_EQ(kind, 2);
        // The reader must stop exactly at the end of the block, or whatever follows it in a larger
        // file would be read from the wrong place.
        EXPECT_EQ(std::ftell(file), static_cast<long>(bytes.size())) << sample.name;
        std::fclose(file);
        expectSameSpace(back, sample.space, sample.name);
    }
}

TEST(SpaceBlock, OlderFormHasNoDatum) {
    for (const Sample& sample : samples()) {
        ProjReferenceReset();
        int reported = 0;
        std::vector<uint8_t> bytes = written(sample.space, 1, &reported);
        // The missing 8 bytes are the datum, a double at the end of the block: a reset Space takes
        // 20 bytes here instead of 28.
        EXPECT_EQ(static_cast<size_t>(reported), sample.size - 8) << sample.name;
        EXPECT_EQ(bytes, tools::spaceBlockBytes(sample.space, 1)) << sample.name;
        FILE* file = fileWith(bytes);
        Space back;
        int kind = 0;
        EXPECT_EQ(SpaceRd(&back, file, &kind), kSpaceRdOk) << sample.name;
        std::fclose(file);
        EXPECT_EQ(kind, 1);
        // Holds also for the samples whose datum is 12.5, since the older form has no place to
        // keep it.
        EXPECT_EQ(back.zDatum, HUGE_VAL) << sample.name;
        EXPECT_EQ(back.frameKind, sample.space.frameKind) << sample.name;
    }
}

TEST(SpaceBlock, UnsetDatumStoredAsNullValue) {
    ProjReferenceReset();
    Space s;
    SpaceReset(&s);
    int reported;
    std::vector<uint8_t> bytes = written(s, 2, &reported);
    ASSERT_EQ(bytes.size(), 28u);
    double stored;
    // The datum starts at byte 20, after five 4-byte words: kind, geometry code, projection, x/y
    // units and z units. In memory an unset datum is HUGE_VAL, in the block it is 1e20.
    std::memcpy(&stored, bytes.data() + 20, 8);
    BigEndianToHost(&stored, 1, 8);
    EXPECT_EQ(stored, 1e20);
}

TEST(SpaceBlock, ProjectionMinusOneKeepsReferenceParameters) {
    ProjReferenceReset();
    Space reference;
    SpaceReset(&reference);
    reference.projection = 9;
    reference.ellipsoid = 3;
    reference.zone = 5;
    reference.projParams[4] = 33;
    // The first check after ProjReferenceReset makes this Space the reference that later Spaces
    // take their values from.
    ASSERT_EQ(SpaceCheckProjection(&reference, "ref", nullptr, false), 1);
    tools::BigEndianBytes block;
    block.i32(2);
    block.i32(0);   // no geometry
    block.i32(-1);  // no projection
    block.i32(1);
    block.i32(1);
    block.f64(1e20);
    FILE* file = fileWith(block.bytes());
    Space back;
    EXPECT_EQ(SpaceRd(&back, file, nullptr), kSpaceRdOk);
    std::fclose(file);
    // The -1 in the block wins over the reference's projection 9, and zone and ellipsoid go to
    // their unset values, but parameter 4 still comes from the reference.
    EXPECT_EQ(back.projection, -1);
    EXPECT_EQ(back.zone, 0);
    EXPECT_EQ(back.ellipsoid, -1);
    EXPECT_EQ(back.projParams[4], 33);
    // The reference outlives the test, so it is cleared for the tests that follow.
    ProjReferenceReset();
}

TEST(SpaceBlock, RefusesBrokenBlocksAndKeepsSpace) {
    Space source;
    ProjReferenceReset();
    SpaceSetBox(&source, 0, 1, 0, 1, 0, 1, false);
    source = withProjection(source);
    for (tools::SpaceBlockDamage damage : tools::allSpaceBlockDamages()) {
        std::vector<uint8_t> bytes = tools::damagedSpaceBlock(source, damage);
        FILE* file = fileWith(bytes);
        Space target;
        SpaceReset(&target);
        // A box unlike the source makes it visible if a refused block has written any of its
        // geometry.
        SpaceSetXY(&target, 100, 200, 300, 400, false);
        Space before = target;
        int result = SpaceRd(&target, file, nullptr);
        std::fclose(file);
        // A block that ends too early has its own result code; the other kinds of damage must give
        // kSpaceRdUnknown.
        bool truncated = damage == tools::SpaceBlockDamage::TruncatedGeometry ||
                         damage == tools::SpaceBlockDamage::TruncatedProjection ||
                         damage == tools::SpaceBlockDamage::TruncatedUnits;
        EXPECT_EQ(result, truncated ? kSpaceRdTruncated : kSpaceRdUnknown) << tools::spaceBlockDamageName(damage);
        EXPECT_EQ(std::memcmp(&target, &before, sizeof(Space)), 0)
            << tools::spaceBlockDamageName(damage) << ": a refused block changed the Space";
    }
    // Every cut of a complete block is refused.
    std::vector<uint8_t> whole = tools::spaceBlockBytes(source, 2);
    // The block has 4 + 52 + 132 + 16 = 204 bytes. The cut at 196 has just the length of the older
    // form, but its kind word still says 2, so it must fail too.
    for (size_t length = 0; length < whole.size(); ++length) {
        FILE* file = fileWith(std::vector<uint8_t>(whole.begin(), whole.begin() + length));
        Space target;
        SpaceReset(&target);
        EXPECT_NE(SpaceRd(&target, file, nullptr), kSpaceRdOk) << "cut at " << length;
        std::fclose(file);
    }
}

TEST(SpaceBlock, InsideContainerRoundTrip) {
    ProjReferenceReset();
    Space s;
    SpaceSetRotated3d(&s, 10, 20, 0, 100, 50, 25, 0.5, false);
    s = withProjection(s);
    tools::ContainerBuilder builder(0xFACE0003u);
    // A word ahead of the block makes the reader start in the middle of the body, not at its
    // beginning.
    builder.body().u32(123);
    tools::appendSpaceBlock(builder.body(), s, 2);
    std::string path = testing::TempDir() + "quarry_space_block_in_container.faces";
    ASSERT_TRUE(tools::writeBytes(path, builder.finish()));
    Container* c = ContainerOpen(nullptr, path.c_str(), "rb", 0xFACE0003u);
    ASSERT_NE(c, nullptr);
    uint32_t word;
    // The word must be read first, because SpaceRd starts wherever the stream stands.
    FileRd(c->file, &word, 1, 4);
    EXPECT_EQ(word, 123u);
    Space back;
    EXPECT_EQ(SpaceRd(&back, c->file, nullptr), kSpaceRdOk);
    // Closed before the file is removed, since some platforms do not delete an open file.
    ContainerClose(c);
    std::remove(path.c_str());
    expectSameSpace(back, s, "in container");
}

}  // namespace
