// The menu window's picture: panel, status box, title, headings, every element, separator
// rules and the "F" front marks, drawn with OpenGL in the design space of the menu window
// (x 970..1280, y 0..1024 upward, scaled to the window's pixels), and the entry points that
// show and repaint a menu.
//
// Every change of a shown value, every switch of menus and every paint message redraws the
// whole menu; the element-state redraws of the dispatch use the widget primitives. Nothing
// is drawn while the menu panel is hidden (-m) or menu drawing is suspended (a typed-line
// prompt or the vue reader runs). Main thread only.
#pragma once

#include <string>

// ---------------------------------------------------------------- colours and flags

// The menu window's colour scheme (0..255 RGB): panel, value-box face, label and highlight
// text, message text.
struct MenuColors {
    int panel[3] = {120, 120, 120};
    int valueBox[3] = {155, 155, 155};
    int label[3] = {0, 0, 40};
    int message[3] = {110, 0, 0};
};
extern MenuColors gMenuColors;
// Sets gMenuColors to the scheme above.
void setMenuColors();

// While set, menus are not drawn (showMenu and the paint handlers do nothing).
extern int gMenuDrawSuspended;
// Set by the slider and dial drags around their redraws: a full draw then flushes instead
// of swapping.
extern int gMenuDragRedraw;

// Connects the menu system to the shell (status-box painter, message-area clearer, the
// prompt line's element messages, typed answers) and the scene (menu rebuilds, typed
// answers). Called once the menus are reset.
void connectMenuSystem();

// ---------------------------------------------------------------- design units

// Pixels per design unit across the menu window (width / 310); 1 before the window exists.
float menuScaleX();
// Width of a text in font 1..13 in design units (the pixel width / menuScaleX, truncated).
int menuTextWidth(int font, const std::string& text);
// The left x of a text in that font centred across the menu window.
int centredMenuX(int font, const std::string& text);
// Sets the GL colour from a 0..255 triple.
void setMenuColor(const int rgb[3]);

// ---------------------------------------------------------------- showing and painting

// Makes menu 0..23 the menu on show and draws it into the menu window (and into its twin
// in side-by-side stereo). Does nothing (0) while drawing is suspended or the menu panel is
// hidden; otherwise sets the press phase to 1, notes a change of menu against the last
// element action, and returns drawMenu's result. With repeatMessage the last message is
// shown again in the status box.
int showMenu(int menu, int repeatMessage);
// Paint handlers of the menu window (8) and its twin (9, drawn only in side-by-side
// stereo): the current menu, with the same guards as showMenu.
void paintMenuWindow(int repeatMessage);
void paintMenuTwinWindow(int repeatMessage);
// The whole current menu into window 8 or 9: context made current and cleared, panel,
// status box, title, headings, buttons, toggles, radios, sliders, dials, value fields,
// separators, front marks, then swap (double-buffered, no drag redraw) or flush, then the
// last message again when asked. 1 when drawn, 0 when the window does not exist.
int drawMenu(int window, int repeatMessage);

// ---------------------------------------------------------------- frame parts

// The empty status box: panel-coloured inside 978..1272 x 868..992, a sunken frame three
// pixels wide, the caption "Status  Window" and, in deferred mode, the "deferred mode" tag.
// Draws in the current context (the message box calls it before a message).
void drawMenuStatusBox();
// The message area when messages go over the main model window (menu panel hidden): framed,
// a dark box with a white outline and the caption; not framed, the area filled with the
// model window's background. Drawn into the main model window's front buffer; the window
// that was current is current again afterwards.
void clearMenuMessageArea(int framed);
// A text at (x, y) in the current font: enabled in the label colour; greyed engraved, a
// (220, 220, 220) copy at (x + 1, y - 1) under the text in (45, 45, 45).
void drawMenuLabel(const std::string& text, int x, int y, int enabled);

// The key text beside an element, split from its key label and modifier: two parts drawn
// side by side, each with its font, its y offset from the element's y and its width in
// design units.
struct KeyLabelParts {
    std::string text[2];
    int font[2] = {1, 6};
    int yOffset[2] = {-15, -14};
    int width[2] = {0, 0};
};
// Splits the key label at '~' into at most two parts (part 1 font 1 at -15, part 2 font 6
// at -14). Ctrl (modifier 1): part 1 is "^"; a one-part label becomes part 2 in font 1, of
// a two-part label only the second part stays (font 6). Alt (3): part 1 is "Alt" in font 5
// raised 4 (-11), the label moves to part 2 the same way. Other modifiers keep the parts.
KeyLabelParts formatKeyLabel(const std::string& keyLabel, int modifier);
// The label and key text of a button, toggle, radio (y the element's y; label at y - 15) or
// value field (field set: label at y + 3, key frame and texts at y + 16).
void drawElementLabel(const std::string& label, int labelX, const std::string& keyLabel, int modifier, int y,
                      int enabled, bool field);

// Redraws the "F" front marks of the current menu (MANIPULATE, 3D GRID with a 3D grid
// loaded, 3D CURSOR) beside their sliders, on the side of each axis that the main model
// window's eye looks from. window: an id to make current first, or -1; toFront draws into
// the front buffer of a double-buffered menu window.
void menuRedrawFrontMarks(int window, int toFront);

// Whether chair mode is on for the slicing target (MANIPULATE then shows its three-handle
// slicing sliders).
int isSliceTargetChairMode();
