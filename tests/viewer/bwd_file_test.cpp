// Binary well display files: the header by version, the colour tables, every record kind with
// its bindings, extension points, path intervals, default tracks, outlines, the broken files
// the reader refuses, the load messages and the generator run with a stand-in on PATH.
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "loading_support.h"
#include "tools/lib/bwd_writer.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

using namespace loading_test;

namespace {

// Writes well display files byte by byte with the BwdWriter tools, loads them and compares what
// the reader built with values worked out by hand. The first tests construct a BwdFile directly;
// later ones go through loadBwdFile, loadSecondaryFile, a cycle entry and finally an external
// generator program. The loaders share global state: gBwdFile, the display settings, the message
// slots and the model extents. The extents must be set before a file is read, because path
// coordinates are stored relative to the model's centre. The fixtures therefore set that state up
// before each test and drop the loaded display after it.
const double kOrigin[3] = {0.0, 0.0, 0.0};

// Writes bytes as a file of the test directory.
std::string writeBytes(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    // The directory must exist, and a file of the same name is overwritten. The stream is a
    // temporary, so it is flushed and closed at the end of its statement, and the file is complete
    // by the time its path is returned.
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A header of version 8.0 with a four-colour table, to which a test appends records.
tools::BwdWriter header(double depthOffset = 0.0) {
    // With the origin at zero, path points are plain coordinates. The table has four entries, so
    // styles built on this header can use colour indexes 0 to 3.
    return tools::BwdWriter(8.0f, 1.0, kOrigin, depthOffset, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}});
}

}  // namespace

// Fixture with a model box of 0 to 100 on each axis. Its centre (50, 50, 50) is what the expected
// path coordinates in the tests below have subtracted from them.
class BwdFileTest : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        setModelExtents(0, 0, 0, 100, 100, 100);
        // Off at the start, so a test that finds it on knows that the load switched it on.
        gDisplaySettings.bwdon = 0;
    }
    void TearDown() override {
        // The loaded display and the generated file are held outside the fixture object, so they
        // would otherwise carry over into the next test.
        unloadWellDisplay();
        removeGeneratedWellDisplay();
        LoadingTest::TearDown();
    }

    // Reads the bytes as a BwdFile; status into status.
    std::unique_ptr<BwdFile> read(const std::vector<uint8_t>& bytes, int& status, const std::string& name = "w.bwd") {
        // The constructor reports its outcome through status, so an object comes back for a
        // refused file too; check status before relying on the contents.
        return std::make_unique<BwdFile>(writeBytes(dir_, name, bytes).c_str(), status);
    }
    std::unique_ptr<BwdFile> readOk(const tools::BwdWriter& writer) {
        int status = -1;
        auto file = read(writer.bytes(), status);
        // EXPECT rather than ASSERT: the fatal macros return without a value and cannot be used in
        // a function that returns something. A failed read is recorded and the caller still gets
        // the object.
        EXPECT_EQ(status, kBwdLoaded);
        return file;
    }
};

// ---- header ------------------------------------------------------------------------------------

TEST_F(BwdFileTest, EveryVersionReadsItsOptionalHeaderFields) {
    // 7.01 as float32 is a little above 7.01 and carries the reserved integer; 7.99 is a
    // little below and carries no reserved real; 8.0 carries both but not the texts.
    for (float version : tools::bwdVersions()) {
        for (bool colors : {false, true}) {
            auto file = readOk(tools::sampleWellDisplay(version, colors));
            EXPECT_FLOAT_EQ(file->version, version);
            // The record counts also check the header. If an optional field were read for the
            // wrong version, everything after it would start at the wrong byte and the records
            // would not come out in these numbers.
            EXPECT_EQ(file->paths.size(), 1u) << version;
            EXPECT_EQ(file->curves.size(), 2u + 1u) << version << ": two curves and the outline's";
            EXPECT_EQ(file->sampledCurves.size(), 1u);
            EXPECT_EQ(file->pathIntervals.size(), 1u);
            EXPECT_EQ(file->trackLines.size(), 1u);
            EXPECT_EQ(file->depthMarks.size(), 1u);
            EXPECT_EQ(file->filledAreas.size(), 2u);
            EXPECT_EQ(file->symbols.size(), 1u);
            // Fatal, because the next check indexes the first text.
            ASSERT_EQ(file->texts.size(), 1u);
            EXPECT_EQ(file->texts[0]->text, "Top A") << "opcodes 14 and 77 carry no payload";
            // A file with its own table has just those entries, four in the sample; a file without
            // one gets the 72 palette colours.
            EXPECT_EQ(file->colors.size(), colors ? 4u : 72u) << version;
        }
    }
}

