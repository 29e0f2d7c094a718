// Colour tables: the global tables, the built-in defaults with their maker files, the
// palette, the reversal of the zone and Z tables and the background swap.
#include "color/color_tables.h"

#include <algorithm>
#include <vector>

#include "color/color_builtin.h"

// ---------------------------------------------------------------------------------------
// Global tables
// ---------------------------------------------------------------------------------------

RgbColor gZoneColorTable[kZoneColorTableSize];
RgbColor gZColorTable[kColorTableSize];
int gZColorLevels[kZColorLevelCount];
RgbColor gFeatureColorTable[kColorTableSize];
RgbColor gTimeColorTable[kColorTableSize];
RgbColor gUniformColorTable[kColorTableSize];
ColorTableFiles gColorTableFiles;
BackgroundColors gBackgroundColors;

namespace {

// Until the defaults are loaded the tables hold the compiled-in colours, so that nothing
// draws black before start-up has run.
struct InitialTables {
    InitialTables() {
        std::copy(builtInZoneTable(), builtInZoneTable() + kZoneColorTableSize, gZoneColorTable);
        std::copy(builtInRampTable(), builtInRampTable() + kColorTableSize, gZColorTable);
        std::copy(builtInFeatureTable(), builtInFeatureTable() + kColorTableSize, gFeatureColorTable);
        std::copy(builtInRampTable(), builtInRampTable() + kColorTableSize, gTimeColorTable);
        std::copy(builtInUniformTable(), builtInUniformTable() + kColorTableSize, gUniformColorTable);
        // The compiled-in ramp carries colours only, so every level starts at -1, which lies
        // outside the range of table positions.
        std::fill(gZColorLevels, gZColorLevels + kZColorLevelCount, -1);
    }
};
// The constructor runs during static initialisation. The arrays it fills have no initialisers of
// their own, so nothing runs later that would overwrite the colours copied in.
const InitialTables gInitialTables;

std::string gEtcDirectory;
void (*gBackgroundHandler)(const BackgroundColors&) = nullptr;
ColorKeyMapping gColorKeyMapping;

// ---------------------------------------------------------------------------------------
// Built-in defaults and maker files
// ---------------------------------------------------------------------------------------

// One source of defaults: a maker file read once into a cache, else the compiled-in table.
struct DefaultSource {
    const char* makerFile;
    int size;
    const RgbColor* (*builtIn)();
    // Cleared before the read is tried, so a maker file that fails is not tried again until
    // setColorEtcDirectory sets this back.
    bool firstUse = true;
    // 0 only after readColorFile succeeds; any other value sends copyDefaults to the compiled-in
    // table.
    int readStatus = 1;
    std::vector<RgbColor> cache;

    DefaultSource(const char* file, int entries, const RgbColor* (*table)())
        : makerFile(file), size(entries), builtIn(table) {}
};

// Indexes gDefaultSources, so the enumerators and the rows there must keep the same order.
enum DefaultSourceIndex { kSourceProperty, kSourceZone, kSourceZ, kSourceFeature, kSourceSeismic,
                          kSourceUniform, kSourceCount };

DefaultSource gDefaultSources[kSourceCount] = {
    {"qli.pclr", kColorTableSize, builtInRampTable},
    {"qli.znclr", kZoneColorTableSize, builtInZoneTable},
    {"qli.zclr", kColorTableSize, builtInRampTable},
    {"qli.fclr", kColorTableSize, builtInFeatureTable},
    {"qliseis.pclr", kColorTableSize, builtInSeismicTable},
    {"qliunidata.fclr", kColorTableSize, builtInUniformTable},
};

// Time steps share the Z source, so both kinds get the same defaults from one cached file. The
// base palette has no maker file and gives -1, as unknown kinds do.
int sourceOfKind(int kind) {
    switch (kind) {
        case kColorKindProperty: return kSourceProperty;
        case kColorKindZone: return kSourceZone;
        case kColorKindZ:
        case kColorKindTime: return kSourceZ;
        case kColorKindFeature: return kSourceFeature;
        case kColorKindSeismic: return kSourceSeismic;
        case kColorKindUniform: return kSourceUniform;
        default: return -1;
    }
}

// Writes source.size entries, so out must hold 256 colours for zones and 64 for the other sources.
void copyDefaults(DefaultSource& source, RgbColor* out) {
    if (source.firstUse) {
        source.firstUse = false;
        // Black first, because a maker file need not give every entry and readColorFile leaves the
        // missing ones as they were.
        source.cache.assign(source.size, RgbColor{0, 0, 0});
        if (!gEtcDirectory.empty()) {
            std::string path = gEtcDirectory + source.makerFile;
            // A maker file that does not read is silently replaced by the compiled-in table.
            source.readStatus = readColorFile(path.c_str(), source.cache.data(), nullptr, source.size);
        }
    }
    if (source.readStatus == 0) {
        std::copy(source.cache.begin(), source.cache.end(), out);
    } else {
        const RgbColor* table = source.builtIn();
        std::copy(table, table + source.size, out);
    }
}

}  // namespace

