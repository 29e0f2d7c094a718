// Texts of the grid library: Ascii (any text) and FileName (a text that names a file).
//
// An Ascii holds one standard string. Besides the usual copies it knows the grid files'
// text record (an int32 length that counts a closing NUL, then the characters and the NUL),
// the case-blind comparison of parts of two texts, and the file-name extension test that
// every grid file read and write makes before opening a file.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>

class GridStream;

class Ascii {
public:
    Ascii() = default;
    // The text, or the empty text for null.
    Ascii(const char* text);  // NOLINT: texts convert implicitly, as string literals do
    explicit Ascii(std::string text) : text_(std::move(text)) {}
    virtual ~Ascii() = default;
    Ascii(const Ascii&) = default;
    Ascii& operator=(const Ascii&) = default;
    Ascii(Ascii&&) = default;
    Ascii& operator=(Ascii&&) = default;

    // The characters, or null when the text is empty or begins with a NUL.
    const char* text() const { return text_.empty() || text_[0] == '\0' ? nullptr : text_.c_str(); }
    // The characters, never null ("" for an empty text).
    const char* c_str() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    size_t length() const { return text_.size(); }
    bool empty() const { return text() == nullptr; }

    // text = other's text.
    void assign(const Ascii& other) { text_ = other.text_; }
    // Appends other's text; when this text holds a NUL, other's text goes before the first.
    void append(const Ascii& other);
    // text = other's text from position pos to its end (empty when pos lies beyond it).
    void assignTail(const Ascii& other, size_t pos);

    // True when the characters from start (here) and from otherStart (in other) agree.
    // Remainders of equal length: count is cut to that length (negative: all of it).
    // Remainders of different lengths: false unless count is not negative and fits both;
    // then count characters are compared. exactCase false compares through toupper.
    bool compare(const Ascii& other, size_t start, size_t otherStart, long count, bool exactCase) const;
    // True when the text contains a '.' and the text from its last '.' on equals extension
    // ignoring case (".3grd" matches "x.3GRD", never "x.3grd.bak" or "x").
    bool hasExtension(const Ascii& extension) const;

    // Writes the text record: int32 length + 1, the characters and one NUL. Returns 0; the
    // stream's good bit tells whether the write went well.
    int write(GridStream& stream) const;
    // Reads a text record: the text is the bytes up to the first NUL. A length of 0 or less,
    // one beyond the end of the file or one that memory cannot hold reads nothing, clears
    // the stream's good bit and leaves the text empty. Returns 0; the good bit carries any
    // failure.
    int read(GridStream& stream);

private:
    std::string text_;
};

// left's text followed by right's (Ascii::append).
Ascii operator+(const Ascii& left, const Ascii& right);
// Writes the text.
std::ostream& operator<<(std::ostream& out, const Ascii& text);

// A text that names a file.
class FileName : public Ascii {
public:
    using Ascii::Ascii;
    FileName() = default;
    FileName(const Ascii& text) : Ascii(text) {}  // NOLINT: a text may be taken as a file name
};
