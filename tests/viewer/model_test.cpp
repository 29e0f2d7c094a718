// The model base class, its ring lists and the list of loaded data files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "model/model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/view_params.h"

namespace fs = std::filesystem;

namespace {

// Makes a directory with a random name for one test and deletes it with everything in it when the
// object goes out of scope. Links that tests create inside it are removed as links; their targets
// are not followed.
class TempDir {
public:
    TempDir() {
        std::random_device seed;
        path_ = fs::temp_directory_path() / ("quarry-model-" + std::to_string(seed()));
        fs::create_directories(path_);
        // Links in the path of the temporary directory itself are resolved here, so path() has the
        // one spelling that tests compare with a model's directory and fullPath. This has to
        // follow create_directories, because canonical throws for a path that does not exist.
        path_ = fs::canonical(path_);
    }
    ~TempDir() {
        // The error_code form reports a failure here instead of throwing from the destructor.
        std::error_code error;
        fs::remove_all(path_, error);
    }
    std::string file(const std::string& name, const std::string& text = "x\n") const {
        // The unnamed stream is closed at the end of this statement, so the text and the
        // modification time are on disk before the caller gets the path. An existing file of that
        // name is overwritten.
        std::ofstream(path_ / name) << text;
        return (path_ / name).string();
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Records the order in which models are deleted.
std::vector<std::string>* gDeleted = nullptr;
// Writes its tag to gDeleted as it is destroyed. The list code deletes through Model pointers, so
// this relies on Model's destructor being virtual.
class TracedModel : public Model {
public:
    explicit TracedModel(const char* path, std::string tag) : Model(path), tag_(std::move(tag)) {}
    ~TracedModel() override {
        if (gDeleted) gDeleted->push_back(tag_);
    }

private:
    std::string tag_;
};

// Collects the entries between the holder and its sentinel in ring order, leaving both of them
// out. In an empty list holder->next is the sentinel already, so the result is empty.
std::vector<Model*> entries(const Model* holder) {
    std::vector<Model*> out;
    for (Model* m = holder->next; m != holder->sentinel(); m = m->next) out.push_back(m);
    return out;
}

}  // namespace

TEST(ModelTest, NullPathModelIsAnEmptyRingOfOne) {
    Model m(nullptr);
    EXPECT_TRUE(m.path.empty());
    EXPECT_TRUE(m.fullPath.empty());
    EXPECT_EQ(0, m.fileKind);
    EXPECT_EQ(0, m.primaryType);
    EXPECT_EQ(0u, m.timeStamp);
    // A model outside a list points to itself in all three links, never to null, so code walking a
    // ring must stop at a known node and not at a null pointer.
    EXPECT_EQ(&m, m.owner);
    EXPECT_EQ(&m, m.next);
    EXPECT_EQ(&m, m.previous);
    EXPECT_EQ(1, m.shownFlag);
    EXPECT_EQ(0, m.primaryFlag);
    EXPECT_FLOAT_EQ(1.0f, m.scale[2]);
    EXPECT_DOUBLE_EQ(-0.5, m.normalizedMinimum[1]);
    EXPECT_DOUBLE_EQ(1.0, m.maximum[0]);
}

TEST(ModelTest, ConstructorRecordsPathDirectoryKindAndTime) {
    TempDir dir;
    std::string path = dir.file("wells.pdat");
    Model m(path.c_str());
    EXPECT_EQ(path, m.path);
    EXPECT_EQ(dir.path().string(), m.directory);
    EXPECT_EQ(dir.path().string() + "/wells.pdat", m.fullPath);
    EXPECT_EQ(71, m.fileKind);
    EXPECT_EQ(25, m.primaryType);
    EXPECT_NE(0u, m.timeStamp);

    // This file is never written, yet the primary type is still set: it comes from the name, while
    // the time stamp needs the file.
    Model grid((dir.path() / "g.3grd").string().c_str());
    EXPECT_EQ(6, grid.primaryType);
    EXPECT_EQ(0u, grid.timeStamp) << "a file that does not exist has no time stamp";
}

TEST(ModelTest, EmptyListCountsNothing) {
    // The holder has to come from new, because destroyList deletes it along with the sentinel and
    // the entries.
    Model* holder = new Model(nullptr);
    holder->initList();
    EXPECT_EQ(0, holder->count());
    EXPECT_EQ(nullptr, holder->nth(0));
    EXPECT_TRUE(entries(holder).empty());
    EXPECT_EQ(holder, holder->sentinel()->next);
    EXPECT_EQ(holder, holder->sentinel()->previous);
    EXPECT_EQ(holder, holder->sentinel()->owner);
    Model::destroyList(holder);
}

TEST(ModelTest, AppendInsertAndNth) {
    Model* holder = new Model(nullptr);
    holder->initList();
    Model* a = holder->append(new Model(nullptr));
    Model* c = holder->append(new Model(nullptr));
    // insertBefore returns the model it was given and, like append, leaves it owned by the holder.
    // The ring now runs holder, a, b, c, sentinel and back to holder.
    Model* b = c->insertBefore(new Model(nullptr));
    EXPECT_EQ(3, holder->count());
    EXPECT_EQ((std::vector<Model*>{a, b, c}), entries(holder));
    EXPECT_EQ(a, holder->nth(-4)) << "a negative index gives the first entry";
    EXPECT_EQ(c, holder->nth(2));
    // An index equal to the count gives null and not the sentinel that stands at that place in the
    // ring.
    EXPECT_EQ(nullptr, holder->nth(3));
    for (Model* m : {a, b, c}) EXPECT_EQ(holder, m->owner);
    EXPECT_EQ(holder, holder->sentinel()->next);
    EXPECT_EQ(c, holder->sentinel()->previous);
    EXPECT_EQ(holder->sentinel(), holder->previous);
    // Deleting an entry takes it out of the ring.
    delete b;
    // The destructor joins the neighbours, so the later destroyList meets only a and c and does
    // not delete b a second time.
    EXPECT_EQ((std::vector<Model*>{a, c}), entries(holder));
    Model::destroyList(holder);
}

TEST(ModelTest, DestroyListDeletesSentinelThenEntriesLastToFirst) {
    std::vector<std::string> deleted;
    gDeleted = &deleted;
    Model* holder = new TracedModel(nullptr, "holder");
    holder->initList();
    // Replace the plain sentinel by a traced one so its deletion is seen too.
    Model* end = holder->sentinel();
    // The new node goes in before the old sentinel, which is then unlinked and deleted. That
    // leaves the traced node last in the ring, just before the holder, where sentinel() finds it.
    Model* tracedEnd = new TracedModel(nullptr, "sentinel");
    end->insertBefore(tracedEnd);
    end->unlink();
    delete end;
    tracedEnd->owner = holder;
    ASSERT_EQ(tracedEnd, holder->sentinel());
    // Each append goes in just before the sentinel, so the ring reads one, two, three, sentinel.
    // Deleting backwards from the end gives the order expected below, with the holder last.
    for (const char* tag : {"one", "two", "three"}) holder->append(new TracedModel(nullptr, tag));
    ASSERT_EQ(3, holder->count());
    Model::destroyList(holder);
    // Recording stops before the local vector goes away, since a TracedModel destroyed later would
    // otherwise write to it.
    gDeleted = nullptr;
    EXPECT_EQ((std::vector<std::string>{"sentinel", "three", "two", "one", "holder"}), deleted);
}

// Needs a file system that tells a.dat from A.dat, since the two must be separate files here. The
// file link's relative target is resolved from the link's own directory, and "alias" leads back to
// the directory that holds it.
TEST(ModelTest, FindByFileNameAndSameFileKnowAFileByWhatItIsNotByItsSpelling) {
    TempDir dir;
    std::string lower = dir.file("a.dat");
    std::string upper = dir.file("A.dat");
    fs::create_symlink("a.dat", dir.path() / "lnk.dat");
    fs::create_hard_link(lower, dir.path() / "hard.dat");
    fs::create_directory_symlink(".", dir.path() / "alias");
    Model* holder = new Model(nullptr);
    holder->initList();
    Model* a = holder->append(new Model(lower.c_str()));
    Model* b = holder->append(new Model(upper.c_str()));
    EXPECT_EQ(a, holder->findByFileName(lower.c_str()));
    EXPECT_EQ(b, holder->findByFileName(upper.c_str()));
    EXPECT_EQ(nullptr, holder->findByFileName((dir.path() / "A.DAT").string().c_str()));
    EXPECT_EQ(nullptr, holder->findByFileName(nullptr));
    // Each spelling of a.dat's name, and names of other files.
    const struct {
        std::string name;
        int same;
    } cases[] = {
        {lower, 1},
        {(dir.path() / "lnk.dat").string(), 1},
        {(dir.path() / "hard.dat").string(), 1},
        {(dir.path() / "alias" / "a.dat").string(), 1},
        {upper, 0},
        {(dir.path() / "A.DAT").string(), 0},
        {(dir.path() / "b.dat").string(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.same, a->isSameFile(c.name.c_str())) << c.name;
        // The lookup must agree with isSameFile: lnk.dat finds a, A.dat finds its own entry b, and
        // b.dat, which was never made, finds nothing.
        EXPECT_EQ(c.same ? a : (c.name == upper ? b : nullptr), holder->findByFileName(c.name.c_str())) << c.name;
    }
    // A rewritten file is no longer the same.
    fs::last_write_time(lower, fs::last_write_time(lower) + std::chrono::seconds(10));
    // Path and text are as before and only the modification time has moved, so the time recorded
    // by the model must take part in the comparison.
    EXPECT_EQ(0, a->isSameFile(lower.c_str()));
    Model::destroyList(holder);
}

// ---------------------------------------------------------------------------------------
// The data-file list
// ---------------------------------------------------------------------------------------

namespace {

int gLoads = 0;
bool gFailLoads = false;

// Takes the place of the real loader through gSceneHooks and counts its calls in gLoads, which
// lets a test tell a file that was refused before loading from one that was loaded.
Model* fakeLoad(Model*, const char* path, int, int, int, std::string& message, int& status) {
    ++gLoads;
    if (gFailLoads) {
        message = std::string("cannot read ") + path;
        status = 2;
        // A failed load still hands back a model, so addDataFile cannot judge success by a null
        // pointer alone.
        return new Model(path);
    }
    status = 7;
    return new Model(path);
}

// Starts each test with blank scene hooks except for the fake loader. The file cycle's entry is
// saved by its member initializer, before SetUp runs, and a test may then point gFileCycle at an
// object of its own.
class DataFileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = gSceneHooks;
        gSceneHooks = SceneHooks{};
        gSceneHooks.loadDataFile = fakeLoad;
        gLoads = 0;
        gFailLoads = false;
    }
    void TearDown() override {
        // The list goes while the test's hooks are still in place. It may be null already, as
        // after a test that destroyed it itself.
        destroyDataFileList(gDataFileList);
        gSceneHooks = saved_;
        gFileCycle = savedEntry_;
    }
    SceneHooks saved_;
    FileCycle* savedEntry_ = gFileCycle;
    TempDir dir_;
};

}  // namespace

TEST_F(DataFileListTest, AddingTheSameUnchangedFileTwiceKeepsOneEntry) {
    std::string path = dir_.file("points.dat");
    int status = -1;
    std::string message;
    const float savedExaggeration = gModelBounds.zExaggeration;
    // A new model's scale is 1, so finding 4 in the entry shows that the value came from the
    // scene.
    gModelBounds.zExaggeration = 4.0f;
    Model* first = addDataFile(path.c_str(), 0, 0, status, message);
    // Put back before the assertion, because a failing ASSERT leaves the test at once.
    gModelBounds.zExaggeration = savedExaggeration;
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(kDataFileAdded, status);
    EXPECT_FLOAT_EQ(4.0f, first->scale[2]) << "a new data file takes the scene's Z exaggeration";
    // Null is no error by itself here: the status says that the file is already loaded, and gLoads
    // staying at 1 shows that it was not read again.
    EXPECT_EQ(nullptr, addDataFile(path.c_str(), 0, 0, status, message));
    EXPECT_EQ(kDataFileUnchanged, status);
    EXPECT_EQ(1, gDataFileList->count());
    EXPECT_EQ(1, gLoads);

    // A rewritten file replaces the old entry.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(10));
    Model* second = addDataFile(path.c_str(), 0, 0, status, message);
    EXPECT_EQ(kDataFileAdded, status);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1, gDataFileList->count());
    EXPECT_EQ(second, gDataFileList->nth(0));
}

