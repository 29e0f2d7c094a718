// The image library: raster pixel kinds and their slots, octree images, container I/O.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "data/container.h"
#include "model/image.h"

namespace {

// A container record around an anonymous temporary file: the image I/O uses its stream.
struct TempContainer {
    Container record;
    // std::tmpfile opens the file for writing and reading, so one stream serves both directions of
    // a round trip, and closing it deletes the file. On failure it returns null, hence the check
    // of record.file at the start of the round-trip tests.
    TempContainer() { record.file = std::tmpfile(); }
    // std::fclose must not be given null, so a failed tmpfile is skipped here. The pointer is
    // cleared so that the record does not keep a closed stream.
    ~TempContainer() {
        if (record.file) std::fclose(record.file);
        record.file = nullptr;
    }
};

}  // namespace

TEST(ImageRaster, EveryPixelKindSetsGetsAndFills) {
    struct Case {
        int pixelType;
        int sizeCount;
        int32_t sizes[3];
        int32_t value;     // set through the integer slot
        int32_t expected;  // read back through the integer slot
    };
    // Values wider than the pixel keep their low bits: 0x1FF comes back from a byte as 0xFF, and
    // 0x12345 from a short as 0x2345. The int and float kinds return small negative and positive
    // values unchanged.
    const Case cases[] = {
        {kPixelBit, 2, {40, 3, 1}, 7, 1 << (41 % 32)},  // pixel (1, 1) on a row of 64: bit 65 -> word 2, bit 1
        {kPixelByte, 2, {5, 4, 1}, 0x1FF, 0xFF},
        {kPixelByte, 3, {3, 2, 2}, 200, 200},
        {kPixelShort, 2, {5, 4, 1}, 0x12345, 0x2345},
        {kPixelInt, 1, {256, 1, 1}, -77, -77},
        {kPixelInt, 2, {5, 4, 1}, 123456789, 123456789},
        {kPixelFloat, 2, {5, 4, 1}, 42, 42},
        {kPixelFloat, 3, {3, 3, 3}, -9, -9},
    };
    for (const Case& c : cases) {
        Image image;
        ImageCreate(&image, "raster", kImageRaster, c.pixelType, c.sizes, c.sizeCount, 1);
        ASSERT_NE(image.data, nullptr) << "pixel type " << c.pixelType;
        ImageCoord at{1, 1, c.sizeCount == 3 ? 1 : 0};
        // A one-dimensional image has a single row, so y = 1 would lie outside it and the set
        // would be ignored.
        if (c.sizeCount == 1) at.y = 0;
        image.setInt(&image, &at, c.value);
        // A bit pixel reads back as the mask of its bit within the word, not as the 7 that was
        // set: bit 65 is bit 1 of word 2, so 2 is expected.
        EXPECT_EQ(image.getInt(&image, &at), c.pixelType == kPixelBit ? static_cast<int32_t>(1u << 1) : c.expected)
            << "pixel type " << c.pixelType << " sizes " << c.sizeCount;
        ImageCoord origin{0, 0, 0};
        EXPECT_EQ(image.getInt(&image, &origin), 0) << "other pixels stay clear";
        // The width comes from the image and not from the case, because bit rows are widened: 40
        // becomes 64, so x = 43 would still be inside, while 67 is not.
        ImageCoord outside{image.size[0] + 3, 0, 0};
        image.setInt(&image, &outside, 5);  // ignored, never written
        EXPECT_EQ(image.getInt(&image, &outside), 0);

        image.fillInt(&image, 3);
        // The far corner shows that the fill reaches the end of the pixels. For the bit kind x is
        // 63, in the padding beyond the 40 pixels asked for.
        ImageCoord last{image.size[0] - 1, c.sizeCount > 1 ? c.sizes[1] - 1 : 0, c.sizeCount > 2 ? c.sizes[2] - 1 : 0};
        const int32_t filled = image.getInt(&image, &last);
        if (c.pixelType == kPixelBit)
            EXPECT_NE(filled, 0);
        else
            EXPECT_EQ(filled, 3) << "pixel type " << c.pixelType;
        // The float slot must see what the integer fill stored. The origin of a bit image is bit 0
        // of its word, whose mask is 1, so it reads 1 where the other kinds read 3.
        EXPECT_FLOAT_EQ(image.getFloat(&image, &origin), c.pixelType == kPixelBit ? 1.0f : 3.0f) << c.pixelType;
        ImageFree(&image, 1);
        EXPECT_EQ(image.data, nullptr);
    }
}

