#include "data/tokenizer.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/strings.h"

// ---- Tokenizer ------------------------------------------------------------------------

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char* skipSpace(char* p) {
    while (*p != '\0' && isSpace(*p)) ++p;
    return p;
}

}  // namespace

void Tokenizer::start(char* text) {
    position_ = text;
    inQuotes_ = false;
    afterComma_ = false;
}

char* Tokenizer::next() { return nextToken(true); }

char* Tokenizer::nextRaw() { return nextToken(false); }

// Decides where the next token starts after a token that ended at `delimiter` (already
// overwritten by the terminator); `rest` points just past it.
void Tokenizer::afterToken(char delimiter, char* rest) {
    inQuotes_ = false;
    afterComma_ = false;
    if (delimiter == '\0') {
        position_ = rest - 1;  // at the terminator: the text is used up
        return;
    }
    if (delimiter == '"') {
        inQuotes_ = true;
        position_ = rest;
        return;
    }
    if (delimiter == ',') {
        afterComma_ = true;
        position_ = rest;
        return;
    }
    // White space: a comma after it still belongs to this token.
    char* p = skipSpace(rest);
    if (*p == ',') {
        afterComma_ = true;
        ++p;
    }
    position_ = p;
}

char* Tokenizer::readQuoted(bool unescape) {
    char* token = position_;
    char* read = position_;
    char* write = position_;
    while (*read != '\0' && *read != '"') {
        if (*read == '\\' && read[1] != '\0') {
            if (!unescape) *write++ = *read;
            ++read;
        }
        *write++ = *read++;
    }
    char delimiter = *read;
    char* rest = read + 1;
    *write = '\0';
    lastLength_ = static_cast<size_t>(write - token);
    inQuotes_ = false;
    afterComma_ = false;
    if (delimiter == '\0') {
        position_ = read;  // an unclosed quote runs to the end of the text
        return token;
    }
    char* p = skipSpace(rest);
    if (*p == ',') {
        afterComma_ = true;
        ++p;
    }
    position_ = p;
    return token;
}

char* Tokenizer::nextToken(bool unescape) {
    if (position_ == nullptr) return nullptr;
    if (inQuotes_) return readQuoted(unescape);
    char* p = skipSpace(position_);
    if (*p == '\0') {
        position_ = p;
        if (afterComma_) {
            // A comma at the end of the text gives one last empty token.
            afterComma_ = false;
            position_ = nullptr;
            lastLength_ = 0;
            return p;
        }
        position_ = nullptr;
        return nullptr;
    }
    if (*p == ',') {
        *p = '\0';
        position_ = p + 1;
        afterComma_ = true;
        lastLength_ = 0;
        return p;
    }
    if (*p == '"') {
        position_ = p + 1;
        return readQuoted(unescape);
    }
    char* token = p;
    char* read = p;
    char* write = p;
    while (*read != '\0' && !isSpace(*read) && *read != ',' && *read != '"') {
        if (*read == '\\' && read[1] != '\0') {
            if (!unescape) *write++ = *read;
            ++read;
        }
        *write++ = *read++;
    }
    char delimiter = *read;
    *write = '\0';
    lastLength_ = static_cast<size_t>(write - token);
    afterToken(delimiter, read + 1);
    return token;
}

namespace {

Tokenizer& processTokenizer() {
    static Tokenizer tokenizer;
    return tokenizer;
}

}  // namespace

char* getNextToken(char* text) {
    if (text != nullptr) processTokenizer().start(text);
    return processTokenizer().next();
}

char* getNextRawToken(char* text) {
    if (text != nullptr) processTokenizer().start(text);
    return processTokenizer().nextRaw();
}

char* getTokenizerRemainder() { return processTokenizer().remainder(); }

std::vector<std::string> splitTokens(const std::string& text, bool unescape) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    Tokenizer tokenizer;
    tokenizer.start(buffer.data());
    std::vector<std::string> tokens;
    for (char* token = unescape ? tokenizer.next() : tokenizer.nextRaw(); token != nullptr;
         token = unescape ? tokenizer.next() : tokenizer.nextRaw()) {
        tokens.emplace_back(token);
    }
    return tokens;
}

