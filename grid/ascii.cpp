// Texts of the grid library.
#include "grid/ascii.h"

#include <cctype>
#include <cstdint>
#include <exception>
#include <ostream>

#include "grid/grid_stream.h"

Ascii::Ascii(const char* text) {
    if (text != nullptr) text_ = text;
}

void Ascii::append(const Ascii& other) {
    // Text past the first NUL is not seen by c_str() or write(), so the addition goes in front of
    // it: "ab\0c" plus "X" becomes "abX\0c".
    size_t nul = text_.find('\0');
    if (nul == std::string::npos) text_ += other.text_;
    else text_.insert(nul, other.text_);
}

void Ascii::assignTail(const Ascii& other, size_t pos) {
    // substr throws for a position past the end, hence the test. The tail is built as a separate
    // string first, so other may be this same text.
    text_ = pos < other.text_.size() ? other.text_.substr(pos) : std::string();
}

bool Ascii::compare(const Ascii& other, size_t start, size_t otherStart, long count, bool exactCase) const {
    // A start beyond the end counts as an empty remainder, which also keeps the unsigned
    // subtraction from wrapping.
    size_t mine = start < text_.size() ? text_.size() - start : 0;
    size_t theirs = otherStart < other.text_.size() ? other.text_.size() - otherStart : 0;
    size_t n;
    if (mine == theirs) {
        n = count < 0 || static_cast<size_t>(count) > mine ? mine : static_cast<size_t>(count);
    } else {
        // "abc" against "abcd" fails with count -1 or 4 but agrees with count 3.
        if (count < 0 || static_cast<size_t>(count) > mine || static_cast<size_t>(count) > theirs) return false;
        n = static_cast<size_t>(count);
    }
    for (size_t i = 0; i < n; ++i) {
        // toupper is defined only for unsigned char values and EOF, so a negative char must not
        // reach it.
        unsigned char a = static_cast<unsigned char>(text_[start + i]);
        unsigned char b = static_cast<unsigned char>(other.text_[otherStart + i]);
        if (!exactCase) {
            a = static_cast<unsigned char>(std::toupper(a));
            b = static_cast<unsigned char>(std::toupper(b));
        }
        if (a != b) return false;
    }
    return true;
}

bool Ascii::hasExtension(const Ascii& extension) const {
    size_t dot = text_.rfind('.');
    if (dot == std::string::npos) return false;
    Ascii tail;
    tail.assignTail(*this, dot);
    // Count -1 makes tails of different lengths fail, so ".grd2" does not match ".grd".
    return tail.compare(extension, 0, 0, -1, false);
}

int Ascii::write(GridStream& stream) const {
    // The record ends at the first NUL, as the reader reads it.
    const char* characters = text_.c_str();
    size_t length = std::char_traits<char>::length(characters);
    // "abc" is stored as length 4 and four bytes; an empty text as length 1 and a lone NUL.
    int32_t n = static_cast<int32_t>(length + 1);
    stream.write4(&n, 1);
    stream.write(characters, 1, length + 1);
    return 0;
}

int Ascii::read(GridStream& stream) {
    text_.clear();
    int32_t n = 0;
    stream.read(&n, 4, 1);
    if (!stream.good()) return 0;
    // Checked before the allocation, so a corrupt length cannot ask for more bytes than the file
    // still holds.
    if (n <= 0 || static_cast<uint64_t>(n) > stream.remaining()) {
        stream.setBad();
        return 0;
    }
    std::string bytes;
    try {
        bytes.assign(static_cast<size_t>(n), '\0');
    } catch (const std::exception&) {
        stream.setBad();  // a length the file holds but memory does not
        return 0;
    }
    // The bytes go to a local buffer, so a failed read leaves the text empty rather than half
    // filled.
    stream.read(&bytes[0], 1, bytes.size());
    if (!stream.good()) return 0;
    size_t nul = bytes.find('\0');
    if (nul != std::string::npos) bytes.resize(nul);
    text_ = std::move(bytes);
    return 0;
}

Ascii operator+(const Ascii& left, const Ascii& right) {
    Ascii result(left);
    result.append(right);
    return result;
}

std::ostream& operator<<(std::ostream& out, const Ascii& text) { return out << text.c_str(); }