TEST(ImageRaster, OneBitRowsAreWidenedToWholeWords) {
    Image image;
    const int32_t sizes[2] = {33, 2};
    ImageCreate(&image, nullptr, kImageRaster, kPixelBit, sizes, 2, 1);
    // A row of 33 bits needs two 32-bit words, so the width becomes 64 and row 1 starts at word 2.
    EXPECT_EQ(image.size[0], 64);
    ImageCoord at{5, 1, 0};
    image.setInt(&image, &at, 1);
    // Looking at the raw words checks the bit order itself, which a set and get that shared the
    // same mistake would hide. The pointer is valid only until ImageFree.
    const uint32_t* words = static_cast<const uint32_t*>(image.data);
    EXPECT_EQ(words[2], 1u << 5) << "pixel (5, 1) is bit 5 of word 2";
    // Pixel (32, 1) is bit 64 + 32 = 96, the first bit of word 3. For bit images getPtr gives the
    // address of the word that holds the pixel.
    ImageCoord row{32, 1, 0};
    EXPECT_EQ(image.getPtr(&image, &row), &words[3]);
    image.setInt(&image, &at, 0);
    EXPECT_EQ(words[2], 0u);
    ImageFree(&image, 1);
}

TEST(ImageRaster, NamesAndPointers) {
    Image images[3];
    const int32_t sizes[2] = {4, 4};
    // One call sets up an array of three images and adds each one's index to the name. ImageFree
    // below gets the same count.
    ImageCreate(images, "tex", kImageRaster, kPixelInt, sizes, 2, 3);
    EXPECT_STREQ(images[0].name, "tex:0");
    EXPECT_STREQ(images[2].name, "tex:2");
    ImageCoord at{2, 1, 0};
    // Pixel (2, 1) on rows of 4 is number 1 x 4 + 2 = 6, at 4 bytes each. A null coordinate stands
    // for the first pixel.
    EXPECT_EQ(images[1].getPtr(&images[1], &at), static_cast<char*>(images[1].data) + 4 * 6);
    EXPECT_EQ(images[1].getPtr(&images[1], nullptr), images[1].data);
    ImageFree(images, 3);
}

TEST(ImageRaster, WriteFreesThePixelsAndReadBringsThemBack) {
    TempContainer container;
    ASSERT_NE(container.record.file, nullptr);
    Image image;
    const int32_t sizes[2] = {3, 2};
    ImageCreate(&image, nullptr, kImageRaster, kPixelShort, sizes, 2, 1);
    // The values are 1, 2, 3 and 1001, 1002, 1003: all different, so swapped rows or columns would
    // show in the read below.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            ImageCoord at{x, y, 0};
            image.setInt(&image, &at, 1000 * y + x + 1);
        }
    // The return value is the stream position where the data begins, so 0 means success at the
    // start of the file; failure is -1.
    EXPECT_EQ(image.writeData(&image, &container.record), 0) << "position before the write";
    EXPECT_EQ(image.data, nullptr) << "the pixels are freed";
    EXPECT_EQ(image.writeData(&image, &container.record), -1) << "nothing left to write";
    // C requires a reposition between writing and reading on the same stream, and the pixels start
    // at position 0.
    std::rewind(container.record.file);
    unsigned char bytes[4];
    ASSERT_EQ(std::fread(bytes, 1, 4, container.record.file), 4u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 1) << "big-endian";
    std::rewind(container.record.file);
    // The write freed only the pixels; the image keeps its sizes and kind, from which the read
    // allocates them again.
    EXPECT_EQ(image.readData(&image, &container.record, 0), 0);
    ImageCoord at{2, 1, 0};
    EXPECT_EQ(image.getInt(&image, &at), 1003);

    // A short file is refused and leaves no data.
    Image big;
    // This picture needs 100 x 100 x 4 = 40000 bytes, far more than the six shorts written above.
    const int32_t bigSizes[2] = {100, 100};
    ImageCreate(&big, nullptr, kImageRaster, kPixelInt, bigSizes, 2, 1);
    EXPECT_EQ(big.readData(&big, &container.record, 0), 1280);
    EXPECT_EQ(big.data, nullptr);
    ImageFree(&big, 1);
    ImageFree(&image, 1);
}