TEST_F(BwdFileTest, HeaderOnlyFileLoadsEmpty) {
    auto file = readOk(header(5.0));
    EXPECT_TRUE(file->paths.empty() && file->tracks.empty() && file->curves.empty());
    // With no path the greatest depth is 0, and (0 + 20000) * 2 gives 40000. The depth offset of 5
    // does not enter into it.
    EXPECT_DOUBLE_EQ(file->plotHalfExtent, 40000.0);
    EXPECT_DOUBLE_EQ(file->maxMeasuredDepth(), 0.0);
    EXPECT_DOUBLE_EQ(file->depthOffset, 5.0);
}

TEST_F(BwdFileTest, ColourTablesOfTheFileOrThePalette) {
    auto palette = readOk(tools::BwdWriter(8.0f, 1.0, kOrigin, 0.0, {}));
    ASSERT_EQ(palette->colors.size(), 72u);
    // The ends of the table and two neighbours inside it. Palette numbers start at 1 and table
    // indexes at 0, so index 71 is compared with palette colour 72.
    for (int k : {0, 7, 8, 71}) {
        int r, g, b;
        getPaletteRgb(k + 1, r, g, b);
        EXPECT_EQ(palette->colors[k].red, r) << k;
        EXPECT_EQ(palette->colors[k].green, g) << k;
        EXPECT_EQ(palette->colors[k].blue, b) << k;
    }
    auto one = readOk(tools::BwdWriter(8.0f, 1.0, kOrigin, 0.0, {{12, 34, 56}}).lineStyle(0, 1, 0.01f));
    ASSERT_EQ(one->colors.size(), 1u);
    EXPECT_EQ(one->colors[0].green, 34);
    EXPECT_EQ(one->lineStyles[0]->colorIndex, 0);
}

// ---- paths and records ---------------------------------------------------------------------------

TEST_F(BwdFileTest, PathsGainExtensionPointsAndLieRelativeToTheCentre) {
    // An origin away from zero makes both shifts visible: the reader adds the origin to each point
    // and subtracts the model's centre.
    const double origin[3] = {1000.0, 2000.0, 0.0};
    tools::BwdWriter w(8.0f, 1.0, origin, 0.0, {});
    w.path({10.0f, 10.0f}, {20.0f, 30.0f}, {-100.0f, -200.0f}, {100.0f, 200.0f});
    auto file = readOk(w);
    ASSERT_EQ(file->paths.size(), 1u);
    const BwdPath& p = *file->paths[0];
    // The two points of the file plus one added at each end, so the file's points sit at indexes 1
    // and 2.
    ASSERT_EQ(p.count(), 4);
    EXPECT_DOUBLE_EQ(p.depth[0], -20100.0);
    EXPECT_DOUBLE_EQ(p.depth[3], 40400.0);
    // Centre (50, 50, 50): the file's point 1 at (1010, 2020, -100) becomes (960, 1970, -150).
    EXPECT_DOUBLE_EQ(p.x[1], 960.0);
    EXPECT_DOUBLE_EQ(p.y[1], 1970.0);
    EXPECT_DOUBLE_EQ(p.z[1], -150.0);
    // Extrapolated along the end segments: y rises 10 per 100 of depth.
    EXPECT_NEAR(p.y[0], 1970.0 - 0.1 * 20200.0, 1e-6);
    // The upper extension lies 20200 before the first depth and the lower one 40200 after the
    // last. At a slope of 0.1 that gives y = 1970 - 2020 = -50 and y = 1980 + 4020 = 6000.
    EXPECT_NEAR(p.y[3], 1980.0 + 0.1 * 40200.0, 1e-6);
    EXPECT_DOUBLE_EQ(file->maxMeasuredDepth(), 40400.0);
    // The greatest depth is that of the added end point, not the 200 in the file, so the extent is
    // (40400 + 20000) * 2 = 120800.
    EXPECT_DOUBLE_EQ(file->plotHalfExtent, (40400.0 + 20000.0) * 2.0);
}

