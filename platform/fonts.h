// Bitmap fonts for GL text.
//
// A font is a TrueType face found through fontconfig and rasterised by FreeType without
// anti-aliasing, at a given pixel size. Its metrics (advances, ascent, descent) are known as
// soon as it is created, without any GL context; its glyphs become GL display lists, one per
// character code, each drawing the glyph with glBitmap and moving the raster position by
// the glyph's advance, so that a text drawn list by list ends exactly where the measured
// width says.
//
// Texts are byte strings in the Windows-1252 character set, the encoding the viewer's files
// and menus use: codes 32..126 are ASCII, 160..255 Latin-1, 128..159 the Windows additions;
// codes below 32, 127 and the unassigned codes draw nothing and do not advance.
//
// Main thread only.
#pragma once

#include <string>

struct PlatformFont;

// Style bits of platformCreateFont.
constexpr int kFontBold = 1;
constexpr int kFontItalic = 2;

// The family that stands in for a face name of the viewer's font table on this platform:
// "Arial" -> "Liberation Sans", "Courier New" -> "Liberation Mono", "Times New Roman" ->
// "Liberation Serif"; any other name is returned as it is.
std::string platformFontFamilyFor(const std::string& faceName);

// Creates a font: face name (translated by platformFontFamilyFor), style bits, em height in
// pixels (1..1000) and horizontal em size in pixels (0 for the same as the height). Result:
// the font, or null with *error (when given) saying what is missing, e.g. that fontconfig
// has no "Liberation Sans" Bold. A substitute of another family is refused, never used.
PlatformFont* platformCreateFont(const std::string& faceName, int style, int pixelHeight,
                                 int pixelWidth = 0, std::string* error = nullptr);
// Frees the font (its display lists are not touched: see platformFontDeleteLists).
void platformDestroyFont(PlatformFont* font);

// The font file that fontconfig chose, and the family and style names inside it.
std::string platformFontFile(const PlatformFont* font);
std::string platformFontFamily(const PlatformFont* font);
std::string platformFontStyleName(const PlatformFont* font);

// Advance of one character code in pixels (0 for codes that draw nothing).
int platformFontAdvance(const PlatformFont* font, unsigned char code);
// Width of a text in pixels: the sum of its characters' advances (no kerning, as the
// display lists draw it).
int platformFontTextWidth(const PlatformFont* font, const std::string& text);
// Ascent above and descent below the baseline in pixels (both >= 0), and their sum.
int platformFontAscent(const PlatformFont* font);
int platformFontDescent(const PlatformFont* font);
int platformFontHeight(const PlatformFont* font);
// Average advance of the lower-case letters a..z (what a GDI font calls its average width).
int platformFontAverageWidth(const PlatformFont* font);

// Compiles list base + code for code = first .. first + count - 1 (codes 0..255) in the
// current GL context. The lists must have been reserved (glGenLists). Returns 1, or 0 when
// no GL context is current or the arguments are out of range.
int platformFontBuildLists(const PlatformFont* font, unsigned int listBase, int first,
                           int count);

// 1 when a GL context is current on this thread.
int platformHasCurrentGlContext();

// Vertical resolution of the first display in pixels, or 0 when it cannot be had (no video
// subsystem). Decides between the large and the small font set.
int platformDisplayHeight();
