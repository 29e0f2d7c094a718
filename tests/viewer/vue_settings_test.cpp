// The vue keywords that set display settings: one table per keyword interpreter of
// (keyword and value, the setting afterwards), refusals included, each row read from a vue
// file of its own through the real reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/view_state.h"
#include "color/color_tables.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/image_output.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/range_box.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_keywords.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/commands/faces_slicer.h"
#include "viewer/commands/view_commands.h"
#include "viewer/scene/window_titles.h"

namespace fs = std::filesystem;

namespace {

// One row: the file's text after the version line, and the setting it must leave.
struct Row {
    std::string text;
    std::function<double()> setting;
    double expected;
    std::string version = "8.0";
};

// The overlay boxes as a test found them: each row starts from them.
std::vector<OverlayBox>& boxesAtStart() {
    static std::vector<OverlayBox> boxes;
    return boxes;
}

class VueSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        boxesAtStart().assign(std::begin(gOverlayBoxes), std::end(gOverlayBoxes));
        savedBounds_ = gModelBounds;
        savedCut_ = gGridCut;
        savedRanges_ = gDataCutRanges;
        root_ = fs::canonical(scratch_.path());
        fs::create_directories(root_ / "models");
        const char* svhome = std::getenv("SVHOME");
        hadSvhome_ = svhome != nullptr;
        savedSvhome_ = hadSvhome_ ? svhome : "";
        setenv("SVHOME", root_.string().c_str(), 1);
        gFileCycleList = new FileCycle();
        gFileCycleList->makeList();
        gFileCycleList->append(new FileCycle("model.faces", (root_ / "models").string().c_str()));
        gFileCycle = gFileCycleList->entryAt(0);
        testsupport::resetWindowRecords();
        setWorkArea(1280, 1024);
        gVueOptionList.clear();
        gVueApplyHooks = VueApplyHooks();
        gVueApplyHooks.menusExist = []() { return 0; };
        resetVueInterpreters();
    }
    void TearDown() override {
        resetState();
        gModelBounds = savedBounds_;
        gGridCut = savedCut_;
        gDataCutRanges = savedRanges_;
        gVueApplyHooks = VueApplyHooks();
        delete gFileCycleList;
        gFileCycleList = nullptr;
        gFileCycle = nullptr;
        if (hadSvhome_) {
            setenv("SVHOME", savedSvhome_.c_str(), 1);
        } else {
            unsetenv("SVHOME");
        }
        gWindowRecords.clear();
    }

    static void resetState() {
        std::copy(boxesAtStart().begin(), boxesAtStart().end(), gOverlayBoxes);
        gDisplaySettings = DisplaySettings();
        gModelSettings = ModelDependentSettings();
        gFacesDisplaySettings = FacesDisplaySettings();
        resetZoneSwitches(4, 25);
        gLighting = LightingSettings();
        gStippleKind = 2;
        gTickSettings = TickSettings();
        for (int& typed : gTickIntervalTyped) typed = 0;
        gAnimation = GridAnimation();
        gAnimImageOutput = AnimationImageOutput();
        gDataAnimation = DataAnimation();
        gDataClipSettings = DataClipSettings();
        gBackgroundColors = BackgroundColors();
        gModelTables = ModelNameTables();
        gModelTitle.clear();
        gCurrentMenu = 0;
        // A model box of 0..100 on each axis with 11 slicing nodes (a step of 10).
        setModelExtents(0, 0, 0, 100, 100, 100);
        setSliceRangesToExtents();
        gGridCut = GridCutState();
        for (int axis = 0; axis < 3; ++axis) {
            gGridCut.nodeCount[axis] = 11;
            gGridCut.step[axis] = 10.0;
            gGridCut.upperIndex[axis] = 11;
            gGridCut.chairIndex[axis] = 6;
            gGridCut.lower[axis] = -50.0;
            gGridCut.upper[axis] = 50.0;
        }
        gSliceState = FacesSliceState();
        for (double& coordinate : gCursor3dPosition) coordinate = 0.0;
        clearQueryPrograms();
        gActiveQueryProgram.clear();
        gTitles[0] = ScreenText();
        gTitles[1] = ScreenText();
    }

    // Reads text as a vue file of the given version.
    void read(const std::string& text, const std::string& version = "8.0") {
        const fs::path path = root_ / "models" / "settings.vue";
        std::ofstream(path, std::ios::binary) << "# Version: " << version << "\n\n" << text << "\n";
        int status = 1;
        readVueFile(path.string().c_str(), 0, 0, &status);
        ASSERT_EQ(0, status);
    }

    void check(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            resetState();
            read(row.text, row.version);
            EXPECT_DOUBLE_EQ(row.expected, row.setting()) << row.text;
        }
    }

    testsupport::ScratchDir scratch_;
    fs::path root_;
    ModelBounds savedBounds_;
    GridCutState savedCut_;
    DataCutRanges savedRanges_;
    bool hadSvhome_ = false;
    std::string savedSvhome_;
};

DisplaySettings& d = gDisplaySettings;
// An overlay box's place as x * 10000 + y.
double boxPlace(int kind) {
    int x = 0, y = 0;
    gOverlayBoxes[kind].getPlace(&x, &y);
    return x * 10000.0 + y;
}
FacesDisplaySettings& f = gFacesDisplaySettings;
ModelDependentSettings& m = gModelSettings;
ZoneSwitches& z = gZoneSwitches;

}  // namespace

