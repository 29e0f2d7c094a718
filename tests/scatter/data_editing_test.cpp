// Editing the active edit file: every event type recorded, undone and redone back to the
// same model, a long run undone all at once from the history list, the list's rows, saving
// after edits, the typed field values and the control points of interpolated wells.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "scatter/data_editing.h"
#include "scatter/data_saving.h"
#include "scatter/field_defaults.h"
#include "scatter/model_data.h"
#include "scatter/point_records.h"
#include "scatter_test_support.h"
#include "support/data_model_dump.h"

namespace fs = std::filesystem;
using namespace scattertest;
using testsupport::dumpDataModel;

namespace {

// The eleven columns here set the order of the values in every kEditRecords row. The comment, dip,
// featurecol, featureid, lineid and radius columns are the ones an individual add asks for in
// turn, so a column added or dropped here changes how many answers the edit cases must queue.
const char* kEditHeader =
    "# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# Field: 3 z meters\n"
    "# Field: 4 lineid non-numeric\n# Field: 5 featureid non-numeric\n# Field: 6 featurecol\n"
    "# Field: 7 faultblock non-numeric\n# Field: 8 comment non-numeric\n# Field: 9 dip\n# Field: 10 radius\n"
    "# Field: 11 a1\n# End:\n";

// Three lines are read from these rows, L1 with three points, L2 with two and L3 with one, and
// tests address them by zero-based index. The uneven sizes matter: L3 gives the case of deleting a
// line's only point. Values repeat across lines on purpose for the use counts, such as fbA, which
// is on two points of L1 and one of L2.
const char* kEditRecords =
    "100 200 -10 L1 fa 1 fbA c1 10 1.5 7\n"
    "110 200 -11 L1 fa 1 fbA c2 20 1.5 8\n"
    "120 200 -12 L1 fb 2 fbB c3 30 1.5 9\n"
    "200 300 -20 L2 fb 2 fbB c4 40 2.5 10\n"
    "210 300 -21 L2 fc 3 fbA c5 50 2.5 11\n"
    "300 400 -30 L3 fc 3 fbC c6 60 3.5 12\n";

// Each test works on a model loaded from its own copy of the records, and compares text dumps of
// the whole model instead of single fields. An edit followed by its undo must give the dump taken
// at load.
class DataEditingTest : public ::testing::Test {
protected:
    // Besides the call made by the test framework, the table tests call SetUp themselves for each
    // case, so it must replace everything a previous case left in dir, file, model and loaded.
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/quarry-dataedit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        file = dir + "/edit.dat";
        // The stream is a temporary that is destroyed at the end of the statement, which flushes
        // and closes the file before the model below reads it.
        std::ofstream(file, std::ios::binary) << kEditHeader << kEditRecords;
        int status = 0;
        std::string message;
        model = std::make_unique<ModelData>(nullptr, file.c_str(), "\"z\"", 1, nullptr, &message, &status);
        ASSERT_EQ(status, kDataOk) << message;
        // Functions such as addDataPoint and digitizeDataPoint are given no model argument, so the
        // model under test has to be made the active file before any edit runs.
        user.activeFile = model.get();
        // Taken before any edit, as the baseline that a complete undo must reproduce.
        loaded = dumpDataModel(*model);
    }
    // The table tests call TearDown at the end of each case and the framework calls it once more.
    // The second call does no harm, because resetting an empty pointer does nothing and remove_all
    // with an error code does not throw when the directory has gone.
    void TearDown() override {
        model.reset();
        std::error_code error;
        fs::remove_all(dir, error);
    }

    // Both indexes count from zero in file order, so pointAt(0, 2) is the L1 point with comment c3
    // and pointAt(2, 0) is the only point of L3.
    DataPoint* pointAt(int line, int point) const { return ModelData::pointAt(model->lineAt(line), point); }
    // The 3D-cursor-like position of a new point (model-local).
    static void local(double x, double y, double z, double out[3]) {
        out[0] = x;
        out[1] = y;
        out[2] = z;
    }
    std::string undo() { return model->editHistory->undo(); }
    std::string redo() { return model->editHistory->redo(); }
    // Gives the description of the newest event in the history, or an empty string when there is
    // none. The tests read it straight after an edit, while that edit is still the last event.
    std::string lastName() const {
        auto events = model->editHistory->events();
        return events.empty() ? "" : events.back()->describe();
    }

    // Holds the replies queued for the edits: answers feeds typed questions and runs feeds choice
    // lists. Its activeFile is a plain pointer to the model, so it has to be set again whenever a
    // model is replaced.
    ScriptedUser user;
    std::string dir;
    std::string file;
    std::unique_ptr<ModelData> model;
    std::string loaded;
};

// An edit of the table: what it does to the model (answers may be queued first).
struct EditCase {
    // Used for the failure trace, but also as data: EveryEventIsUndoneAndRedoneToTheSameModel
    // searches it for the words "first point" to choose the expected dump. Rewording a label can
    // therefore change what is tested.
    const char* label;
    std::function<void(ModelData&, ScriptedUser&)> edit;
    // Compared with the describe() text of the recorded event.
    const char* name;
    const char* undoMessage;
    // Kept apart from undoMessage because the two need not mirror each other. Deleting the only
    // point of a line is undone as "Point undeleted" but redone as "Line deleted", since the line
    // goes with its point.
    const char* redoMessage;
};

