// The data menus' commands called as the menus call them, with a scripted user answering
// their questions and lists: the list of loaded data files, a new data file, the display
// options and pick fields, the edit modes and the tie-line program (a stand-in script).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <strings.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data/paths.h"
#include "data/strings.h"
#include "data/space.h"
#include "loading_support.h"
#include "scatter/field_defaults.h"
#include "scatter/line_tube.h"
#include "scatter/model_data.h"
#include "scatter/pick_fields.h"
#include "scatter/scatter_hooks.h"
#include "platform/dialogs.h"
#include "platform/process.h"
#include "support/scripted_lists.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/well_commands.h"
#include "viewer/commands/well_extension.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_records.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/well_toolbox.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"

using namespace loading_test;

namespace {

// ---------------------------------------------------------------- the scripted user

using ListRun = std::function<int(ChoiceList&)>;

struct User {
    std::deque<std::string> answers;  // "" answers nothing
    std::deque<ListRun> runs;         // once used up every list answers -101
    std::vector<std::string> questions;
    std::vector<std::string> prompts;
    std::vector<ChoiceList> lists;
    std::vector<std::pair<int, std::string>> messages;  // kind, text
    int beeps = 0;
};
User* gUser = nullptr;

int answerQuestion(const char* question, int, std::string& answer) {
    gUser->questions.push_back(question);
    if (gUser->answers.empty()) return 0;
    const std::string next = gUser->answers.front();
    gUser->answers.pop_front();
    if (next.empty()) return 0;
    answer = next;
    return 1;
}

// A run that flips the check rows of the keys (as clicks do) and answers the last key.
ListRun click(std::vector<int> keys) {
    return [keys](ChoiceList& list) {
        for (int key : keys) {
            for (ChoiceRow& row : list.rows) {
                if (row.key == key && row.state >= 0) row.state = row.state ? 0 : 1;
            }
        }
        return keys.back();
    };
}
// A run that checks the row whose label ends in name (the "Z fields" list) and closes.
ListRun checkRowNamed(std::string name) {
    return [name](ChoiceList& list) {
        for (ChoiceRow& row : list.rows) {
            if (row.label.size() >= name.size() && row.label.compare(row.label.size() - name.size(), name.size(), name) == 0)
                row.state = 1;
        }
        return static_cast<int>(kChoiceDone);
    };
}
ListRun choose(int key) {
    return [key](ChoiceList&) { return key; };
}

std::vector<std::string> labelsOf(const ChoiceList& list) {
    std::vector<std::string> labels;
    for (const ChoiceRow& row : list.rows) labels.push_back(row.label);
    return labels;
}

class DataMenusTest : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        savedScene_ = gSceneHooks;
        savedScatter_ = gScatterHooks;
        installDataFileHooks();
        gUser = &user_;
        gScatterHooks.beep = [] { ++gUser->beeps; };
        gScatterHooks.showPrompt = [](int, const char* text) { gUser->prompts.push_back(text); };
        gScatterHooks.promptText = answerQuestion;
        gScatterHooks.promptTextTrailing = [](const char* question, const char*, int blanks, std::string& answer) {
            return answerQuestion(question, blanks, answer);
        };
        gScatterHooks.runChoiceList = [](ChoiceList& list, int, int) {
            gUser->lists.push_back(list);
            if (gUser->runs.empty()) return static_cast<int>(kChoiceDone);
            ListRun run = gUser->runs.front();
            gUser->runs.pop_front();
            const int key = run(list);
            gUser->lists.back() = list;
            return key;
        };
        gScatterHooks.cursorPosition = [](int axis) { return axis == 0 ? 400 : 300; };
        gScatterHooks.postMessage = [](int kind, const char* text, int) { gUser->messages.push_back({kind, text}); };
        gSceneHooks.promptText = [](const char* question, std::string& answer) { return answerQuestion(question, 0, answer); };

        FacesFileDescription model;
        model.zones = 2;
        writeFaces("model.faces", model);
        makeCycle({"model.faces"});
        int error = -1;
        ASSERT_EQ(1, loadModelFile("model.faces", 1, &error));
        setupModelRanges(1, 0);
        gDisplaySettings.dataeditfullline = 0;
    }
    void TearDown() override {
        destroyDataFileList(gDataFileList);
        gModelSettings.cursor3d = 0;
        gDisplaySettings.dataeditfullline = 0;
        gSceneHooks = savedScene_;
        gScatterHooks = savedScatter_;
        gUser = nullptr;
        LoadingTest::TearDown();
    }

    // A free-format data file of the columns and records in the test directory; its
    // absolute path.
    std::string writeData(const std::string& name, const std::vector<std::string>& columns,
                          const std::vector<std::string>& records) {
        std::ofstream out(dir_ / name);
        out << "# Type: scattered data\n# Version: 8\n# Format: free\n";
        for (size_t i = 0; i < columns.size(); ++i) out << "# Field: " << i + 1 << " " << columns[i] << "\n";
        out << "# End:\n";
        for (const std::string& record : records) out << record << "\n";
        return (dir_ / name).string();
    }
    // Adds the file as the add command does; the model.
    ModelData* add(const std::string& path, int expand = 0) {
        std::vector<std::string> paths = listLoadedDataFiles();
        paths.push_back(path);
        std::string message;
        mdListUpdate(paths, expand, &message);
        return gDataFileList ? dynamic_cast<ModelData*>(gDataFileList->findByFileName(path.c_str())) : nullptr;
    }
    // A point of a data file inside the model box, as a record "x y z".
    std::string inside(double fx, double fy, double fz, const std::string& rest = "") const {
        auto at = [](int axis, double f) {
            return std::to_string(gModelBounds.minimum[axis] + f * (gModelBounds.maximum[axis] - gModelBounds.minimum[axis]));
        };
        return at(0, fx) + " " + at(1, fy) + " " + at(2, fz) + (rest.empty() ? "" : " " + rest);
    }
    bool posted(const std::string& text) const {
        for (const auto& message : user_.messages) {
            if (message.second == text) return true;
        }
        return false;
    }

    User user_;
    SceneHooks savedScene_;
    ScatterHooks savedScatter_;
};

// ---------------------------------------------------------------- the list of loaded files

TEST_F(DataMenusTest, AFileInsideTheBoxChangesNoExtentsAndOneStickingOutWidensThem) {
    const double before[6] = {gModelBounds.minimum[0], gModelBounds.maximum[0], gModelBounds.minimum[1],
                              gModelBounds.maximum[1], gModelBounds.minimum[2], gModelBounds.maximum[2]};
    ASSERT_NE(nullptr, add(writeData("in.dat", {"x", "y", "z"}, {inside(0.2, 0.2, 0.2), inside(0.8, 0.7, 0.6)}), 1));
    EXPECT_DOUBLE_EQ(before[0], gModelBounds.minimum[0]);
    EXPECT_DOUBLE_EQ(before[1], gModelBounds.maximum[0]);
    EXPECT_DOUBLE_EQ(before[5], gModelBounds.maximum[2]);

    // Sticking out by d on the upper x side: the maximum becomes the file's maximum plus 5 %
    // of the file's own x range.
    const double range = before[1] - before[0];
    const double low = before[0] + 0.5 * range, high = before[1] + 0.25 * range;
    const std::string y = std::to_string(0.5 * (before[2] + before[3]));
    const std::string z = std::to_string(0.5 * (before[4] + before[5]));
    ModelData* out = add(writeData("out.dat", {"x", "y", "z"},
                                   {std::to_string(low) + " " + y + " " + z, std::to_string(high) + " " + y + " " + z}),
                         1);
    ASSERT_NE(nullptr, out);
    EXPECT_NEAR(high + 0.05 * (high - low), gModelBounds.maximum[0], 1e-6 * range);
    EXPECT_DOUBLE_EQ(before[0], gModelBounds.minimum[0]);
    EXPECT_DOUBLE_EQ(before[3], gModelBounds.maximum[1]);
    EXPECT_EQ(2, gDataFileList->count());
}

TEST_F(DataMenusTest, WithoutExpandClippedPointsAreReportedAndTheFirstMessageComesBack) {
    const double xRange = gModelBounds.maximum[0] - gModelBounds.minimum[0];
    const std::string far = std::to_string(gModelBounds.maximum[0] + xRange) + " " +
                            std::to_string(gModelBounds.minimum[1]) + " " + std::to_string(gModelBounds.minimum[2]);
    const std::string a = writeData("a.dat", {"x", "y", "z"}, {inside(0.5, 0.5, 0.5), far});
    const std::string b = writeData("b.dat", {"x", "y", "z"}, {far});
    std::string message;
    EXPECT_EQ(1, mdListUpdate({a, b, (dir_ / "missing.dat").string()}, 0, &message));
    EXPECT_NE(std::string::npos, message.find("a.dat:~Warning: 1 points clipped.")) << message;
    // The later texts go to the log only.
    EXPECT_NE(std::string::npos, logText().find("b.dat")) << logText();
    EXPECT_NE(std::string::npos, logText().find("Warning: 1 points clipped.")) << logText();
    EXPECT_EQ(2, gDataFileList->count());
    EXPECT_NE(nullptr, gActiveEditFile);
}