TEST_F(VueSettingsTest, GroupZero) {
    check({
        {"animouton 1", [] { return gAnimImageOutput.on; }, 1},
        {"animouton 2", [] { return gAnimImageOutput.on; }, 0},
        {"animoutindex 17", [] { return gAnimImageOutput.start; }, 17},
        // Letters after an integer's digits are passed over.
        {"animoutindex 7e", [] { return gAnimImageOutput.start; }, 7},
        {"lineantialias 0abc", [] { return d.lineantialias; }, 0},
        {"imagetrans 1x", [] { return f.imageTransparent; }, 1},
        {"animoutbase frames", [] { return gAnimImageOutput.base == "frames"; }, 1},
        // A base name is a file name: taken whole, quoted or bare, as the writer writes it.
        {"animoutbase \"my frames\"", [] { return gAnimImageOutput.base == "my frames"; }, 1},
        {"animoutbase my frames", [] { return gAnimImageOutput.base == "my frames"; }, 1},
        {"applyzonecols 1", [] { return f.applyZoneColors; }, 1},
        // "all" is the inside, "outside" the other side, in any case: each row first sets
        // the other side, so that the reader must change it.
        {"alnpropinout outside\nalnpropinout ALL", [] { return f.allanSide; }, 1},
        {"alnpropinout inside\nalnpropinout OUTSIDE", [] { return f.allanSide; }, 0},
        {"alnpropinout outside\nalnpropinout Inside", [] { return f.allanSide; }, 1},
        {"alnzoneremoval 0110", [] { return z.allanZoneShown[0] * 1000 + z.allanZoneShown[1] * 100 + z.allanZoneShown[3]; }, 1001},
        {"annpos bottom", [] { return d.annpos; }, 1},
        {"annpos middle", [] { return d.annpos; }, 0},
        {"ascdatwinpos 100 20", [] { return boxPlace(kBoxDataQuery); }, 1000020},
        // A coordinate off the work area leaves that one where it was (545, 10).
        {"ascdatwinpos 300 2000", [] { return boxPlace(kBoxDataQuery); }, 3000010},
        {"ascdatwinpos 9000 40", [] { return boxPlace(kBoxDataQuery); }, 5450040},
        {"ascdatwinpos 300", [] { return boxPlace(kBoxDataQuery); }, 5450010},
        {"axescapsize 6", [] { return m.axescapsize; }, 6},
        {"axescapsize 7", [] { return m.axescapsize; }, 3},
        {"axeslabsize 0", [] { return m.axeslabsize; }, 2},
        {"axescappixwid -1", [] { return m.axescappixwid; }, 1},
        {"axespixwid 0", [] { return d.axes * 10 + m.axespixwid; }, 1},
        {"axespixwid 5", [] { return m.axespixwid; }, 5},
        // 0 switches the axes off (their labels' own switch stays) and takes width 1.
        {"axeslabpixwid 0", [] { return d.axes * 100 + d.axeslabels * 10 + m.axeslabpixwid; }, 11},
        {"axesoriginrgb 300 -4 7", [] { return d.axesoriginrgb[0] * 1e6 + d.axesoriginrgb[1] * 1e3 + d.axesoriginrgb[2]; }, 255e6 + 7},
        {"axesoriginrgb 1 2", [] { return d.axesoriginrgb[2]; }, 0},
        {"axesrgb 10 20 30", [] { return gBackgroundColors.axes.green; }, 20},
    });
}

TEST_F(VueSettingsTest, GroupOneHundred) {
    check({
        // Blocks 1 to 10: 0111 hides block 1 and shows 2 to 4, leaving 5 to 10.
        {"blocks1_10 0111", [] { return z.blockShown[0] * 1000 + z.blockShown[1] * 100 + z.blockShown[3] * 10 + z.blockShown[4]; }, 111},
        {"blocks11_20 0", [] { return z.blockShown[10] * 10 + z.blockShown[0]; }, 1},
        {"blocks3 0", [] { return z.blockShown[2]; }, 1},
        // Counted back from the range's last number, up to the block count (25).
        {"blocks21_30 0000000000", [] { return z.blockShown[19] * 100 + z.blockShown[20] * 10 + z.blockShown[24]; }, 100},
        {"blocklbl3 \"third\"", [] { return gModelTables.blockLabels.size() >= 3 && gModelTables.blockLabels[2] == "third"; }, 1},
        {"blocklbl0 \"none\"", [] { return static_cast<double>(gModelTables.blockLabels.size()); }, 0},
        {"blocklbl26 \"none\"", [] { return static_cast<double>(gModelTables.blockLabels.size()); }, 0},
        {"bckgrndrgb 12 34 56", [] { return gBackgroundColors.background.blue; }, 56},
        {"bwswap 1", [] { return gBackgroundColors.reverseBlackWhite; }, 1},
        {"cfcinterval 2.5", [] { return f.contourInterval; }, 2.5},
        {"chairaxmarkers 1", [] { return d.chairaxmarkers; }, 1},
        // 0 draws the markers at no size, as the options menu takes it: the row first sets
        // another factor, so that the reader must change it.
        {"curs3daxtickscale 2.5\ncurs3daxtickscale 0", [] { return d.curs3daxtickscale; }, 0},
        {"curs3daxtickscale 2.5", [] { return d.curs3daxtickscale; }, 2.5},
        {"curs3dpixwid 7", [] { return d.curs3dpixwid; }, 1},
        {"curs3dpixwid 6", [] { return d.curs3dpixwid; }, 6},
        {"curs3dgaprgb 1 2 3", [] { return d.curs3dgaprgb[1]; }, 2},
        {"curswinpos 10 20", [] { return boxPlace(kBoxSurfaceQuery); }, 100020},
    });
}

