// Property settings of vue files on a generated faces model with a property per zone: the
// levels, colour steps and ranges gathered and applied, groups no model offers, the
// dropping of settings as each file of a read begins, and the value forms.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grid3d_support.h"
#include "loading_support.h"
#include "support/view_state.h"
#include "scatter/scatter_hooks.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"

using namespace loading_test;

namespace {

class VuePropertiesTest : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        const char* svhome = std::getenv("SVHOME");
        hadSvhome_ = svhome != nullptr;
        savedSvhome_ = hadSvhome_ ? svhome : "";
        fs::create_directories(dir_ / "etc");
        setenv("SVHOME", dir_.string().c_str(), 1);
        testsupport::resetWindowRecords();
        gVueOptionList.clear();
        gVueApplyHooks = VueApplyHooks();
        gVueApplyHooks.menusExist = []() { return 0; };

        FacesFileDescription model;
        model.zones = 3;
        model.zoneProperties = {1.5, 2.5, 3.5};
        writeFaces("model.faces", model);
        makeCycle({"model.faces"});
        int error = -1;
        ASSERT_EQ(1, loadModelFile("model.faces", 1, &error));
        setupModelRanges(1, 0);
        ASSERT_GE(gPropertySet.count(), 1);
        ASSERT_EQ("Face", gPropertySet.names[0]);
    }
    void TearDown() override {
        gVueOptionList.clear();
        gVueApplyHooks = VueApplyHooks();
        if (hadSvhome_) {
            setenv("SVHOME", savedSvhome_.c_str(), 1);
        } else {
            unsetenv("SVHOME");
        }
        gWindowRecords.clear();
        LoadingTest::TearDown();
    }

    void writeVue(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    bool hadSvhome_ = false;
    std::string savedSvhome_;
};

std::string numbers(int from, int to) {
    std::string text;
    for (int i = to; i >= from; --i) text += std::to_string(i) + (i % 2 ? ", " : " ");
    return text;
}

}  // namespace

TEST_F(VuePropertiesTest, LevelsStepsAndRangeOfTheFacesProperty) {
    // 70 levels given backwards over two lines: the first 63 are kept, sorted.
    writeVue("model.vue", "# Version: 8.0\n\npfieldgroup\t(Face) property\nplist " + numbers(36, 70) +
                              "\\\n\t\t\t" + numbers(1, 35) + "\npropctstart 5\npropctstep 70\n" +
                              "pfilegroup faces\nisosurfminlev 2\nisosurfmaxlev max\nisosurfinout outside\n\n"
                              "pfieldactive (Face) property\npfileactive faces\n");
    readVueFile(nullptr, 0, 1, nullptr);
    // The faces model's levels come from its file; the entry keeps what the list gave.
    ASSERT_EQ(1u, getVueReadContext()->entries.size());
    const std::vector<double>& levels = getVueReadContext()->entries[0].levels;
    ASSERT_EQ(63u, levels.size());
    EXPECT_DOUBLE_EQ(8.0, levels.front()) << "70 down to 8 are the first 63 given";
    EXPECT_DOUBLE_EQ(70.0, levels.back());
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    EXPECT_EQ(5, gPropertySetState.colorStart);
    EXPECT_EQ(6, gPropertySetState.colorStep) << "70 modulo 64";
    EXPECT_EQ(2, gPropertySetState.lowerIndex);
    EXPECT_EQ(gPropertySetState.levelCount() + 1, gPropertySetState.upperIndex) << "max is above the last level";
    EXPECT_EQ(0, gPropertySetState.isoSurfaceSide);

    writeVue("model.vue", "pfieldgroup (Face) property\npropctstep -70\npfilegroup faces\n");
    readVueFile(nullptr, 0, 1, nullptr);
    EXPECT_EQ(-6, gPropertySetState.colorStep) << "the remainder keeps the sign of the value";
}

