// Editing a data file in the model window the way a user does it: a user thread right-clicks
// a drawn point through the real X server (XTest) while the main loop takes the press and
// the edit pick runs. Delete mode deletes the point under the pointer, move mode moves it to
// the 3D cursor, and the insert questions are answered with the right button (yes), the
// left button (no, after its release) and a key (no at once).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "loaded_viewer.h"
#include "platform/events.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "support/data_model_dump.h"
#include "support/one_press.h"
#include "support/screen_point.h"
#include "support/xtest_driver.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/commands/data_edit_commands.h"
#include "viewer/commands/data_menu_commands.h"
#include "scatter/field_defaults.h"
#include "scatter/point_records.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"

using namespace loading_test;

namespace {

std::vector<std::string>* gPrompts = nullptr;

class DataEditXTest : public LoadedViewerTest {
protected:
    void SetUp() override {
        LoadedViewerTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(user.isOpen()) << user.error();
        savedScatter_ = gScatterHooks;
        savedScene_ = gSceneHooks;
        installScatterHooks();
        installDataEditHooks();
        gPrompts = &prompts;
        gScatterHooks.showPrompt = [](int, const char* text) { gPrompts->push_back(text); };
        // Three points of line A and one of line B across the middle of the model box.
        std::ofstream out("edit.dat");
        out << "# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n"
            << "# Field: 4 lineid non-numeric\n# Field: 5 featureid non-numeric\n# Field: 6 comment non-numeric\n"
            << "# End:\n";
        for (int i = 0; i < 4; ++i) {
            const double f = 0.2 + 0.2 * i;
            out << at(0, f) << " " << at(1, 0.5) << " " << at(2, 0.9) << " " << (i < 3 ? "A" : "B") << " fa c" << i << "\n";
        }
        out.close();
        int status = 0;
        std::string message;
        Model* added = addDataFile("edit.dat", 0, 0, status, message);
        file = dynamic_cast<ModelData*>(added);
        ASSERT_NE(file, nullptr) << message;
        loaded = testsupport::dumpDataModel(*file);
        gActiveEditFile = file;
        gMoveMode = 3;
        redrawModelWindows(-1);
        testsupport::drainMessages();
    }
    void TearDown() override {
        destroyDataFileList(gDataFileList);
        gMoveMode = 2;
        gDisplaySettings.dataeditfullline = 0;
        gScatterHooks = savedScatter_;
        gSceneHooks = savedScene_;
        gPrompts = nullptr;
        LoadedViewerTest::TearDown();
    }
    static std::string at(int axis, double f) {
        return std::to_string(gModelBounds.minimum[axis] + f * (gModelBounds.maximum[axis] - gModelBounds.minimum[axis]));
    }
    DataPoint* pointAt(int line, int point) const { return ModelData::pointAt(file->lineAt(line), point); }

    // The screen pixel (top-down) of a data point.
    void pixelOf(const DataPoint& point, int& sx, int& sy) {
        const double local[3] = {point.coordinates->x + file->origin[0] - gModelBounds.center[0],
                                 point.coordinates->y + file->origin[1] - gModelBounds.center[1],
                                 point.coordinates->zValues[0].value + file->origin[2] - gModelBounds.center[2]};
        makeWindowCurrent(kMainWindowId);
        ASSERT_TRUE(testsupport::screenPixelOf(kMainWindowId, local, kMainLeft, kMainTop, kMainHeight, sx, sy));
    }
    // A right click on the point, then whatever the user does next.
    void rightClickOn(const DataPoint& point, std::function<void()> then = nullptr) {
        int sx = 0, sy = 0;
        pixelOf(point, sx, sy);
        testsupport::gOnePressTaken = false;
        testsupport::UserThread script([&] {
            user.moveTo(sx, sy);
            user.click(3);
            if (then) then();
        });
        runMainLoop(testsupport::takeOnePress);
        script.join();
        testsupport::drainMessages();
    }
    bool prompted(const std::string& text) const {
        for (const std::string& p : prompts) {
            if (p == text) return true;
        }
        return false;
    }
    void cursorAt(double fx, double fy, double fz) {
        gCursor3dPosition[0] = std::stod(at(0, fx)) - gModelBounds.center[0];
        gCursor3dPosition[1] = std::stod(at(1, fy)) - gModelBounds.center[1];
        gCursor3dPosition[2] = std::stod(at(2, fz)) - gModelBounds.center[2];
    }

