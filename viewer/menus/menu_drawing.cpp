// The menu window's drawing: the frame of a menu, its elements in order, the status box,
// labels and key texts, front marks, and the show and paint entry points.
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_help.h"

#include <GL/gl.h>

#include <vector>

#include "platform/gl_buffers.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_dispatch.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_system.h"
#include "viewer/menus/menu_values.h"
#include "viewer/menus/menu_widgets.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"

// ---------------------------------------------------------------- state

MenuColors gMenuColors;
int gMenuDrawSuspended = 0;
int gMenuDragRedraw = 0;

void setMenuColors() { gMenuColors = MenuColors(); }

void connectMenuSystem() {
    // A message or prompt drawn in the status box takes the place of a help page there.
    setMenuStatusBoxPainter([] {
        forgetShownHelpPage();
        drawMenuStatusBox();
    });
    setMenuMessageAreaClearer(clearMenuMessageArea);
    setMenuPromptSource(menuPromptMessage);
    setAnswerPrompt(promptAnswer);
    gSceneHooks.initMenu = initMenu;
    installMenuCommandHooks();
    setCycleEntryChooser(runCycleEntryList);
    gSceneHooks.promptText = [](const char* question, std::string& answer) {
        return promptAnswer(question != nullptr ? question : "", promptLineY(question), &answer);
    };
    gSceneHooks.promptWords = [](const char* question, std::string& answer) {
        return promptAnswerWithBlanks(question != nullptr ? question : "", promptLineY(question), &answer);
    };
    gSceneHooks.promptFileName = [](const char* question, std::string& answer) {
        return promptFileName(question, nullptr, &answer);
    };
}

namespace {

// Fixed colours of the frame.
const int kBevelLight[3] = {205, 205, 205};
const int kBevelDark[3] = {70, 70, 70};
const int kRuleDark[3] = {40, 40, 40};
const int kRuleLight[3] = {215, 215, 215};
const int kStatusDark[3] = {50, 50, 50};
const int kStatusLight[3] = {225, 225, 225};
const int kKeyFrameDark[3] = {60, 60, 60};
const int kKeyFrameLight[3] = {195, 195, 195};
const int kGreyedText[3] = {45, 45, 45};
const int kGreyedShadow[3] = {220, 220, 220};

const char* const kStatusCaption = "Status  Window";

}  // namespace

// ---------------------------------------------------------------- design units

float menuScaleX() {
    float scale = gMenuWindowGeometry.scaleX;
    return gMenuWindowGeometry.width > 0 && scale > 0.0f ? scale : 1.0f;
}

int menuTextWidth(int font, const std::string& text) {
    if (text.empty()) return 0;
    return static_cast<int>(static_cast<float>(measureTextInFont(font, text)) / menuScaleX());
}

int centredMenuX(int font, const std::string& text) {
    float width = gMenuWindowGeometry.width > 0 ? static_cast<float>(gMenuWindowGeometry.width) : 310.0f;
    float pixels = static_cast<float>(measureTextInFont(font, text));
    return 970 + static_cast<int>((width - pixels) / 2.0f / menuScaleX());
}

void setMenuColor(const int rgb[3]) { setColorRgb(rgb[0], rgb[1], rgb[2]); }

// ---------------------------------------------------------------- labels and key texts

void drawMenuLabel(const std::string& text, int x, int y, int enabled) {
    if (text.empty()) return;
    if (enabled) {
        setMenuColor(gMenuColors.label);
        drawGlText(text, static_cast<float>(x), static_cast<float>(y));
        return;
    }
    setMenuColor(kGreyedShadow);
    drawGlText(text, static_cast<float>(x + 1), static_cast<float>(y - 1));
    setMenuColor(kGreyedText);
    drawGlText(text, static_cast<float>(x), static_cast<float>(y));
}

KeyLabelParts formatKeyLabel(const std::string& keyLabel, int modifier) {
    KeyLabelParts parts;
    std::vector<std::string> split;
    int count = keyLabel.empty() ? 0 : splitMessageLines(keyLabel, &split);
    std::string first = count > 0 ? split[0] : std::string();
    std::string second = count > 1 ? split[1] : std::string();
    if (modifier == kMenuModCtrl || modifier == kMenuModAlt) {
        bool ctrl = modifier == kMenuModCtrl;
        parts.text[0] = ctrl ? "^" : "Alt";
        parts.font[0] = ctrl ? 1 : 5;
        parts.yOffset[0] = ctrl ? -15 : -11;
        if (count > 1) {
            parts.text[1] = second;
            parts.font[1] = 6;
        } else {
            parts.text[1] = first;
            parts.font[1] = 1;
        }
    } else {
        parts.text[0] = first;
        parts.text[1] = second;
    }
    for (int i = 0; i < 2; ++i) parts.width[i] = menuTextWidth(parts.font[i], parts.text[i]);
    return parts;
}

