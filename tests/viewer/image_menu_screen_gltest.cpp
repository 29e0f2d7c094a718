// Black-box: quarry started on a two-zone model whose own vue file names a zone drape and a
// Z-plane image and shows the IMAGE menu. The images are loaded with the first frame, after
// the read built the menus; the menu then follows them, as a user at the real X server
// (XTest) finds: a click on " Z planar image" switches the plane off, and Ctrl+I opens the
// drape zones list, whose "Remove all draping" takes the drape off both zones. The -vo file
// written after every redraw shows each effect.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/sgi_image.h"
#include "support/list_windows.h"
#include "support/quarry_process.h"
#include "support/screen_test.h"
#include "support/xtest_driver.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/datafile_writer.h"
#include "tools/lib/sgi_writer.h"

namespace fs = std::filesystem;

namespace {

// The rows of the "Image drape zones: " list for two zones: "2)", "1)", "---",
// "   Immediate update", "Drape on all zones", "Remove all draping", "No more selections".
constexpr int kDrapeRows = 7;
constexpr int kRemoveAllRow = 5;
constexpr int kNoMoreRow = 6;

class ImageMenuOnScreen : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(testsupport::writeTwoZoneModel(dir_ / "model.faces"));
    }

    // An image of one colour and its registration file (no control points); the file's path.
    std::string writeImage(const std::string& name, uint32_t colour) {
        const std::vector<uint32_t> pixels(16 * 16, colour);
        const std::string image = (dir_ / (name + ".rgb")).string();
        EXPECT_TRUE(tools::writeBytes(image, tools::buildSgiFile(pixels, 16, 16, 3)));
        const std::string registration = (dir_ / (name + ".imreg")).string();
        EXPECT_TRUE(tools::writeTextFile(registration, tools::registrationText(image, {})));
        return registration;
    }

    // Clicks the menu window (310 x 1024 at the screen's right) at a point of its design
    // coordinates (y upward).
    void clickMenuAt(int x, int y) {
        user_.moveTo(970 + x, 1024 - y);
        user_.click(1);
    }

    testsupport::QuarryProcess quarry_;
};

}  // namespace

TEST_F(ImageMenuOnScreen, TheRowsOfImagesAVueFileLoadedAnswerTheKeyAndTheClick) {
    const std::string drape = writeImage("drape", sgiPixel(0, 255, 0));
    const std::string plane = writeImage("plane", sgiPixel(255, 0, 255));
    std::ofstream(dir_ / "model.vue") << "# Version: 8.0\n\nimregfile\t" << drape << "\nimagedrapezone\t11\n"
                                      << "imregzplanefile\t" << plane << "\nimagezplanar\t1\ninitmenu\timage\n";
    ASSERT_TRUE(quarry_.start(dir_, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0",
                              "model.faces -vo out.vue"));
    const fs::path out = dir_ / "out.vue";
    // Written after the first frame, which loaded both images.
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out, "imregzplanefile") == plane; },
                                       testsupport::kStartWaitMs))
        << quarry_.errors() << quarry_.logTail();
    ASSERT_EQ(testsupport::vueFileWord(out, "imregfile"), drape);
    ASSERT_EQ(testsupport::vueFileWord(out, "imagedrapezone"), "11");
    ASSERT_EQ(testsupport::vueFileWord(out, "imagezplanar"), "1");

    // The IMAGE menu's " Z planar image" toggle (box at 39, 499) switches the plane off.
    clickMenuAt(30, 490);
    EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out, "imagezplanar") == "0"; },
                                       testsupport::kStepWaitMs))
        << "the click on \" Z planar image\" did nothing; log:\n" << quarry_.logTail();

    // Ctrl+I over the model window: the drape zones list.
    user_.moveTo(450, 400);
    ASSERT_TRUE(user_.focusWindowAt(450, 400));
    ASSERT_TRUE(user_.keyDown("Control_L"));
    ASSERT_TRUE(user_.tapKey("i"));
    ASSERT_TRUE(user_.keyUp("Control_L"));
    std::vector<unsigned long> seen;
    for (int row : {kRemoveAllRow, kNoMoreRow}) {
        const testsupport::ListWindow box = testsupport::waitForListWindow(user_, testsupport::kPopupTitle, seen);
        ASSERT_NE(0u, box.id) << "Ctrl+I opened no drape zones list; log:\n" << quarry_.logTail();
        seen.push_back(box.id);
        testsupport::clickPopupRow(user_, box, kDrapeRows, row);
    }
    EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out, "imagedrapezone") == "00"; },
                                       testsupport::kStepWaitMs))
        << "the drape is still on the zones: " << testsupport::vueFileWord(out, "imagedrapezone");
    EXPECT_EQ(quarry_.waitForEnd(0), -2) << "the program still runs";
}
