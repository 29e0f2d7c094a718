// Draped and planar images: texture sizes and padding, registration by control points, the
// annotation bitmap's transparency, refused files, a draped zone and a Z plane showing the
// image on screen, the 3D grid rebuilt when the images are reloaded, the mirrored
// projection a zone drape leaves on a depth model, a vue read leaving the picture and the
// saved view in agreement on the images, the IMAGE menu's rows following the images a vue
// read loads and takes off, and what loading an image a vue names does to the zones and the
// Z-plane switch.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/space.h"
#include "model/image.h"
#include "model/sgi_image.h"
#include "model/texture.h"
#include "support/gl_window_fixture.h"
#include "support/menu_windows.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "tests/viewer/grid3d_support.h"
#include "tests/viewer/loading_support.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/datafile_writer.h"
#include "tools/lib/sgi_writer.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/drape_images.h"
#include "viewer/scene/faces_display.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/image_output.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/offscreen_render.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"

namespace {

namespace fs = std::filesystem;

// A texel's bytes red, green, blue, alpha.
std::vector<int> texel(const DrapeImage* image, int x, int y) {
    const Image& t = image->texture->image;
    uint32_t v = static_cast<const uint32_t*>(t.data)[static_cast<size_t>(y) * t.size[0] + x];
    return {static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v >> 16 & 0xFF),
            static_cast<int>(v >> 24)};
}

class DrapeImageTest : public loading_test::LoadingTest {
protected:
    void SetUp() override {
        loading_test::LoadingTest::SetUp();
        // The scene keeps the last model's Space after unloading: the tests after these find
        // the Space they left, not the depth model's loaded here.
        SpaceReset(&savedSpace_);
        if (gModelTransform.space() != nullptr) savedSpace_ = *gModelTransform.space();
        ASSERT_TRUE(testsupport::openViewerWindows("400x400+40+40", "310x900+900+0"));
        installOffscreenRendering();
        installDrapeImages();
        makeWindowCurrent(gMainWindowId);
    }
    void TearDown() override {
        freeDrapedImages();
        gDrapeHooks = DrapeHooks();
        gSceneLayers = SceneLayers();
        gFrameHooks = FrameHooks();
        gFacesDisplaySettings = FacesDisplaySettings();
        removeOutputTempDirectory();
        testsupport::closeViewerWindows();
        loading_test::LoadingTest::TearDown();
        gModelTransform.setup(&savedSpace_);
    }

    // An image of one colour (with a black pixel at 0, 0) and its registration file.
    std::string writeImage(const std::string& name, int width, int height, uint32_t colour,
                           const std::vector<tools::ControlPoint>& points) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
        pixels[0] = sgiPixel(0, 0, 0);
        const std::string image = (dir_ / (name + ".rgb")).string();
        EXPECT_TRUE(tools::writeBytes(image, tools::buildSgiFile(pixels, width, height, 3)));
        const std::string reg = (dir_ / (name + ".imreg")).string();
        EXPECT_TRUE(tools::writeTextFile(reg, tools::registrationText(image, points)));
        return reg;
    }

    // The file as the primary model, loaded and set up.
    void loadPrimary(const char* name) {
        makeCycle({name});
        int error = 0;
        ASSERT_EQ(loadModelFile(name, 1, &error), 1);
        setupModelRanges(1, 0);
    }

    // The two-zone model seen from straight above.
    void loadModelSeenFromAbove() {
        FacesFileDescription d;
        d.zones = 2;
        d.columns = 6;
        d.rows = 5;
        writeFaces("model.faces", d);
        loadPrimary("model.faces");
        WindowRecord& main = *getWindowRecord(gMainWindowId);
        main.inclination = 90.0f;
        main.azimuth = 0.0f;
    }
    // A green image tied to the corners of the model's top.
    std::string writeGreenDrape() {
        const ModelBounds& b = gModelBounds;
        return writeImage("drape", 32, 32, sgiPixel(0, 255, 0),
                          {{b.minimum[0], b.minimum[1], 0, 0}, {b.maximum[0], b.minimum[1], 31, 0},
                           {b.minimum[0], b.maximum[1], 0, 31}});
    }
    // The colour at the centre of a 200 x 200 picture of the main window.
    void centreColour(int out[3]) {
        std::string why;
        ASSERT_EQ(renderAtImageSize(200, 200, &why), 1) << why;
        std::vector<unsigned char> rgba;
        ASSERT_EQ(readOffscreenRender(90, 90, 20, 20, &rgba), 400);
        for (int c = 0; c < 3; ++c) out[c] = rgba[4 * 210 + c];
        endOffscreenCapture();
    }

    // Reads the vue file, then draws a frame, which loads the images it names.
    void readAndDraw(const fs::path& path) {
        int status = 1;
        readVueFile(path.string().c_str(), 0, 0, &status);
        EXPECT_EQ(status, 0) << path;
        redrawModelWindows(-1);
    }
    // The lines read as a vue file of this version, and a frame drawn.
    void readVueText(const std::string& text) {
        std::ofstream(dir_ / "images.vue", std::ios::binary) << "# Version: 8.0\n\n" << text;
        readAndDraw(dir_ / "images.vue");
    }
    // The state of the IMAGE menu's " Z planar image" toggle; "?" when the menu has none.
    static std::string zPlanarToggle() {
        constexpr int kImageMenu = 15;
        const MenuPanel& panel = gMenuPanels[kImageMenu];
        for (int i = 0; i < gMenuCounts[kImageMenu].toggles; ++i) {
            const MenuToggle& toggle = panel.toggles[static_cast<size_t>(i)];
            if (toggle.label == " Z planar image") return std::to_string(toggle.state);
        }
        return "?";
    }
    // What the centre of a 200 x 200 picture shows: the green drape, the magenta plane, or
    // neither ("model"); the 20 x 20 pixels there into pixels when given.
    std::string centrePicture(std::vector<unsigned char>* pixels = nullptr) {
        std::string why;
        std::vector<unsigned char> rgba;
        EXPECT_EQ(renderAtImageSize(200, 200, &why), 1) << why;
        EXPECT_EQ(readOffscreenRender(90, 90, 20, 20, &rgba), 400);
        endOffscreenCapture();
        rgba.resize(1600);
        const int red = rgba[4 * 210], green = rgba[4 * 210 + 1], blue = rgba[4 * 210 + 2];
        if (pixels != nullptr) *pixels = rgba;
        if (green > 120 && red < 60 && blue < 60) return "drape";
        if (red > 120 && blue > 120 && green < 60) return "plane";
        return "model";
    }

    DrapeImage* image_ = nullptr;
    Space savedSpace_{};  // without one before, a Space of unknown units, which fits any
};

