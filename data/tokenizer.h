// The tokenizer of the data-file library.
#pragma once

#include <string>

// The first token of a command line: double quotes group blanks into one token and a
// backslash is an escape character that is dropped. "" when the line has no token.
std::string firstCommandToken(const char* commandLine);
