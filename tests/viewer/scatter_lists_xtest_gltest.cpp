// The scattered-data library's questions answered at the real X server: its selection lists
// run as the viewer's pop-ups (the hooks start-up installs) while a user thread clicks their
// rows through XTest, and its typed questions read the keys the user thread taps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "scatter/data_saving.h"
#include "scatter/edit_state.h"
#include "scatter/id_menus.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "scatter/scatter_test_support.h"
#include "support/data_model_dump.h"
#include "support/list_windows.h"
#include "tools/lib/scatter_writer.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/shell/messages.h"

namespace {

using testsupport::ListWindow;
using testsupport::UserThread;

// Every run of a selection list, counted on the way to the viewer's own runner: a sticky list
// is run (and its window opened) once per click.
std::atomic<int> gListRuns{0};
int (*gViewerRunner)(ChoiceList&, int, int) = nullptr;
int countedRun(ChoiceList& list, int x, int y) {
    ++gListRuns;
    return gViewerRunner(list, x, y);
}

class ScatterListsXTest : public testsupport::ListsOverViewerTest {
protected:
    void SetUp() override {
        ListsOverViewerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        saved_ = gScatterHooks;
        installScatterHooks();
        gViewerRunner = gScatterHooks.runChoiceList;
        gScatterHooks.runChoiceList = countedRun;
        gListRuns = 0;
    }
    void TearDown() override {
        gScatterHooks = saved_;
        ListsOverViewerTest::TearDown();
    }

    // Waits for run `run` (from 1) of a list and clicks row i of its `rows` rows; the window
    // of the list's previous run (stale) does not count. The window clicked.
    ListWindow clickRowOfRun(int run, int rows, int i, const std::vector<unsigned long>& stale = {}) {
        testsupport::waitUntil([&] { return gListRuns.load() >= run; }, testsupport::kStepWaitMs);
        ListWindow box = testsupport::waitForListWindow(user_, testsupport::kPopupTitle, stale);
        if (box.id == 0) {
            ADD_FAILURE() << "run " << run << " showed no list";
            return box;
        }
        testsupport::clickPopupRow(user_, box, rows, i);
        return box;
    }

    ScatterHooks saved_;
};

std::vector<std::string> zNames(const ModelData& model) {
    std::vector<std::string> names;
    for (int column : model.coordinates->zColumns) names.push_back(model.column(column)->name);
    return names;
}

}  // namespace

TEST_F(ScatterListsXTest, ZFieldPopUpTakesTheClickedColumnsAndShowsTheirChecks) {
    auto model = scattertest::makeModel("two.dat", {{"x"}, {"y"}, {"z"}, {"time"}, {"a"}, {"b"}});
    // Rows: z, time, a, b, "---", "Select all above", "Unselect all above", "No more selections".
    constexpr int kRows = 8;
    int timeInk = -1, bInk = -1;
    UserThread clicks([&] {
        const ListWindow first = clickRowOfRun(1, kRows, 1);  // time
        // The list shown again carries the check of "time" and none on "b".
        testsupport::waitUntil([&] { return gListRuns.load() >= 2; }, testsupport::kStepWaitMs);
        const ListWindow second = testsupport::waitForListWindow(user_, testsupport::kPopupTitle, {first.id});
        ASSERT_NE(0UL, second.id);
        EXPECT_TRUE(testsupport::restOnUnlitRow(user_, second, kRows, 4)) << "a row stayed lit";
        timeInk = testsupport::popupCheckInk(user_, second, kRows, 1);
        bInk = testsupport::popupCheckInk(user_, second, kRows, 3);
        testsupport::clickPopupRow(user_, second, kRows, 2);  // a
        clickRowOfRun(3, kRows, 7, {first.id, second.id});  // No more selections
    });
    const int position[2] = {300, 700};
    const int claimed = model->claimColumns(nullptr, position, nullptr);
    clicks.join();
    EXPECT_EQ(claimed, 7);
    EXPECT_EQ(gListRuns.load(), 3);
    EXPECT_EQ(zNames(*model), (std::vector<std::string>{"time", "a"}));
    EXPECT_EQ(model->coordinates->z, scattertest::columnIndex(*model, "z")) << "z was not clicked: it stays";
    EXPECT_FALSE(model->time) << "the time column became a Z column";
    EXPECT_GT(timeInk, 3) << "the clicked row shows its check";
    EXPECT_EQ(bInk, 0);
}

