/*
 * Builds legacy grids as byte vectors, writes them to disk and reads them back through
 * readGridPath, checking header fields, node values, error texts and the notice about the old
 * format. Intact, damaged and shortened files all go through readLegacy, which clears the error
 * state before each read. A refused file must leave the value vector empty. The notice goes to
 * stderr and depends on which grid was read before, so the tests capture stderr around their
 * reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/grid_file.h"
#include "data/legacy_grid.h"
#include "data/sv_error.h"
#include "data_test_util.h"
#include "tools/lib/grid_writer.h"

namespace {

// Passing null for values asks for the header alone. Errors are cleared between the write and the
// read, so whatever getErrorText or getErrorCode gives afterwards belongs to this read. The write
// is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
DataHeaderPtr readLegacy(const std::string& path, const std::vector<uint8_t>& bytes, std::vector<float>* values) {
    EXPECT_TRUE(writeFileBytes(path, bytes.data(), bytes.size()));
    clearErrors();
    return readGridPath(path.c_str(), values, false);
}

// A small 3D grid of 3 x 2 x 2 nodes holding the pattern values.
tools::LegacyGridPlan smallGrid3d() {
    tools::LegacyGridPlan plan;
    plan.is3d = true;
    plan.nx = 3;
    plan.ny = 2;
    plan.nz = 2;
    plan.values = tools::patternValues(3, 2, 2, false);
    return plan;
}

}  // namespace

TEST(LegacyGrid, Reads2dWithProjectionAndNotice) {
    TempDir dir;
    // Puts the notice into a known state, so the text expected below does not depend on grids read
    // by earlier tests in the same process.
    resetOldGridNotice();
    tools::LegacyGridPlan plan;
    plan.nx = 4;
    plan.ny = 3;
    plan.values = tools::patternValues(4, 3, 1, true);
    plan.withProjection = true;
    plan.with80ByteRecord = true;
    plan.faultPath = "faults/t1234567.vflt";  // the field holds 20 characters
    std::string path = dir.file("old.2grd");
    std::vector<float> values;
    testing::internal::CaptureStderr();
    DataHeaderPtr header = readLegacy(path, tools::buildLegacyGrid(plan), &values);
    // The capture ends before the first ASSERT, so an early return cannot leave it running. Google
    // Test allows one stderr capture at a time.
    std::string notice = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(header) << getErrorText();
    EXPECT_EQ(notice, "quarry: Grid " + path + " is in a very old (ORT/ORX/TNK) format. "
                      "This format will not be supported in future versions.\n");
    EXPECT_EQ(header->type, 1);
    EXPECT_EQ(header->version, 0);
    EXPECT_EQ(header->description, "legacy grid");
    EXPECT_EQ(header->grid->nx, 4);
    EXPECT_EQ(header->grid->ny, 3);
    EXPECT_EQ(header->grid->valueName, "DEPTH");
    EXPECT_EQ(header->space.xmax, 100.0);
    EXPECT_EQ(header->space.ymax, 50.0);
    EXPECT_EQ(header->space.projection, 1);
    EXPECT_EQ(header->space.zone, 31);
    EXPECT_EQ(header->space.xyUnits, 8);
    EXPECT_EQ(header->space.zUnits, 8);
    EXPECT_EQ(header->space.ellipsoid, 11) << "derived from the two axes";
    // The path fills all 20 characters of its field, so the reader must stop at the field's width
    // and not wait for a blank or a null. The relative path is then joined to the grid's own
    // directory.
    EXPECT_EQ(header->grid->faultPath, dir.path() + "/faults/t1234567.vflt");
    EXPECT_EQ(values, plan.values);

    // The same file again: no second notice; another file, then back: a notice each time.
    testing::internal::CaptureStderr();
    readLegacy(path, tools::buildLegacyGrid(plan), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    readLegacy(dir.file("other.2grd"), tools::buildLegacyGrid(plan), nullptr);
    // Going back to the first path gives a notice again. A reader that remembered every path it
    // had seen would stay silent here.
    readLegacy(path, tools::buildLegacyGrid(plan), nullptr);
    std::string twice = testing::internal::GetCapturedStderr();
    EXPECT_NE(twice.find("other.2grd"), std::string::npos);
    EXPECT_NE(twice.find("old.2grd"), std::string::npos);
}

TEST(LegacyGrid, Reads3dWithOrWithoutTrailer) {
    TempDir dir;
    // Each count adds to what the header must hold: none gives the plain grid, one adds the paths
    // and parameters, and three also add the real factor, the conformal part and pair47.
    for (int trailers : {0, 1, 3}) {
        tools::LegacyGridPlan plan = smallGrid3d();
        plan.trailerRecords = trailers;
        std::vector<float> values;
        testing::internal::CaptureStderr();
        DataHeaderPtr header = readLegacy(dir.file("old" + std::to_string(trailers) + ".3grd"), tools::buildLegacyGrid(plan), &values);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(header) << trailers << ": " << getErrorText();
        EXPECT_EQ(header->type, 6);
        EXPECT_EQ(header->grid->nz, 2);
        EXPECT_EQ(header->space.zmax, 10.0);
        EXPECT_EQ(values, plan.values);
        if (trailers >= 1) {
            // The optional parts are asserted before use, since a null pointer would otherwise
            // crash the test instead of failing it.
            ASSERT_TRUE(header->grid->grid3d);
            EXPECT_EQ(header->grid->grid3d->paths[0], dir.path() + "/first.3grd");
            ASSERT_TRUE(header->grid->parameters);
            EXPECT_EQ(header->grid->parameters->kind, 7);
        }
        if (trailers >= 3) {
            EXPECT_EQ(header->grid->realFactor, 2.5);
            ASSERT_TRUE(header->grid->conformal);
            EXPECT_EQ(header->grid->conformal->topInteger, 5);
            EXPECT_TRUE(header->grid->grid3d->hasPair47);
            EXPECT_EQ(header->grid->grid3d->pair47[1], 8.0f);
        }
    }
}

// The switch has no default: a damage kind without a case would leave the expected text empty and
// so fail the comparison with its name shown.
TEST(LegacyGrid, EveryBrokenVariantIsRefusedWithItsText) {
    TempDir dir;
    for (tools::LegacyDamage damage : tools::allLegacyDamages()) {
        std::string path = dir.file(std::string(tools::legacyDamageName(damage)) + ".grd");
        std::string expected;
        switch (damage) {
        case tools::LegacyDamage::HeaderLengthWrong:
            // The first word is no longer 320, so the file is no legacy grid at all.
            expected = "Magic number wrong in grid " + path;
            break;
        // The leading 320 is intact here, so the file is still taken for a legacy grid and the
        // failure comes from the old header reader, not from the magic number check.
        case tools::LegacyDamage::HeaderTrailerWrong:
            expected = "Could not read (old) grid header from `" + path + "'";
            break;
        case tools::LegacyDamage::RowLengthWrong: expected = "Length wrong in old 2-D grid"; break;
        case tools::LegacyDamage::RowTrailerWrong: expected = "Length mismatch in old 2-D grid"; break;
        case tools::LegacyDamage::DataLengthWrong: expected = "Length wrong in old 3-D grid"; break;
        case tools::LegacyDamage::TrailerLengthWrong: expected = "Length wrong in 3-D grid trailer (1)"; break;
        // Cut-off data gives the same text as a wrong data length, so the message alone does not
        // tell the two apart.
        case tools::LegacyDamage::Truncated: expected = "Length wrong in old 3-D grid"; break;
        // Shares its text with RowLengthWrong: counts larger than the file can hold are reported
        // as a wrong length.
        case tools::LegacyDamage::CountsPastEnd: expected = "Length wrong in old 2-D grid"; break;
        }
        std::vector<float> values;
        testing::internal::CaptureStderr();
        DataHeaderPtr header = readLegacy(path, tools::damagedLegacyGrid(damage), &values);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(header) << tools::legacyDamageName(damage);
        EXPECT_EQ(std::string(getErrorText()), expected) << tools::legacyDamageName(damage);
        EXPECT_TRUE(values.empty());
    }
}

TEST(LegacyGrid, OldUnitAbbreviationsInTheProjectionRecord) {
    // Each replace puts in exactly as many characters as it takes out (12, 4 and 16), so the
    // columns behind it do not shift and the record stays 160 characters long.
    std::string record(160, ' ');
    // Integers of four columns each: "   2" gives projection 2 and " 501" gives zone 501. They
    // have to be split by column, not by blanks.
    record.replace(0, 12, "   2 501   2");
    // Two unit abbreviations of two letters with nothing between them. The 12 expected for
    // valueUnits stands nowhere in the record as digits.
    record.replace(12, 4, "FTMS");
    // A real number right-aligned in 16 columns, five blanks and then eleven characters, which
    // becomes the first parameter.
    record.replace(16, 16, "     6378206.400");
    OldGridProjection projection = parseOldGridProjection(reinterpret_cast<const unsigned char*>(record.data()), true);
    EXPECT_EQ(projection.projection, 2);
    EXPECT_EQ(projection.zone, 501);
    EXPECT_EQ(projection.xyUnits, 2);
    EXPECT_EQ(projection.zUnits, 2);
    EXPECT_EQ(projection.valueUnits, 12);
    EXPECT_DOUBLE_EQ(projection.parameters[0], 6378206.4);
}

TEST(LegacyGrid, TruncatedFilesAreRefusedCleanly) {
    TempDir dir;
    tools::LegacyGridPlan plan = smallGrid3d();
    plan.withProjection = true;
    plan.trailerRecords = 3;
    std::vector<uint8_t> whole = tools::buildLegacyGrid(plan);
    std::string path = dir.file("cut.3grd");
    testing::internal::CaptureStderr();
    // A step of 3 does not divide the 4-byte words, so the cuts 0, 3, 6, 9 and so on fall inside
    // words as well as between them. The first pass writes an empty file.
    for (size_t cut = 0; cut < whole.size(); cut += 3) {
        std::vector<float> values;
        DataHeaderPtr header = readLegacy(path, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)), &values);
        if (header) {
            // Only a cut at a trailer record boundary is a complete file.
            EXPECT_EQ(values.size(), 12u) << "cut at " << cut;
        } else {
            EXPECT_TRUE(values.empty());
            // The code was cleared just before this read, so it cannot be left over from an
            // earlier cut.
            EXPECT_NE(getErrorCode(), 0);
        }
    }
    testing::internal::GetCapturedStderr();
}

TEST(LegacyGrid, CountsPastTheEndAreRefusedBeforeAnyAllocation) {
    // A 328-byte file whose header claims 9999 x 9999 nodes: refused from the bytes left,
    // without sizing the value array for 400 MB first.
    TempDir dir;
    std::vector<float> values;
    testing::internal::CaptureStderr();
    DataHeaderPtr header =
        readLegacy(dir.file("huge.grd"), tools::damagedLegacyGrid(tools::LegacyDamage::CountsPastEnd), &values);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(header);
    EXPECT_STREQ(getErrorText(), "Length wrong in old 2-D grid");
    // Capacity is checked because clearing a vector empties it but keeps its memory, so a size of
    // zero would not reveal a large allocation made earlier. Sizing for the header's counts would
    // need 99,980,001 floats.
    EXPECT_LT(values.capacity(), 1000u) << "the value array was sized from the header's counts";
}
