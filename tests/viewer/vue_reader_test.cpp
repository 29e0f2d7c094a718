// The vue reader: the four sources in order, read types, the token and value rules, the
// -v options, the menu rebuild rule, and the view keywords it applies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/view_state.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"

namespace fs = std::filesystem;

namespace {

// What a recording interpreter saw.
struct Dispatch {
    // Source the keyword came from, as the expected lists below show: 0 for etc/defaults.vue under
    // SVHOME, 1 for defaults.vue in the current directory, 2 for the model's own or the given
    // file, 3 for the -v options.
    int pass;
    int readType;
    int code;
    std::string token;
    std::string value;
};
// Grows over successive reads. SetUp empties it, and a test that wants to look at one later read
// alone has to clear it itself.
std::vector<Dispatch> gDispatched;
int gMenuRebuilds = 0;

// Stands in for a real interpreter: it fetches the value through readVueValueLine, as the
// keyword's reader must, but only stores it. The window records and settings stay untouched, so
// tests using it judge seen() and not main(). A return of 0 leaves no record.
void recordKeyword(int readType, int code, const std::string& token, int pass, const std::string&) {
    std::string value;
    if (readVueValueLine(token.c_str(), value) == 0) return;
    gDispatched.push_back({pass, readType, code, token, value});
}

// Answers yes, so that whether countRebuild is reached depends only on what the read itself did.
int menusExist() { return 1; }
void countRebuild() { ++gMenuRebuilds; }

class VueReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        // canonical throws when the path does not exist, so the check above has to come first. It
        // also resolves symbolic links, which makes the paths built from root_ absolute and
        // stable.
        root_ = fs::canonical(scratch_.path());
        fs::create_directories(root_ / "etc");
        fs::create_directories(root_ / "start");
        fs::create_directories(root_ / "models");
        const char* svhome = std::getenv("SVHOME");
        // The text is copied before setenv below, which may invalidate the pointer getenv
        // returned. hadSvhome_ keeps an unset variable apart from one set to an empty string, so
        // TearDown can restore either state.
        savedSvhome_ = svhome != nullptr ? svhome : "";
        hadSvhome_ = svhome != nullptr;
        setenv("SVHOME", root_.string().c_str(), 1);
        savedCurrentDir_ = gCurrentDir;
        gCurrentDir = (root_ / "start").string();

        // The current entry is model.faces in models, which makes models/model.vue the file read
        // when a test passes no path. gFileCycle points at an entry of this list, so it is set
        // after the append and cleared together with the list.
        gFileCycleList = new FileCycle();
        gFileCycleList->makeList();
        gFileCycleList->append(new FileCycle("model.faces", (root_ / "models").string().c_str()));
        gFileCycle = gFileCycleList->entryAt(0);

