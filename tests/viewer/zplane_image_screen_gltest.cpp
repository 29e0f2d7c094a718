// The Z-plane image on screen where its Z says, through the program's own drawing: quarry is
// started on a generated model with a vue file that shows a magenta Z-plane image (every
// zone hidden), seen from the side and a little above; the rows of the model window where
// magenta shows tell the height the image is drawn at. The written view (-vo) gives the Z
// that the IMAGE menu's location slider shows, so picture, slider and saved view are
// compared in one run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "model/sgi_image.h"
#include "support/quarry_process.h"
#include "support/screen_test.h"
#include "support/status_box_pixels.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/datafile_writer.h"
#include "tools/lib/faces_writer.h"
#include "tools/lib/sgi_writer.h"

namespace fs = std::filesystem;

namespace {

// Where the image lies against the model's centre on screen: above it, across it, below it,
// or on the model's top or bottom face (beyond where a Z 350 off the centre puts it).
enum class Place { Above, Centre, Below, TopFace, BottomFace };

// A magenta pixel, however the lighting scales it (a plane seen at a glancing angle is dim).
bool isMagenta(unsigned rgb) {
    const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    return r >= 20 && r > 3 * g + 10 && std::abs(r - b) <= 4 + r / 8;
}

class ZPlaneImageOnScreen : public testsupport::ScreenTest {
protected:
    // A two-zone model whose Z runs 1800 to 2600, as depth or as elevation, and the magenta
    // image's registration file (no control points: the image covers the plane).
    void writeModel(bool depth) {
        FacesFileDescription model;
        model.zones = 2;
        model.columns = 6;
        model.rows = 6;
        model.zmin = 1800.0;
        model.zmax = 2600.0;
        model.zUnits = depth ? (8 | 0x1000) : 8;
        std::string error;
        ASSERT_TRUE(writeFacesFile((dir_ / "model.faces").string(), model, nullptr, &error)) << error;
        const std::vector<uint32_t> pixels(16 * 16, sgiPixel(255, 0, 255));
        const std::string image = (dir_ / "plane.rgb").string();
        ASSERT_TRUE(tools::writeBytes(image, tools::buildSgiFile(pixels, 16, 16, 3)));
        ASSERT_TRUE(tools::writeTextFile((dir_ / "plane.imreg").string(), tools::registrationText(image, {})));
    }

