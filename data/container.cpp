// The model container file and the big-endian I/O primitives.
#include "data/container.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "data/sv_alloc.h"
#include "data/sv_error.h"
#include "data/runtime.h"
#include "data/input_file.h"

// ---------------------------------------------------------------------------------------
// Byte order
// ---------------------------------------------------------------------------------------

namespace {

// A uint16_t holding 1 is laid out as the bytes 01 00 on a little-endian host and 00 01 on a
// big-endian one, so the first byte in memory settles the question.
bool hostIsLittleEndian() {
    const uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

}  // namespace

namespace {

// Reverses the bytes of each of count items of type Word, through memcpy (the buffer may
// not be aligned); a whole word at a time, which the compiler turns into one instruction.
template <class Word, Word (*Swap)(Word)>
void swapWords(unsigned char* p, size_t count) {
    for (size_t i = 0; i < count; ++i, p += sizeof(Word)) {
        Word word;
        std::memcpy(&word, p, sizeof word);
        word = Swap(word);
        std::memcpy(p, &word, sizeof word);
    }
}

// Plain functions around the builtins, because swapWords takes its swap as a template argument and
// a builtin can only be called directly.
uint16_t swap16(uint16_t word) { return __builtin_bswap16(word); }
uint32_t swap32(uint32_t word) { return __builtin_bswap32(word); }
uint64_t swap64(uint64_t word) { return __builtin_bswap64(word); }

}  // namespace

// Works in place and is its own inverse: a second call with the same arguments restores the
// buffer. Single-byte items match no branch and stay as they are, which is correct for byte data.
void ByteSwap(void* buffer, size_t count, size_t size) {
    if (!buffer) return;
    unsigned char* p = static_cast<unsigned char*>(buffer);
    if (size == 2)
        swapWords<uint16_t, swap16>(p, count);
    else if (size == 4)
        swapWords<uint32_t, swap32>(p, count);
    else if (size == 8)
        swapWords<uint64_t, swap64>(p, count);
}

// The same swap serves both directions, so the write functions call it before fwrite to produce
// big-endian data and once more afterwards to get the host values back.
void BigEndianToHost(void* buffer, size_t count, size_t size) {
    if (hostIsLittleEndian()) ByteSwap(buffer, count, size);
}

void WordsReorder(void* buffer, size_t count, int mode) {
    if (!buffer) return;
    unsigned char* p = static_cast<unsigned char*>(buffer);
    // The unit of count changes with the mode. For a 16-byte buffer it is 16 in mode 1 (bytes), 8
    // in mode 2 (halves) and 2 in mode 8 (8-byte items).
    if (mode == 1) {
        ByteSwap(buffer, count / 4, 4);
    } else if (mode == 2) {
        for (size_t i = 0; i < count / 2; ++i, p += 4) {
            uint32_t word;
            std::memcpy(&word, p, 4);
            // Rotating by 16 bits exchanges the halves on either kind of host: 0x11223344 becomes
            // 0x33441122.
            word = (word << 16) | (word >> 16);
            std::memcpy(p, &word, 4);
        }
    } else if (mode == 8) {
        // Exchanges the two 4-byte halves through t; the order of bytes inside each half is kept.
        for (size_t i = 0; i < count; ++i, p += 8) {
            unsigned char t[4];
            std::memcpy(t, p, 4);
            std::memmove(p, p + 4, 4);
            std::memcpy(p + 4, t, 4);
        }
    }
}

// Measures by seeking to the end and back, so a stream that cannot seek gives -1.
long StreamSize(FILE* stream) {
    if (!stream) return -1;
    long position = std::ftell(stream);
    if (position < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(stream);
    std::fseek(stream, position, SEEK_SET);
    return size;
}

// ---------------------------------------------------------------------------------------
// FileRd and FileWr
// ---------------------------------------------------------------------------------------

long FileRd(FILE* stream, void* buffer, size_t count, size_t size) {
    if (!stream) return 0;
    long start = std::ftell(stream);
    if (count == 0 || !buffer) return start;
    if (start < 0) return 0;
    bool verbose = hasDebugWord("FileRd") != 0;
    size_t got = 0;
    // One first try and up to three repeats. Each repeat starts again at the saved position and
    // overwrites the buffer from its beginning, so nothing from a short read is kept.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0) {
            // The error and end-of-file marks stay set on a stream after a failed read; they are
            // cleared before the seek so that the repeat starts fresh.
            std::clearerr(stream);
            if (std::fseek(stream, start, SEEK_SET) != 0) break;
        }
        got = std::fread(buffer, size, count, stream);
        if (got == count) {
            // Conversion waits for a complete read. Swapping after a short one would leave the
            // buffer converted twice or in part once the next attempt had refilled it.
            BigEndianToHost(buffer, count, size);
            return std::ftell(stream);
        }
        // The last attempt (number 3) is left out here because no retry follows it; the message
        // after the loop reports it instead.
        if (verbose && attempt < 3)
            std::fprintf(stderr,
                         "FileRd: Faces file read #%d failed: %s\n"
                         "        Tried to read %zu items of size %zu at %ld but read only %zu\n"
                         "        Trying again...\n",
                         attempt + 1, getErrnoText(), count, size, start, got);
    }
    if (verbose)
        std::fprintf(stderr,
                     "FileRd: Giving up - Faces file read failed yet again: %s\n"
                     "        Tried to read %zu items of size %zu but read only %zu\n",
                     getErrnoText(), count, size, got);
    return 0;
}

