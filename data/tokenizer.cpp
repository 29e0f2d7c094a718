#include "data/tokenizer.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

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

}  // namespace

void RecordSplit::split(const char* line, size_t length, int fixedFormat) {
    fixed_ = fixedFormat ? 1 : 0;
    if (line == nullptr) length = 0;
    // The line end is no part of the last value, whichever of "\n" and "\r\n" ends it.
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
    buffer_.assign(line, line + length);
    buffer_.push_back('\0');
    length_ = length;
    tokens_.clear();
    if (fixed_) return;
    // Nearly every record is numbers and names between white space: those split in one pass
    // to the tokens the tokenizer would give. Quotes, commas, escapes and an early end of
    // the text take the tokenizer's path.
    static const CharacterClasses classes;
    char* text = buffer_.data();
    char* end = text + length;  // the terminator, which ends both loops below
    bool plain = true;
    for (char* p = text; p < end;) {
        while (classes.of(*p) == kSpaceCharacter && p < end) ++p;
        if (p == end) break;
        char* token = p;
        unsigned char kind;
        while ((kind = classes.of(*p)) == kPlainCharacter) ++p;
        if (kind == kSpecialCharacter && p < end) {
            plain = false;
            break;
        }
        tokens_.push_back({token, static_cast<size_t>(p - token)});
        *p++ = '\0';
    }
    if (plain) return;
    tokens_.clear();
    buffer_.assign(line, line + length);
    buffer_.push_back('\0');
    Tokenizer tokenizer;
    tokenizer.start(buffer_.data());
    for (char* token = tokenizer.next(); token != nullptr; token = tokenizer.next())
        tokens_.push_back({token, tokenizer.lastLength()});
}

const char* RecordSplit::field(const FieldDef* field, size_t* length) const {
    if (field == nullptr || field->first < 1) return nullptr;
    size_t first = static_cast<size_t>(field->first) - 1;
    if (!fixed_) {
        if (first >= tokens_.size()) return nullptr;
        if (length != nullptr) *length = tokens_[first].length;
        return tokens_[first].text;
    }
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

bool isNullForField(const FieldDef& field, double value) {
    double d = field.nullDefault;
    if (!(std::fabs(value - d) < std::fabs(d) * 0.00001)) return false;
    // Coordinates are never null by value: a real x or y may equal any default.
    return !fieldNameMatches(field.name.c_str(), "x") && !fieldNameMatches(field.name.c_str(), "y");
}

// parseDouble's result for a whole decimal number, read without strtod where from_chars can
// (the common case of a data file); anything else goes to parseDouble itself.
int readNumber(const char* text, size_t length, double* value) {
    char c = text[0];
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
        const char* end = text + length;
        auto [stop, error] = std::from_chars(text, end, *value);
        if (error == std::errc() && stop == end) return 1;
    }
    return parseDouble(text, value);
}

int readNumber(const char* text, size_t length, float* value) {
    double number = 0.0;
    if (!readNumber(text, length, &number)) return 0;
    *value = static_cast<float>(number);
    return 1;
}

template <class T>
int readNumbers(const RecordSplit& record, const FieldPlace<T>* fields, size_t count) {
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