TEST_F(DrapeImageTest, APowerOfTwoTextureKeepsTheImageInItsCornerAndGreyAround) {
    const std::string reg = writeImage("plain", 300, 200, sgiPixel(10, 200, 30), {});
    ASSERT_EQ(readDrapeImageFile(reg, &image_, 1), 0);
    ASSERT_NE(image_->texture, nullptr);
    EXPECT_EQ(image_->texture->image.size[0], 512);
    EXPECT_EQ(image_->texture->image.size[1], 256);
    EXPECT_EQ(texel(image_, 150, 100), (std::vector<int>{10, 200, 30, 255}));
    EXPECT_EQ(texel(image_, 299, 199), (std::vector<int>{10, 200, 30, 255}));
    EXPECT_EQ(texel(image_, 300, 10), (std::vector<int>{160, 160, 160, 255}));
    EXPECT_EQ(texel(image_, 10, 200), (std::vector<int>{160, 160, 160, 255}));
    // Black stays opaque in an image read from a file.
    EXPECT_EQ(texel(image_, 0, 0), (std::vector<int>{0, 0, 0, 255}));
    // Fewer than three points: the default registration.
    EXPECT_EQ(image_->flags & 1, 0);
    EXPECT_EQ(image_->control[1][2], 300.0);
    EXPECT_EQ(image_->control[2][3], 200.0);
    freeDrapeTexture(image_);
}

TEST_F(DrapeImageTest, ControlPixelZeroIsTheCentreOfTheFirstTexelAndTwoPointsAreNotEnough) {
    Space space;
    SpaceReset(&space);
    SpaceSetBox(&space, 1000.0, 2000.0, 5000.0, 5500.0, 0.0, 100.0, false);
    const std::string reg = writeImage("three", 64, 32, sgiPixel(90, 90, 90),
                                       {{1000.0, 5000.0, 0.0, 0.0}, {2000.0, 5000.0, 63.0, 0.0}, {1000.0, 5500.0, 0.0, 31.0}});
    ASSERT_EQ(readDrapeImageFile(reg, &image_, 1), 0);
    EXPECT_EQ(image_->flags & 1, 1);
    ASSERT_EQ(buildDrapeTexture(image_, space, 3), 0);
    const float* s = image_->texture->params;
    const float* t = image_->texture->params + 4;
    // World (1000, 5000) is the unit corner (-1, -1).
    EXPECT_NEAR(-s[0] - s[1] + s[3], 0.5 / 64.0, 1e-6);
    EXPECT_NEAR(-t[0] - t[1] + t[3], 0.5 / 32.0, 1e-6);
    EXPECT_NEAR(s[0] + s[1] * -1 + s[3], 63.5 / 64.0, 1e-6);
    freeDrapeTexture(image_);
    image_ = nullptr;

    const std::string two = writeImage("two", 64, 32, sgiPixel(90, 90, 90),
                                       {{1000.0, 5000.0, 0.0, 0.0}, {2000.0, 5000.0, 63.0, 0.0}});
    ASSERT_EQ(readDrapeImageFile(two, &image_, 1), 0);
    EXPECT_EQ(image_->flags & 1, 0);
    freeDrapeTexture(image_);
    image_ = nullptr;

    // Collinear points register nothing.
    const std::string line = writeImage("line", 64, 32, sgiPixel(90, 90, 90),
                                        {{1000.0, 5000.0, 0.0, 0.0}, {1500.0, 5000.0, 10.0, 0.0}, {2000.0, 5000.0, 20.0, 0.0}});
    ASSERT_EQ(readDrapeImageFile(line, &image_, 1), 0);
    EXPECT_EQ(buildDrapeTexture(image_, space, 3), 1);
    freeDrapeTexture(image_);
}

