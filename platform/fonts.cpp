#include "platform/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <GL/gl.h>
#include <SDL.h>

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// ---------------------------------------------------------------- types

namespace {

struct Glyph {
  int width = 0;       // bitmap size in pixels
  int rows = 0;
  int left = 0;        // bitmap's left edge relative to the pen
  int top = 0;         // bitmap's top row relative to the baseline (upward)
  int advance = 0;     // pen move in pixels
  std::vector<uint8_t> bits;  // rows bottom-up, (width + 7) / 8 bytes each, MSB first
};

}  // namespace

struct PlatformFont {
  std::string file;
  std::string family;
  std::string styleName;
  int ascent = 0;
  int descent = 0;
  Glyph glyphs[256];
};

namespace {

FT_Library gFreeType = nullptr;

// Unicode code points of the Windows-1252 codes 128..159 (0 where the code is unassigned).
const uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code point a byte of text stands for, or 0 when it draws nothing.
unsigned int codePointOf(int code) {
  if (code < 32 || code == 127) return 0;
  if (code >= 128 && code < 160) return kWindows1252High[code - 128];
  return static_cast<unsigned int>(code);
}

int roundedPixels(FT_Pos value26dot6) {
  return static_cast<int>((value26dot6 + (value26dot6 >= 0 ? 32 : -32)) / 64);
}

bool initFreeType(std::string* error) {
  if (gFreeType) return true;
  if (FT_Init_FreeType(&gFreeType) != 0) {
    gFreeType = nullptr;
    if (error) *error = "the FreeType library cannot be initialised";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- font look-up

// Asks fontconfig for the family with the weight and slant of the style bits. Gives the
// file and face index, or false with the reason.
bool findFontFile(const std::string& family, int style, std::string* file, int* index,
                  std::string* error) {
  if (!FcInit()) {
    if (error) *error = "fontconfig cannot be initialised";
    return false;
  }
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, (style & kFontBold) ? FC_WEIGHT_BOLD
                                                              : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, (style & kFontItalic) ? FC_SLANT_ITALIC
                                                               : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);

  const char* styleText = (style & kFontBold) ? ((style & kFontItalic) ? "Bold Italic" : "Bold")
                                              : ((style & kFontItalic) ? "Italic" : "Regular");
  std::string wanted = "font \"" + family + "\" " + styleText;
  if (!match) {
    if (error) *error = wanted + " not found by fontconfig (install fonts-liberation2)";
    return false;
  }
  FcChar8* matchedFamily = nullptr;
  FcChar8* matchedFile = nullptr;
  int matchedWeight = 0;
  int matchedSlant = 0;
  int faceIndex = 0;
  bool ok = true;
  std::string why;
  if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) != FcResultMatch ||
      FcPatternGetString(match, FC_FILE, 0, &matchedFile) != FcResultMatch) {
    ok = false;
    why = wanted + " not found by fontconfig (install fonts-liberation2)";
  } else if (strcasecmp(reinterpret_cast<const char*>(matchedFamily), family.c_str()) != 0) {
    // Fontconfig always finds something; a different family would change every text's
    // width, so it is refused.
    ok = false;
    why = wanted + " not installed (fontconfig offers \"" +
          reinterpret_cast<const char*>(matchedFamily) + "\"; install fonts-liberation2)";
  } else {
    FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
    FcPatternGetInteger(match, FC_SLANT, 0, &matchedSlant);
    FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex);
    bool boldOk = ((style & kFontBold) != 0) == (matchedWeight >= FC_WEIGHT_DEMIBOLD);
    bool italicOk = ((style & kFontItalic) != 0) == (matchedSlant != FC_SLANT_ROMAN);
    if (!boldOk || !italicOk) {
      ok = false;
      why = wanted + " not installed (only another style of the family was found)";
    } else {
      *file = reinterpret_cast<const char*>(matchedFile);
      *index = faceIndex;
    }
  }
  FcPatternDestroy(match);
  if (!ok && error) *error = why;
  return ok;
}

// ---------------------------------------------------------------- rasterising

// Renders one glyph as a one-bit bitmap and converts it to glBitmap's bottom-up rows.
void renderGlyph(FT_Face face, unsigned int codePoint, Glyph* glyph) {
  FT_UInt index = FT_Get_Char_Index(face, codePoint);
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP ||
      slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
  }
  glyph->advance = roundedPixels(slot->advance.x);
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph->width = static_cast<int>(bitmap.width);
  glyph->rows = static_cast<int>(bitmap.rows);
  glyph->left = slot->bitmap_left;
  glyph->top = slot->bitmap_top;
  int rowBytes = (glyph->width + 7) / 8;
  glyph->bits.assign(static_cast<size_t>(rowBytes) * glyph->rows, 0);
  int pitch = bitmap.pitch;
  for (int row = 0; row < glyph->rows; ++row) {
    const unsigned char* source = pitch >= 0
        ? bitmap.buffer + static_cast<ptrdiff_t>(row) * pitch
        : bitmap.buffer + static_cast<ptrdiff_t>(glyph->rows - 1 - row) * (-pitch);
    std::copy(source, source + rowBytes,
              glyph->bits.begin() + static_cast<ptrdiff_t>(glyph->rows - 1 - row) * rowBytes);
  }
}

}  // namespace

