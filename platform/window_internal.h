// Shared by window.cpp and events.cpp: the window registry behind the opaque handles.
// Not for use outside platform/.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/events.h"
#include "platform/window.h"

struct PlatformWindowData {
    SDL_Window* sdl = nullptr;
    Uint32 sdlId = 0;
    PlatformWindowProc procedure = nullptr;
    int userData = 0;
    bool alive = false;
    bool destroying = false;
    bool invalid = false;           // a paint message is due
    bool sizeMovePending = false;   // a resize or move waits for its end message
    unsigned long long lastChange = 0;
    // Geometry last set by the program: changes to it are not the user's resize or move.
    int requestedX = 0, requestedY = 0, requestedWidth = 0, requestedHeight = 0;
};

namespace platform_internal {

// Every window made in this run, live or dead (handles stay valid pointers until shutdown).
std::vector<PlatformWindowData*>& allWindows();
// The live window of an SDL window id, or null.
PlatformWindowData* windowOfSdlId(Uint32 id);
// Hands a message to the window's procedure; a close left to the default destroys it.
void deliver(PlatformWindowData* window, const PlatformMessage& message);
// Drops every queued message of the window.
void purgeQueue(PlatformWindowData* window);
// Sets the failure text of the layer.
void setLastError(const std::string& text);
// Registers the event type of platformWakeMainQueue (main thread, at start).
void registerWakeEvent();
// True once SDL's video subsystem runs.
bool videoReady();

}  // namespace platform_internal
