// The menu window's picture: a test builder puts every element kind into a menu, enabled and
// greyed, in a 310 x 1024 menu window (about a pixel per design unit), and the colours are
// read back at the places the menu projection puts the design's coordinates.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "viewer/menus/menu_system.h"
#include "viewer/menus/menu_values.h"
#include "viewer/menus/menu_widgets.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/windows.h"
#include "support/gl_window_fixture.h"

namespace {

constexpr int kTestMenu = 5;
constexpr int kCursorMenu = 19;

struct Rgb {
    int r, g, b;
};

// ---------------------------------------------------------------- the test menu

// Every element kind, enabled and greyed, at places that do not overlap.
int buildEveryKind() {
    constexpr int m = kTestMenu;
    const std::vector<std::string> none;
    menuSetTitle(m, "TEST ( 6 )");
    menuAddButton(m, 55, 840, 63, " Press", "Esc", kMenuKeyShown, kMenuModNone, 27, "", "", nullptr, 1, 1);
    menuAddButton(m, 190, 840, 198, " Grey", "", kMenuKeyNone, kMenuModNone, 0, "", "", nullptr, 1, 0);
    menuAddButton(m, 55, 720, 63, " Alt on", "1", kMenuKeyShown, kMenuModAlt, '1', "", "", nullptr, 1, 1);
    menuAddButton(m, 0, 0, 0, " Hidden", "Q", kMenuKeyboardOnly, kMenuModCtrl, 'Q', "", "", nullptr, 1, 1);
    menuAddToggle(m, 39, 800, 63, " On", "T", kMenuKeyShown, 0, 'T', 1, "", "", "", "", nullptr, 1, 1);
    menuAddToggle(m, 180, 800, 204, " Off", "", kMenuKeyNone, 0, 0, 0, "", "", "", "", nullptr, 1, 1);
    menuAddRadio(m, 0, 39, 760, 63, " Sel", "", 0, 0, 0, 1, "", "", nullptr, 1, 1);
    menuAddRadio(m, 0, 180, 760, 204, " Unsel", "", 0, 0, 0, 0, "", "", nullptr, 1, 1);
    // Two stepped sliders of two positions, the handle at one end each.
    menuAddSlider(m, 40, 640, " Left", 0, 0, 0, 0, 0, 1, 0.0, 1.0, 1.0, 0.0, none, 2, 1, 1, 0, 1, nullptr, "", "", 1,
                  1);
    menuAddSlider(m, 40, 570, " Right", 0, 0, 0, 0, 0, 1, 0.0, 1.0, 1.0, 1.0, none, 2, 1, 1, 1, 1, nullptr, "", "", 1,
                  1);
    menuAddRangeSlider(m, -1, 40, 480, " Range", 0, 0, 0, 0, 0, 0, 1, 0.0, 10.0, 1.0, 2.0, 8.0, none, -1, -1, 0, 0, 0,
                       1, nullptr, nullptr, "", "", "", "", 1, 0);
    const int ints[3] = {0, 0, 0};
    const double reals[3] = {1.0, 5.0, 9.0};
    const int indices[3] = {0, 0, 0};
    menuAddTripleSlider(m, -1, 40, 390, " Triple", 0, 0, 0, 0, ints, 1, 0.0, 10.0, 1.0, reals, none, -1, -1, 0,
                        indices, 1, nullptr, nullptr, nullptr, 17, 1);
    const char* const compass[4] = {"E", "N", "W", "S"};
    menuAddDial(m, 85, 270, 36, " Dial", compass, 0, 360, 5.0f, 60.0f, nullptr, "", "", 1, 1);
    menuAddDial(m, 233, 270, 36, " Grey dial", compass, 0, 360, 5.0f, 0.0f, nullptr, "", "", 1, 0);
    menuAddValueField(m, 22, 150, 63, " Field", "", kMenuKeyNone, 0, 0, kFieldText, 0, 0.0, "text", nullptr, 1, 1, 0,
                      1, 1, 1, 1, 0);
    menuAddHeading(m, 10, 100, "Plain heading", 1, 0);
    return menuAddSeparator(m, 120);
}

// 3D CURSOR with its three position sliders, for the front marks.
int buildCursorMarks() {
    constexpr int m = kCursorMenu;
    const std::vector<std::string> none;
    menuSetTitle(m, "3D CURSOR ( Alt-2 )");
    const int ys[3] = {700, 600, 500};
    for (int axis = 0; axis < 3; ++axis) {
        int index = menuAddSlider(m, 40, ys[axis], " Position", 0, 0, 0, 0, 0, 1, 0.0, 1.0, 0.1, 0.5, none, -1, -1, 0,
                                  0, 1, nullptr, "", "", 1, 1);
        gMenuRoles.cursorPosition[axis] = {kMenuKindSlider, index};
    }
    return 0;
}

// ---------------------------------------------------------------- the fixture

class MenuDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        ASSERT_EQ(gMenuWindowGeometry.width, 310);
        ASSERT_EQ(gMenuWindowGeometry.height, 1024);
        resetFonts(1);
        savedTest_ = gMenuBuilders[kTestMenu];
        savedCursor_ = gMenuBuilders[kCursorMenu];
        gMenuBuilders[kTestMenu] = buildEveryKind;
        gMenuBuilders[kCursorMenu] = buildCursorMarks;
        resetMenuPanelCounters();
        clearMenuSelection();
        setMenuColors();
        connectMenuSystem();
        clearMessages();
        initMenu(kTestMenu, 0);
        initMenu(kCursorMenu, 0);
    }
    void TearDown() override {
        gMenuBuilders[kTestMenu] = savedTest_;
        gMenuBuilders[kCursorMenu] = savedCursor_;
        setMenuStatusBoxPainter(nullptr);
        setMenuMessageAreaClearer(nullptr);
        resetMenuPanelCounters();
        clearMessages();
        gCurrentMenu = 0;
        testsupport::closeViewerWindows();
    }

    // Shows the menu and reads the menu window's front buffer.
    void show(int menu) {
        ASSERT_EQ(showMenu(menu, 0), 1);
        read();
    }
    void read() {
        makeWindowCurrent(kMenuWindowId);
        pixels_.assign(310 * 1024 * 4, 0);
        glReadBuffer(GL_FRONT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 310, 1024, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    // The colour at design point (x, y): the pixel the menu projection (x 969.5..1280.5,
    // y -0.5..1024.5 over the window) puts it in.
    Rgb at(int x, int y) const {
        int px = static_cast<int>(std::floor((x - 969.5) * 310.0 / 311.0));
        int py = static_cast<int>(std::floor((y + 0.5) * 1024.0 / 1025.0));
        px = std::clamp(px, 0, 309);
        py = std::clamp(py, 0, 1023);
        const unsigned char* p = &pixels_[(static_cast<size_t>(py) * 310 + px) * 4];
        return {p[0], p[1], p[2]};
    }
    static bool near(const Rgb& a, const Rgb& b, int tolerance = 6) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    testing::AssertionResult colourAt(int x, int y, Rgb expected) const {
        Rgb found = at(x, y);
        if (near(found, expected)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "at (" << x << ", " << y << ") expected (" << expected.r << ", "
                                           << expected.g << ", " << expected.b << "), found (" << found.r << ", "
                                           << found.g << ", " << found.b << ")";
    }
    // Pixels of the colour in the rectangle (inclusive).
    int countColour(int x0, int y0, int x1, int y1, Rgb colour, int tolerance = 6) const {
        int count = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) count += near(at(x, y), colour, tolerance) ? 1 : 0;
        }
        return count;
    }
    // The lowest row in the rectangle holding the colour, or -1.
    int lowestRow(int x0, int y0, int x1, int y1, Rgb colour) const {
        for (int y = y0; y <= y1; ++y) {
            if (countColour(x0, y, x1, y, colour, 30) > 0) return y;
        }
        return -1;
    }

    static constexpr Rgb kPanel{120, 120, 120};
    static constexpr Rgb kLabel{0, 0, 40};
    static constexpr Rgb kFace{15, 140, 225};
    static constexpr Rgb kDarkEdge{10, 65, 100};
    static constexpr Rgb kLightEdge{170, 220, 250};
    static constexpr Rgb kOutline{5, 5, 5};

private:
    std::vector<unsigned char> pixels_;
    MenuBuilder savedTest_ = nullptr;
    MenuBuilder savedCursor_ = nullptr;
};

}  // namespace

