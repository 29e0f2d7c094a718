// The vue writer: header, section order of a default state, number and line forms, fault
// block and indicator flag groups, geometry as comments, the failed write, and a view that
// is written, reset and read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/view_state.h"
#include "viewer/commands/commands.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/range_box.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"
#include "viewer/scene/window_titles.h"

namespace fs = std::filesystem;

namespace {

// Each line's first word (the keyword), empty lines left out.
std::vector<std::string> keywordsOf(const std::string& text) {
    // The result keeps file order and repeats, since the order test compares it as a whole. A word
    // ends at a blank, so "# Version: 8.0" gives the keyword "#", while "#modelload" stays one
    // word.
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word;
        // On an empty or all-blank line the extraction fails, so nothing is pushed and the blank
        // separator lines do not count.
        if (fields >> word) words.push_back(word);
    }
    return words;
}

// The value of the first line whose keyword is keyword, without the blanks before it.
std::string valueOf(const std::string& text, const std::string& keyword) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // This tests only the front of the line, so "axes" also passes here for an "axesrot" line;
        // the next check sorts that out.
        if (line.compare(0, keyword.size(), keyword) != 0) continue;
        // The keyword must end here: at the end of the line, a blank or a tab. For "axes" against
        // "axesrot" the next character is 'r', so the line is passed over.
        if (line.size() > keyword.size() && line[keyword.size()] != ' ' && line[keyword.size()] != '\t') continue;
        // The search starts behind the keyword. A keyword alone on its line gives an empty string,
        // which stays distinct from the "<missing>" returned when no line matches.
        size_t start = line.find_first_not_of(" \t", keyword.size());
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return "<missing>";
}

// The viewer's state lives in globals, so the fixture puts those the tests rely on back to
// defaults before each test. A test then changes a few of them, takes the text through state() and
// picks values out of it with valueOf().
class VueWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test writes its
        // files against an empty folder path.
        ASSERT_FALSE(scratch_.path().empty());
        testsupport::resetWindowRecords();
        setWorkArea(1280, 1024);
        testsupport::useZUnits(8, 0.0, 100.0);
        // The box runs from 0 to 1000, 2000 and 100 on the three axes. NumberAndLineForms depends
        // on it: the 500.000000 it expects for xmaxcutdata is the middle of the x range.
        setModelExtents(0, 0, 0, 1000, 2000, 100);
        gCurrentMenu = 0;
        gDisplaySettings = DisplaySettings();
        gFacesDisplaySettings = FacesDisplaySettings();
        resetZoneSwitches(1, 0);
        gLighting = LightingSettings();
        gModelSettings = ModelDependentSettings();
        gBackgroundColors = BackgroundColors();
        gColorTableFiles = ColorTableFiles();
        gStereo = StereoParams();
        gGridCut = GridCutState();
        gTitles[0] = ScreenText();
        gTitles[1] = ScreenText();
        gTickSettings = TickSettings();
        gDataClipSettings = DataClipSettings();
        gSecondaryOverlays = SecondaryOverlays();
        gModelTitle.clear();
        gModelSubTitle.clear();
        gPropertySet = PropertySet();
        gFullScreen = 0;
        gStippleKind = 2;
        // Mode 2 is the baseline. Tests that want the modelmanip entry or its read-back switch to
        // 1, so a 1 seen later cannot come from this setup.
        gMouseMode = 2;
        gMainWindowCreation = CreationRectangle();
        for (double& c : gCursor3dPosition) c = 0.0;
        gFileCycle = nullptr;
        gVueApplyHooks = VueApplyHooks();
        // Code that asks this hook is told that there are no menus, so the tests run without any
        // menu being built.
        gVueApplyHooks.menusExist = []() { return 0; };
        gVueOptionList.clear();
    }
    void TearDown() override {
        // Deleting null is allowed, so tests that made no list need nothing special. gFileCycle
        // points at an entry of the list and is cleared with it, or the next test would start with
        // a dangling pointer.
        delete gFileCycleList;
        gFileCycleList = nullptr;
        gFileCycle = nullptr;
        gVueApplyHooks = VueApplyHooks();
        gWindowRecords.clear();
    }

    // Each call writes into a new string, so the text is a snapshot: changing a global afterwards
    // does not alter a text already taken.
    static std::string state() {
        std::string text;
        writeVueState(text);
        return text;
    }
    // The record is looked up on every call and dereferenced unchecked, so SetUp must have made
    // it. Calling again instead of keeping the reference matters where a test resets the window
    // records half way.
    WindowRecord& main() { return *getWindowRecord(gMainWindowId); }

    testsupport::ScratchDir scratch_;
};

}  // namespace