TEST_F(VuePropertiesTest, AGroupNoModelOffersIsPassedOver) {
    writeVue("model.vue", "pfieldgroup (Porosity) property\nplist 1 2\npropctstep 9\npfilegroup pdat\n"
                          "pfieldgroup (Face) property\nplist 4, 5,x, 6\npfilegroup faces\n"
                          "pfieldactive (Net sand) property\npfileactive pdat\n");
    readVueFile(nullptr, 0, 1, nullptr);
    ASSERT_EQ(2u, getVueReadContext()->entries.size());
    EXPECT_EQ((std::vector<double>{4, 5, 6}), getVueReadContext()->entries[1].levels)
        << "a token that is no number is skipped";
    EXPECT_NE(9, gPropertySetState.colorStep);
    EXPECT_EQ("Net sand", getVueReadContext()->activeProperty) << "the name keeps its blank";
    EXPECT_EQ(71, getVueReadContext()->activeFileKind);
    EXPECT_EQ("Face", gPropertySet.activeName()) << "a property no model offers is not made active";
}

TEST_F(VuePropertiesTest, DefaultsAreDroppedEvenWhenTheModelsFileIsMissingButOptionsApply) {
    const int step = gPropertySetState.colorStep;
    writeVue("defaults.vue", "pfieldgroup (Face) property\npropctstep 11\npfilegroup faces\n");
    readVueFile(nullptr, 0, 1, nullptr);
    EXPECT_EQ(step, gPropertySetState.colorStep) << "the start directory's setting gives way to the missing model file";

    gVueOptionList.push_back({"pfieldgroup", "(Face)"});
    gVueOptionList.push_back({"pfilegroup", "faces"});
    gVueOptionList.push_back({"propctstep", "11"});
    readVueFile(nullptr, 0, 1, nullptr);
    EXPECT_EQ(11, gPropertySetState.colorStep) << "the same setting as -v options applies";
}

TEST_F(VuePropertiesTest, KeywordsOfTheLastEntryNeedOne) {
    writeVue("model.vue", "isosurfminlev 2\nplist 7 8\npfilegroup faces\n");
    readVueFile(nullptr, 0, 1, nullptr);
    EXPECT_TRUE(getVueReadContext()->entries.empty());
    EXPECT_NE(2, gPropertySetState.lowerIndex);
}

TEST_F(VuePropertiesTest, OldFilesStartAnEntryForThePropertyShown) {
    writeVue("model.vue", "# Version: 6.0\nplist 10 20\nisosurfminlev 1\nisosurfmaxlev 2\n");
    readVueFile(nullptr, 0, 1, nullptr);
    ASSERT_EQ(1u, getVueReadContext()->entries.size());
    EXPECT_EQ("Face", getVueReadContext()->entries[0].name);
    EXPECT_EQ((std::vector<double>{10, 20}), getVueReadContext()->entries[0].levels);
    EXPECT_EQ(1, gPropertySetState.lowerIndex);
    EXPECT_EQ(2, gPropertySetState.upperIndex);
}

namespace {
std::vector<std::string> gAskedQuestions;
int recordQuestion(const char* question, std::string& answer) {
    gAskedQuestions.push_back(question);
    answer = "n";
    return 1;
}
}  // namespace

