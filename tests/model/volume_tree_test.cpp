// Faces model records and the volume tree.
#include <gtest/gtest.h>

#include <cmath>

#include "model/faces.h"
#include "model/faces_reader.h"

namespace {

// Owns one model record for the length of a test. A test that hangs text or a tree on the model
// has no clean-up of its own and leaves that to this destructor; the count passed to FaceDelete
// matches the one used to create it.
struct ModelHolder {
    Face* model;
    ModelHolder() : model(FaceCreate(nullptr, "m", 1)) {}
    ~ModelHolder() { FaceDelete(model, 1); }
};

// A visitor for VolTreeVisitMarked; user must point to an int. It returns 0 because any other
// answer would make the visit report an error.
int countCalls(Vol*, void* user) {
    ++*static_cast<int*>(user);
    return 0;
}

}  // namespace

// Records made together form one array and get their index added to the name, while a single
// record keeps the plain name. The array is deleted with the count it was made with.
TEST(FaceModel, CreateNamesRecordsAndSetsDefaults) {
    Face* three = FaceCreate(nullptr, "m", 3);
    EXPECT_STREQ(three[0].name, "m:0");
    EXPECT_STREQ(three[2].name, "m:2");
    EXPECT_EQ(three[1].flags, 0x9u);
    EXPECT_EQ(three[1].version, 0);
    EXPECT_EQ(three[1].up[2], 1.0f);
    EXPECT_EQ(three[1].ni, 1);
    EXPECT_STREQ(three[0].slots[1].typeName, "Zones");
    EXPECT_EQ(three[0].slots[0].lineColor, 0xFF0000FFu);
    EXPECT_EQ(three[0].slots[2].lineColor, 0x00FF00FFu);
    EXPECT_EQ(three[0].slots[2].lineWidth, 1);
    FaceDelete(three, 3);
    ModelHolder one;
    EXPECT_STREQ(one.model->name, "m");
}

// The text is a row of entries, each a star, a key, a bar and a value that runs to the next star
// or the end. "Title" fails because a 1 follows it and not a bar; "North" fails because it is a
// value. Answers are copies that the caller frees.
TEST(FaceModel, InfoLookupNeedsTheKeyFollowedByBar) {
    ModelHolder h;
    h.model->info = MemStrDup("*Title1|North*Units|m");
    char* units = FaceGetInfo(h.model, "Units");
    ASSERT_NE(units, nullptr);
    EXPECT_STREQ(units, "m");
    MemFree(units);
    char* title = FaceGetInfo(h.model, "Title1");
    EXPECT_STREQ(title, "North");
    MemFree(title);
    EXPECT_EQ(FaceGetInfo(h.model, "Title"), nullptr);
    EXPECT_EQ(FaceGetInfo(h.model, "North"), nullptr);
}

TEST(FaceModel, VolumeTypesAnswerNoneOutOfRange) {
    ModelHolder h;
    const char* names[] = {"A", nullptr, "C"};
    // The data is read in steps of the size given to FaceSetVolTypes, here 4 bytes, so entry 1 is
    // the value 20.
    int32_t data[] = {10, 20, 30};
    FaceSetVolTypes(h.model, 1, 3, names, data, 4);
    // A null name still counts as an entry, so the count stays 3.
    EXPECT_EQ(FaceSetVolTypeCount(h.model, 1), 3u);
    char* name = FaceGetVolTypeName(h.model, 1, 2);
    EXPECT_STREQ(name, "C");
    MemFree(name);
    EXPECT_EQ(FaceGetVolTypeName(h.model, 1, 1), nullptr) << "a none name";
    EXPECT_EQ(FaceGetVolTypeName(h.model, 1, 3), nullptr) << "entry past the count";
    EXPECT_EQ(FaceGetVolTypeName(h.model, 3, 0), nullptr) << "slot above 2";
    ASSERT_NE(FaceGetVolTypeData(h.model, 1, 1), nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(FaceGetVolTypeData(h.model, 1, 1)), 20);
    // Nothing was set in slot 0, so even its entry 0 has no data.
    EXPECT_EQ(FaceGetVolTypeData(h.model, 0, 0), nullptr);
}

