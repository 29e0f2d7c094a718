// The image library: pixel data of the faces model library.
//
// An Image is a 1-D, 2-D or 3-D raster of 1-bit, 8-bit, 16-bit, 32-bit integer or 32-bit
// float pixels, or a 3-D octree image that stores one 32-bit value per voxel of a cube with
// equal neighbours merged. Every record carries a table of accessor slots that its pixel
// type fills in, so callers read and write pixels, fill an image and move its data to and
// from a model container (data/container.h) without knowing the layout. Textures
// (model/texture.h) and drapes keep their texels in 32-bit rasters.
//
// Pixel coordinates outside the image are ignored by the setters and read as 0 by the
// getters. Misuse by a caller (an unsupported kind, a missing slot) logs at Error level,
// which ends the program; a bad or truncated file is refused with a status instead.
#pragma once

#include <cstdint>

struct Container;
struct Image;

enum : int32_t { kImageRaster = 0, kImageOctree = 1 };
enum : int32_t {
    kPixelBit = 0,      // 1-bit
    kPixelByte = 1,     // 8-bit
    kPixelShort = 2,    // 16-bit
    kPixelInt = 3,      // 32-bit integer
    kPixelFloat = 4     // 32-bit float
};

// A pixel (voxel) position.
struct ImageCoord {
    int32_t x, y, z;
};

// The accessor slots.
using ImageFillIntFn = void (*)(Image* image, int32_t value);
using ImageFillFloatFn = void (*)(Image* image, float value);
using ImageSetIntFn = void (*)(Image* image, const ImageCoord* at, int32_t value);
using ImageGetIntFn = int32_t (*)(Image* image, const ImageCoord* at);
using ImageSetFloatFn = void (*)(Image* image, const ImageCoord* at, float value);
using ImageGetFloatFn = float (*)(Image* image, const ImageCoord* at);
// Writes the data at the container's current position; returns the position before the
// write, or -1 on a write failure.
using ImageWrDataFn = long (*)(Image* image, Container* container);
// Reads the data at offset (when positive) or the current position; 0, or 1280 when the
// file is short or malformed (the image then has no data).
using ImageRdDataFn = int (*)(Image* image, Container* container, long offset);
// Address of the pixel (null coordinates: the start of the data).
using ImageGetPtrFn = void* (*)(Image* image, const ImageCoord* at);
using ImageFreeDataFn = void (*)(Image* image);

struct Image {
    char* name;          // owned (MemAlloc) or null
    int32_t kind;        // kImageRaster or kImageOctree
    int32_t pixelType;   // kPixel*
    int32_t sizeCount;   // 1, 2 or 3
    int32_t size[3];     // width, height, depth; 1 when not given
    int32_t elementSize; // bytes per pixel (0 for 1-bit); the cube side for an octree
    void* data;          // the pixels, or the first node block of an octree; null when freed
    void* searchBlock;   // octree: the block appended last

    ImageFillIntFn fillInt;
    ImageFillFloatFn fillFloat;
    ImageSetIntFn setInt;
    ImageGetIntFn getInt;
    ImageSetFloatFn setFloat;
    ImageGetFloatFn getFloat;
    ImageWrDataFn writeData;
    ImageRdDataFn readData;
    ImageGetPtrFn getPtr;
    ImageFreeDataFn freeData;
};

// Fills n records (null: allocated): name "%s:%d" (name, position) with a name and n > 1,
// the name itself for n = 1; sizes copied (the others 1); the slots of the kind and pixel
// type; a raster's zeroed data block. Rasters: 1-bit with 2 sizes (width rounded up to a
// multiple of 32), 8-bit with 2 or 3, 16-bit with 2, 32-bit integer with 1 or 2, float with
// 2 or 3. Octrees: 3 sizes, 32-bit values, cube side the smallest power of two above the
// largest size, no data until first set or filled. n = 0 logs "ImageCreate: Invalid number
// %d", anything else unsupported "Image dimensions or type unsupported, write some code"
// (both Error level). Returns the records.
Image* ImageCreate(Image* images, const char* name, int32_t kind, int32_t pixelType, const int32_t* sizes,
                   int32_t sizeCount, int n);
// Calls the free-data slot of each of n records.
void ImageFreeData(Image* images, int n);
// ImageFreeData, then frees the names of the n records (the records stay).
void ImageFree(Image* images, int n);

// ---------------------------------------------------------------------------------------
// Octree images
// ---------------------------------------------------------------------------------------

// The voxel's value. An image without data logs "ImageGetData: Image %s has no data"
// (Error level).
int32_t ImageGetData(Image* image, const ImageCoord* at);
// A new node with all eight entries the value and every entry a leaf; returns it.
void* ImTree3dEleCreate(Image* image, int32_t value);
// Writes the octree at the container's current position (big-endian: the node count, then
// nine words per node) and frees all its blocks (data null). Returns the position before
// the write, or -1 on a write failure.
long Image3dTreeWr(Image* image, Container* container);
// Reads an octree at offset (when positive) or the current position; the image's set slot
// becomes Image3dTreeSetData. Returns the node block (which the caller stores as the data),
// or null for an empty tree or a short or malformed file (*status, when given, is 0 or
// 1280).
void* Image3dTreeRd(Image* image, Container* container, long offset, int* status = nullptr);
// The set slot of an octree read from a file: logs "Image3dTreeSetData: Not possible after
// read from file" (Error level).
void Image3dTreeSetData(Image* image, const ImageCoord* at, int32_t value);
// The number of nodes in use in an octree image (0 without data).
uint32_t ImTree3dNodeCount(const Image* image);

// ---------------------------------------------------------------------------------------
// Raster data in containers
// ---------------------------------------------------------------------------------------

// Writes the w h d elements big-endian at the current position (1-bit: (w h d) / 32 + 1
// words), then frees the pixels (data null). Returns the position before the write, -1 on a
// write failure or when there is no data.
long ImageRasterWr(Image* image, Container* container);
// Allocates and reads the same amount at offset (when positive) or the current position;
// the block becomes the data. 0, or 1280 for a short read (no data then).
int ImageRasterRd(Image* image, Container* container, long offset);
