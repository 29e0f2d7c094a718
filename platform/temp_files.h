// Temporary files with unique names.
//
// A temporary file is created exclusively (never opened when a file of that name exists)
// with a unique name, so that two running instances, or an attacker who guesses a name,
// never share or redirect it. The caller removes the file when it is done with it.
#pragma once

#include <string>

// Creates a new empty file in directory named prefix + six unique characters + suffix,
// readable and writable by the owner only. Returns its path, or "" when it could not be
// created (platformLastTempFileError says why).
std::string platformCreateTempFile(const std::string& directory, const std::string& prefix,
                                   const std::string& suffix);
// Creates a new empty directory in directory named prefix + six unique characters,
// readable, writable and searchable by the owner only. Returns its path, or "" (with
// platformLastTempFileError) when it could not be created.
std::string platformCreateTempDirectory(const std::string& directory, const std::string& prefix);
// Creates the new empty file at path exclusively (never opening an existing file or
// following a link), readable and writable by the owner only. Returns 1 when created, -1
// when the name is taken (a file or a link is there), 0 on any other failure
// (platformLastTempFileError says why).
int platformCreateExclusiveFile(const std::string& path);
// Why the last creation failed ("" when none).
const std::string& platformLastTempFileError();