TEST_F(BwdFileTest, DepthOffsetIsAddedToEveryDepth) {
    auto w = header(1000.0);
    w.lineStyle(0, 1, 0.01f)
        .path({0, 0}, {0, 0}, {0, -10}, {0, 10})
        .track(0, 1)
        .curve({0.5f}, {5.0f})
        .depthMark(4.0f)
        .sampledCurve(2.0f, 1.0f, {0, 0, 0});
    auto file = readOk(w);
    EXPECT_DOUBLE_EQ(file->paths[0]->depth[1], 1000.0);
    EXPECT_DOUBLE_EQ(file->curves[0]->depths[0], 1005.0);
    EXPECT_DOUBLE_EQ(file->depthMarks[0]->depth, 1004.0);
    EXPECT_DOUBLE_EQ(file->sampledCurves[0]->sampleDepth(2), 1005.0);
    // Interval 0 runs from the upper extension to the file's first point. Depth 1005 lies between
    // the file's points at 1000 and 1010, which are path indexes 1 and 2.
    EXPECT_EQ(file->curves[0]->intervals[0], 1) << "between the file's two points";
}

TEST_F(BwdFileTest, PathIntervalsOutsideTheExtendedPathAreDropped) {
    auto w = header();
    w.lineStyle(0, 1, 0.01f)
        .path({0, 0, 0}, {0, 0, 0}, {0, -50, -100}, {100, 150, 200})
        .track(0, 1)
        .pathInterval(-30000.0f, 150.0f)  // above the upper extension (-20200)
        .pathInterval(120.0f, 150.0f)     // ends exactly on a path point
        .pathInterval(110.0f, 180.0f);
    auto file = readOk(w);
    // Just the interval starting at -30000 is gone: it begins before the first point of even the
    // extended path. The other two keep their order.
    ASSERT_EQ(file->pathIntervals.size(), 2u);
    const BwdPathInterval& exact = *file->pathIntervals[0];
    EXPECT_EQ(exact.depths, (std::vector<double>{120.0, 150.0})) << "the point at 150 is the end, not an inner point";
    const BwdPathInterval& across = *file->pathIntervals[1];
    EXPECT_EQ(across.depths, (std::vector<double>{110.0, 150.0, 180.0}));
    // Depth 110 is a fifth of the way from 100 to 150, where z falls from 0 to -50, giving -10
    // before the centre is subtracted.
    EXPECT_NEAR(across.z[0], -10.0 - 50.0, 1e-9) << "interpolated at 110, relative to the centre z 50";
}

TEST_F(BwdFileTest, DefaultTrackBeforeAnyTrack) {
    // The box is 3000 by 4000 and flat, so its diagonal is 5000 and the radius half of that. The
    // default track sits at a thousandth of the radius, 2.5.
    setModelExtents(0, 0, 0, 3000, 4000, 0);  // view radius 2500
    auto w = header();
    w.lineStyle(0, 1, 0.01f).symbolStyle(1, 3, 0.1f).path({0, 0}, {0, 0}, {0, -10}, {0, 10}).symbol(1.0f, 5.0f);
    auto file = readOk(w);
    ASSERT_EQ(file->tracks.size(), 1u);
    EXPECT_FLOAT_EQ(file->tracks[0]->left, 2.5f);
    EXPECT_FLOAT_EQ(file->tracks[0]->right, 2.5f);
    // The symbol is bound to the track made for it, and that track to the current path, just as if
    // the file had held a track record.
    EXPECT_EQ(file->symbols[0]->track, file->tracks[0].get());
    EXPECT_EQ(file->tracks[0]->path, file->paths[0].get());
}

