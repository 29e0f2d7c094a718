// Every hook the folders call each other through is set by the program's own installation,
// the one main runs first: a hook left null silently skips its step.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/header_problems.h"
#include "data/strings.h"
#include "krtdev/krtdev.h"
#include "platform/dialogs.h"
#include "scatter/data_drawing.h"
#include "support/scratch_dir.h"
#include "scatter/scatter_hooks.h"
#include "scatter/time_animation.h"
#include "viewer/commands/axes_commands.h"
#include "viewer/commands/command_lists.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/axes_drawing.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/drape_images.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/vrml_output.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"

namespace {

// The same number opens the panel with initMenu and indexes gMenuCounts and gMenuPanels below, so
// the three must go on sharing one numbering.
constexpr int kCursorMenuNumber = 19;  // 3D CURSOR

// One member of a table: its name and whether it is set.
struct Member {
    // Spelled exactly as in the struct, because it is compared as text with the names read from
    // the header.
    std::string name;
    // Holds the state at the moment the list was built; a hook assigned later does not change it.
    bool set;
};

// One table: the header that declares the struct, its name and the members the test reads.
struct Table {
    // Relative to QUARRY_SOURCE_DIR and opened at run time, so moving a header means changing its
    // path here as well as in the includes.
    const char* header;
    // Searched for in the header as "struct NAME {", so it has to be the declared struct and not
    // the global variable that holds the table.
    const char* structName;
    std::vector<Member> members;
};

// One token gives both the text and the member access, so a name cannot be paired with another
// member's pointer. HOOK(gSceneHooks, beep) becomes Member{"beep", (gSceneHooks).beep != nullptr},
// and a member that no longer exists stops the build.
#define HOOK(table, member) Member{#member, (table).member != nullptr}

// The function-pointer members ("(*name)") of the struct as its header declares them.
std::vector<std::string> declaredHooks(const char* header, const char* structName) {
    // A header that cannot be opened leaves the text empty. The search below then finds no struct
    // and the result is an empty list, which the caller reports as a failure.
    std::ifstream in(std::string(QUARRY_SOURCE_DIR) + "/" + header);
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    // The match is literal: one space on each side of the name and the brace on the same line. A
    // base class or a brace on the next line would make the struct count as not declared.
    const std::string opening = std::string("struct ") + structName + " {";
    const size_t begin = source.find(opening);
    if (begin == std::string::npos) return {};
    // Only a closing brace at the start of a line ends the struct, so the indented brace of a
    // nested type does not cut the body short. If none is found, the length below becomes very
    // large and substr stops at the end of the text.
    const size_t end = source.find("\n};", begin);
    const std::string body = source.substr(begin, end - begin);
    std::vector<std::string> names;
    // Captures the identifier inside "(*name)": a declaration such as "void (*beep)();" yields
    // "beep". Plain data members have no such form and are passed over, so a table may hold them
    // without listing them in this test.
    const std::regex pointer(R"(\(\*([A-Za-z_][A-Za-z0-9_]*)\))");
    // The iterators refer into body, which therefore has to be a named string that outlives the
    // loop. Index 1 is the captured name, index 0 would be the whole match with its brackets.
    for (std::sregex_iterator it(body.begin(), body.end(), pointer), stop; it != stop; ++it) names.push_back((*it)[1]);
    return names;
}

// Reads the live tables, so it must be called after installProgramHooks. The lists are kept by
// hand, and the test compares them with the headers to show when one has fallen behind.
std::vector<Table> installedTables() {
    // This table is reached through a getter instead of a global. The reference is needed only
    // while the list is built, since each Member keeps a bool and no pointer.
    const PropertySources& property = getPropertySources();
    return {
        {"viewer/scene/scene_hooks.h", "SceneHooks",
         {HOOK(gSceneHooks, makeDataFileHolder), HOOK(gSceneHooks, loadDataFile),
          HOOK(gSceneHooks, insertDataFileSorted), HOOK(gSceneHooks, prepareAddedDataFile),
          HOOK(gSceneHooks, isPropertyDataFile), HOOK(gSceneHooks, anyHasFocalMechanisms),
          HOOK(gSceneHooks, setAutoSymbolSizes), HOOK(gSceneHooks, makeCurrentDataFile),
          HOOK(gSceneHooks, hasTimeColumns), HOOK(gSceneHooks, markDataFile), HOOK(gSceneHooks, dataFileSpace),
          HOOK(gSceneHooks, adoptDataFileZones), HOOK(gSceneHooks, takeVueModelBounds),
          HOOK(gSceneHooks, countColorKeyEntries), HOOK(gSceneHooks, startTimeAnimation),
          HOOK(gSceneHooks, setAllChangeFlags), HOOK(gSceneHooks, resetWellPositioning),
          HOOK(gSceneHooks, initMenu), HOOK(gSceneHooks, rebuildFacesDisplay),
          HOOK(gSceneHooks, dataFileColorMode), HOOK(gSceneHooks, setDataFileColorMode),
          HOOK(gSceneHooks, dataFileSupportsColorMode), HOOK(gSceneHooks, dataFileColorColumns),
          HOOK(gSceneHooks, grid3dHasZones), HOOK(gSceneHooks, grid3dZoneColorsChanged),
          HOOK(gSceneHooks, dataFileUniformColorIndex), HOOK(gSceneHooks, dataFileFeatureCounts),
          HOOK(gSceneHooks, dataFileTimeAnimationMode), HOOK(gSceneHooks, drawDataPickNames),
          HOOK(gSceneHooks, findPickedDataPoint), HOOK(gSceneHooks, highlightPickedDataPoint),
          HOOK(gSceneHooks, beep), HOOK(gSceneHooks, promptText), HOOK(gSceneHooks, promptWords), HOOK(gSceneHooks, promptFileName),
          HOOK(gSceneHooks, textWidthFont1),
          HOOK(gSceneHooks, fitMessageText), HOOK(gSceneHooks, showPromptLine),
          HOOK(gSceneHooks, isReadingVueFile)}},
        {"viewer/shell/redraw.h", "FrameHooks",
         {HOOK(gFrameHooks, isScriptRunning), HOOK(gFrameHooks, isDataAnimationRunning),
          HOOK(gFrameHooks, isGridAnimationRunning), HOOK(gFrameHooks, isOffscreenActive),
          HOOK(gFrameHooks, isSyncOutputActive), HOOK(gFrameHooks, writeSyncOutput),
          HOOK(gFrameHooks, writeSocketSyncOutput), HOOK(gFrameHooks, writeToolboxVue),
          HOOK(gFrameHooks, writeVueFile), HOOK(gFrameHooks, reloadDrapedImages),
          HOOK(gFrameHooks, applyFullScreen), HOOK(gFrameHooks, refreshCursorTickFields),
          HOOK(gFrameHooks, refreshImageMenu)}},
        {"viewer/shell/view_params.h", "ViewMenuHooks",
         {HOOK(gViewMenuHooks, setDialAngle), HOOK(gViewMenuHooks, setLookField),
          HOOK(gViewMenuHooks, setZExaggerationField), HOOK(gViewMenuHooks, setAxisLabelEntryAvailable),
          HOOK(gViewMenuHooks, refreshSliceSliders)}},
        {"viewer/shell/stereo.h", "StereoMenuHooks", {HOOK(gStereoMenuHooks, setStereoToggle)}},
        {"viewer/state/vue_reader.h", "VueApplyHooks",
         {HOOK(gVueApplyHooks, fitZContourInterval), HOOK(gVueApplyHooks, setZContourInterval),
          HOOK(gVueApplyHooks, countColorKeyEntries), HOOK(gVueApplyHooks, buildColorKeyLabels),
          HOOK(gVueApplyHooks, sliceAndReloadFaces), HOOK(gVueApplyHooks, resetSlicePlanes),
          HOOK(gVueApplyHooks, setDataFileDisplays), HOOK(gVueApplyHooks, applyColorKeyType),
          HOOK(gVueApplyHooks, rebuildMenus), HOOK(gVueApplyHooks, menusExist)}},
        {"viewer/shell/animation.h", "DataAnimationHooks",
         {HOOK(gDataAnimationHooks, hasActiveFile), HOOK(gDataAnimationHooks, hasTimeField),
          HOOK(gDataAnimationHooks, timeDecreasesAlongLine), HOOK(gDataAnimationHooks, timeNotIncreasingAlongLine),
          HOOK(gDataAnimationHooks, hasLineOrWellIds), HOOK(gDataAnimationHooks, start),
          HOOK(gDataAnimationHooks, beginSequence), HOOK(gDataAnimationHooks, step), HOOK(gDataAnimationHooks, frameCount),
          HOOK(gDataAnimationHooks, finish), HOOK(gDataAnimationHooks, canAnimateTime),
          HOOK(gDataAnimationHooks, setTimeStep), HOOK(gDataAnimationHooks, timeStep)}},
        {"scatter/time_animation.h", "TimeAnimationHooks",
         {HOOK(gTimeAnimation, nextKeyEvent), HOOK(gTimeAnimation, beginFrontBuffer),
          HOOK(gTimeAnimation, endFrontBuffer), HOOK(gTimeAnimation, setupProjection),
          HOOK(gTimeAnimation, redrawAll), HOOK(gTimeAnimation, drawTimeInfoBox), HOOK(gTimeAnimation, startClock),
          HOOK(gTimeAnimation, elapsedSeconds), HOOK(gTimeAnimation, sleepCentiseconds),
          HOOK(gTimeAnimation, escaped)}},
        {"scatter/scatter_hooks.h", "ScatterHooks",
         {HOOK(gScatterHooks, activeEditFile), HOOK(gScatterHooks, dataFileList),
          HOOK(gScatterHooks, primaryDataFile), HOOK(gScatterHooks, dataFileSaved),
          HOOK(gScatterHooks, referenceSpace), HOOK(gScatterHooks, checkCompatibility),
          HOOK(gScatterHooks, unitMismatchMessage), HOOK(gScatterHooks, sceneBox), HOOK(gScatterHooks, viewRadius),
          HOOK(gScatterHooks, autoZExaggeration), HOOK(gScatterHooks, isPointInModelBox), HOOK(gScatterHooks, beep),
          HOOK(gScatterHooks, showPrompt), HOOK(gScatterHooks, keepPrompt), HOOK(gScatterHooks, promptText),
          HOOK(gScatterHooks, promptTextTrailing), HOOK(gScatterHooks, canAskUser), HOOK(gScatterHooks, popupFitsPage),
          HOOK(gScatterHooks, runChoiceList), HOOK(gScatterHooks, showChoiceList),
          HOOK(gScatterHooks, closeChoiceList), HOOK(gScatterHooks, cursorPosition), HOOK(gScatterHooks, textWidth),
          HOOK(gScatterHooks, setCursorShape), HOOK(gScatterHooks, fitMessageText),
          HOOK(gScatterHooks, postMessage), HOOK(gScatterHooks, postStandingMessage), HOOK(gScatterHooks, showMessages), HOOK(gScatterHooks, logFileOpen),
          HOOK(gScatterHooks, confirmOverwrite), HOOK(gScatterHooks, menusBuilt), HOOK(gScatterHooks, initMenu),
          HOOK(gScatterHooks, menuOnShow), HOOK(gScatterHooks, showMenu), HOOK(gScatterHooks, editEntireLine),
          HOOK(gScatterHooks, countFeatureKey), HOOK(gScatterHooks, reinterpolateActiveWell),
          HOOK(gScatterHooks, saveViewForReinterpolation), HOOK(gScatterHooks, propertyCount),
          HOOK(gScatterHooks, takeSharedLevels), HOOK(gScatterHooks, promptPropertyRange),
          HOOK(gScatterHooks, niceLevels), HOOK(gScatterHooks, spreadColors), HOOK(gScatterHooks, gridColorAt)}},
        {"scatter/data_drawing.h", "DataDrawEnvironment",
         {HOOK(gDataDraw, isPointInRangeBox), HOOK(gDataDraw, isPointInModelBox),
          HOOK(gDataDraw, keyEntryColorIndex), HOOK(gDataDraw, unitFactorToFeet),
          HOOK(gDataDraw, currentEntryFileType), HOOK(gDataDraw, setPolygonStipple), HOOK(gDataDraw, vrmlWriteCube),
          HOOK(gDataDraw, vrmlWriteLineSegment)}},
        {"viewer/scene/drape_images.h", "DrapeHooks",
         {HOOK(gDrapeHooks, drawDrapedAnnotation), HOOK(gDrapeHooks, isAnnotationDraped),
          HOOK(gDrapeHooks, freeAnnotationDrape), HOOK(gDrapeHooks, renderAnnotationDrape)}},
        {"viewer/scene/bwd_file.h", "WellDisplayMenuHooks", {HOOK(gWellDisplayMenuHooks, setWellDisplayToggle)}},
        {"viewer/menus/menu_prompt.h", "ColorEditorPromptHooks",
         {HOOK(gColorEditorPromptHooks, showMessage), HOOK(gColorEditorPromptHooks, drawStatusBox)}},
        {"viewer/scene/property_set.h", "PropertySources",
         {HOOK(property, facesHasPropertyVolumes), HOOK(property, facesFileLabel), HOOK(property, grid),
          HOOK(property, dataFiles)}},
        {"viewer/scene/vrml_output.h", "VrmlSources", {HOOK(gVrmlSources, shownAnnotationFile)}},
        {"viewer/state/vue_writer.h", "VueModelSources",
         {HOOK(gVueModelSources, describeDataFile), HOOK(gVueModelSources, describeGrid3d)}},
    };
}

#undef HOOK

// Checks in two directions: each listed member must be set, and each function pointer found in the
// header must be listed. Together they mean that a newly declared hook fails here until it is both
// listed and installed.
TEST(ProgramHooks, TheProgramsInstallationSetsEveryHook) {
    installProgramHooks();
    for (const Table& table : installedTables()) {
        std::set<std::string> read;
        for (const Member& member : table.members) {
            // Recorded even when the hook is null, so that an unset hook is reported once as null
            // and not a second time as unchecked.
            read.insert(member.name);
            EXPECT_TRUE(member.set) << table.structName << "::" << member.name << " is left null by installProgramHooks";
        }
        // A hook added to a table is read here too: the test names the one it misses.
        const std::vector<std::string> declared = declaredHooks(table.header, table.structName);
        // Without this check a renamed struct or a moved declaration would give an empty list, and
        // the loop below would pass having compared nothing.
        EXPECT_FALSE(declared.empty()) << table.structName << " is not declared in " << table.header;
        for (const std::string& name : declared) {
            // The opposite mismatch, a listed name that the struct lacks, needs no check at run
            // time because HOOK would not compile. EXPECT lets the loop go on, so one run names
            // all the missing entries.
            EXPECT_TRUE(read.count(name)) << table.structName << "::" << name << " is declared but not checked here";
        }
    }
    // The symbol file's fatal errors reach the status box through the kernel's hook.
    EXPECT_NE(nullptr, krtSymbolErrorHook()) << "the symbol file's errors are left on standard error";
    // A loaded file's header problems reach the status box and standard error.
    EXPECT_NE(nullptr, headerProblemsHook()) << "a loaded file's header problems are left unsaid";
}

// Walks the layers by number instead of by a written list, so a layer added to the enumeration is
// covered as soon as kSceneLayerCount includes it.
TEST(ProgramHooks, EverySceneLayerOfTheTableIsDrawnByItsOwner) {
    installProgramHooks();
    // These three the scene draws itself, without the table.
    const std::set<SceneLayer> drawnByTheScene = {SceneLayer::FacesModel, SceneLayer::InfoBox, SceneLayer::OverlayBoxes};
    // The cast relies on the layers being numbered from 0 without gaps, in the same order as the
    // draw array.
    for (int i = 0; i < kSceneLayerCount; ++i) {
        const SceneLayer layer = static_cast<SceneLayer>(i);
        // An exempt layer is skipped whether or not its table entry is set; the exemption only
        // allows a null.
        if (drawnByTheScene.count(layer)) continue;
        EXPECT_NE(nullptr, gSceneLayers.draw[i]) << "scene layer " << sceneLayerName(layer) << " has no drawing";
    }
    // These three are single pointers outside the layer table, so the loop above cannot reach them
    // and each is checked by name.
    EXPECT_NE(nullptr, gGridSliceMarkerProvider);
    EXPECT_NE(nullptr, gSweepGridSource);
    EXPECT_NE(nullptr, gCloneViewSetup);
}

// The hooks that cover platform services are the platform's own: a long file name is fitted,
// the beep sounds, and the width of a text in font 1 is not the stand-in's 8 pixels a
// character.
TEST(ProgramHooks, TheScenesTextHooksAnswerAsTheShellDoes) {
    installProgramHooks();
    // ASSERT and not EXPECT, because the call through the pointer below would crash the whole test
    // program if it were null.
    ASSERT_NE(nullptr, gSceneHooks.fitMessageText);
    // 300 characters with a single change of letter, exactly in the middle, so the letters on both
    // sides of the cut show where it was made.
    const std::string longName = std::string(150, 'n') + std::string(150, 't');
    const std::string fitted = gSceneHooks.fitMessageText(longName);
    EXPECT_LT(fitted.size(), longName.size());
    // For a result of 63 characters, 30 n, three dots and 30 t, the last n stands at 29, and 63 /
    // 2 - 2 is 29. With an even length the extra character has to be on the left: 31 n and 30 t
    // give 30, and 64 / 2 - 2 is 30.
    EXPECT_EQ(fitted.find("n...t"), fitted.size() / 2 - 2) << "cut in its middle: " << fitted;

    ASSERT_NE(nullptr, gSceneHooks.beep);
    // Taken just before the call, so beeps from earlier tests do not count.
    const int beeps = platformBeepCount();
    gSceneHooks.beep();
    EXPECT_EQ(beeps + 1, platformBeepCount()) << "the scene's beep is the platform's";

    ASSERT_NE(nullptr, gSceneHooks.textWidthFont1);
    // Agreement with the measurer alone would also hold if both sides used a fixed width, which is
    // why the next check compares two texts of equal length.
    EXPECT_EQ(measureTextInFont(1, "Property one"), gSceneHooks.textWidthFont1("Property one"));
    EXPECT_NE(gSceneHooks.textWidthFont1("iiiiiiii"), gSceneHooks.textWidthFont1("WWWWWWWW"))
        << "font 1 is proportional: the stand-in's 8 pixels a character would give both the same";
}

// The menu elements the shell keeps in step through its hooks: the AXES " Labels" toggle
// shows whether the labels can be drawn, and with automatic intervals the 3D CURSOR interval
// fields show the intervals in force.
TEST(ProgramHooks, TheMenuElementsBehindTheShellsHooksFollowThem) {
    installProgramHooks();
    resetMenuPanelCounters();
    gWindowLayout.menuShown = true;
    // Both panels are built before anything is read, since the toggle and the fields looked up
    // below belong to them.
    initMenu(kMenuAxes, 0);
    initMenu(kCursorMenuNumber, 0);
    // Starts the toggle at 1, so the 0 expected next can come only from the hook. The second call
    // then shows that the hook also switches it back on.
    showMenuToggle(kMenuAxes, onAxesLabels, 1);
    gViewMenuHooks.setAxisLabelEntryAvailable(0);
    EXPECT_EQ(0, shownMenuToggle(kMenuAxes, onAxesLabels)) << "the eye inside the model";
    gViewMenuHooks.setAxisLabelEntryAvailable(1);
    EXPECT_EQ(1, shownMenuToggle(kMenuAxes, onAxesLabels));

    DisplaySettings& d = gDisplaySettings;
    // A full copy, since the settings are global and the three changes below would otherwise reach
    // later tests.
    const DisplaySettings saved = d;
    d.curs3dautoints = 1;
    // The two intervals differ, so fields that had been exchanged would show up in the comparison.
    d.curs3dxytickint = 250.0;
    d.curs3dztickint = 12.5;
    gFrameHooks.refreshCursorTickFields();
    std::vector<std::string> shown;
    for (int i = 0; i < gMenuCounts[kCursorMenuNumber].fields; ++i) {
        // The leading space is part of the label text; without it no field would match and the
        // list would stay empty.
        const MenuValueField& field = gMenuPanels[kCursorMenuNumber].fields[static_cast<size_t>(i)];
        if (field.label == " XY" || field.label == " Z") shown.push_back(field.shownText);
    }
    // Comparing whole lists checks the number and order of the fields as well as their text: one
    // XY field followed by one Z field. A missing or repeated field fails too.
    EXPECT_EQ((std::vector<std::string>{formatReal(250.0, 10), formatReal(12.5, 10)}), shown);
    d = saved;
    // Goes back to the default layout, which undoes menuShown from the start of the test.
    gWindowLayout = WindowLayout();
}

// ---- the data-file steps behind the hooks ----------------------------------------------------

// A data file of the loaded list, loaded by the program's own loader: three points of
// feature colours 2, 5 and 5 and zone colours 1, 3 and 2.
class DataFileSteps : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the load, so that steps the loader takes through a hook are in place when
        // it runs.
        installProgramHooks();
        const std::string path = dir_.file("features.dat");
        // The stream is a temporary, destroyed at the end of this statement. The file is therefore
        // flushed and closed before addDataFile opens it.
        std::ofstream(path) << "# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n"
                               "# Field: 3 z\n# Field: 4 featurecol integer\n# Field: 5 zonecol integer\n# End:\n"
                               "1 1 1 2 1\n2 2 2 5 3\n3 3 3 5 2\n";
        int status = -1;
        std::string message;
        file_ = addDataFile(path.c_str(), 1, 0, status, message);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use file_
        // without checking it. TearDown still runs.
        ASSERT_NE(nullptr, file_) << message;
    }
    // Empties the global list after each test, so the next one starts with only its own file.
    void TearDown() override { destroyDataFileList(gDataFileList); }

    testsupport::ScratchDir dir_;
    // Not owned here: the entry belongs to gDataFileList and goes with it in TearDown.
    Model* file_ = nullptr;
};