        testsupport::resetWindowRecords();
        // The geometry test depends on these limits: a width of 1280 is accepted and a left edge
        // of 1281 is refused.
        setWorkArea(1280, 1024);
        gVueOptionList.clear();
        gDispatched.clear();
        gMenuRebuilds = 0;
        // Starts from default hooks, so that only the two set here differ and nothing from an
        // earlier test remains.
        gVueApplyHooks = VueApplyHooks();
        gVueApplyHooks.menusExist = menusExist;
        gVueApplyHooks.rebuildMenus = countRebuild;
        gTwoButtonMouse = 0;
    }

    void TearDown() override {
        // Puts the real interpreters back after recordAll; otherwise the next test would record
        // keywords instead of applying them.
        resetVueInterpreters();
        gVueApplyHooks = VueApplyHooks();
        gVueOptionList.clear();
        delete gFileCycleList;
        gFileCycleList = nullptr;
        gFileCycle = nullptr;
        gCurrentDir = savedCurrentDir_;
        if (hadSvhome_) {
            setenv("SVHOME", savedSvhome_.c_str(), 1);
        } else {
            unsetenv("SVHOME");
        }
        gWindowRecords.clear();
    }

    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // read begins. Opening truncates, so a second write replaces the first file. Binary mode keeps
    // "\r\n" and a missing last newline just as the test gives them.
    void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    void writeEtc(const std::string& text) { write(root_ / "etc" / "defaults.vue", text); }
    void writeStart(const std::string& text) { write(root_ / "start" / "defaults.vue", text); }
    void writeModel(const std::string& text) { write(root_ / "models" / "model.vue", text); }
    void option(const char* keyword, const char* value) { gVueOptionList.push_back({keyword, value}); }

    // Replaces every slot, whatever keyword it serves. Which keywords reach a slot for a read type
    // is still decided by the reader, and that is what the read type tests observe.
    static void recordAll() {
        for (VueInterpreter& slot : gVueInterpreters) slot = recordKeyword;
    }
    // "pass:token=value" of every dispatch, blanks of the value trimmed.
    static std::vector<std::string> seen() {
        std::vector<std::string> out;
        for (const Dispatch& d : gDispatched) {
            std::string value = d.value;
            // Only leading blanks go: "\t\t20" becomes "20", while the value of "winysize 8 \"
            // keeps its trailing blank as "8 ". A value of blanks alone gives npos, which must not
            // reach substr, since that would throw.
            size_t start = value.find_first_not_of(" \t");
            value = start == std::string::npos ? std::string() : value.substr(start);
            out.push_back(std::to_string(d.pass) + ":" + d.token + "=" + value);
        }
        return out;
    }
    // Returns a reference to the live record, so each call after a read shows the new values. A
    // test that compares before and after must copy the record. The main window's record has to
    // exist, because the pointer is not checked.
    static const WindowRecord& main() { return *getWindowRecord(gMainWindowId); }

    testsupport::ScratchDir scratch_;
    fs::path root_;
    std::string savedSvhome_;
    bool hadSvhome_ = false;
    std::string savedCurrentDir_;
};

}  // namespace

// ---- sources and read types ---------------------------------------------------------------

TEST_F(VueReaderTest, ReadsTheFourSourcesInOrder) {
    recordAll();
    writeEtc("azimuth 10\nzoom 1\n");
    writeStart("azimuth\t\t20\n");
    writeModel("# Version: 8.0\n\nazimuth 30\ninclination 5\n");
    option("azimuth", "40");
    // Starts at 1 so that the 0 expected below can only have been written by the read.
    int status = 1;
    readVueFile(nullptr, 0, 1, &status);
    EXPECT_EQ(0, status) << "the model's own file was read";
    const std::vector<std::string> expected = {"0:azimuth=10", "0:zoom=1", "1:azimuth=20", "2:azimuth=30",
                                               "2:inclination=5", "3:azimuth=40"};
    EXPECT_EQ(expected, seen());
    EXPECT_EQ(1, gMenuRebuilds) << "a read that dispatched rebuilds the menus once";
}

TEST_F(VueReaderTest, LaterSourcesWinAndAnOptionWinsOverAll) {
    writeEtc("azimuth 10\ninclination 11\nzoom 2\n");
    writeStart("azimuth 20\ninclination 21\n");
    writeModel("azimuth 30.25\n");
    // Azimuth goes 10, 20, then 30.25 from the model's file, kept as 30.3. Inclination goes 11,
    // 21, then -45 from the option. Zoom is set only in etc, so its 2 survives.
    option("inclination", "-45");
    readVueFile(nullptr, 0, 1, nullptr);
    EXPECT_FLOAT_EQ(30.3f, main().azimuth) << "the model's file over both defaults, rounded to tenths";
    EXPECT_FLOAT_EQ(-45.0f, main().inclination) << "the -v option over every file";
    EXPECT_FLOAT_EQ(2.0f * gView.defaultZoom, main().zoom) << "what no later source sets stays";
}

TEST_F(VueReaderTest, WithoutDefaultsOnlyTheGivenFileIsRead) {
    recordAll();
    writeEtc("azimuth 10\n");
    writeStart("azimuth 20\n");
    write(root_ / "other.vue", "azimuth 50\n");
    option("azimuth", "40");
    // The third argument is 0, which leaves out both defaults files and the options. The given
    // file is still reported as pass 2, the same number as the model's own file.
    readVueFile((root_ / "other.vue").string().c_str(), 0, 0, nullptr);
    EXPECT_EQ(std::vector<std::string>{"2:azimuth=50"}, seen());
}