void drawElementLabel(const std::string& label, int labelX, const std::string& keyLabel, int modifier, int y,
                      int enabled, bool field) {
    selectFont(1);
    drawMenuLabel(label, labelX, field ? y + 3 : y - 15, enabled);
    if (keyLabel.empty()) return;
    KeyLabelParts parts = formatKeyLabel(keyLabel, modifier);
    const int base = field ? y + 16 : y;
    const int xk = labelX + menuTextWidth(1, label) + 6;
    const int right = xk + parts.width[0] + parts.width[1] + 7;
    setMenuColor(kKeyFrameDark);
    drawLine2d(xk - 2, base - 21, xk - 2, base);
    drawLine2d(xk - 2, base, right, base);
    setMenuColor(kKeyFrameLight);
    drawLine2d(xk - 2, base - 21, right, base - 21);
    drawLine2d(right, base - 21, right, base);
    selectFont(parts.font[0]);
    drawMenuLabel(parts.text[0], xk + 2, base + parts.yOffset[0], enabled);
    selectFont(parts.font[1]);
    drawMenuLabel(parts.text[1], xk + parts.width[0] + 2, base + parts.yOffset[1], enabled);
}

// ---------------------------------------------------------------- frame parts

namespace {

// The panel: filled, with a raised bevel four pixels wide.
void drawMenuBackground() {
    setMenuColor(gMenuColors.panel);
    fillRect(970, 0, 1280, 1024);
    for (int i = 0; i < 4; ++i) {
        setMenuColor(kBevelLight);
        drawLine2d(970 + i, i, 970 + i, 1024);
        drawLine2d(970, 1024 - i, 1280 - i, 1024 - i);
        setMenuColor(kBevelDark);
        drawLine2d(971 + i, i, 1277, i);
        drawLine2d(1277 + i, 0, 1277 + i, 1023 - i);
    }
}

// The engraved frame around a centred text from left to right at baseline y, with its frame
// spanning bottom..top, and the two rules out to the panel's edges.
void drawEngravedFrame(int left, int right, int y, int bottom, int top) {
    const int t = left, r = right;
    setMenuColor(kRuleDark);
    for (int rule : {y + 5, y + 6}) {
        drawLine2d(978, rule, t - 10, rule);
        drawLine2d(r + 10, rule, 1272, rule);
    }
    for (int line : {bottom + 1, bottom + 2, top - 1, top}) drawLine2d(t - 9, line, r + 9, line);
    for (int column : {t - 10, t - 9}) drawLine2d(column, bottom, column, top);
    for (int column : {r + 8, r + 9}) drawLine2d(column, bottom + 1, column, top);
    setMenuColor(kRuleLight);
    drawLine2d(978, y + 4, t - 11, y + 4);
    drawLine2d(r + 10, y + 4, 1272, y + 4);
    drawLine2d(t - 10, bottom, r + 10, bottom);
    drawLine2d(t - 8, top - 2, r + 7, top - 2);
    drawLine2d(t - 8, bottom + 2, t - 8, top - 2);
    drawLine2d(r + 10, bottom - 1, r + 10, y + 4);
    drawLine2d(r + 10, y + 7, r + 10, top);
}

// A text centred across the panel in font 3 inside its engraved frame.
void drawFramedText(const std::string& text, int y, int bottom, int top, int solid) {
    selectFont(3);
    int left = centredMenuX(3, text);
    int right = left + menuTextWidth(3, text);
    drawEngravedFrame(left, right, y, bottom, top);
    drawMenuLabel(text, left, y, solid);
}

void drawMenuTitle(const MenuPanel& panel) { drawFramedText(panel.title, 1002, 997, 1017, 1); }

void drawMenuHeading(const MenuHeading& heading) {
    if (heading.framed) {
        drawFramedText(heading.text, heading.y, heading.y - 8, heading.y + 16, heading.solid);
        return;
    }
    selectFont(1);
    drawMenuLabel(heading.text, heading.x, heading.y, heading.solid);
}

void drawSeparator(int y) {
    setMenuColor(kRuleDark);
    drawLine2d(978, y + 1, 1272, y + 1);
    drawLine2d(978, y, 1272, y);
    setMenuColor(kRuleLight);
    drawLine2d(978, y - 1, 1272, y - 1);
}

bool isIndexIn(int element, const int (&indices)[3]) {
    return element >= 0 && (indices[0] == element || indices[1] == element || indices[2] == element);
}

// The place of a slider named by kind and index in the menu; false when there is none.
bool sliderPlace(int menu, const MenuSliderRef& ref, int* x, int* y) {
    const MenuPanel& panel = gMenuPanels[menu];
    const MenuElementCounts& counts = gMenuCounts[menu];
    if (ref.index < 0) return false;
    if (ref.kind == kMenuKindSlider && ref.index < counts.sliders) {
        *x = panel.sliders[ref.index].x;
        *y = panel.sliders[ref.index].y;
        return true;
    }
    if (ref.kind == kMenuKindRangeSlider && ref.index < counts.rangeSliders) {
        *x = panel.rangeSliders[ref.index].x;
        *y = panel.rangeSliders[ref.index].y;
        return true;
    }
    if (ref.kind == kMenuKindTripleSlider && ref.index < counts.tripleSliders) {
        *x = panel.tripleSliders[ref.index].x;
        *y = panel.tripleSliders[ref.index].y;
        return true;
    }
    return false;
}

// The "F" mark of one axis beside the slider at (x, y), on the side the eye looks from.
void drawFrontMark(int axis, int x, int y) {
    setMenuColor(gMenuColors.panel);
    fillRect(x - 20, y, x - 4, y + 18);
    fillRect(x + 232, y, x + 246, y + 18);
    const WindowRecord* record = getWindowRecord(gMainWindowId);
    int side = record != nullptr ? record->cutSide[axis] : -1;
    if (side != 0 && side != 1) return;
    selectFont(5);
    drawMenuLabel("F", side == 0 ? x - 17 : x + 234, y + 7, 1);
}

}  // namespace

