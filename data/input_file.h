// Opening and reading the files the program takes in: models, views, scripts, lists,
// colour files, overlays, images, symbols and help pages.
//
// Every such file is opened as a regular file only: a pipe, a device, a socket or a folder
// given (or planted) under a reader's name is refused at once, named with what it is, so
// that no reader waits for a writer that never comes or reads a device that never ends.
// Reads of lines keep within a bound the reader gives, so that one endless line never
// grows the program beyond what the reader can keep.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Opens path for reading (mode "r" or "rb") when it names a regular file (links followed).
// Null when it cannot be opened (errno as the open left it), or when it is no regular file:
// then standard error gets one line naming the file and what it is, and errno is EISDIR for
// a folder, EINVAL for a pipe, device or socket. The caller closes the file.
std::FILE* openInputFile(const char* path, const char* mode = "r");
inline std::FILE* openInputFile(const std::string& path, const char* mode = "r") {
    return openInputFile(path.c_str(), mode);
}
// The same without the line on standard error, for a reader that says the file it cannot open
// itself, with why (describeInputOpenFailure), so that the file is said once.
std::FILE* openInputFileQuietly(const char* path, const char* mode = "r");

// "" when path may be read as a regular file or does not exist; otherwise what it is:
// "a folder", "a pipe", "a device", "a socket" or "of another kind". Looks at the path
// without opening it.
std::string describeNonRegularInput(const char* path);

// "" when path names a regular file that can be opened for reading; otherwise why it cannot
// be read, as a reader says it: "it is a device, not a regular file" (and the like, found
// without opening it), or the system's text for the failed open ("No such file or
// directory", "Too many levels of symbolic links", "Permission denied"). Nothing is written.
std::string describeUnreadableInput(const char* path);

// Why openInputFile could not open path, errno being error just after it: "it is a pipe, not
// a regular file" (and the like), or the system's text for error.
std::string describeInputOpenFailure(const char* path, int error);

// True when the regular file at path is not empty and every byte of it is NUL (a file zeroed,
// or cut and filled): what a reader that passes over what it cannot take finds nothing in.
bool holdsOnlyNulBytes(const std::string& path);

// What readBoundedLine found.
enum class InputLine { End, Line, TooLong };
// What ends a line: a line feed (a carriage return before it is dropped), or also a lone
// carriage return, as files written on any system have them.
enum class LineBreaks { LineFeed, AnyBreak };

// Reads the rest of the current line of file into line, without its line break (and a
// carriage return before it). End when the file ended before any character; TooLong when
// the line holds more than limit characters: the line then keeps its first limit characters
// and the rest of the line is passed over, read but not kept, so that what a line costs
// stays within the bound however long it is.
InputLine readBoundedLine(std::FILE* file, std::string& line, size_t limit,
                          LineBreaks breaks = LineBreaks::LineFeed);

// The input limits that several readers share. A line or word longer than these is no value
// the reader could keep, and is refused with its file and line.
constexpr size_t kLongestInputPath = 4096 + 2;  // PATH_MAX and a pair of quotes
// The longest line of a text data file (records, polygons, headers) that is taken apart: a
// record of the most fields a header names, each as wide as a value is written, stays far
// below it.
constexpr size_t kLongestRecordLine = size_t{1} << 20;
