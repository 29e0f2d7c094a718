#include "platform/fonts.h"
#include "platform/text_encoding.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <GL/gl.h>
#include <SDL.h>

#include "platform/window.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <system_error>
#include <mutex>
#include <thread>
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
  // What a glyph beyond the table is rasterised from, and those made so far, by code point.
  int faceIndex = 0;
  int pixelHeight = 0;
  int pixelWidth = 0;
  std::map<unsigned int, Glyph> moreGlyphs;
  // The glyph texture: every glyph's bits side by side in rows, laid out once (width 0 not
  // yet, -1 too large for one texture), and one texture per share group of GL contexts,
  // made when the font first draws there.
  int textureWidth = 0;
  int textureHeight = 0;
  int placeX[256] = {};
  int placeY[256] = {};
  std::vector<std::pair<unsigned long, unsigned int>> textures;  // share group, name
};

namespace {

FT_Library gFreeType = nullptr;

// The code point a byte of text stands for, or 0 when it draws nothing.
unsigned int codePointOf(int code) {
  if (code < 32 || code == 127) return 0;
  return windows1252CodePoint(static_cast<unsigned char>(code));
}

// The table index of a code point: ASCII and Latin-1 their own code, the Windows additions
// their byte; -1 for a code point the table does not hold, and for what draws nothing.
int tableIndexOf(unsigned int codePoint) {
  if (codePoint < 32 || codePoint == 127) return 0;
  return windows1252Byte(codePoint);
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

namespace {

// FreeType's library and fontconfig serve one caller at a time: the font preparing thread's
// and the program's own font making take turns.
std::mutex& fontWork() {
  static std::mutex* work = new std::mutex;  // outlives a preparing thread still at work
  return *work;
}

// A font asked for ahead (platformPrepareFonts): made on the preparing thread, then handed
// to the first platformCreateFont call with the same request.
struct PreparedFont {
  PlatformFontRequest request;
  bool done = false;
  PlatformFont* font = nullptr;
  std::string error;
};

struct FontPreparation {
  std::mutex mutex;
  std::condition_variable madeOne;
  std::list<PreparedFont> fonts;  // asked for and not yet handed out
};

FontPreparation& fontPreparation() {
  static FontPreparation* preparation = new FontPreparation;  // as fontWork
  return *preparation;
}

bool sameRequest(const PlatformFontRequest& a, const PlatformFontRequest& b) {
  return a.faceName == b.faceName && a.style == b.style && a.pixelHeight == b.pixelHeight &&
         a.pixelWidth == b.pixelWidth;
}

PlatformFont* makeFont(const std::string& faceName, int style, int pixelHeight, int pixelWidth,
                       std::string* error);

}  // namespace

void platformPrepareFonts(const std::vector<PlatformFontRequest>& requests) {
  if (requests.empty()) return;
  FontPreparation& preparation = fontPreparation();
  std::vector<PreparedFont*> batch;
  {
    std::lock_guard<std::mutex> lock(preparation.mutex);
    for (const PlatformFontRequest& request : requests) {
      preparation.fonts.push_back(PreparedFont{request, false, nullptr, ""});
      batch.push_back(&preparation.fonts.back());
    }
  }
  // Each entry stays in the list until it is done and then handed out, so the thread's
  // pointers stay good.
  auto prepare = [batch] {
    FontPreparation& preparation = fontPreparation();
    for (PreparedFont* prepared : batch) {
      std::string error;
      PlatformFont* font = nullptr;
      {
        std::lock_guard<std::mutex> work(fontWork());
        const PlatformFontRequest& request = prepared->request;
        font = makeFont(request.faceName, request.style, request.pixelHeight, request.pixelWidth, &error);
      }
      std::lock_guard<std::mutex> lock(preparation.mutex);
      prepared->font = font;
      prepared->error = error;
      prepared->done = true;
      preparation.madeOne.notify_all();
    }
  };
  try {
    std::thread(prepare).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the requests are dropped, and each font is made when asked for.
    std::lock_guard<std::mutex> lock(preparation.mutex);
    for (PreparedFont* prepared : batch) {
      preparation.fonts.remove_if([prepared](const PreparedFont& entry) { return &entry == prepared; });
    }
  }
}

PlatformFont* platformCreateFont(const std::string& faceName, int style, int pixelHeight,
                                 int pixelWidth, std::string* error) {
  {
    FontPreparation& preparation = fontPreparation();
    std::unique_lock<std::mutex> lock(preparation.mutex);
    const PlatformFontRequest request{faceName, style, pixelHeight, pixelWidth};
    for (auto prepared = preparation.fonts.begin(); prepared != preparation.fonts.end(); ++prepared) {
      if (!sameRequest(prepared->request, request)) continue;
      PreparedFont* entry = &*prepared;
      preparation.madeOne.wait(lock, [entry] { return entry->done; });
      PlatformFont* font = entry->font;
      if (font == nullptr && error) *error = entry->error;
      preparation.fonts.erase(prepared);
      return font;
    }
  }
  std::lock_guard<std::mutex> work(fontWork());
  return makeFont(faceName, style, pixelHeight, pixelWidth, error);
}

namespace {

PlatformFont* makeFont(const std::string& faceName, int style, int pixelHeight, int pixelWidth,
                       std::string* error) {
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
  font->faceIndex = faceIndex;
  font->pixelHeight = pixelHeight;
  font->pixelWidth = pixelWidth;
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

}  // namespace

void platformDestroyFont(PlatformFont* font) {
  if (font == nullptr) return;
  // Textures of other share groups go with their contexts.
  const unsigned long group = platformCurrentShareGroup();
  for (const auto& texture : font->textures) {
    if (group != 0 && texture.first == group) glDeleteTextures(1, &texture.second);
  }
  delete font;
}

// ---------------------------------------------------------------- metrics

std::string platformFontFile(const PlatformFont* font) { return font ? font->file : ""; }
std::string platformFontFamily(const PlatformFont* font) { return font ? font->family : ""; }
std::string platformFontStyleName(const PlatformFont* font) {
  return font ? font->styleName : "";
}

int platformFontAdvance(const PlatformFont* font, unsigned char code) {
  return font ? font->glyphs[code].advance : 0;
}

namespace {

// The glyph of a code point of a text: from the table, else made from the font file on first
// use (an empty glyph where the face has none).
const Glyph& glyphOf(const PlatformFont* font, unsigned int codePoint, int* tableIndex) {
  const int index = tableIndexOf(codePoint);
  if (tableIndex) *tableIndex = index;
  if (index >= 0) return font->glyphs[index];
  auto* owner = const_cast<PlatformFont*>(font);
  std::lock_guard<std::mutex> work(fontWork());
  auto found = owner->moreGlyphs.find(codePoint);
  if (found != owner->moreGlyphs.end()) return found->second;
  Glyph& glyph = owner->moreGlyphs[codePoint];
  FT_Face face = nullptr;
  if (initFreeType(nullptr) && FT_New_Face(gFreeType, font->file.c_str(), font->faceIndex, &face) == 0) {
    if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(font->pixelWidth), static_cast<FT_UInt>(font->pixelHeight)) == 0) {
      FT_Select_Charmap(face, FT_ENCODING_UNICODE);
      renderGlyph(face, codePoint, &glyph);
    }
    FT_Done_Face(face);
  }
  return glyph;
}

}  // namespace

int platformFontTextWidth(const PlatformFont* font, const std::string& text) {
  if (!font) return 0;
  int width = 0;
  for (unsigned int point : textCodePoints(text)) width += glyphOf(font, point, nullptr).advance;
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

// ---------------------------------------------------------------- drawing

int platformHasCurrentGlContext() { return SDL_GL_GetCurrentContext() != nullptr ? 1 : 0; }

int platformFontDrawBitmaps(const PlatformFont* font, const std::string& text) {
  if (!font || !platformHasCurrentGlContext()) return 0;
  // The pixel-store state in force when glBitmap runs (or is compiled) decides how the bits
  // are read.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  for (unsigned int point : textCodePoints(text)) {
    const Glyph& glyph = glyphOf(font, point, nullptr);
    glBitmap(glyph.width, glyph.rows, static_cast<GLfloat>(-glyph.left),
             static_cast<GLfloat>(glyph.rows - glyph.top), static_cast<GLfloat>(glyph.advance),
             0.0f, glyph.bits.empty() ? nullptr : glyph.bits.data());
  }
  glPopClientAttrib();
  return 1;
}

// ---------------------------------------------------------------- glyph texture

namespace {

constexpr int kGlyphTextureWidth = 1024;
constexpr int kGlyphTextureMaxHeight = 4096;

// Places every glyph in rows of the texture, one pixel apart. False when they do not fit.
bool layOutGlyphTexture(PlatformFont* font) {
  if (font->textureWidth != 0) return font->textureWidth > 0;
  int x = 0, y = 0, rowHeight = 0, usedWidth = 1;
  for (int code = 0; code < 256; ++code) {
    const Glyph& glyph = font->glyphs[code];
    if (glyph.width == 0 || glyph.rows == 0) continue;
    if (glyph.width > kGlyphTextureWidth) {
      font->textureWidth = -1;
      return false;
    }
    if (x + glyph.width > kGlyphTextureWidth) {
      x = 0;
      y += rowHeight + 1;
      rowHeight = 0;
    }
    font->placeX[code] = x;
    font->placeY[code] = y;
    x += glyph.width + 1;
    usedWidth = std::max(usedWidth, x);
    rowHeight = std::max(rowHeight, glyph.rows);
  }
  const int height = std::max(1, y + rowHeight);
  if (height > kGlyphTextureMaxHeight) {
    font->textureWidth = -1;
    return false;
  }
  font->textureWidth = usedWidth;
  font->textureHeight = height;
  return true;
}

// The font's glyph texture in the current context's share group, made on first use (0 when
// it cannot be made: the glyphs do not fit, a pixel buffer is bound for unpacking, or the GL
// refused the texture).
unsigned int glyphTexture(PlatformFont* font) {
  const unsigned long group = platformCurrentShareGroup();
  if (group == 0 || !layOutGlyphTexture(font)) return 0;
  for (const auto& texture : font->textures) {
    if (texture.first == group) return texture.second;
  }
  GLint unpackBuffer = 0;
  glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
  if (unpackBuffer != 0) return 0;
  const int width = font->textureWidth, height = font->textureHeight;
  std::vector<uint8_t> alpha(static_cast<size_t>(width) * height, 0);
  for (int code = 0; code < 256; ++code) {
    const Glyph& glyph = font->glyphs[code];
    const int rowBytes = (glyph.width + 7) / 8;
    for (int row = 0; row < glyph.rows; ++row) {
      uint8_t* target = &alpha[static_cast<size_t>(font->placeY[code] + row) * width + font->placeX[code]];
      const uint8_t* bits = &glyph.bits[static_cast<size_t>(row) * rowBytes];
      for (int column = 0; column < glyph.width; ++column) {
        if (bits[column / 8] & (0x80 >> (column % 8))) target[column] = 255;
      }
    }
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return 0;
  glPushAttrib(GL_TEXTURE_BIT | GL_PIXEL_MODE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
  glPixelTransferf(GL_ALPHA_BIAS, 0.0f);
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
  GLint madeWidth = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &madeWidth);
  glPopClientAttrib();
  glPopAttrib();
  if (madeWidth != width) {
    glDeleteTextures(1, &name);
    return 0;
  }
  font->textures.emplace_back(group, name);
  return name;
}

// State in which a textured quad does not draw what glBitmap would: another render mode, a
// list being compiled (the raster position is known only when the list runs), a shader program, texturing, fog or an alpha test of the caller's, a
// texture unit other than the first active.
bool glyphQuadsStandIn() {
  GLint value = 0;
  glGetIntegerv(GL_RENDER_MODE, &value);
  if (value != GL_RENDER) return false;
  glGetIntegerv(GL_LIST_INDEX, &value);
  if (value != 0) return false;
  glGetIntegerv(GL_CURRENT_PROGRAM, &value);
  if (value != 0) return false;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
  if (value != GL_TEXTURE0) return false;
  for (GLenum stage : {GL_FOG, GL_ALPHA_TEST, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D,
                       GL_TEXTURE_CUBE_MAP}) {
    if (glIsEnabled(stage)) return false;
  }
  return true;
}

typedef void (*WindowPosCall)(GLfloat, GLfloat, GLfloat);

WindowPosCall windowPosCall() {
  static WindowPosCall call = reinterpret_cast<WindowPosCall>(SDL_GL_GetProcAddress("glWindowPos3f"));
  return call;
}

}  // namespace

int platformFontDrawText(PlatformFont* font, const std::string& text) {
  if (!font || !platformHasCurrentGlContext()) return 0;
  GLboolean valid = GL_FALSE;
  glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
  if (!glyphQuadsStandIn()) return 0;
  // glBitmap draws nothing and moves nothing from an invalid raster position.
  if (!valid) return 1;
  GLfloat colour[4], raster[4];
  glGetFloatv(GL_CURRENT_RASTER_COLOR, colour);
  glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
  // The quads' unset texels are cut by an alpha test, which a raster alpha of 0 would fail
  // everywhere.
  if (!(colour[3] > 0.0f) || windowPosCall() == nullptr) return 0;
  // The texture holds the table's glyphs; a text with others is drawn with glBitmap.
  const std::vector<unsigned int> points = textCodePoints(text);
  std::vector<int> indices;
  indices.reserve(points.size());
  for (unsigned int point : points) {
    const int index = tableIndexOf(point);
    if (index < 0) return 0;
    indices.push_back(index);
  }
  const unsigned int texture = glyphTexture(font);
  if (texture == 0) return 0;

  GLint maxViewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  GLfloat depthRange[2] = {0.0f, 1.0f};
  glGetFloatv(GL_DEPTH_RANGE, depthRange);
  GLint maxClipPlanes = 0;
  glGetIntegerv(GL_MAX_CLIP_PLANES, &maxClipPlanes);
  GLfloat projection[16], modelview[16], textureMatrix[16], current[4];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix);
  glGetFloatv(GL_CURRENT_COLOR, current);

  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_VIEWPORT_BIT | GL_POLYGON_BIT |
               GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT);
  // The quads are window-aligned: a viewport as large as the GL allows maps normalised
  // coordinates to window pixels without clipping a text that leaves the caller's viewport,
  // as glBitmap's pixels are not clipped.
  glViewport(0, 0, maxViewport[0], maxViewport[1]);
  glDepthRange(0.0, 1.0);
  for (GLenum stage : {GL_LIGHTING, GL_CULL_FACE, GL_POLYGON_STIPPLE, GL_POLYGON_SMOOTH,
                       GL_POLYGON_OFFSET_FILL, GL_COLOR_SUM, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,
                       GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}) {
    glDisable(stage);
  }
  for (GLint plane = 0; plane < maxClipPlanes; ++plane) glDisable(GL_CLIP_PLANE0 + plane);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The raster colour as it is; the texture's alpha only decides which pixels are drawn.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.0f);
  glColor4fv(colour);

