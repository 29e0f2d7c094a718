/*
 * Expands variables in paths the user types, and probes, copies, moves, writes and removes files
 * for the viewer. New content for a named file passes through a ReplacingFile, which is opened on
 * the target, filled, then committed or abandoned. moveFileReplacing opens its source and hands
 * the stream to copyOpenFileReplacing, which does the copying and closes it. Two shared strings
 * hold the last failure and the last refusal. Each write clears them first, so a caller reads them
 * right after the call that returned 0.
 */
#include "viewer/shell/file_utils.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

#include "data/replacing_file.h"
#include "data/sv_alloc.h"
#include "data/sv_error.h"
#include "platform/files.h"
#include "platform/temp_files.h"
#include "viewer/shell/log_file.h"
#include "data/input_file.h"

namespace fs = std::filesystem;

// ---- files ----------------------------------------------------------------------------------

namespace {

// A fresh name in directory for a probe or temporary file: stem, a random number, suffix.
std::string makeUniqueName(const std::string& directory, const char* stem, const char* suffix) {
    // Seeded once per process and then advanced, so repeated calls give new numbers from 0 to
    // 99999999. An empty directory gets no slash, which leaves the name relative to the current
    // directory.
    static std::mt19937 generator{std::random_device{}()};
    std::string base = directory;
    if (!base.empty() && base.back() != '/') base += '/';
    return base + stem + std::to_string(generator() % 100000000u) + suffix;
}

// Opens a new file exclusively under a fresh name; null after repeated collisions or any
// other failure.
FILE* createExclusive(const std::string& directory, const char* stem, const char* suffix, std::string& name) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        name = makeUniqueName(directory, stem, suffix);
        // The x makes fopen fail with EEXIST when the name is taken, so an existing file is never
        // truncated. Only that error is worth another name; a missing permission, say, would fail
        // the same way 20 times.
        FILE* file = std::fopen(name.c_str(), "wbx");
        if (file != nullptr) return file;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

int isWritableDirectory(const char* directory) {
    if (directory == nullptr || directory[0] == '\0') return 0;
    std::error_code error;
    if (!fs::is_directory(directory, error)) return 0;
    std::string name;
    FILE* probe = createExclusive(directory, "view_tmp_", ".txt", name);
    if (probe == nullptr) return 0;
    std::fclose(probe);
    // Removal is part of the test: a directory that lets the probe be created but not deleted
    // counts as not writable.
    return fs::remove(name, error) ? 1 : 0;
}

namespace {

std::string gLastWriteFailure;
std::string gLastWriteRefusal;

// Keeps what the one writer refused, when it refused the name for what stands there.
void keepRefusal(const ReplacingFile& output) {
    gLastWriteRefusal = output.refusalText();
}

// Returns 0 so that a caller can report and return in one statement. errno is set last because the
// calls before it may change it.
int refuseMove(const char* from, const char* to, const std::string& reason, int code) {
    gLastWriteFailure = reason;
    setError(kErrCannotWrite, "Cannot move %s to %s: %s", from, to, reason.c_str());
    errno = code;
    return 0;
}

}  // namespace

// Takes over source: it is closed on success and on every failure, also when name or to is null,
// so the caller must not close it again.
int copyOpenFileReplacing(FILE* source, const char* name, const char* to) {
    // Each write says its own reason, never the one of a write before it.
    gLastWriteFailure.clear();
    gLastWriteRefusal.clear();
    if (source == nullptr || name == nullptr || to == nullptr) {
        if (source != nullptr) std::fclose(source);
        gLastWriteFailure = std::string(to != nullptr ? to : "") + ": nothing to write";
        return 0;
    }
    // Its content goes where the one writer decides: over a file of the user's own with
    // other names in place, else into a new file renamed onto the name (a link there is
    // replaced, as a rename does).
    ReplacingOptions options;
    options.followOwnLinks = false;
    ReplacingFile output;
    if (!output.open(to, options)) {
        std::fclose(source);
        keepRefusal(output);
        return refuseMove(name, to, output.failureText(), output.failureCode());
    }
    std::vector<char> buffer(size_t{1} << 16);
    int code = 0;
    std::string failed;
    for (;;) {
        // A short read ends the loop, and ferror then tells a read error from the end of the file.
        // A file of 150000 bytes arrives as 65536, 65536 and 18928 bytes; one of exactly 65536
        // bytes needs a second read that returns 0.
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), source);
        if (got > 0 && std::fwrite(buffer.data(), 1, got, output.file()) != got) {
            // code doubles as the failure flag, so an errno of 0 is replaced by EIO. It is saved
            // here because fclose and abandon below may change errno.
            code = errno != 0 ? errno : EIO;
            failed = output.temporaryPath();
            break;
        }
        if (got < buffer.size()) {
            if (std::ferror(source)) {
                code = errno != 0 ? errno : EIO;
                // A read error is blamed on the source, a write error on the temporary path, so
                // the message names the file that failed.
                failed = name;
            }
            break;
        }
    }
    std::fclose(source);
    if (code != 0) {
        output.abandon();
        return refuseMove(name, to, failed + ": " + std::strerror(code), code);
    }
    if (!output.commit()) return refuseMove(name, to, output.failureText(), output.failureCode());
    writeNotice(output.notice().text());
    return 1;
}

