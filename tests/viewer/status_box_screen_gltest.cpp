// Black-box: what quarry says, and what its model window shows around it, read from the X
// screen while a user types and clicks through the real X server (XTest): a value refused in
// an ANIMATION field stays said on the status box with the field showing the value in effect;
// a partial image's area is outlined over the model while its name is asked, and a name left
// empty says "Output file cancelled" as the whole window's does; a screen annotation chosen
// from the menu is drawn with the whole window, which a picture then holds; and a title
// typed in place keeps every one of its accented letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/sgi_image.h"
#include "support/list_windows.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/user_script.h"
#include "support/status_box_pixels.h"
#include "support/xtest_driver.h"
#include "tools/lib/faces_writer.h"
#include "tools/lib/annotation_writer.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;

namespace {

// The menu window stands at the screen's top, 970 pixels in, one pixel a design unit: design x
// is a screen column, and design y (counted up) the row 1024 - y.
constexpr const char* kMenuPlace = testsupport::kPinnedMenuWindow;
int menuRow(int designY) { return 1024 - designY; }

// The status box's ink as soon as the message is drawn: the log has the message first, and
// the box a moment later (within half a second).
int statusInkOnceDrawn(testsupport::XTestDriver& user) {
    int ink = 0;
    testsupport::waitUntil([&] { return (ink = testsupport::statusBoxInk(user)) > 50; }, 500);
    return ink;
}

// Whether two screen pixels (0xRRGGBB) differ by more than 24 in a colour.
bool differs(unsigned a, unsigned b) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 24) return true;
    }
    return false;
}

// Pixels of two reads of one size that differ; -1 for reads of other sizes.
long differing(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
    if (a.size() != b.size() || a.empty()) return -1;
    long count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += differs(a[i], b[i]) ? 1 : 0;
    return count;
}

// Pixels of a read that are not black.
long lit(const std::vector<unsigned>& pixels) {
    long count = 0;
    for (const unsigned p : pixels) count += (p & 0xffffff) > 0x101010 ? 1 : 0;
    return count;
}

// A written SGI picture as screen pixels (rows top-down, 0xRRGGBB); empty when unreadable.
std::vector<unsigned> pictureAsScreen(const fs::path& path) {
    std::vector<unsigned> pixels;
    SgiImage image;
    std::string error;
    const std::string bytes = testsupport::readAll(path);
    if (readSgiImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), path.string(), &image,
                     &error) != 1)
        return pixels;
    for (int row = image.height - 1; row >= 0; --row) {
        for (int column = 0; column < image.width; ++column)
            pixels.push_back(image.pixels[static_cast<size_t>(row) * image.width + column] >> 8);
    }
    return pixels;
}

class StatusBoxOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_FALSE(scratch.path().empty());
        dir = fs::canonical(scratch.path());
    }
    // Starts quarry with the model window at the screen's top-left corner and waits until its
    // first picture stands.
    void start(const std::string& window, const std::string& arguments, const std::string& environment = "") {
        const std::string places = "SV_MODELWIN_GEOM=" + window + "+0+0 " + kMenuPlace;
        ASSERT_TRUE(quarry.start(dir, places + " " + environment, arguments));
        ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.errors();
        testsupport::XTestDriver::pause(1000);
        ASSERT_TRUE(user.focusWindowAt(100, 100));
    }
    // Waits until the log holds the text once more than it did (count before).
    bool waitForAnother(const std::string& text, int before) {
        return testsupport::waitUntil([&] { return quarry.logCount(text) > before; }, 20000);
    }

    testsupport::XTestDriver user;
    testsupport::ScratchDir scratch;
    fs::path dir;
    testsupport::QuarryProcess quarry;
};

}  // namespace

