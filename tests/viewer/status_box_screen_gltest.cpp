// Black-box: what quarry says, and what its model window shows around it, read from the X
// screen while a user types and clicks through the real X server (XTest): a value refused in
// an ANIMATION field stays said on the status box with the field showing the value in effect;
// a partial image's area is outlined over the model while its name is asked, and a name left
// empty says "Output file cancelled" as the whole window's does; a screen annotation chosen
// from the menu is drawn with the whole window, which a picture then holds; and a title
// typed in place keeps every one of its accented letters. An image the data animation cannot
// write, the start's notices of several kinds and a -so folder that cannot be written are said
// in the status box; the Image Extent radios show the choice of " Sweep area" at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// A data set of three lines of twenty points with a time field, which the data animation
// animates (with -v 'zfield z').
bool writeTimedDataSet(const fs::path& path) {
    tools::ScatterFilePlan plan;
    plan.lines = 3;
    plan.pointsPerLine = 20;
    plan.time = true;
    return tools::writeScatterFile(path.string(), plan);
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
        const std::string places = "SV_MODELWIN_GEOM=" + window + "+0+0 " + menu.geometry();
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
    // The menu window stands against the screen's right edge, one pixel a design unit: design
    // point (970 + x, y) is the screen point (menu.x(x), menu.y(y)).
    testsupport::MenuWindowPlace menu{user};
    testsupport::ScratchDir scratch;
    fs::path dir;
    testsupport::QuarryProcess quarry;
};

}  // namespace

// quarry t.dat (a data set animated by time), ANIMATION (Ctrl+5): " Time increment" 0 and the
// data's " Frame time (seconds)" -1 are refused. The field shows the value in effect again and
// the refusal stands on the status box, straight after Return and a second later.
TEST_F(StatusBoxOnScreen, AnimationRefusalsStayOnShowWithTheValueInEffect) {
    ASSERT_TRUE(writeTimedDataSet(dir / "t.dat"));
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
        auto fieldPixels = [&] { return user.readScreen(menu.x(22), menu.y(field.y + 17), 120, 18); };
        const std::vector<unsigned> before = fieldPixels();
        const int asked = quarry.logCount(question), refused = quarry.logCount(field.refusal);
        user.moveTo(menu.x(22 + 6), menu.y(field.y + 8));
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
    user.moveTo(menu.x(55 - 17), menu.y(338 - 10));  // " Sweep area"'s key box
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
    // The model window beside the menu window, not under it, on a narrow screen too.
    const int width = std::min(900, menu.left);
    start(std::to_string(width) + "x700", "m.faces -v 'outputformat 1'");
    auto window = [&] { return user.readScreen(0, 0, width, 700); };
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

namespace {

// How often a line stands on standard error.
int linesSaying(const std::string& errors, const std::string& line) {
    int count = 0;
    for (size_t at = errors.find(line); at != std::string::npos; at = errors.find(line, at + line.size())) ++count;
    return count;
}

}  // namespace

// quarry t.dat (a data set animated by time) with the animation's images on (SGI images): a
// pipe at the first image's name ends the data animation (ANIMATION, Ctrl+T) at once, and a
// folder at the second image's name ends it after one image. Each refusal is said once on
// standard error and stands in the status box, as the 3D grid sweep's does; with every name
// free the animation writes its images.
TEST_F(StatusBoxOnScreen, ADataAnimationsRefusedImageIsSaidInTheStatusBox) {
    ASSERT_TRUE(writeTimedDataSet(dir / "t.dat"));
    ASSERT_EQ(::mkfifo((dir / "animate_1.rgb").c_str(), 0644), 0);
    start("600x500", "t.dat -v 'zfield z' -v 'animouton 1' -v 'outputformat 1'");
    testsupport::tapWithModifier(user, "Control_L", "5");
    testsupport::XTestDriver::pause(1000);
    struct Road {
        const char* what;
        std::string said;  // the refusal on standard error
    };
    const Road roads[] = {
        {"a pipe at the first image",
         "quarry: Error: \"animate_1.rgb\" is a pipe, not a file: it cannot be written.\n"},
        {"a folder at the second image",
         "quarry: Error: \"animate_2.rgb\" is a folder, not a file: it cannot be written.\n"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        if (&road == &roads[1]) {
            fs::remove(dir / "animate_1.rgb");
            fs::create_directory(dir / "animate_2.rgb");
        }
        testsupport::tapWithModifier(user, "Control_L", "t");
        ASSERT_TRUE(testsupport::waitUntil([&] { return linesSaying(quarry.errors(), road.said) > 0; }, 20000))
            << quarry.errors() << quarry.logTail();
        // Sampled while the program settles and a while after.
        for (int sample = 0; sample < 4; ++sample) {
            testsupport::XTestDriver::pause(700);
            EXPECT_GE(testsupport::statusBoxLines(user), 3) << "the refusal in the status box, sample " << sample;
        }
        EXPECT_EQ(linesSaying(quarry.errors(), road.said), 1) << quarry.errors();
    }
    EXPECT_TRUE(fs::is_regular_file(dir / "animate_1.rgb")) << "the first image of the second run";
    EXPECT_FALSE(fs::exists(dir / "animate_3.rgb")) << "the animation went on past the folder";
    // With every name free the images are written.
    fs::remove(dir / "animate_1.rgb");
    fs::remove(dir / "animate_2.rgb");
    testsupport::tapWithModifier(user, "Control_L", "t");
    EXPECT_TRUE(testsupport::waitUntil([&] { return fs::is_regular_file(dir / "animate_3.rgb"); }, 20000))
        << quarry.errors() << quarry.logTail();
    EXPECT_TRUE(fs::is_regular_file(dir / "animate_2.rgb"));
}

// The start's notices, two misspelt -v keywords and four -v values refused: six notices on
// standard error, each once, and in the status box the first four with how many more (five
// lines), not those of one kind alone.
TEST_F(StatusBoxOnScreen, EveryNoticeOfTheStartIsShownOrCountedInTheStatusBox) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "m.faces"));
    start("600x500", "m.faces -v 'azimth 3' -v 'zexg 1' -v 'azimuth xx' -v 'inclination yy' -v 'zoom zz' "
                     "-v 'zexag qq'");
    const std::string errors = quarry.errors();
    for (const char* said : {"ignored: -v \"azimth 3\"", "ignored: -v \"zexg 1\"", "azimuth xx not a number",
                             "inclination yy not a number", "zoom zz not a number", "zexag qq not a number"})
        EXPECT_EQ(linesSaying(errors, said), 1) << said << "\n" << errors;
    EXPECT_EQ(testsupport::statusBoxLines(user), 5) << "four notices and how many more";
    EXPECT_NE(quarry.log().find("and 2 more."), std::string::npos) << quarry.logTail();
}

