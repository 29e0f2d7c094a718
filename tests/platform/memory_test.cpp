#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/memory.h"

// Large blocks given back are kept whole, up to the policy's budget, and handed out again
// for the same size: a reloaded model fills memory that is already there.
TEST(LargeBlocks, GivenBackBlocksComeBackForTheirSizeWithinTheBudget) {
    platformKeepFreedMemory(2 * kLargeBlockUnit);
    std::vector<void*> first;
    for (int i = 0; i < 3; ++i) {
        void* block = platformAllocateLarge(kLargeBlockUnit);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargeBlockUnit, 0u);
        std::memset(block, i + 1, kLargeBlockUnit);  // every byte is the caller's
        first.push_back(block);
    }
    for (void* block : first) platformFreeLarge(block, kLargeBlockUnit);

    // Two fit the budget; they come back for the unit size, not for a larger size.
    void* larger = platformAllocateLarge(2 * kLargeBlockUnit);
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(std::count(first.begin(), first.end(), larger), 0);
    void* again[2] = {platformAllocateLarge(kLargeBlockUnit), platformAllocateLarge(kLargeBlockUnit)};
    for (void* block : again) {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::count(first.begin(), first.end(), block), 1) << "a kept block was not handed out again";
    }
    EXPECT_NE(again[0], again[1]);

    platformFreeLarge(larger, 2 * kLargeBlockUnit);
    for (void* block : again) platformFreeLarge(block, kLargeBlockUnit);
    platformKeepFreedMemory(0);  // lets go of the kept blocks
}

TEST(LargeBlocks, SizesThatAreNoMultipleOfTheUnitAreRefused) {
    EXPECT_EQ(platformAllocateLarge(0), nullptr);
    EXPECT_EQ(platformAllocateLarge(kLargeBlockUnit + 1), nullptr);
    platformFreeLarge(nullptr, kLargeBlockUnit);  // nothing happens
}