TEST_F(MenuDrawing, PanelBevelStatusBoxAndTitle) {
    show(kTestMenu);
    EXPECT_TRUE(colourAt(1100, 600, kPanel));
    EXPECT_TRUE(colourAt(970, 500, {205, 205, 205})) << "bevel light on the left";
    EXPECT_TRUE(colourAt(1100, 1022, {205, 205, 205})) << "bevel light on the top";
    EXPECT_TRUE(colourAt(1278, 500, {70, 70, 70})) << "bevel dark on the right";
    EXPECT_TRUE(colourAt(1100, 1, {70, 70, 70})) << "bevel dark at the bottom";
    EXPECT_TRUE(colourAt(974, 500, kPanel)) << "the bevel is four pixels wide";
    // Status box: sunken frame three pixels wide, panel inside, the caption's ink centred.
    EXPECT_TRUE(colourAt(978, 930, {50, 50, 50}));
    EXPECT_TRUE(colourAt(1100, 992, {50, 50, 50}));
    EXPECT_TRUE(colourAt(1100, 868, {225, 225, 225}));
    EXPECT_TRUE(colourAt(1272, 930, {225, 225, 225}));
    EXPECT_TRUE(colourAt(1100, 900, kPanel));
    int captionInk = countColour(1080, 978, 1170, 990, kLabel, 20);
    EXPECT_GT(captionInk, 20) << "\"Status  Window\" in the label colour";
    EXPECT_EQ(countColour(980, 978, 1060, 990, kLabel, 20), 0) << "the caption is centred";
    // Title: engraved rules either side of the framed title.
    EXPECT_TRUE(colourAt(990, 1007, {40, 40, 40}));
    EXPECT_TRUE(colourAt(990, 1008, {40, 40, 40}));
    EXPECT_TRUE(colourAt(990, 1006, {215, 215, 215}));
    EXPECT_TRUE(colourAt(1260, 1007, {40, 40, 40}));
    EXPECT_GT(countColour(1090, 1000, 1160, 1014, kLabel, 20), 20) << "the title's ink";
    // Separator rule at 120: dark at 121 and 120, light at 119.
    EXPECT_TRUE(colourAt(1100, 121, {40, 40, 40}));
    EXPECT_TRUE(colourAt(1100, 120, {40, 40, 40}));
    EXPECT_TRUE(colourAt(1100, 119, {215, 215, 215}));
}