// Unticking an edited file offers its save with rows that say what they do: "Keep the file"
// keeps it loaded with its edits, "Drop without saving" lets it go.
TEST_F(DataMenusTest, DeselectingEveryFileDestroysTheListButAnEditedFileIsOfferedItsSave) {
    ModelData* a = add(writeData("a.dat", {"x", "y", "z"}, {inside(0.5, 0.5, 0.5)}));
    ModelData* b = add(writeData("b.dat", {"x", "y", "z"}, {inside(0.4, 0.5, 0.5)}));
    ASSERT_TRUE(a && b);
    b->editStatus = 1;
    auto row = [](const char* label) {
        return [label](ChoiceList& list) {
            for (const ChoiceRow& r : list.rows)
                if (r.label == label) return r.key;
            return -12345;
        };
    };
    user_.runs.push_back(row("Keep the file"));
    std::string message;
    EXPECT_EQ(1, mdListUpdate({}, 0, &message));
    ASSERT_EQ(1u, user_.lists.size());
    EXPECT_EQ("Data file edited:", user_.lists[0].title);
    std::vector<std::string> labels;
    for (const ChoiceRow& r : user_.lists[0].rows) labels.push_back(r.label);
    EXPECT_EQ((std::vector<std::string>{"Save to \"b.dat\"", "Save as...", "---", "Keep the file", "Drop without saving"}),
              labels);
    ASSERT_NE(nullptr, gDataFileList);
    ASSERT_EQ(1, gDataFileList->count());
    EXPECT_EQ(b, gDataFileList->nth(0));
    EXPECT_EQ(b, gActiveEditFile);
    EXPECT_EQ(1, b->editStatus);

    user_.runs.push_back(row("Drop without saving"));
    EXPECT_EQ(0, mdListUpdate({}, 0, &message));
    EXPECT_EQ(nullptr, gDataFileList);
    EXPECT_EQ(nullptr, gActiveEditFile);
}

TEST_F(DataMenusTest, AnUneditedFileGoesWithoutAnOffer) {
    ModelData* a = add(writeData("a.dat", {"x", "y", "z"}, {inside(0.5, 0.5, 0.5)}));
    ASSERT_TRUE(a);
    std::string message;
    EXPECT_EQ(0, mdListUpdate({}, 0, &message));
    EXPECT_EQ(nullptr, gDataFileList);
    EXPECT_EQ(nullptr, gActiveEditFile);
}

TEST_F(DataMenusTest, ActiveEditFileSwitchesBetweenTwoAndRefusesWithOne) {
    setActiveEditFileMenu(0, 0.0, nullptr);
    EXPECT_TRUE(posted("A data file is not~currently selected."));
    ModelData* a = add(writeData("a.dat", {"x", "y", "z"}, {inside(0.5, 0.5, 0.5)}));
    setActiveEditFileMenu(0, 0.0, nullptr);
    EXPECT_TRUE(posted("Error: Active edit file~cannot be changed with only~one data set loaded."));
    ModelData* b = add(writeData("b.dat", {"x", "y", "z"}, {inside(0.4, 0.5, 0.5)}));
    ASSERT_EQ(a, gActiveEditFile);
    setActiveEditFileMenu(0, 0.0, nullptr);
    EXPECT_EQ(b, gActiveEditFile);
    EXPECT_TRUE(user_.lists.empty());
    // With three a list, the active file checked.
    ModelData* c = add(writeData("c.dat", {"x", "y", "z"}, {inside(0.3, 0.5, 0.5)}));
    user_.runs.push_back([c](ChoiceList& list) {
        for (const ChoiceRow& row : list.rows) {
            if (row.label == "     c.dat") return row.key;
        }
        return static_cast<int>(kChoiceSeparator);
    });
    setActiveEditFileMenu(0, 0.0, nullptr);
    ASSERT_EQ(1u, user_.lists.size());
    EXPECT_EQ("Set active edit file:", user_.lists[0].title);
    EXPECT_EQ(c, gActiveEditFile);
}

TEST_F(DataMenusTest, ResizeAxesTakesTheDataRangeOnTheCheckedAxesAndRefusesAnEmptyRange) {
    add(writeData("a.dat", {"x", "y", "z"}, {inside(0.2, 0.2, 0.3), inside(0.6, 0.6, 0.5)}));
    const double x0 = gModelBounds.minimum[0], x1 = gModelBounds.maximum[0];
    double box[6];
    dynamic_cast<ModelData*>(gDataFileList->nth(0))->axesRangeFlag = 1;
    dynamic_cast<ModelData*>(gDataFileList)->unionDataBoxes(box);
    // + 10 %, only Z.
    user_.runs = {click({2}), click({10}), click({11}), choose(-101)};
    resizeAxesForData();
    EXPECT_DOUBLE_EQ(x0, gModelBounds.minimum[0]);
    EXPECT_DOUBLE_EQ(x1, gModelBounds.maximum[0]);
    EXPECT_NEAR(box[2] - 0.1 * (box[5] - box[2]), gModelBounds.minimum[2], 1e-9);
    EXPECT_NEAR(box[5] + 0.1 * (box[5] - box[2]), gModelBounds.maximum[2], 1e-9);

    // Absolute X: 5 then 3 is refused with a beep; Y takes 0 to 10.
    const int beeps = user_.beeps;
    user_.runs = {click({4}), click({12}), choose(-101)};
    user_.answers = {"5", "3", "0", "10"};
    resizeAxesForData();
    EXPECT_EQ(beeps + 1, user_.beeps);
    EXPECT_DOUBLE_EQ(x0, gModelBounds.minimum[0]);
    EXPECT_DOUBLE_EQ(0.0, gModelBounds.minimum[1]);
    EXPECT_DOUBLE_EQ(10.0, gModelBounds.maximum[1]);
    ASSERT_GE(user_.questions.size(), 1u);
    EXPECT_EQ(0u, user_.questions[0].find("Please enter X min bounds~(current X min:  ")) << user_.questions[0];

    // A flat data axis never gives an empty extent.
    destroyDataFileList(gDataFileList);
    add(writeData("flat.dat", {"x", "y", "z"}, {"1 2 3", "4 2 5"}));
    user_.runs = {click({0}), choose(-101)};
    resizeAxesForData();
    EXPECT_GT(gModelBounds.maximum[1], gModelBounds.minimum[1]);
    EXPECT_DOUBLE_EQ(1.0, gModelBounds.minimum[0]);
    EXPECT_DOUBLE_EQ(4.0, gModelBounds.maximum[0]);
}

// ---------------------------------------------------------------- a new data file

TEST_F(DataMenusTest, NewFileColumnChoices) {
    struct Case {
        const char* name;
        std::vector<ListRun> runs;
        const char* answer;
        const char* expectedFile;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {"wellid after lineid leaves wellid", {click({8}), click({20}), choose(-101)}, "w", "w.dat", {"wellid"}, {"lineid"}},
        {"p twice gives a .dat", {click({23}), click({23}), choose(-101)}, "p2", "p2.dat", {"x", "y", "z"}, {"p"}},
        {"p once gives a .pdat", {click({23}), click({0}), choose(-101)}, "p1", "p1.pdat", {"p", "comment"}, {}},
        {"a .path without ids gets wellid", {click({19}), choose(-101)}, "well", "well.path", {"wellid"}, {"lineid"}},
        {"a .path with lineid keeps it", {click({19}), click({8}), choose(-101)}, "l", "l.path", {"lineid"}, {"wellid"}},
    };
    for (const Case& c : cases) {
        user_.runs.assign(c.runs.begin(), c.runs.end());
        user_.answers = {c.answer};
        createNewDataFile();
        ModelData* file = gActiveEditFile ? dynamic_cast<ModelData*>(gActiveEditFile) : nullptr;
        ASSERT_NE(nullptr, file) << c.name;
        EXPECT_EQ(c.expectedFile, getBaseName(file->path)) << c.name;
        for (const char* column : c.present) {
            bool found = false;
            for (const FieldDef& field : file->header->fields) found = found || field.name.find(column) == 0;
            EXPECT_TRUE(found) << c.name << ": " << column;
        }
        for (const char* column : c.absent) {
            for (const FieldDef& field : file->header->fields) EXPECT_NE(column, field.name) << c.name;
        }
        EXPECT_EQ(2, file->editStatus) << c.name;
    }
    ASSERT_FALSE(user_.lists.empty());
    const ChoiceList& menu = user_.lists[0];
    EXPECT_EQ("Select fields for new file:", menu.title);
    EXPECT_EQ("   comment", menu.rows[0].label);
    EXPECT_EQ("   tvdss (.path)", menu.rows[19].label);
    EXPECT_EQ("   zoneid", menu.rows[22].label);
    EXPECT_EQ("   p", menu.rows[23].label);
    EXPECT_EQ("Enter new .dat file name,~then press <return>:", user_.questions[0]);
}

