// Colour tables of the viewer: one global table per kind (zones, Z ranges, features, time
// steps, uniform data-file colours; property tables belong to their owners), their
// built-in defaults, the text colour files that replace them, the 72-colour palette, the
// reversal of the zone and Z tables and the black/white swap of the background.
//
// A colour is three ints meant to lie in 0..255. Tables are plain arrays indexed from 0.
// A colour file never crashes the reader and never leaves a table half-written: a file
// that fails to read leaves the caller's table exactly as it was. The library knows
// nothing of windows; what the viewer must do after a background swap, how a colour-key
// entry maps to a table position and where a file open is logged reach it through the
// hooks at the end of this header.
#pragma once

#include <string>

struct WriteNotice;

// ---------------------------------------------------------------------------------------
// Types and tables
// ---------------------------------------------------------------------------------------

struct RgbColor {
    int red;
    int green;
    int blue;
};

inline bool operator==(const RgbColor& a, const RgbColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
inline bool operator!=(const RgbColor& a, const RgbColor& b) { return !(a == b); }

// The kind argument of the loading operations. Kind 6 does not exist.
enum ColorTableKind : int {
    kColorKindProperty = 0,
    kColorKindZone = 1,
    kColorKindZ = 2,
    kColorKindFeature = 3,
    kColorKindTime = 4,
    kColorKindBasePalette = 5,
    kColorKindSeismic = 7,
    kColorKindUniform = 8
};

constexpr int kColorTableSize = 64;       // every table but the zones
constexpr int kZoneColorTableSize = 256;  // zone colours
constexpr int kBasePaletteSize = 8;
constexpr int kPaletteSize = 72;          // base palette then the built-in Z table
constexpr int kZColorLevelCount = 64;

// File-type codes of the colour files (the registry's numbering).
constexpr int kFileTypeFeatureColors = 40;   // ".fclr"
constexpr int kFileTypePropertyColors = 70;  // ".pclr"
constexpr int kFileTypeTimeColors = 90;      // ".tclr"
constexpr int kFileTypeZColors = 119;        // ".zclr", entries with index and level
constexpr int kFileTypeZoneColors = 120;     // ".znclr"

// The longest line a colour file may hold (without its newline); longer lines are refused.
constexpr int kMaxColorFileLine = 243;

extern RgbColor gZoneColorTable[kZoneColorTableSize];
extern RgbColor gZColorTable[kColorTableSize];
extern int gZColorLevels[kZColorLevelCount];
extern RgbColor gFeatureColorTable[kColorTableSize];
extern RgbColor gTimeColorTable[kColorTableSize];
extern RgbColor gUniformColorTable[kColorTableSize];

// Names of the colour files the tables were last loaded from; "defaults" means the
// built-in table. Written to and read from vue files by their owners.
struct ColorTableFiles {
    std::string zone = "defaults";
    std::string z = "defaults";
    std::string feature = "defaults";
    std::string time = "defaults";
    std::string uniform = "defaults";
};
extern ColorTableFiles gColorTableFiles;

// ---------------------------------------------------------------------------------------
// Installation directory and version
// ---------------------------------------------------------------------------------------

// Sets the installation's etc directory where the maker default colour files are looked
// for (a '/' is added when missing); null or "" means none. Forgets the maker files read
// so far, so the next default request reads them from the new place.
void setColorEtcDirectory(const char* directory);
// The etc directory set above, ending in '/', or "" when none is known.
const std::string& getColorEtcDirectory();
// The version text written into the header line of colour files ("8.0" until set).
void setColorFileVersion(const char* version);

// ---------------------------------------------------------------------------------------
// Colour files
// ---------------------------------------------------------------------------------------

// The colour-file type of a path by its extension (case ignored): one of the kFileType
// codes above, or 0 when the extension is no colour-file extension.
int getColorFileType(const char* path);

// Reads one colour file into table (count entries). levels (may be null) receives the
// levels of a Z colour file for indices below 64. Entries the file does not give keep
// what table held. Numbers read by the one rule of integers (scanIntegerText).
// Returns 0 read, 1 the extension is no colour-file extension, 2 the file cannot be
// opened, 3 a line does not parse (or is over-long, or gives a component outside 0 to 255). On 1, 2 and 3 table and levels are
// untouched and the last error names the file (and the line for 3).
int readColorFile(const char* path, RgbColor* table, int* levels, int count);

// Writes a colour file of count entries from three component arrays; with levels it is a
// Z colour file (index, R, G, B, level per line, index of entry 0 is 9). The file is
// written through the one writer (data/replacing_file.h), as every file the user names and
// the colour editor's backup are: the user's own link stays a link to the updated file, the
// file replaced keeps its mode, group and access list, and another user's file in a sticky
// folder is refused.
// Returns 0, or 1 when it cannot be created or written (the last error says why; the
// target is then untouched). notice, when given, receives what the writer says of a write
// that went through (empty for nothing), such as a file's other names keeping the old content.
int writeColorFile(const char* path, int count, const int* red, const int* green,
                   const int* blue, const int* levels, WriteNotice* notice = nullptr);
// The same from a table of colours.
int writeColorTable(const char* path, const RgbColor* table, int count, const int* levels,
                    WriteNotice* notice = nullptr);

// Loads a table of a kind. name holds a path or "defaults" and may be replaced by the
// name actually used ("cf0" + extension in the current directory stands in for
// "defaults" for kinds 0 to 4). count is 64, or 256 for zones. status receives 0 the file
// was read, 1 the built-in defaults were used, 2 the file cannot be read or is no colour
// file, 3 a line does not parse. On 2 and 3 table is left exactly as it was (on 3 for the
// Z kind the words of gZColorLevels become -1).
void loadColorFile(int kind, std::string& name, RgbColor* table, int count, int& status);
// The owner (data/held_files.h) of the colour files read as tables of a kind: a table of
// that kind may be saved back into them, nothing else written there.
const void* colorFileOwner(int kind);

// Resets the zone, Z, feature, time and uniform tables to their defaults (file names
// "defaults", or the "cf0" files of the current directory).
void loadDefaultColorTables();

// ---------------------------------------------------------------------------------------
// Built-in defaults and the palette
// ---------------------------------------------------------------------------------------

// Copies the default table of a kind into out (64 entries; 256 for zones, 8 for the base
// palette). The maker file of the kind in the etc directory is read once, at the first
// request; when it reads, its entries replace the compiled-in ones (entries it does not
// give are black). Nothing is written for an unknown kind.
void getDefaultColorTable(int kind, RgbColor* out);
void getDefaultPropertyColors(RgbColor* out);
void getDefaultZoneColors(RgbColor* out);
void getDefaultZColors(RgbColor* out);
void getDefaultFeatureColors(RgbColor* out);
void getDefaultSeismicColors(RgbColor* out);
void getDefaultUniformColors(RgbColor* out);

// The compiled-in table of a kind (64 entries; 256 for zones, 8 for the base palette),
// whatever the maker files say; null for an unknown kind.
const RgbColor* getBuiltInColorTable(int kind);
// The maker file name of a kind ("qli.zclr" ...), or null for the base palette and
// unknown kinds.
const char* getMakerColorFileName(int kind);

// Palette colour of an index 1..72 (clamped into that range): 1..8 the base palette,
// 9..72 the compiled-in Z table. Components as their low bytes, or as ints.
void getPaletteColor(int index, unsigned char rgb[3]);
void getPaletteRgb(int index, int& red, int& green, int& blue);

// The colour-file extension of a colour-editor kind (0 property, 1 zone, 2 Z, 3 feature,
// 4 time, 5 uniform data), or "" for another kind.
const char* colorFileExtension(int editorKind);

// ---------------------------------------------------------------------------------------
// Reversal and the background
// ---------------------------------------------------------------------------------------

// How colour-key entries map onto table positions (the colour key owns both). Without
// installed functions the reversal has no entries to work on and does nothing.
struct ColorKeyMapping {
    // Number of entries to reverse for kind 1 (zones; the fault-block count when zone
    // colours are applied to fault blocks) or kind 2 (Z key entries).
    int (*entryCount)(int kind) = nullptr;
    // Table position of key entry i of the kind.
    int (*entryColorIndex)(int kind, int i) = nullptr;
};
void setColorKeyMapping(const ColorKeyMapping& mapping);

// Reverses the colours of the colour-key entries of the zone (kind 1) or Z (kind 2)
// table: position p(j) takes the colour position p(n-1-j) had. Other kinds do nothing.
void reorderColorTable(int kind);
// The same on a given table with an explicit entry count and mapping (null: identity).
// Positions outside the table are skipped.
void reverseColorEntries(RgbColor* table, int tableSize, int n, int (*positionOf)(int kind, int i),
                         int kind);

// Background, foreground and axes colours with the reverse-black/white switch ("bckgrndrgb",
// "forgrndrgb", "axesrgb", "bwswap") and the contrast grey level of annotation colour 1.
struct BackgroundColors {
    RgbColor background{0, 0, 0};
    RgbColor foreground{255, 255, 255};
    RgbColor axes{255, 255, 255};
    int reverseBlackWhite = 0;
    int contrastGrey = 255;
};
extern BackgroundColors gBackgroundColors;

// Installed by the viewer: gives the model windows their clear colour, the titles their
// colours and reloads the annotation after a change of the colours above.
void setBackgroundChangeHandler(void (*handler)(const BackgroundColors& colors));

// Applies the reverse-black/white switch: on, a black background with a white foreground
// becomes white with black (white axes become black), contrast grey 0; off, the reverse,
// contrast grey 255. Any other combination stays. Then the handler passes them on.
void adjustColorsForBackground();

// ---------------------------------------------------------------------------------------
// Logging
// ---------------------------------------------------------------------------------------

// Installed by the viewer when a log file is open: records each colour-file open.
void setColorFileOpenLogger(void (*logger)(const char* path, const char* mode));
