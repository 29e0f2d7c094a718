// Faces-file reading into the viewer: the log lines, the read error of every broken
// variant, the description of a model (box, counts, names, labels, titles) and the quoted
// file-name lists.
#include <cmath>
#include <cstring>
#include <vector>

#include "loading_support.h"
#include "model/faces.h"
#include "data/runtime.h"
#include "data/space.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"

using namespace loading_test;

namespace {

// The ~ marks a line break within a message slot, and %s stands for the file's name without its
// directory.
const char* const kReadError = "Error: Read error occurred~in %s.~Deselecting file from list.";

// Swaps the two characters of %s for the name. The tests compare whole messages, so the wording is
// kept in one place.
std::string readErrorFor(const std::string& name) {
    std::string text = kReadError;
    text.replace(text.find("%s"), 2, name);
    return text;
}

}  // namespace

class FacesLoadingTest : public LoadingTest {};

TEST_F(FacesLoadingTest, ReadLogsTheOpenAndTheReadingMessage) {
    std::string path = writeFaces("model.faces", FacesFileDescription());
    Space earlier;
    // Clears the reference and then lets an unrelated space claim it. Without an earlier owner,
    // the last check could not tell whether the read replaces the reference.
    ProjReferenceReset();
    SpaceReset(&earlier);
    SpaceCheckProjection(&earlier, "earlier.dat", nullptr, true);
    ASSERT_STREQ(ProjReferenceName(), "earlier.dat");
    // Neither 0 nor 1, so a status that was never written fails the check.
    int status = -1;
    readFacesFile(path.c_str(), &gFacesModel, &gFacesContainer, &status);
    EXPECT_EQ(status, 0);
    ASSERT_NE(gFacesModel, nullptr);
    EXPECT_NE(gFacesContainer, nullptr);
    std::string log = logText();
    EXPECT_NE(log.find("fopen(\"" + path + "\", \"rb\")"), std::string::npos) << log;
    EXPECT_NE(log.find("Reading model.faces..."), std::string::npos) << log;
    // The text stays in the log but not in the slot, so the display does not go on showing that a
    // file is being read.
    EXPECT_EQ(slot(3), "") << "the reading message is cleared after the read";
    ASSERT_NE(ProjReferenceName(), nullptr);
    EXPECT_STRNE(ProjReferenceName(), "earlier.dat") << "the new model sets the reference projection";
}

TEST_F(FacesLoadingTest, EveryBrokenVariantGivesTheReadErrorAndNoModel) {
    struct Case {
        FacesDefect defect;
        const char* name;
    };
    // Each row breaks one thing in an otherwise valid file. The user sees the same message for all
    // of them, whatever the reader found.
    const Case cases[] = {
        {FacesDefect::Version3, "version3.faces"},
        {FacesDefect::DirectoryRecordLength17, "record17.faces"},
        {FacesDefect::TruncatedVolumeTable, "table.faces"},
        {FacesDefect::ParentRowOutOfRange, "parent.faces"},
        {FacesDefect::SiblingLoop, "sibling.faces"},
        {FacesDefect::SurfaceIdOutOfRange, "surface.faces"},
        {FacesDefect::ListCountMismatch, "lists.faces"},
        {FacesDefect::SlotCountFour, "slots.faces"},
        {FacesDefect::StringIndexOutOfRange, "string.faces"},
    };
    for (const Case& c : cases) {
        FacesFileDescription description;
        description.defect = c.defect;
        std::string path = writeFaces(c.name, description);
        clearMessages();
        int status = -1;
        readFacesFile(path.c_str(), &gFacesModel, &gFacesContainer, &status);
        EXPECT_EQ(status, 1) << c.name;
        // A failed read leaves both pointers null, so a caller can rely on them without looking at
        // the status, and the next case starts with nothing held.
        EXPECT_EQ(gFacesModel, nullptr) << c.name;
        EXPECT_EQ(gFacesContainer, nullptr) << c.name;
        EXPECT_EQ(slot(3), readErrorFor(c.name)) << c.name;
        EXPECT_EQ(gMessageSlots[2].kind, 1) << c.name << ": posted as an error";
    }
    EXPECT_NE(logText().find("Unable to read faces file. Version unsupported."), std::string::npos)
        << "the reader's reason is logged";
}

TEST_F(FacesLoadingTest, MissingAndForeignFilesGiveTheReadError) {
    // Can be opened but is no container; absent.faces is never written, so there it is the opening
    // that fails. Both end in the same message.
    std::ofstream(dir_ / "text.faces") << "not a container at all\n";
    for (const char* name : {"absent.faces", "text.faces"}) {
        clearMessages();
        int status = -1;
        readFacesFile((dir_ / name).string().c_str(), &gFacesModel, &gFacesContainer, &status);
        EXPECT_EQ(status, 1) << name;
        EXPECT_EQ(slot(3), readErrorFor(name)) << name;
    }
}

