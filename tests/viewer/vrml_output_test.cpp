// VRML output: files a VRML reader accepts (tovrmlx3d), the literal layout of the writers,
// the capture redraw, compression, and failures that leave no file behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "data/sv_alloc.h"
#include "support/run_program.h"
#include "tests/viewer/loading_support.h"
#include "viewer/scene/faces_display.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/vrml_output.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"

namespace {

using loading_test::LoadingTest;
using loading_test::readText;
namespace fs = std::filesystem;

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A polyline of n points on a circle around the model centre.
VrmlPolyline circle(int n, int colorIndex) {
    VrmlPolyline line;
    line.colorIndex = colorIndex;
    for (int i = 0; i < n; ++i) {
        line.x.push_back(gModelBounds.center[0] + 0.3 * gModelBounds.range[0] * std::cos(i * 0.3));
        line.y.push_back(gModelBounds.center[1] + 0.3 * gModelBounds.range[1] * std::sin(i * 0.3));
    }
    return line;
}

class VrmlOutputTest : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        allocWindowRecords();
    }
    void TearDown() override {
        gFrameHooks = FrameHooks();
        LoadingTest::TearDown();
    }

    // The generated two-zone model as the viewer loads it, every zone shown.
    void loadFaces() {
        FacesFileDescription d;
        d.zones = 2;
        d.columns = 6;
        d.rows = 5;
        loadFaces(d, "model.faces");
    }
    void loadFaces(const FacesFileDescription& d, const char* name) {
        writeFaces(name, d);
        makeCycle({name});
        int error = 0;
        ASSERT_EQ(loadModelFile(name, 1, &error), 1);
        setupModelRanges(1, 0);
        ASSERT_NE(gFacesModel, nullptr);
        prepareFacesDisplay(gFacesModel);
    }

    // tovrmlx3d's verdict on a file: exit status 0 and nothing on standard error.
    ::testing::AssertionResult acceptedByReader(const std::string& path) {
        const std::string errors = (dir_ / "reader-errors.txt").string();
        std::string command = "tovrmlx3d " + testsupport::quoted(path) + " > /dev/null 2> " + testsupport::quoted(errors);
        int status = std::system(command.c_str());
        std::string said = readText(errors);
        if (status != 0 || !said.empty())
            return ::testing::AssertionFailure() << "tovrmlx3d status " << status << ": " << said;
        return ::testing::AssertionSuccess();
    }
};

