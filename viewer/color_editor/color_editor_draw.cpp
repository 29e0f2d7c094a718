// The colour editor's picture: table, bars, current colour, status window, menus and help.
#include "viewer/color_editor/color_editor_draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "color/color_space.h"
#include "viewer/color_editor/color_editor.h"
#include "viewer/color_editor/color_editor_menus.h"
#include "viewer/color_editor/color_editor_sources.h"
#include "viewer/menus/menu_system.h"
#include "viewer/menus/menu_widgets.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/windows.h"

namespace {

// ---------------------------------------------------------------------------------------
// Drawing helpers
// ---------------------------------------------------------------------------------------

std::string gLastMessage = " ";

// Pixels per design unit across the editor window (1 before it exists).
float unitsScaleX() {
    // The window's height has its own scale in the design system, so this factor is for horizontal
    // measures. A window 640 pixels wide gives 0.5, one of 1920 gives 1.5. The fallback of 1 also
    // keeps textWidth from dividing by zero.
    return gColorEditorGeometry.width > 0 ? static_cast<float>(gColorEditorGeometry.width) / 1280.0f : 1.0f;
}

// Makes window 10 current for drawing; false when it does not exist.
bool beginDrawing() {
    // A window handle alone is not enough, because GL calls need a context. Every drawing function
    // below asks here first and leaves quietly on false, so the editor's state may change while
    // there is no window.
    if (getWindowHandle(kColorEditorWindowId) == nullptr || getGlContext(kColorEditorWindowId) == nullptr) {
        return false;
    }
    // Made current on every call, since another window's context may have been current in between.
    // Nested calls, such as drawBarLabels from drawColorBars, merely repeat this.
    makeWindowCurrent(kColorEditorWindowId);
    return true;
}

// Pairs with a beginDrawing that returned true. It flushes the commands and does not swap buffers,
// so a piece drawn alone needs no redraw of the rest.
void endDrawing() { glFlush(); }

void setColor(const RgbColor& c) { setColorRgb(c.red, c.green, c.blue); }
void setGrey(int level) { setColorRgb(level, level, level); }

// Width of a text in a font in design units.
int textWidth(int font, const std::string& text) {
    // Text is measured in pixels while positions are in design units, hence the division. A text
    // of 100 pixels in a window 640 wide takes 200 units; the fraction is dropped. The result
    // changes with the window size, so it is measured anew at each drawing.
    return static_cast<int>(static_cast<float>(measureTextInFont(font, text)) / unitsScaleX());
}

void drawText(int font, const std::string& text, int x, int y) {
    selectFont(font);
    drawGlText(text, static_cast<float>(x), static_cast<float>(y));
}

// The text centred between left and right; returns its left x.
int drawCentredText(int font, const std::string& text, int left, int right, int y) {
    // With left 391, right 641 and a width of 100, x is 516 - 50 = 466. A text wider than the span
    // is not clipped but sticks out on both sides alike.
    int x = (left + right) / 2 - textWidth(font, text) / 2;
    drawText(font, text, x, y);
    return x;
}

void clearArea(int x0, int y0, int x1, int y1) {
    // Black is also the colour drawColorEditor clears the window to, so a cleared area blends into
    // the background. The current colour is black afterwards, and callers must set their own
    // before drawing on.
    setColorRgb(0, 0, 0);
    fillRect(x0, y0, x1, y1);
}

// A vertical pill (a bar with round ends) of width 2r between y0 and y1.
void fillPill(int x, int y0, int y1, int r) {
    // The ends may come in either order, but should lie at least 2r apart, or the straight part
    // turns inside out. Ends 59 and 73 with r 5 give a rectangle from 64 to 68 and a disk around
    // each of these two heights.
    if (y1 < y0) std::swap(y0, y1);
    fillRect(x - r, y0 + r, x + r, y1 - r);
    fillDisk(x, y0 + r, r);
    fillDisk(x, y1 - r, r);
}

// A bevel of depth lines: grey light on the left and top, grey dark on the right and bottom.
void drawGreyBevel(int x0, int y0, int x1, int y1, int depth, int light, int dark) {
    // Each pass lies one unit further inside, so the bevel takes its depth from the area given and
    // not from its surroundings. Passing a dark light and a light dark turns the look from raised
    // to sunken, as drawStatusFrame does with 50 and 225.
    for (int i = 0; i < depth; ++i) {
        setGrey(light);
        drawLine2d(x0 + i, y0 + i, x0 + i, y1 - i);
        drawLine2d(x0 + i, y1 - i, x1 - i, y1 - i);
        setGrey(dark);
        drawLine2d(x1 - i, y1 - i, x1 - i, y0 + i);
        drawLine2d(x1 - i, y0 + i, x0 + i, y0 + i);
    }
}

// The bevel colours of a mouse-icon button of the colour.
BevelColors mouseButtonBevel(const RgbColor& c) {
    BevelColors colors{};
    const int rgb[3] = {c.red, c.green, c.blue};
    for (int k = 0; k < 3; ++k) {
        colors.face[k] = rgb[k];
        colors.dark[k] = rgb[k] / 2;
        // The cap at 255 keeps bright colours in range: a component of 200 gives 100 for the dark
        // edge and 255, not 280, for the light one.
        colors.light[k] = std::min(255, rgb[k] + 80);
    }
    return colors;
}

// An engraved frame: a dark outline and a light one a unit down and right.
void drawEngravedFrame(int x0, int y0, int x1, int y1, int dark, int light) {
    // The light outline goes first, so that the dark one stays whole where the two cross.
    setGrey(light);
    drawRectOutline(x0 + 1, y0 - 1, x1 + 1, y1 - 1);
    setGrey(dark);
    drawRectOutline(x0, y0, x1, y1);
}

// Read from the menu colours on each call, so a change of those shows at the next drawing without
// anything to refresh here.
RgbColor panelColor() { return RgbColor{gMenuColors.panel[0], gMenuColors.panel[1], gMenuColors.panel[2]}; }
RgbColor labelColor() { return RgbColor{gMenuColors.label[0], gMenuColors.label[1], gMenuColors.label[2]}; }
// The menu window's colour sets of the editor's elements: 5 the normal look, 6 the help look.
constexpr int kEditorSet = 5;
constexpr int kEditorHelpSet = 6;

// Levels run from 0 to 127, so 127 is the full 100 percent and 64 gives 50.4, shown as 50.
int roundedPercent(int level) { return static_cast<int>(std::lround(level / 127.0 * 100.0)); }
// Both ends of the scale are the same hue, yet level 0 shows as 0 and level 127 as 360. Level 64
// gives 181.
int roundedDegrees(int level) { return static_cast<int>(std::lround(level / 127.0 * 360.0)); }

// ---------------------------------------------------------------------------------------
// Help texts
// ---------------------------------------------------------------------------------------

struct HelpTopic {
    // The topic number is the key colorEditorHelpLines searches for. A line may hold one "%s",
    // which that function replaces by the extension of the table's colour files.
    int topic;
    std::vector<const char*> lines;
};

// Built on the first call and kept, so the reference stays valid. Topic 13 is not listed because
// its text depends on the active colour system; colorEditorHelpLines puts it together. The blanks
// inside the lines are drawn as they stand.
const std::vector<HelpTopic>& helpTopics() {
    static const std::vector<HelpTopic> topics = {
        {0, {"Color   values   are   read   from   a", "color  file  selected  from  a  popup",
             "menu,    and    inserted    into    the", "Color  Table."}},
        {1, {"Color   values   are   saved   into   a", "file  in  RGB  format. After  selecting",
             "this   button,    a   color   file    must", "then  be  specified  from  the  Color",
             "Files   section   of  this  menu."}},
        {2, {"A   color   file  is  deleted  from   the", "user's    current    directory.    After",
             "selecting  this  button,  a  color  file", "must   then  be  specified  from   the",
             "Color  Files  section  of  this  menu."}},
        {3, {" The  Options  Menu  controls:        ", "   1) Displaying  Table  values.",
             "   2) Clearing  Table  values.", "   3) Displaying  Table  boundaries."}},
        {4, {"Exit   the  3D  Viewer  Color  Editor.", "The    current    Color    Table   RGB",
             "values  are  always  saved  in  a  file", "named  \"cfbak%s\"  upon  exit and",
             "loaded   into  the  3D  Viewer  Color", "Table."}},
        {5, {"The   R G B    color    system   mixes", "varying   intensities  of  red ,  green",
             "&  blue  to  obtain  different  colors.", "White    is    the    addition   of    full",
             "intensity  r,  g  and  b ,  while  black", "is   zero   intensity."}},
        {6, {"The  C M Y    color    system   mixes", "varying      intensities      of     cyan,",
             "magenta   and   yellow    to    obtain", "different    colors.    White    is    the",
             "addition  of  full  intensity  c, m & y,", "while  black  is  zero  intensity."}},
        {7, {"The  HSV   color  system  uses  hue,", "(the     \"color\"     of     the     color ) ,",
             "saturation   (the   amount   of   white", "dilution) ,   and   value   (amount   of",
             "black     dilution)    for    determining", "color."}},
        {8, {"The     HLS    color    system    uses", "hue   (the   \"color\"   of   the  color),",
             "lightness  (amount  of  white-black", "dilution) ,  and  saturation  (degree",
             "of    greyness )    for     determining", "color."}},
        {12, {"Toggle  on / off  the   Color  Table", "Indices,    which   illustrates    the",
              "relative    positions    within    the", "Color   Table."}},
        {15, {"Set  each  Color  Table", "level  to  black."}},
        {17, {"Toggle  on / off  white  boundaries", "between  adjacent   Color    Table", "levels."}},
        {18, {"Toggle  on / off  black  boundaries", "between   adjacent   Color    Table", "levels."}},
        {19, {"The   Main   Menu   controls:", "    1)  Reading,   saving,  and", "         deleting  color  files.",
              "    2)  Color  Systems."}},
        {23, {"Toggle  on/off  the  property  value", "labels  from  the  3D  Viewer  color", "key."}},
        {24, {"Toggle  on/off   the   zone  labels", "from  the  3D  Viewer  color  key."}},
        {25, {"Toggle  on / off  the", "Z  values"}},
    };
    return topics;
}

// ---------------------------------------------------------------------------------------
// Mouse help pages
// ---------------------------------------------------------------------------------------

struct HelpParagraph {
    // Box and baselines are in design units, counted upwards. Line i stands on baseline i, so both
    // vectors need the same length; drawing stops at the shorter one, and a line without a
    // baseline would be missing from the page.
    int boxTop, boxBottom;
    std::vector<int> baselines;
    std::vector<const char*> lines;
};

// The boxes of a page share their edges: on the left button's page 208 to 151, 151 to 94 and 94 to
// 5. Moving one edge therefore means changing the neighbouring paragraph too. The middle page
// reaches up to 377, which is why the current colour box has to make room for it.
const std::vector<HelpParagraph>& mouseHelpPage(int page) {
    static const std::vector<HelpParagraph> left = {
        {208, 151, {190, 174, 158},
         {"   Select   a   menu    item    by    placing    the    cursor    on    the",
          " - appropriate    menu    button   and   clicking   the   left   mouse", "   button."}},
        {151, 94, {133, 117, 101},
         {"   Change   the  Current   Color  by  placing   the  cursor   into  a",
          " - Color  Bar,   then  clicking  the  left  mouse  button.  The  color",
          "   under  the  cursor  will  be  copied  to  the  Current  Color  box."}},
        {94, 5, {76, 60, 44, 28, 12},
         {"   Insert  the  Current  Color  to  a  position  in  the  Color  Table",
          "   by   placing   the   cursor   at   the   appropriate   level   in   the",
          " - table,  then  clicking  the  left  mouse  button.  A  second  click",
          "   of  the  left   mouse  button  on  the  same   level   restores  the", "   previous  color."}},
    };
    static const std::vector<HelpParagraph> middle = {
        {377, 256, {359, 343, 327, 311, 295, 279, 263},
         {"   Copy  a  block  of   colors  within  the  Color  Table  by  placing",
          "   the  cursor  on  the  color block's  first  endpoint  and  clicking",
          "   the    middle   mouse   button,    then    selecting   the    second",
          " - endpoint  and  clicking  the  middle mouse button,  and  finally",
          "   selecting   the  new   starting   level  for   the  color  block  and",
          "   clicking  the  middle mouse  button.  A  second  middle  mouse",
          "   button click  on the  same  level  restores the  previous colors."}},
        {256, 167, {238, 222, 206, 190, 174},
         {"   Copy  a  single   color  within  the  Color  Table   by  using  the",
          "   same  procedure  as  for  copying  a  block  of  colors.   Simply",
          " - set   both   endpoints  ( as   described  above )  on   the   same",
          "   Color   Table   level   and  then   specify   the   level   where  the", "   color  is  to  be  copied."}},
        {167, 78, {149, 133, 117, 101, 85},
         {"   Copy  a  color   from  the  Color   Table   to  the  Current  Color",
          "   box  by  placing  the   cursor  at  the  appropriate   Color  Table",
          " - level  and  clicking  the   middle  mouse  button,   then  placing",
          "   the   cursor  over  the  Current   Color   box  and   clicking  the",
          "   middle  mouse  button.   The  Color  Bars  adjust  accordingly."}},
        {78, 5, {60, 44, 28, 12},
         {"   Display   help  for  a  menu  item  by  placing  the  cursor  on  a",
          "   menu   button   and   clicking   the  middle   mouse   button.   A",
          "   description   of  its   function  will  be  displayed  in  the  Status",
          "   Window  section  of the  menu."}},
    };
    static const std::vector<HelpParagraph> right = {
        {210, 74, {192, 176, 160, 144, 128, 112, 97, 81},
         {"   Create   a  color  ramp  within  the  Color  Table  by", "   placing   the   cursor   on   the   color  ramp's   first",
          "   endpoint   and  clicking   the  right  mouse  button,", "   then  selecting  the second  endpoint and  clicking",
          "   the   right  mouse  button.   All   intervening   levels",
          "   will   contain   an    even   gradation   of   colors.   A", "   second  right  mouse  button  click  on  the  ramp's",
          "   second  endpoint  restores  the  previous  colors."}},
    };
    // A page other than the left or middle one gets the right button's text, so page 0, the
    // summary, must be handled before calling this.
    if (page == kHitMouseLeft) return left;
    if (page == kHitMouseMiddle) return middle;
    return right;
}

RgbColor mouseButtonColor(int page) {
    if (page == kHitMouseLeft) return kMouseLeftColor;
    if (page == kHitMouseMiddle) return kMouseMiddleColor;
    return kMouseRightColor;
}

// The mouse icon: body, cable and the three buttons (the chosen one raised).
void drawMouseIcon(int raisedPage) {
    // The icon's parts are painted over whatever was there, body first and buttons last. Nothing
    // is cleared here, so a caller who needs a clean ground clears it beforehand.
    setGrey(150);
    fillRect(385, 11, 481, 164);
    setGrey(90);
    drawRectOutline(385, 11, 481, 164);
    setGrey(150);
    drawLine2d(433, 164, 433, 185);
    drawLine2d(433, 185, 450, 200);
    struct IconButton {
        int page, x0, x1;
    };
    // The three pages double as the buttons' hit classes 71 to 73. A raisedPage of 0 equals none
    // of them, so the summary shows all three buttons in the flat look.
    for (const IconButton& b : {IconButton{kHitMouseLeft, 389, 412}, IconButton{kHitMouseMiddle, 416, 439},
                                IconButton{kHitMouseRight, 444, 466}}) {
        drawBevelRect(b.x0, 81, b.x1, 137, b.page == raisedPage ? 3 : 1, 0, mouseButtonBevel(mouseButtonColor(b.page)),
                      1);
    }
}

// ---------------------------------------------------------------------------------------
// Elements
// ---------------------------------------------------------------------------------------

void drawKeyLabel(const std::string& keyLabel, int x, int y) {
    // Without this an element lacking a key label would still get a small empty frame.
    if (keyLabel.empty()) return;
    int width = textWidth(6, keyLabel);
    // The frame follows the measured text, with 3 units to spare on either side, so labels of
    // different lengths all fit.
    drawEngravedFrame(x - 3, y - 4, x + width + 3, y + 13, 70, 215);
    setColor(labelColor());
    drawText(6, keyLabel, x, y);
}

void drawElementLabel(const std::string& label, int labelX, const std::string& keyLabel, int keyKind, int y) {
    setColor(labelColor());
    // Label and key label share the baseline y - 15. The key label starts 8 units after the
    // measured end of the label, so a longer label pushes it to the right.
    drawText(1, label, labelX, y - 15);
    if (keyKind == kEditorKeyShown) drawKeyLabel(keyLabel, labelX + textWidth(1, label) + 8, y - 15);
}

void drawButtonElement(const EditorButton& b, int look) {
    // An element that can be reached by its key alone has no picture. It stays in the menu's list,
    // so the indices of the others do not shift.
    if (b.keyKind == kEditorKeyOnly) return;
    // Look 3 changes just the colour set, not the shape: a button under help is still drawn
    // raised, in the help colours.
    const int set = look == 3 ? kEditorHelpSet : kEditorSet;
    // Look 0, pressed, exists for buttons alone; the marks of toggles and radios take their shape
    // from their state instead.
    if (look == 0) drawBevelBoxPressed(b.x - 17, b.y - 10, 34, 20, 2, set, 1);
    else drawBevelBox(b.x - 17, b.y - 10, 34, 20, 2, 1, set, 1);
    drawElementLabel(b.label, b.labelX, b.keyLabel, b.keyKind, b.y);
}

// The box of a toggle or the diamond of a radio: pressed when on, raised when off.
void drawSwitchMark(int x, int y, bool radio, bool on, int look) {
    // The shape tells the state and the colour set tells the look, so a switch that is on stays
    // pressed while its help is shown.
    const int set = look == 3 ? kEditorHelpSet : kEditorSet;
    if (radio) {
        if (on) drawRadioMarkPressed(x - 9, y - 9, 18, 2, set, 1);
        else drawRadioMark(x - 9, y - 9, 18, 2, set, 1);
    } else if (on) {
        drawBevelBoxPressed(x - 9, y - 9, 18, 18, 2, set, 1);
    } else {
        drawBevelBox(x - 9, y - 9, 18, 18, 2, 1, set, 1);
    }
}

void drawToggleElement(const EditorToggle& t, int look) {
    if (t.keyKind == kEditorKeyOnly) return;
    // The state is read at drawing time. A caller that flips a toggle must store the new state
    // before asking for the redraw, or the old mark appears again.
    drawSwitchMark(t.x, t.y, false, t.state != 0, look);
    drawElementLabel(t.label, t.labelX, t.keyLabel, t.keyKind, t.y);
}

void drawRadioElement(const EditorRadio& r, int look) {
    if (r.keyKind == kEditorKeyOnly) return;
    // The same holds for a radio's selected flag; since selecting one changes another,
    // drawEditorRadioGroup redraws the whole group.
    drawSwitchMark(r.x, r.y, true, r.selected != 0, look);
    drawElementLabel(r.label, r.labelX, r.keyLabel, r.keyKind, r.y);
}

// Erases an element's place (its box and label) in the panel colour.
void eraseElement(int x, int y) {
    setColor(panelColor());
    // The strip runs to the panel's right edge, so it takes label and key label whatever their
    // length, along with anything else standing to the right of the element. The limits on both
    // sides spare the panel's bevel, which is 4 units deep.
    fillRect(std::max(x - 36, kPanelLeft + 4), y - 22, kPanelRight - 6, y + 2);
}

// A heading (or the title): the text in font 3 centred across the panel between two
// engraved rules, inside an engraved frame.
void drawHeadingText(const std::string& text, int y) {
    int width = textWidth(3, text);
    // The heading is centred by hand here, because the rules and the frame need its left edge and
    // width too.
    int x = (kPanelLeft + kPanelRight) / 2 - width / 2;
    const int rule = y + 5;
    setGrey(40);
    // The rules end 6 units from the text and the frame stands at 5, so they meet it without
    // running into it. The grey 215 copies one unit lower make the dark rules look engraved.
    drawLine2d(985, rule, x - 6, rule);
    drawLine2d(x + width + 6, rule, 1269, rule);
    setGrey(215);
    drawLine2d(985, rule - 1, x - 6, rule - 1);
    drawLine2d(x + width + 6, rule - 1, 1269, rule - 1);
    drawEngravedFrame(x - 5, y - 5, x + width + 5, y + 15, 40, 215);
    setColor(labelColor());
    drawText(3, text, x, y);
}

// ---------------------------------------------------------------------------------------
// Table pieces
// ---------------------------------------------------------------------------------------

int rowBottom(int row) { return kTableBottom + kRowHeight * row; }

void drawUsedEntryBrackets() {
    // Table entries count through all pages, rows within one. On page 1 the entries 64 to 127
    // become rows 0 to 63 and the others are passed over.
    const int first = gColorEditor.page * kRowsPerPage;
    std::vector<int> rows;
    for (int entry : usedTableEntries(gColorEditor.kind)) {
        if (entry >= first && entry < first + kRowsPerPage) rows.push_back(entry - first);
    }
    setColor(kEditorWhite);
    // Neighbouring rows share one bracket: rows 3, 4, 5 and 9 give a bracket over 3 to 5 and
    // another over 9. This relies on the entries coming in ascending order; out of order, a run
    // would fall apart into several brackets.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        // The top is the bottom edge of the row after the run, so a bracket covers the last row in
        // full and a single row still gets a bracket one row high.
        int bottom = rowBottom(rows[i]), top = rowBottom(rows[j] + 1);
        drawLine2d(61, bottom, 61, top);
        drawLine2d(61, bottom, 72, bottom);
        drawLine2d(61, top, 72, top);
        // Continues behind the run just drawn, which also guarantees that the loop ends.
        i = j + 1;
    }
}

