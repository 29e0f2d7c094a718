// The characters a text of the viewer stands for.
//
// Texts are byte strings. The viewer's files and menus are in Windows-1252: codes 32..126
// are ASCII, 160..255 Latin-1, 128..159 the Windows additions. A text of well-formed UTF-8
// that holds a byte beyond ASCII (a name the user typed, a file name of the system, a file
// written on a UTF-8 system) is read as the characters it encodes, "é" as one. Every text
// drawn, by the window fonts or by the stroke characters, is read by this one rule.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The Unicode code point of a Windows-1252 byte: itself below 128 and from 160 on, the
// Windows additions' own code point from 128 to 159, 0 for the five codes it leaves unassigned.
unsigned int windows1252CodePoint(unsigned char byte);
// The Windows-1252 byte of a code point, -1 when that set has none.
int windows1252Byte(unsigned int codePoint);
// The code points of `length` bytes of text, a control byte as itself.
std::vector<unsigned int> textCodePoints(const char* text, size_t length);
inline std::vector<unsigned int> textCodePoints(const std::string& text) {
    return textCodePoints(text.data(), text.size());
}
// The bytes of the first `characters` characters of a text, so that a text cut there keeps
// whole characters.
size_t textPrefixBytes(const std::string& text, size_t characters);