TEST_F(VrmlOutputTest, FacesCubesAndAnnotationMakeAFileTheReaderAccepts) {
    loadFaces();
    const std::string path = (dir_ / "scene.wrl").string();
    ASSERT_EQ(vrmlOpen(path.c_str(), 0), 1);
    vrmlWriteCamera();
    vrmlWriteAxes();
    const int red[3] = {200, 10, 10};
    vrmlWriteCube(1.0, 2.0, 3.0, 5.0, red);
    vrmlWriteCube(4.0, 5.0, 6.0, 5.0, red);
    vrmlWriteLineSegment(0, 0, 0, 10, 10, 10, red);
    vrmlWriteAnnotation({circle(10, 2), circle(17, 3)}, {circle(6, 4)}, gModelBounds.center[2], 1);
    vrmlWriteAnnotation({}, {circle(5, 5)}, gModelBounds.center[2], 0);
    vrmlWriteFacesModel(gFacesModel);
    ASSERT_EQ(vrmlClose(path.c_str(), 0), 1);

    const std::string text = readText(path);
    EXPECT_EQ(text.rfind("#VRML V1.0 ascii\n\nInfo {\n    string  \"Created from model.faces\"\n", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find("\n# Axes\n    Coordinate3 {\n\tpoint\t[ "), std::string::npos);
    // Two cubes of one colour share one material node.
    EXPECT_EQ(countOf(text, "    Material { diffuseColor\t0.784314 0.039216 0.039216 }\n"), 1u);
    EXPECT_EQ(countOf(text, "\tCube {\n\t    width\t2\n"), 2u);
    // Ten indices stay on one line; seventeen break once after index 7.
    EXPECT_NE(text.find("\tcoordIndex    [ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1 ]\n"), std::string::npos);
    EXPECT_NE(text.find("7, \n\t\t\t8, 9, 10, 11, 12, 13, 14, 15, 16, -1 ]\n"), std::string::npos);
    // One annotation normal binding per file, however often annotation is written.
    EXPECT_EQ(countOf(text, "\n    NormalBinding {\n\tvalue\tPER_VERTEX_INDEXED\n    }\n\n    Normal {"), 1u);
    EXPECT_NE(text.find("\n# Faces file\n"), std::string::npos);
    EXPECT_NE(text.find("    IndexedFaceSet {\n\tcoordIndex    [ 0, 1, 2, -1"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "}\n");
    EXPECT_TRUE(acceptedByReader(path));
    // An ordinary file of the user's, not the private temporary it was written into.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

// A model far from the origin (as real coordinates are) is written inside its axes box, like
// the data and the annotation: every vertex relative to the model centre.
TEST_F(VrmlOutputTest, TheFacesModelLiesInsideItsAxesBox) {
    FacesFileDescription d;
    d.xmin = 452000;
    d.xmax = 464000;
    d.ymin = 6781000;
    d.ymax = 6793000;
    d.zmin = 1800;
    d.zmax = 2600;
    loadFaces(d, "far.faces");
    if (HasFatalFailure()) return;
    const std::string path = (dir_ / "far.wrl").string();
    ASSERT_EQ(vrmlOpen(path.c_str(), 0), 1);
    vrmlWriteAxes();
    vrmlWriteFacesModel(gFacesModel);
    ASSERT_EQ(vrmlClose(path.c_str(), 0), 1);

    const std::string text = readText(path);
    const size_t faces = text.find("\n# Faces file\n");
    ASSERT_NE(faces, std::string::npos);
    int vertices = 0;
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    for (size_t at = text.find("\tpoint\t[ ", faces); at != std::string::npos; at = text.find("\tpoint\t[ ", at + 1)) {
        const char* p = text.c_str() + at + 9;
        for (;;) {
            double v[3];
            char* end = nullptr;
            for (double& c : v) {
                c = std::strtod(p, &end);
                p = end;
            }
            for (int c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], v[c]);
                high[c] = std::max(high[c], v[c]);
            }
            ++vertices;
            while (*p == ' ') ++p;
            if (*p != ',') break;
            ++p;
        }
    }
    ASSERT_GT(vertices, 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_GE(low[c], -gModelBounds.range[c] / 2 - 1e-3) << "axis " << c;
        EXPECT_LE(high[c], gModelBounds.range[c] / 2 + 1e-3) << "axis " << c;
        EXPECT_GT(high[c] - low[c], gModelBounds.range[c] / 2) << "axis " << c;
    }
}

// The n-th number (from 1) after the text in the file (0 when the text is not there).
double numberAfter(const std::string& text, const std::string& before, size_t from = 0, int n = 1) {
    const size_t at = text.find(before, from);
    if (at == std::string::npos) return 0.0;
    const char* p = text.c_str() + at + before.size();
    double value = 0.0;
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        value = std::strtod(p, &end);
        p = end;
    }
    return value;
}

// The scene stands in the file as the screen shows it, for a model whose Z is depth as for
// one whose Z is elevation: a shallow (or high) data point above the centre, the top
// annotation sheet above it.
TEST_F(VrmlOutputTest, ADepthModelStandsInTheFileTheWayTheScreenShowsIt) {
    // Depth first: the scene keeps the last model's Space after unloading, and the tests that
    // follow load files that must fit an elevation model's.
    for (const bool depth : {true, false}) {
        SCOPED_TRACE(depth ? "depth" : "elevation");
        FacesFileDescription d;
        d.zmin = 1000;
        d.zmax = 2000;
        d.zUnits = depth ? (8 | 0x1000) : 8;
        loadFaces(d, depth ? "depth.faces" : "height.faces");
        if (HasFatalFailure()) return;
        ASSERT_EQ(isDepthZUnit(), depth);
        const std::string path = (dir_ / (depth ? "depth.wrl" : "height.wrl")).string();
        ASSERT_EQ(vrmlOpen(path.c_str(), 0), 1);
        vrmlWriteCamera();
        vrmlWriteAxes();
        // A data point near the top of the picture (the data renderer's coordinates:
        // relative to the model centre, in model units), and the top annotation sheet at the
        // height the planar annotation passes.
        const double upper = depth ? 1100.0 : 1900.0;
        const int red[3] = {255, 0, 0};
        vrmlWriteCube(0.0, 0.0, upper - gModelBounds.center[2], 10.0, red);
        const double sheet = gModelBounds.center[2] + gModelBounds.plusHalfRange[2] + 0.004 * gModelBounds.range[2];
        vrmlWriteAnnotation({circle(4, 2)}, {circle(4, 3)}, sheet, 1);
        vrmlWriteFacesModel(gFacesModel);
        ASSERT_EQ(vrmlClose(path.c_str(), 0), 1);
        EXPECT_TRUE(acceptedByReader(path));

        const std::string text = readText(path);
        const double scale = numberAfter(text, "    Scale { scaleFactor 1.0 1.0 ");
        ASSERT_NE(scale, 0.0) << text.substr(0, 400);
        const double point = scale * numberAfter(text, "Translation { translation 0.000000 0.000000 ");
        const double annotation = scale * numberAfter(text, "\tpoint\t[ ", text.find("# Annotation"), 3);
        const double box = std::fabs(scale) * gModelBounds.range[2] / 2;
        EXPECT_GT(point, 0.5 * box) << "the data point is shown in the upper part of the model";
        EXPECT_GT(annotation, box) << "the top annotation sheet is shown above the model";
    }
}

