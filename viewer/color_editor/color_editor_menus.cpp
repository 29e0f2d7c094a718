// The colour editor's menus: records, the two builders, pressing by mouse and key, the
// callbacks and the colour-file commands.
#include "viewer/color_editor/color_editor_menus.h"

#include <algorithm>
#include <cstdio>

#include "model/model.h"
#include "data/sv_alloc.h"
#include "data/paths.h"
#include "data/held_files.h"
#include "data/replacing_file.h"
#include "data/sv_error.h"
#include "platform/keys.h"
#include "viewer/color_editor/color_commands.h"
#include "viewer/color_editor/color_editor.h"
#include "viewer/color_editor/color_editor_draw.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

// Runs the element that a mouse press or a key picks from one of two menus, and carries out its
// command on the colour table being edited. The builders fill gEditorMenus from gColorEditor,
// whose kind, page and flags must therefore be set first; afterwards menu, kind and index name an
// element. A press records it in gColorEditor.lastElement, draws it and passes its callback to
// runElementCommand. Callbacks set their flags before they draw, because the redraws test them.
// The edited colours live in slots from kTableSlotBase on, which a load writes and a save reads.
EditorMenu gEditorMenus[2];

namespace {

// ---------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------

std::string cut(const char* text, size_t limit) {
    // A null text becomes an empty string, so the adders accept null for labels and messages. The
    // limit counts bytes, not characters.
    std::string s = text != nullptr ? text : "";
    if (s.size() > limit) s.resize(limit);
    return s;
}

constexpr size_t kMessageLimit = 100;

// Guards the indexing of gEditorMenus, which has just these two entries.
bool validMenu(int menu) { return menu == 0 || menu == 1; }

// Waits for the next event of the left button (the release of its press), or for the
// window's end.
void waitForLeftButton() {
    int x = 0, y = 0, code = 0, pressed = 0;
    do {
        // The left button arrives as code -1; events of other codes are read and dropped here.
        // Testing the exit flag too keeps the loop from waiting on a window that is going away.
        getColorEditorEvent(&x, &y, &code, &pressed);
    } while (code != -1 && !gColorEditor.exit);
}

// Waits for the release of a key (auto-repeated presses are passed over).
void waitForKeyRelease(int key) {
    int x = 0, y = 0, code = 0, pressed = 0;
    do {
        getColorEditorEvent(&x, &y, &code, &pressed);
    } while (!(code == key && !pressed) && !gColorEditor.exit);
}

// The toggle of the options menu with the callback (-1 none).
int optionsToggleOf(EditorToggleCallback callback) {
    // Toggles are looked up by callback because their index depends on the table's kind: the white
    // boundaries toggle is number 3 as a rule, but number 2 for features, whose menu has no labels
    // toggle.
    const std::vector<EditorToggle>& toggles = gEditorMenus[1].toggles;
    for (size_t i = 0; i < toggles.size(); ++i) {
        if (toggles[i].callback == callback) return static_cast<int>(i);
    }
    return -1;
}

// Switches an options toggle off and redraws it when the options menu is shown.
void switchOptionsToggleOff(EditorToggleCallback callback) {
    int index = optionsToggleOf(callback);
    if (index < 0) return;
    // The state is written directly and the toggle's callback is not run. Toggles that exclude
    // each other call this from their callbacks, so running the callback here would send them back
    // and forth.
    gEditorMenus[1].toggles[index].state = 0;
    if (gColorEditor.currentMenu == 1) redrawEditorElementLook(index, 1, kHitToggle);
}

// Redraws the strip left of the bars after a column was switched off: the table with the
// whole strip cleared, the indices when shown.
void redrawLeftStrip() {
    // The flag is raised only around this one drawColorTable call, so that other redraws of the
    // table leave the columns beside it alone. Callers set indicesShown, valuesShown and
    // labelsShown beforehand and draw the values or labels column again themselves.
    gColorEditor.clearingLeftStrip = 1;
    drawColorTable();
    gColorEditor.clearingLeftStrip = 0;
    if (gColorEditor.indicesShown) drawTableIndices();
}

// The reversed flag of the kind's table goes: a file loaded or saved holds its colours as
// they stand.
void clearReversedFlag(int kind) {
    if (kind == kEditorProperty) {
        // With no active property, or an index outside the set, there is no flag to clear. Kinds
        // other than property, zone and Z fall through unchanged.
        if (gPropertySet.activeIndex >= 0 && gPropertySet.activeIndex < gPropertySet.count()) {
            gPropertySet.reversed[gPropertySet.activeIndex] = 0;
        }
    } else if (kind == kEditorZone) {
        gDisplaySettings.revzonecolors = 0;
    } else if (kind == kEditorZ) {
        gDisplaySettings.revzcolors = 0;
    }
}

void showQuoted(const char* before, const std::string& name, const char* after) {
    // Only the base name is shown, whatever path the caller passes; before and after go in as they
    // are, outside the quotes.
    std::string text = std::string(before) + "\"" + getBaseName(name) + "\"" + after;
    showColorEditorMessage(text.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Adders
// ---------------------------------------------------------------------------------------

int editorAddButton(int menu, int x, int y, int labelX, const char* label, const char* keyLabel, int keyKind,
                    int virtualKey, const char* busyMessage, const char* doneMessage,
                    EditorButtonCallback callback, int helpTopic) {
    // An unknown menu or a full list adds nothing and gives 0. Otherwise the result is the new
    // button's index, the same number that hits, key dispatch and lastElement use, so the order of
    // the adder calls settles it.
    if (!validMenu(menu) || gEditorMenus[menu].buttons.size() >= static_cast<size_t>(kEditorMaxButtons)) return 0;
    EditorButton b;
    b.x = x;
    b.y = y;
    b.labelX = labelX;
    b.label = cut(label, 38);
    b.keyLabel = cut(keyLabel, 22);
    b.keyKind = keyKind;
    b.virtualKey = virtualKey;
    b.busyMessage = cut(busyMessage, kMessageLimit);
    b.doneMessage = cut(doneMessage, kMessageLimit);
    b.callback = callback;
    b.helpTopic = helpTopic;
    gEditorMenus[menu].buttons.push_back(b);
    return static_cast<int>(gEditorMenus[menu].buttons.size()) - 1;
}

int editorAddToggle(int menu, int x, int y, int labelX, const char* label, const char* keyLabel, int keyKind,
                    int virtualKey, int state, const char* busyOn, const char* busyOff, const char* on,
                    const char* off, EditorToggleCallback callback, int helpTopic) {
    // The same rule as for buttons, counted in the toggles' own list: index 0 may name a button, a
    // toggle and a radio of one menu at once, which is why the kind always travels with the index.
    if (!validMenu(menu) || gEditorMenus[menu].toggles.size() >= static_cast<size_t>(kEditorMaxToggles)) return 0;
    EditorToggle t;
    t.x = x;
    t.y = y;
    t.labelX = labelX;
    t.label = cut(label, 40);
    t.keyLabel = cut(keyLabel, 20);
    t.keyKind = keyKind;
    t.virtualKey = virtualKey;
    // The state is only stored; the callback is not run. The caller must pass a value that agrees
    // with what is already on show.
    t.state = state;
    t.busyOnMessage = cut(busyOn, kMessageLimit);
    t.busyOffMessage = cut(busyOff, kMessageLimit);
    t.onMessage = cut(on, kMessageLimit);
    t.offMessage = cut(off, kMessageLimit);
    t.callback = callback;
    t.helpTopic = helpTopic;
    gEditorMenus[menu].toggles.push_back(t);
    return static_cast<int>(gEditorMenus[menu].toggles.size()) - 1;
}

int editorAddRadio(int menu, int group, int x, int y, int labelX, const char* label, const char* keyLabel,
                   int keyKind, int virtualKey, int selected, const char* busyMessage, const char* doneMessage,
                   EditorRadioCallback callback, int helpTopic) {
    if (!validMenu(menu) || gEditorMenus[menu].radios.size() >= static_cast<size_t>(kEditorMaxRadios)) return 0;
    EditorRadio r;
    // Radios sharing a group number within one menu exclude each other. Nothing here checks that
    // just one of them is added as selected; the builders see to that by comparing each with the
    // current value.
    r.group = group;
    r.x = x;
    r.y = y;
    r.labelX = labelX;
    r.label = cut(label, 40);
    r.keyLabel = cut(keyLabel, 20);
    r.keyKind = keyKind;
    r.virtualKey = virtualKey;
    r.selected = selected;
    r.busyMessage = cut(busyMessage, kMessageLimit);
    r.doneMessage = cut(doneMessage, kMessageLimit);
    r.callback = callback;
    r.helpTopic = helpTopic;
    gEditorMenus[menu].radios.push_back(r);
    return static_cast<int>(gEditorMenus[menu].radios.size()) - 1;
}

int editorAddHeading(int menu, int y, const char* text) {
    if (!validMenu(menu) || gEditorMenus[menu].headings.size() >= static_cast<size_t>(kEditorMaxHeadings)) return 0;
    // Heading text is kept whole, unlike the labels and messages of the other elements.
    gEditorMenus[menu].headings.push_back(EditorHeading{y, text != nullptr ? text : ""});
    return static_cast<int>(gEditorMenus[menu].headings.size()) - 1;
}

void editorSetMenuTitle(int menu, const char* text) {
    if (validMenu(menu)) gEditorMenus[menu].title = text != nullptr ? text : "";
}

// ---------------------------------------------------------------------------------------
// The two menus
// ---------------------------------------------------------------------------------------

namespace {

// A radio callback takes no argument, so each page needs a function of its own to carry its
// number.
void selectPage0() { selectColorEditorPage(0); }
void selectPage1() { selectColorEditorPage(1); }
void selectPage2() { selectColorEditorPage(2); }
void selectPage3() { selectColorEditorPage(3); }

// The two buttons at the foot of both menus: the other menu and the exit.
void addMenuFooter(int menu, const char* label, int keyCode, const char* key, EditorButtonCallback show, int topic) {
    editorAddHeading(menu, 97, "Menus");
    // The button's place in the list follows from when the footer is added. Coming last in the
    // main menu, after read, save and delete, these two get indices 3 and 4; in the options menu,
    // after the clear button, they get 1 and 2.
    editorAddButton(menu, 1026, 80, 1034, label, key, kEditorKeyShown, keyCode, " ", " ", show, topic);
    editorAddButton(menu, 1026, 47, 1034, " Exit color editor", "Esc", kEditorKeyShown, kVkEscape, " ",
                    "Exiting color editor", backupColorTable, 4);
}

}  // namespace

void buildColorMainMenu() {
    const int m = 0;
    editorSetMenuTitle(m, "COLOR MAIN MENU");
    editorAddHeading(m, 440, "Functions");
    editorAddButton(m, 1026, 427, 1034, " Read color file", "r", kEditorKeyShown, 'R', "Select a color file", "",
                    loadColorFileIntoEditor, 0);
    editorAddButton(m, 1026, 394, 1034, " Save color file", "s", kEditorKeyShown, 'S', "Select a color file", "",
                    saveColorFile, 1);
    editorAddButton(m, 1026, 361, 1034, " Delete color file", "d", kEditorKeyShown, 'D', "Select a color file", "",
                    deleteColorFile, 2);
    editorAddHeading(m, 311, "Color Systems");
    // The selected radio is worked out once, at build time. Later changes of system by mouse or
    // key move the selection in the records themselves, without a rebuild.
    const int system = gColorEditor.color.system;
    editorAddRadio(m, 0, 1015, 296, 1034, " RGB", "F1", kEditorKeyShown, kVkF1, system == kColorModelRgb, " ",
                   "RGB color system selected", selectRgbModel, 5);
    // Function keys are counted from F1, so kVkF1 + 1 is F2, and so on up to kVkF1 + 3 for F4.
    editorAddRadio(m, 0, 1015, 265, 1034, " CMY", "F2", kEditorKeyShown, kVkF1 + 1, system == kColorModelCmy, " ",
                   "CMY color system selected", selectCmyModel, 6);
    editorAddRadio(m, 0, 1151, 296, 1165, " HSV", "F3", kEditorKeyShown, kVkF1 + 2, system == kColorModelHsv, " ",
                   "HSV color system selected", selectHsvModel, 7);
    editorAddRadio(m, 0, 1151, 265, 1165, " HLS", "F4", kEditorKeyShown, kVkF1 + 3, system == kColorModelHls, " ",
                   "HLS color system selected", selectHlsModel, 8);
    // Only the zone table is shown in pages. These radios form group 1, so choosing a page leaves
    // the colour system in group 0 selected. They have no key, and dispatchEditorKey passes them
    // over.
    if (gColorEditor.kind == kEditorZone) {
        const int page = gColorEditor.page;
        editorAddHeading(m, 213, "Color Table Display");
        editorAddRadio(m, 1, 1015, 198, 1034, " 1 - 64", "", kEditorNoKey, 0, page == 0, " ", "Indices (1-64) selected",
                       selectPage0, 5);
        editorAddRadio(m, 1, 1015, 167, 1034, " 65 - 128", "", kEditorNoKey, 0, page == 1, " ",
                       "Indices (65-128) selected", selectPage1, 6);
        editorAddRadio(m, 1, 1151, 198, 1165, " 129 - 192", "", kEditorNoKey, 0, page == 2, " ",
                       "Indices (129-192) selected", selectPage2, 7);
        editorAddRadio(m, 1, 1151, 167, 1165, " 193 - 256", "", kEditorNoKey, 0, page == 3, " ",
                       "Indices (193-256) selected", selectPage3, 8);
    }
    addMenuFooter(m, " Options Menu", 'O', "o", showColorOptionsMenu, 3);
}

void buildColorOptionsMenu() {
    const int m = 1;
    const int kind = gColorEditor.kind;
    // Without a labels column (features) the top group stands one place lower.
    const int b = kind == kEditorFeature ? 352 : 385;
    editorSetMenuTitle(m, "COLOR OPTIONS MENU");
    editorAddHeading(m, b + 50, "Current Values");
    editorAddToggle(m, 1010, b + 33, 1034, " Color indices", "i", kEditorKeyShown, 'I', gColorEditor.indicesShown, " ",
                    " ", "", "", toggleColorIndices, 12);
    editorAddToggle(m, 1010, b, 1034, " Color values", "v", kEditorKeyShown, 'V', gColorEditor.valuesShown, " ", " ",
                    "", "", toggleColorValues, 13);
    // Both tables are indexed by the editor's kind, so their entries must keep the order of the
    // kind numbers. The blank label and the topic -1 hold the place of features, for which the
    // toggle below is not added.
    static const char* const kLabels[kColorEditorKindCount] = {" Property values", " Zone values", " Z-values", "",
                                                               " Time-values", " Data file names"};
    static const int kTopics[kColorEditorKindCount] = {23, 24, 25, -1, 25, 25};
    if (kind != kEditorFeature) {
        editorAddToggle(m, 1010, 352, 1034, kLabels[kind], "p", kEditorKeyShown, 'P', gColorEditor.labelsShown, " ", " ",
                        "", "", toggleTableValues, kTopics[kind]);
    }
    editorAddHeading(m, 291, "Clear Values");
    editorAddButton(m, 1026, 277, 1034, " Clear Color Table", "x", kEditorKeyShown, 'X', " ", "Color table cleared",
                    clearColorTable, 15);
    editorAddHeading(m, 221, "Table Boundaries");
    editorAddToggle(m, 1010, 204, 1034, " White boundaries", "w", kEditorKeyShown, 'W', gColorEditor.whiteBoundaries,
                    "", "", "", "", toggleWhiteBoundaries, 17);
    editorAddToggle(m, 1010, 171, 1034, " Black boundaries", "b", kEditorKeyShown, 'B', gColorEditor.blackBoundaries,
                    "", "", "", "", toggleBlackBoundaries, 18);
    addMenuFooter(m, " Main menu", 'M', "m", showColorMainMenu, 19);
}

void buildColorEditorMenus() {
    // Emptying both menus first keeps a rebuild from appending a second set of elements after the
    // old one, which would also shift every index.
    for (EditorMenu& menu : gEditorMenus) menu = EditorMenu();
    buildColorMainMenu();
    buildColorOptionsMenu();
}

// ---------------------------------------------------------------------------------------
// Pressing
// ---------------------------------------------------------------------------------------

std::string editorElementMessage(int menu, int kind, int index, int pressed) {
    // An unknown menu, kind or index gives an empty message instead of reading past a list.
    if (!validMenu(menu) || index < 0) return std::string();
    const EditorMenu& m = gEditorMenus[menu];
    if (kind == kHitButton && index < static_cast<int>(m.buttons.size())) {
        return pressed ? m.buttons[index].busyMessage : m.buttons[index].doneMessage;
    }
    if (kind == kHitToggle && index < static_cast<int>(m.toggles.size())) {
        const EditorToggle& t = m.toggles[index];
        // The state must already be the new one when a press is reported: dispatchEditorKey flips
        // the toggle first and then asks, so switching from 0 to 1 gives busyOnMessage.
        if (pressed) return t.state ? t.busyOnMessage : t.busyOffMessage;
        return t.state ? t.onMessage : t.offMessage;
    }
    if (kind == kHitRadio && index < static_cast<int>(m.radios.size())) {
        return pressed ? m.radios[index].busyMessage : m.radios[index].doneMessage;
    }
    return std::string();
}

namespace {

// After a button's callback (pressed while shownMenu was on show): the button raised with
// its done message, unless the command said a message of its own, which stays.
void finishEditorButton(bool said, int menu, int shownMenu, int index, const EditorButton& button) {
    // The button can be drawn only if its menu was on show at the press and still is. If it was
    // pressed by key from the other menu, or its command changed menus, drawing it by index would
    // paint over a different element, so at most its done message is shown.
    if (menu == gColorEditor.currentMenu && shownMenu == gColorEditor.currentMenu) {
        if (said) {
            redrawEditorElementLook(index, 1, kHitButton);
        } else {
            drawEditorElement(index, 1, kHitButton);
        }
    } else if (!said && !button.doneMessage.empty()) {
        showColorEditorMessage(button.doneMessage.c_str());
    }
}

}  // namespace

void pressEditorButton() {
    const int menu = gColorEditor.currentMenu;
    const int index = gColorEditor.hit.index;
    if (index < 0 || index >= static_cast<int>(gEditorMenus[menu].buttons.size())) return;
    // A copy, so that the callback and the messages stay valid through the command and its closing
    // step, whatever happens to the menu's list meanwhile.
    const EditorButton button = gEditorMenus[menu].buttons[index];
    // An element that answers to its key alone ignores the mouse.
    if (button.keyKind == kEditorKeyOnly) return;
    // The last field is the look: 0 while the button is held down, set to 1 in the closing step
    // once the command is over.
    gColorEditor.lastElement = EditorElementRef{menu, kHitButton, index, 0};
    drawEditorElement(index, 0, kHitButton);
    // The command runs on release, not on press. The release is taken out of the queue here, so
    // the command does not meet it as an event of its own.
    waitForLeftButton();
    // The exit leaves a detailed help page on show: the window closes anyway.
    if (!(menu == 0 && button.callback == backupColorTable)) clearDetailedMouseHelp();
    // A button callback receives 0 from the mouse and the key's code from dispatchEditorKey.
    runElementCommand([&] { if (button.callback != nullptr) button.callback(0); },
                      [&](bool said) {
                          gColorEditor.lastElement.look = 1;
                          finishEditorButton(said, menu, menu, index, button);
                      },
                      colorEditorVoice());
}

void pressEditorToggle() {
    const int menu = gColorEditor.currentMenu;
    const int index = gColorEditor.hit.index;
    if (index < 0 || index >= static_cast<int>(gEditorMenus[menu].toggles.size())) return;
    EditorToggle& toggle = gEditorMenus[menu].toggles[index];
    if (toggle.keyKind == kEditorKeyOnly) return;
    // The flip comes before the drawing and the callback, since both work with the new state: a
    // toggle at 0 is drawn as on and its callback gets 1.
    toggle.state = toggle.state ? 0 : 1;
    const int state = toggle.state;
    const EditorToggleCallback callback = toggle.callback;
    gColorEditor.lastElement = EditorElementRef{menu, kHitToggle, index, 0};
    drawEditorElement(index, 1, kHitToggle);
    waitForLeftButton();
    clearDetailedMouseHelp();
    runElementCommand([&] { if (callback != nullptr) callback(state); },
                      [](bool) { gColorEditor.lastElement.look = 1; }, colorEditorVoice());
}

void pressEditorRadio() {
    const int menu = gColorEditor.currentMenu;
    const int index = gColorEditor.hit.index;
    std::vector<EditorRadio>& radios = gEditorMenus[menu].radios;
    if (index < 0 || index >= static_cast<int>(radios.size())) return;
    // Pressing the radio already selected does nothing with the mouse. The key path has no such
    // test and runs the callback again.
    if (radios[index].selected || radios[index].keyKind == kEditorKeyOnly) return;
    // The whole group is cleared, the pressed radio included, and then the one is set, so exactly
    // one is left selected whatever the group held before.
    for (EditorRadio& r : radios) {
        if (r.group == radios[index].group) r.selected = 0;
    }
    radios[index].selected = 1;
    const EditorRadioCallback callback = radios[index].callback;
    gColorEditor.lastElement = EditorElementRef{menu, kHitRadio, index, 0};
    drawEditorRadioGroup(index);
    // With the mouse the message box is emptied and the radio's own busy and done messages are not
    // used; dispatchEditorKey shows both.
    showColorEditorMessage("");
    waitForLeftButton();
    clearDetailedMouseHelp();
    runElementCommand([&] { if (callback != nullptr) callback(); },
                      [](bool said) {
                          gColorEditor.lastElement.look = 1;
                          if (!said) showColorEditorMessage("");
                      },
                      colorEditorVoice());
}

// Returns 1 when an element took the key and 0 when none is bound to it. The main menu is searched
// before the options menu, and buttons before toggles before radios; the first match wins. Keys
// work for both menus whichever is on show: Esc pressed in the options menu finds the main menu's
// exit button, and shows its busy message because that button is not on the screen.
int dispatchEditorKey(int code) {
    restoreLastEditorElement();
    for (int menu = 0; menu < 2; ++menu) {
        EditorMenu& m = gEditorMenus[menu];
        auto bound = [&](int keyKind, int virtualKey) {
            // The kind is tested as well as the code because elements without a key carry
            // virtualKey 0, which must not match an event of code 0.
            return (keyKind == kEditorKeyShown || keyKind == kEditorKeyOnly) && virtualKey == code;
        };
        // Remembered before the command runs, because the command may be the one that changes
        // menus. The closing steps compare it with the menu on show afterwards.
        const int shownMenu = gColorEditor.currentMenu;
        for (size_t i = 0; i < m.buttons.size(); ++i) {
            if (!bound(m.buttons[i].keyKind, m.buttons[i].virtualKey)) continue;
            const EditorButton button = m.buttons[i];
            const int index = static_cast<int>(i);
            gColorEditor.lastElement = EditorElementRef{menu, kHitButton, index, 0};
            if (menu == shownMenu) drawEditorElement(index, 0, kHitButton);
            else showColorEditorMessage(button.busyMessage.c_str());
            clearDetailedMouseHelp();
            // The repeats of a key held down are used up here, so they do not start the button
            // again or reach its command.
            waitForKeyRelease(code);
            runElementCommand([&] { if (button.callback != nullptr) button.callback(code); },
                              [&](bool said) {
                                  gColorEditor.lastElement.look = 1;
                                  finishEditorButton(said, menu, shownMenu, index, button);
                              },
                              colorEditorVoice());
            // After a change of menu the recorded index would point into a menu no longer on show,
            // so the record is emptied.
            if (shownMenu != gColorEditor.currentMenu) gColorEditor.lastElement = EditorElementRef();
            return 1;
        }
        for (size_t i = 0; i < m.toggles.size(); ++i) {
            if (!bound(m.toggles[i].keyKind, m.toggles[i].virtualKey)) continue;
            EditorToggle& toggle = m.toggles[i];
            const int index = static_cast<int>(i);
            toggle.state = toggle.state ? 0 : 1;
            // State and callback are taken out by value, so the command does not depend on the
            // toggle's record staying where it is.
            const int state = toggle.state;
            gColorEditor.lastElement = EditorElementRef{menu, kHitToggle, index, 0};
            if (menu == shownMenu) drawEditorElement(index, 1, kHitToggle);
            else showColorEditorMessage(editorElementMessage(menu, kHitToggle, index, 1).c_str());
            clearDetailedMouseHelp();
            const EditorToggleCallback callback = toggle.callback;
            runElementCommand([&] { if (callback != nullptr) callback(state); },
                              [](bool) { gColorEditor.lastElement.look = 1; }, colorEditorVoice());
            if (shownMenu != gColorEditor.currentMenu) gColorEditor.lastElement = EditorElementRef();
            return 1;
        }
        for (size_t i = 0; i < m.radios.size(); ++i) {
            if (!bound(m.radios[i].keyKind, m.radios[i].virtualKey)) continue;
            const int index = static_cast<int>(i);
            for (EditorRadio& r : m.radios) {
                if (r.group == m.radios[i].group) r.selected = 0;
            }
            m.radios[i].selected = 1;
            const EditorRadioCallback callback = m.radios[i].callback;
            gColorEditor.lastElement = EditorElementRef{menu, kHitRadio, index, 0};
            // The group is redrawn only when visible, but the selection in the records has changed
            // either way, so the menu comes up right when it is next drawn.
            if (menu == shownMenu) drawEditorRadioGroup(index);
            showColorEditorMessage(m.radios[i].busyMessage.c_str());
            clearDetailedMouseHelp();
            const std::string done = m.radios[i].doneMessage;
            runElementCommand([&] { if (callback != nullptr) callback(); },
                              [&](bool said) {
                                  gColorEditor.lastElement.look = 1;
                                  if (!said) showColorEditorMessage(done.c_str());
                              },
                              colorEditorVoice());
            if (shownMenu != gColorEditor.currentMenu) gColorEditor.lastElement = EditorElementRef();
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Callbacks
// ---------------------------------------------------------------------------------------

void selectColorSystem(int system) {
    // Going from RGB to HSV sets previousSystem to RGB, system to HSV and convert to 1, which
    // tells the rebuild that the current colour is still in the old system. If the system is
    // chosen again, convert is not raised and the bars are merely rebuilt and redrawn.
    CurrentColor& c = gColorEditor.color;
    if (system != c.system) {
        c.previousSystem = c.system;
        c.system = system;
        c.convert = 1;
    }
    rebuildColorBars(c);
    drawBarPointers();
    drawBarLabels();
    drawCurrentColorBox();
    drawColorBars();
    // The values column is written in the current system, so it is out of date after a change.
    if (gColorEditor.valuesShown) drawTableColorValues();
    // Lowered last, so the next rebuild does not convert the same colour a second time.
    c.convert = 0;
}

void selectRgbModel() { selectColorSystem(kColorModelRgb); }
void selectHsvModel() { selectColorSystem(kColorModelHsv); }
void selectCmyModel() { selectColorSystem(kColorModelCmy); }
void selectHlsModel() { selectColorSystem(kColorModelHls); }

void selectColorEditorPage(int page) {
    // Other kinds have no pages, so the call leaves them untouched.
    if (gColorEditor.kind != kEditorZone) return;
    // Pages count from 0, so the last is the number of pages less one: 256 entries at 64 rows a
    // page would give 256 / 64 - 1 = 3. Numbers outside are brought to the nearest page.
    gColorEditor.page = std::clamp(page, 0, kZoneColorTableSize / kRowsPerPage - 1);
    // The undo memories name rows of the page they were made on.
    forgetEditorMemories();
    if (gColorEditor.indicesShown) drawTableIndices();
    if (gColorEditor.valuesShown) drawTableColorValues();
    if (gColorEditor.labelsShown) drawTableLabels();
    drawColorTable();
}

// The argument is the key code or 0 for the mouse, and makes no difference here.
void showColorMainMenu(int) { drawEditorMenu(0); }
void showColorOptionsMenu(int) { drawEditorMenu(1); }

void toggleColorIndices(int state) {
    gColorEditor.indicesShown = state;
    clearDetailedMouseHelp();
    if (state) {
        drawTableIndices();
    } else {
        // Removing the indices clears the whole strip, and the values or labels standing in it go
        // too, so whichever is on is drawn again. indicesShown is already 0, which keeps
        // redrawLeftStrip from putting the indices back.
        redrawLeftStrip();
        if (gColorEditor.valuesShown) drawTableColorValues();
        if (gColorEditor.labelsShown) drawTableLabels();
    }
    showColorEditorMessage(state ? "Color Indices displayed" : "Color Indices removed");
}

void toggleColorValues(int state) {
    gColorEditor.valuesShown = state;
    // Values and labels are never shown together. The labels flag goes to 0 in both directions,
    // and the strip is cleared before the values are drawn, so no old text stays under them.
    gColorEditor.labelsShown = 0;
    switchOptionsToggleOff(toggleTableValues);
    redrawLeftStrip();
    if (state) drawTableColorValues();
    char text[64];
    // The name is that of the system in use, so with RGB the message reads "RGB values displayed".
    std::snprintf(text, sizeof text, state ? "%s values displayed" : "%s values removed",
                  colorSystemName(gColorEditor.color.system));
    showColorEditorMessage(text);
}

void toggleTableValues(int state) {
    gColorEditor.labelsShown = state;
    gColorEditor.valuesShown = 0;
    // The mirror of toggleColorValues: the values toggle is put out in the menu record as well as
    // in the flag, or the menu would show both as on.
    switchOptionsToggleOff(toggleColorValues);
    redrawLeftStrip();
    if (state) drawTableLabels();
    static const char* const kWhat[kColorEditorKindCount] = {"Property values", "Zone values", "Z values", "",
                                                             "Time values", "Data file names"};
    std::string text = std::string(kWhat[gColorEditor.kind]) + (state ? " displayed" : " removed");
    showColorEditorMessage(text.c_str());
}

void clearColorTable(int) {
    const int size = editorTableSize(gColorEditor.kind);
    // Every entry of the kind's table is set, including those on pages not on show, with 1 in all
    // three components. The slots alone are changed; the kind's stored table and its file name
    // stay as they were.
    for (int i = 0; i < size; ++i) setColorSlot(kTableSlotBase + i, 1, 1, 1);
    gColorEditor.modified = 1;
    drawColorTable();
    if (gColorEditor.valuesShown) drawTableColorValues();
    clearDetailedMouseHelp();
}

void toggleWhiteBoundaries(int state) {
    gColorEditor.whiteBoundaries = state;
    // One kind of boundary at most is on. The table is redrawn after both flags are set, so that
    // the old lines go and the new ones come in a single drawing.
    gColorEditor.blackBoundaries = 0;
    switchOptionsToggleOff(toggleBlackBoundaries);
    drawColorTable();
    showColorEditorMessage(state ? "White boundaries displayed" : "White boundaries removed");
}

void toggleBlackBoundaries(int state) {
    gColorEditor.blackBoundaries = state;
    gColorEditor.whiteBoundaries = 0;
    switchOptionsToggleOff(toggleWhiteBoundaries);
    drawColorTable();
    showColorEditorMessage(state ? "Black boundaries displayed" : "Black boundaries removed");
}

// ---------------------------------------------------------------------------------------
// Colour files
// ---------------------------------------------------------------------------------------

void loadColorFileIntoEditor(int) {
    // No choice means no load: the message is blanked and the table is left as it is.
    std::optional<std::string> chosen = chooseColorFile(editorFileType(gColorEditor.kind));
    if (!chosen) {
        showColorEditorMessage(" ");
        return;
    }
    loadColorFileByName(*chosen);
}

void loadColorFileByName(const std::string& name) {
    const int kind = gColorEditor.kind;
    const int size = editorTableSize(kind);
    std::string loadedName = name;
    int status = 0;
    // All the branches below put their colours into this buffer first, and the slots are written
    // from it at the end. It must be large enough for the table of any kind.
    RgbColor table[kMaxEditorTable] = {};
    // Errors left from earlier work are dropped, so that sayColorFileFault speaks of this load.
    clearErrors();
    if (kind == kEditorProperty && gPropertySet.count() > 0) {
        // The property set reads the file for every model that shows the property.
        status = gPropertySet.loadColorTable(name);
        std::copy(gPropertySet.mirror.colorTable, gPropertySet.mirror.colorTable + kColorTableSize, table);
    } else if (kind == kEditorProperty) {
        // With no property set the buffer starts from the colours now in the slots, so entries the
        // loader leaves alone keep their present colour.
        for (int i = 0; i < size; ++i) getColorSlot(kTableSlotBase + i, &table[i].red, &table[i].green, &table[i].blue);
        loadColorFile(kColorKindProperty, loadedName, table, size, status);
    } else {
        // The other kinds load straight into their stored name and table. The name is read back
        // after the load, since the loader may have put another one there, and the message below
        // goes by it.
        std::string& stored = *editorKindFileName(kind);
        stored = name;
        RgbColor* global = editorKindTable(kind);
        loadColorFile(editorColorTableKind(kind), stored, global, size, status);
        loadedName = stored;
        keepColorFileFullPath(kind, status);
        std::copy(global, global + size, table);
    }
    // Status 2 is a file that cannot be read, 3 one with an incomplete line. Both leave before the
    // slots are written, so the redraw shows the colours the editor had.
    if (status == 2 || status == 3) {
        beep();
        // The box keeps its short form; the file and why it cannot be taken go to standard
        // error and the log.
        sayColorFileFault();
        showQuoted(status == 2 ? "Unable to read~" : "Line incomplete in~", name, "");
        drawColorTable();
        return;
    }
    if (loadedName == "defaults") showColorEditorMessage("Program default colors~loaded");
    else showQuoted("", loadedName, " displayed");
    for (int i = 0; i < size; ++i) setColorSlot(kTableSlotBase + i, table[i].red, table[i].green, table[i].blue);
    clearReversedFlag(kind);
    // The slots now differ from what they held before, so the table counts as modified although it
    // matches a file.
    gColorEditor.modified = 1;
    drawColorTable();
    if (gColorEditor.valuesShown) drawTableColorValues();
}

void saveColorFile(int) {
    const char* extension = colorFileExtension(gColorEditor.kind);
    char question[128];
    std::snprintf(question, sizeof question, "Please enter %s file name to~save, then press <return>", extension);
    std::string answer;
    // The typed name stands in the status window under the question, the extension after it.
    if (!promptText(question, 15, 566, kColorEditorWindowId, extension, kPromptFileName, &answer)) {
        showColorEditorMessage("Save color file cancelled");
        return;
    }
    saveEditedColorsAs(answer);
}

// Returns 1 when the file was written and 0 when anything stopped it. The refusals come in order
// before the overwrite question, so the user is not asked about a file that could not be written
// anyway; names held and stored change only after a successful write.
int saveEditedColorsAs(const std::string& typedName) {
    const int kind = gColorEditor.kind;
    // The file is always a colour file of the kind: the extension is appended unless typed.
    const std::string name = withExtension(typedName, colorFileExtension(kind));
    // The variables are expanded after the extension is on, so the path tested, written and
    // remembered below is the full final one.
    std::optional<std::string> expanded = expandEnvPath(name.c_str());
    if (!expanded) {
        beep();
        showQuoted("Unknown variable in~", name, "~Nothing saved");
        return 0;
    }
    const std::string path = *expanded;
    // No file read in this run (a data set's, a model's, another kind's colour file), nor the
    // capture file or the log, is written over with a colour table; a file read as a table
    // of this kind may take it back.
    if (const std::string refused = heldFileRefusal(path.c_str(), editorTableOwner(kind)); !refused.empty()) {
        beep();
        showColorEditorMessage(refused.c_str());
        return 0;
    }
    // What no answer could let through (a folder, a pipe, a device, a loop of links, another
    // user's file in a sticky folder) is said as it is, before the overwrite question.
    if (const std::string refused = refusalBeforeAsking(path); !refused.empty()) {
        beep();
        sayWriteFailure(refused);
        showColorEditorMessage(refused.c_str());
        return 0;
    }
    if ((checkFileAccess(path.c_str(), "w") & kAccessWrite) == 0) {
        beep();
        // Said on standard error too, as every refused save.
        showQuoted("", path, "~cannot be saved because~it does not have write~permission!");
        sayWriteFailure("\"" + path + "\" cannot be saved because it does not have write permission!");
        return 0;
    }
    if (!confirmOverwrite(path, kColorEditorWindowId)) return 0;
    const int size = editorTableSize(kind);
    RgbColor table[kMaxEditorTable];
    // The colours come from the slots, not from the kind's stored table, so what is saved is what
    // the editor holds, edits included.
    for (int i = 0; i < size; ++i) getColorSlot(kTableSlotBase + i, &table[i].red, &table[i].green, &table[i].blue);
    WriteNotice notice;
    // Cleared just before the write, so that getErrorText below gives the reason for this failure
    // and not an older one.
    clearErrors();
    // Only a Z table passes its levels along with the colours; the other kinds pass null. A result
    // other than 0 is a failure.
    if (writeColorTable(path.c_str(), table, size, kind == kEditorZ ? gZColorLevels : nullptr, &notice) != 0) {
        beep();
        // The file and why, where the user looks.
        const std::string reason = reasonAfterName(getErrorText(), path);
        showQuoted("Unable to save~", path, ("~" + reason).c_str());
        sayWriteFailure("Unable to save \"" + path + "\": " + reason);
        return 0;
    }
    // A file with other names, in a folder others may change, became a new file, or a bit of
    // its access could not be kept: said.
    showQuoted("", path, (" saved" + savedNoticeLines(notice)).c_str());
    // The table is now the saved file's: the file it came from is let go, as a load in its
    // place lets it go; of the property tables, which are many, a file another property's
    // table still names stays held.
    if (kind == kEditorProperty) {
        if (gPropertySet.count() > 0) {
            // The new name must be set before releaseUnshownColorFiles runs: until then the active
            // property still names the old file, which would stay held.
            gPropertySet.setColorFileName(makeModelFullPath(path.c_str()));
            clearReversedFlag(kind);
        }
        gPropertySet.releaseUnshownColorFiles();
    } else {
        // This must come before holdReadFile below. Both use the same owner, so releasing
        // afterwards would let go of the file just saved as well.
        releaseHeldFileOwner(editorTableOwner(kind));
        *editorKindFileName(kind) = path;
        keepColorFileFullPath(kind, 0);
        clearReversedFlag(kind);
    }
    holdReadFile(path, HeldFile::Read, editorTableOwner(kind));
    return 1;
}

void deleteColorFile(int) {
    int answer = 0;
    const std::string chosen = chooseFileFromDirectory(nullptr, 0, nullptr, &answer, 0, editorFileType(gColorEditor.kind));
    // An empty name and either of these two answers end the command with nothing deleted.
    if (chosen.empty() || answer == -100 || answer == -101) {
        showColorEditorMessage(" ");
        return;
    }
    deleteColorFileByName(chosen);
}

namespace {

// The words for what an editor kind's table is, in a refusal.
const char* editorTableWords(int kind) {
    // The order must follow the kind numbers up to kEditorUniform, since the kind is the index.
    static const char* const kWords[] = {"a property's color table", "the zone color table", "the Z color table",
                                         "the feature color table", "the time color table",
                                         "the uniform color table"};
    return kind >= 0 && kind <= kEditorUniform ? kWords[kind] : "a color table";
}

// Why path may not be deleted, naming who holds it, or "" when nothing the run holds is
// there: a file read and still held (a model, a data set, another kind's colour file, the
// capture file, the log) or the table of the editor's own kind, by whatever name it is chosen.
std::string deletionRefusal(const std::string& path, int kind) {
    // The check is made twice. With the owner given, a file held for this kind's own table is let
    // pass, so a refusal here means another holder. Without it, only that own table can still be
    // refused, and it gets words of its own: a zone table in use, deleted from the zone editor, is
    // named as "the zone color table in use".
    if (std::string refused = heldFileRefusal(path.c_str(), editorTableOwner(kind)); !refused.empty()) return refused;
    if (heldFileRefusal(path.c_str()).empty()) return std::string();
    return "Error: " + refusedFileName(path.c_str()) + " is~" + editorTableWords(kind) + " in use:~it is not deleted.";
}

}  // namespace

// Returns 1 only when the file is gone. The path is used as given: unlike a save, no extension is
// added and no variable expanded.
int deleteColorFileByName(const std::string& path) {
    // Nothing the run holds is deleted under it, not even the table this editor shows.
    if (const std::string refused = deletionRefusal(path, gColorEditor.kind); !refused.empty()) {
        beep();
        showColorEditorMessage(refused.c_str());
        return 0;
    }
    if ((checkFileAccess(path.c_str(), "w") & kAccessWrite) == 0) {
        beep();
        showQuoted("", path, "~cannot be deleted because~it does not have delete~permission!");
        return 0;
    }
    // A file that passed the checks can still fail to go, so the result decides between the two
    // messages.
    if (std::remove(path.c_str()) != 0) {
        showQuoted("Unable to delete~", path, "");
        return 0;
    }
    showQuoted("", path, " deleted");
    return 1;
}