TEST(ImageOctree, CubeSideIsThePowerOfTwoAboveTheLargestSize) {
    struct Case {
        int32_t sizes[3];
        int side;
    };
    // The side is strictly above the largest size, so a power of two is doubled: 4 gives 8 and 1
    // gives 2, while 3 gives 4. In the last case the largest size is the 9 in y.
    for (const Case& c : {Case{{4, 2, 1}, 8}, Case{{3, 3, 3}, 4}, Case{{1, 1, 1}, 2}, Case{{5, 9, 2}, 16}}) {
        Image image;
        ImageCreate(&image, nullptr, kImageOctree, kPixelInt, c.sizes, 3, 1);
        EXPECT_EQ(image.elementSize, c.side) << c.sizes[0] << " " << c.sizes[1] << " " << c.sizes[2];
        ImageFree(&image, 1);
    }
}

TEST(ImageOctree, SettingAFinestNodeToOneValueMergesIt) {
    Image image;
    const int32_t sizes[3] = {4, 4, 4};
    ImageCreate(&image, nullptr, kImageOctree, kPixelInt, sizes, 3, 1);  // side 8
    ImageCoord at{1, 2, 3};
    image.setInt(&image, &at, 4);
    EXPECT_EQ(ImTree3dNodeCount(&image), 1u) << "a set on an empty tree fills it with the value";
    EXPECT_EQ(image.getInt(&image, &at), 4);
    // A filled tree is no longer empty, so the next set has to split it instead of giving every
    // voxel the new value.
    image.fillInt(&image, 0);
    image.setInt(&image, &at, 9);
    EXPECT_EQ(image.getInt(&image, &at), 9);
    // This voxel shares the finest node with (1, 2, 3), so it shows that splitting hands the old
    // value down to the untouched entries.
    ImageCoord neighbour{0, 2, 3};
    EXPECT_EQ(image.getInt(&image, &neighbour), 0);
    // The root spans 8, its child 4 and the finest node 2, whose eight entries are single voxels:
    // three nodes for one differing voxel.
    EXPECT_EQ(ImTree3dNodeCount(&image), 3u) << "root, then one node per level down to the voxel";

    // The other seven voxels of the finest node (x 0..1, y 2..3, z 2..3) take the value too:
    // the node merges into a leaf of its parent, and that parent into the root.
    for (int z = 2; z < 4; ++z)
        for (int y = 2; y < 4; ++y)
            for (int x = 0; x < 2; ++x) {
                ImageCoord voxel{x, y, z};
                image.setInt(&image, &voxel, 9);
            }
    // The root and its child remain: the child now holds one entry of 9 beside seven of 0, so it
    // cannot merge.
    EXPECT_EQ(ImTree3dNodeCount(&image), 2u) << "the finest node merged";
    for (int z = 2; z < 4; ++z)
        for (int x = 0; x < 2; ++x) {
            ImageCoord voxel{x, 3, z};
            EXPECT_EQ(image.getInt(&image, &voxel), 9);
        }
    // This point lies beyond the sizes of 4 but inside the cube of side 8, and reads 0.
    ImageCoord other{5, 5, 5};
    EXPECT_EQ(image.getInt(&image, &other), 0);
    ImageFree(&image, 1);
}