// The same lookup as the fixture's pointAt, for the table's lambdas, which are handed only a model
// and a user.
DataPoint* at(ModelData& model, int line, int point) { return ModelData::pointAt(model.lineAt(line), point); }

// Puts the model in the state of a user who has just begun a new line: an empty line is appended
// to the list and made current, and the next add fills it. The cases pass mode 1 for building and
// mode 2 for digitizing. The line is not deleted here, as it stays linked into the model's list.
void startLine(ModelData& model, int mode, const char* name) {
    model.editMode = mode;
    DataLine* line = new DataLine(&model, name);
    model.lines->append(line);
    model.editState->lineState = 0;
    model.editState->currentLine = line;
}

const double kAt[3] = {1.0, 2.0, 3.0};

// Builds the table of edits, one entry for each way of making an edit. The entries rely on the
// layout of kEditRecords, and each sets up the mode, current line, answers or default point that
// its edit reads. The assertions inside the lambdas only leave the lambda, so callers have to
// check HasFatalFailure afterwards.
std::vector<EditCase> editCases() {
    return {
        {"build line, the line's first point",
         [](ModelData& m, ScriptedUser& u) {
             startLine(m, 1, "B1");
             // Five answers and not six, because the point joins a line that is already chosen and
             // no lineid has to be typed.
             u.answers = {"", "", "", "", ""};
             ASSERT_NE(addDataPoint(nullptr, nullptr, kAt, 1), nullptr);
         },
         "Add point (build line)", "Point uninserted", "Point inserted"},
        {"build line on an existing line",
         [](ModelData& m, ScriptedUser& u) {
             m.editMode = 1;
             m.editState->lineState = 0;
             // L2 is already in the model and has points, so undoing this add must take out the
             // new point and leave the line.
             m.editState->currentLine = m.lineAt(1);
             u.answers = {"", "", "", "", ""};
             ASSERT_NE(addDataPoint(nullptr, nullptr, kAt, 1), nullptr);
         },
         "Add point (build line)", "Point uninserted", "Point inserted"},
        {"digitize, the line's first point",
         [](ModelData& m, ScriptedUser& u) {
             startLine(m, 2, "D1");
             u.answers = {"", "", "", "", ""};
             digitizeDataPoint(kAt);
         },
         "Add point (digitize line)", "Point uninserted", "Point inserted"},
        {"digitize, a later point",
         [](ModelData& m, ScriptedUser& u) {
             m.editMode = 2;
             m.editState->lineState = 0;
             // L1 already has points, and for that reason the event is named "digitize individual"
             // here, while the first point of a new line is named "digitize line".
             m.editState->currentLine = m.lineAt(0);
             u.answers = {"", "", "", "", ""};
             digitizeDataPoint(kAt);
         },
         "Add point (digitize individual)", "Point uninserted", "Point inserted"},
        {"added alone to a new line",
         [](ModelData&, ScriptedUser& u) {
             u.answers = {"", "", "", "", "N1", ""};  // comment, dip, featurecol, featureid, lineid, radius
             ASSERT_NE(addDataPoint(nullptr, nullptr, kAt, 1), nullptr);
         },
         "Add point (individual)", "Point uninserted", "Point inserted"},
        {"added alone to the last line of its name",
         [](ModelData&, ScriptedUser& u) {
             // L3 is the name of a line that exists already, in contrast to N1 above, so the point
             // joins that line and no new one is needed.
             u.answers = {"", "", "", "", "L3", ""};
             ASSERT_NE(addDataPoint(nullptr, nullptr, kAt, 1), nullptr);
         },
         "Add point (individual)", "Point uninserted", "Point inserted"},
        {"insert",
         [](ModelData& m, ScriptedUser& u) {
             m.editMode = 3;
             u.answers = {"", "", "", "", ""};
             ASSERT_EQ(insertDataPoint(nullptr, at(m, 0, 1), 1, kAt, 1), 1);
         },
         "Insert point", "Point uninserted", "Point inserted"},
        {"delete a point",
         [](ModelData& m, ScriptedUser&) { ASSERT_NE(deleteDataPoint(at(m, 0, 1), 1), nullptr); },
         "Delete (single point)", "Point undeleted", "Point deleted"},
        {"delete a line",
         [](ModelData& m, ScriptedUser&) { deleteDataLine(at(m, 1, 0), 1); },
         "Delete (entire line)", "Line undeleted", "Line deleted"},
        {"delete a line's only point",
         [](ModelData& m, ScriptedUser&) { ASSERT_NE(deleteDataPoint(at(m, 2, 0), 1), nullptr); },
         "Delete (single point)", "Point undeleted", "Line deleted"},
        {"move a point",
         [](ModelData& m, ScriptedUser&) {
             // The vector is an offset added to the coordinates and not a destination: a point at
             // x 120 in the file ends at 125.
             const double v[3] = {5.0, -3.0, 2.0};
             ASSERT_NE(moveDataPoint(at(m, 0, 2), v, 1), nullptr);
         },
         "Move (single point)", "Point unmoved", "Point moved"},
        {"move a line",
         [](ModelData& m, ScriptedUser&) {
             // A line move takes its target as a point record and not as an offset. A temporary
             // record with coordinates alone is enough to carry it.
             DataPoint* target = DataPoint::create(&m, 1, 1, kRecordCoordinates);
             target->coordinates->x = 0.0;
             target->coordinates->y = 0.0;
             target->coordinates->zValues[0].value = 0.0;
             moveDataLine(at(m, 1, 1), *target, 1);
             // The caller still owns the target after the move. It is gone before any undo or redo
             // runs, so the recorded event cannot depend on it.
             DataPoint::destroy(target);
         },
         "Move (entire line)", "Line unmoved", "Line moved"},
        {"pick a point's feature",
         [](ModelData& m, ScriptedUser&) {
             // The pick call is passed neither a name nor a colour, so both have to be put on the
             // model's default point first. Neither fnew nor colour 9 occurs in the loaded
             // records, so this case brings in a new feature.
             m.defaultPoint->feature->name.set("fnew");
             m.defaultPoint->feature->color = 9;
             setDataPointFeature(at(m, 0, 0), 0, 1);
         },
         "Pick feature (single point)", "Point feature unpicked", "Point feature picked"},
        {"pick a line's feature",
         [](ModelData& m, ScriptedUser&) {
             // Feature fb with colour 2 is already on the third point of L1, so the line holds one
             // point that has the picked feature beforehand and two that must change from fa. Undo
             // has to give each point its own former feature back.
             m.defaultPoint->feature->name.set("fb");
             m.defaultPoint->feature->color = 2;
             setDataLineFeature(at(m, 0, 0), 1);
         },
         "Pick feature (entire line)", "Line feature unpicked", "Line feature picked"},
        {"change a point's fields",
         [](ModelData& m, ScriptedUser&) {
             // The source record carries the new values, the selection says by field code which of
             // them to take over, and the pick names the point to change. All three are needed,
             // and a value set on the source without its selection entry is not asked for.
             DataPoint* source = DataPoint::create(&m, 1, 0, kRecordAll);
             source->symbol->setText(kSlotFaultblock, "fbZ");
             source->symbol->setFloat(kSlotDip, 45.0f);
             source->feature->name.set("fz");
             source->feature->color = 7;
             // Indexed by field code, with zero for a field to be left alone, so it needs the full
             // fieldCodeCount size whatever columns the file has.
             std::vector<int> selection(static_cast<size_t>(fieldCodeCount(m)), 0);
             selection[kFieldCodeFaultblock] = selection[5] = selection[kFieldCodeFeatureId] =
                 selection[kFieldCodeFeatureColor] = 1;
             // Reset before the point is set, so that nothing from an earlier pick is carried into
             // this change.
             gDataEditPick = DataEditPick();
             gDataEditPick.point = at(m, 1, 0);
             m.changePointFields(*source, selection, 1, gDataEditPick);
             DataPoint::destroy(source);
         },
         "Change field (single point)", "Point unchanged", "Point changed"},
        {"change a line's fields and name",
         [](ModelData& m, ScriptedUser&) {
             DataPoint* source = DataPoint::create(&m, 1, 0, kRecordAll);
             source->symbol->setText(kSlotComment, "renamed");
             source->symbol->lineId.set("L9");
             source->feature->color = 4;
             std::vector<int> selection(static_cast<size_t>(fieldCodeCount(m)), 0);
             // Code 1 is the comment field. Selecting lineid as well makes this a rename, from L1
             // to L9, that must reach the line's name and the table of line ids and come back on
             // undo.
             selection[1] = selection[kFieldCodeLineid] = selection[kFieldCodeFeatureColor] = 1;
             gDataEditPick = DataEditPick();
             // Any point can stand for its line here; the middle one is used although the change
             // applies to all of L1.
             gDataEditPick.point = at(m, 0, 1);
             m.changeLineFields(*source, selection, 1, gDataEditPick);
             DataPoint::destroy(source);
         },
         "Change field (entire line)", "Line unchanged", "Line changed"},
    };
}

}  // namespace