// The model cube runs from -1 to 1 on each axis. For the x range 100 to 300 the matrix gives 200 +
// 100 * x, so -1 goes to 100 and 1 to 300.
TEST(FaceModel, MatrixMapsModelCubeOntoTheSpaceBox) {
    ModelHolder h;
    SpaceSetBox(&h.model->space, 100, 300, 10, 20, -5, 5, false);
    // Called after the box is set, because the box is what the matrix maps onto.
    FaceCalMatrix(h.model);
    double m[16];
    FaceGetMatrix(h.model, m);
    double points[6] = {-1, -1, -1, 1, 1, 1};
    // Transforms in place; the last argument counts points of three doubles, not doubles.
    MatrixTransformPoints(m, points, 2);
    EXPECT_DOUBLE_EQ(points[0], 100);
    EXPECT_DOUBLE_EQ(points[1], 10);
    EXPECT_DOUBLE_EQ(points[2], -5);
    EXPECT_DOUBLE_EQ(points[3], 300);
    EXPECT_DOUBLE_EQ(points[4], 20);
    EXPECT_DOUBLE_EQ(points[5], 5);
    double inverse[16];
    FaceGetInvMatrix(h.model, inverse);
    // The centre of the box, which the inverse has to bring back to the origin. The comparison
    // allows for rounding in the inversion.
    double back[3] = {200, 15, 0};
    MatrixTransformPoints(inverse, back, 1);
    EXPECT_NEAR(back[0], 0, 1e-12);
    EXPECT_NEAR(back[1], 0, 1e-12);
    double lengths[3];
    FaceGetAxisLengths(h.model, lengths);
    // These are half the box's extents, because the cube is 2 wide: (300 - 100) / 2 = 100 and (5 -
    // -5) / 2 = 5.
    EXPECT_DOUBLE_EQ(lengths[0], 100);
    EXPECT_DOUBLE_EQ(lengths[2], 5);
}

// The counts are blocks, zones per block and properties. Three fixed volumes come first, so the
// total is 3 + 2 + 2 * 3 = 11, all in one array linked by child, next and parent.
TEST(VolumeTree, CreateBuildsBlocksAndZones) {
    uint32_t counts[3] = {2, 3, 0};
    int total = 0;
    Vol* tree = VolTreeCreate(counts, &total);
    ASSERT_EQ(total, 11);
    EXPECT_EQ(VolTreeCount(tree), 11);
    EXPECT_EQ(VolType(&tree[0]), kVolModelRoot);
    EXPECT_EQ(VolType(&tree[1]), kVolExterior);
    EXPECT_EQ(tree[1].flags & kVolShowMask, 0u) << "the exterior is not shown";
    EXPECT_EQ(VolType(&tree[2]), kVolHierarchyRoot);
    EXPECT_EQ(tree[0].child, &tree[1]);
    EXPECT_EQ(tree[1].next, &tree[2]);
    int blocks = 0;
    for (Vol* block = tree[2].child; block; block = block->next, ++blocks) {
        EXPECT_EQ(VolType(block), kVolFaultBlock);
        EXPECT_EQ(block->id, blocks);
        EXPECT_EQ(block->parent, &tree[2]);
        int zones = 0;
        for (Vol* zone = block->child; zone; zone = zone->next, ++zones) {
            EXPECT_EQ(VolType(zone), kVolZone);
            // Numbers start again at 0 in each block, so a zone is identified by its block
            // together with its id.
            EXPECT_EQ(zone->id, zones);
            EXPECT_EQ(zone->parent, block);
            EXPECT_EQ(zone->flags & kVolShowMask, kVolShowMask);
        }
        EXPECT_EQ(zones, 3);
    }
    EXPECT_EQ(blocks, 2);
    // -1 stands for any type and any id. Both mark and unmark return how many volumes they
    // matched.
    EXPECT_EQ(VolTreeMark(tree, -1, -1), 11) << "marking everything counts the tree";
    EXPECT_EQ(VolTreeUnmark(tree, kVolZone, 1), 2) << "zone 1 in each block";
    // The search goes down before it answers, so a marked parent comes after its first marked
    // descendant.
    EXPECT_EQ(VolTreeFindMarked(tree), &tree[1]) << "the exterior: the root's first child, childless";
    EXPECT_EQ(VolTreeFindMarked(tree[2].child), tree[2].child->child) << "a block's first zone before the block";
    VolTreeUnmark(tree, -1, -1);
    EXPECT_EQ(VolTreeFindMarked(tree), nullptr);
    // The volumes are one array, so the whole tree goes in one call with its total.
    VolDelete(tree, total);
}

// A zone count of 0 leaves that level out instead of leaving the blocks empty: each of the two
// blocks gets the 4 properties directly, which makes 3 + 2 + 8 volumes.
TEST(VolumeTree, PropertiesWithoutZonesHangUnderBlocks) {
    uint32_t counts[3] = {2, 0, 4};
    int total = 0;
    Vol* tree = VolTreeCreate(counts, &total);
    EXPECT_EQ(total, 3 + 2 + 8);
    for (Vol* block = tree[2].child; block; block = block->next) {
        int properties = 0;
        for (Vol* p = block->child; p; p = p->next, ++properties) EXPECT_EQ(VolType(p), kVolProperty);
        EXPECT_EQ(properties, 4);
    }
    VolDelete(tree, total);
}