    void type(const std::string& text) {
        for (char c : text) user.tapKey(c == '\r' ? "Return" : c == ' ' ? "space" : std::string(1, c).c_str());
    }

    testsupport::XTestDriver user;
    ModelData* file = nullptr;
    std::string loaded;
    std::vector<std::string> prompts;

private:
    ScatterHooks savedScatter_;
    SceneHooks savedScene_;
};

}  // namespace

TEST_F(DataEditXTest, ARightClickInDeleteModeDeletesThePointUnderThePointer) {
    file->editMode = 4;
    DataPoint* middle = pointAt(0, 1);
    const double x = middle->coordinates->x;
    rightClickOn(*middle);
    ASSERT_EQ(file->lineAt(0)->points->countPoints(), 2);
    EXPECT_NE(pointAt(0, 0)->coordinates->x, x);
    EXPECT_NE(pointAt(0, 1)->coordinates->x, x);
    EXPECT_TRUE(prompted("Point has been deleted.~Use \"undo\" to recover point."));
    EXPECT_EQ(file->editHistory->undoable(), 1);
    EXPECT_EQ(file->editStatus, 1);
}

TEST_F(DataEditXTest, ARightClickInMoveModeMovesThePointToTheCursor) {
    file->editMode = 5;
    cursorAt(0.5, 0.3, 0.7);
    DataPoint* point = pointAt(1, 0);
    rightClickOn(*point);
    EXPECT_NEAR(point->coordinates->x + file->origin[0], std::stod(at(0, 0.5)), 1e-6);
    EXPECT_NEAR(point->coordinates->y + file->origin[1], std::stod(at(1, 0.3)), 1e-6);
    EXPECT_NEAR(point->coordinates->zValues[0].value + file->origin[2], std::stod(at(2, 0.7)), 1e-6);
    EXPECT_TRUE(prompted("Point has been moved.~Use \"undo\" to return point."));
}

TEST_F(DataEditXTest, TheInsertQuestionsAreAnsweredWithTheButtonsAndKeys) {
    file->editMode = 3;
    // The new point's featureid and comment come from their (blank) defaults: nothing is asked.
    file->defaultSwitches.assign(static_cast<size_t>(kFixedFieldCodes + file->unclaimedCount()), 0);
    file->defaultSwitches[1] = file->defaultSwitches[kFieldCodeFeatureId] = 1;
    cursorAt(0.45, 0.5, 0.9);
    // The middle point: no (left) to the gap before it, yes (right) to the gap after it.
    rightClickOn(*pointAt(0, 1), [&] {
        user.click(1);
        user.click(3);
    });
    ASSERT_EQ(file->lineAt(0)->points->countPoints(), 4);
    EXPECT_NEAR(pointAt(0, 2)->coordinates->x + file->origin[0], std::stod(at(0, 0.45)), 1e-6);
    EXPECT_TRUE(prompted("Point has been inserted.~Use \"undo\" to remove point."));
    // The first point: a key answers no at once, then the left button no again: nothing.
    prompts.clear();
    rightClickOn(*pointAt(0, 0), [&] {
        user.tapKey("n");
        user.click(1);
    });
    EXPECT_EQ(file->lineAt(0)->points->countPoints(), 4);
    EXPECT_TRUE(prompted("Insert point before highlighted~point at 3D cursor position?~YES: click RIGHT mouse "
                         "button~NO: click LEFT mouse button"));
    EXPECT_EQ(file->editHistory->undoable(), 1);
}

TEST_F(DataEditXTest, AFeaturePickATypedChangeAndALineDeleteAreUndoneToTheLoadedFile) {
    file->editMode = 6;
    file->defaultPoint->feature->name.set("fz");
    rightClickOn(*pointAt(0, 0));
    EXPECT_STREQ(pointAt(0, 0)->feature->name.get(), "fz");
    EXPECT_TRUE(prompted("Point feature changed.~Use \"undo\" to return feature."));
    EXPECT_EQ(file->featureIds->find("fz")->count, 1);

    file->editMode = 7;
    file->changeSwitches.assign(static_cast<size_t>(kFixedFieldCodes + file->unclaimedCount()), 0);
    file->changeSwitches[1] = 1;  // comment
    rightClickOn(*pointAt(0, 2), [&] { type("two words\r"); });
    EXPECT_STREQ(pointAt(0, 2)->symbol->text(kSlotComment), "two words");
    EXPECT_TRUE(prompted("Point has been changed.~Use \"undo\" to unchange point."));

    file->editMode = 4;
    gDisplaySettings.dataeditfullline = 1;
    rightClickOn(*pointAt(0, 1));
    EXPECT_STREQ(file->lineAt(0)->name.get(), "B");
    EXPECT_TRUE(prompted("Line has been deleted.~Use \"undo\" to retrieve line."));
    EXPECT_EQ(file->lineIds->find("A"), nullptr);

    ASSERT_EQ(file->editHistory->undoable(), 3);
    for (int i = 0; i < 3; ++i) undoLastEdit();
    EXPECT_EQ(testsupport::dumpDataModel(*file), loaded);
}

