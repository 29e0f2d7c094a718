// The EDIT DATA menu's undo, redo, history, save and save-as commands on the active edit
// file, called as the menu calls them, with a scripted user: refusals and their messages,
// the history list's counts, and saves that empty the history only when they succeed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "scatter/data_editing.h"
#include "scatter/model_data.h"
#include "scatter/scatter_test_support.h"
#include "support/data_model_dump.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"

namespace fs = std::filesystem;
using testsupport::dumpDataModel;

namespace {

// The message hook set in SetUp captures nothing, so it reaches the running test's messages
// through this pointer.
std::vector<std::pair<int, std::string>>* gMessages = nullptr;

// Fixture that gives each test its own temporary directory, records the messages the commands
// post, and scripts the user's answers and list choices. A test calls load() before touching the
// model, because SetUp leaves it null.
class DataEditCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the X characters, so this has to be a writable array
        // rather than a string literal.
        char pattern[] = "/tmp/quarry-editcommands-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        gMessages = &messages;
        gScatterHooks.postMessage = [](int kind, const char* text, int) { gMessages->push_back({kind, text}); };
        savedActive = gActiveEditFile;
    }
    void TearDown() override {
        // The global goes back to its earlier value before the model is destroyed, so it never
        // points at a freed model.
        gActiveEditFile = savedActive;
        model.reset();
        gMessages = nullptr;
        // With an error_code, a failed removal is ignored instead of throwing out of TearDown.
        std::error_code error;
        fs::remove_all(dir, error);
    }
    // Loads a file of x, y, z (more Z columns with zColumns 2) and lineid as the active
    // edit file.
    void load(int zColumns = 1) {
        file = dir + "/edit.dat";
        std::ofstream out(file);
        // Both z and z2 are always written; zColumns only decides which of them are read as Z
        // fields. Line A gets two points and line B one, so pointAt(0, 1) is A's second point and
        // pointAt(1, 0) is B's only one.
        out << "# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n"
            << "# Field: 4 lineid non-numeric\n# Field: 5 z2\n# End:\n"
            << "1 1 -1 A 5\n2 1 -2 A 6\n3 1 -3 B 7\n";
        // Closing flushes the records to disk before the model reads them.
        out.close();
        int status = 0;
        std::string message;
        // A second load in the same test frees the previous model here, which is why both active
        // file pointers are set again below.
        model = std::make_unique<ModelData>(nullptr, file.c_str(), zColumns == 1 ? "\"z\"" : "\"z\" \"z2\"", 1, nullptr,
                                            &message, &status);
        ASSERT_EQ(status, kDataOk) << message;
        gActiveEditFile = model.get();
        user.activeFile = model.get();
        // This dump is the unedited state that a complete undo has to reproduce.
        loaded = dumpDataModel(*model);
    }
    const std::string& lastMessage() const {
        // The static string gives the returned reference something to refer to when no message has
        // been posted.
        static const std::string none;
        return messages.empty() ? none : messages.back().second;
    }
    DataPoint* pointAt(int line, int point) const { return ModelData::pointAt(model->lineAt(line), point); }

    scattertest::ScriptedUser user;
    std::vector<std::pair<int, std::string>> messages;
    std::string dir;
    std::string file;
    std::string loaded;
    std::unique_ptr<ModelData> model;
    Model* savedActive = nullptr;
};

}  // namespace

TEST_F(DataEditCommandsTest, UndoAndRedoRefuseWithTheirMessagesAndStepThroughTheHistory) {
    gActiveEditFile = nullptr;
    undoLastEdit();
    EXPECT_EQ(lastMessage(), "Error: A data file is~not currently selected.");
    EXPECT_EQ(user.beeps, 1);
    load();
    undoLastEdit();
    EXPECT_EQ(lastMessage(), "No data edit operations~to undo.");
    redoLastEdit();
    EXPECT_EQ(lastMessage(), "No more redos to perform.");
    // One beep for the missing file and one each for the empty undo and redo. The successful undo
    // and redo below leave the count at 3.
    EXPECT_EQ(user.beeps, 3);
    deleteDataPoint(pointAt(0, 0), 1);
    const std::string edited = dumpDataModel(*model);
    undoLastEdit();
    EXPECT_EQ(lastMessage(), "Point undeleted");
    EXPECT_EQ(dumpDataModel(*model), loaded);
    redoLastEdit();
    EXPECT_EQ(lastMessage(), "Point deleted");
    EXPECT_EQ(dumpDataModel(*model), edited);
    EXPECT_EQ(user.beeps, 3);
}

TEST_F(DataEditCommandsTest, TheHistoryListPostsTheEventsUndoneAndRedone) {
    load();
    const double v[3] = {1.0, 1.0, 0.0};
    model->movePoint(pointAt(0, 0), v, 1, nullptr);
    deleteDataPoint(pointAt(1, 0), 1);
    // The choice is queued first because the command takes it while it runs. With the move and the
    // delete both done, choice 0 undoes 2 events; from there choice 1 redoes just 1.
    user.runs.push_back(scattertest::choose(0));
    undoRedoHistory();
    EXPECT_EQ(lastMessage(), "2 events undone");
    EXPECT_EQ(user.prompts.back(),
              "Select an entry below the~asterisk to undo to that point,~and select above the asterisk to~redo to that point.");
    EXPECT_EQ(dumpDataModel(*model), loaded);
    user.runs.push_back(scattertest::choose(1));
    undoRedoHistory();
    EXPECT_EQ(lastMessage(), "1 events redone");
    // Leaving the list without picking an entry must change nothing.
    user.runs.push_back(scattertest::choose(kChoiceDone));
    undoRedoHistory();
    EXPECT_EQ(lastMessage(), "No changes made");
}

