// The help pages of the menu elements, shown in the menu window's status box.
#include "viewer/menus/menu_help.h"

#include <GL/gl.h>

#include "viewer/menus/help_pages.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/windows.h"

namespace {

// The fixed topics of the parts that carry none of their own.
constexpr int kSliderArrowTopic = 74;
constexpr int kSteppedValueBoxTopic = 75;
constexpr int kContinuousValueBoxTopic = 76;
constexpr int kDialArrowTopic = 132;
constexpr int kDialValueBoxTopic = 133;

// The first line's baseline by line count (1 .. 7); each further line stands 14 units lower.
constexpr int kFirstBaseline[kHelpPageLines] = {930, 940, 945, 952, 954, 962, 966};
constexpr int kLineSpacing = 14;
const int kHelpColour[3] = {110, 0, 0};

// The topic of the page the status box holds, while it holds one.
bool gHelpPageShown = false;
// Read only while gHelpPageShown is true; forgetting the page leaves the old number here.
int gShownHelpTopic = -1;

// A step count of -1 marks a continuous slider; any other count is a stepped one.
int valueBoxTopic(int stepCount) { return stepCount == -1 ? kContinuousValueBoxTopic : kSteppedValueBoxTopic; }

}  // namespace

int helpTopicOfElement(int partState) {
    const int element = gMenuHit.element;
    // A hit that names no menu is taken to be on the current one.
    const int menu = gMenuHit.menu >= 0 ? gMenuHit.menu : gCurrentMenu;
    if (element < 0 || menu < 0 || menu >= kMenuRecordCount) return -1;
    const MenuPanel& panel = gMenuPanels[menu];
    // Converted only after the negative test above, since -1 would turn into a huge index. The
    // cases then compare it with the size of their own element list.
    const size_t i = static_cast<size_t>(element);
    switch (partState) {
    case 1: return i < panel.buttons.size() ? panel.buttons[i].helpTopic : -1;
    case 2: return i < panel.toggles.size() ? panel.toggles[i].helpTopic : -1;
    case 3: return i < panel.radios.size() ? panel.radios[i].helpTopic : -1;
    case 4: return i < panel.sliders.size() ? panel.sliders[i].helpTopic : -1;
    case 5: case 6: case 11: case 12: case 13: case 14:
    case 24: case 25: case 26: case 27: case 28: case 29:
        return kSliderArrowTopic;
    case 7: return i < panel.sliders.size() ? valueBoxTopic(panel.sliders[i].range.stepCount) : -1;
    case 8: return i < panel.rangeSliders.size() ? panel.rangeSliders[i].helpTopic : -1;
    case 15: case 16:
        return i < panel.rangeSliders.size() ? valueBoxTopic(panel.rangeSliders[i].range.stepCount) : -1;
    case 17: return i < panel.tripleSliders.size() ? panel.tripleSliders[i].helpTopic : -1;
    case 30: case 31: case 32:
        return i < panel.tripleSliders.size() ? valueBoxTopic(panel.tripleSliders[i].range.stepCount) : -1;
    case 33: return i < panel.fields.size() ? panel.fields[i].helpTopic : -1;
    case 34: return i < panel.dials.size() ? panel.dials[i].helpTopic : -1;
    case 35: case 36: return kDialArrowTopic;
    case 37: return kDialValueBoxTopic;
    default: return -1;
    }
}

int helpPageBaseline(int lineCount, int line) {
    // The count is used as an index into the table below, so a count outside 1 .. kHelpPageLines
    // gives 0. A page of three lines stands at 945, 931 and 917.
    if (lineCount < 1 || lineCount > kHelpPageLines) return 0;
    return kFirstBaseline[lineCount - 1] - line * kLineSpacing;
}

namespace {

// Draws the page of the topic into the status box.
void drawHelpPage(int topic) {
    // No lines for a topic means that the box is still drawn below, but left without text.
    const std::vector<std::string> lines = helpPageLines(topic);
    const int previousWindow = getCurrentWindow();
    makeWindowCurrent(kMenuWindowId);
    // This saves the enable flags for glPopAttrib at the end. The draw buffer is not among them,
    // which is why it is read and put back by hand.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    GLint drawBuffer = GL_FRONT;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    // Drawing to the front buffer makes the page visible without a buffer swap, so the rest of the
    // window is left as it is.
    if (drawBuffer == GL_BACK) glDrawBuffer(GL_FRONT);
    drawMenuStatusBox();
    if (!lines.empty()) {
        const int font = gWorkAreaWidth >= 1280 ? 1 : 5;
        selectFont(font);
        // The scale turns pixels into design units and is divided by, so zero or less is replaced
        // by 1. With a window of 400 pixels, a first line of 200 and scale 2, half the spare width
        // is 100 pixels, or 50 units, and the text starts at 1020.
        const float scaleX = gMenuWindowGeometry.scaleX > 0.0f ? gMenuWindowGeometry.scaleX : 1.0f;
        // The first line is centred; every line starts where it does.
        const int x = 970 + static_cast<int>((gMenuWindowGeometry.width - getTextWidth(font, lines[0])) / 2 / scaleX);
        setColorRgb(kHelpColour[0], kHelpColour[1], kHelpColour[2]);
        const int count = static_cast<int>(lines.size());
        for (int i = 0; i < count; ++i) {
            drawGlText(lines[static_cast<size_t>(i)], static_cast<float>(x),
                       static_cast<float>(helpPageBaseline(count, i)));
        }
    }
    // No swap follows front buffer drawing, so the commands are pushed out here, before the buffer
    // and window are changed back.
    glFlush();
    if (drawBuffer == GL_BACK) glDrawBuffer(GL_BACK);
    glPopAttrib();
    // The earlier window is made current again only if it still exists and is not current already.
    if (previousWindow != getCurrentWindow() && getWindowHandle(previousWindow) != nullptr) {
        makeWindowCurrent(previousWindow);
    }
}

bool canShowHelp() { return gWindowLayout.menuShown && getWindowHandle(kMenuWindowId) != nullptr; }

}  // namespace

void showElementHelp(int partState) {
    if (!canShowHelp()) return;
    // The topic is kept for repeatShownHelpPage. A topic of -1 is kept as well and counts as
    // shown, so a repaint repeats the same page.
    gShownHelpTopic = helpTopicOfElement(partState);
    drawHelpPage(gShownHelpTopic);
    gHelpPageShown = true;
}

bool repeatShownHelpPage() {
    if (!gHelpPageShown || !canShowHelp()) return false;
    drawHelpPage(gShownHelpTopic);
    return true;
}

void forgetShownHelpPage() { gHelpPageShown = false; }
