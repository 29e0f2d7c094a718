#include "viewer/shell/log_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <cstdlib>

#include "platform/files.h"
#include "platform/program_lines.h"
#include "data/held_files.h"
#include "data/input_file.h"

LogFile* gLog = nullptr;

// ---- LogFile ------------------------------------------------------------------------------

LogFile::LogFile(const char* name) {
    if (name == nullptr || name[0] == '\0') return;
    name_ = name;
    // Folders others may write can hold their links and pipes on the way: they decide
    // nothing, and a file that is not a log is never emptied.
    file_ = platformOpenLogForWriting(name, kLogStart, &refusal_);
}

LogFile::~LogFile() {
    if (file_ != nullptr) std::fclose(file_);
}

void LogFile::writeLine(const char* text, int convert) {
    if (file_ == nullptr || text == nullptr) return;
    std::string line = text;
    if (convert) {
        for (char& c : line) {
            if (c == '~') c = '\n';
        }
    }
    writeVisibly(line + "\n");
}

void LogFile::printf(const char* format, ...) {
    if (file_ == nullptr || format == nullptr) return;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        std::string text(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<size_t>(length));
        writeVisibly(text);
    }
    va_end(again);
}

void LogFile::writeVisibly(const std::string& text) {
    // What a line holds of a file or a peer's view is read back as letters by whoever shows
    // the log on a terminal, never obeyed there as a control.
    const std::string visible = platformVisibleText(text, VisibleLineBreaks::Kept);
    std::fwrite(visible.data(), 1, visible.size(), file_);
    std::fflush(file_);
}

void LogFile::logOpen(const char* path, const char* mode) {
    if (file_ == nullptr) return;
    if (mode == nullptr) mode = "";
    if (path != nullptr) {
        writeVisibly(std::string("fopen(\"") + path + "\", \"" + mode + "\")\n\n");
    } else {
        writeVisibly(std::string("fopen(null, \"") + mode + "\")\n\n");
    }
}

// ---- the run's log --------------------------------------------------------------------------

LogFile* openLogFromEnvironment() {
    closeLog();
    const char* name = std::getenv("SV_LOGGING_FILE");
    if (name == nullptr) return gLog;
    errno = 0;
    gLog = new LogFile(name);
    static bool said = false;
    if (!gLog->isOpen() && name[0] != '\0' && !said) {
        // The user asked for a log: that there is none is said, once.
        said = true;
        const int error = errno;
        const std::string why = !gLog->refusal().empty() ? gLog->refusal()
                                : std::string("cannot be written: ") +
                                      (error != 0 ? std::strerror(error) : "unknown error");
        platformWriteProgramLinef("the log file \"%s\" (SV_LOGGING_FILE) %s; nothing is logged", name,
                                  why.c_str());
    }
    return gLog;
}

void closeLog() {
    releaseHeldFile(HeldFile::Log);
    delete gLog;
    gLog = nullptr;
}

bool isLogging() { return gLog != nullptr && gLog->isOpen(); }

void logLine(const char* text, int convert) {
    if (isLogging()) gLog->writeLine(text, convert);
}

void logLinef(const char* format, ...) {
    if (!isLogging() || format == nullptr) return;
    char buffer[2048];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) return;
    if (static_cast<size_t>(length) < sizeof buffer) {
        gLog->writeLine(buffer);
        return;
    }
    // A long line (a path list, GL extensions): format again into a buffer of its size.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(&text[0], text.size(), format, args);
    va_end(args);
    text.resize(static_cast<size_t>(length));
    gLog->writeLine(text);
}

FILE* openLoggedFile(const char* path, const char* mode) {
    if (isLogging()) gLog->logOpen(path, mode);
    if (path == nullptr || mode == nullptr) return nullptr;
    return openInputFile(path, mode);
}

FILE* openLoggedFileQuietly(const char* path, const char* mode) {
    if (isLogging()) gLog->logOpen(path, mode);
    if (path == nullptr || mode == nullptr) return nullptr;
    return openInputFileQuietly(path, mode);
}

void writeProgramLine(const std::string& text, bool logged) {
    std::string line = text;
    for (char& c : line) {
        if (c == '~' || c == '\n') c = ' ';
    }
    platformWriteProgramLine(line);
    if (logged) logLinef("%s", line.c_str());
}
