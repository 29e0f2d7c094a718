/*
 * Ends the process in one common way when memory runs out, on a fatal signal or on panic, and
 * prepares directories and looks up external programs. Allocation wrappers, panic and
 * onFatalSignal print to stderr and leave through fatalExit. initProgram should run early, since
 * it installs the signal handlers and stores the name and console flag that other functions here
 * read. A program lookup goes from isProgramAvailable through findProgram to locateProgram, which
 * expands variables and then searches. Directory failures return -1 with a message set through
 * setErrorText.
 */
#include "data/sv_alloc.h"

#include <cctype>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "data/sv_error.h"
#include "data/tokenizer.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/program_lines.h"

// Stays 1 until initProgram can determine the executable's path, and is 0 from then on.
int gConsoleProgram = 1;

namespace {

std::string gProgramName;

// Fatal exits print and end at once: a Linux terminal keeps the text, so there is no
// "press any key" pause.
[[noreturn]] void fatalExit(int status) {
    // std::_Exit runs no exit handlers or static destructors and need not flush streams, so both
    // standard streams are flushed by hand or the last message could be lost.
    std::fflush(stderr);
    std::fflush(stdout);
    std::_Exit(status);
}

void fatalSignalHandler(int signalNumber) { onFatalSignal(signalNumber); }

}  // namespace

// ---- allocation ------------------------------------------------------------------------

int gAllocHintEnabled = 0;

void printAllocHint() {
    if (gAllocHintEnabled) std::fputs("A 64-bit version of the program may be able to use more memory.\n", stderr);
}

void* SvMalloc(size_t size) {
    // Zero bytes give null without an error. For any other size the result is never null, as
    // failure ends the process.
    if (size == 0) return nullptr;
    void* block = std::malloc(size);
    if (block == nullptr) {
        std::fprintf(stderr, "SvMalloc: unable to allocate %zu bytes.\n", size);
        fatalExit(1);
    }
    return block;
}

void* SvCalloc(size_t count, size_t size) {
    void* block = std::calloc(count, size);
    // calloc may return null for an empty request, so null counts as failure only when both
    // factors are non-zero.
    if (block == nullptr && count != 0 && size != 0) {
        std::fprintf(stderr, "SvCalloc: unable to allocate %zu bytes.\n", count * size);
        fatalExit(1);
    }
    return block;
}

void* SvRealloc(void* block, size_t size) {
    // Size 0 frees the block and returns null, fixing a case where realloc's own behaviour varies.
    // A null block with a non-zero size acts as a plain allocation.
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    void* resized = std::realloc(block, size);
    if (resized == nullptr) {
        std::fprintf(stderr, "SvRealloc: unable to reallocate %zu bytes.\n", size);
        fatalExit(1);
    }
    return resized;
}

char* SvNewString(const char* text) {
    if (text == nullptr) return nullptr;
    size_t length = std::strlen(text);
    // The caller owns the copy, which comes from malloc and is released with free.
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) {
        std::fprintf(stderr, "SvNewString: unable to allocate %d bytes.\n", static_cast<int>(length));
        fatalExit(1);
    }
    std::memcpy(copy, text, length + 1);
    return copy;
}

// ---- start-up and debug switch ----------------------------------------------------------

int hasDebugWord(const char* word) {
    const char* value = std::getenv("DERADERU");
    if (value == nullptr || word == nullptr) return 0;
    // The word is found anywhere in the value, so "verbose,core" switches on both, and a part of a
    // word matches too. The environment is read again on each call.
    return std::strstr(value, word) != nullptr ? 1 : 0;
}

void initProgram(const char* programName) {
    // With the word "core" the signals keep their default action, which lets the system write a
    // core dump instead of the short message.
    if (!hasDebugWord("core")) {
        std::signal(SIGILL, fatalSignalHandler);
        std::signal(SIGABRT, fatalSignalHandler);
        std::signal(SIGFPE, fatalSignalHandler);
        std::signal(SIGSEGV, fatalSignalHandler);
    }
    // A null name keeps the one stored before.
    if (programName != nullptr) gProgramName = programName;
    // Models freed and loaded again reuse memory the process already holds.
    platformKeepFreedMemory(size_t(512) << 20);
    // An ELF executable carries no console/windowed mark; the viewer is a windowed program.
    if (!platformExecutablePath().empty()) gConsoleProgram = 0;
}

// The pointer refers to the stored string, so it can become invalid when initProgram sets another
// name.
const char* getProgramName() { return gProgramName.c_str(); }

void onFatalSignal(int signalNumber) {
    std::fprintf(stderr, "\n%s: Fatal internal error %d\n", gProgramName.c_str(), signalNumber);
    // The signal number becomes the exit status, so a segmentation fault on Linux ends with 11 as
    // an ordinary exit, not as a death by signal.
    fatalExit(signalNumber);
}

int isConsoleProgram() { return gConsoleProgram; }

