// The characters a text of the viewer stands for, and the ways to cut, step and extend it.
//
// Texts are byte strings. The viewer's files and menus are in Windows-1252: codes 32..126
// are ASCII, 160..255 Latin-1, 128..159 the Windows additions. A text of well-formed UTF-8
// that holds a byte beyond ASCII (a name the user typed, a file name of the system, a file
// written on a UTF-8 system) is read as the characters it encodes, "é" as one. Every text
// drawn, by the window fonts or by the stroke characters, is read by this one rule, and
// every cut, step and extension of a text works on whole characters: a text made from another
// (its start, its end, one of its characters, the text with a character more or less) reads
// as the characters taken from the other, in UTF-8 and in Windows-1252 alike.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// ---- reading ----------------------------------------------------------------------------

// A text read into characters: the code point of each (a control byte as itself, 0 for the
// five codes Windows-1252 leaves unassigned) and the byte each begins at; `utf8` when the text
// is well-formed UTF-8 with a byte beyond ASCII.
struct TextReading {
    std::vector<unsigned int> codePoints;
    std::vector<size_t> starts;
    bool utf8 = false;
};
TextReading readText(const char* text, size_t length);
inline TextReading readText(const std::string& text) { return readText(text.data(), text.size()); }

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
// The number of characters of a text.
size_t textCharacterCount(const std::string& text);
// The byte at which character k begins; the text's size when it has k characters or fewer.
size_t textCharacterOffset(const std::string& text, size_t k);

// ---- writing ----------------------------------------------------------------------------

// The UTF-8 bytes of one code point (empty past U+10FFFF and for a surrogate).
std::string utf8OfCodePoint(unsigned int codePoint);
// A text written in UTF-8 as the characters it is read as: itself when it is ASCII or
// well-formed UTF-8; a Windows-1252 text with each byte as the character it stands for (a code
// that set leaves unassigned as the C1 control of its number, so that no byte is lost). The
// result reads as the same characters, and never holds the bytes 0xF5 to 0xFF.
std::string textInUtf8(const std::string& text);

// ---- cutting and stepping ----------------------------------------------------------------

// `count` characters of a text from character `first` (as many as there are), read as they
// are read in the whole text. Usually their own bytes; a Windows-1252 text whose part alone
// would be well-formed UTF-8 gives its characters in UTF-8.
std::string textSlice(const std::string& text, size_t first, size_t count = std::string::npos);
// The first `characters` characters of a text.
inline std::string textPrefix(const std::string& text, size_t characters) { return textSlice(text, 0, characters); }
// Texts put one after the other so that the whole reads as their characters in turn: their
// own bytes where those read so together, else each written in UTF-8 (a Windows-1252 part
// beside a UTF-8 one would otherwise be read as other letters).
std::string joinTexts(const std::vector<std::string>& parts);
// The longest start of a text, of whole characters, that takes at most `bytes` bytes.
std::string textPrefixWithinBytes(const std::string& text, size_t bytes);
// Takes the last character (all its bytes) off a text; nothing when the text is empty.
void eraseLastTextCharacter(std::string& text);
// Adds one character (a code point, as typed) to a text, in the text's own reading: a byte to
// a Windows-1252 text when that set has the character, else UTF-8 (a Windows-1252 text is then
// written again in UTF-8, so that every character keeps its reading).
void appendTextCharacter(std::string& text, unsigned int codePoint);
