// Directory synchronisation and the well toolbox link; the TCP link is in socket_sync.cpp.
#include "viewer/state/sync.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include "data/held_files.h"
#include "data/input_file.h"
#include "data/paths.h"
#include "data/replacing_file.h"
#include "data/sv_error.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/private_directory.h"
#include "platform/process.h"
#include "platform/program_lines.h"
#include "viewer/commands/commands.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/state/dir_listing.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"
#include "viewer/state/well_toolbox.h"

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

// ---- directory synchronisation: state ------------------------------------------------------

namespace {

struct SyncDirState {
    int inputActive = 0;
    int outputActive = 0;
    int reading = 0;
    int deleteAfterRead = 1;
    std::string inputDir, outputDir;  // each ending in '/'
    // Where the input directory is reached ("" for inputDir itself), ending in '/'.
    std::string inputReached;
    const std::string& inputReach() const { return inputReached.empty() ? inputDir : inputReached; }
    // The input folder named could not be held: it is never listed by its path.
    bool inputUnreachable = false;
    size_t inputIndex = 0;            // the next name of the listing; 0: list afresh
    std::vector<std::string> listing;
    int outputCounter = 1;
    bool outputFailureSaid = false;   // a failed write was said; again only after a success
    std::set<std::string> passedOver; // input names left alone (said once each)
    std::set<std::string> undeleted;  // applied input files that could not be deleted
    std::vector<std::string> startNotices;
    // Input files of other writers as last seen (size, time written) and since when they are
    // seen so: such a file is applied only once it has stopped changing.
    struct Sighting {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
        std::chrono::steady_clock::time_point since;
    };
    std::map<std::string, Sighting> sightings;
};

SyncDirState& syncDir() {
    static SyncDirState state;
    return state;
}

// The -si and -so folders, held by their descriptors from the moment they are named: every
// listing, read, write, rename and removal in them goes through the descriptor, never through
// their paths again, so that a folder another user renames away (and replaces by a link) is
// still the folder the user chose.
PlatformHeldFolder& heldInputFolder() {
    static PlatformHeldFolder folder;
    return folder;
}
PlatformHeldFolder& heldOutputFolder() {
    static PlatformHeldFolder folder;
    return folder;
}

std::string withoutSlash(const std::string& directory) {
    std::string name = directory;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return name;
}

std::string withSlash(const std::string& directory) {
    if (directory.empty() || directory.back() == '/') return directory;
    return directory + '/';
}

int currentPrimaryType() { return gFileCycle != nullptr ? gFileCycle->primaryType() : 0; }

// A synchronisation file or folder that could not be read or written, said at once (on
// standard error too, as every failed load is) and logged.
void sayNow(const std::string& text) {
    if (isLogging()) logLine(text.c_str());
    reportFailedLoad(text, 1);
    postMessage(1, nullptr, 0);
}

}  // namespace

void setSyncInputDir(const std::string& directory) {
    PlatformHeldFolder& held = heldInputFolder();
    if (directory.empty()) {
        held.close();
        setSyncInputDir(directory, std::string());
        return;
    }
    // A folder that cannot be held is never reached by its path either: the first poll says
    // it cannot be read, and input stops.
    const bool holding = held.hold(withoutSlash(directory));
    setSyncInputDir(directory, holding ? held.heldPath() : std::string());
    if (!holding) syncDir().inputUnreachable = true;
}

void setSyncInputDir(const std::string& directory, const std::string& reached) {
    SyncDirState& s = syncDir();
    // The folder held for -si is let go when input goes elsewhere (the well toolbox's folder).
    PlatformHeldFolder& held = heldInputFolder();
    if (held.isOpen() && reached != held.heldPath()) held.close();
    s.inputDir = withSlash(directory);
    s.inputReached = withSlash(reached);
    s.inputUnreachable = false;
    s.inputActive = s.inputDir.empty() ? 0 : 1;
    s.inputIndex = 0;
    s.listing.clear();
    s.passedOver.clear();
    s.undeleted.clear();
}

