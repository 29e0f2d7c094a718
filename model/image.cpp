// The image library: rasters of every pixel kind, octree images and their container I/O.
#include "model/image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/container.h"
#include "data/runtime.h"

namespace {

// Builds image records whose function slots hide how the pixels are stored, either as one flat
// block or as an octree of pooled nodes. ImageCreate picks the slots for the kind and pixel type,
// and callers then work through them. Raster slots turn a position into an element number with
// pixelIndex, while octree slots walk down from the first node of the first block. Octree nodes
// live in chained blocks on the image's data pointer, and a program-wide countdown steers the hunt
// for free ones. Writing an image out consumes its data, and reading replaces it. After an octree
// read the set slot refuses changes until the image is filled again.
constexpr int kImageStatusError = 1280;

// ---------------------------------------------------------------------------------------
// Default slots
// ---------------------------------------------------------------------------------------

void defaultFillInt(Image* image, int32_t value) { image->fillFloat(image, static_cast<float>(value)); }
// The integer and float defaults forward to each other, so a pixel type must replace at least one
// slot of each fill, set and get pair; a record that kept both would recurse without end. The
// conversion drops the fraction, so 2.9 fills as 2.
void defaultFillFloat(Image* image, float value) { image->fillInt(image, static_cast<int32_t>(value)); }
void defaultSetInt(Image* image, const ImageCoord* at, int32_t value) {
    image->setFloat(image, at, static_cast<float>(value));
}
void defaultSetFloat(Image* image, const ImageCoord* at, float value) {
    image->setInt(image, at, static_cast<int32_t>(value));
}
int32_t defaultGetInt(Image* image, const ImageCoord* at) { return static_cast<int32_t>(image->getFloat(image, at)); }
float defaultGetFloat(Image* image, const ImageCoord* at) {
    // The integer passes through uint32_t first, so a stored word of 0xFFFFFFFF reads as about
    // 4.29e9 and not as -1.
    return static_cast<float>(static_cast<uint32_t>(image->getInt(image, at)));
}
long defaultWrData(Image*, Container*) {
    LogWrite(kLogError, "ImageDefaultWrData: Not implimented");
    return -1;
}
int defaultRdData(Image*, Container*, long) {
    LogWrite(kLogError, "ImageDefaultRdData: Not implimented");
    return 1280;
}
void* defaultGetPtr(Image*, const ImageCoord*) {
    LogWrite(kLogError, "ImageDefaultGetPtr: Not implimented");
    return nullptr;
}
void defaultFreeData(Image* image) {
    MemFreeIf(image->data);
    // Null is how the other functions recognise an image without pixels, so the pointer must be
    // cleared together with the free.
    image->data = nullptr;
}

// ---------------------------------------------------------------------------------------
// Rasters
// ---------------------------------------------------------------------------------------

// Position of the pixel in elements, or -1 outside the image.
int64_t pixelIndex(const Image* image, const ImageCoord* at) {
    // Null coordinates stand for the first element, so a set or get without a position acts on
    // pixel 0.
    if (!at) return 0;
    const int32_t w = image->size[0], h = image->size[1], d = image->size[2];
    if (at->x < 0 || at->x >= w) return -1;
    // Unused axes are not looked at: a 1-D image ignores y and z, and a 2-D image ignores z, so
    // callers may leave them unset.
    if (image->sizeCount == 1) return at->x;
    if (at->y < 0 || at->y >= h) return -1;
    if (image->sizeCount == 2) return static_cast<int64_t>(w) * at->y + at->x;
    if (at->z < 0 || at->z >= d) return -1;
    // Rows follow each other within a slice and slices follow each other. With w = 4 and h = 3,
    // position (1, 2, 1) gives (3 * 1 + 2) * 4 + 1 = 21.
    return (static_cast<int64_t>(h) * at->z + at->y) * w + at->x;
}

int64_t pixelCount(const Image* image) {
    // Widening the first factor makes the whole product 64-bit, so large sizes don't overflow
    // int32_t on the way.
    return static_cast<int64_t>(image->size[0]) * image->size[1] * image->size[2];
}

// Words of a 1-bit raster's data block.
int64_t bitWords(const Image* image) {
    // This reserves one word per row beyond the width, although pixelIndex packs rows without a
    // gap. A 64 by 10 image gets 10 * 3 = 30 words and its pixels use the first 20.
    return static_cast<int64_t>(image->size[1]) * image->size[2] * (image->size[0] / 32 + 1);
}

// Bytes of a raster's data block.
size_t rasterBytes(const Image* image) {
    if (image->pixelType == kPixelBit) return static_cast<size_t>(bitWords(image)) * 4;
    return static_cast<size_t>(pixelCount(image)) * static_cast<size_t>(image->elementSize);
}

// Elements (and their size) that a raster writes to a container.
void rasterIoItems(const Image* image, size_t* count, size_t* size) {
    // A 1-bit raster transfers fewer words than it allocates: 64 by 10 pixels give 640 / 32 + 1 =
    // 21 words out of a block of 30. The count can't exceed the block, because bitWords adds a
    // word for each row and this adds one in total.
    if (image->pixelType == kPixelBit) {
        *count = static_cast<size_t>(pixelCount(image) / 32 + 1);
        *size = 4;
    } else {
        *count = static_cast<size_t>(pixelCount(image));
        *size = static_cast<size_t>(image->elementSize);
    }
}

void bitFill(Image* image, int32_t value) {
    // Any nonzero value sets all bits, including those of the spare words at the end of the block.
    if (image->data) std::memset(image->data, value ? 0xFF : 0, rasterBytes(image));
}
void bitSet(Image* image, const ImageCoord* at, int32_t value) {
    int64_t n = pixelIndex(image, at);
    if (n < 0 || !image->data) return;
    uint32_t* words = static_cast<uint32_t*>(image->data);
    // Bit 0 of a word is its leftmost pixel. Element 37 lands in word 1 under mask 1 << 5.
    uint32_t mask = 1u << (n % 32);
    if (value)
        words[n / 32] |= mask;
    else
        words[n / 32] &= ~mask;
}
int32_t bitGet(Image* image, const ImageCoord* at) {
    int64_t n = pixelIndex(image, at);
    if (n < 0 || !image->data) return 0;
    const uint32_t* words = static_cast<const uint32_t*>(image->data);
    // The result is the masked bit in place, not 1: element 5 reads as 32 when set, and element 31
    // gives a negative number. Callers should test for nonzero.
    return static_cast<int32_t>(words[n / 32] & (1u << (n % 32)));
}
void* bitGetPtr(Image* image, const ImageCoord* at) {
    if (!at) return image->data;
    // A pointer can only address a whole word, so x has to be a multiple of 32 for the pixel to be
    // that word's lowest bit.
    if (at->x % 32 != 0) LogWrite(kLogError, "Image2dRasterGetPtrBit: Must be a word aligned address");
    int64_t n = pixelIndex(image, at);
    if (n < 0 || !image->data) return nullptr;
    return static_cast<uint32_t*>(image->data) + n / 32;
}

void byteFill(Image* image, int32_t value) {
    // Just the low eight bits count: 300 fills every byte with 44, the same value byteSet would
    // store.
    if (image->data) std::memset(image->data, value & 0xFF, rasterBytes(image));
}
void byteSet(Image* image, const ImageCoord* at, int32_t value) {
    int64_t n = pixelIndex(image, at);
    if (n >= 0 && image->data) static_cast<uint8_t*>(image->data)[n] = static_cast<uint8_t>(value);
}
int32_t byteGet(Image* image, const ImageCoord* at) {
    int64_t n = pixelIndex(image, at);
    return n >= 0 && image->data ? static_cast<uint8_t*>(image->data)[n] : 0;
}

void shortFill(Image* image, int32_t value) {
    if (!image->data) return;
    uint16_t* words = static_cast<uint16_t*>(image->data);
    // Filling runs element by element because memset can only repeat a single byte, and the two
    // bytes of a 16-bit value may differ.
    for (int64_t i = 0, n = pixelCount(image); i < n; ++i) words[i] = static_cast<uint16_t>(value);
}
void shortSet(Image* image, const ImageCoord* at, int32_t value) {
    int64_t n = pixelIndex(image, at);
    if (n >= 0 && image->data) static_cast<uint16_t*>(image->data)[n] = static_cast<uint16_t>(value);
}
int32_t shortGet(Image* image, const ImageCoord* at) {
    int64_t n = pixelIndex(image, at);
    return n >= 0 && image->data ? static_cast<uint16_t*>(image->data)[n] : 0;
}

void intFill(Image* image, int32_t value) {
    if (!image->data) return;
    int32_t* words = static_cast<int32_t*>(image->data);
    for (int64_t i = 0, n = pixelCount(image); i < n; ++i) words[i] = value;
}
void intSet(Image* image, const ImageCoord* at, int32_t value) {
    int64_t n = pixelIndex(image, at);
    if (n >= 0 && image->data) static_cast<int32_t*>(image->data)[n] = value;
}
int32_t intGet(Image* image, const ImageCoord* at) {
    int64_t n = pixelIndex(image, at);
    return n >= 0 && image->data ? static_cast<int32_t*>(image->data)[n] : 0;
}

void floatFill(Image* image, float value) {
    if (!image->data) return;
    float* words = static_cast<float*>(image->data);
    for (int64_t i = 0, n = pixelCount(image); i < n; ++i) words[i] = value;
}
void floatSet(Image* image, const ImageCoord* at, float value) {
    int64_t n = pixelIndex(image, at);
    if (n >= 0 && image->data) static_cast<float*>(image->data)[n] = value;
}
float floatGet(Image* image, const ImageCoord* at) {
    int64_t n = pixelIndex(image, at);
    return n >= 0 && image->data ? static_cast<float*>(image->data)[n] : 0.0f;
}

void* elementGetPtr(Image* image, const ImageCoord* at) {
    if (!at) return image->data;
    int64_t n = pixelIndex(image, at);
    if (n < 0 || !image->data) return nullptr;
    // The element number becomes a byte offset, so element 21 of a float raster starts 84 bytes
    // in. The pointer goes into the image's own block and is dead once the data is freed, written
    // out or read again.
    return static_cast<char*>(image->data) + n * image->elementSize;
}

long rasterWrSlot(Image* image, Container* container) { return ImageRasterWr(image, container); }
int rasterRdSlot(Image* image, Container* container, long offset) { return ImageRasterRd(image, container, offset); }

// ---------------------------------------------------------------------------------------
// Octree nodes and blocks
// ---------------------------------------------------------------------------------------

struct TreeBlock;

// One level of the tree, splitting its cube into eight halves per axis. The leafMask alone tells
// which union member of an entry is valid, so an entry and its bit have to change together.
struct TreeNode {
    union Entry {
        uint32_t value;
        TreeNode* child;
    } entry[8];
    // Carried unchanged through writing and reading; new nodes start with 0 and the tree walk
    // doesn't consult it.
    uint16_t field;
    uint8_t index;     // position in its block (low 8 bits)
    uint8_t leafMask;  // bit j set: entry j is a value
    // Leads back to the bitmap that tracks this node, which freeNode and the writer need when all
    // they hold is a node pointer.
    TreeBlock* block;
};

// A pool of nodes that stays at one address until the whole tree is freed, so child pointers and
// saved paths remain valid while other blocks are added.
struct TreeBlock {
    TreeBlock* next;
    uint32_t* bitmap;   // one bit per node, set when in use
    uint32_t base;      // used nodes in the blocks before this one (set when written)
    uint32_t capacity;  // nodes
    bool fromFile;      // read from a file: not used for further allocation
    TreeNode* nodes;
};

// The node search steps through whole bitmap words, so this must be a multiple of 32. At 256 a
// slot number also fits the node's 8-bit index.
constexpr uint32_t kBlockNodes = 256;
constexpr int kSearchCountdown = 512;
// Program-wide countdown after which the free-node search starts again at the first block.
int gTreeSearchCountdown = 0;

TreeBlock* newBlock(uint32_t capacity, bool fromFile) {
    TreeBlock* block = static_cast<TreeBlock*>(MemAlloc(sizeof(TreeBlock)));
    block->next = nullptr;
    block->capacity = capacity;
    block->bitmap = static_cast<uint32_t*>(MemAllocZero(sizeof(uint32_t) * ((capacity + 31) / 32)));
    block->base = 0;
    block->fromFile = fromFile;
    block->nodes = static_cast<TreeNode*>(MemAllocZero(sizeof(TreeNode) * capacity));
    return block;
}

void freeBlocks(Image* image) {
    TreeBlock* block = static_cast<TreeBlock*>(image->data);
    while (block) {
        // The link has to be saved before its block is released.
        TreeBlock* next = block->next;
        MemFree(block->bitmap);
        MemFree(block->nodes);
        MemFree(block);
        block = next;
    }
    image->data = nullptr;
    // The search pointer refers to one of the blocks just freed, so it is cleared too; otherwise
    // the next node creation would start from dead memory.
    image->searchBlock = nullptr;
}

bool nodeUsed(const TreeBlock* block, uint32_t i) { return (block->bitmap[i / 32] >> (i % 32)) & 1u; }

int popcount32(uint32_t v) { return __builtin_popcount(v); }

// Used nodes before node i of the block.
uint32_t usedBefore(const TreeBlock* block, uint32_t i) {
    // Adds the set bits of the full words before i, then those below i in its own word. For i = 37
    // that is all of word 0 plus the low 5 bits of word 1. The last step is skipped when i is a
    // multiple of 32, which also avoids reading past the bitmap when i equals the capacity.
    uint32_t count = 0;
    for (uint32_t w = 0; w < i / 32; ++w) count += static_cast<uint32_t>(popcount32(block->bitmap[w]));
    if (i % 32) count += static_cast<uint32_t>(popcount32(block->bitmap[i / 32] & ((1u << (i % 32)) - 1u)));
    return count;
}

uint32_t usedIn(const TreeBlock* block) { return usedBefore(block, block->capacity); }

TreeNode* treeRoot(const Image* image) {
    const TreeBlock* block = static_cast<const TreeBlock*>(image->data);
    return block && block->capacity > 0 ? &block->nodes[0] : nullptr;
}

// Only clears the bit in the bitmap. The contents stay until ImTree3dEleCreate hands the slot out
// again, so no entry may still point here by then.
void freeNode(TreeNode* node) {
    TreeBlock* block = node->block;
    uint32_t i = static_cast<uint32_t>(node - block->nodes);
    block->bitmap[i / 32] &= ~(1u << (i % 32));
}

// Picks the entry from the bit e of each coordinate: x adds 1, y adds 2, z adds 4. With e = 4,
// position (5, 2, 6) has that bit in x and z and gives entry 5.
int childIndex(const ImageCoord* at, int32_t e) {
    return ((at->x & e) ? 1 : 0) | ((at->y & e) ? 2 : 0) | ((at->z & e) ? 4 : 0);
}

// Tests against the image's own sizes, not the larger power-of-two cube, so the padding voxels of
// the cube can't be reached.
bool insideCube(const Image* image, const ImageCoord* at) {
    return at && at->x >= 0 && at->y >= 0 && at->z >= 0 && at->x < image->size[0] && at->y < image->size[1] &&
           at->z < image->size[2];
}

void treeSetSlot(Image* image, const ImageCoord* at, int32_t value);

// A filled tree is a fresh one: it takes new values again even after a read from a file.
void treeFill(Image* image, int32_t value) {
    // Freeing first leaves the image without blocks, so the node created next takes slot 0 of a
    // new first block and thereby becomes the root.
    freeBlocks(image);
    ImTree3dEleCreate(image, value);
    image->setInt = treeSetSlot;
}

int32_t treeGetSlot(Image* image, const ImageCoord* at) { return ImageGetData(image, at); }

long treeWrSlot(Image* image, Container* container) { return Image3dTreeWr(image, container); }

int treeRdSlot(Image* image, Container* container, long offset) {
    int status = 0;
    void* block = Image3dTreeRd(image, container, offset, &status);
    // The old tree is dropped whether or not the read worked. This must come before the new block
    // is stored, because freeBlocks releases whatever the data pointer holds.
    freeBlocks(image);
    image->data = block;
    image->searchBlock = block;
    return status;
}

void treeFreeSlot(Image* image) { freeBlocks(image); }

// The set slot of octree images.
void treeSetSlot(Image* image, const ImageCoord* at, int32_t value) {
    if (!insideCube(image, at)) return;
    // Without data there is no surrounding value to keep, so the first set fills the whole cube
    // with its value.
    if (!image->data) {
        image->fillInt(image, value);
        return;
    }
    // The path is kept so that merging can climb back up. The side is at most 1 << 30, which makes
    // at most 30 levels, within these 32 entries.
    TreeNode* path[32];
    int index[32];
    int depth = 0;
    TreeNode* node = treeRoot(image);
    // Each entry of the root covers a cube of half the side, and e halves with every level until
    // an entry is one voxel at e = 1.
    int32_t e = image->elementSize / 2;
    for (;;) {
        int j = childIndex(at, e);
        path[depth] = node;
        index[depth] = j;
        ++depth;
        if (node->leafMask & (1u << j)) break;
        if (e <= 1 || depth >= 32) return;  // malformed tree: nothing to set
        node = node->entry[j].child;
        e >>= 1;
    }
    TreeNode* leafNode = path[depth - 1];
    int j = index[depth - 1];
    const uint32_t wanted = static_cast<uint32_t>(value);
    // Voxels that already hold the value stop here, so a split below only happens when the new
    // value really differs from the old one.
    if (leafNode->entry[j].value == wanted) return;
    // The leaf is a single voxel and can be overwritten in place. A larger leaf has to be split
    // first, or its neighbours would change too.
    if (e == 1) {
        leafNode->entry[j].value = wanted;
        // Merge upwards: a node whose eight entries are all this value becomes a leaf entry.
        for (int d = depth - 1; d >= 1; --d) {
            TreeNode* at_ = path[d];
            bool uniform = at_->leafMask == 0xFF;
            for (int k = 0; uniform && k < 8; ++k) uniform = at_->entry[k].value == wanted;
            if (!uniform) break;
            freeNode(at_);
            TreeNode* parent = path[d - 1];
            // The parent's child pointer is replaced by the value and its leaf bit is set, which
            // removes the last link to the freed node. The parent may now be uniform itself, so
            // the loop goes on with it.
            parent->entry[index[d - 1]].value = wanted;
            parent->leafMask = static_cast<uint8_t>(parent->leafMask | (1u << index[d - 1]));
        }
        return;
    }
    // Split the leaf down the voxel's path to the finest level.
    const uint32_t old = leafNode->entry[j].value;
    node = leafNode;
    while (e > 1) {
        // Each new child starts uniform with the old value, so only the entry on the voxel's path
        // gets changed afterwards. In a cube of side 8, splitting a root entry (e = 4) creates two
        // nodes, for e = 2 and e = 1. No merge can follow, as the finest node then holds seven old
        // values and one new one.
        TreeNode* child = static_cast<TreeNode*>(ImTree3dEleCreate(image, static_cast<int32_t>(old)));
        node->entry[j].child = child;
        node->leafMask = static_cast<uint8_t>(node->leafMask & ~(1u << j));
        node = child;
        e >>= 1;
        j = childIndex(at, e);
    }
    node->entry[j].value = wanted;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------

Image* ImageCreate(Image* images, const char* name, int32_t kind, int32_t pixelType, const int32_t* sizes,
                   int32_t sizeCount, int n) {
    if (n <= 0) LogWrite(kLogError, "ImageCreate: Invalid number %d", n);
    if (!images) images = static_cast<Image*>(MemAlloc(sizeof(Image) * static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i) {
        Image* image = &images[i];
        // Clearing discards any name or data pointer the record held, so a record that is passed
        // in again must have been freed before.
        std::memset(image, 0, sizeof *image);
        if (name) {
            if (n == 1) {
                image->name = MemStrDup(name);
            } else {
                std::string text = std::string(name) + ":" + std::to_string(i);
                image->name = MemStrDup(text.c_str());
            }
        }
        image->kind = kind;
        image->pixelType = pixelType;
        image->sizeCount = sizeCount;
        // Axes that aren't given become 1, which lets the size products work for any number of
        // dimensions.
        for (int a = 0; a < 3; ++a) image->size[a] = (sizes && a < sizeCount) ? sizes[a] : 1;
        image->fillInt = defaultFillInt;
        image->fillFloat = defaultFillFloat;
        image->setInt = defaultSetInt;
        image->setFloat = defaultSetFloat;
        image->getInt = defaultGetInt;
        image->getFloat = defaultGetFloat;
        image->writeData = defaultWrData;
        image->readData = defaultRdData;
        image->getPtr = defaultGetPtr;
        image->freeData = defaultFreeData;

        bool sizesValid = sizeCount >= 1 && sizeCount <= 3;
        for (int a = 0; sizesValid && a < sizeCount; ++a) sizesValid = image->size[a] > 0;
        bool supported = false;
        if (sizesValid && kind == kImageRaster) {
            switch (pixelType) {
            case kPixelBit:
                supported = sizeCount == 2;
                // Rounding makes each row begin on a word boundary: a width of 33 becomes 64. It
                // has to happen before the data block is sized below.
                image->size[0] = (image->size[0] + 31) / 32 * 32;
                image->elementSize = 0;
                image->fillInt = bitFill;
                image->setInt = bitSet;
                image->getInt = bitGet;
                image->getPtr = bitGetPtr;
                break;
            case kPixelByte:
                supported = sizeCount == 2 || sizeCount == 3;
                image->elementSize = 1;
                image->fillInt = byteFill;
                image->setInt = byteSet;
                image->getInt = byteGet;
                image->getPtr = elementGetPtr;
                break;
            case kPixelShort:
                supported = sizeCount == 2;
                image->elementSize = 2;
                image->fillInt = shortFill;
                image->setInt = shortSet;
                image->getInt = shortGet;
                break;
            case kPixelInt:
                supported = sizeCount == 1 || sizeCount == 2;
                image->elementSize = 4;
                image->fillInt = intFill;
                image->setInt = intSet;
                image->getInt = intGet;
                image->getPtr = elementGetPtr;
                break;
            case kPixelFloat:
                supported = sizeCount == 2 || sizeCount == 3;
                image->elementSize = 4;
                image->fillFloat = floatFill;
                image->setFloat = floatSet;
                image->getFloat = floatGet;
                image->getPtr = elementGetPtr;
                break;
            default:
                break;
            }
            // The I/O slots and the zeroed block come last because rasterBytes relies on the pixel
            // type, the final sizes and the element size.
            if (supported) {
                image->writeData = rasterWrSlot;
                image->readData = rasterRdSlot;
                image->data = MemAllocZero(rasterBytes(image));
            }
        } else if (sizesValid && kind == kImageOctree && sizeCount == 3 && pixelType >= kPixelByte &&
                   pixelType <= kPixelFloat) {
            supported = true;
            int32_t largest = std::max(image->size[0], std::max(image->size[1], image->size[2]));
            // The side ends strictly above the largest size, so 5 gives 8 but 8 gives 16. It is
            // therefore at least 2, and the first halving yields an e of at least 1.
            int32_t side = 1;
            while (side <= largest && side < (1 << 30)) side <<= 1;
            // For an octree this field holds the cube side, not bytes per pixel, and every tree
            // walk starts from half of it.
            image->elementSize = side;
            image->fillInt = treeFill;
            image->setInt = treeSetSlot;
            image->getInt = treeGetSlot;
            image->setFloat = defaultSetFloat;
            image->getFloat = defaultGetFloat;
            image->fillFloat = defaultFillFloat;
            image->writeData = treeWrSlot;
            image->readData = treeRdSlot;
            image->freeData = treeFreeSlot;
        }
        if (!supported) LogWrite(kLogError, "Image dimensions or type unsupported, write some code");
    }
    return images;
}

void ImageFreeData(Image* images, int n) {
    for (int i = 0; i < n; ++i)
        if (images[i].freeData) images[i].freeData(&images[i]);
}

void ImageFree(Image* images, int n) {
    // Data goes first through each record's own slot, which knows whether to free one block or a
    // chain.
    ImageFreeData(images, n);
    for (int i = 0; i < n; ++i) {
        MemFreeIf(images[i].name);
        images[i].name = nullptr;
    }
}

// ---------------------------------------------------------------------------------------
// Octree images
// ---------------------------------------------------------------------------------------

int32_t ImageGetData(Image* image, const ImageCoord* at) {
    if (!image->data) LogWrite(kLogError, "ImageGetData: Image %s has no data", image->name ? image->name : "");
    if (!image->data || !insideCube(image, at)) return 0;
    const TreeNode* node = treeRoot(image);
    int32_t e = image->elementSize / 2;
    for (int depth = 0; node && depth < 32; ++depth) {
        int j = childIndex(at, e);
        // A leaf may end the walk at any level, since a merged entry answers for its whole cube.
        if (node->leafMask & (1u << j)) return static_cast<int32_t>(node->entry[j].value);
        if (e <= 1) return 0;  // malformed: a child below the finest level
        node = node->entry[j].child;
        e >>= 1;
    }
    return 0;
}

void* ImTree3dEleCreate(Image* image, int32_t value) {
    TreeBlock* first = static_cast<TreeBlock*>(image->data);
    TreeBlock* start;
    // Searches normally start at the block appended last, which is quick but misses slots freed in
    // earlier blocks. After 512 such calls one search begins at the first block to reuse them. The
    // countdown is shared, so nodes created for one image also use up another's.
    if (gTreeSearchCountdown <= 0) {
        start = first;
        gTreeSearchCountdown = kSearchCountdown;
    } else {
        start = image->searchBlock ? static_cast<TreeBlock*>(image->searchBlock) : first;
        --gTreeSearchCountdown;
    }
    TreeBlock* found = nullptr;
    uint32_t slot = 0;
    for (TreeBlock* block = start; block && !found; block = block->next) {
        // A block read from a file is passed over even if it has free slots.
        if (block->fromFile) continue;
        for (uint32_t w = 0; w < block->capacity / 32; ++w) {
            if (block->bitmap[w] != 0xFFFFFFFFu) {
                // Inverting the word turns free slots into set bits, and the lowest one is taken.
                // A word of 0x7 in w = 1 gives slot 32 + 3 = 35. The check above matters because
                // the count of trailing zeros is undefined for 0.
                slot = w * 32 + static_cast<uint32_t>(__builtin_ctz(~block->bitmap[w]));
                found = block;
                break;
            }
        }
    }
    if (!found) {
        found = newBlock(kBlockNodes, false);
        if (!first) {
            image->data = found;
        } else {
            // New blocks go at the end of the chain, because the first block must stay first for
            // treeRoot to find the root.
            TreeBlock* last = first;
            while (last->next) last = last->next;
            last->next = found;
        }
        image->searchBlock = found;
        slot = 0;
    }
    found->bitmap[slot / 32] |= 1u << (slot % 32);
    TreeNode* node = &found->nodes[slot];
    for (auto& entry : node->entry) {
        // A pointer can be wider than the value, so clearing it first leaves no stale bytes of an
        // earlier child in a reused slot.
        entry.child = nullptr;
        entry.value = static_cast<uint32_t>(value);
    }
    node->field = 0;
    node->index = static_cast<uint8_t>(slot);
    node->leafMask = 0xFF;
    node->block = found;
    return node;
}

uint32_t ImTree3dNodeCount(const Image* image) {
    if (image->kind != kImageOctree) return 0;
    uint32_t count = 0;
    for (const TreeBlock* block = static_cast<const TreeBlock*>(image->data); block; block = block->next)
        count += usedIn(block);
    return count;
}

long Image3dTreeWr(Image* image, Container* container) {
    FILE* stream = container ? container->file : nullptr;
    if (!stream) return -1;
    uint32_t count = 0;
    for (TreeBlock* block = static_cast<TreeBlock*>(image->data); block; block = block->next) {
        // The first pass gives each block the number of nodes before it. It must finish before the
        // second pass, since a child may lie in a later block than its parent.
        block->base = count;
        count += usedIn(block);
    }
    long before = FileWr(stream, &count, 1, 4);
    // Failing on the count leaves the tree in memory, whereas a failure further down still frees
    // it.
    if (before < 0) return -1;
    std::vector<uint32_t> words;
    words.reserve(9 * kBlockNodes);
    bool failed = false;
    for (TreeBlock* block = static_cast<TreeBlock*>(image->data); block && !failed; block = block->next) {
        words.clear();
        for (uint32_t i = 0; i < block->capacity; ++i) {
            if (!nodeUsed(block, i)) continue;
            const TreeNode* node = &block->nodes[i];
            for (int j = 0; j < 8; ++j) {
                if (node->leafMask & (1u << j)) {
                    words.push_back(node->entry[j].value);
                } else {
                    const TreeNode* child = node->entry[j].child;
                    const TreeBlock* home = child->block;
                    // Pointers become node numbers that skip unused slots. If the earlier blocks
                    // hold 200 used nodes and 10 are in use before the child in its own block, the
                    // number is 210. The root is the first used node, so it is always number 0.
                    words.push_back(home->base + usedBefore(home, static_cast<uint32_t>(child - home->nodes)));
                }
            }
            words.push_back(static_cast<uint32_t>(node->leafMask) | (static_cast<uint32_t>(node->field) << 16));
        }
        if (!words.empty() && FileWr(stream, words.data(), words.size(), 4) < 0) failed = true;
    }
    freeBlocks(image);
    return failed ? -1 : before;
}

void* Image3dTreeRd(Image* image, Container* container, long offset, int* status) {
    if (status) *status = kImageStatusError;
    // The set slot changes before anything is checked, so it also applies when the read fails or
    // the tree is empty.
    image->setInt = Image3dTreeSetData;
    FILE* stream = container ? container->file : nullptr;
    if (!stream) return nullptr;
    if (offset > 0 && std::fseek(stream, offset, SEEK_SET) != 0) return nullptr;
    uint32_t count = 0;
    if (FileRd(stream, &count, 1, 4) == 0) return nullptr;
    long here = std::ftell(stream);
    long size = StreamSize(stream);
    // Each node takes nine 4-byte words, so 10 nodes need 360 more bytes. Checking the count
    // against the rest of the file first keeps a damaged count from causing a huge allocation, and
    // the 64-bit product can't wrap.
    if (here < 0 || size < here || static_cast<uint64_t>(count) * 36 > static_cast<uint64_t>(size - here)) return nullptr;
    if (count == 0) {
        // An empty tree also returns null, so callers can tell it from a failure only by the
        // status.
        if (status) *status = 0;
        return nullptr;
    }
    // All nodes go into one block, so a node number from the file is directly an index into it,
    // even for children whose records haven't been read yet.
    TreeBlock* block = newBlock(count > kBlockNodes ? count : kBlockNodes, true);
    for (uint32_t i = 0; i < count; ++i) block->bitmap[i / 32] |= 1u << (i % 32);
    std::vector<uint32_t> words(9 * kBlockNodes);
    bool bad = false;
    for (uint32_t first = 0; first < count && !bad; first += kBlockNodes) {
        // Records arrive in batches of up to 256 to fit the buffer; 600 nodes are read as 256, 256
        // and 88.
        uint32_t n = count - first < kBlockNodes ? count - first : kBlockNodes;
        if (FileRd(stream, words.data(), 9 * static_cast<size_t>(n), 4) == 0) {
            bad = true;
            break;
        }
        for (uint32_t r = 0; r < n && !bad; ++r) {
            const uint32_t* word = &words[9 * static_cast<size_t>(r)];
            TreeNode* node = &block->nodes[first + r];
            // The ninth word packs the leaf mask in its low 8 bits and the field in its top 16,
            // matching what Image3dTreeWr stores.
            node->leafMask = static_cast<uint8_t>(word[8] & 0xFF);
            node->field = static_cast<uint16_t>(word[8] >> 16);
            node->index = 0;
            node->block = block;
            for (int j = 0; j < 8; ++j) {
                if (node->leafMask & (1u << j)) {
                    node->entry[j].child = nullptr;
                    node->entry[j].value = word[j];
                } else if (word[j] < count && word[j] != first + r) {
                    node->entry[j].child = &block->nodes[word[j]];
                } else {
                    bad = true;  // a child number outside the tree
                }
            }
        }
    }
    if (bad) {
        // The block isn't attached to the image yet, so it is released here by hand and the
        // image's current data stays untouched.
        MemFree(block->bitmap);
        MemFree(block->nodes);
        MemFree(block);
        return nullptr;
    }
    if (status) *status = 0;
    return block;
}

void Image3dTreeSetData(Image*, const ImageCoord*, int32_t) {
    LogWrite(kLogError, "Image3dTreeSetData: Not possible after read from file");
}

// ---------------------------------------------------------------------------------------
// Raster data in containers
// ---------------------------------------------------------------------------------------

long ImageRasterWr(Image* image, Container* container) {
    FILE* stream = container ? container->file : nullptr;
    if (!stream || !image->data) return -1;
    size_t count, size;
    rasterIoItems(image, &count, &size);
    long before = FileWr(stream, image->data, count, size);
    // The pixels are released even if the write failed, so a caller can't retry from the same
    // image.
    image->freeData(image);
    return before;
}

int ImageRasterRd(Image* image, Container* container, long offset) {
    FILE* stream = container ? container->file : nullptr;
    // The old pixels go before any check, so every failure below leaves the image without data.
    if (image->data) image->freeData(image);
    if (!stream) return kImageStatusError;
    if (offset > 0 && std::fseek(stream, offset, SEEK_SET) != 0) return kImageStatusError;
    size_t count, size;
    rasterIoItems(image, &count, &size);
    // The block is zeroed at full size because a 1-bit raster reads fewer words than it holds; in
    // the 64 by 10 case the last 9 of 30 words stay 0.
    void* block = MemAllocZero(rasterBytes(image));
    if (count > 0 && FileRd(stream, block, count, size) == 0) {
        MemFree(block);
        return kImageStatusError;
    }
    // The block is attached only after a complete read, so the image never holds partly read
    // pixels.
    image->data = block;
    return 0;
}
