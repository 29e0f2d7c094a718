/*
 * Checks the writing of grid files at two levels: writeGridFile, which turns a DataHeader and its
 * floats into a file of tokens, and Grid3d::write, which saves a whole grid under a name. In the
 * first group a header goes through a temporary file, and its bytes are compared with an Expected
 * buffer or split by token id with tokensOf. In the second, grids are saved in a scratch directory
 * and read back through a new Grid3d, or the write is made to fail and both the disk and the nodes
 * in memory are examined.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/data_header.h"
#include "data/grid_file.h"
#include "data/space.h"
#include "data/sv_error.h"
#include "grid/grid3d.h"
#include "grid/grid_file_writer.h"
#include "grid_test_support.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/grid_writer.h"

using gridtest::MessageCapture;
using gridtest::readBytesFrom;

namespace {

constexpr bool hostIsLittleEndian() { return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__; }

// Bytes laid down by hand, in one byte order.
class Expected {
public:
    // The flag gives the byte order of the file being imitated, not that of the machine; put
    // compares the two for each value.
    explicit Expected(bool big) : big_(big) {}
    template <class T>
    Expected& put(T value) {
        unsigned char b[sizeof(T)];
        std::memcpy(b, &value, sizeof(T));
        // Equality here means the wanted order differs from the host's: big wanted on a
        // little-endian host (true == true), or little wanted on a big-endian one (false ==
        // false). In the other two cases the bytes are already in order.
        if (big_ == hostIsLittleEndian()) std::reverse(b, b + sizeof(T));
        for (unsigned char byte : b) bytes.push_back(byte);
        return *this;
    }
    Expected& text(const char* characters) {
        // The terminating NUL ends the loop and is not stored, so a four-letter mark adds exactly
        // four bytes.
        for (const char* c = characters; *c != '\0'; ++c) bytes.push_back(static_cast<uint8_t>(*c));
        return *this;
    }
    Expected& raw(const std::vector<uint8_t>& more) {
        // Nothing is reversed here, so a block added this way must already be in the form it has
        // in the file.
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    std::vector<uint8_t> bytes;

private:
    bool big_;
};

// Every token of a version-80 file written on this machine: id -> the values, in order.
std::multimap<int, std::vector<uint8_t>> tokensOf(const std::vector<uint8_t>& file) {
    std::multimap<int, std::vector<uint8_t>> tokens;
    // The first token follows the four-byte mark. Each token is then a 12-byte head, an int32 id
    // and an int64 length, with the value behind it, so files with 32-bit lengths cannot be split
    // here.
    size_t at = 4;
    while (at + 12 <= file.size()) {
        int32_t id;
        int64_t length;
        std::memcpy(&id, &file[at], 4);
        std::memcpy(&length, &file[at + 4], 8);
        at += 12;
        // A negative length, or one that runs past the end, stops the walk; the tokens found so
        // far are still returned, so a damaged file shows up as missing ids.
        if (length < 0 || at + static_cast<size_t>(length) > file.size()) break;
        // A multimap keeps equal keys in the order they were inserted, so a repeated token such as
        // 24 keeps its file order.
        tokens.emplace(id, std::vector<uint8_t>(file.begin() + static_cast<long>(at),
                                                file.begin() + static_cast<long>(at + length)));
        at += static_cast<size_t>(length);
    }
    return tokens;
}

std::string textOf(const std::vector<uint8_t>& value) { return std::string(value.begin(), value.end()); }

// A 3-D header of nx x ny x nz with a box Space and no projection.
DataHeaderPtr header3d(int64_t nx, int64_t ny, int64_t nz, int version) {
    ProjReferenceReset();
    DataHeaderPtr header = newDataHeader();
    header->type = 6;
    header->version = version;
    header->grid = newGridInfo(6);
    header->grid->nx = nx;
    header->grid->ny = ny;
    header->grid->nz = nz;
    // Callers that compare the Space token build their expected block from this same
    // header->space, so the box numbers themselves can be changed freely.
    SpaceSetBox(&header->space, 0, 10, 0, 20, 0, 5, false);
    return header;
}

// What a header writes, through a temporary file.
std::vector<uint8_t> written(DataHeader& header, const float* values, const char* path, int* result) {
    FILE* file = std::tmpfile();
    *result = writeGridFile(file, header, values, path);
    std::vector<uint8_t> bytes;
    // The size is the position at which the writer stopped, so it has to be taken before the
    // rewind. A write refused before its first byte gives 0 and hence an empty vector.
    long size = std::ftell(file);
    std::rewind(file);
    // ftell gives -1 on failure; max turns that into 0, where the bare cast would ask for an
    // enormous vector.
    bytes.resize(static_cast<size_t>(std::max(size, 0L)));
    // A short read empties the result, so a partial file cannot pass for a complete one.
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
    std::fclose(file);
    return bytes;
}

}  // namespace

// ---- Bytes ----------------------------------------------------------------------------

TEST(GridFileWriter, VersionsEightyAndSeventyFiveByteForByte) {
    if (!hostIsLittleEndian()) GTEST_SKIP() << "the expected bytes are laid down for a little-endian machine";
    for (int version : {80, 75}) {
        DataHeaderPtr header = header3d(2, 1, 1, version);
        // 1e20f stands for a null node, which is why token 68 is expected to hold 1 although
        // nobody set a count in the header.
        const float values[2] = {1.5f, 1e20f};
        // Both layouts run through the same list of tokens: version 80 is little-endian with
        // 64-bit lengths, version 75 big-endian with 32-bit lengths.
        bool big = version == 75;
        // The block is added with raw, so the same bytes are expected in the little-endian and the
        // big-endian file.
        std::vector<uint8_t> space = tools::spaceBlockBytes(header->space, 2);
        Expected e(big);
        // Writes the id and the length that precede a value. The length is 8 bytes wide in version
        // 80 and 4 in version 75, so a head takes 12 or 8 bytes.
        auto head = [&](int32_t id, int64_t length) {
            e.put(id);
            if (big) e.put(static_cast<int32_t>(length));
            else e.put(length);
        };
        e.text(big ? "====" : "v=v=");
        // The comma operator runs left to right, so each head is laid down before its value. The
        // order of these lines is the order of tokens in the file, and moving one makes the
        // comparison fail.
        head(2, 4), e.put(int32_t{version});
        head(73, static_cast<int64_t>(space.size())), e.raw(space);
        head(9, 4), e.put(int32_t{2});
        head(10, 4), e.put(int32_t{1});
        head(11, 4), e.put(int32_t{1});
        head(75, 4), e.put(int32_t{0});
        head(22, 4), e.put(int32_t{-1});
        head(74, 8), e.put(1e20f), e.put(1e20f);
        head(32, 8), e.put(1.0);
        head(68, 4), e.put(int32_t{1});  // counted from the values
        head(25, 1), e.put(uint8_t{0});
        head(78, 4), e.put(int32_t{1});
        // The values come last: two floats of 4 bytes make the length 8, and the null node is
        // stored as 1e20f itself.
        head(30, 8), e.put(1.5f), e.put(1e20f);
        int result = 0;
        std::vector<uint8_t> bytes = written(*header, values, "x.3grd", &result);
        ASSERT_EQ(result, 1) << getErrorText();
        EXPECT_EQ(bytes, e.bytes) << "version " << version;
        if (version == 80) {
            // These bytes are spelled out as literals, so they also test the Expected helper: 4 of
            // mark, 4 for id 2, 8 for the length 4, and 4 for version 80 make 20.
            const uint8_t first[] = {0x76, 0x3D, 0x76, 0x3D, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 80, 0, 0, 0};
            EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), std::vector<uint8_t>(first, first + 20));
        }
    }
    // Versions 7 and below keep the older Space block.
    DataHeaderPtr old = header3d(2, 1, 1, 7);
    int result = 0;
    // With null values and a null path the header is still written and the result is still 1, so
    // header tokens can be tested without data.
    std::vector<uint8_t> bytes = written(*old, nullptr, nullptr, &result);
    ASSERT_EQ(result, 1);
    std::vector<uint8_t> block = tools::spaceBlockBytes(old->space, 1);
    // "====", token 2 (12 bytes), then token 73's id and length: the block starts at 24.
    ASSERT_GT(bytes.size(), 24 + block.size());
    // The offset holds only because this old version has 8-byte heads: 4 for the mark, 8 + 4 for
    // token 2, and 8 for the head of token 73.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 24 + static_cast<long>(block.size())), block);
}

// A name is cut to its last part only if its directory is exactly that of the output. A parent, a
// subdirectory or a sibling keeps the full path, as does any directory when the output itself has
// none; a bare name stays as it is.
TEST(GridFileWriter, RelatedNamesRelativeToTheOutput) {
    struct Case {
        const char* output;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/run/out.3grd", "/data/run/faults.ply", "faults.ply"},
        {"/data/run/out.3grd", "/data/other/faults.ply", "/data/other/faults.ply"},
        {"/data/run/out.3grd", "/data/faults.ply", "/data/faults.ply"},
        {"/data/run/out.3grd", "/data/run/sub/faults.ply", "/data/run/sub/faults.ply"},
        {"out.3grd", "/data/run/faults.ply", "/data/run/faults.ply"},
        {"/data/run/out.3grd", "faults.ply", "faults.ply"},
    };
    // The same name is put in four fields, in the grid info, the 3-D record and the conformal
    // record, and must come out the same way in tokens 12, 42, 53 and 63.
    for (const Case& c : cases) {
        DataHeaderPtr header = header3d(2, 2, 2, 80);
        header->grid->relatedPath = c.name;
        header->grid->path63 = c.name;
        header->grid->grid3d = std::make_unique<Grid3dRecord>();
        header->grid->grid3d->paths[1] = c.name;
        header->grid->conformal = std::make_unique<ConformalRecord>();
        header->grid->conformal->topPath = c.name;
        header->grid->valueName = "/data/run/title";  // a title is written whole
        int result = 0;
        auto tokens = tokensOf(written(*header, nullptr, c.output, &result));
        ASSERT_EQ(result, 1);
        for (int id : {12, 42, 53, 63}) {
            // The count must be asserted first, because find returns end() for an absent id and
            // the next line dereferences it.
            ASSERT_EQ(tokens.count(id), 1u) << id;
            EXPECT_EQ(textOf(tokens.find(id)->second), c.expected) << c.output << " token " << id;
        }
        EXPECT_EQ(textOf(tokens.find(13)->second), "/data/run/title");
    }
}

TEST(GridFileWriter, TokensByKindAndCondition) {
    // A 2-D grid writes its polygon files and none of the 3-D tokens.
    ProjReferenceReset();
    DataHeaderPtr flat = newDataHeader();
    flat->type = 1;
    flat->grid = newGridInfo(1);
    flat->grid->nx = 3;
    flat->grid->ny = 2;
    flat->grid->faultPath = "faults.vflt";
    flat->grid->secondPolygonPath = "lakes.ply";
    // The 3-D and conformal records are filled in on purpose, though the grid is 2-D: their tokens
    // must stay away because of the grid's type, not because there was nothing to write.
    flat->grid->grid3d = std::make_unique<Grid3dRecord>();
    flat->grid->grid3d->paths[0] = "x";
    flat->grid->grid3d->hasPair47 = true;
    flat->grid->conformal = std::make_unique<ConformalRecord>();
    flat->grid->pair76[0] = 1.0f;
    flat->grid->pair76[1] = 1e20f;  // a null maximum: no token 76
    // One polygon of three points, the x values first and the y values second; the read-back below
    // looks for y[2] == 7.
    flat->grid->firstPolygons.polygons.push_back({{0, 1, 2}, {5, 6, 7}});
    flat->grid->history = {"one", "two"};
    flat->grid->parameters = std::make_unique<GridParameters>();
    flat->grid->parameters->kind = 3;
    flat->grid->parameters->values = {1, 2, 3, 4};
    const float values[6] = {1, 2, 3, 4, 5, 6};
    int result = 0;
    std::vector<uint8_t> bytes = written(*flat, values, "flat.2grd", &result);
    ASSERT_EQ(result, 1) << getErrorText();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "v-v-");
    auto tokens = tokensOf(bytes);
    EXPECT_EQ(tokens.count(14), 1u);
    EXPECT_EQ(tokens.count(15), 1u);
    for (int id : {11, 41, 42, 43, 44, 45, 47, 74, 52, 53, 54, 55, 56, 57, 58, 64, 65, 66, 67, 32, 76}) {
        EXPECT_EQ(tokens.count(id), 0u) << "token " << id;
    }
    // Each history line becomes a token of its own, so two lines give token 24 twice.
    EXPECT_EQ(tokens.count(24), 2u);
    ASSERT_EQ(tokens.count(69), 1u);
    // 4 bytes, then 16 for each of the three points, 52 in all.
    EXPECT_EQ(tokens.find(69)->second.size(), 4u + 16 * 3);
    ASSERT_EQ(tokens.count(71), 1u);
    // The 16 bytes are 8 for each of the two parameters split off from the four given above.
    EXPECT_EQ(tokens.find(71)->second.size(), 16u) << "a 2-D grid splits off two parameters";
    EXPECT_EQ(tokens.find(62)->second.size(), 16u);
    // The data library reads it back: values, polygons, history.
    FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Between writing and reading the same stream C requires a repositioning call, and the reader
    // must start at the mark.
    std::rewind(file);
    std::vector<float> back;
    DataHeaderPtr read = readGrid(file, &back, "flat.2grd");
    std::fclose(file);
    ASSERT_TRUE(read) << getErrorText();
    EXPECT_EQ(back, std::vector<float>(values, values + 6));
    EXPECT_EQ(read->grid->history, (std::vector<std::string>{"one", "two"}));
    // The size is asserted, not just expected, because the next line indexes the first polygon.
    ASSERT_EQ(read->grid->firstPolygons.polygons.size(), 1u);
    EXPECT_EQ(read->grid->firstPolygons.polygons[0].y[2], 7.0);

    // Both extremes given: token 76 is written.
    flat->grid->pair76[1] = 9.0f;
    // Only the second number of the pair has changed since the first write, so the appearance of
    // token 76 depends on that alone.
    EXPECT_EQ(tokensOf(written(*flat, values, "flat.2grd", &result)).count(76), 1u);
}

// Ten nodes along an axis split into bricks of 4, 4 and 2, so three axes give 3 x 3 x 3 = 27
// bricks. Each is stored as an int64 count followed by its floats.
TEST(GridFileWriter, BricksOfFourOverTenCubed) {
    DataHeaderPtr header = header3d(10, 10, 10, 80);
    header->grid->dataOrder = kGridOrderBricks;
    for (int& size : header->grid->brickSize) size = 4;
    std::vector<float> values = tools::patternValues(10, 10, 10, true);
    int result = 0;
    std::vector<uint8_t> bytes = written(*header, values.data(), "bricks.3grd", &result);
    ASSERT_EQ(result, 1) << getErrorText();
    auto tokens = tokensOf(bytes);
    ASSERT_EQ(tokens.count(85), 1u);
    const std::vector<uint8_t>& body = tokens.find(85)->second;
    // 27 counts of 8 bytes are 216, and 1000 floats are 4000, which makes 4216; the cut bricks are
    // not padded to 64 nodes.
    EXPECT_EQ(body.size(), 4216u);
    size_t at = 0;
    std::vector<int64_t> counts;
    while (at + 8 <= body.size()) {
        int64_t count;
        std::memcpy(&count, &body[at], 8);
        counts.push_back(count);
        // The step trusts the count just read, so a wrong one throws the walk off; the check after
        // the loop, that it ended exactly at the end of the body, catches this.
        at += 8 + 4 * static_cast<size_t>(count);
    }
    EXPECT_EQ(at, body.size());
    ASSERT_EQ(counts.size(), 27u);
    EXPECT_EQ(counts.front(), 64);
    EXPECT_EQ(counts.back(), 8) << "the last brick is cut to 2 x 2 x 2";
    float firstOfLast;
    // The last brick holds 8 floats, so it begins 32 bytes before the end. Its first node is (8,
    // 8, 8), which with x running fastest is index 8 + 10 * (8 + 80) = 888.
    std::memcpy(&firstOfLast, &body[body.size() - 32], 4);
    EXPECT_EQ(firstOfLast, values[8 + 10 * (8 + 10 * 8)]);

    FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    std::vector<float> back;
    DataHeaderPtr read = readGrid(file, &back, "bricks.3grd");
    std::fclose(file);
    ASSERT_TRUE(read) << getErrorText();
    // The reader hands the nodes back in plain order, x fastest, so the brick layout is not
    // visible to its caller.
    EXPECT_EQ(back, values);
    tools::GridFilePlan plan;
    plan.values = values;
    // The expected number of nulls is counted by the test tools from the same values,
    // independently of the writer.
    EXPECT_EQ(read->grid->nullCount, tools::nullsInPlan(plan));
}

TEST(GridFileWriter, WriteFailuresAreReported) {
    DataHeaderPtr header = header3d(20, 20, 20, 80);
    // 20 x 20 x 20 is 8000 nodes, or 32000 bytes of values.
    std::vector<float> values(8000, 1.0f);
    FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    // On this device writes fail with a full disk. The result must already be 0 here, before the
    // caller closes the file.
    EXPECT_EQ(writeGridFile(full, *header, values.data(), "full.3grd"), 0);
    std::fclose(full);
    EXPECT_EQ(getErrorCode(), -9);
    // The message joins the name passed as the last argument to the system's text for the error.
    EXPECT_EQ(std::string(getErrorText()), "Error writing to `full.3grd': No space left on device");

    // Lengths that do not fit 32 bits: refused before a byte is written.
    DataHeaderPtr huge = header3d(65536, 65536, 1, 75);
    // Starts at 1 so that the 0 expected below must have been set by the call.
    int result = 1;
    // The header announces 65536 x 65536 = 2^32 nodes, 2^34 bytes, but a single float is supplied.
    // The refusal must therefore come before the values are looked at, for instance to count
    // nulls.
    float one = 1.0f;
    std::vector<uint8_t> bytes = written(*huge, &one, "huge.3grd", &result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(bytes.empty());
    EXPECT_NE(std::string(getErrorText()).find("64-bit lengths"), std::string::npos) << getErrorText();
}

// ---- Grid3d::write --------------------------------------------------------------------

namespace {

// A 5 x 4 x 3 grid built in memory, every seventh node null.
std::unique_ptr<Grid3d> builtGrid() {
    auto grid = std::make_unique<Grid3d>(5, 4, 3);
    // The cast relies on a newly made Grid3d holding its values as a Grid32.
    auto& values = static_cast<Grid32&>(*grid->values).values;
    // The nulls are nodes 3, 10, 17 and so on to 59, nine of the 60. The largest value is
    // therefore at node 58, 0.25 * 58 = 14.5, and the round-trip test depends on both numbers.
    for (size_t i = 0; i < values.size(); ++i) values[i] = i % 7 == 3 ? kGridHuge : 0.25f * static_cast<float>(i);
    // The nodes were stored straight into the vector, past the grid's own methods, so what it
    // knows about its nulls has to be marked as out of date.
    grid->values->flags |= kGridNullsStale;
    grid->setBox(100, 500, 200, 500, -30, -10);
    grid->projection.type = 1;
    grid->projection.zone = 33;
    grid->projection.ellipsoid = 11;
    grid->projection.xyUnit = GridUnit(521);
    grid->projection.parameters[0] = 6378137.0;  // the reader names the ellipsoid by its axes
    grid->projection.parameters[1] = 6356752.314245;
    grid->zUnit = GridUnit(521 | kGridUnitDownward);
    grid->zDatum = 12.5;
    grid->valueUnit = GridUnit(0x502);  // percent
    grid->name = Ascii("Saturation");
    grid->values->text3 = Ascii("second");
    grid->values->history = {"built", "written"};
    grid->values->dataType = 2;
    grid->extraKind = 1;
    grid->extra[2] = 9;
    return grid;
}

// For grids from builtGrid only, since it repeats that pattern. It runs after good and failed
// writes alike: a write must leave kGridHuge at the null nodes whatever the file holds for them.
// Multiples of 0.25 are exact in float, so plain equality works.
void expectNullsInMemory(const Grid3d& grid) {
    const auto& values = static_cast<const Grid32&>(*grid.values).values;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i % 7 == 3) {
            EXPECT_EQ(values[i], kGridHuge) << i;
        } else {
            EXPECT_EQ(values[i], 0.25f * static_cast<float>(i)) << i;
        }
    }
}

}  // namespace

TEST(Grid3dWrite, RoundTripKeepsValuesFrameAndHeader) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    std::unique_ptr<Grid3d> grid = builtGrid();
    std::string path = dir.file("saturation.3grd");
    ASSERT_EQ(grid->write(Ascii(path.c_str())), 0) << getErrorText() << MessageCapture::all();
    expectNullsInMemory(*grid);

    // The call takes no object: the reference projection is shared state, reset here between the
    // write and the reading back.
    resetReferenceProjection();
    Grid3d back(Ascii(path.c_str()), true);
    ASSERT_EQ(back.values->status, kStatusFine) << getErrorText() << MessageCapture::all();
    EXPECT_EQ(back.name.str(), "Saturation");
    EXPECT_EQ(back.valueUnit.code, 0x502);
    EXPECT_EQ(back.zUnit.code, 521 | kGridUnitDownward);
    EXPECT_EQ(back.zDatum, 12.5);
    EXPECT_TRUE(back.projection == grid->projection);
    EXPECT_EQ(back.values->text3.str(), "second");
    EXPECT_EQ(back.values->history, grid->values->history);
    EXPECT_EQ(back.values->dataType, 2);
    EXPECT_EQ(back.extraKind, 1);
    EXPECT_EQ(back.extra[2], 9);
    // The mask picks two bits and expects only the first: the grid has nulls, and their count is
    // not stale. This and the cached extremes are checked ahead of nullCount, so that call cannot
    // have set them.
    EXPECT_EQ(back.values->flags & (kGridHasNulls | kGridNullsStale), kGridHasNulls) << "token 68 says how many";
    EXPECT_EQ(back.values->cachedMinimum, 0.0f) << "token 76";
    // Node 59 would give 14.75, but it is null, so the maximum comes from node 58.
    EXPECT_EQ(back.values->cachedMaximum, 0.25f * 58);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(back.indexToModel[r][c], grid->indexToModel[r][c], 1e-9);
    ASSERT_EQ(back.values->checkNotEmpty(0), 0);
    EXPECT_EQ(back.values->nullCount(), 9u);
    // Null nodes are compared too, so a null must come back as the same value it had in memory.
    for (uint64_t i = 0; i < 60; ++i) EXPECT_EQ(back.values->value(i), grid->values->value(i)) << i;
}

TEST(Grid3dWrite, EveryFrameComesBack) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    // u and v are both 50 long and at right angles (40 * -30 + 30 * 40 = 0), so this frame is
    // turned in the plane without being skewed.
    const double origin[3] = {5, 6, 7}, u[3] = {40, 30, 0}, v[3] = {-30, 40, 0}, w[3] = {0, 0, 20};
    struct Case {
        const char* name;
        int nz;
        bool conformal;
    };
    const Case cases[] = {{"box", 3, false},        {"rotated", 3, false},   {"frame", 3, false},
                          {"one layer", 1, false},  {"no frame", 3, false},  {"conformal box", 3, true},
                          {"conformal rotated", 3, true}};
    for (const Case& c : cases) {
        Grid3d grid(4, 3, c.nz);
        if (c.conformal) {
            // One entry for each node of a layer, 4 x 3 = 12. The spacing runs 2, 2.5, 3 with a
            // period of 3 against rows of 4, so swapped axes or shifted rows would show.
            std::vector<float> base(12), spacing(12);
            for (size_t i = 0; i < 12; ++i) {
                base[i] = 100.0f + static_cast<float>(i);
                spacing[i] = 2.0f + 0.5f * static_cast<float>(i % 3);
            }
            grid.setConformSurfaces(base.data(), spacing.data());
        }
        std::string name = c.name;
        // The case name selects the frame. "no frame" matches none of these tests and keeps what
        // the constructor set.
        if (name == "box" || name == "one layer" || name == "conformal box") grid.setBox(0, 30, 0, 20, -5, 5);
        if (name == "rotated" || name == "conformal rotated") grid.setRotatedBox(10, 20, -5, 30, 20, 10, 0.7);
        if (name == "frame") grid.setFrame3d(origin, u, v, w);
        // All cases share one file name, so from the second case on the write also has to replace
        // an existing file.
        std::string path = dir.file("frame.3grd");
        ASSERT_EQ(grid.write(Ascii(path.c_str())), 0) << c.name << ": " << getErrorText() << MessageCapture::all();
        resetReferenceProjection();
        Grid3d back(Ascii(path.c_str()), true);
        ASSERT_EQ(back.values->status, kStatusFine) << c.name << ": " << getErrorText() << MessageCapture::all();
        EXPECT_EQ(back.isConformal(), c.conformal) << c.name;
        // The surfaces must come back exactly, while the matrix below is allowed 1e-9 for
        // rounding.
        EXPECT_EQ(back.baseSurface, grid.baseSurface) << c.name;
        EXPECT_EQ(back.spacingSurface, grid.spacingSurface) << c.name;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(back.indexToModel[r][k], grid.indexToModel[r][k], 1e-9) << c.name << " " << r << "," << k;
    }
}

TEST(Grid3dWrite, FailedWritesLeaveTargetAndNullsAlone) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    std::unique_ptr<Grid3d> grid = builtGrid();
    EXPECT_EQ(grid->write(Ascii(dir.file("wrong.grd").c_str())), 3) << "the name must end .3grd";
    EXPECT_EQ(grid->write(Ascii(dir.file("missing/x.3grd").c_str())), 3);

    // A directory at the name is refused before anything is written, and stays.
    std::string directoryTarget = dir.file("taken.3grd");
    std::filesystem::create_directory(directoryTarget);
    EXPECT_EQ(grid->write(Ascii(directoryTarget.c_str())), 3);
    EXPECT_TRUE(std::filesystem::is_directory(directoryTarget));
    EXPECT_NE(MessageCapture::all().find("error in writing op grid file " + directoryTarget), std::string::npos);
    EXPECT_NE(std::string(getErrorText()).find("is a folder, not a file"), std::string::npos) << getErrorText();
    expectNullsInMemory(*grid);

    // A write that fails halfway: the old file stays as it was.
    std::string target = dir.file("old.3grd");
    gridtest::writeBytesTo(target, {'o', 'l', 'd'});
    // 40 x 40 x 40 floats take 256000 bytes, well over the 65536 allowed below, so the write
    // starts normally and fails partway.
    std::unique_ptr<Grid3d> large = std::make_unique<Grid3d>(40, 40, 40);
    static_cast<Grid32&>(*large->values).values[5] = kGridHuge;
    large->values->flags |= kGridNullsStale;
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 65536;
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write call fails with an error instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    int status = large->write(Ascii(target.c_str()));
    // The limit and the signal handler are restored before anything is checked, because a failed
    // assertion may leave the test early and the limit applies to the whole process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(readBytesFrom(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    // The single null, set at node 5, and its untouched neighbour show that a failure halfway also
    // leaves the nodes in memory as they were.
    EXPECT_EQ(static_cast<Grid32&>(*large->values).values[5], kGridHuge);
    EXPECT_EQ(static_cast<Grid32&>(*large->values).values[6], 0.0f);
    int leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        std::string file = entry.path().filename().string();
        // Only the folder and the old file may remain. This also covers the two refused names at
        // the top of the test, which must not have created anything.
        if (file != "taken.3grd" && file != "old.3grd") ++leftovers;
    }
    EXPECT_EQ(leftovers, 0) << "no temporary file is left behind";
}

TEST(Grid3dWrite, OnlyFloatGridsAreWritten) {
    testsupport::ScratchDir dir;
    MessageCapture capture;
    tools::GridFilePlan plan = tools::byteGridPlan(4, 3, 2, false, tools::GridLayout::NewLittle, false);
    std::string source = gridtest::writeBytesTo(dir.file("bytes.3grd"), tools::buildGridFile(plan));
    // With false the grid keeps its byte codes, and writing it is refused; with true, further
    // down, the same file is read as floats and can be written.
    Grid3d codes(Ascii(source.c_str()), false);
    ASSERT_EQ(codes.values->status, kStatusFine);
    EXPECT_EQ(codes.write(Ascii(dir.file("copy.3grd").c_str())), 3);
    EXPECT_FALSE(std::filesystem::exists(dir.file("copy.3grd")));
    resetReferenceProjection();
    Grid3d floats(Ascii(source.c_str()), true);
    ASSERT_EQ(floats.write(Ascii(dir.file("copy.3grd").c_str())), 0) << getErrorText();
    resetReferenceProjection();
    Grid3d copy(Ascii(dir.file("copy.3grd").c_str()), true);
    ASSERT_EQ(copy.values->checkNotEmpty(0), 0);
    // 4 x 3 x 2 = 24 nodes, compared with the converted floats and not with the codes in the
    // source file.
    for (uint64_t i = 0; i < 24; ++i) EXPECT_EQ(copy.values->value(i), floats.values->value(i)) << i;
}
