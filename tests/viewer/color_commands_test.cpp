// The COLOR menu's callbacks: availability of the colour kinds, the colour-file loaders with
// their messages and marked data files, colour start and step, the reversal, the data
// files' colour modes, zone colours on fault blocks and the black/white reversal.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <vector>

#include "color_commands_support.h"
#include "model/faces.h"
#include "viewer/color_editor/color_commands.h"
#include "viewer/commands/commands.h"
#include "viewer/menus/menu_system.h"
#include "viewer/menus/menu_values.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/redraw.h"

using namespace color_editor_test;

// Each row loads its own models and asks for kinds 0 to 5 in turn. The fake data file answers
// through the scene hooks set in SetUp, so a row decides its supported modes by plain numbers.
TEST_F(ColorCommandsTest, ColourKindsApplyByTheLoadedModels) {
    struct Case {
        const char* what;
        int blocks, zones, properties;
        std::vector<int> dataModes;  // modes one data file supports (none: no data files)
        bool withData;
        // Indexed by the kind number given to isColorKindAvailable; 1 means the kind is offered.
        int available[6];
    };
    // Kinds 2 and 5 appear for a data file even with an empty mode list, so they do not hang on
    // supported modes. Modes 0, 3 and 6 add kinds 1, 3 and 4, and mode 1 adds kind 0.
    const Case cases[] = {
        {"nothing loaded", 0, 0, 0, {}, false, {0, 0, 0, 0, 0, 0}},
        {"faces with zones and properties", 0, 3, 2, {}, false, {1, 1, 1, 0, 0, 0}},
        {"faces with fault blocks only", 2, 0, 0, {}, false, {0, 1, 1, 0, 0, 0}},
        {"a data file with Z and uniform colours only", 0, 0, 0, {}, true, {0, 0, 1, 0, 0, 1}},
        {"a data file with features, time and zones", 0, 0, 0, {0, 3, 6}, true, {0, 1, 1, 1, 1, 1}},
        {"a data file with property colours", 0, 0, 0, {1}, true, {1, 0, 1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The call is skipped when the counts are all zero, because useFaces would set gFacesModel
        // to an empty model and the first row needs none at all.
        if (c.blocks + c.zones + c.properties > 0) useFaces(c.blocks, c.zones, c.properties);
        if (c.withData) addDataFiles({{5, c.dataModes}});
        for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(c.available[kind], isColorKindAvailable(kind)) << "kind " << kind;
        // Kind 6 is one past the last column and must be refused whatever is loaded.
        EXPECT_EQ(0, isColorKindAvailable(6));
        // addDataFiles appends to a list that is still there, so without this the next row would
        // also see this row's data file. It makes a new list only when the pointer is null, which
        // the destroy call has to leave behind.
        if (gDataFileList != nullptr) destroyDataFileList(gDataFileList);
        if (faces_ != nullptr) FaceDelete(faces_, 1);
        // Both pointers name the deleted model. If faces_ kept its value, the next useFaces or
        // TearDown would delete the model a second time.
        faces_ = nullptr;
        gFacesModel = nullptr;
    }
}

TEST_F(ColorCommandsTest, EachLoaderSaysWhatItLoadedAndMarksItsDataFiles) {
    struct Case {
        int kind;
        const char* file;
        const char* loaded;
        const char* defaults;
        // The data-file colour mode that this kind's loader has to mark.
        int mode;
    };
    // The uniform kind reads the same .fclr file as the feature kind and reports feature colours
    // for its defaults, but it marks the files of mode 4, not mode 0.
    const Case cases[] = {
        {kEditorZone, "a.znclr", "Zone color file~\"a.znclr\" loaded", "Program default zone~colors loaded", 6},
        {kEditorZ, "a.zclr", "Z color file~\"a.zclr\" loaded.", "Program default Z~colors loaded", 5},
        {kEditorFeature, "a.fclr", "Feature color file~\"a.fclr\" loaded.", "Program default feature~colors loaded", 0},
        {kEditorTime, "a.tclr", "Time color file~\"a.tclr\" loaded.", "Program default time~colors loaded", 3},
        {kEditorUniform, "a.fclr", "Uniform data color file~\"a.fclr\" loaded.",
         "Program default feature~colors loaded", 4},
    };
    std::ofstream(dir_ / "a.znclr") << "1 2 3\n";
    std::ofstream(dir_ / "a.zclr") << " 9 1 2 3 100\n";
    std::ofstream(dir_ / "a.fclr") << "1 2 3\n";
    std::ofstream(dir_ / "a.tclr") << "1 2 3\n";
    // Two numbers where a colour needs three: this line makes the load at the end of the test
    // return 3.
    std::ofstream(dir_ / "bad.fclr") << "1 2\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The fakes are keyed by model address, and a new model may get the address of a deleted
        // one. addDataFiles sets mode and supported modes but not marks, so old marks could
        // otherwise carry over.
        gFakes.clear();
        if (gDataFileList != nullptr) destroyDataFileList(gDataFileList);
        // One file for each mode in the table, so in every row exactly one file matches and the
        // other four must stay unmarked.
        std::vector<Model*> files = addDataFiles({{0, {}}, {3, {}}, {4, {}}, {5, {}}, {6, {}}});
        clearMessages();
        gChangeFlags[0] = 1;
        // The results checked here are 0 for a file loaded, 1 for the program defaults, 2 for a
        // file that cannot be opened and 3 for bad contents.
        EXPECT_EQ(0, loadColorFileForKind(c.kind, c.file));
        EXPECT_EQ(c.loaded, message().text);
        EXPECT_EQ(1, message().kind);
        EXPECT_EQ(0, gChangeFlags[0]) << "the views are redrawn (the frame clears the change flags)";
        for (Model* file : files) {
            const std::vector<int> expected = fake(file).mode == c.mode ? std::vector<int>{0x12} : std::vector<int>{};
            EXPECT_EQ(expected, fake(file).marks) << "data file of mode " << fake(file).mode;
        }
        clearMessages();
        // The word "defaults" stands in place of a file name and selects the built-in colours; its
        // message has kind 0, where a loaded file gives kind 1.
        EXPECT_EQ(1, loadColorFileForKind(c.kind, "defaults"));
        EXPECT_EQ(c.defaults, message().text);
        EXPECT_EQ(0, message().kind);
        clearMessages();
        EXPECT_EQ(2, loadColorFileForKind(c.kind, "missing.fclr"));
        EXPECT_EQ("\"missing.fclr\" cannot be read!~Cannot open colour file missing.fclr: No such file or directory",
                  message().text);
    }
    clearMessages();
    // Set to 1 first, so that the 0 checked below shows the failed load really cleared it.
    gDisplaySettings.revzonecolors = 1;
    const RgbColor before = gZoneColorTable[0];
    EXPECT_EQ(3, loadColorFileForKind(kEditorZone, "bad.fclr"));
    EXPECT_EQ("RGB value out of~range in \"bad.fclr\"!", message().text);
    EXPECT_EQ(show(before), show(gZoneColorTable[0])) << "a failed read leaves the table";
    EXPECT_EQ(0, gDisplaySettings.revzonecolors) << "any chosen file clears the reversed flag";
    EXPECT_EQ("bad.fclr", gColorTableFiles.zone) << "the chosen name is kept";
}

TEST_F(ColorCommandsTest, ColourStartTakesOneToSixtyFourAndRestoresTheFieldOtherwise) {
    // A refused start is written back into its menu field, so the field has to exist before the
    // callback runs. It is read below as fields[0] of panel 8.
    menuAddValueField(8, 22, 649, 30, " Color start", "", 0, 0, 0, kFieldInteger, 5, 0.0, nullptr, onColorStart, 189, 1,
                      0, 1, 1, 1, 1, 0);
    gPropertySet.mirror.colorStart = 5;
    // The nearest values outside the range on either side; 1 and 64 below are the limits
    // themselves and are taken.
    for (int refused : {0, 65}) {
        clearMessages();
        // Puts the refused number into the field as if typed, so that the "5" read afterwards
        // comes from the callback and is not left over.
        setMenuFieldValue(8, 0, refused, 0.0, nullptr);
        onColorStart(refused);
        EXPECT_EQ(5, gPropertySet.mirror.colorStart) << refused;
        EXPECT_EQ("5", gMenuPanels[8].fields[0].shownText) << "the field shows the start again";
        EXPECT_NE(logText().find("Start level must lie\nbetween 1 and 64!"), std::string::npos);
    }
    for (int taken : {1, 64}) {
        onColorStart(taken);
        EXPECT_EQ(taken, gPropertySet.mirror.colorStart);
    }
    onColorStep(-70);
    EXPECT_EQ(-70, gPropertySet.mirror.colorStep) << "any step is taken";
    // The fixture's own SetUp and TearDown do not save gPropertySet, so the test sets start and
    // step back to 1 for those that follow.
    gPropertySet.mirror.colorStart = 1;
    gPropertySet.mirror.colorStep = 1;
}

TEST_F(ColorCommandsTest, PropertyKeyWarningWhenAnotherKeyIsShown) {
    useFaces(0, 2, 2);
    WindowRecord* main = getWindowRecord(gMainWindowId);
    // The main window's record is shared state, so its key type and visibility are kept here and
    // put back at the end.
    const int keyType = main->colorKeyType, visible = main->infoBox.visible;
    main->colorKeyType = 1;
    main->infoBox.visible = 1;
    clearMessages();
    warnPropertyColorKeyHidden();
    EXPECT_EQ("Warning: property colorkey~is not currently displayed.", message().text);
    clearMessages();
    // Only the key type changes between the two calls, so the silence here and the warning above
    // both come from it.
    main->colorKeyType = 0;
    warnPropertyColorKeyHidden();
    EXPECT_FALSE(message().filled);
    main->colorKeyType = keyType;
    main->infoBox.visible = visible;
}

TEST_F(ColorCommandsTest, ReversalAsksOnlyWhenThereIsAChoice) {
    installColorKey();
    const int zEntries = gColorKey[kKeyZ];
    // With three entries, start 1 and step 1, the reversal swaps entries 0 and 2, which is why
    // only those two get known colours.
    gColorKey[kKeyZ] = 3;
    gFacesDisplaySettings.contourColorStart = 1;
    gFacesDisplaySettings.contourColorStep = 1;
    gZColorTable[0] = RgbColor{1, 1, 1};
    gZColorTable[2] = RgbColor{3, 3, 3};
    // Only Z colours apply (one data file): reversed at once, without a pop-up.
    addDataFiles({{5, {}}});
    gDisplaySettings.revzcolors = 0;
    clearMessages();
    reverseColorTable();
    EXPECT_EQ(1, gDisplaySettings.revzcolors);
    EXPECT_EQ("Z color table reversed.", message().text);
    EXPECT_EQ("3,3,3", show(gZColorTable[0]));
    EXPECT_EQ("1,1,1", show(gZColorTable[2]));
    destroyDataFileList(gDataFileList);
    // Nothing applies: the zone table.
    gDisplaySettings.revzonecolors = 0;
    reverseColorTable();
    EXPECT_EQ(1, gDisplaySettings.revzonecolors);
    EXPECT_EQ("Zone color table~reversed.", message().text);
    gFacesDisplaySettings.applyZoneColors = 1;
    // A second reversal of the zone table: the flag goes from 1 back to 0, the value still
    // expected after the cancelled pop-up below. With applyZoneColors set, the message names fault
    // blocks too.
    applyColorTableReversal(1);
    EXPECT_EQ("Zone(FB) color table~reversed.", message().text);
    gFacesDisplaySettings.applyZoneColors = 0;
    // Zones and Z apply: the pop-up decides, and leaving it cancels.
    useFaces(0, 2, 0);
    clearMessages();
    reverseColorTable();
    EXPECT_EQ("Reverse color table~cancelled.", message().text);
    EXPECT_EQ(0, gDisplaySettings.revzonecolors);
    gColorKey[kKeyZ] = zEntries;
}

TEST_F(ColorCommandsTest, DataColourModeRowsAndChoices) {
    // The first file supports 0, 1 and 2, yet its own rows also offer 4 and 5. Time, mode 3, is
    // supported by the second file alone and so appears only among the rows for all data sets.
    std::vector<Model*> files = addDataFiles({{1, {0, 1, 2}}, {5, {3}}});
    fake(files[0]).columns = 1;
    gActiveEditFile = files[0];
    std::vector<PopupRow> rows = dataColorModeRows();
    std::vector<std::string> labels;
    std::vector<int> keys, states;
    for (const PopupRow& r : rows) {
        labels.push_back(r.label);
        keys.push_back(r.key);
        states.push_back(r.state);
    }
    // The blanks are passed for each label because the padded lengths differ: 7 + 11 characters
    // for Feature, but 1 + 21 for Z.
    auto all = [](const char* mode, int blanks) { return "   " + std::string(mode) + std::string(blanks, ' ') + "(all data sets)"; };
    EXPECT_EQ((std::vector<std::string>{"   Feature colors", "   Property colors", "   Symbol colors", "   Uniform colors",
                                        "   Z colors", "---", all("Feature", 11), all("Property", 9),
                                        "   Symbol / Line (all data sets)", all("Time", 16), all("Uniform", 10), all("Z", 21),
                                        "---", "No selection"}),
              labels);
    // A row for the active file has the mode as its key, and a row for all data sets has the mode
    // plus 1000, so 1005 means Z colours everywhere.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 4, 5, -100, 1000, 1001, 1002, 1003, 1004, 1005, -100, -101}), keys);
    // State 1 marks the mode the active file has now, 0 the other modes it can take, and -1 the
    // rows without an on or off state.
    EXPECT_EQ((std::vector<int>{0, 1, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1}), states);

    // The mode the file has already: nothing changes, nothing is redrawn (a frame would
    // clear the change flags).
    gChangeFlags[0] = 1;
    applyDataColorMode(1);
    EXPECT_EQ(1, gChangeFlags[0]);
    EXPECT_TRUE(fake(files[0]).marks.empty());
    applyDataColorMode(4);
    EXPECT_EQ(4, fake(files[0]).mode);
    EXPECT_EQ(std::vector<int>{0x12}, fake(files[0]).marks);
    EXPECT_EQ(0, gChangeFlags[0]);
    // For all data sets: every file whose mode differs.
    applyDataColorMode(1005);
    EXPECT_EQ(5, fake(files[0]).mode);
    EXPECT_EQ(5, fake(files[1]).mode);
    // Marks add up: the first came with the change from 1 to 4, the second with the change from 4
    // to 5.
    EXPECT_EQ((std::vector<int>{0x12, 0x12}), fake(files[0]).marks);
    EXPECT_TRUE(fake(files[1]).marks.empty()) << "the second file had Z colours already";

    // Without an active edit file the command refuses.
    gActiveEditFile = nullptr;
    clearMessages();
    // Both data files are still loaded, so the refusal depends on the active edit file and not on
    // the list.
    chooseDataColorMode();
    EXPECT_EQ("This function only used~with data files.", message().text);
}

TEST_F(ColorCommandsTest, ZoneColoursOnFaultBlocksNeedAFacesModel) {
    // The callback switches the toggle back off when it refuses, so the toggle must exist first;
    // it is read as toggles[0].
    menuAddToggle(8, 39, 260, 50, " Apply zone colors to fault blocks", "", 0, 0, 0, 1, "", "", "", "",
                  onZoneColorsToFaultBlocks, 237, 1);
    gFacesDisplaySettings.applyZoneColors = 0;
    clearMessages();
    onZoneColorsToFaultBlocks(1);
    EXPECT_EQ(0, gFacesDisplaySettings.applyZoneColors);
    EXPECT_EQ(0, gMenuPanels[8].toggles[0].state) << "the toggle goes back off";
    EXPECT_EQ("This function only used~with faces files!", message().text);
    useFaces(2, 2, 0);
    onZoneColorsToFaultBlocks(1);
    EXPECT_EQ(1, gFacesDisplaySettings.applyZoneColors);
    // These two callbacks are the two sides of one choice: they set the same faultColor flag to 1
    // and to 0.
    onUseFaultColor();
    EXPECT_EQ(1, gFacesDisplaySettings.faultColor);
    onUseZoneColor();
    EXPECT_EQ(0, gFacesDisplaySettings.faultColor);
}

TEST_F(ColorCommandsTest, ReverseBlackWhiteSwapsTheBackground) {
    // Starts from the default colours, so the result does not depend on earlier changes; TearDown
    // puts back what SetUp saved.
    gBackgroundColors = BackgroundColors();
    onReverseBlackWhite(1);
    EXPECT_EQ("255,255,255", show(gBackgroundColors.background));
    EXPECT_EQ("0,0,0", show(gBackgroundColors.foreground));
    onReverseBlackWhite(0);
    EXPECT_EQ("0,0,0", show(gBackgroundColors.background));
}
