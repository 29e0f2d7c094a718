// The program's own lines on standard error: one line each, "quarry: " and the text written
// whole, whatever bytes the text holds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/program_lines.h"
#include "support/scratch_dir.h"

namespace {

// What the program lines written by write() put on standard error.
std::string standardErrorOf(void (*write)()) {
    testsupport::ScratchDir dir;
    const std::string path = dir.file("err.txt");
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || file < 0) return "(standard error not redirected)";
    dup2(file, 2);
    close(file);
    write();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// A line break inside a text would make two lines of one thing said; a NUL byte would end
// what a C string shows of it, hiding the rest (a value and the place it was read); any other
// control a name holds (an escape sequence in a file name a peer's view gives) would be
// obeyed by the terminal. Each is written as the escape that names it; letters of UTF-8 and of
// Windows-1252 (whose 0x80..0x9F are letters) stay as they are.
TEST(ProgramLines, EachTextIsOneWholeLine) {
    const std::string written = standardErrorOf([] {
        platformWriteProgramLine("first~line\nand its second");
        platformWriteProgramLine(std::string("zoom 7\0x refused (file v.vue, line 3)", 37));
        platformWriteProgramLinef("%s, line %d: %s", "m.dlist", 4, "left out");
        platformWriteProgramLine("Error opening \"x\033[2Jy.ann\"\r\a\x7f\tend");
        platformWriteProgramLine("caf\xc3\xa9 \xc2\x9b[31m \xe2\x82\xac");   // UTF-8: C1 CSI escaped
        platformWriteProgramLine("caf\xe9 \x80 \x9b \x9d");                   // Windows-1252
    });
    EXPECT_EQ(written,
              "quarry: first~line and its second\n"
              "quarry: zoom 7\\0x refused (file v.vue, line 3)\n"
              "quarry: m.dlist, line 4: left out\n"
              "quarry: Error opening \"x\\x1b[2Jy.ann\" \\x07\\x7f\tend\n"
              "quarry: caf\xc3\xa9 \\u009b[31m \xe2\x82\xac\n"
              "quarry: caf\xe9 \x80 \x9b \\x9d\n");
}
