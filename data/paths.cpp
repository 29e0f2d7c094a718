// Path names of the suite's files.
#include "data/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "data/file_types.h"

namespace fs = std::filesystem;

// ---- names and kinds ---------------------------------------------------------------------------

int hasExtension(const char* pattern, const char* path) {
    if (pattern == nullptr || path == nullptr) return 0;
    if (pattern[0] == '*') ++pattern;
    size_t patternLength = std::strlen(pattern);
    size_t pathLength = std::strlen(path);
    if (pathLength < patternLength) return 0;
    const char* tail = path + pathLength - patternLength;
    for (size_t i = 0; i < patternLength; ++i) {
        if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(pattern[i])))
            return 0;
    }
    return 1;
}

std::string withExtension(const std::string& typed, const std::string& extension) {
    if (typed.size() > extension.size() && hasExtension(extension.c_str(), typed.c_str())) return typed;
    return typed + extension;
}

int getFileType(const char* path) {
    // The order matters: the two-dot ".enc.faces" (35) must be tried before ".faces" (38).
    static const int kOrder[] = {1,  3,  6,  8,  9,  14, 19, 25, 29, 32, 35,  38,  40,  45,  57,  53,  68,
                                 69, 70, 71, 73, 78, 79, 80, 85, 90, 93, 96, 101, 103, 106, 113, 119, 120};
    if (path == nullptr) return 0;
    for (int code : kOrder) {
        std::string pattern = std::string("*") + getFileTypeExtension(code);
        if (hasExtension(pattern.c_str(), path)) return code;
    }
    return 0;
}

int getPrimaryType(const char* path) {
    if (path == nullptr) return 0;
    if (hasExtension(getFileTypeExtension(1), path)) return 1;
    if (hasExtension(getFileTypeExtension(6), path)) return 6;
    if (hasExtension(getFileTypeExtension(38), path) || hasExtension(getFileTypeExtension(35), path)) return 38;
    return 25;
}

const char* getVueExtension(int primaryType) {
    switch (primaryType) {
        case 1: return getFileTypeExtension(3);
        case 6: return getFileTypeExtension(8);
        case 25: return getFileTypeExtension(32);
        default: return getFileTypeExtension(106);
    }
}

const char* getBaseName(const char* path) {
    if (path == nullptr) return "";
    if (const char* slash = std::strrchr(path, '/')) return slash + 1;
    if (const char* backslash = std::strrchr(path, '\\')) return backslash + 1;
    return path;
}

std::string getBaseName(const std::string& path) { return getBaseName(path.c_str()); }

// ---- directories ---------------------------------------------------------------------------

std::string getCurrentDirectory() {
    std::error_code error;
    fs::path current = fs::current_path(error);
    return error ? std::string() : current.string();
}

std::string getAbsoluteDirectory(const char* base, const char* directory) {
    if (directory == nullptr || directory[0] == '\0') return std::string();
    fs::path target(directory);
    if (target.is_relative()) {
        fs::path from = (base != nullptr && base[0] != '\0') ? fs::path(base) : fs::current_path();
        target = from / target;
    }
    std::error_code error;
    // canonical gives the physical directory, as changing into it would.
    fs::path resolved = fs::canonical(target, error);
    if (error || !fs::is_directory(resolved, error)) return std::string();
    return resolved.string();
}

namespace {

// Position of the separator that ends the directory part, npos for none (same rule as
// getBaseName).
size_t lastSeparator(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) slash = std::strrchr(path, '\\');
    return slash == nullptr ? std::string::npos : static_cast<size_t>(slash - path);
}

}  // namespace

std::string getDirectoryPart(const char* path) {
    if (path != nullptr) {
        size_t separator = lastSeparator(path);
        if (separator != std::string::npos) {
            std::string directory(path, separator == 0 ? 1 : separator);
            std::string absolute = getAbsoluteDirectory(nullptr, directory.c_str());
            if (!absolute.empty()) return absolute;
            // Not there, or no folder: the folder named, never the current one.
            std::error_code error;
            absolute = fs::absolute(fs::path(directory), error).lexically_normal().string();
            while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
            return absolute;
        }
    }
    return getCurrentDirectory();
}

std::string outputFolderRefusal(const std::string& path, bool withWrite) {
    const size_t separator = path.rfind('/');
    const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator == 0 ? 1 : separator);
    const std::string shown = folder.empty() ? getCurrentDirectory() : folder;
    const char* entered = folder.empty() ? "." : folder.c_str();
    struct stat info;
    if (stat(entered, &info) != 0) {
        if (errno == ENOENT) return "Error: Directory~\"" + shown + "\"~does not exist.";
        if (errno == EACCES) return "Error: Directory~\"" + shown + "\"~does not have write~permission.";
        return "Error: \"" + shown + "\"~is not a directory.";
    }
    if (!S_ISDIR(info.st_mode)) return "Error: \"" + shown + "\"~is not a directory.";
    // A file that stands at the name may be written in place; a new one is made in the folder.
    struct stat there;
    if (withWrite && lstat(path.c_str(), &there) != 0 && faccessat(AT_FDCWD, entered, W_OK | X_OK, AT_EACCESS) != 0)
        return "Error: Directory~\"" + shown + "\"~does not have write~permission.";
    return std::string();
}