// quarry t.dat (a data set animated by time), ANIMATION (Ctrl+5): " Time increment" 0 and the
// data's " Frame time (seconds)" -1 are refused. The field shows the value in effect again and
// the refusal stands on the status box, straight after Return and a second later.
TEST_F(StatusBoxOnScreen, AnimationRefusalsStayOnShowWithTheValueInEffect) {
    tools::ScatterFilePlan plan;
    plan.lines = 3;
    plan.pointsPerLine = 20;
    plan.time = true;
    ASSERT_TRUE(tools::writeScatterFile((dir / "t.dat").string(), plan));
    start("600x500", "t.dat -v 'zfield z'");
    testsupport::tapWithModifier(user, "Control_L", "5");
    testsupport::XTestDriver::pause(1000);
    struct Field {
        const char* label;
        int y;               // the field's bottom edge (design units)
        const char* typed;
        const char* refusal;  // its first line, as the log holds it
    };
    const Field fields[] = {
        {" Time increment", 556, "0", "Error: Time increment must"},
        {" Frame time (seconds)", 529, "-1", "Error: frame time cannot"},
    };
    const std::string question = "Enter value, then press <return>";
    for (const Field& field : fields) {
        SCOPED_TRACE(field.label);
        // The field's value box and what follows it on its row.
        auto fieldPixels = [&] { return user.readScreen(970 + 22, menuRow(field.y + 17), 120, 18); };
        const std::vector<unsigned> before = fieldPixels();
        const int asked = quarry.logCount(question), refused = quarry.logCount(field.refusal);
        user.moveTo(970 + 22 + 6, menuRow(field.y + 8));
        user.click(1);
        ASSERT_TRUE(waitForAnother(question, asked)) << quarry.logTail();
        testsupport::typeText(user, std::string(field.typed) + "\r");
        ASSERT_TRUE(waitForAnother(field.refusal, refused)) << quarry.logTail();
        const int atOnce = statusInkOnceDrawn(user);
        testsupport::XTestDriver::pause(1000);
        const int later = testsupport::statusBoxInk(user);
        EXPECT_GT(atOnce, 100) << "the refusal straight after Return";
        EXPECT_GT(later, 100) << "the refusal a second later";
        EXPECT_EQ(0, differing(before, fieldPixels())) << "the field shows the value in effect";
        EXPECT_EQ(1, quarry.logCount(field.refusal) - refused) << "said once";
    }
}

// OUTPUT (Ctrl+1), " Sweep area" and a drag in the model window, then Print: while the
// image's name is asked the window shows its picture with the area's outline over it. An
// empty name says "Output file cancelled", which stays while the window is drawn again.
TEST_F(StatusBoxOnScreen, APartialImageIsOutlinedOverThePictureAndItsCancelStays) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "m.faces"));
    // The area is swept in the window's own pixels (no overlay planes here): the button is
    // greyed unless the menus' greying is turned off.
    start("600x500", "m.faces -v 'outputformat 1'", "SV_DISABLE_SENSITIVITY=1");
    auto window = [&] { return user.readScreen(0, 0, 600, 500); };
    const std::vector<unsigned> picture = window();
    ASSERT_GT(lit(picture), 5000) << "the model is drawn";

    const int sweeps = quarry.logCount("Partial image mode");
    testsupport::tapWithModifier(user, "Control_L", "1");
    testsupport::XTestDriver::pause(700);
    user.moveTo(970 + 55 - 17, menuRow(338 - 10));  // " Sweep area"'s key box
    user.click(1);
    ASSERT_TRUE(quarry.waitForLog("Press the left mouse button")) << quarry.logTail();
    const int x0 = 150, y0 = 120, x1 = 430, y1 = 380;  // screen pixels, top-down
    user.moveTo(x0, y0);
    user.press(1);
    user.glideTo(x1, y1);
    testsupport::XTestDriver::pause(200);
    user.release(1);
    ASSERT_TRUE(waitForAnother("Partial image mode", sweeps)) << quarry.logTail();
    testsupport::XTestDriver::pause(500);
    const std::vector<unsigned> swept = window();
    EXPECT_LT(differing(picture, swept), 50) << "the band is taken away at the release";

    const int asked = quarry.logCount("Please enter image file name");
    ASSERT_TRUE(user.tapKey("Print"));
    ASSERT_TRUE(waitForAnother("Please enter image file name", asked)) << quarry.logTail();
    testsupport::XTestDriver::pause(700);
    const std::vector<unsigned> asking = window();
    // Away from the outline the picture is as it was; on each side of the area the outline
    // stands out from it.
    auto at = [](const std::vector<unsigned>& pixels, int x, int y) {
        return pixels[static_cast<size_t>(y) * 600 + x];
    };
    long elsewhere = 0, onOutline = 0, outlineLength = 0;
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 600; ++x) {
            const bool nearEdge = (std::abs(x - x0) <= 4 || std::abs(x - x1) <= 4) && y >= y0 - 4 && y <= y1 + 4;
            const bool nearTopOrBottom = (std::abs(y - y0) <= 4 || std::abs(y - y1) <= 4) && x >= x0 - 4 && x <= x1 + 4;
            if (!nearEdge && !nearTopOrBottom) elsewhere += differs(at(swept, x, y), at(asking, x, y)) ? 1 : 0;
        }
    }
    auto band = [&](int x, int y, bool across) {
        for (int d = -3; d <= 3; ++d) {
            const int bx = across ? x + d : x, by = across ? y : y + d;
            if (differs(at(swept, bx, by), at(asking, bx, by))) return true;
        }
        return false;
    };
    for (int x = x0 + 6; x <= x1 - 6; x += 2) {
        outlineLength += 2;
        onOutline += band(x, y0, false) ? 1 : 0;
        onOutline += band(x, y1, false) ? 1 : 0;
    }
    for (int y = y0 + 6; y <= y1 - 6; y += 2) {
        outlineLength += 2;
        onOutline += band(x0, y, true) ? 1 : 0;
        onOutline += band(x1, y, true) ? 1 : 0;
    }
    EXPECT_LT(elsewhere, 100) << "the picture stays on show while the name is asked (" << elsewhere
                              << " pixels changed)";
    EXPECT_GT(onOutline * 10, outlineLength * 9) << "the area's outline on all four sides";

    const int cancelled = quarry.logCount("Output file cancelled");
    ASSERT_TRUE(user.tapKey("Return"));
    ASSERT_TRUE(waitForAnother("Output file cancelled", cancelled)) << quarry.logTail();
    const int atOnce = statusInkOnceDrawn(user);
    testsupport::XTestDriver::pause(1000);
    EXPECT_GT(atOnce, 50) << "\"Output file cancelled\" straight after Return";
    EXPECT_GT(testsupport::statusBoxInk(user), 50) << "\"Output file cancelled\" a second later";
    EXPECT_LT(differing(picture, window()), 50) << "the window shows its picture again";
}