TEST_F(BwdFileTest, OutlineStyleBecomesTheCurrentLineStyle) {
    auto w = header();
    w.lineStyle(0, 1, 0.01f)
        .fillStyle(1, -1, 1.0f)
        .path({0, 0}, {0, 0}, {0, -10}, {0, 10})
        .track(0, 1)
        .filledAreaWithOutline({0, 0, 1}, {1, 2, 3})  // no outline style yet: just the area
        .outlineStyle(2, 3, 0.025f, 1)
        .filledAreaWithOutline({0, 0, 1, 0}, {1, 2, 3, 1})
        .curve({0.5f, 0.5f}, {2, 3});
    auto file = readOk(w);
    // Both areas are kept, but the first adds no curve since no outline style was current. The
    // curve count of 2 below is the second area's outline plus the explicit curve.
    ASSERT_EQ(file->filledAreas.size(), 2u);
    // The fourth point (0, 1) repeats the first in both value and depth, so three points remain.
    EXPECT_EQ(file->filledAreas[1]->values.size(), 3u) << "the closing point is trimmed";
    ASSERT_EQ(file->lineStyles.size(), 2u);
    // The outline style goes into the same list as ordinary line styles, after the one the file
    // defined first.
    const BwdLineStyle& outline = *file->lineStyles[1];
    EXPECT_EQ(outline.colorIndex, 2);
    EXPECT_EQ(outline.lineCode, 3);
    EXPECT_EQ(outline.pixelWidth, 3);
    ASSERT_EQ(file->curves.size(), 2u);
    EXPECT_EQ(file->curves[0]->values, file->filledAreas[1]->values) << "the outline curve copies the area";
    EXPECT_EQ(file->curves[1]->style, &outline) << "a following curve is drawn in the outline style";
}

TEST_F(BwdFileTest, FillClosingPointsAreTrimmedToOne) {
    auto w = header();
    w.fillStyle(0, -1, 1.0f)
        .path({0, 0}, {0, 0}, {0, -10}, {0, 10})
        .track(0, 1)
        .filledArea({1, 1, 1}, {2, 2, 2})
        .filledArea({1, 2, 1}, {2, 2, 2.5f});
    auto file = readOk(w);
    // Each trailing point equal to the first is dropped in turn, from three to two to one; the
    // first point itself stays.
    EXPECT_EQ(file->filledAreas[0]->values.size(), 1u);
    EXPECT_EQ(file->filledAreas[1]->values.size(), 3u) << "a differing depth is no closing point";
}

TEST_F(BwdFileTest, RecordsWithoutCurrentPathTrackOrStyleAreSkippedAndLogged) {
    auto w = header();
    w.curve({1}, {1})                                  // no path
        .path({0, 0}, {0, 0}, {0, -10}, {0, 10})
        .curve({1}, {1})                               // no track
        .track(0, 1)
        .curve({1}, {1})                               // no line style
        .text(1, 1, "no text style")
        .lineStyle(0, 1, 0.01f)
        .curve({1}, {1});
    auto file = readOk(w);
    EXPECT_EQ(file->curves.size(), 1u);
    EXPECT_TRUE(file->texts.empty());
    // The three curves before the line style and the text are skipped. Reading goes on after each,
    // which the one curve kept at the end shows.
    EXPECT_EQ(file->skippedRecords.size(), 4u);
    // The number in the log is the record's kind, not its position: the curve without a path is
    // the first record of the file and is logged as 6.
    EXPECT_NE(logText().find("record 6 skipped: no current path"), std::string::npos) << logText();
    EXPECT_NE(logText().find("record 13 skipped: no current style"), std::string::npos);
}

// ---- broken files and loading --------------------------------------------------------------------

TEST_F(BwdFileTest, BrokenFilesAreRefusedWithTheirMessage) {
    setModelExtents(0, 0, 0, 100, 100, 100);
    for (tools::BwdDamage damage : tools::allBwdDamages()) {
        clearMessages();
        // A good display is loaded before each broken one, so that the null gBwdFile checked below
        // shows that a failed load also removes the earlier display.
        ASSERT_EQ(loadBwdFile(writeBytes(dir_, "good.bwd", tools::sampleWellDisplay(8.0f, true).bytes()).c_str()), 0);
        const std::string path = writeBytes(dir_, std::string(tools::bwdDamageName(damage)) + ".bwd",
                                            tools::damagedBwdFile(damage));
        const int status = loadBwdFile(path.c_str());
        const std::string name = std::string(tools::bwdDamageName(damage)) + ".bwd";
        // These two kinds of damage are caught at the magic number and have their own status and
        // message; the rest are reported as read errors.
        const bool magic = damage == tools::BwdDamage::BadMagic || damage == tools::BwdDamage::NulBytes;
        EXPECT_EQ(status, magic ? kBwdBadMagic : kBwdReadError) << name;
        EXPECT_EQ(slot(1), magic ? "Error: Incorrect magic number~in " + name + "!" : "Error reading " + name + "!");
        EXPECT_EQ(gBwdFile, nullptr) << name << ": the good display was deleted and nothing loaded";
    }
}

