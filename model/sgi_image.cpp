// The SGI image reader and writer.
#include "model/sgi_image.h"
#include "data/input_file.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Pictures larger than this many pixels are refused rather than allocated: a small file can
// claim 65535 x 65535 pixels by pointing every row at one short packet list.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

// The high byte comes first whatever the machine's byte order: bytes 1 and 2 give 258. The caller
// must make sure that the bytes are there.
unsigned read16(const unsigned char* p) { return static_cast<unsigned>(p[0]) << 8 | p[1]; }
uint32_t read32(const unsigned char* p) {
    // Each byte is widened to uint32_t before the shift, because a byte of 0x80 or more shifted by
    // 24 would not fit a signed int.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
void put16(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}
void put32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Returning false lets the readers report and leave in one statement, as false becomes their
// failure value 0. The writers use 0 for success, so they return their own code after the call.
bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

bool readWholeFile(const std::string& path, std::vector<unsigned char>* bytes) {
    FILE* file = openInputFile(path, "rb");
    if (file == nullptr) return false;
    bytes->clear();
    unsigned char block[65536];
    // fread gives 0 both at the end of the file and on an error; ferror tells them apart
    // afterwards. After a failure the vector may hold part of the file.
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes->insert(bytes->end(), block, block + got);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// The header's sizes, checked as the reader needs them.
struct Header {
    // The value 1 means run-length coded rows; readSgiImage takes any other value as verbatim
    // planes.
    int storage = 0;
    int bytesPerChannel = 0;
    int width = 0, height = 0, channels = 0;
};

// Needs just the first 12 bytes of the file, so sizeofimage can share it. The bytes per channel
// are stored but not judged here; readSgiImage refuses anything but 1.
bool readHeader(const unsigned char* bytes, size_t size, const char* who, Header* header, std::string* error) {
    // The size is tested first, so the short-circuit keeps read16 off a buffer that is too short
    // or empty.
    if (size < 12 || read16(bytes) != static_cast<unsigned>(kSgiMagic)) {
        return fail(error, std::string(who) + ": bad magic number in image file");
    }
    header->storage = bytes[2];
    header->bytesPerChannel = bytes[3];
    header->width = static_cast<int>(read16(bytes + 6));
    header->height = static_cast<int>(read16(bytes + 8));
    header->channels = static_cast<int>(read16(bytes + 10));
    if (header->width == 0 || header->height == 0) {
        return fail(error, std::string(who) + ": image size " + std::to_string(header->width) + " x " +
                               std::to_string(header->height) + " is empty");
    }
    if (header->channels < 1 || header->channels > 4) {
        return fail(error, std::string(who) + ": " + std::to_string(header->channels) +
                               " channels (1 to 4 are read)");
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- row coders

size_t sgiRowBufferSize(int width) {
    // Literal packets of up to 126 pixels add one count byte each, under 1 percent, so 5 percent
    // plus 10 bytes has room for them and the closing zero. Width 100 gives 115. The reader takes
    // the same figure as the longest row it accepts.
    return width < 0 ? 10 : static_cast<size_t>(static_cast<double>(width) * 1.05 + 10.0);
}

// Codes one byte of each pixel word, byteAddress 0 being the lowest. A count byte with the high
// bit set is followed by that many literal bytes, one without it by a single byte to repeat, and a
// zero ends the row. The bytes 1 2 3 9 9 9 become 83 01 02 03 03 09 00 in hexadecimal. out must
// hold sgiRowBufferSize(width) bytes.
int compressRleRow(const uint32_t* row, int byteAddress, int width, unsigned char* out) {
    const int shift = 8 * byteAddress;
    auto at = [&](int i) { return static_cast<unsigned char>(row[i] >> shift); };
    int length = 0;
    int i = 0;
    const int n = width;
    while (i < n) {
        // The next run of three equal bytes, or the last two bytes.
        int k = i;
        while (k + 2 < n && !(at(k) == at(k + 1) && at(k) == at(k + 2))) ++k;
        // Without a run of three ahead, the literals stop two bytes before the end and the last
        // two go out as runs. If only one byte is left, k stays at i, since n - 2 would step back
        // over bytes already written.
        if (k + 2 >= n) k = i > n - 2 ? i : n - 2;
        while (i < k) {
            // The count has seven bits beside the literal flag, so longer stretches are split into
            // packets of at most 126.
            int count = k - i > 126 ? 126 : k - i;
            out[length++] = static_cast<unsigned char>(0x80 | count);
            for (int c = 0; c < count; ++c) out[length++] = at(i + c);
            i += count;
        }
        // k is below n here, so at least one byte is consumed in each round and the loop must end.
        const unsigned char value = at(k);
        int j = k;
        while (j < n && at(j) == value) ++j;
        while (k < j) {
            int count = j - k > 126 ? 126 : j - k;
            out[length++] = static_cast<unsigned char>(count);
            out[length++] = value;
            k += count;
        }
        i = j;
    }
    // The closing zero is part of the returned length, and expandRleRow needs it; a row of width 0
    // is this byte alone.
    out[length++] = 0;
    return length;
}

// Returns the number of pixels coded, which may be below width, or -1 when the packets run past
// length or code more than width. Only the chosen byte of each word is replaced, so the channels
// can be unpacked one after another into the same row. A null row checks the packets without
// writing.
int expandRleRow(const unsigned char* packets, size_t length, uint32_t* row, int byteAddress, int width) {
    const int shift = 8 * byteAddress;
    // For byteAddress 3 this is 0x00FFFFFF, which keeps the three lower bytes.
    const uint32_t keep = ~(0xFFu << shift);
    size_t p = 0;
    int x = 0;
    for (;;) {
        if (p >= length) return -1;
        const unsigned char countByte = packets[p++];
        const int count = countByte & 0x7F;
        // The test is on the lower seven bits, so 0x80 ends the row just as 0 does.
        if (count == 0) return x;
        // The width and the remaining bytes are both checked before anything is written, so a bad
        // packet never reaches past the row.
        if (x + count > width) return -1;
        const size_t bytes = (countByte & 0x80) ? static_cast<size_t>(count) : 1;
        if (p + bytes > length) return -1;
        if (row != nullptr) {
            if (countByte & 0x80) {
                for (int c = 0; c < count; ++c) row[x + c] = (row[x + c] & keep) | static_cast<uint32_t>(packets[p + c]) << shift;
            } else {
                const uint32_t value = static_cast<uint32_t>(packets[p]) << shift;
                for (int c = 0; c < count; ++c) row[x + c] = (row[x + c] & keep) | value;
            }
        }
        p += bytes;
        x += count;
    }
}

// ---------------------------------------------------------------- reading

int sizeofimage(const std::string& path, int* width, int* height, std::string* error) {
    FILE* file = openInputFile(path, "rb");
    if (file == nullptr) return fail(error, "sizeofimage: can't open image file " + path);
    unsigned char bytes[12] = {};
    // A short file is not an error yet: the count read goes to readHeader, which refuses fewer
    // than 12 bytes. The pixel data is not looked at.
    size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    Header header;
    if (!readHeader(bytes, got, "sizeofimage", &header, error)) return 0;
    if (width) *width = header.width;
    if (height) *height = header.height;
    return 1;
}

// Works in four stages: check all sizes and rows, allocate, unpack into words, then fill in the
// bytes the file lacks. image is changed only at the very end, so on failure it keeps its old
// content.
int readSgiImage(const unsigned char* bytes, size_t size, const std::string& name, SgiImage* image,
                 std::string* error) {
    Header header;
    if (!readHeader(bytes, size, "longimagedata", &header, error)) return 0;
    if (header.bytesPerChannel != 1) return fail(error, "longimagedata: image must have 1 byte per pix chan");
    const int width = header.width, height = header.height, channels = header.channels;
    // The product is formed in 64 bits, since 65535 x 65535 does not fit a signed 32-bit int.
    const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (count > kMaxPixels) {
        return fail(error, "longimagedata: image of " + std::to_string(width) + " x " + std::to_string(height) +
                               " pixels is too large");
    }
    // Everything the header claims is checked against the bytes of the file before the picture
    // is allocated: a few bytes must not make the reader ask for hundreds of megabytes.
    const std::string picture = std::to_string(width) + " x " + std::to_string(height) + " x " +
                                std::to_string(channels);
    const uint64_t rows = static_cast<uint64_t>(height) * static_cast<uint64_t>(channels);
    // Each row of each channel has a 4-byte start and a 4-byte length. Two rows in three channels
    // give 6 entries, so 48 bytes of tables after the header.
    const uint64_t tables = kSgiHeaderSize + 8 * rows;
    const size_t limit = sgiRowBufferSize(width);
    if (header.storage != 1) {
        const uint64_t need = kSgiHeaderSize + count * static_cast<uint64_t>(channels);
        if (need > size) {
            return fail(error, "longimagedata: image file " + name + " holds " + std::to_string(size) +
                                   " bytes, fewer than the " + std::to_string(need) + " of its " + picture +
                                   " verbatim picture");
        }
    } else {
        if (tables > size) {
            return fail(error, "longimagedata: row tables of image file " + name + " (" + picture +
                                   ") lie outside its " + std::to_string(size) + " bytes");
        }
        // Every row of the tables lies in the file and codes no more than the width. Rows may
        // share their packets, so the picture can be larger than the file, but never by more
        // than the width for the eight table bytes of each row.
        for (uint64_t entry = 0; entry < rows; ++entry) {
            // The tables run channel by channel: with height 10, entry 23 is row 3 of channel 2.
            const int z = static_cast<int>(entry / static_cast<uint64_t>(height));
            const int y = static_cast<int>(entry % static_cast<uint64_t>(height));
            // Held in 64 bits, so that start + length below cannot wrap around and slip under
            // size.
            const uint64_t start = read32(bytes + kSgiHeaderSize + 4 * entry);
            const uint64_t length = read32(bytes + kSgiHeaderSize + 4 * rows + 4 * entry);
            if (length > limit) return fail(error, "longimagedata: rlebuf is too small - bad poop");
            // A row may not begin within the header or the tables.
            if (start < tables || start + length > size) {
                return fail(error, "longimagedata: row " + std::to_string(y) + " of channel " + std::to_string(z) +
                                       " lies outside the file");
            }
            // A dry run with a null row, so the byte address does not matter. A row that codes
            // fewer pixels than the width passes, and the rest of it stays zero.
            if (expandRleRow(bytes + start, static_cast<size_t>(length), nullptr, 0, width) < 0) {
                return fail(error, "longimagedata: row " + std::to_string(y) + " of channel " + std::to_string(z) +
                                       " codes more than " + std::to_string(width) + " pixels");
            }
        }
    }
    std::vector<uint32_t> pixels;
    try {
        // The words must start at zero: verbatim planes are combined with |=, and short coded rows
        // leave pixels untouched.
        pixels.assign(static_cast<size_t>(count), 0u);
    } catch (const std::bad_alloc&) {
        return fail(error, "longimagedata: no memory for the image");
    }

    if (header.storage != 1) {
        // Verbatim: the channel planes one after another, bottom row first.
        const unsigned char* p = bytes + kSgiHeaderSize;
        for (int z = 0; z < channels; ++z) {
            // Channel 0 goes to the top byte with shift 24, channel 1 to the next with shift 16,
            // the same places that 3 - z names for coded rows.
            const int shift = 8 * (3 - z);
            for (size_t i = 0; i < static_cast<size_t>(count); ++i) pixels[i] |= static_cast<uint32_t>(*p++) << shift;
        }
    } else {
        const unsigned char* starts = bytes + kSgiHeaderSize;
        const unsigned char* lengths = starts + 4 * rows;
        for (int z = 0; z < channels; ++z) {
            for (int y = 0; y < height; ++y) {
                const size_t entry = static_cast<size_t>(z) * height + y;
                const uint64_t start = read32(starts + 4 * entry);
                const uint64_t length = read32(lengths + 4 * entry);
                uint32_t* row = pixels.data() + static_cast<size_t>(y) * width;
                // The result can be ignored, because the same packets passed the dry run with the
                // same width.
                expandRleRow(bytes + start, static_cast<size_t>(length), row, 3 - z, width);
            }
        }
    }

    // Grey becomes opaque grey RGB; RGB becomes opaque.
    if (channels < 3) {
        // The value of channel 0 is copied to the three colour bytes. In a two-channel picture the
        // second channel is overwritten by this and the last byte becomes 255.
        for (uint32_t& word : pixels) {
            const unsigned grey = sgiByte(word, 3);
            word = sgiPixel(grey, grey, grey, 255);
        }
    } else if (channels == 3) {
        // Only channels 0 to 2 were filled, so the lowest byte is still zero and |= sets it to
        // 255. Four-channel pictures keep their own value.
        for (uint32_t& word : pixels) word |= 0xFFu;
    }
    // channels keeps the count from the file, although each pixel word now has all four bytes
    // filled.
    image->width = width;
    image->height = height;
    image->channels = channels;
    image->pixels.swap(pixels);
    return 1;
}

int longimagedata(const std::string& path, SgiImage* image, std::string* error) {
    std::vector<unsigned char> bytes;
    if (!readWholeFile(path, &bytes)) return fail(error, "longimagedata: can't open image file " + path);
    return readSgiImage(bytes.data(), bytes.size(), path, image, error);
}

// ---------------------------------------------------------------- writing

bool encodeSgiImage(const uint32_t* pixels, int width, int height, int channels, std::vector<unsigned char>* out) {
    // The upper limit of 65535 comes from the 16-bit size fields of the header. On false, out is
    // left as it was.
    if (pixels == nullptr || width < 1 || height < 1 || width > 65535 || height > 65535 || channels < 1 ||
        channels > 4) {
        return false;
    }
    const size_t rows = static_cast<size_t>(height) * channels;
    const size_t tables = kSgiHeaderSize + 8 * rows;
    const size_t rowLimit = sgiRowBufferSize(width);
    // Header and tables are reserved as zeros first; the rows are appended behind them and the
    // tables filled in last, when all starts and lengths are known.
    out->assign(tables, 0);
    // Half of the worst case is only a guess to save reallocations; the vector still grows when
    // the rows need more.
    out->reserve(tables + rows * rowLimit / 2);
    // This pointer holds only until the vector grows, so the header must be complete before the
    // first row is appended.
    unsigned char* header = out->data();
    put16(header, kSgiMagic);
    put16(header + 2, 257);  // RLE storage, one byte per channel
    put16(header + 4, channels > 1 ? 3 : 2);
    put16(header + 6, static_cast<unsigned>(width));
    put16(header + 8, static_cast<unsigned>(height));
    put16(header + 10, static_cast<unsigned>(channels));
    put32(header + 12, 0);
    put32(header + 16, 255);
    // Eight bytes take in the terminating zero of the seven-letter name.
    std::memcpy(header + 24, "no name", 8);

    std::vector<uint32_t> starts(rows), lengths(rows);
    std::vector<unsigned char> packet(rowLimit);
    std::vector<uint32_t> grey(channels == 1 ? static_cast<size_t>(width) : 0);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * width;
        if (channels == 1) {
            for (int x = 0; x < width; ++x) {
                const uint32_t w = row[x];
                // The weights add up to 256, so white stays 255 and the result fits a byte. The
                // top byte alone at 255 gives 20145 / 256, cut to 78.
                grey[x] = (79u * sgiByte(w, 3) + 156u * sgiByte(w, 2) + 21u * sgiByte(w, 1)) / 256u;
            }
        }
        for (int z = 0; z < channels; ++z) {
            // The computed grey lies in the lowest byte, hence address 0, while the channels of a
            // colour word are taken from the top byte down.
            const int length = channels == 1 ? compressRleRow(grey.data(), 0, width, packet.data())
                                             : compressRleRow(row, 3 - z, width, packet.data());
            // Rows are stored with their channels side by side, but the tables are ordered by
            // channel, so the index is worked out instead of counted up. A reader finds each row
            // through its start.
            const size_t entry = static_cast<size_t>(z) * height + y;
            // The size before the insert is the file offset where this row begins.
            starts[entry] = static_cast<uint32_t>(out->size());
            lengths[entry] = static_cast<uint32_t>(length);
            out->insert(out->end(), packet.data(), packet.data() + length);
        }
    }
    // The address is taken afresh, because the inserts may have moved the vector's memory.
    unsigned char* table = out->data() + kSgiHeaderSize;
    for (size_t i = 0; i < rows; ++i) put32(table + 4 * i, starts[i]);
    // The lengths follow after all the starts, the order readSgiImage expects.
    for (size_t i = 0; i < rows; ++i) put32(table + 4 * (rows + i), lengths[i]);
    return true;
}

namespace {

// Encodes the pixels into bytes (false, with the diagnostic, for a bad size or channel count).
bool encodeForFile(const uint32_t* pixels, int width, int height, int channels, std::vector<unsigned char>* bytes,
                   std::string* error) {
    if (encodeSgiImage(pixels, width, height, channels, bytes)) return true;
    fail(error, "longstoimage: cannot write an image of " + std::to_string(width) + " x " + std::to_string(height) +
                    " with " + std::to_string(channels) + " channels");
    return false;
}

// Writes the bytes into the open file and closes it.
int writeEncoded(const std::vector<unsigned char>& bytes, FILE* file, std::string* error) {
    // Null stands for a failed open and gives 1; a failed write or close gives 2, and success 0.
    if (file == nullptr) {
        fail(error, "longstoimage: can't open output file");
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here first.
    // The file is closed even after a short write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        fail(error, "longstoimage: not enough space for image!!");
        return 2;
    }
    return 0;
}

}  // namespace

// Takes over the file: it is closed on success and on failure alike, so the caller must not use or
// close it afterwards.
int longstoimage(const uint32_t* pixels, FILE* file, int width, int height, int channels, std::string* error) {
    std::vector<unsigned char> bytes;
    if (!encodeForFile(pixels, width, height, channels, &bytes, error)) {
        if (file != nullptr) std::fclose(file);
        return 1;
    }
    return writeEncoded(bytes, file, error);
}

int longstoimage(const uint32_t* pixels, const std::string& path, int width, int height, int channels,
                 std::string* error) {
    std::vector<unsigned char> bytes;
    // Encoding comes before the open, because mode wb empties an existing file; a refused size
    // leaves that file as it was.
    if (!encodeForFile(pixels, width, height, channels, &bytes, error)) return 1;
    return writeEncoded(bytes, std::fopen(path.c_str(), "wb"), error);
}
