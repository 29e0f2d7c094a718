// Keeping a double-buffered window's front buffer in step with its back buffer.
//
// Some drawing goes straight into a window's front buffer between full frames (messages,
// element redraws of the menus, marks over the model). Renderers that keep the front image
// apart from the window (Mesa's software rasteriser among them) do not refresh it on a
// swap, so such drawing would bring the previous picture back around itself. Copying the
// finished back buffer into the front buffer just before the swap keeps the two the same on
// every renderer. Main thread only.
#pragma once

#include "platform/window.h"

// Copies the whole back buffer of the window into its front buffer and flushes. The
// window's GL context must be current; the read and draw buffers are restored afterwards.
// Nothing happens for a dead window or without a current context.
void platformCopyBackToFront(PlatformWindow window);