TEST(ImageOctree, WriteNumbersChildrenAndReadGivesTheSameVoxels) {
    TempContainer container;
    ASSERT_NE(container.record.file, nullptr);
    Image image;
    const int32_t sizes[3] = {2, 2, 2};  // side 4: the root and one child level
    ImageCreate(&image, nullptr, kImageOctree, kPixelInt, sizes, 3, 1);
    image.fillInt(&image, 7);
    ImageCoord at{1, 0, 1};
    image.setInt(&image, &at, 11);
    ASSERT_EQ(ImTree3dNodeCount(&image), 2u);
    EXPECT_EQ(image.writeData(&image, &container.record), 0);
    EXPECT_EQ(image.data, nullptr) << "the blocks are freed";

    std::rewind(container.record.file);
    // One count word, then nine words for each of the two nodes: eight entries and a leaf mask.
    // The root takes words 1 to 9 and the child starts at word 10.
    uint32_t words[19];
    ASSERT_EQ(FileRd(container.record.file, words, 19, 4) != 0, true);
    EXPECT_EQ(words[0], 2u) << "N = 2";
    EXPECT_EQ(words[1 + 0], 1u) << "the root's entry 0 names node 1";
    // A set mask bit marks a leaf entry. Entries 1 to 7 of the root hold the fill value, and entry
    // 0 leads to a node, so bit 0 is clear.
    EXPECT_EQ(words[1 + 8] & 0xFF, 0xFEu) << "root leaf mask: entry 0 is a child";
    // An entry's number is x + 2y + 4z within its node: 1 + 0 + 4 = 5.
    EXPECT_EQ(words[10 + 5], 11u) << "voxel (1, 0, 1) is entry 5 of the child";

    std::rewind(container.record.file);
    Image copy;
    ImageCreate(&copy, nullptr, kImageOctree, kPixelInt, sizes, 3, 1);
    EXPECT_EQ(copy.readData(&copy, &container.record, 0), 0);
    ASSERT_NE(copy.data, nullptr);
    EXPECT_EQ(copy.getInt(&copy, &at), 11);
    // Both remaining points fall into the same child node as the 11, so they check that its other
    // entries kept the fill value.
    ImageCoord plain{0, 1, 1};
    EXPECT_EQ(copy.getInt(&copy, &plain), 7);
    ImageCoord far{1, 1, 0};
    EXPECT_EQ(copy.getInt(&copy, &far), 7);
    ImageFree(&copy, 1);
    ImageFree(&image, 1);
}

TEST(ImageOctree, ReadRefusesChildNumbersOutsideTheTree) {
    TempContainer container;
    // The mask 0xFE makes entry 0 a child reference, and with a count of 1 the only valid node
    // number is 0.
    uint32_t words[10] = {1, 5, 0, 0, 0, 0, 0, 0, 0, 0xFE};  // entry 0 names node 5 of 1
    FileWr(container.record.file, words, 10, 4);
    Image image;
    const int32_t sizes[3] = {2, 2, 2};
    ImageCreate(&image, nullptr, kImageOctree, kPixelInt, sizes, 3, 1);
    EXPECT_EQ(image.readData(&image, &container.record, 0), 1280);
    EXPECT_EQ(image.data, nullptr);

    std::rewind(container.record.file);
    // At nine words a node this count would need about 77 GB, while the file holds 40 bytes.
    uint32_t huge = 0x7FFFFFFF;  // a count far beyond the file
    FileWr(container.record.file, &huge, 1, 4);
    EXPECT_EQ(image.readData(&image, &container.record, 0), 1280);
    ImageFree(&image, 1);
}
