// The property set: gathering with the generic "Face" first, sharing of levels and colours
// between the models that show a property, level look-ups and continuous levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/faces.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_hooks.h"

namespace {

// Drives the global property set with fake models instead of real files. A FakeDisplay holds the
// display state of one model; the source functions below hand such fakes to gPropertySet, which
// gathers their names, picks an active property and passes levels, colours and ranges back into
// the states of the models that show it. The set keeps the active property's settings in its
// mirror, while the faces model's settings live in gPropertySetState. Tests therefore set gGrid,
// gData or gFacesVolumes first, then call refresh or gatherProperties, and last look at the mirror
// and the fakes.
class FakeDisplay : public PropertyDisplay {
public:
    FakeDisplay(int kind, std::string name, int group = 0, bool primary = false)
        : kind_(kind), name_(std::move(name)), group_(group), primary_(primary) {}
    int kind() const override { return kind_; }
    std::string propertyName() const override { return name_; }
    int group() const override { return group_; }
    PropertyDisplayState& display() override { return state; }
    bool isPrimary() const override { return primary_; }
    std::string fileLabel() const override { return label; }
    void changed(int what) override { changes |= what; }

    PropertyDisplayState state;
    std::string label = "file";
    int changes = 0;

private:
    int kind_;
    std::string name_;
    int group_;
    bool primary_;
};

// The source functions read these globals, so a test changes the scene by assigning them and
// gathering again. The fakes are locals of the tests and are not owned here, so a pointer must not
// be used after its fake is gone.
bool gFacesVolumes = false;
FakeDisplay* gGrid = nullptr;
std::vector<FakeDisplay*> gData;
int gFacesRebuilds = 0;

bool facesVolumes() { return gFacesVolumes; }
// A null gGrid means a scene without a 3D grid.
PropertyDisplay* grid() { return gGrid; }
void dataFiles(std::vector<PropertyDisplay*>& out) {
    for (FakeDisplay* d : gData) out.push_back(d);
}
std::string facesLabel() { return "model.faces"; }
void rebuild() { ++gFacesRebuilds; }

std::vector<std::string> gAnswers;
std::vector<std::string> gQuestions;
// Answers are used up front to back and questions are recorded in order, even the one that finds
// no answer left. Returning 0 then stands for a user who gives up, which ends retry loops that
// would otherwise ask forever.
int scriptedPrompt(const char* question, std::string& answer) {
    gQuestions.push_back(question);
    if (gAnswers.empty()) return 0;
    answer = gAnswers.front();
    gAnswers.erase(gAnswers.begin());
    return 1;
}

class PropertySetTest : public ::testing::Test {
protected:
    // Hooks start from an empty set, so just the rebuild counter and the scripted prompt are
    // connected. The name, the faces state and the set are reset too, because they are globals
    // that carry over from one test to the next.
    void SetUp() override {
        savedHooks_ = gSceneHooks;
        gSceneHooks = SceneHooks{};
        gSceneHooks.rebuildFacesDisplay = rebuild;
        gSceneHooks.promptText = scriptedPrompt;
        PropertySources sources;
        sources.facesHasPropertyVolumes = facesVolumes;
        sources.grid = grid;
        sources.dataFiles = dataFiles;
        sources.facesFileLabel = facesLabel;
        setPropertySources(sources);
        gFacesVolumes = false;
        gGrid = nullptr;
        gData.clear();
        gFacesRebuilds = 0;
        gAnswers.clear();
        gQuestions.clear();
        gFacesPropertyName = "Face";
        gPropertySetState = PropertyDisplayState{};
        gPropertySet = PropertySet{};
    }
    // The hooks get their saved value back, while the sources and the property globals return to
    // their defaults. Default sources matter to code that finds the faces model through
    // gFacesModel.
    void TearDown() override {
        gSceneHooks = savedHooks_;
        setPropertySources(PropertySources{});
        gPropertySet = PropertySet{};
        gPropertySetState = PropertyDisplayState{};
        gFacesPropertyName = "Face";
    }
    SceneHooks savedHooks_;
};

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
}

}  // namespace

