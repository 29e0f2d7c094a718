// Black-box: quarry started on a base data file and a well's control data (control.dat, one
// well of 300 points), the well interpolated by a click on WELL POSITIONING's " Interpolate
// existing well" and a typed name (twin.dat, written by a stand-in interpolator on PATH), and
// a point added with " Add point" (Ctrl+F) to one member of the pair, all at the real X server
// (XTest). Then each path that drops or replaces a member of the pair: " Add file" (Ctrl+B)
// unticking twin.dat, which takes its control data with it; " Interpolate existing well"
// switched off; a point deleted through the interpolated set, which interpolates the well
// again over twin.dat; " Create tielines", whose result (a stand-in tie-line program)
// replaces twin.dat and its control data. Each offers to save the edited member first:
// "Keep the file" keeps everything (the exit offer then saves it), a save writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/data_records.h"
#include "support/list_windows.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/user_script.h"
#include "support/wellpath_stand_in.h"
#include "support/xtest_driver.h"
#include "tools/lib/annotation_writer.h"
#include "tools/lib/bwd_writer.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;
using testsupport::ListWindow;

namespace {

// What asks for another name after " Save as..." refused one, under the refusal.
constexpr const char* kAskedAgain = "\nEnter another name:";

constexpr int kRecords = 300;
// The model window fills 900 x 800 pixels at the screen's top-left corner: its middle shows
// the middle of the well's straight line. The menu window stands at (970, 0), 310 x 1024.
constexpr int kCentreX = 450;
constexpr int kCentreY = 400;
constexpr int kMenuLeft = 970;

// The offer before a drop: "Save to", "Save as...", "---", "Keep the file", "Drop without
// saving"; without "Save to" where the set's own file is about to be written over.
constexpr int kDropRows = 5;
constexpr int kDropSaveTo = 0;
constexpr int kDropKeep = 3;
// The exit offer: "Save to", "Save as...", "---", "Cancel exit", "Exit without save".
constexpr int kExitRows = 5;
constexpr int kExitSaveTo = 0;

enum class TwinPath { AddFile, InterpolationOff, InterpolatedAgain, TieLines };
enum class Answer { Keep, Save };

struct TwinCase {
    TwinPath path;
    Answer answer;
};

class TwinEditsOnScreen : public ::testing::TestWithParam<TwinCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        tools::ScatterFilePlan plan;
        plan.lines = 1;
        plan.pointsPerLine = kRecords;
        plan.featureIds = true;
        for (const char* name : {"base.dat", "control.dat", "tied.dat"})
            ASSERT_TRUE(tools::writeScatterFile((dir_ / name).string(), plan));
        fs::create_directories(dir_ / "tmp");
        ASSERT_TRUE(testsupport::writeWellPathStandIn(dir_ / "bin"));
        // The tie-line program's stand-in notes that it ran and names tied.dat as its result.
        std::ofstream(dir_ / "bin" / "dazedidoz") << "#!/bin/sh\n"
                                                     "printf '%s\\n' \"$@\" > \"$TIE_ARGS\"\n"
                                                     "echo \"$TIE_RESULT\" > \"$2\"\n";
        fs::permissions(dir_ / "bin" / "dazedidoz", fs::perms::owner_all);
    }

    // quarry on base.dat and control.dat (or the given group), control.dat the active edit
    // file, the 3D cursor on at the box's lowest corner (an added point lies away from the
    // middle), WELL POSITIONING on show.
    void start(const std::string& files = "'base.dat control.dat'", const std::string& editFile = "control.dat",
               const std::string& moreArguments = "") {
        const std::string bin = (dir_ / "bin").string();
        const std::string environment =
            "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0 PATH=" + bin + ":/usr/bin:/bin" +
            " SV_TMPDIR=" + (dir_ / "tmp").string() + " WELLPATH_ARGS=" + (dir_ / "args.txt").string() +
            " WELLPATH_FAIL_FILE=" + failFile().string() +
            " TIE_ARGS=" + tieArgs().string() + " TIE_RESULT=" + (dir_ / "tied.dat").string() + moreEnvironment_;
        ASSERT_TRUE(quarry_.start(dir_, environment,
                                  files + " -v 'dataeditfile " + editFile + "' -v 'cursor3d 1' "
                                  "-v 'xcursor3d 0' -v 'ycursor3d 0' -v 'zcursor3d -1e9' -v 'initmenu wellpos' "
                                  "-vo out.vue" + moreArguments));
        ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(dir_ / "out.vue", "initmenu") == "wellpos"; },
                                           testsupport::kStartWaitMs))
            << quarry_.errors() << logTail();
    }
    fs::path tieArgs() const { return dir_ / "tie_args.txt"; }
    // How a refusal names the file another name reaches, after that name.
    std::string reaching(const std::string& file) const { return "\n(" + (dir_ / file).string() + ")"; }
    // While this file exists the interpolator fails with the code it holds.
    fs::path failFile() const { return dir_ / "wellpath_fails"; }

    int records(const std::string& name) const {
        return fs::exists(dir_ / name) ? testsupport::countDataRecords(testsupport::readAll(dir_ / name)) : -1;
    }
    std::string logTail() const { return quarry_.logTail(); }
    int logCount(const std::string& text) const { return quarry_.logCount(text); }
    bool waitForLogCount(const std::string& text, int count) const {
        return testsupport::waitUntil([&] { return logCount(text) >= count; }, testsupport::kStepWaitMs);
    }
    void withModifier(const char* modifier, const char* key) { testsupport::tapWithModifier(user_, modifier, key); }
    void keyOverModel(const char* key, const char* modifier = nullptr) {
        user_.moveTo(kCentreX, kCentreY);
        if (modifier != nullptr) {
            withModifier(modifier, key);
        } else {
            user_.tapKey(key);
        }
    }
    void clickAt(int x, int y) {
        user_.moveTo(x, y);
        user_.click(1);
    }

    // " Interpolate existing well" clicked (its box 9 left of and 10 below the place its
    // builder gives, 39, 544) and name typed for the output.
    void askInterpolation(const std::string& name) {
        const int before = logCount("for interpolation output");
        clickAt(kMenuLeft + 39 - 9, 1024 - (544 - 10));
        ASSERT_TRUE(waitForLogCount("for interpolation output", before + 1)) << logTail();
        testsupport::typeText(user_, name + "\r");
    }
    // The interpolation into twin.dat.
    void interpolate() {
        const int before = logCount("successfully interpolated.");
        askInterpolation("twin");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitForLogCount("successfully interpolated.", before + 1)) << logTail();
        ASSERT_EQ(records("twin.dat"), records("control.dat") + (edited_ ? 1 : 0)) << "the interpolator copied the input";
    }
    // " Add point" (Ctrl+F) to the active edit file: at the end of the well "L1" (one well
    // only, so that the interpolation asks for none), no feature.
    void addPoint() {
        // Each text counted from its own count: a message may be logged more than once.
        const int added = logCount("Data point added.");
        const int feature = logCount("Enter featureid (non-numeric),");
        const int lineid = logCount("Enter lineid (non-numeric):");
        keyOverModel("f", "Control_L");
        ASSERT_TRUE(waitForLogCount("Enter featureid (non-numeric),", feature + 1)) << logTail();
        testsupport::typeText(user_, "\r");
        ASSERT_TRUE(waitForLogCount("Enter lineid (non-numeric):", lineid + 1)) << logTail();
        testsupport::typeText(user_, "L1\r");
        ASSERT_TRUE(waitForLogCount("Data point added.", added + 1)) << logTail();
        edited_ = true;
    }
    // Picking mode (Shift+`), delete mode (Alt+D), a right click on the middle of the well.
    void deleteMiddlePoint() { ASSERT_TRUE(testsupport::deletePointAt(user_, quarry_, kCentreX, kCentreY)); }
    // " Add file" (Ctrl+B): twin.dat (the fourth .dat row, after base, control and tied) unticked, "No more selections". A
    // data file as the primary model offers the expand row: 15 rows and six fixed rows.
    void untickTwinInAddFile() {
        keyOverModel("b", "Control_L");
        ListWindow side, list;
        ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list)) << logTail();
        testsupport::clickScrollRow(user_, list, 15, 6, 3, false);
        testsupport::clickScrollRow(user_, list, 15, 6, 5, true);
    }
    // EDIT DATA (Ctrl+2), then " Create tielines" (its key box at the place its builder gives,
    // 55, 246).
    void createTieLines() {
        // The menu window drawn anew, and done drawing (the same twice running).
        const auto menu = [&] { return user_.readScreen(kMenuLeft, 0, 310, 1024); };
        const std::vector<unsigned> wellMenu = menu();
        keyOverModel("2", "Control_L");
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                const std::vector<unsigned> now = menu();
                return now != wellMenu && now == menu();
            },
            testsupport::kStepWaitMs))
            << "EDIT DATA is not shown";
        clickAt(kMenuLeft + 55 - 17, 1023 - (246 - 10));
    }

    // The menu window once it changed from before and is done drawing (the same twice
    // running).
    std::vector<unsigned> menuPixels() { return user_.readScreen(kMenuLeft, 0, 310, 1024); }
    testing::AssertionResult waitForMenuChange(const std::vector<unsigned>& before) {
        if (testsupport::waitUntil(
                [&] {
                    const std::vector<unsigned> now = menuPixels();
                    return now != before && now == menuPixels();
                },
                testsupport::kStepWaitMs))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the menu window did not change";
    }
    // The " Interpolate existing well" toggle's box as the screen shows it, once drawn.
    std::vector<unsigned> interpolateToggle() {
        const auto box = [&] { return user_.readScreen(kMenuLeft + 39 - 20, 1024 - 544 - 6, 24, 24); };
        std::vector<unsigned> shown = box();
        testsupport::waitUntil(
            [&] {
                const std::vector<unsigned> now = box();
                const bool same = now == shown;
                shown = now;
                return same;
            },
            testsupport::kStepWaitMs);
        return shown;
    }

    ListWindow waitForOffer(const std::vector<unsigned long>& stale = {}) {
        ListWindow offer = testsupport::waitForListWindow(user_, testsupport::kPopupTitle, stale);
        EXPECT_NE(offer.id, 0UL) << "no save options came; log:\n" << logTail();
        return offer;
    }
    // The offer before the drop once it is on the screen with its message posted, answered by
    // a click on row of its rows.
    void answerDropOffer(const char* message, int rows, int row) {
        const ListWindow offer = waitForOffer();
        ASSERT_NE(offer.id, 0UL);
        EXPECT_TRUE(quarry_.waitForLog(message)) << logTail();
        testsupport::clickPopupRow(user_, offer, rows, row);
    }
    // Esc over the model window, and "Save to" in each exit offer that comes (one per edited
    // member): the program ends with status 0.
    void exitSaving(int offers) {
        keyOverModel("Escape");
        std::vector<unsigned long> seen;
        for (int i = 0; i < offers; ++i) {
            const ListWindow offer = waitForOffer(seen);
            ASSERT_NE(offer.id, 0UL);
            seen.push_back(offer.id);
            testsupport::clickPopupRow(user_, offer, kExitRows, kExitSaveTo);
        }
        EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << "an offer too many or too few\n" << logTail();
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
    bool edited_ = false;
    // More variables for quarry's environment (" NAME=value" each).
    std::string moreEnvironment_;
};

const char* const kKeptControl = "Data file \"control.dat\" has\nunsaved edits and stays\nloaded.";
const char* const kKeptTwin = "Data file \"twin.dat\" has\nunsaved edits and stays\nloaded.";

