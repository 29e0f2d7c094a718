// The colour editor's run: its state, the event loop, the hit test, the table and bar
// operations with their undo memories, the mouse help pages and the exit.
#include "viewer/color_editor/color_editor.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "data/held_files.h"
#include "data/replacing_file.h"
#include "data/sv_error.h"
#include "model/model.h"
#include "viewer/color_editor/color_editor_draw.h"
#include "viewer/color_editor/color_editor_menus.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/windows.h"

// Runs an interactive colour table editor on working copies held in numbered colour slots. Opening
// fills the slots from the table of the chosen kind, and the mouse and key handlers then change
// only slots. The table itself is written once, when the exit copies the slots back. The loop
// reads one event at a time, hit tests it in design coordinates and hands it to a handler per
// button; copy and ramp then wait for further clicks inside their own nested loops. All of it
// shares gColorEditor, whose three memories name the row where a repeated click undoes the last
// insert, copy or ramp.
ColorEditorState gColorEditor;

// ---------------------------------------------------------------------------------------
// Kinds
// ---------------------------------------------------------------------------------------

int editorTableSize(int kind) { return kind == kEditorZone ? kZoneColorTableSize : kColorTableSize; }

// Maps an editor kind to the colour table kind used by the file functions. The order of the array
// must follow the editor kinds; a kind out of range gives the property table.
int editorColorTableKind(int kind) {
    static const int kTableKinds[kColorEditorKindCount] = {kColorKindProperty, kColorKindZone,    kColorKindZ,
                                                           kColorKindFeature,  kColorKindTime,    kColorKindUniform};
    return kind >= 0 && kind < kColorEditorKindCount ? kTableKinds[kind] : kColorKindProperty;
}

const void* editorTableOwner(int kind) { return colorFileOwner(editorColorTableKind(kind)); }

// Zone, Z and time have their own file types, while uniform data shares the feature type. A kind
// out of range falls back to the property type.
int editorFileType(int kind) {
    static const int kTypes[kColorEditorKindCount] = {kFileTypePropertyColors, kFileTypeZoneColors,
                                                      kFileTypeZColors,        kFileTypeFeatureColors,
                                                      kFileTypeTimeColors,     kFileTypeFeatureColors};
    return kind >= 0 && kind < kColorEditorKindCount ? kTypes[kind] : kFileTypePropertyColors;
}

// Rows count within the page shown, so the same row means another slot on another page. With 32
// rows to a page, row 3 of page 1 would be kTableSlotBase + 35.
int tableSlotOfRow(int row) { return kTableSlotBase + gColorEditor.page * kRowsPerPage + row; }

// The live table of a kind, which the editor reads on opening and writes on exit. It is null for
// property colours while the property set is empty and for an unknown kind, so callers must test
// it.
RgbColor* editorKindTable(int kind) {
    switch (kind) {
        case kEditorProperty: return gPropertySet.count() > 0 ? gPropertySet.mirror.colorTable : nullptr;
        case kEditorZone: return gZoneColorTable;
        case kEditorZ: return gZColorTable;
        case kEditorFeature: return gFeatureColorTable;
        case kEditorTime: return gTimeColorTable;
        case kEditorUniform: return gUniformColorTable;
        default: return nullptr;
    }
}

// The stored file name of a kind, to be changed in place. Property colours have no entry here and
// give null, as does an unknown kind.
std::string* editorKindFileName(int kind) {
    switch (kind) {
        case kEditorZone: return &gColorTableFiles.zone;
        case kEditorZ: return &gColorTableFiles.z;
        case kEditorFeature: return &gColorTableFiles.feature;
        case kEditorTime: return &gColorTableFiles.time;
        case kEditorUniform: return &gColorTableFiles.uniform;
        default: return nullptr;
    }
}

// Replaces a stored name by its full path after a load that succeeded. A failed load, an empty
// name and the word "defaults" are left alone, since "defaults" is a keyword and would no longer
// be recognised as a path.
void keepColorFileFullPath(int kind, int status) {
    std::string* stored = editorKindFileName(kind);
    if (stored == nullptr || status != 0 || stored->empty() || *stored == "defaults") return;
    *stored = makeModelFullPath(stored->c_str());
}

void loadDefaultColorTablesByFullPath() {
    loadDefaultColorTables();
    // Status 0 is passed for each kind, so the tests for an empty name and "defaults" decide alone
    // which names are expanded. The range starts at zone because property colours store no name
    // here.
    for (int kind = kEditorZone; kind <= kEditorUniform; ++kind) keepColorFileFullPath(kind, 0);
}

