// Textures of the faces model library.
#include "model/texture.h"

#include <GL/gl.h>

#include <cstring>

#include "data/runtime.h"

namespace {

constexpr int kTexStatusError = 1280;

GLenum targetOf(const Texture* texture) {
    return texture->image.sizeCount == 1 ? GL_TEXTURE_1D : GL_TEXTURE_2D;
}

// Drops GL errors left by earlier calls, so that the check after our calls sees ours.
void clearGlErrors() {
    // The count bounds the loop, because glGetError can go on reporting an error when no context
    // is current.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

void upload(Texture* texture) {
    const Image* image = &texture->image;
    // Without a getPtr callback the pixels are null, and GL then reserves the texture storage with
    // undefined contents.
    const void* pixels = image->getPtr ? texture->image.getPtr(&texture->image, nullptr) : nullptr;
    const GLint border = (texture->flags & kTexBorder) ? 1 : 0;
    // Pixels are 4 bytes, so with this alignment GL expects no padding between rows, whatever
    // value earlier code had set.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (image->sizeCount == 1)
        glTexImage1D(GL_TEXTURE_1D, 0, texture->texelSize, image->size[0], border, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, texture->texelSize, image->size[0], image->size[1], border, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels);
    texture->flags &= ~kTexTexelsChanged;
}

}  // namespace

Texture* TexCreate(Texture* texture, const Image* image, const float* params) {
    if (!texture) texture = static_cast<Texture*>(MemAlloc(sizeof(Texture)));
    // The record is cleared without freeing anything, so a texture passed in must not still own an
    // image or a GL object.
    std::memset(texture, 0, sizeof *texture);
    if (image) texture->image = *image;
    texture->texelSize = 4;
    if (params) std::memcpy(texture->params, params, sizeof texture->params);
    return texture;
}

void TexSetParams(Texture* texture, const float* params) {
    if (params)
        std::memcpy(texture->params, params, sizeof texture->params);
    else
        std::memset(texture->params, 0, sizeof texture->params);
    // Only the record changes here. GL sees the new planes at the next TexApplyParams or TexBind.
    texture->flags &= ~kTexParamsApplied;
}

Image* TexImageForWrite(Texture* texture) {
    texture->flags &= ~kTexParamsApplied;
    // The flag is set before the caller writes, so the writing must be done before the next
    // TexLoad, which uploads and clears the flag.
    texture->flags |= kTexTexelsChanged;
    return &texture->image;
}

void TexFreeImage(Texture* texture) { ImageFreeData(&texture->image, 1); }

void TexDelete(Texture* texture) {
    if (!texture) return;
    // A texture that was never loaded has name 0 and makes no GL call, so it can be deleted
    // without a current context.
    if (texture->name) {
        GLuint name = texture->name;
        glDeleteTextures(1, &name);
        texture->name = 0;
    }
    TexFreeImage(texture);
    MemFreeIf(texture->image.name);
    MemFree(texture);
}

int TexLoad(Texture* texture) {
    if (texture->image.sizeCount > 2) {
        LogWrite(kLogError, "TexLoad: Image must be 1D or 2D");
        return kTexStatusError;
    }
    // This must come before the first GL call below, or an older error would be reported as a
    // failure of this load.
    clearGlErrors();
    const GLenum target = targetOf(texture);
    if (texture->name) {
        glBindTexture(target, texture->name);
        if (texture->flags & kTexTexelsChanged) upload(texture);
    } else {
        GLuint name = 0;
        glGenTextures(1, &name);
        texture->name = name;
        glBindTexture(target, name);
        // A new object is uploaded whatever the flags say, since TexCreate leaves
        // kTexTexelsChanged clear.
        upload(texture);
    }
    return glGetError() == GL_NO_ERROR ? 0 : kTexStatusError;
}

void TexApplyParams(Texture* texture) {
    const GLenum target = targetOf(texture);
    // Generation is context state, not part of the texture object. Without this, a 1-D texture
    // bound after a 2-D one would keep generating T.
    TexGenOff();
    const GLint filter = (texture->flags & kTexLinear) ? GL_LINEAR : GL_NEAREST;
    // Only level 0 is uploaded, so the filter must be one without mipmaps; GL's default minifying
    // filter would leave the texture incomplete.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (texture->flags & kTexDecal) ? GL_DECAL : GL_MODULATE);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, texture->params);
    glEnable(GL_TEXTURE_GEN_S);
    if (texture->image.sizeCount != 1) {
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, texture->params + 4);
        glEnable(GL_TEXTURE_GEN_T);
    }
}

int TexBind(Texture* texture) {
    int status = TexLoad(texture);
    TexApplyParams(texture);
    texture->flags |= kTexParamsApplied;
    // TexLoad has just found the error queue empty when status is 0, so an error seen here comes
    // from TexApplyParams.
    if (status == 0 && glGetError() != GL_NO_ERROR) status = kTexStatusError;
    return status;
}

void TexGenOff() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}