TEST_F(DataFileListTest, PrimaryModelIsNotAddedAgain) {
    std::string path = dir_.file("primary.dat");
    dir_.file("PRIMARY.dat");
    fs::create_directory_symlink(dir_.path(), dir_.path() / "alias");
    fs::create_symlink("primary.dat", dir_.path() / "lnk.dat");
    // The file cycle's entry names the file through a linked directory.
    FileCycle entry("primary.dat", (dir_.path() / "alias").c_str());
    gFileCycle = &entry;
    // The primary model's file however spelled, and then a file whose name differs in letter
    // case only: another file, which loads.
    const struct {
        std::string name;
        int loads;
    } cases[] = {
        {path, 0},
        {(dir_.path() / "lnk.dat").string(), 0},
        {(dir_.path() / "alias" / "alias" / "primary.dat").string(), 0},
        {(dir_.path() / "PRIMARY.dat").string(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted afresh for each name, so every case expects exactly 0 or 1 loads. A failed load
        // also ends in kDataFileNotAdded, and only this count shows that the loader was never
        // asked.
        gLoads = 0;
        int status = -1;
        std::string message = "untouched";
        Model* added = addDataFile(c.name.c_str(), 0, 0, status, message);
        EXPECT_EQ(c.loads, gLoads);
        EXPECT_EQ(c.loads ? kDataFileAdded : kDataFileNotAdded, status);
        EXPECT_EQ(c.loads != 0, added != nullptr);
    }
}

// Names that differ in letter case are two files: adding the second keeps the first, and
// adding the first again by a link finds it already loaded.
TEST_F(DataFileListTest, ACaseVariantIsAnotherFileAndALinkTheSameOne) {
    std::string lower = dir_.file("pts.dat");
    std::string upper = dir_.file("PTS.dat");
    fs::create_symlink("pts.dat", dir_.path() / "lnk.dat");
    int status = -1;
    std::string message;
    Model* first = addDataFile(lower.c_str(), 0, 0, status, message);
    ASSERT_NE(nullptr, first);
    Model* second = addDataFile(upper.c_str(), 0, 0, status, message);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(kDataFileAdded, status);
    EXPECT_EQ(2, gDataFileList->count()) << "the case variant replaced the first file";
    // The link leads to the first of two entries, so the search has to look through the whole list
    // and not just at the latest file.
    EXPECT_EQ(nullptr, addDataFile((dir_.path() / "lnk.dat").c_str(), 0, 0, status, message));
    EXPECT_EQ(kDataFileUnchanged, status);
    EXPECT_EQ(2, gDataFileList->count());
    EXPECT_EQ(2, gLoads);
}

TEST_F(DataFileListTest, FailedLoadOfTheOnlyFileDestroysTheList) {
    std::string path = dir_.file("bad.dat");
    gFailLoads = true;
    int status = -1;
    std::string message;
    EXPECT_EQ(nullptr, addDataFile(path.c_str(), 0, 0, status, message));
    EXPECT_EQ(kDataFileNotAdded, status);
    EXPECT_NE(std::string::npos, message.find("cannot read")) << message;
    // A list left without entries is removed altogether, so users of gDataFileList must expect
    // null and not a list that counts 0.
    EXPECT_EQ(nullptr, gDataFileList);

    gFailLoads = false;
    std::string good = dir_.file("good.dat");
    ASSERT_NE(nullptr, addDataFile(good.c_str(), 0, 0, status, message));
    gFailLoads = true;
    EXPECT_EQ(nullptr, addDataFile(path.c_str(), 0, 0, status, message));
    ASSERT_NE(nullptr, gDataFileList) << "a list with other files stays";
    EXPECT_EQ(1, gDataFileList->count());
}

TEST_F(DataFileListTest, CreateAndDestroyClearTheHandles) {
    gDataFileList = createDataFileList();
    EXPECT_EQ(1, gDataListIsNew);
    // Both handles point at an entry that the list owns. Destroying the list must reset them, or
    // they would point at a deleted model.
    gActiveEditFile = gDataFileList->append(new Model(nullptr));
    gPrimaryDataFile = gActiveEditFile;
    refreshDataFileKeys();
    EXPECT_EQ(0, gDataListIsNew);
    EXPECT_EQ(1, setCurrentDataFile(gActiveEditFile, 0));
    EXPECT_EQ(0, destroyDataFileList(gDataFileList));
    EXPECT_EQ(nullptr, gDataFileList);
    EXPECT_EQ(nullptr, gActiveEditFile);
    EXPECT_EQ(nullptr, gPrimaryDataFile);
}

TEST(DataFileExtents, WidenedByFivePercentOfEachRange) {
    Model m(nullptr);
    m.minimum[0] = 100;
    m.maximum[0] = 200;
    m.minimum[1] = -10;
    m.maximum[1] = 10;
    m.minimum[2] = 5;
    m.maximum[2] = 5;
    double e[6];
    widenedDataExtents(&m, e);
    // The margin is added at both ends: x has a range of 100, so 5 each way gives 95 to 205; y has
    // a range of 20, so 1 each way gives -11 to 11. The z range is zero and stays flat at 5.
    const double expected[6] = {95, 205, -11, 11, 5, 5};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(expected[i], e[i]) << "extent " << i;
}

namespace {
// Six different values, so that any mix-up in their order shows. Returning 1 tells the caller that
// the extents were supplied.
int vueBounds(double extents[6]) {
    const double given[6] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) extents[i] = given[i];
    return 1;
}
}  // namespace

TEST(DataFileExtents, BecomeTheModelExtentsAndGridCounts) {
    const ModelBounds savedBounds = gModelBounds;
    const GridCutState savedCut = gGridCut;
    SceneHooks savedHooks = gSceneHooks;
    // With no vue hook set, the extents come from the data file, widened as above: x from 0 to 100
    // becomes -5 to 105, and the upper z of 10 becomes 11.
    gSceneHooks = SceneHooks{};
    Model m(nullptr);
    m.minimum[0] = 0;
    m.maximum[0] = 100;
    m.minimum[1] = 0;
    m.maximum[1] = 20;
    m.minimum[2] = -10;
    m.maximum[2] = 10;
    setExtentsFromDataFile(&m);
    EXPECT_DOUBLE_EQ(-5, gModelBounds.minimum[0]);
    EXPECT_DOUBLE_EQ(105, gModelBounds.maximum[0]);
    EXPECT_DOUBLE_EQ(11, gModelBounds.maximum[2]);
    EXPECT_EQ(100, gGridCut.nodeCount[1]);

    // Once the hook supplies bounds they replace those of the data file, unwidened: x starts at
    // exactly 1.
    gSceneHooks.takeVueModelBounds = vueBounds;
    setExtentsFromDataFile(&m);
    EXPECT_DOUBLE_EQ(1, gModelBounds.minimum[0]);
    EXPECT_DOUBLE_EQ(4, gModelBounds.maximum[1]) << "the six values of a vue file are x min, x max, y min ...";
    // The checks above are EXPECTs, which let the test run on after a failure, so these globals
    // are put back for the tests that follow.
    gSceneHooks = savedHooks;
    gModelBounds = savedBounds;
    gGridCut = savedCut;
}
