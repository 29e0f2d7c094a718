// Colour files: reading, writing and loading a table of a kind from a file or its defaults.
//
// A colour file is text: lines beginning with '#' are comments, every other line is one
// entry, "R G B" (further text ignored), or for a Z colour file "index R G B level" with
// index 9 for entry 0. Numbers read as every integer reads; a red, green or blue outside 0
// to 255 fails the read, named with its file and line. A file that fails to read leaves
// every table as it was.
#include "color/color_tables.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "data/input_file.h"
#include "data/integer_text.h"
#include "data/held_files.h"
#include "data/replacing_file.h"
#include "data/sv_error.h"

namespace {

std::string gColorFileVersion = "8.0";
void (*gOpenLogger)(const char*, const char*) = nullptr;

bool endsWithIgnoringCase(const char* text, const char* suffix) {
    size_t n = std::strlen(text);
    size_t m = std::strlen(suffix);
    if (n < m) return false;
    for (size_t i = 0; i < m; ++i) {
        unsigned char a = static_cast<unsigned char>(text[n - m + i]);
        unsigned char b = static_cast<unsigned char>(suffix[i]);
        if (std::tolower(a) != std::tolower(b)) return false;
    }
    return true;
}

// Reads count integers, one per blank-separated word, by the rule every reader of integers
// keeps (scanIntegerText: "7e" is 7, letters after the digits passed over; text after the
// last word is ignored). The number of words taken before the first that is not; *refusal
// names why that word was refused ("not a whole number", "above 2147483647"), or stays null
// when it is no number at all (or missing).
int parseIntegers(const char* line, int* out, int count, std::string* word, const char** refusal) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    const char* p = line;
    *refusal = nullptr;
    for (int i = 0; i < count; ++i) {
        while (blank(*p)) ++p;
        const char* end = p;
        while (*end != '\0' && !blank(*end)) ++end;
        *word = std::string(p, end);
        const IntegerText read = scanIntegerText(word->c_str(), &out[i]);
        if (read != IntegerText::Taken) {
            *refusal = integerTextRefusal(read);
            return i;
        }
        p = end;
    }
    return count;
}

// The words of a Z colour file's line in their order (the others are its last three but one).
const char* const kZFields[5] = {"index", "red", "green", "blue", "level"};

// Whether red, green and blue lie within 0 to 255; a component outside is said with the file
// and the line, not cut into the range.
bool componentsInRange(const int* rgb, const char* path, int lineNumber) {
    for (int i = 0; i < 3; ++i) {
        if (rgb[i] < 0 || rgb[i] > 255) {
            setError(kErrGeneral, "Colour file %s, line %d: %s %d outside 0 to 255", path, lineNumber, kZFields[i + 1],
                     rgb[i]);
            return false;
        }
    }
    return true;
}

bool isBlankLine(const char* line) {
    for (const char* p = line; *p; ++p) {
        if (!std::isspace(static_cast<unsigned char>(*p))) return false;
    }
    return true;
}

// Reads one line into line (without its line end). Returns 1 for a line, 0 at the end of
// the file, -1 for a line longer than kMaxColorFileLine.
int readLine(FILE* file, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (static_cast<int>(line.size()) >= kMaxColorFileLine) {
            // Swallow the rest of the line so the caller may report it once.
            while ((c = std::fgetc(file)) != EOF && c != '\n') {
            }
            return -1;
        }
        line.push_back(static_cast<char>(c));
    }
    if (!any) return 0;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return 1;
}

}  // namespace

void setColorFileVersion(const char* version) { gColorFileVersion = version ? version : ""; }

void setColorFileOpenLogger(void (*logger)(const char* path, const char* mode)) { gOpenLogger = logger; }