TEST_F(DataMenusTest, NewFileCancelsChangeNothing) {
    user_.runs = {choose(-102)};
    createNewDataFile();
    EXPECT_EQ(nullptr, gDataFileList);
    EXPECT_TRUE(user_.messages.empty());
    user_.runs = {choose(-101)};
    user_.answers = {""};
    createNewDataFile();
    EXPECT_TRUE(posted("Create new data cancelled."));
    EXPECT_EQ(nullptr, gDataFileList);
    user_.answers = {"$QUARRY_NO_SUCH_VARIABLE_39/x"};
    createNewDataFile();
    EXPECT_TRUE(posted("Error: cannot expand~$QUARRY_NO_SUCH_VARIABLE_39/x.dat."));
    EXPECT_EQ(nullptr, gDataFileList);
}

// A new file named as a loaded data set's file, by its own name or a link to it, would be a
// second set of one file that later saves over the first unasked: refused before the
// overwrite question, the list and the file as they were.
TEST_F(DataMenusTest, ANewFileUnderALoadedSetsNameIsRefused) {
    const std::string path = writeData("a.dat", {"x", "y", "z"}, {inside(0.5, 0.5, 0.5)});
    ASSERT_NE(nullptr, add(path));
    fs::create_symlink("a.dat", dir_ / "lnk.dat");
    std::ifstream in(path);
    std::stringstream before;
    before << in.rdbuf();
    for (const char* name : {"a", "lnk"}) {
        SCOPED_TRACE(name);
        user_.runs = {choose(-101)};
        user_.answers = {(dir_ / name).string()};
        createNewDataFile();
        // The link is said with the file it reaches.
        const std::string reached = std::string(name) == "a" ? "" : "~(" + fs::canonical(path).string() + ")";
        EXPECT_TRUE(posted("Error: \"" + std::string(name) + ".dat\"" + reached +
                           " is~loaded as another~data set: choose~another name."));
        EXPECT_EQ(1, gDataFileList->count());
    }
    std::ifstream now(path);
    std::stringstream after;
    after << now.rdbuf();
    EXPECT_EQ(before.str(), after.str());
}

// ---------------------------------------------------------------- display options

TEST_F(DataMenusTest, SymbolScaleAndClippingLimits) {
    setSymbolScaleFactor(0, 2.0, nullptr);
    EXPECT_TRUE(posted("Error: No data files~loaded."));
    ModelData* file = add(writeData("a.dat", {"x", "y", "z"}, {inside(0.5, 0.5, 0.5)}));
    ASSERT_NE(nullptr, file);
    setSymbolScaleFactor(0, 0.0, nullptr);
    EXPECT_TRUE(posted("Error: Data cube factor~must be larger than 0.0"));
    EXPECT_FLOAT_EQ(1.0f, file->display->pointSizeFactor);
    setSymbolScaleFactor(0, 2.5, nullptr);
    EXPECT_FLOAT_EQ(2.5f, file->display->pointSizeFactor);
    // A refused factor leaves the one in effect, and the field shows 1.0 again.
    initMenu(kMenuPostData, 0);
    setSymbolScaleFactor(0, -1.0, nullptr);
    EXPECT_FLOAT_EQ(2.5f, file->display->pointSizeFactor);
    std::string shown;
    for (int i = 0; i < gMenuCounts[kMenuPostData].fields; ++i)
        if (gMenuPanels[kMenuPostData].fields[i].label == " Symbol scale factor")
            shown = gMenuPanels[kMenuPostData].fields[i].shownText;
    EXPECT_EQ("1.0", shown);

    const double limit = std::max(gModelBounds.range[0], gModelBounds.range[1]);
    setXyClipDistance(0, limit * 3, nullptr);
    EXPECT_DOUBLE_EQ(limit, gDataClipSettings.xyDistance);
    EXPECT_EQ("Clipping distance cannot~exceed XY range!", user_.prompts.back());
    setZClipDistance(0, gModelBounds.range[2] / 4, nullptr);
    EXPECT_DOUBLE_EQ(gModelBounds.range[2] / 4, gDataClipSettings.zDistance);
    resetClipDistances();
    EXPECT_DOUBLE_EQ(gModelBounds.range[2], gDataClipSettings.zDistance);

    // Refused toggles: elliptical dips need dip information; lines need line ids.
    setEllipticalDipSymbols(1);
    EXPECT_TRUE(posted("Error: Data file must contain~contain dip / dipazm~information."));
    EXPECT_EQ(0, file->display->dipDisplay);
    toggleDataLines(0);
    EXPECT_TRUE(posted("Must have wellid or lineid~to toggle lines."));
    EXPECT_EQ(1, file->display->linesShown);
}

