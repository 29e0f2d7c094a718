// The faces file reader over generated files of every version and every broken variant.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/sv_error.h"
#include "model/face_draw.h"
#include "model/faces_reader.h"
#include "data/space.h"
#include "model/topology.h"
#include "tools/lib/faces_writer.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a scratch directory of its own, made before it runs and removed afterwards.
// Tests put a model there with write(), then open it through OpenModel, which is destroyed at the
// end of the test body and so before TearDown removes the files.
class FacesReaderTest : public ::testing::Test {
protected:
    fs::path directory;

    void SetUp() override {
        // The test name keeps tests of this fixture apart, so two of them running at once under
        // one seed do not overwrite each other's files.
        directory = fs::temp_directory_path() /
                    ("faces_reader_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory);
        // The projection reference lives outside any one model, so it is reset here and again in
        // the tests that open a series of unrelated models.
        ProjReferenceReset();
    }
    void TearDown() override {
        // The overload taking an error code is used so that a directory that cannot be removed
        // does not throw out of the teardown and fail the test.
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }

    // Returns the path even if writing failed: ASSERT macros need a function returning void, so
    // the failure is recorded with EXPECT and the caller's own check on the opened model then
    // stops the test. The summary may be null when the counts are not needed.
    std::string write(const std::string& name, const FacesFileDescription& description, FacesFileSummary* summary = nullptr) {
        std::string path = (directory / name).string();
        std::string error;
        EXPECT_TRUE(writeFacesFile(path, description, summary, &error)) << error;
        return path;
    }
};

// An open model with its container, closed and freed at the end.
struct OpenModel {
    Face* model = nullptr;
    Container* container = nullptr;
    // Errors are cleared first, so a message read after construction comes from this read and not
    // from an earlier one. A refused file leaves the model null, which callers must test before
    // using it.
    explicit OpenModel(const std::string& path) {
        clearErrors();
        model = FaceRdFile(path.c_str(), &container);
    }
    // The model goes before the container it was read from. Both pointers are tested because a
    // refused read leaves nothing to free, and a test that deletes the model itself must set the
    // pointer to null to prevent a second delete here.
    ~OpenModel() {
        if (model) FaceDelete(model, 1);
        if (container) ContainerClose(container);
    }
};

// Loads every surface; counts what was loaded and checks the rings.
struct LoadTotals {
    int64_t polygons = 0, nodes = 0, vertices = 0;
    int failures = 0;
};

// Surfaces that load stay loaded on return, so a caller can go on to walk their records. One that
// fails is counted and left out of the totals, which makes the sums comparable with the writer's
// summary only when failures is 0.
LoadTotals loadAll(Face* model) {
    LoadTotals totals;
    for (int s = 0; s < model->surfaceCount; ++s) {
        Surf* surface = &model->surfaces[s];
        if (surface->load(model, surface, model->tree) != 0) {
            ++totals.failures;
            continue;
        }
        totals.polygons += surface->polygonCount;
        totals.nodes += surface->nodeCount;
        totals.vertices += surface->vertices.count;
        // Every node of every vertex ring points back to that vertex; a sorted ring's next node
        // shares the edge to the previous corner.
        for (uint32_t v = 0; v < surface->vertices.count; ++v) {
            char* record = VrtxRecord(&surface->vertices, v);
            Node* first = VrtxFirstNode(record);
            EXPECT_NE(first, nullptr) << "surface " << s << " vertex " << v;
            int steps = 0;
            // The walk ends at a null link, on coming back to the first node, or after 64 steps,
            // so a damaged ring that closes somewhere other than its first node cannot hang the
            // test.
            for (Node* n = first; n && steps < 64; n = n->next, ++steps) {
                EXPECT_EQ(n->vertex, record);
                if (n->next) {
                    // Two neighbouring polygons run along their shared edge in opposite
                    // directions: where one goes from P to this vertex, the next one goes from
                    // this vertex to P. A vertex on an open border must therefore end its ring
                    // with null, since linking the last node back to the first would pair two
                    // different border edges.
                    EXPECT_EQ(NodeNextCorner(n->next)->vertex, NodePrevCorner(n)->vertex);
                }
                if (n->next == first) break;
            }
        }
    }
    return totals;
}

}  // namespace