// Found by fuzzing the vue reader: a vue file naming a directory as its well display. Opened,
// a directory claims to end 2^63 bytes out; the reader sized its buffer from that and the
// program ended on the failed allocation.
TEST_F(BwdFileTest, ADirectoryIsRefusedAsAFileThatCannotBeRead) {
    const fs::path folder = dir_ / "wells.d";
    ASSERT_TRUE(fs::create_directory(folder));
    clearMessages();
    // A read error and not kBwdCannotOpen, the status of a missing file: opening the directory
    // succeeds, and it is refused afterwards.
    EXPECT_EQ(loadBwdFile(folder.c_str()), kBwdReadError);
    EXPECT_EQ(slot(1), "Error reading wells.d!");
    EXPECT_EQ(gBwdFile, nullptr);
}

TEST_F(BwdFileTest, ABrokenDisplayBesideTheModelKeepsItsMessageForAfterTheFirstDraw) {
    // A model and its well display as one cycle entry, as the command line makes it.
    writeFaces("model.faces", FacesFileDescription());
    const std::string wells = writeBytes(dir_, "wells.bwd", tools::damagedBwdFile(tools::BwdDamage::NegativeCount));
    makeCycle({"model.faces"});
    gFileCycle->setSecondaryFiles({wells});
    int error = -1;
    // The entry counts as loaded and error becomes 0 even though its well display is broken; the
    // broken file shows up only in the held messages.
    EXPECT_EQ(loadCycleEntry(gFileCycle, nullptr, 1, 1, &error), 1);
    EXPECT_EQ(error, 0) << "the model is loaded all the same";
    EXPECT_NE(gFacesModel, nullptr);
    EXPECT_EQ(gBwdFile, nullptr);
    ASSERT_TRUE(hasHeldLoadMessages()) << "held while the model is drawn";
    // Plays the part of the first draw, with a message of its own that is posted and ended before
    // the held ones are released. The load error has to appear after that.
    postMessage(0, "Rendering...", 1);
    postMessage(0, nullptr, -1);
    releaseLoadMessages();
    EXPECT_EQ(slot(1), "Error reading wells.bwd!");
}

TEST_F(BwdFileTest, LoadingSwitchesTheDisplayOnAndMarksTheViews) {
    std::string path = writeBytes(dir_, "wells.bwd", tools::sampleWellDisplay(8.01f, false).bytes());
    // Clears the change marks, so the mark found on the main window below comes from the load.
    setViewChanged(0, -1);
    ASSERT_EQ(loadSecondaryFile(path.c_str(), 19, 1), kSecondaryLoaded);
    ASSERT_NE(gBwdFile, nullptr);
    EXPECT_EQ(gDisplaySettings.bwdon, 1);
    EXPECT_EQ(isViewChanged(kMainWindowId), 1);
    EXPECT_EQ(gSecondaryOverlays.wellDisplayFile, path);
    // The same path a second time is answered as already loaded, with no message posted.
    EXPECT_EQ(loadSecondaryFile(path.c_str(), 19, 1), kSecondaryAlreadyLoaded);
    EXPECT_FALSE(hasPendingMessage());
    unloadAllModels();
    EXPECT_EQ(gBwdFile, nullptr);

    clearMessages();
    EXPECT_EQ(loadBwdFile((dir_ / "missing.bwd").c_str()), kBwdCannotOpen);
    EXPECT_EQ(slot(1), "Can't open missing.bwd!");
    // A name of blanks alone gets the same status as a missing file.
    EXPECT_EQ(loadBwdFile("   "), kBwdCannotOpen);
}

// ---- generation ---------------------------------------------------------------------------------

