// Helpers for tests that run the quarry executable through a shell and read back what it
// wrote. Header only: shared by the command-line, log file and on-screen test programs.
#pragma once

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

}  // namespace testsupport