TEST_F(VueSettingsTest, GroupsTwoHundredAndThreeHundred) {
    check({
        {"datapointclip 1", [] { return gDisplaySettings.datapointclip; }, 1},
        {"eqtaxisrgb 0 255 51", [] { return d.eqtaxisrgb[2]; }, 0.2f},
        // "proplith" and "propzone" colour by property (0), "fault" by fault block, in any
        // case; each row first sets the other value.
        {"faultcolor propzone\nfaultcolor fault", [] { return f.faultColor; }, 1},
        {"faultcolor fault\nfaultcolor PROPLITH", [] { return f.faultColor; }, 0},
        {"faultcolor fault\nfaultcolor PropZone", [] { return f.faultColor; }, 0},
        {"faultcolor propzone\nfaultcolor FAULT", [] { return f.faultColor; }, 1},
        {"fltoutlines 7", [] { return f.outlines[kOutlineFaultBlocks]; }, 1},
        {"fltoutlnpixwid -3", [] { return f.outlineWidth[kOutlineFaultBlocks]; }, 1},
        {"fltoutlnrgb 1 2 3", [] { return f.outlineColor[kOutlineFaultBlocks].red; }, 1},
        {"grd3animslice 2", [] { return gAnimation.axis; }, 2},
        {"qlilogoxpos 70", [] { return boxPlace(kBoxLogo); }, 700001},
        {"qlilogoypos 80", [] { return boxPlace(kBoxLogo); }, 10080},
        {"qlilogoypos 9000", [] { return boxPlace(kBoxLogo); }, 10001},
        {"grd3animslice 3", [] { return gAnimation.axis; }, 0},
        {"grd3animframetime -1", [] { return gAnimation.frameTime; }, 0},
        {"grd3animframetime 0.5", [] { return gAnimation.frameTime; }, 0.5},
        {"grd3animcycle 1", [] { return gAnimation.cycle; }, 1},
        {"grd3animfront 0", [] { return gAnimation.frontToBack; }, 0},
        // Without a time column the data animation's settings are refused.
        {"frametime 2", [] { return gDataAnimation.frameTime; }, 0},
        {"growanimate 0", [] { return gDataAnimation.growingLines; }, 1},
    });
}

TEST_F(VueSettingsTest, GroupsFourHundredToSixHundred) {
    check({
        // keyprop stops at 63, keyfeature at 64.
        {"keyprop64 \"x\"", [] { return static_cast<double>(gModelTables.propertyLabels.size()); }, 0},
        {"keyprop63 \"x\"", [] { return gModelTables.propertyLabels.size() == 63 && gModelTables.propertyLabels[62] == "x"; }, 1},
        {"keyfeature64 \"x\"", [] { return gModelTables.featureLabels.size() == 64 && gModelTables.featureLabels[63] == "x"; }, 1},
        {"keyzone5 \"x\"", [] { return static_cast<double>(gModelTables.zoneNames.size()); }, 0},
        {"initmenu AXES", [] { return gCurrentMenu; }, 14},
        {"initmenu earthquake", [] { return gCurrentMenu; }, 0},
        {"initmenu nowhere", [] { return gCurrentMenu; }, 0},
        {"lightazim 120", [] { return gLighting.lightAzimuth; }, 0},
        {"lightazim -45", [] { return gLighting.lightAzimuth; }, -45},
        {"light2inclin 30", [] { return gLighting.light2Inclination; }, 30},
        {"light1intens 1.5", [] { return gLighting.light1Intensity; }, 1},
        {"latticepixwid 5", [] { return m.latticepixwid; }, 2},
        {"latticepixwid 4", [] { return m.latticepixwid; }, 4},
        {"lineantialias 2", [] { return d.lineantialias; }, 0},
        {"maintitle \"The \"best\" model\"", [] { return gModelTitle == "The \"best\" model"; }, 1},
        {"nonproprgb 9 8 7", [] { return f.nonPropertyColor.blue; }, 7},
        // Quality only while the format is JPEG; a format of 4 read first lets it apply.
        {"outputformat 1\noutputquality 50", [] { return d.outputformat * 1000 + m.outputquality; }, kFormatSgi * 1000 + 75},
        {"outputformat 4\noutputquality 50", [] { return d.outputformat * 1000 + m.outputquality; }, kFormatJpeg * 1000 + 50},
        {"outputformat 5", [] { return d.outputformat; }, kFormatJpeg},
        {"outputformat 2", [] { return d.outputformat; }, kFormatTiff},
        {"outputimgxsize 640", [] { return d.outputimgxsize; }, 0},
        {"revzcolors 1", [] { return d.revzcolors; }, 1},
    });
}