std::string reasonAfterName(const std::string& text, const std::string& path) {
    const std::string named = path + ": ";
    const size_t at = path.empty() ? std::string::npos : text.rfind(named);
    return at == std::string::npos ? text : text.substr(at + named.size());
}

std::string refusalAsReason(const std::string& text) {
    std::string reason = text.compare(0, 7, "Error: ") == 0 ? text.substr(7) : text;
    for (char& c : reason) {
        if (c == '~') c = ' ';
    }
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    return reason;
}

std::string joinPath(const char* directory, const char* name) {
    std::string absolute = getAbsoluteDirectory(nullptr, directory);
    if (absolute.empty() && directory != nullptr && directory[0] != '\0') {
        std::error_code error;
        absolute = fs::absolute(fs::path(directory), error).lexically_normal().string();
        while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    }
    if (absolute.empty()) absolute = getCurrentDirectory();
    if (absolute.empty() || absolute.back() != '/') absolute += '/';
    return absolute + getBaseName(name);
}

int isSameDirectory(const char* a, const char* b) {
    std::string first = getAbsoluteDirectory(nullptr, a);
    std::string second = getAbsoluteDirectory(nullptr, b);
    return !first.empty() && first == second ? 1 : 0;
}

namespace {

// The path with its directory part made absolute (physically when it exists, lexically when
// not) and its base name kept. A missing directory must not fall back to the current one:
// "/gone/a.dat" and "a.dat" are different files.
std::string normalisePath(const char* path) {
    size_t separator = lastSeparator(path);
    if (separator == std::string::npos) return joinPath(getCurrentDirectory().c_str(), path);
    std::string directory(path, separator == 0 ? 1 : separator);
    return joinPath(directory.c_str(), path + separator + 1);
}

// The directory part of path as it would be entered: "." for none, "/" for the root.
std::string directoryOf(const char* path) {
    size_t separator = lastSeparator(path);
    if (separator == std::string::npos) return ".";
    return std::string(path, separator == 0 ? 1 : separator);
}

bool sameIdentity(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A path that reaches nothing yet is a symbolic link stands for the place the link points
// to (link after link, a relative target read from the link's own directory): writing
// through it creates that file. Any other path stands for itself.
std::string whereDanglingLinkPoints(const char* path) {
    std::string current = path;
    // As many links as the system itself follows before it gives up.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) >= target.size()) return current;
        std::string next(target.data(), static_cast<size_t>(length));
        if (next[0] != '/') next = directoryOf(current.c_str()) + "/" + next;
        current = next;
    }
    return current;
}

}  // namespace

int isSamePath(const char* a, const char* b) {
    if (a == nullptr || b == nullptr || a[0] == '\0' || b[0] == '\0') return 0;
    // A file that exists is known by what it is: a link, a hard link, a linked directory or
    // another spelling of its directory all reach the same device and inode.
    struct stat first;
    struct stat second;
    const bool firstExists = stat(a, &first) == 0;
    const bool secondExists = stat(b, &second) == 0;
    if (firstExists && secondExists) return sameIdentity(first, second) ? 1 : 0;
    if (firstExists != secondExists) return 0;
    // Neither exists: a dangling link is judged by where it points.
    const std::string firstPlace = whereDanglingLinkPoints(a);
    const std::string secondPlace = whereDanglingLinkPoints(b);
    a = firstPlace.c_str();
    b = secondPlace.c_str();
    // Neither exists: the same name (letter case counts) in the same directory, the
    // directories known by identity when they exist.
    if (std::strcmp(getBaseName(a), getBaseName(b)) != 0) return 0;
    struct stat firstDirectory;
    struct stat secondDirectory;
    const bool firstDirectoryExists = stat(directoryOf(a).c_str(), &firstDirectory) == 0;
    const bool secondDirectoryExists = stat(directoryOf(b).c_str(), &secondDirectory) == 0;
    if (firstDirectoryExists && secondDirectoryExists) return sameIdentity(firstDirectory, secondDirectory) ? 1 : 0;
    if (firstDirectoryExists != secondDirectoryExists) return 0;
    return normalisePath(a) == normalisePath(b) ? 1 : 0;
}
std::string nameToShow(const char* path) {
    if (path == nullptr || path[0] == '\0') return std::string();
    const std::string base = getBaseName(path);
    // The base name says enough unless, read in the current directory, it names another
    // file that is there.
    struct stat namesake;
    if (isSamePath(path, base.c_str()) || stat(base.c_str(), &namesake) != 0) return base;
    const std::string current = getCurrentDirectory();
    const std::string absolute = joinPath(getDirectoryPart(path).c_str(), path);
    const std::string below = fs::path(absolute).lexically_relative(fs::path(current)).string();
    if (!current.empty() && !below.empty() && below.compare(0, 2, "..") != 0) return below;
    return absolute;
}

// ---- files ---------------------------------------------------------------------------------

int getFileTime(const char* path, std::time_t* time) {
    if (path == nullptr) return 0;
    struct stat info;
    if (stat(path, &info) != 0) return 0;
    if (time != nullptr) *time = info.st_mtime;
    return 1;
}