void drawMenuStatusBox() {
    setMenuColor(gMenuColors.panel);
    fillRect(978, 868, 1272, 992);
    setMenuColor(kStatusLight);
    for (int k = 0; k < 3; ++k) {
        drawLine2d(977, 867 + k, 1273, 867 + k);
        drawLine2d(1271 + k, 867, 1271 + k, 993);
    }
    setMenuColor(kStatusDark);
    for (int k = 0; k < 3; ++k) {
        drawLine2d(977 + k, 867, 977 + k, 993);
        drawLine2d(977, 993 - k, 1273, 993 - k);
    }
    selectFont(7);
    setMenuColor(gMenuColors.label);
    drawGlText(kStatusCaption, static_cast<float>(centredMenuX(7, kStatusCaption)), 981.0f);
    if (gDeferredMode) {
        setColorRgb(240, 240, 240);
        fillRect(1175, 978, 1267, 990);
        setMenuColor(gMenuColors.label);
        drawRectOutline(1175, 978, 1267, 990);
        selectFont(5);
        drawGlText("deferred mode", 1179.0f, 980.0f);
    }
}

void clearMenuMessageArea(int framed) {
    if (getWindowHandle(gMainWindowId) == nullptr) return;
    int previous = getCurrentWindow();
    makeWindowCurrent(gMainWindowId);
    int previousFront = switchToFrontBuffer(gMainWindowId, 1);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_LINE_STIPPLE);
    pushOverlayProjection(-0.5f, 1280.5f, -0.5f, 1024.5f);
    glDisable(GL_DEPTH_TEST);
    if (framed) {
        setColorRgb(1, 1, 1);
        fillRect(978, 870, 1272, 994);
        setColorRgb(255, 255, 255);
        drawRectOutline(978, 870, 1272, 994);
        // Centred in the menu strip as the model window shows it (1280 units across).
        const WindowRecord& record = *getWindowRecord(gMainWindowId);
        float scale = record.width > 0 ? static_cast<float>(record.width) / 1280.0f : 1.0f;
        float pixels = static_cast<float>(measureTextInFont(7, kStatusCaption));
        int x = 970 + static_cast<int>((310.0f * scale - pixels) / 2.0f / scale);
        selectFont(7);
        drawGlText(kStatusCaption, static_cast<float>(x), 983.0f);
    } else {
        GLfloat background[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, background);
        glColor3f(background[0], background[1], background[2]);
        fillRect(970, 865, 1280, 1000);
    }
    popOverlayProjection();
    glPopAttrib();
    glFlush();
    restoreDrawBuffer(gMainWindowId, previousFront);
    if (previous >= 0 && previous != getCurrentWindow() && getWindowHandle(previous) != nullptr) {
        makeWindowCurrent(previous);
    }
}