TEST_F(VueSettingsTest, GroupsSevenHundredToOneThousand) {
    const std::string seventy = "\"" + std::string(68, 'c') + "\"";
    check({
        {"slicemarkers 0", [] { return d.slicemarkers; }, 0},
        {"specularity 0.25", [] { return gLighting.specularity; }, 0.25},
        {"translevel 4", [] { return gStippleKind; }, 2},
        {"translevel 3", [] { return gStippleKind; }, 3},
        {"transzone 1010", [] { return f.zoneTransparent[0] * 10 + f.zoneTransparent[1]; }, 10},
        {"volumefactor -2", [] { return m.volumefactor; }, 1},
        // Read without time data too: the box takes its place when it is shown.
        {"timewinpos 300 400", [] { return boxPlace(kBoxAnimation); }, 3000400},
        {"volumewinpos 310 410", [] { return boxPlace(kBoxVolume); }, 3100410},
        {"wellextwinpos 320 420", [] { return boxPlace(kBoxWellExtension); }, 3200420},
        {"wellextwinpos 330", [] { return boxPlace(kBoxWellExtension); }, 7200010},
        {"volumeunits xy", [] { return d.volumeunits; }, 0},
        {"xaxescaption \"East\"", [] { return d.axescaption[0] == "East"; }, 1},
        // A caption of 68 characters is cut at 60, as the AXES menu keeps it: the caption, not
        // the text with its quotes.
        {"yaxescaption " + seventy, [] { return d.axescaption[1] == std::string(60, 'c'); }, 1},
        // The caption runs from the first quote to the last, then is cut at 60.
        {"zaxescaption \"" + std::string(40, 'z') + "\" \"tail" + std::string(30, ' ') + "\"",
         [] { return d.axescaption[2] == (std::string(40, 'z') + "\" \"tail" + std::string(30, ' ')).substr(0, 60); }, 1},
        {"xcaptiondpy 1", [] { return d.xcaptiondpy; }, 1},
        {"zcaptiondpy 1", [] { return d.zcaptiondpy; }, 1},
        {"ytickinterval -250", [] { return gTickSettings.interval[1] * 10 + gTickIntervalTyped[1]; }, 2501},
        {"ztickinterval 0", [] { return gTickIntervalTyped[2]; }, 0},
        {"xtickrefval 12.5", [] { return gTickSettings.reference[0]; }, 12.5},
        {"zctstart 8", [] { return f.contourColorStart; }, 1},
        {"zctstart 9", [] { return f.contourColorStart; }, 1},
        {"zctstart 72", [] { return f.contourColorStart; }, 64},
        {"zctstep -65", [] { return f.contourColorStep; }, -1},
        {"zoneremoval 0100", [] { return z.zoneShown[0] * 10 + z.zoneShown[1]; }, 10},
        {"zoneoutlines 3", [] { return f.outlines[kOutlineZones]; }, 1},
        {"zoneoutlnpixwid -1", [] { return f.outlineWidth[kOutlineZones]; }, 1},
        // Chair zones apply only in chair mode; before version 4 the characters are inverted.
        {"zonechairmode 01", [] { return z.zoneChair[0] * 10 + z.zoneChair[1]; }, 11},
        {"chairmode 1\nzonechairmode 01", [] { return z.zoneChair[0] * 10 + z.zoneChair[1]; }, 1},
        {"chairmode 1\nzonechairmode 01", [] { return z.zoneChair[0] * 10 + z.zoneChair[1]; }, 10, "3.5"},
    });
}