// Without data this returns before the seek, so the stream stays where it was; FileWrAt, in
// contrast, moves the stream even then.
long FileRdAt(FILE* stream, long offset, void* buffer, size_t count, size_t size) {
    if (!stream || offset < 0) return 0;
    if (count == 0 || !buffer) return offset;
    if (std::fseek(stream, offset, SEEK_SET) != 0) return 0;
    return FileRd(stream, buffer, count, size);
}

// The buffer is changed while the call runs, so it must be writable and not be read by another
// thread meanwhile. The second conversion comes before the result is examined, so the caller gets
// the host values back after a failed write too.
long FileWr(FILE* stream, void* buffer, size_t count, size_t size) {
    if (!stream) return -1;
    long start = std::ftell(stream);
    if (count == 0 || !buffer) return start;
    BigEndianToHost(buffer, count, size);
    size_t written = std::fwrite(buffer, size, count, stream);
    BigEndianToHost(buffer, count, size);
    return written == count ? start : -1;
}

long FileWrAt(FILE* stream, long offset, void* buffer, size_t count, size_t size) {
    if (!stream || offset < 0) return -1;
    // The seek comes before the test for data, so a call without data still positions the stream
    // at offset.
    if (std::fseek(stream, offset, SEEK_SET) != 0) return -1;
    if (count == 0 || !buffer) return offset;
    return FileWr(stream, buffer, count, size);
}

// ContainerFileClose calls this with a null buffer to learn the end offset and leave the stream
// there for the string table.
long FileWrAtEnd(FILE* stream, void* buffer, size_t count, size_t size) {
    if (!stream || std::fseek(stream, 0, SEEK_END) != 0) return -1;
    if (count == 0 || !buffer) return std::ftell(stream);
    return FileWr(stream, buffer, count, size);
}

// ---------------------------------------------------------------------------------------
// BinRd and BinWr
// ---------------------------------------------------------------------------------------

namespace {

// Shared body of the BinRd functions. Unlike FileRd it does not rewind: each pass continues after
// the items already received. A chunk of 0 sets no limit; with a chunk of 16000000, a count of
// 40000000 is requested as 16000000, 16000000 and 8000000. A count of 0 succeeds, even with a null
// buffer.
int binRead(size_t count, void* buffer, FILE* stream, size_t size, size_t chunk) {
    if (!stream || (!buffer && count > 0)) return 0;
    unsigned char* p = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        size_t ask = count - done;
        if (chunk && ask > chunk) ask = chunk;
        size_t got = std::fread(p + done * size, size, ask, stream);
        done += got;
        // A short read ends the loop when the stream reports an error or its end; otherwise the
        // next pass asks for the rest.
        if (got < ask && (std::ferror(stream) || std::feof(stream))) break;
        // Stops a stream that delivers nothing yet reports neither error nor end, which would
        // otherwise keep the loop running forever.
        if (got == 0) break;
    }
    if (done < count) return 0;
    BigEndianToHost(buffer, count, size);
    return 1;
}

// Shared body of the BinWr functions. As in FileWr, the buffer is converted in place and restored
// whether or not fwrite succeeded. There is no retry, so part of the data may be in the stream
// when this returns 0.
int binWrite(size_t count, void* buffer, FILE* stream, size_t size) {
    if (!stream || (!buffer && count > 0)) return 0;
    if (count == 0) return 1;
    BigEndianToHost(buffer, count, size);
    size_t written = std::fwrite(buffer, size, count, stream);
    BigEndianToHost(buffer, count, size);
    return written == count ? 1 : 0;
}

}  // namespace

