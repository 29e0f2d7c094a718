// Where a black-box test puts quarry's menu window on the screen it finds, and where the
// menu's design points lie there: the window keeps its design size (310 x 1024, a pixel a
// design unit) and stands against the screen's right edge and bottom, so that the screen's
// bottom-right corner lies on it whatever the screen's size. Header only.
#pragma once

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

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

namespace testsupport {

// A window of quarry's as the X server shows it once the program has laid itself out on the
// screen it found, with the design projection the program draws it in: design x runs
// designLeft..designLeft+designWidth and design y designBottom..designBottom+designHeight
// (upward) over the window's pixels. Tests look where the program put the window, never
// where a 1024-row screen would have.
struct LaidOutWindow {
    int left = 0, top = 0, width = 0, height = 0;  // the inside, top-down screen pixels
    double designLeft = 0, designWidth = 1, designBottom = 0, designHeight = 1;

    // The window's pixel column and row (top-down) of a design point.
    int column(double x) const { return static_cast<int>(std::floor((x - designLeft) * width / designWidth)); }
    int row(double y) const { return height - 1 - static_cast<int>(std::floor((y - designBottom) * height / designHeight)); }
    // The screen point (top-down) of a design point.
    int screenX(double x) const { return left + column(x); }
    int screenY(double y) const { return top + row(y); }
    // A pixel in the window is a design unit wide and high: the program's design screen.
    bool designSized() const { return width == static_cast<int>(designWidth) - 1 && height == static_cast<int>(designHeight) - 1; }
};

// The first window whose title begins with titlePrefix, once it is mapped with a size,
// waiting up to timeoutMs; false when none came.
inline bool waitForLaidOutWindow(XTestDriver& user, const std::string& titlePrefix, int timeoutMs,
                                 LaidOutWindow& window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (unsigned long id : user.findWindowsTitled(titlePrefix)) {
            if (user.windowGeometry(id, window.left, window.top, window.width, window.height) && window.width > 1 &&
                window.height > 1)
                return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The menu window as the program laid it out: its projection is x 969.5..1280.5 and
// y -0.5..1024.5 whatever its size.
inline bool waitForMenuWindow(XTestDriver& user, int timeoutMs, LaidOutWindow& menu,
                              const std::string& title = "Viewer menu") {
    menu.designLeft = 969.5;
    menu.designWidth = 311;
    menu.designBottom = -0.5;
    menu.designHeight = 1025;
    return waitForLaidOutWindow(user, title, timeoutMs, menu);
}

// The model window as the program laid it out, with its overlay projection: x -0.5..1280.5
// and y -0.5..1024.5 whatever its size.
inline bool waitForModelWindow(XTestDriver& user, int timeoutMs, LaidOutWindow& model,
                               const std::string& titlePrefix = "3D Ivevuz:") {
    model.designLeft = -0.5;
    model.designWidth = 1281;
    model.designBottom = -0.5;
    model.designHeight = 1025;
    return waitForLaidOutWindow(user, titlePrefix, timeoutMs, model);
}

}  // namespace testsupport