TEST_F(MenuDrawing, SwitchesInTheirColoursAndShapes) {
    show(kTestMenu);
    // Button at (1025, 840): key box 34 x 21 centred on (1008, 830), framed, bevel 4.
    EXPECT_TRUE(colourAt(1008, 830, kFace));
    EXPECT_TRUE(colourAt(1008, 820, kDarkEdge)) << "dark bottom edge";
    EXPECT_TRUE(colourAt(1023, 830, kDarkEdge)) << "dark right edge";
    EXPECT_TRUE(colourAt(992, 830, kLightEdge)) << "light left edge";
    EXPECT_TRUE(colourAt(1008, 839, kLightEdge)) << "light top edge";
    EXPECT_TRUE(colourAt(990, 830, kOutline)) << "outline one pixel outside";
    EXPECT_GT(countColour(1033, 823, 1075, 836, kLabel, 20), 10) << "the label's ink";
    // Toggle on at (1009, 800): pressed, box centred (1000, 791), 19 x 19 (991..1009).
    EXPECT_TRUE(colourAt(1000, 791, kFace));
    EXPECT_TRUE(colourAt(1000, 799, {70, 70, 70})) << "inner shade at the top, inset 1";
    EXPECT_TRUE(colourAt(1000, 782, {210, 210, 210})) << "outer light at the bottom";
    EXPECT_TRUE(colourAt(1000, 781, {210, 210, 210})) << "outer light one outside";
    // Toggle off at (1150, 800): raised and framed.
    EXPECT_TRUE(colourAt(1141, 791, kFace));
    EXPECT_TRUE(colourAt(1141, 782, kDarkEdge));
    EXPECT_TRUE(colourAt(1141, 800, kLightEdge));
    EXPECT_TRUE(colourAt(1141, 781, kOutline));
    // Radios at (1009, 760) and (1150, 760): diamonds centred 9 left and below.
    EXPECT_TRUE(colourAt(1000, 751, kFace));
    EXPECT_TRUE(colourAt(996, 756, {70, 70, 70})) << "selected: dark upper edges";
    EXPECT_TRUE(colourAt(996, 746, {210, 210, 210})) << "selected: light lower edges";
    EXPECT_TRUE(colourAt(1137, 756, kLightEdge)) << "unselected: light upper edges";
    EXPECT_TRUE(colourAt(1137, 746, kDarkEdge)) << "unselected: dark lower edges";
    // The keyboard-only button is drawn nowhere (its place would be x 970).
    EXPECT_TRUE(colourAt(985, 200, kPanel));
}

