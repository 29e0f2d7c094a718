// The status box as the user reads it off the screen: with the menu window pinned at the
// screen's top, 970 pixels in and one pixel a design unit (kPinnedMenuWindow, whatever the
// screen's size), the box (design x 978..1272, y 868..992) covers screen columns 978..1272
// and rows 32..156, and its text is drawn in the message colour (110, 0, 0).
#pragma once

#include <cstddef>
#include <vector>

#include "support/xtest_driver.h"

namespace testsupport {

// The environment setting that pins the menu window where these reads look.
constexpr const char* kPinnedMenuWindow = "SV_MENUWIN_GEOM=310x1024+970+0";

// Whether a screen pixel (0xRRGGBB) is the message colour, as drawn with its edges smoothed.
inline bool isMessageInk(unsigned p) {
    const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    return r > 60 && r < 160 && g < 40 && b < 40;
}

// The status box's pixels, rows top-down.
struct StatusBoxRead {
    static constexpr int kLeft = 980, kTop = 30, kWidth = 290, kHeight = 130;
    std::vector<unsigned> pixels;
    explicit StatusBoxRead(XTestDriver& user) : pixels(user.readScreen(kLeft, kTop, kWidth, kHeight)) {}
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
