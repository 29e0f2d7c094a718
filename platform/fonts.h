// Bitmap fonts for GL text.
//
// A font is a TrueType face found through fontconfig and rasterised by FreeType without
// anti-aliasing, at a given pixel size. Its metrics (advances, ascent, descent) are known as
// soon as it is created, without any GL context. A text is drawn as glBitmap draws its
// glyphs one by one, each moving the raster position by the glyph's advance, so that it ends
// exactly where the measured width says: from a texture of the font's glyphs where that
// gives the same pixels, else with glBitmap itself.
//
// Texts are byte strings in the Windows-1252 character set, the encoding the viewer's files
// and menus use: codes 32..126 are ASCII, 160..255 Latin-1, 128..159 the Windows additions;
// codes below 32, 127 and the unassigned codes draw nothing and do not advance. A text of
// well-formed UTF-8 that holds a byte beyond ASCII (a name typed or given by the system) is
// drawn and measured as the characters it encodes, "é" as one letter; a character beyond
// those of Windows-1252 gets its glyph from the font's file on first use (drawn with
// glBitmap), and draws nothing where the face has none.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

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
// A font asked for ahead of use: platformCreateFont's arguments.
struct PlatformFontRequest {
  std::string faceName;
  int style = 0;
  int pixelHeight = 0;
  int pixelWidth = 0;
};
// Starts making the fonts on a thread of their own while the caller goes on (the glyphs'
// rasterising takes some milliseconds a font). The first platformCreateFont call with the
// same arguments as a request gets that font (waiting for it if it is still being made), or
// its error; a later call, or one that matches no request, makes its font itself. A request
// asked for twice is made twice, for two calls.
void platformPrepareFonts(const std::vector<PlatformFontRequest>& requests);
// Frees the font and its glyph texture in the current context's share group (textures in
// other share groups go with their contexts).
void platformDestroyFont(PlatformFont* font);

// The font file that fontconfig chose, and the family and style names inside it.
std::string platformFontFile(const PlatformFont* font);
std::string platformFontFamily(const PlatformFont* font);
std::string platformFontStyleName(const PlatformFont* font);

// Advance of one character code in pixels (0 for codes that draw nothing).
int platformFontAdvance(const PlatformFont* font, unsigned char code);
// Width of a text in pixels: the sum of its characters' advances (no kerning, as glBitmap
// draws it).
int platformFontTextWidth(const PlatformFont* font, const std::string& text);
// Ascent above and descent below the baseline in pixels (both >= 0), and their sum.
int platformFontAscent(const PlatformFont* font);
int platformFontDescent(const PlatformFont* font);
int platformFontHeight(const PlatformFont* font);
// Average advance of the lower-case letters a..z (what a GDI font calls its average width).
int platformFontAverageWidth(const PlatformFont* font);

// Draws the text at the current raster position with one glBitmap per character, moving
// the raster position by each advance (compiled, as GL commands are, into a display list
// being compiled). Returns 1, or 0 when no GL context is current.
int platformFontDrawBitmaps(const PlatformFont* font, const std::string& text);

// Draws the text at the current raster position exactly as platformFontDrawBitmaps would (the
// raster colour and depth, each glyph where glBitmap puts it, the raster position moved by
// the text's width), as textured quads from one texture of the font's glyphs made once per
// share group of contexts. Far cheaper than glBitmap, which makes the GL allocate and copy
// for every glyph drawn. Returns 1 when the text was drawn (nothing is drawn from an invalid
// raster position, as with glBitmap), 0 when nothing was done because the quads cannot stand
// in for glBitmap in the current state (selection or feedback, a list being compiled, a
// shader program, texturing, fog or an alpha test enabled, a raster alpha of 0, no context
// made by this layer): the caller then draws with platformFontDrawBitmaps.
int platformFontDrawText(PlatformFont* font, const std::string& text);

// 1 when a GL context is current on this thread.
int platformHasCurrentGlContext();

// Vertical resolution of the first display in pixels, or 0 when it cannot be had (no video
// subsystem). Decides between the large and the small font set.
int platformDisplayHeight();