// The fixture leaves the file cycle empty, so this test makes one of its own; TearDown deletes it.
TEST_F(VueWriterTest, BeginsWithTheVersionAnEmptyLineAndTheModel) {
    gFileCycleList = new FileCycle();
    gFileCycleList->makeList();
    gFileCycleList->append(new FileCycle("model.faces", scratch_.path().c_str()));
    gFileCycle = gFileCycleList->entryAt(0);
    const std::string text = state();
    // The entry was given the scratch path as it stands, but the header is expected to hold the
    // resolved one. canonical() makes both sides agree where the temporary directory is reached
    // through a link.
    const std::string expected = "# Version: 8.0\n\n#modelload\t\t" + fs::canonical(scratch_.path()).string() +
                                 "/model.faces\ninitmenu";
    // Comparing just the front of the text leaves the rest free, while ending on "initmenu" fixes
    // that the first setting follows the model line with no empty line between.
    EXPECT_EQ(expected, text.substr(0, expected.size()));
}

// The whole list is compared, so a keyword added, dropped or moved in the writer must be changed
// here too. Entries such as chaircorner, modelmanip and the stereo steps are absent, as they
// belong to states that other tests switch on.
TEST_F(VueWriterTest, DefaultStateKeywordsInOrder) {
    const std::vector<std::string> expected = {
        "#", "#modelload", "initmenu",
        "xmincutgrid", "xmaxcutgrid", "ymincutgrid", "ymaxcutgrid", "zmincutgrid", "zmaxcutgrid",
        "xmincutdata", "xmaxcutdata", "ymincutdata", "ymaxcutdata", "zmincutdata", "zmaxcutdata", "chairmode",
        "xlookpoint", "ylookpoint", "zlookpoint", "azimuth", "inclination", "zexag", "zoom", "perspective",
        "viewnearcorner",
        "zonepropclrs", "zoneremoval", "zonecfc", "zcfcmin", "zcfcmax", "cfcinterval", "zctstart", "zctstep",
        "zonechairmode", "fltoutlines", "zoneoutlines", "propoutlines", "fltoutlnpixwid", "zoneoutlnpixwid",
        "propoutlnpixwid", "fltoutlnrgb", "zoneoutlnrgb", "propoutlnrgb", "nonproprgb",
        "revzonecolors", "revzcolors", "zonecolorfile", "zcolorfile", "ftrcolorfile", "timecolorfile",
        "unicolorfile", "faultcolor", "applyzonecols",
        "ascdatwinpos", "xyclipdist", "zclipdist", "lineclipdashed", "datapointcap", "datapointclip", "vfaults",
        "vfltcurtain", "vfltfilergb", "plydata", "plycurtain", "plyfilergb", "annotation",
        "colorkeytype",
        "colorkeyinfo", "colorkeyxpos", "colorkeyypos", "slicemarkers", "chairaxmarkers", "maintitle",
        "maintitlepos", "subtitle", "subtitlepos", "screenann", "fullscreen", "doublebuffer", "lineantialias",
        "logo", "qlilogoxpos", "qlilogoypos",
        "outputimgsize", "outputformat", "outputquality",
        "dataeditfile",
        "volumetrics", "volumeunits", "volumefactor", "volumewinpos",
        "lightazim", "lightinclin", "light2", "light1intens", "ambience", "specularity", "gouraudshading",
        "transzone", "transcolor", "translevel",
        "autosequence", "timeinfowin", "timewinpos", "growanimate", "frametime", "grd3animslice", "grd3animcycle",
        "grd3animfront", "grd3animframetime", "animouton", "animoutbase", "animoutindex",
        "axes", "axesrot", "axespixwid", "axeslabels", "axeslabpixwid", "axeslabsize", "lattice", "latticepixwid",
        "local", "xtickinterval", "ytickinterval", "ztickinterval", "xtickrefval", "ytickrefval", "ztickrefval",
        "xcaptiondpy", "ycaptiondpy", "zcaptiondpy", "xaxescaption", "yaxescaption", "zaxescaption",
        "axescappixwid", "axescapsize", "decimalpt", "kilomark",
        "imregfile", "imregzplanefile", "imagedrapezone", "imagetrans", "imagezplanar", "imagezplanartrans",
        "imagezpos",
        "wellextendcursor", "wellextendvector", "vecextenddist", "wellextendid", "wellextwinpos", "interpdist",
        "dlhighlight", "dlmincutoff",
        "cursor3d", "xcursor3d", "ycursor3d", "zcursor3d",
        "cursorcue3d", "curs3dsubdivide", "curswinpos", "snaptosurf", "curs3dmark1", "curs3dmark2",
        "curs3dxytickint", "curs3dztickint", "curs3dautoints", "curs3dshade", "curs3dpixwid", "curs3daxes",
        "curs3daxtickscale", "curs3daxtickwhite", "curs3dxaxesrgb", "curs3dyaxesrgb", "curs3dzaxesrgb",
        "curs3dgaprgb",
        "grd3file",
        "bckgrndrgb", "forgrndrgb", "axesrgb", "axesoriginrgb", "bwswap",
        "#winxmin", "#winymin", "#winxsize", "#winysize"};
    EXPECT_EQ(expected, keywordsOf(state()));
}

