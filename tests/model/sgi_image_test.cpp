// The SGI image reader and writer: the row coder's packets, both storages and row orders,
// channel completion, pictures ImageMagick decodes to the same pixels, and every broken file
// refused without ending the program, and before anything is sized from what it claims.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/sgi_image.h"
#include "support/address_space_cap.h"
#include "support/kept_reproducer.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/sgi_writer.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The packets of one row of byte values (coded at byte address 0).
Bytes codeRow(const std::vector<unsigned>& values) {
    // The coder takes 32-bit pixels and picks one byte of each by its address; the values here are
    // below 256, so they sit in byte 0.
    std::vector<uint32_t> row(values.begin(), values.end());
    // The filler 0xEE occurs in none of the expected packets, so a byte that the coder counts but
    // does not write makes the comparison fail.
    Bytes out(sgiRowBufferSize(static_cast<int>(values.size())) + 1, 0xEE);
    int length = compressRleRow(row.data(), 0, static_cast<int>(row.size()), out.data());
    // The returned length includes the closing zero byte; the resize cuts off the unused filler
    // behind it.
    out.resize(static_cast<size_t>(length));
    return out;
}

SgiImage readBytes(const std::vector<uint8_t>& bytes) {
    SgiImage image;
    std::string error;
    // A helper that returns a value cannot use ASSERT, so a failed read is recorded here and the
    // test goes on with whatever the image holds.
    EXPECT_EQ(readSgiImage(bytes.data(), bytes.size(), "test.rgb", &image, &error), 1) << error;
    return image;
}

TEST(SgiRowCoder, CodesTheGivenExamplesExactly) {
    // A packet starts with a count byte. With the top bit set, that many literal values follow;
    // with it clear, the next value is repeated that often. A zero count ends the row.
    EXPECT_EQ(codeRow({9}), (Bytes{0x01, 9, 0x00}));
    Bytes same300 = codeRow(std::vector<unsigned>(300, 5));
    // A packet holds at most 126 values, so 300 equal ones become 126 + 126 + 48.
    EXPECT_EQ(same300, (Bytes{126, 5, 126, 5, 48, 5, 0}));
    // 0x82 announces two literals. The last two values of the row follow as repeats of one each.
    EXPECT_EQ(codeRow({1, 2, 3, 4}), (Bytes{0x82, 1, 2, 0x01, 3, 0x01, 4, 0x00}));
    // A literal stretch longer than a packet is split at 126; runs of three start a repeat.
    std::vector<unsigned> mixed;
    // The 130 values 0 to 129 contain no repeats, so they form one literal stretch until the three
    // sevens.
    for (unsigned i = 0; i < 130; ++i) mixed.push_back(i);
    mixed.insert(mixed.end(), {7, 7, 7});
    Bytes coded = codeRow(mixed);
    // This guards the index 127 and the iterators below. The whole row takes 1 + 126 + 1 + 4 bytes
    // for the literals and 3 for the repeat and the end: 135.
    ASSERT_GE(coded.size(), 131u);
    EXPECT_EQ(coded[0], 0x80 | 126);
    // The second literal packet begins after the first count byte and its 126 values, and carries
    // the remaining 130 - 126 = 4.
    EXPECT_EQ(coded[127], 0x80 | 4);
    EXPECT_EQ((Bytes(coded.end() - 3, coded.end())), (Bytes{3, 7, 0}));
}

TEST(SgiRowCoder, NoRowExceedsItsBufferAndEveryRowExpandsBack) {
    // A fixed seed gives the same rows on every run with the same C library, so a failure can be
    // repeated.
    std::srand(7);
    // The widths cover the shortest rows, both sides of the 126-value packet limit, and rows of
    // several packets.
    for (int width : {1, 2, 3, 125, 126, 127, 300, 1000}) {
        for (int pattern = 0; pattern < 4; ++pattern) {
            std::vector<uint32_t> row(static_cast<size_t>(width));
            for (int x = 0; x < width; ++x) {
                // The patterns are random bytes, pairs (0, 0, 1, 1, ...), one constant value, and
                // 1, 2, 2 repeated. The second and fourth stay at runs of two, just short of the
                // three that start a repeat.
                unsigned v = pattern == 0 ? std::rand() & 0xFF : pattern == 1 ? (x / 2) & 0xFF : pattern == 2 ? 3u : (x % 3 == 0 ? 1u : 2u);
                row[static_cast<size_t>(x)] = sgiPixel(0, v, 0, 0);
            }
            // Unlike in codeRow there is no spare byte: the size function alone must cover the
            // longest coding of a row, its end byte included.
            Bytes out(sgiRowBufferSize(width));
            int length = compressRleRow(row.data(), 2, width, out.data());
            ASSERT_LE(static_cast<size_t>(length), sgiRowBufferSize(width)) << width << " pattern " << pattern;
            std::vector<uint32_t> back(static_cast<size_t>(width), 0);
            // The expander returns the number of pixels it filled, which must be the full width.
            // Only byte 2 is compared, since coding and expanding handle one byte of the pixel at
            // a time.
            ASSERT_EQ(expandRleRow(out.data(), static_cast<size_t>(length), back.data(), 2, width), width);
            for (int x = 0; x < width; ++x) ASSERT_EQ(sgiByte(back[x], 2), sgiByte(row[x], 2)) << x;
        }
    }
}