TEST_F(MenuDrawing, KeyTextsFramesAndTheAltPrefix) {
    show(kTestMenu);
    const MenuButton& press = gMenuPanels[kTestMenu].buttons[0];
    int xk = press.labelX + menuTextWidth(1, press.label) + 6;
    EXPECT_TRUE(colourAt(xk - 2, press.y - 10, {60, 60, 60})) << "dark left side of the key frame";
    EXPECT_TRUE(colourAt(xk + 5, press.y - 21, {195, 195, 195})) << "light bottom of the key frame";
    EXPECT_GT(countColour(xk + 1, press.y - 19, xk + 30, press.y - 3, kLabel, 20), 5) << "\"Esc\" ink";

    // No key label, no frame: nothing of the frame greys right of the toggle's label.
    const MenuToggle& off = gMenuPanels[kTestMenu].toggles[1];
    int offEnd = off.labelX + menuTextWidth(1, off.label);
    EXPECT_EQ(countColour(offEnd + 2, off.y - 22, offEnd + 40, off.y + 1, {60, 60, 60}, 3), 0);
    EXPECT_EQ(countColour(offEnd + 2, off.y - 22, offEnd + 40, off.y + 1, {195, 195, 195}, 3), 0);

    // Alt: "Alt" in font 5, 4 pixels above the label's baseline; the "1" beside it in font 1.
    const MenuButton& alt = gMenuPanels[kTestMenu].buttons[2];
    KeyLabelParts parts = formatKeyLabel(alt.keyLabel, alt.modifier);
    ASSERT_EQ(parts.text[0], "Alt");
    EXPECT_EQ(parts.font[0], 5);
    EXPECT_EQ(parts.text[1], "1");
    EXPECT_EQ(parts.font[1], 1);
    int altX = alt.labelX + menuTextWidth(1, alt.label) + 6 + 2;
    int labelBottom = lowestRow(alt.labelX, alt.y - 25, alt.labelX + menuTextWidth(1, alt.label), alt.y, kLabel);
    int altBottom = lowestRow(altX, alt.y - 25, altX + parts.width[0] - 1, alt.y, kLabel);
    ASSERT_GE(labelBottom, 0);
    ASSERT_GE(altBottom, 0);
    EXPECT_EQ(altBottom - labelBottom, 4) << "the \"Alt\" ink stands 4 pixels higher";

    // Ctrl: "^" with the one-part label in font 1, or the second part in font 6.
    KeyLabelParts ctrl = formatKeyLabel("1", kMenuModCtrl);
    EXPECT_EQ(ctrl.text[0], "^");
    EXPECT_EQ(ctrl.text[1], "1");
    EXPECT_EQ(ctrl.font[1], 1);
    KeyLabelParts ctrlTwo = formatKeyLabel("~1", kMenuModCtrl);
    EXPECT_EQ(ctrlTwo.text[1], "1");
    EXPECT_EQ(ctrlTwo.font[1], 6);
    KeyLabelParts plain = formatKeyLabel("Pad ~*", kMenuModNone);
    EXPECT_EQ(plain.text[0], "Pad ");
    EXPECT_EQ(plain.text[1], "*");
    EXPECT_EQ(plain.yOffset[1], -14);
}