// A property data file named by "dataeditfile" loads while the vue file is read, so it takes
// its own levels without the question of sharing the faces property's; the same kind of file
// added outside a vue read still asks. A missing file says so and loads nothing.
TEST_F(VuePropertiesTest, DataFileToEditLoadsWithoutTheSharingQuestion) {
    const SceneHooks savedScene = gSceneHooks;
    const ScatterHooks savedScatter = gScatterHooks;
    const PropertySources savedSources = getPropertySources();
    const FrameHooks savedFrame = gFrameHooks;
    installVueState();  // as the program starts: the scene knows when a vue file is read
    installDataFileHooks();
    gSceneHooks.promptText = recordQuestion;
    gAskedQuestions.clear();
    const std::string header = "# Type: property scattered data\n# Version: 8\n# Format: free\n"
                               "# Field: 1 x\n# Field: 2 y\n# Field: 3 z\n# Field: 4 p\n# End:\n";
    std::ofstream(dir_ / "wells.pdat") << header << "100 100 10 12.5\n200 300 40 17\n500 500 80 30\n";
    std::string other = header;
    other.replace(other.find("4 p"), 3, "4 q");  // a property no loaded file shares yet
    std::ofstream(dir_ / "more.pdat") << other << "150 150 20 14\n250 250 50 21\n";

    writeVue("model.vue", "# Version: 8.0\n\ndataeditfile\t$QUARRY_VUE_TEST_DIR/wells.pdat\n");
    setenv("QUARRY_VUE_TEST_DIR", dir_.string().c_str(), 1);
    readVueFile(nullptr, 0, 1, nullptr);
    EXPECT_TRUE(gAskedQuestions.empty()) << (gAskedQuestions.empty() ? "" : gAskedQuestions[0]);
    ASSERT_NE(nullptr, gDataFileList);
    ASSERT_EQ(1, gDataFileList->count());
    Model* wells = gDataFileList->nth(0);
    EXPECT_EQ(wells, gActiveEditFile) << "the named file is the one to edit";
    EXPECT_EQ("Face", gFacesPropertyName) << "the faces property keeps its own levels";
    EXPECT_NE(gPropertySet.names.end(), std::find(gPropertySet.names.begin(), gPropertySet.names.end(), "p"));

    // Read again: the unchanged file stays loaded once.
    readVueFile(nullptr, 0, 1, nullptr);
    ASSERT_EQ(1, gDataFileList->count());
    EXPECT_EQ(wells, gDataFileList->nth(0));
    EXPECT_TRUE(gAskedQuestions.empty());

    // Outside a vue read the question is still asked.
    int status = -1;
    std::string message;
    ASSERT_NE(nullptr, addDataFile((dir_ / "more.pdat").string().c_str(), 0, 0, status, message)) << message;
    ASSERT_EQ(1u, gAskedQuestions.size());
    EXPECT_NE(std::string::npos, gAskedQuestions[0].find("more.pdat:~Share property levels"));

    clearMessages();
    writeVue("model.vue", "dataeditfile " + (dir_ / "gone.pdat").string() + "\n");
    readVueFile(nullptr, 0, 1, nullptr);
    EXPECT_EQ(2, gDataFileList->count());
    EXPECT_NE("", slot(1) + slot(2) + slot(3)) << "the loader's failure is shown";

    unsetenv("QUARRY_VUE_TEST_DIR");
    destroyDataFileList(gDataFileList);
    gPropertySet.refresh();
    setPropertySources(savedSources);
    gScatterHooks = savedScatter;
    gSceneHooks = savedScene;
    gFrameHooks = savedFrame;
}

TEST(VuePropertyValues, GroupsKindsAndSteps) {
    std::string name;
    int seismic = -1;
    ASSERT_TRUE(parseVuePropertyGroup(" (Net sand) seismic", name, seismic));
    EXPECT_EQ("Net sand", name);
    EXPECT_EQ(1, seismic);
    ASSERT_TRUE(parseVuePropertyGroup("(Porosity) property", name, seismic));
    EXPECT_EQ(0, seismic);
    EXPECT_FALSE(parseVuePropertyGroup("Porosity property", name, seismic));
    EXPECT_EQ(38, parseVueFileKindWord(" faces"));
    EXPECT_EQ(6, parseVueFileKindWord("3grd"));
    EXPECT_EQ(71, parseVueFileKindWord("pdat"));
    EXPECT_EQ(0, parseVueFileKindWord("Faces"));
    EXPECT_EQ(6, vueColorStepOf(70));
    EXPECT_EQ(-6, vueColorStepOf(-70));
    EXPECT_EQ(0, vueColorStepOf(64));
    std::vector<double> levels;
    appendVueLevels("", levels);
    appendVueLevels("   \t", levels);
    EXPECT_TRUE(levels.empty()) << "a blank continued line adds no level";
}