TEST(SgiImageFile, StoragesRowOrdersAndChannelsReadTheSamePixels) {
    const int width = 37, height = 11;
    std::vector<uint32_t> picture = tools::gradientPicture(width, height);
    // Alpha is the low byte. A value other than 255 tells a stored fourth channel from one that
    // the reader filled in as opaque.
    for (uint32_t& word : picture) word = (word & ~0xFFu) | 0x80u;  // a visible alpha
    SgiImage rowOrder = readBytes(tools::buildSgiFile(picture, width, height, 4));
    SgiImage channelOrder = readBytes(tools::buildSgiFileChannelOrder(picture, width, height, 4));
    SgiImage verbatim = readBytes(tools::buildVerbatimSgiFile(picture, width, height, 4, 2));
    // All three are compared with the source picture and not just with each other, so an error
    // common to every layout would show as well.
    EXPECT_EQ(rowOrder.pixels, picture);
    EXPECT_EQ(channelOrder.pixels, picture);
    EXPECT_EQ(verbatim.pixels, picture);
    EXPECT_EQ(verbatim.channels, 4);

    // Three channels read opaque.
    SgiImage rgb = readBytes(tools::buildSgiFile(picture, width, height, 3));
    for (size_t i = 0; i < picture.size(); ++i) ASSERT_EQ(rgb.pixels[i], picture[i] | 0xFFu);
}

TEST(SgiImageFile, GreyIsStoredAsLuminanceAndReadAsOpaqueGrey) {
    // Pure red stores 79 x 255 / 256 = 78.
    std::vector<uint32_t> red(4, sgiPixel(255, 0, 0));
    SgiImage stored = readBytes(tools::buildSgiFile(red, 2, 2, 1));
    EXPECT_EQ(stored.pixels[0], sgiPixel(78, 78, 78, 255));
    // A one-channel value of 100 reads as red, green and blue 100, alpha 255.
    std::vector<uint32_t> grey(6, sgiPixel(100, 0, 0, 0));
    // The verbatim builder stores the red byte as it is, without the luminance weighting of the
    // file above, so 100 stays 100. The source alpha of 0 is not stored, and the reader supplies
    // 255.
    SgiImage verbatim = readBytes(tools::buildVerbatimSgiFile(grey, 3, 2, 1));
    for (uint32_t word : verbatim.pixels) EXPECT_EQ(word, sgiPixel(100, 100, 100, 255));
    // Two channels: the second is dropped.
    std::vector<uint32_t> two(6, sgiPixel(60, 200, 0, 0));
    SgiImage dropped = readBytes(tools::buildVerbatimSgiFile(two, 3, 2, 2));
    // The 200 must turn up neither as green nor as alpha.
    EXPECT_EQ(dropped.pixels[0], sgiPixel(60, 60, 60, 255));
}

TEST(SgiImageFile, WrittenFilesDecodeInImageMagickToTheSamePixels) {
    testsupport::ScratchDir dir;
    // Two different odd sizes, so swapped axes or assumed row padding would shift the pixels.
    const int width = 53, height = 21;
    std::vector<uint32_t> picture = tools::gradientPicture(width, height);
    const std::string path = dir.file("gradient.rgb");
    std::string error;
    // The conventions differ: longstoimage returns 0 on success, while sizeofimage and
    // readSgiImage return 1.
    ASSERT_EQ(longstoimage(picture.data(), path, width, height, 3, &error), 0) << error;
    int w = 0, h = 0;
    ASSERT_EQ(sizeofimage(path, &w, &h, &error), 1) << error;
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);

    const std::string raw = dir.file("gradient.raw");
    // The sgi: prefix names the decoder, because ImageMagick takes the extension .rgb for raw
    // samples. The rgb: output has no header, just three bytes per pixel.
    std::string command = "convert sgi:" + testsupport::quoted(path) + " -depth 8 rgb:" + testsupport::quoted(raw);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string bytes = testsupport::readAll(raw);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(width) * height * 3);
    // ImageMagick lists the top row first; the file keeps the bottom row first.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Output row 0 is the top of the picture and so corresponds to row 20 of the 21 in
            // memory.
            uint32_t word = picture[static_cast<size_t>(height - 1 - y) * width + x];
            size_t at = (static_cast<size_t>(y) * width + x) * 3;
            for (int c = 0; c < 3; ++c) {
                // Red is byte 3 of the word, green 2 and blue 1, hence 3 - c. The cast is needed
                // because char may be signed, which would turn values above 127 negative.
                ASSERT_EQ(static_cast<unsigned char>(bytes[at + c]), sgiByte(word, 3 - c)) << x << "," << y;
            }
        }
    }
}