TEST_F(FacesReaderTest, ReadsEveryVersionPlainAndScrambledSlicedAndUnsliced) {
    struct Case {
        int version;
        bool currentBlock, scrambled, sliced, fault;
        // Differs from the written version in one row: a version 2 file carrying the current space
        // block is reported as version 4.
        int expectedVersion;
    } cases[] = {
        {1, false, false, true, false, 1}, {1, false, true, false, true, 1}, {2, false, false, true, true, 2},
        {2, false, true, true, false, 2},  {2, true, false, false, true, 4}, {4, true, true, true, true, 4},
        {4, false, false, true, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version) + (c.scrambled ? " scrambled" : " plain") +
                     (c.sliced ? " sliced" : " unsliced") + (c.fault ? " faulted" : ""));
        FacesFileDescription description;
        description.version = c.version;
        description.currentSpaceBlock = c.currentBlock;
        description.scrambled = c.scrambled;
        description.sliced = c.sliced;
        description.fault = c.fault;
        description.zones = 3;
        description.columns = 5;
        description.rows = 4;
        description.curvature = 0.3;
        description.name = "Case model";
        description.info = "*Title1|Case*Units|m";
        FacesFileSummary summary;
        std::string path = write("case.faces", description, &summary);
        OpenModel open(path);
        // The later checks dereference the model, so the test has to stop here on a refused file;
        // the destructor of OpenModel still runs.
        ASSERT_NE(open.model, nullptr) << getMessageText();
        Face* model = open.model;
        EXPECT_EQ(model->version, c.expectedVersion);
        EXPECT_STREQ(model->name, "Case model");
        // The getter hands over a string that the caller releases, hence the MemFreeIf after the
        // comparison; the volume type name below follows the same rule.
        char* title = FaceGetInfo(model, "Title1");
        EXPECT_STREQ(title, "Case");
        MemFreeIf(title);
        EXPECT_EQ(model->flags & kFaceScrambled, 0u) << "cleared when reading ends";
        EXPECT_EQ((model->flags & kFaceHeaderBit1) != 0, !c.sliced) << "unsliced files keep flag 0x8";
        // The grid size survives only in a sliced file: 5 columns and 3 zones come back as ni 5
        // and nk 3, while an unsliced one reports 1 for both.
        EXPECT_EQ(model->ni, c.sliced ? 5 : 1);
        EXPECT_EQ(model->nk, c.sliced ? 3 : 1);
        EXPECT_EQ(model->surfaceCount, summary.surfaces);
        EXPECT_EQ(model->volumeCount, summary.volumes);
        // The program-wide surface table must describe this model: same count, entry 0 at the
        // model's first surface, and null for the index just past the last one.
        EXPECT_EQ(SurfGetCount(), summary.surfaces);
        EXPECT_EQ(SurfGet(0), &model->surfaces[0]);
        EXPECT_EQ(SurfGet(summary.surfaces), nullptr);
        // Slot 0 counts fault blocks, so the fault splits the model into two; slot 1 counts the
        // three zones asked for above.
        EXPECT_EQ(model->slots[0].count, c.fault ? 2u : 1u);
        EXPECT_EQ(model->slots[1].count, 3u);
        // Indices within a slot start at 0 while the written names start at 1, so index 2 gives
        // Zone_3.
        char* zone = FaceGetVolTypeName(model, 1, 2);
        EXPECT_STREQ(zone, "Zone_3");
        MemFreeIf(zone);
        ASSERT_NE(FaceGetVolTypeData(model, 2, 1), nullptr);
        double property;
        // The type data is handed out as raw bytes, so the double is copied out instead of being
        // read through a cast pointer, which would assume an alignment nobody promises.
        std::memcpy(&property, FaceGetVolTypeData(model, 2, 1), sizeof property);
        EXPECT_DOUBLE_EQ(property, 0.2);

        // The tree: root, exterior, hierarchy, blocks with zones with property volumes.
        EXPECT_EQ(VolTreeCount(model->tree), summary.volumes);
        EXPECT_EQ(VolType(&model->tree[0]), kVolModelRoot);
        Vol* block = model->tree[2].child;
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(VolType(block), kVolFaultBlock);
        EXPECT_EQ(VolType(block->child), kVolZone);
        EXPECT_EQ(VolType(block->child->child), kVolProperty);
        // Masking first means that the block must have all of these bits set while its other flag
        // bits are left open.
        EXPECT_EQ(block->flags & 0x7C0700u, 0x7C0700u);
        int listed = 0;
        for (int v = 0; v < model->volumeCount; ++v) listed += model->tree[v].firstCount + model->tree[v].secondCount;
        // The first and second lists of all volumes together must use up the file's surface-id
        // list exactly, with no id dropped or handed out twice.
        EXPECT_EQ(listed, summary.surfaceIds);
        Vol* leaf = block->child->child;
        // Must stop the test when the list is empty, because the next line reads its first entry.
        ASSERT_GT(leaf->firstCount, 0);
        // The low 16 bits of a surface's volume pair hold the index of the volume that lists it
        // first.
        EXPECT_EQ(leaf->firstList[0]->volumePair & 0xFFFF, static_cast<uint32_t>(leaf->index));

        // Surfaces are unloaded until asked for.
        for (int s = 0; s < model->surfaceCount; ++s) EXPECT_FALSE(SurfIsLoaded(&model->surfaces[s]));
        LoadTotals totals = loadAll(model);
        EXPECT_EQ(totals.failures, 0);
        EXPECT_EQ(totals.polygons, summary.polygons);
        EXPECT_EQ(totals.nodes, summary.nodes);
        EXPECT_EQ(totals.vertices, summary.vertices);
        // The cell list is present only for sliced models; an unsliced surface must report no cell
        // words.
        EXPECT_EQ(model->surfaces[0].cellWordCount > 0, c.sliced);
    }
}

TEST_F(FacesReaderTest, SpaceAndUpVectorFollowTheHeader) {
    FacesFileDescription description;
    description.version = 1;
    // With both z limits at 50 the model has no height, which the reader has to turn into a space
    // without Z.
    description.zmin = description.zmax = 50;
    OpenModel flat(write("flat.faces", description));
    ASSERT_NE(flat.model, nullptr) << getMessageText();
    EXPECT_TRUE(flat.model->space.flags & kSpaceNoZ) << "equal z extents give a 2-D space";

    struct Case {
        float up[3];
        bool kept;
    } cases[] = {{{0.0f, 0.6f, 0.8f}, true}, {{0.0f, 0.0f, 1.001f}, false}};
    for (const Case& c : cases) {
        // Both cases open a new file in the same test, so the reference set up by the earlier
        // model must not carry over to this one.
        ProjReferenceReset();
        FacesFileDescription v4;
        v4.version = 2;
        // Turns the version 2 file into one that reads back as version 4, the form whose up vector
        // is under test.
        v4.currentSpaceBlock = true;
        std::memcpy(v4.up, c.up, sizeof v4.up);
        v4.xmin = 1000;
        v4.xmax = 3000;
        OpenModel open(write("up.faces", v4));
        ASSERT_NE(open.model, nullptr) << getMessageText();
        EXPECT_EQ(open.model->version, 4);
        const float* up = open.model->up;
        if (c.kept) {
            EXPECT_FLOAT_EQ(up[1], 0.6f);
            EXPECT_FLOAT_EQ(up[2], 0.8f);
        } else {
            // Compared exactly, not within a tolerance: a rejected vector is replaced outright, so
            // a merely rescaled 1.001 that came out slightly off would show here.
            EXPECT_EQ(up[0], 0.0f);
            EXPECT_EQ(up[1], 0.0f);
            EXPECT_EQ(up[2], 1.0f);
        }
        double m[16];
        FaceGetMatrix(open.model, m);
        // The matrix takes the model cube from -1 to 1 into world coordinates, so x = 1 lands on
        // xmax, 3000, and y = -1 on the lower y limit, 0.
        double corner[3] = {1, -1, -1};
        MatrixTransformPoints(m, corner, 1);
        EXPECT_DOUBLE_EQ(corner[0], 3000);
        EXPECT_DOUBLE_EQ(corner[1], 0);
    }
}

