// The model container file and the big-endian I/O primitives shared by the file readers.
//
// A container is a small big-endian header (magic, string-table offset, section count), a
// chain of sections and a table of strings. Faces files are containers; the grid readers,
// the well display reader and the plot-file writer share the big-endian primitives here.
//
// Container layout (unsigned 32-bit big-endian words, offsets from the start of the file):
//   0   magic
//   4   offset of the string table (3 or less marks a bad header), then a 0 word at 8
//   12  number of sections
//   16  first section header: offset of the next section (0 for the last), then 0
//   24  the first section's contents
// String table: count (int32), then per string its length (int32) and, for a non-zero
// length, the bytes padded with zeros to a multiple of 4 (no terminator).
//
// Every count, length and offset read from a file is checked against the file's size before
// it is used: a bad or truncated container fails to open, it never ends the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// ---------------------------------------------------------------------------------------
// Scrambled sections
// ---------------------------------------------------------------------------------------
// Word i of a scrambled read (counted from 0 at the first word of the read) is stored
// XOR-ed with baseKey + i * kScrambleStep (modulo 2^32). These constants are part of the
// file format: writers of test data use the same ones (ContainerScrambleWords).

constexpr uint32_t kScrambleStep = 0x9E3779B9u;
// Base key of the volume rows of a faces file.
constexpr uint32_t kScrambleKeyVolumeRows = 0x5A3C96E1u;
// Base key of the surface-id list of a faces file.
constexpr uint32_t kScrambleKeySurfaceIds = 0xC3A5F00Fu;

// Applies (or removes: the operation is its own inverse) the scramble to count host-order
// 32-bit words.
void ContainerScrambleWords(uint32_t* words, size_t count, uint32_t baseKey);

// ---------------------------------------------------------------------------------------
// The container record
// ---------------------------------------------------------------------------------------

// One section of the chain: a ring of records, each with the file offset of its header.
struct ContainerSection {
    ContainerSection* next;
    ContainerSection* prev;
    uint32_t offset;
};

enum : int { kContainerWrite = 0, kContainerRead = 1 };

struct Container {
    FILE* file = nullptr;
    int mode = kContainerRead;
    uint32_t magic = 0;
    int32_t stringCount = 0;
    int32_t sectionCount = 0;
    char** strings = nullptr;                    // owned (MemAlloc); an empty entry is null
    ContainerSection* sections = nullptr;        // ring of sections (first section)
    ContainerSection* currentSection = nullptr;  // a position in that ring

    // Bookkeeping of this implementation.
    std::string path;        // the file's name, for messages
    std::string tempPath;    // write mode: the temporary file renamed over path on close
    uint64_t fileSize = 0;   // read mode: size of the file in bytes
    bool allocated = false;  // the record was allocated by ContainerOpen
    int32_t stringCapacity = 0;
};

// Opens a container. mode "w" or "wb" writes, any other mode reads. expectedMagic 0
// accepts any magic (read mode) - in write mode it is the magic written. record null
// allocates one. Returns the record, or null after logging (Warning level) and storing in
// the last-error store one of "Unable to open file %s", "File %s has unexpected magic
// number" or "File header bad" (the last also for any count, offset or length that does not
// fit the file). A record given by the caller is left closed on failure.
// Read mode leaves the stream at offset 24, the start of the body; a container with no
// sections leaves it at offset 16.
Container* ContainerOpen(Container* record, const char* path, const char* mode, uint32_t expectedMagic);
// ContainerFileClose, then frees the record when ContainerOpen allocated it. Returns 0, or
// -1 when the write mode could not complete the file (the target is then left untouched).
int ContainerClose(Container* record);
// Write mode: appends the string table, links the section headers, fills in offsets 4, 8
// and 12, and renames the finished file over the target. Both modes: frees the sections
// and strings and closes the stream. Returns 0, or -1 on a write failure (the last-error
// store says which).
int ContainerFileClose(Container* record);
// String index of the table: copied into buffer (which must hold bufferSize bytes; the copy
// is cut to fit) and buffer returned; without a buffer a new owned copy (MemStrDup) or null
// for an empty entry. An index outside the table is treated as an empty entry.
char* ContainerString(char* buffer, size_t bufferSize, const Container* record, int index);
// New owned copy of string index, null for an empty entry or an index outside the table.
char* ContainerStringDup(const Container* record, int index);
// The string as a view for reading: "" for an empty entry or an index outside the table.
const char* ContainerStringView(const Container* record, int index);
// Builds the section list of a read container (checked against the file size). 0, or -1
// when the chain does not fit the file.
int ContainerSectionsOpen(Container* record);
// Write mode: writes every section header; both modes: frees the list. 0, or -1 on a write
// failure.
int ContainerSectionsClose(Container* record);
// FileRd of count items of size bytes, then the scramble removed word by word with the
// base key. Returns the result of FileRd.
long ContainerRdScrambled(Container* record, void* buffer, size_t count, size_t size, uint32_t baseKey);