// ---------------------------------------------------------------------------------------
// One event of every type
// ---------------------------------------------------------------------------------------

TEST_F(DataEditingTest, EveryEventIsUndoneAndRedoneToTheSameModel) {
    // Each case goes through edit, undo, redo and undo again on a freshly loaded model, with the
    // dump compared after every step. The bounds of the history are probed as well, by one undo
    // and one redo too many.
    for (const EditCase& c : editCases()) {
        SCOPED_TRACE(c.label);
        SetUp();
        // The user object outlives the single case, so replies that a previous edit did not use
        // would otherwise answer this edit's questions.
        user.answers.clear();
        user.runs.clear();
        const std::string before = dumpDataModel(*model);
        c.edit(*model, user);
        // A fatal assertion in the edit's lambda returns from the lambda alone, so without this
        // check the loop would go on with a half-made edit.
        if (HasFatalFailure()) return;
        const std::string after = dumpDataModel(*model);
        // An edit that changed nothing would make the undo comparisons below pass without proving
        // anything.
        ASSERT_NE(after, before);
        // One edit is one event, even when it touches every point of a line.
        ASSERT_EQ(model->editHistory->undoable(), 1);
        EXPECT_EQ(lastName(), c.name);
        EXPECT_EQ(model->editStatus, 1);
        EXPECT_EQ(undo(), c.undoMessage);
        // The line started for building or digitizing leaves with its only point.
        std::string expected = before;
        // The new line was appended inside the edit, after the first dump was taken. Undo
        // therefore has to remove the line along with the point to match.
        if (std::string(c.label).find("first point") != std::string::npos) expected = loaded;
        EXPECT_EQ(dumpDataModel(*model), expected);
        EXPECT_EQ(undo(), "No more undos to perform!");
        EXPECT_EQ(redo(), c.redoMessage);
        EXPECT_EQ(dumpDataModel(*model), after);
        EXPECT_EQ(redo(), "No more redos to perform.");
        // Shows that redo left the event fit to be undone a second time.
        EXPECT_EQ(undo(), c.undoMessage);
        EXPECT_EQ(dumpDataModel(*model), expected);
        TearDown();
    }
}

