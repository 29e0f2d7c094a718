// The grid library's message stream.
//
// Code writes the parts of a message into one string stream and ends it by streaming a
// level: warningMessage, errorMessage or fatalMessage. The text, prefixed "Warning: ",
// "Error: " or "Fatal: ", then goes to the message handler, which writes it to standard
// error; a fatal message ends the program (status 1) and is kept for the library's own
// internal errors. Text never ended stays in the stream and opens the next message.
//
//   messageStream() << "Grid " << name << " has no values" << errorMessage;
#pragma once

#include <ostream>
#include <sstream>

#include "grid/ascii.h"

enum : int { kMessageWarning = 1, kMessageError = 2, kMessageFatal = 3 };

// Receives each ended message: its level and the prefixed text.
using MessageHandler = void (*)(int level, const Ascii& text);
// The handler in use; defaultMessageHandler unless a test puts its own in (the program
// never replaces it).
extern MessageHandler messageHandler;

// The one message stream.
std::ostringstream& messageStream();
// Manipulators that end the message in the stream at their level (the stream they are
// applied to is returned untouched).
std::ostream& warningMessage(std::ostream& out);
std::ostream& errorMessage(std::ostream& out);
std::ostream& fatalMessage(std::ostream& out);
// Hands prefix (empty for null) + the stream's text to the handler and empties the stream;
// an empty stream gives prefix + "No message?".
void flushMessage(int level, const char* prefix);
// Writes the text and a newline to standard error and flushes it; level 3 then ends the
// program with status 1.
void defaultMessageHandler(int level, const Ascii& text);