    // The model window's pixels once the image shows and two reads a moment apart agree.
    std::vector<unsigned> settledPicture() {
        std::vector<unsigned> last;
        for (int round = 0; round < 60; ++round) {
            std::vector<unsigned> now = user_.readScreen(window_.x, window_.y, window_.width, window_.height);
            int magenta = 0;
            for (unsigned pixel : now) magenta += isMagenta(pixel) ? 1 : 0;
            if (magenta > 100 && now == last) return now;
            last = std::move(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return last;
    }

    // The window's picture kept as a PPM in the temporary directory, to look at after a run.
    void keepPicture(const std::vector<unsigned>& picture) const {
        std::ofstream out(fs::temp_directory_path() / "quarry_zplane_image.ppm", std::ios::binary);
        out << "P6\n" << window_.width << " " << window_.height << "\n255\n";
        for (unsigned pixel : picture) {
            const char rgb[3] = {static_cast<char>(pixel >> 16 & 0xFF), static_cast<char>(pixel >> 8 & 0xFF),
                                 static_cast<char>(pixel & 0xFF)};
            out.write(rgb, 3);
        }
    }

    // Starts quarry with the vue text as the model's view and waits for the written view.
    // The mean row of the magenta pixels in the middle fifth of the columns, as a fraction of
    // the window's height from its centre (negative above it); the written imagezpos.
    void show(const std::string& vue, double* row, std::string* written) {
        *row = 0.0;
        std::ofstream(dir_ / "model.vue") << vue;
        fs::remove(dir_ / "out.vue");
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, "", "-n zplane model.faces model.vue -vo out.vue"));
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !testsupport::vueFileWord(dir_ / "out.vue", "imagezpos").empty(); },
            testsupport::kStartWaitMs))
            << quarry.errors() << quarry.logTail();
        *written = testsupport::vueFileWord(dir_ / "out.vue", "imagezpos");
        std::vector<unsigned long> windows;
        testsupport::waitUntil([&] { return !(windows = user_.findWindowsTitled("3D Ivevuz (zplane):")).empty(); },
                               5000);
        ASSERT_EQ(windows.size(), 1u);
        ASSERT_TRUE(user_.windowGeometry(windows[0], window_.x, window_.y, window_.width, window_.height));
        const std::vector<unsigned> picture = settledPicture();
        ASSERT_EQ(picture.size(), static_cast<size_t>(window_.width) * window_.height);
        double sum = 0.0;
        int count = 0;
        for (int y = 0; y < window_.height; ++y) {
            for (int x = window_.width * 2 / 5; x < window_.width * 3 / 5; ++x) {
                if (!isMagenta(picture[static_cast<size_t>(y) * window_.width + x])) continue;
                sum += y;
                ++count;
            }
        }
        if (count <= 50 || std::getenv("QUARRY_KEEP_SCREEN")) keepPicture(picture);
        ASSERT_GT(count, 50) << "the image shows in the middle of the window";
        *row = (sum / count - window_.height / 2.0) / window_.height;
        EXPECT_EQ(quarry.waitForEnd(0), -2) << "the program still runs";
    }
};

// On a model whose Z is depth and on one whose Z is elevation, the image lies at the Z its
// vue value gives: a shallow depth or a high elevation above the model's centre, the
// centre's Z across it, a great depth or a low elevation below it; the written view and so
// the slider keep the value. Without a value the image lies on the top face of the model,
// the shallow end of a depth, and the written view says so; a value past the model's Z
// range is taken at its end.
TEST_F(ZPlaneImageOnScreen, TheImageLiesAtTheZItsValueGives) {
    struct Case {
        bool depth;
        const char* given;    // imagezpos, "" for none (the start value)
        const char* written;  // imagezpos in the written view
        Place place;
    };
    // The box runs from 1800 to 2600: 1850 and 2550 lie 350 off its centre, 2200.
    const Case cases[] = {
        {true, "1850", "1850.000000", Place::Above},  {true, "2200", "2200.000000", Place::Centre},
        {true, "2550", "2550.000000", Place::Below},  {true, "", "1800.000000", Place::TopFace},
        {true, "3000", "2600.000000", Place::BottomFace},
        {false, "2550", "2550.000000", Place::Above}, {false, "2200", "2200.000000", Place::Centre},
        {false, "1850", "1850.000000", Place::Below}, {false, "", "2600.000000", Place::TopFace},
    };
    std::map<std::pair<bool, Place>, double> rows;
    for (const Case& c : cases) {
        const std::string what =
            std::string(c.depth ? "depth" : "elevation") + " model, imagezpos " + (*c.given ? c.given : "not given");
        SCOPED_TRACE(what);
        writeModel(c.depth);
        std::string vue = "# Version: 8.0\n\nimregzplanefile\t" + (dir_ / "plane.imreg").string() +
                          "\nimagezplanar\t1\nzoneremoval\t11\nchairmode\t0\ninclination\t10\nazimuth\t\t180\n";
        if (*c.given) vue += std::string("imagezpos\t") + c.given + "\n";
        double row = 0.0;
        std::string written;
        show(vue, &row, &written);
        if (HasFatalFailure()) return;
        EXPECT_EQ(written, c.written) << "the written view, as the slider shows it";
        rows[std::make_pair(c.depth, c.place)] = row;
        // 350 of the box's 400 off the centre lies well off the centre row (a fifth of the
        // window's height in this view).
        const char* failure = "the image's rows' mean, as a fraction of the window's height below its centre";
        if (c.place == Place::Above || c.place == Place::TopFace) {
            EXPECT_LT(row, -0.1) << failure;
        } else if (c.place == Place::Below || c.place == Place::BottomFace) {
            EXPECT_GT(row, 0.1) << failure;
        } else {
            EXPECT_NEAR(row, 0.0, 0.02) << failure;
        }
    }
    for (bool depth : {true, false}) {
        auto rowOf = [&rows](bool onDepth, Place place) { return rows[std::make_pair(onDepth, place)]; };
        EXPECT_LT(rowOf(depth, Place::TopFace), rowOf(depth, Place::Above))
            << (depth ? "depth" : "elevation") << " model: the start value puts the image on the top face";
        // The same Z above or below the centre lies as far off it on both models.
        EXPECT_NEAR(rowOf(depth, Place::Above), rowOf(!depth, Place::Above), 0.01);
        if (depth) {
            EXPECT_GT(rowOf(depth, Place::BottomFace), rowOf(depth, Place::Below))
                << "a depth past the model's bottom puts the image on the bottom face";
        }
        EXPECT_NEAR(rowOf(depth, Place::Below), rowOf(!depth, Place::Below), 0.01);
    }
}

}  // namespace

