// The synchronisation's exchange file names, listed types and clock.
#include <gtest/gtest.h>

#include "data/paths.h"
#include "platform/events.h"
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