// Write mode additions, used by writers of test data and tools: appends a string to the
// table (null or "" is an empty entry) and returns its index.
int ContainerAddString(Container* record, const char* text);
// Write mode: starts a new section at the end of the file (its header is written on close)
// and returns the file offset of its contents, or 0 on a write failure.
long ContainerAddSection(Container* record);

// ---------------------------------------------------------------------------------------
// Big-endian reads and writes
// ---------------------------------------------------------------------------------------

// Reads count items of size bytes (1, 2, 4 or 8) at the current position, repeating a short
// read up to three times, and converts each item from big-endian. Returns the position after
// the read, or 0 when it gave up (the buffer then holds what the last read delivered,
// unconverted). A count of 0 or a null buffer reads nothing and returns the position.
long FileRd(FILE* stream, void* buffer, size_t count, size_t size);
// Seeks to offset, then FileRd; 0 when the seek fails. A count of 0 or a null buffer returns
// the offset.
long FileRdAt(FILE* stream, long offset, void* buffer, size_t count, size_t size);
// Converts the items to big-endian in place, writes them and converts them back. Returns the
// position before the write, or -1 on a write failure.
long FileWr(FILE* stream, void* buffer, size_t count, size_t size);
// Seeks to offset, then FileWr; without data returns the offset.
long FileWrAt(FILE* stream, long offset, void* buffer, size_t count, size_t size);
// Seeks to the end, then FileWr: the offset at which the data went; without data the end.
long FileWrAtEnd(FILE* stream, void* buffer, size_t count, size_t size);

// Read count items of 2, 4 or 8 bytes, repeating fread for the rest until all are read or
// the stream reports an error or its end; only a complete read is converted. 1 when all
// were read, else 0.
int BinRd16(size_t count, void* buffer, FILE* stream);
int BinRd32(size_t count, void* buffer, FILE* stream);
int BinRd64(size_t count, void* buffer, FILE* stream);
// As BinRd32, each fread asking for at most kBinRdChunk items.
constexpr size_t kBinRdChunk = 16000000;
int BinRd32Chunked(size_t count, void* buffer, FILE* stream);
// Convert to big-endian in place, one fwrite, convert back. 1 when all were written.
int BinWr32(size_t count, void* buffer, FILE* stream);
int BinWr64(size_t count, void* buffer, FILE* stream);

// Reverses the bytes of each of count items of 2, 4 or 8 bytes; other sizes do nothing.
void ByteSwap(void* buffer, size_t count, size_t size);
// Converts count items of size bytes between big-endian and host order (nothing on a
// big-endian host).
void BigEndianToHost(void* buffer, size_t count, size_t size);
// Re-orders data that was read as 32-bit big-endian words: mode 1 reverses the bytes of each
// word (count in bytes), mode 2 exchanges the 16-bit halves of each word (count in halves),
// mode 8 exchanges the 32-bit halves of each 8-byte item (count in items); other modes do
// nothing.
void WordsReorder(void* buffer, size_t count, int mode);

// The size of an open stream in bytes (the position is kept), or -1.
long StreamSize(FILE* stream);