int BinRd16(size_t count, void* buffer, FILE* stream) { return binRead(count, buffer, stream, 2, 0); }
int BinRd32(size_t count, void* buffer, FILE* stream) { return binRead(count, buffer, stream, 4, 0); }
int BinRd64(size_t count, void* buffer, FILE* stream) { return binRead(count, buffer, stream, 8, 0); }
int BinRd32Chunked(size_t count, void* buffer, FILE* stream) {
    return binRead(count, buffer, stream, 4, kBinRdChunk);
}
int BinWr32(size_t count, void* buffer, FILE* stream) { return binWrite(count, buffer, stream, 4); }
int BinWr64(size_t count, void* buffer, FILE* stream) { return binWrite(count, buffer, stream, 8); }

// ---------------------------------------------------------------------------------------
// Scrambled sections
// ---------------------------------------------------------------------------------------

void ContainerScrambleWords(uint32_t* words, size_t count, uint32_t baseKey) {
    // The key grows by kScrambleStep per word and wraps modulo 2^32. From 0x5A3C96E1 the first
    // three keys are 0x5A3C96E1, 0xF874109A and 0x96AB8A53.
    uint32_t key = baseKey;
    for (size_t i = 0; i < count; ++i, key += kScrambleStep) words[i] ^= key;
}

