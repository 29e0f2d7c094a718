// The status box as the user reads it off the screen: with the menu window pinned against
// the screen's right edge, one pixel a design unit (pinnedMenuWindow, MenuWindowPlace of
// screen_places.h), the box (design x 978..1272, y 868..992) covers the window's columns 8..302
// and rows 32..156 (on a 1280 x 1024 screen, screen columns 978..1272), and its text is drawn
// in the message colour (110, 0, 0).
#pragma once

#include <cstddef>
#include <vector>

#include <string>

#include "support/screen_places.h"
#include "support/xtest_driver.h"

namespace testsupport {

// The environment setting that pins the menu window where these reads look, on the screen
// the user's server has.
inline std::string pinnedMenuWindow(XTestDriver& user) { return MenuWindowPlace(user).geometry(); }

// Whether a screen pixel (0xRRGGBB) is the message colour, as drawn with its edges smoothed.
inline bool isMessageInk(unsigned p) {
    const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    return r > 60 && r < 160 && g < 40 && b < 40;
}

// The status box's pixels, rows top-down.
struct StatusBoxRead {
    // The read's top-left corner in the menu's design units (x across, y up), and its size.
    static constexpr int kLeft = 980, kTop = 994, kWidth = 290, kHeight = 130;
    std::vector<unsigned> pixels;
    explicit StatusBoxRead(XTestDriver& user) : StatusBoxRead(user, MenuWindowPlace(user)) {}
    StatusBoxRead(XTestDriver& user, const MenuWindowPlace& menu)
        : pixels(user.readScreen(menu.x(kLeft - 970), menu.y(kTop), kWidth, kHeight)) {}
    unsigned at(int column, int row) const { return pixels[static_cast<size_t>(row) * kWidth + column]; }
};

// The pixels of message ink in the status box: nothing said shows as 0.
inline int statusBoxInk(XTestDriver& user) {
    const StatusBoxRead box(user);
    if (box.pixels.empty()) return 0;
    int count = 0;
    for (const unsigned p : box.pixels) count += isMessageInk(p) ? 1 : 0;
    return count;
}

// The lines of text the status box shows: the runs of screen rows with message ink.
inline int statusBoxLines(XTestDriver& user) {
    const StatusBoxRead box(user);
    if (box.pixels.empty()) return 0;
    int lines = 0;
    bool previous = false;
    for (int row = 0; row < StatusBoxRead::kHeight; ++row) {
        bool inked = false;
        for (int column = 0; column < StatusBoxRead::kWidth && !inked; ++column) inked = isMessageInk(box.at(column, row));
        if (inked && !previous) ++lines;
        previous = inked;
    }
    return lines;
}

}  // namespace testsupport
