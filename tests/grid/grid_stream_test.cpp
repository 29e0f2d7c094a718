/*
 * Checks the layer beneath the grid files: GridStream and the text records Ascii writes through
 * it, the matching of names and extensions, the status codes of StorableState, and the conversion
 * of GridUnit between file indexes and codes. The stream tests build files byte by byte or with
 * the stream itself, then open them with kMagic, whose byte order in the file decides whether
 * later items are reversed. Failures show in two ways, as a returned status of 3 when opening and
 * as a cleared good bit when reading. The unit and status tests run over tables and need no files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "data/sv_error.h"
#include "grid/ascii.h"
#include "grid/grid_stream.h"
#include "grid/grid_unit.h"
#include "grid/storable_state.h"
#include "support/scratch_dir.h"

namespace {

// The four bytes all differ, so the reversed form, 0xCDAB3412, cannot be mistaken for the native
// one.
constexpr int32_t kMagic = 0x1234ABCD;

// ASSERT macros need a function returning void, and a failure leaves only this helper; the calling
// test goes on.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    }
    std::fclose(file);
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened gives the same empty vector as an empty file; callers tell them
    // apart by the size they expect.
    if (file == nullptr) return bytes;
    // An int, not a char, so that the byte 0xFF stays distinct from EOF.
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    return bytes;
}

// Appends the bytes of a value in the order of a file of the other byte order.
template <class T>
void putReversed(std::vector<uint8_t>& bytes, T value) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    // The reversal is relative to the host, so the result is foreign on any machine. On a
    // little-endian one, 0x0102 lies in memory as 02 01 and is appended as 01 02.
    for (size_t i = sizeof(T); i > 0; --i) bytes.push_back(b[i - 1]);
}

}  // namespace

// ---- The byte stream ------------------------------------------------------------------

TEST(GridStreamTest, ReversedMagicReversesEveryItemButBytes) {
    testsupport::ScratchDir dir;
    std::vector<uint8_t> bytes;
    putReversed(bytes, kMagic);
    putReversed(bytes, static_cast<uint16_t>(0x0102));
    putReversed(bytes, static_cast<int32_t>(-5));
    putReversed(bytes, 2.5);
    // Appended in reading order, because items of size 1 have nothing to reverse.
    bytes.insert(bytes.end(), {'a', 'b', 'c'});
    putReversed(bytes, static_cast<int64_t>(0x0102030405060708));
    std::string path = dir.file("other-order.3igrd");
    writeBytes(path, bytes);

    GridStream stream;
    ASSERT_EQ(stream.openRead(path.c_str(), kMagic), 0);
    EXPECT_TRUE(stream.swapped());
    // Opening has already consumed the four bytes of the magic number.
    EXPECT_EQ(stream.position(), 4u);
    uint16_t shortValue;
    int32_t intValue;
    double doubleValue;
    char text[3];
    int64_t wideValue;
    EXPECT_EQ(stream.read(&shortValue, 2, 1), 4u) << "a read returns the position before it";
    stream.read(&intValue, 4, 1);
    stream.read(&doubleValue, 8, 1);
    stream.read(text, 1, 3);
    stream.read(&wideValue, 8, 1);
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(shortValue, 0x0102);
    EXPECT_EQ(intValue, -5);
    EXPECT_EQ(doubleValue, 2.5);
    EXPECT_EQ(std::string(text, 3), "abc") << "single bytes are never reversed";
    EXPECT_EQ(wideValue, 0x0102030405060708);
    // 4 + 2 + 4 + 8 + 3 + 8 = 29 bytes, the whole file.
    EXPECT_EQ(stream.position(), bytes.size());

    // Past the end: the good bit goes for good, the position still counts.
    stream.read(&intValue, 4, 1);
    EXPECT_FALSE(stream.good());
    // The position advances by the size asked for, not the size obtained: 29 + 4 = 33.
    EXPECT_EQ(stream.position(), bytes.size() + 4);
    stream.close();

    // The same stream on a native file: the swap bit belongs to the file, not the stream.
    std::string native = dir.file("native.3igrd");
    std::vector<uint8_t> nativeBytes(8);
    int32_t two = 2;
    std::memcpy(nativeBytes.data(), &kMagic, 4);
    std::memcpy(nativeBytes.data() + 4, &two, 4);
    writeBytes(native, nativeBytes);
    // The read past the end cleared the good bit, so it is put back by hand. The swap bit is set
    // deliberately: openRead must drop it once it sees a native magic number.
    stream.flags = GridStream::kGood | GridStream::kSwap;
    ASSERT_EQ(stream.openRead(native.c_str(), kMagic), 0);
    EXPECT_FALSE(stream.swapped());
    stream.read(&intValue, 4, 1);
    // A swap bit left over would turn this 2 into 0x02000000.
    EXPECT_EQ(intValue, 2);
}

TEST(GridStreamTest, OpenFailures) {
    testsupport::ScratchDir dir;
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;  // none: the file is not made
        bool make;
        std::string error;
    };
    std::string missing = dir.file("missing.3igrd");
    std::string empty = dir.file("empty.3igrd");
    std::string wrong = dir.file("wrong.3igrd");
    // An empty file, too short for a magic number, gives the same message as five wrong bytes;
    // only a file that cannot be opened adds the system's reason.
    const Case cases[] = {
        {missing, {}, false, "Unable to open file \"" + missing + "\": No such file or directory"},
        {empty, {}, true, "Bad magic number in file \"" + empty + "\""},
        {wrong, {1, 2, 3, 4, 5}, true, "Bad magic number in file \"" + wrong + "\""},
    };
    for (const Case& c : cases) {
        if (c.make) writeBytes(c.name, c.bytes);
        // Cleared for each case, so the text compared below cannot be left over from the one
        // before.
        clearErrors();
        GridStream stream;
        EXPECT_EQ(stream.openRead(c.name.c_str(), kMagic), 3) << c.name;
        EXPECT_FALSE(stream.good()) << c.name;
        EXPECT_EQ(getErrorText(), c.error);
    }
    GridStream stream;
    EXPECT_EQ(stream.openRead("", kMagic), 3) << "an empty path opens nothing";
    EXPECT_EQ(stream.openWrite((dir.path() + "/no/such/dir/x.3igrd").c_str(), kMagic), 3);
    EXPECT_NE(std::string(getErrorText()).find("Unable to open file"), std::string::npos);
}

TEST(GridStreamTest, TextRecordsWriteAndReadBack) {
    testsupport::ScratchDir dir;
    std::string path = dir.file("texts.3igrd");
    {
        // The inner scope ends the writing stream before the file is read back.
        GridStream out;
        ASSERT_EQ(out.openWrite(path.c_str(), kMagic), 0);
        Ascii().write(out);
        Ascii("zone").write(out);
        int64_t eight = 8;
        // The call returns the position before its own bytes: 4 for the magic, 5 for the empty
        // record, and 9 for "zone", whose length field counts four letters and the NUL.
        EXPECT_EQ(out.write8(&eight, 1), 4u + 5u + 9u);
        EXPECT_TRUE(out.good());
        EXPECT_EQ(out.close(), 0);
    }
    std::vector<uint8_t> bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 4u + 5u + 9u + 8u);
    const std::vector<uint8_t> emptyRecord = {1, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 9), emptyRecord)
        << "an empty text is the int32 1 and one NUL";

    GridStream in;
    ASSERT_EQ(in.openRead(path.c_str(), kMagic), 0);
    // The first text starts out filled, to show that reading an empty record replaces it, and with
    // a null pointer instead of "".
    Ascii first("stale"), second;
    first.read(in);
    second.read(in);
    EXPECT_EQ(first.text(), nullptr);
    EXPECT_STREQ(second.text(), "zone");
    EXPECT_TRUE(in.good());
}

TEST(GridStreamTest, BadTextLengthsClearTheGoodBit) {
    testsupport::ScratchDir dir;
    // The length counts the NUL, so the smallest legal one is 1. 1000 exceeds the three bytes that
    // follow, and 0x7FFFFFFF must be refused as well, though it is a valid positive int32.
    for (int32_t length : {0, -3, 1000, 0x7FFFFFFF}) {
        std::vector<uint8_t> bytes(8);
        std::memcpy(bytes.data(), &kMagic, 4);
        std::memcpy(bytes.data() + 4, &length, 4);
        // With a length of 3 these bytes would be a good record holding "ab"; only the length
        // field is wrong.
        bytes.insert(bytes.end(), {'a', 'b', 0});
        std::string path = dir.file("bad-text.3igrd");
        writeBytes(path, bytes);
        GridStream in;
        ASSERT_EQ(in.openRead(path.c_str(), kMagic), 0);
        Ascii text("old");
        EXPECT_EQ(text.read(in), 0);
        EXPECT_FALSE(in.good()) << "length " << length;
        // The earlier content is gone as well, so a caller that ignores the good bit does not go
        // on with the old text.
        EXPECT_EQ(text.text(), nullptr) << "length " << length;
    }
}

// ---- Names and extensions -------------------------------------------------------------

TEST(GridTexts, ExtensionsAndComparisons) {
    struct Case {
        const char* name;
        bool matches;
    };
    // The match ignores case and looks only at the end of the name: dots in a directory do no
    // harm, a further suffix spoils it, and a name that is nothing but the extension counts.
    const Case cases[] = {
        {"x.3IGRD", true}, {"dir.a/x.3igrd", true}, {"x.3igrd.bak", false}, {"x", false}, {".3igrd", true},
        {"x.3igr", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FileName(c.name).hasExtension(".3igrd"), c.matches) << c.name;

    Ascii a("Grid.3grd");
    // After the other text come the start in this one, the start in the other, the count and
    // whether case matters. A count of -1 compares the whole remainders.
    EXPECT_TRUE(a.compare(Ascii("GRID.3GRD"), 0, 0, -1, false));
    EXPECT_FALSE(a.compare(Ascii("GRID.3GRD"), 0, 0, -1, true));
    EXPECT_TRUE(a.compare(Ascii("3grd"), 5, 0, -1, true)) << "equal remainders, whole";
    EXPECT_TRUE(a.compare(Ascii("Grid"), 0, 0, 4, true)) << "different remainders, count fits both";
    EXPECT_FALSE(a.compare(Ascii("Grid"), 0, 0, -1, true)) << "different remainders need a count";
    EXPECT_FALSE(a.compare(Ascii("Grid"), 0, 0, 5, true)) << "a count longer than a remainder";
    // From 5 the remainder is "3grd" and from 2 it is "3grdyy"; the count of 4 stops before the
    // letters that differ.
    EXPECT_TRUE(a.compare(Ascii("xx3grdyy"), 5, 2, 4, true));
}

// ---- Status codes ---------------------------------------------------------------------

TEST(GridStatus, CodesTextsAndLastErrors) {
    using Setter = void (StorableState::*)(const Ascii&);
    struct Case {
        Setter setter;
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {&StorableState::setDoesNotExist, 1, "does not exist"},
        {&StorableState::setNoWriteAccess, 2, "has no write access"},
        {&StorableState::setNoReadAccess, 3, "has no read access"},
        {&StorableState::setWriteError, 4, "had a write error"},
        {&StorableState::setReadError, 5, "had a read error"},
        {&StorableState::setUnsupportedVersion, 8, "has an unsupported version number"},
        {&StorableState::setInconsistentProjection, 9, "has a projection not consistent with others"},
        {&StorableState::setCorruptHeader, 10, "has a corrupt header"},
        {&StorableState::setUnexpectedHeader, 11, "had a header which was not expected"},
        {&StorableState::setCorrupt, 14, "is corrupt"},
    };
    for (const Case& c : cases) {
        // A new state for each case, so the code found afterwards can only come from the setter
        // under test.
        StorableState state;
        EXPECT_EQ(state.status, 0);
        (state.*c.setter)(FileName("x.3grd"));
        EXPECT_EQ(state.status, c.code);
        EXPECT_STREQ(state.statusText(), c.text);
        EXPECT_EQ(std::string(getErrorText()), std::string("File \"x.3grd\" ") + c.text);
    }
    StorableState state;
    // Tested apart from the table because it takes the extension as a second argument and words
    // its message differently.
    state.setWrongExtension(FileName("x.3grd"), ".3igrd");
    EXPECT_EQ(state.status, 12);
    EXPECT_STREQ(getErrorText(), "File \"x.3grd\" should have a file extension of \".3igrd\"");
    // The codes without a setter in this test. With the table and code 12 above, the numbers 0 to
    // 16 are covered without a gap.
    const char* noSetter[][2] = {{"0", "is fine"},
                                 {"6", "is empty"},
                                 {"7", "has an incorrect magic number"},
                                 {"13", "unable to write over existing file"},
                                 {"15", "is encrypted, unable to decrypt"},
                                 {"16", "had an unknown error"}};
    // The codes are kept as strings so that both columns fit one array of char pointers; atoi
    // turns them back.
    for (auto& row : noSetter) EXPECT_STREQ(StorableState::statusText(std::atoi(row[0])), row[1]);
}

// ---- Units ----------------------------------------------------------------------------

TEST(GridUnits, EveryHeaderIndexRoundTrips) {
    // 1 to 116 are the indexes the conversion accepts; the next test shows 0 and 117 being
    // refused. Each is tried with and without the downward flag, which must survive both
    // directions.
    for (int32_t index = 1; index <= 116; ++index) {
        for (int32_t downward : {0, kFileUnitDownward}) {
            GridUnit unit;
            ASSERT_EQ(unit.unitFromFileIndex(index | downward), 0) << index;
            // The low 16 bits hold the unit itself, so a known index must leave something there
            // apart from the downward flag.
            EXPECT_NE(unit.code & 0xFFFF, 0) << index;
            EXPECT_EQ(unit.isDownward(), downward != 0) << index;
            EXPECT_EQ(unit.unitToFileIndex(), index | downward) << index;
        }
    }
    // These two negative indexes are real units, unlike -1, which stands for no unit and gives
    // code 0.
    for (int32_t index : {-3, -2}) {
        GridUnit unit;
        ASSERT_EQ(unit.unitFromFileIndex(index), 0);
        EXPECT_EQ(unit.unitToFileIndex(), index);
    }
}

TEST(GridUnits, CodesNamesAndUnknowns) {
    GridUnit feet;
    ASSERT_EQ(feet.unitFromFileIndex(2 | kFileUnitDownward), 0);
    // The unit number changes between file and memory, 2 to 514, and the downward flag is
    // translated separately.
    EXPECT_EQ(feet.code, 514 | kGridUnitDownward);
    EXPECT_EQ(feet.unitName(), "feet downward");
    EXPECT_EQ(feet.unitToFileIndex(), 2 | kFileUnitDownward);
    std::ostringstream out;
    GridUnit(522).writeUnitName(out);
    EXPECT_EQ(out.str(), "km");

    struct Case {
        int32_t index;
        int status;
        int32_t code;
    };
    // -1 succeeds with code 0, while 0, 117 and -7 return 3. An unknown index carrying the
    // downward flag still fails, but leaves that flag in the code.
    const Case cases[] = {
        {-1, 0, 0},     {0, 3, 0},   {117, 3, 0}, {-7, 3, 0}, {117 | kFileUnitDownward, 3, kGridUnitDownward},
        {8, 0, 521}, {55, 0, 1028}, {116, 0, 0x0F06}, {-3, 0, 257},
    };
    for (const Case& c : cases) {
        // Starts from an unrelated code, so even a failing conversion must be seen to overwrite
        // it.
        GridUnit unit(99);
        EXPECT_EQ(unit.unitFromFileIndex(c.index), c.status) << c.index;
        EXPECT_EQ(unit.code, c.code) << c.index;
    }
    EXPECT_EQ(GridUnit(1028).unitName(), "") << "an entry without a name";
    EXPECT_EQ(GridUnit(0).unitToFileIndex(), -1);
    // The flag without a unit counts as no unit and gives -1, the same as code 0 and an unknown
    // code.
    EXPECT_EQ(GridUnit(kGridUnitDownward).unitToFileIndex(), -1);
    EXPECT_EQ(GridUnit(0x7777).unitToFileIndex(), -1);
    EXPECT_EQ(GridUnit(0x7777).unitName(), "");
    EXPECT_EQ(GridUnit(521).unitName(), "meters");
}

TEST(GridUnits, Compatibility) {
    struct Case {
        int32_t a, b;
        bool compatible;
    };
    const int32_t down = kGridUnitDownward;
    // 514 and 523 are compatible as they stand but not when both are downward, where only the
    // equal pair passes. The flag on one side alone is enough to refuse even the same unit.
    const Case cases[] = {
        {514, 523, true},         {514, 514 | down, false}, {521, 514, false},        {524, 526, true},
        {514 | down, 514 | down, true}, {514 | down, 523 | down, false}, {521, 521, true}, {0, 0, true},
        {513, 514, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GridUnit::unitsCompatible(GridUnit(c.a), GridUnit(c.b)), c.compatible) << c.a << " " << c.b;
    }
}