const char* kindTitle(int kind) {
    switch (kind) {
        case kEditorProperty: return "Property";
        case kEditorZone: return colorEditorZoneColorsOnBlocks() ? "Zone (FB)" : "Zone";
        case kEditorFeature: return "Feature";
        case kEditorTime: return "Time";
        case kEditorUniform: return "Uniform data";
        // The Z kind lands here as well; drawColorTable writes its title on a single line and does
        // not ask for one.
        default: return "";
    }
}

// Draws the three numbers of a row right-aligned by their digit counts.
void drawValueTriple(const int values[3], int y) {
    // Start positions by digit count, 8 units per digit. In the first column 255 starts at 200, 42
    // at 208 and 7 at 216, so the last digits stand below one another.
    static const int kColumns[3][3] = {{200, 208, 216}, {235, 243, 251}, {270, 278, 286}};
    for (int k = 0; k < 3; ++k) {
        // Holding the value in 0 to 999 keeps the digit count within 1 to 3, and with it the
        // column index within the array.
        int v = std::clamp(values[k], 0, 999);
        int digits = v >= 100 ? 3 : v >= 10 ? 2 : 1;
        drawText(1, std::to_string(v), kColumns[k][3 - digits], y);
    }
}

// ---------------------------------------------------------------------------------------
// Bars and the current colour
// ---------------------------------------------------------------------------------------