TEST_P(TwinEditsOnScreen, TheEditedMemberIsOfferedItsSaveAndKeptOrSaved) {
    const TwinCase c = GetParam();
    const bool keep = c.answer == Answer::Keep;
    start();
    if (HasFatalFailure()) return;
    const bool controlEdited = c.path == TwinPath::AddFile || c.path == TwinPath::TieLines;
    // The edit goes to the control data before the interpolation, or to the interpolated set
    // after it.
    if (controlEdited) addPoint();
    interpolate();
    if (!controlEdited) addPoint();
    if (HasFatalFailure()) return;

    switch (c.path) {
    case TwinPath::AddFile: {
        untickTwinInAddFile();
        answerDropOffer("Control data file edited.\nSelect save options.", kDropRows, keep ? kDropKeep : kDropSaveTo);
        if (HasFatalFailure()) return;
        if (keep) {
            ASSERT_TRUE(quarry_.waitForLog(kKeptControl)) << logTail();
            EXPECT_EQ(records("control.dat"), kRecords) << "nothing was saved";
            exitSaving(1);  // the control data still holds the point
        } else {
            EXPECT_TRUE(testsupport::waitUntil([&] { return records("control.dat") == kRecords + 1; },
                                               testsupport::kStepWaitMs));
            exitSaving(0);  // twin.dat went, and its control data with it
        }
        EXPECT_EQ(records("control.dat"), kRecords + 1);
        break;
    }
    case TwinPath::InterpolationOff: {
        clickAt(kMenuLeft + 39 - 9, 1024 - (544 - 10));
        answerDropOffer("Data file edited.\nSelect save options.", kDropRows, keep ? kDropKeep : kDropSaveTo);
        if (HasFatalFailure()) return;
        if (keep) {
            ASSERT_TRUE(quarry_.waitForLog(kKeptTwin)) << logTail();
            EXPECT_EQ(records("twin.dat"), kRecords);
            exitSaving(1);  // twin.dat still holds the point
        } else {
            EXPECT_TRUE(testsupport::waitUntil([&] { return records("twin.dat") == kRecords + 1; },
                                               testsupport::kStepWaitMs));
            exitSaving(0);
        }
        EXPECT_EQ(records("twin.dat"), kRecords + 1);
        EXPECT_EQ(records("control.dat"), kRecords);
        break;
    }
    case TwinPath::InterpolatedAgain: {
        // The deleted point goes from the control data, and the well is interpolated again
        // over twin.dat: "Save to" it is not offered, "Save as..." is.
        deleteMiddlePoint();
        answerDropOffer("Data file edited.\nSelect save options.", kDropRows - 1, keep ? kDropKeep - 1 : 0);
        if (HasFatalFailure()) return;
        if (keep) {
            ASSERT_TRUE(quarry_.waitForLog(kKeptTwin)) << logTail();
            EXPECT_TRUE(quarry_.waitForLog("Point has been deleted.\nUse \"undo\" to recover point.")) << logTail();
            EXPECT_EQ(logCount("line reinterpolated."), 0) << "the well was not interpolated again\n" << logTail();
            EXPECT_EQ(records("twin.dat"), kRecords) << "the well was interpolated again";
            // Both members keep their edits: twin.dat its point, control.dat the deletion.
            exitSaving(2);
            EXPECT_EQ(records("twin.dat"), kRecords + 1);
        } else {
            ASSERT_TRUE(quarry_.waitForLog("Please enter new .dat\nfile name to save, then\npress <return>:")) << logTail();
            testsupport::typeText(user_, "kept\r");
            EXPECT_TRUE(testsupport::waitUntil([&] { return records("twin.dat") == kRecords - 1; },
                                               testsupport::kStepWaitMs))
                << "the well was not interpolated again";
            EXPECT_TRUE(quarry_.waitForLog("Point has been deleted and\nline reinterpolated.")) << logTail();
            EXPECT_EQ(records("kept.dat"), kRecords + 1) << "the interpolated set's own point is saved";
            exitSaving(1);  // the control data's deletion
        }
        EXPECT_EQ(records("control.dat"), kRecords - 1);
        break;
    }
    case TwinPath::TieLines: {
        createTieLines();
        if (HasFatalFailure()) return;
        answerDropOffer("Control data file edited.\nSelect save options.", kDropRows, keep ? kDropKeep : kDropSaveTo);
        if (HasFatalFailure()) return;
        if (keep) {
            ASSERT_TRUE(quarry_.waitForLog(kKeptControl)) << logTail();
            EXPECT_FALSE(fs::exists(tieArgs())) << "the tie-line program ran";
            exitSaving(1);
        } else {
            EXPECT_TRUE(testsupport::waitUntil([&] { return fs::exists(tieArgs()); }, testsupport::kStepWaitMs))
                << "the tie-line program did not run";
            exitSaving(0);  // tied.dat took twin.dat's place, control.dat is saved
        }
        EXPECT_EQ(records("control.dat"), kRecords + 1);
        break;
    }
    }
}

std::string caseName(const ::testing::TestParamInfo<TwinCase>& info) {
    static const char* const kPaths[] = {"AddFile", "InterpolationOff", "InterpolatedAgain", "TieLines"};
    return std::string(kPaths[static_cast<int>(info.param.path)]) + (info.param.answer == Answer::Keep ? "Keep" : "Save");
}

// The other user's folder after the swap: its own file and the one he planted under the
// program's name, both as he left them.
void expectVictimWhole(const fs::path& victim) {
    EXPECT_EQ("keep\n", testsupport::readAll(victim / "keep.txt"));
    int planted = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(victim)) {
        if (entry.path().filename() == "keep.txt") continue;
        ++planted;
        EXPECT_EQ("not yours\n", testsupport::readAll(entry.path())) << entry.path();
    }
    EXPECT_EQ(1, planted) << "the file the other user put there is whole";
}

// Another user who may write the temporary directory renames the private folder that holds
// the edited control data away while the interpolator runs, and puts a link to someone else's
// folder at its name, holding a file of the copy's name (the stand-in plays him): the
// interpolator reads the user's own copy (the added point is in the output), and that
// folder's files stay whole; the viewer leaves only his link and the folder he moved, emptied.
class PrivateFolderOnScreen : public TwinEditsOnScreen {};

TEST_F(PrivateFolderOnScreen, TheInterpolatorsFolderSwappedForALinkLeavesThatFoldersFilesWhole) {
    const fs::path victim = dir_ / "victim";
    fs::create_directories(victim);
    std::ofstream(victim / "keep.txt") << "keep\n";
    moreEnvironment_ = " WELLPATH_SWAP=" + victim.string();
    start();
    if (HasFatalFailure()) return;
    addPoint();
    interpolate();
    if (HasFatalFailure()) return;
    expectVictimWhole(victim);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_ / "tmp")) {
        if (entry.is_symlink()) continue;
        const std::string name = entry.path().filename().string();
        EXPECT_NE(std::string::npos, name.find(".moved")) << name;
        EXPECT_TRUE(fs::is_empty(entry.path())) << name;
    }
    exitSaving(1);  // the control data's added point
}

// The same other user while the tie-line program runs: the program's result file is written,
// read and removed inside the folder the viewer holds, the result is loaded, and the file of
// the result file's name in the folder he linked stays whole.
TEST_F(PrivateFolderOnScreen, TheTieLineFolderSwappedForALinkLeavesThatFoldersFilesWhole) {
    const fs::path victim = dir_ / "victim";
    fs::create_directories(victim);
    std::ofstream(victim / "keep.txt") << "keep\n";
    std::ofstream(dir_ / "bin" / "dazedidoz", std::ios::trunc)
        << "#!/bin/sh\n"
           "printf '%s\\n' \"$@\" > \"$TIE_ARGS.part\"\n"
           "case \"$2\" in */*) d=$(dirname \"$2\") ;; *) d=. ;; esac\n"
           "d=$(cd \"$d\" && pwd -P)\n"
           "printf 'not yours\\n' > \"$TIE_VICTIM/$(basename \"$2\")\"\n"
           "mv \"$d\" \"$d.moved\" && ln -s \"$TIE_VICTIM\" \"$d\"\n"
           "echo \"$TIE_RESULT\" > \"$2\"\n"
           "mv \"$TIE_ARGS.part\" \"$TIE_ARGS\"\n";
    moreEnvironment_ = " TIE_VICTIM=" + victim.string();
    start();
    if (HasFatalFailure()) return;
    createTieLines();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(tieArgs()); }, testsupport::kStepWaitMs))
        << "the tie-line program did not run\n" << logTail();
    // The result the program named is read.
    EXPECT_TRUE(quarry_.waitForLog("fopen(\"" + (dir_ / "tied.dat").string() + "\", \"rb\")")) << logTail();
    expectVictimWhole(victim);
    // The viewer empties the folder once the result is loaded.
    const auto emptied = [&] {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_ / "tmp"))
            if (!entry.is_symlink() && !fs::is_empty(entry.path())) return false;
        return true;
    };
    EXPECT_TRUE(testsupport::waitUntil(emptied, testsupport::kStepWaitMs));
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_ / "tmp")) {
        if (entry.is_symlink()) continue;
        const std::string name = entry.path().filename().string();
        EXPECT_NE(std::string::npos, name.find(".moved")) << name;
    }
    exitSaving(0);
}

// The interpolated well as the primary data (its control data the primary file), saved under
// another name in the offer before it is interpolated again: the file cycle's entry, which
// the save gave the new name, names the new interpolation once it is on show.
class TwinPrimaryOnScreen : public TwinEditsOnScreen {};

TEST_F(TwinPrimaryOnScreen, TheCycleEntryNamesTheNewInterpolationAfterTheOldOneWasSavedAsAnother) {
    start("control.dat");
    if (HasFatalFailure()) return;
    interpolate();
    addPoint();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(dir_ / "out.vue", "#modelload") == "twin.dat"; },
                                       testsupport::kStepWaitMs))
        << "the interpolated well is not the primary data: " << testsupport::vueFileWord(dir_ / "out.vue", "#modelload");
    deleteMiddlePoint();
    answerDropOffer("Data file edited.\nSelect save options.", kDropRows - 1, 0);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(quarry_.waitForLog("Please enter new .dat\nfile name to save, then\npress <return>:")) << logTail();
    testsupport::typeText(user_, "kept\r");
    ASSERT_TRUE(testsupport::waitUntil([&] { return records("twin.dat") == kRecords - 1; }, testsupport::kStepWaitMs))
        << "the well was not interpolated again";
    EXPECT_EQ(records("kept.dat"), kRecords + 1);
    // The view is written after the frame that shows the new interpolation.
    const int frames = logCount("Rendering...");
    EXPECT_TRUE(waitForLogCount("Rendering...", frames + 1)) << logTail();
    EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(dir_ / "out.vue", "#modelload") == "twin.dat"; },
                                       testsupport::kStepWaitMs))
        << "the entry names " << testsupport::vueFileWord(dir_ / "out.vue", "#modelload");
    exitSaving(1);  // the control data's deletion
}

// Deleting a control point through the interpolated set interpolates the well again into
// twin.dat: in the offer for twin.dat's own edit, "Save as..." to twin.dat is refused with
// the reason and the name asked again (never "File saved to twin.dat." for a file the
// interpolation replaces at once); another name then keeps the edit.
class TwinOfferOnScreen : public TwinEditsOnScreen {};