int getColorFileType(const char* path) {
    if (!path) return 0;
    // Tested in the registry's order; no two of these extensions end one another.
    if (endsWithIgnoringCase(path, ".fclr")) return kFileTypeFeatureColors;
    if (endsWithIgnoringCase(path, ".pclr")) return kFileTypePropertyColors;
    if (endsWithIgnoringCase(path, ".tclr")) return kFileTypeTimeColors;
    if (endsWithIgnoringCase(path, ".zclr")) return kFileTypeZColors;
    if (endsWithIgnoringCase(path, ".znclr")) return kFileTypeZoneColors;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

int readColorFile(const char* path, RgbColor* table, int* levels, int count) {
    int type = getColorFileType(path);
    if (type == 0) {
        setError(kErrCannotOpen, "%s: not a colour file (expected .pclr, .znclr, .zclr, .fclr or .tclr)",
                 path ? path : "(no name)");
        return 1;
    }
    if (!table || count <= 0) {
        setError(kErrInternal, "%s: no colour table to read into", path);
        return 2;
    }
    if (gOpenLogger) gOpenLogger(path, "r");
    // The refusal of a folder, pipe or device is said with the rest of the reader's words.
    FILE* file = openInputFileQuietly(path, "r");
    if (!file) {
        setError(kErrCannotOpen, "Cannot open colour file %s: %s", path, describeInputOpenFailure(path, errno).c_str());
        return 2;
    }

    // Work on copies so that a failing file leaves the caller's table and levels alone.
    std::vector<RgbColor> work(table, table + count);
    const int levelCount = std::min(count, kZColorLevelCount);
    std::vector<int> workLevels;
    if (levels) workLevels.assign(levels, levels + levelCount);

    const bool zForm = type == kFileTypeZColors;
    int entryLines = 0;
    int lineNumber = 0;
    int result = 0;
    std::string line;
    std::string word;
    const char* refusal = nullptr;
    for (;;) {
        int got = readLine(file, line);
        if (got == 0) break;
        ++lineNumber;
        if (got < 0) {
            setError(kErrGeneral, "Colour file %s, line %d: line longer than %d characters", path, lineNumber,
                     kMaxColorFileLine);
            result = 3;
            break;
        }
        if (line[0] == '#') continue;
        if (isBlankLine(line.c_str())) continue;
        if (zForm) {
            int v[5];
            const int taken = parseIntegers(line.c_str(), v, 5, &word, &refusal);
            if (taken != 5) {
                if (refusal != nullptr) {
                    setError(kErrGeneral, "Colour file %s, line %d: %s %s %s", path, lineNumber, kZFields[taken],
                             word.c_str(), refusal);
                } else {
                    setError(kErrGeneral, "Colour file %s, line %d: expected index, red, green, blue and level",
                             path, lineNumber);
                }
                result = 3;
                break;
            }
            if (!componentsInRange(v + 1, path, lineNumber)) {
                result = 3;
                break;
            }
            long long entry = static_cast<long long>(v[0]) - 9;
            if (entry < 0 || entry >= count) continue;
            work[entry] = {v[1], v[2], v[3]};
            if (levels && entry < levelCount) workLevels[entry] = v[4];
        } else {
            if (entryLines >= count) break;  // the rest of the file is ignored
            int v[3];
            const int taken = parseIntegers(line.c_str(), v, 3, &word, &refusal);
            if (taken != 3) {
                if (refusal != nullptr) {
                    setError(kErrGeneral, "Colour file %s, line %d: %s %s %s", path, lineNumber, kZFields[taken + 1],
                             word.c_str(), refusal);
                } else {
                    setError(kErrGeneral, "Colour file %s, line %d: expected three integers (red green blue)", path,
                             lineNumber);
                }
                result = 3;
                break;
            }
            if (!componentsInRange(v, path, lineNumber)) {
                result = 3;
                break;
            }
            work[entryLines] = {v[0], v[1], v[2]};
            ++entryLines;
        }
    }
    if (result == 0 && std::ferror(file)) {
        setError(kErrCannotOpen, "Cannot read colour file %s", path);
        result = 2;
    }
    std::fclose(file);
    if (result != 0) return result;

    std::copy(work.begin(), work.end(), table);
    if (levels) std::copy(workLevels.begin(), workLevels.end(), levels);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

namespace {

// The lines of a colour file; false when a write fails.
bool printColorFile(FILE* file, int count, const int* red, const int* green, const int* blue, const int* levels) {
    bool ok = std::fprintf(file, "# Version: %s\n\n", gColorFileVersion.c_str()) > 0;
    for (int i = 0; ok && i < count; ++i) {
        if (levels) {
            ok = std::fprintf(file, "%2d%5d%5d%5d%6d\n", i + 9, red[i], green[i], blue[i], levels[i]) > 0;
        } else {
            ok = std::fprintf(file, "%5d%5d%5d\n", red[i], green[i], blue[i]) > 0;
        }
    }
    return ok;
}

}  // namespace

int writeColorFile(const char* path, int count, const int* red, const int* green, const int* blue,
                   const int* levels, WriteNotice* notice) {
    if (notice != nullptr) *notice = WriteNotice();
    if (!path || !*path || count < 0 || (count > 0 && (!red || !green || !blue))) {
        setError(kErrCannotWrite, "Cannot write colour file %s: nothing to write", path ? path : "(no name)");
        return 1;
    }
    // Written beside the file it replaces and put in its place in one step: a link stays a
    // link to the updated file, and the file keeps its permissions.
    ReplacingFile output;
    const HeldFileMark before = markHeldFile(path);
    if (!output.open(path)) {
        setError(kErrCannotWrite, "Cannot create colour file %s: %s", path, output.failureText().c_str());
        return 1;
    }
    if (!printColorFile(output.file(), count, red, green, blue, levels)) {
        const int code = errno;
        output.abandon();
        setError(kErrWriteFailed, "Cannot write colour file %s: %s", path, std::strerror(code));
        return 1;
    }
    if (!output.commit()) {
        setError(kErrWriteFailed, "Cannot write colour file %s: %s", path, output.failureText().c_str());
        return 1;
    }
    if (notice != nullptr) *notice = output.notice();
    // A colour file read and saved back stays held as it was.
    followSavedFile(before, path);
    return 0;
}

int writeColorTable(const char* path, const RgbColor* table, int count, const int* levels, WriteNotice* notice) {
    if (count < 0 || (count > 0 && !table)) return writeColorFile(path, -1, nullptr, nullptr, nullptr, nullptr, notice);
    std::vector<int> red(count), green(count), blue(count);
    for (int i = 0; i < count; ++i) {
        red[i] = table[i].red;
        green[i] = table[i].green;
        blue[i] = table[i].blue;
    }
    return writeColorFile(path, count, red.data(), green.data(), blue.data(), levels, notice);
}

// ---------------------------------------------------------------------------------------
// Loading a table of a kind
// ---------------------------------------------------------------------------------------

namespace {

int tableSizeOfKind(int kind) {
    switch (kind) {
        case kColorKindZone: return kZoneColorTableSize;
        case kColorKindBasePalette: return kBasePaletteSize;
        case kColorKindProperty:
        case kColorKindZ:
        case kColorKindFeature:
        case kColorKindTime:
        case kColorKindSeismic:
        case kColorKindUniform: return kColorTableSize;
        default: return 0;
    }
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

void loadColorFile(int kind, std::string& name, RgbColor* table, int count, int& status) {
    status = 0;
    const int size = tableSizeOfKind(kind);
    if (!table || size == 0 || count <= 0 || count > size) {
        setError(kErrInternal, "Colour table of kind %d cannot hold %d entries", kind, count);
        status = 2;
        return;
    }

    // The working table starts as the kind's defaults (entries a file does not give keep them).
    std::vector<RgbColor> defaults(size);
    std::copy(table, table + count, defaults.begin());
    getDefaultColorTable(kind, defaults.data());
    std::vector<RgbColor> work(defaults.begin(), defaults.begin() + count);

    if (kind >= kColorKindProperty && kind <= kColorKindTime) {
        static const char* const startFiles[] = {"cf0.pclr", "cf0.znclr", "cf0.zclr", "cf0.fclr", "cf0.tclr"};
        const char* startFile = startFiles[kind];
        if (equalsIgnoringCase(name, "defaults") || equalsIgnoringCase(name, startFile)) {
            std::error_code error;
            name = std::filesystem::is_regular_file(startFile, error) ? startFile : "defaults";
        }
    } else if ((kind == kColorKindSeismic || kind == kColorKindUniform) && equalsIgnoringCase(name, "defaults")) {
        name = "defaults";
    }

    // A kind with one table lets go of the file it was read from when the table is replaced;
    // the property tables are many, each kept by its own property, and their files stay held.
    const bool oneTable = kind != kColorKindProperty && kind != kColorKindSeismic;
    if (name == "defaults") {
        if (oneTable) releaseHeldFileOwner(colorFileOwner(kind));
        std::copy(work.begin(), work.end(), table);
        status = 1;
        return;
    }

    int result = readColorFile(name.c_str(), work.data(), gZColorLevels, count);
    if (result == 1 || result == 2) {
        status = 2;
        return;
    }
    if (result == 3) {
        status = 3;
        if (kind == kColorKindZ) std::fill(gZColorLevels, gZColorLevels + std::min(count, kZColorLevelCount), -1);
        return;
    }
    // Held from every writer while its table is kept, but the table of its kind may be saved
    // back.
    if (oneTable) releaseHeldFileOwner(colorFileOwner(kind));
    holdReadFile(name, HeldFile::Read, colorFileOwner(kind));
    std::copy(work.begin(), work.end(), table);
}

const void* colorFileOwner(int kind) {
    static const char kOwners[kColorKindUniform + 1] = {};
    // The property tables, plain or seismic, are one editor's.
    if (kind == kColorKindSeismic) kind = kColorKindProperty;
    return kind >= 0 && kind <= kColorKindUniform ? &kOwners[kind] : nullptr;
}

void loadDefaultColorTables() {
    struct Entry {
        int kind;
        std::string* name;
        RgbColor* table;
        int count;
    } entries[] = {
        {kColorKindZone, &gColorTableFiles.zone, gZoneColorTable, kZoneColorTableSize},
        {kColorKindZ, &gColorTableFiles.z, gZColorTable, kColorTableSize},
        {kColorKindFeature, &gColorTableFiles.feature, gFeatureColorTable, kColorTableSize},
        {kColorKindTime, &gColorTableFiles.time, gTimeColorTable, kColorTableSize},
        {kColorKindUniform, &gColorTableFiles.uniform, gUniformColorTable, kColorTableSize},
    };
    for (Entry& entry : entries) {
        *entry.name = "defaults";
        int status = 0;
        loadColorFile(entry.kind, *entry.name, entry.table, entry.count, status);
    }
}
