// Black-box: quarry started on a 300-record data file, one point of it deleted the way a user
// does it (picking mode and delete mode by keys, a right click on the drawn point through
// the real X server), then every path that would drop the data set: the four cycling keys
// and " Get selected file", the window manager's close request on the model and the menu
// window, " Save as..." left unanswered inside the exit offer, " Read vue" and an exchange
// directory's vue file that drop the secondary data files. A cancel keeps the program, the
// models and the deletion: the file saved afterwards has 299 records. A file that another
// program changed or removed: " Save as..." still writes the data set, and " Save" over it,
// also from the exit offer, asks first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/list_windows.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;
using testsupport::ListWindow;

namespace {

// The model window fills 900 x 800 pixels at the screen's top-left corner: its middle shows
// the middle of the data's straight line.
constexpr int kCentreX = 450;
constexpr int kCentreY = 400;
// The save options with the exit rows: "Save to", "Save as...", "---", "Cancel exit", "Exit
// without save".
constexpr int kOfferRows = 5;
constexpr int kSaveToRow = 0;
constexpr int kSaveAsRow = 1;
constexpr int kCancelExitRow = 3;
constexpr int kExitWithoutSaveRow = 4;

const char* const kCancelled = "Exit 3D Ivevuz\ncancelled.";

class UnsavedEditsOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        // One straight line of 300 points through the middle of its box.
        tools::ScatterFilePlan plan;
        plan.lines = 1;
        plan.pointsPerLine = 300;
        for (const char* name : {"d.dat", "e.dat"}) {
            ASSERT_TRUE(tools::writeScatterFile((dir_ / name).string(), plan));
            ASSERT_EQ(records(name), 300);
        }
    }

    void start(const std::string& arguments) {
        ASSERT_TRUE(quarry_.start(dir_, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0", arguments));
        ASSERT_TRUE(quarry_.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry_.errors();
    }
    void writeText(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    // The records of a data file (lines not starting with "#").
    int records(const std::string& name) const {
        std::ifstream in(dir_ / name);
        int count = 0;
        for (std::string line; std::getline(in, line);) count += !line.empty() && line[0] != '#' ? 1 : 0;
        return count;
    }
    // The end of the log, for failure messages (its start holds the long GL strings).
    std::string logTail() const { return quarry_.logTail(); }
    int logCount(const std::string& text) const { return quarry_.logCount(text); }
    void withModifier(const char* modifier, const char* key) { testsupport::tapWithModifier(user_, modifier, key); }
    // A key over the model window, as the user cycling or ending the program presses it.
    void keyOverModel(const char* key) {
        user_.moveTo(kCentreX, kCentreY);
        user_.tapKey(key);
    }

    // Picking mode (Shift+`), delete mode (Alt+D), then a right click on the point drawn in
    // the middle of the model window: the active edit file loses that point.
    void deleteMiddlePoint() {
        ASSERT_TRUE(testsupport::deletePointAt(user_, quarry_, kCentreX, kCentreY));
        ASSERT_TRUE(quarry_.waitForLog("Point has been deleted.")) << logTail();
    }

    // The save options once they are on the screen; windows in stale do not count.
    ListWindow waitForOffer(const std::vector<unsigned long>& stale = {}) {
        ListWindow offer = testsupport::waitForListWindow(user_, testsupport::kPopupTitle, stale);
        EXPECT_NE(offer.id, 0UL) << "no save options came; log:\n" << logTail();
        return offer;
    }
    // Esc over the model window, and the exit offer once it is on the screen.
    ListWindow askToExit() {
        keyOverModel("Escape");
        return waitForOffer();
    }
    void clickBeside(const ListWindow& offer) {
        user_.glideTo(offer.x + offer.width + 60, offer.y + offer.height / 2);
        user_.click(1);
    }
    void choose(const ListWindow& offer, int row) { testsupport::clickPopupRow(user_, offer, kOfferRows, row); }

    // " Save" (Ctrl+W) of the active edit file, done once the log says so: the program runs.
    void saveActiveFile(const std::string& name) {
        user_.moveTo(kCentreX, kCentreY);
        withModifier("Control_L", "w");
        ASSERT_TRUE(quarry_.waitForLog("File saved to\n" + name + ".")) << logTail();
    }
    // Esc over the model window, then "Save to" the file in the exit offer: the program ends
    // with status 0.
    void exitSavingTo(const std::string& name) {
        keyOverModel("Escape");
        const ListWindow offer = waitForOffer();
        ASSERT_NE(offer.id, 0UL);
        choose(offer, kSaveToRow);
        EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << quarry_.errors();
        EXPECT_EQ(records(name), 299) << "the deletion is saved";
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
};

// ---- cycling ---------------------------------------------------------------------------------

enum class Cycling { NextReset, PreviousReset, NextNoReset, PreviousNoReset, SelectedReset };

class CycleCancel : public UnsavedEditsOnScreen, public ::testing::WithParamInterface<Cycling> {
protected:
    // The FILE menu's keys over the model window: y, Ctrl+Y, u, Ctrl+U, or g and the second
    // row (e.dat) of "Select a file to display".
    void askForTheOtherModel() {
        user_.moveTo(kCentreX, kCentreY);
        switch (GetParam()) {
        case Cycling::NextReset: user_.tapKey("y"); break;
        case Cycling::PreviousReset: withModifier("Control_L", "y"); break;
        case Cycling::NextNoReset: user_.tapKey("u"); break;
        case Cycling::PreviousNoReset: withModifier("Control_L", "u"); break;
        case Cycling::SelectedReset: {
            user_.tapKey("g");
            ListWindow list;
            ASSERT_TRUE(testsupport::waitUntil(
                [&] {
                    const std::vector<unsigned long> ids = user_.findWindowsTitled(testsupport::kScrollTitle);
                    if (ids.size() != 1) return false;
                    list.id = ids[0];
                    return user_.windowGeometry(list.id, list.x, list.y, list.width, list.height) &&
                           testsupport::isListDrawn(user_, list);
                },
                testsupport::kStepWaitMs))
                << "no list of the files; log:\n" << logTail();
            // Twelve scrolling rows (two used), then the fixed "No selection".
            testsupport::clickScrollRow(user_, list, 12, 1, 1, false);
            break;
        }
        }
    }
};

TEST_P(CycleCancel, ACancelKeepsTheModelAndTheDeletion) {
    start("d.dat e.dat -v 'dataeditfile d.dat'");
    deleteMiddlePoint();
    askForTheOtherModel();
    const ListWindow offer = waitForOffer();
    ASSERT_NE(offer.id, 0UL);
    clickBeside(offer);
    ASSERT_TRUE(quarry_.waitForLog(kCancelled)) << logTail();
    saveActiveFile("d.dat");
    EXPECT_EQ(records("d.dat"), 299) << "the deletion was lost";
    EXPECT_EQ(logCount("e.dat:\nReading..."), 0) << "the next model was loaded:\n" << logTail();
}

std::string cyclingName(const ::testing::TestParamInfo<Cycling>& info) {
    static const char* const kNames[] = {"NextReset", "PreviousReset", "NextNoReset", "PreviousNoReset",
                                         "SelectedReset"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EachCommand, CycleCancel,
                         ::testing::Values(Cycling::NextReset, Cycling::PreviousReset, Cycling::NextNoReset,
                                           Cycling::PreviousNoReset, Cycling::SelectedReset),
                         cyclingName);

// ---- ending the program -----------------------------------------------------------------------

enum class Closed { ModelWindow, MenuWindow };

class CloseRequest : public UnsavedEditsOnScreen, public ::testing::WithParamInterface<Closed> {};

// The window manager's close box: the save options first; "Cancel exit" keeps the program
// running, and at the next close request "Save to" saves the deletion and ends it.
TEST_P(CloseRequest, OffersToSaveAndACancelKeepsTheProgram) {
    start("-n edits d.dat e.dat -v 'dataeditfile d.dat'");
    deleteMiddlePoint();
    const unsigned long window = GetParam() == Closed::ModelWindow ? user_.findWindowsTitled("3D Ivevuz (edits):").at(0)
                                                                    : user_.findWindow("Viewer (edits) menu");
    ASSERT_NE(window, 0UL);

    ASSERT_TRUE(user_.requestClose(window));
    const ListWindow first = waitForOffer();
    ASSERT_NE(first.id, 0UL);
    choose(first, kCancelExitRow);
    ASSERT_TRUE(quarry_.waitForLog(kCancelled)) << logTail();
    // The program still takes keys: Shift+` gives the mouse its direct moves back.
    user_.moveTo(kCentreX, kCentreY);
    user_.tapKey("asciitilde");
    ASSERT_TRUE(quarry_.waitForLog("Full model moved directly\nwith mouse.")) << "the program ended";
    EXPECT_EQ(records("d.dat"), 300);

    ASSERT_TRUE(user_.requestClose(window));
    const ListWindow second = waitForOffer({first.id});
    ASSERT_NE(second.id, 0UL);
    choose(second, kSaveToRow);
    EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << quarry_.errors();
    EXPECT_EQ(records("d.dat"), 299) << "the deletion is saved";
}

INSTANTIATE_TEST_SUITE_P(EachWindow, CloseRequest, ::testing::Values(Closed::ModelWindow, Closed::MenuWindow),
                         [](const ::testing::TestParamInfo<Closed>& info) {
                             return std::string(info.param == Closed::ModelWindow ? "Model" : "Menu");
                         });

// A window that another program destroys is gone whatever the edits: the program still ends
// at once with status 0, without an offer that nothing could show.
TEST_F(UnsavedEditsOnScreen, AWindowDestroyedByAnotherProgramStillEndsTheProgram) {
    start("-n edits d.dat");
    deleteMiddlePoint();
    const unsigned long menu = user_.findWindow("Viewer (edits) menu");
    ASSERT_NE(menu, 0UL);
    ASSERT_TRUE(user_.destroyWindow(menu));
    EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << quarry_.errors();
    EXPECT_EQ(records("d.dat"), 300);
}

// " Save as..." in the exit offer whose name is left unsaid saves nothing: the offer comes
// again, and "Cancel exit" there keeps the program and the deletion.
TEST_F(UnsavedEditsOnScreen, SaveAsLeftUnansweredInTheExitOfferOffersAgain) {
    start("d.dat");
    deleteMiddlePoint();
    const ListWindow first = askToExit();
    ASSERT_NE(first.id, 0UL);
    choose(first, kSaveAsRow);
    ASSERT_TRUE(quarry_.waitForLog("Please enter new .dat\nfile name to save, then\npress <return>:")) << logTail();
    user_.tapKey("Return");
    const ListWindow second = waitForOffer({first.id});
    ASSERT_NE(second.id, 0UL) << "standard error: " << quarry_.errors();
    choose(second, kCancelExitRow);
    ASSERT_TRUE(quarry_.waitForLog(kCancelled)) << logTail();
    saveActiveFile("d.dat");
    EXPECT_EQ(records("d.dat"), 299);
}

// ---- a file that another program changed --------------------------------------------------------

// What another program does to the file: writes other records over it, removes it, or
// changes a digit of a record and puts the file's time back (its size and time as they were).
enum class OtherProgram { RewritesInPlace, Removes, KeepsSizeAndTime };

// The record lines of a data file (lines not starting with "#").
std::vector<std::string> recordLinesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ChangedSourceOnScreen : public UnsavedEditsOnScreen {
protected:
    // d.dat, read and shown with one point deleted, then rewritten in place by another
    // program with 40 records of its own, or removed.
    void changeFile(OtherProgram other) {
        original_ = recordLinesOf(dir_ / "d.dat");
        ASSERT_EQ(original_.size(), 300u);
        if (other == OtherProgram::Removes) {
            fs::remove(dir_ / "d.dat");
            return;
        }
        if (other == OtherProgram::KeepsSizeAndTime) {
            const fs::path file = dir_ / "d.dat";
            std::string text = readAll(file);
            const size_t digit = text.find_last_of("0123456789");
            ASSERT_NE(digit, std::string::npos);
            text[digit] = text[digit] == '1' ? '2' : '1';
            const fs::file_time_type time = fs::last_write_time(file);
            const uintmax_t size = fs::file_size(file);
            std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
            fs::last_write_time(file, time);
            ASSERT_EQ(fs::file_size(file), size);
            ASSERT_EQ(fs::last_write_time(file), time);
            theirText_ = text;
            return;
        }
        tools::ScatterFilePlan plan;
        plan.lines = 1;
        plan.pointsPerLine = 40;
        plan.x0 = 1000.0;
        ASSERT_TRUE(tools::writeScatterFile((dir_ / "theirs.dat").string(), plan));
        std::ifstream theirs(dir_ / "theirs.dat", std::ios::binary);
        std::ofstream(dir_ / "d.dat", std::ios::binary | std::ios::trunc) << theirs.rdbuf();
        ASSERT_EQ(records("d.dat"), 40);
    }
    // The file holds the data set as it stands: 299 of the records read, in their order.
    void expectTheDataSet(const std::string& name) {
        const std::vector<std::string> saved = recordLinesOf(dir_ / name);
        ASSERT_EQ(saved.size(), 299u) << name;
        size_t at = 0;
        for (const std::string& line : saved) {
            while (at < original_.size() && original_[at] != line) ++at;
            ASSERT_LT(at, original_.size()) << "not a record of the data set: " << line;
            ++at;
        }
    }
    // Ctrl+W, " Save" of the active edit file, until its overwrite question.
    void askToSave() {
        const int asked = logCount(kQuestion);
        user_.moveTo(kCentreX, kCentreY);
        withModifier("Control_L", "w");
        waitForQuestion(asked);
    }
    // Until the overwrite question was asked once more than asked times.
    void waitForQuestion(int asked) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return logCount(kQuestion) > asked; }, testsupport::kStepWaitMs))
            << "no overwrite question; log:\n" << logTail();
    }
    void answer(const char* key) {
        user_.tapKey(key);
        user_.tapKey("Return");
    }

    static constexpr const char* kQuestion = "Warning: \"d.dat\"\nchanged since it was read.\nOverwrite it? (y/n [n]) >";
    static constexpr const char* kDeclined = "Canceling file save to\n\"d.dat\".";
    std::vector<std::string> original_;
    std::string theirText_;
};

class SaveAsAfterAChange : public ChangedSourceOnScreen, public ::testing::WithParamInterface<OtherProgram> {};

// " Save as..." (Ctrl+S) with a typed name writes the data set as it stands, whatever
// another program did to its file.
TEST_P(SaveAsAfterAChange, WritesTheDataSetAsItStands) {
    start("d.dat");
    deleteMiddlePoint();
    changeFile(GetParam());
    user_.moveTo(kCentreX, kCentreY);
    withModifier("Control_L", "s");
    ASSERT_TRUE(quarry_.waitForLog("Please enter new .dat\nfile name to save, then\npress <return>:")) << logTail();
    for (const char* key : {"c", "o", "p", "y", "Return"}) user_.tapKey(key);
    ASSERT_TRUE(quarry_.waitForLog("File saved to\ncopy.dat.")) << logTail();
    expectTheDataSet("copy.dat");
    if (GetParam() == OtherProgram::RewritesInPlace) {
        EXPECT_EQ(records("d.dat"), 40) << "the other program's file is left alone";
    }
}

INSTANTIATE_TEST_SUITE_P(EachChange, SaveAsAfterAChange,
                         ::testing::Values(OtherProgram::RewritesInPlace, OtherProgram::Removes),
                         [](const ::testing::TestParamInfo<OtherProgram>& info) {
                             return std::string(info.param == OtherProgram::Removes ? "Removed" : "RewrittenInPlace");
                         });

// " Save" over a file another program rewrote asks first: "n" writes nothing and keeps the
// deletion, "y" writes the data set as it stands.
TEST_F(ChangedSourceOnScreen, SaveOverAChangedFileAsksAndEachAnswerDoesWhatItSays) {
    start("d.dat");
    deleteMiddlePoint();
    changeFile(OtherProgram::RewritesInPlace);
    askToSave();
    answer("n");
    ASSERT_TRUE(quarry_.waitForLog(kDeclined)) << logTail();
    EXPECT_EQ(records("d.dat"), 40) << "nothing was written";
    askToSave();
    answer("y");
    ASSERT_TRUE(quarry_.waitForLog("File saved to\nd.dat.")) << logTail();
    expectTheDataSet("d.dat");
}

// A file rewritten with its size and time kept as they were is found changed all the same
// (by its bytes): " Save" asks first, and "n" writes nothing.
TEST_F(ChangedSourceOnScreen, SaveOverAFileRewrittenWithItsSizeAndTimeKeptAsks) {
    start("d.dat");
    deleteMiddlePoint();
    changeFile(OtherProgram::KeepsSizeAndTime);
    if (HasFatalFailure()) return;
    askToSave();
    if (HasFatalFailure()) return;
    answer("n");
    ASSERT_TRUE(quarry_.waitForLog(kDeclined)) << logTail();
    EXPECT_EQ(readAll(dir_ / "d.dat"), theirText_) << "nothing was written";
    EXPECT_EQ(logCount("File saved to"), 0) << logTail();
}

// The exit offer's "Save to" asks the same: "n" brings the offer back, "Cancel exit" keeps
// the program; at the next Escape "Save to" and "y" save the data set and end the program.
TEST_F(ChangedSourceOnScreen, TheExitOfferAsksBeforeItOverwritesAChangedFile) {
    start("d.dat");
    deleteMiddlePoint();
    changeFile(OtherProgram::RewritesInPlace);
    keyOverModel("Escape");
    const ListWindow first = waitForOffer();
    ASSERT_NE(first.id, 0UL);
    choose(first, kSaveToRow);
    waitForQuestion(0);
    answer("n");
    ASSERT_TRUE(quarry_.waitForLog(kDeclined)) << logTail();
    const ListWindow second = waitForOffer({first.id});
    ASSERT_NE(second.id, 0UL);
    choose(second, kCancelExitRow);
    ASSERT_TRUE(quarry_.waitForLog(kCancelled)) << logTail();
    EXPECT_EQ(records("d.dat"), 40) << "nothing was written";

    keyOverModel("Escape");
    const ListWindow third = waitForOffer({first.id, second.id});
    ASSERT_NE(third.id, 0UL);
    const int asked = logCount(kQuestion);
    choose(third, kSaveToRow);
    waitForQuestion(asked);
    answer("y");
    EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << quarry_.errors();
    expectTheDataSet("d.dat");
}

// ---- the way out and the records written ------------------------------------------------------

// "Exit without save" in the exit offer drops the deletion and ends the program; the log says
// just that (the edits of d.dat dropped, the program ended), never that a save was cancelled.
TEST_F(UnsavedEditsOnScreen, ExitWithoutSaveIsLoggedAsTheEditsDroppedAndTheProgramEnded) {
    start("d.dat");
    deleteMiddlePoint();
    const ListWindow offer = askToExit();
    ASSERT_NE(offer.id, 0UL);
    choose(offer, kExitWithoutSaveRow);
    EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << quarry_.errors();
    EXPECT_EQ(logCount("Edits of \"d.dat\"\ndropped."), 1) << logTail();
    EXPECT_EQ(logCount("3D Ivevuz ended."), 1) << logTail();
    EXPECT_EQ(logCount("Save data file\ncancelled."), 0) << logTail();
    EXPECT_EQ(records("d.dat"), 300) << "nothing was saved";
}

// A point added with " Add point" (Ctrl+F) to a file whose lines end with CR LF, its last
// record without a line end, then " Save" (Ctrl+W): every line of the saved file ends with
// CR LF, the header written anew, the new record and the formerly last record included.
TEST_F(UnsavedEditsOnScreen, EveryLineOfACrLfFileEndsWithCrLfAfterASave) {
    tools::ScatterFilePlan plan;
    plan.lines = 1;
    plan.pointsPerLine = 300;
    plan.crlf = true;
    plan.crlfHeader = true;
    plan.finalLineEnd = false;
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "c.dat").string(), plan));
    start("c.dat -v 'cursor3d 1'");
    user_.moveTo(kCentreX, kCentreY);
    withModifier("Control_L", "f");
    ASSERT_TRUE(quarry_.waitForLog("Enter lineid (non-numeric):")) << logTail();
    testsupport::typeText(user_, "L1\r");
    ASSERT_TRUE(quarry_.waitForLog("Data point added.")) << logTail();
    saveActiveFile("c.dat");
    const std::string text = readAll(dir_ / "c.dat");
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    size_t records = 0, header = 0;
    for (const std::string& line : lines) {
        (line[0] == '#' ? header : records) += 1;
        ASSERT_GE(line.size(), 2u);
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n") << "line \"" << line << "\"";
        EXPECT_EQ(line.find('\r'), line.size() - 2) << "line \"" << line << "\"";
    }
    EXPECT_EQ(records, 301u);
    EXPECT_GE(header, 3u) << "the header's lines";
    keyOverModel("Escape");
    EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << quarry_.errors();
}

