// Internal routines of the kernel's stroke text: character strokes from the built-in glyph
// sets and from loaded stroke fonts, text measuring and drawing, multi-line surface text,
// symbols, and the tiled fill pattern definitions. Only the kernel and its tests include
// this header (through krt_internal.h).
//
// The character-stroke routines share one interface (all arguments by reference):
//   c the character, n the length of the string being laid out, i the character's 1-based
//   position in it, h the height in plot units (h < 0 asks for the width only), a the angle
//   in degrees counter-clockwise, m the capacity of x and y, x and y the points (out), np the
//   number of points written (out; 0: the source does not define c), w the advance width
//   (out). A point whose x is the text state's pen-up marker lifts the pen before the next.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "krtdev/krt_glyphs.h"

struct DataObject;

// ---------------------------------------------------------------------------- character maps
// The entry (1-based) of character c in a map; qlchmp answers the blank's entry 47 for a
// character it lacks, the other maps 0.
void qlchmp(char c, int& entry);
void qlxlmp(char c, int& entry);
void qlxpmp(char c, int& entry);
void qlxdmp(char c, int& entry);

// ---------------------------------------------------------------------------- character strokes
// The basic set (never fails: unknown characters give the blank).
void qlchar(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w);
// The extended sets by the current font: 2 duplex, 3 complex, any other font lower case and
// then punctuation.
void qlxchr(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w);
// One built-in set each; np 0 and w untouched when the set's map lacks c.
void qlxlcs(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w);
void qlxpun(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w);
void qlxcpx(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w);
void qlxdpx(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w);
// The loaded stroke font of the current font number (read on demand); returns untouched for
// n < 0. Points beyond the capacity m are dropped.
void qlfchr(char c, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w);

// Strokes of a character given by its Unicode code point, as qlgchr: ASCII is qlgchr's own; a
// letter of the European alphabets is its base letter with its mark, a ligature its letters,
// a superscript or subscript digit the digit smaller, raised or lowered; any other a blank.
void qlgcod(unsigned int code, int n, int i, float h, float a, int m, float* x, float* y, int& np, float& w);

// The characters of `count` bytes of text, a code point each, read by the one rule of every
// text drawn (platform/text_encoding.h): well-formed UTF-8 as the characters it encodes, any
// other text a Windows-1252 character per byte. Text of ASCII alone is read in place.
class TextCharacters {
public:
    TextCharacters(const char* text, int count);
    int size() const { return ascii_ ? count_ : static_cast<int>(codes_.size()); }
    unsigned int operator[](int k) const {
        return ascii_ ? static_cast<unsigned char>(bytes_[k]) : codes_[static_cast<size_t>(k)];
    }
    // The bytes of character k: where they start in the text and how many they are.
    int start(int k) const { return starts_.empty() ? k : starts_[static_cast<size_t>(k)]; }
    int length(int k) const { return (k + 1 < size() ? start(k + 1) : count_) - start(k); }

private:
    const char* bytes_;
    int count_;
    bool ascii_ = true;
    std::vector<unsigned int> codes_;
    std::vector<int> starts_;  // only for UTF-8, where a character may take several bytes
};

// Loads stroke font `font` from "<font directory>/fontNN.def": 0 when the file was read
// (wholly or partly), 1 when it cannot be opened or is the last font that could not be.
int readfont(int font);

// ---------------------------------------------------------------------------- text
// Draws count characters of text at page point (x, y) with anchor 1..9 (any other value as
// 9), in the height of text style `style`, at `angle` degrees, in the current weight.
void qlptxt(float x, float y, int anchor, int style, const char* text, int count, float angle);
// The body of SRFTXC: the text (count characters, lines split at newlines) at each map point.
void drawMultilineText(const float* x, const float* y, int count, int lineNumber, int textStyle,
                       const char* text, int charCount, const float* elevations, int columns,
                       int rows, int* work, int workSize);