TEST_F(TwinOfferOnScreen, SaveAsIntoTheFileInterpolatedAgainOrAnotherLoadedSetsIsRefusedAndAskedAgain) {
    start();
    if (HasFatalFailure()) return;
    interpolate();
    addPoint();
    if (HasFatalFailure()) return;
    deleteMiddlePoint();
    answerDropOffer("Data file edited.\nSelect save options.", kDropRows - 1, 0);  // "Save as..."
    if (HasFatalFailure()) return;
    const char* const kName = "Please enter new .dat\nfile name to save, then\npress <return>:";
    ASSERT_TRUE(waitForLogCount(kName, 1)) << logTail();
    testsupport::typeText(user_, "twin\r");
    EXPECT_TRUE(quarry_.waitForLog("Error: the well is interpolated\nagain into \"twin.dat\":\nsave the edits under\nanother name."))
        << logTail();
    ASSERT_TRUE(waitForLogCount(kAskedAgain, 1)) << "the name was not asked again\n" << logTail();
    EXPECT_EQ(logCount("File saved to\ntwin.dat."), 0) << logTail();
    EXPECT_EQ(logCount("wish to overwrite"), 0) << "the refused name reached the overwrite question\n" << logTail();
    EXPECT_EQ(records("twin.dat"), kRecords) << "twin.dat was written before the well was interpolated again";
    // The control data's file, which the interpolation reads, is another loaded set's.
    const std::string controlBefore = testsupport::readAll(dir_ / "control.dat");
    testsupport::typeText(user_, "control\r");
    EXPECT_TRUE(quarry_.waitForLog("Error: \"control.dat\" is\nloaded as another\ndata set: choose\nanother name."))
        << logTail();
    ASSERT_TRUE(waitForLogCount(kAskedAgain, 2)) << "the name was not asked again\n" << logTail();
    EXPECT_EQ(logCount("wish to overwrite"), 0) << "the refused name reached the overwrite question\n" << logTail();
    EXPECT_EQ(testsupport::readAll(dir_ / "control.dat"), controlBefore);
    testsupport::typeText(user_, "kept\r");
    EXPECT_TRUE(testsupport::waitUntil([&] { return records("twin.dat") == kRecords - 1; }, testsupport::kStepWaitMs))
        << "the well was not interpolated again";
    EXPECT_TRUE(quarry_.waitForLog("Point has been deleted and\nline reinterpolated.")) << logTail();
    EXPECT_EQ(records("kept.dat"), kRecords + 1) << "the interpolated set's own point is saved";
    exitSaving(1);  // the control data's deletion
    EXPECT_EQ(records("control.dat"), kRecords - 1);
}

// An interpolation output naming another loaded data set (base.dat, with or without an
// unsaved edit) is refused before the interpolator runs: base.dat stays as it is on disk
// and loaded with its edit, and the toggle is off again.
class TwinOutputOnScreen : public TwinEditsOnScreen {
protected:
    void outputNamingALoadedDataSet(bool baseEdited);
};

void TwinOutputOnScreen::outputNamingALoadedDataSet(bool baseEdited) {
    start("'base.dat control.dat'", baseEdited ? "base.dat" : "control.dat");
    if (HasFatalFailure()) return;
    if (baseEdited) {
        // A point added to base.dat, then control.dat made the active edit file: EDIT DATA
        // (Ctrl+2), " Active edit" (Alt+V, with two files the other one), WELL POSITIONING
        // (Ctrl+9).
        addPoint();
        if (HasFatalFailure()) return;
        std::vector<unsigned> before = menuPixels();
        keyOverModel("2", "Control_L");
        ASSERT_TRUE(waitForMenuChange(before)) << "EDIT DATA is not shown";
        before = menuPixels();
        keyOverModel("v", "Alt_L");
        ASSERT_TRUE(waitForMenuChange(before)) << "the active edit file did not change";
        before = menuPixels();
        keyOverModel("9", "Control_L");
        ASSERT_TRUE(waitForMenuChange(before)) << "WELL POSITIONING is not shown";
    }
    const std::string baseBefore = testsupport::readAll(dir_ / "base.dat");
    askInterpolation("base");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(quarry_.waitForLog("Error: Cannot overwrite loaded\ndata \"base.dat\"\nwith interpolated data.")) << logTail();
    EXPECT_EQ(logCount("wish to overwrite"), 0) << "asked to overwrite a loaded data set\n" << logTail();
    EXPECT_FALSE(fs::exists(dir_ / "args.txt")) << "the interpolator ran";
    EXPECT_EQ(testsupport::readAll(dir_ / "base.dat"), baseBefore);
    EXPECT_EQ(logCount("successfully interpolated."), 0);
    // The toggle is off again: a click switches it on and asks for the name again, which
    // left unsaid cancels.
    askInterpolation("");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(quarry_.waitForLog("Well interpolation cancelled.")) << logTail();
    // Nothing dropped: base.dat's edit is offered on the way out, and saved.
    exitSaving(baseEdited ? 1 : 0);
    EXPECT_EQ(records("base.dat"), kRecords + (baseEdited ? 1 : 0));
}

TEST_F(TwinOutputOnScreen, AnOutputNamingAnEditedLoadedDataSetIsRefusedBeforeTheProgramRuns) {
    outputNamingALoadedDataSet(true);
}

TEST_F(TwinOutputOnScreen, AnOutputNamingAnUneditedLoadedDataSetIsRefusedBeforeTheProgramRuns) {
    outputNamingALoadedDataSet(false);
}

// The interpolated well as the primary data (the file cycle's entry names twin.dat) and
// without edits of its own: deleting a control point through it interpolates the well again,
// and the new interpolation is on show (the active edit file, saved with Ctrl+S, holds the
// well without the point) with the toggle on.
TEST_F(TwinPrimaryOnScreen, ThePrimaryInterpolatedSetInterpolatedAgainIsShownWithItsToggleOn) {
    start("control.dat");
    if (HasFatalFailure()) return;
    const std::vector<unsigned> toggleOff = interpolateToggle();
    interpolate();
    if (HasFatalFailure()) return;
    const std::vector<unsigned> toggleOn = interpolateToggle();
    ASSERT_NE(toggleOn, toggleOff);
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(dir_ / "out.vue", "#modelload") == "twin.dat"; },
                                       testsupport::kStepWaitMs))
        << "the interpolated well is not the primary data: " << testsupport::vueFileWord(dir_ / "out.vue", "#modelload");
    deleteMiddlePoint();
    ASSERT_TRUE(quarry_.waitForLog("Point has been deleted and\nline reinterpolated.")) << logTail();
    EXPECT_EQ(records("twin.dat"), kRecords - 1);
    EXPECT_EQ(interpolateToggle(), toggleOn) << "the toggle shows no pair";
    keyOverModel("s", "Control_L");
    ASSERT_TRUE(quarry_.waitForLog("Please enter new .dat\nfile name to save, then\npress <return>:")) << logTail();
    testsupport::typeText(user_, "shown\r");
    EXPECT_TRUE(testsupport::waitUntil([&] { return records("shown.dat") == kRecords - 1; }, testsupport::kStepWaitMs))
        << "the set on show holds " << records("shown.dat") << " records";
    exitSaving(1);  // the control data's deletion
}

// Both members of the pair edited, twin.dat unticked in " Add file": its edits are dropped at
// the first offer, then control.dat is kept at the second. The pair stays as one, twin.dat
// with its edits, and the message says so (never "dropped"); the exit offers save both.
TEST_F(TwinOfferOnScreen, EditsDroppedThenTheirTwinKeptAreSaidKept) {
    start();
    if (HasFatalFailure()) return;
    addPoint();
    interpolate();
    addPoint();
    if (HasFatalFailure()) return;
    untickTwinInAddFile();
    const ListWindow first = waitForOffer();
    ASSERT_NE(first.id, 0UL);
    EXPECT_TRUE(quarry_.waitForLog("Data file edited.\nSelect save options.")) << logTail();
    testsupport::clickPopupRow(user_, first, kDropRows, kDropKeep + 1);  // "Drop without saving"
    const ListWindow second = waitForOffer({first.id});
    ASSERT_NE(second.id, 0UL);
    EXPECT_TRUE(quarry_.waitForLog("Control data file edited.\nSelect save options.")) << logTail();
    testsupport::clickPopupRow(user_, second, kDropRows, kDropKeep);
    ASSERT_TRUE(quarry_.waitForLog(kKeptControl)) << logTail();
    EXPECT_TRUE(quarry_.waitForLog("Edits of \"twin.dat\"\nkept with it.")) << logTail();
    EXPECT_EQ(logCount("dropped."), 0) << logTail();
    exitSaving(2);
    EXPECT_EQ(records("twin.dat"), kRecords + 2) << "twin.dat's own point was lost";
    EXPECT_EQ(records("control.dat"), kRecords + 1);
}

// After " Control" the control data stands in the list and the edited interpolated set is
// its twin: the toggle still shows the pair, and the exit offer for the interpolated set
// says it is the interpolated data.
TEST_F(TwinOfferOnScreen, TheExitOfferNamesTheHiddenInterpolatedSetByItsRole) {
    start();
    if (HasFatalFailure()) return;
    const std::vector<unsigned> toggleOff = interpolateToggle();
    interpolate();
    addPoint();
    if (HasFatalFailure()) return;
    const std::vector<unsigned> toggleOn = interpolateToggle();
    ASSERT_NE(toggleOn, toggleOff);
    clickAt(kMenuLeft + 191 - 9, 1024 - (516 - 10));  // " Control"
    ASSERT_TRUE(quarry_.waitForLog("Control data set\nloaded.")) << logTail();
    // The pair stands, whichever member is on show.
    EXPECT_EQ(interpolateToggle(), toggleOn) << "the toggle shows no pair";
    exitSaving(1);
    EXPECT_GE(logCount("Interpolated data file edited.\nSelect save options."), 1) << logTail();
    EXPECT_EQ(logCount("Control data file edited."), 0) << logTail();
    EXPECT_EQ(records("twin.dat"), kRecords + 1);
}

// A control point deleted with the control data on show (" Control") or through the
// interpolated well as the primary data: the well is interpolated again and the message says
// so. " Undo" (Alt+U) puts the point back and interpolates the well again (twin.dat 300
// records, as control.dat), " Redo" (Alt+R) deletes it again and interpolates once more
// (299): the interpolated well follows its control data both ways.
class TwinUndoOnScreen : public TwinEditsOnScreen {
protected:
    void undoAndRedoKeepThePairInStep(bool controlShown);
};

