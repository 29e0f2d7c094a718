// The kernel's five built-in stroke-glyph sets and the character maps that index them.
//
// Glyphs are integer designs in the Hershey convention: x grows to the right, y downward,
// capitals run from y = -12 to the baseline y = 9 (design height 21). Each glyph is stored
// as its left and right side-bearings, then (x, y) stroke pairs in which (-64, 0) lifts the
// pen before the next point, ended by (-64, -64). The tables themselves
// (krt_glyph_tables.cpp) are generated from the public-domain Hershey data by
// tools/lib/glyph_table_writer; the kernel, its tests and that generator include this header.
#pragma once

// A character's entry in a map is its 1-based position in the map string, compared byte by
// byte; the basic map sends every character it lacks to its blank (entry 47).
constexpr const char kBasicCharacterMap[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.()-+*/=$ ";
constexpr const char kLowerCaseCharacterMap[] = "abcdefghijklmnopqrstuvwxyz";
constexpr const char kPunctuationCharacterMap[] = "!\"#%&':;?[]{}<>@~";
// The 90-character sets: the basic map, then the lower-case map, then the punctuation map.
constexpr const char kExtendedCharacterMap[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.()-+*/=$ abcdefghijklmnopqrstuvwxyz!\"#%&':;?[]{}<>@~";

constexpr int kGlyphPenUp = -64;  // x of a pen-up pair; (-64, -64) ends a glyph

struct BuiltinGlyphSet {
    float designHeight;    // 21 in every set
    int glyphCount;        // entries of the map
    const int* index;      // per entry: start (1-based word position) and word count
    int wordCount;
    const int* words;      // per glyph: left, right bearing, stroke pairs, (-64, -64)
    int blankEntry;        // entry of the blank character, 0 when the set has none
    float baselineOffset;  // -9 in every set
};

// Roman simplex: capitals, digits and signs; lower case; punctuation.
extern const BuiltinGlyphSet kBasicGlyphs;
extern const BuiltinGlyphSet kLowerCaseGlyphs;
extern const BuiltinGlyphSet kPunctuationGlyphs;
// The 90-character sets of font 3 (Roman complex) and font 2 (Roman duplex).
extern const BuiltinGlyphSet kComplexGlyphs;
extern const BuiltinGlyphSet kDuplexGlyphs;