TEST_F(DataEditCommandsTest, ASuccessfulSaveEmptiesTheHistoryAndAFailedOneKeepsIt) {
    load();
    deleteDataPoint(pointAt(0, 1), 1);
    ASSERT_EQ(model->editStatus, 1);
    // The file changed since it was read: the overwrite is declined, nothing is saved and
    // nothing of the edit is lost.
    { std::ofstream(file, std::ios::app) << "9 9 -9 C 1\n"; }
    user.answers = {"n"};
    saveEditedData();
    ASSERT_FALSE(user.questions.empty());
    EXPECT_EQ(user.questions.back(), "Warning: \"" + fs::path(file).filename().string() +
                                         "\"~changed since it was read.~Overwrite it? (y/n [n]) >");
    EXPECT_EQ(model->editStatus, 1);
    // The declined save keeps the file marked as edited and its one event in the history, so the
    // deletion can still be undone.
    EXPECT_EQ(model->editHistory->undoable(), 1);
    EXPECT_GE(user.beeps, 1);
    // Read again as it is now, edited and saved: undo has nothing left.
    load();
    deleteDataPoint(pointAt(0, 1), 1);
    const std::string edited = dumpDataModel(*model);
    // load() rewrote the file, dropping the appended C record, and read it afresh, so this save
    // goes ahead without a scripted answer.
    saveEditedData();
    EXPECT_EQ(model->editStatus, 0);
    EXPECT_EQ(model->editHistory->undoable(), 0);
    undoLastEdit();
    EXPECT_EQ(lastMessage(), "No data edit operations~to undo.");
    int status = 0;
    std::string message;
    // A separate model reads the saved file, which shows that the edit reached the disk and not
    // just memory.
    ModelData again(nullptr, file.c_str(), "\"z\"", 1, nullptr, &message, &status);
    ASSERT_EQ(status, kDataOk);
    EXPECT_EQ(dumpDataModel(again), edited);
}

TEST_F(DataEditCommandsTest, SavingRefusesSeveralZFieldsAndAMissingFile) {
    gActiveEditFile = nullptr;
    saveEditedDataAs();
    EXPECT_EQ(lastMessage(), "Error: A data file is~not currently selected.");
    load(2);
    saveEditedDataAs();
    EXPECT_EQ(lastMessage(), "Error: editing not allowed~with multiple Z fields.");
    saveEditedData();
    EXPECT_EQ(lastMessage(), "Error: editing not allowed~with multiple Z fields.");
    // Both commands must refuse before they put any question to the user.
    EXPECT_TRUE(user.questions.empty()) << "nothing was asked";
}

TEST_F(DataEditCommandsTest, AddPointAndDigitizePutPointsAtTheCursor) {
    load();
    gModelSettings.cursor3d = 1;
    for (int axis = 0; axis < 3; ++axis) gCursor3dPosition[axis] = 0.0;
    // The cursor position is counted from the centre of the model box, so the expected world point
    // is the centre plus 10, 20 and -5.
    const double world[3] = {gModelBounds.center[0] + 10.0, gModelBounds.center[1] + 20.0, gModelBounds.center[2] - 5.0};
    gCursor3dPosition[0] = 10.0;
    gCursor3dPosition[1] = 20.0;
    gCursor3dPosition[2] = -5.0;
    // " Undo" of EDIT DATA as the menu shows it.
    auto undoEnabled = [] {
        for (int i = 0; i < gMenuCounts[kMenuEditData].buttons; ++i)
            if (gMenuPanels[kMenuEditData].buttons[i].label == " Undo") return gMenuPanels[kMenuEditData].buttons[i].enabled;
        // No button with that label gives -1, which fails the checks for 0 and for 1 alike.
        return -1;
    };
    initMenu(kMenuEditData, 0);
    ASSERT_EQ(undoEnabled(), 0) << "nothing to undo yet";
    // " Add point": the lineid is asked; a new line of that name at the cursor.
    user.answers = {"N1"};
    startAddPointEdit();
    // initMenu is not called again after the add, so the command itself has to bring the button up
    // to date.
    EXPECT_EQ(undoEnabled(), 1) << "the added point can be undone from the menu";
    // Lines A and B hold indexes 0 and 1, so the new line is at 2.
    DataLine* added = model->lineAt(2);
    ASSERT_NE(added, nullptr);
    ASSERT_STREQ(added->name.get(), "N1");
    // Points are stored relative to the model's origin, which is added back to compare world
    // coordinates.
    EXPECT_DOUBLE_EQ(added->firstPoint()->coordinates->x + model->origin[0], world[0]);
    EXPECT_DOUBLE_EQ(added->firstPoint()->coordinates->zValues[0].value + model->origin[2], world[2]);
    EXPECT_EQ(lastMessage(), "Data point added.");
    // Digitizing onto the line being built: no question, the digitizing event.
    model->editMode = 2;
    model->editState->lineState = 0;
    model->editState->currentLine = model->lineAt(0);
    // Clears the lineid question asked by the add, so the check below sees only what digitizing
    // asks.
    user.questions.clear();
    digitizeAtCursor();
    EXPECT_TRUE(user.questions.empty());
    // Line A was loaded with two points and the digitized one makes three.
    EXPECT_EQ(model->lineAt(0)->points->countPoints(), 3);
    EXPECT_EQ(model->editHistory->events().back()->describe(), "Add point (digitize individual)");
    EXPECT_EQ(user.prompts.back(), "Data point digitized");
    // The setting is global and would otherwise carry over into later tests.
    gModelSettings.cursor3d = 0;
}
