// The tokenizer of the data-file library and the record field readers.
//
// One tokenizer splits every whitespace- or comma-separated text of the suite's files:
// header values, record lines, symbol definitions and command lines. It knows double
// quotes (a quoted token keeps its blanks and commas), commas (an empty place between two
// commas is an empty token) and backslash escapes (the next character is ordinary). It
// writes into the text it splits: tokens are pointers into that text, ended in place.
//
// The state lives in a `Tokenizer` object that a caller can hold; the process-wide
// `getNextToken` interface (first call with the text, further calls with null) uses one
// shared object, and any routine that tokenizes through it interrupts a split in progress.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/field_def.h"

class Tokenizer {
public:
    // Starts splitting a new text (null: nothing to split).
    void start(char* text);
    // The next token with escapes removed, or null when the text is used up.
    char* next();
    // The next token with its backslashes kept, or null when the text is used up.
    char* nextRaw();
    // The text not yet split (null when used up).
    char* remainder() const { return position_; }
    // The length of the token next or nextRaw gave last.
    size_t lastLength() const { return lastLength_; }

private:
    char* nextToken(bool unescape);
    char* readQuoted(bool unescape);
    void afterToken(char delimiter, char* rest);

    char* position_ = nullptr;
    bool inQuotes_ = false;
    bool afterComma_ = false;
    size_t lastLength_ = 0;
};

// The process-wide tokenizer: a text starts a new split, null goes on with the current one.
char* getNextToken(char* text);
// The same without unescaping (backslashes kept).
char* getNextRawToken(char* text);
// The text not yet split by the process-wide tokenizer.
char* getTokenizerRemainder();

// Every token of a text, split with a private tokenizer (the process-wide one is left
// alone). Lines of any length are split whole.
std::vector<std::string> splitTokens(const std::string& text, bool unescape = true);

// The first token of a command line (getNextToken rules: double quotes group blanks, a
// backslash escapes the next character and is dropped); "" when the line has none.
std::string firstCommandToken(const char* commandLine);

// ---- Record field readers ------------------------------------------------------------
//
// Each takes a record line, the fixed-format flag and the fields wanted with a place for
// each value. Free format: a field takes the token at its position (1-based). Fixed format:
// the columns from its first to its last (1-based, inclusive), trimmed of white space. The
// line end of the record ("\n", "\r\n") is no part of its last value. The readers set no
// error text; the result says whether every field was found.

template <class T>
struct FieldPlace {
    const FieldDef* field;
    T* place;
};

// One record line split once, so that every column a reader wants is taken from the same
// split: free format into its tokens (the tokenizer's rules), fixed format kept whole for
// its column ranges. The work areas are kept from one record to the next: a file's records
// are split and read without allocating once its longest line has been seen.
class RecordSplit {
public:
    // Splits a record (length characters; a final "\n" or "\r\n" is dropped).
    void split(const char* line, size_t length, int fixedFormat);
    void split(const std::string& line, int fixedFormat) { split(line.data(), line.size(), fixedFormat); }
    int fixedFormat() const { return fixed_; }
    // The tokens of a free-format record (0 for a fixed-column one).
    size_t tokenCount() const { return tokenCount_; }
    // The text of a field: its token, or its columns trimmed of white space, and its length
    // when asked. Null when the field is null, has no position, or lies beyond the record.
    // The text stays valid until the next call of field or split.
    const char* field(const FieldDef* field, size_t* length = nullptr) const {
        if (field == nullptr || field->first < 1) return nullptr;
        if (fixed_) return fixedField(field, length);
        const size_t first = static_cast<size_t>(field->first) - 1;
        if (first >= tokenCount_) return nullptr;
        if (length != nullptr) *length = tokens_[first].length;
        return tokens_[first].text;
    }

private:
    const char* fixedField(const FieldDef* field, size_t* length) const;
    void addToken(const char* text, size_t length);
    void growTokens();

    int fixed_ = 0;
    std::vector<char> buffer_;          // free: the tokens, ended in place; fixed: the record
    size_t length_ = 0;                 // fixed: characters of the record
    struct Token {
        const char* text;
        size_t length;
    };
    std::vector<Token> tokens_;         // the first tokenCount_ are this record's
    size_t tokenCount_ = 0;
    mutable std::string columns_;       // fixed: the trimmed columns of the last field asked
};

// 1 with a copy of each value in its place; 0 (every place emptied) when a field lies
// beyond the line, is blank, or a field pointer is null.
int readFieldsAsStrings(const char* line, int fixedFormat, const std::vector<FieldPlace<std::string>>& fields);
// 1 when every field is a number in full and not null (fields other than "x" and "y" are
// null when |v - d| < |d| x 0.00001, d the field's null default); otherwise 0 with every
// place set to 1e20.
int readFieldsAsDoubles(const char* line, int fixedFormat, const std::vector<FieldPlace<double>>& fields);
// The same for floats.
int readFieldsAsFloats(const char* line, int fixedFormat, const std::vector<FieldPlace<float>>& fields);

// The same readers on a record already split, with the same results: a parser that reads
// several roles of one record splits it once and allocates nothing per value.
int readFieldsAsStrings(const RecordSplit& record, std::initializer_list<FieldPlace<std::string>> fields);
int readFieldsAsDoubles(const RecordSplit& record, std::initializer_list<FieldPlace<double>> fields);
int readFieldsAsFloats(const RecordSplit& record, std::initializer_list<FieldPlace<float>> fields);
// One field as readFieldsAsDoubles reads it alone, without a list of places: 1 with the
// value, else 0 with 1e20.
int readFieldAsDouble(const RecordSplit& record, const FieldDef* field, double* value);
