// Directory listings by file type and the byte-order name sorts that the file-choice lists
// and the synchronisation polls share.
#pragma once

#include <string>
#include <vector>

// Appends to names every entry of directory (not its subdirectories) whose file type by
// extension (getFileType) equals fileType; names are the entries' own names without the
// directory. Returns the new count. *failed (when given) is set when the directory cannot
// be read (nothing is appended then) and cleared otherwise. The current directory is left
// as it was.
int listDirByType(const std::string& directory, int fileType, std::vector<std::string>& names, bool* failed);
// Sorts names into ascending byte order.
void sortNames(std::vector<std::string>& names);
// The indices 0 .. n - 1 of names ordered by the names they refer to (ascending byte order,
// equal names keep their order); names are left in place.
std::vector<int> sortNameIndices(const std::vector<std::string>& names);