  const float toX = 2.0f / static_cast<float>(maxViewport[0]);
  const float toY = 2.0f / static_cast<float>(maxViewport[1]);
  const float z = 2.0f * raster[2] - 1.0f;
  const float toS = 1.0f / static_cast<float>(font->textureWidth);
  const float toT = 1.0f / static_cast<float>(font->textureHeight);
  // Where glBitmap puts a glyph: its lower-left corner at the raster position less the
  // origin, rounded down after the same small allowance the GL makes, and the position
  // moved by the advance in floating point.
  const float epsilon = 0.0001f;
  float penX = raster[0];
  const float penY = raster[1];
  glBegin(GL_QUADS);
  for (int code : indices) {
    const Glyph& glyph = font->glyphs[code];
    if (glyph.width > 0 && glyph.rows > 0) {
      const float x0 = std::floor(penX + epsilon + static_cast<float>(glyph.left));
      const float y0 = std::floor(penY + epsilon - static_cast<float>(glyph.rows - glyph.top));
      const float x1 = x0 + static_cast<float>(glyph.width);
      const float y1 = y0 + static_cast<float>(glyph.rows);
      const float s0 = static_cast<float>(font->placeX[code]) * toS;
      const float t0 = static_cast<float>(font->placeY[code]) * toT;
      const float s1 = static_cast<float>(font->placeX[code] + glyph.width) * toS;
      const float t1 = static_cast<float>(font->placeY[code] + glyph.rows) * toT;
      glTexCoord2f(s0, t0);
      glVertex3f(x0 * toX - 1.0f, y0 * toY - 1.0f, z);
      glTexCoord2f(s1, t0);
      glVertex3f(x1 * toX - 1.0f, y0 * toY - 1.0f, z);
      glTexCoord2f(s1, t1);
      glVertex3f(x1 * toX - 1.0f, y1 * toY - 1.0f, z);
      glTexCoord2f(s0, t1);
      glVertex3f(x0 * toX - 1.0f, y1 * toY - 1.0f, z);
    }
    penX += static_cast<float>(glyph.advance);
  }
  glEnd();
  glMatrixMode(GL_TEXTURE);
  glLoadMatrixf(textureMatrix);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(modelview);
  glPopAttrib();

  // The raster position moves on as glBitmap moves it, keeping its colour and depth.
  const float range = depthRange[1] - depthRange[0];
  float windowZ = range != 0.0f ? (raster[2] - depthRange[0]) / range : 0.0f;
  windowZ = std::min(1.0f, std::max(0.0f, windowZ));
  glColor4fv(colour);
  windowPosCall()(penX, penY, windowZ);
  glColor4fv(current);
  return 1;
}

// ---------------------------------------------------------------- display

int platformDisplayHeight() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  return mode.h;
}