// An edit made after an undo takes the place of the undone one: it is recorded with the point
// it works on (the pick), so that it is undone in its turn. A move and a delete, each after an
// undo, are taken back to the loaded file.
TEST_F(DataEditXTest, AnEditAfterAnUndoIsRecordedWithItsPointAndUndoneInItsTurn) {
    file->editMode = 4;
    rightClickOn(*pointAt(0, 1));
    undoLastEdit();
    ASSERT_EQ(testsupport::dumpDataModel(*file), loaded);

    file->editMode = 5;
    cursorAt(0.5, 0.3, 0.7);
    rightClickOn(*pointAt(1, 0));
    EXPECT_NEAR(pointAt(1, 0)->coordinates->x + file->origin[0], std::stod(at(0, 0.5)), 1e-6);
    EXPECT_EQ(file->editHistory->undoable(), 1);
    EXPECT_EQ(file->editHistory->redoable(), 0);
    undoLastEdit();
    EXPECT_EQ(testsupport::dumpDataModel(*file), loaded);

    file->editMode = 4;
    rightClickOn(*pointAt(0, 2));
    EXPECT_EQ(file->lineAt(0)->points->countPoints(), 2);
    undoLastEdit();
    EXPECT_EQ(testsupport::dumpDataModel(*file), loaded);
}

// A point deleted before " Pick feature" added the feature columns comes back on undo with a
// feature record like every other point: a feature pick on it then takes the chosen feature.
TEST_F(DataEditXTest, APointDeletedBeforeThePickFeatureColumnsComesBackWithAFeature) {
    {
        std::ofstream out("plain.dat");
        out << "# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n"
            << "# Field: 4 lineid non-numeric\n# End:\n";
        for (int i = 0; i < 3; ++i) out << at(0, 0.3 + 0.2 * i) << " " << at(1, 0.3) << " " << at(2, 0.9) << " P\n";
    }
    int status = 0;
    std::string message;
    auto* plain = dynamic_cast<ModelData*>(addDataFile("plain.dat", 0, 0, status, message));
    ASSERT_NE(plain, nullptr) << message;
    ASSERT_FALSE(plain->feature) << "no feature columns yet";
    file = plain;
    gActiveEditFile = plain;
    redrawModelWindows(-1);
    testsupport::drainMessages();

    plain->editMode = 4;
    const double x = pointAt(0, 1)->coordinates->x;
    rightClickOn(*pointAt(0, 1));
    ASSERT_EQ(plain->lineAt(0)->points->countPoints(), 2);

    // " Pick feature" asks for the feature id and colour at the prompt line.
    testsupport::UserThread typing([&] {
        testsupport::XTestDriver::pause(500);
        type("fq\r");
        testsupport::XTestDriver::pause(300);
        type("5\r");
    });
    startPickFeatureEdit();
    typing.join();
    testsupport::drainMessages();
    ASSERT_TRUE(plain->feature);
    ASSERT_EQ(plain->editMode, 6);

    undoLastEdit();
    ASSERT_EQ(plain->lineAt(0)->points->countPoints(), 3);
    DataPoint* back = pointAt(0, 1);
    ASSERT_EQ(back->coordinates->x, x);
    ASSERT_NE(back->feature, nullptr) << "the restored point has a feature record";
    redrawModelWindows(-1);
    testsupport::drainMessages();
    rightClickOn(*back);
    ASSERT_NE(pointAt(0, 1)->feature, nullptr);
    EXPECT_STREQ(pointAt(0, 1)->feature->name.get(), "fq");
    EXPECT_TRUE(prompted("Point feature changed.~Use \"undo\" to return feature."));
}