TEST_F(VueWriterTest, NumberAndLineForms) {
    // 30.25 is exact in binary, a true tie at one decimal, and the expected "30.2" is its rounding
    // to the even digit.
    main().azimuth = 30.25f;
    main().inclination = -12.34f;
    // The file holds zoom as a multiple of the default, so twice the default is expected as
    // 2.000000 whatever the default is.
    main().zoom = 2.0f * gView.defaultZoom;
    // Setting the first and third flags gives "101": the digits follow the axis order, one for
    // each octant flag.
    main().cutOctant[0] = 1;
    main().cutOctant[2] = 1;
    gLighting.light1Intensity = 0.5f;
    gLighting.lightAzimuth = 12.345f;
    gFacesDisplaySettings.outlineColor[1] = {10, 20, 30};
    gFacesDisplaySettings.contourColorStart = 1;
    gDisplaySettings.chairmode = 1;
    gDisplaySettings.chairfreeze = 1;
    // 6 is binary 110, and the expected text is "011": the digits are written lowest bit first, so
    // x is 0 and y and z are 1.
    gFacesDisplaySettings.chairCorner = 6;
    gModelTitle = "North field";
    gModelSettings.decimalCharacter = ',';
    gModelSettings.groupingCharacter = '.';
    gDisplaySettings.modelmanipKept = 1;
    gMouseMode = 1;
    gCurrentMenu = 20;
    gAnimImageOutput.base = "my frames";
    const std::string text = state();
    EXPECT_EQ("30.2", valueOf(text, "azimuth")) << "view angles with one decimal";
    EXPECT_EQ("-12.3", valueOf(text, "inclination"));
    EXPECT_EQ("2.000000", valueOf(text, "zoom")) << "reals in six decimals, zoom over the default";
    EXPECT_EQ("101", valueOf(text, "viewnearcorner"));
    EXPECT_EQ("011", valueOf(text, "chaircorner"));
    EXPECT_EQ("0.50", valueOf(text, "light1intens"));
    EXPECT_EQ("12.3", valueOf(text, "lightazim"));
    EXPECT_EQ("10 20 30", valueOf(text, "zoneoutlnrgb"));
    EXPECT_EQ("9", valueOf(text, "zctstart")) << "the stored first colour plus 8";
    EXPECT_EQ("\"North field\"", valueOf(text, "maintitle"));
    EXPECT_EQ("\"\"", valueOf(text, "subtitle")) << "a blank title as two double quotes";
    EXPECT_EQ("\"my frames\"", valueOf(text, "animoutbase")) << "a file name with a blank, quoted";
    // SetUp does not reset this global, so it is put back here. The text was taken before, and the
    // checks below do not depend on it.
    gAnimImageOutput = AnimationImageOutput();
    EXPECT_EQ("\",\"", valueOf(text, "decimalpt"));
    EXPECT_EQ("\".\"", valueOf(text, "kilomark"));
    EXPECT_EQ("1", valueOf(text, "modelmanip"));
    EXPECT_EQ("cursor3doption", valueOf(text, "initmenu"));
    EXPECT_EQ("500.000000", valueOf(text, "xmaxcutdata")) << "cuts in absolute coordinates";
    EXPECT_EQ('\n', text.back()) << "every entry starts a line of its own";
}

