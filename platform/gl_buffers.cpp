#include "platform/gl_buffers.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/window_internal.h"

namespace {

// The framebuffer blit (core, else the EXT name), null when the renderer has neither; it
// copies far faster than glCopyPixels on a software renderer.
PFNGLBLITFRAMEBUFFERPROC blitCall() {
    static PFNGLBLITFRAMEBUFFERPROC call = [] {
        auto found = reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
        if (found == nullptr) {
            found = reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBlitFramebufferEXT"));
        }
        return found;
    }();
    return call;
}

// The copy through the raster position at the window's lower-left corner.
void copyPixelsToFront(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_CURRENT_BIT);
    glRasterPos2f(-1.0f, -1.0f);
    glCopyPixels(0, 0, width, height, GL_COLOR);
    glPopAttrib();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

void platformCopyBackToFront(PlatformWindow window) {
    if (window == nullptr || !window->alive || window->sdl == nullptr) return;
    if (SDL_GL_GetCurrentContext() == nullptr) return;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window->sdl, &width, &height);
    if (width <= 0 || height <= 0) return;
    GLint readBuffer = GL_BACK, drawBuffer = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_FRONT);
    // Nothing of the fragment stages may change or clip the copy.
    glPushAttrib(GL_ENABLE_BIT);
    for (GLenum stage : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_BLEND, GL_TEXTURE_2D,
                         GL_FOG, GL_COLOR_LOGIC_OP, GL_DITHER}) {
        glDisable(stage);
    }
    if (PFNGLBLITFRAMEBUFFERPROC blit = blitCall()) {
        blit(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
        copyPixelsToFront(width, height);
    }
    glPopAttrib();
    glFlush();
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glDrawBuffer(static_cast<GLenum>(drawBuffer));
}
