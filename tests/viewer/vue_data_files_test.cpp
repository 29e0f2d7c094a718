// Data files in vue files: a view with two data files showing their own settings (ids
// hidden, tubes, symbols, pick fields, colour mode, points hidden, the well extension) is
// written, every data file is dropped, and reading the file loads them again with their
// fields and gives back each setting, the second write being the same text; the highlight
// keywords; a data file loaded with other fields than the vue file names is loaded again.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "data/space.h"
#include "data/strings.h"
#include "loading_support.h"
#include "scatter/line_tube.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "tools/lib/scatter_writer.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_transform.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_data_files.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"

using namespace loading_test;

namespace {

// Gives null for a null model and for a model that is no ModelData, so the tests assert the result
// before using it.
ModelData* data(Model* model) { return dynamic_cast<ModelData*>(model); }

// The data files' blocks with the active edit file, and the well extension's lines, of a
// written view (this fixture has no model or windows for the rest).
std::string dataSections(const std::string& text) {
    // Cuts the text from the first marker up to, not including, the second, which is searched for
    // from where the first was found so that an earlier occurrence cannot end the cut. A marker
    // not found gives "<missing>" in place of an exception from substr.
    auto between = [&](const char* from, const char* to) {
        const size_t start = text.find(from);
        const size_t end = text.find(to, start);
        return start == std::string::npos || end == std::string::npos ? std::string("<missing>")
                                                                       : text.substr(start, end - start);
    };
    // The markers start with a newline, so a keyword matches at the start of a line and not inside
    // a longer word or a quoted name.
    return between("\noutputquality", "\nvolumetrics") + between("\nwellextendcursor", "\nwellextwinpos");
}

// Each test starts with an empty option list, default display settings and freshly written
// wells.dat and samples.pdat in its own directory. The hooks are globals shared by the whole test
// program, so what SetUp replaces has to be put back by TearDown.
class VueDataFilesTest : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        // The three hook tables are copied before the installs and the overrides below change
        // them; copied later, TearDown would restore this fixture's own hooks. gVueApplyHooks is
        // not kept and goes back to its default instead.
        savedScene_ = gSceneHooks;
        savedScatter_ = gScatterHooks;
        savedSources_ = gVueModelSources;
        installDataFileHooks();
        installVueDataFiles();
        gVueApplyHooks.menusExist = []() { return 0; };
        // Any list a load would show is answered "No more selections" at once.
        gScatterHooks.runChoiceList = [](ChoiceList&, int, int) { return static_cast<int>(kChoiceDone); };
        gDisplaySettings = DisplaySettings();
        gVueOptionList.clear();
        // No primary model: the scene's space has no units (an earlier test's depth model
        // would refuse the files as reversed).
        Space none;
        SpaceReset(&none);
        gModelTransform.setup(&none);

        // The tests count on this shape: lines L1 to L3, the Z fields z and z2, feature ids, and a
        // further column a1 that can be a pick field.
        tools::ScatterFilePlan wells;
        wells.lines = 3;
        wells.pointsPerLine = 6;
        wells.zColumns = 2;
        wells.featureIds = true;
        wells.radius = true;
        wells.unclaimedReals = 1;
        ASSERT_TRUE(tools::writeScatterFile((dir_ / "wells.dat").string(), wells));
        // Two lines of four points with the property column poro. Feature ids are not asked for,
        // and the test of the id keywords relies on their absence.
        tools::ScatterFilePlan samples;
        samples.kind = "pdat";
        samples.lines = 2;
        samples.pointsPerLine = 4;
        samples.propertyName = "poro";
        samples.unclaimedReals = 1;
        ASSERT_TRUE(tools::writeScatterFile((dir_ / "samples.pdat").string(), samples));
    }
    void TearDown() override {
        // The models go first, while the hooks they were loaded under are still installed; the
        // tables are restored after that.
        destroyDataFileList(gDataFileList);
        gDataFieldSelection = DataFieldSelection();
        gDisplaySettings = DisplaySettings();
        gVueApplyHooks = VueApplyHooks();
        gVueModelSources = savedSources_;
        gSceneHooks = savedScene_;
        gScatterHooks = savedScatter_;
        LoadingTest::TearDown();
    }

    // Loads a data file with the fields given (quoted Z names, or the property column).
    ModelData* load(const char* name, const std::string& pField, const std::string& zFields) {
        // addDataFile has no argument for the fields: the choice travels through the global
        // gDataFieldSelection. It is emptied again after the load, so that a later load started by
        // a vue file does not inherit the fields of this one.
        gDataFieldSelection.pField = pField;
        gDataFieldSelection.zFields = zFields;
        int status = -1;
        std::string message;
        Model* file = addDataFile(name, 1, 0, status, message);
        gDataFieldSelection = DataFieldSelection();
        EXPECT_NE(nullptr, file) << message;
        // The file loaded last becomes the current one. A test that loads two files therefore
        // decides by their order which is the active edit file.
        if (file != nullptr) setCurrentDataFile(file, 0);
        return data(file);
    }
    void read(const std::string& text, VueRequester requester = VueRequester::Command) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before readVueFile opens it. A second read in the same test overwrites the first text.
        std::ofstream((dir_ / "view.vue").string(), std::ios::binary) << text;
        // Starts at 1 so that a read which never sets the status fails the check below. That
        // ASSERT leaves this helper alone; the calling test runs on.
        int status = 1;
        readVueFile((dir_ / "view.vue").string().c_str(), 0, 0, &status, requester);
        ASSERT_EQ(0, status);
    }
    ModelData* loaded(const char* name) {
        // The list itself can be null, after destroyDataFileList or when a vue file has dropped
        // the last data file; that counts as not loaded.
        return gDataFileList != nullptr ? data(gDataFileList->findByFileName(name)) : nullptr;
    }
    static std::string state() {
        std::string text;
        writeVueState(text);
        return text;
    }

    SceneHooks savedScene_;
    ScatterHooks savedScatter_;
    VueModelSources savedSources_;
};