TEST_F(VrmlOutputTest, CaptureRedrawWritesIntoTheFileAndNoFacesModelMeansNoFacesSection) {
    // A renderer that writes while the capture flag is up (here through the after-redraw
    // hook, the one part of a redraw that runs without a window).
    gFrameHooks.isSyncOutputActive = [] { return 1; };
    gFrameHooks.writeSyncOutput = [] {
        const int green[3] = {0, 255, 0};
        if (gVrmlCapture) vrmlWriteCube(0.0, 0.0, 0.0, 1.0, green);
    };
    const std::string path = (dir_ / "capture.wrl").string();
    ASSERT_EQ(saveVrml(path.c_str()), 1);
    const std::string target = locateProgram("gzip").empty() ? path : path + ".gz";
    ASSERT_TRUE(pathExists(target.c_str()));
    const std::string plain = (dir_ / "plain.wrl").string();
    if (target != path) {
        EXPECT_FALSE(pathExists(path.c_str()));
        ASSERT_EQ(std::system(("gzip -dc " + testsupport::quoted(target) + " > " + testsupport::quoted(plain)).c_str()), 0);
    } else {
        fs::copy_file(path, plain);
    }
    const std::string text = readText(plain);
    EXPECT_EQ(countOf(text, "\tCube {"), 1u);
    EXPECT_EQ(text.find("# Faces file"), std::string::npos);
    EXPECT_EQ(gVrmlCapture, 0);
    EXPECT_TRUE(acceptedByReader(plain));
    // Nothing of ours is left in the directory besides the result.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().filename().string().find(".quarry-vrml-"), std::string::npos) << entry.path();
    }
}

// A save says what it saved, by the name the file has; the compressed file records no name
// of the program's own for it (gunzip -N then gives it the name it has, or its own name).
TEST_F(VrmlOutputTest, ASaveIsSaidByTheFilesNameAndTheCompressedFileRecordsNoOtherName) {
    loadFaces();
    const bool zipped = !locateProgram("gzip").empty();
    const std::string path = (dir_ / "north.wrl").string();
    ASSERT_EQ(saveVrml(path.c_str()), 1);
    const std::string target = zipped ? path + ".gz" : path;
    ASSERT_TRUE(pathExists(target.c_str()));
    const std::string log = logText();
    const size_t said = log.find("VRML saved to");
    ASSERT_NE(said, std::string::npos) << log;
    EXPECT_NE(log.find("\"" + fs::path(target).filename().string() + "\"", said), std::string::npos) << log.substr(said);
    if (!zipped) return;
    // The gzip header: flags at byte 3, FNAME (0x08) followed by the name after 10 bytes.
    const std::string bytes = readText(target);
    ASSERT_GT(bytes.size(), 10u);
    ASSERT_EQ(bytes.compare(0, 2, "\x1f\x8b"), 0);
    if (bytes[3] & 0x08) {
        const std::string recorded = bytes.c_str() + 10;
        EXPECT_EQ(recorded, "north.wrl") << "the file records another name";
    }
    // What gunzip -N makes of it in a folder of its own.
    fs::create_directories(dir_ / "unpacked");
    fs::copy_file(target, dir_ / "unpacked" / "copy.wrl.gz");
    ASSERT_EQ(std::system(("cd " + testsupport::quoted((dir_ / "unpacked").string()) + " && gunzip -N copy.wrl.gz").c_str()),
              0);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "unpacked")) names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0] == "copy.wrl" || names[0] == "north.wrl") << "gunzip -N restored " << names[0];
}

