// Textures of the faces model library: a texel raster (model/image.h) loaded into an
// OpenGL 1.1 texture object, with object-linear texture coordinate generation so that no
// texture coordinates are stored with the surfaces. Z contours (model/zcontour.h) are 1-D
// textures, drapes 2-D textures.
//
// The GL calls need a current context; a texture object belongs to the context (or the
// group of sharing contexts) current when it was first loaded.
#pragma once

#include <cstdint>

#include "model/image.h"

enum : int32_t {
    kTexLinear = 0x1,         // linear filtering (else nearest)
    kTexBorder = 0x2,         // the image has a border
    kTexDecal = 0x4,          // decal environment (else modulate)
    kTexParamsApplied = 0x8,  // parameters applied
    kTexTexelsChanged = 0x10  // texels written since the last upload: uploaded again on the next load
};

struct Texture {
    int32_t flags;
    Image image;        // the texels: 1-D or 2-D raster of 32-bit pixels, bytes R, G, B, A
    int32_t texelSize;  // 4: the internal format
    uint32_t name;      // the GL texture object, 0 until first loaded
    float params[16];   // 0-3 the S generation plane, 4-7 the T plane (2-D only)
};

// A texture (null: allocated) taking over the image record (its data and name now belong to
// the texture): flags 0, texel size 4, no texture object, the parameters (null: zeros).
Texture* TexCreate(Texture* texture, const Image* image, const float* params);
// Replaces the parameters and clears kTexParamsApplied.
void TexSetParams(Texture* texture, const float* params);
// Clears kTexParamsApplied, marks the texels changed and returns the image for writing.
Image* TexImageForWrite(Texture* texture);
// Frees the image's pixel data.
void TexFreeImage(Texture* texture);
// Deletes the GL texture object (when there is one), frees the image and the record.
void TexDelete(Texture* texture);
// Binds the texture (1-D target for one size, 2-D otherwise), creating and uploading it the
// first time and uploading again when the texels changed. 0, or 1280 after a GL error. An
// image of more than two sizes logs "TexLoad: Image must be 1D or 2D" (Error level).
int TexLoad(Texture* texture);
// Filtering, environment, clamped wrapping and object-linear generation of S (and T).
void TexApplyParams(Texture* texture);
// TexLoad, TexApplyParams, sets kTexParamsApplied. 0, or 1280 after a GL error.
int TexBind(Texture* texture);
// Disables texture generation for S and T.
void TexGenOff();