std::string firstCommandToken(const char* commandLine) {
    if (commandLine == nullptr) return std::string();
    std::vector<char> buffer(commandLine, commandLine + std::strlen(commandLine) + 1);
    Tokenizer tokenizer;
    tokenizer.start(buffer.data());
    char* token = tokenizer.next();
    return token == nullptr ? std::string() : std::string(token);
}

// ---- Record field readers -------------------------------------------------------------

namespace {

constexpr unsigned char kPlainCharacter = 0;
constexpr unsigned char kSpaceCharacter = 1;
constexpr unsigned char kSpecialCharacter = 2;  // a quote, comma, escape or terminator

struct CharacterClasses {
    unsigned char table[256] = {};
    CharacterClasses() {
        for (int c = 0; c < 256; ++c) {
            if (isSpace(static_cast<char>(c))) table[c] = kSpaceCharacter;
        }
        for (unsigned char c : {'"', ',', '\\', '\0'}) table[c] = kSpecialCharacter;
    }
    unsigned char of(char c) const { return table[static_cast<unsigned char>(c)]; }
};

constexpr size_t kBlock = 64;

// Masks of the 64 characters from text: bit i of spaces is set for white space, of specials
// for a quote, comma, escape or terminator.
inline void classifyBlock(const char* text, uint64_t& spaces, uint64_t& specials) {
#if defined(__SSE2__)
    spaces = 0;
    specials = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * part));
        const __m128i space = _mm_or_si128(
            _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
            _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('\t' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('\r' + 1))));
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8(','))),
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(v, _mm_setzero_si128())));
        spaces |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(space))) << (16 * part);
        specials |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(special))) << (16 * part);
    }
#else
    static const CharacterClasses classes;
    spaces = 0;
    specials = 0;
    for (size_t i = 0; i < kBlock; ++i) {
        const unsigned char kind = classes.of(text[i]);
        if (kind == kSpaceCharacter) spaces |= uint64_t{1} << i;
        else if (kind == kSpecialCharacter) specials |= uint64_t{1} << i;
    }
#endif
}

}  // namespace

inline void RecordSplit::addToken(const char* text, size_t length) {
    if (tokenCount_ == tokens_.size()) growTokens();
    // Stored member by member: a pair built on the stack and copied whole waits for the
    // stores it was just written by.
    Token& token = tokens_[tokenCount_++];
    token.text = text;
    token.length = length;
}

void RecordSplit::split(const char* line, size_t length, int fixedFormat) {
    fixed_ = fixedFormat ? 1 : 0;
    if (line == nullptr) length = 0;
    // The line end is no part of the last value, whichever of "\n" and "\r\n" ends it.
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
    // The work areas only grow: a file's records are copied and split without allocating.
    // The slack after the text lets the split read whole blocks of 64 characters.
    if (buffer_.size() < length + kBlock) buffer_.resize(length + kBlock);
    char* text = buffer_.data();
    if (length > 0) std::memcpy(text, line, length);
    text[length] = '\0';
    length_ = length;
    tokenCount_ = 0;
    if (fixed_) return;
    // Nearly every record is numbers and names between white space: those split to the
    // tokens the tokenizer would give, the runs of other characters, found 64 characters at
    // a time from the masks of the white space. A quote, comma, escape or early end of the
    // text anywhere takes the tokenizer's path.
    bool plain = true;
    bool inToken = false;  // a token runs on from the block before
    size_t tokenStart = 0;
    for (size_t base = 0; base < length; base += kBlock) {
        uint64_t spaces = 0;
        uint64_t specials = 0;
        classifyBlock(text + base, spaces, specials);
        const size_t count = length - base;
        const uint64_t valid = count >= kBlock ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
        if (specials & valid) {
            plain = false;
            break;
        }
        // A bit at every place where a token starts or ends (the white space after it, or
        // the end of the text).
        const uint64_t inside = ~spaces & valid;
        uint64_t changes = inside ^ ((inside << 1) | (inToken ? 1 : 0));
        while (changes != 0) {
            const size_t at = base + static_cast<size_t>(__builtin_ctzll(changes));
            changes &= changes - 1;
            if (!inToken) {
                tokenStart = at;
            } else {
                addToken(text + tokenStart, at - tokenStart);
                text[at] = '\0';
            }
            inToken = !inToken;
        }
    }
    if (plain && inToken) addToken(text + tokenStart, length - tokenStart);
    if (plain) return;
    tokenCount_ = 0;
    std::memcpy(text, line, length);
    Tokenizer tokenizer;
    tokenizer.start(text);
    for (char* token = tokenizer.next(); token != nullptr; token = tokenizer.next()) addToken(token, tokenizer.lastLength());
}

