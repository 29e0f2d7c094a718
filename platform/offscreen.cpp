/*
 * Renders into a framebuffer object of a chosen size, carried by a small window that is never
 * shown and a GL context of its own, and reads the pixels back. Creation builds window, context
 * and framebuffer in that order, and one release routine takes down whatever exists, so it serves
 * failed creations as well as the normal end. Creation puts the caller's context back, so a target
 * has to be made current before drawing into it; reading pixels does that itself and leaves the
 * target current. GL's current context is the state shared by all of this.
 */
#include "platform/offscreen.h"

#include <SDL.h>
#include "platform/window.h"
#include <GL/gl.h>
#include <GL/glext.h>


// ---------------------------------------------------------------- types

namespace {

// Framebuffer-object entry points, fetched from the context (core names first, then the
// EXT extension's names, which older renderers offer).
struct FramebufferCalls {
  // Every pointer stays null until it is fetched, which needs a current context; the calls are
  // kept per target because entry points may differ between contexts.
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
};

// Tries the core name, then the extension's, and reports whether either was found. T is deduced
// from the pointer to fill, so the cast matches its signature.
template <typename T>
bool fetchCall(T* call, const char* coreName, const char* extensionName) {
  *call = reinterpret_cast<T>(SDL_GL_GetProcAddress(coreName));
  if (!*call) *call = reinterpret_cast<T>(SDL_GL_GetProcAddress(extensionName));
  return *call != nullptr;
}

bool fetchFramebufferCalls(FramebufferCalls* calls) {
  // The results are combined with &= and not &&, so every entry point is looked up even after one
  // is missing.
  bool ok = true;
  ok &= fetchCall(&calls->genFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT");
  ok &= fetchCall(&calls->deleteFramebuffers, "glDeleteFramebuffers",
                  "glDeleteFramebuffersEXT");
  ok &= fetchCall(&calls->bindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT");
  ok &= fetchCall(&calls->genRenderbuffers, "glGenRenderbuffers", "glGenRenderbuffersEXT");
  ok &= fetchCall(&calls->deleteRenderbuffers, "glDeleteRenderbuffers",
                  "glDeleteRenderbuffersEXT");
  ok &= fetchCall(&calls->bindRenderbuffer, "glBindRenderbuffer", "glBindRenderbufferEXT");
  ok &= fetchCall(&calls->renderbufferStorage, "glRenderbufferStorage",
                  "glRenderbufferStorageEXT");
  ok &= fetchCall(&calls->framebufferRenderbuffer, "glFramebufferRenderbuffer",
                  "glFramebufferRenderbufferEXT");
  ok &= fetchCall(&calls->checkFramebufferStatus, "glCheckFramebufferStatus",
                  "glCheckFramebufferStatusEXT");
  return ok;
}

}  // namespace

// A null handle or a GL name of 0 means that the part has not been created; releaseTarget relies
// on this to clean up a half-built target.
struct OffscreenTarget {
  PlatformWindow window = nullptr;
  PlatformGlContext context = nullptr;
  FramebufferCalls calls;
  GLuint framebuffer = 0;
  GLuint colorBuffer = 0;
  GLuint depthStencilBuffer = 0;
  int width = 0;
  int height = 0;
};

namespace {

// The context current at some moment, to be made current again.
struct CurrentPair {
  // The initialisers run at construction, so an object must be made before anything changes the
  // current context. It only remembers the pair and owns neither part.
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_GLContext context = SDL_GL_GetCurrentContext();
  void restore() const {
    if (context) {
      SDL_GL_MakeCurrent(window, context);
    } else if (SDL_GL_GetCurrentContext()) {
      SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    }
  }
};

// Frees a target in any stage of construction. The GL objects go first, since deleting them needs
// their context current, then the context, then its window. When there was a context, none is
// current afterwards, so callers restore the earlier one themselves.
void releaseTarget(OffscreenTarget* target) {
  if (target->context) {
    if (platformMakeCurrent(target->window, target->context)) {
      if (target->framebuffer) target->calls.deleteFramebuffers(1, &target->framebuffer);
      if (target->colorBuffer) target->calls.deleteRenderbuffers(1, &target->colorBuffer);
      if (target->depthStencilBuffer) {
        target->calls.deleteRenderbuffers(1, &target->depthStencilBuffer);
      }
    }
    platformReleaseCurrent();
    platformDeleteGlContext(target->context);
  }
  if (target->window) platformDestroyWindow(target->window);
  delete target;
}

const char* framebufferStatusText(GLenum status) {
  switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "missing attachment";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "unsupported format";
    // Every other status gets this general word, so the text is never null and can be joined to a
    // message.
    default: return "incomplete";
  }
}

}  // namespace

// ---------------------------------------------------------------- creation

OffscreenTarget* createOffscreenTarget(int width, int height, bool shareLists,
                                       std::string* error) {
  if (width < 1 || height < 1) {
    if (error) *error = "off-screen size " + std::to_string(width) + "x" +
                        std::to_string(height) + " is empty";
    return nullptr;
  }
  if (!platformInitialize()) {
    if (error) *error = "no display for off-screen rendering: " + platformLastError();
    return nullptr;
  }
  // Taken before the new context exists: it is both what every exit below restores and the context
  // to share lists with.
  CurrentPair previous;

  auto* target = new OffscreenTarget;
  target->width = width;
  target->height = height;
  PlatformWindowSpec hidden;
  hidden.title = "quarry off-screen";
  // The size has no bearing on the picture: the window only carries the context, and drawing goes
  // into the renderbuffers made below at the requested size.
  hidden.width = 16;
  hidden.height = 16;
  hidden.resizable = false;
  target->window = platformCreateWindow(hidden);  // never shown
  if (!target->window) {
    if (error) *error = "off-screen window cannot be created: " + platformLastError();
    releaseTarget(target);
    previous.restore();
    return nullptr;
  }
  // Sharing is with the context the caller had current; if there was none, null is passed just as
  // when no sharing is wanted.
  target->context = platformCreateGlContext(
      target->window, shareLists ? static_cast<PlatformGlContext>(previous.context) : nullptr);
  if (!target->context || !platformMakeCurrent(target->window, target->context)) {
    // The text is put together before the release, whose own platform calls might replace the last
    // error.
    if (error) *error = "off-screen GL context cannot be created: " + platformLastError();
    releaseTarget(target);
    previous.restore();
    return nullptr;
  }

  // From here on a problem is only noted, and a single exit below cleans up; an empty string means
  // that all is well so far.
  std::string failure;
  GLint largest = 0;
  if (!fetchFramebufferCalls(&target->calls)) {
    failure = "the GL renderer has no framebuffer objects";
  } else {
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    // Each side is compared on its own: with a limit of 16384, 20000x100 is turned down although
    // it has few pixels.
    if (width > largest || height > largest) {
      failure = "off-screen size " + std::to_string(width) + "x" + std::to_string(height) +
                " exceeds the renderer's largest " + std::to_string(largest);
    }
  }
  if (failure.empty()) {
    FramebufferCalls& gl = target->calls;
    gl.genRenderbuffers(1, &target->colorBuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER, target->colorBuffer);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    // One buffer serves depth and stencil, 24 + 8 bits in each pixel, and is therefore attached
    // twice below.
    gl.genRenderbuffers(1, &target->depthStencilBuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER, target->depthStencilBuffer);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.genFramebuffers(1, &target->framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                               target->colorBuffer);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                               target->depthStencilBuffer);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               target->depthStencilBuffer);
    GLenum status = gl.checkFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      failure = std::string("off-screen framebuffer is ") + framebufferStatusText(status);
    } else {
      // The draw and read buffer choices belong to the bound framebuffer object and stay with it,
      // so they are set just once; the viewport is context state.
      glDrawBuffer(GL_COLOR_ATTACHMENT0);
      glReadBuffer(GL_COLOR_ATTACHMENT0);
      glViewport(0, 0, width, height);
      // Alpha 0 makes pixels that are never drawn read back as transparent black.
      glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
  }
  if (!failure.empty()) {
    if (error) *error = failure;
    releaseTarget(target);
    previous.restore();
    return nullptr;
  }
  previous.restore();
  return target;
}