TEST_F(DrapeImageTest, OnePixelWideImagesAndBrokenFilesAreRefused) {
    const std::string thin = writeImage("thin", 1, 40, sgiPixel(1, 2, 3), {});
    EXPECT_EQ(readDrapeImageFile(thin, &image_, 1), 1);
    EXPECT_NE(logText().find("Unable to read"), std::string::npos);
    freeDrapeTexture(image_);
    image_ = nullptr;

    const std::string broken = (dir_ / "broken.rgb").string();
    ASSERT_TRUE(tools::writeBytes(broken, tools::damagedSgiFile(tools::SgiDamage::RowTooLong)));
    const std::string reg = (dir_ / "broken.imreg").string();
    ASSERT_TRUE(tools::writeTextFile(reg, tools::registrationText(broken, {})));
    EXPECT_EQ(readDrapeImageFile(reg, &image_, 1), 1);
    freeDrapeTexture(image_);
    image_ = nullptr;
    EXPECT_EQ(readDrapeImageFile((dir_ / "missing.imreg").string(), &image_, 1), 1);
    EXPECT_NE(logText().find("Unable to open"), std::string::npos);
    // The program is still here, and a later path works.
    const std::string good = writeImage("good", 8, 8, sgiPixel(1, 2, 3), {});
    EXPECT_EQ(readDrapeImageFile(good, &image_, 1), 0);
    freeDrapeTexture(image_);
    image_ = nullptr;
    // The same file's name with a NUL byte and more after it: the name would end there, and
    // another file's be read. Refused with the file and the line.
    std::string named = testsupport::readAll(good);
    const size_t nameEnd = named.find('\n');
    ASSERT_NE(nameEnd, std::string::npos);
    named.insert(nameEnd, std::string("\0x", 2));
    const std::string cut = (dir_ / "cut.imreg").string();
    ASSERT_TRUE(tools::writeTextFile(cut, named));
    testing::internal::CaptureStderr();
    EXPECT_EQ(readDrapeImageFile(cut, &image_, 1), 1) << "a name cut at its NUL byte was read";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quarry: Error: line 1 of " + cut + " holds a NUL byte (image file name)!\n");
}

// A control point whose field reads no finite number, or one beyond what a coordinate or a
// pixel holds, or that is missing, refuses the file: said once on standard error with the
// file and the line, the image not read. Numbers within those bounds, however written, are
// taken, and the three points register the image.
TEST_F(DrapeImageTest, AControlPointBeyondWhatTheReaderHoldsIsRefusedWithItsFileAndLine) {
    const std::string good = writeImage("points", 16, 16, sgiPixel(9, 9, 9),
                                        {{1000.0, 5000.0, 0.0, 0.0}, {2000.0, 5000.0, 15.0, 0.0}, {1000.0, 5500.0, 0.0, 15.0}});
    std::vector<std::string> lines;
    {
        std::istringstream in(testsupport::readAll(good));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 7u);
    // The file with field (0 or 1) of line (counted from 1) written as value.
    auto withField = [&](int line, int field, const std::string& value) {
        std::vector<std::string> fields;
        std::istringstream words(lines[static_cast<size_t>(line - 1)]);
        for (std::string word; words >> word;) fields.push_back(word);
        fields[static_cast<size_t>(field)] = value;
        std::string text;
        for (int i = 0; i < 7; ++i) text += (i == line - 1 ? fields[0] + " " + fields[1] : lines[static_cast<size_t>(i)]) + "\n";
        const std::string path = (dir_ / ("case.imreg")).string();
        EXPECT_TRUE(tools::writeTextFile(path, text));
        return path;
    };
    struct Place {
        int line, field;
    };
    const Place places[] = {{2, 0}, {4, 1}, {5, 0}, {7, 1}};
    // The lines of standard error that are the program's own.
    auto programLineCount = [](const std::string& errors) {
        int count = 0;
        std::istringstream in(errors);
        for (std::string line; std::getline(in, line);) count += line.rfind("quarry: ", 0) == 0 ? 1 : 0;
        return count;
    };
    const std::string huge(60 * 1024, '9');
    for (const std::string& value : {std::string("inf"), std::string("nan"), std::string("1e300"), std::string(),
                                     std::string("-1e300"), huge}) {
        for (const Place& place : places) {
            const std::string what = "line " + std::to_string(place.line) + ", field " + std::to_string(place.field) +
                                     ": \"" + value.substr(0, 12) + "\"";
            const std::string path = withField(place.line, place.field, value);
            testing::internal::CaptureStderr();
            EXPECT_EQ(readDrapeImageFile(path, &image_, 1), 1) << what << " was taken";
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(programLineCount(said), 1) << what << ":\n" << said.substr(0, 500);
            EXPECT_NE(said.find("line " + std::to_string(place.line) + " of " + path), std::string::npos)
                << what << ":\n" << said.substr(0, 500);
            freeDrapeTexture(image_);
            image_ = nullptr;
        }
    }
    // Within the bounds: taken without a word.
    const std::vector<std::pair<Place, std::string>> taken = {
        {{2, 0}, "1e14"}, {{4, 1}, "5000.00000000000000000000000000000000000000000000000000000000000000000000000000000001"},
        {{5, 0}, "-2147483647"}, {{7, 1}, "15"}};
    for (const auto& [place, value] : taken) {
        const std::string path = withField(place.line, place.field, value);
        testing::internal::CaptureStderr();
        EXPECT_EQ(readDrapeImageFile(path, &image_, 1), 0) << value;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << value;
        ASSERT_NE(image_, nullptr);
        EXPECT_EQ(image_->flags & 1, 1) << value << ": the three points do not register the image";
        freeDrapeTexture(image_);
        image_ = nullptr;
    }
}