// Names match without regard to case, so "POROSITY" joins the grid's "Porosity" and four names
// remain from five model properties. "Face" is exempt from sorting; the others follow by byte
// value: A is 65, P is 80 and d is 100.
TEST_F(PropertySetTest, GenericFacePropertyStaysFirstAndTheRestAreSorted) {
    gFacesVolumes = true;
    FakeDisplay g(6, "Porosity");
    FakeDisplay d1(71, "density");
    FakeDisplay d2(71, "Alpha");
    FakeDisplay d3(71, "POROSITY");  // same property as the grid's
    gGrid = &g;
    gData = {&d1, &d2, &d3};
    EXPECT_EQ(1, gPropertySet.refresh());
    EXPECT_EQ("Face,Alpha,Porosity,density", joined(gPropertySet.names)) << "byte order: capitals first";
    EXPECT_EQ(0, gPropertySet.activeIndex);
    EXPECT_EQ(38, gPropertySet.activeKind);
    // faces: 1, Alpha: 1 data, Porosity: grid + data, density: 1 data.
    EXPECT_EQ(5, gPropertySet.modelPropertyCount);
    // The generic name is left out of the label, which leaves just the suffix of the kind.
    EXPECT_EQ(".faces", gPropertySet.activeLabel());

    // Any name but "Face" is sorted like the rest: Z is 90, so it lands between Porosity and
    // density, at index 2. The set is emptied first so that the earlier active property cannot
    // influence the choice.
    gFacesPropertyName = "Zeta";
    gPropertySet = PropertySet{};
    gPropertySet.gatherProperties();
    EXPECT_EQ("Alpha,Porosity,Zeta,density", joined(gPropertySet.names));
    EXPECT_EQ("Zeta", gPropertySet.activeName()) << "the faces candidate keeps its identity through the sort";
}

// A property is identified by name and group together. The grid of group 1 stays apart from the
// faces property of group 0 although the names are equal; with group 0 the grid merges into the
// faces entry, giving one name shown by two models.
TEST_F(PropertySetTest, SeismicGridAndFacesPropertyOfOneNameAreTwoEntries) {
    gFacesVolumes = true;
    gFacesPropertyName = "Impedance";
    FakeDisplay g(6, "Impedance", 1);
    gGrid = &g;
    gPropertySet.gatherProperties();
    ASSERT_EQ(2, gPropertySet.count());
    EXPECT_EQ((std::vector<int>{0, 1}), gPropertySet.groups);

    FakeDisplay plain(6, "impedance", 0);
    gGrid = &plain;
    gPropertySet = PropertySet{};
    gPropertySet.gatherProperties();
    EXPECT_EQ(1, gPropertySet.count()) << "a non-seismic grid of the faces property adds no entry";
    EXPECT_EQ(2, gPropertySet.modelPropertyCount);
}