// -so naming a pipe or a file, or a folder that is not there: output is off, and why is said,
// on standard error and in the status box (five lines: the folder, that it cannot be written,
// why, and that output is off); a folder there takes the views.
TEST_F(StatusBoxOnScreen, ASyncOutputFolderThatCannotBeUsedIsSaidWithTheReason) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "m.faces"));
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    std::ofstream(dir / "plain") << "a file\n";
    fs::create_directory(dir / "out");
    struct Case {
        const char* folder;
        const char* reason;  // "" for a folder that takes the views
    };
    const Case cases[] = {{"pipe", "it is a pipe, not a folder"},
                          {"plain", "it is a file, not a folder"},
                          {"missing", "it does not exist"},
                          {"out", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        for (const char* left : {"err.txt", "log.txt"}) fs::remove(dir / left);
        start("600x500", std::string("m.faces -so ") + c.folder);
        const std::string errors = quarry.errors();
        if (*c.reason == '\0') {
            EXPECT_EQ(errors.find("cannot be written"), std::string::npos) << errors;
            EXPECT_TRUE(testsupport::waitUntil([&] { return !fs::is_empty(dir / "out"); }, 10000)) << "a view published";
        } else {
            const std::string said = std::string("quarry: Error: synchronized output directory \"") + c.folder +
                                     "\" cannot be written: " + c.reason + ". Output is off.\n";
            EXPECT_EQ(linesSaying(errors, said), 1) << errors;
            EXPECT_EQ(testsupport::statusBoxLines(user), 5) << "the refusal and its reason in the status box";
        }
        quarry.stop();
    }
}

// -tmpdir naming a folder that is not there: the temporary files go elsewhere, and the status
// box says so once the model stands (the option, that it cannot be used, why, and where the
// files go instead); a folder there is taken without a word.
TEST_F(StatusBoxOnScreen, ATmpdirFolderThatCannotBeUsedIsSaidInTheStatusBox) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "m.faces"));
    fs::create_directory(dir / "scratch");
    for (const char* folder : {"missing", "scratch"}) {
        SCOPED_TRACE(folder);
        for (const char* left : {"err.txt", "log.txt"}) fs::remove(dir / left);
        start("600x500", std::string("m.faces -tmpdir ") + folder);
        const std::string errors = quarry.errors();
        if (std::string(folder) == "scratch") {
            EXPECT_EQ(errors.find("cannot be used"), std::string::npos) << errors;
            EXPECT_EQ(testsupport::statusBoxLines(user), 0) << "nothing to say";
        } else {
            EXPECT_EQ(linesSaying(errors, "quarry: Error: -tmpdir \"missing\" cannot be used: it does not exist."), 1)
                << errors;
            EXPECT_EQ(testsupport::statusBoxLines(user), 5) << "the refusal, its reason and the folder used instead";
        }
        quarry.stop();
    }
}