void setSyncOutputDir(const std::string& directory) {
    SyncDirState& s = syncDir();
    PlatformHeldFolder& held = heldOutputFolder();
    held.close();
    // Output goes only into the folder held; one that cannot be held turns output off.
    const bool holding = !directory.empty() && held.hold(withoutSlash(directory));
    s.outputDir = holding ? withSlash(directory) : std::string();
    s.outputActive = holding ? 1 : 0;
    s.outputFailureSaid = false;
}

const std::string& getSyncInputDir() { return syncDir().inputDir; }
const std::string& getSyncOutputDir() { return syncDir().outputDir; }
int isSyncInputActive() { return syncDir().inputActive; }
int isSyncOutputActive() { return syncDir().outputActive; }
int isSyncReading() { return syncDir().reading; }

void setSyncInputActive(int flag) {
    SyncDirState& s = syncDir();
    s.inputActive = flag != 0 && !s.inputDir.empty() ? 1 : 0;
    s.inputIndex = 0;
    if (!s.inputActive && !s.inputReached.empty()) {
        // The folder it was reached through is let go with it: neither path leads to it any
        // more.
        s.inputDir.clear();
        s.inputReached.clear();
        heldInputFolder().close();
    }
}

void setSyncDeleteAfterRead(int flag) { syncDir().deleteAfterRead = flag != 0 ? 1 : 0; }

int syncInstanceId() { return platformProcessId(); }

void resetDirectorySync() {
    syncDir() = SyncDirState();
    heldInputFolder().close();
    heldOutputFolder().close();
}

// ---- directory synchronisation: start-up ---------------------------------------------------

namespace {

std::string absoluteDirectory(const std::string& directory) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(directory, error);
    return error ? directory : absolute.lexically_normal().string();
}

// Why a folder named for synchronisation cannot be used: that nothing is there, what stands
// there when it is no folder, or the system's words; fallback when none of these tells.
std::string unusableFolderReason(const std::string& directory, int error, const char* fallback) {
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(directory, failure);
    if (status.type() == std::filesystem::file_type::not_found) return "it does not exist";
    if (failure) return failure.message();
    if (!std::filesystem::is_directory(status)) {
        const std::string what = describeNonRegularInput(directory.c_str());
        return "it is " + (what.empty() ? std::string("a file") : what) + ", not a folder";
    }
    return error != 0 ? std::strerror(error) : fallback;
}

void noteAtStart(const std::string& text) {
    // The terminal hears of it at once; the status box once the model is shown.
    writeProgramLine(text, true);
    syncDir().startNotices.push_back(text);
}

}  // namespace

void startDirectorySync(const std::string& inputDir, const std::string& outputDir) {
    // Each folder is opened once, now, and held for the run: one that is missing or no folder
    // is said, and its side stays off (no other folder is taken for it).
    if (!inputDir.empty()) {
        const std::string directory = absoluteDirectory(inputDir);
        PlatformHeldFolder& held = heldInputFolder();
        std::vector<std::string> probe;
        bool failed = true;
        errno = 0;
        if (!held.hold(directory) || (listDirByType(held.heldPath(), 106, probe, &failed), failed)) {
            const std::string reason = unusableFolderReason(directory, errno, "it cannot be listed");
            held.close();
            noteAtStart("Error: synchronized input directory~\"" + inputDir + "\"~cannot be read:~" + reason +
                        ".~Input is off.");
        } else {
            setSyncInputDir(directory, held.heldPath());
            setSyncDeleteAfterRead(1);
        }
    }
    if (!outputDir.empty()) {
        const std::string directory = absoluteDirectory(outputDir);
        PlatformHeldFolder& held = heldOutputFolder();
        errno = 0;
        if (!held.hold(directory) || !isWritableDirectory(held.heldPath().c_str())) {
            const std::string reason = unusableFolderReason(directory, errno, "no file can be made in it");
            held.close();
            noteAtStart("Error: synchronized output directory~\"" + outputDir + "\"~cannot be written:~" + reason +
                        ".~Output is off.");
        } else {
            setSyncOutputDir(directory);
        }
    }
}