// SCREEN (8), " Select screen annotation" (F8) and the file chosen in the list: the window is
// the model with the annotation over it, as a redraw draws it, and a picture taken then
// (Print, an SGI image) holds what the window shows.
TEST_F(StatusBoxOnScreen, AScreenAnnotationChosenFromTheMenuIsDrawnWithTheWholeWindow) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "m.faces"));
    std::ofstream(dir / "demo.sann") << tools::demoScreenAnnotationText();
    start("900x700", "m.faces -v 'outputformat 1'");
    auto window = [&] { return user.readScreen(0, 0, 900, 700); };
    const std::vector<unsigned> without = window();
    ASSERT_GT(lit(without), 5000) << "the model is drawn";

    ASSERT_TRUE(user.tapKey("8"));
    testsupport::XTestDriver::pause(500);
    ASSERT_TRUE(user.tapKey("F8"));
    testsupport::ListWindow side, list;
    ASSERT_TRUE(testsupport::waitForScrollPair(user, side, list)) << "no file choice\n" << quarry.logTail();
    // The file list: demo.sann, the only screen annotation, then "No selection".
    testsupport::clickScrollRow(user, list, 14, 1, 0, false);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return user.findWindowsTitled(testsupport::kScrollTitle).empty(); }, 10000));
    testsupport::XTestDriver::pause(1500);
    const std::vector<unsigned> chosen = window();
    EXPECT_GT(differing(without, chosen), 500) << "the annotation is drawn";

    // A picture at once: it holds what the window shows, and the window keeps showing it.
    const int saved = quarry.logCount("Output saved to");
    const int asked = quarry.logCount("Please enter image file name");
    ASSERT_TRUE(user.focusWindowAt(100, 100));
    ASSERT_TRUE(user.tapKey("Print"));
    ASSERT_TRUE(waitForAnother("Please enter image file name", asked)) << quarry.logTail();
    testsupport::typeText(user, "shot\r");
    ASSERT_TRUE(waitForAnother("Output saved to", saved)) << quarry.logTail();
    testsupport::XTestDriver::pause(700);
    const std::vector<unsigned> written = pictureAsScreen(dir / "shot.rgb");
    ASSERT_EQ(written.size(), chosen.size()) << "the picture is the window's size";
    EXPECT_LT(differing(chosen, written), 100) << "the picture holds what the window shows";
    EXPECT_LT(differing(chosen, window()), 100) << "the window still shows it";

    // Axes off and on again (Ctrl+A twice): two whole frames of the same scene.
    testsupport::tapWithModifier(user, "Control_L", "a");
    testsupport::XTestDriver::pause(700);
    testsupport::tapWithModifier(user, "Control_L", "a");
    testsupport::XTestDriver::pause(1000);
    EXPECT_LT(differing(chosen, window()), 100) << "the window after the choice is the window a redraw draws";
}