void TwinUndoOnScreen::undoAndRedoKeepThePairInStep(bool controlShown) {
    if (controlShown) {
        start();
    } else {
        start("control.dat");
    }
    if (HasFatalFailure()) return;
    interpolate();
    if (HasFatalFailure()) return;
    if (controlShown) {
        clickAt(kMenuLeft + 191 - 9, 1024 - (516 - 10));  // " Control"
        ASSERT_TRUE(quarry_.waitForLog("Control data set\nloaded.")) << logTail();
    } else {
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return testsupport::vueFileWord(dir_ / "out.vue", "#modelload") == "twin.dat"; },
            testsupport::kStepWaitMs))
            << "the interpolated well is not the primary data";
    }
    deleteMiddlePoint();
    ASSERT_TRUE(quarry_.waitForLog("Point has been deleted and\nline reinterpolated.")) << logTail();
    EXPECT_TRUE(testsupport::waitUntil([&] { return records("twin.dat") == kRecords - 1; }, testsupport::kStepWaitMs));

    keyOverModel("u", "Alt_L");
    ASSERT_TRUE(quarry_.waitForLog("Point undeleted and\nline reinterpolated.")) << logTail();
    EXPECT_TRUE(testsupport::waitUntil([&] { return records("twin.dat") == kRecords; }, testsupport::kStepWaitMs))
        << "the interpolated well holds " << records("twin.dat") << " records after the undo";
    EXPECT_EQ(logCount("differs"), 0) << logTail();

    keyOverModel("r", "Alt_L");
    ASSERT_TRUE(quarry_.waitForLog("Point deleted and\nline reinterpolated.")) << logTail();
    EXPECT_TRUE(testsupport::waitUntil([&] { return records("twin.dat") == kRecords - 1; }, testsupport::kStepWaitMs))
        << "the interpolated well holds " << records("twin.dat") << " records after the redo";
    EXPECT_EQ(records("control.dat"), kRecords) << "nothing saved yet";
    exitSaving(1);  // the control data's deletion
    EXPECT_EQ(records("control.dat"), kRecords - 1);
    EXPECT_EQ(records("twin.dat"), kRecords - 1);
}

TEST_F(TwinUndoOnScreen, UndoAndRedoWithTheControlDataShownInterpolateTheWellAgain) {
    undoAndRedoKeepThePairInStep(true);
}

TEST_F(TwinUndoOnScreen, UndoAndRedoThroughTheInterpolatedWellAsPrimaryDataInterpolateTheWellAgain) {
    undoAndRedoKeepThePairInStep(false);
}

// The undo of a control point's deletion when the interpolator fails: the point is back in
// the control data, the interpolated well stays as it was (299 records), and the message says
// that the pair differs, after the interpolator's failure.
TEST_F(TwinUndoOnScreen, AnUndoWhoseInterpolationFailsSaysThatTheInterpolatedWellDiffers) {
    start();
    if (HasFatalFailure()) return;
    interpolate();
    if (HasFatalFailure()) return;
    clickAt(kMenuLeft + 191 - 9, 1024 - (516 - 10));  // " Control"
    ASSERT_TRUE(quarry_.waitForLog("Control data set\nloaded.")) << logTail();
    deleteMiddlePoint();
    ASSERT_TRUE(quarry_.waitForLog("Point has been deleted and\nline reinterpolated.")) << logTail();
    ASSERT_TRUE(testsupport::waitUntil([&] { return records("twin.dat") == kRecords - 1; }, testsupport::kStepWaitMs));
    // From now on the interpolator fails.
    std::ofstream(dir_ / "bin" / "sv_wellpath", std::ios::trunc) << "#!/bin/sh\nexit 3\n";
    keyOverModel("u", "Alt_L");
    ASSERT_TRUE(quarry_.waitForLog("Interpolated well differs\nfrom its control data.")) << logTail();
    EXPECT_EQ(logCount("Point undeleted and\nline reinterpolated."), 0) << logTail();
    EXPECT_EQ(records("twin.dat"), kRecords - 1);
    exitSaving(1);  // the control data, its point back
    EXPECT_EQ(records("control.dat"), kRecords);
}

// ---------------------------------------------------------------- files known by what they are

// The values of every "dataeditfile" entry of a written view: the data sets it names.
std::vector<std::string> dataEditFiles(const fs::path& vue) {
    std::vector<std::string> names;
    std::istringstream in(testsupport::readAll(vue));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string keyword, value;
        if (words >> keyword >> value && keyword == "dataeditfile") names.push_back(value);
    }
    return names;
}

// Whether the view names the file by that path (a written view names each file by its full
// path).
bool holdsName(const std::vector<std::string>& files, const std::string& name) {
    return std::find(files.begin(), files.end(), name) != files.end();
}

// Names that reach a loaded data set's file another way: a symbolic link and a hard link to
// base.dat, and a linked directory (alias -> .) before base.dat and control.dat.
class SpellingsOnScreen : public TwinEditsOnScreen {
protected:
    void makeSpellings() {
        fs::create_symlink("base.dat", dir_ / "lnk.dat");
        fs::create_hard_link(dir_ / "base.dat", dir_ / "hard.dat");
        fs::create_directory_symlink(".", dir_ / "alias");
    }
    // An interpolation answered name is a case of a file apart from every loaded one: the
    // interpolator writes it, the loaded sets stay as they were, on disk and in the list,
    // and the program ends cleanly.
    void interpolateIntoACaseVariant(const std::string& name, const std::string& loaded);
    // FILE (5), " Change directory" from a/ to its sibling b/ through their common parent,
    // clicked in the Directories list as a user would: in a/ "<a>/..", "bin", "tmp", "---",
    // "Done"; in the parent "<top>/..", "a", "b", "bin", "tmp", "---", "Done"; in b/
    // "<b>/..", "---", "Done".
    void changeDirectoryFromAToB() {
        const std::vector<unsigned> before = menuPixels();
        keyOverModel("5");
        ASSERT_TRUE(waitForMenuChange(before)) << "FILE is not shown";
        clickAt(kMenuLeft + 55 - 17, 1023 - (752 - 10));
        const ListWindow inA = testsupport::waitForListWindow(user_, testsupport::kPopupTitle);
        ASSERT_NE(inA.id, 0UL) << "no Directories list\n" << logTail();
        testsupport::clickPopupRow(user_, inA, 5, 0);
        const ListWindow inTop = testsupport::waitForListWindow(user_, testsupport::kPopupTitle, {inA.id});
        ASSERT_NE(inTop.id, 0UL) << "the list did not come again";
        testsupport::clickPopupRow(user_, inTop, 7, 2);
        const ListWindow inB =
            testsupport::waitForListWindow(user_, testsupport::kPopupTitle, {inA.id, inTop.id});
        ASSERT_NE(inB.id, 0UL) << "the list did not come again";
        testsupport::clickPopupRow(user_, inB, 3, 2);
        ASSERT_TRUE(quarry_.waitForLog("Directory change completed.")) << logTail();
    }
};

// Names that differ only in letter case are two files: each loads, beside the other, whether
// the first is the primary model or both are secondary.
TEST_F(SpellingsOnScreen, FilesWhoseNamesDifferInLetterCaseBothLoad) {
    tools::ScatterFilePlan plan;
    plan.lines = 1;
    plan.pointsPerLine = 10;
    for (const char* name : {"pts.dat", "PTS.dat", "other.dat"})
        ASSERT_TRUE(tools::writeScatterFile((dir_ / name).string(), plan));
    const struct {
        const char* group;
        std::vector<std::string> secondary;
    } cases[] = {
        {"'pts.dat PTS.dat'", {"PTS.dat"}},
        {"'other.dat pts.dat PTS.dat'", {"pts.dat", "PTS.dat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        fs::remove(dir_ / "out.vue");
        start(c.group, c.secondary.back());
        if (HasFatalFailure()) return;
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                const std::vector<std::string> files = dataEditFiles(dir_ / "out.vue");
                return files.size() == c.secondary.size() &&
                       std::all_of(c.secondary.begin(), c.secondary.end(), [&](const std::string& name) { return holdsName(files, (dir_ / name).string()); });
            },
            testsupport::kStepWaitMs))
            << testsupport::readAll(dir_ / "out.vue");
        EXPECT_GE(logCount("fopen(\"PTS.dat\", \"rb\")"), 1) << "PTS.dat was never read\n" << logTail();
        keyOverModel("Escape");
        EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << logTail();
    }
}

// Each spelling of a loaded data set's file as the interpolation output is refused with the
// message of the set it reaches, before any question and before the interpolator runs; the
// files stay as they were and the toggle is off again for the next try.
TEST_F(SpellingsOnScreen, AnInterpolationOutputReachingALoadedFileByAnotherNameIsRefused) {
    makeSpellings();
    start();
    if (HasFatalFailure()) return;
    const std::string baseBefore = testsupport::readAll(dir_ / "base.dat");
    const std::string controlBefore = testsupport::readAll(dir_ / "control.dat");
    // Each other name is said with the loaded set's own name for the file.
    const std::string base = reaching("base.dat");
    const struct {
        const char* answer;
        std::string refusal;
    } cases[] = {
        {"lnk", "Error: Cannot overwrite loaded\ndata \"lnk.dat\"" + base + "\nwith interpolated data."},
        {"hard", "Error: Cannot overwrite loaded\ndata \"hard.dat\"" + base + "\nwith interpolated data."},
        {"alias/base", "Error: Cannot overwrite loaded\ndata \"base.dat\"" + base + "\nwith interpolated data."},
        {"alias/control", "Error: Cannot overwrite control\ndata with interpolated data."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const int before = logCount(c.refusal);
        askInterpolation(c.answer);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(waitForLogCount(c.refusal, before + 1)) << logTail();
        EXPECT_FALSE(fs::exists(dir_ / "args.txt")) << "the interpolator ran";
        EXPECT_EQ(logCount("wish to overwrite"), 0) << "a refused name reached the overwrite question\n" << logTail();
        EXPECT_EQ(testsupport::readAll(dir_ / "base.dat"), baseBefore);
        EXPECT_EQ(testsupport::readAll(dir_ / "control.dat"), controlBefore);
    }
    EXPECT_EQ(logCount("successfully interpolated."), 0);
    keyOverModel("Escape");
    EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << logTail();
}

void SpellingsOnScreen::interpolateIntoACaseVariant(const std::string& name, const std::string& loaded) {
    tools::ScatterFilePlan plan;
    plan.lines = 1;
    plan.pointsPerLine = 20;
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "other.dat").string(), plan));
    start("'base.dat control.dat other.dat'");
    if (HasFatalFailure()) return;
    const std::string loadedBefore = testsupport::readAll(dir_ / loaded);
    const std::string controlBefore = testsupport::readAll(dir_ / "control.dat");
    const int before = logCount("successfully interpolated.");
    askInterpolation(name);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitForLogCount("successfully interpolated.", before + 1)) << logTail();
    const std::string written = name + ".dat";
    EXPECT_EQ(records(written), kRecords) << "the interpolator wrote " << written;
    EXPECT_EQ(testsupport::readAll(dir_ / loaded), loadedBefore);
    EXPECT_EQ(testsupport::readAll(dir_ / "control.dat"), controlBefore);
    keyOverModel("Escape");
    EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << logTail() << quarry_.errors();
    // The view written after the last frame still names the other loaded set.
    EXPECT_TRUE(holdsName(dataEditFiles(dir_ / "out.vue"), (dir_ / "other.dat").string()))
        << testsupport::readAll(dir_ / "out.vue");
}

TEST_F(SpellingsOnScreen, AnInterpolationIntoTheControlFilesCaseVariantWritesANewFile) {
    interpolateIntoACaseVariant("Control", "control.dat");
}

TEST_F(SpellingsOnScreen, AnInterpolationIntoAnotherLoadedFilesCaseVariantWritesANewFile) {
    interpolateIntoACaseVariant("Other", "other.dat");
}