// The clipping rows of POST DATA are offered while the primary model is not a data file,
// whichever data file is the active edit file; over a data primary they are not, also when
// another data file is the active one.
TEST_F(DataMenusTest, ClippingRowsFollowThePrimaryModelNotTheActiveFile) {
    ModelData* a = add(writeData("a.dat", {"x", "y", "z"}, {inside(0.5, 0.5, 0.5)}));
    ModelData* b = add(writeData("b.dat", {"x", "y", "z"}, {inside(0.4, 0.4, 0.4)}));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    auto clippingEnabled = [] {
        initMenu(kMenuPostData, 0);
        int field = -1, button = -1;
        for (int i = 0; i < gMenuCounts[kMenuPostData].fields; ++i)
            if (gMenuPanels[kMenuPostData].fields[i].label == " Z clipping distance")
                field = gMenuPanels[kMenuPostData].fields[i].enabled;
        for (int i = 0; i < gMenuCounts[kMenuPostData].buttons; ++i)
            if (gMenuPanels[kMenuPostData].buttons[i].label == " Reset clipping distance")
                button = gMenuPanels[kMenuPostData].buttons[i].enabled;
        EXPECT_EQ(field, button) << "the clipping rows go together";
        return field;
    };
    Model* const savedPrimary = gPrimaryDataFile;
    const struct {
        const char* what;
        const char* cycle;  // the file cycle's primary model
        Model* primary;
        Model* active;
        int enabled;
    } cases[] = {
        {"faces primary, a active", "model.faces", nullptr, a, 1},
        {"faces primary, b active", "model.faces", nullptr, b, 1},
        {"data primary a, a active", "a.dat", a, a, 0},
        {"data primary a, b active", "a.dat", a, b, 0},
        {"faces primary, no active file", "model.faces", nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        makeCycle({c.cycle});
        gPrimaryDataFile = c.primary;
        gActiveEditFile = c.active;
        EXPECT_EQ(c.enabled, clippingEnabled()) << c.what;
    }
    makeCycle({"model.faces"});
    gPrimaryDataFile = savedPrimary;
    gActiveEditFile = a;
}

// POST DATA's clipping distances are the ones the data drawing clips with: a point beyond
// the cut box by less than the distance is shown, one beyond it is not; the fields show the
// distances in effect, from the model's ranges at load on.
TEST_F(DataMenusTest, ClippingDistancesDecideWhichPointsBeyondTheCutAreShown) {
    ModelData* file = add(writeData("a.dat", {"x", "y", "z"}, {inside(0.5, 0.5, 0.5)}));
    ASSERT_NE(nullptr, file);
    auto fieldText = [](const char* label) {
        initMenu(kMenuPostData, 0);
        for (int i = 0; i < gMenuCounts[kMenuPostData].fields; ++i)
            if (gMenuPanels[kMenuPostData].fields[i].label == label) return gMenuPanels[kMenuPostData].fields[i].shownText;
        return std::string();
    };
    const double xyRange = std::max(gModelBounds.range[0], gModelBounds.range[1]);
    EXPECT_EQ(formatReal(xyRange, 10), fieldText(" XY clipping distance")) << "the model's range, not 0";
    // The X cut moved a quarter of the range in from the upper side.
    const double quarter = gModelBounds.range[0] / 4;
    gGridCut.upper[0] -= quarter;
    updateRangeBox();
    const double beyond[3] = {gModelBounds.center[0] + gGridCut.upper[0] + quarter / 2, gModelBounds.center[1],
                              gModelBounds.center[2]};
    EXPECT_EQ(1, isPointInRangeBox(beyond[0], beyond[1], beyond[2])) << "within the distance of the cut";
    setXyClipDistance(0, quarter / 4, nullptr);
    EXPECT_EQ(formatReal(quarter / 4, 10), fieldText(" XY clipping distance"));
    EXPECT_EQ(0, isPointInRangeBox(beyond[0], beyond[1], beyond[2])) << "farther from the cut than the distance";
    setXyClipDistance(0, quarter, nullptr);
    EXPECT_EQ(1, isPointInRangeBox(beyond[0], beyond[1], beyond[2]));
    // A vue file's distance takes effect as it is read (a saved view clips as it did).
    {
        const std::string vue = (dir_ / "clip.vue").string();
        std::ofstream(vue) << "# Version: 8.0\n\nxyclipdist\t\t" << formatReal(quarter / 4, 10) << "\n";
        int status = 1;
        file->changeRequests = 0;
        readVueFile(vue.c_str(), 0, 0, &status);
        ASSERT_EQ(0, status);
        EXPECT_DOUBLE_EQ(quarter / 4, gDataClipSettings.xyDistance);
        EXPECT_EQ(0, isPointInRangeBox(beyond[0], beyond[1], beyond[2])) << "the vue file's distance clips";
        EXPECT_EQ(1u, file->changeRequests & 1u) << "the data file is asked to clip again";
        setXyClipDistance(0, quarter, nullptr);
    }
    // With " Point clip" the drawing clips at the box itself: the range test lets every
    // point through to it.
    setXyClipDistance(0, quarter / 4, nullptr);
    setDataPointClip(1);
    EXPECT_EQ(1, isPointInRangeBox(beyond[0], beyond[1], beyond[2])) << "point clip hands the clipping to the drawing";
    setDataPointClip(0);
    EXPECT_EQ(0, isPointInRangeBox(beyond[0], beyond[1], beyond[2]));
    resetClipDistances();
    EXPECT_EQ(formatReal(xyRange, 10), fieldText(" XY clipping distance"));
}

TEST_F(DataMenusTest, TogglePointsHidesAFileWithoutFilterColumnsAndFiltersOtherwise) {
    ModelData* plain = add(writeData("a.dat", {"x", "y", "z"}, {inside(0.5, 0.5, 0.5)}));
    selectPointDisplayFilter();
    EXPECT_EQ(0, plain->shownFlag);
    selectPointDisplayFilter();
    EXPECT_EQ(1, plain->shownFlag);
    EXPECT_TRUE(user_.lists.empty());

    // A featureid column alone: straight to the feature filter.
    ModelData* features = add(writeData("f.dat", {"x", "y", "z", "featureid"},
                                        {inside(0.5, 0.5, 0.5, "top"), inside(0.4, 0.5, 0.5, "base")}));
    setActiveEditFileMenu(0, 0.0, nullptr);
    ASSERT_EQ(features, gActiveEditFile);
    selectPointDisplayFilter();
    ASSERT_EQ(1u, user_.lists.size());
    EXPECT_NE("Select display filter", user_.lists[0].title);

    // Line ids and feature ids: the filter choice first.
    ModelData* both = add(writeData("b.dat", {"x", "y", "z", "lineid", "featureid"},
                                    {inside(0.5, 0.5, 0.5, "L1 top"), inside(0.4, 0.5, 0.5, "L2 base")}));
    setCurrentDataFile(both, 0);
    user_.lists.clear();
    user_.runs = {choose(-101)};
    selectPointDisplayFilter();
    ASSERT_EQ(1u, user_.lists.size());
    EXPECT_EQ("Select display filter", user_.lists[0].title);
    EXPECT_EQ((std::vector<std::string>{"Lineid", "Featureid", "---", "No selection"}), labelsOf(user_.lists[0]));
}

TEST_F(DataMenusTest, PickFieldsInGatheringOrderWithTheirDefaults) {
    user_.runs = {checkRowNamed(" z")};  // the Z fields: z, not the unclaimed "extra"
    ModelData* file = add(writeData("a.dat", {"x", "y", "z", "symbol", "comment", "lineid", "extra"},
                                    {inside(0.5, 0.5, 0.5, "1 note L1 7")}));
    ASSERT_NE(nullptr, file) << (user_.messages.empty() ? "" : user_.messages.back().second) << logText();
    int selected = 0;
    std::vector<PickFieldEntry> entries = gatherPickFields(*file, &selected);
    std::vector<std::string> names;
    for (const PickFieldEntry& entry : entries) names.push_back(file->column(entry.column)->name);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ("x", names[0]);
    EXPECT_EQ("y", names[1]);
    EXPECT_EQ("extra", names.back()) << "unclaimed columns come last";

    // The list is sorted by name; "Reset to defaults" then closing writes the defaults.
    user_.lists.clear();
    user_.runs = {choose(-105), choose(-113), choose(-101)};
    user_.runs.front() = [](ChoiceList& list) {
        for (ChoiceRow& row : list.rows) {
            if (row.state >= 0) row.state = 0;
        }
        return -105;
    };
    chooseFieldsForPicking();
    ASSERT_EQ(3u, user_.lists.size());
    const ChoiceList& menu = user_.lists[0];
    EXPECT_EQ("Select fields for display", menu.title);
    std::vector<std::string> rows;
    for (const ChoiceRow& row : menu.rows) rows.push_back(row.label);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.begin() + static_cast<long>(entries.size()),
                               [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }));
    for (const PickFieldEntry& entry : entries) EXPECT_EQ(entry.defaultPick, *entry.pick) << file->column(entry.column)->name;
    EXPECT_EQ(0, file->symbol->picks[kSlotSymbol]);
    EXPECT_EQ(1, file->symbol->picks[kSlotComment]);
    EXPECT_EQ(0, file->unclaimed->flags[0]);
}

TEST_F(DataMenusTest, OverAThousandColumnsOfferTheFirst1024) {
    std::vector<std::string> columns = {"x", "y", "z"};
    std::string record = inside(0.5, 0.5, 0.5);
    for (int i = 0; i < 1100; ++i) {
        columns.push_back("c" + std::to_string(i));
        record += " 1";
    }
    user_.runs = {checkRowNamed(" z")};
    ModelData* file = add(writeData("wide.dat", columns, {record}));
    user_.lists.clear();
    ASSERT_NE(nullptr, file);
    const std::vector<PickFieldEntry> entries = gatherPickFields(*file, nullptr);
    ASSERT_EQ(1024u, entries.size());
    // Checking every row writes back into the offered entries only.
    user_.runs = {[](ChoiceList& list) {
        for (ChoiceRow& row : list.rows) {
            if (row.state >= 0) row.state = 1;
        }
        return -101;
    }};
    chooseFieldsForPicking();
    ASSERT_EQ(1u, user_.lists.size());
    EXPECT_TRUE(user_.lists[0].scrolling);
    const int unclaimed = file->unclaimed->count();
    EXPECT_EQ(1, file->unclaimed->flags[1020]);
    EXPECT_EQ(0, file->unclaimed->flags[unclaimed - 1]);
}

// ---------------------------------------------------------------- edit modes

TEST_F(DataMenusTest, BuildLineWithADefaultLineidAndAnEmptyAnswer) {
    ModelData* file = add(writeData("a.dat", {"x", "y", "z", "lineid"}, {inside(0.5, 0.5, 0.5, "L1")}));
    ASSERT_NE(nullptr, file);
    file->defaultSwitches.assign(static_cast<size_t>(fieldCodeCount(*file)), 0);
    file->defaultSwitches[kFieldCodeLineid] = 1;
    file->defaultPoint->symbol->lineId.set("L9");
    user_.answers = {"n", ""};
    startBuildLine();
    ASSERT_EQ(2u, user_.questions.size());
    EXPECT_EQ("Default lineid \"L9\"~is defined. Use this? (y/n [n]) >", user_.questions[0]);
    EXPECT_EQ("Enter a lineid,~then press <return>:", user_.questions[1]);
    EXPECT_TRUE(posted("\"Build new line\" operation~cancelled."));
    EXPECT_EQ(0, file->editMode);

    user_.answers = {"y"};
    startBuildLine();
    EXPECT_EQ(1, file->editMode);
    ASSERT_NE(nullptr, file->editState->currentLine);
    EXPECT_STREQ("L9", file->editState->currentLine->name.get());
    EXPECT_EQ(0, file->editState->lineState);

    // Move while the line is built asks; "n" keeps build line.
    user_.answers = {"n"};
    startMoveEdit();
    EXPECT_EQ("\"Build line\" is enabled.~Should line be ended? (y/n [y]) > ", user_.questions.back());
    EXPECT_EQ(1, file->editMode);
    EXPECT_NE(nullptr, file->editState->currentLine);
    // No answer ends it and enters move mode.
    user_.answers = {""};
    startMoveEdit();
    EXPECT_EQ(5, file->editMode);
    EXPECT_EQ(nullptr, file->editState->currentLine);
    EXPECT_EQ(3, file->editState->lineState);
    endDataEdit();
    EXPECT_EQ(0, file->editMode);
    EXPECT_TRUE(posted("End editing.~Returning to normal picking."));
}