TEST_F(MenuDrawing, GreyedPartsAreStippledAndTheirLabelsEngraved) {
    show(kTestMenu);
    // Greyed button at (1160, 840): its key box alternates face and panel pixel by pixel.
    int cx = 1160 - 17, cy = 830;
    Rgb first = at(cx, cy);
    for (int dx = 1; dx <= 4; ++dx) {
        Rgb next = at(cx + dx, cy);
        bool faceThenPanel = near(first, kFace) ? near(next, dx % 2 ? kPanel : kFace) : near(next, dx % 2 ? kFace : kPanel);
        EXPECT_TRUE(faceThenPanel) << "pixel " << dx << " of the row";
    }
    EXPECT_TRUE(near(first, kFace) || near(first, kPanel));
    Rgb below = at(cx, cy - 1);
    EXPECT_FALSE(near(below, first)) << "the stipple alternates by rows too";
    // Its label: engraved in (45, 45, 45) over a (220, 220, 220) shadow, no label colour.
    const MenuButton& grey = gMenuPanels[kTestMenu].buttons[1];
    int x0 = grey.labelX, x1 = grey.labelX + menuTextWidth(1, grey.label) + 2;
    EXPECT_GT(countColour(x0, grey.y - 20, x1, grey.y - 3, {45, 45, 45}, 10), 5);
    EXPECT_GT(countColour(x0, grey.y - 20, x1, grey.y - 3, {220, 220, 220}, 10), 5);
    EXPECT_EQ(countColour(x0, grey.y - 20, x1, grey.y - 3, kLabel, 10), 0);
    // The greyed two-handle slider's trough is stippled too.
    const MenuRangeSlider& range = gMenuPanels[kTestMenu].rangeSliders[0];
    int troughFace = countColour(range.x + 60, range.y + 3, range.x + 70, range.y + 6, kFace);
    int troughPanel = countColour(range.x + 60, range.y + 3, range.x + 70, range.y + 6, kPanel);
    EXPECT_GT(troughFace, 10);
    EXPECT_GT(troughPanel, 10);
}

TEST_F(MenuDrawing, SlidersTicksHandlesAndValueBoxes) {
    show(kTestMenu);
    const MenuSlider& left = gMenuPanels[kTestMenu].sliders[0];   // handle at the left end
    const MenuSlider& right = gMenuPanels[kTestMenu].sliders[1];  // handle at the right end
    const Rgb tick{130, 210, 245};
    // Two positions: ticks at x and x + 215 (tick lines at h + 3, centre lines at h + 2).
    EXPECT_TRUE(colourAt(left.x + 215 + 3, left.y + 7, tick)) << "right tick";
    EXPECT_TRUE(colourAt(left.x + 215 + 2, left.y + 7, {0, 0, 0})) << "right centre line";
    EXPECT_TRUE(colourAt(right.x + 3, right.y + 7, tick)) << "left tick";
    EXPECT_TRUE(colourAt(right.x + 2, right.y + 7, {0, 0, 0})) << "left centre line";
    EXPECT_TRUE(colourAt(right.x + 110, right.y + 7, kFace)) << "no tick in between";
    // The blue handle at the value's pixel.
    EXPECT_EQ(left.handlePosition, 0);
    EXPECT_EQ(right.handlePosition, 216);
    EXPECT_TRUE(colourAt(left.x + 2, left.y + 9, {40, 40, 170}));
    EXPECT_TRUE(colourAt(right.x + 218, right.y + 9, {40, 40, 170}));
    // Trough: groove black at y + 9, edge line at y + 8, framed.
    EXPECT_TRUE(colourAt(left.x + 110, left.y + 9, {0, 0, 0}));
    EXPECT_TRUE(colourAt(left.x + 110, left.y + 8, {130, 210, 245}));
    EXPECT_TRUE(colourAt(left.x + 110, left.y - 1, kOutline));
    // The value box: face (155, 155, 155) left of its right-aligned text.
    int w = left.valueBoxWidth;
    ASSERT_GT(w, 0);
    int boxX = left.x + 150 - w / 2;
    EXPECT_TRUE(colourAt(boxX + 4, left.y - 20, {155, 155, 155}));
    EXPECT_TRUE(colourAt(boxX, left.y - 10, {30, 30, 30})) << "dark left side of the value box";
    EXPECT_GT(countColour(boxX, left.y - 22, boxX + w + 11, left.y - 5, kLabel, 20), 3) << "the value's ink";
    // Arrow buttons: raised boxes at (x + 48, y - 15) and (x + 79, y - 15), arrows in (25, 25, 160).
    EXPECT_TRUE(colourAt(left.x + 48 + 5, left.y - 15, {25, 25, 160}));
    EXPECT_TRUE(colourAt(left.x + 79 - 5, left.y - 15, {25, 25, 160}));
    // Three-handle slider outside MANIPULATE: every handle blue.
    const MenuTripleSlider& triple = gMenuPanels[kTestMenu].tripleSliders[0];
    for (int handle = 0; handle < 3; ++handle) {
        EXPECT_TRUE(colourAt(triple.x + triple.handlePositions[handle] + 2, triple.y + 9, {40, 40, 170}))
            << "handle " << handle;
    }
}