// Numbers that would break the picture or never finish drawing are refused, from a file
// with the keyword's line and from a -v option, whatever the keyword's interpreter would
// have made of them; the setting keeps what it had.
TEST_F(VueSettingsTest, ValuesBeyondTheirBoundsAreRefusedWithTheirPlace) {
    struct Case {
        std::string text;
        std::function<double()> setting;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"zoom 1e308", [] { return getWindowRecord(gMainWindowId)->zoom; }, "above 1e+06"},
        {"zoom inf", [] { return getWindowRecord(gMainWindowId)->zoom; }, "not a finite number"},
        {"zexag 1e300", [] { return gModelBounds.zExaggeration; }, "above 1e+06"},
        {"cfcinterval 1e-300", [] { return f.contourInterval; }, "below 0.0001"},
        {"xtickinterval 1e-300", [] { return gTickSettings.interval[0] * 10 + gTickIntervalTyped[0]; }, "below 0.0001"},
        {"ztickinterval -1e-300", [] { return gTickSettings.interval[2] * 10 + gTickIntervalTyped[2]; }, "below 0.0001"},
        {"curs3dxytickint 1e-300", [] { return d.curs3dxytickint; }, "below 0.0001"},
        {"axespixwid 1000000000", [] { return m.axespixwid; }, "above 10"},
        {"zoneoutlnpixwid 5000", [] { return f.outlineWidth[kOutlineZones]; }, "above 10"},
        {"xlookpoint 1e300", [] { return getWindowRecord(gMainWindowId)->lookX; }, "outside -1e+15 to 1e+15"},
        {"azimuth nan", [] { return getWindowRecord(gMainWindowId)->azimuth; }, "not a finite number"},
        {"azimuth 400", [] { return getWindowRecord(gMainWindowId)->azimuth; }, "outside 0 to 360"},
        // Settings held in single precision refuse what would turn them into infinity.
        {"volumefactor 1e39", [] { return m.volumefactor; }, "above 3.40282e+38"},
        {"flowvecscale 1e39", [] { return m.flowvecscale; }, "above 3.40282e+38"},
        {"grd3animframetime 1e39", [] { return gAnimation.frameTime; }, "above 3.40282e+38"},
        {"dlmincutoff -1e39", [] { return d.dlmincutoff; }, "below -3.40282e+38"},
        // Each message says the rule broken: "> 0", not a range that holds 0.
        {"volumefactor 0", [] { return m.volumefactor; }, "not above 0"},
        {"curs3daxtickscale 2e6", [] { return d.curs3daxtickscale; }, "outside 0 to 1e+06"},
        {"stereofocusstep 0", [] { return gStereo.focusStep; }, "below 1"},
        // An integer is not read as the leading digits of a real.
        {"stereooffsetstep 7e39", [] { return gStereo.eyeOffsetStep; }, "not a whole number"},
        {"stereofocusstep 3.9", [] { return gStereo.focusStep; }, "not a whole number"},
        {"axespixwid 2.5", [] { return m.axespixwid; }, "not a whole number"},
        {"animoutindex 7e3", [] { return gAnimImageOutput.start; }, "not a whole number"},
        // The same rule for every number of a value of several.
        {"maintitlepos 10 2.5", [] { return d.maintitlepos[0] * 1e4 + d.maintitlepos[1]; }, "not a whole number"},
        {"timewinpos 10 99999999999",
         [] {
             int x = 0, y = 0;
             gOverlayBoxes[kBoxAnimation].getPlace(&x, &y);
             return x * 1e4 + y;
         },
         "above 2147483647"},
        {"bckgrndrgb 10 20 3e2",
         [] {
             const RgbColor& c = gBackgroundColors.background;
             return c.red * 1e6 + c.green * 1e3 + c.blue;
         },
         "not a whole number"},
        // Also where the keyword has no bounds of its own: its reader refuses it in words.
        {"lineantialias 0.5", [] { return d.lineantialias; }, "not a whole number"},
        {"imagetrans 1.5", [] { return f.imageTransparent; }, "not a whole number"},
        // A setting held in single precision is judged as the float it would hold.
        {"volumefactor 1e-50", [] { return m.volumefactor; }, "not above 0"},
        // A zoom or exaggeration above 0 lies within the range its keys reach.
        {"zoom 1e-9", [] { return getWindowRecord(gMainWindowId)->zoom; }, "below 1e-06"},
        {"zexag 1e-50", [] { return gModelBounds.zExaggeration; }, "below 1e-06"},
        // The 3D grid's transparency is the share its slider gives.
        {"grd3trans 1e39", [] { return 0.0; }, "outside 0 to 1"},
        // The clipping distances reach the model's range, no further.
        {"zclipdist 101", [] { return gDataClipSettings.zDistance; }, "outside -2e+15 to 100"},
        // Every value form says what it refuses: a number that is not finite, no value, a
        // word where a number stands, a switch other than 0 and 1, a place off the screen,
        // a word that is none of the keyword's.
        {"lattice inf", [] { return d.lattice; }, "not a finite number"},
        {"lattice", [] { return d.lattice; }, "no value"},
        {"lattice on", [] { return d.lattice; }, "not a number"},
        {"bckgrndrgb nan 0 0",
         [] {
             const RgbColor& c = gBackgroundColors.background;
             return c.red * 1e6 + c.green * 1e3 + c.blue;
         },
         "not a finite number"},
        {"axesrgb 10 20", [] { return gBackgroundColors.axes.red; }, "3 numbers wanted, 2 given"},
        {"axes 7", [] { return d.axes; }, "not 0 or 1"},
        {"perspective -1", [] { return d.perspective; }, "not 0 or 1"},
        {"ambience nan", [] { return gLighting.ambience; }, "not a finite number"},
        {"xyclipdist", [] { return gDataClipSettings.xyDistance; }, "no value"},
        {"curswinpos 99999 99999", [] { return boxPlace(kBoxSurfaceQuery); }, "x and y off the screen (0 to 1280, 0 to 1024)"},
        {"initmenu 1e300", [] { return gCurrentMenu; }, "not the name of a menu"},
        {"colorkeytype 2147483648", [] { return getWindowRecord(gMainWindowId)->colorKeyType; },
         "not off, property, 3dgrid, zone, Z, feature, time or uniform"},
        {"colorkeyxpos -51",
         [] {
             int x = 0, y = 0;
             getWindowRecord(gMainWindowId)->infoBox.getPlace(&x, &y);
             return x;
         },
         "outside 0 to 1280"},
        {"qlilogoxpos 5000", [] { return boxPlace(kBoxLogo); }, "outside 0 to 1280"},
        {"annpos middle", [] { return d.annpos; }, "not top, bottom or topbottom"},
    };
    const std::string vuePath = (root_ / "models" / "settings.vue").string();
    for (const Case& c : cases) {
        resetState();
        const double before = c.setting();
        clearMessages();
        read(c.text);
        EXPECT_DOUBLE_EQ(before, c.setting()) << c.text << ": the setting keeps what it had";
        const std::string said = postedMessageText(2);
        EXPECT_NE(said.find("Vue value refused: " + c.text + "~" + c.why), std::string::npos)
            << c.text << ": got '" << said << "'";
        EXPECT_EQ(said.find("Vue value"), said.rfind("Vue value")) << c.text << ": said once, got '" << said << "'";
        EXPECT_NE(said.find("(file " + vuePath + ", line 3)"), std::string::npos) << c.text << ": got '" << said << "'";

        // The same as a -v option (beside a model vue file that holds nothing).
        std::ofstream(vuePath, std::ios::binary) << "# Version: 8.0\n";
        resetState();
        clearMessages();
        const size_t blank = c.text.find(' ');
        gVueOptionList = {{c.text.substr(0, blank), blank == std::string::npos ? std::string() : c.text.substr(blank + 1)}};
        readVueFile(vuePath.c_str(), 0, 1, nullptr);
        EXPECT_DOUBLE_EQ(before, c.setting()) << c.text << " as a -v option";
        const std::string option = postedMessageText(2);
        EXPECT_NE(option.find(std::string("~") + c.why), std::string::npos) << c.text << ": got '" << option << "'";
        EXPECT_NE(option.find("~(-v option)"), std::string::npos) << c.text << ": got '" << option << "'";
    }
    // Many refusals: the first four are said whole with their lines, the others counted.
    resetState();
    clearMessages();
    std::string many;
    for (int i = 0; i < 10; ++i) many += "zoom 1e308\n";
    read(many);
    const VueReadContext* context = getVueReadContext();
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->refusals.size(), 4u);
    EXPECT_NE(context->refusals[3].find(", line 6)"), std::string::npos) << context->refusals[3];
    EXPECT_EQ(context->refusalsLeftOut, 6);
    EXPECT_NE(postedMessageText(2).find("6 more vue values refused."), std::string::npos) << postedMessageText(2);

    // A colour component beyond 0..255 is clamped, as the format clamps it, and said.
    resetState();
    clearMessages();
    read("bckgrndrgb 999 -5 0");
    EXPECT_EQ(gBackgroundColors.background.red, 255);
    EXPECT_EQ(gBackgroundColors.background.green, 0);
    EXPECT_NE(postedMessageText(2).find("Vue value clamped: bckgrndrgb 999 -5 0~taken as 255 0 0 (each 0 to 255)~(file " +
                                        vuePath + ", line 3)"),
              std::string::npos)
        << postedMessageText(2);

    // Values within the bounds pass without a word, and so do the values of every form
    // within its rules: a switch, a colour, a place on the screen, a menu, a key type, a
    // list without names.
    resetState();
    clearMessages();
    read("zoom 2\ncfcinterval 0.5\nxtickinterval 0.01\naxespixwid 3\nlattice 1\nbckgrndrgb 0 255 7\n"
         "curswinpos 1280 1024\ninitmenu view\ncolorkeytype zone\ncolorkeyxpos 0\nqlilogoxpos 1280\n"
         "annpos bottom\nqueryproglist\nperspective 0");
    EXPECT_EQ(postedMessageText(2), "");
    EXPECT_EQ(d.lattice, 1);
    EXPECT_EQ(gBackgroundColors.background.blue, 7);
    EXPECT_DOUBLE_EQ(boxPlace(kBoxSurfaceQuery), 1280 * 10000.0 + 1024);
    EXPECT_EQ(gCurrentMenu, 2);
    EXPECT_EQ(d.annpos, 1);
    EXPECT_DOUBLE_EQ(m.axespixwid, 3);
    EXPECT_DOUBLE_EQ(gTickSettings.interval[0], 0.01);

    // So do the values the controls reach at the ends of their ranges: the Z clipping distance
    // its reset sets (the Z range, 100), a marker size of 0, the smallest volume factor
    // written, a zoom of 0 or below, which stands for the smallest zoom, and the contour
    // interval of a view written before any contours were made (none given).
    resetState();
    clearMessages();
    f.contourInterval = 2.5;
    read("zclipdist 100\ncurs3daxtickscale 0\nvolumefactor 1e-09\nzoom -1e308\ncfcinterval 0");
    EXPECT_DOUBLE_EQ(f.contourInterval, 2.5);
    EXPECT_EQ(postedMessageText(2), "");
    EXPECT_DOUBLE_EQ(gDataClipSettings.zDistance, 100.0);
    EXPECT_DOUBLE_EQ(d.curs3daxtickscale, 0.0);
    EXPECT_EQ(m.volumefactor, 1e-9f);
    EXPECT_FLOAT_EQ(getWindowRecord(gMainWindowId)->zoom, limitZoom(1e-7f, nullptr));
}