// A well extension switched on while " Build line" runs asks to end the line first: no
// answer or "n" keeps the line and sets the toggle back; "y" ends the line and the edit,
// then the extension takes its well as usual. Digitizing asks nothing.
TEST_F(DataMenusTest, AWellExtensionWhileALineIsBuiltAsksToEndTheLineFirst) {
    ModelData* file = add(writeData("w.dat", {"x", "y", "z", "lineid"},
                                    {inside(0.4, 0.5, 0.6, "W1"), inside(0.5, 0.5, 0.5, "W1")}));
    ASSERT_NE(nullptr, file);
    gActiveEditFile = file;
    testsupport::clearMenuRecords();
    testsupport::bindMenuToggle(17, onExtendWellToCursor, 1);
    user_.answers = {"W1"};
    startBuildLine();
    ASSERT_EQ(1, file->editMode);
    DataLine* building = file->editState->currentLine;
    ASSERT_NE(nullptr, building);
    const char* const question = "First end \"Build line\" function.~End line now ? (y/n) >";
    for (const char* answer : {"n", ""}) {
        SCOPED_TRACE(std::string("answer \"") + answer + "\"");
        testsupport::bindMenuToggle(17, onExtendWellToCursor, 1);
        const int beeps = platformBeepCount();
        user_.answers = {answer};
        onExtendWellToCursor(1);
        EXPECT_EQ(question, user_.questions.back());
        EXPECT_EQ(1, platformBeepCount() - beeps);
        EXPECT_EQ(0, shownMenuToggle(17, onExtendWellToCursor)) << "the toggle is set back";
        EXPECT_EQ(3, gDisplaySettings.wellExtendMode);
        EXPECT_EQ(1, file->editMode) << "the line is still being built";
        EXPECT_EQ(0, file->editState->lineState);
        EXPECT_EQ(building, file->editState->currentLine);
    }
    user_.answers = {"y"};
    onExtendWellToCursor(1);
    EXPECT_EQ(0, file->editMode) << "the edit ended";
    EXPECT_EQ(1, gDisplaySettings.wellExtendMode);
    EXPECT_EQ("W1", gDisplaySettings.wellextendid);
    EXPECT_EQ(1, file->editState->lineState) << "the file keeps the extension, no line in progress";
    EXPECT_EQ(building, file->editState->currentLine);
    EXPECT_NE(kWellUnset, gWellExtension.distance);
    onExtendWellToCursor(0);

    // Digitizing single points is no line being built: nothing is asked.
    user_.answers = {"", "n"};
    startDigitize();
    ASSERT_EQ(2, file->editMode);
    const size_t asked = user_.questions.size();
    onExtendWellToCursor(1);
    EXPECT_EQ(asked, user_.questions.size());
    EXPECT_EQ(1, gDisplaySettings.wellExtendMode);
    onExtendWellToCursor(0);
    gDisplaySettings.wellExtendMode = 3;
    gDisplaySettings.wellextendid.clear();
    testsupport::clearMenuRecords();
}

// "vazizera" in a vue file holds the files written by the well-design program: EDIT DATA
// greys their editing and saving, WELL POSITIONING their extension; their display stays, and
// other files stay editable. Values other than 0 and 1 are passed over.
TEST_F(DataMenusTest, TheWellDesignModeHoldsTheWellDesignProgramsFiles) {
    ModelData* file = add(writeData("d.dat", {"x", "y", "z", "lineid"},
                                    {inside(0.4, 0.5, 0.6, "W1"), inside(0.5, 0.5, 0.5, "W1")}));
    ASSERT_NE(nullptr, file);
    gActiveEditFile = file;
    file->designMark = 1;
    const std::string vue = (dir_ / "design.vue").string();
    auto readVue = [&](const char* text) {
        std::ofstream(vue) << text;
        int status = 1;
        readVueFile(vue.c_str(), 0, 0, &status);
        EXPECT_EQ(0, status);
    };
    // The enabled state of each entry, in this order.
    auto entries = [] {
        initMenu(10, 0);
        initMenu(17, 0);
        std::vector<int> on;
        auto find = [&](int menu, const std::string& label) {
            const MenuPanel& panel = gMenuPanels[menu];
            for (int i = 0; i < gMenuCounts[menu].buttons; ++i)
                if (panel.buttons[i].label == label) return panel.buttons[i].enabled;
            for (int i = 0; i < gMenuCounts[menu].toggles; ++i)
                if (panel.toggles[i].label == label) return panel.toggles[i].enabled;
            for (int i = 0; i < gMenuCounts[menu].radios; ++i)
                if (panel.radios[i].label == label) return panel.radios[i].enabled;
            return -1;
        };
        for (const char* label : {" Save", " Save as...", " Build line", " Add point"})
            on.push_back(find(10, label));
        on.push_back(find(10, " Lines"));
        on.push_back(find(17, " Extend well to 3D cursor"));
        return on;
    };
    const std::vector<int> editable = {1, 1, 1, 1, 1, 1};
    const std::vector<int> held = {0, 0, 0, 0, 1, 0};
    ASSERT_EQ(0, isVaZizeraMode());
    EXPECT_EQ(editable, entries());
    readVue("vazizera 1\n");
    EXPECT_EQ(1, isVaZizeraMode());
    EXPECT_EQ(held, entries());
    readVue("vazizera 7\n");
    EXPECT_EQ(1, isVaZizeraMode()) << "not a switch value: passed over";
    file->designMark = 0;
    EXPECT_EQ(editable, entries()) << "a file of one's own stays editable";
    file->designMark = 1;
    readVue("vazizera 0\n");
    EXPECT_EQ(0, isVaZizeraMode());
    EXPECT_EQ(editable, entries());
    resetWellToolbox();
    testsupport::clearMenuRecords();
}

TEST_F(DataMenusTest, DigitizeWithoutANameDigitizesSinglePoints) {
    ModelData* file = add(writeData("a.dat", {"x", "y", "z", "lineid"}, {inside(0.5, 0.5, 0.5, "L1")}));
    user_.answers = {""};
    startDigitize();
    EXPECT_EQ("Enter lineid if digitizing a line,~or just press <return> for~digitizing single points:",
              user_.questions.at(0));
    EXPECT_EQ(2, file->editMode);
    EXPECT_EQ(nullptr, file->editState->currentLine);
    EXPECT_TRUE(posted("Digitize mode:~Add points by right clicking~on a model surface or 3D~cursor planes."));
}

TEST_F(DataMenusTest, DigitizeOverADataPrimaryOffersTheCursorPlanes) {
    ModelData* file = add(writeData("a.dat", {"x", "y", "z"}, {inside(0.5, 0.5, 0.5)}));
    ASSERT_NE(nullptr, file);
    Model* savedPrimary = gPrimaryDataFile;
    gPrimaryDataFile = file;
    struct Case {
        int planesBefore;
        const char* answer;
        bool asked;
        int planesAfter;
    } cases[] = {{0, "", true, 1}, {0, "y", true, 1}, {0, "n", true, 0}, {1, "n", false, 1}};
    for (const Case& c : cases) {
        gDisplaySettings.cursorcue3d = c.planesBefore;
        gModelSettings.cursor3d = 0;
        file->editMode = 0;
        user_.questions.clear();
        user_.answers = {c.answer};
        startDigitize();
        EXPECT_EQ(2, file->editMode) << c.answer;
        EXPECT_EQ(c.asked ? std::vector<std::string>{"Enable 3D cursor planes~now? [y/n] (y) >"}
                          : std::vector<std::string>{},
                  user_.questions)
            << c.answer;
        EXPECT_EQ(c.planesAfter, gDisplaySettings.cursorcue3d) << c.answer;
        EXPECT_EQ(c.asked ? 1 : 0, gModelSettings.cursor3d) << "the cursor comes on with either answer";
        EXPECT_TRUE(posted("Digitize mode:~Add points by right clicking~on a model surface or 3D~cursor planes."));
        endDataEdit();
    }
    gPrimaryDataFile = savedPrimary;
    gDisplaySettings.cursorcue3d = 0;
}