// A file with a second name (hard.dat, a hard link to d.dat): d.dat loaded, a point deleted,
// " Save" (Ctrl+W). The file is written in place: both names stay one file, and both show
// the 299 records saved.
TEST_F(UnsavedEditsOnScreen, SaveKeepsEveryNameOfTheFileOnTheSavedRecords) {
    fs::create_hard_link(dir_ / "d.dat", dir_ / "hard.dat");
    start("d.dat");
    deleteMiddlePoint();
    saveActiveFile("d.dat");
    EXPECT_TRUE(fs::equivalent(dir_ / "d.dat", dir_ / "hard.dat")) << "d.dat and hard.dat must stay one file";
    EXPECT_EQ(fs::hard_link_count(dir_ / "d.dat"), 2u);
    EXPECT_EQ(records("d.dat"), 299);
    EXPECT_EQ(records("hard.dat"), 299) << "the second name shows the saved records";
    keyOverModel("Escape");
    EXPECT_EQ(quarry_.waitForEnd(testsupport::kStepWaitMs), 0) << quarry_.errors();
}

// ---- vue files that drop data sets -------------------------------------------------------------

// " Read vue" of a file with "dataeditfile null" (as the writer writes it without secondary
// data files) over an edited secondary data set: the save options, a click beside them, and
// the data set stays with its deletion, which the exit offer then saves.
TEST_F(UnsavedEditsOnScreen, ReadVueKeepsAnEditedSecondaryDataSetWhenTheOfferIsCancelled) {
    writeText("a.dvue", "dataeditfile null\n");
    start("'d.dat e.dat' -v 'dataeditfile e.dat'");
    deleteMiddlePoint();
    keyOverModel("e");
    ListWindow side, list;
    ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list)) << logTail();
    // Fourteen scrolling rows (a.dvue the only one), then "No selection".
    testsupport::clickScrollRow(user_, list, 14, 1, 0, false);
    const ListWindow offer = waitForOffer();
    ASSERT_NE(offer.id, 0UL);
    clickBeside(offer);
    ASSERT_TRUE(quarry_.waitForLog("Data file \"e.dat\" has\nunsaved edits and stays\nloaded.")) << logTail();
    ASSERT_TRUE(quarry_.waitForLog("a.dvue read.")) << logTail();
    exitSavingTo("e.dat");
}

// A vue file from the exchange directory (nobody to ask) with "dataeditfile null": the
// edited secondary data set stays, a message says so, and no offer comes.
TEST_F(UnsavedEditsOnScreen, AnExchangeDirectoryVueFileKeepsAnEditedDataSetWithAMessage) {
    testsupport::ScratchDir exchange;
    ASSERT_FALSE(exchange.path().empty());
    start("'d.dat e.dat' -si " + testsupport::quoted(exchange.path()) + " -v 'dataeditfile e.dat'");
    deleteMiddlePoint();
    const fs::path written = fs::path(exchange.path()) / "sv12345_00001.dvue";
    std::ofstream(written.string() + ".tmp") << "dataeditfile null\n";
    fs::rename(written.string() + ".tmp", written);
    ASSERT_TRUE(quarry_.waitForLog("Data file \"e.dat\" has\nunsaved edits and stays\nloaded.")) << logTail();
    EXPECT_TRUE(user_.findWindowsTitled(testsupport::kPopupTitle).empty()) << "nobody is there to answer";
    exitSavingTo("e.dat");
}

}  // namespace
