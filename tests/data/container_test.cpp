// Tests of the model container file and the big-endian primitives.
#include "support/scratch_dir.h"
#include "data/container.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/sv_error.h"
#include "data/runtime.h"
#include "tools/lib/container_writer.h"

namespace {

namespace fs = std::filesystem;

// Checks container files and the big-endian read and write primitives down to single byte
// positions. The container tests take bytes from ContainerBuilder or from the writer itself, put
// them into a scratch directory, open them through the fixture and compare positions, strings and
// sections with fixed numbers. The layout they rely on is a header whose first section starts at
// byte 16 and its body at 24, further sections with an 8-byte header before their body, and the
// string table at the end. Damaged, cut and randomly changed files then check that opening either
// refuses them or gives a container that stays inside its file. The byte order tests work on plain
// memory and on temporary streams.
class ContainerFiles : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so without a scratch directory no
    // test writes to paths that start at the root.
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = dir_ + "/" + name;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns a string.
        EXPECT_TRUE(tools::writeBytes(path, bytes)) << path;
        return path;
    }
    // Opens quietly (the open failures log warnings to standard error).
    Container* open(const std::string& path, uint32_t magic, std::string* log = nullptr) {
        // The captured text must be collected before returning, whether or not the open succeeded:
        // the test library allows one capture of standard error at a time.
        testing::internal::CaptureStderr();
        Container* c = ContainerOpen(nullptr, path.c_str(), "rb", magic);
        std::string text = testing::internal::GetCapturedStderr();
        if (log) *log = text;
        return c;
    }
    testsupport::ScratchDir scratch_;
    // Must be declared after scratch_, since members are initialised in the order of declaration
    // and this one is taken from it.
    const std::string dir_ = scratch_.path();
};

// Gives the known good file that several tests read or damage. The first section's body has a
// 4-byte word and an 8-byte real at bytes 24 to 35, so the second section's header falls at 36 and
// its body at 44. The empty string in the middle is there because the reader treats it specially.
std::vector<uint8_t> sampleContainer() {
    tools::ContainerBuilder builder(0xFACE0003u);
    EXPECT_EQ(builder.offset(), 24u);
    builder.addString("hello");
    builder.addString("");
    builder.addString("abcd");
    builder.body().u32(0x01020304u);
    builder.body().f64(2.5);
    builder.newSection();
    builder.body().u32(77);
    return builder.finish();
}

TEST_F(ContainerFiles, ReadsStringsSectionsAndBody) {
    std::vector<uint8_t> bytes = sampleContainer();
    std::string path = write("sample.faces", bytes);
    Container* c = open(path, 0xFACE0003u);
    ASSERT_NE(c, nullptr) << getErrorText();
    EXPECT_EQ(c->mode, kContainerRead);
    EXPECT_EQ(c->magic, 0xFACE0003u);
    EXPECT_EQ(c->sectionCount, 2);
    ASSERT_EQ(c->stringCount, 3);
    EXPECT_STREQ(ContainerStringView(c, 0), "hello");
    // An empty string is kept as a null pointer in the array. Code that reads strings directly has
    // to expect this, while ContainerStringView turns it into "", as it does for an index below or
    // beyond the table.
    EXPECT_EQ(c->strings[1], nullptr);
    EXPECT_STREQ(ContainerStringView(c, 2), "abcd");
    EXPECT_STREQ(ContainerStringView(c, 99), "");
    EXPECT_STREQ(ContainerStringView(c, -1), "");
    // Room for three characters and the terminator: "hello" must be cut to "hel" and still be
    // terminated.
    char buffer[4];
    EXPECT_STREQ(ContainerString(buffer, sizeof buffer, c, 0), "hel");
    EXPECT_STREQ(ContainerString(buffer, sizeof buffer, c, 1), "");
    // The copy belongs to the caller and is released with MemFree. For an empty string there is no
    // copy and the result is null.
    char* copy = ContainerStringDup(c, 0);
    EXPECT_STREQ(copy, "hello");
    MemFree(copy);
    EXPECT_EQ(ContainerStringDup(c, 1), nullptr);
    // The stream stands at the body.
    EXPECT_EQ(std::ftell(c->file), 24);
    uint32_t word;
    double real;
    // FileRd returns the position after the read, not a count: 24 + 4 = 28, and then 28 + 8 = 36.
    EXPECT_EQ(FileRd(c->file, &word, 1, 4), 28);
    EXPECT_EQ(word, 0x01020304u);
    EXPECT_EQ(FileRd(c->file, &real, 1, 8), 36);
    EXPECT_EQ(real, 2.5);
    ASSERT_NE(c->sections, nullptr);
    // A section's offset is that of its header, so the body begins 8 bytes later: 16 for the body
    // at 24, and 36 for the body at 44.
    EXPECT_EQ(c->sections->offset, 16u);
    EXPECT_EQ(c->sections->next->offset, 36u);
    // The sections form a ring: the last one points back to the first. A walk has to be limited by
    // sectionCount, as it would never meet a null.
    EXPECT_EQ(c->sections->next->next, c->sections);
    EXPECT_EQ(ContainerClose(c), 0);
}

