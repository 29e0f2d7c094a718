/*
 * Checks that a byte grid body comes out of a file as it was written, and that damaged files are
 * refused without writing past the caller's buffer. A test builds a plan, turns it into bytes,
 * writes them to a scratch directory and opens the file to get its header. That header and the
 * open file then go to the body reader, and the result is compared with codes worked out from the
 * plan. Later tests go through a grid object instead, whose owner callback loads the body when
 * values are first needed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/grid_file.h"
#include "data/sv_error.h"
#include "grid/grid8_rw.h"
#include "grid/grid_sv.h"
#include "support/scratch_dir.h"
#include "tools/lib/grid_writer.h"

using tools::ByteGridDamage;
using tools::GridBody;
using tools::GridFilePlan;
using tools::GridLayout;
using tools::GridNullCase;

namespace {

// The scrambling test picks from this array with round % 3, so a change in its length needs a
// change there too.
const GridLayout kLayouts[] = {GridLayout::OldBig, GridLayout::NewLittle, GridLayout::NewBig};

// Gives the four-character mark used in failure messages. A layout other than the first two falls
// through to "=v=v", so a new one needs its own branch.
const char* layoutName(GridLayout layout) {
    return layout == GridLayout::OldBig ? "====" : layout == GridLayout::NewLittle ? "v=v=" : "=v=v";
}

// An open grid file with the header a header-only read gives (border flag kept).
struct OpenGrid {
    // If the open fails, both file and header stay empty, so callers need to test only the header.
    // The FILE belongs to this object and closes with it, so it must outlive any body read that
    // uses it.
    explicit OpenGrid(const std::string& path) : path(path) {
        file = std::fopen(path.c_str(), "rb");
        if (file != nullptr) header = readGrid(file, nullptr, path.c_str());
    }
    ~OpenGrid() {
        if (file != nullptr) std::fclose(file);
    }
    std::string path;
    FILE* file = nullptr;
    DataHeaderPtr header;
};

// Writing under a name already used replaces the earlier file, which lets loops reuse one name. A
// failed open is not reported here; it shows up when the caller opens the returned path.
std::string writePlan(const testsupport::ScratchDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir.file(name);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

// The codes a byte plan stores, border nodes removed.
std::vector<uint8_t> innerCodes(const GridFilePlan& plan) {
    std::vector<uint8_t> codes;
    // With a border, one node is dropped at both ends of an axis, so a 7 x 6 x 5 plan leaves 5 x 4
    // x 3 = 60 codes. A 2-D plan has one plane and loses nothing in z.
    int b = plan.border ? 1 : 0;
    int nz = plan.is3d ? plan.nz : 1;
    int bz = plan.is3d ? b : 0;
    for (int k = bz; k < nz - bz; ++k)
        for (int j = b; j < plan.ny - b; ++j)
            for (int i = b; i < plan.nx - b; ++i) {
                // The index uses the full sizes, border included, with x running fastest. Using
                // the trimmed sizes would pick the wrong nodes.
                float v = plan.values[static_cast<size_t>(i + plan.nx * (j + plan.ny * k))];
                // Values above 1e19 count as null and become code 255. Others are scaled back and
                // rounded to the nearest code: with offset 10 and scale 0.5, the value 12 gives 4.
                // Rounding absorbs small float errors that a plain cast would turn into the code
                // below.
                codes.push_back(v > 1e19f ? 255 : static_cast<uint8_t>(std::lround((v - plan.offset) / plan.scale)));
            }
    return codes;
}

// The owner a Grid3d will be: opens the file, reads its header and the body into the grid.
class FileOwner : public GridIO {
public:
    FileOwner(std::string path, GridSv* grid) : path_(std::move(path)), grid_(grid) {}
    // The argument is ignored because the whole body is read in one go. Returns 0 on success and 3
    // when the header, the resize or the body read fails.
    int readBody(int) override {
        OpenGrid open(path_);
        if (!open.header) return 3;
        const GridInfo& info = *open.header->grid;
        // The grid needs room for its nodes before the body is read into it, so the resize comes
        // first.
        if (grid_->resize(static_cast<uint64_t>(info.nx * info.ny * info.nz)) != 0) return 3;
        return grid_->readBody(*open.header, open.file, path_.c_str()) ? 0 : 3;
    }

private:
    std::string path_;
    // Borrowed, not owned: the test creates the grid and points its owner field back at this
    // object, so both must be alive during a load.
    GridSv* grid_;
};

}  // namespace

// ---- Layouts --------------------------------------------------------------------------

TEST(ByteBodies, EveryLayoutReadsWhatWasWritten) {
    testsupport::ScratchDir dir;
    for (GridLayout layout : kLayouts) {
        for (bool bricked : {false, true}) {
            for (bool border : {false, true}) {
                GridFilePlan plan = tools::byteGridPlan(5, 4, 3, bricked, layout, border);
                std::string path = writePlan(dir, "bytes.3grd", tools::buildGridFile(plan));
                OpenGrid open(path);
                ASSERT_TRUE(open.header) << getErrorText();
                std::vector<uint8_t> expected = innerCodes(plan);
                // Bordered and plain plans both come down to 5 x 4 x 3 nodes, so one buffer size
                // serves all twelve combinations.
                ASSERT_EQ(expected.size(), 60u);
                // Four guard bytes after the grid: the reader never writes past it.
                std::vector<uint8_t> destination(64, 0xAB);
                clearErrors();
                ASSERT_EQ(readGrid8Body(*open.header, open.file, path.c_str(), destination.data(), 60), 0)
                    << layoutName(layout) << (bricked ? " bricks" : " planes") << (border ? " border: " : ": ")
                    << getErrorText();
                EXPECT_EQ(std::vector<uint8_t>(destination.begin(), destination.begin() + 60), expected)
                    << layoutName(layout) << (bricked ? " bricks" : " planes") << (border ? " border" : "");
                EXPECT_EQ(std::vector<uint8_t>(destination.begin() + 60, destination.end()),
                          std::vector<uint8_t>(4, 0xAB));
                EXPECT_EQ(open.header->grid->storageKind, kGridStoreByte);
                // One byte less than the 60 nodes need, the nearest size that must fail.
                EXPECT_EQ(readGrid8Body(*open.header, open.file, path.c_str(), destination.data(), 59), -1)
                    << "a destination too small is refused";
            }
        }
    }
}

TEST(ByteBodies, TwoDimensionalGridReadsOnePlane) {
    testsupport::ScratchDir dir;
    GridFilePlan plan;
    plan.is3d = false;
    plan.layout = GridLayout::NewLittle;
    plan.nx = 4;
    plan.ny = 3;
    plan.body = GridBody::Byte;
    plan.values = {0, 1, 2, 3, 10, 11, 12, 13, 1e20f, 21, 22, 23};
    plan.extraTokens.push_back({11, {3, 0, 0, 0}, std::nullopt});  // nz 3, ignored by a 2-D grid
    std::string path = writePlan(dir, "plane.2grd", tools::buildGridFile(plan));
    OpenGrid open(path);
    ASSERT_TRUE(open.header) << getErrorText();
    // Room for 4 x 3 x 3 = 36 nodes, so a reader that believed the nz token would have space to
    // fill three planes. The filler 7 shows that only the first 12 bytes were touched.
    std::vector<uint8_t> destination(36, 7);
    ASSERT_EQ(readGrid8Body(*open.header, open.file, path.c_str(), destination.data(), destination.size()), 0)
        << getErrorText();
    const std::vector<uint8_t> expected = {0, 1, 2, 3, 10, 11, 12, 13, 255, 21, 22, 23};
    EXPECT_EQ(std::vector<uint8_t>(destination.begin(), destination.begin() + 12), expected);
    EXPECT_EQ(std::vector<uint8_t>(destination.begin() + 12, destination.end()), std::vector<uint8_t>(24, 7))
        << "one plane only";
}

TEST(ByteBodies, BrickFixtureIsByteExact) {
    GridFilePlan plan = tools::byteBrickFixture();
    std::vector<uint8_t> bytes = tools::buildGridFile(plan);
    ASSERT_EQ(std::memcmp(bytes.data(), "v=v=", 4), 0);

    // The byte section as the format lays it down, built here by hand.
    std::vector<uint8_t> section;
    // Copies the number as it lies in memory, so the section matches the file only where the
    // host's byte order is the file's.
    auto put = [&section](const void* data, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        section.insert(section.end(), p, p + size);
    };
    int32_t token = 86;
    // 1000 codes, one per node, plus an 8-byte count in front of each of the 3 x 3 x 3 = 27
    // bricks.
    int64_t length = 1000 + 8 * 27;
    ASSERT_EQ(length, 1216);
    put(&token, 4);
    put(&length, 8);
    for (int kb = 0; kb < 3; ++kb)
        for (int jb = 0; jb < 3; ++jb)
            for (int ib = 0; ib < 3; ++ib) {
                // Ten nodes cut into bricks of four leave widths 4, 4 and 2. Brick ib = 2 starts
                // at node 8 and covers 8 and 9; the last corner brick holds 2 x 2 x 2 = 8 codes.
                int wx = ib < 2 ? 4 : 2, wy = jb < 2 ? 4 : 2, wz = kb < 2 ? 4 : 2;
                int64_t count = wx * wy * wz;
                put(&count, 8);
                for (int k = kb * 4; k < kb * 4 + wz; ++k)
                    for (int j = jb * 4; j < jb * 4 + wy; ++j)
                        for (int i = ib * 4; i < ib * 4 + wx; ++i) {
                            int index = i + 10 * (j + 10 * k);
                            // Row and plane steps are multiples of 5, so the nulls fall at i = 2
                            // and i = 7 of every row. Node (3, 1, 2) has index 213 and code 3 + 3
                            // + 14 = 20. The largest sum is 99, so the % 250 never wraps.
                            uint8_t code = index % 5 == 2 ? 255 : static_cast<uint8_t>((i + 3 * j + 7 * k) % 250);
                            section.push_back(code);
                        }
            }
    // 4 bytes of token and 8 of length come before the 1216 counted bytes; the length does not
    // include them.
    ASSERT_EQ(section.size(), 12u + 1216u);
    ASSERT_GE(bytes.size(), section.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - static_cast<long>(section.size()), bytes.end()), section)
        << "the byte bricks close the file, exactly as laid down";

    testsupport::ScratchDir dir;
    std::string path = writePlan(dir, "fixture.3grd", bytes);
    OpenGrid open(path);
    ASSERT_TRUE(open.header) << getErrorText();
    std::vector<uint8_t> destination(1000);
    ASSERT_EQ(readGrid8Body(*open.header, open.file, path.c_str(), destination.data(), destination.size()), 0);
    // The comparison above checks the writer against hand-made bytes; this one checks the reader
    // against the plan.
    EXPECT_EQ(destination, innerCodes(plan));
}

// ---- Broken files ---------------------------------------------------------------------

TEST(ByteBodies, EveryBrokenVariantIsRefused) {
    testsupport::ScratchDir dir;
    for (GridLayout layout : kLayouts) {
        for (ByteGridDamage damage : tools::allByteGridDamages()) {
            std::string name = tools::byteGridDamageName(damage);
            // Built from the plan meant for this damage and layout, so the good header describes
            // the file that the damage was applied to.
            std::string intact = writePlan(dir, "intact.3grd", tools::buildGridFile(tools::planForByteDamage(damage, layout)));
            std::string broken = writePlan(dir, name + ".3grd", tools::damagedByteGridFile(damage, layout));
            OpenGrid good(intact);
            ASSERT_TRUE(good.header) << name;
            // The file replaced after its header was read: the body read refuses it.
            FILE* file = std::fopen(broken.c_str(), "rb");
            ASSERT_NE(file, nullptr);
            // The extra byte is a guard: the reader is told 60, and a refused read must leave byte
            // 60 alone too.
            std::vector<uint8_t> destination(60 + 1, 0xCD);
            // Cleared so that the text checked below comes from this read and not from an earlier
            // round.
            clearErrors();
            EXPECT_EQ(readGrid8Body(*good.header, file, broken.c_str(), destination.data(), 60), -1)
                << name << " " << layoutName(layout);
            EXPECT_EQ(std::string(getErrorText()), "Grid " + broken + " is corrupted") << name << " " << layoutName(layout);
            EXPECT_EQ(destination[60], 0xCD);
            std::fclose(file);
            // Read as it is: the header read or the body read refuses it.
            OpenGrid own(broken);
            // A damage that already stops the header read leaves nothing more to check.
            if (own.header) {
                EXPECT_EQ(readGrid8Body(*own.header, own.file, broken.c_str(), destination.data(), 60), -1)
                    << name << " " << layoutName(layout);
            }
        }
    }
}

TEST(ByteBodies, ScrambledFilesNeverReadOutOfBounds) {
    testsupport::ScratchDir dir;
    // A fixed seed gives the same damage on every run, so a failing round can be repeated by its
    // number.
    uint32_t seed = 20;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat in short cycles, so they are dropped.
        return seed >> 8;
    };
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        GridLayout layout = kLayouts[round % 3];
        // Even rounds use bricks and odd ones planes. A border comes when round % 4 is 1, so only
        // with planes.
        GridFilePlan plan = tools::byteGridPlan(5, 4, 3, round % 2 == 0, layout, round % 4 == 1);
        std::string intact = writePlan(dir, "intact.3grd", tools::buildGridFile(plan));
        std::vector<uint8_t> bytes = tools::buildGridFile(plan);
        for (int flips = 1 + static_cast<int>(next() % 4); flips > 0; --flips) {
            // The right side of the assignment is evaluated first, so the new value is drawn
            // before the position. It may equal the old byte and change nothing.
            bytes[next() % bytes.size()] = static_cast<uint8_t>(next());
        }
        // Every fifth round also cuts the file, to anything from zero bytes to one less than its
        // full length.
        if (round % 5 == 0) bytes.resize(next() % bytes.size());
        std::string broken = writePlan(dir, "scrambled.3grd", bytes);
        OpenGrid good(intact);
        ASSERT_TRUE(good.header);
        FILE* file = std::fopen(broken.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        std::vector<uint8_t> destination(61, 0xCD);
        // Success is allowed here, since a changed code byte can still be a valid code. What must
        // hold in each round is the guard byte.
        if (readGrid8Body(*good.header, file, broken.c_str(), destination.data(), 60) != 0) ++refused;
        EXPECT_EQ(destination[60], 0xCD) << "round " << round;
        std::fclose(file);
        OpenGrid own(broken);
        if (own.header) {
            // The result is ignored on purpose; either outcome is fine as long as the guard byte
            // survives.
            readGrid8Body(*own.header, own.file, broken.c_str(), destination.data(), 60);
            EXPECT_EQ(destination[60], 0xCD) << "round " << round;
        }
    }
    EXPECT_GT(refused, 30) << "most damage shows";
}

TEST(ByteBodies, MissingBodiesAndEmptyHeaders) {
    testsupport::ScratchDir dir;
    GridFilePlan plan = tools::byteGridPlan(3, 3, 3, false, GridLayout::NewBig, false);
    plan.body = GridBody::None;
    std::string path = writePlan(dir, "nobody.3grd", tools::buildGridFile(plan));
    OpenGrid open(path);
    ASSERT_TRUE(open.header);
    std::vector<uint8_t> destination(27);
    EXPECT_EQ(readGrid8Body(*open.header, open.file, path.c_str(), destination.data(), 27), -1);
    EXPECT_EQ(std::string(getErrorText()), "Could not read grid data from `" + path + "'");
    EXPECT_EQ(getErrorCode(), -6);

    // Changes only the header in memory; the file stays as it was, so the new message comes from
    // the header check.
    open.header->grid->nx = 0;
    EXPECT_EQ(readGrid8Body(*open.header, open.file, path.c_str(), destination.data(), 27), -1);
    EXPECT_EQ(std::string(getErrorText()), "Grid header says file `" + path + "' is empty");

    std::string empty = writePlan(dir, "empty.3grd", {});
    FILE* file = std::fopen(empty.c_str(), "rb");
    // Restored so that the reads below fail because of their files and not because of an empty
    // header.
    open.header->grid->nx = 3;
    EXPECT_EQ(readGrid8Body(*open.header, file, empty.c_str(), destination.data(), 27), -1);
    EXPECT_EQ(std::string(getErrorText()), "Could not read 1 word from `" + empty + "'");
    std::fclose(file);

    std::string magic = writePlan(dir, "magic.3grd", {'a', 'b', 'c', 'd', 0, 0, 0, 0});
    file = std::fopen(magic.c_str(), "rb");
    // The header passed in is still a valid one, so this refusal shows that the body read checks
    // the file's own first bytes again.
    EXPECT_EQ(readGrid8Body(*open.header, file, magic.c_str(), destination.data(), 27), -1);
    EXPECT_EQ(std::string(getErrorText()), "Magic number wrong in grid " + magic);
    EXPECT_EQ(getErrorCode(), -2);
    std::fclose(file);
}

// ---- Node grids read from files -------------------------------------------------------

TEST(ByteBodies, NodeGridsCountTheirNullsAfterEveryRead) {
    testsupport::ScratchDir dir;
    for (GridNullCase nullCase : {GridNullCase::CountUnknown, GridNullCase::CountZero, GridNullCase::CountExact,
                                  GridNullCase::AllNull}) {
        for (GridBody body : {GridBody::Real, GridBody::BrickReal, GridBody::Short, GridBody::Byte}) {
            GridFilePlan plan = tools::nullCasePlan(nullCase, body);
            std::string path = writePlan(dir, "nulls.3grd", tools::buildGridFile(plan));
            std::unique_ptr<GridSv> grid;
            // The grid class must match the stored body; both real kinds, plain and bricked, load
            // into the same 32-bit grid.
            if (body == GridBody::Byte) grid = std::make_unique<Grid8>(nullptr);
            else if (body == GridBody::Short) grid = std::make_unique<Grid16>(nullptr);
            else grid = std::make_unique<Grid32>(nullptr);
            FileOwner owner(path, grid.get());
            grid->owner = &owner;
            grid->flags = 0;
            // What the header says first; the values then say it for certain.
            grid->applyHeaderNullCount(nullCase == GridNullCase::CountUnknown ? -1 : 0, 24);
            int expectedNulls = tools::nullsInPlan(plan);
            std::string label = "case " + std::to_string(int(nullCase)) + " body " + std::to_string(int(body));
            // Comes before the other checks because the grid starts without data, and only the
            // owner knows the file's path.
            EXPECT_EQ(grid->checkNotEmpty(0), 0) << label << ": " << getErrorText();
            EXPECT_EQ(grid->count(), 24u) << label;
            EXPECT_EQ(grid->nullCount(), static_cast<uint64_t>(expectedNulls)) << label;
            EXPECT_EQ(grid->hasNulls(), expectedNulls > 0) << label;
            EXPECT_EQ((grid->flags & kGridAllNull) != 0, expectedNulls == 24) << label;
            // With no real value there is no range: the minimum is the null marker, and the
            // maximum and node checks are skipped.
            if (expectedNulls == 24) {
                EXPECT_EQ(grid->minimum(), kGridHuge) << label;
                continue;
            }
            EXPECT_EQ(grid->maximum(), 3.0f + 20.0f + 100.0f) << label;
            for (uint64_t i = 0; i < 24; ++i) {
                float v = grid->value(i);
                EXPECT_TRUE(v == kGridHuge || std::isfinite(v)) << label << " node " << i << ": no NaN stays";
            }
        }
    }
}

TEST(ByteBodies, ByteGridLoadsOnDemand) {
    testsupport::ScratchDir dir;
    GridFilePlan plan = tools::byteGridPlan(5, 4, 3, true, GridLayout::OldBig, true);
    std::string path = writePlan(dir, "demand.3grd", tools::buildGridFile(plan));
    Grid8 grid(nullptr);
    FileOwner owner(path, &grid);
    grid.owner = &owner;
    grid.scale = plan.scale;
    grid.offset = plan.offset;
    // Marks the null count as out of date, so the count checked below has to be worked out from
    // the loaded codes.
    grid.flags = kGridNullsStale;
    std::vector<uint8_t> codes = innerCodes(plan);
    // Started at the opposite ends so that the first real code replaces both. Nulls are skipped,
    // or 255 would become the highest.
    uint8_t lowest = 255, highest = 0;
    size_t nulls = 0;
    for (uint8_t c : codes) {
        if (c == 255) {
            ++nulls;
            continue;
        }
        lowest = std::min(lowest, c);
        highest = std::max(highest, c);
    }
    // No call before this one asks for data, so the load has to happen here. Taking the lowest
    // code as the minimum relies on a positive scale.
    EXPECT_EQ(grid.minimum(), lowest * plan.scale + plan.offset);
    EXPECT_EQ(grid.maximum(), highest * plan.scale + plan.offset);
    EXPECT_EQ(grid.nullCount(), nulls);
    // The grid keeps the raw codes, with the file's border removed, and applies scale and offset
    // only when a value is asked for.
    EXPECT_EQ(grid.values, codes);
}
