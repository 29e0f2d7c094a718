/*
 * Takes input from regular files alone, words the reason when a path is refused, and reads lines
 * within a bound. Both openers go through one helper that reports the kind of file found, and the
 * louder one prints that kind. The describing functions look at the path's status before anything
 * is opened. No state is kept between calls: a failed open leaves its reason in errno, which the
 * caller must read before another call changes it.
 */
#include "data/input_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/program_lines.h"

namespace {

const char* describeKind(PlatformFileKind kind) {
    switch (kind) {
    case PlatformFileKind::Directory: return "a folder";
    case PlatformFileKind::Pipe: return "a pipe";
    case PlatformFileKind::CharacterDevice:
    case PlatformFileKind::BlockDevice: return "a device";
    case PlatformFileKind::Socket: return "a socket";
    default: return "of another kind";
    }
}

}  // namespace

namespace {

// An empty or null path leaves kind as the caller set it, Regular, so openInputFile prints nothing
// for it.
std::FILE* openRegularInput(const char* path, const char* mode, PlatformFileKind& kind) {
    if (path == nullptr || path[0] == '\0') {
        errno = ENOENT;
        return nullptr;
    }
    return platformOpenRegularFileForReading(path, mode, &kind);
}

}  // namespace

std::FILE* openInputFileQuietly(const char* path, const char* mode) {
    PlatformFileKind kind = PlatformFileKind::Regular;
    return openRegularInput(path, mode, kind);
}

std::FILE* openInputFile(const char* path, const char* mode) {
    PlatformFileKind kind = PlatformFileKind::Regular;
    std::FILE* file = openRegularInput(path, mode, kind);
    if (file == nullptr && kind != PlatformFileKind::Regular) {
        // Writing the line may change errno, which the caller still needs for
        // describeInputOpenFailure.
        const int refusal = errno;
        platformWriteProgramLinef("\"%s\" is %s, not a regular file; it is not read", path, describeKind(kind));
        errno = refusal;
    }
    return file;
}

std::string describeNonRegularInput(const char* path) {
    if (path == nullptr || path[0] == '\0') return std::string();
    // Only looked at, never opened: opening a device may already do something.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // When the status cannot be had, nothing is claimed about the path; the open itself has to
    // tell why.
    if (error) return std::string();
    switch (status.type()) {
    case std::filesystem::file_type::regular:
    case std::filesystem::file_type::not_found: return std::string();
    case std::filesystem::file_type::directory: return describeKind(PlatformFileKind::Directory);
    case std::filesystem::file_type::fifo: return describeKind(PlatformFileKind::Pipe);
    case std::filesystem::file_type::character: return describeKind(PlatformFileKind::CharacterDevice);
    case std::filesystem::file_type::block: return describeKind(PlatformFileKind::BlockDevice);
    case std::filesystem::file_type::socket: return describeKind(PlatformFileKind::Socket);
    default: return describeKind(PlatformFileKind::Other);
    }
}

std::string describeUnreadableInput(const char* path) {
    if (path == nullptr || path[0] == '\0') return std::strerror(ENOENT);
    const std::string kind = describeNonRegularInput(path);
    if (!kind.empty()) return "it is " + kind + ", not a regular file";
    PlatformFileKind found = PlatformFileKind::Regular;
    std::FILE* file = platformOpenRegularFileForReading(path, "rb", &found);
    if (file != nullptr) {
        std::fclose(file);
        return std::string();
    }
    const int error = errno;
    // The path may have come to name something else since it was looked at, so the kind the open
    // found counts too.
    if (found != PlatformFileKind::Regular) return std::string("it is ") + describeKind(found) + ", not a regular file";
    return std::strerror(error);
}

std::string describeInputOpenFailure(const char* path, int error) {
    // EINVAL can have other causes, so the path is looked at again, and the system's text stands
    // unless it is indeed not regular.
    if (error == EISDIR || error == EINVAL) {
        const std::string kind = describeNonRegularInput(path);
        if (!kind.empty()) return "it is " + kind + ", not a regular file";
    }
    return std::strerror(error);
}

bool holdsOnlyNulBytes(const std::string& path) {
    std::FILE* file = openInputFileQuietly(path.c_str(), "rb");
    if (file == nullptr) return false;
    char block[4096];
    size_t total = 0;
    bool nulOnly = true;
    // Stops at the first other byte, so a file that begins with text costs one block.
    for (size_t count; nulOnly && (count = std::fread(block, 1, sizeof block, file)) > 0;) {
        total += count;
        for (size_t i = 0; i < count && nulOnly; ++i) nulOnly = block[i] == '\0';
    }
    std::fclose(file);
    return nulOnly && total > 0;
}

// With limit 3, "abcde" and a line feed give "abc" and TooLong, and the next call starts on the
// following line.
InputLine readBoundedLine(std::FILE* file, std::string& line, size_t limit, LineBreaks breaks) {
    line.clear();
    // One lock for the line: a line of many megabytes is passed over in a moment.
    flockfile(file);
    int c = getc_unlocked(file);
    // Only the end of the file gives End: an empty line arrives here as '\n' and comes back as
    // Line with no text.
    if (c == EOF) {
        funlockfile(file);
        return InputLine::End;
    }
    bool tooLong = false;
    while (c != EOF && c != '\n') {
        if (c == '\r' && breaks == LineBreaks::AnyBreak) {
            // A line feed after the carriage return belongs to the same break; any other character
            // starts the next line and is put back.
            const int next = getc_unlocked(file);
            if (next != '\n' && next != EOF) ungetc(next, file);
            break;
        }
        if (line.size() < limit) {
            line.push_back(static_cast<char>(c));
        } else {
            tooLong = true;
        }
        c = getc_unlocked(file);
    }
    funlockfile(file);
    // In a line cut at the limit, the last character kept did not stand before the break, so it
    // stays.
    if (!tooLong && !line.empty() && line.back() == '\r') line.pop_back();
    return tooLong ? InputLine::TooLong : InputLine::Line;
}
