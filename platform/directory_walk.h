// Walking a directory through a descriptor held on it, shared by files.cpp and
// private_directory.cpp. Not for use outside platform/.
#pragma once

#include <string>
#include <vector>

// The names in the directory open at descriptor, "." and ".." left out, read whole before
// anything is removed (removing while reading may skip entries). The descriptor stays open
// and its own position untouched. False with errno when it cannot be read.
bool platformNamesAt(int descriptor, std::vector<std::string>* names);
// Removes name in the directory open at descriptor: a file or a link as itself, a directory
// with everything in it, walked through descriptors opened without following a link. True
// when it is gone (or was never there); false with errno otherwise.
bool platformRemoveTreeAt(int descriptor, const std::string& name);
