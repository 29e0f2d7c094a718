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
    return fs::remove(name, error) ? 1 : 0;
}

namespace {

// Puts the finished file from in place of to, a file with other names, by writing its
// content over to (data/replacing_file.h: the old content kept and put back when the write
// fails part-way), so that every name shows it; from is removed once it stands. 1, or 0 with
// from and to as they were and the last error set.
int moveIntoPlace(const char* from, const char* to) {
    auto refuse = [&](const std::string& reason, int code) {
        setError(kErrCannotWrite, "Cannot move %s to %s: %s", from, to, reason.c_str());
        errno = code;
        return 0;
    };
    FILE* source = std::fopen(from, "rb");
    if (source == nullptr) {
        const int code = errno;
        return refuse(std::string(from) + ": " + std::strerror(code), code);
    }
    ReplacingFile output;
    if (!output.open(to)) {
        std::fclose(source);
        return refuse(output.failureText(), output.failureCode());
    }
    std::vector<char> buffer(size_t{1} << 16);
    int code = 0;
    std::string refused;
    for (;;) {
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), source);
        if (got > 0 && std::fwrite(buffer.data(), 1, got, output.file()) != got) {
            code = errno != 0 ? errno : EIO;
            refused = output.temporaryPath();
            break;
        }
        if (got < buffer.size()) {
            if (std::ferror(source)) {
                code = errno != 0 ? errno : EIO;
                refused = from;
            }
            break;
        }
    }
    std::fclose(source);
    if (code != 0) {
        output.abandon();
        return refuse(refused + ": " + std::strerror(code), code);
    }
    if (!output.commit()) return refuse(output.failureText(), output.failureCode());
    std::error_code error;
    fs::remove(from, error);
    return 1;
}

}  // namespace

int moveFileReplacing(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) return 0;
    // A rename would give to's name alone the new file and leave its other names on the old
    // content. A symbolic link named to is not a file with names of its own: it is renamed
    // over, as any other destination.
    if (isFileWithOtherNames(to)) return moveIntoPlace(from, to);
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return 1;
    if (error == std::errc::cross_device_link) {
        // Another file system: copied beside the target into a file made anew there, written
        // through the descriptor that made it (never opened again by its name), then renamed
        // over the target.
        std::string directory = getDirectoryPart(to);
        std::string temporary;
        FILE* copy = platformCreateNewTempFile(directory, ".quarry_move_", ".tmp", &temporary, 0666);
        FILE* source = copy != nullptr ? std::fopen(from, "rb") : nullptr;
        bool copied = source != nullptr;
        if (copied) {
            // The moved file keeps its permission bits, as a rename would.
            platformCopyOpenFileMode(source, copy);
            char buffer[1 << 16];
            size_t got;
            while (copied && (got = std::fread(buffer, 1, sizeof buffer, source)) > 0)
                copied = std::fwrite(buffer, 1, got, copy) == got;
            copied = copied && !std::ferror(source);
        }
        int code = copied ? 0 : errno;
        if (source != nullptr) std::fclose(source);
        if (copy != nullptr) {
            if (std::fflush(copy) != 0 && copied) {
                copied = false;
                code = errno;
            }
            if (std::fclose(copy) != 0 && copied) {
                copied = false;
                code = errno;
            }
        }
        std::error_code copyError;
        if (copied) {
            fs::rename(temporary, to, copyError);
            if (!copyError) {
                fs::remove(from, copyError);
                return 1;
            }
        } else {
            copyError = std::error_code(code != 0 ? code : EIO, std::generic_category());
        }
        std::error_code ignored;
        if (!temporary.empty()) fs::remove(temporary, ignored);
        error = copyError;
    }
    setError(kErrCannotWrite, "Cannot move %s to %s: %s", from, to, error.message().c_str());
    return 0;
}

int removeDirFiles(const char* directory) {
    if (directory == nullptr) return 0;
    // No link is followed: a directory swapped for a link, or a link inside it, never leads
    // the removal into a folder of the user's.
    std::vector<std::string> failures;
    const int failed = platformRemoveDirectoryFiles(directory, &failures);
    if (failed < 0) {
        if (errno != ENOENT) logLinef("FindFirstFile() failed for directory: %s.", directory);
        return 0;
    }
    for (const std::string& failure : failures) logLinef("Cannot remove %s", failure.c_str());
    return failed == 0 ? 1 : 0;
}

int removeDir(const char* directory) {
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
    return fs::exists(path, error) ? 1 : 0;
}

int isReadableFile(const char* path) {
    if (path == nullptr || path[0] == '\0') return 0;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return 0;
    FILE* file = openInputFile(path, "rb");
    if (file == nullptr) return 0;
    std::fclose(file);
    return 1;
}

int writeFileReplacing(const char* path, const std::string& text) {
    if (path == nullptr || path[0] == '\0') {
        setError(kErrCannotWrite, "Cannot write a file without a name");
        return 0;
    }
    ReplacingFile output;
    if (!output.open(path)) {
        setError(kErrCannotWrite, "Cannot write %s: %s", path, output.failureText().c_str());
        return 0;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), output.file()) == text.size();
    if (!written) {
        const int code = errno;
        output.abandon();
        setError(kErrWriteFailed, "Writing %s failed: %s", path, std::strerror(code));
        return 0;
    }
    if (!output.commit()) {
        setError(kErrWriteFailed, "Writing %s failed: %s", path, output.failureText().c_str());
        return 0;
    }
    return 1;
}

// ---- user paths ------------------------------------------------------------------------------

bool expandUserPath(const char* path, std::string* expanded, std::string* message) {
    if (path == nullptr || *path == '\0') {
        if (message) *message = "Error: No file name given.";
        return false;
    }
    std::optional<std::string> result = expandEnvPath(path);
    if (result) {
        if (expanded) *expanded = *result;
        return true;
    }
    // Name the first variable that has no value.
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p != '$') continue;
        std::string name;
        for (const char* q = p + 1; std::isalnum(static_cast<unsigned char>(*q)) || *q == '_'; ++q) name += *q;
        if (name.empty() || std::getenv(name.c_str()) == nullptr) {
            if (message) *message = "Error: Variable $" + name + " in~" + std::string(path) + "~is not set.";
            return false;
        }
    }
    if (message) *message = "Error: File name~" + std::string(path) + "~is too long.";
    return false;
}