TEST_F(FacesLoadingTest, ASecondReadReplacesTheHeldModel) {
    FacesFileDescription first;
    first.xmax = 500;
    FacesFileDescription second;
    second.xmax = 700;
    std::string a = writeFaces("a.faces", first), b = writeFaces("b.faces", second);
    int status = -1;
    readFacesFile(a.c_str(), &gFacesModel, &gFacesContainer, &status);
    ASSERT_EQ(status, 0);
    // The pointers still hold the first model at this point. The read accepts that and puts the
    // new model in its place, as the 700 below shows.
    readFacesFile(b.c_str(), &gFacesModel, &gFacesContainer, &status);
    ASSERT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(gFacesModel->space.xmax, 700.0);
}

TEST_F(FacesLoadingTest, DescriptionTakesBoxCountsNamesAndTitles) {
    FacesFileDescription description;
    description.xmin = 500000;
    description.xmax = 502000;
    description.ymin = 6000000;
    description.ymax = 6001000;
    description.zmin = 1000;
    description.zmax = 1400;
    description.columns = 5;
    description.rows = 4;
    description.zones = 3;
    description.fault = true;
    description.zoneNames = {"Upper", "Middle", "Lower"};
    description.zoneProperties = {0.25, 0.5, 0.75};
    // The text is a run of key and value pairs: a * starts a key and a | separates it from its
    // value.
    description.info = "*Title1|North field*Title2|Unknown*Units|porosity*FacesFromType|seq";
    std::string path = writeFaces("field.faces", description);
    resetModelTables(nullptr, nullptr, nullptr);
    int status = -1;
    readFacesFile(path.c_str(), &gFacesModel, &gFacesContainer, &status);
    ASSERT_EQ(status, 0);
    // Starting texts that show whether a title was written or left alone.
    std::string title1 = "kept", title2 = "kept";
    describeFacesModel(&title1, &title2);

    EXPECT_EQ(title1, "North field");
    EXPECT_EQ(title2, "kept") << "\"Unknown\" leaves the title as it was";
    EXPECT_EQ(gFacesPropertyUnit, "porosity");
    EXPECT_EQ(gFacesPropertyName, "Face");
    EXPECT_EQ(gFacesFromType, "seq");
    EXPECT_DOUBLE_EQ(gModelBounds.minimum[0], 500000.0);
    EXPECT_DOUBLE_EQ(gModelBounds.maximum[1], 6001000.0);
    EXPECT_DOUBLE_EQ(gModelBounds.range[2], 400.0);
    EXPECT_DOUBLE_EQ(gModelBounds.center[0], 501000.0);
    EXPECT_GT(gModelBounds.zExaggeration, 1.0f) << "a thin model is exaggerated";
    // Nodes are one more than cells: 5 columns give 6, 4 rows give 5 and 3 zones give 4.
    EXPECT_EQ(gGridCut.nodeCount[0], 6);
    EXPECT_EQ(gGridCut.nodeCount[1], 5);
    EXPECT_EQ(gGridCut.nodeCount[2], 4);
    EXPECT_EQ(gModelTables.zoneCount, 3);
    EXPECT_EQ(gModelTables.zoneNames[0], "Upper");
    EXPECT_EQ(gModelTables.zoneNames[2], "Lower");
    // The fault cuts the box in two, so there are two blocks although no block count was given.
    EXPECT_EQ(gModelTables.blockCount, 2);
    // Levels separate neighbouring property entries, so three values give two levels: 0.25 and 0.5
    // are taken and the last value, 0.75, is not.
    ASSERT_EQ(gPropertySetState.levelCount(), 2);
    EXPECT_DOUBLE_EQ(gPropertySetState.levels[0], 0.25);
    EXPECT_DOUBLE_EQ(gPropertySetState.levels[1], 0.5);
    EXPECT_EQ(gModelTables.propertyLabels[1], "Property_Middle");
    EXPECT_EQ(gModelTables.propertyLabelsFromFile, 1);
    ASSERT_NE(gModelTransform.space(), nullptr);
    EXPECT_DOUBLE_EQ(gModelTransform.space()->xmin, 500000.0);
}

