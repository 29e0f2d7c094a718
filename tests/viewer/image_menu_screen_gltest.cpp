// Black-box: quarry started on a two-zone model whose own vue file names a zone drape and a
// Z-plane image and shows the IMAGE menu. The images are loaded with the first frame, after
// the read built the menus; the menu then follows them, as a user at the real X server
// (XTest) finds: a click on " Z planar image" switches the plane off, and Ctrl+I opens the
// drape zones list, whose "Remove all draping" takes the drape off both zones. The -vo file
// written after every redraw shows each effect.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "model/sgi_image.h"
#include "support/list_windows.h"
#include "support/quarry_process.h"
#include "support/screen_test.h"
#include "support/xtest_driver.h"
#include "tools/lib/annotation_writer.h"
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
    // Clicks the key box of a button its builder places at (x, y).
    void clickButton(int x, int y) {
        user_.moveTo(970 + x - 17, 1023 - (y - 10));
        user_.click(1);
    }
    // The model window's pixels (900 x 800 at the screen's top-left) once two reads a moment
    // apart agree.
    std::vector<unsigned> settledModelWindow() {
        std::vector<unsigned> last = user_.readScreen(0, 0, 900, 800);
        for (int round = 0; round < 40; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            std::vector<unsigned> now = user_.readScreen(0, 0, 900, 800);
            if (now == last) return now;
            last = std::move(now);
        }
        return last;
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

// IMAGE's " Select registration file" as a user goes through it at the real X server: the
// type pop-up ("Zone surface", "Z plane", "---", "No selection"); for the zone surface while
// the annotation is draped, the question whether to disable it, answered with Return (its
// default, yes); then the list of registration files, whose click loads the file. The view
// written names each file by its whole path, so that it reads back from another directory
// to the same picture.
TEST_F(ImageMenuOnScreen, SelectRegistrationFileAsksTheTypeTheDrapeQuestionAndTheFile) {
    const std::string drape = writeImage("drape", sgiPixel(0, 255, 0));
    const std::string plane = writeImage("plane", sgiPixel(255, 0, 255));
    const std::string notes = (dir_ / "notes.ann").string();
    ASSERT_TRUE(tools::sampleAnnotationFile(false, 0, 0, 1000, 1000).write(notes));
    std::ofstream(dir_ / "model.vue") << "# Version: 8.0\n\nannotationfile\t" << notes
                                      << "\nanndrapezone\t11\ninitmenu\timage\n";
    const std::string windows = "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0";
    ASSERT_TRUE(quarry_.start(dir_, windows, "model.faces -vo out.vue"));
    const fs::path out = dir_ / "out.vue";
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out, "anndrapezone") == "11"; },
                                       testsupport::kStartWaitMs))
        << "the annotation is not draped\n" << quarry_.errors() << quarry_.logTail();

    // The rows of the type pop-up and of the file list (two files, then "No selection").
    constexpr int kTypeRows = 4, kZoneSurfaceRow = 0, kZPlaneRow = 1;
    constexpr int kVisibleFiles = 14, kFixedRows = 1;
    std::vector<unsigned long> seen;
    auto chooseType = [&](int row) {
        clickButton(55, 666);  // " Select registration file"
        const testsupport::ListWindow box = testsupport::waitForListWindow(user_, testsupport::kPopupTitle, seen);
        ASSERT_NE(0u, box.id) << "no registration type pop-up; log:\n" << quarry_.logTail();
        seen.push_back(box.id);
        testsupport::clickPopupRow(user_, box, kTypeRows, row);
    };
    auto chooseFile = [&](int row) {
        testsupport::ListWindow side, list;
        ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list)) << "no file list; log:\n" << quarry_.logTail();
        testsupport::clickScrollRow(user_, list, kVisibleFiles, kFixedRows, row, false);
    };

    // The zone surface: the question first, answered with its default.
    chooseType(kZoneSurfaceRow);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(quarry_.waitForLog("Disable annotation?", testsupport::kStepWaitMs))
        << "no drape question; log:\n" << quarry_.logTail();
    ASSERT_TRUE(user_.tapKey("Return"));
    chooseFile(0);  // drape.imreg
    if (HasFatalFailure()) return;
    EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out, "imregfile") == drape; },
                                       testsupport::kStepWaitMs))
        << "imregfile " << testsupport::vueFileWord(out, "imregfile") << "; log:\n" << quarry_.logTail();
    EXPECT_EQ(testsupport::vueFileWord(out, "imagedrapezone"), "11") << "the drape on every zone";
    EXPECT_EQ(testsupport::vueFileWord(out, "anndrapezone"), "") << "the annotation drape disabled";

    // The Z plane: no question, the file.
    chooseType(kZPlaneRow);
    if (HasFatalFailure()) return;
    chooseFile(1);  // plane.imreg
    if (HasFatalFailure()) return;
    EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out, "imregzplanefile") == plane; },
                                       testsupport::kStepWaitMs))
        << "imregzplanefile " << testsupport::vueFileWord(out, "imregzplanefile") << "; log:\n" << quarry_.logTail();
    EXPECT_EQ(testsupport::vueFileWord(out, "imagezplanar"), "1");
    EXPECT_EQ(testsupport::vueFileWord(out, "imregfile"), drape);
    const std::vector<unsigned> picture = settledModelWindow();
    const std::string written = testsupport::readAll(out);
    quarry_.stop();

    // The written view read by a program started in another directory.
    const fs::path elsewhere = dir_ / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "saved.vue") << written;
    testsupport::QuarryProcess again;
    ASSERT_TRUE(again.start(elsewhere, windows, (dir_ / "model.faces").string() + " saved.vue -vo again.vue"));
    const fs::path back = elsewhere / "again.vue";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !testsupport::vueFileWord(back, "imagezplanar").empty(); },
                                       testsupport::kStartWaitMs))
        << again.errors() << again.logTail();
    EXPECT_EQ(testsupport::vueFileWord(back, "imregfile"), drape) << again.logTail();
    EXPECT_EQ(testsupport::vueFileWord(back, "imregzplanefile"), plane) << again.logTail();
    EXPECT_EQ(testsupport::vueFileWord(back, "imagezplanar"), "1");
    const std::vector<unsigned> pictureAgain = settledModelWindow();
    int differing = 0;
    for (size_t i = 0; i < picture.size() && i < pictureAgain.size(); ++i)
        differing += (picture[i] & 0xFFFFFF) != (pictureAgain[i] & 0xFFFFFF) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "pixels of the model window that differ from the view written";
    EXPECT_EQ(again.waitForEnd(0), -2) << "the program still runs";
}