TEST_F(PropertySetTest, PrimaryGridIsActiveAndLongNamesAreCutInTheLabel) {
    // The faces model is present as well, so the grid becomes active because it is primary, not
    // because it is alone.
    gFacesVolumes = true;
    FakeDisplay g(6, "ABCDEFGHIJKLMNOPQR", 0, true);
    g.state.continuous = 1;
    gGrid = &g;
    gPropertySet.refresh();
    EXPECT_EQ(6, gPropertySet.activeKind);
    EXPECT_EQ("ABCDEFGHIJKLMNOPQR", gPropertySet.activeName());
    std::string label = gPropertySet.activeLabel();
    // The name gets 12 characters. This one has 18, so 9 letters and three dots are kept, and "
    // (.3grd)" adds 8 more, which makes 20.
    EXPECT_EQ("ABCDEFGHI... (.3grd)", label);
    EXPECT_EQ(20u, label.size());
    // Becoming active copies the display settings of the model into the mirror.
    EXPECT_EQ(1, gPropertySet.mirror.continuous);
    // Names are counted and cut by whole characters in either reading: one of 12 UTF-8
    // letters fits whole, a longer one keeps 9 of them, as a Windows-1252 one keeps 9 signs.
    struct Case {
        const char* name;
        const char* label;
    };
    const Case cases[] = {
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 (.3grd)"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9... (.3grd)"},
        {"\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0", "\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0... (.3grd)"},
    };
    // Bytes and characters differ here: twelve two-byte letters take 24 bytes and still fit whole,
    // and a cut by bytes could split a letter. The lone 0xb0 bytes are not valid UTF-8, so they
    // count as one character apiece.
    for (const Case& c : cases) {
        FakeDisplay named(6, c.name, 0, true);
        // The fake lives for one pass of the loop, so the pointer is replaced before the next
        // refresh and cleared after the loop.
        gGrid = &named;
        gPropertySet.refresh();
        EXPECT_EQ(c.label, gPropertySet.activeLabel()) << c.name;
    }
    gGrid = nullptr;
    EXPECT_EQ("", gPropertySet.activeLabel()) << "no label once the model is gone";
}

// Indices shift when a new name sorts in front, so the active property and the reversed flags have
// to be carried over by name. Beta moves from index 1 to 2 once Aardvark arrives, and its flag
// moves with it.
TEST_F(PropertySetTest, ActivePropertySurvivesANewGathering) {
    FakeDisplay a(71, "Alpha");
    FakeDisplay b(71, "Beta");
    gData = {&a, &b};
    gPropertySet.gatherProperties();
    ASSERT_EQ(1, gPropertySet.selectActive("beta", 0, 71));
    EXPECT_EQ("Beta", gPropertySet.activeName());
    gPropertySet.reversed[1] = 1;
    FakeDisplay c(71, "Aardvark");
    gData = {&c, &a, &b};
    gPropertySet.gatherProperties();
    EXPECT_EQ("Aardvark,Alpha,Beta", joined(gPropertySet.names));
    EXPECT_EQ("Beta", gPropertySet.activeName());
    EXPECT_EQ((std::vector<int>{0, 0, 1}), gPropertySet.reversed) << "reversed flags follow their names";
    // A name that is not in the set is refused with 0 and leaves the active property as it was.
    EXPECT_EQ(0, gPropertySet.selectActive("Gamma", 0, 71));
    EXPECT_EQ("Beta", gPropertySet.activeName());
}

