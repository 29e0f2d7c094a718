// Allocation wrappers, start-up routines and the debug switch of the data-file library.
//
// The wrappers never hand back a null pointer for a real request: on failure they print a
// message to standard error and end the program with status 1. Blocks are released with
// free(). The remaining routines are plain functions over a few process-wide values.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

// A new uninitialised block; a size of 0 gives null without allocating.
void* SvMalloc(size_t size);
// A new zero-filled block of count x size bytes.
void* SvCalloc(size_t count, size_t size);
// The block resized (contents kept up to the smaller size); a new size of 0 frees the block
// and gives null.
void* SvRealloc(void* block, size_t size);
// A new copy of the text made with SvMalloc; null gives null.
char* SvNewString(const char* text);

// After an allocation failure: prints the hint that a 64-bit build of the program might
// cope, when gAllocHintEnabled is set. The program is 64-bit here and never sets it.
extern int gAllocHintEnabled;
void printAllocHint();

// 1 when DERADERU is set and contains the word (case-sensitive, anywhere), else 0.
int hasDebugWord(const char* word);

// Start-up: installs the fatal-signal handler (unless DERADERU has "core"), keeps the
// program name (may be null) for the fatal messages, and keeps up to 512 MB of freed memory
// with the process for the next model (platformKeepFreedMemory).
void initProgram(const char* programName);
// The program name given to initProgram ("" until then).
const char* getProgramName();
// Writes "\n%s: Fatal internal error %d\n" and ends the process with the signal number.
void onFatalSignal(int signalNumber);
// 1 for a console program; the viewer is a windowed program, so 0 once initProgram has run.
int isConsoleProgram();
extern int gConsoleProgram;
// Writes "Panic: ", the text and a newline to standard error and ends with status 1.
[[noreturn]] void panic(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "Linux".
const char* getPlatformName();

// Longest result of expandEnvPath, in characters; a longer expansion is refused.
constexpr size_t kMaxExpandedPath = 4095;
// Replaces each '$' and the name after it (letters, digits, '_', at most 19) by the
// variable's value. Null path, an empty or over-long name, an unset variable or an
// over-long result give nullopt.
std::optional<std::string> expandEnvPath(const char* path);

// Makes sure a directory exists (creates one level). 0, or -1 with the last error set.
int useDir(const char* path);

// 1 when an external program can be found: a name beginning with '.' or an absolute path
// is tested as it stands; a bare name is looked for in the program's own directory and
// then on PATH (never in the current directory).
int findProgram(const char* name);
// The full path that findProgram would accept, or "" when the program is not found.
std::string locateProgram(const char* name);
// The message (lines split by '~') that tells the user a program locateProgram did not find
// is missing and where it was looked for.
std::string programNotFoundText(const char* name);
// 1 when the first token of the command line names a program that findProgram finds.
int isProgramAvailable(const char* commandLine);
// 1 for a path that begins with '/'.
int isAbsolutePath(const char* path);
// 1 when directory/name exists.
int fileExistsInDirectory(const char* directory, const char* name);
// 1 when the name exists in the program's own directory.
int findInStandardDirectories(const char* name);
// Binary mode for a stream: a no-op on this platform (no newline translation exists).
void setStreamBinary(FILE* stream);
// The directory of the running executable, without a trailing '/' ("" when unknown).
std::string getProgramDirectory();
