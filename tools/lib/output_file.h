// Every file the generators write goes through the program's one writer (data/
// replacing_file.h): a new file made beside the name and put in its place, so that what is no
// file (a pipe, a socket, a device, a folder, a loop of links) is refused before anything is
// opened, the run never blocks on it, and a name that cannot be written is left as it was.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace tools {

// Writes path with what fill puts in the open file (fill returns false when a write
// failed). True when the file stands complete at the name; false, with the name as it was
// and lastOutputFailure telling why, otherwise.
bool writeOutputFile(const std::string& path, const std::function<bool(FILE*)>& fill);
// Writes bytes (size of them from data) to path through writeOutputFile.
bool writeOutputBytes(const std::string& path, const void* data, size_t size);
// The file and why the last writeOutputFile failed, as the one writer says it ("<path>:
// <reason>"); "" after a success.
const std::string& lastOutputFailure();

}  // namespace tools