TEST_F(FacesReaderTest, RefusesBrokenFilesWithTheirWarning) {
    FacesFileDescription base;
    base.zones = 2;
    base.columns = 4;
    base.rows = 3;
    FacesFileSummary summary;
    // Built without a defect and only for its summary: the messages below quote row, surface and
    // id counts, which are taken from here instead of being fixed in the text.
    buildFacesFile(base, &summary);
    const int v = summary.volumes, n = summary.surfaces, s = summary.surfaceIds;

    struct Case {
        FacesDefect defect;
        bool scrambled;
        // Only the beginning of the message need be given, so an entry may stop before numbers the
        // test does not work out, as the one ending in "(offset " does.
        std::string expected;  // "%p" stands for the path
    } cases[] = {
        {FacesDefect::Version3, false, "Unable to read faces file. Version unsupported."},
        {FacesDefect::DirectoryRecordLength17, false, "SurfStartRd: Unable to read surf format"},
        {FacesDefect::TruncatedVolumeTable, false,
         "Faces file %p: the volume table offset 2147483632 lies beyond the end of the file"},
        {FacesDefect::ParentRowOutOfRange, false,
         "Faces file %p: volume row 3 names row " + std::to_string(v + 5) + " as its parent, but the table has " +
             std::to_string(v) + " rows"},
        {FacesDefect::ParentRowOutOfRange, true,
         "Faces file %p: volume row 3 names row " + std::to_string(v + 5) + " as its parent, but the table has " +
             std::to_string(v) + " rows"},
        {FacesDefect::SiblingLoop, false, "Faces file %p: volume row 3 is reached twice in the volume tree"},
        {FacesDefect::SurfaceIdOutOfRange, true,
         "Faces file %p: surface id " + std::to_string(n + 7) + " (list entry 0) is not below the surface count " +
             std::to_string(n)},
        {FacesDefect::ListCountMismatch, false,
         "Faces file %p: the volume lists hold " + std::to_string(s + 1) + " surfaces, but the surface-id list has " +
             std::to_string(s)},
        {FacesDefect::SlotCountFour, false, "Faces file %p: 4 volume types declared (at most 3)"},
        {FacesDefect::StringIndexOutOfRange, false, "Faces file %p: string index 1000 of the model name is outside the "
                                                    "string table"},
        {FacesDefect::TruncatedSurfaceBlock, false,
         "Faces file %p: the data block of surface " + std::to_string(n - 1) + " (offset "},
        {FacesDefect::SurfaceFlagsNone, false, "Faces file %p: surface 0 has the flags 0xFFFF, which give no record layout"},
    };
    for (const Case& c : cases) {
        FacesFileDescription description = base;
        description.defect = c.defect;
        description.scrambled = c.scrambled;
        std::string path = write("broken.faces", description);
        SCOPED_TRACE(c.expected);
        std::string expected = c.expected;
        // One replacement is enough, as no entry names the path more than once; the entries
        // without a placeholder are compared as they stand.
        size_t at = expected.find("%p");
        if (at != std::string::npos) expected.replace(at, 2, path);
        OpenModel open(path);
        EXPECT_EQ(open.model, nullptr);
        // A refused read must hand back no container either, otherwise the caller would be left
        // holding an open file without a model.
        EXPECT_EQ(open.container, nullptr);
        std::string text = getMessageText();
        // This compares the start of the message. A text shorter than the expected one also counts
        // as different, so an empty message cannot pass.
        EXPECT_EQ(text.compare(0, expected.size(), expected), 0) << "expected \"" << expected << "\", got \"" << text << "\"";
    }
}

// These defects sit inside a surface's data block, which opening a file does not read. The model
// therefore opens normally and the fault comes up at the first load of surface 0.
TEST_F(FacesReaderTest, BrokenSurfaceBlocksFailOnLoadAndStayUnloaded) {
    struct Case {
        FacesDefect defect;
        std::string expected;  // "%p" path, "%n" node count of surface 0
    } cases[] = {
        {FacesDefect::NodeWordOutOfRange, "Faces file %p: node 0 of surface \"Horizon_0\" names node %n+5, but the "
                                          "surface has %n nodes"},
        {FacesDefect::FirstNodeOutOfRange, "Faces file %p: vertex 0 of surface \"Horizon_0\" names first node %n+3, "
                                           "but the surface has %n nodes"},
        {FacesDefect::CornerCountTwo, "Faces file %p: polygon 0 of surface \"Horizon_0\" has 2 corners (3 to 255)"},
        {FacesDefect::OversizedPolygonPart, "Faces file %p is truncated: a surface data block cannot be read"},
        {FacesDefect::EdgeRunPastEnd, "Faces file %p: an edge-code run of surface \"Horizon_0\" passes the last node"},
        {FacesDefect::CellListTooLong, "Faces file %p: the cell list of surface \"Horizon_0\" holds 1012 polygons, but "
                                       "the surface has 12"},
    };
    for (const Case& c : cases) {
        FacesFileDescription description;
        description.defect = c.defect;
        std::string path = write("load.faces", description);
        OpenModel open(path);
        ASSERT_NE(open.model, nullptr) << getMessageText();
        Surf* surface = &open.model->surfaces[0];
        // The node count is known before the block is read, so the expected message can be
        // completed without a successful load.
        const int nodes = surface->nodeCount;
        std::string expected = c.expected;
        for (size_t at; (at = expected.find("%p")) != std::string::npos;) expected.replace(at, 2, path);
        // The longer placeholders have to go before the bare one. Replacing "%n" first would turn
        // "%n+5" into, say, "48+5", whereas the reader prints the sum, 53.
        for (size_t at; (at = expected.find("%n+5")) != std::string::npos;) expected.replace(at, 4, std::to_string(nodes + 5));
        for (size_t at; (at = expected.find("%n+3")) != std::string::npos;) expected.replace(at, 4, std::to_string(nodes + 3));
        for (size_t at; (at = expected.find("%n")) != std::string::npos;) expected.replace(at, 2, std::to_string(nodes));
        // Opening the file may have left messages, and the exact comparison below must see only
        // what the load reports.
        clearErrors();
        EXPECT_EQ(surface->load(open.model, surface, open.model->tree), kStatusError) << expected;
        EXPECT_FALSE(SurfIsLoaded(surface));
        // A failed load must give back its vertex array too, leaving the surface as it was before
        // the attempt.
        EXPECT_EQ(surface->vertices.data, nullptr);
        EXPECT_STREQ(getMessageText(), expected.c_str());
        Surf* other = &open.model->surfaces[1];
        // The damage is confined to the first block, so its failure must not spoil the shared file
        // or model state that the next surface needs.
        EXPECT_EQ(other->load(open.model, other, open.model->tree), 0) << "the other surfaces still load";
    }
}

// Ring faults are the last checks of a surface block, found while polygons of one size are
// already being laid out (and, for polygons of two sizes, before): either way the load
// fails with the fault of the last vertex, and the surface keeps nothing.
TEST_F(FacesReaderTest, RingFaultsAtTheLastVertexLeaveTheSurfaceUnloaded) {
    // With 0 the polygons are all quads of one size; with 3 there are triangles among them, which
    // takes the reader down its other layout path.
    for (int triangleCells : {0, 3}) {
        for (FacesDefect defect : {FacesDefect::RingIntoAnotherVertex, FacesDefect::VertexWithoutRing}) {
            FacesFileDescription description;
            description.columns = 9;
            description.rows = 7;
            description.triangleCells = triangleCells;
            description.defect = defect;
            std::string path = write("ring.faces", description);
            SCOPED_TRACE(std::to_string(triangleCells) + " " + path);
            OpenModel open(path);
            ASSERT_NE(open.model, nullptr) << getMessageText();
            Surf* surface = &open.model->surfaces[0];
            // The vertex count comes with the opened model, so the last vertex can be named before
            // any load is tried.
            const std::string lastVertex = std::to_string(surface->vertices.count - 1);
            // The second attempt shows that a failure leaves nothing behind that would change the
            // outcome: it has to fail again with the same state and the same kind of message.
            for (int attempt = 0; attempt < 2; ++attempt) {
                clearErrors();
                EXPECT_EQ(surface->load(open.model, surface, open.model->tree), kStatusError);
                EXPECT_FALSE(SurfIsLoaded(surface));
                EXPECT_EQ(surface->vertices.data, nullptr);
                EXPECT_EQ(surface->vertices.capacity, 0u);
                EXPECT_EQ(surface->polygons, nullptr);
                const std::string text = getMessageText();
                if (defect == FacesDefect::RingIntoAnotherVertex) {
                    EXPECT_EQ(text, "Faces file " + path + ": the node ring of vertex " + lastVertex +
                                        " of surface \"Horizon_0\" is broken");
                } else {
                    // The number of the unowned node depends on how the writer laid out the
                    // surface, so the text before and after it is compared and the number itself
                    // is left open.
                    const std::string head = "Faces file " + path + ": node ";
                    const std::string tail = " of surface \"Horizon_0\" belongs to no vertex";
                    // Ensures that there is something between head and tail, and keeps the
                    // subtraction below from wrapping around on a short message.
                    ASSERT_GT(text.size(), head.size() + tail.size()) << text;
                    EXPECT_EQ(text.compare(0, head.size(), head), 0) << text;
                    EXPECT_EQ(text.compare(text.size() - tail.size(), tail.size(), tail), 0) << text;
                }
            }
            Surf* other = &open.model->surfaces[1];
            EXPECT_EQ(other->load(open.model, other, open.model->tree), 0) << "the other surfaces still load";
        }
    }
}