// The key sequence starts again at baseKey on each call, so data scrambled as one run must be read
// in one call; splitting it would pair the later words with the wrong keys.
long ContainerRdScrambled(Container* record, void* buffer, size_t count, size_t size, uint32_t baseKey) {
    if (!record || !record->file) return 0;
    long result = FileRd(record->file, buffer, count, size);
    // After a failed read the buffer is left without unscrambling, since its contents are
    // incomplete.
    if (result == 0 || count == 0 || !buffer) return result;
    // Counts whole 32-bit words whatever the item size: 3 items of 8 bytes give 6 words. Bytes
    // left over after the last whole word are not touched.
    size_t words = count * size / 4;
    // The buffer may not be aligned for uint32_t: work word by word through memcpy.
    unsigned char* p = static_cast<unsigned char*>(buffer);
    uint32_t key = baseKey;
    for (size_t i = 0; i < words; ++i, key += kScrambleStep) {
        uint32_t word;
        std::memcpy(&word, p + 4 * i, 4);
        word ^= key;
        std::memcpy(p + 4 * i, &word, 4);
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------------------

const char* ContainerStringView(const Container* record, int index) {
    if (!record || index < 0 || index >= record->stringCount || !record->strings) return "";
    const char* text = record->strings[index];
    return text ? text : "";
}

char* ContainerString(char* buffer, size_t bufferSize, const Container* record, int index) {
    const char* text = ContainerStringView(record, index);
    if (!buffer) return MemStrDup(text);
    // With no room even for the terminator, the buffer is returned unwritten.
    if (bufferSize == 0) return buffer;
    size_t length = std::strlen(text);
    // Keeps one byte for the terminator: with a bufferSize of 4, "hello" is copied as "hel".
    if (length >= bufferSize) length = bufferSize - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}

char* ContainerStringDup(const Container* record, int index) {
    return MemStrDup(ContainerStringView(record, index));
}

// Collects strings in memory; ContainerFileClose writes them. Equal texts are not merged, so
// adding the same text twice gives two indices.
int ContainerAddString(Container* record, const char* text) {
    if (!record || record->mode != kContainerWrite) return -1;
    if (record->stringCount == record->stringCapacity) {
        // Capacity goes 16, 32, 64 and so on, so the array is seldom reallocated.
        int32_t capacity = record->stringCapacity ? record->stringCapacity * 2 : 16;
        record->strings = static_cast<char**>(MemRealloc(record->strings, sizeof(char*) * capacity));
        record->stringCapacity = capacity;
    }
    record->strings[record->stringCount] = MemStrDup(text);
    return record->stringCount++;
}

// ---------------------------------------------------------------------------------------
// Sections
// ---------------------------------------------------------------------------------------

namespace {

// Appends to the ring and makes the new section current. The first section's prev is the last one,
// so no walk is needed to find the end. sectionCount is left to the caller: in write mode
// ContainerAddSection raises it, in read mode it already holds the file's value.
ContainerSection* newSection(Container* record, uint32_t offset) {
    ContainerSection* section = static_cast<ContainerSection*>(MemAlloc(sizeof(ContainerSection)));
    section->offset = offset;
    if (!record->sections) {
        section->next = section->prev = section;
        record->sections = section;
    } else {
        ContainerSection* last = record->sections->prev;
        section->prev = last;
        section->next = record->sections;
        last->next = section;
        record->sections->prev = section;
    }
    record->currentSection = section;
    return section;
}

// Leaves sectionCount alone, because ContainerFileClose still writes it to the header after the
// ring is gone. The pointers are reset, so a second call does nothing.
void freeSections(Container* record) {
    ContainerSection* first = record->sections;
    if (first) {
        // Starts at the second section and frees the first last, since its address is what marks
        // the end of the ring.
        ContainerSection* section = first->next;
        while (section != first) {
            ContainerSection* next = section->next;
            MemFree(section);
            section = next;
        }
        MemFree(first);
    }
    record->sections = nullptr;
    record->currentSection = nullptr;
}

void freeStrings(Container* record) {
    if (record->strings) {
        for (int32_t i = 0; i < record->stringCount; ++i) MemFreeIf(record->strings[i]);
        MemFree(record->strings);
    }
    record->strings = nullptr;
    record->stringCount = 0;
    record->stringCapacity = 0;
}

// Success returns the position after the word, at least 4, so any non-zero result means the word
// was read.
bool readWord(FILE* stream, long offset, uint32_t* word) {
    return FileRdAt(stream, offset, word, 1, 4) != 0;
}

}  // namespace

// Follows the chain from the fixed first header at 16, reading each header to find the next.
// Sections added before a failure stay in the ring; during an open, failOpen frees them.
int ContainerSectionsOpen(Container* record) {
    if (!record || !record->file) return -1;
    freeSections(record);
    if (record->sectionCount <= 0) {
        std::fseek(record->file, 16, SEEK_SET);
        return 0;
    }
    // Held in 64 bits so that adding 8 to an offset near 2^32 cannot wrap and slip past the size
    // check.
    uint64_t offset = 16;
    for (int32_t i = 0; i < record->sectionCount; ++i) {
        uint32_t header[2];
        if (offset + 8 > record->fileSize || FileRdAt(record->file, static_cast<long>(offset), header, 2, 4) == 0)
            return -1;
        newSection(record, static_cast<uint32_t>(offset));
        // A following section must lie further on: the chain can neither loop nor run back.
        if (i + 1 < record->sectionCount) {
            if (header[0] <= offset) return -1;
            offset = header[0];
        }
    }
    // newSection left the last section current; reading starts at the first.
    record->currentSection = record->sections;
    uint32_t first[2];
    // The values are not needed again: rereading the first header moves the stream back to 24,
    // where the first section's contents begin.
    if (FileRdAt(record->file, 16, first, 2, 4) == 0) return -1;
    return 0;
}

// Fills in the headers that ContainerAddSection wrote as zeros, since a section's successor is
// unknown until it is added. With sections at 16 and 120, the header at 16 becomes {120, 0} and
// the one at 120 becomes {0, 0}. A failed write is remembered while the remaining headers are
// still attempted.
int ContainerSectionsClose(Container* record) {
    if (!record) return -1;
    int status = 0;
    if (record->mode == kContainerWrite && record->file && record->sections) {
        ContainerSection* section = record->sections;
        do {
            uint32_t header[2] = {section->next == record->sections ? 0u : section->next->offset, 0u};
            if (FileWrAt(record->file, section->offset, header, 2, 4) < 0) status = -1;
            section = section->next;
        } while (section != record->sections);
    }
    freeSections(record);
    return status;
}

// Reserves the 8-byte header at the end of the file and leaves the stream at the contents, ready
// for the caller's writes. Appending at the end makes the offsets rise, as ContainerSectionsOpen
// demands.
long ContainerAddSection(Container* record) {
    if (!record || record->mode != kContainerWrite || !record->file) return 0;
    uint32_t header[2] = {0, 0};
    long offset = FileWrAtEnd(record->file, header, 2, 4);
    if (offset < 0) return 0;
    newSection(record, static_cast<uint32_t>(offset));
    ++record->sectionCount;
    return offset + 8;
}

// ---------------------------------------------------------------------------------------
// Open and close
// ---------------------------------------------------------------------------------------

namespace {

// Logs the system's text and stores it (with the file name when the text has none) as the
// last error, then undoes the open.
Container* failOpen(Container* record, const std::string& message, const std::string& stored = "") {
    LogWrite(kLogWarning, "%s", message.c_str());
    setError(kErrCannotOpen, "%s", stored.empty() ? message.c_str() : stored.c_str());
    if (record->file) std::fclose(record->file);
    record->file = nullptr;
    freeSections(record);
    freeStrings(record);
    // Only write mode sets tempPath, so a failed read never deletes the input file. The stream is
    // closed before the removal.
    if (!record->tempPath.empty()) {
        std::error_code ignored;
        std::filesystem::remove(record->tempPath, ignored);
        record->tempPath.clear();
    }
    if (record->allocated) delete record;
    return nullptr;
}

Container* headerBad(Container* record) {
    return failOpen(record, "File header bad", "File header bad (file " + record->path + ")");
}

// Loads the whole table into owned strings. The stream runs on from the count through the entries,
// while position tracks the same place for the size checks. A false result may leave a partly
// filled table, which failOpen releases.
bool readStringTable(Container* record, uint32_t tableOffset) {
    uint64_t size = record->fileSize;
    uint32_t count;
    if (static_cast<uint64_t>(tableOffset) + 4 > size || !readWord(record->file, tableOffset, &count)) return false;
    int32_t signedCount = static_cast<int32_t>(count);
    // Each entry needs at least its length word.
    if (signedCount < 0 || static_cast<uint64_t>(signedCount) * 4 > size - tableOffset - 4) return false;
    // Zeroed entries and a count set before any text is read let freeStrings clean up after a
    // failure at any entry. One slot is allocated even for an empty table.
    record->strings = static_cast<char**>(MemAllocZero(sizeof(char*) * (signedCount ? signedCount : 1)));
    record->stringCount = signedCount;
    record->stringCapacity = signedCount;
    uint64_t position = static_cast<uint64_t>(tableOffset) + 4;
    for (int32_t i = 0; i < signedCount; ++i) {
        uint32_t lengthWord;
        if (position + 4 > size || FileRd(record->file, &lengthWord, 1, 4) == 0) return false;
        position += 4;
        int32_t length = static_cast<int32_t>(lengthWord);
        if (length < 0) return false;
        if (length == 0) continue;
        // Rounds up to a multiple of 4, so a length of 5 occupies 8 bytes in the file. The sum is
        // done in 64 bits, where it cannot overflow.
        uint64_t padded = (static_cast<uint64_t>(length) + 3) & ~uint64_t(3);
        if (position + padded > size) return false;
        // The extra byte is needed when length is already a multiple of 4 and there is no padding
        // to hold the terminator.
        char* text = static_cast<char*>(MemAlloc(padded + 1));
        if (std::fread(text, 1, padded, record->file) != padded) {
            MemFree(text);
            return false;
        }
        text[length] = '\0';
        record->strings[i] = text;
        position += padded;
    }
    return true;
}

// A unique temporary file next to the target, created exclusively.
FILE* createTemporary(const std::string& target, std::string* tempPath) {
    std::random_device seed;
    std::mt19937 generator(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(generator()));
        std::string candidate = target + suffix;
        FILE* file = std::fopen(candidate.c_str(), "w+bx");
        if (file) {
            *tempPath = candidate;
            return file;
        }
        // Only a name already taken is worth another random suffix; other errors, such as a
        // missing directory, would recur.
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

Container* ContainerOpen(Container* record, const char* path, const char* mode, uint32_t expectedMagic) {
    if (!path || !mode) return nullptr;
    if (!record) {
        record = new Container;
        record->allocated = true;
    } else {
        // The reset would clear the allocated flag, which decides whether a later close deletes
        // the record. It also drops the old pointers without freeing them, so a reused record must
        // have been closed first.
        bool allocated = record->allocated;
        *record = Container{};
        record->allocated = allocated;
    }
    record->path = path;
    bool writing = std::strcmp(mode, "w") == 0 || std::strcmp(mode, "wb") == 0;

    if (writing) {
        record->mode = kContainerWrite;
        record->file = createTemporary(record->path, &record->tempPath);
        if (!record->file) return failOpen(record, "Unable to open file " + record->path);
        record->magic = expectedMagic;
        // Reserves the 16-byte header; the table offset and section count are known only at close.
        // Until then the table offset is 0, which the read path rejects as a bad header.
        uint32_t head[4] = {expectedMagic, 0, 0, 0};
        if (FileWrAt(record->file, 0, head, 4, 4) < 0) return failOpen(record, "Unable to open file " + record->path);
        // The first section is created here. Its header goes right after the 16-byte file header
        // and takes 8 bytes, so its contents must start at 24.
        if (ContainerAddSection(record) != 24) return failOpen(record, "Unable to open file " + record->path);
        return record;
    }

    record->mode = kContainerRead;
    // Read only: a regular file, never a pipe or device that would not end or would wait.
    record->file = openInputFile(path, mode);
    if (!record->file) return failOpen(record, "Unable to open file " + record->path);
    long size = StreamSize(record->file);
    if (size < 0) return failOpen(record, "Unable to open file " + record->path);
    record->fileSize = static_cast<uint64_t>(size);

    uint32_t magic;
    if (record->fileSize < 16 || !readWord(record->file, 0, &magic)) return headerBad(record);
    record->magic = magic;
    if (expectedMagic != 0 && magic != expectedMagic)
        return failOpen(record, "File " + record->path + " has unexpected magic number");
    uint32_t sections, tableWords[2];
    if (!readWord(record->file, 12, &sections) || FileRdAt(record->file, 4, tableWords, 2, 4) == 0)
        return headerBad(record);
    if (tableWords[0] <= 3) return headerBad(record);
    // Every section needs its two-word header inside the file.
    if (sections > record->fileSize / 8) return headerBad(record);
    record->sectionCount = static_cast<int32_t>(sections);
    // The strings come first because ContainerSectionsOpen sets the final stream position that
    // callers rely on.
    if (!readStringTable(record, tableWords[0])) return headerBad(record);
    if (ContainerSectionsOpen(record) != 0) return headerBad(record);
    return record;
}

// In write mode the order matters: the string table is appended first, then the section headers
// and file header are filled in by seeking back, and only a flushed and closed file replaces the
// target. Closing again is harmless, because the stream is null by then and the other branch finds
// nothing to free.
int ContainerFileClose(Container* record) {
    if (!record) return -1;
    int status = 0;
    if (record->mode == kContainerWrite && record->file) {
        // The string table goes at the end: count, then each length and padded bytes.
        long tableOffset = FileWrAtEnd(record->file, nullptr, 0, 4);
        uint32_t count = static_cast<uint32_t>(record->stringCount);
        if (tableOffset < 0 || FileWr(record->file, &count, 1, 4) < 0) status = -1;
        for (int32_t i = 0; i < record->stringCount && status == 0; ++i) {
            const char* text = record->strings[i];
            uint32_t length = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
            if (FileWr(record->file, &length, 1, 4) < 0) status = -1;
            if (length) {
                static const char zeros[4] = {0, 0, 0, 0};
                // Gives 3 for a length of 5 and 0 for a length of 8; the outer % 4 turns a full 4
                // into 0.
                size_t pad = (4 - length % 4) % 4;
                if (std::fwrite(text, 1, length, record->file) != length ||
                    std::fwrite(zeros, 1, pad, record->file) != pad)
                    status = -1;
            }
        }
        if (ContainerSectionsClose(record) != 0) status = -1;
        uint32_t sections = static_cast<uint32_t>(record->sectionCount);
        uint32_t offsets[2] = {static_cast<uint32_t>(tableOffset), 0};
        if (FileWrAt(record->file, 12, &sections, 1, 4) < 0 || FileWrAt(record->file, 4, offsets, 2, 4) < 0)
            status = -1;
        // fwrite may merely fill the stream's buffer, so an error such as a full disk can first
        // appear in the flush or in fclose; both count as failures.
        if (std::fflush(record->file) != 0 || std::ferror(record->file)) status = -1;
        if (std::fclose(record->file) != 0) status = -1;
        record->file = nullptr;
        std::error_code error;
        if (status == 0) {
            std::filesystem::rename(record->tempPath, record->path, error);
            if (error) status = -1;
        }
        // Also reached when the rename failed, so the temporary file is removed in either case.
        if (status != 0) {
            setError(kErrWriteFailed, "Unable to write file %s", record->path.c_str());
            std::filesystem::remove(record->tempPath, error);
        }
        record->tempPath.clear();
    } else {
        // Taken in read mode and for a record without an open stream, such as one left by a failed
        // open.
        freeSections(record);
        if (record->file) std::fclose(record->file);
        record->file = nullptr;
    }
    freeSections(record);
    freeStrings(record);
    return status;
}

// A record that ContainerOpen allocated is gone after this call, whatever the status; one supplied
// by the caller remains and can be opened again.
int ContainerClose(Container* record) {
    if (!record) return -1;
    int status = ContainerFileClose(record);
    if (record->allocated) delete record;
    return status;
}