TEST_F(VueReaderTest, TypeThreeAppliesItsFiveKeywordsAndNeverReadsTheModelsFile) {
    recordAll();
    // Each source mixes admitted keywords with others: azimuth, pfield, zoom and inclination must
    // drop out, and the model's winxmin 99 must not appear at all.
    writeEtc("winxmin 5\nazimuth 10\ntwobuttonmouse 1\nwinysize 300\npfield x\n");
    writeStart("winymin 7\nwinxsize 400\nzoom 3\n");
    writeModel("winxmin 99\n");
    option("winxmin", "6");
    option("inclination", "3");
    int status = 1;
    readVueFile(nullptr, 3, 1, &status);
    const std::vector<std::string> expected = {"0:winxmin=5", "0:twobuttonmouse=1", "0:winysize=300",
                                               "1:winymin=7", "1:winxsize=400",   "3:winxmin=6"};
    EXPECT_EQ(expected, seen());
    EXPECT_EQ(1, status) << "no model file is read in type 3";
    EXPECT_EQ(0, gMenuRebuilds);
    EXPECT_EQ(2, static_cast<int>(gVueOptionList.size())) << "the options stay for the first read of type 0";

    // The real interpreters put the geometry straight into the main window's record.
    resetVueInterpreters();
    // The options were kept, so this read sees the same sources again: x is 5 from etc and then 6
    // from the option, y 7 and width 400 come from the start directory, and height 300 from etc.
    readVueFile(nullptr, 3, 1, &status);
    EXPECT_EQ(6, main().x);
    EXPECT_EQ(7, main().y);
    EXPECT_EQ(400, main().width);
    EXPECT_EQ(300, main().height);
    EXPECT_EQ(1, gTwoButtonMouse);
}

TEST_F(VueReaderTest, TypeTwoAppliesOnlyTheFieldsAndBounds) {
    recordAll();
    // The bounds are deliberately out of their natural order: keywords are dispatched as the file
    // lists them. Quotes stay part of the value at this stage, as zfield shows.
    writeModel("pfield Porosity\nzfield \"Depth\"\nazimuth 10\nxminbound 1\nymaxbound 2\nzminbound 3\n"
               "xmaxbound 4\nyminbound 5\nzmaxbound 6\nkeyzone1 \"a\"\n");
    readVueFile(nullptr, 2, 0, nullptr);
    const std::vector<std::string> expected = {"2:pfield=Porosity", "2:zfield=\"Depth\"", "2:xminbound=1",
                                               "2:ymaxbound=2",     "2:zminbound=3",       "2:xmaxbound=4",
                                               "2:yminbound=5",     "2:zmaxbound=6"};
    EXPECT_EQ(expected, seen());
    EXPECT_EQ(0, gMenuRebuilds) << "type 2 applies nothing afterwards";
}

TEST_F(VueReaderTest, TypeOneAppliesOnlyTheKeyLabels) {
    recordAll();
    // Unlike types 2 and 3, a read of type 1 that dispatched something does rebuild the menus.
    writeModel("keyzone2 \"Sand\"\nazimuth 10\nblocklbl1 \"North\"\nkeyprop3 \"low\"\n");
    readVueFile(nullptr, 1, 0, nullptr);
    const std::vector<std::string> expected = {"2:keyzone2=\"Sand\"", "2:blocklbl1=\"North\"", "2:keyprop3=\"low\""};
    EXPECT_EQ(expected, seen());
    EXPECT_EQ(1, gMenuRebuilds);
}

TEST_F(VueReaderTest, UnknownKeywordsDispatchNothingAndRebuildNoMenu) {
    recordAll();
    // KeyZone3 shows that case counts in a keyword, and the last line that an unknown first word
    // is skipped with the rest of its line.
    writeModel("nosuchkeyword 1\nKeyZone3 \"x\"\nalso unknown\n");
    readVueFile(nullptr, 0, 0, nullptr);
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(0, gMenuRebuilds);
}