TEST_F(FacesLoadingTest, UnitsDefaultToUnknownAndPlaceholderLabelsAreSkipped) {
    resetModelTables(nullptr, nullptr, nullptr);
    // Built in memory, with no info text and no zones, to reach the defaults that a written file
    // would hide.
    gFacesModel = FaceCreate(nullptr, "built", 1);
    SpaceReset(&gFacesModel->space);
    SpaceSetBox(&gFacesModel->space, 0, 10, 0, 20, 0, 5, false);
    // "Properties[2]" appears twice on purpose: at index 2 it is the entry's own placeholder and
    // gives no label, at index 3 the same text counts as a real name.
    const char* names[] = {"none", "first", "Properties[2]", "Properties[2]"};
    const double values[] = {1.0, 2.0, 3.0, 4.0};
    FaceSetVolTypes(gFacesModel, kVolSlotProperties, 4, names, values, sizeof(double));
    // Both title pointers may be null when the caller does not want the titles.
    describeFacesModel(nullptr, nullptr);
    EXPECT_EQ(gFacesPropertyUnit, "unknown");
    EXPECT_EQ(gModelTables.propertyLabels[1], "first");
    EXPECT_EQ(gModelTables.propertyLabels[2], "") << "the placeholder of its own entry gives no label";
    EXPECT_EQ(gModelTables.propertyLabels[3], "Properties[2]") << "another entry's placeholder is a name";
    // Four values give three levels, again without the last one.
    ASSERT_EQ(gPropertySetState.levelCount(), 3);
    EXPECT_DOUBLE_EQ(gPropertySetState.levels[2], 3.0);
    EXPECT_EQ(gModelTables.zoneCount, 1) << "a model without zones counts one";
}

TEST(FileNameLists, PropertyFileListsMatchInAnyOrderIgnoringCase) {
    struct Case {
        const char* text;
        std::vector<std::string> files;
        int expected;
    };
    // A 0 means that the lists match. In the third row both have two names, but "a" may be used
    // only once, so the second "a" finds no partner.
    const Case cases[] = {
        {"\"a\" \"b\"", {"b", "a"}, 0},
        {"\"A\" \"b\"", {"a", "B"}, 0},
        {"\"a\" \"a\"", {"a", "b"}, 1},
        {"\"a\"", {"a", "b"}, 1},
        {"\"a\" \"b\" \"c\"", {"a", "b"}, 1},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchPropertyFileList(c.text, c.files), c.expected) << "text " << c.text;
    }
}

TEST(FileNameLists, SplitQuotesEachNameAndEndsItWithABlank) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Blanks and tabs separate names unless they stand inside quotes, so "a b" remains one name.
    // Text without a name gives an empty result, with no quotes at all.
    const Case cases[] = {
        {"one two", "\"one\" \"two\" "},
        {"  one\t two  ", "\"one\" \"two\" "},
        {"\"a b\" \"c\"", "\"a b\" \"c\" "},
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(splitFileNameList(c.text), c.expected) << "text \"" << c.text << "\"";
    EXPECT_EQ(splitFileNameList(nullptr), "");
    std::string many;
    for (int i = 0; i < 1030; ++i) many += "w ";
    std::string split = splitFileNameList(many.c_str());
    size_t items = 0;
    // A quoted name and its blank take four characters, so the search moves on by 4 and counts
    // each item once. Of the 1030 names, the last 6 are dropped.
    for (size_t p = 0; (p = split.find("\"w\" ", p)) != std::string::npos; p += 4) ++items;
    EXPECT_EQ(items, 1024u) << "at most 1024 items";
}

TEST_F(FacesLoadingTest, PlainVolumesAreFaultBlocksOrZones) {
    std::string path = writeFaces("model.faces", FacesFileDescription());
    int status = -1;
    readFacesFile(path.c_str(), &gFacesModel, &gFacesContainer, &status);
    ASSERT_EQ(status, 0);
    int flag = -1;
    EXPECT_EQ(hasPlainVolumes(gFacesModel, &flag), 1);
    EXPECT_EQ(flag, 1);
    // No volume tree is built for this model, so there is nothing to look through. It is not held
    // in gFacesModel, and the test deletes it itself.
    Face* bare = FaceCreate(nullptr, "bare", 1);
    EXPECT_EQ(hasPlainVolumes(bare, &flag), 0) << "a model without a volume tree";
    EXPECT_EQ(flag, 0);
    FaceDelete(bare, 1);
    // A null model counts as having none, and the flag pointer may be null as well.
    EXPECT_EQ(hasPlainVolumes(nullptr, nullptr), 0);
}

TEST_F(FacesLoadingTest, AnUnsetBoxGivesFiniteExtents) {
    resetModelTables(nullptr, nullptr, nullptr);
    gFacesModel = FaceCreate(nullptr, "unset", 1);
    SpaceReset(&gFacesModel->space);
    SpaceSetXY(&gFacesModel->space, 0, 10, 0, 20, false);  // z stays unset
    describeFacesModel(nullptr, nullptr);
    for (int axis = 0; axis < 3; ++axis) {
        // Extents worked out from unset limits could be infinite or not a number, and would carry
        // that into whatever is computed from the box.
        EXPECT_TRUE(std::isfinite(gModelBounds.range[axis])) << "axis " << axis;
        EXPECT_TRUE(std::isfinite(gModelBounds.center[axis])) << "axis " << axis;
    }
    EXPECT_DOUBLE_EQ(gModelBounds.range[1], 20.0);
    // An axis without limits gets a range of 1, not 0, while the y range keeps the 20 that was
    // set.
    EXPECT_DOUBLE_EQ(gModelBounds.range[2], 1.0);
    EXPECT_TRUE(std::isfinite(gModelBounds.zExaggeration));
}