namespace {

// The stand-in generator: checks its argument vector, records it, and writes the sample
// display to the -outputFile path (or fails with GENERATOR_MODE=fail).
const char* const kGenerator =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" > \"$GENERATOR_ARGS\"\n"
    "[ \"$1\" = -outputFile ] && [ \"$3\" = -diagonalLength ] && [ \"$5\" = -zmin ] && [ \"$7\" = -zmax ] || exit 9\n"
    "[ \"$GENERATOR_MODE\" = fail ] && exit 4\n"
    "cp \"$GENERATOR_SOURCE\" \"$2\"\n";

}  // namespace

// Puts a bin folder of the test directory first on PATH but leaves it empty; a test calls
// installGenerator when it wants the program to be found. The paths the script needs are passed to
// it through the environment.
class WellGeneratorTest : public BwdFileTest {
protected:
    void SetUp() override {
        BwdFileTest::SetUp();
        fs::create_directories(dir_ / "bin");
        // The system folders stay on PATH because the script calls cp.
        setenv("PATH", ((dir_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
        setenv("GENERATOR_ARGS", (dir_ / "args.txt").c_str(), 1);
        setenv("GENERATOR_SOURCE",
               writeBytes(dir_, "source.bwd", tools::sampleWellDisplay(8.0f, true).bytes()).c_str(), 1);
        // Fractional z limits, to show how the command line writes them.
        setModelExtents(100, 200, 1500.5, 400, 600, 2600.25);
    }
    void TearDown() override {
        unsetenv("GENERATOR_ARGS");
        unsetenv("GENERATOR_SOURCE");
        // Set by the failing test only; unsetting a variable that does not exist does no harm.
        unsetenv("GENERATOR_MODE");
        BwdFileTest::TearDown();
    }
    void installGenerator() {
        std::ofstream(dir_ / "bin" / "daridevuzo3d") << kGenerator;
        // A file made by a stream has no execute permission, and without it the program could not
        // be started.
        chmod((dir_ / "bin" / "daridevuzo3d").c_str(), 0755);
    }
};

TEST_F(WellGeneratorTest, GeneratedDisplayIsLoadedFromAUniqueTemporaryFile) {
    installGenerator();
    onCalculateWellDisplay();
    ASSERT_NE(gBwdFile, nullptr) << slot(1);
    const std::string generated = generatedWellDisplayPath();
    EXPECT_EQ(fs::path(generated).parent_path(), dir_ / "tmp");
    EXPECT_EQ(fs::path(generated).extension(), ".bwd");
    EXPECT_EQ(fs::path(generated).filename().string().rfind("temp_", 0), 0u);
    const std::string args = readText(dir_ / "args.txt");
    char expected[256];
    // The script prints one argument to a line, so this also shows that none was split or joined.
    // The diagonal has the six decimals of %f, while the z limits carry no trailing zeros.
    std::snprintf(expected, sizeof expected, "-outputFile\n%s\n-diagonalLength\n%f\n-zmin\n1500.5\n-zmax\n2600.25\n",
                  generated.c_str(), 2.0 * gModelBounds.viewRadius);
    EXPECT_EQ(args, expected);
    EXPECT_NE(logText().find("-diagonalLength"), std::string::npos) << "the command is logged";

    onCalculateWellDisplay();
    EXPECT_FALSE(fs::exists(generated)) << "the earlier file goes at the next generation";
    const std::string second = generatedWellDisplayPath();
    // The first path is gone and this one exists, so the two generations used different names.
    EXPECT_TRUE(fs::exists(second));
    removeGeneratedWellDisplay();
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(WellGeneratorTest, MissingOrFailingGeneratorIsReported) {
    // No generator is installed yet, so this run fails at starting the program; the second run
    // below starts it and gets a non-zero exit.
    onCalculateWellDisplay();
    EXPECT_EQ(slot(1), "Failed to execute~daridevuzo3d!");
    EXPECT_EQ(gBwdFile, nullptr);

    installGenerator();
    clearMessages();
    setenv("GENERATOR_MODE", "fail", 1);
    onCalculateWellDisplay();
    EXPECT_EQ(slot(1), "daridevuzo3d failed to~generate bwd file!");
    EXPECT_EQ(gBwdFile, nullptr);
    // The script exits before its copy step, so no display was produced. The program must forget
    // the path as well as clear the folder, or a later call would refer to a file that is gone.
    EXPECT_TRUE(generatedWellDisplayPath().empty());
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << "the failed output is removed";
}