TEST_F(DataMenusTest, RefusalsFallBackToModeZero) {
    ModelData* plain = add(writeData("a.dat", {"x", "y", "z"}, {inside(0.5, 0.5, 0.5)}));
    plain->editMode = 4;
    startInsertEdit();
    EXPECT_TRUE(posted("Must have wellid or lineid~fields to insert point into line.~Use \"Add data point\" for~saving "
                       "individual points."));
    EXPECT_EQ(0, plain->editMode);
    toggleEditEntireLine(1);
    EXPECT_EQ(0, gDisplaySettings.dataeditfullline);

    // Change with "Edit entire line" off refuses lineid.
    ModelData* lines = add(writeData("b.dat", {"x", "y", "z", "lineid", "comment"}, {inside(0.5, 0.5, 0.5, "L1 c")}));
    setCurrentDataFile(lines, 0);
    user_.runs = {[](ChoiceList& list) {
        for (ChoiceRow& row : list.rows) {
            if (row.key == kFieldCodeLineid) row.state = 1;
        }
        return -101;
    }};
    startChangeFieldsEdit();
    EXPECT_EQ("Select fields to change:", user_.lists.at(0).title);
    EXPECT_TRUE(posted("Error: Enable \"Edit entire line\"~before changing lineid."));
    EXPECT_EQ(0, lines->editMode);
    // With it on the change mode starts.
    toggleEditEntireLine(1);
    EXPECT_EQ(1, gDisplaySettings.dataeditfullline);
    user_.runs = {user_.runs.empty() ? choose(-101) : user_.runs.front()};
    user_.runs.front() = [](ChoiceList& list) {
        for (ChoiceRow& row : list.rows) {
            if (row.key == kFieldCodeLineid) row.state = 1;
        }
        return -101;
    };
    startChangeFieldsEdit();
    EXPECT_EQ(7, lines->editMode);
    // Without an active edit file the end refuses.
    gActiveEditFile = nullptr;
    user_.messages.clear();
    endDataEdit();
    EXPECT_TRUE(posted("A data file is not~currently selected."));
}

TEST_F(DataMenusTest, TheWellDesignWarningIsShownOnce) {
    ModelData* file = add(writeData("a.dat", {"x", "y", "z", "lineid"}, {inside(0.5, 0.5, 0.5, "L1")}));
    file->designMark = 1;
    file->editWarningPending = 1;
    startDeleteEdit();
    EXPECT_TRUE(posted("Warning: editing this file may~corrupt \"dozirorido\" project...~Delete a point by clicking "
                       "on~it with the right mouse button."));
    user_.messages.clear();
    startDeleteEdit();
    EXPECT_TRUE(posted("Delete mode:~Delete a point by clicking on~it with the right mouse button.~Press \"End edit\" "
                       "when done."));
}

// ---------------------------------------------------------------- tubes

TEST_F(DataMenusTest, TubesAskTheirRadiusAndShowVaries) {
    ModelData* file = add(writeData("t.dat", {"x", "y", "z", "lineid", "radius"},
                                    {inside(0.2, 0.2, 0.5, "L1 1"), inside(0.3, 0.3, 0.5, "L1 2"),
                                     inside(0.5, 0.2, 0.5, "L2 3"), inside(0.6, 0.3, 0.5, "L2 3"),
                                     inside(0.9, 0.9, 0.5, "L3 1")}));
    ASSERT_NE(nullptr, file);
    // The lines with two points are offered (not L3); both are checked; the column is used.
    user_.runs = {choose(1), click({0, 1, -101})};
    user_.answers = {"y"};
    tubeMenu();
    ASSERT_EQ(2u, user_.lists.size());
    EXPECT_EQ("Tube Operations:", user_.lists[0].title);
    EXPECT_EQ((std::vector<std::string>{"Create / Edit tubes", "Delete tubes", "Toggle tube display", "---",
                                        "No selection"}),
              labelsOf(user_.lists[0]));
    EXPECT_EQ("Create / Edit tubes:", user_.lists[1].title);
    EXPECT_EQ((std::vector<std::string>{"     L1", "     L2", "---", "Select all above", "Unselect all above",
                                        "No more selections"}),
              labelsOf(user_.lists[1]));
    EXPECT_EQ(std::vector<std::string>{"Use radius field in file? (y/n) >"}, user_.questions);
    DataLine* l1 = file->findLine("L1");
    DataLine* l2 = file->findLine("L2");
    ASSERT_TRUE(l1 && l2);
    ASSERT_NE(nullptr, l1->tube);
    ASSERT_NE(nullptr, l2->tube);
    EXPECT_EQ("varies", tubeRadiusText(*l1));
    EXPECT_EQ("3.0", tubeRadiusText(*l2));
    EXPECT_EQ("", user_.prompts.back()) << "all built: the prompt line is cleared";
    EXPECT_EQ(0, user_.beeps);

    // Opened again the rows carry the radii; declining the column and typing 2.5 rebuilds L2.
    user_.lists.clear();
    user_.runs = {click({1, -101})};
    user_.answers = {"n", "2.5"};
    createEditTubes();
    EXPECT_EQ("     L1   (varies)", user_.lists.at(0).rows[0].label);
    EXPECT_EQ("     L2   (3.0)", user_.lists.at(0).rows[1].label);
    EXPECT_EQ("Please enter radius of~tube(s), then press <return>:", user_.questions.back());
    ASSERT_NE(nullptr, l2->tube);
    EXPECT_EQ("2.5", tubeRadiusText(*l2));

    // After declining the column: no answer cancels, a radius of 0 is refused; the tube stays.
    struct Case {
        std::vector<std::string> answers;
        const char* message;
    } cases[] = {{{"n", ""}, "Add tube cancelled."}, {{"n", "0"}, "Invalid radius. Add tube~cancelled."},
                 {{"n", "-1"}, "Invalid radius. Add tube~cancelled."}};
    for (const Case& c : cases) {
        user_.messages.clear();
        user_.runs = {click({1, -101})};
        user_.answers = {c.answers.begin(), c.answers.end()};
        createEditTubes();
        EXPECT_TRUE(posted(c.message)) << c.answers[1];
        ASSERT_NE(nullptr, l2->tube);
        EXPECT_EQ("2.5", tubeRadiusText(*l2)) << c.answers[1];
    }

    // Deleting L2's tube keeps L1's.
    user_.lists.clear();
    user_.runs = {click({1, -101})};
    deleteTubes();
    EXPECT_EQ("Delete tubes:", user_.lists.at(0).title);
    EXPECT_EQ(nullptr, l2->tube);
    EXPECT_NE(nullptr, l1->tube);
    EXPECT_TRUE(posted("Tubes deleted and memory~freed."));
}

TEST_F(DataMenusTest, TubeReportsNameTheLinesWithoutRadii) {
    // L1 has radii, L2 and L3 none, L4 only every other point (no two neighbours).
    ModelData* file = add(writeData(
        "r.dat", {"x", "y", "z", "lineid", "radius"},
        {inside(0.1, 0.1, 0.5, "L1 2"), inside(0.2, 0.1, 0.5, "L1 2"), inside(0.3, 0.3, 0.5, "L2 1e20"),
         inside(0.4, 0.3, 0.5, "L2 1e20"), inside(0.5, 0.5, 0.5, "L3 1e20"), inside(0.6, 0.5, 0.5, "L3 1e20"),
         inside(0.7, 0.7, 0.5, "L4 1"), inside(0.8, 0.7, 0.5, "L4 1e20"), inside(0.9, 0.7, 0.5, "L4 1")}));
    ASSERT_NE(nullptr, file);
    struct Case {
        std::vector<int> rows;  // 0 L1, 1 L2, 2 L3, 3 L4
        const char* report;
        bool l1Built;
    } cases[] = {
        {{0, 1}, "Error: Tube with lineid~\"L2\"~omitted due to missing radius.", true},
        {{1, 2}, "Error: tubes omitted where~radii not specified.", false},
        {{3}, "Error: No valid point~radii found in line.", false},
        {{0, 3}, "Warning: One or more tubes~had no valid point radii~and are omitted.", true},
    };
    for (const Case& c : cases) {
        for (DataLine* line : {file->findLine("L1"), file->findLine("L2"), file->findLine("L3"), file->findLine("L4")}) {
            delete line->tube;
            line->tube = nullptr;
        }
        std::vector<int> keys = c.rows;
        keys.push_back(-101);
        user_.runs = {click(keys)};
        user_.answers = {"y"};
        const int beeps = user_.beeps;
        createEditTubes();
        EXPECT_EQ(c.report, user_.prompts.back());
        EXPECT_EQ(beeps + 1, user_.beeps) << c.report;
        EXPECT_EQ(c.l1Built, file->findLine("L1")->tube != nullptr) << c.report;
        EXPECT_EQ(nullptr, file->findLine("L2")->tube);
        EXPECT_EQ(nullptr, file->findLine("L4")->tube);
    }
}