std::vector<std::string> takeSyncStartNotices() {
    std::vector<std::string> notices;
    notices.swap(syncDir().startNotices);
    return notices;
}

// ---- directory synchronisation: output -----------------------------------------------------

namespace {

// The reason of a refusal without the name it names: what follows "<path>: " in the one
// writer's failure, or what a held file is ("a loaded file") in the held set's refusal.
std::string refusalReason(const std::string& text, const std::string& path) {
    if (text.compare(0, path.size() + 2, path + ": ") == 0) return text.substr(path.size() + 2);
    const size_t is = text.find("is~");
    const size_t end = is == std::string::npos ? is : text.find(":~", is);
    if (end != std::string::npos) return text.substr(is + 3, end - is - 3);
    return text;
}

}  // namespace

void writeSyncOutput() {
    SyncDirState& s = syncDir();
    // A view just received is not echoed back.
    if (s.reading || !s.outputActive) return;
    // Each view is published under a name of its own through the one writer, as every
    // output is: made anew beside its name and renamed onto it, never through a link. A name
    // the run holds (a file loaded or a view read, by any spelling) or one the writer refuses
    // (another user's entry in a sticky folder) is passed over for the next: said, each name
    // once. Where no name takes the view, that is said once, until a view is published again.
    constexpr int kMostNamesTried = 16;
    std::string passed, lastName, lastReason;  // passed: what says the names passed over
    ReplacingOptions options;
    options.followOwnLinks = false;
    options.plainTemporaryName = true;
    for (int tried = 0; tried < kMostNamesTried; ++tried) {
        const std::string final = syncOutputName(s.outputDir, syncInstanceId(), s.outputCounter++, currentPrimaryType());
        // Written in the folder held, through its descriptor; named by its path only in what
        // is said.
        const PlatformHeldFolder& folder = heldOutputFolder();
        const std::string leaf = getBaseName(final);
        const std::string reached = folder.heldPath() + "/" + leaf;
        std::string reason;
        if (const std::string refused = heldFileRefusal(reached.c_str()); !refused.empty()) {
            reason = refusalReason(refused, reached);
        } else {
            ReplacingFile output;
            errno = 0;
            if (!output.open(folder, leaf, options)) {
                reason = refusalReason(output.failureText(), output.failedPath());
            } else if (writeVueStream(output.file(), output.shownPath(output.temporaryPath()).c_str(), 0) == 0 ||
                       !output.commit()) {
                // The folder or the disk fails every name alike.
                const std::string failure = output.failureText();
                output.abandon();
                if (isLogging())
                    logLinef("Error: writing %s: %s", final.c_str(),
                             failure.empty() ? std::strerror(errno != 0 ? errno : EIO) : failure.c_str());
                if (!s.outputFailureSaid) {
                    s.outputFailureSaid = true;
                    sayNow("Error: can't write synchronized~output in~\"" + s.outputDir + "\".~" + getBaseName(final) +
                           ": " + (failure.empty() ? std::strerror(errno != 0 ? errno : EIO) : failure));
                }
                clearErrors();
                return;
            } else {
                s.outputFailureSaid = false;
                // Each name is tried once (the counter moves on): each passed over is said.
                if (!passed.empty()) sayNow(passed + ":~view published as \"" + getBaseName(final) + "\".");
                clearErrors();
                return;
            }
        }
        if (isLogging()) logLinef("Synchronized output: %s passed over: %s", final.c_str(), reason.c_str());
        passed += (passed.empty() ? "Synchronized output: \"" : ",~\"") + getBaseName(final) + "\"~passed over (" +
                  reason + ")";
        lastName = getBaseName(final);
        lastReason = reason;
        clearErrors();
    }
    if (!s.outputFailureSaid) {
        s.outputFailureSaid = true;
        sayNow("Error: no view published in~\"" + s.outputDir + "\":~" + lastName + ": " + lastReason);
    }
}

// ---- directory synchronisation: input ------------------------------------------------------