// A refused value is said cut at 40 characters, whole ones in UTF-8 and in Windows-1252
// alike: the letter across the cut is not split into a byte that reads as another.
TEST_F(VueSettingsTest, ARefusedValueIsSaidCutAtAWholeLetter) {
    // The second of two whole numbers is not one; the 40th character is the letter.
    const std::string start = "10 2.5 " + std::string(32, 'x');
    for (const std::string letter : {"\xc3\xa9", "\xe9", "\xb0"}) {
        resetState();
        clearMessages();
        read("maintitlepos " + start + letter + "tail");
        const std::string said = postedMessageText(2);
        EXPECT_NE(said.find("Vue value refused: maintitlepos " + start + letter + "...~not a whole number"),
                  std::string::npos)
            << said;
    }
}

// Every keyword of the reader's table on a line without a value is said once, with its place,
// and reading goes on; a list keyword takes the empty line as a list of none.
TEST_F(VueSettingsTest, EveryKeywordWithoutAValueIsSaidOnce) {
    const std::string vuePath = (root_ / "models" / "settings.vue").string();
    int said = 0;
    for (const VueKeyword& entry : gVueKeywordTable) {
        const std::string keyword = entry.keyword;
        resetState();
        clearMessages();
        getWindowRecord(gMainWindowId)->azimuth = 0.0f;
        read(keyword + "\nazimuth 20");
        const VueReadContext* context = getVueReadContext();
        ASSERT_NE(context, nullptr);
        EXPECT_DOUBLE_EQ(getWindowRecord(gMainWindowId)->azimuth, 20.0) << keyword << ": the next line applies";
        if (vueKeywordTakesEmptyValue(keyword)) {
            EXPECT_TRUE(context->refusals.empty()) << keyword << ": " << postedMessageText(2);
            continue;
        }
        ++said;
        ASSERT_EQ(context->refusals.size(), 1u) << keyword << ": " << postedMessageText(2);
        EXPECT_EQ(context->refusalsLeftOut, 0) << keyword;
        EXPECT_EQ(context->refusals[0], "Vue value refused: " + keyword + "~no value~(file " + vuePath + ", line 3)");
    }
    // The lists of names are few: every other keyword refuses a line without a value.
    EXPECT_GE(said, kVueKeywordCount - 9);
}

