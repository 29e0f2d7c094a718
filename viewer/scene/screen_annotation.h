// Screen annotation: a flat overlay of lines, rectangles, circles and texts in pixel
// coordinates of the main model window (y counted up from the bottom), read from a screen
// annotation file (.sann), drawn over every frame while its display switch
// (gDisplaySettings.screenann) is on, and written back by " Save screen annotation".
//
// The file is a list of keywords, each with its values on the rest of its line. Keywords are
// told by a hash of their first 12 characters only, so stored files that spell
// "rectanglefill" as "rectanglefil" (or longer) keep working, and "Line" (capital L) is
// skipped. Texts are laid out in bitmap font 1 whatever their font name and size (the files
// were laid out for that); the name and size are kept and written back. Main thread only.
#pragma once

#include <string>
#include <vector>

// A text item, and the record of each window title.
struct ScreenText {
    std::string text;                     // empty: none
    std::string fontName = "Times-Roman"; // at most 51 characters; empty for titles
    int fontNumber = 13;                  // bitmap font drawn with
    int pointSize = 14;
    int centred = 0;                      // x recomputed to centre the text in the window
    int x = 0, y = 0;                     // start of the baseline
    int boxFlag = 0;                      // titles: a filled box behind the text
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // measured box
    int color[3] = {255, 255, 255};
    int boxColor[3] = {0, 0, 0};
};

struct ScreenRectangle {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int filled = 0;
    int color[3] = {255, 255, 255};
};

struct ScreenCircle {
    int x = 0, y = 0, radius = 0;
    int filled = 0;
    int color[3] = {255, 255, 255};
};

struct ScreenLine {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width = 1;
    int color[3] = {255, 255, 255};
};

// One item: kind says which record holds it.
enum class ScreenItemKind : int { Text = 0, Rectangle, Circle, Line };
struct ScreenAnnotationItem {
    ScreenItemKind kind = ScreenItemKind::Text;
    ScreenText text;
    ScreenRectangle rectangle;
    ScreenCircle circle;
    ScreenLine line;
};

struct ScreenAnnotation {
    std::vector<ScreenAnnotationItem> items;  // in file order
    std::string path;                         // "" when none is loaded
    int remeasure = 0;                        // the fonts were rebuilt: texts are laid out again
};
extern ScreenAnnotation gScreenAnnotation;

// Reads the file (replacing the loaded annotation only once it opened): 1, or 0 with
// "Unable to open~\"%s\"" in message slot 1, or with the file refused (said on standard
// error and in slot 1) when it holds no item to draw.
int readScreenAnnotation(const std::string& path);
// Reads the annotation from text (no file); the path is kept as given. The records left out
// are said when items were read; with none read, nothing is said and the first record left
// out is returned ("line N: why", "" for none) for the caller's refusal of the whole file.
std::string parseScreenAnnotation(const std::string& text, const std::string& path);
// The file's text for the loaded items, in the writer's formats.
std::string formatScreenAnnotation();
// Writes the loaded annotation back to its path (through a temporary file renamed over it,
// so a failure leaves the old file). 1 written; 0 with the error on the prompt line.
int saveScreenAnnotation();
// Frees the items and the path and switches the display off.
void freeScreenAnnotation();
// The secondary loader: 1 already loaded (same path), 0 loaded, 2 failed; show turns the
// display on.
int loadSecondaryScreenAnnotation(const std::string& path, int show);

// Draws the loaded annotation into the current window and buffer, as part of its frame:
// shapes first, then texts.
void drawScreenAnnotation();
// Re-centres every centred text for the main window's width.
void centerScreenAnnotationTexts();
// Lays a text out: font 1, x centred when asked, its box measured.
void layoutScreenText(ScreenText& text);
// The box around a text drawn at (x, y) in the font.
void measureTextBox(const std::string& text, int font, int x, int y, int* x0, int* x1, int* y0, int* y1);

// The item under a window point, texts before shapes and each in file order (texts by
// their box, rectangles by their area, lines whose detour through the point adds at most
// 10 pixels, circles by the square around them): 1 with its kind (0 text, 1 rectangle,
// 2 circle, 3 line) and 1-based index, else 0 with kind -1. A text found is no longer
// centred.
int findScreenAnnotationItem(int x, int y, int* kind, int* index);
// Moves an item by (dx, dy) pixels.
void moveScreenAnnotationItem(int index, int dx, int dy);

// Installs the scene layer (start-up).
void installScreenAnnotation();