// A hue in degrees with its raised "o", or a percent, or a 0..255 value: the pointer text.
void drawPointerValue(int system, int bar, int level, int x, int y) {
    // HSV and HLS share a form: their first component is a hue in degrees and the other two are
    // percents. RGB and CMY show plain numbers on all three bars.
    const bool angular = system == kColorModelHsv || system == kColorModelHls;
    setColor(kEditorWhite);
    if (!angular) {
        drawText(1, std::to_string(byteOfLevel(level)), x, y);
    } else if (bar == 0) {
        std::string text = std::to_string(roundedDegrees(level));
        drawText(1, text, x, y);
        // The degree sign is a small "o" of font 5, raised 5 units and placed by the measured
        // width of the number, so it follows one, two or three digits.
        drawText(5, "o", x + textWidth(1, text) + 1, y + 5);
    } else {
        drawText(1, std::to_string(roundedPercent(level)) + "%", x, y);
    }
}

std::string currentValueText(const CurrentColor& c, int* hueEnd) {
    char text[64];
    *hueEnd = -1;
    // The text differs between the systems, but hueEnd is what tells the caller whether a degree
    // sign is due: -1 for none, otherwise the count of characters up to the last digit of the hue.
    if (c.system == kColorModelHsv || c.system == kColorModelHls) {
        // The beginning is formatted by itself just to learn its length, then overwritten by the
        // full text. Level 64 gives "( 181" and so a hueEnd of 5. Both formats must begin alike,
        // or the degree sign would stand in the wrong place.
        std::snprintf(text, sizeof text, "( %d", roundedDegrees(c.level[0]));
        *hueEnd = static_cast<int>(std::string(text).size());
        std::snprintf(text, sizeof text, "( %d  ,  %d%%,  %d%% )", roundedDegrees(c.level[0]),
                      roundedPercent(c.level[1]), roundedPercent(c.level[2]));
    } else {
        // Here the levels appear as byte values, as on the pointers, so box and bars agree in RGB
        // and CMY.
        std::snprintf(text, sizeof text, "( %d,  %d,  %d )", byteOfLevel(c.level[0]), byteOfLevel(c.level[1]),
                      byteOfLevel(c.level[2]));
    }
    return text;
}