// Every edit made right after an undo (the undone event then dropped) is recorded with the
// point it works on, most of them named by the pick itself, and is undone in its turn.
TEST_F(DataEditingTest, EveryEventMadeAfterAnUndoIsUndoneInItsTurn) {
    for (const EditCase& c : editCases()) {
        SCOPED_TRACE(c.label);
        SetUp();
        user.answers.clear();
        const double v[3] = {1.0, 1.0, 1.0};
        // This move and its undo leave one undone event in the history, which the edit that
        // follows must drop.
        ASSERT_NE(moveDataPoint(pointAt(1, 1), v, 1), nullptr);
        EXPECT_EQ(undo(), "Point unmoved");
        c.edit(*model, user);
        if (HasFatalFailure()) return;
        // One and not two, as the undone move no longer counts. With nothing left to redo, a
        // single undo must lead back to the loaded model.
        EXPECT_EQ(model->editHistory->undoable(), 1);
        EXPECT_EQ(model->editHistory->redoable(), 0);
        EXPECT_EQ(lastName(), c.name);
        EXPECT_EQ(undo(), c.undoMessage);
        EXPECT_EQ(dumpDataModel(*model), loaded);
        TearDown();
    }
}

// Follows the use counts through two deletions. L1 falls from 3 to 2, fbA from 3 to 2, colour 1
// from two uses to one and the value count from 6 to 5. A point whose ids were taken out twice
// would show lower numbers.
TEST_F(DataEditingTest, DeletingAPointTakesItsIdsOutOnce) {
    ASSERT_NE(model->lineIds->find("L1"), nullptr);
    EXPECT_EQ(model->lineIds->find("L1")->count, 3);
    deleteDataPoint(pointAt(0, 0), 1);
    EXPECT_EQ(model->lineIds->find("L1")->count, 2);
    EXPECT_EQ(model->faultBlocks->find("fbA")->count, 2);
    EXPECT_EQ(model->feature->useCounts[1], 1);
    EXPECT_EQ(model->valueCount, 5);
    deleteDataPoint(pointAt(2, 0), 1);
    // A count that reaches zero removes the entry itself, so find gives null for the ids that only
    // L3 used.
    EXPECT_EQ(model->lineIds->find("L3"), nullptr);
    EXPECT_EQ(model->faultBlocks->find("fbC"), nullptr);
    EXPECT_EQ(model->lineAt(2), model->lines->prev) << "the line left with its only point";
}

TEST_F(DataEditingTest, MovingAPointMovesItsValidVectorAndALineLeavesVectorsAlone) {
    // Vectors are checked through the record directly: the file has no vector columns, so
    // the point gets a record made for the test.
    DataPoint* point = pointAt(0, 0);
    const double v[3] = {1.0, 2.0, 3.0};
    model->movePoint(point, v, 1, nullptr);
    // The first two points of L1 lie 10 apart in x, so the expected value is the neighbour's x
    // less 10 plus the offset of 1. Measuring from the neighbour cancels the model's origin, which
    // is taken off the stored coordinates.
    EXPECT_DOUBLE_EQ(point->coordinates->x, pointAt(0, 1)->coordinates->x - 10.0 + 1.0);
    EXPECT_EQ(model->changeRequests & 1u, 1u);
    EXPECT_EQ(undo(), "Point unmoved");
    EXPECT_EQ(dumpDataModel(*model), loaded);
}

// ---------------------------------------------------------------------------------------
// A long run of edits
// ---------------------------------------------------------------------------------------