TEST(VolumeTree, VisitMarkedCallsEachMarkedVolumeOfTheType) {
    uint32_t counts[3] = {2, 3, 0};
    int total = 0;
    Vol* tree = VolTreeCreate(counts, &total);
    VolTreeMark(tree, -1, -1);
    int calls = 0;
    EXPECT_EQ(VolTreeVisitMarked(tree, kVolZone, countCalls, &calls), 0);
    EXPECT_EQ(calls, 6);
    // The three zones of block 1 keep their own marks, but the visit does not go below an unmarked
    // block, so 3 of the 6 calls remain.
    VolTreeUnmark(tree, kVolFaultBlock, 1);
    calls = 0;
    VolTreeVisitMarked(tree, kVolZone, countCalls, &calls);
    EXPECT_EQ(calls, 3) << "the zones of an unmarked block are not visited";
    // The visitor answers 1, yet the visit returns kStatusError: a nonzero answer is turned into
    // that status and not passed on.
    auto failing = [](Vol*, void*) { return 1; };
    EXPECT_EQ(VolTreeVisitMarked(tree, -1, failing, nullptr), kStatusError);
    VolDelete(tree, total);
}

TEST(VolumeTree, SetFlagsKeyAndDrawMode) {
    ModelHolder h;
    const char* blocks[] = {"A", "B"};
    FaceSetVolTypes(h.model, 0, 2, blocks, nullptr, 0);
    // Null names and null data are accepted; the count alone is enough for the tree to get three
    // zones per block.
    FaceSetVolTypes(h.model, 1, 3, nullptr, nullptr, 0);
    FaceBuildVolTree(h.model);
    ASSERT_NE(h.model->tree, nullptr);
    Vol* block = h.model->tree[2].child;
    VolTreeSetKey(block, 0x11223344u);
    EXPECT_EQ(block->child->next->key, 0x11223344u);
    EXPECT_EQ(block->next->key, 0u) << "a sibling is not in the subtree";
    // A last argument of 0 clears the flag in the whole subtree.
    VolTreeSetFlags(block, kVolSmooth, 0);
    EXPECT_EQ(block->child->flags & kVolSmooth, 0u);
    // Slot 1 controls the zone lines and leaves the fault lines alone. The second block is checked
    // because the calls above did not touch it, so the mode must reach the whole tree.
    FaceSetDrawMode(h.model, 1, 0);
    EXPECT_EQ(block->next->child->flags & kVolZoneLines, 0u);
    EXPECT_EQ(block->next->child->flags & kVolFaultLines, kVolFaultLines);
    FaceSetDrawMode(h.model, 1, 1);
    EXPECT_EQ(block->next->child->flags & kVolZoneLines, kVolZoneLines);
}

TEST(VolumeTree, ListAddAndSetUsed) {
    ModelHolder h;
    uint32_t counts[3] = {1, 2, 0};
    int total = 0;
    h.model->tree = VolTreeCreate(counts, &total);
    // The tree is attached by hand here, so the model has to be told its size too; VolSetUsed
    // sizes its table by it, as the count check below shows.
    h.model->volumeCount = total;
    Vol* zone = h.model->tree[2].child->child;
    // Only the addresses of these surfaces are used as list entries, so their contents are never
    // set up.
    Surf surfaces[10];
    for (int i = 0; i < 10; ++i) EXPECT_EQ(VolListAdd(zone, &surfaces[i]), i);
    // A surface already in the list gives its old position, 3, and the count stays 10.
    EXPECT_EQ(VolListAdd(zone, &surfaces[3]), 3) << "already present";
    EXPECT_EQ(zone->firstCount, 10);
    EXPECT_TRUE(zone->flags & kVolOwnsFirstList);
    int first = VolSetUsed(h.model, zone);
    // Asking again returns the same position and adds no second entry, which the loop below
    // confirms by counting the zone in the table.
    EXPECT_EQ(VolSetUsed(h.model, zone), first);
    EXPECT_EQ(h.model->usedVolumeCount, static_cast<uint32_t>(total));
    int used = 0;
    for (uint32_t i = 0; i < h.model->usedVolumeCount; ++i) used += h.model->usedVolumes[i] == zone;
    EXPECT_EQ(used, 1);
    EXPECT_NE(VolSetUsed(h.model, zone->next), first);
}

TEST(VolumeTreeDeathTest, ZeroCountsAreErrors) {
    EXPECT_EXIT(VolCreate(nullptr, 0), ::testing::ExitedWithCode(255), "Error:VolCreate: Invalid number 0");
    EXPECT_EXIT(FaceCreate(nullptr, nullptr, 0), ::testing::ExitedWithCode(255), "Error:FaceCreate: Invalid number 0");
}
