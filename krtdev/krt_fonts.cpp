// Stroke fonts: one character as a list of stroke points and an advance width, from the five
// built-in glyph sets or from a stroke-font file loaded on demand ("fontNN.def" in the font
// directory). Nothing here draws; the text routines and the viewer's axis labels do.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "data/sv_alloc.h"
#include "krtdev/krt_internal.h"
#include "data/input_file.h"
#include "platform/program_lines.h"

// ---------------------------------------------------------------------------- the font store
namespace {

constexpr int kFontStoreWords = 10000;
constexpr int kFontCodes = 128;  // codes 1..127

// The one loaded stroke font of the library.
struct StrokeFontStore {
    int loadedFont = 0;    // the font whose file was last read (0 before any)
    int height = 0;        // design height H
    int filled = 0;        // 1 when the file gave its height negative
    int baseline = 0;      // baseline offset b
    int owner[kFontCodes] = {};  // font number that defined each code, 0 undefined
    int start[kFontCodes] = {};  // 0-based word position of each code's glyph
    int count[kFontCodes] = {};  // its words: 2 + twice its point count
    int words[kFontStoreWords] = {};
    int wordsUsed = 0;
    int lastUnopenable = -1;  // last font whose file could not be opened
    int lastReported = -1;    // last font reported as unopenable
    std::optional<std::string> directory;  // unset means "."
};

StrokeFontStore gFontStore;

const float kDegreesToRadians = 0.017453292f;

// The string length and position that decide the first/last trim: the caller's, or those
// of setcnl while its override is on.
void trimPosition(int n, int i, int& count, int& position) {
    const KrtTextState& text = gKrtTextState;
    count = text.cnlFlag == 1 ? text.cnlCount : n;
    position = text.cnlFlag == 1 ? text.cnlPosition : i;
}

// Smallest and largest x of the stroke points among `pairs` (x, y) pairs, pen-ups excluded;
// the bearings stay when the glyph has no point.
void trimBearings(const int* pairs, int pairCount, int n, int i, float& left, float& right) {
    int count = 0, position = 0;
    trimPosition(n, i, count, position);
    if (position != 1 && position != count) return;
    int low = INT_MAX, high = INT_MIN;
    for (int k = 0; k < pairCount; ++k) {
        const int x = pairs[2 * k];
        if (x == kGlyphPenUp) continue;
        low = std::min(low, x);
        high = std::max(high, x);
    }
    if (low > high) return;
    if (position == 1) left = float(low);
    if (position == count) right = float(high);
}

// Writes the stroke pairs as points relative to the left bearing and the baseline, scaled by
// s and turned by `angle` degrees when it is not `noTurnBelow` or less; markers become the
// pen-up marker. Returns the points written (at most m, after `np` already written).
int emitStrokes(const int* pairs, int pairCount, float left, int baseline, float s, float angle,
                float noTurnBelow, int m, float* x, float* y, int np) {
    const float marker = gKrtTextState.penUpMarker;
    const bool turn = std::fabs(angle) > noTurnBelow;
    const float radians = angle * kDegreesToRadians;
    const float sine = std::sin(radians), cosine = std::cos(radians);
    for (int k = 0; k < pairCount && np < m; ++k, ++np) {
        if (pairs[2 * k] == kGlyphPenUp) {
            x[np] = marker;
            y[np] = 0;
            continue;
        }
        const float u = s * (float(pairs[2 * k]) - left);
        const float v = s * (float(-pairs[2 * k + 1] - baseline));
        x[np] = turn ? u * cosine - v * sine : u;
        y[np] = turn ? u * sine + v * cosine : v;
    }
    return np;
}

// One character of a built-in set: entry 0 (not in the map) gives np 0 and leaves w alone.
void builtinCharacter(const BuiltinGlyphSet& set, int entry, int n, int i, float h, float a,
                      int m, float* x, float* y, int& np, float& w) {
    if (entry < 1 || entry > set.glyphCount) {
        np = 0;
        return;
    }
    const int* glyph = set.words + set.index[2 * (entry - 1)] - 1;
    const int wordCount = set.index[2 * (entry - 1) + 1];
    const float s = std::fabs(h) / set.designHeight;
    float left = float(glyph[0]), right = float(glyph[1]);
    if (entry == set.blankEntry) {
        np = 1;
        if (m >= 1) x[0] = gKrtTextState.penUpMarker;
        w = s * (right - left);
        return;
    }
    // The stroke pairs run from the third word up to the (-64, -64) end pair.
    const int pairCount = (wordCount - 4) / 2;
    trimBearings(glyph + 2, pairCount, n, i, left, right);
    np = 1;
    if (h >= 0)
        np = emitStrokes(glyph + 2, pairCount, left, int(set.baselineOffset), s, a, 0.0f, m, x, y, 0);
    w = s * (right - left);
}

// ---------------------------------------------------------------------------- reading font files
// Free-format integers from a font file, with the rest of a line skippable.
class FontFileReader {
public:
    explicit FontFileReader(std::FILE* file) : file_(file) {}