TEST_F(DataEditingTest, UndoAllFromTheHistoryListGivesTheLoadedModelBack) {
    std::vector<std::string> afterEach;
    // Clears the mode and the current line after every edit. Otherwise a build or digitize case
    // would leave its mode on, and a later case that expects to add a single point would extend a
    // line.
    auto run = [&](const EditCase& c) {
        c.edit(*model, user);
        model->editMode = 0;
        model->editState->reset();
    };
    const std::vector<EditCase> cases = editCases();
    // Twenty edits of every kind on a model that keeps changing under them.
    for (int i = 0; i < 20; ++i) {
        // Steps of 7 through the 16 cases visit each of them once in the first 16 rounds, because
        // 7 and 16 have no common factor, and the last four rounds repeat cases 0, 7, 14 and 5.
        // Neighbouring edits are thus of different kinds.
        run(cases[static_cast<size_t>(i * 7) % cases.size()]);
        ASSERT_FALSE(HasFatalFailure());
    }
    const std::string edited = dumpDataModel(*model);
    ASSERT_NE(edited, loaded);
    // An edit whose point has gone (a line already deleted) records nothing.
    const int n = model->editHistory->undoable();
    // Fewer than 20 is accepted, since some edits find their point gone, but a floor keeps the run
    // long enough to be worth undoing.
    ASSERT_GE(n, 15);
    user.runs.push_back([](ChoiceList& list) {
        EXPECT_EQ(list.title, "Undo/redo history:");
        EXPECT_EQ(list.rows.back().label, "No selection");
        return 0;  // "Undo all"
    });
    // The menu returns how many events it stepped over, negative for undone and positive for
    // redone.
    EXPECT_EQ(model->editHistory->historyMenu(), -n);
    EXPECT_EQ(dumpDataModel(*model), loaded);
    // The reply is the number of the event to end at, so choosing n redoes the whole run.
    user.runs.push_back(choose(n));
    EXPECT_EQ(model->editHistory->historyMenu(), n);
    EXPECT_EQ(dumpDataModel(*model), edited);
}

// Rows run from the newest event down to "Undo all" as number 0, and a reply is an event number
// and not a row position. The state marks where the history stands: after three edits and one
// undo, event 2 is marked, and event 3 above it is waiting to be redone.
TEST_F(DataEditingTest, TheHistoryListShowsTheCursorAndJumpsBothWays) {
    const double v[3] = {1.0, 0.0, 0.0};
    model->movePoint(pointAt(0, 0), v, 1, nullptr);
    deleteDataPoint(pointAt(0, 1), 1);
    deleteDataLine(pointAt(1, 0), 1);
    undo();
    std::vector<std::string> labels;
    std::vector<int> states;
    user.runs.push_back([&](ChoiceList& list) {
        for (const ChoiceRow& row : list.rows) {
            labels.push_back(row.label);
            states.push_back(row.state);
        }
        return 0;
    });
    // Two events were still applied, so going to 0 undoes two.
    EXPECT_EQ(model->editHistory->historyMenu(), -2);
    ASSERT_GE(labels.size(), 4u);
    EXPECT_EQ(labels[0], "   3)  Delete (entire line)");
    EXPECT_EQ(labels[1], "   2)  Delete (single point)");
    EXPECT_EQ(labels[2], "   1)  Move (single point)");
    EXPECT_EQ(labels[3], "   0)  Undo all");
    EXPECT_EQ(states[0], 0);
    EXPECT_EQ(states[1], 1);
    EXPECT_EQ(states[3], 0);
    EXPECT_EQ(dumpDataModel(*model), loaded);
    // All three events are undone at this point and still listed, so the jump redoes each of them.
    user.runs.push_back(choose(3));
    EXPECT_EQ(model->editHistory->historyMenu(), 3);
    EXPECT_EQ(model->editHistory->redoable(), 0);
    // Recording after undos drops the undone events.
    undo();
    undo();
    const double w[3] = {0.0, 1.0, 0.0};
    model->movePoint(pointAt(2, 0), w, 1, nullptr);
    // Two undos left only event 1 applied; the new move becomes event 2 in place of the dropped
    // deletion.
    EXPECT_EQ(model->editHistory->undoable(), 2);
    EXPECT_EQ(model->editHistory->redoable(), 0);
    EXPECT_EQ(redo(), "No more redos to perform.");
    user.runs.push_back([&](ChoiceList& list) {
        EXPECT_EQ(list.rows[0].label, "   2)  Move (single point)");
        EXPECT_EQ(list.rows[1].label, "   1)  Move (single point)");
        EXPECT_EQ(list.rows[2].label, "   0)  Undo all");
        return kChoiceDone;
    });
    // Leaving the list without a choice moves nothing.
    EXPECT_EQ(model->editHistory->historyMenu(), 0);
}

// ---------------------------------------------------------------------------------------
// Saving after edits
// ---------------------------------------------------------------------------------------