TEST(SgiImageFile, EveryBrokenVariantIsRefusedWithADiagnostic) {
    testsupport::ScratchDir dir;
    for (tools::SgiDamage damage : tools::allSgiDamages()) {
        std::vector<uint8_t> bytes = tools::damagedSgiFile(damage);
        SgiImage image;
        std::string error;
        EXPECT_EQ(readSgiImage(bytes.data(), bytes.size(), "x.rgb", &image, &error), 0) << tools::sgiDamageName(damage);
        EXPECT_FALSE(error.empty()) << tools::sgiDamageName(damage);
        EXPECT_TRUE(image.pixels.empty()) << tools::sgiDamageName(damage);
        // rfind with position 0 matches only at the start, so this asks for the message to begin
        // with the function's name.
        EXPECT_EQ(error.rfind("longimagedata", 0), 0u) << error;
    }
    SgiImage image;
    std::string error;
    EXPECT_EQ(longimagedata(dir.file("missing.rgb"), &image, &error), 0);
    // The same string serves every call, so the exact comparison also shows that a new message
    // replaces the old one.
    EXPECT_EQ(error, "longimagedata: can't open image file " + dir.file("missing.rgb"));
    EXPECT_EQ(sizeofimage(dir.file("missing.rgb"), nullptr, nullptr, &error), 0);
    EXPECT_EQ(error, "sizeofimage: can't open image file " + dir.file("missing.rgb"));
    // Asserted because, without the file, the next call would report that it cannot open it
    // instead of the bad magic number.
    ASSERT_TRUE(tools::writeBytes(dir.file("bad.rgb"), tools::damagedSgiFile(tools::SgiDamage::BadMagic)));
    EXPECT_EQ(sizeofimage(dir.file("bad.rgb"), nullptr, nullptr, &error), 0);
    EXPECT_EQ(error, "sizeofimage: bad magic number in image file");
}

TEST(SgiImageFile, WriterRefusesBadSizesAndUnwritablePaths) {
    testsupport::ScratchDir dir;
    std::vector<uint32_t> one(1, 0);
    std::string error;
    // A width of 0 and, below, five channels are refused with 1, the same result as for a path
    // that cannot be opened.
    EXPECT_EQ(longstoimage(one.data(), dir.file("a.rgb"), 0, 1, 3, &error), 1);
    EXPECT_EQ(longstoimage(one.data(), dir.file("a.rgb"), 1, 1, 5, &error), 1);
    EXPECT_EQ(longstoimage(one.data(), dir.file("no/such/dir.rgb"), 1, 1, 3, &error), 1);
    EXPECT_EQ(error, "longstoimage: can't open output file");
    // On Linux /dev/full opens normally, but every write to it fails for lack of space. Where the
    // device is missing, this part is skipped.
    if (std::FILE* full = std::fopen("/dev/full", "wb")) {
        std::fclose(full);
        std::vector<uint32_t> big(64 * 64, 0x12345678u);
        // The result 2 sets a failed write apart from a failed open. With buffered output such a
        // failure may surface only at the flush or close.
        EXPECT_EQ(longstoimage(big.data(), "/dev/full", 64, 64, 3, &error), 2);
        EXPECT_EQ(error, "longstoimage: not enough space for image!!");
    }
}

}  // namespace

// The 23-byte files with which fuzzing found the reader allocating the 658 MB picture their
// header claims before it looked for the body: refused, with the file named, while the
// process may not grow by more than 64 MB (an allocation first would fail there and be
// reported as "no memory" instead).
TEST(SgiImageFile, AHeaderClaimingMoreThanTheFileHoldsIsRefusedBeforeThePictureIsAllocated) {
    struct Case {
        const char* name;
        std::string error;
    };
    // The verbatim size is 12825 x 12825 = 164480625 bytes plus the 512-byte header. The coded
    // form has two tables of 12825 four-byte entries after that header, also far beyond byte 23.
    const Case cases[] = {
        {"huge-verbatim-23-bytes.rgb", "longimagedata: image file huge-verbatim-23-bytes.rgb holds 23 bytes, fewer "
                                       "than the 164481137 of its 12825 x 12825 x 1 verbatim picture"},
        {"huge-rle-23-bytes.rgb", "longimagedata: row tables of image file huge-rle-23-bytes.rgb (12825 x 12825 x 1) "
                                  "lie outside its 23 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = testsupport::keptReproducer("sgi_image", c.name);
        ASSERT_EQ(bytes.size(), 23u) << testsupport::keptReproducerPath("sgi_image", c.name);
        // The kept file must stay equal to what the generator produces, so neither can change
        // without the other.
        EXPECT_EQ(bytes, testsupport::generatedReproducer("sgi_image", c.name));
        const int status = testsupport::runUnderAddressSpaceCap(size_t(64) << 20, [&] {
            SgiImage image;
            std::string error;
            const int read = readSgiImage(bytes.data(), bytes.size(), c.name, &image, &error);
            // The status says only pass or fail, so the message is printed to show what the reader
            // actually reported.
            std::fprintf(stderr, "%s\n", error.c_str());
            // Status 0 needs all three: the refusal, the exact message and no pixels. A "no
            // memory" message would also come with a refusal, so the return value alone would not
            // tell the two apart.
            return read == 0 && error == c.error && image.pixels.empty() ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << "expected: " << c.error;
    }
}