    void skipLine() {
        int c;
        while ((c = std::getc(file_)) != EOF && c != '\n') {
        }
    }

    // The next integer; false at the end of the file or at a field that is not an integer.
    bool readInt(long long& value) {
        int c = std::getc(file_);
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',') c = std::getc(file_);
        std::string field;
        while (c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ',') {
            field += char(c);
            c = std::getc(file_);
        }
        // The separator stays for skipLine.
        if (c != EOF) std::ungetc(c, file_);
        if (field.empty()) return false;
        char* end = nullptr;
        errno = 0;
        const long long parsed = std::strtoll(field.c_str(), &end, 10);
        if (*end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
        value = parsed;
        return true;
    }

private:
    std::FILE* file_;
};

}  // namespace

int readfont(int font) {
    StrokeFontStore& store = gFontStore;
    if (font == store.lastUnopenable) return 1;
    char name[32];
    std::snprintf(name, sizeof name, "/font%.2d.def", font);
    const std::string path = store.directory.value_or(".") + name;
    std::FILE* file = openInputFile(path, "r");
    if (file == nullptr) {
        if (store.directory && font != store.lastReported) {
            platformWriteProgramLinef("readfont: Unable to open font file %s.", path.c_str());
            store.lastReported = font;
        }
        store.lastUnopenable = font;
        return 1;
    }
    for (int& owner : store.owner) owner = 0;
    store.wordsUsed = 0;
    store.filled = 0;
    store.height = 0;
    store.baseline = 0;

    FontFileReader reader(file);
    reader.skipLine();  // the title
    long long height = 0, baseline = 0;
    if (reader.readInt(height) && reader.readInt(baseline)) {
        store.filled = height < 0 ? 1 : 0;
        store.height = int(std::llabs(height));
        store.baseline = int(baseline);
        long long code = 0, left = 0, right = 0, points = 0;
        while (reader.readInt(code) && reader.readInt(left) && reader.readInt(right) &&
               reader.readInt(points)) {
            reader.skipLine();
            // A negative count cannot be a glyph: the font ends before it.
            if (points < 0) break;
            const long long values = 2 * points;
            if (code < 1 || code > 127) {
                long long discarded = 0;
                bool complete = true;
                for (long long k = 0; k < values && complete; ++k) complete = reader.readInt(discarded);
                if (!complete) break;
                continue;
            }
            if (store.wordsUsed + values + 2 > kFontStoreWords) {
                std::fclose(file);
                store.loadedFont = font;
                std::fprintf(stderr, "readfont: Not enough room for all of font %d.\n", font);
                return 0;
            }
            int* glyph = store.words + store.wordsUsed;
            glyph[0] = int(left);
            glyph[1] = int(right);
            bool complete = true;
            for (long long k = 0; k < values && complete; ++k) {
                long long value = 0;
                complete = reader.readInt(value);
                glyph[2 + k] = int(value);
            }
            // A glyph cut short by the end of the file is not kept.
            if (!complete) break;
            store.owner[code] = font;
            store.start[code] = store.wordsUsed;
            store.count[code] = int(values + 2);
            store.wordsUsed += int(values + 2);
        }
    }
    std::fclose(file);
    store.loadedFont = font;
    return 0;
}

void krtSetFontDir(const char* directory) {
    StrokeFontStore& store = gFontStore;
    store.directory.reset();
    if (directory != nullptr) store.directory = expandEnvPath(directory);
    // Another directory may hold the fonts the last one lacked.
    store.lastUnopenable = -1;
    store.lastReported = -1;
}

