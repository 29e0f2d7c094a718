// The program's own lines on standard error. Whatever the program tells the user who started
// it from a terminal or a script (a file left out and why, a setting not used, a window it
// could not make) is written as one line "quarry: <text>", whole and at once, through this
// one sink, whichever part of the program says it.
#pragma once

#include <string>

// Writes "quarry: ", the text and a line end to standard error, and flushes it. A line break
// in the text becomes a blank, so that one thing said is one line; a NUL byte is written as
// "\0", so that nothing after it is lost.
void platformWriteProgramLine(const std::string& text);
// The same with the text formatted as printf formats it.
void platformWriteProgramLinef(const char* format, ...) __attribute__((format(printf, 1, 2)));