// ---------------------------------------------------------------- creation

std::string platformFontFamilyFor(const std::string& faceName) {
  if (strcasecmp(faceName.c_str(), "Arial") == 0) return "Liberation Sans";
  if (strcasecmp(faceName.c_str(), "Courier New") == 0) return "Liberation Mono";
  if (strcasecmp(faceName.c_str(), "Times New Roman") == 0) return "Liberation Serif";
  return faceName;
}

PlatformFont* platformCreateFont(const std::string& faceName, int style, int pixelHeight,
                                 int pixelWidth, std::string* error) {
  if (pixelHeight < 1 || pixelHeight > 1000 || pixelWidth < 0 || pixelWidth > 1000) {
    if (error) *error = "font size " + std::to_string(pixelWidth) + "x" +
                        std::to_string(pixelHeight) + " pixels is out of range";
    return nullptr;
  }
  if (!initFreeType(error)) return nullptr;
  std::string family = platformFontFamilyFor(faceName);
  std::string file;
  int faceIndex = 0;
  if (!findFontFile(family, style, &file, &faceIndex, error)) return nullptr;

  FT_Face face = nullptr;
  if (FT_New_Face(gFreeType, file.c_str(), faceIndex, &face) != 0) {
    if (error) *error = "font file \"" + file + "\" cannot be read";
    return nullptr;
  }
  if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelWidth),
                         static_cast<FT_UInt>(pixelHeight)) != 0) {
    FT_Done_Face(face);
    if (error) *error = "font file \"" + file + "\" cannot be scaled to " +
                        std::to_string(pixelHeight) + " pixels";
    return nullptr;
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);

  auto* font = new PlatformFont;
  font->file = file;
  font->family = face->family_name ? face->family_name : family;
  font->styleName = face->style_name ? face->style_name : "";
  // Line metrics: the face's ascender and descender at this size (the Liberation faces
  // carry the same vertical metrics as the faces they stand in for).
  font->ascent = roundedPixels(face->size->metrics.ascender);
  font->descent = -roundedPixels(face->size->metrics.descender);
  for (int code = 0; code < 256; ++code) {
    unsigned int codePoint = codePointOf(code);
    if (codePoint != 0) renderGlyph(face, codePoint, &font->glyphs[code]);
  }
  FT_Done_Face(face);
  // A glyph reaching beyond the line metrics widens them, so that the height covers ink.
  for (const Glyph& glyph : font->glyphs) {
    if (glyph.rows == 0) continue;
    font->ascent = std::max(font->ascent, glyph.top);
    font->descent = std::max(font->descent, glyph.rows - glyph.top);
  }
  return font;
}

void platformDestroyFont(PlatformFont* font) { delete font; }

// ---------------------------------------------------------------- metrics

std::string platformFontFile(const PlatformFont* font) { return font ? font->file : ""; }
std::string platformFontFamily(const PlatformFont* font) { return font ? font->family : ""; }
std::string platformFontStyleName(const PlatformFont* font) {
  return font ? font->styleName : "";
}

int platformFontAdvance(const PlatformFont* font, unsigned char code) {
  return font ? font->glyphs[code].advance : 0;
}

int platformFontTextWidth(const PlatformFont* font, const std::string& text) {
  if (!font) return 0;
  int width = 0;
  for (char c : text) width += font->glyphs[static_cast<unsigned char>(c)].advance;
  return width;
}

int platformFontAscent(const PlatformFont* font) { return font ? font->ascent : 0; }
int platformFontDescent(const PlatformFont* font) { return font ? font->descent : 0; }
int platformFontHeight(const PlatformFont* font) {
  return font ? font->ascent + font->descent : 0;
}

int platformFontAverageWidth(const PlatformFont* font) {
  if (!font) return 0;
  int sum = 0;
  for (int code = 'a'; code <= 'z'; ++code) sum += font->glyphs[code].advance;
  return (sum + 13) / 26;
}

// ---------------------------------------------------------------- display lists

int platformHasCurrentGlContext() { return SDL_GL_GetCurrentContext() != nullptr ? 1 : 0; }

int platformFontBuildLists(const PlatformFont* font, unsigned int listBase, int first,
                           int count) {
  if (!font || first < 0 || count < 0 || first + count > 256 || listBase == 0) return 0;
  if (!platformHasCurrentGlContext()) return 0;
  // The pixel-store state in force when glBitmap is compiled decides how the bits are read.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  for (int code = first; code < first + count; ++code) {
    const Glyph& glyph = font->glyphs[code];
    glNewList(listBase + static_cast<unsigned int>(code), GL_COMPILE);
    glBitmap(glyph.width, glyph.rows, static_cast<GLfloat>(-glyph.left),
             static_cast<GLfloat>(glyph.rows - glyph.top), static_cast<GLfloat>(glyph.advance),
             0.0f, glyph.bits.empty() ? nullptr : glyph.bits.data());
    glEndList();
  }
  glPopClientAttrib();
  return 1;
}

// ---------------------------------------------------------------- display

int platformDisplayHeight() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  return mode.h;
}
