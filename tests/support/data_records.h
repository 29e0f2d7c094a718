// The record lines of a scattered-data file's text, for tests that count what a save wrote.
// Header only.
#pragma once

#include <sstream>
#include <string>

namespace testsupport {

// Lines that are neither "#" lines nor blank.
inline int countDataRecords(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int records = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#' && line.find_first_not_of(" \t\r") != std::string::npos) ++records;
    }
    return records;
}

}  // namespace testsupport