int isSliceTargetChairMode() {
    // With a 3D grid as the slicing target (the loaded grid chosen, or a primary grid) the
    // grid's own chair mode decides, as it does for the grid's drawing; else the scene's.
    if (gSliceTargetGrid && gGrid3dModel != nullptr) return gGrid3dModel->chairMode != 0;
    return gDisplaySettings.chairmode != 0;
}

void menuRedrawFrontMarks(int window, int toFront) {
    if (!gWindowLayout.menuShown) return;
    const int menu = gCurrentMenu;
    bool marked = menu == 1 || (menu == 18 && gGrid3dModel != nullptr) || menu == 19;
    if (!marked) return;
    if (window >= 0) {
        if (getWindowHandle(window) == nullptr) return;
        makeWindowCurrent(window);
    }
    GLint previousBuffer = GL_BACK;
    bool front = toFront && gMenuDoubleBuffered;
    if (front) {
        glGetIntegerv(GL_DRAW_BUFFER, &previousBuffer);
        glDrawBuffer(GL_FRONT);
    }
    bool chair = isSliceTargetChairMode() != 0;
    for (int axis = 0; axis < 3; ++axis) {
        MenuSliderRef ref;
        if (menu == 1) {
            // All three marks at the Z slicing slider: the one left standing is Z's.
            ref.kind = chair ? kMenuKindTripleSlider : kMenuKindRangeSlider;
            ref.index = chair ? gMenuRoles.manipulateChairSlice[2] : gMenuRoles.manipulateSlice[2];
        } else if (menu == 18) {
            ref = gMenuRoles.grid3dSlice[axis];
        } else {
            ref = gMenuRoles.cursorPosition[axis];
        }
        int x = 0, y = 0;
        if (sliderPlace(menu, ref, &x, &y)) drawFrontMark(axis, x, y);
    }
    if (menu == 1) {
        for (int axis = 0; axis < 3; ++axis) {
            int kind = chair ? kMenuKindTripleSlider : kMenuKindRangeSlider;
            int index = chair ? gMenuRoles.manipulateChairSlice[axis] : gMenuRoles.manipulateSlice[axis];
            int count = chair ? gMenuCounts[1].tripleSliders : gMenuCounts[1].rangeSliders;
            if (index >= 0 && index < count) drawSliderPart(index, kind, 2, 0, 0);
        }
    }
    if (front) {
        glFlush();
        glDrawBuffer(static_cast<GLenum>(previousBuffer));
    }
}

// ---------------------------------------------------------------- the whole menu