// OUTPUT (Ctrl+1): " Sweep area" sets partial mode and " Clear box" entire mode; the Image
// Extent radios show the choice as soon as it is made, while the program waits and while the
// image's name is asked, without the menu being drawn again.
TEST_F(StatusBoxOnScreen, TheImageExtentRadiosShowTheChoiceOfSweepAreaAndClearBox) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "m.faces"));
    start("600x500", "m.faces -v 'outputformat 1'", "SV_DISABLE_SENSITIVITY=1");
    testsupport::tapWithModifier(user, "Control_L", "1");
    testsupport::XTestDriver::pause(700);
    // The diamonds of " Entire image" (top edge at design y 700) and " Partial image" (668),
    // 19 units wide with their right edges at x 39.
    auto diamond = [&](int top) { return user.readScreen(menu.x(39 - 20), menu.y(top) - 1, 22, 22); };
    const std::vector<unsigned> entireChosen = diamond(700), partialNotChosen = diamond(668);
    ASSERT_GT(differing(entireChosen, partialNotChosen), 10) << "a chosen diamond stands out from the other";

    const int sweeps = quarry.logCount("Partial image mode");
    user.moveTo(menu.x(55 - 17), menu.y(338 - 10));  // " Sweep area"'s key box
    user.click(1);
    ASSERT_TRUE(quarry.waitForLog("Press the left mouse button")) << quarry.logTail();
    user.moveTo(150, 120);
    user.press(1);
    user.glideTo(430, 380);
    testsupport::XTestDriver::pause(200);
    user.release(1);
    ASSERT_TRUE(waitForAnother("Partial image mode", sweeps)) << quarry.logTail();
    testsupport::XTestDriver::pause(700);
    EXPECT_EQ(differing(diamond(668), entireChosen), 0) << "\" Partial image\" chosen";
    EXPECT_EQ(differing(diamond(700), partialNotChosen), 0) << "\" Entire image\" no longer chosen";

    const int asked = quarry.logCount("Please enter image file name");
    ASSERT_TRUE(user.tapKey("Print"));
    ASSERT_TRUE(waitForAnother("Please enter image file name", asked)) << quarry.logTail();
    testsupport::XTestDriver::pause(500);
    EXPECT_EQ(differing(diamond(668), entireChosen), 0) << "\" Partial image\" chosen while the name is asked";
    const int cancelled = quarry.logCount("Output file cancelled");
    ASSERT_TRUE(user.tapKey("Return"));
    ASSERT_TRUE(waitForAnother("Output file cancelled", cancelled)) << quarry.logTail();

    user.moveTo(menu.x(55 - 17), menu.y(306 - 10));  // " Clear box"'s key box
    user.click(1);
    testsupport::XTestDriver::pause(1000);
    EXPECT_EQ(differing(diamond(700), entireChosen), 0) << "\" Entire image\" chosen again";
    EXPECT_EQ(differing(diamond(668), partialNotChosen), 0) << "\" Partial image\" no longer chosen";
}

// quarry m.faces -v 'maintitle "Coupe"' -v 'subtitle "<70000 letters>"': the subtitle is
// longer than any line a view is read with (written back after a frame, the next read would
// refuse it). It is refused at the start in the words a view's line is refused with, said in
// the status box as the user reads it and once on standard error; the title beside it is
// taken. A start without it says nothing there.
TEST_F(StatusBoxOnScreen, AnOptionValueLongerThanAnyViewLineIsRefusedInTheStatusBox) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "m.faces"));
    const std::string title = "maintitle \"Coupe\"";
    const std::string refusal = "\"subtitle\": a line of more than 65536 characters,\nnot read\n(-v option)";
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "with the long subtitle" : "without it");
        fs::remove(dir / "out.vue");
        std::string arguments = "m.faces -vo out.vue -v " + testsupport::quoted(title);
        if (refused) arguments += " -v " + testsupport::quoted("subtitle \"" + std::string(70000, 'x') + "\"");
        start("600x500", arguments);
        std::string written;
        testsupport::waitUntil([&] { return !(written = testsupport::vueFileWord(dir / "out.vue", "maintitle")).empty(); },
                               20000);
        EXPECT_EQ("\"Coupe\"", written) << "the good value beside is taken";
        testsupport::XTestDriver::pause(1000);
        const int lines = testsupport::statusBoxLines(user);
        const std::string errors = quarry.errors();
        if (refused) {
            EXPECT_TRUE(quarry.waitForLog(refusal, 5000)) << quarry.logTail();
            EXPECT_EQ(3, lines) << "the refusal's three lines in the status box";
            EXPECT_EQ(1, quarry.logCount(refusal)) << quarry.logTail();
            const std::string said =
                "quarry: \"subtitle\": a line of more than 65536 characters, not read (-v option)\n";
            EXPECT_NE(std::string::npos, errors.find(said)) << errors.substr(0, 2000);
            EXPECT_EQ(errors.find(said), errors.rfind(said)) << "said once";
            EXPECT_EQ(std::string::npos, errors.find("xxxxxxxxxx")) << errors.substr(0, 2000);
            EXPECT_EQ("\"\"", testsupport::vueFileWord(dir / "out.vue", "subtitle")) << "nor written back";
        } else {
            EXPECT_EQ(0, lines) << "a start without it says nothing in the status box";
        }
        quarry.stop();
    }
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