int moveFileReplacing(const char* from, const char* to) {
    gLastWriteFailure.clear();
    gLastWriteRefusal.clear();
    if (from == nullptr || to == nullptr) {
        gLastWriteFailure = "a file without a name cannot be moved";
        return 0;
    }
    // The finished file is the program's own, read through the descriptor that checked it.
    bool refused = false;
    FILE* source = platformOpenOwnRegularFile(from, &refused);
    if (source == nullptr) {
        // A refusal by the check is reported as EPERM whatever errno holds. Otherwise errno gives
        // the reason, with ENOENT standing in when it is 0.
        const int code = refused ? EPERM : (errno != 0 ? errno : ENOENT);
        return refuseMove(from, to, std::string(from) + ": " + std::strerror(code), code);
    }
    // The callee has already closed source and recorded the reason, so from is simply left in
    // place.
    if (!copyOpenFileReplacing(source, from, to)) return 0;
    std::error_code error;
    // The new content already stands under to, so the result of this removal does not change the
    // outcome of the move.
    fs::remove(from, error);
    return 1;
}

// The reference is to the shared string, whose text changes with the next write; copy it to keep
// it longer.
const std::string& lastWriteFailure() { return gLastWriteFailure; }

const std::string& lastWriteRefusal() { return gLastWriteRefusal; }

void sayWriteFailure(const std::string& text) { writeProgramLine(text, true); }

void writeNotice(const std::string& notice) {
    if (!notice.empty()) writeProgramLine(notice, true);
}

int removeDirFiles(const char* directory) {
    if (directory == nullptr) return 0;
    // No link is followed: a directory swapped for a link, or a link inside it, never leads
    // the removal into a folder of the user's.
    std::vector<std::string> failures;
    const int failed = platformRemoveDirectoryFiles(directory, &failures);
    // A negative result gives 0 and is logged unless the directory does not exist. Otherwise the
    // failures are logged one by one, and a single one is enough for 0.
    if (failed < 0) {
        if (errno != ENOENT) logLinef("FindFirstFile() failed for directory: %s.", directory);
        return 0;
    }
    for (const std::string& failure : failures) logLinef("Cannot remove %s", failure.c_str());
    return failed == 0 ? 1 : 0;
}

int removeDir(const char* directory) {
    // The files must go first, since rmdir takes only an empty directory. A subdirectory left
    // inside therefore makes the second step fail.
    if (!removeDirFiles(directory)) return 0;
    // rmdir never follows a link.
    if (std::remove(directory) != 0) {
        logLinef("removeDir() failed for directory: %s.", directory);
        return 0;
    }
    return 1;
}

int pathExists(const char* path) {
    if (path == nullptr || path[0] == '\0') return 0;
    std::error_code error;
    // Links are followed, so a link whose target is gone counts as not existing, as does a path
    // whose lookup fails.
    return fs::exists(path, error) ? 1 : 0;
}

int isReadableFile(const char* path) {
    if (path == nullptr || path[0] == '\0') return 0;
    std::error_code error;
    // The type is tested before opening, because opening a pipe could block until a writer
    // appears.
    if (!fs::is_regular_file(path, error)) return 0;
    FILE* file = openInputFile(path, "rb");
    if (file == nullptr) return 0;
    std::fclose(file);
    return 1;
}

int writeFileReplacing(const char* path, const std::string& text) {
    gLastWriteFailure.clear();
    gLastWriteRefusal.clear();
    if (path == nullptr || path[0] == '\0') {
        gLastWriteFailure = "a file without a name cannot be written";
        setError(kErrCannotWrite, "Cannot write a file without a name");
        return 0;
    }
    ReplacingFile output;
    if (!output.open(path)) {
        gLastWriteFailure = output.failureText();
        keepRefusal(output);
        setError(kErrCannotWrite, "Cannot write %s: %s", path, output.failureText().c_str());
        return 0;
    }
    // Empty text is valid: fwrite returns 0, which equals the size, and an empty file is
    // committed.
    bool written = std::fwrite(text.data(), 1, text.size(), output.file()) == text.size();
    if (!written) {
        // Read before abandon and the message building can change errno.
        const int code = errno;
        gLastWriteFailure = output.temporaryPath() + ": " + std::strerror(code);
        output.abandon();
        setError(kErrWriteFailed, "Writing %s failed: %s", path, std::strerror(code));
        return 0;
    }
    if (!output.commit()) {
        gLastWriteFailure = output.failureText();
        setError(kErrWriteFailed, "Writing %s failed: %s", path, output.failureText().c_str());
        return 0;
    }
    writeNotice(output.notice().text());
    return 1;
}

// ---- user paths ------------------------------------------------------------------------------

bool expandUserPath(const char* path, std::string* expanded, std::string* message) {
    if (path == nullptr || *path == '\0') {
        if (message) *message = "Error: No file name given.";
        return false;
    }
    // An empty result carries no reason, so the scan below works it out from the path.
    std::optional<std::string> result = expandEnvPath(path);
    if (result) {
        if (expanded) *expanded = *result;
        return true;
    }
    // Name the first variable that has no value.
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p != '$') continue;
        std::string name;
        // A name runs over letters, digits and underscores: in "$HOME/$DATA_1/x" the scan tests
        // HOME, then DATA_1. A lone $ gives an empty name and is reported as a variable that is
        // not set.
        for (const char* q = p + 1; std::isalnum(static_cast<unsigned char>(*q)) || *q == '_'; ++q) name += *q;
        if (name.empty() || std::getenv(name.c_str()) == nullptr) {
            if (message) *message = "Error: Variable $" + name + " in~" + std::string(path) + "~is not set.";
            return false;
        }
    }
    // Reached when each $ in the path names a variable with a value, which leaves the length as
    // the reason to report.
    if (message) *message = "Error: File name~" + std::string(path) + "~is too long.";
    return false;
}