int drawMenu(int window, int repeatMessage) {
    if (window != kMenuWindowId && window != kMenuTwinWindowId) return 0;
    if (getWindowHandle(window) == nullptr) return 0;
    const int menu = gCurrentMenu;
    if (menu < 0 || menu >= kMenuCount) return 0;
    const MenuPanel& panel = gMenuPanels[menu];
    const MenuElementCounts& counts = gMenuCounts[menu];

    // 1. The window's context, its design space, a cleared buffer.
    setupMenuProjection(window, window == kMenuWindowId ? gMenuWindowGeometry : gMenuTwinGeometry);
    // A window's first drawing goes straight to its front buffer, as a drag's redraws do:
    // the back buffer would only be copied there, and its first use (the driver fills in
    // its memory) can wait for the next whole drawing (at the start, after the model's first
    // frame).
    static PlatformWindow drawnBefore[2] = {nullptr, nullptr};
    PlatformWindow& drawn = drawnBefore[window == kMenuWindowId ? 0 : 1];
    const bool firstDrawing = drawn != getWindowHandle(window);
    drawn = getWindowHandle(window);
    bool swap = gMenuDoubleBuffered && !gMenuDragRedraw && !firstDrawing;
    glDrawBuffer(swap ? GL_BACK : GL_FRONT);
    setHalftoneStipple(0);
    glClear(GL_COLOR_BUFFER_BIT);

    // 2..5. Panel, status box, title, headings.
    drawMenuBackground();
    drawMenuStatusBox();
    drawMenuTitle(panel);

    for (int i = 0; i < counts.headings; ++i) drawMenuHeading(panel.headings[i]);

    // 6..7. Buttons, toggles, radios (keyboard-only entries are not drawn).
    for (int i = 0; i < counts.buttons; ++i) drawMenuSwitch(kMenuKindButton, i);
    for (int i = 0; i < counts.toggles; ++i) drawMenuSwitch(kMenuKindToggle, i);
    for (int i = 0; i < counts.radios; ++i) drawMenuSwitch(kMenuKindRadio, i);

    // 8. Sliders; MANIPULATE's slicing sliders in the form chair mode calls for.
    bool chair = isSliceTargetChairMode() != 0;
    for (int i = 0; i < counts.sliders; ++i) drawSlider(i);
    for (int i = 0; i < counts.rangeSliders; ++i) {
        if (menu == 1 && chair && isIndexIn(i, gMenuRoles.manipulateSlice)) continue;
        drawRangeSlider(i);
    }
    for (int i = 0; i < counts.tripleSliders; ++i) {
        if (menu == 1 && !chair && isIndexIn(i, gMenuRoles.manipulateChairSlice)) continue;
        drawTripleSlider(i);
    }

    // 9. Dials, then value fields.
    for (int i = 0; i < counts.dials; ++i) drawDial(i);
    for (int i = 0; i < counts.fields; ++i) {
        if (panel.fields[i].keyKind == kMenuKeyboardOnly) continue;
        drawValueField(i, 2);
    }

    // 10..11. Separator rules, front marks.
    for (int i = 0; i < counts.separators; ++i) drawSeparator(panel.separators[i]);
    menuRedrawFrontMarks(-1, 0);

    // 12..13. Show it, then the message the status box lost.
    if (swap) {
        // The message box and the element redraws draw into the front buffer between full
        // draws: it must hold this picture too.
        platformCopyBackToFront(getWindowHandle(window));
        swapBuffers();
    } else {
        glFlush();
    }
    if (gMenuDoubleBuffered) glDrawBuffer(GL_BACK);
    if (window == kMenuWindowId) {
        // The status box was cleared: the help page it held, or else the last message, again.
        if (!repeatMessage) {
            forgetShownHelpPage();
        } else if (!repeatShownHelpPage()) {
            repeatLastMessage();
        }
    }
    return 1;
}

// ---------------------------------------------------------------- showing and painting

namespace {

bool canDrawMenus() { return !gMenuDrawSuspended && gWindowLayout.menuShown; }

bool showsTwin() {
    return gWindowLayout.sideBySideStereo && getWindowHandle(kMenuTwinWindowId) != nullptr;
}

// Draws into window and makes the window that was current current again.
int drawMenuKeepingWindow(int window, int repeatMessage) {
    int previous = getCurrentWindow();
    int result = drawMenu(window, repeatMessage);
    if (previous >= 0 && previous != getCurrentWindow() && getWindowHandle(previous) != nullptr) {
        makeWindowCurrent(previous);
    }
    return result;
}

}  // namespace

int showMenu(int menu, int repeatMessage) {
    if (!canDrawMenus()) return 0;
    if (menu < 0 || menu >= kMenuCount) return 0;
    gMenuPressPhase = 1;
    if (menu != gLastMenuAction.menu) gMenuChanged = 1;
    gCurrentMenu = menu;
    int result = drawMenuKeepingWindow(kMenuWindowId, repeatMessage);
    if (showsTwin()) result = drawMenuKeepingWindow(kMenuTwinWindowId, repeatMessage);
    return result;
}

void paintMenuWindow(int repeatMessage) {
    if (!canDrawMenus()) return;
    gMenuPressPhase = 1;
    drawMenuKeepingWindow(kMenuWindowId, repeatMessage);
}

void paintMenuTwinWindow(int repeatMessage) {
    if (!canDrawMenus() || !showsTwin()) return;
    gMenuPressPhase = 1;
    drawMenuKeepingWindow(kMenuTwinWindowId, repeatMessage);
}