// Files older than "7.0.1" carry the 3D grid's property settings in the grid's own keywords:
// a grid loaded by the file gets an entry of its property, which those keywords fill and
// the read applies; in newer files the same keywords are passed over.
TEST_F(VuePropertiesTest, OldFilesGridKeywordsSetTheGridsProperty) {
    const PropertySources savedSources = getPropertySources();
    const SceneHooks savedScene = gSceneHooks;
    installGrid3dModel();
    gSceneHooks.promptText = recordQuestion;
    ASSERT_TRUE(tools::writeGridFile((dir_ / "poro.3grd").string(), grid3d_test::gridPlan(false)));
    const std::string grid = (dir_ / "poro.3grd").string();

    writeVue("model.vue", "grd3file " + grid + "\n");
    readVueFile(nullptr, 0, 1, nullptr);
    ASSERT_NE(nullptr, gGrid3dModel);
    const int start = gGrid3dModel->display().colorStart;
    ASSERT_NE(20, start);
    writeVue("model.vue", "grd3file " + grid + "\ngrd3colorstart 20\ngrd3colorstep 70\ngrd3isominlev 2\n");
    readVueFile(nullptr, 0, 1, nullptr);
    EXPECT_EQ(start, gGrid3dModel->display().colorStart) << "a file of 8.0 keeps these in its property groups";
    for (const VueEntry& entry : getVueReadContext()->entries) EXPECT_NE("Porosity", entry.name);

    writeVue("model.vue", "# Version: 7.0\ngrd3colorstart 20\ngrd3colorstep 70\ngrd3isominlev 2\n"
                          "grd3isoinout outside\ngrd3continuous 1\nrevgrd3colors 1\n");
    readVueFile(nullptr, 0, 1, nullptr);
    EXPECT_EQ(start, gGrid3dModel->display().colorStart) << "without the grid's own entry nothing is kept";

    releaseGrid3dModel();
    writeVue("model.vue", "# Version: 7.0\ngrd3file " + grid +
                              "\ngrd3colorstart 20\ngrd3colorstep 70\ngrd3isominlev 2\ngrd3isoinout outside\n"
                              "grd3colorfile propdefaults\nrevgrd3colors 1\n");
    readVueFile(nullptr, 0, 1, nullptr);
    ASSERT_NE(nullptr, gGrid3dModel);
    const VueReadContext& context = *getVueReadContext();
    const VueEntry* porosity = nullptr;
    for (const VueEntry& entry : context.entries) {
        if (entry.name == "Porosity") porosity = &entry;
    }
    ASSERT_NE(nullptr, porosity) << "the grid's property joins the entries";
    ASSERT_EQ(1u, porosity->items.size());
    EXPECT_EQ(6, porosity->items[0].fileKind);
    EXPECT_EQ(0, porosity->items[0].isoSide);
    EXPECT_EQ(6, porosity->colorStep) << "70 modulo 64";
    EXPECT_EQ("", porosity->colorFile) << "the grid's own default table is not read again";
    EXPECT_EQ(1, porosity->reversed);
    const PropertyDisplayState& shown = gGrid3dModel->display();
    EXPECT_EQ(20, shown.colorStart);
    EXPECT_EQ(6, shown.colorStep);
    EXPECT_EQ(2, shown.lowerIndex);
    EXPECT_EQ(0, shown.isoSurfaceSide);

    releaseGrid3dModel();
    gSceneHooks = savedScene;
    setPropertySources(savedSources);
}

// An old file's "pfield" adds the property data files' kind to the property shown, its
// record made from the first one: the shown range and side carry over.
TEST_F(VuePropertiesTest, OldFilesPFieldCopiesTheShownRangeToTheDataFilesKind) {
    writeVue("model.vue", "# Version: 6.0\nisosurfminlev 1\nisosurfmaxlev 2\nisosurfinout outside\npfield Poro\n");
    readVueFile(nullptr, 0, 1, nullptr);
    const std::vector<VueEntry>& entries = getVueReadContext()->entries;
    ASSERT_FALSE(entries.empty());
    ASSERT_EQ(2u, entries[0].items.size()) << "the faces model's kind and the data files'";
    const VueEntryItem& faces = entries[0].items[0];
    const VueEntryItem& data = entries[0].items[1];
    EXPECT_EQ(38, faces.fileKind);
    EXPECT_EQ(71, data.fileKind);
    EXPECT_EQ(1, data.lowerIndex);
    EXPECT_EQ(2, data.upperIndex);
    EXPECT_EQ(0, data.isoSide);
}

namespace {

// A 3D grid of whole layers, layer k holding the value k (0 to 5), named "Layer".
tools::GridFilePlan layersPlan() {
    tools::GridFilePlan plan;
    plan.is3d = true;
    plan.nx = 4, plan.ny = 3, plan.nz = 6;
    for (int k = 0; k < plan.nz; ++k)
        for (int n = 0; n < plan.nx * plan.ny; ++n) plan.values.push_back(static_cast<float>(k));
    plan.box[1] = 100, plan.box[3] = 50, plan.box[5] = 60;
    plan.valueName = "Layer";
    return plan;
}

// The first value of each keyword in a vue text.
std::string vueWord(const std::string& text, const std::string& keyword) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first, value;
        if (words >> first >> value && first == keyword) return value;
    }
    return "";
}

}  // namespace