// The list ends at its sentinel node, not at null. The flags come in list order, so {1, 0, 1} for
// wells.dat means that L2 is hidden and L1 and L3 are shown.
std::vector<int> shownFlags(const IdList* ids) {
    std::vector<int> flags;
    for (const IdNode* node = ids->first(); node != ids->sentinel(); node = node->next) flags.push_back(node->shown);
    return flags;
}

}  // namespace

// The order of the loads matters: wells.dat comes second and so is the active edit file that the
// written text names, which is checked near the end.
TEST_F(VueDataFilesTest, ADataFilesDisplayIsWrittenAndReadBackWhole) {
    ModelData* samples = load("samples.pdat", "poro", "");
    ASSERT_NE(nullptr, samples);
    samples->shownFlag = 0;
    // The two files get different sizes, 3.5 here and 2.5 for the wells, so a setting given back
    // to the wrong file is noticed.
    samples->display->pointSizeFactor = 3.5f;
    ModelData* wells = load("wells.dat", "", "\"z2\" ");
    ASSERT_NE(nullptr, wells);
    ASSERT_EQ(std::vector<std::string>{"z2"}, dataFileZFieldNames(wells));
    wells->lineIds->find("L2")->shown = 0;
    wells->featureIds->first()->shown = 0;
    wells->display->linesShown = 0;
    wells->display->colorMode = kColorByZ;
    wells->display->pointDisplay = 1;
    wells->display->pointSizeFactor = 2.5f;
    wells->setPickFields({"a1", "featureid"});
    wells->lines->createTube("L1", 4.5);
    // 1e20 is the null value, here meaning that the tube takes its radii from the file. With 4.5
    // on L1 and no tube on L2, the three lines cover the three cases the text has to tell apart.
    wells->lines->createTube("L3", 1e20);
    gDisplaySettings.wellExtendMode = 1;
    gDisplaySettings.wellextendid = "L3";

    const std::string written = state();
    // Looked for before anything is dropped, so a setting the writer left out is reported here and
    // not mistaken for one the reader failed to apply. The tabs are part of the expected text.
    for (const char* keyword : {"pfield\t\t\t\"poro\"", "zfield\t\t\t\"z2\"", "ascdatalineids", "ascdatafeatureids",
                                "datalinetubes", "datafieldpick", "scatdatcolors\t\tZ", "showdata\t\t0"}) {
        EXPECT_NE(std::string::npos, written.find(keyword)) << keyword << " in\n" << written;
    }

    // With the models gone and the settings at their defaults, the values checked below can come
    // from the written text alone. The pointers samples and wells must not be used after this; the
    // new models are looked up by name.
    destroyDataFileList(gDataFileList);
    gDisplaySettings = DisplaySettings();
    read(written);

    ModelData* samplesBack = loaded("samples.pdat");
    ModelData* wellsBack = loaded("wells.dat");
    ASSERT_NE(nullptr, samplesBack);
    ASSERT_NE(nullptr, wellsBack);
    EXPECT_EQ("poro", dataFilePropertyField(samplesBack));
    EXPECT_EQ(0, samplesBack->shownFlag);
    EXPECT_FLOAT_EQ(3.5f, samplesBack->display->pointSizeFactor);
    EXPECT_EQ(std::vector<std::string>{"z2"}, dataFileZFieldNames(wellsBack)) << "loaded with the Z field written";
    EXPECT_EQ((std::vector<int>{1, 0, 1}), shownFlags(wellsBack->lineIds.get()));
    EXPECT_EQ(0, wellsBack->featureIds->first()->shown);
    EXPECT_EQ(0, wellsBack->display->linesShown);
    EXPECT_EQ(kColorByZ, wellsBack->display->colorMode);
    EXPECT_EQ(1, wellsBack->display->pointDisplay);
    EXPECT_FLOAT_EQ(2.5f, wellsBack->display->pointSizeFactor);
    EXPECT_EQ((std::vector<std::string>{"a1", "featureid"}), wellsBack->pickFieldNames());
    DataLine* l1 = wellsBack->findLine("L1");
    DataLine* l3 = wellsBack->findLine("L3");
    ASSERT_NE(nullptr, l1);
    ASSERT_NE(nullptr, l3);
    ASSERT_NE(nullptr, l1->tube);
    EXPECT_DOUBLE_EQ(4.5, l1->tube->radius);
    ASSERT_NE(nullptr, l3->tube);
    EXPECT_TRUE(isNullValue(l3->tube->radius)) << "a tube whose radii come from the file";
    EXPECT_EQ(nullptr, wellsBack->findLine("L2")->tube);
    EXPECT_EQ(wellsBack, gActiveEditFile) << "the active edit file written";
    EXPECT_EQ(1, gDisplaySettings.wellExtendMode);
    EXPECT_EQ("L3", gDisplaySettings.wellextendid);

    // This second text is written from the models the read created, so it also catches a setting
    // that was read into a different form than it was written from.
    EXPECT_EQ(dataSections(written), dataSections(state())) << "written again the same";
}