void panic(const char* format, ...) {
    std::fputs("Panic: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    // Control does not come back from here, so callers can rely on the code after a panic not
    // running.
    fatalExit(1);
}

const char* getPlatformName() { return "Linux"; }

// ---- environment variables in paths ------------------------------------------------------

std::optional<std::string> expandEnvPath(const char* path) {
    if (path == nullptr) return std::nullopt;
    std::string result;
    for (const char* p = path; *p != '\0';) {
        if (*p != '$') {
            result += *p++;
            continue;
        }
        ++p;
        std::string name;
        while ((std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') && name.size() < 20) name += *p++;
        // The loop stops at 20 characters, so names of up to 19 are accepted. A lone $ and the
        // form ${HOME} both fail, because no name character follows the $.
        if (name.empty() || name.size() >= 20) return std::nullopt;
        const char* value = std::getenv(name.c_str());
        // An unset variable fails the whole path, while one set to an empty text simply adds
        // nothing. Inserted values are not scanned for further variables.
        if (value == nullptr) return std::nullopt;
        result += value;
    }
    if (result.size() > kMaxExpandedPath) return std::nullopt;
    return result;
}

// ---- directories -------------------------------------------------------------------------

int useDir(const char* path) {
    std::string directory = path != nullptr ? path : "";
    while (!directory.empty() && (directory.back() == '/' || directory.back() == '\\')) directory.pop_back();
    // Stripping slashes turns "/" into an empty name too, so the original path has to tell the
    // root from a missing name.
    if (directory.empty()) {
        // The file-system root (or an empty name) is always there.
        if (path != nullptr && path[0] == '/') return 0;
        setErrorText("Error creating directory `%s': %s", "", "empty directory name");
        return -1;
    }
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(directory, error);
    // The type is checked before the error code, since a missing path can set that as well and
    // would otherwise be reported instead of created.
    if (status.type() == std::filesystem::file_type::not_found) {
        // Only the last component is created; a missing parent is an error. False without an error
        // means the directory has appeared in the meantime, which counts as success.
        if (!std::filesystem::create_directory(directory, error) && error) {
            // The std::filesystem calls report through the error object, so its number is copied
            // to errno ahead of getErrnoText.
            errno = error.value();
            setErrorText("Error creating directory `%s': %s", directory.c_str(), getErrnoText());
            return -1;
        }
        return 0;
    }
    if (error) {
        errno = error.value();
        setErrorText("Error stat'ing directory `%s': %s", directory.c_str(), getErrnoText());
        return -1;
    }
    // status follows symbolic links, so a link to a directory is accepted.
    if (std::filesystem::is_directory(status)) return 0;
    setErrorText("`%s' is not a directory", directory.c_str());
    return -1;
}

// ---- external programs -------------------------------------------------------------------

int isAbsolutePath(const char* path) { return path != nullptr && path[0] == '/' ? 1 : 0; }

namespace {

bool isRegularFile(const std::string& path) {
    std::error_code error;
    // The overload with an error code returns false instead of throwing when the path cannot be
    // examined. True means that the file exists, not that it may be run.
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

int fileExistsInDirectory(const char* directory, const char* name) {
    // An empty directory must be refused, since joining it would give "/name" and look in the
    // file-system root.
    if (directory == nullptr || name == nullptr || directory[0] == '\0') return 0;
    return isRegularFile(std::string(directory) + "/" + name) ? 1 : 0;
}

std::string getProgramDirectory() {
    std::string executable = platformExecutablePath();
    size_t slash = executable.rfind('/');
    // An unknown executable path gives an empty directory, which fileExistsInDirectory then turns
    // down.
    return slash == std::string::npos ? std::string() : executable.substr(0, slash);
}

int findInStandardDirectories(const char* name) {
    return fileExistsInDirectory(getProgramDirectory().c_str(), name);
}

std::string programNotFoundText(const char* name) {
    return std::string("Error: ") + name + " not found~in the program's directory~or on PATH.";
}

std::string locateProgram(const char* name) {
    std::optional<std::string> expanded = expandEnvPath(name);
    // A null name, a failed expansion and an empty result all end as "not found", an empty string.
    if (!expanded || expanded->empty()) return std::string();
    const std::string& program = *expanded;
    // A leading dot or any slash makes the name a path, which is checked exactly as given and not
    // looked up elsewhere.
    if (program[0] == '.' || isAbsolutePath(program.c_str()) || program.find('/') != std::string::npos) {
        return isRegularFile(program) ? program : std::string();
    }
    std::string own = getProgramDirectory();
    // The program's own directory comes before PATH, so a program installed beside this one wins
    // over another of the same name.
    if (fileExistsInDirectory(own.c_str(), program.c_str())) return own + "/" + program;
    if (const char* pathList = std::getenv("PATH")) {
        std::string entries = pathList;
        size_t start = 0;
        // For "/usr/bin:/bin", 13 characters long, the entries start at 0 and 9; start then
        // becomes 14 and the loop ends.
        while (start <= entries.size()) {
            size_t end = entries.find(':', start);
            if (end == std::string::npos) end = entries.size();
            std::string directory = entries.substr(start, end - start);
            // An empty entry means the current directory, which is never searched; nor is
            // any other relative entry ("./", "bin", "../x"), which the current directory
            // decides, and others may write there.
            if (isAbsolutePath(directory.c_str()) && fileExistsInDirectory(directory.c_str(), program.c_str())) {
                return directory + "/" + program;
            }
            start = end + 1;
        }
    }
    if (hasDebugWord("verbose")) {
        const char* pathList = std::getenv("PATH");
        platformWriteProgramLinef("program %s not found. PATH=%s", program.c_str(), pathList ? pathList : "");
    }
    return std::string();
}

int findProgram(const char* name) { return locateProgram(name).empty() ? 0 : 1; }

int isProgramAvailable(const char* commandLine) {
    if (commandLine == nullptr) return 0;
    // Only the first token of the command line is looked up; its arguments play no part in the
    // answer.
    std::string first = firstCommandToken(commandLine);
    if (first.empty()) return 0;
    if (findProgram(first.c_str())) return 1;
    // Windows names its programs with ".exe"; a suite program installed that way is found too.
    if (first.find(".exe") == std::string::npos) return findProgram((first + ".exe").c_str());
    return 0;
}

// Linux streams make no difference between text and binary mode, so there is nothing to switch.
void setStreamBinary(FILE*) {}
