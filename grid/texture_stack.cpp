// Texture stacks: tiling, filling from the colour cache, drawing; volume textures.
#include "grid/texture_stack.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "grid/cut_box.h"
#include "grid/geo_space.h"
#include "grid/lut.h"
#include "grid/messages.h"
#include "grid/voxel_uint8.h"

// ---- The driver's answer ------------------------------------------------------------------

namespace {

// Shared by the whole process. A change counts from the next textureSizeAccepted call on; tiles a
// stack already has stay as they are until create lays them out again.
int32_t gTextureSideLimit = 0;

// GL keeps errors until they are read, so old ones must go before a step whose own outcome is read
// with glGetError. The count is bounded because glGetError may go on reporting an error when no
// context is current, which would loop for ever.
void discardGlErrors() {
    for (int guard = 0; guard < 64 && glGetError() != GL_NO_ERROR; ++guard) {
    }
}

// The smallest power of two not below n (1 for n <= 1, at most 2^30 here: no plane of a
// grid the library can hold is wider).
int32_t nextPowerOfTwo(int32_t n) {
    int32_t p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

void reportGlError(GLenum error) {
    messageStream() << "GL error number " << error << " occured on creating textures" << errorMessage;
}

}  // namespace

void setTextureSideLimit(int32_t limit) { gTextureSideLimit = limit; }

// The set limit is tested first, so a refusal by it makes no GL call. Otherwise a proxy
// definition, which allocates no texels, is tried and its width read back: the driver reports
// width 0 for a size it can't take.
bool textureSizeAccepted(int32_t width, int32_t height) {
    if (gTextureSideLimit > 0 && (width > gTextureSideLimit || height > gTextureSideLimit)) return false;
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint answer = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &answer);
    return answer != 0;
}

double noHit(const float* /*point*/, const float* /*direction*/) { return HUGE_VAL; }

// ---- Tiling -------------------------------------------------------------------------------

TextureStack::TextureStack() = default;

// Deletes GL names, so a stack that still has textures must be destroyed while its GL context is
// current.
TextureStack::~TextureStack() { deleteTextures(); }

void TextureStack::deleteTextures() {
    if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    // The empty list is also a state: draw refuses to run on it and create lays the tiles out
    // afresh instead of comparing sizes.
    textures.clear();
}

