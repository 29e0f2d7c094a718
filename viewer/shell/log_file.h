// The viewer's log file.
//
// When SV_LOGGING_FILE names a file, start-up creates one LogFile (gLog) that records the
// version, the arguments, the environment, the GL strings, the messages shown and every file
// the viewer opens. Without it gLog stays null and nothing is logged; a log whose file could
// not be created is kept but writes nothing. Every write is flushed at once, so the log
// survives a crash.
#pragma once

#include <cstdio>
#include <string>

// What every log of this program begins with: the version line start-up writes first.
constexpr char kLogStart[] = "Version ";

class LogFile {
public:
    // Creates (empties) the named file for writing; a null or empty name, a file that
    // cannot be created, or a name the log may not take gives a log that writes nothing:
    // a path through another user's link or folder, or a link or name in a folder others
    // may change; a pipe; another user's file, a file with other names, or one that holds
    // something other than a log of this program (it begins as the log begins, kLogStart).
    explicit LogFile(const char* name);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // True when the file is open and lines are written.
    bool isOpen() const { return file_ != nullptr; }
    // The name given at creation ("" for none).
    const std::string& name() const { return name_; }
    // Why the name was refused, in a few words ("is a pipe"); "" when it was not.
    const std::string& refusal() const { return refusal_; }
    // The open file (null when none): what it is, whatever became of its name.
    std::FILE* stream() const { return file_; }

    // Every write writes the text visibly (platformVisibleText): its line feeds stay, every
    // other control is written as the escape that names it.
    // Writes the text and a line break. With convert set every '~' of the text becomes a
    // line break (the convention of the viewer's messages). Null text writes nothing.
    void writeLine(const char* text, int convert = 0);
    void writeLine(const std::string& text, int convert = 0) { writeLine(text.c_str(), convert); }
    // Writes printf-style text as it is (no line break added).
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Records an opened file: "fopen(\"path\", \"mode\")" (or "fopen(null, \"mode\")"),
    // then an empty line.
    void logOpen(const char* path, const char* mode);

private:
    void writeVisibly(const std::string& text);

    std::string name_;
    FILE* file_ = nullptr;
    std::string refusal_;
};

// The log of this run, or null when SV_LOGGING_FILE is not set.
extern LogFile* gLog;

// Creates gLog from SV_LOGGING_FILE (replacing an earlier one); leaves gLog null when the
// variable is not set. Returns gLog.
LogFile* openLogFromEnvironment();
// Closes and deletes gLog.
void closeLog();

// True when gLog exists and writes.
bool isLogging();
// gLog->writeLine when logging; nothing otherwise.
void logLine(const char* text, int convert = 0);
// printf-style line (a line break is added) when logging; nothing otherwise.
void logLinef(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Opens a file to read (openInputFile: a regular file only) and records the open in the
// log ("every file opened is logged").
FILE* openLoggedFile(const char* path, const char* mode);
// The same for a reader that says the file it cannot open itself, with why
// (describeInputOpenFailure): nothing is written on standard error, so the file is said once.
FILE* openLoggedFileQuietly(const char* path, const char* mode);
// One line of the program's own on standard error: "quarry: " and the text, its line breaks
// ('~' and newlines) as blanks; the same line is logged too when `logged` is set.
void writeProgramLine(const std::string& text, bool logged);