// " Save as..." (Ctrl+S) naming a loaded data set's file by a link, a hard link or through
// a linked directory is refused with the loaded-set message and the name asked again;
// nothing is written.
TEST_F(SpellingsOnScreen, SaveAsNamingALoadedFileByAnotherNameIsRefusedAndAskedAgain) {
    makeSpellings();
    start();
    if (HasFatalFailure()) return;
    const std::string baseBefore = testsupport::readAll(dir_ / "base.dat");
    const char* const kName = "Please enter new .dat\nfile name to save, then\npress <return>:";
    keyOverModel("s", "Control_L");
    ASSERT_TRUE(waitForLogCount(kName, 1)) << logTail();
    int asked = 0;
    for (const char* answer : {"lnk", "hard", "alias/base"}) {
        SCOPED_TRACE(answer);
        // Each is said with the loaded set's own name for the file.
        const std::string refusal = std::string("Error: \"") + fs::path(answer).filename().string() + ".dat\"" +
                                    reaching("base.dat") + " is\nloaded as another\ndata set: choose\nanother name.";
        const int before = logCount(refusal);
        testsupport::typeText(user_, std::string(answer) + "\r");
        EXPECT_TRUE(waitForLogCount(refusal, before + 1)) << logTail();
        ASSERT_TRUE(waitForLogCount(kAskedAgain, ++asked)) << "the name was not asked again\n" << logTail();
        EXPECT_EQ(logCount("wish to overwrite"), 0) << "a refused name reached the overwrite question\n" << logTail();
        EXPECT_EQ(logCount("File saved to"), 0) << logTail();
        EXPECT_EQ(testsupport::readAll(dir_ / "base.dat"), baseBefore);
    }
    testsupport::typeText(user_, "\r");
    EXPECT_TRUE(quarry_.waitForLog("Save data file cancelled.")) << logTail();
    keyOverModel("Escape");
    EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << logTail();
    EXPECT_EQ(testsupport::readAll(dir_ / "base.dat"), baseBefore);
}

// A data set loaded from a/ keeps its file: after " Change directory" to b/, where a
// namesake e.dat stands, " Save" (Ctrl+W) writes a/e.dat and says so by a name that is not
// the namesake's; b/e.dat is untouched and the exit offers nothing more.
TEST_F(SpellingsOnScreen, SaveAfterAChangeOfDirectoryWritesTheFileTheSetCameFrom) {
    const fs::path top = dir_;
    fs::create_directories(top / "a");
    fs::create_directories(top / "b");
    fs::copy_file(top / "control.dat", top / "a" / "e.dat");
    fs::copy_file(top / "control.dat", top / "b" / "e.dat");
    // quarry runs in a/, with its own interpolator and temporary directories there.
    dir_ = top / "a";
    ASSERT_TRUE(testsupport::writeWellPathStandIn(dir_ / "bin"));
    fs::create_directories(dir_ / "tmp");
    start("e.dat", "e.dat");
    if (HasFatalFailure()) return;
    addPoint();
    if (HasFatalFailure()) return;
    const std::string namesakeBefore = testsupport::readAll(top / "b" / "e.dat");
    changeDirectoryFromAToB();
    if (HasFatalFailure()) return;
    keyOverModel("w", "Control_L");
    const std::string saved = "File saved to\n" + (top / "a" / "e.dat").string() + ".";
    EXPECT_TRUE(quarry_.waitForLog(saved)) << logTail();
    EXPECT_TRUE(testsupport::waitUntil([&] { return records("e.dat") == kRecords + 1; }, testsupport::kStepWaitMs))
        << "a/e.dat holds " << records("e.dat") << " records";
    EXPECT_EQ(testsupport::readAll(top / "b" / "e.dat"), namesakeBefore) << "the namesake in b/ was written";
    // The edit is in its file: the way out offers nothing.
    keyOverModel("Escape");
    EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << "an offer came on the way out\n" << logTail();
    EXPECT_EQ(testsupport::readAll(top / "b" / "e.dat"), namesakeBefore);
}

// A view written after " Change directory" names every file it showed by the path that
// reaches it. quarry runs in a/ on "e.dat g.dat" (e.dat primary and edited) with overlays,
// colour files and a well display named by bare names; b/ holds a namesake of each. After
// the change to b/ and " Save" (Ctrl+W) of e.dat, the view written while in b/ (-vo, whose
// file stays where it was named) names a/'s files, the file cycle's model included; read
// back by a second run in c/, it loads them all: that run's own view names them again.
TEST_F(SpellingsOnScreen, AViewWrittenAfterAChangeOfDirectoryNamesTheFilesItShowed) {
    const fs::path top = dir_;
    const fs::path a = top / "a", b = top / "b";
    fs::create_directories(a);
    fs::create_directories(b);
    fs::copy_file(top / "control.dat", a / "e.dat");
    fs::copy_file(top / "base.dat", a / "g.dat");
    auto writeText = [](const fs::path& path, const std::string& text) { std::ofstream(path) << text; };
    writeText(a / "line.vflt", "# Type: vertical fault\n# Format: free\n# Field: 1 x\n# Field: 2 y\n"
                               "# Field: 3 fltnum\n# End:\n500000 4100000 1\n500050 4100050 1\n");
    writeText(a / "ring.ply", "# Type: polygon\n# Format: free\n# Field: 1 x\n# Field: 2 y\n# End:\npolygon p\n"
                              "500000 4100000\n500050 4100000\n500050 4100050\n");
    ASSERT_TRUE(tools::sampleAnnotationFile(false, 500000, 4100000, 500050, 4100050).write((a / "notes.ann").string()));
    writeText(a / "screen.sann", tools::demoScreenAnnotationText());
    ASSERT_TRUE(tools::sampleWellDisplay(8.0f, true).write((a / "wells.bwd").string()));
    for (const char* name : {"zn.fclr", "zc.fclr", "ft.fclr"}) writeText(a / name, "10 20 30\n40 50 60\n70 80 90\n");
    // The namesakes in b/.
    for (const auto& entry : fs::directory_iterator(a)) {
        if (entry.is_regular_file()) fs::copy_file(entry.path(), b / entry.path().filename());
    }
    struct Shown {
        const char* keyword;
        const char* name;  // the file in a/
    };
    const Shown shown[] = {
        {"#modelload", "e.dat"},        {"dataeditfile", "g.dat"},     {"dataactivefile", "e.dat"},
        {"annotationfile", "notes.ann"}, {"screenannfile", "screen.sann"}, {"vfltfile", "line.vflt"},
        {"plydatafile", "ring.ply"},    {"bwdfile", "wells.bwd"},      {"zonecolorfile", "zn.fclr"},
        {"zcolorfile", "zc.fclr"},      {"ftrcolorfile", "ft.fclr"},
    };
    // Every keyword of the table names its file in a/ by its full path.
    auto namesAFiles = [&](const fs::path& view, bool say) {
        bool all = true;
        for (const Shown& file : shown) {
            const std::string written = testsupport::vueFileWord(view, file.keyword);
            const std::string expected = (a / file.name).string();
            if (written == expected) continue;
            all = false;
            if (say) ADD_FAILURE() << view << ": " << file.keyword << " is \"" << written << "\", not " << expected;
        }
        return all;
    };

    dir_ = a;
    ASSERT_TRUE(testsupport::writeWellPathStandIn(dir_ / "bin"));
    fs::create_directories(dir_ / "tmp");
    start("'e.dat g.dat'", "e.dat",
          " -v 'annotationfile notes.ann' -v 'screenannfile screen.sann' -v 'vfltfile line.vflt'"
          " -v 'plydatafile ring.ply' -v 'bwdfile wells.bwd' -v 'zonecolorfile zn.fclr'"
          " -v 'zcolorfile zc.fclr' -v 'ftrcolorfile ft.fclr'");
    if (HasFatalFailure()) return;
    addPoint();
    if (HasFatalFailure()) return;
    changeDirectoryFromAToB();
    if (HasFatalFailure()) return;
    keyOverModel("w", "Control_L");
    ASSERT_TRUE(quarry_.waitForLog("File saved to\n" + (a / "e.dat").string() + ".")) << logTail();
    // The view is written after every frame; a turn of the view makes one.
    keyOverModel("Left");
    const fs::path writtenInB = a / "out.vue";
    EXPECT_TRUE(testsupport::waitUntil([&] { return namesAFiles(writtenInB, false); }, testsupport::kStepWaitMs));
    namesAFiles(writtenInB, true);
    keyOverModel("Escape");
    ASSERT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << logTail();

    // Read back in a third folder: every file shown is loaded again (the writer names only
    // files that are loaded, and a colour file only when it was read).
    const fs::path c = top / "c";
    fs::create_directories(c);
    fs::copy_file(writtenInB, c / "shown.dvue");
    ASSERT_TRUE(quarry_.start(c, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0",
                              "'" + (a / "e.dat").string() + "' shown.dvue -vo again.vue"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return namesAFiles(c / "again.vue", false); }, testsupport::kStartWaitMs))
        << quarry_.errors() << logTail();
    namesAFiles(c / "again.vue", true);
    keyOverModel("Escape");
    EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << logTail();
}

// The interpolated set's own edit saved into kept.dat in the offer before the well is
// interpolated again, and that run failing: the next run writes twin.dat, the program's own
// output, never kept.dat, the file the user saved into.
TEST_F(SpellingsOnScreen, AFailedInterpolationLeavesTheFileTheUserSavedIntoToTheUser) {
    start();
    if (HasFatalFailure()) return;
    interpolate();
    addPoint();
    if (HasFatalFailure()) return;
    std::ofstream(failFile()) << "3\n";
    deleteMiddlePoint();
    answerDropOffer("Data file edited.\nSelect save options.", kDropRows - 1, 0);  // "Save as..."
    if (HasFatalFailure()) return;
    ASSERT_TRUE(quarry_.waitForLog("Please enter new .dat\nfile name to save, then\npress <return>:")) << logTail();
    testsupport::typeText(user_, "kept\r");
    ASSERT_TRUE(quarry_.waitForLog("Error\nopening output file.")) << logTail();
    ASSERT_EQ(records("kept.dat"), kRecords + 1);
    fs::remove(failFile());
    fs::remove(dir_ / "args.txt");
    // Picking and delete mode are still on: a right click deletes the next point.
    user_.moveTo(kCentreX, kCentreY);
    user_.click(3);
    EXPECT_TRUE(quarry_.waitForLog("Point has been deleted and\nline reinterpolated.")) << logTail();
    std::vector<std::string> arguments;
    {
        std::istringstream in(testsupport::readAll(dir_ / "args.txt"));
        for (std::string line; std::getline(in, line);) arguments.push_back(line);
    }
    const auto output = std::find(arguments.begin(), arguments.end(), "-o");
    ASSERT_TRUE(output != arguments.end() && output + 1 != arguments.end()) << "the interpolator did not run";
    EXPECT_EQ(fs::path(output[1]).filename(), "twin.dat") << "the interpolator wrote " << output[1];
    EXPECT_EQ(records("kept.dat"), kRecords + 1) << "kept.dat was written over";
    EXPECT_EQ(records("twin.dat"), kRecords - 2);
    exitSaving(1);  // the control data's deletions
    EXPECT_EQ(records("kept.dat"), kRecords + 1);
}

// The interpolated set's edit saved into twin.dat itself (Ctrl+W): before the well is
// interpolated again over that file the user is offered to keep it, and kept it stays.
TEST_F(SpellingsOnScreen, AnInterpolationOutputTheUserSavedIntoIsOfferedBeforeItIsWrittenOver) {
    start();
    if (HasFatalFailure()) return;
    interpolate();
    addPoint();
    if (HasFatalFailure()) return;
    keyOverModel("w", "Control_L");
    ASSERT_TRUE(testsupport::waitUntil([&] { return records("twin.dat") == kRecords + 1; }, testsupport::kStepWaitMs))
        << logTail();
    fs::remove(dir_ / "args.txt");
    deleteMiddlePoint();
    // "Save as...", "---", "Keep the file", "Drop without saving".
    answerDropOffer("Interpolated data saved\ninto \"twin.dat\",", kDropRows - 1, kDropKeep - 1);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(quarry_.waitForLog("Data file \"twin.dat\" holds\nsaved edits: the well is\nnot interpolated again."))
        << logTail();
    EXPECT_FALSE(fs::exists(dir_ / "args.txt")) << "the interpolator ran";
    EXPECT_EQ(records("twin.dat"), kRecords + 1) << "twin.dat was written over";
    exitSaving(1);  // the control data's deletion
    EXPECT_EQ(records("twin.dat"), kRecords + 1);
    EXPECT_EQ(records("control.dat"), kRecords - 1);
}

