// Test and demo images in the SGI format: pictures made by our own code, the registration
// files that tie them to a model, and broken variants that the reader must refuse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A width x height picture of pixel words (model/sgi_image.h): a smooth gradient of red
// along x and green along y, blue in a checkerboard of 8-pixel squares, opaque.
std::vector<uint32_t> gradientPicture(int width, int height);
// The bytes of an RLE SGI file of the picture with the channel count (1..4).
std::vector<uint8_t> buildSgiFile(const std::vector<uint32_t>& pixels, int width, int height, int channels);
// The same with the rows stored channel after channel (all rows of channel 0, then channel
// 1, ...) instead of row after row.
std::vector<uint8_t> buildSgiFileChannelOrder(const std::vector<uint32_t>& pixels, int width, int height,
                                             int channels);
// An uncompressed SGI file of the picture with the given storage byte (anything but 1).
std::vector<uint8_t> buildVerbatimSgiFile(const std::vector<uint32_t>& pixels, int width, int height, int channels,
                                          int storage = 0);

// Broken variants of a small RGB picture.
enum class SgiDamage {
    BadMagic,          // magic 475
    TwoBytesPerChannel,
    ZeroWidth,
    ZeroHeight,
    FiveChannels,
    TablesPastEnd,     // the file ends inside the row tables
    RowPastEnd,        // a row's offset plus length passes the end
    RowBeforeTables,   // a row's offset points into the header
    RowTooLong,        // a row codes more pixels than the width
    RowLengthHuge,     // a row length above the row buffer
    VerbatimShort,     // an uncompressed body shorter than its size
    Truncated,         // the header alone
    // 23 bytes whose header claims a 12825 x 12825 picture (658 MB of pixel words): the
    // verbatim body, or the row tables, are missing. A reader that sized its picture from the
    // header before looking at the bytes present would allocate it all.
    HugeVerbatim,
    HugeRle
};
std::vector<SgiDamage> allSgiDamages();
const char* sgiDamageName(SgiDamage damage);
std::vector<uint8_t> damagedSgiFile(SgiDamage damage);

// An image registration file: the image path, then up to three control points, each world
// X, Y on one line and pixel column, row on the next.
struct ControlPoint {
    double x = 0.0, y = 0.0;
    double column = 0.0, row = 0.0;
};
std::string registrationText(const std::string& imagePath, const std::vector<ControlPoint>& points);

// Writes a picture of width x height with its registration file beside it: name.rgb and
// name.imreg in directory, the picture tied to the box (x0, y0)-(x1, y1) by three control
// points at its corners. False when either cannot be written.
bool writeDrapeImage(const std::string& directory, const std::string& name, int width, int height, double x0,
                     double y0, double x1, double y1);

}  // namespace tools