TEST_F(FacesReaderTest, FailedReadKeepsTheProgramSurfaceTable) {
    FacesFileDescription good;
    OpenModel first(write("good.faces", good));
    ASSERT_NE(first.model, nullptr);
    FacesFileDescription bad;
    bad.defect = FacesDefect::SurfaceIdOutOfRange;
    // The defect lies in the surface-id list, so this read is given up while another model owns
    // the program-wide table. The failed read must neither replace that table nor free it.
    OpenModel second(write("bad.faces", bad));
    EXPECT_EQ(second.model, nullptr);
    EXPECT_EQ(SurfGet(0), &first.model->surfaces[0]) << "the table of the model still loaded";
    // Deleted by hand, before the end of the scope, so that the emptied table can be observed; the
    // null on the next line keeps the destructor from deleting the model again.
    FaceDelete(first.model, 1);
    first.model = nullptr;
    EXPECT_EQ(SurfGet(0), nullptr) << "freed with its model";
}

// Horizons of triangles among quads: polygons of two sizes in one block, which the reader
// cannot lay out at a fixed stride. Every node must come back in its polygon, in order, on
// its own vertex, with its ring intact.
TEST_F(FacesReaderTest, SurfacesOfTrianglesAmongQuadsReadBackWhole) {
    // The second value adds a volume pair, a polygon normal and vertex normals to the records,
    // moving the nodes and lengthening the vertices, so the offsets are tested with and without
    // extras.
    for (uint16_t extra : {uint16_t{0}, uint16_t{kSurfPolyPair | kSurfPolyNormal | kSurfVertexNormal}}) {
        SCOPED_TRACE("extra flags " + std::to_string(extra));
        FacesFileDescription description;
        description.fault = true;
        description.zones = 2;
        description.columns = 7;
        description.rows = 5;
        description.curvature = 0.2;
        description.triangleCells = 3;
        description.extraSurfaceFlags = extra;
        FacesFileSummary summary;
        OpenModel open(write("triangles.faces", description, &summary));
        ASSERT_NE(open.model, nullptr) << getMessageText();
        LoadTotals totals = loadAll(open.model);
        EXPECT_EQ(totals.failures, 0) << getMessageText();
        EXPECT_EQ(totals.polygons, summary.polygons);
        EXPECT_EQ(totals.nodes, summary.nodes);
        EXPECT_EQ(totals.vertices, summary.vertices);
        int triangles = 0, quads = 0;
        for (int s = 0; s < open.model->surfaceCount; ++s) {
            Surf* surface = &open.model->surfaces[s];
            const SurfLayout* layout = &surface->vertices.layout;
            const char* begin = surface->vertices.data;
            // Points one past the last vertex record. The record length comes from the layout
            // because the optional fields change it.
            const char* end = begin + static_cast<size_t>(surface->vertices.count) * layout->vertexLength;
            char* poly = surface->polygons;
            // Polygons have to be stepped through one after another: a record's length depends on
            // its corner count, so polygon p cannot be found by multiplying.
            for (int p = 0; p < surface->polygonCount; ++p, poly = PolyNext(poly, layout)) {
                const int count = PolyCornerCount(poly);
                triangles += count == 3;
                quads += count == 4;
                Node* nodes = PolyNodes(poly, layout);
                for (int k = 0; k < count; ++k) {
                    EXPECT_EQ(nodes[k].corner, k);
                    // The two counters let a node find its neighbours in the polygon without a
                    // pointer to it. In a quad, corners 0 to 3 have 3, 2, 1 and 0 corners after
                    // them; in a triangle, 2, 1 and 0.
                    EXPECT_EQ(nodes[k].cornersAfter, count - k - 1);
                    EXPECT_TRUE(nodes[k].vertex >= begin && nodes[k].vertex < end);
                    // Neighbouring corners must lie on different vertices, also across the step
                    // from the last corner back to the first.
                    EXPECT_NE(nodes[k].vertex, NodeNextCorner(&nodes[k])->vertex);
                }
            }
        }
        // Without both sizes present the checks above would pass without having tested the mixed
        // layout at all.
        EXPECT_GT(triangles, 0);
        EXPECT_GT(quads, 0);
    }
}