TEST_F(VueReaderTest, OptionsTakePartUpToTheFirstReadOfTypeZero) {
    recordAll();
    option("azimuth", "40");
    // No vue file is written here, so whatever is recorded comes from the options. This read
    // admits no azimuth but must leave the option in place for the read of type 0 that follows.
    readVueFile(nullptr, 2, 1, nullptr);
    readVueFile(nullptr, 0, 1, nullptr);
    EXPECT_EQ(std::vector<std::string>{"3:azimuth=40"}, seen()) << "type 2 does not admit azimuth";
    gDispatched.clear();
    readVueFile(nullptr, 0, 1, nullptr);
    EXPECT_TRUE(seen().empty()) << "the options do not return in a second read of type 0";
}

TEST_F(VueReaderTest, ContextRecordsWhoAskedAndCanBeSetAside) {
    readVueFile(nullptr, 0, 0, nullptr, VueRequester::Synchronisation);
    VueReadContext* first = getVueReadContext();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(VueRequester::Synchronisation, first->requester);
    EXPECT_EQ(0, gVueReadActive);

    // After detaching, the next read makes a context of its own. The kept one must remain alive
    // meanwhile, which is also what makes comparing the two addresses meaningful.
    VueReadContext* kept = detachVueReadContext();
    EXPECT_EQ(nullptr, getVueReadContext());
    readVueFile(nullptr, 0, 0, nullptr, VueRequester::Script);
    EXPECT_NE(kept, getVueReadContext());
    restoreVueReadContext(kept);
    EXPECT_EQ(kept, getVueReadContext());
    EXPECT_EQ(VueRequester::Synchronisation, getVueReadContext()->requester);
}

// ---- tokens and values ----------------------------------------------------------------------

TEST_F(VueReaderTest, AFileWithoutAVersionLineIsVersionEightZero) {
    writeModel("azimuth 10\n");
    readVueFile(nullptr, 0, 0, nullptr);
    EXPECT_EQ("8.0", getVueReadContext()->version);
    // Replaces the file above, so the second read meets only the 6.5 version line.
    writeModel("# Version: 6.5\nazimuth 10\n");
    readVueFile(nullptr, 0, 0, nullptr);
    EXPECT_EQ("6.5", getVueReadContext()->version);
    EXPECT_FLOAT_EQ(10.0f, main().azimuth) << "the line after the version line is read";
}

TEST_F(VueReaderTest, TokenAndLineRules) {
    recordAll();
    const std::string longTitle(2000, 'x');
    // In order: a keyword behind "#" is a comment, leading blanks are skipped, "nosuch" takes
    // azimuth 99 down with it, a title of 2002 characters with its quotes arrives whole and
    // without its "\r", zoom has an empty value, and the final azimuth has no newline after it.
    writeModel("#winxmin 5\n\n\t  winxmin 6\n# a comment line\nnosuch azimuth 99\nmaintitle \"" + longTitle +
               "\"\r\nzoom\n  winysize 8 \\\nwinxsize 9\nazimuth");
    readVueFile(nullptr, 0, 0, nullptr);
    const std::vector<std::string> expected = {"2:winxmin=6", "2:maintitle=\"" + longTitle + "\"", "2:zoom=",
                                               "2:winysize=8 ", "2:winxsize=9"};
    EXPECT_EQ(expected, seen()) << "comments and unknown keywords skip their line, a long line is read whole, "
                                   "a single value ends at its backslash and a keyword at the end is not applied";
}