// The three spellings of Porosity are one property shown by the faces model, the grid and a data
// file. A change made through the set has to reach all three states and the mirror, but not the
// data file with another name.
TEST_F(PropertySetTest, LevelsAndColoursAreSharedByEveryModelOfTheName) {
    gFacesVolumes = true;
    gFacesPropertyName = "Porosity";
    FakeDisplay g(6, "porosity");
    FakeDisplay d(71, "POROSITY");
    FakeDisplay other(71, "Other");
    gGrid = &g;
    gData = {&d, &other};
    gPropertySet.refresh();
    ASSERT_EQ("Porosity", gPropertySet.activeName());

    gPropertySet.setLevels("Porosity", {0.1, 0.2, 0.3}, 1, 1);
    for (PropertyDisplayState* s : {&g.state, &d.state, &gPropertySet.mirror}) {
        EXPECT_EQ((std::vector<double>{0.1, 0.2, 0.3}), s->levels);
        EXPECT_EQ(1, s->explicitLevels);
    }
    EXPECT_TRUE(other.state.levels.empty());
    // Four key colours spread over 64: step ceil(64 / 3) - 1 = 21, first (64 - 63 - 1) / 2 + 1 = 1.
    EXPECT_EQ(21, g.state.colorStep);
    EXPECT_EQ(1, g.state.colorStart);
    // Setting levels also makes their label texts.
    EXPECT_EQ("0.1", gPropertySet.mirror.labels[0]);

    // Start and step carry no name: they apply to the active property and are passed on to the
    // models that show it. The faces display is rebuilt as well, which the counter below confirms.
    gPropertySet.setColorStart(5);
    gPropertySet.setColorStep(2);
    EXPECT_EQ(5, gPropertySetState.colorStart);
    EXPECT_EQ(5, g.state.colorStart);
    EXPECT_EQ(2, d.state.colorStep);
    EXPECT_GT(gFacesRebuilds, 0);
    // The faces model's step and start decide the colour index: (i x 2 + 5 - 1) mod 64.
    EXPECT_EQ(4, gPropertySet.colorIndex("Porosity", 0));
    EXPECT_EQ(12, gPropertySet.colorIndex("porosity", 4));
    // A name outside the set yields index 0, which is still a valid table index.
    EXPECT_EQ(0, gPropertySet.colorIndex("Nothing", 4));

    // Edits of the mirror's table stay local until applyColorTable hands the table to the models.
    // A different red value in each entry would reveal shifted copies.
    for (int i = 0; i < 64; ++i) gPropertySet.mirror.colorTable[i] = {i, 0, 0};
    gPropertySet.applyColorTable();
    EXPECT_EQ((RgbColor{7, 0, 0}), g.state.colorTable[7]);
    EXPECT_EQ((RgbColor{7, 0, 0}), gPropertySetState.colorTable[7]);
    EXPECT_EQ((RgbColor{7, 0, 0}), d.state.colorTable[7]);
}

// Index changes name a kind as well as a property, so two models that share "vp" can keep
// different ranges. With 3 levels the indices run from 0, below the first level, to 4, above the
// last, and 99 is held to 4.
TEST_F(PropertySetTest, RangeChangesReachTheModelsOfTheirKind) {
    FakeDisplay g(6, "Vp", 0, true);
    g.state.levels = {1, 2, 3};
    FakeDisplay d(71, "vp");
    d.state.levels = {1, 2, 3};
    gGrid = &g;
    gData = {&d};
    gPropertySet.refresh();
    gPropertySet.setLowerLevelIndex("VP", 6, 99);
    EXPECT_EQ(4, g.state.lowerIndex) << "clamped to count + 1";
    EXPECT_EQ(4, gPropertySet.mirror.lowerIndex);
    EXPECT_EQ(0, d.state.lowerIndex) << "kind 6 changes leave data files alone";
    // Of the levels 1, 2 and 3, the value 2.6 lies nearest to 3, which has index 3 because levels
    // count from 1.
    gPropertySet.setUpperLevelValue("vp", 71, 2.6);
    EXPECT_EQ(3, d.state.upperIndex);
    gPropertySet.setIsoSurfaceSide("vp", 71, 0);
    EXPECT_EQ(0, d.state.isoSurfaceSide);
    // This reset reaches both models: the range opens to 0 and count + 1, and the side of the
    // isosurface returns to 1.
    gPropertySet.resetRange("", 0);
    EXPECT_EQ(0, g.state.lowerIndex);
    EXPECT_EQ(4, g.state.upperIndex);
    EXPECT_EQ(1, d.state.isoSurfaceSide);
}