// Splits a text at newlines, overwriting each newline with a terminator: a text starts a new
// split, null continues it. The next line, or null when the text is used up or its rest is
// blank; the first call returns the first line even when it is empty.
char* nextTextLine(char* text);
// 1 plus the newlines among the first count characters that are followed by a non-blank
// rest; counting stops at the first newline whose rest is blank.
int countTextLines(int count, const char* text);
// 1 when count >= 1 and every one of the count characters is a digit, '.', '-' or '+'.
int isNumericText(int count, const char* text);
// 1 with the offset and gap that line up the decimal points of the numeric lines of text
// (count characters) in column mode 1 (text right of the point), 2 (centred) or 3 (left)
// at `height`; 0 when the text holds fewer than two numeric lines.
int alignNumericLines(const char* text, int count, int mode, float height, float& offset,
                      float& gap);
// Page points and visibility codes of n working points (x, y and elevation z) on the current
// surface: through the window transform in map view, through the view's projection otherwise.
// Codes: 1 visible, 0 not located (no display), 2 off the grid or in a null cell; in the
// perspective view a point the surface hides gains 2 (3 on the grid, 4 off it). The elevation
// grid is `columns` x `rows` nodes; `work` holds the horizon of the last MSHVUE.
void qlsloc(const float* x, const float* y, const float* z, int n, float* pageX, float* pageY,
            int* visibility, const float* elevations, int columns, int rows, int* work,
            int workSize);

// ---------------------------------------------------------------------------- symbols
// Draws symbol n at page point (x, y), sized by text style `style`: a user symbol of the
// symbol file when it defines n, else built-in symbol 1..72; anything else draws nothing.
void qlpsym(float x, float y, int n, int style);
// Filled polygon: every vertex a fill vertex, then the fill.
void qlpply(const float* x, const float* y, int count);
// Filled circle (a0 0 and a1 360) or sector (with its centre) of radius r in nseg steps from
// a0 to a1 degrees. Mode 0 fills it; modes 71 and 72 only return its vertices in xs, ys
// (without the centre and without the closing vertex) and their count in mode.
void qlfcir(float x, float y, float r, int nseg, float a0, float a1, std::vector<float>& xs,
            std::vector<float>& ys, int& mode);
// Circle outline of nseg segments.
void qlpcir(float x, float y, float r, int nseg);
// Reads the symbol file: 0, or -1 when no file is set, it cannot be opened or it holds a fatal
// error (the symbols read before stay defined).
int readSymbols();
// The next free-format field of the symbol file: with a file, starts reading it; with null,
// goes on. "#" lines are comments. Null at the end of the file.
const char* readSymbolLine(std::FILE* file);
// User symbol n: its components (at most componentCapacity), points (at most pointCapacity;
// the count keeps its sign: negative points form filled polygons), line width and status 0;
// status -1 when n is not a user symbol. Reads the symbol file on the first call of the run.
void getUserSymbol(int n, int& componentCount, int componentCapacity, int* components,
                   int& pointCount, int pointCapacity, float* x, float* y, float& width,
                   int& status);

// ---------------------------------------------------------------------------- patterns
// The definition of tiled fill pattern `pattern` (7..999): up to max stroke points x, y with
// their stroke ids (consecutive points of one id form a polyline), the count n and the tile
// size w x h in units of the pattern spacing; status 0, or -1 when there is none.
void usrpat(int pattern, float* x, float* y, int* ids, int max, int& n, float& w, float& h,
            int& status);
// Sets every pattern slot to "not looked for".
void initUserPatterns();
// The polygon-file object of the user pattern file "<pattern directory>/patternNNN.def", or
// null when no pattern directory is set or the file cannot be opened.
DataObject* loadPatternFile(int number);
// The pattern directory (null: unset, the start value). No operation of the viewer sets it;
// tests do.
void krtSetPatternDir(const char* directory);

// ---------------------------------------------------------------------------- run-wide stores
// The stroke-font store (with the font directory), the symbol store (with the symbol file)
// and the pattern slots (with the pattern directory) back to their program-start state;
// krtResetTextStores does all three (part of krtResetRunState).
void krtResetFontStore();
void krtResetSymbolStore();
void krtResetPatternStore();
void krtResetTextStores();
