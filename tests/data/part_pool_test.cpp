// The helper threads' job cutting and running.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "data/part_pool.h"

namespace {

// Every item in exactly one part, in order, found again by partOf; parts of at most `most`
// items, and once fewer than a round of them (slots parts of most) is left, parts of at
// most `least`.
TEST(PartPoolTest, PartsCoverEveryItemOnceAndShrinkInTheLastRound) {
    struct Case {
        uint64_t count, most, least;
        unsigned slots;
    } cases[] = {{0, 2048, 256, 7},      {1, 2048, 256, 7},         {255, 2048, 256, 7},    {2048 * 7, 2048, 256, 7},
                 {2048 * 7 + 1, 2048, 256, 7}, {193600, 2048, 256, 7}, {193600, 2048, 256, 1}, {5000000, 262144, 65536, 7},
                 {100, 10, 10, 3},       {100, 7, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " items, " + std::to_string(c.most) + "/" + std::to_string(c.least));
        const PartCuts cuts(c.count, c.most, c.least, c.slots);
        uint64_t next = 0;
        bool shrunk = false;
        for (uint32_t p = 0; p < cuts.parts(); ++p) {
            ASSERT_EQ(cuts.begin(p), next);
            ASSERT_GT(cuts.end(p), cuts.begin(p));
            EXPECT_EQ(cuts.partOf(cuts.begin(p)), p);
            EXPECT_EQ(cuts.partOf(cuts.end(p) - 1), p);
            const uint64_t size = cuts.end(p) - cuts.begin(p);
            EXPECT_LE(size, c.most);
            if (size < c.most || shrunk) {
                if (!shrunk) {
                    EXPECT_LE(c.count - cuts.begin(p), c.most * (c.slots ? c.slots : 1)) << "shrunk too early";
                }
                shrunk = true;
                EXPECT_LE(size, c.least);
            }
            next = cuts.end(p);
        }
        EXPECT_EQ(next, c.count);
        if (c.least < c.most && c.count > c.most * 2 * c.slots) {
            EXPECT_TRUE(shrunk) << "the last round is cut small";
        }
    }
}

// A job's parts are each done once, whatever thread takes them; a part that awaits an
// earlier part's result finds it.
TEST(PartPoolTest, EveryPartIsDoneOnce) {
    std::vector<std::atomic<int>> done(10000);
    for (int round = 0; round < 3; ++round) {
        auto work = [&](uint32_t part, unsigned slot) {
            EXPECT_LT(slot, PartPoolSlots());
            done[part].fetch_add(1, std::memory_order_relaxed);
        };
        PartPoolRun(static_cast<uint32_t>(done.size()), work);
        for (size_t p = 0; p < done.size(); ++p) ASSERT_EQ(done[p].load(), round + 1) << "part " << p;
    }
}

// A part that needs what an earlier part of the job writes waits for it: the first half of
// the parts write slowly, the second half read what they wrote.
TEST(PartPoolTest, LaterPartsAwaitEarlierOnes) {
    constexpr uint32_t kHalf = 64;
    for (int round = 0; round < 3; ++round) {
        std::vector<uint32_t> values(kHalf, 0);
        std::vector<std::atomic<bool>> written(kHalf);
        for (std::atomic<bool>& flag : written) flag.store(false);
        std::atomic<int> wrong{0};
        auto work = [&](uint32_t part, unsigned) {
            if (part < kHalf) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
                while (std::chrono::steady_clock::now() < until) {
                }
                values[part] = part * 3 + 1;
                written[part].store(true, std::memory_order_release);
                return;
            }
            const uint32_t earlier = part - kHalf;
            PartPoolAwait([&] { return written[earlier].load(std::memory_order_acquire); });
            if (values[earlier] != earlier * 3 + 1) wrong.fetch_add(1);
        };
        PartPoolRun(2 * kHalf, work);
        EXPECT_EQ(wrong.load(), 0) << "parts read what an earlier part had not yet written";
    }
}

}  // namespace