void RecordSplit::growTokens() { tokens_.resize(tokens_.empty() ? 16 : tokens_.size() * 2); }

const char* RecordSplit::fixedField(const FieldDef* field, size_t* length) const {
    size_t first = static_cast<size_t>(field->first) - 1;
    if (first >= length_) return nullptr;
    size_t last = field->last >= field->first ? static_cast<size_t>(field->last) : first + 1;
    if (last > length_) last = length_;
    const char* begin = buffer_.data() + first;
    const char* end = buffer_.data() + last;
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
    columns_.assign(begin, end);
    if (length != nullptr) *length = columns_.size();
    return columns_.c_str();
}

namespace {

// Coordinates are never null by value: a real x or y may equal any default.
__attribute__((noinline)) bool mayBeNullByValue(const FieldDef& field) {
    return !fieldNameMatches(field.name.c_str(), "x") && !fieldNameMatches(field.name.c_str(), "y");
}

inline bool isNullForField(const FieldDef& field, double value) {
    double d = field.nullDefault;
    if (!(std::fabs(value - d) < std::fabs(d) * 0.00001)) return false;
    return mayBeNullByValue(field);
}

// A plain decimal, as nearly every number of a data file is ("-1200.75", "512000.00": a
// minus, digits, and a point with digits), of at most 19 digits that fit in 53 bits and at
// most 22 of them after the point. Its digits as an integer and the power of ten are then
// both exact doubles, so that their quotient is the correctly rounded value, the one
// from_chars gives. False, the value untouched, for any other text.
inline bool readPlainDecimal(const char* text, size_t length, double* value) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text;
    const char* end = text + length;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* first = p;
    uint64_t digits = 0;  // wraps past 19 digits, which are refused below
    while (p < end && static_cast<unsigned>(*p - '0') < 10) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    size_t count = static_cast<size_t>(p - first);
    if (count == 0) return false;
    size_t decimals = 0;
    if (p < end && *p == '.') {
        const char* point = ++p;
        while (p < end && static_cast<unsigned>(*p - '0') < 10) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
        decimals = static_cast<size_t>(p - point);
        if (decimals == 0) return false;
        count += decimals;
    }
    if (p != end || count > 19 || digits > (uint64_t{1} << 53) || decimals > 22) return false;
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[decimals];
    *value = negative ? -magnitude : magnitude;
    return true;
}

// A number that is no plain decimal: from_chars where it reads the whole text, else
// parseDouble.
__attribute__((noinline)) int readOtherNumber(const char* text, size_t length, double* value) {
    char c = text[0];
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
        const char* end = text + length;
        auto [stop, error] = std::from_chars(text, end, *value);
        if (error == std::errc() && stop == end) return 1;
    }
    return parseDouble(text, value);
}

// parseDouble's result for a whole decimal number, read without strtod where from_chars can
// (the common case of a data file) and without from_chars for a plain decimal (which starts
// with a digit or a minus, so that from_chars would have read it).
inline int readNumber(const char* text, size_t length, double* value) {
    if (readPlainDecimal(text, length, value)) return 1;
    return readOtherNumber(text, length, value);
}