// An image that cannot be read (its magic number zeroed, or the file cut to 600 bytes) is said
// with the image's name and the image reader's reason, in the status box and on standard
// error, not with the registration file's name alone; the registration file that names a
// readable image still shows it.
TEST_F(ZPlaneImageOnScreen, AnImageThatCannotBeReadIsSaidWithItsNameAndTheReadersReason) {
    writeModel(false);
    const std::string whole = testsupport::readAll(dir_ / "plane.rgb");
    ASSERT_GT(whole.size(), 600u);
    std::string zeroed = whole;
    zeroed[0] = zeroed[1] = '\0';
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;  // the start of the reader's text
    } cases[] = {
        {"badmagic", zeroed, "longimagedata: bad magic number in image file"},
        {"cut", whole.substr(0, 600), "longimagedata: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = (dir_ / (std::string(c.name) + ".rgb")).string();
        const std::string registration = (dir_ / (std::string(c.name) + ".imreg")).string();
        ASSERT_TRUE(tools::writeBytes(image, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end())));
        ASSERT_TRUE(tools::writeTextFile(registration, tools::registrationText(image, {})));
        std::ofstream(dir_ / "model.vue") << "# Version: 8.0\n\nimregzplanefile\t" << registration << "\n";
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, testsupport::pinnedMenuWindow(user_), "-n zplane model.faces model.vue"));
        const std::string said = "Error: Unable to read\n" + image + "!\n" + c.reason;
        ASSERT_TRUE(quarry.waitForLog(said, testsupport::kStartWaitMs)) << quarry.errors() << quarry.logTail();
        int ink = 0;
        testsupport::waitUntil([&] { return (ink = testsupport::statusBoxInk(user_)) > 100; }, 5000);
        EXPECT_GT(ink, 100) << "the failure in the status box";
        const std::string errors = quarry.errors();
        const std::string line = "quarry: Error: Unable to read " + image + "! " + c.reason;
        EXPECT_NE(errors.find(line), std::string::npos) << errors;
        EXPECT_EQ(errors.find(line), errors.rfind("quarry: Error: Unable to read")) << "said once:\n" << errors;
        EXPECT_EQ(quarry.waitForEnd(0), -2) << "the program still runs";
    }
    // The intact image, named the same way, shows.
    double row = 0.0;
    std::string written;
    show("# Version: 8.0\n\nimregzplanefile\t" + (dir_ / "plane.imreg").string() +
             "\nimagezplanar\t1\nzoneremoval\t11\nchairmode\t0\ninclination\t10\nazimuth\t\t180\n",
         &row, &written);
}