// The shown range of a continuously coloured 3D grid written and read back is the same
// band: a lower bound at the grid's minimum is written "min" and an upper bound at its
// maximum "max" (the infinities the reader makes of them), every other bound as its number,
// a lower bound at the maximum and an upper one at the minimum included. Older views that
// say "max" of a lower bound or "min" of an upper one read as before (an empty band), and
// are written back so, never as "inf".
TEST_F(VuePropertiesTest, IsosurfaceBoundsWrittenAndReadBackGiveTheSameBand) {
    const PropertySources savedSources = getPropertySources();
    const SceneHooks savedScene = gSceneHooks;
    installGrid3dModel();
    // The grid keeps its own levels (the faces property's are declined): the faces
    // property is always coloured by its levels.
    gSceneHooks.promptText = recordQuestion;
    const std::string grid = (dir_ / "layers.3grd").string();
    ASSERT_TRUE(tools::writeGridFile(grid, layersPlan()));
    ASSERT_EQ(0, loadSecondaryFile(grid.c_str(), 6, 0));
    ASSERT_NE(nullptr, gGrid3dModel);

    struct Case {
        const char* lower;  // as given in the view read first
        const char* upper;
        double lowerValue;  // the band it shows
        double upperValue;
        const char* writtenLower;
        const char* writtenUpper;
    };
    const double inf = HUGE_VAL;
    const Case cases[] = {
        {"min", "max", -inf, inf, "min", "max"},
        {"0", "5", -inf, inf, "min", "max"},                // at the grid's minimum and maximum
        {"5", "max", 5.0, inf, "5", "max"},                 // lower bound at the maximum: the value-5 layer
        {"min", "0", -inf, 0.0, "min", "0"},                // upper bound at the minimum: the value-0 layer
        {"1.5", "3.5", 1.5, 3.5, "1.5", "3.5"},             // inside
        {"0", "0", -inf, 0.0, "min", "0"},
        {"5", "5", 5.0, inf, "5", "max"},
        {"max", "max", inf, inf, "max", "max"},             // an older view's empty band stays empty
        {"min", "min", -inf, -inf, "min", "min"},
        // Bounds with more digits than six decimals keep every one of them.
        {"0.1234567", "0.2345678", 0.1234567, 0.2345678, "0.1234567", "0.2345678"},
        {"1.0000000000000002", "4.999999", 1.0000000000000002, 4.999999, "1.0000000000000002", "4.999999"},
        // The grid's values are floats: an upper bound that is the maximum's float, as a tool
        // prints it with more digits, stands at the maximum; a lower one stays itself.
        {"min", "5.0000001", -inf, inf, "min", "max"},
        {"4.99999999", "4.99999999", 4.99999999, inf, "4.99999999", "max"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("isosurfmindata ") + c.lower + ", isosurfmaxdata " + c.upper);
        writeVue("model.vue", std::string("# Version: 8.0\n\npfieldgroup\t(Layer) property\nplist 1 2 3 4\n"
                                          "pcontinuous 1\npfilegroup 3grd\nisosurfmindata ") +
                                  c.lower + "\nisosurfmaxdata " + c.upper + "\n");
        readVueFile(nullptr, 0, 1, nullptr);
        ASSERT_NE(nullptr, gGrid3dModel);
        ASSERT_EQ(1, gGrid3dModel->display().continuous);
        EXPECT_EQ(c.lowerValue, gGrid3dModel->display().lowerValue) << "the view given";
        EXPECT_EQ(c.upperValue, gGrid3dModel->display().upperValue) << "the view given";

        std::string text;
        writeVueState(text);
        EXPECT_EQ(c.writtenLower, vueWord(text, "isosurfmindata"));
        EXPECT_EQ(c.writtenUpper, vueWord(text, "isosurfmaxdata"));
        EXPECT_EQ(std::string::npos, text.find("inf\n")) << text;

        // Back to the whole range, then the written view read.
        gPropertySet.resetRange("Layer", 6);
        writeVue("model.vue", text);
        readVueFile(nullptr, 0, 1, nullptr);
        ASSERT_NE(nullptr, gGrid3dModel);
        EXPECT_EQ(c.lowerValue, gGrid3dModel->display().lowerValue) << "read back";
        EXPECT_EQ(c.upperValue, gGrid3dModel->display().upperValue) << "read back";
    }
    releaseGrid3dModel();
    gSceneHooks = savedScene;
    setPropertySources(savedSources);
}