TEST_F(VueDataFilesTest, HighlightKeywordsActOnTheFileNamed) {
    ModelData* wells = load("wells.dat", "", "\"z\" ");
    ASSERT_NE(nullptr, wells);
    // datahilitfile comes first because the lines after it act on the file it names. The colour 10
    // 300 -5 is held to the range 0 to 255 and becomes 10 255 0.
    read("datahilitfile wells.dat\ndatahilitlineid \"L2\"\ndatahilitlineseg 2\ndatahilitrgb 10 300 -5\n");
    const DataDisplay& display = *wells->display;
    ASSERT_TRUE(display.highlightLineId.has());
    EXPECT_STREQ("L2", display.highlightLineId.get());
    EXPECT_EQ(2, display.highlightSegment);
    EXPECT_EQ(10, display.highlightColor[0]);
    EXPECT_EQ(255, display.highlightColor[1]) << "colours are clamped";
    EXPECT_EQ(0, display.highlightColor[2]);
    // Cleared so that the bit tested below must have been set by one of the reads that follow, not
    // by the load or the first highlight.
    wells->changeRequests = 0;
    read("datahilitfile wells.dat\ndatahiliton 1\n");
    EXPECT_TRUE(display.highlightLineId.has()) << "only 0 clears";
    read("datahilitfile wells.dat\ndatahiliton 0\n");
    EXPECT_FALSE(display.highlightLineId.has());
    EXPECT_NE(0u, wells->changeRequests & 2u) << "the colours are rebuilt";
    // wells.dat is still loaded here and must not take the highlight L1 meant for the other file.
    read("datahilitfile other.dat\ndatahilitlineid L1\n");
    EXPECT_FALSE(display.highlightLineId.has()) << "a file not loaded is passed over";
}