TEST_F(ScatterListsXTest, LineIdFilterHidingOneIdAnswersAChange) {
    ModelData model;
    model.setPath("wells.dat");
    ensureIdList(model.lineIds);
    model.lineIds->add("B", 0, 3);
    model.lineIds->add("A", 0, 1);
    model.lineIds->add("", 0, 2);
    // Rows: null, A, B, "---", "Select all above", "Unselect all above", "No more selections".
    constexpr int kRows = 7;
    UserThread clicks([&] {
        const ListWindow first = clickRowOfRun(1, kRows, 2);  // B: shown, clicked hidden
        clickRowOfRun(2, kRows, 6, {first.id});
    });
    EXPECT_EQ(chooseShownLineIds(&model), 1);
    clicks.join();
    EXPECT_EQ(model.lineIds->find("B")->shown, 0);
    EXPECT_EQ(model.lineIds->find("A")->shown, 1);

    // Only "No more selections": nothing changed.
    UserThread done([&] { clickRowOfRun(3, kRows, 6); });
    EXPECT_EQ(chooseShownLineIds(&model), 0);
    done.join();
    EXPECT_EQ(model.lineIds->find("B")->shown, 0);
}

TEST_F(ScatterListsXTest, FeatureColourSixtyFiveIsRefusedThenATypedColourIsTaken) {
    ModelData model;
    model.setPath("wells.dat");
    ensureIdList(model.featureIds);
    model.feature = std::make_unique<FeatureRole>(&model);
    model.feature->useCounts[1] = 3;
    const std::string refusal = "Error: not a legal value~Select feature color (1 - 64),~or blank for program to define.";
    bool refused = false;
    UserThread keys([&] {
        auto type = [&](const std::string& text) {
            for (char ch : text) {
                const char keysym[2] = {ch, 0};
                user_.tapKey(keysym);
            }
            user_.tapKey("Return");
        };
        testsupport::waitUntil([] { return shownMessageText() == "Enter a non-numeric featureid,~then press <return>:"; },
                               testsupport::kStepWaitMs);
        type("NewF");
        testsupport::waitUntil(
            [] { return shownMessageText() == "Enter an integer~feature color (1 - 64),~or blank for program to define:"; },
            testsupport::kStepWaitMs);
        type("65");
        refused = testsupport::waitUntil([&] { return shownMessageText() == refusal; }, testsupport::kStepWaitMs);
        type("7");
    });
    std::optional<std::string> name;
    int color = 0;
    EXPECT_EQ(chooseFeatureIdAndColor(&model, 1, name, color), 0);
    keys.join();
    EXPECT_TRUE(refused) << "the refusal was not shown; last: " << shownMessageText();
    EXPECT_EQ(name, "NewF");
    EXPECT_EQ(color, 7);
}