// ---------------------------------------------------------------------------------------
// Status window
// ---------------------------------------------------------------------------------------

void drawStatusFrame() {
    // The fill removes the previous message, so every message and help text draws this frame first
    // and its own lines after it.
    setColor(kStatusColor);
    fillRect(kStatusLeft, kStatusBottom, kStatusRight, kStatusTop);
    // The dark grey is passed as the light one, which makes the window look sunken into the panel.
    drawGreyBevel(kStatusLeft, kStatusBottom, kStatusRight, kStatusTop, 3, 50, 225);
    setColor(labelColor());
    drawCentredText(7, "Status  Window", kPanelLeft, kPanelRight, 590);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Layout queries
// ---------------------------------------------------------------------------------------

std::vector<std::string> statusWindowLines(const std::string& text) {
    // As the menu window's box lays out its messages: a single line that is too wide breaks
    // at blanks, and a line that still does not fit (a long file name) is cut with "..."
    // inside the window's bevels rather than run out over them.
    const int inside = kStatusRight - kStatusLeft - 10;
    // Measures in font 4, the font showColorEditorMessage draws with. Changing one without the
    // other would make lines break too early or run over the edge.
    const TextMeasure measure = [](const std::string& line) { return textWidth(4, line); };
    std::vector<std::string> lines;
    splitMessageLines(text, &lines);
    // A text that already has several lines keeps its own breaks; its lines can be shortened below
    // but are not wrapped.
    if (lines.size() == 1) {
        // A copy, because wrapMessageLine writes its result into lines, the vector the text would
        // otherwise be read from.
        const std::string single = lines[0];
        wrapMessageLine(single, inside, &lines, measure);
    }
    // Comes after the wrapping, so that just those lines are cut which no blank could break.
    for (std::string& line : lines) line = fitTextWithEllipsis(line, inside, measure);
    return lines;
}

std::vector<int> statusMessageBaselines(int lineCount) {
    // One to four lines centred in the status window; a fifth stands 19 below the fourth,
    // the last place above the window's bottom (477), and later lines are left out.
    switch (lineCount) {
        // Baselines run from the top line down. Counts above five, and zero, get the five-line
        // layout; the caller stops at whichever list is shorter, so with zero lines nothing is
        // written.
        case 1: return {533};
        case 2: return {545, 524};
        case 3: return {557, 538, 519};
        case 4: return {560, 541, 522, 503};
        default: return {560, 541, 522, 503, 484};
    }
}

int barPointerX(int system, int level) {
    const bool angular = system == kColorModelHsv || system == kColorModelHls;
    // Level 0 stands at 379 for HSV and HLS and at 382 for RGB and CMY, and each further level
    // moves the pointer by one kBarCell.
    return level * kBarCell + (angular ? 379 : 382);
}

// ---------------------------------------------------------------------------------------
// The whole window
// ---------------------------------------------------------------------------------------

void drawColorEditor(int convert) {
    // Comes before the window check, so the bar slots follow the current colour even when nothing
    // can be drawn. With convert 0 the bars are painted from the slots as they are.
    if (convert) rebuildColorBars(gColorEditor.color);
    if (!beginDrawing()) return;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Values and labels use the same column beside the table. With both switches on, the labels
    // come second and clear the values away, unless the kind has no labels.
    if (gColorEditor.indicesShown) drawTableIndices();
    if (gColorEditor.valuesShown) drawTableColorValues();
    if (gColorEditor.labelsShown) drawTableLabels();
    // Follows the side columns in a full redraw. Its own clearing normally starts at x 60 and ends
    // at 183, which leaves the indices on the left and the values or labels on the right standing.
    drawColorTable();
    drawCurrentColorBox();
    drawBarPointers();
    drawColorBars();
    drawMouseHelpArea();
    // The menu goes in without the status window; a caller that wants the latter draws it
    // afterwards, as repaintColorEditor does.
    drawEditorMenu(gColorEditor.currentMenu);
    endDrawing();
}

void repaintColorEditor() {
    if (getWindowHandle(kColorEditorWindowId) == nullptr) return;
    // The size is brought up to date before the viewport and the text measuring use it; otherwise
    // a resized window would be painted in its former proportions.
    updateWindowSize(kColorEditorWindowId);
    makeWindowCurrent(kColorEditorWindowId);
    glViewport(0, 0, gColorEditorGeometry.width, gColorEditorGeometry.height);
    if (!gColorEditor.open || gColorEditor.exit) {
        // Between a run's end and the window's closing it stays clear.
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
        return;
    }
    // A repaint shows the summary of the mouse help, never a detailed page.
    gColorEditor.mouseHelpPage = 0;
    // Page, help flag and box position belong together: the raised box at 444 to 577 exists to
    // make room for a detailed page, so all go back to the summary's values in one step.
    gColorEditor.detailedHelpShown = 0;
    gColorEditor.boxBottom = 370;
    gColorEditor.boxTop = 503;
    drawColorEditor(1);
    // Comes after the whole picture, because the menu's panel has just been filled anew. It
    // empties the status window but leaves gLastMessage alone, which the next lines need.
    drawColorEditorStatusBox();
    if (gLastMessage != " ") {
        // A pending messageMode would turn the repeated message into a blank, and showing a
        // message resets it. It is therefore set aside and put back, so that a repaint does not
        // use up the blank meant for the next real message.
        int keep = gColorEditor.messageMode;
        gColorEditor.messageMode = 0;
        // A separate copy, since the call below assigns gLastMessage itself.
        std::string message = gLastMessage;
        showColorEditorMessage(message.c_str());
        gColorEditor.messageMode = keep;
    }
}

// ---------------------------------------------------------------------------------------
// The table column
// ---------------------------------------------------------------------------------------

void drawColorTable() {
    if (!beginDrawing()) return;
    // While a side column is being switched off, the whole strip from 0 to 339 is cleared,
    // including columns that stay on. Those have to be drawn again after this call.
    if (gColorEditor.clearingLeftStrip) clearArea(0, 0, 339, 1010);
    else clearArea(60, 0, 183, 1010);
    for (int row = 0; row < kRowsPerPage; ++row) {
        int r, g, b;
        // The colours come from the editor's slots and not from the program's table, so an edit is
        // visible here before the run ends. tableSlotOfRow takes care of the page.
        getColorSlot(tableSlotOfRow(row), &r, &g, &b);
        setColorRgb(r, g, b);
        fillRect(kTableLeft, rowBottom(row), kTableRight, rowBottom(row + 1));
    }
    // White boundaries win when both switches are set.
    if (gColorEditor.whiteBoundaries) {
        setColor(kEditorWhite);
        for (int row = 0; row < kRowsPerPage; ++row) {
            drawRectOutline(kTableLeft, rowBottom(row), kTableRight, rowBottom(row + 1));
        }
    } else if (gColorEditor.blackBoundaries) {
        setColorRgb(0, 0, 0);
        // Starts at row 1, so just the 63 lines between rows are drawn; the table's outer edge
        // needs none against the black background.
        for (int row = 1; row < kRowsPerPage; ++row) drawLine2d(kTableLeft, rowBottom(row), kTableRight, rowBottom(row));
    } else {
        // Without boundaries a single frame one unit outside the table marks its extent and covers
        // no colour.
        setColor(kEditorWhite);
        drawRectOutline(kTableLeft - 1, kTableBottom - 1, kTableRight + 1, kTableTop + 1);
    }
    setColor(kEditorWhite);
    if (gColorEditor.kind == kEditorZ) {
        drawCentredText(3, "Z Color Table", kTableLeft, kTableRight, kTableTop + 12);
    } else {
        drawCentredText(3, kindTitle(gColorEditor.kind), kTableLeft, kTableRight, kTableTop + 27);
        drawCentredText(3, "Color Table", kTableLeft, kTableRight, kTableTop + 12);
    }
    // The brackets stand at x 61 to 72, inside the area cleared above, so they have to be drawn
    // again with every redraw of the table.
    drawUsedEntryBrackets();
    endDrawing();
}

void drawTableIndices() {
    if (!beginDrawing()) return;
    // Ends at x 60, just short of the brackets at 61, so the indices can be redrawn alone without
    // damaging them.
    clearArea(0, 7, 60, 1000);
    setColor(kEditorWhite);
    for (int row = 0; row < kRowsPerPage; ++row) {
        // Zones count on through the pages, from 1: row 0 of page 2 is 129. The Z table counts
        // from 9, so its 64 rows show 9 to 72. The other kinds show 1 to 64.
        int number = gColorEditor.kind == kEditorZone ? gColorEditor.page * kRowsPerPage + row + 1
                     : gColorEditor.kind == kEditorZ  ? row + 9
                                                      : row + 1;
        std::string text = std::to_string(number);
        // Two blanks bring a single digit roughly below the units of the two-digit numbers, as all
        // texts start at the same x.
        if (number < 10) text = "  " + text;
        drawText(1, text, 33, rowBottom(row) + 1);
    }
    drawText(3, "Indices", 10, 982);
    endDrawing();
}

void drawTableColorValues() {
    if (!beginDrawing()) return;
    clearArea(190, 0, 319, 1010);
    setColor(kEditorWhite);
    const int system = gColorEditor.color.system;
    for (int row = 0; row < kRowsPerPage; ++row) {
        RgbColor rgb{0, 0, 0};
        // Slots hold RGB whatever the active system is; the numbers of the other systems are
        // worked out for display and stored nowhere.
        getColorSlot(tableSlotOfRow(row), &rgb.red, &rgb.green, &rgb.blue);
        int values[3] = {rgb.red, rgb.green, rgb.blue};
        if (system == kColorModelHsv || system == kColorModelHls) {
            float c[3];
            componentsOfRgb(system, rgb, c);
            // Goes through the 0 to 127 levels before rounding, so a row shows numbers in the same
            // steps as the bars and the current colour box.
            values[0] = roundedDegrees(colorLevelOf(c[0]));
            values[1] = roundedPercent(colorLevelOf(c[1]));
            values[2] = roundedPercent(colorLevelOf(c[2]));
        } else if (system == kColorModelCmy) {
            // Amounts to 255 - v: a red of 200 shows as a cyan of 55.
            for (int& v : values) v = static_cast<int>(std::lround((1.0 - v / 255.0) * 255.0));
        }
        drawValueTriple(values, rowBottom(row) + 4);
    }
    drawText(3, std::string(colorSystemName(system)) + " values", 207, 982);
    endDrawing();
}

void drawTableLabels() {
    // The feature table has no labels. Returning before the clearing leaves the column as it is,
    // so any values shown there survive.
    if (gColorEditor.kind == kEditorFeature) return;
    if (!beginDrawing()) return;
    clearArea(190, 0, 334, 1010);
    std::string titles[2];
    std::vector<RowLabel> labels = tableRowLabelParts(gColorEditor.kind, gColorEditor.page, titles);
    // "to" stands after the widest lower value, so that the columns align.
    int widestLower = 0;
    // The first pass just measures. Labels that are no range are left out, as they have no "to" to
    // line up and would push the column to the right for nothing.
    for (const RowLabel& label : labels) {
        if (label.isRange) widestLower = std::max(widestLower, textWidth(1, label.lower));
    }
    setColor(kEditorWhite);
    // There may be fewer labels than rows; the rows beyond the last label stay empty.
    for (int row = 0; row < kRowsPerPage && row < static_cast<int>(labels.size()); ++row) {
        const RowLabel& label = labels[row];
        const int y = rowBottom(row) + 2;
        if (label.isRange) {
            // With a widest lower value of 40 units every "to" stands at 198 + 40 + 4 = 242, and
            // the upper values start in one column behind it.
            int toX = 198 + widestLower + 4;
            drawText(1, label.lower, 198, y);
            drawText(1, "to", toX, y);
            drawText(1, label.upper + (label.more ? "..." : ""), toX + textWidth(1, "to") + 4, y);
        } else if (!label.lower.empty()) {
            // Dots mark a label that stands for more than it shows. An empty lower value leaves
            // its row blank.
            drawText(1, label.lower + (label.more ? "..." : ""), 198, y);
        }
    }
    if (!titles[0].empty()) drawCentredText(3, titles[0], 190, 334, 997);
    if (!titles[1].empty()) drawCentredText(3, titles[1], 190, 334, 982);
    endDrawing();
}

std::vector<std::string> tableRowLabels(int kind, int page, std::string titles[2]) {
    std::vector<std::string> out;
    // Empty labels are kept as empty strings, so that position i in the result is still row i of
    // the page.
    for (const RowLabel& label : tableRowLabelParts(kind, page, titles)) {
        std::string text = label.isRange ? label.lower + " to " + label.upper : label.lower;
        if (label.more) text += "...";
        out.push_back(text);
    }
    return out;
}

void highlightTableRange(int first, int last, const RgbColor& color, int keepTable, const char* message) {
    // A -1 on either side means that there is no range to mark; table and earlier highlights then
    // stay as they are and just the message is shown.
    if (first != -1 && last != -1) {
        // The user may click the endpoints in either order, so they are sorted before the edges
        // are worked out.
        if (first > last) std::swap(first, last);
        // Redrawing the table takes away earlier highlights. With keepTable set they stay, so
        // several ranges can be marked at once.
        if (!keepTable) drawColorTable();
        if (beginDrawing()) {
            const int bottom = rowBottom(first), top = rowBottom(last + 1);
            setColor(color);
            // Four outlines grow outwards from the range, giving a border 4 units thick that
            // leaves the range's own colours visible. The black line at the edge then sets it off
            // from colours similar to the border.
            for (int k = 1; k <= 4; ++k) drawRectOutline(kTableLeft - k, bottom - k, kTableRight + k, top + k);
            setColorRgb(0, 0, 0);
            drawRectOutline(kTableLeft, bottom, kTableRight, top);
            endDrawing();
        }
    }
    showColorEditorMessage(message);
}

// ---------------------------------------------------------------------------------------
// Bars
// ---------------------------------------------------------------------------------------

void drawColorBars() {
    if (!beginDrawing()) return;
    for (int bar = 0; bar < 3; ++bar) {
        for (int j = 0; j < kBarSteps; ++j) {
            int r, g, b;
            // The bars show what rebuildColorBars last put into the slots. After a change of
            // colour or system that has to run first, or the bars keep the old gradation.
            getColorSlot(kBarSlotBase[bar] + j, &r, &g, &b);
            setColorRgb(r, g, b);
            fillRect(kBarLeft + kBarCell * j, kBarBottoms[bar], kBarLeft + kBarCell * (j + 1), kBarTops[bar]);
        }
        setColor(kEditorWhite);
        // The outline follows the cells, which would otherwise paint over it.
        drawRectOutline(kBarLeft, kBarBottoms[bar], kBarRight, kBarTops[bar]);
    }
    drawBarLabels();
    setColor(kEditorWhite);
    drawText(3, "Color Bars", 752, 995);
    endDrawing();
}

void drawBarLabels() {
    if (!beginDrawing()) return;
    static const char* const kLetters[5][3] = {
        {"", "", ""}, {"R", "G", "B"}, {"H", "S", "V"}, {"C", "M", "Y"}, {"H", "L", "S"}};
    // The rows of kLetters stand in the order of the system numbers 1 to 4, and row 0 is a filler.
    // The clamp keeps a number out of range from reading beyond the array.
    const int system = std::clamp(gColorEditor.color.system, 1, 4);
    for (int bar = 0; bar < 3; ++bar) {
        clearArea(339, kBarBottoms[bar], 374, kBarTops[bar]);
        setColor(kEditorWhite);
        drawText(2, kLetters[system][bar], 344, kBarTops[bar] - 42);
    }
    endDrawing();
}

void drawBarPointers() {
    if (!beginDrawing()) return;
    const CurrentColor& c = gColorEditor.color;
    const bool angular = c.system == kColorModelHsv || c.system == kColorModelHls;
    for (int bar = 0; bar < 3; ++bar) {
        const int top = kBarTops[bar];
        // Removes the former pointer and its number in one strip above the bar. It starts at top +
        // 1, so the bar's own upper edge survives.
        clearArea(375, top + 1, 1275, top + 25);
        const int level = c.level[bar];
        const int x = barPointerX(c.system, level);
        setColor(kEditorWhite);
        drawLine2d(x, top + 12, x, top + 24);
        // A triangle whose tip, at top + 2, points down at the chosen cell; its base at top + 12
        // joins the stem.
        const int xs[3] = {x - 5, x + 5, x};
        const int ys[3] = {top + 12, top + 12, top + 2};
        fillPolygon2d(xs, ys, 3);
        // Close to the right end the number would run off the window, so it changes to the left of
        // the pointer: from level 122 in HSV and HLS, from 123 in RGB and CMY. Degrees and
        // percents are wider, hence 46 units of room instead of 34.
        const bool nearRightEnd = angular ? level > 121 : level >= 123;
        const int textX = nearRightEnd ? x - (angular ? 46 : 34) : x + 13;
        drawPointerValue(c.system, bar, level, textX, top + 8);
    }
    endDrawing();
}

void drawCurrentColorBox() {
    if (!beginDrawing()) return;
    const int bottom = gColorEditor.boxBottom, top = gColorEditor.boxTop;
    // The backdrop also takes away the box's other place (444..577 or 370..503); the raised
    // box leaves the middle button's help page beside and below it alone.
    if (bottom > 370) {
        clearArea(389, 340, 503, 612);
        clearArea(504, 416, 646, 612);
    } else {
        clearArea(389, 340, 646, 612);
    }
    int r, g, b;
    // The fill comes from the slot, the numbers below from the levels in gColorEditor.color.
    // Whoever changes the colour must update both, or the box and its text disagree.
    getColorSlot(kCurrentColorSlot, &r, &g, &b);
    setColorRgb(r, g, b);
    fillRect(391, bottom, 641, top);
    setColor(kEditorWhite);
    drawRectOutline(391, bottom, 641, top);
    // Name and values hang on the box's edges and move with it. At 370 to 503 they stand at 519
    // and 347, raised at 593 and 421, all within the area cleared above.
    drawCentredText(3, "Current  Color", 391, 641, top + 16);
    int hueEnd = -1;
    std::string values = currentValueText(gColorEditor.color, &hueEnd);
    int left = drawCentredText(1, values, 391, 641, bottom - 23);
    // Measuring the first hueEnd characters gives the place right behind the hue's last digit. The
    // blanks after the hue in the text leave room for the sign.
    if (hueEnd > 0) drawText(5, "o", left + textWidth(1, values.substr(0, hueEnd)) + 1, bottom - 18);
    endDrawing();
}

// ---------------------------------------------------------------------------------------
// Status window and messages
// ---------------------------------------------------------------------------------------

namespace {
// The number (of the one count of messages said) of the message the status window shows, 0
// for none: a blank, an element's own message, or the box drawn empty.
long long gEditorShownSaid = 0;

// Asks about the message on show, not about history: with mark 5, message 6 counts as long as it
// is shown, and once a blank has set the number to 0 the answer is false again.
bool colorEditorSaidSince(long long mark) { return gEditorShownSaid > mark; }
}  // namespace

MessageVoice colorEditorVoice() {
    MessageVoice voice;
    voice.saidSince = colorEditorSaidSince;
    // The editor's redraws of an element leave its status window alone.
    voice.showAgain = nullptr;
    return voice;
}

void drawColorEditorStatusBox() {
    // Comes before the window check, so the record is reset even when nothing can be drawn.
    gEditorShownSaid = 0;
    if (!beginDrawing()) return;
    drawStatusFrame();
    endDrawing();
}

void showColorEditorMessage(const char* text) {
    // Null is treated like an empty text, which asks for the last element's own message.
    std::string message = text != nullptr ? text : "";
    // A pending blank takes precedence over any text passed in, so that text is neither shown,
    // stored nor logged.
    if (gColorEditor.messageMode) {
        message = " ";
        gEditorShownSaid = 0;
    } else if (!message.empty()) {
        // A command's own message; a blank says nothing.
        gEditorShownSaid = isBlankMessage(message) ? 0 : countSaidMessage();
    } else {
        // Without a last element, or when it has no message, the window keeps its present content
        // and gLastMessage stays too.
        const EditorElementRef& e = gColorEditor.lastElement;
        if (e.menu < 0) return;
        // The look decides between an element's two messages, one for pressed and one for not
        // pressed, so lastElement.look must be current before the call.
        message = editorElementMessage(e.menu, e.kind, e.index, e.look == 0);
        if (message.empty()) return;
    }
    const std::vector<std::string> lines = statusWindowLines(message);
    if (beginDrawing()) {
        drawStatusFrame();
        setColor(labelColor());
        std::vector<int> baselines = statusMessageBaselines(static_cast<int>(lines.size()));
        // Lines beyond the fifth have no baseline and are left out of the window, though the log
        // receives the full text.
        for (size_t i = 0; i < lines.size() && i < baselines.size(); ++i) {
            drawCentredText(4, lines[i], kPanelLeft, kPanelRight, baselines[i]);
        }
        endDrawing();
    }
    // The forced blank holds for a single message; the next call shows its text again.
    gColorEditor.messageMode = 0;
    // Stored even without a window, so that a later repaint can show it. The early returns above
    // keep it from ever becoming empty, and a single blank stands for no message.
    gLastMessage = message;
    if (!isBlankMessage(message)) logLine(message.c_str(), 1);
}

const std::string& lastColorEditorMessage() { return gLastMessage; }

std::vector<std::string> colorEditorHelpLines(int topic) {
    std::vector<std::string> lines;
    // The second line names the active colour system, so this text is built at each call. Entry 0
    // of kSystems is a filler, as systems count from 1.
    if (topic == 13) {
        static const char* const kSystems[5] = {"", "RGB  values  for  each  Color", "HSV  values  for  each  Color",
                                                 "CMY  values  for  each  Color", "HLS   values  for  each  Color"};
        lines.push_back("Toggle  on / off   the   current");
        lines.push_back(kSystems[std::clamp(gColorEditor.color.system, 1, 4)]);
        lines.push_back("Table   level.");
        return lines;
    }
    for (const HelpTopic& t : helpTopics()) {
        if (t.topic != topic) continue;
        for (const char* line : t.lines) {
            std::string text = line;
            size_t at = text.find("%s");
            // Fills in the extension that belongs to the kind being edited, so the help names the
            // backup file as the exit will write it. One "%s" per line is replaced.
            if (at != std::string::npos) text.replace(at, 2, colorFileExtension(gColorEditor.kind));
            lines.push_back(text);
        }
    }
    return lines;
}

void drawColorEditorHelp(int topic) {
    std::vector<std::string> lines = colorEditorHelpLines(topic);
    // A topic without text leaves the status window untouched instead of emptying it.
    if (lines.empty() || !beginDrawing()) return;
    drawStatusFrame();
    const int n = static_cast<int>(lines.size());
    // Centres the text in steps of whole lines around a block of seven, 14 units apart. Three
    // lines start two steps lower, at 545, followed by 531 and 517; six lines start at 573,
    // because 1 / 2 is 0.
    int y = 573 - ((7 - n) / 2) * 14;
    setColor(labelColor());
    for (const std::string& line : lines) {
        drawCentredText(1, line, kPanelLeft, kPanelRight, y);
        y -= 14;
    }
    endDrawing();
}

// ---------------------------------------------------------------------------------------
// Mouse help
// ---------------------------------------------------------------------------------------

void drawMouseHelpArea() {
    if (!beginDrawing()) return;
    const int page = gColorEditor.mouseHelpPage;
    if (page == 0) {
        // With the box raised, a tall page may have reached up to 415, so all of that is cleared.
        // With the box in its normal place the clearing stops at 215, well below the colour values
        // at 347.
        clearArea(380, 0, 976, gColorEditor.boxBottom > 370 ? 415 : 215);
        drawMouseIcon(0);
        setColor(kMouseLeftColor);
        // A pill spans the lines that belong to its button: 165 to 209 covers the three
        // left-button lines, 97 to 141 the three of the middle one, and 59 to 73 the single line
        // of the right one. Moving a line means moving its pill.
        fillPill(517, 165, 209, 5);
        setColor(kMouseMiddleColor);
        fillPill(517, 97, 141, 5);
        setColor(kMouseRightColor);
        fillPill(517, 59, 73, 5);
        setColor(kEditorWhite);
        struct Line {
            int x, y;
            const char* text;
        };
        static const Line kLines[] = {
            {536, 201, "-  Select  menu  items"},
            {536, 183, "-  Choose  a  new  value  within  a  Color  Bar"},
            {536, 165, "-  Insert  the  Current  Color  into  the  Color  Table"},
            {536, 134, "-  Copy  colors  within  the  Color  Table"},
            {536, 116, "-  Copy  from  the  Color Table  to  Current  Color  box"},
            {536, 98, "-  Display  help  for  menu  items"},
            {536, 63, "-  Select  color  ramp  endpoints  within  Color  Table"},
            {515, 23, "More  detailed  help  is  available  by  clicking  on  the"},
            {515, 5, "icon  mouse  buttons  at  left"},
        };
        for (const Line& line : kLines) drawText(1, line.text, line.x, line.y);
        endDrawing();
        return;
    }
    // The detailed page leaves the icon's area uncleared and draws the icon over itself, now with
    // the chosen button raised.
    drawMouseIcon(page);
    const int clearTop = page == kHitMouseRight ? gColorEditor.boxBottom - 26 : 415;
    clearArea(504, 0, 976, clearTop);
    // Font pixels do not shrink with the window, so on a work area narrower than 1280 the same
    // text would take more design units; the page then changes to font 5.
    const int font = gWorkAreaWidth < 1280 ? 5 : 1;
    const RgbColor color = mouseButtonColor(page);
    const std::vector<HelpParagraph>& paragraphs = mouseHelpPage(page);
    // Text starts at 522, so this puts the right edge 5 units behind the first line. That line
    // sets the width for all boxes of the page and should be among the longest.
    const int boxRight = textWidth(font, paragraphs.front().lines.front()) + 527;
    for (const HelpParagraph& p : paragraphs) {
        setColor(color);
        // The pill has radius 4 and stays 5 units away from the box's upper and lower edges,
        // between the left edge at 506 and the text at 522.
        fillPill(514, p.boxBottom + 5, p.boxTop - 5, 4);
        setColor(kEditorWhite);
        drawRectOutline(506, p.boxBottom, boxRight, p.boxTop);
        for (size_t i = 0; i < p.lines.size() && i < p.baselines.size(); ++i) drawText(font, p.lines[i], 522, p.baselines[i]);
    }
    // Paragraphs with an odd number of lines carry the dash in their middle line. This one has
    // four, so the dash is drawn separately at 37, between the baselines 44 and 28; the right
    // page's eight lines need the same at 137.
    if (page == kHitMouseMiddle) drawText(font, " -", 523, 37);
    if (page == kHitMouseRight) drawText(font, "-", 522, 137);
    endDrawing();
}

// ---------------------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------------------

void drawEditorMenu(int menu) {
    if (menu < 0 || menu > 1) return;
    // Set before the window check, because element redraws look up their element in the current
    // menu even if this picture could not be drawn.
    gColorEditor.currentMenu = menu;
    if (!beginDrawing()) return;
    const EditorMenu& m = gEditorMenus[menu];
    setColor(panelColor());
    fillRect(kPanelLeft, 0, kPanelRight, kPanelTop);
    drawGreyBevel(kPanelLeft, 0, kPanelRight, kPanelTop, 4, 205, 70);
    for (const EditorHeading& h : m.headings) drawHeadingText(h.text, h.y);
    drawHeadingText(m.title, 611);
    // Everything is drawn in its normal look, so switching or redrawing a menu also ends any
    // pressed or help look on the screen.
    for (const EditorButton& b : m.buttons) drawButtonElement(b, 1);
    for (const EditorToggle& t : m.toggles) drawToggleElement(t, 1);
    for (const EditorRadio& r : m.radios) drawRadioElement(r, 1);
    endDrawing();
}

void drawEditorElement(int index, int look, int kind) {
    // The empty message below shows the text of gColorEditor.lastElement, not of the index passed
    // here. The caller therefore has to store the element and its look there first.
    redrawEditorElementLook(index, look, kind);
    showColorEditorMessage("");
}

void redrawEditorElementLook(int index, int look, int kind) {
    // The index counts within the menu now shown; an element of the other menu cannot be redrawn
    // through this function.
    EditorMenu& m = gEditorMenus[gColorEditor.currentMenu];
    if (beginDrawing()) {
        // The kinds are the hit classes 1 to 3, so a hit can be passed on directly. An index out
        // of range or another kind draws nothing.
        if (kind == kHitButton && index >= 0 && index < static_cast<int>(m.buttons.size())) {
            // The old picture is erased first, since text drawn over its former self would not
            // remove a previous mark or colour.
            eraseElement(m.buttons[index].x, m.buttons[index].y);
            drawButtonElement(m.buttons[index], look);
        } else if (kind == kHitToggle && index >= 0 && index < static_cast<int>(m.toggles.size())) {
            eraseElement(m.toggles[index].x, m.toggles[index].y);
            drawToggleElement(m.toggles[index], look);
        } else if (kind == kHitRadio && index >= 0 && index < static_cast<int>(m.radios.size())) {
            eraseElement(m.radios[index].x, m.radios[index].y);
            drawRadioElement(m.radios[index], look);
        }
        endDrawing();
    }
}

void drawEditorRadioGroup(int index) {
    EditorMenu& m = gEditorMenus[gColorEditor.currentMenu];
    if (index < 0 || index >= static_cast<int>(m.radios.size()) || !beginDrawing()) return;
    // Any member will do as index, as it just names the group. Redrawing all members shows the new
    // choice pressed and the former one raised, provided the selected flags were changed before
    // the call.
    const int group = m.radios[index].group;
    for (const EditorRadio& r : m.radios) {
        if (r.group != group) continue;
        eraseElement(r.x, r.y);
        drawRadioElement(r, 1);
    }
    endDrawing();
}