TEST_F(MenuDrawing, DialRingFaceAndPointer) {
    show(kTestMenu);
    const MenuDial& dial = gMenuPanels[kTestMenu].dials[0];
    const int x = dial.x, y = dial.y, r = dial.radius;
    // The ring, r..r + 5: light toward the upper left, dark toward the lower right.
    int d = static_cast<int>((r + 3) / std::sqrt(2.0));
    Rgb upperLeft = at(x - d, y + d);
    Rgb lowerRight = at(x + d, y - d);
    EXPECT_GT(upperLeft.r + upperLeft.g + upperLeft.b, 550);
    EXPECT_LT(lowerRight.r + lowerRight.g + lowerRight.b, 200);
    // The face, and the pointer along the stored angle (60 degrees).
    const double a = dial.angle * 3.14159265358979323846 / 180.0;
    EXPECT_FLOAT_EQ(dial.angle, 60.0f);
    auto along = [&](double distance) {
        return at(x + static_cast<int>(std::lround(std::cos(a) * distance)),
                  y + static_cast<int>(std::lround(std::sin(a) * distance)));
    };
    EXPECT_TRUE(near(along(8), {50, 50, 200})) << "pointer body";
    EXPECT_TRUE(near(along(24), {170, 100, 0}, 40)) << "pointer tip";
    EXPECT_TRUE(near(along(-24), kFace)) << "the face behind the pointer";
    EXPECT_TRUE(near(at(x - 24, y), kFace)) << "the face across the pointer";
    // Value box below with the display angle; greyed dial stippled.
    EXPECT_EQ(menuDialValueText(kTestMenu, 0), "60.00");
    const MenuDial& grey = gMenuPanels[kTestMenu].dials[1];
    EXPECT_GT(countColour(grey.x - 20, grey.y - 25, grey.x - 10, grey.y - 15, kPanel), 10)
        << "the panel shows through the greyed face";
}

TEST_F(MenuDrawing, FrontMarksStandOnTheEyeSide) {
    WindowRecord& main = *getWindowRecord(gMainWindowId);
    const MenuSlider& first = gMenuPanels[kCursorMenu].sliders[0];
    for (int side : {0, 1}) {
        for (int& axis : main.cutSide) axis = side;
        show(kCursorMenu);
        int leftInk = countColour(first.x - 19, first.y + 6, first.x - 5, first.y + 17, kLabel, 20);
        int rightInk = countColour(first.x + 233, first.y + 6, first.x + 245, first.y + 17, kLabel, 20);
        if (side == 0) {
            EXPECT_GT(leftInk, 3) << "\"F\" left of the slider for the minimum side";
            EXPECT_EQ(rightInk, 0);
        } else {
            EXPECT_EQ(leftInk, 0);
            EXPECT_GT(rightInk, 3) << "\"F\" right of the slider for the maximum side";
        }
    }
    // The marks belong to MANIPULATE, 3D GRID and 3D CURSOR only.
    for (int& axis : main.cutSide) axis = 0;
    show(kTestMenu);
    const MenuSlider& test = gMenuPanels[kTestMenu].sliders[0];
    EXPECT_EQ(countColour(test.x - 19, test.y + 6, test.x - 5, test.y + 17, kLabel, 20), 0);
}

