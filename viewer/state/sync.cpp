// Directory synchronisation (the least of it: no input directory is set) and the well
// toolbox link; the TCP link is in socket_sync.cpp.
#include "viewer/state/sync.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "data/paths.h"
#include "platform/events.h"
#include "viewer/commands/commands.h"

int isSyncInputActive() { return 0; }

int pollSyncInputDir(int* found) {
    if (found != nullptr) *found = 0;
    return 0;
}

int isWellToolboxLinked() { return 0; }

void stopWellToolbox() {}

void sleepCentiseconds(int n) { platformSleepMilliseconds(n * 10); }

namespace {

std::chrono::steady_clock::time_point gTimerStart = std::chrono::steady_clock::now();

}  // namespace

void startTimer() { gTimerStart = std::chrono::steady_clock::now(); }

float elapsedSeconds() {
    const auto elapsed = std::chrono::steady_clock::now() - gTimerStart;
    return static_cast<float>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) * 0.001f;
}

int syncInputFileType(int primaryType, int toolboxLinked) {
    if (toolboxLinked != 0) return 106;
    switch (primaryType) {
    case 1: return 3;
    case 6: return 8;
    case 25: return 32;
    default: return 106;
    }
}

std::string syncOutputName(const std::string& directory, int id, int counter, int primaryType) {
    // The extension keeps its dot: the listing tells vue files by their whole extension.
    const char* extension = getVueExtension(primaryType);
    char name[64];
    std::snprintf(name, sizeof name, "sv%d_%05d%s", id, counter, extension);
    return directory + name;
}

bool isOwnSyncFile(const std::string& name, int id) {
    const size_t start = name.find("sv");
    if (start == std::string::npos) return false;
    const size_t digits = start + 2;
    const size_t end = name.find('_', digits);
    if (end == std::string::npos || end == digits) return false;
    for (size_t i = digits; i < end; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return std::strtol(name.substr(digits, end - digits).c_str(), nullptr, 10) == id;
}