TEST_F(VueDataFilesTest, AFileLoadedWithOtherFieldsIsLoadedAgainAndTheSameIsKept) {
    ModelData* wells = load("wells.dat", "", "\"z\" ");
    ASSERT_NE(nullptr, wells);
    // The fields named equal those loaded, so the model must be the very same object: pointers are
    // compared, which a reload with equal contents would fail.
    read("zfield \"z\"\ndataeditfile wells.dat\n");
    EXPECT_EQ(wells, loaded("wells.dat")) << "the same file with the same fields stays";
    // The backslash continues the list on the next line, giving the fields z and z2. They differ
    // from the loaded z, so the model is replaced; it is looked up again because wells may no
    // longer be used.
    read("zfield \"z\" \\\n\t\t\t\"z2\"\ndataeditfile wells.dat\n");
    ModelData* again = loaded("wells.dat");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ((std::vector<std::string>{"z", "z2"}), dataFileZFieldNames(again));
    EXPECT_EQ(again, gActiveEditFile);
    // One entry means that the new model took the place of the old one and was not added beside
    // it.
    EXPECT_EQ(1, gDataFileList->count());
    // The file has no edits, so it is dropped without a question, and the list goes with its last
    // entry.
    read("dataeditfile null\n");
    EXPECT_EQ(nullptr, gDataFileList) << "without a primary data file no data file is kept";
}

TEST_F(VueDataFilesTest, IdKeywordsNeedTheirColumnAndListsReadTheirContinuedLines) {
    ModelData* samples = load("samples.pdat", "poro", "");
    ASSERT_NE(nullptr, samples);
    // The ids listed are the ones shown. With the continued line both L1 and L2 stay shown; were
    // that line lost, L2 alone would remain and the flags would be {0, 1}. The read must also end
    // with status 0 although ascdatafeature finds no feature ids.
    read("ascdatalineids \"L2\" \\\n\t\t\t\"L1\"\nascdatafeature 0\nazimuth 33\n");
    EXPECT_EQ((std::vector<int>{1, 1}), shownFlags(samples->lineIds.get()));
    read("ascdatapts 0\n");
    EXPECT_EQ((std::vector<int>{0, 0}), shownFlags(samples->lineIds.get()));
    // Starts from both ids hidden by ascdatapts 0, so this shows that listing an id also turns it
    // on again.
    read("ascdatalineids \"L2\"\n");
    EXPECT_EQ((std::vector<int>{0, 1}), shownFlags(samples->lineIds.get()));
    EXPECT_EQ(nullptr, samples->featureIds.get()) << "a file without feature ids";
    read("symscale 101\npointrender 2\nsymscale 7\n");
    EXPECT_FLOAT_EQ(7.0f, samples->display->pointSizeFactor) << "101 is out of range";
    EXPECT_EQ(0, samples->display->pointDisplay) << "2 is no switch";
}

TEST_F(VueDataFilesTest, AFullReadNamingOtherZFieldsRebuildsThePrimaryDataFileAndKeepsTheRest) {
    ModelData* wells = load("wells.dat", "", "\"z\" ");
    ASSERT_NE(nullptr, wells);
    // Both the flag in the model and the global pointer make a data file the primary one, so both
    // are set by hand.
    wells->primaryFlag = 1;
    gPrimaryDataFile = wells;
    read("zfield \"z\"\nshowdata 1\n");
    EXPECT_EQ(wells, gPrimaryDataFile) << "the same fields: no new model";

    read("zfield \"z2\"\nshowdata 0\n");
    // Fetched anew from the global, since the rebuild replaced the model and wells no longer
    // stands for the loaded file.
    ModelData* rebuilt = data(gPrimaryDataFile);
    ASSERT_NE(nullptr, rebuilt);
    EXPECT_EQ((std::vector<std::string>{"z2"}), dataFileZFieldNames(rebuilt));
    EXPECT_EQ(1, rebuilt->primaryFlag);
    EXPECT_EQ(rebuilt, gActiveEditFile);
    EXPECT_EQ(1, gDataFileList->count()) << "the old model left the list";
    EXPECT_EQ(rebuilt, loaded("wells.dat"));
    VueDataFileState described;
    // showdata 0 follows zfield in the same text. It reaches the new model only if
    // gPrimaryDataFile is replaced before the next keyword is handled.
    ASSERT_TRUE(gVueModelSources.describeDataFile(rebuilt, described));
    EXPECT_EQ(0, described.shown) << "the keywords after it apply to the new model";

    read("zfield \"z2\"\n");
    EXPECT_EQ(rebuilt, gPrimaryDataFile) << "shown with those fields already: kept";
}