// Index 0 means below the first level, 1 to 4 are the levels and 5 means above the last. Between
// two levels the nearer one wins and a midpoint goes up: 14.9 gives 2, while 15, halfway between
// 10 and 20, gives 3.
TEST_F(PropertySetTest, LevelLookUps) {
    PropertySet& set = gPropertySet;
    // No model is gathered here; the look-ups work on the levels placed directly in the mirror.
    set.mirror.levels = {0, 10, 20, 30};
    set.mirror.belowValue = -100;
    set.mirror.aboveValue = 100;
    struct Case {
        double value;
        int nearest;
        int indexOf;
    } cases[] = {{-5, 0, 0}, {0, 1, 1}, {4, 1, 1}, {5, 2, 2}, {15, 3, 3}, {14.9, 2, 2}, {30, 4, 4}, {31, 5, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.nearest, set.nearestLevel("x", c.value)) << "nearestLevel of " << c.value;
        EXPECT_EQ(c.indexOf, set.levelIndexOf(c.value)) << "levelIndexOf of " << c.value;
    }
    // The two outer indices have no level of their own, so they return the values set for below
    // and above.
    EXPECT_DOUBLE_EQ(-100, set.levelValueAt(0));
    EXPECT_DOUBLE_EQ(20, set.levelValueAt(3));
    EXPECT_DOUBLE_EQ(100, set.levelValueAt(5));
    // Levels are compared with a small tolerance, so rounding noise does not make a new set, but a
    // different count does.
    EXPECT_EQ(1, set.hasLevels({0, 10, 20, 30.00000000000001}));
    EXPECT_EQ(0, set.hasLevels({0, 10, 20}));

    // A single level, and equal neighbours, never divide by zero.
    set.mirror.levels = {7};
    EXPECT_EQ(1, set.nearestLevel("x", 7));
    EXPECT_EQ(1, set.levelIndexOf(7));
    set.mirror.levels = {7, 7, 9};
    EXPECT_EQ(1, set.nearestLevel("x", 7));
}

// Continuous levels are boundaries and discrete ones are the middles between them, so there is one
// fewer: 0, 10, 20, 30 becomes 5, 15, 25. Switching back must return the exact boundaries in both
// the mirror and the grid.
TEST_F(PropertySetTest, ContinuousAndDiscreteLevelsRoundTrip) {
    FakeDisplay g(6, "Vp", 0, true);
    g.state.levels = {0, 10, 20, 30};
    g.state.savedLevels = g.state.levels;
    g.state.initialContinuous = 1;
    g.state.continuous = 1;
    gGrid = &g;
    gPropertySet.refresh();
    gPropertySet.syncContinuousLevels("Vp", 0, 0);
    EXPECT_EQ((std::vector<double>{5, 15, 25}), gPropertySet.mirror.levels);
    EXPECT_EQ((std::vector<double>{5, 15, 25}), g.state.levels);
    gPropertySet.syncContinuousLevels("Vp", 0, 1);
    EXPECT_EQ((std::vector<double>{0, 10, 20, 30}), gPropertySet.mirror.levels);
    EXPECT_EQ((std::vector<double>{0, 10, 20, 30}), g.state.levels);

    // Levels made discretely get boundaries around them.
    gPropertySet.mirror.initialContinuous = 0;
    gPropertySet.mirror.levels = {10, 20, 40};
    // Inner boundaries are midpoints, 15 and 30. The outer ones extend by half the neighbouring
    // gap: 10 - 5 = 5 and 40 + 10 = 50.
    gPropertySet.toContinuousLevels();
    EXPECT_EQ((std::vector<double>{5, 15, 30, 50}), gPropertySet.mirror.levels);
    // A single level gets a defined pair of boundaries.
    gPropertySet.mirror.levels = {4};
    // With no neighbour there is no gap to halve, so the test asks just that the pair encloses the
    // level.
    gPropertySet.toContinuousLevels();
    ASSERT_EQ(2u, gPropertySet.mirror.levels.size());
    EXPECT_LT(gPropertySet.mirror.levels[0], 4);
    EXPECT_GT(gPropertySet.mirror.levels[1], 4);
}

