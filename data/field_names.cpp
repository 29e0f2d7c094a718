// Name matching of field definitions; shared by the record readers and the annotation
// reader (annotation/text_routines.h offers the same routines to its own callers).
#include "data/field_def.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

int isBlank(const char* text) {
    // Null counts as blank, so fieldNameMatches can reject a missing column name before it builds
    // a std::string from the pointer.
    if (text == nullptr) return 1;
    for (; *text != '\0'; ++text) {
        // isspace is undefined for negative values, which bytes above 127 are where char is
        // signed, hence the cast.
        if (!std::isspace(static_cast<unsigned char>(*text))) return 0;
    }
    return 1;
}

int isWellIdAlias(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return 0;
    auto isAlias = [](const char* text) {
        return strcasecmp(text, "wellid") == 0 || strcasecmp(text, "uniqueid") == 0;
    };
    // The two aliases need not be the same one: "WellID" against "uniqueid" gives 1, "wellid"
    // against "depth" gives 0.
    return (isAlias(a) && isAlias(b)) ? 1 : 0;
}

int fieldNameMatches(const char* columnName, const char* wantedName) {
    if (isBlank(columnName) || wantedName == nullptr) return 0;
    std::string name = columnName;
    size_t open = name.find('(');
    if (open != std::string::npos) {
        size_t close = name.find(')', open + 1);
        // Without a ')' the inner text runs to the end: "Top (ft" gives "ft", and "Top ( ft )"
        // gives "ft" after trimming.
        std::string inner = name.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        size_t start = inner.find_first_not_of(" \t");
        size_t end = inner.find_last_not_of(" \t");
        inner = start == std::string::npos ? std::string() : inner.substr(start, end - start + 1);
        if (inner.size() > 71) inner.resize(71);
        name = inner;
    }
    if (isWellIdAlias(name.c_str(), wantedName)) return 1;
    return strcasecmp(name.c_str(), wantedName) == 0 ? 1 : 0;
}