// ---------------------------------------------------------------------------- character maps
namespace {
void lookUp(const char* map, char c, int& entry) {
    entry = 0;
    for (int k = 0; map[k] != '\0'; ++k) {
        if (map[k] == c) {
            entry = k + 1;
            return;
        }
    }
}
}  // namespace

void qlchmp(char c, int& entry) {
    lookUp(kBasicCharacterMap, c, entry);
    if (entry == 0) entry = kBasicGlyphs.blankEntry;
}
void qlxlmp(char c, int& entry) { lookUp(kLowerCaseCharacterMap, c, entry); }
void qlxpmp(char c, int& entry) { lookUp(kPunctuationCharacterMap, c, entry); }
void qlxdmp(char c, int& entry) { lookUp(kExtendedCharacterMap, c, entry); }

// ---------------------------------------------------------------------------- character strokes
namespace {
using CharacterMap = void (*)(char, int&);
void mappedCharacter(CharacterMap map, const BuiltinGlyphSet& set, char c, int n, int i, float h,
                     float a, int m, float* x, float* y, int& np, float& w) {
    int entry = 0;
    map(c, entry);
    builtinCharacter(set, entry, n, i, h, a, m, x, y, np, w);
}
}  // namespace

void qlchar(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w) {
    mappedCharacter(qlchmp, kBasicGlyphs, c, n, i, h, a, m, x, y, np, w);
}
void qlxlcs(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w) {
    mappedCharacter(qlxlmp, kLowerCaseGlyphs, c, n, i, h, a, m, x, y, np, w);
}
void qlxpun(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w) {
    mappedCharacter(qlxpmp, kPunctuationGlyphs, c, n, i, h, a, m, x, y, np, w);
}
void qlxcpx(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w) {
    mappedCharacter(qlxdmp, kComplexGlyphs, c, n, i, h, a, m, x, y, np, w);
}
void qlxdpx(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w) {
    mappedCharacter(qlxdmp, kDuplexGlyphs, c, n, i, h, a, m, x, y, np, w);
}

void qlxchr(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w) {
    const int font = gKrtTextState.itpfnt;
    if (font == 2) {
        qlxdpx(c, n, i, h, a, m, x, y, np, w);
    } else if (font == 3) {
        qlxcpx(c, n, i, h, a, m, x, y, np, w);
    } else {
        qlxlcs(c, n, i, h, a, m, x, y, np, w);
        if (np <= 0) qlxpun(c, n, i, h, a, m, x, y, np, w);
    }
}

void qlfchr(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w) {
    if (n < 0) return;
    StrokeFontStore& store = gFontStore;
    const int font = gKrtTextState.itpfnt;
    if (font != store.loadedFont && readfont(font) != 0) {
        np = 0;
        return;
    }
    const int code = static_cast<unsigned char>(c);
    if (code < 1 || code > 127 || store.owner[code] != font || store.height <= 0) {
        np = 0;
        return;
    }
    const int* glyph = store.words + store.start[code];
    const int pairCount = (store.count[code] - 2) / 2;
    const float s = std::fabs(h) / float(store.height);
    float left = float(glyph[0]), right = float(glyph[1]);
    trimBearings(glyph + 2, pairCount, n, i, left, right);
    np = 1;
    if (h >= 0) {
        np = 0;
        // A filled font's glyph opens its first outline with a marker.
        if (store.filled && m >= 1) {
            x[0] = gKrtTextState.penUpMarker;
            y[0] = 0;
            np = 1;
        }
        np = emitStrokes(glyph + 2, pairCount, left, store.baseline, s, a, 0.001f, m, x, y, np);
    }
    w = s * (right - left);
}

void qlgchr(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w) {
    qlchar(c, n, i, h, a, m, x, y, np, w);
    int extended = 0;
    qlxchr(c, n, i, h, a, m, x, y, extended, w);
    if (extended != 0) np = extended;
    int loaded = 0;
    qlfchr(c, n, i, h, a, m, x, y, loaded, w);
    if (loaded != 0) np = loaded;
}

// ---------------------------------------------------------------------------- run-wide reset
void krtResetFontStore() { gFontStore = StrokeFontStore{}; }
