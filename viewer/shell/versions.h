// Version texts of the viewer and of its vue files.
//
// Vue files begin with a "# Version: <version>" line; readers compare the version found
// with the one they understand through compareVersions. Versions are up to three integers
// separated by points (major, minor, patch), optionally followed by a blank and "dev".
#pragma once

#include <cstdio>
#include <string>

// The identity of this build.
extern const char* const kProgramTitle;    // "3D Ivevuz": window titles, banner, log
extern const char* const kProgramVersion;  // "8.0"
extern const char* const kVueFileVersion;  // "8.0": written into vue files
// The build date of this version ("Mmm dd yyyy").
const char* getBuildDate();

// Reads the first line of file. When it begins with '#' and holds "Version:", returns true
// with version set to the text after "Version:" and its blanks (line breaks after the line
// are consumed). Otherwise rewinds the file and returns false. Lines longer than 259
// characters are not version lines.
bool readVersionHeader(FILE* file, std::string& version);
// Writes "# Version: <version>" and an empty line. Returns false on a write error.
bool writeVersionHeader(FILE* file, const char* version);
// -1, 0 or 1 when a is below, equal to or above b. A development version ("8.0 dev") is
// below the release of the same number at the first level where both are equal.
int compareVersions(const char* a, const char* b);