void setColorEtcDirectory(const char* directory) {
    gEtcDirectory = directory ? directory : "";
    // back() needs a non-empty string, and the added slash lets copyDefaults join directory and
    // file name directly.
    if (!gEtcDirectory.empty() && gEtcDirectory.back() != '/') gEtcDirectory += '/';
    for (DefaultSource& source : gDefaultSources) {
        source.firstUse = true;
        // Needed when the new directory is empty: copyDefaults then reads nothing, and an old 0
        // would make it hand out the black entries it has just put in the cache.
        source.readStatus = 1;
        source.cache.clear();
    }
}

const std::string& getColorEtcDirectory() { return gEtcDirectory; }

void getDefaultColorTable(int kind, RgbColor* out) {
    if (!out) return;
    if (kind == kColorKindBasePalette) {
        std::copy(builtInBasePalette(), builtInBasePalette() + kBasePaletteSize, out);
        return;
    }
    int source = sourceOfKind(kind);
    if (source >= 0) copyDefaults(gDefaultSources[source], out);
}

void getDefaultPropertyColors(RgbColor* out) { getDefaultColorTable(kColorKindProperty, out); }
void getDefaultZoneColors(RgbColor* out) { getDefaultColorTable(kColorKindZone, out); }
void getDefaultZColors(RgbColor* out) { getDefaultColorTable(kColorKindZ, out); }
void getDefaultFeatureColors(RgbColor* out) { getDefaultColorTable(kColorKindFeature, out); }
void getDefaultSeismicColors(RgbColor* out) { getDefaultColorTable(kColorKindSeismic, out); }
void getDefaultUniformColors(RgbColor* out) { getDefaultColorTable(kColorKindUniform, out); }

// Returns the table itself, not a copy, and reads no file.
const RgbColor* getBuiltInColorTable(int kind) {
    if (kind == kColorKindBasePalette) return builtInBasePalette();
    int source = sourceOfKind(kind);
    return source >= 0 ? gDefaultSources[source].builtIn() : nullptr;
}

const char* getMakerColorFileName(int kind) {
    int source = sourceOfKind(kind);
    return source >= 0 ? gDefaultSources[source].makerFile : nullptr;
}

// ---------------------------------------------------------------------------------------
// Palette and extensions
// ---------------------------------------------------------------------------------------

void getPaletteRgb(int index, int& red, int& green, int& blue) {
    index = std::clamp(index, 1, kPaletteSize);
    // Index 8 is the last base colour, 9 is entry 0 of the ramp and 72 its entry 63. Using the
    // compiled-in tables keeps the palette the same whatever the maker files hold.
    const RgbColor& c = index <= kBasePaletteSize ? builtInBasePalette()[index - 1]
                                                  : builtInRampTable()[index - 9];
    red = c.red;
    green = c.green;
    blue = c.blue;
}