TEST_F(MenuDrawing, FieldKeepsNoInkOfALongerText) {
    show(kTestMenu);
    const MenuValueField& field = gMenuPanels[kTestMenu].fields[0];
    setMenuFieldValue(kTestMenu, 0, 0, 0.0, "a much longer text in the field");
    show(kTestMenu);
    int longWidth = field.boxWidth;
    int reach = field.x + longWidth + 10 + menuTextWidth(1, field.label);
    EXPECT_GT(countColour(field.x + 120, field.y, field.x + longWidth, field.y + 17, {155, 155, 155}), 10);
    setMenuFieldValue(kTestMenu, 0, 0, 0.0, "ab");
    makeWindowCurrent(kMenuWindowId);
    glDrawBuffer(GL_FRONT);
    drawValueField(0, 2);
    glFlush();
    glDrawBuffer(GL_BACK);
    read();
    int newLabelEnd = std::max(field.labelX, field.x + field.boxWidth + 10) + menuTextWidth(1, field.label);
    ASSERT_LT(newLabelEnd + 5, reach);
    int x0 = newLabelEnd + 3;
    EXPECT_EQ(countColour(x0, field.y - 2, reach, field.y + 19, kPanel, 0), (reach - x0 + 1) * 22)
        << "only panel right of the short text's label";
}

TEST_F(MenuDrawing, MainShowsItsExitEntry) {
    setIdentityStrings();
    initMenu(0, 0);
    show(0);
    // Heading "Menus" at 776 in its frame, separator at 65, Exit button at (1025, 47).
    EXPECT_GT(countColour(1090, 774, 1160, 788, kLabel, 20), 10);
    EXPECT_TRUE(colourAt(990, 781, {40, 40, 40})) << "the heading's rules";
    EXPECT_TRUE(colourAt(1100, 65, {40, 40, 40}));
    EXPECT_TRUE(colourAt(1100, 64, {215, 215, 215}));
    EXPECT_TRUE(colourAt(1008, 37, kFace));
    EXPECT_GT(countColour(1033, 30, 1130, 44, kLabel, 20), 20) << "\" Exit 3D Ivevuz\"";
}

TEST_F(MenuDrawing, NothingIsDrawnWhileSuspendedOrHidden) {
    show(kTestMenu);
    gMenuDrawSuspended = 1;
    EXPECT_EQ(showMenu(0, 0), 0);
    EXPECT_EQ(gCurrentMenu, kTestMenu) << "a suspended show changes nothing";
    gMenuDrawSuspended = 0;
    gWindowLayout.menuShown = false;
    EXPECT_EQ(showMenu(0, 0), 0);
    gWindowLayout.menuShown = true;
    // The press phase goes back to 1 and a new menu against the last action is noted.
    gMenuPressPhase = 0;
    gLastMenuAction.menu = kTestMenu;
    gMenuChanged = 0;
    showMenu(kTestMenu, 0);
    EXPECT_EQ(gMenuPressPhase, 1);
    EXPECT_EQ(gMenuChanged, 0) << "the menu of the last action";
    showMenu(0, 0);
    EXPECT_EQ(gMenuChanged, 1);
}

TEST_F(MenuDrawing, MessagesKeepTheMenuAroundTheStatusBox) {
    show(kTestMenu);
    showMessageBox("Loaded~model.faces", 0);
    read();
    EXPECT_GT(countColour(980, 870, 1270, 975, {110, 0, 0}, 20), 20) << "the message in the status box";
    EXPECT_TRUE(colourAt(1008, 830, kFace)) << "the button below is still there";
    EXPECT_TRUE(colourAt(1100, 600, kPanel));
    // A repaint shows the last message again.
    paintMenuWindow(1);
    read();
    EXPECT_GT(countColour(980, 870, 1270, 975, {110, 0, 0}, 20), 20);
}