TEST_F(VrmlOutputTest, AFailingGzipOrAnUnsetVariableLeavesNoFile) {
    // gzip that fails: reported, and neither the plain nor a compressed file is left.
    fs::create_directories(dir_ / "bin");
    const std::string gzip = (dir_ / "bin" / "gzip").string();
    {
        std::ofstream script(gzip);
        script << "#!/bin/sh\nexit 1\n";
    }
    ::chmod(gzip.c_str(), 0755);
    setenv("PATH", ((dir_ / "bin").string() + ":" + savedPath_).c_str(), 1);
    const std::string path = (dir_ / "failed.wrl").string();
    EXPECT_EQ(saveVrml(path.c_str()), 0);
    EXPECT_FALSE(pathExists(path.c_str()));
    EXPECT_FALSE(pathExists((path + ".gz").c_str()));
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().filename().string().find(".quarry-vrml-"), std::string::npos) << entry.path();
    }
    EXPECT_NE(logText().find("compress \"failed.wrl\"!"), std::string::npos) << logText();

    // A name whose variable is not set is refused, naming the variable.
    unsetenv("QUARRY_TEST_UNSET_DIR");
    EXPECT_EQ(saveVrml("$QUARRY_TEST_UNSET_DIR/scene.wrl"), 0);
    EXPECT_NE(logText().find("$QUARRY_TEST_UNSET_DIR"), std::string::npos);

    // An existing target the user does not overwrite (the non-interactive answer is no): the
    // file the save would write, which a name ending in ".gz" is with compression.
    setenv("PATH", savedPath_.c_str(), 1);
    const std::string kept = (dir_ / "kept.wrl.gz").string();
    { std::ofstream(kept) << "old"; }
    EXPECT_EQ(saveVrml(kept.c_str()), 0);
    EXPECT_EQ(readText(kept), "old");
}

// A loaded file whose path holds a double quote and a backslash: the Info node's string
// holds them escaped, and a VRML reader takes the file.
TEST_F(VrmlOutputTest, QuotesAndBackslashesInALoadedPathAreEscaped) {
    FacesFileDescription d;
    d.zones = 2;
    d.columns = 4;
    d.rows = 4;
    const std::string name = "say \"hi\" back\\slash.faces";
    loadFaces(d, name.c_str());
    const std::string path = (dir_ / "quoted.wrl").string();
    ASSERT_EQ(vrmlOpen(path.c_str(), 0), 1);
    vrmlWriteCamera();
    vrmlWriteAxes();
    vrmlWriteFacesModel(gFacesModel);
    ASSERT_EQ(vrmlClose(path.c_str(), 0), 1);
    const std::string text = readText(path);
    EXPECT_NE(text.find("    string  \"Created from say \\\"hi\\\" back\\\\slash.faces\"\n"), std::string::npos)
        << text.substr(0, 200);
    EXPECT_TRUE(acceptedByReader(path));
}

// A name that ends in ".gz" is the one file written, compressed: not "<name>.gz"; an
// uncompressed file of the name without ".gz" is neither asked about nor touched.
TEST_F(VrmlOutputTest, ACompressedNameIsTheOneFileWritten) {
    if (locateProgram("gzip").empty()) GTEST_SKIP() << "no gzip";
    loadFaces();
    const fs::path plain = dir_ / "X.wrl";
    std::ofstream(plain) << "another scene";
    const fs::path zipped = dir_ / "X.wrl.gz";
    ASSERT_EQ(saveVrml(zipped.c_str()), 1) << logText();
    EXPECT_FALSE(fs::exists(dir_ / "X.wrl.gz.gz"));
    EXPECT_EQ(readText(plain.string()), "another scene");
    const std::string log = logText();
    const size_t said = log.find("VRML saved to");
    ASSERT_NE(said, std::string::npos) << log;
    EXPECT_EQ(log.find("\"X.wrl.gz\"", said), log.find('"', said)) << log.substr(said);
    // The file is the scene, compressed.
    const fs::path copy = dir_ / "unpacked" / "copy.wrl.gz";
    fs::create_directories(copy.parent_path());
    fs::copy_file(zipped, copy);
    ASSERT_EQ(std::system(("gunzip " + testsupport::quoted(copy.string())).c_str()), 0);
    const std::string scene = (dir_ / "unpacked" / "copy.wrl").string();
    EXPECT_EQ(readText(scene).rfind("#VRML V1.0 ascii\n", 0), 0u);
    EXPECT_TRUE(acceptedByReader(scene));
    // The extension typed in capitals is taken as typed too.
    const fs::path capitals = dir_ / "Y.WRL.GZ";
    ASSERT_EQ(saveVrml(capitals.c_str()), 1) << logText();
    EXPECT_TRUE(fs::exists(capitals));
    EXPECT_FALSE(fs::exists(dir_ / "Y.WRL.GZ.gz"));
}

}  // namespace
