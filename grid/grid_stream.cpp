// The grid library's binary stream.
#include "grid/grid_stream.h"

#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "data/sv_error.h"
#include "data/input_file.h"

namespace {

// Opens a binary file for reading or writing behind a magic number and moves items through it
// while tracking the position. The two forms of openRead's magic decide whether later reads swap
// bytes, and failures collect in the stream's state. This helper leaves the file at its start,
// where openRead expects the magic.
uint64_t fileSize(FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) return 0;
    off_t end = ftello(file);
    fseeko(file, 0, SEEK_SET);
    return end > 0 ? static_cast<uint64_t>(end) : 0;
}

}  // namespace

int GridStream::openRead(const char* path, int32_t magic) {
    // A stream may be opened again without closing it first; the earlier file ends here.
    close();
    position_ = 0;
    // The swap bit describes one file: a stream opened again starts native.
    flags &= ~static_cast<uint32_t>(kSwap);
    file_ = path != nullptr && path[0] != '\0' ? openInputFile(path, "rb") : nullptr;
    if (file_ == nullptr) {
        // Why, in the words every reader uses ("it is a pipe, not a regular file").
        const int error = errno;
        setErrorText("Unable to open file \"%s\": %s", path != nullptr ? path : "",
                     describeInputOpenFailure(path != nullptr ? path : "", error).c_str());
        setBad();
        return 3;
    }
    writing_ = false;
    size_ = fileSize(file_);
    int32_t word = 0;
    // The swap bit is already cleared, so the word arrives as stored. A magic of 0x01020304 from a
    // file of the other byte order reads as 0x04030201 and matches only after the reversal below.
    read(&word, 4, 1);
    if (good() && word == magic) return 0;
    int32_t reversed = word;
    swapBytes(&reversed, 4, 1);
    if (good() && reversed == magic) {
        flags |= kSwap;
        return 0;
    }
    setErrorText("Bad magic number in file \"%s\"", path);
    setBad();
    return 3;
}

int GridStream::openWrite(const char* path, int32_t magic) {
    close();
    position_ = 0;
    size_ = 0;
    flags &= ~static_cast<uint32_t>(kSwap);
    file_ = path != nullptr && path[0] != '\0' ? std::fopen(path, "wb") : nullptr;
    if (file_ == nullptr) {
        setErrorText("Unable to open file \"%s\": %s", path != nullptr ? path : "", getErrnoText());
        setBad();
        return 3;
    }
    writing_ = true;
    write4(&magic, 1);
    return 0;
}

int GridStream::attachWrite(FILE* file, int32_t magic) {
    close();
    position_ = 0;
    size_ = 0;
    flags &= ~static_cast<uint32_t>(kSwap);
    // The stream takes over the FILE: close() will fclose it, so the caller must not.
    file_ = file;
    if (file_ == nullptr) {
        setBad();
        return 3;
    }
    writing_ = true;
    write4(&magic, 1);
    return 0;
}

uint64_t GridStream::read(void* buffer, size_t size, size_t count) {
    uint64_t before = position_;
    size_t done = file_ != nullptr && size > 0 ? std::fread(buffer, size, count, file_) : 0;
    if (done < count) setBad();
    // Only the items really read are swapped; the rest of the buffer is left alone.
    if (swapped()) swapBytes(buffer, size, done);
    position_ += static_cast<uint64_t>(size) * count;
    // Returns where the items began, not how many arrived. A short read shows only in the stream's
    // state.
    return before;
}

uint64_t GridStream::write(const void* items, size_t size, size_t count) {
    uint64_t before = position_;
    size_t done = file_ != nullptr && size > 0 ? std::fwrite(items, size, count, file_) : 0;
    if (done < count) setBad();
    position_ += static_cast<uint64_t>(size) * count;
    return before;
}

void GridStream::swapBytes(void* buffer, size_t size, size_t count) {
    unsigned char* p = static_cast<unsigned char*>(buffer);
    switch (size) {
    case 2:
        for (size_t i = 0; i < count; ++i, p += 2) {
            uint16_t v;
            std::memcpy(&v, p, 2);
            v = __builtin_bswap16(v);
            std::memcpy(p, &v, 2);
        }
        break;
    case 4:
        for (size_t i = 0; i < count; ++i, p += 4) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            v = __builtin_bswap32(v);
            std::memcpy(p, &v, 4);
        }
        break;
    case 8:
        for (size_t i = 0; i < count; ++i, p += 8) {
            uint64_t v;
            std::memcpy(&v, p, 8);
            v = __builtin_bswap64(v);
            std::memcpy(p, &v, 8);
        }
        break;
    // Other sizes, single bytes among them, stay unchanged.
    default:
        break;
    }
}

int GridStream::close() {
    if (file_ == nullptr) return 0;
    bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    // Closing flushes buffered output, so a failure can mean lost data when writing. After reading
    // it is ignored.
    if (!ok && writing_) {
        setBad();
        return 3;
    }
    return 0;
}
