// Record lines of a data file's text, held in memory.
//
// A SourceText is the text of a data file as it was read or last written, kept by its data
// set in one block of its own: a block of the size the file will fill, never cleared before
// it is filled (clearing tens of megabytes that the file's content overwrites at once
// costs more than the read itself), and for a large file one of the platform's large blocks,
// which come back for the next model without a page fault per four kilobytes.
//
// A SourceReader reads the lines of a text one after the other, each with the file offset
// of its first character, or the line that starts at a given offset. A line is the text up
// to and including its "\n" (the last line may lack it), of any length. A reader made for
// files that may end their lines with a lone "\r" (well logs written on any system) ends a
// line there too, and at "\r\n" after the "\n". A reader can also follow a text that is
// still being read: it gives a line only once its end has come.
//
// A FileLineReader reads a file into a SourceText a chunk at a time and gives the lines of
// each chunk while the chunk is fresh in the cache, before it reads the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------------------------------
// The kept text
// ---------------------------------------------------------------------------------------

class SourceText {
public:
    SourceText() = default;
    ~SourceText();
    SourceText(SourceText&& other) noexcept;
    SourceText& operator=(SourceText&& other) noexcept;
    SourceText(const SourceText&) = delete;
    SourceText& operator=(const SourceText&) = delete;

    // The characters of the text (null while it has no block) and their count.
    const char* data() const { return block_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Characters the block holds, text included.
    size_t capacity() const { return capacity_; }

    // Makes the block hold at least bytes characters, the text kept; the text may move to a
    // new block (pointers into it then go stale). False when there is no memory for it
    // (the text is unchanged).
    bool reserve(size_t bytes);
    // The bytes characters after the text, made room for (their content is undefined until
    // written), or null when there is no memory for them.
    char* room(size_t bytes);
    // The first bytes characters after the text, written through room, now belong to it.
    void grow(size_t bytes);
    // Appends length characters; false (the text unchanged) when there is no memory.
    bool append(const char* text, size_t length);
    // No text and no block.
    void clear();

private:
    char* block_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    bool large_ = false;  // a large block of the platform
};

// ---------------------------------------------------------------------------------------
// Lines of a text
// ---------------------------------------------------------------------------------------

class SourceReader {
public:
    // Reads the length characters at text, held by the caller for the reader's life, that
    // stood at offset start of their file: offsets are those of the file. With
    // loneCarriageReturns a "\r" that no "\n" follows ends a line.
    SourceReader(const char* text, size_t length, int64_t start = 0, bool loneCarriageReturns = false);
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    // The next line: its text and length (line end included) and its offset. False at the
    // end of the text, and, while the text is not whole, when the line has no end yet.
    bool next(const char*& text, size_t& length, int64_t& offset);
    // The line that starts at offset; false when there is none (outside the text).
    bool lineAt(int64_t offset, const char*& text, size_t& length);
    // The text grew, maybe in a new place: text and length as they are now, the lines read
    // so far among them. whole: nothing more will come, so that the last line is given
    // without its end. Until then a line is given only once its end is in the text, and a
    // "\r" at the very end of a reader of lone "\r" ends waits for what follows it.
    void follow(const char* text, size_t length, bool whole);

private:
    // One past the line end of the line that starts at begin_; 0 when the text holds no
    // line end for it (yet).
    size_t lineStop();

    const char* text_;
    size_t end_;                  // the text's length
    int64_t start_;               // file offset of text_[0]
    size_t begin_ = 0;            // the first unread character
    size_t searched_ = 0;         // from begin_ up to here no line end was found
    bool loneCarriageReturns_;
    bool whole_ = true;           // nothing more will come
};

// ---------------------------------------------------------------------------------------
// Lines of a file, read a chunk at a time
// ---------------------------------------------------------------------------------------

class FileLineReader {
public:
    // The size of the chunks a data file is read in: the content of one stays in the
    // processor's cache while its lines are parsed.
    static constexpr size_t kChunkBytes = size_t{256} << 10;

    // Reads file, open for reading, from where it stands (file offset 0) to its end into
    // text, which it empties first. expectedSize is the size the file's stamp gave (0 when
    // unknown): the text is given that much room at once, and grows when the file holds
    // more. chunkBytes (above 0) is read at a time; loneCarriageReturns as SourceReader's.
    // The file and the text must outlive the reader.
    FileLineReader(FILE* file, SourceText& text, size_t expectedSize, bool loneCarriageReturns,
                   size_t chunkBytes = kChunkBytes);
    FileLineReader(const FileLineReader&) = delete;
    FileLineReader& operator=(const FileLineReader&) = delete;

    // The next line as SourceReader::next gives it, reading further chunks until its end has
    // come; the text is valid until the next call. False at the end of the file, and after
    // a read error or a want of memory (failed()).
    bool next(const char*& text, size_t& length, int64_t& offset);
    // The file could not be read to its end (a read error, or no memory for its text).
    bool failed() const { return failed_; }

private:
    // Reads the next chunk onto the text; false at the end of the file or on a failure.
    bool readChunk();

    FILE* file_;
    SourceText& text_;
    SourceReader lines_;
    size_t chunkBytes_;
    bool atEnd_ = false;
    bool failed_ = false;
};