namespace {

// Reads the working colour from its slot, not from the live table, so edits made in this run are
// seen.
RgbColor rowColor(int row) {
    RgbColor c{0, 0, 0};
    getColorSlot(tableSlotOfRow(row), &c.red, &c.green, &c.blue);
    return c;
}

void setRowColor(int row, const RgbColor& c) { setColorSlot(tableSlotOfRow(row), c.red, c.green, c.blue); }

void redrawTableAndValues() {
    drawColorTable();
    if (gColorEditor.valuesShown) drawTableColorValues();
}

// Takes a pending table highlight away.
void clearPendingHighlight() {
    // The highlight is drawn over the table, so the whole table is redrawn to take it away.
    // Without a pending highlight nothing is drawn.
    if (!gColorEditor.highlightPending) return;
    drawColorTable();
    gColorEditor.highlightPending = 0;
}

// The next press of a button or key of a nested wait (releases are passed over). Code 0
// when the editor's window went meanwhile.
void waitForEditorClick(int* x, int* y, int* code) {
    for (;;) {
        int pressed = 0;
        getClickEvent(x, y, code, &pressed);
        // The exit flag is tested before the press, because the editor may be closed while this
        // wait runs. The callers look for button -2 or -3, so code 0 sends them down their
        // cancelling branch.
        if (gColorEditor.exit) {
            *code = 0;
            return;
        }
        if (pressed && *code != 0) return;
    }
}

// Cancels a copy: the highlight goes, the message says so.
void cancelCopy() {
    gColorEditor.highlightPending = 0;
    redrawTableAndValues();
    showColorEditorMessage("Color Copy cancelled");
}

// Rows follow the colour system numbers 1 to 4 and columns the bars 1 to 3. System 4 has lightness
// on its second bar and saturation on its third, unlike system 2. Both numbers are clamped, so the
// lookup stays inside the array.
const char* barMessage(int system, int bar) {
    static const char* const kMessages[4][3] = {
        {"Red bar adjusted", "Green bar adjusted", "Blue bar adjusted"},
        {"Hue bar adjusted", "Saturation bar adjusted", "Value bar adjusted"},
        {"Cyan bar adjusted", "Magenta bar adjusted", "Yellow bar adjusted"},
        {"Hue bar adjusted", "Lightness bar adjusted", "Saturation bar adjusted"},
    };
    return kMessages[std::clamp(system, 1, 4) - 1][std::clamp(bar, 1, 3) - 1];
}

void handleLeftButton(const ColorEditorHit& hit) {
    // This must come first and before lastEventCode is replaced, since it depends on the button of
    // the previous event.
    restoreLastEditorElement();
    clearPendingHighlight();
    gColorEditor.rampMemory = -1;
    gColorEditor.copyMemory = -1;
    // A click on a table row keeps the insert memory, because insertColorValue compares the row
    // with it to tell an undo from a new insert. The current colour box keeps it too. Copy and
    // ramp undo is dropped by any left click that reaches this handler.
    if (hit.hitClass != kHitTableRow && hit.hitClass != kHitCurrentColor) gColorEditor.insertMemory = -1;
    switch (hit.hitClass) {
        case kHitButton: pressEditorButton(); break;
        case kHitToggle: pressEditorToggle(); break;
        case kHitRadio: pressEditorRadio(); break;
        // The hit classes of the three bars are consecutive, so the subtraction gives bar 1, 2 or
        // 3. The hit's index is the level clicked.
        case kHitBar1:
        case kHitBar2:
        case kHitBar3: adjustColorBar(hit.hitClass - kHitBar1 + 1, hit.index); break;
        case kHitTableRow: insertColorValue(hit.index); break;
        case kHitMouseLeft:
        case kHitMouseMiddle:
        case kHitMouseRight: showMouseHelp(hit.hitClass); break;
        default: break;
    }
}

// Shows help for a menu element, or starts or undoes a copy on a table row. The copy memory is
// kept until the row is known, while the insert and ramp memories go at once.
void handleMiddleButton(const ColorEditorHit& hit) {
    restoreLastEditorElement();
    clearPendingHighlight();
    gColorEditor.rampMemory = -1;
    gColorEditor.insertMemory = -1;
    switch (hit.hitClass) {
        case kHitButton:
        case kHitToggle:
        case kHitRadio: {
            const EditorMenu& menu = gEditorMenus[gColorEditor.currentMenu];
            int topic = hit.hitClass == kHitButton   ? menu.buttons[hit.index].helpTopic
                        : hit.hitClass == kHitToggle ? menu.toggles[hit.index].helpTopic
                                                     : menu.radios[hit.index].helpTopic;
            // The element is remembered with look 3, its help look. The next event finds
            // lastEventCode -2 and restoreLastEditorElement returns it to look 1.
            gColorEditor.lastElement = EditorElementRef{gColorEditor.currentMenu, hit.hitClass, hit.index, 3};
            redrawEditorElementLook(hit.index, 3, hit.hitClass);
            showColorEditorMessage(" ");
            drawColorEditorHelp(topic);
            gColorEditor.copyMemory = -1;
            break;
        }
        case kHitTableRow:
            // After a copy the memory holds the destination row clicked. A middle click on that
            // same row takes the copy back, and one on another row begins a new copy.
            if (hit.index == gColorEditor.copyMemory) undoColorCopy();
            else copyColor(hit.index);
            break;
        case kHitMouseLeft:
        case kHitMouseMiddle:
        case kHitMouseRight:
            gColorEditor.copyMemory = -1;
            showMouseHelp(hit.hitClass);
            break;
        default: break;
    }
}

// Makes or undoes ramps on table rows. The ramp memory is kept for the comparison below, while the
// copy memory is dropped because a new ramp overwrites the undo buffer and extent that both
// operations share.
void handleRightButton(const ColorEditorHit& hit) {
    restoreLastEditorElement();
    clearPendingHighlight();
    gColorEditor.copyMemory = -1;
    gColorEditor.insertMemory = -1;
    switch (hit.hitClass) {
        case kHitTableRow:
            if (hit.index == gColorEditor.rampMemory) undoColorRamp();
            else makeColorRamp(hit.index);
            break;
        case kHitMouseLeft:
        case kHitMouseMiddle:
        case kHitMouseRight:
            gColorEditor.rampMemory = -1;
            showMouseHelp(hit.hitClass);
            break;
        default: break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Opening and the loop
// ---------------------------------------------------------------------------------------

void resetColorEditorState(int kind) {
    // Assigning a fresh state drops everything left from the previous run, including its page,
    // memories and exit flag. The kind is clamped before the table size is derived from it.
    gColorEditor = ColorEditorState();
    gColorEditor.kind = std::clamp(kind, 0, kColorEditorKindCount - 1);
    gColorEditor.tableSize = editorTableSize(gColorEditor.kind);
    gColorEditor.open = 1;
}

// Fills the slots with the colours to edit. gColorEditor.kind must be set beforehand, so
// resetColorEditorState runs first. The status stays 0 when the live table is copied and otherwise
// comes from loadColorFile.
void setupColorEditor(int* status, int loadDefaults) {
    *status = 0;
    const int kind = gColorEditor.kind;
    const int size = editorTableSize(kind);
    RgbColor table[kMaxEditorTable] = {};
    const RgbColor* source = editorKindTable(kind);
    // Defaults are read into the local array, so the live table keeps its colours until the exit.
    // A property editor opened with an empty property set also takes this way, having no table to
    // copy.
    if (loadDefaults || source == nullptr) {
        std::string name = "defaults";
        loadColorFile(editorColorTableKind(kind), name, table, size, *status);
    } else {
        std::copy(source, source + size, table);
    }
    for (int i = 0; i < size; ++i) setColorSlot(kTableSlotBase + i, table[i].red, table[i].green, table[i].blue);
}

void installColorEditor() {
    // Typed answers asked in the editor (file names, "(y/n) >") stand in its status window.
    gColorEditorPromptHooks.showMessage = showColorEditorMessage;
    gColorEditorPromptHooks.drawStatusBox = drawColorEditorStatusBox;
}

// The order matters: the reset sets the kind that setupColorEditor reads. The current colour
// begins as 1, 1, 1, set in its own slot apart from the table.
void openColorEditor(int kind) {
    createColorEditorWindow();
    resetColorEditorState(kind);
    setColorSlot(kCurrentColorSlot, 1, 1, 1);
    int status = 0;
    setupColorEditor(&status, 0);
    buildColorEditorMenus();
}

// Opens the editor, handles events until the exit flag is set, and returns whether the table was
// modified. The colours are already applied by then, because the exit sets the flag and copies the
// slots back in the same call. A caller without interest in the backup name may pass null.
int colorEditorRun(int kind, std::string* backupName) {
    openColorEditor(kind);
    drawColorEditor(1);
    // The status window shows empty at first (the opening's message mode).
    showColorEditorMessage(" ");
    while (!gColorEditor.exit) {
        // The window is made current again before each event, as handling the last one may have
        // changed the current window. It may also be gone, hence the test of its handle.
        if (getWindowHandle(kColorEditorWindowId) != nullptr) makeWindowCurrent(kColorEditorWindowId);
        int x = 0, y = 0, code = 0, pressed = 0;
        getInputEvent(&x, &y, &code, &pressed);
        handleColorEditorEvent(x, y, code, pressed);
    }
    if (getWindowHandle(kColorEditorWindowId) != nullptr) {
        makeWindowCurrent(kColorEditorWindowId);
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
    }
    if (backupName != nullptr) *backupName = gColorEditor.backupName;
    return gColorEditor.modified;
}

// Handles one event. Releases and code 0 are ignored; codes -1, -2 and -3 are the left, middle and
// right buttons, and the others are keys.
void handleColorEditorEvent(int x, int y, int code, int pressed) {
    if (!pressed || code == 0) return;
    if (code > 0 || code < -3) {
        dispatchEditorKey(code);
        gColorEditor.lastEventCode = code;
        return;
    }
    ColorEditorHit hit = hitTestColorEditor(x, y);
    int button = code;
    // Table rows use all three buttons, so there the code goes through resolveButtonChord.
    // Elsewhere, with a two-button mouse, the right button stands for the middle one, which shows
    // the help of menu elements.
    if (hit.hitClass == kHitTableRow) button = resolveButtonChord(code);
    else if (gTwoButtonMouse && code == -3) button = -2;
    if (hit.hitClass == kHitNothing) {
        // A click on empty ground ends each chance to undo. The message is blanked only when a
        // highlight was still standing.
        forgetEditorMemories();
        restoreLastEditorElement();
        if (gColorEditor.highlightPending) {
            drawColorTable();
            showColorEditorMessage(" ");
            gColorEditor.highlightPending = 0;
        }
    } else if (button == -1) {
        handleLeftButton(hit);
    } else if (button == -2) {
        handleMiddleButton(hit);
    } else if (button == -3) {
        handleRightButton(hit);
    }
    // The resolved button is stored, not the raw code, so a right press taken as middle also makes
    // the next event restore the element's look. It is set after the handler, which still needs
    // the previous value.
    gColorEditor.lastEventCode = button;
}

// ---------------------------------------------------------------------------------------
// Hit test
// ---------------------------------------------------------------------------------------

void colorEditorDesignPoint(int x, int y, int* designX, int* designY) {
    // Without a known size the design size of 1280 by 1024 is used and the scale is 1. In a window
    // 640 wide, a pixel 100 from its left edge gives design x 100 * 1280 / 640 = 200.
    const WindowGeometry& g = gColorEditorGeometry;
    const long long width = g.width > 0 ? g.width : 1280;
    const long long height = g.height > 0 ? g.height : 1024;
    // Whole numbers throughout, so that a pixel on a cell border lands exactly on it.
    *designX = static_cast<int>(static_cast<long long>(x - g.x) * 1280 / width);
    *designY = static_cast<int>(static_cast<long long>(y - g.y) * 1024 / height);
}

// Converts the point and keeps the result in gColorEditor.hit as well as returning it. The nested
// waits of copy and ramp call this too, so the stored hit is the latest click, not the one that
// began the operation.
ColorEditorHit hitTestColorEditor(int x, int y) {
    int designX = 0, designY = 0;
    colorEditorDesignPoint(x, y, &designX, &designY);
    gColorEditor.hit = hitTestDesignPoint(designX, designY);
    return gColorEditor.hit;
}

// Tests the regions in a fixed order and returns the first that holds the point: bars, table,
// current colour box, mouse pictures, then the elements of the current menu. Class kHitNothing
// comes with index -1.
ColorEditorHit hitTestDesignPoint(int x, int y) {
    // The right edge is left out here, so that a click on it cannot give a cell one past the end.
    // The vertical edges are included.
    if (x >= kBarLeft && x < kBarRight) {
        for (int bar = 0; bar < 3; ++bar) {
            if (y >= kBarBottoms[bar] && y <= kBarTops[bar]) return {kHitBar1 + bar, (x - kBarLeft) / kBarCell};
        }
    }
    if (x >= kTableLeft && x <= kTableRight) {
        for (int row = 0; row < kRowsPerPage; ++row) {
            // Neighbouring rows share their border line. The search goes upward from row 0, so a
            // point on the border belongs to the row with the lower number.
            if (y >= kTableBottom + kRowHeight * row && y <= kTableBottom + kRowHeight * (row + 1)) {
                return {kHitTableRow, row};
            }
        }
    }
    // The vertical bounds come from the state because the middle button's help page moves the box
    // up. A click thus follows the box where it was last placed.
    if (x >= 391 && x <= 641 && y >= gColorEditor.boxBottom && y <= gColorEditor.boxTop) return {kHitCurrentColor, 0};
    if (y >= 81 && y <= 137) {
        if (x >= 389 && x <= 412) return {kHitMouseLeft, 0};
        if (x >= 416 && x <= 439) return {kHitMouseMiddle, 0};
        if (x >= 444 && x <= 466) return {kHitMouseRight, 0};
    }
    const EditorMenu& menu = gEditorMenus[std::clamp(gColorEditor.currentMenu, 0, 1)];
    // An element's position is the upper right corner of its box, 34 wide and 21 high. One at 100,
    // 200 takes x from 66 to 100 and y from 179 to 200. Elements reached by key only are passed
    // over below.
    auto inBox = [&](int ex, int ey) { return x >= ex - 34 && x <= ex && y >= ey - 21 && y <= ey; };
    for (size_t i = 0; i < menu.buttons.size(); ++i) {
        const EditorButton& b = menu.buttons[i];
        if (b.keyKind != kEditorKeyOnly && inBox(b.x, b.y)) return {kHitButton, static_cast<int>(i)};
    }
    for (size_t i = 0; i < menu.toggles.size(); ++i) {
        const EditorToggle& t = menu.toggles[i];
        if (t.keyKind != kEditorKeyOnly && inBox(t.x, t.y)) return {kHitToggle, static_cast<int>(i)};
    }
    for (size_t i = 0; i < menu.radios.size(); ++i) {
        const EditorRadio& r = menu.radios[i];
        if (r.keyKind != kEditorKeyOnly && inBox(r.x, r.y)) return {kHitRadio, static_cast<int>(i)};
    }
    return {kHitNothing, -1};
}

// ---------------------------------------------------------------------------------------
// Elements and memories
// ---------------------------------------------------------------------------------------

void restoreLastEditorElement() {
    EditorElementRef& e = gColorEditor.lastElement;
    // Only an element of the menu still shown is redrawn, and only when the previous event was a
    // middle click, the one that gives the help look. After a menu change the index would name
    // another element.
    if (e.menu != gColorEditor.currentMenu || e.index < 0 || gColorEditor.lastEventCode != -2) return;
    e.look = 1;
    redrawEditorElementLook(e.index, 1, e.kind);
}

// The memories hold rows of the current page, not slots, so they are valid only while that page is
// shown. Value -1 matches no row and turns the next click into a new operation.
void forgetEditorMemories() {
    gColorEditor.insertMemory = -1;
    gColorEditor.copyMemory = -1;
    gColorEditor.rampMemory = -1;
}

// ---------------------------------------------------------------------------------------
// Bars and the current colour
// ---------------------------------------------------------------------------------------

void adjustColorBar(int bar, int level) {
    if (bar < 1 || bar > 3) return;
    CurrentColor& c = gColorEditor.color;
    level = std::clamp(level, 0, kColorLevelMax);
    c.level[bar - 1] = level;
    // The component is derived from the clamped level, so the two always agree for this bar. The
    // bars are rebuilt from both before anything is drawn.
    c.component[bar - 1] = componentOfLevel(level);
    const char* message = barMessage(c.system, bar);
    rebuildColorBars(c);
    drawBarPointers();
    drawColorBars();
    // Closing the help page moves the current colour box back to its normal place, so it comes
    // before the box is drawn.
    clearDetailedMouseHelp();
    drawCurrentColorBox();
    clearPendingHighlight();
    restoreLastEditorElement();
    showColorEditorMessage(message);
}

// Takes a row's colour into the bars of the current colour system. The levels are whole steps, so
// the current colour can differ slightly from the row it came from. The table itself is not
// changed.
void copyRowToCurrentColor(int row) {
    CurrentColor& c = gColorEditor.color;
    const RgbColor rgb = rowColor(row);
    if (c.system == kColorModelRgb) {
        // RGB goes from 0..255 to 0..127 in whole numbers, rounding down: 255 gives 127 and 128
        // gives 128 * 127 / 255 = 63. The other systems below round to the nearest level instead.
        const int values[3] = {rgb.red, rgb.green, rgb.blue};
        for (int k = 0; k < 3; ++k) c.level[k] = std::clamp(values[k], 0, 255) * 127 / 255;
    } else {
        float components[3];
        componentsOfRgb(c.system, rgb, components);
        for (int k = 0; k < 3; ++k) {
            c.level[k] = std::clamp(static_cast<int>(std::lround(components[k] * 127.0f)), 0, kColorLevelMax);
        }
    }
    // Components are taken from the rounded levels, not from the exact colour, so bars and current
    // colour describe the same value.
    for (int k = 0; k < 3; ++k) c.component[k] = componentOfLevel(c.level[k]);
    rebuildColorBars(c);
    drawColorBars();
    drawColorTable();
    drawCurrentColorBox();
    drawBarPointers();
    gColorEditor.highlightPending = 0;
    showColorEditorMessage("Color copied to~Current Color Box");
}

// ---------------------------------------------------------------------------------------
// Insert
// ---------------------------------------------------------------------------------------

void insertColorValue(int row) {
    if (row < 0 || row >= kRowsPerPage) return;
    // A second click on the row just filled puts its old colour back and clears the memory, so a
    // third click inserts again. Only the latest insert can be undone, as there is one saved
    // colour.
    if (row == gColorEditor.insertMemory) {
        setRowColor(row, gColorEditor.savedInsertColor);
        gColorEditor.insertMemory = -1;
        redrawTableAndValues();
        showColorEditorMessage("Previous colors restored");
        return;
    }
    // The old colour must be saved before the slot is overwritten. The new one is read from the
    // current colour slot.
    gColorEditor.savedInsertColor = rowColor(row);
    RgbColor current{0, 0, 0};
    getColorSlot(kCurrentColorSlot, &current.red, &current.green, &current.blue);
    setRowColor(row, current);
    gColorEditor.modified = 1;
    redrawTableAndValues();
    gColorEditor.insertMemory = row;
    showColorEditorMessage("Color value inserted");
    clearDetailedMouseHelp();
}

// ---------------------------------------------------------------------------------------
// Copy
// ---------------------------------------------------------------------------------------

void copyColor(int a) {
    // A copy takes up to three middle clicks: row a, the other end e, then the destination. The
    // later two are awaited here, so this call returns only once the copy is done or given up.
    // Clicking a again as the second end selects that single row.
    highlightTableRange(a, a, kMouseMiddleColor, 0, "Color Copy:~Select other color endpoint");
    gColorEditor.highlightPending = 1;
    clearDetailedMouseHelp();
    int x = 0, y = 0, code = 0;
    waitForEditorClick(&x, &y, &code);
    if (code != -2) {
        drawColorTable();
        gColorEditor.highlightPending = 0;
        showColorEditorMessage(" ");
        return;
    }
    const ColorEditorHit second = hitTestColorEditor(x, y);
    // The current colour box as second or third click takes only the first row a, even when a
    // whole block is selected.
    if (second.hitClass == kHitCurrentColor) {
        copyRowToCurrentColor(a);
        return;
    }
    if (second.hitClass != kHitTableRow) {
        cancelCopy();
        return;
    }
    // The selection may run either way. The order of a and e is kept for copyColorBlock, where it
    // decides on which side of the destination the block lies.
    const int e = second.index;
    highlightTableRange(std::min(a, e), std::max(a, e), kMouseMiddleColor, 0, "Color Copy:~Select new Color Table level");
    waitForEditorClick(&x, &y, &code);
    if (code != -2) {
        cancelCopy();
        return;
    }
    const ColorEditorHit third = hitTestColorEditor(x, y);
    if (third.hitClass == kHitCurrentColor) {
        copyRowToCurrentColor(a);
    } else if (third.hitClass == kHitTableRow && third.index != e) {
        copyColorBlock(a, e, third.index);
    } else {
        cancelCopy();
    }
}

// Copies rows a to e so that the block begins or ends at d. For a = 3, e = 5, d = 10 the rows 10
// to 12 are written; for a = 5, e = 3, d = 10 they are 8 to 10. The colours keep their order in
// both cases.
void copyColorBlock(int a, int e, int d) {
    RgbColor before[kRowsPerPage];
    // The whole page is read first, so a destination overlapping the source still gets the
    // original colours and not ones written a moment before.
    for (int row = 0; row < kRowsPerPage; ++row) before[row] = rowColor(row);
    const int lo = std::min(a, e), hi = std::max(a, e), n = hi - lo + 1;
    // A block chosen downward ends at d, one chosen upward starts there; rows that would
    // fall off the page are not copied.
    const int start = e <= a ? d - n + 1 : d;
    int written = 0, firstRow = -1, lastRow = -1;
    for (int t = 0; t < n; ++t) {
        const int target = start + t;
        // Row d is on the page and always belongs to the block, so at least one row is written and
        // the rows written are contiguous from d.
        if (target < 0 || target >= kRowsPerPage) continue;
        gColorEditor.undoBuffer[target] = before[target];
        setRowColor(target, before[lo + t]);
        if (firstRow < 0) firstRow = target;
        lastRow = target;
        ++written;
    }
    // The sign records the side: negative when the rows written run down from d, positive when
    // they run up. Only written rows count. For a = 5, e = 3, d = 1 the start is -1, rows 0 and 1
    // are written and the extent is -2.
    gColorEditor.undoExtent = e <= a ? -written : written;
    gColorEditor.modified = 1;
    gColorEditor.copyMemory = d;
    highlightTableRange(firstRow, lastRow, kMouseMiddleColor, 0, e == a ? "Color copied" : "Color Block copied");
    gColorEditor.highlightPending = 1;
    if (gColorEditor.valuesShown) drawTableColorValues();
}

// Restores the rows written by the last copy, working from d and the signed extent. With d = 1 and
// extent -2 it restores rows 1 and 0; with d = 10 and extent 3, rows 10 to 12. The buffer is
// indexed by destination row.
void undoColorCopy() {
    const int d = gColorEditor.copyMemory;
    const int extent = gColorEditor.undoExtent;
    if (d >= 0) {
        if (extent < 0) {
            for (int row = d; row >= d + extent + 1; --row) {
                if (row >= 0) setRowColor(row, gColorEditor.undoBuffer[row]);
            }
        } else {
            for (int row = d; row <= d + extent - 1; ++row) {
                if (row < kRowsPerPage) setRowColor(row, gColorEditor.undoBuffer[row]);
            }
        }
    }
    gColorEditor.copyMemory = -1;
    redrawTableAndValues();
    showColorEditorMessage("Previous colors restored");
}

// ---------------------------------------------------------------------------------------
// Ramps
// ---------------------------------------------------------------------------------------

void makeColorRamp(int a) {
    highlightTableRange(a, a, kMouseRightColor, 0, "Color Ramp:~Select other color endpoint");
    gColorEditor.highlightPending = 1;
    clearDetailedMouseHelp();
    int x = 0, y = 0, code = 0;
    waitForEditorClick(&x, &y, &code);
    // Only a right click is hit tested; another button or a closed editor leaves an empty hit. The
    // second end must be a table row other than a, since a ramp needs two ends.
    const ColorEditorHit hit = code == -3 ? hitTestColorEditor(x, y) : ColorEditorHit{};
    if (hit.hitClass == kHitTableRow && hit.index != a) {
        createColorRamp(a, hit.index);
        return;
    }
    drawColorTable();
    gColorEditor.highlightPending = 0;
    showColorEditorMessage("Color Ramp cancelled");
    gColorEditor.rampMemory = -1;
}

// Saves the rows and fills those between a and b. The ramp memory is b, the end clicked last, so a
// right click there undoes it.
void createColorRamp(int a, int b) {
    const int lo = std::min(a, b), hi = std::max(a, b);
    // The extent counts the rows between the ends, positive when b lies above a. For a = 2, b = 6
    // it is 3, for a = 6, b = 2 it is -3, and for neighbouring rows 0.
    gColorEditor.undoExtent = b > a ? b - a - 1 : -(a - b - 1);
    for (int row = lo; row <= hi; ++row) gColorEditor.undoBuffer[row] = rowColor(row);
    interpolateColorRamp(hi, lo);
    highlightTableRange(lo, hi, kMouseRightColor, 0, " ");
    gColorEditor.highlightPending = 1;
    if (gColorEditor.valuesShown) drawTableColorValues();
    showColorEditorMessage("Color ramp created");
    gColorEditor.rampMemory = b;
}

// Restores only the rows between the ends, which the ramp itself left alone, going from b towards
// a. For b = 6 and extent 3 these are rows 5 to 3; for b = 2 and extent -3, rows 3 to 5. Extent 0
// runs neither loop.
void undoColorRamp() {
    const int b = gColorEditor.rampMemory;
    const int extent = gColorEditor.undoExtent;
    if (b >= 0) {
        if (extent > 0) {
            for (int row = b - 1; row >= b - extent; --row) setRowColor(row, gColorEditor.undoBuffer[row]);
        } else {
            for (int row = b + 1; row <= b - extent; ++row) setRowColor(row, gColorEditor.undoBuffer[row]);
        }
    }
    gColorEditor.rampMemory = -1;
    redrawTableAndValues();
    showColorEditorMessage("Previous colors restored");
}

// Fills the rows between lo and hi in the current colour system; the higher row is the first
// argument. The end rows keep their colours. With no row between them nothing changes and modified
// is not set.
void interpolateColorRamp(int hi, int lo) {
    const int n = hi - lo;
    if (n < 2) return;
    const RgbColor low = rowColor(lo), high = rowColor(hi);
    const int system = gColorEditor.color.system;
    if (system == kColorModelRgb || system == kColorModelCmy) {
        auto step = [&](int from, int to, int i) {
            // The product is a double, so the division keeps its fraction, and adding 0.5 before
            // the cut rounds to the nearest whole number. From 10 to 0 over 4 steps, the first row
            // gets 7.5 + 0.5 = 8.
            return static_cast<int>(from + static_cast<double>(i) * (to - from) / n + 0.5);
        };
        for (int i = 1; i < n; ++i) {
            setRowColor(lo + i, RgbColor{step(low.red, high.red, i), step(low.green, high.green, i),
                                         step(low.blue, high.blue, i)});
        }
    } else {
        // Hue, and the other two, straight from one end to the other: no wrap of the hue.
        float a[3], b[3];
        componentsOfRgb(system, low, a);
        componentsOfRgb(system, high, b);
        for (int i = 1; i < n; ++i) {
            float c[3];
            for (int k = 0; k < 3; ++k) c[k] = a[k] + static_cast<float>(i) * (b[k] - a[k]) / static_cast<float>(n);
            setRowColor(lo + i, quantizedRgbOf(system, c));
        }
    }
    gColorEditor.modified = 1;
}

// ---------------------------------------------------------------------------------------
// Mouse help
// ---------------------------------------------------------------------------------------

void showMouseHelp(int page) {
    showColorEditorMessage(" ");
    gColorEditor.mouseHelpPage = page;
    // The middle button's page raises the current colour box by 74 units; the other pages put it
    // back at 370 to 503. The hit test reads the same bounds, so they must change together with
    // the drawing.
    if (page == kHitMouseMiddle) {
        gColorEditor.boxBottom = 444;
        gColorEditor.boxTop = 577;
        drawCurrentColorBox();
        drawMouseHelpArea();
    } else {
        gColorEditor.boxBottom = 370;
        gColorEditor.boxTop = 503;
        drawMouseHelpArea();
        drawCurrentColorBox();
    }
    gColorEditor.detailedHelpShown = 1;
}

void clearDetailedMouseHelp() {
    // Table and bar operations call this whether or not a page is open, so it returns at once when
    // none is. The page number is cleared before the help area is drawn again.
    if (!gColorEditor.detailedHelpShown) return;
    gColorEditor.mouseHelpPage = 0;
    gColorEditor.detailedHelpShown = 0;
    drawMouseHelpArea();
    gColorEditor.boxBottom = 370;
    gColorEditor.boxTop = 503;
    drawCurrentColorBox();
}

// ---------------------------------------------------------------------------------------
// Exit
// ---------------------------------------------------------------------------------------

void applyEditedColors(int kind) {
    RgbColor* table = editorKindTable(kind);
    // With an empty property set there is no table to receive the colours, and the slots are left
    // as they are.
    if (table == nullptr) return;
    const int size = editorTableSize(kind);
    for (int i = 0; i < size; ++i) getColorSlot(kTableSlotBase + i, &table[i].red, &table[i].green, &table[i].blue);
}

// Ends the run: it saves the working colours to a backup file, except for uniform data, and then
// applies them to the live table. The file therefore holds the colours as edited, not those found
// on opening.
void backupColorTable(int) {
    // The exit runs once per run: a close of the window after it changes nothing.
    if (!gColorEditor.open || gColorEditor.exit) return;
    // Set before anything else, so that the main loop and a nested wait both stop, and a second
    // call returns above.
    gColorEditor.exit = 1;
    const int kind = gColorEditor.kind;
    if (kind == kEditorUniform) {
        if (gDataFileList != nullptr && gSceneHooks.markDataFile != nullptr) {
            // Uniform data writes no backup; instead each data file is marked with 2. The list is
            // circular, so the walk ends at its sentinel and not at null.
            for (Model* file = gDataFileList->next; file != gDataFileList->sentinel(); file = file->next) {
                gSceneHooks.markDataFile(file, 2);
            }
        }
    } else {
        const std::string name = std::string("cfbak") + colorFileExtension(kind);
        const int size = editorTableSize(kind);
        RgbColor table[kMaxEditorTable];
        for (int i = 0; i < size; ++i) getColorSlot(kTableSlotBase + i, &table[i].red, &table[i].green, &table[i].blue);
        const std::string kindThere = lookAtOutputName(name).refusedKind;
        // A name held by another owner is refused first, then one that is not an ordinary file.
        // Each refusal skips only the backup.
        if (const std::string refused = heldFileRefusal(name.c_str(), editorTableOwner(kind)); !refused.empty()) {
            showColorEditorMessage(refused.c_str());
        } else if (!kindThere.empty()) {
            // A pipe, a device or a folder at the backup's name stays as it is, and is said.
            const std::string refusal = unwritableNameText(name, kindThere);
            sayWriteFailure(refusal);
            showColorEditorMessage(refusal.c_str());
        } else {
            // Written as every file the user names is: another user's file at the name in a
            // sticky folder is refused, and the file replaced keeps its mode.
            clearErrors();
            // Earlier errors are cleared first, so the text logged on failure belongs to this
            // write. Z tables also pass their levels. The backup name is recorded only on success,
            // so the caller never receives the name of a file that was not written.
            if (writeColorTable(name.c_str(), table, size, kind == kEditorZ ? gZColorLevels : nullptr) == 0) {
                gColorEditor.backupName = name;
            } else {
                // The file and why, in the log; the box keeps its short form.
                logLinef("%s", getErrorText());
                showColorEditorMessage(("Unable to save~\"" + name + "\"").c_str());
            }
        }
    }
    // This runs after the backup in every branch, so a refused or failed backup does not lose the
    // edited colours.
    applyEditedColors(kind);
}