TEST_F(ContainerFiles, StringOfFiveTakesTwelveBytes) {
    tools::ContainerBuilder builder(1);
    builder.addString("fives");
    std::vector<uint8_t> bytes = builder.finish();
    // Header 24 + count 4 + length 4 + 8 padded bytes.
    EXPECT_EQ(bytes.size(), 24u + 4 + 4 + 8);
    Container* c = open(write("five", bytes), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(ContainerStringView(c, 0), "fives");
    ContainerClose(c);
}

TEST_F(ContainerFiles, ExpectedMagicZeroAcceptsAny) {
    tools::ContainerBuilder builder(0x12345678u);
    // Even with the check of the magic number turned off, the number found in the file is stored
    // for the caller to look at.
    Container* c = open(write("any", builder.finish()), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->magic, 0x12345678u);
    ContainerClose(c);
}

TEST_F(ContainerFiles, StringTableOffsetThreeIsBadFourIsAccepted) {
    std::vector<uint8_t> bytes = tools::ContainerBuilder(5).finish();
    std::vector<uint8_t> three = bytes, four = bytes;
    // Bytes 4 to 7 hold the offset of the string table, most significant byte first, so byte 7
    // alone is set to 3 or 4 and the other three are cleared.
    three[7] = 3;
    three[4] = three[5] = three[6] = 0;
    four[7] = 4;
    four[4] = four[5] = four[6] = 0;
    std::string log;
    EXPECT_EQ(open(write("three", three), 0, &log), nullptr);
    EXPECT_EQ(log, "Warning:File header bad\n");
    // Offset 4 reads the table from the header words themselves: count 4, then lengths
    // 0 (word 8), 1 (section count), 0 and 0 (section header); "1" takes 4 bytes.
    Container* c = open(write("four", four), 0, &log);
    EXPECT_NE(c, nullptr) << log;
    if (c) ContainerClose(c);
}

TEST_F(ContainerFiles, RefusesEveryBrokenVariantWithMessage) {
    std::vector<uint8_t> good = sampleContainer();
    for (tools::ContainerDamage damage : tools::allContainerDamages()) {
        std::vector<uint8_t> bad = tools::damageContainer(good, damage);
        std::string path = write("broken.faces", bad);
        // The error text is emptied so that the path found in it below must come from this open
        // and not from an earlier variant, which used the same file name.
        clearErrors();
        std::string log;
        Container* c = open(path, 0xFACE0003u, &log);
        EXPECT_EQ(c, nullptr) << tools::containerDamageName(damage) << " was accepted";
        if (c) {
            ContainerClose(c);
            // The checks below describe a refusal, so after a wrongly accepted file they would
            // just add misleading failures.
            continue;
        }
        // A wrong magic number has a message of its own that names the file; the other kinds of
        // damage share one fixed text. The file name is then required in the last error, where a
        // caller can find it even if the log lacks it.
        std::string expectedLog = damage == tools::ContainerDamage::BadMagic
                                      ? "Warning:File " + path + " has unexpected magic number\n"
                                      : "Warning:File header bad\n";
        EXPECT_EQ(log, expectedLog) << tools::containerDamageName(damage);
        EXPECT_NE(std::string(getErrorText()).find(path), std::string::npos)
            << tools::containerDamageName(damage) << ": last error lacks the file name: " << getErrorText();
    }
}

TEST_F(ContainerFiles, EveryTruncationIsRefusedOrReadable) {
    // Cutting the file anywhere must never crash or read out of bounds.
    std::vector<uint8_t> good = sampleContainer();
    // The loop runs from an empty file up to one byte short of the whole. As the string table is
    // the last thing in the file, each of these cuts takes away at least its final byte, so a
    // refusal is expected at each length.
    for (size_t length = 0; length < good.size(); ++length) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + length);
        Container* c = open(write("cut", cut), 0);
        EXPECT_EQ(c, nullptr) << "cut at " << length << " was accepted";
        if (c) ContainerClose(c);
    }
}