namespace {

// How long a file of another writer must stay unchanged before it is applied.
constexpr std::chrono::milliseconds kSettleTime(1000);

// Whether path still names the file an open file's stamp was taken of.
bool namesSameFile(const std::string& path, const PlatformFileStamp& opened) {
    PlatformFileStamp now;
    return platformPathStamp(path, &now) && now.device == opened.device && now.inode == opened.inode;
}

// Whether a name is that of another viewer's exchange file ("sv<id>_<counter>..."): those
// are written whole under a temporary name and then moved, so they are complete when seen.
bool isExchangeFileName(const std::string& name) {
    size_t at = 2;
    if (name.compare(0, 2, "sv") != 0) return false;
    const auto digits = [&] {
        const size_t start = at;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
        return at > start;
    };
    if (!digits() || at >= name.size() || name[at++] != '_' || !digits()) return false;
    return at < name.size() && name[at] == '.';
}

// Whether a file another program writes into the input directory has stopped changing: its
// size and time written are the same as at least kSettleTime ago. A file still being
// written is left for a later poll (applying part of it would lose the rest when it is
// deleted).
bool hasSettled(SyncDirState& s, const std::string& name, const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return false;
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(path, error);
    if (error) return false;
    const auto now = std::chrono::steady_clock::now();
    auto seen = s.sightings.find(name);
    if (seen == s.sightings.end() || seen->second.size != size || seen->second.written != written) {
        s.sightings[name] = SyncDirState::Sighting{size, written, now};
        return false;
    }
    return now - seen->second.since >= kSettleTime;
}

// Names in the order their writers made them: runs of digits compare as numbers, so that
// "sv5_100000.vue" comes after "sv5_99999.vue" (in byte order it would come first, and an
// older view would be applied last); everything else compares byte by byte.
bool comesBefore(const std::string& a, const std::string& b) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t endA = i, endB = j;
            while (endA < a.size() && isDigit(a[endA])) ++endA;
            while (endB < b.size() && isDigit(b[endB])) ++endB;
            size_t startA = i, startB = j;
            while (startA + 1 < endA && a[startA] == '0') ++startA;
            while (startB + 1 < endB && b[startB] == '0') ++startB;
            if (endA - startA != endB - startB) return endA - startA < endB - startB;
            const int order = a.compare(startA, endA - startA, b, startB, endB - startB);
            if (order != 0) return order < 0;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i == a.size();
    // Equal as numbers ("007" and "7"): byte order decides.
    return a < b;
}

void sortInCounterOrder(std::vector<std::string>& names) { std::sort(names.begin(), names.end(), comesBefore); }

// The largest input file read, as the link takes from a peer.
constexpr uint64_t kLargestSyncInputFile = uint64_t{16} << 20;

// The next listed file to apply at or after the input index, opened for reading (null
// when none is left). Own files, files already applied but not deletable and files of other
// programs that are still changing are passed over, and so is whatever is not a regular file
// of this user with one link (a hard link another user made to a file of the user's is not
// the user's view): that is checked on the file opened, which is the one read, so that nothing
// renamed over the name after the check is applied.
FILE* nextInputFile(SyncDirState& s, std::string* chosen) {
    const int id = syncInstanceId();
    for (; s.inputIndex < s.listing.size(); ++s.inputIndex) {
        const std::string& name = s.listing[s.inputIndex];
        if (isOwnSyncFile(name, id) || s.undeleted.count(name) != 0) continue;
        const std::string path = s.inputDir + name;
        const std::string reached = s.inputReach() + name;
        if (!pathExists(reached.c_str())) continue;  // taken meanwhile
        if (!isExchangeFileName(name) && !hasSettled(s, name, reached)) continue;
        bool refused = false, linked = false;
        FILE* file = platformOpenOwnRegularFile(reached, &refused, &linked);
        if (file == nullptr) {
            if (refused && s.passedOver.insert(name).second && isLogging()) {
                if (linked)
                    logLinef("Synchronized input: %s has more than one link (another name may be another user's); left",
                             path.c_str());
                else
                    logLinef("Synchronized input: %s is not a regular file of this user; left", path.c_str());
            }
            continue;
        }
        // A view is a few kilobytes: a file beyond what the link takes from a peer is no
        // view, and is not read at all.
        PlatformFileStamp size;
        if (platformFileStamp(file, &size) && size.size > kLargestSyncInputFile) {
            std::fclose(file);
            if (s.passedOver.insert(name).second) {
                sayNow("Synchronized input~\"" + path + "\"~is larger than 16 MB: not read.");
            }
            continue;
        }
        s.sightings.erase(name);
        ++s.inputIndex;
        *chosen = name;
        return file;
    }
    return nullptr;
}

}  // namespace

