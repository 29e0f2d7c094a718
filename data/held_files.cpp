// The files the program holds open to write into: the capture file and the log.
#include "data/held_files.h"

#include <sys/stat.h>

#include "data/paths.h"

namespace {

struct Held {
    bool held = false;
    dev_t device = 0;
    ino_t inode = 0;
};

Held gHeld[2];

Held& heldOf(HeldFile kind) { return gHeld[kind == HeldFile::Capture ? 0 : 1]; }

}  // namespace

void holdFile(HeldFile kind, std::FILE* stream, const std::string& path) {
    Held& held = heldOf(kind);
    held = Held();
    if (stream == nullptr) return;
    struct stat info;
    // What the stream writes into, whatever became of the name since; the name only when
    // the stream cannot tell.
    if (fstat(fileno(stream), &info) != 0 && (path.empty() || stat(path.c_str(), &info) != 0)) return;
    held.held = true;
    held.device = info.st_dev;
    held.inode = info.st_ino;
}

void releaseHeldFile(HeldFile kind) { heldOf(kind) = Held(); }

int findHeldFile(const char* path, HeldFile* kind) {
    if (path == nullptr || path[0] == '\0') return 0;
    struct stat info;
    if (stat(path, &info) != 0) return 0;
    for (HeldFile each : {HeldFile::Capture, HeldFile::Log}) {
        const Held& held = heldOf(each);
        if (!held.held || held.device != info.st_dev || held.inode != info.st_ino) continue;
        if (kind != nullptr) *kind = each;
        return 1;
    }
    return 0;
}

std::string heldFileRefusal(const char* path) {
    HeldFile kind = HeldFile::Capture;
    if (!findHeldFile(path, &kind)) return std::string();
    return "Error: \"" + nameToShow(path) + "\" is~" +
           (kind == HeldFile::Capture ? "the open capture file" : "the log file") + ":~choose another name.";
}
