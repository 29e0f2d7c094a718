// Helpers for tests that run the quarry executable through a shell and read back what it
// wrote. Header only: shared by the command-line, log file and on-screen test programs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// The whole content of the file at path, read as bytes; "" when it cannot be opened.
inline std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// word quoted for the POSIX shell that runs the program: in single quotes, each single
// quote inside written as '\''.
inline std::string quoted(const std::string& word) {
    std::string result = "'";
    for (char c : word) {
        if (c == '\'') {
            result += "'\\''";
        } else {
            result += c;
        }
    }
    return result + "'";
}

// True when an absolute directory of PATH holds the program, as the program looks for the
// helpers it starts (gzip, the image converters).
inline bool onPath(const char* program) {
    const char* list = std::getenv("PATH");
    const std::string entries = list != nullptr ? list : "";
    for (size_t start = 0; start <= entries.size();) {
        size_t end = entries.find(':', start);
        if (end == std::string::npos) end = entries.size();
        const std::string directory = entries.substr(start, end - start);
        std::error_code error;
        if (!directory.empty() && directory[0] == '/' &&
            std::filesystem::is_regular_file(std::filesystem::path(directory) / program, error))
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace testsupport
