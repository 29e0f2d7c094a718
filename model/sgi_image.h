// SGI image files: the one reader and writer of the raster format in which drape images are
// read and every screen dump is first written.
//
// A file is big-endian: a 512-byte header, then either verbatim channel planes or run-length
// coded rows with two tables of row offsets and lengths. Channels hold one byte per pixel.
//
// In memory a picture is one 32-bit word per pixel, the bottom row first, left to right;
// channel z sits at byte address 3 - z of the word (red at address 3, green 2, blue 1, alpha
// 0). On this little-endian platform that is the word
//     channel0 << 24 | channel1 << 16 | channel2 << 8 | channel3,
// which sgiPixel builds. The reader never ends the program: a file it cannot trust is refused
// with a diagnostic that names what was wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The word of a pixel: red at byte address 3, green 2, blue 1, alpha 0.
constexpr uint32_t sgiPixel(unsigned red, unsigned green, unsigned blue, unsigned alpha = 255) {
    return (red & 0xFFu) << 24 | (green & 0xFFu) << 16 | (blue & 0xFFu) << 8 | (alpha & 0xFFu);
}
// The byte at byte address 0..3 of a pixel word (address 3 is red).
constexpr unsigned sgiByte(uint32_t word, int address) { return (word >> (8 * address)) & 0xFFu; }

constexpr int kSgiMagic = 474;
constexpr int kSgiHeaderSize = 512;

// A picture read from a file: its size, its channel count in the file (1..4) and the pixels,
// completed to opaque RGB as the reader promises.
struct SgiImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint32_t> pixels;
};

// Reads the header of path: 1 with the width and height, or 0 with *error (when given) the
// diagnostic ("sizeofimage: can't open image file %s", "sizeofimage: bad magic number in image
// file", or a size the reader refuses).
int sizeofimage(const std::string& path, int* width, int* height, std::string* error = nullptr);

// Reads the whole picture of path into *image. A grey picture (one channel, or two, whose
// second is dropped) becomes opaque grey RGB; three channels get alpha 255. Returns 1, or 0
// with *error the diagnostic: the file cannot be opened, a bad magic number, more than one
// byte per channel, a size of 0 or more than 4 channels, a table offset or row outside the
// file, or a row that codes more than xsize pixels ("longimagedata: ..."). Nothing is kept
// on failure.
int longimagedata(const std::string& path, SgiImage* image, std::string* error = nullptr);

// The same from bytes in memory (name is used in the diagnostics only).
int readSgiImage(const unsigned char* bytes, size_t size, const std::string& name, SgiImage* image,
                 std::string* error = nullptr);

// Writes width x height pixel words as a run-length coded SGI file of channels (1..4)
// channels; one channel stores the luminance (79 red + 156 green + 21 blue) / 256.
// Returns 0 written, 1 the file could not be opened ("longstoimage: can't open output file"),
// 2 a write failed ("longstoimage: not enough space for image!!"); the diagnostic goes to
// *error when given. A bad size or channel count is refused with 1 before the file is made.
int longstoimage(const uint32_t* pixels, const std::string& path, int width, int height, int channels,
                 std::string* error = nullptr);
// The same into a file the caller made and opened (it is closed here, whatever the result):
// 1 when it is null.
int longstoimage(const uint32_t* pixels, FILE* file, int width, int height, int channels,
                 std::string* error = nullptr);
// The bytes longstoimage would write, into *out (a bad size or channel count gives false).
bool encodeSgiImage(const uint32_t* pixels, int width, int height, int channels, std::vector<unsigned char>* out);

// The largest coded row of a width: floor(width x 1.05 + 10) bytes. No row the coder makes is
// longer.
size_t sgiRowBufferSize(int width);

// Codes the bytes at byteAddress (0..3) of width consecutive words as run-length packets into
// out (at least sgiRowBufferSize(width) bytes): literal packets 0x80 | n with n bytes, repeat
// packets n with one byte, at most 126 a packet, and a closing 0. Returns the length with the
// closing byte.
int compressRleRow(const uint32_t* row, int byteAddress, int width, unsigned char* out);

// Expands packets (length bytes) into the bytes at byteAddress of the width words of row.
// Stops at a count whose low 7 bits are 0. Returns the number of pixels written, or -1 when
// the packets would write past width pixels or read past length. A null row writes nothing:
// the packets are only checked and their pixels counted.
int expandRleRow(const unsigned char* packets, size_t length, uint32_t* row, int byteAddress, int width);
