#include "data/tokenizer.h"

#include <cctype>
#include <cmath>
#include <cstring>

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
    char* rest = delimiter == '\0' ? read + 1 : read + 1;
    *write = '\0';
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
            return p;
        }
        position_ = nullptr;
        return nullptr;
    }
    if (*p == ',') {
        *p = '\0';
        position_ = p + 1;
        afterComma_ = true;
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

std::string trimmed(const std::string& text) {
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    size_t end = text.size();
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(start, end - start);
}

// The values of the fields as texts: fixed columns (trimmed) or tokens. False when a
// field lies beyond the line or a field is missing.
bool extractFields(const char* line, int fixedFormat, const std::vector<const FieldDef*>& fields,
                   std::vector<std::string>& values) {
    values.clear();
    if (line == nullptr) return false;
    thread_local std::string record;
    record = line;
    if (fixedFormat) {
        while (!record.empty() && (record.back() == '\n' || record.back() == '\r')) record.pop_back();
        for (const FieldDef* field : fields) {
            if (field == nullptr || field->first < 1) return false;
            size_t first = static_cast<size_t>(field->first) - 1;
            if (first >= record.size()) return false;
            size_t last = field->last >= field->first ? static_cast<size_t>(field->last) : first + 1;
            values.push_back(trimmed(record.substr(first, last - first)));
        }
        return true;
    }
    // Work areas kept from one record to the next: a data file's records are read without
    // allocating once the longest line has been seen.
    thread_local std::vector<char> buffer;
    thread_local std::vector<const char*> tokens;
    buffer.assign(record.begin(), record.end());
    buffer.push_back('\0');
    tokens.clear();
    Tokenizer tokenizer;
    tokenizer.start(buffer.data());
    for (char* token = tokenizer.next(); token != nullptr; token = tokenizer.next()) tokens.push_back(token);
    for (const FieldDef* field : fields) {
        if (field == nullptr || field->first < 1 || static_cast<size_t>(field->first) > tokens.size()) return false;
        values.emplace_back(tokens[static_cast<size_t>(field->first) - 1]);
    }
    return true;
}

bool isNullForField(const FieldDef& field, double value) {
    if (fieldNameMatches(field.name.c_str(), "x") || fieldNameMatches(field.name.c_str(), "y")) return false;
    double d = field.nullDefault;
    return std::fabs(value - d) < std::fabs(d) * 0.00001;
}

template <class T>
int readNumbers(const char* line, int fixedFormat, const std::vector<FieldPlace<T>>& fields,
                int (*parse)(const char*, T*)) {
    std::vector<const FieldDef*> defs;
    for (const auto& pair : fields) defs.push_back(pair.field);
    std::vector<std::string> texts;
    bool ok = extractFields(line, fixedFormat, defs, texts);
    std::vector<T> values(fields.size(), static_cast<T>(kNullValue));
    for (size_t i = 0; ok && i < fields.size(); ++i) {
        if (!parse(texts[i].c_str(), &values[i])) ok = false;
        else if (isNullForField(*fields[i].field, static_cast<double>(values[i]))) ok = false;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].place != nullptr) *fields[i].place = ok ? values[i] : static_cast<T>(kNullValue);
    }
    return ok ? 1 : 0;
}

}  // namespace

int readFieldsAsStrings(const char* line, int fixedFormat, const std::vector<FieldPlace<std::string>>& fields) {
    std::vector<const FieldDef*> defs;
    for (const auto& pair : fields) defs.push_back(pair.field);
    std::vector<std::string> texts;
    bool ok = extractFields(line, fixedFormat, defs, texts);
    for (size_t i = 0; ok && i < texts.size(); ++i) {
        if (isBlank(texts[i].c_str())) ok = false;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].place == nullptr) continue;
        if (ok) *fields[i].place = texts[i];
        else fields[i].place->clear();
    }
    return ok ? 1 : 0;
}

int readFieldsAsDoubles(const char* line, int fixedFormat, const std::vector<FieldPlace<double>>& fields) {
    return readNumbers<double>(line, fixedFormat, fields, parseDouble);
}

int readFieldsAsFloats(const char* line, int fixedFormat, const std::vector<FieldPlace<float>>& fields) {
    return readNumbers<float>(line, fixedFormat, fields, parseFloat);
}