int pollSyncInputDir(int* found) {
    if (found != nullptr) *found = 0;
    SyncDirState& s = syncDir();
    if (!s.inputActive) return 0;
    if (s.inputIndex == 0) {
        s.listing.clear();
        bool failed = s.inputUnreachable;
        if (!failed)
            listDirByType(s.inputReach(), syncInputFileType(currentPrimaryType(), isWellToolboxLinked()), s.listing,
                          &failed);
        // The folder held was removed (by anyone): nothing can come into it any more.
        const PlatformHeldFolder& held = heldInputFolder();
        if (!failed && held.isOpen() && held.heldPath() + "/" == s.inputReached && held.isRemoved()) failed = true;
        if (failed) {
            // The directory went away (or lost its permissions): polling stops.
            const std::string directory = s.inputDir;
            s.inputActive = 0;
            s.inputDir.clear();
            s.inputReached.clear();
            s.inputUnreachable = false;
            heldInputFolder().close();
            sayNow("Error: synchronized input directory~\"" + directory + "\"~cannot be read any more.~Input is off.");
            return 0;
        }
        // Files gone from the directory are forgotten.
        for (auto seen = s.sightings.begin(); seen != s.sightings.end();) {
            if (std::find(s.listing.begin(), s.listing.end(), seen->first) == s.listing.end())
                seen = s.sightings.erase(seen);
            else
                ++seen;
        }
        if (s.listing.empty()) return 0;
        sortInCounterOrder(s.listing);
    }
    std::string name;
    FILE* file = nextInputFile(s, &name);
    if (file == nullptr) {
        s.inputIndex = 0;
        return 0;
    }
    if (found != nullptr) *found = s.inputIndex < s.listing.size() ? 1 : 0;
    if (s.inputIndex >= s.listing.size()) s.inputIndex = 0;

    const std::string path = s.inputDir + name;
    const std::string reached = s.inputReach() + name;
    if (isLogging()) logLinef("Synchronized input: applying %s", path.c_str());
    s.reading = 1;
    int status = 1;
    const int selecting = isWellToolboxSelecting();
    PlatformFileStamp opened;
    const bool stamped = platformFileStamp(file, &opened);
    readVueStream(file, path.c_str(), &status, VueRequester::Synchronisation);
    if (!s.deleteAfterRead) {
        s.undeleted.insert(name);
    } else if (!stamped || !namesSameFile(reached, opened)) {
        // Another file has taken the name since it was opened: it is not this one to delete,
        // and is judged on its own at the next listing.
        if (isLogging()) logLinef("Synchronized input: %s was replaced while it was read; left", path.c_str());
    } else if (std::remove(reached.c_str()) != 0) {
        // Never applied twice: the name is passed over from now on.
        s.undeleted.insert(name);
        sayNow("Error: can't delete synchronized~input \"" + path + "\".~It is not applied again.");
    }
    if (status == 0) {
        // What the read had to say is said after the frame, below.
        HeldMessages said;
        gFrameDrawn = 0;
        redrawModelWindows(-1);
        showMenu(gCurrentMenu, 0);
    } else {
        sayNow("Error: can't read synchronized~input \"" + path + "\".");
    }
    s.reading = 0;
    // The toolbox's answer put it into well design: the user is to pick the well.
    if (!selecting && isWellToolboxSelecting())
        postMessage(1, "Welltoolbox: click on data~points with right mouse button~to select well", 3);
    if (hasPendingMessage()) postMessage(1, nullptr, 0);
    return 1;
}