// Every road that writes or loads a file, first or later, knows what the file is: the
// control data's own file, another loaded data set's (by a link, a hard link, a dangling
// link or a name that became a link since), the open capture file.
class WriteTargetsOnScreen : public TwinEditsOnScreen {
protected:
    static constexpr const char* kSaveAsName = "Please enter new .dat\nfile name to save, then\npress <return>:";
    // " Save as..." (Ctrl+S) of the active edit file answered name; the file saved.
    void saveActiveAs(const std::string& name, bool overwrite = false) {
        const int asked = logCount(kSaveAsName);
        const int saved = logCount("Data file saved to\n\"" + name + ".dat\"");
        keyOverModel("s", "Control_L");
        ASSERT_TRUE(waitForLogCount(kSaveAsName, asked + 1)) << logTail();
        testsupport::typeText(user_, name + "\r");
        if (overwrite) {
            ASSERT_TRUE(quarry_.waitForLog("\"" + name + ".dat\"\nexists in directory. Do you\nwish to overwrite? (y/n) >"))
                << logTail();
            testsupport::typeText(user_, "y\r");
        }
        ASSERT_TRUE(waitForLogCount("Data file saved to\n\"" + name + ".dat\"", saved + 1)) << logTail();
    }
    // CAPTURE DATA (7), " Specify capture file" answered name, then WELL POSITIONING
    // (Ctrl+9) again.
    void openCaptureFile(const std::string& name) {
        std::vector<unsigned> before = menuPixels();
        keyOverModel("7");
        ASSERT_TRUE(waitForMenuChange(before)) << "CAPTURE DATA is not shown";
        clickAt(kMenuLeft + 39 - 9, 1024 - (722 - 10));
        ASSERT_TRUE(quarry_.waitForLog("Enter capture file name,\nthen press <return>:")) << logTail();
        before = menuPixels();
        testsupport::typeText(user_, name + "\r");
        ASSERT_TRUE(waitForMenuChange(before)) << "the capture menu was not shown anew\n" << logTail();
        ASSERT_TRUE(fs::exists(dir_ / name)) << logTail();
        before = menuPixels();
        keyOverModel("9", "Control_L");
        ASSERT_TRUE(waitForMenuChange(before)) << "WELL POSITIONING is not shown";
    }
    void exitPlainly() {
        keyOverModel("Escape");
        EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << logTail();
    }
};

// The interpolated set saved as j.dat, then the control data saved over twin.dat, the file
// the well was interpolated into: a control point deleted interpolates the well again, and
// that is refused before the interpolator runs, as the first interpolation refuses the
// control data's file. twin.dat keeps the control data's save.
TEST_F(WriteTargetsOnScreen, AReinterpolationIntoTheControlsFileIsRefusedAndTheFileKept) {
    start();
    if (HasFatalFailure()) return;
    interpolate();
    if (HasFatalFailure()) return;
    saveActiveAs("j");
    if (HasFatalFailure()) return;
    clickAt(kMenuLeft + 191 - 9, 1024 - (516 - 10));  // " Control"
    ASSERT_TRUE(quarry_.waitForLog("Control data set\nloaded.")) << logTail();
    saveActiveAs("twin", true);
    if (HasFatalFailure()) return;
    const std::string controlSaved = testsupport::readAll(dir_ / "twin.dat");
    ASSERT_EQ(records("twin.dat"), kRecords);
    fs::remove(dir_ / "args.txt");
    deleteMiddlePoint();
    EXPECT_TRUE(quarry_.waitForLog("Error: Cannot overwrite control\ndata with interpolated data.")) << logTail();
    EXPECT_FALSE(fs::exists(dir_ / "args.txt")) << "the interpolator ran";
    EXPECT_EQ(testsupport::readAll(dir_ / "twin.dat"), controlSaved) << "the control data's file was written over";
    EXPECT_EQ(logCount("line reinterpolated."), 0) << logTail();
    exitSaving(1);  // the control data's deletion, into its own file
    EXPECT_EQ(records("twin.dat"), kRecords - 1);
    EXPECT_EQ(records("j.dat"), kRecords);
}

// The interpolated set saved as j.dat, then twin.dat (the file the well was interpolated
// into, no loaded set's any more) written by another program: a control point deleted
// interpolates the well again only on the user's word, and "n" leaves twin.dat as that
// program wrote it.
TEST_F(WriteTargetsOnScreen, AReinterpolationOverAFileSomeoneElseWroteAsksFirst) {
    start();
    if (HasFatalFailure()) return;
    interpolate();
    if (HasFatalFailure()) return;
    saveActiveAs("j");
    if (HasFatalFailure()) return;
    const std::string theirs = "# Type: scattered data\n# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n# End:\n1 2 3\n";
    std::ofstream(dir_ / "twin.dat", std::ios::trunc) << theirs;
    fs::remove(dir_ / "args.txt");
    deleteMiddlePoint();
    ASSERT_TRUE(quarry_.waitForLog("\"twin.dat\"\nexists in directory. Do you\nwish to overwrite? (y/n) >")) << logTail();
    testsupport::typeText(user_, "n\r");
    EXPECT_TRUE(quarry_.waitForLog("Well interpolation cancelled.")) << logTail();
    EXPECT_FALSE(fs::exists(dir_ / "args.txt")) << "the interpolator ran";
    EXPECT_EQ(testsupport::readAll(dir_ / "twin.dat"), theirs);
    exitSaving(1);  // the control data's deletion
    EXPECT_EQ(testsupport::readAll(dir_ / "twin.dat"), theirs);
    EXPECT_EQ(records("control.dat"), kRecords - 1);
}

// The interpolated set's point saved into twin.dat (Ctrl+W), another point added, then a
// control point deleted: "Drop without saving" in the offer for the unsaved point still
// leaves the saved one in twin.dat, so the offer for that file comes next, and "Keep the
// file" keeps it.
TEST_F(WriteTargetsOnScreen, DroppingLaterEditsStillOffersTheEditsSavedIntoTheOutput) {
    start();
    if (HasFatalFailure()) return;
    interpolate();
    addPoint();
    if (HasFatalFailure()) return;
    keyOverModel("w", "Control_L");
    ASSERT_TRUE(testsupport::waitUntil([&] { return records("twin.dat") == kRecords + 1; }, testsupport::kStepWaitMs))
        << logTail();
    addPoint();
    if (HasFatalFailure()) return;
    fs::remove(dir_ / "args.txt");
    deleteMiddlePoint();
    // "Save as...", "---", "Keep the file", "Drop without saving".
    const ListWindow first = waitForOffer();
    ASSERT_NE(first.id, 0UL);
    EXPECT_TRUE(quarry_.waitForLog("Data file edited.\nSelect save options.")) << logTail();
    testsupport::clickPopupRow(user_, first, kDropRows - 1, kDropKeep);
    const ListWindow second = waitForOffer({first.id});
    ASSERT_NE(second.id, 0UL) << "no offer for the edits saved into twin.dat";
    EXPECT_TRUE(quarry_.waitForLog("Interpolated data saved\ninto \"twin.dat\",")) << logTail();
    testsupport::clickPopupRow(user_, second, kDropRows - 1, kDropKeep - 1);
    EXPECT_TRUE(quarry_.waitForLog("Data file \"twin.dat\" holds\nsaved edits: the well is\nnot interpolated again."))
        << logTail();
    EXPECT_FALSE(fs::exists(dir_ / "args.txt")) << "the interpolator ran";
    EXPECT_EQ(records("twin.dat"), kRecords + 1) << "the saved point was written over";
    exitSaving(2);  // the interpolated set's second point and the control data's deletion
    EXPECT_EQ(records("twin.dat"), kRecords + 2);
}

// The interpolation switched off (its set dropped, twin.dat held by nothing any more) and on
// again into twin.dat: the interpolator's own last output is written again, no refusal said.
// Then switched off once more, and the control data saved as twin.dat: the dropped set's file
// takes the save, after the overwrite question.
TEST_F(WriteTargetsOnScreen, ADroppedSetsFileIsWrittenAgainByTheInterpolatorAndBySaveAs) {
    start();
    if (HasFatalFailure()) return;
    interpolate();
    if (HasFatalFailure()) return;
    const auto toggle = [&] { clickAt(kMenuLeft + 39 - 9, 1024 - (544 - 10)); };
    const std::vector<unsigned> on = interpolateToggle();
    toggle();
    ASSERT_TRUE(testsupport::waitUntil([&] { return interpolateToggle() != on; }, testsupport::kStepWaitMs))
        << "the interpolation was not switched off\n" << logTail();
    fs::remove(dir_ / "args.txt");
    interpolate();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(fs::exists(dir_ / "args.txt")) << "the interpolator did not run again";
    EXPECT_EQ(logCount("loaded as a data set"), 0) << logTail();

    const std::vector<unsigned> again = interpolateToggle();
    toggle();
    ASSERT_TRUE(testsupport::waitUntil([&] { return interpolateToggle() != again; }, testsupport::kStepWaitMs))
        << "the interpolation was not switched off\n" << logTail();
    saveActiveAs("twin", true);
    if (HasFatalFailure()) return;
    EXPECT_EQ(logCount("loaded as a data set"), 0) << logTail();
    exitPlainly();
    EXPECT_EQ(records("twin.dat"), kRecords);
}

// The open capture file (cap.dat) as the interpolation output and as " Save as...": both
// refused before any question, the capture file as it was.
TEST_F(WriteTargetsOnScreen, TheOpenCaptureFileIsRefusedAsInterpolationOutputAndAsSaveAs) {
    start();
    if (HasFatalFailure()) return;
    openCaptureFile("cap.dat");
    if (HasFatalFailure()) return;
    const char* const kRefusal = "Error: \"cap.dat\" is\nthe open capture file:\nchoose another name.";
    askInterpolation("cap");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(waitForLogCount(kRefusal, 1)) << logTail();
    EXPECT_FALSE(fs::exists(dir_ / "args.txt")) << "the interpolator ran";
    EXPECT_EQ(logCount("successfully interpolated."), 0) << logTail();
    keyOverModel("s", "Control_L");
    ASSERT_TRUE(waitForLogCount(kSaveAsName, 1)) << logTail();
    testsupport::typeText(user_, "cap\r");
    EXPECT_TRUE(waitForLogCount(kRefusal, 2)) << logTail();
    ASSERT_TRUE(waitForLogCount(kAskedAgain, 1)) << "the name was not asked again\n" << logTail();
    testsupport::typeText(user_, "\r");
    EXPECT_TRUE(quarry_.waitForLog("Save data file cancelled.")) << logTail();
    EXPECT_EQ(logCount("wish to overwrite"), 0) << "a refused name reached the overwrite question\n" << logTail();
    EXPECT_EQ(testsupport::readAll(dir_ / "cap.dat"), "") << "the capture file was written";
    // Nor is it loaded as a data set: " Add file" (Ctrl+B) with cap.dat ticked (rows base,
    // cap, control, tied; 15 rows and six fixed rows).
    keyOverModel("b", "Control_L");
    ListWindow side, list;
    ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list)) << logTail();
    testsupport::clickScrollRow(user_, list, 15, 6, 1, false);
    testsupport::clickScrollRow(user_, list, 15, 6, 5, true);
    EXPECT_TRUE(waitForLogCount(kRefusal, 3)) << logTail();
    EXPECT_EQ(logCount("fopen(\"cap.dat\""), 0) << logTail();
    exitPlainly();
    EXPECT_FALSE(holdsName(dataEditFiles(dir_ / "out.vue"), "cap.dat")) << testsupport::readAll(dir_ / "out.vue");
}