int readNumber(const char* text, size_t length, float* value) {
    double number = 0.0;
    if (!readNumber(text, length, &number)) return 0;
    *value = static_cast<float>(number);
    return 1;
}

template <class T>
int readFieldAsNumber(const RecordSplit& record, const FieldDef* field, T* value) {
    size_t length = 0;
    const char* text = record.field(field, &length);
    if (text != nullptr && readNumber(text, length, value) && !isNullForField(*field, static_cast<double>(*value)))
        return 1;
    *value = static_cast<T>(kNullValue);
    return 0;
}

template <class T>
int readNumbers(const RecordSplit& record, const FieldPlace<T>* fields, size_t count) {
    if (count == 1) {
        // The common single column: no work array.
        T value{};
        int ok = readFieldAsNumber(record, fields[0].field, &value);
        if (fields[0].place != nullptr) *fields[0].place = value;
        return ok;
    }
    constexpr size_t kLocal = 16;
    T local[kLocal];
    std::vector<T> many;
    T* values = local;
    if (count > kLocal) {
        many.resize(count);
        values = many.data();
    }
    bool ok = true;
    for (size_t i = 0; ok && i < count; ++i) {
        size_t length = 0;
        const char* text = record.field(fields[i].field, &length);
        if (text == nullptr || !readNumber(text, length, &values[i])) ok = false;
        else if (isNullForField(*fields[i].field, static_cast<double>(values[i]))) ok = false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (fields[i].place != nullptr) *fields[i].place = ok ? values[i] : static_cast<T>(kNullValue);
    }
    return ok ? 1 : 0;
}

int readTexts(const RecordSplit& record, const FieldPlace<std::string>* fields, size_t count) {
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        const char* text = ok ? record.field(fields[i].field) : nullptr;
        if (text == nullptr || isBlank(text)) ok = false;
        else if (fields[i].place != nullptr) *fields[i].place = text;
    }
    if (!ok) {
        for (size_t i = 0; i < count; ++i) {
            if (fields[i].place != nullptr) fields[i].place->clear();
        }
    }
    return ok ? 1 : 0;
}

RecordSplit& sharedSplit(const char* line, int fixedFormat) {
    thread_local RecordSplit record;
    record.split(line, line == nullptr ? 0 : std::strlen(line), fixedFormat);
    return record;
}

}  // namespace

int readFieldsAsStrings(const char* line, int fixedFormat, const std::vector<FieldPlace<std::string>>& fields) {
    if (line == nullptr) return readTexts(RecordSplit(), fields.data(), fields.size());
    return readTexts(sharedSplit(line, fixedFormat), fields.data(), fields.size());
}

int readFieldsAsDoubles(const char* line, int fixedFormat, const std::vector<FieldPlace<double>>& fields) {
    if (line == nullptr) return readNumbers(RecordSplit(), fields.data(), fields.size());
    return readNumbers(sharedSplit(line, fixedFormat), fields.data(), fields.size());
}

int readFieldsAsFloats(const char* line, int fixedFormat, const std::vector<FieldPlace<float>>& fields) {
    if (line == nullptr) return readNumbers(RecordSplit(), fields.data(), fields.size());
    return readNumbers(sharedSplit(line, fixedFormat), fields.data(), fields.size());
}

int readFieldsAsStrings(const RecordSplit& record, std::initializer_list<FieldPlace<std::string>> fields) {
    return readTexts(record, fields.begin(), fields.size());
}

int readFieldsAsDoubles(const RecordSplit& record, std::initializer_list<FieldPlace<double>> fields) {
    return readNumbers(record, fields.begin(), fields.size());
}

int readFieldsAsFloats(const RecordSplit& record, std::initializer_list<FieldPlace<float>> fields) {
    return readNumbers(record, fields.begin(), fields.size());
}

int readFieldAsDouble(const RecordSplit& record, const FieldDef* field, double* value) {
    return readFieldAsNumber(record, field, value);
}
