// The synchronisation's exchange file names, listed types and clock, and input files that
// another program is still writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/paths.h"
#include "platform/events.h"
#include "support/scratch_dir.h"
#include "support/view_state.h"
#include "viewer/shell/windows.h"
#include "viewer/state/sync.h"

TEST(SyncNames, ListedTypePerPrimaryType) {
    struct Case {
        int primary;
        int linked;
        int listed;
    };
    const Case cases[] = {{1, 0, 3}, {6, 0, 8}, {25, 0, 32}, {38, 0, 106}, {0, 0, 106},
                          {1, 1, 106}, {6, 1, 106}, {25, 1, 106}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.listed, syncInputFileType(c.primary, c.linked)) << c.primary << " linked " << c.linked;
    }
}

TEST(SyncNames, OwnNamesForIds12And123) {
    EXPECT_EQ("out/sv12_00001.vue", syncOutputName("out/", 12, 1, 38));
    EXPECT_EQ("out/sv123_00042.3gvue", syncOutputName("out/", 123, 42, 6));
    // The names are files of the listed type.
    EXPECT_EQ(8, getFileType(syncOutputName("out/", 123, 42, 6).c_str()));
    EXPECT_EQ(3, getFileType(syncOutputName("", 12, 7, 1).c_str()));
    EXPECT_EQ(32, getFileType(syncOutputName("", 12, 7, 25).c_str()));
    EXPECT_EQ(106, getFileType(syncOutputName("", 12, 7, 38).c_str()));
    // 12's files are not 123's, nor the other way round.
    EXPECT_TRUE(isOwnSyncFile("sv12_00001.vue", 12));
    EXPECT_FALSE(isOwnSyncFile("sv123_00001.vue", 12));
    EXPECT_FALSE(isOwnSyncFile("sv12_00001.vue", 123));
    EXPECT_TRUE(isOwnSyncFile("sv123_00001.vue", 123));
    EXPECT_FALSE(isOwnSyncFile("sv_00001.vue", 12));
    EXPECT_FALSE(isOwnSyncFile("view.vue", 12));
}

TEST(SyncClock, ElapsedSecondsCountFromTheStart) {
    startTimer();
    platformSleepMilliseconds(120);
    const float elapsed = elapsedSeconds();
    EXPECT_GE(elapsed, 0.115f);
    EXPECT_LT(elapsed, 2.0f);
}

// ---- files that another program is still writing -------------------------------------------

namespace {

class SyncInputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        testsupport::resetWindowRecords();
        setWorkArea(1280, 1024);
        resetDirectorySync();
        setSyncInputDir(scratch_.path());
    }
    void TearDown() override {
        resetDirectorySync();
        testsupport::resetWindowRecords();
    }
    static const WindowRecord& view() { return *getWindowRecord(gMainWindowId); }
    // Polls as the idle main loop does until a file is applied or the time is over: true
    // when one was applied.
    static bool appliedWithin(int milliseconds) {
        const unsigned long long end = platformMilliseconds() + static_cast<unsigned long long>(milliseconds);
        int waiting = 0;
        do {
            if (pollSyncInputDir(&waiting) == 1) return true;
            platformSleepMilliseconds(20);
        } while (platformMilliseconds() < end);
        return false;
    }

    testsupport::ScratchDir scratch_;
};

}  // namespace

TEST_F(SyncInputFiles, AFileStillBeingWrittenIsAppliedWholeOnceItStopsChanging) {
    const std::filesystem::path file = std::filesystem::path(scratch_.path()) / "slow.vue";
    std::ofstream out(file);
    out << "azimuth 100.0\n" << std::flush;
    EXPECT_FALSE(appliedWithin(400)) << "applied while it was being written";
    out << "inclination 60.0\n" << std::flush;
    EXPECT_FALSE(appliedWithin(400)) << "applied while it was being written";
    EXPECT_TRUE(std::filesystem::exists(file)) << "nothing is deleted before it is applied";
    out.close();
    ASSERT_TRUE(appliedWithin(3000));
    EXPECT_FLOAT_EQ(view().azimuth, 100.0f);
    EXPECT_FLOAT_EQ(view().inclination, 60.0f) << "the part written last was lost";
    EXPECT_FALSE(std::filesystem::exists(file));

    // Another viewer's exchange file is whole when it shows: applied at the first poll.
    std::ofstream(std::filesystem::path(scratch_.path()) / "sv999_00001.vue") << "azimuth 45.0\n";
    int waiting = 0;
    EXPECT_EQ(pollSyncInputDir(&waiting), 1);
    EXPECT_FLOAT_EQ(view().azimuth, 45.0f);
}