TEST_F(ContainerFiles, RandomlyCorruptedHeadersNeverEscapeTheFile) {
    // Corrupt words of the header and the string table; whatever opens must have a string
    // table and section chain inside the file.
    std::vector<uint8_t> good = sampleContainer();
    std::mt19937 generator(12345);
    int opened = 0;
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> bad = good;
        // Between one and four bytes are changed in a round, at places anywhere in the file. With
        // a fixed seed the 200 rounds are the same in each run, and a round number in a message is
        // enough to find the case again.
        int flips = 1 + round % 4;
        for (int i = 0; i < flips; ++i) {
            size_t at = generator() % bad.size();
            bad[at] = static_cast<uint8_t>(generator());
        }
        Container* c = open(write("random", bad), 0);
        if (!c) continue;
        ++opened;
        // Each string takes at least its 4-byte length word in the file, so a count times 4 that
        // exceeds the file size could not be genuine. The widening to 64 bits keeps the product
        // from overflowing.
        EXPECT_LE(static_cast<uint64_t>(c->stringCount) * 4, c->fileSize);
        for (int i = 0; i < c->stringCount; ++i)
            EXPECT_LE(std::strlen(ContainerStringView(c, i)), c->fileSize) << "round " << round;
        ContainerSection* section = c->sections;
        // Stopping at sectionCount matters because the chain is a ring. The 8 added is the section
        // header, which has to lie inside the file as a whole.
        for (int i = 0; section && i < c->sectionCount; ++i, section = section->next)
            EXPECT_LE(section->offset + 8u, c->fileSize) << "round " << round;
        ContainerClose(c);
    }
    EXPECT_GT(opened, 0) << "no corruption left a readable container: the test exercises nothing";
}

TEST_F(ContainerFiles, MissingFileLogsUnableToOpen) {
    std::string log;
    std::string path = dir_ + "/missing.faces";
    EXPECT_EQ(open(path, 0, &log), nullptr);
    EXPECT_EQ(log, "Warning:Unable to open file " + path + "\n");
}

// On Linux a directory can be opened for reading and fails at the first read, so the refusal may
// come from a later step than for a missing file. For that reason the test asks for some warning
// and does not fix its wording.
TEST_F(ContainerFiles, DirectoryIsRefused) {
    std::string log;
    EXPECT_EQ(open(dir_, 0, &log), nullptr);
    EXPECT_FALSE(log.empty()) << "no warning for a directory";
}

