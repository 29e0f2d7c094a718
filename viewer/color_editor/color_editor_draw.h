// The colour editor's picture: the colour table with its indices, values and labels, the
// three colour bars with their pointers, the current colour box, the status window with its
// messages, the editor's menu panel, the mouse-button help and the help pages of the menu
// elements.
//
// Everything is drawn with OpenGL into window 10 in a fixed design space of 1280 x 1024
// units (x -0.5..1280.5, y -0.5..1024.5, y upward) stretched over the whole window; text
// widths in pixels are divided by the window's own pixels per design unit before they centre
// anything. Every routine makes window 10 current, draws into its front buffer and ends with
// a flush; each can be called alone by the editor's operations, which redraw only what they
// changed. Messages shown in the status window are also written to the log file. Main
// thread only.
#pragma once

#include <string>
#include <vector>

#include "color/color_tables.h"
#include "viewer/shell/messages.h"

// ---------------------------------------------------------------------------------------
// Layout and colours (design units)
// ---------------------------------------------------------------------------------------

constexpr int kTableLeft = 80, kTableRight = 180;
constexpr int kTableBottom = 10, kRowHeight = 15;
constexpr int kTableTop = kTableBottom + 64 * kRowHeight;  // 970
constexpr int kBarLeft = 379, kBarRight = 1275, kBarCell = 7;
constexpr int kBarBottoms[3] = {898, 776, 654};
constexpr int kBarTops[3] = {965, 843, 721};
constexpr int kStatusLeft = 985, kStatusRight = 1269, kStatusBottom = 477, kStatusTop = 601;
constexpr int kPanelLeft = 977, kPanelRight = 1277, kPanelTop = 632;

constexpr RgbColor kEditorWhite{250, 250, 250};
constexpr RgbColor kMouseLeftColor{125, 95, 160};
constexpr RgbColor kMouseMiddleColor{90, 135, 210};
constexpr RgbColor kMouseRightColor{95, 160, 145};
constexpr RgbColor kStatusColor{120, 120, 120};
constexpr RgbColor kEditorTextColor{0, 0, 40};

// The lines a message takes in the status window: split at "~", a single line too wide for
// the window broken at blanks, every line kept within the window (cut with "...").
std::vector<std::string> statusWindowLines(const std::string& text);
// The message baselines of a message of n lines (1..5), top first.
std::vector<int> statusMessageBaselines(int lineCount);
// The bar pointer's x of a level in a colour system.
int barPointerX(int system, int level);

// ---------------------------------------------------------------------------------------
// The whole window and its pieces
// ---------------------------------------------------------------------------------------

// With convert set, first rebuilds the bars for the active system; then clears window 10
// and draws indices, values, labels (each when shown), the table, the current colour box,
// the bar pointers, the bars with their letters, the mouse help area and the current menu.
void drawColorEditor(int convert);
// The repaint of window 10 (the event getters call it): the stored geometry and viewport
// refreshed, any detailed mouse-help page given up for the summary, drawColorEditor(1), then
// the status window with its last message. Outside a run the window is only cleared.
void repaintColorEditor();

void drawColorTable();
void drawTableIndices();
void drawTableColorValues();
// The labels column of the kind (nothing for features).
void drawTableLabels();
void drawColorBars();
void drawBarLabels();
void drawBarPointers();
void drawCurrentColorBox();
void drawMouseHelpArea();
// Outlines rows first..last (either order; nothing when one is -1) in a colour with a black
// outline inside them; the table is drawn anew first unless keepTable; then the message.
void highlightTableRange(int first, int last, const RgbColor& color, int keepTable, const char* message);

// The table rows that the loaded models use, ascending (the used-entry brackets mark them).
std::vector<int> usedTableEntries(int kind);
// The label texts of the rows of the page shown (64; empty where a row has none) and the
// two title lines of the labels column.
std::vector<std::string> tableRowLabels(int kind, int page, std::string titles[2]);

// ---------------------------------------------------------------------------------------
// Status window, messages and help pages
// ---------------------------------------------------------------------------------------

void drawColorEditorStatusBox();
// Shows a message ('~' breaks lines); an empty text shows the message of the element being
// pressed, and an element without one leaves the window unchanged. While the editor's
// message mode is set (at opening) a blank line is shown instead.
void showColorEditorMessage(const char* text);
// What an editor command says stays: the status window as runElementCommand asks it, whether
// it still shows a message said since the command began (not a blank, an element's message
// or the window drawn empty), which then takes the place of the element's done message.
MessageVoice colorEditorVoice();
// The message last shown in the status window (" " for a blank one).
const std::string& lastColorEditorMessage();
// The help page of a help topic in the status window.
void drawColorEditorHelp(int topic);
// The lines of a help topic (the values topic follows the active colour system); none for
// a topic without a page.
std::vector<std::string> colorEditorHelpLines(int topic);

// ---------------------------------------------------------------------------------------
// The editor's menus
// ---------------------------------------------------------------------------------------

// The panel and every element of menu 0 or 1, which becomes the current menu.
void drawEditorMenu(int menu);
// Redraws one element of the current menu: a button pressed (look 0), raised (1) or in the
// help look (3); a toggle by its state and a radio by its selection (3: the help look);
// then shows the element's message.
void drawEditorElement(int index, int look, int kind);
// The same without the message.
void redrawEditorElementLook(int index, int look, int kind);
// Redraws every radio of the radio's group.
void drawEditorRadioGroup(int index);
