// Long messages stay inside the menu window's status box, in a real quarry run seen through
// the X server: a message naming a long file name (the start-up's "Of no known kind"), and
// a long name typed at a prompt, leave no ink outside the box, so that the next message,
// which paints the box anew, replaces all of it; the end of the long name is what the box
// shows of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/screen_places.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

// The menu window against the screen's right edge (MenuWindowPlace), 310 x 1024, a pixel a
// design unit: its status box is painted over x 978..1272 and y 868..992 of the design, the
// window's columns 8..302 and rows 32..156.
constexpr int kMenuWidth = 310;
constexpr int kBoxLeft = 978 - 970, kBoxRight = 1272 - 970, kBoxTop = 32, kBoxBottom = 156;
// The band read around the box: the whole width of the menu window, rows 0..220.
constexpr int kReadRows = 220;

// The message colour (110, 0, 0) of the menu window, with the shades of its glyph edges.
bool isMessageInk(unsigned p) {
    const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    return r > 60 && r < 160 && g < 40 && b < 40;
}

struct Ink {
    int inside = 0;
    int outside = 0;
};

Ink messageInk(testsupport::XTestDriver& user) {
    const testsupport::MenuWindowPlace menu(user);
    const std::vector<unsigned> pixels = user.readScreen(menu.left, menu.top, kMenuWidth, kReadRows);
    Ink ink;
    if (pixels.empty()) return ink;
    for (int row = 0; row < kReadRows; ++row) {
        for (int column = 0; column < kMenuWidth; ++column) {
            if (!isMessageInk(pixels[static_cast<size_t>(row) * kMenuWidth + column])) continue;
            const bool inBox = column >= kBoxLeft && column <= kBoxRight && row >= kBoxTop && row <= kBoxBottom;
            ++(inBox ? ink.inside : ink.outside);
        }
    }
    return ink;
}

}  // namespace

TEST(MessageBoxBounds, ALongNameInAMessageLeavesNothingOutsideTheStatusBox) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = fs::canonical(scratch.path());
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));
    // A name of no known kind, far wider than the box and without a blank to wrap at.
    const std::string longName = "unheard_of_" + std::string(90, 'w') + "_kind_of_file";
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir, "SV_MODELWIN_GEOM=600x600+0+0 " + testsupport::MenuWindowPlace(user).geometry(),
                             "model.faces " + longName));
    ASSERT_TRUE(quarry.waitForLog("Of no known kind")) << quarry.errors();
    ASSERT_TRUE(testsupport::waitUntil([&] { return messageInk(user).inside > 100; }, testsupport::kStepWaitMs))
        << "the message is shown in the box";
    testsupport::XTestDriver::pause(500);
    const Ink shown = messageInk(user);
    EXPECT_GT(shown.inside, 100) << "the message in the box";
    EXPECT_EQ(shown.outside, 0) << "message ink outside the status box";

    // The next message (the view's prompt, asked by its key) replaces it and leaves nothing
    // of it around the box.
    ASSERT_TRUE(user.focusWindowAt(300, 300));
    user.tapKey("w");
    ASSERT_TRUE(quarry.waitForLog(".vue file name")) << quarry.logTail();
    testsupport::XTestDriver::pause(500);
    const Ink asked = messageInk(user);
    EXPECT_GT(asked.inside, 20) << "the question in the box";
    EXPECT_EQ(asked.outside, 0) << "ink of either message outside the status box";

    // A long name typed at the prompt, then refused or saved: whatever is said of it stays in
    // the box as well.
    for (int i = 0; i < 120; ++i) user.tapKey("v");
    user.tapKey("Return");
    testsupport::XTestDriver::pause(1500);
    const Ink answered = messageInk(user);
    EXPECT_EQ(answered.outside, 0) << "ink outside the status box after a long typed name";
    EXPECT_EQ(quarry.waitForEnd(10), -2) << "still running";
}