// A control point's field is read by the one rule of numbers every reader keeps: a number too
// small for a double reads as its nearest (0) and is taken without a word, as a view reads it;
// a field that is no number, or no finite one, is refused in the words every reader gives,
// with the field quoted whole or cut after 24 letters (never inside one), and a bound is
// written as it is read.
TEST_F(DrapeImageTest, ControlPointFieldsAreReadByTheOneRuleOfNumbers) {
    const std::string good = writeImage("rule", 16, 16, sgiPixel(9, 9, 9),
                                        {{1000.0, 5000.0, 0.0, 0.0}, {2000.0, 5000.0, 15.0, 0.0}, {1000.0, 5500.0, 0.0, 15.0}});
    std::vector<std::string> lines;
    {
        std::istringstream in(testsupport::readAll(good));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 7u);
    std::string accented;
    for (int i = 0; i < 30; ++i) accented += "\xC3\xA9";  // "é" in UTF-8
    struct Case {
        int line, field;
        std::string value;
        std::string said;  // the refusal after "line <n> of <path> " ("" when taken without a word)
    };
    const Case cases[] = {
        {2, 0, "1e-400", ""},
        {5, 1, "-1e-400", ""},
        {2, 0, "inf", "holds \"inf\", not a finite number (world X and Y)!"},
        {3, 1, "nan", "holds \"nan\", not a finite number (pixel column and row)!"},
        {5, 0, "3e9", "holds \"3e9\", outside -2147483647 to 2147483647 (pixel column and row)!"},
        {4, 1, "2e15", "holds \"2e15\", outside -1e+15 to 1e+15 (world X and Y)!"},
        {6, 0, "12abc", "holds \"12abc\", not a number (world X and Y)!"},
        {6, 1, std::string("67\0 81000", 9), "holds a NUL byte (world X and Y)!"},
        {3, 0, std::string("1\0", 2), "holds a NUL byte (pixel column and row)!"},
        {7, 1, accented, "holds \"" + accented.substr(0, 48) + "...\", not a number (pixel column and row)!"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> fields;
        std::istringstream words(lines[static_cast<size_t>(c.line - 1)]);
        for (std::string word; words >> word;) fields.push_back(word);
        fields[static_cast<size_t>(c.field)] = c.value;
        std::string text;
        for (int i = 0; i < 7; ++i)
            text += (i == c.line - 1 ? fields[0] + " " + fields[1] : lines[static_cast<size_t>(i)]) + "\n";
        const std::string path = (dir_ / "case.imreg").string();
        ASSERT_TRUE(tools::writeTextFile(path, text));
        testing::internal::CaptureStderr();
        const int result = readDrapeImageFile(path, &image_, 1);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string what = "line " + std::to_string(c.line) + " \"" + c.value.substr(0, 12) + "\"";
        if (c.said.empty()) {
            EXPECT_EQ(result, 0) << what << " was refused: " << said;
            EXPECT_EQ(said, "") << what;
            ASSERT_NE(image_, nullptr);
            EXPECT_EQ(image_->flags & 1, 1) << what << ": the three points do not register the image";
        } else {
            EXPECT_EQ(result, 1) << what << " was taken";
            const std::string line = "quarry: Error: line " + std::to_string(c.line) + " of " + path + " " + c.said + "\n";
            EXPECT_EQ(said, line) << what;
        }
        freeDrapeTexture(image_);
        image_ = nullptr;
    }
}

// The control points end at the first blank line, as the format reads them; points after it
// are not read, and that is said once with the file and the line, while the image is still
// draped by the default registration. A blank line with nothing after it ends the file
// without a word.
TEST_F(DrapeImageTest, ControlPointsAfterABlankLineAreSaidAndNotRead) {
    const std::string good = writeImage("blank", 16, 16, sgiPixel(9, 9, 9),
                                        {{1000.0, 5000.0, 0.0, 0.0}, {2000.0, 5000.0, 15.0, 0.0}, {1000.0, 5500.0, 0.0, 15.0}});
    std::vector<std::string> lines;
    {
        std::istringstream in(testsupport::readAll(good));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 7u);
    const std::string path = (dir_ / "case.imreg").string();
    struct Case {
        const char* what;
        std::string text;
        std::string said;
    };
    const Case cases[] = {
        {"points after a blank line", lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n \t\n" + lines[3] + "\n" + lines[4] +
                                          "\n" + lines[5] + "\n",
         "quarry: Warning: line 4 of " + path + " is blank: the control points after it are not read.\n"},
        {"blank lines at the end", lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n\n\n", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tools::writeTextFile(path, c.text));
        testing::internal::CaptureStderr();
        EXPECT_EQ(readDrapeImageFile(path, &image_, 1), 0) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.what;
        ASSERT_NE(image_, nullptr);
        EXPECT_EQ(image_->flags & 1, 0) << c.what << ": registered by the points before the blank line alone";
        freeDrapeTexture(image_);
        image_ = nullptr;
    }
}

TEST_F(DrapeImageTest, AnImageLargerThanTheDriverTakesIsHalvedUntilItFits) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    std::vector<uint32_t> pixels(static_cast<size_t>(largest + 1) * 4, sgiPixel(5, 6, 7));
    int size[2] = {largest + 1, 4};
    int status = -1, texture[2] = {0, 0}, format = 0;
    double scale[2];
    scaleToTextureSize(&status, scale, texture, size, &pixels, 0, &format);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(texture[0], largest);
    EXPECT_EQ(texture[1], 2);
    EXPECT_EQ(size[0], largest);
    EXPECT_EQ(pixels.size(), static_cast<size_t>(largest) * 2);
}

TEST_F(DrapeImageTest, BlackIsTransparentInTheAnnotationBitmap) {
    gDrapeHooks.drawDrapedAnnotation = [] {
        glColor3f(1.0f, 0.0f, 0.0f);
        glRectd(-0.2 * gModelBounds.range[0], -0.2 * gModelBounds.range[1], 0.2 * gModelBounds.range[0],
                0.2 * gModelBounds.range[1]);
    };
    int size[2] = {0, 0};
    std::vector<uint32_t> bitmap = renderAnnotationBitmap(size);
    ASSERT_EQ(size[0], 512);
    ASSERT_EQ(bitmap.size(), 512u * 512u);
    int status = -1;
    image_ = makeDrapeImageFromPixels(nullptr, bitmap, size, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(texel(image_, 256, 256), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(texel(image_, 5, 5), (std::vector<int>{0, 0, 0, 0}));
    freeDrapeTexture(image_);
}

TEST_F(DrapeImageTest, ADrapedZoneAndAZPlaneShowTheImageOnScreen) {
    loadModelSeenFromAbove();
    const ModelBounds& b = gModelBounds;
    applyRegistrationFile(3, writeGreenDrape());
    ASSERT_NE(gDrapeImages[kDrapeZone], nullptr);
    int seen[3];
    centreColour(seen);
    EXPECT_GT(seen[1], 120) << seen[0] << " " << seen[1] << " " << seen[2];
    EXPECT_LT(seen[0], 60);

    // A magenta Z plane above the model, the drape gone.
    freeDrapedImages();
    const std::string plane = writeImage("plane", 16, 16, sgiPixel(255, 0, 255), {});
    gDisplaySettings.imagezpos = 0.52 * b.range[2];
    applyRegistrationFile(2, plane);
    ASSERT_NE(gDrapeImages[kDrapePlaneZ], nullptr);
    EXPECT_EQ(gFacesDisplaySettings.imageZPlanar, 1);
    centreColour(seen);
    EXPECT_GT(seen[0], 120) << seen[0] << " " << seen[1] << " " << seen[2];
    EXPECT_GT(seen[2], 120);
    EXPECT_LT(seen[1], 60);
}

// The end of an off-screen capture reloads the draped images for the window and asks the
// 3D grid to make its renderer objects again, as the capture's context made them.
TEST_F(DrapeImageTest, ReloadingTheImagesAsksTheGridForARebuild) {
    installGrid3dModel();
    ASSERT_TRUE(tools::writeGridFile((dir_ / "poro.3grd").string(), grid3d_test::gridPlan(false)));
    loadPrimary("poro.3grd");
    ModelGrid3d* grid = gGrid3dModel;
    ASSERT_NE(grid, nullptr);
    redrawModelWindows(-1);
    ASSERT_EQ(grid->requestedMode, kGrid3dNoMode) << "the first frame built the grid";
    ASSERT_EQ(grid->colorsDirty + grid->rangeDirty + grid->slicesDirty, 0);
    std::string why;
    ASSERT_EQ(renderAtImageSize(200, 200, &why), 1) << why;
    endOffscreenCapture();
    EXPECT_EQ(grid->requestedMode, grid->builtMode) << "the built mode is asked for again";
    EXPECT_EQ(grid->colorsDirty, 1);
    EXPECT_EQ(grid->rangeDirty, 1);
    EXPECT_EQ(grid->slicesDirty, 1);
    EXPECT_EQ(grid->opacityDirty, 1);
    releaseGrid3dModel();
}

// A model whose Z is depth is drawn mirrored: loading a zone drape leaves the window's
// context current with the mirrored model projection a frame uses, whatever was current.
TEST_F(DrapeImageTest, AZoneDrapeOnADepthModelLeavesTheMirroredProjection) {
    FacesFileDescription d;
    d.zones = 2;
    d.zUnits = 8 | 0x1000;
    writeFaces("model.faces", d);
    loadPrimary("model.faces");
    ASSERT_TRUE(isDepthZUnit());
    auto modelView = [] {
        std::vector<double> m(16);
        glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
        return m;
    };
    setupModelProjection(gMainWindowId, 1, 1);
    const std::vector<double> mirrored = modelView();
    setupModelProjection(gMainWindowId, 1, 0);
    ASSERT_NE(modelView(), mirrored);
    makeWindowCurrent(kMenuWindowId);
    const ModelBounds& b = gModelBounds;
    std::string reg = writeImage("drape", 32, 32, sgiPixel(0, 255, 0),
                                 {{b.minimum[0], b.minimum[1], 0, 0}, {b.maximum[0], b.minimum[1], 31, 0},
                                  {b.minimum[0], b.maximum[1], 0, 31}});
    ASSERT_EQ(loadZoneDrapeImage(gMainWindowId, reg), 1);
    EXPECT_EQ(getCurrentWindow(), gMainWindowId);
    EXPECT_EQ(modelView(), mirrored);
}

// A registration keyword read without its value, or with "null", as a user's vue file or a
// peer gives it while an image is shown: afterwards the picture shows the image exactly when
// the next saved view names its file, and that saved view, read over the image shown again,
// gives the same picture. A missing value changes nothing; "null", what the writer writes
// for no image, takes the image off.
TEST_F(DrapeImageTest, AVueReadLeavesThePictureAndTheSavedViewAgreeingOnTheImages) {
    loadModelSeenFromAbove();
    const ModelBounds& b = gModelBounds;
    // A green drape over the whole top; a magenta Z plane above the model.
    const std::string drape = writeGreenDrape();
    const std::string plane = writeImage("plane", 16, 16, sgiPixel(255, 0, 255), {});
    // Whether the picture's centre shows the image.
    auto showsImage = [&](bool zone) {
        int seen[3] = {0, 0, 0};
        centreColour(seen);
        return zone ? seen[1] > 120 && seen[0] < 60 && seen[2] < 60 : seen[0] > 120 && seen[2] > 120 && seen[1] < 60;
    };
    auto showImage = [&](bool zone) {
        gDisplaySettings.imagezpos = 0.52 * b.range[2];
        applyRegistrationFile(zone ? 3 : 2, zone ? drape : plane);
    };
    auto read = [&](const fs::path& path) {
        int status = 1;
        readVueFile(path.string().c_str(), 0, 0, &status);
        EXPECT_EQ(status, 0) << path;
    };
    const fs::path saved = dir_ / "saved.vue";

    struct Case {
        const char* line;
        bool kept;
    };
    const Case cases[] = {{"imregfile", true},
                          {"imregfile\t\t", true},
                          {"imregfile null", false},
                          {"imregzplanefile", true},
                          {"imregzplanefile null", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string keyword = std::string(c.line).substr(0, std::string(c.line).find_first_of(" \t"));
        const bool zone = keyword == "imregfile";
        freeDrapedImages();
        showImage(zone);
        ASSERT_TRUE(showsImage(zone)) << "the image is shown before the read";

        std::ofstream(dir_ / "line.vue", std::ios::binary) << "# Version: 8.0\n\n" << c.line << "\n";
        read(dir_ / "line.vue");
        const bool shown = showsImage(zone);
        ASSERT_EQ(writeVueFile(saved.string().c_str(), 0), 1);
        const std::string written = testsupport::vueFileWord(saved, keyword);
        EXPECT_EQ(shown, c.kept);
        EXPECT_EQ(written, shown ? (zone ? drape : plane) : "null") << "the saved view names what is shown";

        // The saved view read back over the image shown again gives the same picture.
        freeDrapedImages();
        showImage(zone);
        read(saved);
        EXPECT_EQ(showsImage(zone), shown) << "the saved view read back";
    }
}

// The IMAGE menu's rows follow the images a vue read leaves, on show or not: the read keeps
// the registration file's path and the next frame loads its image, after the read built the
// menus; "null" takes the image off. The zone drape's rows (" Image drape display", Ctrl+I,
// and " Transparent image") are enabled exactly while the drape is loaded, the Z plane's
// (" Z planar image", " Z planar transparency" and the location slider) while its image is.
TEST_F(DrapeImageTest, TheImageMenuRowsFollowTheImagesAVueReadLoadsAndTakesOff) {
    constexpr int kImageMenu = 15;
    loadModelSeenFromAbove();
    const std::string drape = writeGreenDrape();
    const std::string plane = writeImage("plane", 16, 16, sgiPixel(255, 0, 255), {});
    testsupport::openMenuSystem();
    initMenu(-1, 0);
    // The enabled flags of the drape's two rows and the Z plane's three, as the menu holds
    // them: '1' enabled, '0' greyed, '?' not found.
    auto rows = [] {
        const MenuPanel& panel = gMenuPanels[kImageMenu];
        const MenuElementCounts& counts = gMenuCounts[kImageMenu];
        auto flag = [](const auto& elements, int count, const char* label) {
            for (int i = 0; i < count; ++i) {
                const auto& element = elements[static_cast<size_t>(i)];
                if (element.label == label) return element.enabled ? '1' : '0';
            }
            return '?';
        };
        return std::string{flag(panel.buttons, counts.buttons, " Image drape display"),
                           flag(panel.toggles, counts.toggles, " Transparent image"),
                           flag(panel.toggles, counts.toggles, " Z planar image"),
                           flag(panel.toggles, counts.toggles, " Z planar transparency"),
                           flag(panel.sliders, counts.sliders, " Z planar image location")};
    };
    auto read = [&](const std::string& text) {
        std::ofstream(dir_ / "images.vue", std::ios::binary) << "# Version: 8.0\n\n" << text;
        int status = 1;
        readVueFile((dir_ / "images.vue").string().c_str(), 0, 0, &status);
        EXPECT_EQ(status, 0);
    };
    ASSERT_EQ(rows(), "00000") << "no image loaded";

    struct Case {
        const char* what;
        std::string lines;  // the vue's lines
        const char* rows;   // the rows' enabled flags after the read and the next frame
        int currentMenu;    // the menu on show
    };
    const Case cases[] = {
        {"the zone drape named", "imregfile\t" + drape + "\n", "11000", kImageMenu},
        {"the Z-plane image named as well", "imregzplanefile\t" + plane + "\nimagezplanar\t1\n", "11111", 0},
        {"the zone drape taken off", "imregfile\tnull\n", "00111", kImageMenu},
        {"the Z-plane image taken off", "imregzplanefile\tnull\n", "00000", 0},
        {"the Z-plane image named alone", "imregzplanefile\t" + plane + "\n", "00111", kImageMenu},
        {"a drape whose file is missing", "imregfile\t" + (dir_ / "missing.imreg").string() + "\n", "00111", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCurrentMenu = c.currentMenu;
        read(c.lines);
        redrawModelWindows(-1);
        EXPECT_EQ(rows(), c.rows) << "drape display, transparent image, Z planar image, Z planar transparency, "
                                     "Z planar image location";
    }
    EXPECT_EQ(gFacesDisplaySettings.imageZPlanar, 1) << "the Z-plane toggle as the vue set it";
    gCurrentMenu = 0;
    resetMenuPanelCounters();
    clearMenuSelection();
    gSceneHooks.promptText = nullptr;
}

// A vue naming a registration file, as a user writes one: once the next frame has loaded the
// image, every zone carries the drape, or the Z-plane image is shown with its toggle on, as
// choosing the file through the menu does. A written view sets the zones and the Z-plane
// switch after the names: those values hold. A file that does not load changes neither.
TEST_F(DrapeImageTest, AVueNamingAnImageDrapesEveryZoneOrShowsTheZPlaneUnlessItSetsThemAfter) {
    loadModelSeenFromAbove();
    const ModelBounds& b = gModelBounds;
    const std::string drape = writeGreenDrape();
    const std::string plane = writeImage("plane", 16, 16, sgiPixel(255, 0, 255), {});
    const std::string missing = (dir_ / "missing.imreg").string();
    testsupport::openMenuSystem();
    initMenu(-1, 0);
    // Zone 2's top is the surface seen from above; zone 1 alone carries the drape before.
    const std::string before = "imagedrapezone\t10\nimagezplanar\t0\n";
    const std::string hiddenPlane = "imregzplanefile\t" + plane + "\nimagezplanar\t0\n";
    struct Case {
        const char* what;
        std::string before;  // read (and a frame drawn) first
        std::string lines;
        const char* drapeZones;  // imagedrapezone written back
        const char* zPlanar;     // imagezplanar written back, and the menu's toggle
        const char* picture;
    };
    const Case cases[] = {
        {"the drape named alone", before, "imregfile\t" + drape + "\n", "11", "0", "drape"},
        {"the drape's zones after it", before, "imregfile\t" + drape + "\nimagedrapezone\t01\n", "01", "0", "drape"},
        {"no zone after it", before, "imregfile\t" + drape + "\nimagedrapezone\t00\n", "00", "0", "model"},
        {"the Z plane named alone", before, "imregzplanefile\t" + plane + "\n", "10", "1", "plane"},
        {"the Z plane hidden after it", before, hiddenPlane, "10", "0", "model"},
        {"the hidden Z plane named again", before + hiddenPlane, "imregzplanefile\t" + plane + "\n", "10", "1", "plane"},
        {"both as a written view", before,
         "imregfile\t" + drape + "\nimregzplanefile\t" + plane + "\nimagedrapezone\t01\nimagetrans\t0\nimagezplanar\t0\n",
         "01", "0", "drape"},
        {"a drape that does not load", before, "imregfile\t" + missing + "\n", "10", "0", "model"},
        {"a Z plane that does not load", before, "imregzplanefile\t" + missing + "\n", "10", "0", "model"},
    };
    const fs::path saved = dir_ / "saved.vue";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freeDrapedImages();
        gDisplaySettings.imagezpos = 0.52 * b.range[2];
        readVueText(c.before);
        readVueText(c.lines);
        ASSERT_EQ(writeVueFile(saved.string().c_str(), 0), 1);
        EXPECT_EQ(testsupport::vueFileWord(saved, "imagedrapezone"), c.drapeZones);
        EXPECT_EQ(testsupport::vueFileWord(saved, "imagezplanar"), c.zPlanar);
        EXPECT_EQ(zPlanarToggle(), c.zPlanar) << "the IMAGE menu's Z planar image toggle";
        EXPECT_EQ(centrePicture(), c.picture);
    }
    gCurrentMenu = 0;
    resetMenuPanelCounters();
    clearMenuSelection();
    gSceneHooks.promptText = nullptr;
}

// The image keywords of a vue, as a user's file or an older program's gives them, each
// followed by a frame (which loads what was named): "imageplanar" shows the drape's
// registration file on the Z plane too, "imageplanartrans" is the Z plane's transparency, a
// file that does not load leaves the image shown before, "null" takes the Z plane off with
// its switches, and a relative name is kept absolute. The view written then reads back, from
// another directory, to the same picture and is written again the same.
TEST_F(DrapeImageTest, ImageKeywordsOfAVueReadBackToTheSamePictureFromAnyDirectory) {
    loadModelSeenFromAbove();
    const ModelBounds& b = gModelBounds;
    const std::string drape = writeGreenDrape();
    const std::string plane = writeImage("plane", 16, 16, sgiPixel(255, 0, 255), {});
    const std::string missing = (dir_ / "missing.imreg").string();
    const fs::path elsewhere = dir_ / "elsewhere";
    fs::create_directories(elsewhere);
    testsupport::openMenuSystem();
    initMenu(-1, 0);
    // Every image setting off, as a program that starts finds them.
    auto noImages = [] {
        freeDrapedImages();
        gFacesDisplaySettings.imageZPlanar = 0;
        gFacesDisplaySettings.imageZPlanarTransparent = 0;
        gFacesDisplaySettings.imageTransparent = 0;
    };
    struct Case {
        const char* what;
        std::string before;  // read (and a frame drawn) first
        std::string lines;
        std::string imregfile, imregzplanefile;  // written back
        const char* zPlanar;                     // imagezplanar written back, and the menu's toggle
        const char* zPlanarTrans;                // imagezplanartrans written back
        const char* picture;
    };
    const Case cases[] = {
        {"imageplanar shows the drape's file on the Z plane", "",
         "imregfile\t" + drape + "\nimagedrapezone\t00\nimageplanar\t1\n", drape, drape, "1", "0", "drape"},
        {"imageplanar 0 hides the Z plane", "imregzplanefile\t" + plane + "\nimagezplanar\t1\n", "imageplanar\t0\n",
         "null", plane, "0", "0", "model"},
        {"imageplanartrans is the Z plane's transparency", "imregzplanefile\t" + plane + "\n",
         "imageplanartrans\t1\n", "null", plane, "1", "1", "?"},
        {"a drape that does not load keeps the one shown", "imregfile\t" + drape + "\n",
         "imregfile\t" + missing + "\n", drape, "null", "0", "0", "drape"},
        {"a Z plane that does not load keeps the one shown", "imregzplanefile\t" + plane + "\n",
         "imregzplanefile\t" + missing + "\n", "null", plane, "1", "0", "plane"},
        {"null takes the Z plane off with its switches",
         "imregzplanefile\t" + plane + "\nimagezplanar\t1\nimagezplanartrans\t1\n", "imregzplanefile\tnull\n",
         "null", "null", "0", "0", "model"},
        {"a Z plane named that does not load leaves its switches off", "",
         "imregzplanefile\t" + missing + "\nimagezplanar\t1\nimagezplanartrans\t1\n", "null", "null", "0", "0",
         "model"},
        {"a relative name is kept absolute", "", "imregzplanefile\tplane.imreg\nimregfile\tdrape.imreg\n", drape,
         plane, "1", "0", "plane"},
    };
    const fs::path saved = dir_ / "saved.vue";
    const fs::path again = dir_ / "again.vue";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        noImages();
        gDisplaySettings.imagezpos = 0.52 * b.range[2];
        readVueText(c.before);
        readVueText(c.lines);
        ASSERT_EQ(writeVueFile(saved.string().c_str(), 0), 1);
        EXPECT_EQ(testsupport::vueFileWord(saved, "imregfile"), c.imregfile);
        EXPECT_EQ(testsupport::vueFileWord(saved, "imregzplanefile"), c.imregzplanefile);
        EXPECT_EQ(testsupport::vueFileWord(saved, "imagezplanar"), c.zPlanar);
        EXPECT_EQ(testsupport::vueFileWord(saved, "imagezplanartrans"), c.zPlanarTrans);
        EXPECT_EQ(zPlanarToggle(), c.zPlanar) << "the IMAGE menu's Z planar image toggle";
        std::vector<unsigned char> picture;
        const std::string shown = centrePicture(&picture);
        if (std::string(c.picture) != "?") {
            EXPECT_EQ(shown, c.picture);
        }

        // The written view read from another directory, over a viewer without images.
        // The plane lies just above the model, where no user puts it (the reader clamps a
        // position into the model's Z range): it is put there again after the read.
        noImages();
        fs::current_path(elsewhere);
        readAndDraw(saved);
        fs::current_path(dir_);
        gDisplaySettings.imagezpos = 0.52 * b.range[2];
        std::vector<unsigned char> pictureAgain;
        const std::string shownAgain = centrePicture(&pictureAgain);
        EXPECT_EQ(pictureAgain, picture) << "the picture read back: " << shownAgain << ", before: " << shown;
        ASSERT_EQ(writeVueFile(again.string().c_str(), 0), 1);
        EXPECT_EQ(testsupport::readAll(again), testsupport::readAll(saved)) << "the view written again";
    }
    gCurrentMenu = 0;
    resetMenuPanelCounters();
    clearMenuSelection();
    gSceneHooks.promptText = nullptr;
}

}  // namespace
