// Off-screen GL render targets.
//
// A target is a GL context of its own, living in a hidden platform window, that draws into a
// framebuffer object of a chosen size (8-bit RGBA colour, 24-bit depth, 8-bit stencil)
// instead of a window. Printing and image output render into one, and so do the tests that
// must read back pixels without a visible window. Nothing of the target ever reaches the
// screen; its pixels are read back with readOffscreenPixels.
//
// The target's context may share display lists with the context that is current when the
// target is made, so that fonts and model lists built there draw in the target too.
//
// Main thread only; several targets may exist at once.
#pragma once

#include <string>
#include <vector>

#include "platform/window.h"

struct OffscreenTarget;

// Creates a target of width x height pixels (1 .. the GL's largest renderbuffer).
// shareLists: share display lists with the context current at the call (ignored when none
// is). The context current before the call is current again afterwards; the new one is not.
// Result: the target, or null with *error (when given) saying what failed.
OffscreenTarget* createOffscreenTarget(int width, int height, bool shareLists,
                                       std::string* error = nullptr);

// Makes the target's context current with its framebuffer bound for drawing and reading.
// The viewport covers the whole target. Returns 1, or 0 when that fails or target is null.
int makeOffscreenCurrent(OffscreenTarget* target);

// 1 when the target's context is the current one.
int isOffscreenCurrent(const OffscreenTarget* target);

// Size of the target in pixels (0 for null).
int offscreenWidth(const OffscreenTarget* target);
int offscreenHeight(const OffscreenTarget* target);

// Reads the rectangle (x, y from the bottom-left corner, width x height) into rgba: 4 bytes
// per pixel, rows from the bottom up. Makes the target current. Returns the number of
// pixels read; 0 (rgba emptied) for a rectangle not wholly inside the target or a failure.
int readOffscreenPixels(OffscreenTarget* target, int x, int y, int width, int height,
                        std::vector<unsigned char>* rgba);

// The hidden window and the GL context of the target, for code that switches contexts by
// window and context (platformMakeCurrent). The framebuffer stays bound in the context, so
// making the pair current draws into the target.
PlatformWindow offscreenWindow(const OffscreenTarget* target);
PlatformGlContext offscreenContext(const OffscreenTarget* target);

// Frees the framebuffer, the context and the hidden window. When the target's context was
// current, no context is current afterwards; otherwise the current one stays.
void destroyOffscreenTarget(OffscreenTarget* target);