// The log (log.txt, reached by the link lg.dat) named among the data files at start: it is
// not loaded, and the reason is said.
TEST_F(WriteTargetsOnScreen, TheLogIsNotLoadedAsADataSet) {
    fs::create_symlink("log.txt", dir_ / "lg.dat");
    start("'base.dat control.dat lg.dat'");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(quarry_.waitForLog("Error: \"lg.dat\"" + reaching("log.txt") + " is\nthe log file:\nchoose another name.")) << logTail();
    EXPECT_EQ(logCount("fopen(\"lg.dat\""), 0) << logTail();
    exitPlainly();
    EXPECT_FALSE(holdsName(dataEditFiles(dir_ / "out.vue"), "lg.dat")) << testsupport::readAll(dir_ / "out.vue");
}

// " Save vue" (VIEW, w) named x, where x.dvue is a link to base.dat: refused, base.dat
// as it was.
TEST_F(WriteTargetsOnScreen, AVueSaveThroughALinkToALoadedSetIsRefused) {
    fs::create_symlink("base.dat", dir_ / "x.dvue");
    start();
    if (HasFatalFailure()) return;
    const std::string baseBefore = testsupport::readAll(dir_ / "base.dat");
    const std::vector<unsigned> before = menuPixels();
    keyOverModel("3");
    ASSERT_TRUE(waitForMenuChange(before)) << "VIEW is not shown";
    keyOverModel("w");
    ASSERT_TRUE(quarry_.waitForLog("Please enter .dvue file name to\nsave, then press <return>:")) << logTail();
    testsupport::typeText(user_, "x\r");
    EXPECT_TRUE(quarry_.waitForLog("Error: \"x.dvue\"" + reaching("base.dat") + " is\nloaded as a data set:\nchoose another name.")) << logTail();
    EXPECT_EQ(logCount("wish to overwrite"), 0) << logTail();
    EXPECT_EQ(logCount("Current view saved to"), 0) << logTail();
    EXPECT_EQ(testsupport::readAll(dir_ / "base.dat"), baseBefore);
    exitPlainly();
    EXPECT_EQ(testsupport::readAll(dir_ / "base.dat"), baseBefore);
}

// The menu roads typed as a hard link to the screen annotation the run read: " Save vue"
// (VIEW, w) named hl (hl.dvue) and " Specify capture file" (CAPTURE DATA) named cap.txt are
// refused before any question, the annotation left as it was. " Save vue" named o, where
// o.dvue is a hard link to a file the run did not read, asks first, naming that file too.
TEST_F(WriteTargetsOnScreen, MenuSavesThroughAHardLinkToAFileTheRunReadAreRefused) {
    std::ofstream(dir_ / "ann.sann") << "txtpos 0 500\ntxtstr \"A heading\"\n";
    std::ofstream(dir_ / "other.txt") << "another file\n";
    fs::create_hard_link(dir_ / "ann.sann", dir_ / "hl.dvue");
    fs::create_hard_link(dir_ / "ann.sann", dir_ / "cap.txt");
    fs::create_hard_link(dir_ / "other.txt", dir_ / "o.dvue");
    start("'base.dat control.dat' -v 'screenannfile ann.sann'");
    if (HasFatalFailure()) return;
    const std::string annotationBefore = testsupport::readAll(dir_ / "ann.sann");
    std::vector<unsigned> before = menuPixels();
    keyOverModel("3");
    ASSERT_TRUE(waitForMenuChange(before)) << "VIEW is not shown";
    keyOverModel("w");
    ASSERT_TRUE(quarry_.waitForLog("Please enter .dvue file name to\nsave, then press <return>:")) << logTail();
    testsupport::typeText(user_, "hl\r");
    EXPECT_TRUE(quarry_.waitForLog("Error: \"hl.dvue\"" + reaching("ann.sann") + " is\na loaded file:\nchoose another name.")) << logTail();
    EXPECT_EQ(logCount("wish to overwrite"), 0) << logTail();

    before = menuPixels();
    keyOverModel("7");
    ASSERT_TRUE(waitForMenuChange(before)) << "CAPTURE DATA is not shown";
    clickAt(kMenuLeft + 39 - 9, 1024 - (722 - 10));
    ASSERT_TRUE(quarry_.waitForLog("Enter capture file name,\nthen press <return>:")) << logTail();
    testsupport::typeText(user_, "cap.txt\r");
    EXPECT_TRUE(quarry_.waitForLog("Error: \"cap.txt\"" + reaching("ann.sann") + " is\na loaded file:\nchoose another name.")) << logTail();
    EXPECT_EQ(logCount("wish to overwrite"), 0) << logTail();

    before = menuPixels();
    keyOverModel("3");
    ASSERT_TRUE(waitForMenuChange(before)) << "VIEW is not shown";
    const int asked = logCount("Please enter .dvue file name to\nsave, then press <return>:");
    keyOverModel("w");
    ASSERT_TRUE(waitForLogCount("Please enter .dvue file name to\nsave, then press <return>:", asked + 1)) << logTail();
    testsupport::typeText(user_, "o\r");
    EXPECT_TRUE(quarry_.waitForLog("\"o.dvue\"\n(" + (dir_ / "other.txt").string() +
                                   ")\nexists in directory. Do you\nwish to overwrite? (y/n) >"))
        << logTail();
    testsupport::typeText(user_, "n\r");
    EXPECT_TRUE(quarry_.waitForLog("Save vue file cancelled.")) << logTail();
    exitPlainly();
    EXPECT_EQ(testsupport::readAll(dir_ / "ann.sann"), annotationBefore);
    EXPECT_EQ(testsupport::readAll(dir_ / "other.txt"), "another file\n");
}

// " Save screen annotation" (Ctrl+F8) named x, where x.sann is a link to base.dat: refused,
// base.dat as it was.
TEST_F(WriteTargetsOnScreen, AScreenAnnotationSaveThroughALinkToALoadedSetIsRefused) {
    std::ofstream(dir_ / "ann.sann") << "txtpos 0 500\ntxtstr \"A heading\"\n";
    fs::create_symlink("base.dat", dir_ / "x.sann");
    start("'base.dat control.dat' -v 'screenannfile ann.sann'");
    if (HasFatalFailure()) return;
    const std::string baseBefore = testsupport::readAll(dir_ / "base.dat");
    keyOverModel("F8", "Control_L");
    ASSERT_TRUE(quarry_.waitForLog("Please enter .sann file name\nto save, then press <return>:")) << logTail();
    testsupport::typeText(user_, "x\r");
    EXPECT_TRUE(quarry_.waitForLog("Error: \"x.sann\"" + reaching("base.dat") + " is\nloaded as a data set:\nchoose another name.")) << logTail();
    EXPECT_EQ(logCount("wish to overwrite"), 0) << logTail();
    EXPECT_EQ(testsupport::readAll(dir_ / "base.dat"), baseBefore);
    exitPlainly();
    EXPECT_EQ(testsupport::readAll(dir_ / "base.dat"), baseBefore);
}

// The colour editor (COLOR, " Color editors", "Feature") saving its table under a typed name
// that reaches base.dat (a link, a hard link), the log (a link) or the open capture file:
// each refused with the reason before the overwrite question, and none of them written.
TEST_F(WriteTargetsOnScreen, AColourFileSaveOntoALoadedSetTheLogOrTheCaptureFileIsRefused) {
    fs::create_symlink("base.dat", dir_ / "lnk.fclr");
    fs::create_hard_link(dir_ / "base.dat", dir_ / "hard.fclr");
    fs::create_symlink("log.txt", dir_ / "lg.fclr");
    struct Target {
        const char* typed;
        std::string refusal;
    };
    const Target targets[] = {
        {"lnk", "Error: \"lnk.fclr\"" + reaching("base.dat") + " is\nloaded as a data set:\nchoose another name."},
        {"hard", "Error: \"hard.fclr\"" + reaching("base.dat") + " is\nloaded as a data set:\nchoose another name."},
        {"lg", "Error: \"lg.fclr\"" + reaching("log.txt") + " is\nthe log file:\nchoose another name."},
        {"cap", "Error: \"cap.fclr\" is\nthe open capture file:\nchoose another name."},
    };
    start();
    if (HasFatalFailure()) return;
    openCaptureFile("cap.fclr");
    if (HasFatalFailure()) return;
    const std::string baseBefore = testsupport::readAll(dir_ / "base.dat");
    const std::vector<unsigned> before = menuPixels();
    keyOverModel("9");
    ASSERT_TRUE(waitForMenuChange(before)) << "COLOR is not shown";
    keyOverModel("z");
    // "Color Editors:": Property, Zone, Z, Feature, Time, Uniform data, "---", "No selection".
    const ListWindow kinds = testsupport::waitForListWindow(user_, testsupport::kPopupTitle);
    ASSERT_NE(kinds.id, 0UL) << logTail();
    testsupport::clickPopupRow(user_, kinds, 8, 3);
    const unsigned long editor = user_.waitForWindow("Quarry:Color Editor", testsupport::kStepWaitMs);
    ASSERT_NE(editor, 0UL) << "the colour editor did not show\n" << logTail();
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_TRUE(user_.windowGeometry(editor, left, top, width, height));
    user_.moveTo(left + width / 2, top + height / 2);
    const char* const kAsked = "Please enter .fclr file name to\nsave, then press <return>";
    for (const Target& target : targets) {
        SCOPED_TRACE(target.typed);
        const int asked = logCount(kAsked);
        const int refused = logCount(target.refusal);
        user_.tapKey("s");
        ASSERT_TRUE(waitForLogCount(kAsked, asked + 1)) << logTail();
        testsupport::typeText(user_, std::string(target.typed) + "\r");
        EXPECT_TRUE(waitForLogCount(target.refusal, refused + 1)) << logTail();
    }
    EXPECT_EQ(logCount("wish to overwrite"), 0) << "a refused name reached the overwrite question\n" << logTail();
    EXPECT_EQ(logCount(".fclr\" saved"), 0) << logTail();
    EXPECT_TRUE(testsupport::readAll(dir_ / "base.dat") == baseBefore) << "base.dat was written";
    EXPECT_EQ(testsupport::readAll(dir_ / "cap.fclr"), "") << "the capture file was written";
    user_.tapKey("Escape");
    ASSERT_TRUE(testsupport::waitUntil([&] { return user_.findWindow("Quarry:Color Editor") == 0; },
                                       testsupport::kStepWaitMs))
        << "the colour editor did not close\n" << logTail();
    // The model window has the keyboard again: Esc over it ends the program.
    keyOverModel("Escape");
    EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << logTail();
    EXPECT_TRUE(testsupport::readAll(dir_ / "base.dat") == baseBefore) << "base.dat was written";
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "lnk.fclr")));
}

