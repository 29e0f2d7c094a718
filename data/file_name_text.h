// File names written into the suite's text files (vue files, registration files) and read
// back from them.
//
// A name that holds a blank is written between double quotes, so that a reader that stops at
// blanks cannot take part of it for the whole; a name without one is written bare, as every
// older file has it. The reader takes a name whole: a quoted name is what stands between its
// first and its last double quote, and a bare one is the rest of its line with the blanks
// around it dropped, so that a hand-written name with a blank also reads whole.
#pragma once

#include <string>

// The name as written: quoted when it holds a blank or a tab, or begins with a double quote;
// otherwise unchanged.
std::string fileNameText(const std::string& name);

// The name a written value holds: leading and trailing blanks, tabs and line ends dropped;
// a value that begins with a double quote gives the text up to its last double quote (the
// rest of the value when there is no other). "" for a value of blanks only.
std::string readFileNameText(const std::string& value);