// " Read vue" of a file that drops an edited data set ("dataeditfile null") asks the user with
// rows that say what happens, not the exit rows: "Keep the file" keeps it with its edit,
// "Drop without saving" lets it go.
TEST_F(VueDataFilesTest, AVueFileDroppingAnEditedDataSetOffersToKeepOrDropIt) {
    // Static because the lambda below captures nothing and can still reach them. They outlive one
    // case, so each case sets both again.
    static std::vector<std::string> rows;
    static std::string answer;
    gScatterHooks.runChoiceList = [](ChoiceList& list, int, int) {
        rows.clear();
        for (const ChoiceRow& row : list.rows) rows.push_back(row.label);
        // Plays the user: returns the key of the row with the wanted label. If no row has it, the
        // answer is "done", and the comparison of the rows then shows which label differs.
        for (const ChoiceRow& row : list.rows)
            if (row.label == answer) return row.key;
        return static_cast<int>(kChoiceDone);
    };
    struct Case {
        const char* answer;
        bool kept;
    };
    for (const Case& c : {Case{"Keep the file", true}, Case{"Drop without saving", false}}) {
        SCOPED_TRACE(c.answer);
        answer = c.answer;
        // Emptied so that a case in which no question is asked ends with no rows and not with
        // those of the case before.
        rows.clear();
        ModelData* wells = load("wells.dat", "", "\"z\" ");
        ASSERT_NE(nullptr, wells);
        const double lift[3] = {0.0, 0.0, 25.0};
        // Moves the first point of the first line up by 25, which marks the data set as edited;
        // without an edit the drop would not ask.
        wells->movePoint(ModelData::pointAt(wells->lineAt(0), 0), lift, 1, nullptr);
        read("dataeditfile null\n");
        EXPECT_EQ((std::vector<std::string>{"Save to \"wells.dat\"", "Save as...", "---", "Keep the file",
                                            "Drop without saving"}),
                  rows);
        EXPECT_EQ(c.kept, loaded("wells.dat") != nullptr);
        // After "Drop without saving" the model is gone, so wells is looked at only when the file
        // was kept.
        if (c.kept) {
            EXPECT_EQ(1, wells->editStatus);
        }
        // The next case loads wells.dat from disk again, without the moved point.
        destroyDataFileList(gDataFileList);
    }
}

// A vue file from the exchange directories has nobody to ask: dropping an edited data file
// ("fileremove", "dataeditfile null"), reading it again with other fields ("dataeditfile"
// after another "zfield") or rebuilding an edited primary data file ("zfield") keeps the
// data set with its edit and says so.
TEST_F(VueDataFilesTest, AnExchangeDirectoryVueFileKeepsEditedDataSetsAndSaysSo) {
    gFileCycleList = new FileCycle();
    gFileCycleList->makeList();
    gFileCycleList->append(new FileCycle("model.faces", dir_.string().c_str()));
    gFileCycle = gFileCycleList->entryAt(0);
    struct Case {
        const char* what;
        bool primary;  // the edited file is the primary data file
        // A string and not a char pointer, because the fileremove case builds its text from the
        // test directory's path.
        std::string text;
    };
    const Case cases[] = {
        {"fileremove", false, "fileremove " + (dir_ / "wells.dat").string() + "\n"},
        {"dataeditfile null", false, "dataeditfile null\n"},
        {"dataeditfile with other fields", false, "zfield \"z2\"\ndataeditfile wells.dat\n"},
        {"zfield of the primary", true, "zfield \"z2\"\n"},
    };
    for (const Case& c : cases) {
        // The message checked at the end of the loop has to come from this case, since the four
        // cases expect the same text.
        clearMessages();
        ModelData* wells = load("wells.dat", "", "\"z\" ");
        ASSERT_NE(nullptr, wells) << c.what;
        if (c.primary) {
            wells->primaryFlag = 1;
            gPrimaryDataFile = wells;
        }
        const double lift[3] = {0.0, 0.0, 25.0};
        wells->movePoint(ModelData::pointAt(wells->lineAt(0), 0), lift, 1, nullptr);
        ASSERT_EQ(1, wells->editStatus) << c.what;

        // Synchronisation stands for a file nobody is there to answer for, so the edited model
        // must stay without a choice list. The checks after this use wells directly and depend on
        // it not having been replaced.
        read(c.text, VueRequester::Synchronisation);
        EXPECT_EQ(wells, loaded("wells.dat")) << c.what << ": the edited model went";
        EXPECT_EQ(1, wells->editStatus) << c.what;
        // Two of the cases ask for z2. Finding z still in use shows that neither the reload nor
        // the rebuild took place.
        EXPECT_EQ(std::vector<std::string>{"z"}, dataFileZFieldNames(wells)) << c.what;
        EXPECT_EQ("Data file \"wells.dat\" has~unsaved edits and stays~loaded.", postedMessageText(3)) << c.what;
        destroyDataFileList(gDataFileList);
    }
}