// Blocks are numbered from 1 and stored from 0: blockShown[3] is the fourth digit of blocks1_10,
// and blockShown[24] is block 25, the last digit of the short third group.
TEST_F(VueWriterTest, TwentyFiveFaultBlocksGiveThreeGroups) {
    resetZoneSwitches(2, 25);
    gZoneSwitches.blockShown[3] = 0;
    gZoneSwitches.blockShown[24] = 0;
    const std::string text = state();
    EXPECT_EQ("1110111111", valueOf(text, "blocks1_10"));
    EXPECT_EQ("1111111111", valueOf(text, "blocks11_20"));
    EXPECT_EQ("11110", valueOf(text, "blocks21_30")) << "the last group is short but named first + 9";
    EXPECT_EQ("<missing>", valueOf(text, "blocks31_40"));
}

// 650 flags in groups of 50 make 13 groups, one more than a limit of 12 would let through. Index
// 600 is zone 601, the first digit of the last group.
TEST_F(VueWriterTest, IndicatorFlagGroupsAreWideAndAllWritten) {
    std::vector<int> zones(650, 1);
    zones[600] = 0;
    std::string text;
    writeVueFlagGroups(text, "grd3zone", zones.data(), static_cast<int>(zones.size()), 50, true);
    EXPECT_EQ(13, static_cast<int>(keywordsOf(text).size())) << "no cap at 12 groups";
    // The leading line break in the search text ties the keyword to the start of a line; the
    // blanks up to the value and all 50 flags are compared too.
    EXPECT_NE(std::string::npos, text.find("\ngrd3zone601_650         0" + std::string(49, '1')));
    EXPECT_EQ("grd3zone1_50", keywordsOf(text).front());
}

// The numbers differ on purpose: x 100 less dx 4 gives 96, and height 480 less dheight 20 gives
// 460, so a mixed-up field or a missing subtraction shows.
TEST_F(VueWriterTest, GeometryIsWrittenOnlyAsComments) {
    main().x = 100;
    main().y = 200;
    main().width = 640;
    main().height = 480;
    gMainWindowCreation.dx = 4;
    gMainWindowCreation.dheight = 20;
    const std::string text = state();
    EXPECT_EQ("96", valueOf(text, "#winxmin")) << "less the frame's offset";
    EXPECT_EQ("460", valueOf(text, "#winysize"));
    EXPECT_EQ("<missing>", valueOf(text, "winxmin"));

    std::string reduced;
    // The reduced state is another entry point with its own keywords: its origin entry stands
    // without the "#" that the full state puts before the window geometry.
    writeVueStateReduced(reduced);
    EXPECT_EQ("0", valueOf(reduced, "winxminorig"));
    EXPECT_EQ("<missing>", valueOf(reduced, "initmenu")) << "the reduced state has no menu";
    EXPECT_EQ("null", valueOf(reduced, "grd3file"));
}

// Stereo mode must be on for these entries, which the default keyword list does not have. The
// offset step 3 appears twice, under two keywords, while the untouched focus step stays at 1.
TEST_F(VueWriterTest, StereoStepsAreWrittenUnderBothNames) {
    gStereo.mode = 2;
    gStereo.eyeOffsetStep = 3;
    const std::string text = state();
    EXPECT_EQ("3", valueOf(text, "stereoeyeoffsetstep"));
    EXPECT_EQ("3", valueOf(text, "stereooffsetstep"));
    EXPECT_EQ("1", valueOf(text, "stereofocusstep"));
}