TEST_F(DataMenusTest, TubeMenuRefusalsAndTheDisplayToggle) {
    // Without lineid or wellid, and without an active edit file.
    add(writeData("plain.dat", {"x", "y", "z"}, {inside(0.5, 0.5, 0.5), inside(0.6, 0.5, 0.5)}));
    tubeMenu();
    EXPECT_TRUE(posted("Error: data file missing~wellid or lineid fields."));
    EXPECT_TRUE(user_.lists.empty());
    ModelData* file = add(writeData("t.dat", {"x", "y", "z", "lineid"},
                                    {inside(0.2, 0.2, 0.5, "L1"), inside(0.3, 0.3, 0.5, "L1"),
                                     inside(0.5, 0.2, 0.5, "L2"), inside(0.6, 0.3, 0.5, "L2")}));
    ASSERT_NE(nullptr, file);
    ModelData* active = dynamic_cast<ModelData*>(gActiveEditFile);
    gActiveEditFile = nullptr;
    user_.messages.clear();
    tubeMenu();
    EXPECT_TRUE(posted("Error: A data file is~not currently selected."));
    EXPECT_TRUE(user_.lists.empty());
    gActiveEditFile = active;
    setCurrentDataFile(file, 0);

    // "No selection" says so; a typed radius without a column builds both tubes.
    user_.messages.clear();
    tubeMenu();
    EXPECT_TRUE(posted("No selection"));
    user_.runs = {click({0, 1, -101})};
    user_.answers = {"1.5"};
    createEditTubes();
    EXPECT_EQ(std::vector<std::string>{"Please enter radius of~tube(s), then press <return>:"}, user_.questions);
    DataLine* l1 = file->findLine("L1");
    DataLine* l2 = file->findLine("L2");
    ASSERT_TRUE(l1 && l1->tube && l2 && l2->tube);
    EXPECT_EQ("1.5", tubeRadiusText(*l1));

    // The toggle list shows each tube's flag; clicking L2 hides it, clicking nothing changes nothing.
    user_.lists.clear();
    user_.messages.clear();
    user_.runs = {click({1, -101})};
    toggleTubeDisplay();
    EXPECT_EQ("Display tubes:", user_.lists.at(0).title);
    EXPECT_EQ(1, user_.lists.at(0).rows[0].state);
    EXPECT_EQ(1, l1->tube->shown);
    EXPECT_EQ(0, l2->tube->shown);
    EXPECT_TRUE(posted("Tubes toggled"));
    user_.messages.clear();
    user_.runs = {click({-101})};
    toggleTubeDisplay();
    EXPECT_EQ(0, user_.lists.at(1).rows[1].state);
    EXPECT_FALSE(posted("Tubes toggled"));
    EXPECT_EQ(0, l2->tube->shown);
}

TEST_F(DataMenusTest, TubesOfARotatedFrameAreClippedByTheFramesBoxAndStayRound) {
    // The primary model's frame turned 30 degrees about the vertical; the range box cut at
    // half the frame's x length.
    Space saved = *gModelTransform.space();
    Space rotated;
    SpaceReset(&rotated);
    SpaceSetRotated3d(&rotated, 1000, 2000, 0, 100, 50, 10, 30, false);
    ASSERT_EQ(kFrameRotated, rotated.frameKind);
    ASSERT_TRUE(gModelTransform.setup(&rotated));
    RangeBoxInputs in;
    const double lengths[3] = {100, 50, 10};
    for (int a = 0; a < 3; ++a) {
        in.sliceUpper[a] = in.sliceRange[a] = in.upperCut[a] = lengths[a];
        in.modelRange[a] = lengths[a];
    }
    in.upperCut[0] = 50;

    // A straight line along the frame's x axis from unit x 0.25 over 0.4 to 0.75, through the
    // cut: the first band is whole, the second is cut.
    double x[3] = {0.25, 0.4, 0.75}, y[3] = {0.5, 0.5, 0.5}, z[3] = {0.5, 0.5, 0.5};
    gModelTransform.mapDepth(x, y, z, 3);
    auto record = [&](int i) {
        char text[160];
        std::snprintf(text, sizeof text, "%.9f %.9f %.9f W1", x[i], y[i], z[i]);
        return std::string(text);
    };
    ModelData* file = add(writeData("w.dat", {"x", "y", "z", "lineid"}, {record(0), record(1), record(2)}));
    ASSERT_NE(nullptr, file);
    computeRangeBox(in, &rotated);  // after the file's own update of the range box
    refreshDataDrawEnvironment();
    user_.runs = {click({0, -101})};
    user_.answers = {"2"};
    createEditTubes();
    DataLine* line = file->findLine("W1");
    ASSERT_TRUE(line && line->tube);
    ASSERT_EQ(2u, line->tube->strips.size()) << "the whole band and the part of the cut one inside the box";

    // Every vertex lies in the frame's box (unit x up to 0.5, the cut) and the cut face is
    // reached. The whole band's vertices lie 1.013 x 2 from the line's axis in world
    // coordinates with Z exaggerated (round on screen, in place); the cut band's within the
    // chords of that circle.
    const double e = file->scale[2];  // the tube is round on screen, where Z is exaggerated
    const double axis[3] = {x[2] - x[0], y[2] - y[0], e * (z[2] - z[0])};
    const double axisLength = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    const double radius = 2.0 * tubeRadiusFactor(16);
    double largestUnitX = 0.0;
    int whole = 0;
    for (const TubeStrip& strip : line->tube->strips) {
        const bool isWhole = strip.vertices.size() == 34;
        whole += isWhole ? 1 : 0;
        for (const TubeVertex& v : strip.vertices) {
            double w[3] = {v.x + file->origin[0], v.y + file->origin[1], v.z + file->origin[2]};
            const double d[3] = {w[0] - x[0], w[1] - y[0], e * (w[2] - z[0])};
            const double c[3] = {d[1] * axis[2] - d[2] * axis[1], d[2] * axis[0] - d[0] * axis[2],
                                 d[0] * axis[1] - d[1] * axis[0]};
            const double distance = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / axisLength;
            if (isWhole) {
                EXPECT_NEAR(radius, distance, 1e-6);
            } else {
                EXPECT_LE(distance, radius + 1e-6);
                EXPECT_GE(distance, radius * std::cos(M_PI / 8) - 1e-6);
            }
            gModelTransform.transformPoints(&w[0], &w[1], &w[2], 1);
            EXPECT_LE(w[0], 0.5 + 1e-9);
            EXPECT_GE(w[0], 0.25 - 1e-9);
            largestUnitX = std::max(largestUnitX, w[0]);
        }
    }
    EXPECT_EQ(1, whole);
    EXPECT_NEAR(0.5, largestUnitX, 1e-9);

    gModelTransform.setup(&saved);
    updateRangeBox();
    refreshDataDrawEnvironment();
}

}  // namespace

// ---------------------------------------------------------------- tie lines