// SCREEN's " Edit titles" (F7), "Main title", and 140 accented letters typed: the title
// holds them all, as the view written after each frame (-vo) shows.
TEST_F(StatusBoxOnScreen, ATitleOf140AccentedLettersIsTypedWhole) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "m.faces"));
    start("600x500", "m.faces -vo out.vue");
    ASSERT_TRUE(user.tapKey("F7"));
    const testsupport::ListWindow popup = testsupport::waitForListWindow(user, testsupport::kPopupTitle);
    ASSERT_NE(0UL, popup.id) << "the pop-up was shown";
    testsupport::clickPopupRow(user, popup, 4, 0);  // "Main title"
    ASSERT_TRUE(quarry.waitForLog("Enter main title from")) << quarry.logTail();
    ASSERT_TRUE(user.focusWindowAt(300, 250));
    std::string expected;
    for (int i = 0; i < 140; ++i) {
        ASSERT_TRUE(user.tapKey("eacute"));
        expected += "\xc3\xa9";
    }
    ASSERT_TRUE(user.tapKey("Return"));
    const fs::path out = dir / "out.vue";
    std::string written;
    testsupport::waitUntil(
        [&] { return (written = testsupport::vueFileWord(out, "maintitle")) == "\"" + expected + "\""; }, 30000);
    EXPECT_EQ("\"" + expected + "\"", written) << "letters kept: " << (written.size() - 2) / 2;
}

// A faces file whose bottom surface breaks the file's numbering (a node names a node past the
// surface's last), seen from below: the model is drawn without that surface, and why is said
// once, with the file and the surface, in the status box and on standard error, however often
// the view is drawn again; the same model whole says nothing.
TEST_F(StatusBoxOnScreen, ASurfaceTheFacesFileCannotGiveIsSaidOnceWithItsReason) {
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken surface" : "whole model");
        FacesFileDescription description;
        if (broken) description.defect = FacesDefect::NodeWordOutOfRange;
        std::string reason;
        ASSERT_TRUE(writeFacesFile((dir / "m.faces").string(), description, nullptr, &reason)) << reason;
        start("600x500", "m.faces -v 'inclination -40'");
        // Frames drawn again by a user turning the model.
        for (int turn = 0; turn < 3; ++turn) {
            user.moveTo(300, 250);
            user.press(1);
            user.glideTo(340, 260);
            user.release(1);
            testsupport::XTestDriver::pause(500);
        }
        testsupport::XTestDriver::pause(1000);
        const std::string said = "names node";
        const std::string errors = quarry.errors();
        int lines = 0;
        for (size_t at = errors.find(said); at != std::string::npos; at = errors.find(said, at + 1)) ++lines;
        if (!broken) {
            EXPECT_EQ(0, lines) << errors;
            EXPECT_EQ(0, quarry.logCount(said)) << quarry.logTail();
            quarry.stop();
            continue;
        }
        EXPECT_EQ(1, lines) << "said once on standard error: " << errors;
        EXPECT_NE(std::string::npos, errors.find("Faces file m.faces: node 0 of surface \"Horizon_0\" names node"))
            << errors;
        EXPECT_TRUE(quarry.waitForLog("surface \"Horizon_0\" names node")) << quarry.logTail();
        EXPECT_GT(statusInkOnceDrawn(user), 50) << "the reason stands in the status box";
        quarry.stop();
    }
}