// The failure has to come from the open itself, before the caller has put work into a container
// that could never be stored.
TEST_F(ContainerFiles, WriteIntoMissingDirectoryFails) {
    std::string path = dir_ + "/no/such/dir/out.faces";
    testing::internal::CaptureStderr();
    EXPECT_EQ(ContainerOpen(nullptr, path.c_str(), "w", 1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning:Unable to open file " + path + "\n");
}

TEST_F(ContainerFiles, WriteModeRoundTrips) {
    std::string path = dir_ + "/written.faces";
    Container* w = ContainerOpen(nullptr, path.c_str(), "wb", 0xFACE0003u);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->mode, kContainerWrite);
    // The 24 header bytes are already accounted for at this point, so the first data lands at 24.
    EXPECT_EQ(std::ftell(w->file), 24);
    EXPECT_FALSE(fs::exists(path)) << "the target appears before the container is complete";
    // ContainerAddString returns the index under which the string is read later. The empty string
    // gets an index too, so those after it keep their numbers.
    EXPECT_EQ(ContainerAddString(w, "zone A"), 0);
    EXPECT_EQ(ContainerAddString(w, ""), 1);
    EXPECT_EQ(ContainerAddString(w, "fault"), 2);
    uint32_t words[3] = {1, 2, 3};
    // Unlike FileRd, this returns where the data begins and not where it ends: 24 for the first
    // twelve bytes.
    EXPECT_EQ(FileWrAtEnd(w->file, words, 3, 4), 24);
    EXPECT_EQ(words[2], 3u) << "FileWr left the caller's buffer swapped";
    long second = ContainerAddSection(w);
    // The twelve bytes end at 36 and the new section's header takes 8, so the returned 44 is the
    // start of the new body. It is kept to read the value back by position.
    EXPECT_EQ(second, 36 + 8);
    double value = -7.25;
    FileWrAtEnd(w->file, &value, 1, 8);
    // The close finishes the file and can fail, so its result is checked before the target, which
    // did not exist until now, is opened.
    ASSERT_EQ(ContainerClose(w), 0) << getErrorText();

    Container* r = open(path, 0xFACE0003u);
    ASSERT_NE(r, nullptr) << getErrorText();
    EXPECT_EQ(r->sectionCount, 2);
    EXPECT_EQ(r->stringCount, 3);
    EXPECT_STREQ(ContainerStringView(r, 0), "zone A");
    EXPECT_EQ(r->strings[1], nullptr);
    EXPECT_STREQ(ContainerStringView(r, 2), "fault");
    uint32_t back[3];
    EXPECT_EQ(FileRd(r->file, back, 3, 4), 36);
    EXPECT_EQ(back[1], 2u);
    double readValue;
    EXPECT_EQ(FileRdAt(r->file, second, &readValue, 1, 8), second + 8);
    EXPECT_EQ(readValue, -7.25);
    ContainerClose(r);

    // The builder writes the same layout byte for byte.
    tools::ContainerBuilder builder(0xFACE0003u);
    builder.addString("zone A");
    builder.addString("");
    builder.addString("fault");
    for (uint32_t word : {1u, 2u, 3u}) builder.body().u32(word);
    builder.newSection();
    builder.body().f64(-7.25);
    std::vector<uint8_t> expected = builder.finish();
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The buffer is 16 bytes longer than the expected file. If the writer added bytes at the end
    // they would be read as well and the sizes would differ, instead of being cut off unseen.
    std::vector<uint8_t> actual(expected.size() + 16);
    actual.resize(std::fread(actual.data(), 1, actual.size(), file));
    std::fclose(file);
    EXPECT_EQ(actual, expected);
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "left " << entry.path();
}

TEST_F(ContainerFiles, ScrambledWordsReadBackPlain) {
    tools::ContainerBuilder builder(9);
    std::vector<uint32_t> plain = {0, 1, 0xFFFFFFFFu, 0x12345678u, 42};
    // The same five words are stored twice under two keys. Being 20 bytes long, the first run ends
    // at 44, which is the position the first read returns, and the second read goes on from there.
    builder.body().scrambledWords(plain, kScrambleKeyVolumeRows);
    builder.body().scrambledWords(plain, kScrambleKeySurfaceIds);
    Container* c = open(write("scrambled", builder.finish()), 0);
    ASSERT_NE(c, nullptr);
    std::vector<uint32_t> first(plain.size()), second(plain.size());
    EXPECT_EQ(ContainerRdScrambled(c, first.data(), first.size(), 4, kScrambleKeyVolumeRows), 44);
    EXPECT_EQ(first, plain);
    ContainerRdScrambled(c, second.data(), second.size(), 4, kScrambleKeySurfaceIds);
    EXPECT_EQ(second, plain);
    // The wrong key does not give the plain words back.
    std::vector<uint32_t> wrong(plain.size());
    FileRdAt(c->file, 24, nullptr, 0, 4);
    // Goes back to the first run, which was written with the other key, so that this read differs
    // from the good one in nothing but the key.
    std::fseek(c->file, 24, SEEK_SET);
    ContainerRdScrambled(c, wrong.data(), wrong.size(), 4, kScrambleKeySurfaceIds);
    EXPECT_NE(wrong, plain);
    ContainerClose(c);
}

// ---------------------------------------------------------------------------------------

TEST(ByteOrder, ByteSwapAndWordsReorder) {
    uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The arguments are the count and then the item size: one item of 8 bytes is reversed as a
    // whole, while two items of 2 turn 1 2 3 4 into 2 1 4 3. Items of one byte have nothing to
    // swap.
    ByteSwap(eight, 1, 8);
    EXPECT_EQ(eight[0], 8);
    EXPECT_EQ(eight[7], 1);
    uint8_t two[4] = {1, 2, 3, 4};
    ByteSwap(two, 2, 2);
    EXPECT_EQ(two[0], 2);
    EXPECT_EQ(two[3], 3);
    uint8_t one[2] = {1, 2};
    ByteSwap(one, 2, 1);
    EXPECT_EQ(one[0], 1);

    uint32_t word = (1u << 16) | 2u;
    // Items are put in reverse order inside their 32-bit word and keep their own value: two 16-bit
    // halves change places, and four single bytes are mirrored. With items of 8 bytes it is the
    // two 32-bit words that change places.
    WordsReorder(&word, 2, 2);
    EXPECT_EQ(word, (2u << 16) | 1u);
    uint8_t bytes[4] = {0xA, 0xB, 0xC, 0xD};
    WordsReorder(bytes, 4, 1);
    EXPECT_EQ(bytes[0], 0xD);
    EXPECT_EQ(bytes[3], 0xA);
    uint32_t halves[2] = {1, 2};
    WordsReorder(halves, 1, 8);
    EXPECT_EQ(halves[0], 2u);
    EXPECT_EQ(halves[1], 1u);
    // An item size of 5 is not one it handles, and the data is left as the call before it made it.
    WordsReorder(halves, 1, 5);
    EXPECT_EQ(halves[0], 2u);
}

TEST(ByteOrder, WordsReadThenReorderedAreInFileOrder) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const char text[] = "ABCDEFGH";
    std::fwrite(text, 1, 8, file);
    std::rewind(file);
    char buffer[9] = {0};
    // On a little-endian machine reading as 4-byte items turns the text into "DCBAHGFE".
    // Reordering it as single bytes then restores the order of the file, which is how text read as
    // words is recovered.
    ASSERT_NE(FileRd(file, buffer, 2, 4), 0);
    WordsReorder(buffer, 8, 1);
    EXPECT_STREQ(buffer, "ABCDEFGH");
    EXPECT_EQ(FileRd(file, buffer, 0, 4), 8) << "a read of 0 items gives the position";
    // With a null buffer nothing is read, and the position asked for is returned unchanged.
    EXPECT_EQ(FileRdAt(file, 3, nullptr, 5, 4), 3);
    std::fclose(file);
}

