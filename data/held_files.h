// The files the program holds open to write into as it goes: the capture file and the log.
//
// Such a file is known by what it is (its device and inode, taken from the open stream), as
// a loaded data set's file is, so that no save, interpolation, new data file or load takes
// it by any spelling of its name: a link, a hard link, a linked directory, another
// directory's way to it. Main thread only.
#pragma once

#include <cstdio>
#include <string>

enum class HeldFile { Capture, Log };

// Remembers stream, opened on path, as the held file of that kind (replacing an earlier
// one); a null stream forgets it.
void holdFile(HeldFile kind, std::FILE* stream, const std::string& path);
// Forgets the held file of that kind.
void releaseHeldFile(HeldFile kind);
// 1 and the kind when path reaches a held file (a path that does not exist never does; a
// dangling link is judged by where it points, which then does not exist either), else 0.
int findHeldFile(const char* path, HeldFile* kind = nullptr);
// The refusal of path as the target of a write or a load when it reaches a held file:
// "Error: "NAME" is~the open capture file:~choose another name." or
// "Error: "NAME" is~the log file:~choose another name.", NAME as messages show it; "" when
// path reaches none.
std::string heldFileRefusal(const char* path);