TEST_F(FacesReaderTest, EdgeCodesAndNormalsComeBackAsWritten) {
    FacesFileDescription description;
    description.fault = true;
    description.columns = 6;
    description.rows = 5;
    description.extraSurfaceFlags = kSurfPolyPair;
    OpenModel open(write("codes.faces", description));
    ASSERT_NE(open.model, nullptr) << getMessageText();
    // Horizon_2_A: the top horizon of block A (zones 2: horizons 0, 1, 2 per block). On a
    // sliced model it is a k-plane listed second by its zone, stored facing into the zone,
    // with its polygons' pairs the other way round (the flip that draws it exchanges them).
    Surf* top = &open.model->surfaces[2];
    ASSERT_STREQ(top->name, "Horizon_2_A");
    // The normals are asked for before loading, because the layout fixes the record lengths and
    // offsets used while the block is laid out. The file holds only the polygon pairs, so the
    // loader has to compute both normals.
    SurfLayoutSet(&top->vertices.layout, top->vertices.layout.flags | kSurfVertexNormal | kSurfPolyNormal);
    ASSERT_EQ(top->load(open.model, top, open.model->tree), 0) << getMessageText();
    const SurfLayout* layout = &top->vertices.layout;
    char* poly = top->polygons;
    int faultEdges = 0, boundaryEdges = 0, innerEdges = 0;
    for (int p = 0; p < top->polygonCount; ++p, poly = PolyNext(poly, layout)) {
        Node* nodes = PolyNodes(poly, layout);
        float normal[3];
        std::memcpy(normal, poly + layout->polyNormalOffset, sizeof normal);
        EXPECT_NEAR(normal[2], -1.0f, 1e-5) << "a computed polygon normal points into the zone";
        uint32_t pair;
        std::memcpy(&pair, poly + layout->polyPairOffset, sizeof pair);
        // The two 16-bit halves are exchanged: a surface pair of 0x00050003 must appear in its
        // polygons as 0x00030005.
        EXPECT_EQ(pair, (top->volumePair >> 16) | (top->volumePair << 16));
        for (int c = 0; c < PolyCornerCount(poly); ++c) {
            const float* a = VrtxPoint(nodes[c].vertex);
            const float* b = VrtxPoint(NodeNextCorner(&nodes[c])->vertex);
            bool onFault = a[0] == b[0] && std::fabs(a[0] - (-1.0f + 2.0f * 3 / 6)) < 1e-6f;
            // The model's outer border lies at -1 and 1 in x and y, and again the whole edge has
            // to run along it.
            bool onBoundary = (a[0] == b[0] && std::fabs(a[0]) == 1.0f) || (a[1] == b[1] && std::fabs(a[1]) == 1.0f);
            const uint16_t bothSides = kEdgeFirstSide | kEdgeSecondSide;
            // The fault is tested first. An edge on it carries 1 with both side bits, one on the
            // outer border carries the zone code with both side bits, and an edge between two
            // polygons of the surface carries no code.
            uint16_t expected = onFault ? 1 | bothSides : onBoundary ? kEdgeZone | bothSides : kEdgeNone;
            EXPECT_EQ(nodes[c].edge, expected) << "polygon " << p << " corner " << c;
            faultEdges += onFault;
            boundaryEdges += onBoundary;
            innerEdges += !onFault && !onBoundary;
        }
        const float* n = reinterpret_cast<const float*>(nodes[0].vertex + layout->vertexNormalOffset);
        EXPECT_NEAR(n[2], -1.0f, 1e-5) << "a computed vertex normal points into the zone";
    }
    // The surface covers one side of the fault and has 5 rows, each with a single edge on it, so
    // exactly 5 are expected.
    EXPECT_EQ(faultEdges, 5);
    EXPECT_GT(boundaryEdges, 0);
    EXPECT_GT(innerEdges, 0);
}

TEST_F(FacesReaderTest, SurfacesUnloadAfterFifteenIdleReleases) {
    FacesFileDescription description;
    description.extraSurfaceFlags = kSurfVertexNormal;
    OpenModel open(write("release.faces", description));
    ASSERT_NE(open.model, nullptr);
    Surf* surface = &open.model->surfaces[1];
    ASSERT_EQ(surface->load(open.model, surface, open.model->tree), 0);
    // A use count of 15 lasts for 15 releases without the surface being drawn; the one after that
    // unloads it.
    SurfSetUseCount(surface, 15);
    surface->state |= kSurfStateDrawnFirst;
    for (int round = 1; round <= 15; ++round) {
        SurfRelease(surface);
        ASSERT_TRUE(SurfIsLoaded(surface)) << "release " << round;
    }
    // The drawn-first mark has to be gone by the time the idle releases have run out, while the
    // surface itself is still loaded.
    EXPECT_EQ(surface->state & kSurfStateDrawnFirst, 0);
    SurfRelease(surface);
    EXPECT_FALSE(SurfIsLoaded(surface)) << "unloaded at the sixteenth release";
    EXPECT_EQ(surface->vertices.capacity, 0u);
    // Capacity tells whether records are held, count how many there are to be. Losing the count on
    // unload would leave the next load without the size of the vertex part.
    EXPECT_GT(surface->vertices.count, 0u) << "the vertex count is kept for the next load";
    ASSERT_EQ(surface->load(open.model, surface, open.model->tree), 0);
    EXPECT_TRUE(SurfIsLoaded(surface));
}

TEST_F(FacesReaderTest, SwappedSurfaceIsSwappedBackOnUnload) {
    FacesFileDescription description;
    OpenModel open(write("swap.faces", description));
    ASSERT_NE(open.model, nullptr);
    Surf* surface = &open.model->surfaces[0];
    ASSERT_NE(surface->plane, nullptr);
    // Saved before the flip, since the plane and the volume pair belong to the surface and outlive
    // its loaded records. If unloading left them swapped, the next load would start from the wrong
    // side.
    float d = surface->plane->d;
    uint32_t pair = surface->volumePair;
    ASSERT_EQ(surface->load(open.model, surface, open.model->tree), 0);
    SurfSetFlipped(surface);
    SurfUnload(surface);
    EXPECT_EQ(surface->state & (kSurfStateFlipped | kSurfStateSwapped), 0);
    // An exact comparison on purpose: swapping and swapping back must restore the very same value,
    // without rounding.
    EXPECT_EQ(surface->plane->d, d);
    EXPECT_EQ(surface->volumePair, pair);
}

TEST_F(FacesReaderTest, DemoModelHasWorldCoordinatesAndDepth) {
    FacesFileDescription description = demoFacesDescription(24, 20);
    FacesFileSummary summary;
    OpenModel open(write("demo.faces", description, &summary));
    ASSERT_NE(open.model, nullptr) << getMessageText();
    const Face* model = open.model;
    EXPECT_EQ(model->version, 4);
    EXPECT_EQ(model->slots[0].count, 2u) << "two fault blocks";
    EXPECT_EQ(model->slots[1].count, 4u) << "four zones";
    EXPECT_EQ(model->space.projection, 1);
    EXPECT_EQ(model->space.zone, 31);
    EXPECT_EQ(model->space.zUnits, 8 | kDepthUnitFlag) << "Z is depth in metres";
    double m[16];
    FaceGetMatrix(model, m);
    // Two points of three coordinates each, the lowest and the highest corner of the model cube.
    // After the transform, index 0 is the lowest x, index 4 the highest y and index 5 the highest
    // z.
    double corners[6] = {-1, -1, -1, 1, 1, 1};
    MatrixTransformPoints(m, corners, 2);
    EXPECT_DOUBLE_EQ(corners[0], 452000.0);
    EXPECT_DOUBLE_EQ(corners[4], 6793000.0);
    EXPECT_DOUBLE_EQ(corners[5], 2600.0);
    EXPECT_EQ(loadAll(open.model).failures, 0);
    // Four zones are bounded by five horizons of 24 by 20 cells, 2400 polygons in all; the
    // surfaces between blocks and around the model must bring the total above that.
    EXPECT_GT(summary.polygons, 24 * 20 * 5);
}