// ---------------------------------------------------------------- use

int makeOffscreenCurrent(OffscreenTarget* target) {
  if (!target) return 0;
  if (!platformMakeCurrent(target->window, target->context)) return 0;
  // Bound each time, since code using this context may have bound another framebuffer meanwhile.
  // The context that was current before is not remembered here.
  target->calls.bindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
  return 1;
}

int isOffscreenCurrent(const OffscreenTarget* target) {
  // Only the context is compared, not which framebuffer is bound in it.
  return target && SDL_GL_GetCurrentContext() == target->context ? 1 : 0;
}

int offscreenWidth(const OffscreenTarget* target) { return target ? target->width : 0; }
int offscreenHeight(const OffscreenTarget* target) { return target ? target->height : 0; }

int readOffscreenPixels(OffscreenTarget* target, int x, int y, int width, int height,
                        std::vector<unsigned char>* rgba) {
  if (!target || !rgba) return 0;
  // A rectangle reaching outside is refused, not clipped: on a target 640 wide, x 600 with width
  // 50 ends at 650 and gives 0 and an empty vector.
  if (x < 0 || y < 0 || width < 1 || height < 1 || x + width > target->width ||
      y + height > target->height) {
    rgba->clear();
    return 0;
  }
  if (!makeOffscreenCurrent(target)) return 0;
  glFinish();
  // Four bytes a pixel: 100x50 takes 20000 bytes, while the function returns the pixel count,
  // 5000. The cast comes first so that the product is computed in size_t.
  rgba->assign(static_cast<size_t>(width) * height * 4, 0);
  // The caller's pack settings are saved and put back around the read. A leftover row length or
  // skip would place rows elsewhere than in the tightly packed vector, even past its end.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  // GL counts y from the bottom, so the first row in the vector is the lowest one of the
  // rectangle.
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
  glPopClientAttrib();
  return width * height;
}

// ---------------------------------------------------------------- end

PlatformWindow offscreenWindow(const OffscreenTarget* target) {
  // The window still belongs to the target and goes away with it.
  return target ? target->window : nullptr;
}

PlatformGlContext offscreenContext(const OffscreenTarget* target) {
  return target ? target->context : nullptr;
}

void destroyOffscreenTarget(OffscreenTarget* target) {
  if (!target) return;
  CurrentPair previous;
  // Decided before the release, which deletes the target. If its own context was the current one,
  // restoring would bind a deleted context, so none is left current.
  bool wasCurrent = previous.context == target->context;
  releaseTarget(target);
  if (!wasCurrent) previous.restore();
}