// control.dat edited, then replaced by another program with a link to base.dat (loaded):
// " Save" (Ctrl+W) is refused as " Save as..." refuses base.dat, and base.dat keeps its
// records.
TEST_F(WriteTargetsOnScreen, SaveThroughANameThatBecameALinkToAnotherLoadedSetIsRefused) {
    start();
    if (HasFatalFailure()) return;
    addPoint();
    if (HasFatalFailure()) return;
    const std::string baseBefore = testsupport::readAll(dir_ / "base.dat");
    fs::remove(dir_ / "control.dat");
    fs::create_symlink("base.dat", dir_ / "control.dat");
    keyOverModel("w", "Control_L");
    EXPECT_TRUE(quarry_.waitForLog("Error: \"control.dat\"" + reaching("base.dat") +
                                   " is\nloaded as another\ndata set: choose\nanother name."))
        << logTail();
    EXPECT_EQ(logCount("changed since it was read."), 0) << logTail();
    EXPECT_EQ(testsupport::readAll(dir_ / "base.dat"), baseBefore);
    // The edit is kept: the exit offer saves it under another name.
    keyOverModel("Escape");
    const ListWindow offer = waitForOffer();
    ASSERT_NE(offer.id, 0UL);
    testsupport::clickPopupRow(user_, offer, kExitRows, 1);  // "Save as..."
    ASSERT_TRUE(waitForLogCount(kSaveAsName, 1)) << logTail();
    testsupport::typeText(user_, "kept\r");
    EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << logTail();
    EXPECT_EQ(records("kept.dat"), kRecords + 1);
    EXPECT_EQ(testsupport::readAll(dir_ / "base.dat"), baseBefore);
}

// dl.dat a link to base.dat, and base.dat (loaded) deleted by another program: " Save as..."
// dl is refused (it would make base.dat again under the loaded set), and asked again.
TEST_F(WriteTargetsOnScreen, SaveAsThroughADanglingLinkToALoadedSetsFileIsRefused) {
    fs::create_symlink("base.dat", dir_ / "dl.dat");
    start();
    if (HasFatalFailure()) return;
    fs::remove(dir_ / "base.dat");
    keyOverModel("s", "Control_L");
    ASSERT_TRUE(waitForLogCount(kSaveAsName, 1)) << logTail();
    testsupport::typeText(user_, "dl\r");
    EXPECT_TRUE(quarry_.waitForLog("Error: \"dl.dat\" is\nloaded as another\ndata set: choose\nanother name.")) << logTail();
    ASSERT_TRUE(waitForLogCount(kAskedAgain, 1)) << "the name was not asked again\n" << logTail();
    EXPECT_FALSE(fs::exists(dir_ / "base.dat")) << "base.dat was made again through the link";
    testsupport::typeText(user_, "\r");
    EXPECT_TRUE(quarry_.waitForLog("Save data file cancelled.")) << logTail();
    EXPECT_FALSE(fs::exists(dir_ / "base.dat"));
    exitPlainly();
}

// " Add file" (Ctrl+B) with hard.dat (a hard link) and lnk.dat (a symbolic link) to base.dat
// ticked: nothing more is loaded, and each is said loaded already as base.dat.
TEST_F(WriteTargetsOnScreen, AddFileSaysALinkToALoadedFileIsLoadedAlready) {
    fs::create_symlink("base.dat", dir_ / "lnk.dat");
    fs::create_hard_link(dir_ / "base.dat", dir_ / "hard.dat");
    start();
    if (HasFatalFailure()) return;
    // Rows: base, control, hard, lnk, tied; 15 rows and six fixed rows.
    keyOverModel("b", "Control_L");
    ListWindow side, list;
    ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list)) << logTail();
    testsupport::clickScrollRow(user_, list, 15, 6, 2, false);
    testsupport::clickScrollRow(user_, list, 15, 6, 3, false);
    testsupport::clickScrollRow(user_, list, 15, 6, 5, true);
    EXPECT_TRUE(quarry_.waitForLog("\"hard.dat\" is\nloaded already\nas \"base.dat\".")) << logTail();
    EXPECT_TRUE(quarry_.waitForLog("\"lnk.dat\" is\nloaded already\nas \"base.dat\".")) << logTail();
    EXPECT_EQ(logCount("fopen(\"hard.dat\""), 0) << logTail();
    EXPECT_EQ(logCount("fopen(\"lnk.dat\""), 0) << logTail();
    exitPlainly();
    EXPECT_FALSE(holdsName(dataEditFiles(dir_ / "out.vue"), "lnk.dat")) << testsupport::readAll(dir_ / "out.vue");
    EXPECT_FALSE(holdsName(dataEditFiles(dir_ / "out.vue"), "hard.dat")) << testsupport::readAll(dir_ / "out.vue");
}

// " Create new file" (EDIT DATA) named base, a loaded data set's file: refused, and the
// refusal stands once in the log.
TEST_F(WriteTargetsOnScreen, ACreateNewFileRefusalIsLoggedOnce) {
    start();
    if (HasFatalFailure()) return;
    const std::vector<unsigned> before = menuPixels();
    keyOverModel("2", "Control_L");
    ASSERT_TRUE(waitForMenuChange(before)) << "EDIT DATA is not shown";
    clickAt(kMenuLeft + 187 - 17, 1023 - (828 - 10));
    // The columns' list ends with "No more selections" (the rows above it depend on the
    // loaded properties): its last row clicked.
    const ListWindow columns = testsupport::waitForListWindow(user_, testsupport::kScrollTitle);
    ASSERT_NE(columns.id, 0UL) << logTail();
    user_.glideTo(columns.x + 30, columns.y + columns.height - 6);
    user_.click(1);
    ASSERT_TRUE(quarry_.waitForLog("Enter new .dat file name,\nthen press <return>:")) << logTail();
    testsupport::typeText(user_, "base\r");
    const char* const kRefusal = "Error: \"base.dat\" is\nloaded as another\ndata set: choose\nanother name.";
    ASSERT_TRUE(quarry_.waitForLog(kRefusal)) << logTail();
    // Whatever comes after it is logged before the program ends.
    exitPlainly();
    EXPECT_EQ(logCount(kRefusal), 1) << logTail();
}

// -vo naming base.dat (loaded) by a link, a hard link or through a linked directory: the
// view is never written over it, and that is said once, however many frames are drawn.
TEST_F(WriteTargetsOnScreen, AnAfterRedrawVueNamingALoadedSetsFileWritesNothingAndSaysSoOnce) {
    fs::create_symlink("base.dat", dir_ / "lnk.vue");
    fs::create_hard_link(dir_ / "base.dat", dir_ / "hard.vue");
    fs::create_directory_symlink(".", dir_ / "alias");
    const std::string baseBefore = testsupport::readAll(dir_ / "base.dat");
    for (const char* name : {"lnk.vue", "hard.vue", "alias/base.dat"}) {
        SCOPED_TRACE(name);
        fs::remove(dir_ / "log.txt");
        ASSERT_TRUE(quarry_.start(dir_, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0",
                                  std::string("'base.dat control.dat' -vo ") + name));
        // A link or a hard link is said with the file it reaches; the way through the linked
        // directory is taken to that file itself.
        const bool throughDirectory = std::string(name) == "alias/base.dat";
        const std::string said = "-vo: Error: \"" + fs::path(name).filename().string() + "\"" +
                                 (throughDirectory ? "" : " (" + (dir_ / "base.dat").string() + ")") +
                                 " is loaded as a data set: choose another name.";
        ASSERT_TRUE(quarry_.waitForLog(said, testsupport::kStartWaitMs)) << logTail() << quarry_.errors();
        // One more frame (the VIEW menu shown) that would write it.
        const int frames = logCount("Rendering...");
        keyOverModel("3");
        EXPECT_TRUE(waitForLogCount("Rendering...", frames + 1)) << logTail();
        EXPECT_EQ(testsupport::readAll(dir_ / "base.dat"), baseBefore) << "the view was written over base.dat";
        exitPlainly();
        EXPECT_EQ(logCount(said), 1) << logTail();
        EXPECT_EQ(testsupport::readAll(dir_ / "base.dat"), baseBefore);
        EXPECT_FALSE(fs::exists(dir_ / (std::string(name) + ".tmp"))) << "a temporary file was left";
    }
}

// A script loading base.dat, then writing its screen dump or its VRML scene under a name that
// reaches base.dat (a link, a hard link) or the log (a link): nothing is written there, and
// the refusal is said.
TEST_F(WriteTargetsOnScreen, AScriptsScreenDumpOrSceneOntoALoadedSetOrTheLogIsRefused) {
    fs::create_symlink("base.dat", dir_ / "lnk.rgb");
    fs::create_hard_link(dir_ / "base.dat", dir_ / "hard.rgb");
    fs::create_symlink("log.txt", dir_ / "lg.rgb");
    // A scene's one file is the name given when it ends in ".gz" (compressed or not).
    fs::create_symlink("base.dat", dir_ / "lnk.wrl.gz");
    struct Road {
        const char* lines;  // the script's output lines
        std::string refusal;
    };
    const std::string base = reaching("base.dat");
    const Road roads[] = {
        {"autoscreendump 1\nscreendumpfile lnk.rgb\n", "Error: \"lnk.rgb\"" + base + " is\nloaded as a data set:\nchoose another name."},
        {"autoscreendump 1\nscreendumpfile hard.rgb\n", "Error: \"hard.rgb\"" + base + " is\nloaded as a data set:\nchoose another name."},
        {"autoscreendump 1\nscreendumpfile lg.rgb\n", "Error: \"lg.rgb\"" + reaching("log.txt") + " is\nthe log file:\nchoose another name."},
        {"autovrml 1\nvrmlfile lnk.wrl.gz\n", "Error: \"lnk.wrl.gz\"" + base + " is\nloaded as a data set:\nchoose another name."},
    };
    const std::string baseBefore = testsupport::readAll(dir_ / "base.dat");
    for (const Road& road : roads) {
        SCOPED_TRACE(road.lines);
        fs::remove(dir_ / "log.txt");
        std::ofstream(dir_ / "run.script") << "scriptcycle 0\nscatfile base.dat\n" << road.lines;
        ASSERT_TRUE(quarry_.start(dir_, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0",
                                  "-v 'outputformat 78' run.script"));
        EXPECT_TRUE(quarry_.waitForLog(road.refusal, testsupport::kStartWaitMs)) << logTail() << quarry_.errors();
        EXPECT_EQ(logCount("Image saved to"), 0) << logTail();
        quarry_.stop();
        EXPECT_TRUE(testsupport::readAll(dir_ / "base.dat") == baseBefore) << "base.dat was written";
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "lg.rgb")));
    }
}

INSTANTIATE_TEST_SUITE_P(EachPath, TwinEditsOnScreen,
                         ::testing::Values(TwinCase{TwinPath::AddFile, Answer::Keep}, TwinCase{TwinPath::AddFile, Answer::Save},
                                           TwinCase{TwinPath::InterpolationOff, Answer::Keep},
                                           TwinCase{TwinPath::InterpolationOff, Answer::Save},
                                           TwinCase{TwinPath::InterpolatedAgain, Answer::Keep},
                                           TwinCase{TwinPath::InterpolatedAgain, Answer::Save},
                                           TwinCase{TwinPath::TieLines, Answer::Keep},
                                           TwinCase{TwinPath::TieLines, Answer::Save}),
                         caseName);

}  // namespace