TEST_F(DataFileSteps, TheFeatureKeyCountsTheFeatureColoursInUse) {
    refreshDataFileKeys();
    // The colours 2, 5 and 5 hold two different values, so the repeated 5 adds no second entry.
    EXPECT_EQ(2, gColorKey[kKeyFeature]);
    // Codes count from 0 while the file's colours count from 1: colour 2 becomes code 1 and colour
    // 5 becomes code 4. The entries stand in ascending order.
    EXPECT_EQ(1, getFeatureCodeAt(0)) << "feature colour 2";
    EXPECT_EQ(4, getFeatureCodeAt(1)) << "feature colour 5";
}

TEST_F(DataFileSteps, ANewCurrentDataFileRaisesEveryChangeFlagAndResetsWellPositioning) {
    // Cleared first, so that a 1 found afterwards must have been set by the call under test.
    for (int& flag : gChangeFlags) flag = 0;
    DisplaySettings& d = gDisplaySettings;
    d.interpdist = 123.0;
    d.dlhighlight = 1;
    d.dlmincutoff = 5.0;
    const double savedRadius = gModelBounds.viewRadius;
    // The radius is replaced only around the call and put back before the checks, so the changed
    // scene size does not reach later tests.
    gModelBounds.viewRadius = 1000.0;
    setCurrentDataFile(file_, 1);
    gModelBounds.viewRadius = savedRadius;
    for (int i = 0; i < kChangeFlagCount; ++i) EXPECT_EQ(1, gChangeFlags[i]) << "change flag " << i;
    EXPECT_EQ(0, d.dlhighlight);
    // The float 1e20f is not exactly 1e20, and widened to double it differs by about 2e12. That is
    // far outside the few last digits EXPECT_DOUBLE_EQ allows, so the expected value has to pass
    // through float as well.
    EXPECT_DOUBLE_EQ(static_cast<double>(1e20f), d.dlmincutoff);
    EXPECT_NE(123.0, d.interpdist) << "the interpolation distance follows the scene again";
}

TEST_F(DataFileSteps, ADataFileFramingTheSceneBringsItsZonesAndOneFaultBlock) {
    resetModelTables(nullptr, nullptr, nullptr);
    // Names left by an earlier model, planted so that the empty strings expected below prove they
    // were cleared.
    gModelTables.zoneNames[0] = "Zone of a faces model";
    gModelTables.propertyNames[0] = "Porosity";
    setExtentsFromDataFile(file_);
    // The points carry the zone colours 1, 3 and 2, so the count is 3 even though the last point
    // read has colour 2.
    EXPECT_EQ(3, gZoneSwitches.zoneCount) << "the largest zone colour";
    EXPECT_EQ(1, gZoneSwitches.blockCount);
    // The counts are kept in gModelTables as well as in gZoneSwitches, and the two must agree.
    EXPECT_EQ(3, gModelTables.zoneCount);
    EXPECT_EQ(1, gModelTables.blockCount);
    EXPECT_EQ("", gModelTables.zoneNames[0]);
    EXPECT_EQ("", gModelTables.propertyNames[0]);
}

}  // namespace