TEST(ByteOrder, BinReadsAndWritesAreBigEndian) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    uint32_t words[2] = {0x01020304u, 0xA0B0C0D0u};
    double reals[1] = {1.5};
    ASSERT_EQ(BinWr32(2, words, file), 1);
    ASSERT_EQ(BinWr64(1, reals, file), 1);
    EXPECT_EQ(words[0], 0x01020304u) << "BinWr32 did not restore the caller's data";
    // Besides going back to the start, a positioning call is required by the C library between
    // writing to a stream and reading from it.
    std::rewind(file);
    uint8_t raw[4];
    ASSERT_EQ(std::fread(raw, 1, 4, file), 4u);
    // The raw bytes are read without the primitives, since a writer and a reader that both used
    // the wrong order would still agree with each other.
    EXPECT_EQ(raw[0], 1);
    EXPECT_EQ(raw[3], 4);
    std::rewind(file);
    uint32_t back[2];
    double realBack;
    EXPECT_EQ(BinRd32Chunked(2, back, file), 1);
    EXPECT_EQ(back[1], 0xA0B0C0D0u);
    EXPECT_EQ(BinRd64(1, &realBack, file), 1);
    EXPECT_EQ(realBack, 1.5);
    uint16_t half;
    EXPECT_EQ(BinRd16(1, &half, file), 0) << "a read past the end succeeded";
    std::fclose(file);
}

TEST(ByteOrder, FileRdGivesUpOnShortRead) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // Six bytes hold one whole 4-byte item and half of another. The length is given explicitly
    // because the literal contains zero bytes.
    std::fwrite("\x00\x00\x00\x01\x00\x00", 1, 6, file);
    std::rewind(file);
    uint32_t words[2] = {0, 0};
    // A failed read gives 0, which no successful read of data can return, since the position after
    // it is above 0.
    EXPECT_EQ(FileRd(file, words, 2, 4), 0);
    // With the debug word each failed read is reported, then the giving up.
    const char* saved = std::getenv("DERADERU");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer serves merely to tell whether the variable had been set, so that the environment is
    // put back exactly.
    std::string savedValue = saved ? saved : "";
    setenv("DERADERU", "FileRd", 1);
    // Also clears the end-of-file mark left by the first failure.
    std::rewind(file);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FileRd(file, words, 2, 4), 0);
    std::string log = testing::internal::GetCapturedStderr();
    if (saved) setenv("DERADERU", savedValue.c_str(), 1);
    else unsetenv("DERADERU");
    EXPECT_NE(log.find("FileRd: Faces file read #3 failed"), std::string::npos) << log;
    EXPECT_NE(log.find("Tried to read 2 items of size 4 at 0 but read only 1"), std::string::npos) << log;
    EXPECT_NE(log.find("FileRd: Giving up - Faces file read failed yet again"), std::string::npos) << log;
    // Fixes the upper end of the retries: the third failure is reported, then the giving up, and
    // there is no fourth attempt.
    EXPECT_EQ(log.find("read #4"), std::string::npos) << "more than three retries: " << log;
    std::fclose(file);
}

}  // namespace