TEST_F(FacesReaderTest, CorruptedFilesAreRefusedOrReadNeverCrash) {
    FacesFileDescription description;
    description.fault = true;
    description.columns = 3;
    description.rows = 2;
    description.scrambled = true;
    description.extraSurfaceFlags = kSurfPolyPair | kSurfVertexNormal;
    const std::vector<unsigned char> original = buildFacesFile(description);
    const std::string path = (directory / "corrupt.faces").string();
    // A fixed seed makes the generator deliver the same numbers in each run, so a failing round
    // can be repeated. The distributions may still map them differently in another standard
    // library.
    std::mt19937 random(20261214);
    int refused = 0, read = 0, failedLoads = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<unsigned char> bytes = original;
        // Rounds 4, 9, 14 and so on are cut short, 80 of the 400; the other 320 keep their length
        // and have bytes overwritten.
        if (round % 5 == 4) {
            // The new length runs from 0 to one less than the original, so an empty file is
            // possible and at least one byte is missing.
            bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(random));
        } else {
            int flips = 1 + static_cast<int>(random() % 6);
            for (int f = 0; f < flips; ++f) {
                // The first 24 bytes are left as they are; damage falls anywhere from there to the
                // end. Positions may repeat and a byte may draw its old value, so a round can
                // leave the file sound.
                size_t at = std::uniform_int_distribution<size_t>(24, bytes.size() - 1)(random);
                bytes[at] = static_cast<unsigned char>(random());
            }
        }
        // The same path is written over each time. That works because the model of the previous
        // round was closed at the end of the loop body.
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        ProjReferenceReset();
        OpenModel open(path);
        if (!open.model) {
            ++refused;
            EXPECT_STRNE(getMessageText(), "(no error)") << "round " << round << ": a refusal says why";
            continue;
        }
        ++read;
        for (int s = 0; s < open.model->surfaceCount; ++s) {
            Surf* surface = &open.model->surfaces[s];
            // Asking for polygon normals makes the loader also compute with the damaged
            // coordinates, not just copy them.
            SurfLayoutSet(&surface->vertices.layout, surface->vertices.layout.flags | kSurfPolyNormal);
            int status = surface->load(open.model, surface, open.model->tree);
            EXPECT_TRUE(status == 0 || status == kStatusError) << "round " << round << " surface " << s;
            if (status != 0) {
                ++failedLoads;
                EXPECT_FALSE(SurfIsLoaded(surface));
            } else {
                // Flipping walks and rewrites the loaded records, so whatever damage got past the
                // loader's checks is put to use here.
                SurfFlip(surface);
            }
        }
    }
    // Both outcomes have to occur, or the rounds would have exercised only the opening of files or
    // only the loading of surfaces.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}

namespace {

// The loaded records of a surface as bytes, with its node and vertex pointers as offsets
// into the polygon block and the vertex array, followed by its cell list.
std::vector<unsigned char> surfaceImage(Surf* surface) {
    // Two loads place their records at different addresses, so the raw bytes of equal surfaces
    // would differ wherever a pointer is stored. Offsets make the images comparable. The surface
    // must be loaded.
    std::vector<unsigned char> image;
    auto put = [&](const void* at, size_t bytes) {
        image.insert(image.end(), static_cast<const unsigned char*>(at), static_cast<const unsigned char*>(at) + bytes);
    };
    const SurfLayout* layout = &surface->vertices.layout;
    const char* block = surface->polygons;
    const char* vertices = surface->vertices.data;
    // A null link becomes -1, because 0 is a valid offset into the block.
    auto nodeOffset = [&](const Node* node) -> int64_t { return node ? reinterpret_cast<const char*>(node) - block : -1; };
    char* poly = surface->polygons;
    for (int p = 0; p < surface->polygonCount; ++p, poly = PolyNext(poly, layout)) {
        put(poly, layout->polyLength);
        Node* nodes = PolyNodes(poly, layout);
        for (int k = 0; k < PolyCornerCount(poly); ++k) {
            const int64_t links[2] = {nodes[k].vertex - vertices, nodeOffset(nodes[k].next)};
            put(links, sizeof links);
            // Copies the node from its corner field to its end, which relies on both pointers
            // lying before that field. A pointer added after it would enter the image as an
            // address and make equal loads look different.
            put(&nodes[k].corner, sizeof(Node) - offsetof(Node, corner));
        }
    }
    for (uint32_t v = 0; v < surface->vertices.count; ++v) {
        const char* record = VrtxRecord(&surface->vertices, v);
        const int64_t first = nodeOffset(VrtxFirstNode(record));
        // The vertex record goes in as three pieces: the bytes before the first-node pointer, that
        // pointer as an offset, and the bytes after it, including any optional normal.
        put(record, kMemVertexFirstNode);
        put(&first, sizeof first);
        put(record + kMemVertexFirstNode + sizeof(Node*), layout->vertexLength - kMemVertexFirstNode - sizeof(Node*));
    }
    if (surface->cellWordCount > 0) put(surface->cells, static_cast<size_t>(surface->cellWordCount) * 4);
    return image;
}

// One load of a surface, in parts or on this thread alone, then unloaded again.
struct SurfaceLoad {
    int status = 0;
    std::string text;
    std::vector<unsigned char> image;
};

// Runs a full cycle from unloaded to unloaded, so calls can follow one another on the same surface
// and each one really reads the file. The image is taken before the unload, the message before
// anything else can replace it.
SurfaceLoad loadOnce(Face* model, Surf* surface, bool inParts) {
    const bool before = SurfReadInParts(inParts);
    clearErrors();
    SurfaceLoad load;
    load.status = surface->load(model, surface, model->tree);
    // The switch applies to the whole program, so the value it had before is put back as soon as
    // the load is over, whether it succeeded or not.
    SurfReadInParts(before);
    if (load.status == 0) {
        load.image = surfaceImage(surface);
    } else {
        load.text = getMessageText();
        EXPECT_FALSE(SurfIsLoaded(surface));
        EXPECT_EQ(surface->vertices.data, nullptr);
        EXPECT_EQ(surface->vertices.capacity, 0u);
    }
    SurfUnload(surface);
    return load;
}

uint32_t bigEndianAt(const std::vector<unsigned char>& bytes, size_t at) {
    // Each byte is widened to an unsigned 32-bit value before shifting; a plain byte would become
    // a signed int, and 0x80 or more shifted by 24 would not fit. Bytes 0, 0, 1, 2 give 258. The
    // caller keeps at + 3 inside the data.
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}
void setBigEndianAt(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
    // The shift runs 24, 16, 8, 0, so the highest byte is written first, the reverse of
    // bigEndianAt.
    for (int b = 0; b < 4; ++b) bytes[at + b] = static_cast<unsigned char>(value >> (24 - 8 * b));
}

}  // namespace