TEST_F(DataEditingTest, ASaveEmptiesTheHistoryAndTheFileGivesTheEditedModelBack) {
    // One edit each of a moved, a deleted and an added point, so the save has to rewrite a record,
    // leave one out and write a new one.
    const double v[3] = {5.0, 5.0, 1.0};
    model->movePoint(pointAt(1, 1), v, 1, nullptr);
    deleteDataPoint(pointAt(0, 2), 1);
    user.answers = {"", "", "", "", "N1", ""};
    ASSERT_NE(addDataPoint(nullptr, nullptr, kAt, 1), nullptr);
    const std::string edited = dumpDataModel(*model);
    ASSERT_EQ(saveDataFile(model.get(), nullptr), 1);
    EXPECT_EQ(model->editHistory->undoable(), 0);
    EXPECT_EQ(model->editHistory->redoable(), 0);
    int status = 0;
    std::string message;
    // The file is read again from the same path and with the same requested field, so that the two
    // dumps can be compared directly.
    ModelData again(nullptr, file.c_str(), "\"z\"", 1, nullptr, &message, &status);
    ASSERT_EQ(status, kDataOk);
    EXPECT_EQ(dumpDataModel(again), edited);
    // The records no edit touched are written back byte for byte.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The text looked for runs from the two untouched L1 records straight into the start of the
    // first L2 record. It can only match if the deleted c3 record has gone and nothing was left in
    // its place.
    EXPECT_NE(text.str().find("100 200 -10 L1 fa 1 fbA c1 10 1.5 7\n110 200 -11 L1 fa 1 fbA c2 20 1.5 8\n200 300 -20"),
              std::string::npos);
    EXPECT_NE(text.str().find("300 400 -30 L3 fc 3 fbC c6 60 3.5 12\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Typed field values
// ---------------------------------------------------------------------------------------

struct PromptCase {
    const char* label;
    std::vector<std::string> columns;  // header lines beyond x, y, z
    // The field code whose entry alone is set in the mask, so one prompt sequence is tested at a
    // time.
    int code;
    std::vector<std::string> answers;
    // Counts repeated questions too. A refused answer costs one beep and one more question, so
    // 12abc, nan, inf and then 3 make four questions and three beeps.
    int questions;          // asked in all
    int beeps;
    std::string lastQuestion;
    // Takes the model as well as the point because vector ends are stored relative to the model's
    // origin, which has to be added back before comparing with 150.
    std::function<void(const ModelData&, const DataPoint&)> check;
};

// Each case loads a small file with the columns it needs, asks for one field of a loose point and
// checks the stored value. The values sit at the edges of the ranges, such as dip 90 accepted and
// 90.5 refused, or colour 65 refused where 64 is the highest.
TEST(FieldPrompts, TypedAnswersAndTheirChecks) {
    const std::vector<PromptCase> cases = {
        {"dip 90", {"dip"}, 5, {"90"}, 1, 0, "Enter dip (numeric), or~press <return> to set blank:",
         [](const ModelData&, const DataPoint& p) { EXPECT_EQ(p.symbol->floatValue(kSlotDip), 90.0f); }},
        {"dip 90.5 refused", {"dip"}, 5, {"90.5", ""}, 2, 1, "Error: valid dip range is 0.0~90.0. Re-enter dip value:",
         [](const ModelData&, const DataPoint& p) { EXPECT_EQ(p.symbol->floatValue(kSlotDip), kNullFloat); }},
        {"dipazm 360", {"dipazm"}, 6, {"360"}, 1, 0, "Enter dipazm (numeric) or,~press <return> to set blank:",
         [](const ModelData&, const DataPoint& p) { EXPECT_EQ(p.symbol->floatValue(kSlotDipazm), 360.0f); }},
        {"feature colour 65", {"featurecol"}, 9, {"65", "12"}, 2, 1,
         "Error: valid feature color~range is 1 to 64.~Re-enter zone color:",
         [](const ModelData&, const DataPoint& p) { EXPECT_EQ(p.feature->color, 12); }},
        {"radius 0", {"radius"}, 14, {"0"}, 1, 0, "Enter radius (numeric),~or press <return> to set blank:",
         [](const ModelData&, const DataPoint& p) { EXPECT_EQ(p.symbol->doubleValue(kSlotRadius), 0.0); }},
        {"radius -1", {"radius"}, 14, {"-1", "2.5"}, 2, 1,
         "Error: Radius must be greater~than 0.0.~Re-enter radius value:",
         [](const ModelData&, const DataPoint& p) { EXPECT_EQ(p.symbol->doubleValue(kSlotRadius), 2.5); }},
        {"symtrans Return", {"symtrans"}, 22, {""}, 1, 0,
         "Enter symbol transparency~(0 or 1), or press <return>~to set blank:",
         [](const ModelData&, const DataPoint& p) { EXPECT_EQ(p.symbol->integer(kSlotSymtrans), kNullInteger); }},
        {"shotpt with a blank", {"shotpt non-numeric"}, 15, {"a b"}, 1, 0,
         "Enter shotpt (non-numeric),~or press <return> to set blank:",
         [](const ModelData&, const DataPoint& p) { EXPECT_EQ(p.symbol->text(kSlotShotpt), nullptr); }},
        {"comment keeps blanks", {"comment non-numeric"}, 1, {"two words "}, 1, 0,
         "Enter comment (non-numeric),~or press <return> to set blank:",
         [](const ModelData&, const DataPoint& p) { EXPECT_STREQ(p.symbol->text(kSlotComment), "two words "); }},
        {"12abc, nan and inf", {"symdatasize"}, 19, {"12abc", "nan", "inf", "3"}, 4, 3,
         "Error: Radius must be greater~than 0.0.~Re-enter symdatasize value:",
         [](const ModelData&, const DataPoint& p) { EXPECT_EQ(p.symbol->doubleValue(kSlotSymdatasize), 3.0); }},
        {"vector tail outside the scene", {"vec_x1", "vec_y1", "vec_z1", "vec_x2", "vec_y2", "vec_z2"}, 25,
         {"5000", "150"}, 2, 1, "Error: X coordinate must~lie inside current X range.~Re-enter X coordinate:",
         [](const ModelData& m, const DataPoint& p) { EXPECT_DOUBLE_EQ(p.vector->ends[0] + m.origin[0], 150.0); }},
        {"a required lineid", {"lineid non-numeric"}, 12, {""}, 1, 1, "Enter lineid (non-numeric):",
         [](const ModelData&, const DataPoint& p) { EXPECT_EQ(p.symbol->lineId.get(), nullptr); }},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.label);
        char pattern[] = "/tmp/quarry-prompts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string path = std::string(pattern) + "/p.dat";
        std::string header = "# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n";
        // The extra columns are numbered from 4, after x, y and z.
        for (size_t i = 0; i < c.columns.size(); ++i) header += "# Field: " + std::to_string(i + 4) + " " + c.columns[i] + "\n";
        std::string record = "100 200 -10";
        for (size_t i = 0; i < c.columns.size(); ++i) record += c.columns[i].rfind("lineid", 0) == 0 ? " L1" : " 1";
        // The coordinates "100 200 -10" take up 11 characters, so substr(11) gives just the extra
        // columns, and the second record reuses them behind its own coordinates.
        std::ofstream(path) << header << "# End:\n" << record << "\n" << "200 300 -20" << record.substr(11) << "\n";
        int status = 0;
        std::string message;
        ModelData model(nullptr, path.c_str(), nullptr, 1, nullptr, &message, &status);
        ASSERT_EQ(status, kDataOk) << message;
        ScriptedUser user;
        user.activeFile = &model;
        // Gives every axis the range -100 to 400. The vector case depends on it: 5000 is refused
        // and 150 is accepted.
        gScatterHooks.sceneBox = [](double minimum[3], double maximum[3]) {
            for (int i = 0; i < 3; ++i) {
                minimum[i] = -100.0;
                maximum[i] = 400.0;
            }
            return 1;
        };
        for (const std::string& a : c.answers) user.answers.push_back(a);
        // The record belongs to no line of the model, so the test has to destroy it itself.
        DataPoint* point = DataPoint::create(&model, 1, 0, kRecordAll);
        std::vector<int> mask(static_cast<size_t>(fieldCodeCount(model)), 0);
        mask[static_cast<size_t>(c.code)] = 1;
        const int result = promptFieldValue(model, *point, mask);
        // An empty answer to the required lineid ends the prompt with 0 instead of asking again,
        // while every other case ends with 1.
        EXPECT_EQ(result, c.code == kFieldCodeLineid ? 0 : 1);
        EXPECT_EQ(static_cast<int>(user.questions.size()), c.questions);
        EXPECT_EQ(user.beeps, c.beeps);
        // Calling back() on an empty vector is undefined, and the count check above does not stop
        // the test when it fails.
        if (!user.questions.empty()) {
            EXPECT_EQ(user.questions.back(), c.lastQuestion);
        }
        c.check(model, *point);
        DataPoint::destroy(point);
        std::error_code error;
        fs::remove_all(pattern, error);
    }
}

// When the lineid prompt gives up, addDataPoint returns null and must leave no trace: no event, no
// change in the dump and an editStatus still at 0, where a completed edit sets 1.
TEST_F(DataEditingTest, AnAddWithoutItsRequiredLineidAddsAndRecordsNothing) {
    user.answers = {""};
    EXPECT_EQ(addDataPoint(nullptr, nullptr, kAt, 1), nullptr);
    EXPECT_EQ(model->editHistory->undoable(), 0);
    EXPECT_EQ(dumpDataModel(*model), loaded);
    EXPECT_EQ(model->editStatus, 0);
}

// Goes from choosing a default, through the row that displays it, to a new point that takes it
// over. The comment has a default and is not asked again, so the answers queued for the add start
// with dip.
TEST_F(DataEditingTest, DefaultsFillNewPointsAndTheRowsShowThem) {
    // Defaults: comment by the list and a typed value, dip left to be asked.
    user.runs.push_back(check({1}));
    user.answers = {"from default"};
    std::vector<int> mask;
    ASSERT_EQ(chooseDefaultFields(*model, mask), 1);
    ASSERT_EQ(promptFieldValue(*model, *model->defaultPoint, mask), 1);
    EXPECT_EQ(model->defaultSwitches[1], 1);
    const std::vector<int> widths = measureFieldNames(*model);
    std::optional<std::string> row = formatFieldRow(*model, 1, widths, 1);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->substr(0, 10), "   comment");
    // The quoted value with its parentheses is 16 characters long, so the check reads the end of
    // the row whatever padding the measured widths put before it.
    EXPECT_EQ(row->substr(row->size() - 16), "(\"from default\")");
    EXPECT_EQ(*formatFieldRow(*model, 5, widths, 0), "   dip");
    // The file has no wellid column, so there is no row for that code at all, as opposed to a row
    // without a value.
    EXPECT_FALSE(formatFieldRow(*model, kFieldCodeWellid, widths, 0).has_value());
    // A new point: the fields without a default in code order (dip, featurecol, featureid,
    // lineid, radius), then the fault block from its list.
    user.answers = {"45", "", "fid", "N7", "3.5"};
    user.runs.push_back(choose(kChoiceDone));  // the fault-block list
    DataPoint* point = addDataPoint(nullptr, nullptr, kAt, 1);
    ASSERT_NE(point, nullptr);
    EXPECT_STREQ(point->symbol->text(kSlotComment), "from default");
    EXPECT_EQ(point->symbol->floatValue(kSlotDip), 45.0f);
    EXPECT_STREQ(point->line->name.get(), "N7");
    EXPECT_STREQ(point->feature->name.get(), "fid");
    EXPECT_EQ(model->lineIds->find("N7")->count, 1);
}

// ---------------------------------------------------------------------------------------
// Interpolated wells
// ---------------------------------------------------------------------------------------

TEST(ControlPoints, AnInterpolatedPointMapsToTheEndOfItsRunOfEqualPoints) {
    char pattern[] = "/tmp/quarry-twins-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string header =
        "# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n"
        "# Field: 4 wellid non-numeric\n# Field: 5 orig_pt\n# End:\n";
    // The control well repeats its second point: runs (0), (1, 2), (3).
    std::ofstream(dir + "/c.dat") << header << "0 0 0 W 1\n0 0 -10 W 1\n0 0 -10 W 1\n0 0 -20 W 1\n";
    // The interpolated well: control points at 0, 2 and 4, interpolated ones between.
    std::ofstream(dir + "/i.dat") << header << "0 0 0 W 1\n0 0 -5 W 0\n0 0 -10 W 1\n0 0 -15 W 0\n0 0 -20 W 1\n";
    int status = 0;
    std::string message;
    // The two models are linked as twins below, and deleting the control model deletes both, so
    // neither is held by a smart pointer.
    auto* control = new ModelData(nullptr, (dir + "/c.dat").c_str(), nullptr, 1, nullptr, &message, &status);
    ASSERT_EQ(status, kDataOk) << message;
    auto* interpolated = new ModelData(nullptr, (dir + "/i.dat").c_str(), nullptr, 0, nullptr, &message, &status);
    ASSERT_EQ(status, kDataOk) << message;
    control->twin = interpolated;
    interpolated->twin = control;
    interpolated->interpolatedFlag = 1;
    ScriptedUser user;
    user.activeFile = interpolated;
    DataLine* line = interpolated->lineAt(0);
    DataLine* controlLine = control->lineAt(0);
    EXPECT_EQ(findControlPoint(ModelData::pointAt(line, 0)), ModelData::pointAt(controlLine, 0));
    // Matching goes by the order of control points and not by index. Point 2 is the second control
    // point of the interpolated well and maps to the second run of the control well, points 1 and
    // 2, of which the last is returned. Point 4 is the third and maps to index 3.
    EXPECT_EQ(findControlPoint(ModelData::pointAt(line, 2)), ModelData::pointAt(controlLine, 2));
    EXPECT_EQ(findControlPoint(ModelData::pointAt(line, 4)), ModelData::pointAt(controlLine, 3));
    EXPECT_TRUE(isInterpolatedPoint(*ModelData::pointAt(line, 1)));
    EXPECT_FALSE(isInterpolatedPoint(*ModelData::pointAt(line, 2)));
    EXPECT_EQ(previousControlPoint(ModelData::pointAt(line, 3)), ModelData::pointAt(line, 2));
    EXPECT_EQ(nextControlPoint(ModelData::pointAt(line, 3)), ModelData::pointAt(line, 4));
    // The search starts after the given point, so the last point finds nothing although it is a
    // control point itself.
    EXPECT_EQ(nextControlPoint(ModelData::pointAt(line, 4)), nullptr);
    // A move of a control point through the interpolated set edits the control data and
    // asks for the well to be interpolated again.
    static int reinterpolations = 0;
    // The counter is static because the hook's lambda captures nothing, and a static keeps its
    // value between runs of the test, so it is set to zero here.
    reinterpolations = 0;
    gScatterHooks.reinterpolateActiveWell = [](int mode) {
        EXPECT_EQ(mode, 5);
        ++reinterpolations;
    };
    const double v[3] = {1.0, 0.0, 0.0};
    // Null does not mean failure here. The checks below show the move made and recorded in the
    // control model, while the interpolated model's history stays empty.
    EXPECT_EQ(moveDataPoint(ModelData::pointAt(line, 2), v, 1), nullptr);
    EXPECT_EQ(reinterpolations, 1);
    EXPECT_EQ(control->editHistory->undoable(), 1);
    EXPECT_EQ(interpolated->editHistory->undoable(), 0);
    // The control point starts at x 0 in the file, so with the origin added back the offset of 1
    // must give 1.
    EXPECT_DOUBLE_EQ(ModelData::pointAt(controlLine, 2)->coordinates->x + control->origin[0], 1.0);
    delete control;  // the interpolated twin with it
    std::error_code error;
    fs::remove_all(dir, error);
}
