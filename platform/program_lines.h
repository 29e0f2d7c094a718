// The program's own lines on standard error. Whatever the program tells the user who started
// it from a terminal or a script (a file left out and why, a setting not used, a window it
// could not make) is written as one line "quarry: <text>", whole and at once, through this
// one sink, whichever part of the program says it. What the text holds of a file or of a
// peer's view (a name, a value) reaches the terminal as letters, never as a control it obeys.
#pragma once

#include <string>

// What becomes of a text's line breaks when it is written visibly.
enum class VisibleLineBreaks {
    AsBlanks,  // one thing said is one line: a line feed or carriage return becomes a blank
    Kept,      // a line feed stays a line break (a log's lines); a carriage return is escaped
};

// The text with every control written as an escape that names it, by one rule for standard
// error and the log: a NUL byte as "\0"; any other byte below 0x20 but tab, and 0x7F, as
// "\x" and two hex digits ("\x1b"), line breaks as `breaks` says; in a text of well-formed
// UTF-8, the C1 controls U+0080 to U+009F as "\u" and four hex digits ("\u009b"); in a
// Windows-1252 text, the five bytes that set leaves unassigned as "\x" and two hex digits.
// Every letter, in UTF-8 or in Windows-1252, and tab stay as they are.
std::string platformVisibleText(const std::string& text, VisibleLineBreaks breaks);

// Writes "quarry: ", the text and a line end to standard error, and flushes it. The text is
// written visibly (platformVisibleText), its line breaks as blanks, so that one thing said is
// one line and nothing after a NUL byte is lost.
void platformWriteProgramLine(const std::string& text);
// The same with the text formatted as printf formats it.
void platformWriteProgramLinef(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes a text of several lines (a message box's text where no box can be shown) and a line
// end to standard error, visibly, its line feeds kept; flushed.
void platformWriteStandardErrorText(const std::string& text);