// Large surfaces are read and decoded in parts shared with helper threads. Whatever the
// file holds, the outcome must be the one-thread load's: the same records byte for byte,
// or the same failure with the same text and nothing kept. Sound files of quads, of
// triangles among quads and with every record extra, each also damaged late in its first
// surface (so that most of it is laid out before the fault is met) in the ways a ring,
// a polygon record or a cell list can break.
TEST_F(FacesReaderTest, LargeSurfacesLoadInPartsAsOnOneThread) {
    struct Geometry {
        int triangleCells;
        uint16_t extra;
        bool sliced;
    } geometries[] = {{0, 0, true}, {5, 0, true}, {0, kSurfPolyPair | kSurfPolyNormal | kSurfVertexNormal, false}};
    std::mt19937 random(20261215);
    int failures = 0;
    for (const Geometry& geometry : geometries) {
        FacesFileDescription description;
        description.zones = 1;
        description.columns = 100;  // the first horizon: 9,000 cells, 36,000 nodes or more
        description.rows = 90;
        description.triangleCells = geometry.triangleCells;
        description.extraSurfaceFlags = geometry.extra;
        description.sliced = geometry.sliced;
        const std::vector<unsigned char> original = buildFacesFile(description);
        const std::string path = (directory / "large.faces").string();

        // The first surface's block: polygon records, node words, edge codes, vertices, cells.
        uint32_t offset, polygons, nodes, vertices, cells, polyLength, vertexLength;
        {
            FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(std::fwrite(original.data(), 1, original.size(), file), original.size());
            std::fclose(file);
            OpenModel open(path);
            ASSERT_NE(open.model, nullptr) << getMessageText();
            const Surf* surface = &open.model->surfaces[0];
            // A surface below this limit would not be shared out, and the comparison would then
            // set one-thread loads against each other.
            ASSERT_GE(static_cast<uint32_t>(surface->nodeCount), kSurfNodesInParts) << "large enough to load in parts";
            offset = surface->dataOffset;
            polygons = static_cast<uint32_t>(surface->polygonCount);
            nodes = static_cast<uint32_t>(surface->nodeCount);
            vertices = surface->vertices.count;
            cells = static_cast<uint32_t>(surface->cellWordCount);
            polyLength = surface->fileLayout.polyLength;
            vertexLength = surface->fileLayout.vertexLength;
        }
        // A block starts with a 4-byte length of its polygon part. The polygon records follow,
        // each of the fixed file length, and then one 4-byte word per node naming the next node of
        // its ring.
        const size_t words = offset + 4 + static_cast<size_t>(polygons) * polyLength;
        // Found through the stored length and not by adding up records, because node words and
        // edge codes both lie within the polygon part.
        const size_t vertexRecords = offset + 4 + bigEndianAt(original, offset);
        const size_t cellWords = vertexRecords + static_cast<size_t>(vertices) * vertexLength;
        // The word naming a vertex's first node lies 12 bytes into its file record.
        auto firstNodeAt = [&](uint32_t v) { return vertexRecords + static_cast<size_t>(v) * vertexLength + 12; };
        // The number of nodes of a vertex's ring as written.
        auto ringSize = [&](uint32_t v) {
            const uint32_t first = bigEndianAt(original, firstNodeAt(v));
            uint32_t size = 0;
            // Follows the node words from the first node. A ring 5, 9, 5 returns 2 on meeting node
            // 5 again; an open ring stops at a word not below the node count and returns the nodes
            // passed. The limit on size ends the walk if the links run in a circle that misses the
            // first node.
            for (uint32_t node = first; node < nodes && size <= nodes; ++size) {
                node = bigEndianAt(original, words + 4 * size_t{node});
                if (node == first) return size + 1;
            }
            return size;
        };

        // Damage -1 falls through to the default and leaves the file sound; 0 to 8 each break one
        // thing.
        for (int damage = -1; damage < 9; ++damage) {
            if (damage == 7 && cells == 0) continue;
            std::vector<unsigned char> bytes = original;
            // The late targets are drawn from the last 200 nodes and the last 50 vertices, the
            // others from the whole surface. They are drawn on sound rounds too.
            const uint32_t lateNode = nodes - 1 - random() % 200, otherNode = random() % nodes;
            const uint32_t lateVertex = vertices - 1 - random() % 50, otherVertex = random() % vertices;
            switch (damage) {
            case 0: setBigEndianAt(bytes, words + 4 * size_t{lateNode}, otherNode); break;    // a ring into another
            case 1: setBigEndianAt(bytes, words + 4 * size_t{lateNode}, lateNode); break;     // a ring on itself
            case 2: setBigEndianAt(bytes, words + 4 * size_t{lateNode}, nodes); break;        // a ring cut short
            case 3: {                                                                         // two rings exchanged
                const uint32_t a = bigEndianAt(bytes, firstNodeAt(lateVertex));
                setBigEndianAt(bytes, firstNodeAt(lateVertex), bigEndianAt(bytes, firstNodeAt(otherVertex)));
                setBigEndianAt(bytes, firstNodeAt(otherVertex), a);
                break;
            }
            case 4: setBigEndianAt(bytes, firstNodeAt(lateVertex), nodes); break;              // a vertex without ring
            case 5: setBigEndianAt(bytes, firstNodeAt(lateVertex), otherNode); break;          // a ring started elsewhere
            // Flips the low three bits of the last polygon's corner count: 4 becomes 3 and 3
            // becomes 4. Either is a permitted count, so the fault shows only in the number of
            // corners as a whole.
            case 6: bytes[offset + 4 + static_cast<size_t>(polygons - 1) * polyLength + 3] ^= 7; break;  // corner count
            case 7: setBigEndianAt(bytes, cellWords + 4 * size_t{cells - 1}, polygons); break;  // a cell list too long
            case 8: {  // a ring started at an early vertex's ring of the same size: as many nodes reached, one twice
                uint32_t early = 1;
                while (early < vertices / 4 && ringSize(early) != ringSize(lateVertex)) ++early;
                ASSERT_LT(early, vertices / 4);
                setBigEndianAt(bytes, firstNodeAt(lateVertex), bigEndianAt(original, firstNodeAt(early)));
                break;
            }
            default: break;                                                                    // sound
            }
            FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
            std::fclose(file);
            SCOPED_TRACE("triangles " + std::to_string(geometry.triangleCells) + " extra " + std::to_string(geometry.extra) +
                         " damage " + std::to_string(damage));
            OpenModel open(path);
            ASSERT_NE(open.model, nullptr) << getMessageText();
            Surf* surface = &open.model->surfaces[0];
            // The load on one thread sets the reference. Two loads in parts follow, the second to
            // show that the first left nothing behind, be it after a success or a failure.
            const SurfaceLoad alone = loadOnce(open.model, surface, false);
            const SurfaceLoad inParts = loadOnce(open.model, surface, true);
            const SurfaceLoad again = loadOnce(open.model, surface, true);
            EXPECT_EQ(inParts.status, alone.status);
            EXPECT_EQ(inParts.text, alone.text);
            // Compared inside EXPECT_TRUE so that a mismatch prints this sentence and not both
            // images, which run to a great many bytes.
            EXPECT_TRUE(inParts.image == alone.image) << "the records loaded in parts differ";
            EXPECT_EQ(again.text, alone.text);
            EXPECT_TRUE(again.image == alone.image) << "a second load in parts differs";
            // Success is required only of the sound file. Random damage may happen to be harmless,
            // and then agreement between the loads is what counts.
            if (damage < 0) {
                EXPECT_EQ(alone.status, 0) << alone.text;
            }
            failures += alone.status != 0;
        }
    }
    // Nine kinds of damage on two sliced models and eight on the unsliced one, which has no cell
    // list to break, make 26 damaged loads; at least 21 must fail, or the test would mostly
    // compare sound surfaces.
    EXPECT_GE(failures, 3 * 7) << "most damage is found";
}

