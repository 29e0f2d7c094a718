// Text helpers of the scattered-data code.
#include "scatter/text_helpers.h"

#include <cctype>
#include <utility>

#include "data/strings.h"

// Searches text by trying each start in turn, and orders name arrays by bubble passes that move
// either the names themselves or only an index to them; both sorts share outOfOrder as their one
// swap test.
const char* findNoCase(const char* text, const char* pattern) {
    if (text == nullptr || pattern == nullptr || *text == '\0' || *pattern == '\0') return nullptr;
    for (const char* start = text; *start != '\0'; ++start) {
        const char* t = start;
        const char* p = pattern;
        while (*p != '\0' && *t != '\0' &&
               std::tolower(static_cast<unsigned char>(*t)) == std::tolower(static_cast<unsigned char>(*p))) {
            ++t;
            ++p;
        }
        if (*p == '\0') return start;
        if (*t == '\0') return nullptr;  // the rest of text is shorter than the pattern
    }
    return nullptr;
}

namespace {

// Strictly greater, so equal names keep their order. A pair with a null is never swapped, so names
// do not move across a null entry.
bool outOfOrder(const char* a, const char* b) { return a != nullptr && b != nullptr && compareNoCase(a, b) > 0; }

}  // namespace

void sortStringsNoCase(const char** names, int n) {
    // With n of 0 or 1 no pass runs.
    for (int pass = 0; pass < n - 1; ++pass) {
        for (int i = 0; i < n - 1; ++i) {
            if (outOfOrder(names[i], names[i + 1])) std::swap(names[i], names[i + 1]);
        }
    }
}

void sortIndexNoCase(const char* const* names, int* index, int n) {
    for (int i = 0; i < n; ++i) index[i] = i;
    for (int pass = 0; pass < n - 1; ++pass) {
        for (int i = 0; i < n - 1; ++i) {
            if (outOfOrder(names[index[i]], names[index[i + 1]])) std::swap(index[i], index[i + 1]);
        }
    }
}