TEST_F(VueReaderTest, OnlyListKeywordsReadContinuedLines) {
    // The line after plist would set azimuth to 77 if it were taken as a keyword. The line after
    // zoom looks the same but does set inclination to 12.
    writeModel("azimuth 10\nplist 1 2 \\\nazimuth 77\nzoom 2 \\\ninclination 12\n");
    readVueFile(nullptr, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(10.0f, main().azimuth) << "the continued line belongs to the list";
    EXPECT_FLOAT_EQ(12.0f, main().inclination) << "a single value's continued line is the next keyword";
    EXPECT_FLOAT_EQ(2.0f * gView.defaultZoom, main().zoom);
}

// ---- the view keywords ----------------------------------------------------------------------

TEST_F(VueReaderTest, ViewKeywordsByTable) {
    testsupport::useZUnits(8, 0.0, 100.0);
    setModelExtents(0, 0, 0, 10, 10, 100);
    const struct {
        const char* line;
        // The values expected after the read. 65 and 35 are the angles a reset record holds, so
        // they mark a refused value or an angle the line does not set. zoomFactor is a multiple of
        // gView.defaultZoom.
        float azimuth, inclination, zoomFactor;
    } cases[] = {
        {"azimuth 30.25", 30.3f, 35.0f, 1.0f},   {"azimuth 400", 65.0f, 35.0f, 1.0f},
        {"azimuth 359.96", 360.0f, 35.0f, 1.0f}, {"azimuth x", 65.0f, 35.0f, 1.0f},
        {"inclination -30.25", 65.0f, -30.3f, 1.0f}, {"inclination 91", 65.0f, 35.0f, 1.0f},
        // 0 stands for the smallest zoom the view keeps (1e-7 where that is within it).
        {"zoom 0", 65.0f, 35.0f, limitZoom(1e-7f, nullptr) / gView.defaultZoom},   {"zoom 2.5", 65.0f, 35.0f, 2.5f},
    };
    for (const auto& c : cases) {
        // Each case starts from the same angles and zoom, so a refused value shows the default and
        // not what the case before it left. Halves round away from zero: 30.25 gives 30.3 and
        // -30.25 gives -30.3, and 359.96 becomes 360.0 without wrapping to 0.
        testsupport::resetWindowRecords();
        setZoom(gView.defaultZoom, gMainWindowId);
        writeModel(std::string(c.line) + "\n");
        readVueFile(nullptr, 0, 0, nullptr);
        EXPECT_FLOAT_EQ(c.azimuth, main().azimuth) << c.line;
        EXPECT_FLOAT_EQ(c.inclination, main().inclination) << c.line;
        EXPECT_FLOAT_EQ(c.zoomFactor * gView.defaultZoom, main().zoom) << c.line;
    }
}

TEST_F(VueReaderTest, LookPointExaggerationPerspectiveAndMouseMode) {
    testsupport::useZUnits(8 | 0x1000, 0.0, 100.0);  // depth below the datum
    // Z runs from 0 to 100, so a look point at depth 20 is stored as 100 - 20 = 80, and
    // getLookCoordinate turns it back into 20.
    setModelExtents(0, 0, 0, 10, 10, 100);
    // The fixture does not reset the display settings, so the tests that change them set defaults
    // at the start and again at the end.
    gDisplaySettings = DisplaySettings();
    writeModel("xlookpoint 2.5\nylookpoint 3.5\nzlookpoint 20\nzexag 4\nperspective 0\nmodelmanip 1\n");
    readVueFile(nullptr, 0, 0, nullptr);
    EXPECT_DOUBLE_EQ(2.5, main().lookX);
    EXPECT_DOUBLE_EQ(3.5, main().lookY);
    EXPECT_DOUBLE_EQ(80.0, main().lookZ) << "depth is mirrored into the model's Z";
    EXPECT_DOUBLE_EQ(20.0, getLookCoordinate(main(), 2));
    EXPECT_FLOAT_EQ(4.0f, gModelBounds.zExaggeration) << "metres over metres: no unit scale";
    EXPECT_EQ(0, gDisplaySettings.perspective);
    EXPECT_EQ(1, gMouseMode);
    EXPECT_EQ(1, gDisplaySettings.modelmanipKept);
    EXPECT_EQ(1, getVueReadContext()->perspectiveRead);

    // Reading a logo changes this shared box, so a copy is kept and put back at the end of the
    // test.
    const OverlayBox logoBox = gOverlayBoxes[kBoxLogo];
    writeModel("logo 2\n");
    readVueFile(nullptr, 0, 0, nullptr);
    EXPECT_EQ(2, gDisplaySettings.logo);
    EXPECT_EQ(1, gOverlayBoxes[kBoxLogo].visible) << "the logo read is shown";

    // These values follow accepted ones, so a refusal shows as the earlier value staying: mouse
    // mode 1, logo 2, perspective 0. zexag differs, since -3 is not ignored but replaces 4 with 0.
    writeModel("zexag -3\nmodelmanip 3\nperspective 2\nlogo 7\n");
    readVueFile(nullptr, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(0.0f, gModelBounds.zExaggeration) << "a negative exaggeration gives 0";
    EXPECT_EQ(1, gMouseMode) << "a mode outside 0..2 changes nothing";
    EXPECT_EQ(2, gDisplaySettings.logo) << "no logo of kind 7: the one shown stays";
    EXPECT_EQ(0, gDisplaySettings.perspective) << "a switch takes only 0 or 1";
    gOverlayBoxes[kBoxLogo] = logoBox;
    gDisplaySettings = DisplaySettings();
    setModelExtents(0, 0, 0, 1, 1, 1);
}

// Stereo is drawn in perspective: while it is on, a view's switch to the orthographic
// projection is refused with its reason and place, and perspective stays; with stereo off
// the same line switches.
TEST_F(VueReaderTest, OrthographicIsRefusedWhileStereoIsOn) {
    gDisplaySettings = DisplaySettings();
    const StereoParams keptStereo = gStereo;
    const struct {
        int stereoMode;
        const char* line;
        int perspective;
        bool refused;
    } cases[] = {{1, "perspective 0", 1, true}, {1, "perspective 1", 1, false}, {0, "perspective 0", 0, false},
                 {0, "perspective 1", 1, false}};
    for (const auto& c : cases) {
        gStereo.mode = c.stereoMode;
        // Set to 1 for each case, so a 0 afterwards can only come from the line just read.
        gDisplaySettings.perspective = 1;
        // Without this, the refusal posted by the first case could still be found in the second,
        // which expects none.
        clearMessages();
        writeModel(std::string(c.line) + "\n");
        readVueFile(nullptr, 0, 0, nullptr);
        const std::string said = postedMessageText(2);
        EXPECT_EQ(gDisplaySettings.perspective, c.perspective) << c.line << " in stereo mode " << c.stereoMode;
        EXPECT_EQ(said.find("Vue value refused: perspective 0~Orthographic projection~disabled while in~stereo mode.") !=
                      std::string::npos,
                  c.refused)
            << c.line << " in stereo mode " << c.stereoMode << ": " << said;
    }
    gStereo = keptStereo;
    gDisplaySettings = DisplaySettings();
    clearMessages();
}

TEST_F(VueReaderTest, FurnitureSwitchesTakeZeroOrOne) {
    gDisplaySettings = DisplaySettings();
    // Starts at 0 so that the 1 expected below must come from the file.
    gModelSettings.cursor3d = 0;
    writeModel("lattice 1\ncursor3d 1\naxes 0\nbwdon 1\ncursorcue3d 1\nslicemarkers 7\naxeslabels 0\n");
    readVueFile(nullptr, 0, 0, nullptr);
    EXPECT_EQ(1, gDisplaySettings.lattice);
    EXPECT_EQ(1, gModelSettings.cursor3d);
    EXPECT_EQ(0, gDisplaySettings.axes);
    EXPECT_EQ(1, gDisplaySettings.bwdon);
    EXPECT_EQ(1, gDisplaySettings.cursorcue3d);
    EXPECT_EQ(1, gDisplaySettings.slicemarkers) << "7 is no switch value";
    EXPECT_EQ(0, gDisplaySettings.axeslabels);
    gDisplaySettings = DisplaySettings();
    gModelSettings.cursor3d = 0;
}

TEST_F(VueReaderTest, WindowGeometryIsCheckedAgainstTheWorkArea) {
    // Each keyword is judged alone: both positions lie outside the 1280 by 1024 work area and are
    // refused, while the sizes equal to its full width and height are still accepted.
    writeModel("winxmin 1281\nwinymin -1\nwinxsize 1280\nwinysize 1024\n");
    // A copy, because main() refers to the record that the read changes.
    const WindowRecord before = main();
    readVueFile(nullptr, 0, 0, nullptr);
    EXPECT_EQ(before.x, main().x) << "beyond the work area";
    EXPECT_EQ(before.y, main().y);
    EXPECT_EQ(1280, main().width);
    EXPECT_EQ(1024, main().height);
    EXPECT_EQ(1, getVueReadContext()->windowRead);
}