// A surface block's polygon part may run on past its edge codes. A small block is read with
// its first word in one read of the longest it can be when written tight, a large one after
// its first word alone; a longer part is read again whole. However it is read, a padded
// block (moved to the end of the file, where that first read is cut short by the file's end)
// loads the records of the block as written tight, through the kept buffer and as a stream.
TEST_F(FacesReaderTest, PaddedPolygonPartsLoadAsWrittenTight) {
    struct Case {
        int columns, rows;
        // An index into the model's surfaces, with -1 for the last one, filled in once the model
        // is open and the count is known.
        int surface;
        uint32_t padding;
    } cases[] = {{6, 5, 0, 4}, {6, 5, 0, 4096}, {6, 5, -1, 8}, {6, 5, -1, 20000}, {100, 90, 0, 4096}};
    for (const Case& c : cases) {
        FacesFileDescription description;
        description.zones = 1;
        description.columns = c.columns;
        description.rows = c.rows;
        const std::vector<unsigned char> original = buildFacesFile(description);
        const std::string path = (directory / "padded.faces").string();
        // The ASSERT macros return from this lambda only, not from the test, and need it to return
        // nothing.
        auto writeBytes = [&](const std::vector<unsigned char>& bytes) {
            FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
            std::fclose(file);
        };
        writeBytes(original);
        // Becomes the lowest data offset of all surfaces. The bytes before it are the part of the
        // file searched later for the directory entry.
        uint32_t offset = 0, firstBlock = UINT32_MAX;
        uint64_t rest = 0;  // the vertex part and the cell list
        SurfaceLoad tight;
        int s = c.surface;
        {
            OpenModel open(path);
            ASSERT_NE(open.model, nullptr) << getMessageText();
            if (s < 0) s = open.model->surfaceCount - 1;
            for (int t = 0; t < open.model->surfaceCount; ++t)
                firstBlock = std::min(firstBlock, open.model->surfaces[t].dataOffset);
            Surf* surface = &open.model->surfaces[s];
            // Confirms that the cases fall on the intended sides of the limit: the 100-column
            // model is read as a large block, the 6-column ones as small blocks.
            EXPECT_EQ(static_cast<uint32_t>(surface->nodeCount) >= kSurfNodesInParts, c.columns > 50);
            offset = surface->dataOffset;
            rest = static_cast<uint64_t>(surface->vertices.count) * surface->fileLayout.vertexLength +
                   static_cast<uint64_t>(surface->cellWordCount) * 4;
            // The unpadded block's records, taken on one thread, are what each padded load is
            // measured against.
            tight = loadOnce(open.model, surface, false);
            ASSERT_EQ(tight.status, 0) << tight.text;
        }
        // The block moved to the end with the padding after its polygon part; the directory
        // names its new place.
        const uint32_t partBytes = bigEndianAt(original, offset);
        std::vector<unsigned char> padded = original;
        // The new block starts at the old end of the file. The old one stays where it was, so no
        // other surface's offset changes.
        const uint32_t moved = static_cast<uint32_t>(padded.size());
        padded.resize(padded.size() + 4);
        // The stored length counts the padding as part of the polygon part, which is how the
        // reader finds the vertex records behind it.
        setBigEndianAt(padded, moved, partBytes + c.padding);
        padded.insert(padded.end(), original.begin() + offset + 4, original.begin() + offset + 4 + partBytes);
        // A non-zero filler, so that padding taken for node words, edge codes or vertices would
        // alter the records or fail the load.
        padded.insert(padded.end(), c.padding, 0xA5);
        padded.insert(padded.end(), original.begin() + offset + 4 + partBytes, original.begin() + offset + 4 + partBytes + rest);
        int named = 0;
        for (size_t at = 0; at + 4 <= firstBlock; ++at)
            if (bigEndianAt(original, at) == offset) {
                setBigEndianAt(padded, at, moved);
                ++named;
            }
        // More than one hit would mean that some unrelated value equals the offset and has been
        // overwritten as well; none would mean that the block was never redirected.
        ASSERT_EQ(named, 1) << "the directory names the block once";
        writeBytes(padded);

        SCOPED_TRACE("model " + std::to_string(c.columns) + " surface " + std::to_string(s) + " padding " +
                     std::to_string(c.padding));
        OpenModel open(path);
        ASSERT_NE(open.model, nullptr) << getMessageText();
        Surf* surface = &open.model->surfaces[s];
        // Shows that the word replaced really was this surface's offset; otherwise the old, tight
        // block would be loaded and the test would prove nothing.
        ASSERT_EQ(surface->dataOffset, moved);
        // The kept buffer is tried on both sides of a stream load, so its second use also covers a
        // buffer left over from earlier.
        for (bool kept : {true, false, true}) {
            const SurfaceLoad load = loadOnce(open.model, surface, kept);
            EXPECT_EQ(load.status, 0) << load.text;
            EXPECT_TRUE(load.image == tight.image) << (kept ? "through the kept buffer" : "as a stream");
        }
    }
}

// A large surface is read through a buffer the size of its file block. The end of the pass
// that loaded it (the drawing's release of its surfaces) gives that buffer back instead of
// keeping it for the life of the program, and the surface loads again afterwards as before.
TEST_F(FacesReaderTest, PassEndFreesALargeSurfacesReadBuffer) {
    FacesFileDescription description;
    description.zones = 1;
    description.columns = 200;
    description.rows = 180;
    OpenModel open(write("large.faces", description));
    ASSERT_NE(open.model, nullptr) << getMessageText();
    Surf* surface = &open.model->surfaces[0];
    ASSERT_EQ(surface->load(open.model, surface, open.model->tree), 0) << getMessageText();
    const std::vector<unsigned char> first = surfaceImage(surface);
    // The buffer has to be above the limit at this point, or the check after the release would
    // hold even if nothing had been freed.
    ASSERT_GT(SurfKeptLoadBytes(), kSurfKeptLoadBytesAfterPass) << "the block is read through the kept buffer";

    FaceReleaseSurfaces(open.model);
    EXPECT_LE(SurfKeptLoadBytes(), kSurfKeptLoadBytesAfterPass);

    // Unloaded explicitly because the release at the end of a pass need not drop the surface; the
    // load that follows must read the block again with a newly grown buffer.
    SurfUnload(surface);
    ASSERT_EQ(surface->load(open.model, surface, open.model->tree), 0) << getMessageText();
    // The image holds offsets in place of addresses, so the two loads can be compared although
    // their records may lie elsewhere in memory.
    EXPECT_EQ(surfaceImage(surface), first);
    FaceReleaseSurfaces(open.model);
    EXPECT_LE(SurfKeptLoadBytes(), kSurfKeptLoadBytesAfterPass);
}