// A value line longer than any value is refused once: one line on standard error and one
// refusal in the box, with its place; the next line applies.
TEST_F(VueSettingsTest, AValueLineTooLongIsSaidOnce) {
    const fs::path path = root_ / "models" / "long.vue";
    std::ofstream(path, std::ios::binary) << "# Version: 8.0\n\nmaintitle \"" << std::string(70000, 'x')
                                          << "\"\nazimuth 20\n";
    getWindowRecord(gMainWindowId)->azimuth = 0.0f;
    clearMessages();
    testing::internal::CaptureStderr();
    int status = 1;
    readVueFile(path.string().c_str(), 0, 0, &status, VueRequester::StartUp);
    const std::string err = testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (size_t at = err.find("quarry: "); at != std::string::npos; at = err.find("quarry: ", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << err;
    EXPECT_NE(err.find("characters, not read (file " + path.string() + ", line 3)"), std::string::npos) << err;
    const VueReadContext* context = getVueReadContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->refusals.size(), 1u);
    EXPECT_DOUBLE_EQ(getWindowRecord(gMainWindowId)->azimuth, 20.0);
}

// A caption of 60 characters, as the AXES menu keeps it, comes back whole from a file (quoted
// and after blanks) and from a -v option; a longer one is cut to 60.
TEST_F(VueSettingsTest, ASixtyCharacterCaptionReadsBackWhole) {
    const std::string sixty(60, 'k');
    for (const std::string& text : {"xaxescaption\t\t\"" + sixty + "\"", "xaxescaption   \"" + sixty + "\"   "}) {
        resetState();
        read(text);
        EXPECT_EQ(sixty, d.axescaption[0]) << text;
    }
    const fs::path path = root_ / "models" / "settings.vue";
    std::ofstream(path, std::ios::binary) << "# Version: 8.0\n";
    resetState();
    gVueOptionList = {{"yaxescaption", "\"" + sixty + "\""}};
    readVueFile(path.string().c_str(), 0, 1, nullptr);
    EXPECT_EQ(sixty, d.axescaption[1]) << "as a -v option";
    resetState();
    read("zaxescaption \"" + sixty + "tail\"");
    EXPECT_EQ(sixty, d.axescaption[2]) << "a longer caption is cut at 60";
}

TEST_F(VueSettingsTest, ReversedColoursAreReversedOnceForTheSameValueTwice) {
    ColorKeyMapping mapping;
    mapping.entryCount = [](int) { return 8; };
    mapping.entryColorIndex = [](int, int i) { return i; };
    setColorKeyMapping(mapping);
    std::vector<RgbColor> before(gZColorTable, gZColorTable + 64);
    read("revzcolors 1\nrevzcolors 1");
    EXPECT_EQ(1, d.revzcolors);
    std::vector<RgbColor> after(gZColorTable, gZColorTable + 64);
    EXPECT_NE(before, after);
    read("revzcolors 0");
    std::vector<RgbColor> back(gZColorTable, gZColorTable + 64);
    EXPECT_EQ(before, back);
    setColorKeyMapping(ColorKeyMapping());
}

// The data query programs survive a save and a read of the view: names with blanks, a path
// with a blank, the order, and the one selected program as the active one.
TEST_F(VueSettingsTest, QueryProgramsSurviveAWriteAndARead) {
    addQueryProgram("First one", "/bin/one", 0);
    addQueryProgram("Two", "/opt/my tools/two", 1);
    addQueryProgram("Three", "/bin/three", 0);
    const fs::path path = root_ / "models" / "programs.vue";
    ASSERT_EQ(1, writeVueFile(path.string().c_str(), 0));
    clearQueryPrograms();
    gActiveQueryProgram.clear();
    int status = 1;
    readVueFile(path.string().c_str(), 0, 0, &status);
    ASSERT_EQ(0, status);
    ASSERT_EQ(3, countQueryPrograms());
    const std::vector<QueryProgram>& programs = gDisplaySettings.queryproglist;
    EXPECT_EQ("First one", programs[0].name);
    EXPECT_EQ("/bin/one", programs[0].path);
    EXPECT_EQ("Two", programs[1].name);
    EXPECT_EQ("/opt/my tools/two", programs[1].path);
    EXPECT_EQ("/bin/three", programs[2].path);
    std::string name, active;
    EXPECT_EQ(1, selectedQueryProgram(&name, &active));
    EXPECT_EQ("Two", name);
    EXPECT_EQ("/opt/my tools/two", gActiveQueryProgram);
}

TEST_F(VueSettingsTest, CutsAndChairCutsByIndexOrCoordinate) {
    check({
        // Index mode (a sliced model): coordinates are clamped into the box and snapped to nodes.
        {"xmincutdata -50", [] { return gGridCut.lowerIndex[0] * 1000 + gGridCut.lower[0]; }, 1000 - 50},
        {"xmincutdata 31", [] { return gGridCut.lowerIndex[0] * 1000 + gGridCut.lower[0]; }, 4000 - 20},
        {"ymaxcutdata 64", [] { return gGridCut.upperIndex[1] * 1000 + gGridCut.upper[1]; }, 7000 + 10},
        {"zchaircutdata 500", [] { return gGridCut.chairIndex[2] * 1000 + gGridCut.chair[2]; }, 11000 + 50},
        {"xmincutgrid -4", [] { return gGridCut.lowerIndex[0]; }, 1},
        {"xmaxcutgrid 99", [] { return gGridCut.upperIndex[0]; }, 11},
        {"ymincutgrid 3", [] { return gGridCut.lowerIndex[1] * 1000 + gGridCut.lower[1]; }, 3000 - 30},
        {"zchaircutgrid 12", [] { return gGridCut.chairIndex[2]; }, 6},
        {"zchaircutgrid 2", [] { return gGridCut.chairIndex[2] * 1000 + gGridCut.chair[2]; }, 2000 - 40},
        // The node count is a data-file primary's only.
        {"xgridnum 21", [] { return gGridCut.nodeCount[0]; }, 11},
    });
    // Coordinate mode (an unsliced faces file): plane coordinates, no snapping; indices refused.
    resetState();
    gSliceState.unslicedSource = "model.faces";
    read("xmincutdata 33.5\nymaxcutdata 250\nzmincutgrid 4");
    EXPECT_DOUBLE_EQ(33.5 - 50.0, gGridCut.lower[0]);
    EXPECT_DOUBLE_EQ(50.0, gGridCut.upper[1]);
    EXPECT_EQ(1, gGridCut.lowerIndex[2]);
    EXPECT_EQ(1, getVueReadContext()->cutsRead);
}

TEST_F(VueSettingsTest, CursorMarksTitlesAndQueryPrograms) {
    check({
        {"xcursor3d 70", [] { return gCursor3dPosition[0]; }, 20},
        {"zcursor3d -30", [] { return gCursor3dPosition[2]; }, -50},
        // The marks exist only with the cursor; their positions are clamped into the box.
        {"curs3dmark1pos 10 20 30", [] { return d.curs3dmark1; }, 0},
        {"cursor3d 1\ncurs3dmark2pos 10 200 30", [] { return d.curs3dmark2 * 1000 + d.curs3dmark2pos[1]; }, 1050},
        {"curs3dxytickint 150", [] { return d.curs3dxytickint; }, 1},
        {"curs3dxytickint 25", [] { return d.curs3dxytickint; }, 25},
        {"curs3dztickint 0", [] { return d.curs3dztickint; }, 1},
        {"chaircorner 101", [] { return f.chairCorner; }, 5},
        {"maintitle \"Top\"\nmaintitlepos 120 300", [] { return gTitles[0].x * 1000 + gTitles[0].y + gTitles[0].centred; }, 120300},
        {"subtitle \"Below\"\nsubtitlepos 5", [] { return gTitles[1].centred; }, 1},
        {"queryproglist \"One\" /bin/one \\\n\"Two\" /bin/two\nqueryprog \"Two\"",
         [] { return countQueryPrograms() * 10 + (gActiveQueryProgram == "/bin/two"); }, 21},
        // A line without a path ends the list.
        {"queryproglist \"One\" /bin/one \\\n\"Two\" \\\n\"Three\" /bin/three", [] { return countQueryPrograms(); }, 1},
        {"queryprog \"Nobody\"", [] { return static_cast<double>(gActiveQueryProgram.size()); }, 0},
    });
    // A mark's point that is not three finite numbers is refused and said; the mark stays off.
    for (const char* point : {"10 nan 30", "10 20"}) {
        resetState();
        clearMessages();
        read(std::string("cursor3d 1\ncurs3dmark2pos ") + point);
        EXPECT_EQ(d.curs3dmark2, 0) << point;
        EXPECT_NE(postedMessageText(2).find(std::string("Vue value refused: curs3dmark2pos ") + point + "~"), std::string::npos)
            << point << ": " << postedMessageText(2);
    }
}