TEST_F(VueWriterTest, AFailedWriteLeavesTheTargetAsItWas) {
    // The folder "missing" does not exist. The writer is expected to report 0 and not to create
    // it, which the directory scan at the end also covers.
    EXPECT_EQ(0, writeVueFile(scratch_.file("missing/view.vue").c_str(), 0));
    const std::string target = scratch_.file("view.vue");
    // The unnamed stream is destroyed at the end of the statement, so the old content is on disk
    // and the file closed before the writer replaces it.
    std::ofstream(target) << "kept\n";
    EXPECT_EQ(1, writeVueFile(target.c_str(), 0));
    EXPECT_EQ("# Version: 8.0", testsupport::readAll(target).substr(0, 14));

    // A directory in the target's place cannot be replaced: 0, and it stays as it was.
    fs::create_directories(scratch_.file("taken.vue"));
    // The file inside keeps the directory from being empty, so it could not simply be removed to
    // make room for the view.
    std::ofstream(scratch_.file("taken.vue/inside")) << "x";
    EXPECT_EQ(0, writeVueFile(scratch_.file("taken.vue").c_str(), 0));
    EXPECT_TRUE(fs::is_directory(scratch_.file("taken.vue")));
    // The scan runs after both failed writes and the good one, so a leftover from any of them is
    // found.
    for (const auto& entry : fs::directory_iterator(scratch_.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "view.vue" || name == "taken.vue") << "no temporary file is left: " << name;
    }
}

TEST_F(VueWriterTest, AViewWrittenResetAndReadBackIsRestored) {
    const std::string path = scratch_.file("view.vue");
    // Two slicing nodes an axis, the cuts at the box's ends (as a loaded model has them).
    setSliceRangesToExtents();
    // A step as long as the whole range leaves one node at each end, for x at 0 and 1000, so cuts
    // set to the box's ends fall exactly on nodes.
    for (int axis = 0; axis < 3; ++axis) {
        gGridCut.step[axis] = gModelBounds.range[axis];
        setSliceMin(axis, gModelBounds.minimum[axis]);
        setSliceMax(axis, gModelBounds.maximum[axis]);
    }
    // Angles are written with one decimal, so the test uses values that need no more. An angle
    // such as 123.45 would not come back equal.
    setAzimuth(123.4f, gMainWindowId);
    setInclination(-12.3f, gMainWindowId);
    setZoom(1.7f * gView.defaultZoom, gMainWindowId);
    setLookPoint(250.5, 1500.25, 42.0, 1, gMainWindowId);
    setZExaggeration(2.5f);
    gDisplaySettings.perspective = 0;
    gDisplaySettings.modelmanipKept = 1;
    gMouseMode = 1;
    ASSERT_EQ(1, writeVueFile(path.c_str(), 0));
    const std::string first = testsupport::readAll(path);

    // Without these resets the checks below would pass on values left in memory. The model's
    // extents stay, since the view is read back onto the same model.
    testsupport::resetWindowRecords();
    setZExaggeration(1.0f);
    gDisplaySettings = DisplaySettings();
    gMouseMode = 2;
    readVueFile(path.c_str(), 0, 0, nullptr);

    EXPECT_FLOAT_EQ(123.4f, main().azimuth);
    EXPECT_FLOAT_EQ(-12.3f, main().inclination);
    // Zoom passes through a six-decimal ratio and is multiplied by the default again, so it is
    // compared within a tolerance and not for equality.
    EXPECT_NEAR(1.7 * gView.defaultZoom, main().zoom, 1e-5);
    EXPECT_NEAR(250.5, main().lookX, 1e-6);
    EXPECT_NEAR(1500.25, main().lookY, 1e-6);
    EXPECT_NEAR(42.0, getLookCoordinate(main(), 2), 1e-6);
    EXPECT_FLOAT_EQ(2.5f, gModelBounds.zExaggeration);
    EXPECT_EQ(0, gDisplaySettings.perspective);
    EXPECT_EQ(1, gMouseMode);
    EXPECT_EQ(0, main().x) << "the geometry comments move nothing";

    // Comparing the whole text covers the keywords that are not checked one by one above, and
    // shows that writing and reading do not drift.
    ASSERT_EQ(1, writeVueFile(path.c_str(), 0));
    EXPECT_EQ(first, testsupport::readAll(path)) << "a second write is identical";
}