class TieLinesTest : public DataMenusTest {
protected:
    void SetUp() override {
        DataMenusTest::SetUp();
        fs::create_directories(dir_ / "bin");
        // The stand-in records its arguments, then by QUARRY_TIE_MODE writes the result's
        // name into the file it was given, fails, or names a file that is not there. With
        // "swap" it first plays another user who may write the temporary directory: it puts
        // a file of its output's name into QUARRY_TIE_DIR/victim, renames the folder its
        // output is in to the same name with ".moved" added and puts a link to victim there.
        const fs::path script = dir_ / "bin" / "dazedidoz";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "printf '%s\\n' \"$@\" > \"$QUARRY_TIE_ARGS\"\n"
                                 "case \"$QUARRY_TIE_MODE\" in\n"
                                 "  fail) exit 3 ;;\n"
                                 "  missing) echo \"$QUARRY_TIE_DIR/gone.dat\" > \"$2\" ;;\n"
                                 "  swap) case \"$2\" in */*) d=$(dirname \"$2\") ;; *) d=. ;; esac\n"
                                 "    d=$(cd \"$d\" && pwd -P)\n"
                                 "    printf 'not yours\\n' > \"$QUARRY_TIE_DIR/victim/$(basename \"$2\")\"\n"
                                 "    mv \"$d\" \"$d.moved\" && ln -s \"$QUARRY_TIE_DIR/victim\" \"$d\"\n"
                                 "    echo \"$QUARRY_TIE_DIR/$QUARRY_TIE_RESULT\" > \"$2\" ;;\n"
                                 "  *) echo \"$QUARRY_TIE_DIR/$QUARRY_TIE_RESULT extra words\" > \"$2\" ;;\n"
                                 "esac\n";
        fs::permissions(script, fs::perms::owner_all);
        setenv("PATH", ((dir_ / "bin").string() + ":" + savedPath_).c_str(), 1);
        setenv("QUARRY_TIE_DIR", dir_.string().c_str(), 1);
        setenv("QUARRY_TIE_ARGS", (dir_ / "args.txt").string().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("QUARRY_TIE_MODE");
        unsetenv("QUARRY_TIE_RESULT");
        DataMenusTest::TearDown();
    }
    std::vector<std::string> arguments() const {
        std::ifstream in(dir_ / "args.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    bool temporaryDirectoryEmpty() const { return fs::is_empty(dir_ / "tmp"); }
};

TEST_F(TieLinesTest, TheResultReplacesTheActiveEditFile) {
    ModelData* old = add(writeData("a.dat", {"x", "y", "z", "featureid"}, {inside(0.5, 0.5, 0.5, "top")}));
    writeData("tied.dat", {"x", "y", "z", "featureid"}, {inside(0.5, 0.5, 0.5, "top"), inside(0.6, 0.5, 0.5, "top")});
    ASSERT_EQ(old, gActiveEditFile);
    setenv("QUARRY_TIE_RESULT", "tied.dat", 1);
    computeFunnel();
    const std::vector<std::string> args = arguments();
    ASSERT_EQ(3u, args.size()) << "-funnel, the output file and the data file; no blank word";
    EXPECT_EQ("-funnel", args[0]);
    EXPECT_EQ((dir_ / "a.dat").string(), args[2]);
    ASSERT_NE(nullptr, gActiveEditFile);
    EXPECT_EQ("tied.dat", getBaseName(gActiveEditFile->path));
    EXPECT_EQ(1, gDataFileList->count());
    EXPECT_EQ(0, dynamic_cast<ModelData*>(gActiveEditFile)->editStatus);
    EXPECT_TRUE(temporaryDirectoryEmpty());
}

// The program writes its result's name into "tmp_<pid>.fnl" in the private folder it runs in,
// and the viewer reads and removes it through the folder held. Another user who may write the
// temporary directory renames that folder away while the program runs and puts a link to a
// folder of someone else's at its name, holding a file of the result file's name: the result
// is still loaded, and that folder's files stay whole.
TEST_F(TieLinesTest, TheResultIsReadAndRemovedThroughTheFolderHeld) {
    const fs::path victim = dir_ / "victim";
    fs::create_directories(victim);
    const std::string resultName = "tmp_" + std::to_string(platformProcessId()) + ".fnl";
    for (const char* mode : {"ordinary", "swap"}) {
        SCOPED_TRACE(mode);
        const bool swapped = std::string(mode) == "swap";
        setenv("QUARRY_TIE_MODE", mode, 1);
        const std::string tied = std::string("tied_") + mode + ".dat";
        writeData(tied, {"x", "y", "z", "featureid"}, {inside(0.5, 0.5, 0.5, "top"), inside(0.6, 0.5, 0.5, "top")});
        setenv("QUARRY_TIE_RESULT", tied.c_str(), 1);
        std::ofstream(victim / "keep.txt") << "keep\n";
        destroyDataFileList(gDataFileList);
        add(writeData("a.dat", {"x", "y", "z", "featureid"}, {inside(0.5, 0.5, 0.5, "top")}));
        computeFunnel();
        const std::vector<std::string> args = arguments();
        ASSERT_EQ(3u, args.size());
        EXPECT_EQ(resultName, args[1]) << "a name inside the folder the program runs in";
        ASSERT_NE(nullptr, gActiveEditFile);
        EXPECT_EQ(tied, getBaseName(gActiveEditFile->path)) << "the result is loaded";
        std::ifstream keep(victim / "keep.txt");
        std::string line;
        EXPECT_TRUE(std::getline(keep, line) && line == "keep");
        if (swapped) {
            std::ifstream planted(victim / resultName);
            EXPECT_TRUE(std::getline(planted, line) && line == "not yours") << "the planted file is whole";
        }
        // Nothing of the viewer's is left: with the other user, only his link and the folder he
        // moved away, emptied.
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_ / "tmp")) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(swapped) << name;
            if (entry.is_symlink()) continue;
            EXPECT_NE(std::string::npos, name.find(".moved")) << name;
            EXPECT_TRUE(fs::is_empty(entry.path())) << name;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_ / "tmp")) fs::remove_all(entry.path());
    }
}

TEST_F(TieLinesTest, AFailedRunChangesNothingAndLeavesNoTemporaryFile) {
    ModelData* old = add(writeData("a.pdat", {"x", "y", "z", "featureid", "p"}, {inside(0.5, 0.5, 0.5, "top 3")}));
    ASSERT_EQ(old, gActiveEditFile);
    struct Case {
        const char* mode;
        const char* message;
    };
    const Case cases[] = {{"fail", "dazedidoz:~failed with exit status 3."},
                          {"missing", "dazedidoz:~no data file named~in its result."}};
    for (const Case& c : cases) {
        setenv("QUARRY_TIE_MODE", c.mode, 1);
        user_.messages.clear();
        computeFunnel();
        EXPECT_TRUE(posted(c.message)) << c.mode;
        EXPECT_EQ(old, gActiveEditFile) << c.mode;
        EXPECT_EQ(1, gDataFileList->count()) << c.mode;
        EXPECT_TRUE(temporaryDirectoryEmpty()) << c.mode;
        const std::vector<std::string> args = arguments();
        ASSERT_EQ(4u, args.size()) << c.mode;
        EXPECT_EQ("-property", args[3]) << "a .pdat file";
    }
}

// A result naming another loaded data set's file, directly or through a link, is not loaded
// beside it: the active file and the other set stay as they were.
TEST_F(TieLinesTest, AResultThatIsAnotherLoadedSetsFileIsRefused) {
    ModelData* other = add(writeData("b.dat", {"x", "y", "z", "featureid"}, {inside(0.6, 0.5, 0.5, "top")}));
    ModelData* old = add(writeData("a.dat", {"x", "y", "z", "featureid"}, {inside(0.5, 0.5, 0.5, "top")}));
    fs::create_symlink("b.dat", dir_ / "link.dat");
    gActiveEditFile = old;
    for (const char* result : {"b.dat", "link.dat"}) {
        setenv("QUARRY_TIE_RESULT", result, 1);
        user_.messages.clear();
        computeFunnel();
        // The link is said with the loaded set's own name for the file.
        const std::string reached = std::string(result) == "b.dat" ? "" : "~(" + (dir_ / "b.dat").string() + ")";
        EXPECT_TRUE(posted(std::string("dazedidoz: its result~\"") + result + "\"" + reached +
                           " is~loaded as another~data set."))
            << result;
        EXPECT_EQ(old, gActiveEditFile) << result;
        EXPECT_EQ(2, gDataFileList->count()) << result;
        EXPECT_NE(nullptr, gDataFileList->findByFileName((dir_ / "b.dat").c_str())) << result;
        EXPECT_EQ(other, dynamic_cast<ModelData*>(gDataFileList->findByFileName((dir_ / "b.dat").c_str())));
        EXPECT_TRUE(temporaryDirectoryEmpty()) << result;
    }
}

TEST_F(TieLinesTest, RefusalsAndAMissingProgram) {
    computeFunnel();
    EXPECT_TRUE(posted("Error: No data files~loaded."));
    add(writeData("a.dat", {"x", "y", "z"}, {inside(0.5, 0.5, 0.5)}));
    computeFunnel();
    EXPECT_TRUE(posted("Data file must have~featureid field to createtielines."));
    destroyDataFileList(gDataFileList);
    ModelData* file = add(writeData("b.dat", {"x", "y", "z", "featureid"}, {inside(0.5, 0.5, 0.5, "top")}));
    // Unsaved edits that the user keeps stop the command before the program runs.
    file->editStatus = 1;
    user_.runs = {[](ChoiceList& list) { return list.rows.back().key; }};
    computeFunnel();
    EXPECT_FALSE(fs::exists(dir_ / "args.txt"));
    EXPECT_EQ(file, gActiveEditFile);
    file->editStatus = 0;
    setenv("PATH", "/nonexistent-quarry-39", 1);
    computeFunnel();
    EXPECT_TRUE(posted("Error: dazedidoz not found~in the program's directory~or on PATH."));
    EXPECT_TRUE(temporaryDirectoryEmpty());
}
