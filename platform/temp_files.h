// Temporary files with unique names.
//
// A temporary file is created exclusively (never opened when a file of that name exists)
// with a unique name, so that two running instances, or an attacker who guesses a name,
// never share or redirect it. The caller removes the file when it is done with it.
#pragma once

#include <cstdio>
#include <string>

// Creates a new empty file in directory named prefix + six unique characters + suffix,
// readable and writable by the owner only. Returns its path, or "" when it could not be
// created (platformLastTempFileError says why).
std::string platformCreateTempFile(const std::string& directory, const std::string& prefix,
                                   const std::string& suffix);
// Creates the new empty file at path exclusively (never opening an existing file or
// following a link), readable and writable by the owner only. Returns 1 when created, -1
// when the name is taken (a file or a link is there), 0 on any other failure
// (platformLastTempFileError says why).
int platformCreateExclusiveFile(const std::string& path);
// Creates the new file at path exclusively and following no link (O_CREAT|O_EXCL|O_NOFOLLOW),
// with the permission bits of mode less the process's file-creation mask, and returns it
// open for reading and writing ("w+b"): the file that was made is the file used, whatever is
// renamed over its name meanwhile. Null with errno when it cannot be made; EEXIST when the
// name is taken by anything at all (a file, a link, a pipe, a directory). Every temporary,
// exchange and backup file of the program is made through it.
FILE* platformCreateNewFile(const std::string& path, int mode = 0600);
// The longest name of one entry the file system of directory takes (NAME_MAX where it
// says nothing).
size_t platformNameLimit(const std::string& directory);
// name cut to at most limit bytes, before a whole letter (UTF-8), when it is longer.
std::string platformFitName(const std::string& name, size_t limit);
// platformCreateNewFile under a fresh name in directory: prefix + six unique characters +
// suffix, the prefix cut (platformFitName) so that the name fits the folder's file system. The name goes to *path; null (errno, platformLastTempFileError) when none can be
// made.
FILE* platformCreateNewTempFile(const std::string& directory, const std::string& prefix, const std::string& suffix,
                                std::string* path, int mode = 0600);
// Why the last creation failed ("" when none).
const std::string& platformLastTempFileError();