namespace {

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// The save options offered for an edited data file, answered by a real click beside the
// pop-up: with the exit flag the exit is cancelled (nothing saved, the file byte for byte as
// it was, no temporary file left, the edit kept and the program running on); without it, a
// click outside is the separator and the options come again until one is chosen.
TEST_F(ScatterListsXTest, AClickOutsideTheSaveOptionsSavesNothingAndKeepsTheEdit) {
    const std::filesystem::path file = dir_ / "edited.dat";
    tools::ScatterFilePlan plan;
    plan.lines = 2;
    plan.pointsPerLine = 4;
    ASSERT_TRUE(tools::writeScatterFile(file.string(), plan));
    const std::string before = fileBytes(file);
    std::string message;
    int status = 0;
    ModelData model(nullptr, file.string().c_str(), "\"z\"", 1, nullptr, &message, &status);
    ASSERT_EQ(status, 7) << message;
    DataPoint* point = ModelData::pointAt(model.lineAt(0), 0);
    ASSERT_NE(point, nullptr);
    const double lift[3] = {0.0, 0.0, 25.0};
    model.movePoint(point, lift, 0, nullptr);
    ASSERT_EQ(model.editStatus, 1);

    // Rows with the exit flag: save to, save as, "---", "Cancel exit", "Exit without save".
    auto clickBeside = [&](int run, const std::vector<unsigned long>& stale) {
        testsupport::waitUntil([&] { return gListRuns.load() >= run; }, testsupport::kStepWaitMs);
        const ListWindow box = testsupport::waitForListWindow(user_, testsupport::kPopupTitle, stale);
        if (box.id == 0) {
            ADD_FAILURE() << "run " << run << " showed no save options";
            return box;
        }
        user_.glideTo(box.x + box.width + 60, box.y + box.height / 2);
        user_.click(1);
        return box;
    };
    int exitFlag = 1;
    ListWindow first;
    UserThread outside([&] { first = clickBeside(1, {}); });
    const int answer = askSaveEditedData(&model, 0, &exitFlag);
    outside.join();
    EXPECT_EQ(answer, 3) << "a click outside with the exit flag is \"Cancel exit\"";
    EXPECT_EQ(exitFlag, 0) << "the program must run on";
    EXPECT_EQ(gListRuns.load(), 1);
    EXPECT_EQ(model.editStatus, 1) << "the edit is kept for a later save";
    EXPECT_EQ(point->edited, 1);
    EXPECT_EQ(fileBytes(file), before) << "nothing may be saved";
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), "edited.dat") << "a temporary file was left";
    }
    EXPECT_EQ(entries, 1);

    // Without the exit flag the click outside asks again; "Cancel save" (row 3 of 4) ends it.
    UserThread again([&] {
        const ListWindow second = clickBeside(2, {first.id});
        testsupport::waitUntil([&] { return gListRuns.load() >= 3; }, testsupport::kStepWaitMs);
        const ListWindow third =
            testsupport::waitForListWindow(user_, testsupport::kPopupTitle, {first.id, second.id});
        ASSERT_NE(third.id, 0UL) << "the options did not come again";
        testsupport::clickPopupRow(user_, third, 4, 3);
    });
    EXPECT_EQ(chooseSaveOption(nullptr, &model, 1, "Data file edited:", 300, 250), 0);
    again.join();
    EXPECT_EQ(gListRuns.load(), 3);
    EXPECT_EQ(model.editStatus, 1);
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(user_.findWindow(testsupport::kPopupTitle), 0UL) << "the options stay on the screen";
}

TEST_F(ScatterListsXTest, AHistoryRowClickedUndoesBackToIt) {
    char pattern[] = "/tmp/quarry-history-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/h.dat";
    std::ofstream(path) << "# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n"
                        << "# Field: 3 z\n# Field: 4 lineid non-numeric\n# End:\n1 1 -1 A\n2 1 -2 A\n3 1 -3 B\n";
    int status = 0;
    std::string message;
    ModelData model(nullptr, path.c_str(), "\"z\"", 1, nullptr, &message, &status);
    ASSERT_EQ(status, kDataOk) << message;
    const std::string loaded = testsupport::dumpDataModel(model);
    const double v[3] = {1.0, 0.0, 0.0};
    model.movePoint(ModelData::pointAt(model.lineAt(0), 0), v, 1, nullptr);
    model.unlinkPoint(ModelData::pointAt(model.lineAt(0), 1), 1, nullptr);
    model.unlinkLine(ModelData::pointAt(model.lineAt(1), 0), 1, nullptr);
    model.editHistory->undo();
    // Rows: "3) ...", "2) ..." (the cursor, checked), "1) ...", "0) Undo all", "---",
    // "No selection".
    constexpr int kRows = 6;
    UserThread clicks([&] { clickRowOfRun(1, kRows, 3); });
    EXPECT_EQ(model.editHistory->historyMenu(), -2);
    clicks.join();
    EXPECT_EQ(testsupport::dumpDataModel(model), loaded);
    EXPECT_EQ(model.editHistory->redoable(), 3);
    std::error_code error;
    std::filesystem::remove_all(pattern, error);
}