void TextureStack::applyFilter() {
    GLint filter = (flags & kStackLinear) ? GL_LINEAR : GL_NEAREST;
    for (uint32_t name : textures) {
        glBindTexture(GL_TEXTURE_2D, name);
        // Only level 0 of each texture is ever defined. GL's default minification filter expects
        // mipmaps and would leave such a texture incomplete, so this must be set even for nearest
        // filtering.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    // Modulate multiplies the texels by the vertex colour, which is how lighting from the normals
    // set in draw reaches the plane.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

int TextureStack::create(int32_t width, int32_t height) {
    discardGlErrors();
    // The border is added before the size comparison, so a stack whose bordered flag has changed
    // since its last layout doesn't match and is tiled again.
    if (flags & kStackBordered) width += 2, height += 2;
    if (!textures.empty()) {
        // The layout keeps tiles * (side - 1) + last equal to the requested node count, however
        // often the side was halved. One tile of 128 for 100 nodes gives 0 * 127 + 100; after
        // halving it is 1 * 63 + 37, again 100.
        int64_t coveredU = static_cast<int64_t>(tilesU) * (tileWidth - 1) + lastWidth;
        int64_t coveredV = static_cast<int64_t>(tilesV) * (tileHeight - 1) + lastHeight;
        if (coveredU == width && coveredV == height) return 0;
        deleteTextures();
    }
    // tilesU counts only the full tiles before the last one, so 0 means a single column. The last
    // column has its own node count and its own, possibly smaller, texture width.
    tilesU = 0, lastWidth = width;
    tileWidth = lastTextureWidth = nextPowerOfTwo(width);
    tilesV = 0, lastHeight = height;
    tileHeight = lastTextureHeight = nextPowerOfTwo(height);
    // Halves one side's tiles: neighbouring tiles share one texel column (or row).
    auto halve = [](uint32_t& tiles, int32_t& side, int32_t& last, int32_t& lastTexture) {
        // The node count must be recovered with the old side before the side changes.
        int64_t covered = static_cast<int64_t>(tiles) * (side - 1) + last;
        side /= 2;
        // Full tiles advance by side - 1 nodes because the last node of one is the first of the
        // next. For 100 nodes and side 64 this gives 100 / 63 = 1 full tile over nodes 0 to 63,
        // and a last tile of 37 nodes over 63 to 99. A remainder of 0 or 1 is valid: the full
        // tiles then already hold every node, and the last tile adds no area.
        tiles = static_cast<uint32_t>(covered / (side - 1));
        last = static_cast<int32_t>(covered % (side - 1));
        lastTexture = nextPowerOfTwo(last);
    };
    while (!textureSizeAccepted(tileWidth, tileHeight)) {
        // Halving a side of 2 would give 1 and a division by side - 1 = 0 in halve. Either side
        // below 4 ends the search, even if the other could still shrink. No textures exist at this
        // point, so draw will refuse the stack.
        if (tileWidth < 4 || tileHeight < 4) {
            messageStream() << "Some form of GL error occured on loading textures" << errorMessage;
            return 3;
        }
        bool widthFirst = tileWidth > tileHeight || (tileWidth == tileHeight && lastTextureWidth > lastTextureHeight);
        if (widthFirst) {
            halve(tilesU, tileWidth, lastWidth, lastTextureWidth);
        } else {
            halve(tilesV, tileHeight, lastHeight, lastTextureHeight);
        }
    }
    // Column by column, with tilesV + 1 entries each, as textureAt computes it. The counts include
    // the last column and row, hence the + 1 here and the <= in the loops over tiles.
    textures.assign(static_cast<size_t>(tilesU + 1) * (tilesV + 1), 0u);
    glGenTextures(static_cast<GLsizei>(textures.size()), textures.data());
    applyFilter();
    for (uint32_t column = 0; column <= tilesU; ++column) {
        for (uint32_t row = 0; row <= tilesV; ++row) {
            glBindTexture(GL_TEXTURE_2D, textureAt(column, row));
            // Null data reserves storage of the power-of-two size without texels; fillTile later
            // writes only the part that holds nodes.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, columnTexture(column), rowTexture(row), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        }
    }
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        reportGlError(error);
        return 3;
    }
    return 0;
}

// ---- Loading a plane --------------------------------------------------------------------

int TextureStack::loadXSlab(const VoxelUint8& cache, const CutBox& box, const Lut& lut, int32_t a, int32_t s1,
                            int32_t e1, int32_t s2, int32_t e2) {
    return loadSlab(0, cache, box, lut, a, s1, e1, s2, e2);
}

int TextureStack::loadYSlab(const VoxelUint8& cache, const CutBox& box, const Lut& lut, int32_t a, int32_t s1,
                            int32_t e1, int32_t s2, int32_t e2) {
    return loadSlab(1, cache, box, lut, a, s1, e1, s2, e2);
}

int TextureStack::loadZSlab(const VoxelUint8& cache, const CutBox& box, const Lut& lut, int32_t a, int32_t s1,
                            int32_t e1, int32_t s2, int32_t e2) {
    return loadSlab(2, cache, box, lut, a, s1, e1, s2, e2);
}

// Common path of the three loaders: choose the axis, lay out the tiles, record index and ranges,
// then fill. The order matters: create reads the bordered flag, computeConformGradients reads axis
// and index, and fillTiles reads the ranges and the layout.
int TextureStack::loadSlab(int axisCode, const VoxelUint8& cache, const CutBox& box, const Lut& lut, int32_t a,
                           int32_t s1, int32_t e1, int32_t s2, int32_t e2) {
    flags = (flags & ~kStackAxisMask) | static_cast<uint32_t>(axisCode);
    newStamp();
    bool bordered = (flags & kStackBordered) != 0;
    // The border is only handled by the flat drawing path, so a conformal cache can't be combined
    // with it.
    if (bordered && cache.isConformal()) return 3;
    // The box's node range on the plane's axis and on its two directions.
    const int32_t lows[3] = {box.i0, box.j0, box.k0}, highs[3] = {box.i1, box.j1, box.k1};
    if (a < lows[axisCode] || a > highs[axisCode]) return 3;
    const int32_t counts[3] = {static_cast<int32_t>(cache.nx), static_cast<int32_t>(cache.ny),
                               static_cast<int32_t>(cache.nz)};
    // Cyclic order of the directions: axis 0 gives u = 1 and v = 2, axis 1 gives u = 2 and v = 0,
    // axis 2 gives u = 0 and v = 1.
    int uAxis = (axisCode + 1) % 3, vAxis = (axisCode + 2) % 3;
    // Tiles are sized for the whole plane of the cache, not for the requested range. Moving to
    // another index or range on the same axis therefore keeps the textures and only refills
    // texels.
    if (create(counts[uAxis], counts[vAxis]) != 0) return 3;
    index = a;
    uStart = s1, uEnd = e1, vStart = s2, vEnd = e2;
    if (bordered) {
        // An end is widened only where it lies on a face of the box. An end inside the box keeps
        // its true nodes up to the edge of the drawn range.
        return fillTiles(cache, lut, s1 == lows[uAxis], e1 == highs[uAxis], s2 == lows[vAxis], e2 == highs[vAxis]);
    }
    if (cache.isConformal()) {
        computeConformGradients(cache);
    } else {
        // The stack may have been loaded from a conformal cache before; leaving the old pointers
        // would send draw down the conformal path.
        bases = spacings = nullptr;
    }
    return fillTiles(cache, lut, false, false, false, false);
}

int TextureStack::fillTiles(const VoxelUint8& cache, const Lut& lut, bool extendUStart, bool extendUEnd,
                            bool extendVStart, bool extendVEnd) {
    // The members themselves change, so fillTile and draw see the widened range. For a full plane
    // of n nodes, 0 to n - 1 becomes -1 to n, which is the n + 2 that create added for a bordered
    // stack.
    if (extendUStart) --uStart;
    if (extendUEnd) ++uEnd;
    if (extendVStart) --vStart;
    if (extendVEnd) ++vEnd;
    // Texels are packed rows of whole RGBA words, whatever the caller left in the pixel store.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    for (uint32_t column = 0; column <= tilesU; ++column) {
        for (uint32_t row = 0; row <= tilesV; ++row) {
            glBindTexture(GL_TEXTURE_2D, textureAt(column, row));
            fillTile(cache, lut, static_cast<int32_t>(column), static_cast<int32_t>(row), columnNodes(column),
                     rowNodes(row), columnTexture(column), rowTexture(row), extendUStart, extendUEnd, extendVStart,
                     extendVEnd);
        }
    }
    // Gives the caller back its own pixel store settings, saved by the push above.
    glPopClientAttrib();
    return 0;
}

int TextureStack::fillTile(const VoxelUint8& cache, const Lut& lut, int32_t column, int32_t row, int32_t width,
                           int32_t height, int32_t /*textureWidth*/, int32_t /*textureHeight*/, bool extendUStart,
                           bool extendUEnd, bool extendVStart, bool extendVEnd) {
    discardGlErrors();
    // Tiles are counted from uStart, not from node 0, and overlap by one node: with uStart 10 and
    // tileWidth 64, column 0 starts at node 10 and column 1 at 73. A short range thus fills the
    // first tiles, and those beyond it return early with their old texels, which draw skips by the
    // same arithmetic.
    int32_t uLow = uStart + column * (tileWidth - 1);
    if (uLow > uEnd) return 0;
    int32_t vLow = vStart + row * (tileHeight - 1);
    if (vLow > vEnd) return 0;
    // Cuts the tile at the range end; a last tile with no nodes leaves by the test below.
    width = std::min(width, uEnd - uLow + 1);
    height = std::min(height, vEnd - vLow + 1);
    if (width <= 0 || height <= 0) return 0;
    bool atUStart = extendUStart && uLow == uStart;
    // Can hold for two neighbouring columns, since the end node may be the shared one; both copies
    // must then be made transparent.
    bool atUEnd = extendUEnd && uLow + width - 1 == uEnd;
    bool atVStart = extendVStart && vLow == vStart;
    bool atVEnd = extendVEnd && vLow + height - 1 == vEnd;

    TexelBlock texels;
    switch (axis()) {
        case 0: texels = cache.xSlab(index, uLow, vLow, width, height, lut); break;
        // A Y plane has u along z and v along x, so the x start is vLow with height nodes and the
        // z start is uLow with width nodes. The code below takes each block as height rows of
        // width texels, u running fastest.
        case 1: texels = cache.ySlab(vLow, index, uLow, height, width, lut); break;
        case 2: texels = cache.zSlab(uLow, vLow, index, width, height, lut); break;
        default: return 3;
    }
    uint32_t* t = texels.get();
    size_t w = static_cast<size_t>(width);
    if (flags & kStackBordered) {
        // Clears the top byte and keeps the colour. With RGBA bytes on a little-endian machine the
        // top byte is alpha. Keeping the colour lets linear filtering fade towards transparency
        // without darkening.
        constexpr uint32_t kColour = 0x00FFFFFFu;
        // Erosion: the eight neighbours of a null texel become transparent. Null texels are
        // found in the window as read, so that eroded texels never erode in turn.
        std::vector<uint32_t> original(t, t + w * static_cast<size_t>(height));
        // Nulls are looked for only off the window's rim, so the 3 x 3 block written around each
        // stays inside the buffer. Looking in t instead of the copy would go wrong for opaque
        // black: 0xFF000000 loses its alpha, becomes 0 and would pass for a null.
        for (int32_t r = height - 2; r >= 1; --r) {
            for (int32_t q = 1; q <= width - 2; ++q) {
                if (original[r * w + q] != 0) continue;
                for (int32_t dr = -1; dr <= 1; ++dr) {
                    for (int32_t dq = -1; dq <= 1; ++dq) t[(r + dr) * w + (q + dq)] &= kColour;
                }
            }
        }
        // The texels beyond a touched face of the box.
        if (atVStart) for (size_t q = 0; q < w; ++q) t[q] &= kColour;
        // Here vEnd - vLow equals height - 1, the last row of the window, because atVEnd holds
        // only when the tile ends on vEnd.
        if (atVEnd) for (size_t q = 0; q < w; ++q) t[static_cast<size_t>(vEnd - vLow) * w + q] &= kColour;
        if (atUStart) for (int32_t r = 0; r < height; ++r) t[r * w] &= kColour;
        if (atUEnd) for (int32_t r = 0; r < height; ++r) t[r * w + static_cast<size_t>(uEnd - uLow)] &= kColour;
    }
    // Writes only the nodes present, from the texture's corner. Texels beyond them are not
    // reached, as the texture coordinates used in drawing stop at the centre of the last node's
    // texel.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, t);
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return 0;
    if (error == GL_INVALID_VALUE) {
        messageStream() << "GL had an invalid value" << errorMessage;
    } else {
        reportGlError(error);
    }
    return 3;
}

int TextureStack::computeConformGradients(const VoxelUint8& cache) {
    // Borrowed, not copied: the cache's arrays must stay alive and in place for as long as this
    // stack may be drawn. An absent array gives null, and draw then takes the flat path.
    bases = cache.conformBases.count() != 0 ? cache.conformBases.begin() : nullptr;
    spacings = cache.conformSpacings.count() != 0 ? cache.conformSpacings.begin() : nullptr;
    rowLength = cache.nx;
    gradientX.setCount(0);
    gradientY.setCount(0);
    // Empty gradients are the sign for drawConformTileZ to set no normals. X and Y planes end here
    // because draw gives them one constant normal.
    if (axis() != 2 || bases == nullptr || spacings == nullptr) return 0;
    uint32_t nx = cache.nx, ny = cache.ny;
    // A difference needs two nodes each way. If either allocation fails both arrays are emptied,
    // so they are never half usable.
    if (nx < 2 || ny < 2 || gradientX.setCount(nx * ny) != 0 || gradientY.setCount(nx * ny) != 0) {
        gradientX.setCount(0);
        gradientY.setCount(0);
        return 0;
    }
    // Height of the drawn layer at a node: base plus index times spacing. The index must already
    // be that of the plane being loaded.
    auto h = [&](uint32_t x, uint32_t y) { return base(x, y) + static_cast<float>(index) * spacing(x, y); };
    for (uint32_t y = 0; y < ny; ++y) {
        for (uint32_t x = 0; x < nx; ++x) {
            // Differences run from the lower to the higher node, so they are the negative slope,
            // as the normal of an upward facing surface needs. Heights 4, 6, 8 give (4 - 8) * 0.5
            // = -2 in the middle and 4 - 6 = -2 at the first node, where only one neighbour
            // exists.
            float gx = x == 0 ? h(0, y) - h(1, y)
                              : x == nx - 1 ? h(nx - 2, y) - h(nx - 1, y) : (h(x - 1, y) - h(x + 1, y)) * 0.5f;
            float gy = y == 0 ? h(x, 0) - h(x, 1)
                              : y == ny - 1 ? h(x, ny - 2) - h(x, ny - 1) : (h(x, y - 1) - h(x, y + 1)) * 0.5f;
            gradientX[x + y * nx] = gx;
            gradientY[x + y * nx] = gy;
        }
    }
    return 0;
}

// ---- Drawing ------------------------------------------------------------------------------

void TextureStack::drawFlatTile(int32_t uLow, int32_t uHigh, int32_t textureWidth, int32_t vLow, int32_t vHigh,
                                int32_t textureHeight, uint32_t texture) const {
    // A tile that begins on the range end has a single node and no area, and one beyond it has
    // nothing.
    if (uLow >= uEnd || vLow >= vEnd) return;
    uHigh = std::min(uHigh, uEnd);
    vHigh = std::min(vHigh, vEnd);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Texel centres on the nodes.
    float s0 = 0.5f / textureWidth, s1 = (uHigh - uLow + 0.5f) / textureWidth;
    // For 37 nodes in a texture 64 high this is 36.5 / 64, the centre of texel 36, so the unused
    // texels after it are never sampled.
    float t0 = 0.5f / textureHeight, t1 = (vHigh - vLow + 0.5f) / textureHeight;
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex3i(index, uLow, vLow);
    glTexCoord2f(s1, t0);
    glVertex3i(index, uHigh, vLow);
    glTexCoord2f(s1, t1);
    glVertex3i(index, uHigh, vHigh);
    glTexCoord2f(s0, t1);
    glVertex3i(index, uLow, vHigh);
    glEnd();
}

// Height is linear in the layer number, so the bottom and top layers alone place a whole node
// column, and texels interpolated between them still fall on their layers. The strip steps along y
// to follow the changing surface.
void TextureStack::drawConformTileX(int32_t y0, int32_t countY, int32_t textureWidth, int32_t z0, int32_t countZ,
                                    int32_t textureHeight) const {
    uint32_t x = static_cast<uint32_t>(index);
    glBegin(GL_QUAD_STRIP);
    for (int32_t n = 0; n < countY; ++n) {
        uint32_t y = static_cast<uint32_t>(y0 + n);
        float a = base(x, y), b = spacing(x, y);
        float s = (n + 0.5f) / textureWidth;
        glTexCoord2f(s, (countZ - 0.5f) / textureHeight);
        glVertex3f(static_cast<float>(x), static_cast<float>(y), a + b * static_cast<float>(z0 + countZ - 1));
        glTexCoord2f(s, 0.5f / textureHeight);
        glVertex3f(static_cast<float>(x), static_cast<float>(y), a + b * static_cast<float>(z0));
    }
    glEnd();
}

// As for X planes, but here u is z and v is x: the strip steps along the texture's t, and the
// layers run along s.
void TextureStack::drawConformTileY(int32_t z0, int32_t countZ, int32_t textureWidth, int32_t x0, int32_t countX,
                                    int32_t textureHeight) const {
    uint32_t y = static_cast<uint32_t>(index);
    glBegin(GL_QUAD_STRIP);
    for (int32_t n = 0; n < countX; ++n) {
        uint32_t x = static_cast<uint32_t>(x0 + n);
        float a = base(x, y), b = spacing(x, y);
        float t = (n + 0.5f) / textureHeight;
        glTexCoord2f(0.5f / textureWidth, t);
        glVertex3f(static_cast<float>(x), static_cast<float>(y), a + b * static_cast<float>(z0));
        glTexCoord2f((countZ - 0.5f) / textureWidth, t);
        glVertex3f(static_cast<float>(x), static_cast<float>(y), a + b * static_cast<float>(z0 + countZ - 1));
    }
    glEnd();
}

void TextureStack::drawConformTileZ(int32_t x0, int32_t countX, int32_t textureWidth, int32_t y0, int32_t countY,
                                    int32_t textureHeight) const {
    if (countY < 2) return;
    bool shaded = gradientX.count() != 0;
    float k = static_cast<float>(index);
    for (int32_t r = 1; r < countY; ++r) {
        uint32_t y = static_cast<uint32_t>(y0 + r);
        // The strip joins row r to row r - 1. For r = 1 and a height of 64 these are 1.5 / 64 and
        // 0.5 / 64, the centres of texel rows 1 and 0.
        float tHigh = 0.5f / textureHeight + r * (1.0f / textureHeight);
        float tLow = tHigh - 1.0f / textureHeight;
        glBegin(GL_QUAD_STRIP);
        for (int32_t n = 0; n < countX; ++n) {
            uint32_t x = static_cast<uint32_t>(x0 + n);
            float s = (n + 0.5f) / textureWidth;
            if (shaded) glNormal3f(gradientX[x + y * rowLength], gradientY[x + y * rowLength], 1.0f);
            glTexCoord2f(s, tHigh);
            glVertex3f(static_cast<float>(x), static_cast<float>(y), base(x, y) + k * spacing(x, y));
            if (shaded) glNormal3f(gradientX[x + (y - 1) * rowLength], gradientY[x + (y - 1) * rowLength], 1.0f);
            glTexCoord2f(s, tLow);
            glVertex3f(static_cast<float>(x), static_cast<float>(y - 1), base(x, y - 1) + k * spacing(x, y - 1));
        }
        glEnd();
    }
}

int TextureStack::draw() {
    if (index < 0 || textures.empty()) return 3;
    // A bordered load returns before it resets the conformal pointers, so the flag must be tested
    // too; pointers left from an earlier load would otherwise be followed.
    if (bases != nullptr && spacings != nullptr && !(flags & kStackBordered)) {
        glShadeModel(GL_SMOOTH);
        glEnable(GL_TEXTURE_2D);
        if (axis() == 0) glNormal3f(1.0f, 0.0f, 0.0f);
        if (axis() == 1) glNormal3f(0.0f, 1.0f, 0.0f);
        // Tiles start where the flat path's do, so their texels stay on the nodes they were
        // filled from.
        for (uint32_t column = 0; column <= tilesU; ++column) {
            int32_t uLow = uStart + static_cast<int32_t>(column) * (tileWidth - 1);
            // Same clamping as in fillTile, so only tiles and nodes filled for the current range
            // are drawn.
            int32_t width = std::min(columnNodes(column), uEnd - uLow + 1);
            if (width <= 0) continue;
            for (uint32_t row = 0; row <= tilesV; ++row) {
                int32_t vLow = vStart + static_cast<int32_t>(row) * (tileHeight - 1);
                int32_t height = std::min(rowNodes(row), vEnd - vLow + 1);
                if (height <= 0) continue;
                glBindTexture(GL_TEXTURE_2D, textureAt(column, row));
                int32_t tw = columnTexture(column), th = rowTexture(row);
                switch (axis()) {
                    case 0: drawConformTileX(uLow, width, tw, vLow, height, th); break;
                    case 1: drawConformTileY(uLow, width, tw, vLow, height, th); break;
                    default: drawConformTileZ(uLow, width, tw, vLow, height, th); break;
                }
            }
        }
        glDisable(GL_TEXTURE_2D);
        return 0;
    }
    // The canonical frame (p, u, v) goes to index space as (p, u, v) for X, (v, p, u) for Y
    // and (u, v, p) for Z; GL matrices are column-major (the images of the three axes).
    static const GLfloat kPermutations[3][16] = {
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
        {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1},
        {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1},
    };
    // The axis bits can hold 3, for which there is no matrix.
    if (axis() > 2) return 3;
    // Acts on the current matrix mode, so the caller must have the model-view matrix selected.
    glPushMatrix();
    glMultMatrixf(kPermutations[axis()]);
    glEnable(GL_TEXTURE_2D);
    // Given in the canonical frame; the permutation turns it to the plane's own axis.
    glNormal3f(1.0f, 0.0f, 0.0f);
    for (uint32_t column = 0; column <= tilesU; ++column) {
        int32_t uLow = uStart + static_cast<int32_t>(column) * (tileWidth - 1);
        int32_t uHigh = uLow + columnNodes(column) - 1;
        for (uint32_t row = 0; row <= tilesV; ++row) {
            int32_t vLow = vStart + static_cast<int32_t>(row) * (tileHeight - 1);
            int32_t vHigh = vLow + rowNodes(row) - 1;
            drawFlatTile(uLow, uHigh, columnTexture(column), vLow, vHigh, rowTexture(row), textureAt(column, row));
        }
    }
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
    return 0;
}

// ---- Volume textures --------------------------------------------------------------------

VolumeTextureSet::~VolumeTextureSet() { deleteTextures(); }

void VolumeTextureSet::deleteTextures() {
    for (TextureStack& stack : stacks) stack.deleteTextures();
}

int VolumeTextureSet::draw(const VoxelUint8& cache, const Lut& lut, const CutBox& box) {
    if (cache.isConformal()) return 3;
    glDisable(GL_CULL_FACE);
    // The eye in index space: the translation of the inverted model-view matrix. GL keeps
    // it column-major, so the array read row by row is its transpose, and the inverse's
    // translation is the last row of the inverted transpose.
    GLdouble modelView[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    double transposed[4][4];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) transposed[c][r] = modelView[c * 4 + r];
    }
    if (MatrixInvert(transposed) == 0) {
        glEnable(GL_CULL_FACE);
        return 3;
    }
    auto toNode = [](double v) {
        v = std::trunc(v);
        // Non-finite values become 0 and others are held within 1e9 either way, since converting
        // an out-of-range double to an integer is undefined.
        return static_cast<int32_t>(std::max(-1e9, std::min(1e9, std::isfinite(v) ? v : 0.0)));
    };
    const int32_t eye[3] = {toNode(transposed[3][0]), toNode(transposed[3][1]), toNode(transposed[3][2])};
    const int32_t lows[3] = {box.i0, box.j0, box.k0}, highs[3] = {box.i1, box.j1, box.k1};
    int64_t t = 0;
    for (int axis = 0; axis < 3; ++axis) {
        t = std::max<int64_t>(t, std::abs(static_cast<int64_t>(eye[axis]) - lows[axis]));
        // Uses high - 1 because the upper plane of shell d lies at eye + d + 1. With the eye at 10
        // and a box from 0 to 40 the distances are 10 and 29; d = 29 reaches plane 40 above, and d
        // = 10 reaches plane 0 below.
        t = std::max<int64_t>(t, std::abs(static_cast<int64_t>(eye[axis]) - (highs[axis] - 1)));
    }
    for (TextureStack& stack : stacks) {
        // The flags must be set before loading, as create adds the border from them. The filter is
        // applied here because create sets it only on textures it makes, not on those it keeps.
        stack.flags |= kStackLinear | kStackBordered;
        stack.applyFilter();
    }
    // Large shells first, so farther planes are blended before nearer ones. The 64-bit values keep
    // eye plus or minus d from overflowing.
    for (int64_t d = t; d >= 0; --d) {
        int64_t lo[3], hi[3], start[3], end[3];
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = eye[axis] - d;
            hi[axis] = eye[axis] + d + 1;
            start[axis] = std::max<int64_t>(lows[axis], lo[axis]);
            end[axis] = std::min<int64_t>(highs[axis], hi[axis]);
        }
        bool drew = false;
        for (int axis = 0; axis < 3; ++axis) {
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // At least two nodes are needed each way, as a narrower plane has no area to draw.
            if (!(start[u] < end[u] && start[v] < end[v])) continue;
            for (int64_t plane : {hi[axis], lo[axis]}) {
                if (plane < lows[axis] || plane > highs[axis]) continue;
                TextureStack& stack = stacks[axis];
                auto at = static_cast<int32_t>(plane);
                auto s1 = static_cast<int32_t>(start[u]), e1 = static_cast<int32_t>(end[u]);
                auto s2 = static_cast<int32_t>(start[v]), e2 = static_cast<int32_t>(end[v]);
                // Each stack holds one plane at a time, so a plane is loaded and drawn before the
                // same stack takes the next. The ranges are clipped to the shell, which keeps the
                // planes of different axes on its faces.
                int status = axis == 0   ? stack.loadXSlab(cache, box, lut, at, s1, e1, s2, e2)
                             : axis == 1 ? stack.loadYSlab(cache, box, lut, at, s1, e1, s2, e2)
                                         : stack.loadZSlab(cache, box, lut, at, s1, e1, s2, e2);
                if (status != 0 || stack.draw() != 0) continue;
                drew = true;
                if (planeLog != nullptr) planeLog->push_back({axis, at});
            }
        }
        // Ends the walk once the shells no longer reach the box. With the eye at 100 and the box
        // from 0 to 40 on an axis, d = 60 still has plane 40, while d = 59 stops at 41. Planes
        // that fail to load or draw don't count as drawn, so a shell of failures ends it as well.
        if (!drew) break;
    }
    glEnable(GL_CULL_FACE);
    return 0;
}