void getPaletteColor(int index, unsigned char rgb[3]) {
    int red, green, blue;
    getPaletteRgb(index, red, green, blue);
    rgb[0] = static_cast<unsigned char>(red & 0xFF);
    rgb[1] = static_cast<unsigned char>(green & 0xFF);
    rgb[2] = static_cast<unsigned char>(blue & 0xFF);
}

// These numbers part from ColorTableKind at 5, which is uniform data here and the base palette
// there. Kinds 3 and 5 share an extension.
const char* colorFileExtension(int editorKind) {
    switch (editorKind) {
        case 0: return ".pclr";
        case 1: return ".znclr";
        case 2: return ".zclr";
        case 3: return ".fclr";
        case 4: return ".tclr";
        case 5: return ".fclr";
        default: return "";
    }
}

// ---------------------------------------------------------------------------------------
// Reversal
// ---------------------------------------------------------------------------------------

void setColorKeyMapping(const ColorKeyMapping& mapping) { gColorKeyMapping = mapping; }

// Collects positions and colours first, then writes from the saved copy, so that no write spoils a
// later read. With positions 5, 2, 9, place 5 gets the colour of 9, 2 keeps its own and 9 gets
// that of 5. Where entries share a position, the last write stands.
void reverseColorEntries(RgbColor* table, int tableSize, int n, int (*positionOf)(int kind, int i),
                         int kind) {
    if (!table || n <= 1) return;
    n = std::min(n, tableSize);
    std::vector<int> positions(n);
    std::vector<RgbColor> saved(n);
    for (int i = 0; i < n; ++i) {
        positions[i] = positionOf ? positionOf(kind, i) : i;
        if (positions[i] >= 0 && positions[i] < tableSize) saved[i] = table[positions[i]];
    }
    for (int j = 0; j < n; ++j) {
        int to = positions[j];
        int from = positions[n - 1 - j];
        // An entry whose partner lies outside the table keeps its colour, since the test skips
        // both members of the pair.
        if (to < 0 || to >= tableSize || from < 0 || from >= tableSize) continue;
        table[to] = saved[n - 1 - j];
    }
}

// Only entryCount is required; without entryColorIndex the entries are taken as positions 0 to n -
// 1. A count of 0 or 1 changes nothing. For Z the colours move while gZColorLevels stays as it is.
void reorderColorTable(int kind) {
    if (kind != kColorKindZone && kind != kColorKindZ) return;
    if (!gColorKeyMapping.entryCount) return;
    int n = gColorKeyMapping.entryCount(kind);
    if (kind == kColorKindZone) {
        reverseColorEntries(gZoneColorTable, kZoneColorTableSize, n, gColorKeyMapping.entryColorIndex, kind);
    } else {
        reverseColorEntries(gZColorTable, kColorTableSize, n, gColorKeyMapping.entryColorIndex, kind);
    }
}

// ---------------------------------------------------------------------------------------
// Background and foreground
// ---------------------------------------------------------------------------------------

void setBackgroundChangeHandler(void (*handler)(const BackgroundColors& colors)) {
    // One handler is held: a later call replaces it, and null turns the notification off.
    gBackgroundHandler = handler;
}

void adjustColorsForBackground() {
    const RgbColor black{0, 0, 0};
    const RgbColor white{255, 255, 255};
    BackgroundColors& c = gBackgroundColors;
    // Background and foreground must both match before anything is swapped, so a second call with
    // the same switch changes no colour, and a blue background, for example, stays blue.
    if (c.reverseBlackWhite) {
        c.contrastGrey = 0;
        if (c.background == black && c.foreground == white) {
            c.background = white;
            c.foreground = black;
            // The axes follow only if they were white; red axes stay red.
            if (c.axes == white) c.axes = black;
        }
    } else {
        c.contrastGrey = 255;
        if (c.background == white && c.foreground == black) {
            c.background = black;
            c.foreground = white;
            if (c.axes == black) c.axes = white;
        }
    }
    // Reached on every call, even when no colour was swapped; contrastGrey has been set either
    // way.
    if (gBackgroundHandler) gBackgroundHandler(c);
}