// Five levels use six colours, at (i x 7 + 3 - 1) mod 64: 2, 9, 16, 23, 30 and 37. Reversal swaps
// the contents of 2 with 37, 9 with 30 and 16 with 23, so doing it a second time restores the
// table.
TEST_F(PropertySetTest, ReversingColoursTwiceRestoresTheTable) {
    FakeDisplay d(71, "Vp");
    d.state.levels = {1, 2, 3, 4, 5};
    d.state.colorStart = 3;
    d.state.colorStep = 7;
    gData = {&d};
    gPropertySet.refresh();
    // Each entry differs from the others, so a wrong or missing swap cannot go unnoticed.
    for (int i = 0; i < 64; ++i) gPropertySet.mirror.colorTable[i] = {i, 2 * i, 3};
    std::vector<RgbColor> before(gPropertySet.mirror.colorTable, gPropertySet.mirror.colorTable + 64);
    gPropertySet.setReversedColors(1);
    EXPECT_EQ(before[gPropertySet.colorIndex("Vp", 5)], gPropertySet.mirror.colorTable[gPropertySet.colorIndex("Vp", 0)]);
    EXPECT_EQ(gPropertySet.mirror.colorTable[2], d.state.colorTable[2]) << "the table is passed on";
    gPropertySet.setReversedColors(0);
    EXPECT_EQ(before, std::vector<RgbColor>(gPropertySet.mirror.colorTable, gPropertySet.mirror.colorTable + 64));
}

// While the faces property is still called "Face", another file may take over its levels and
// colours, but the user decides. Refusal returns 0 and keeps the name; consent returns 2, renames
// the faces property to that of the file and fills the output arguments.
TEST_F(PropertySetTest, SharingWithGenericFacePropertyAsksFirst) {
    gFacesVolumes = true;
    // The levels and colour start of the faces model, which should come back through the output
    // arguments after a yes.
    gPropertySetState.levels = {1, 2};
    gPropertySetState.colorStart = 9;
    gPropertySet.refresh();
    std::vector<double> values;
    RgbColor table[64];
    std::string file;
    int start = 0, step = 0;

    gAnswers = {"no"};
    EXPECT_EQ(0, gPropertySet.takeSharedLevels("/data/grid.3grd", "Porosity", values, table, file, start, step));
    ASSERT_EQ(1u, gQuestions.size());
    EXPECT_EQ("grid.3grd:~Share property levels and~color table with faces file?~(y/n) [y] >", gQuestions[0]);
    EXPECT_EQ("Face", gFacesPropertyName);

    // Declining keeps "Face" first and the grid's property after it.
    FakeDisplay g(6, "Porosity");
    gGrid = &g;
    gPropertySet.gatherProperties();
    EXPECT_EQ("Face,Porosity", joined(gPropertySet.names));

    // The grid asks before it is registered as the scene's grid.
    gGrid = nullptr;
    gAnswers = {"y"};
    EXPECT_EQ(2, gPropertySet.takeSharedLevels("/data/grid.3grd", "Porosity", values, table, file, start, step));
    EXPECT_EQ("Porosity", gFacesPropertyName);
    gGrid = &g;
    gPropertySet.gatherProperties();
    EXPECT_EQ("Porosity", joined(gPropertySet.names)) << "one name, shown by both models";
    EXPECT_EQ(2, gPropertySet.modelPropertyCount);
    EXPECT_EQ(9, start);
    EXPECT_EQ((std::vector<double>{1, 2}), values);
}

// The answers trace the retries: "abc" is no number, 10 becomes the minimum, 5 is not above 10,
// "zz" is no number and 20 is accepted. That makes five questions, and a wrong maximum does not
// ask for the minimum again.
TEST_F(PropertySetTest, PropertyRangePromptRetriesUntilMaxIsAboveMin) {
    gAnswers = {"abc", "10", "5", "zz", "20"};
    double minimum = 0, maximum = 0;
    ASSERT_EQ(1, gPropertySet.promptPropertyRange(minimum, maximum));
    EXPECT_DOUBLE_EQ(10, minimum);
    EXPECT_DOUBLE_EQ(20, maximum);
    ASSERT_EQ(5u, gQuestions.size());
    EXPECT_EQ("Error: Please re-enter~a P min >", gQuestions[1]);
    EXPECT_EQ("Please enter a P max >", gQuestions[2]);
    EXPECT_EQ("Error: pMax must be >~10.000000. Please re-enter~a P max >", gQuestions[3]);
    EXPECT_EQ("Error: Please re-enter~a P max >", gQuestions[4]);
    gAnswers.clear();
    EXPECT_EQ(0, gPropertySet.promptPropertyRange(minimum, maximum)) << "no answer ends the question";
}

