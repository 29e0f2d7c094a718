// Where a black-box test puts quarry's menu window on the screen it finds, and where the
// menu's design points lie there: the window keeps its design size (310 x 1024, a pixel a
// design unit) and stands against the screen's right edge and bottom, so that the screen's
// bottom-right corner lies on it whatever the screen's size. Header only.
#pragma once

#include <string>

#include "support/xtest_driver.h"

namespace testsupport {

struct MenuWindowPlace {
    static constexpr int kWidth = 310, kHeight = 1024;
    int screenWidth = 0, screenHeight = 0;
    int left = 0, top = 0;  // the window's top-left corner, top-down

    // The screen as the user's server has it; a screen smaller than the window leaves it at
    // the top-left corner's column and row 0.
    explicit MenuWindowPlace(XTestDriver& user) {
        user.screenSize(screenWidth, screenHeight);
        left = screenWidth > kWidth ? screenWidth - kWidth : 0;
        top = screenHeight > kHeight ? screenHeight - kHeight : 0;
    }

    // The environment setting that puts the window there.
    std::string geometry() const {
        return "SV_MENUWIN_GEOM=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) + "+" +
               std::to_string(left) + "+" + std::to_string(top);
    }
    // The screen point (top-down) of the menu's design point (x across, y up from the bottom).
    int x(int designX) const { return left + designX; }
    int y(int designY) const { return top + kHeight - designY; }
};

}  // namespace testsupport