// The bracketed names are padded to one column: "(Porosity)" has 10 characters and two spaces
// follow, while "( )" has 3 and gets nine, so both files start at column 12. The generic property
// shows as a blank, and directories are dropped from the file names.
TEST_F(PropertySetTest, MenuRowsLineUpTheFileNames) {
    gFacesVolumes = true;
    FakeDisplay g(6, "Porosity");
    g.label = "/x/grid.3grd";
    gGrid = &g;
    gPropertySet.refresh();
    PropertyMenuRows rows;
    ASSERT_EQ(2, gPropertySet.buildMenuEntries(rows));
    EXPECT_EQ("( )         model.faces", rows.labels[0]);
    EXPECT_EQ("(Porosity)  grid.3grd", rows.labels[1]);
    EXPECT_EQ((std::vector<int>{38, 6}), rows.kinds);
}

// Colours number one more than levels. No levels would mean dividing by zero, so the step is 1 and
// the start (64 - 0 - 1) / 2 + 1 = 32. Ten levels give ceil(6.4) - 1 = 6 and (64 - 60 - 1) / 2 + 1
// = 2, so the last colour index is 10 x 6 + 1 = 61.
TEST_F(PropertySetTest, SpreadingOverFewLevelsIsDefined) {
    FakeDisplay d(71, "Vp");
    gData = {&d};
    gPropertySet.refresh();
    struct Case {
        std::vector<double> levels;
        int step, start;
    } cases[] = {{{}, 1, 32}, {{5}, 63, 1}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 6, 2}};
    for (const Case& c : cases) {
        gPropertySet.setLevels("Vp", c.levels, 1, 0);
        EXPECT_EQ(c.step, d.state.colorStep) << c.levels.size() << " levels";
        EXPECT_EQ(c.start, d.state.colorStart) << c.levels.size() << " levels";
        EXPECT_EQ(static_cast<int>(c.levels.size()) + 1, d.state.upperIndex);
        // The loop includes the level count itself, because the colour above the last level needs
        // a valid index too.
        for (size_t i = 0; i <= c.levels.size(); ++i) {
            int index = gPropertySet.colorIndex("Vp", static_cast<int>(i));
            EXPECT_TRUE(index >= 0 && index < 64) << "colour index " << index;
        }
    }
}

TEST_F(PropertySetTest, RealFacesModelOffersItsPropertyOnlyWithPropertyVolumes) {
    setPropertySources(PropertySources{});  // the faces model is found through gFacesModel
    Face* faces = FaceCreate(nullptr, "model", 1);
    gFacesModel = faces;
    gPropertySet.gatherProperties();
    EXPECT_EQ(0, gPropertySet.count()) << "no property volumes, no property";
    const char* names[] = {"p1", "p2"};
    FaceSetVolTypes(faces, 2, 2, names, nullptr, 8);
    gPropertySet.gatherProperties();
    ASSERT_EQ(1, gPropertySet.count());
    // The entry takes the name of the faces property, not "p1" or "p2", the names given to the
    // volume types.
    EXPECT_EQ("Face", gPropertySet.names[0]);
    EXPECT_EQ(38, gPropertySet.activeKind);
    // Cleared before the model is deleted, so the default source cannot find a freed model.
    gFacesModel = nullptr;
    FaceDelete(faces, 1);
}
