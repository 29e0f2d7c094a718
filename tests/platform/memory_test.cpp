#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <algorithm>
#include <cstdint>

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

namespace {

long residentPages() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  long size = 0, resident = -1;
  if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2) resident = -1;
  std::fclose(statm);
  return resident;
}

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Warms 48 MB, waits until it is resident, then allocates and writes 16 MB in 64 KB blocks.
// Exit status 0 when that took fewer than a tenth of a fault per page (unwarmed, every page
// faults once); the figures go to standard error.
int warmThenWrite() {
  platformKeepFreedMemory(size_t{512} << 20);
  constexpr size_t kWarm = size_t{48} << 20;
  const long pageBytes = sysconf(_SC_PAGESIZE);
  const long before = residentPages();
  platformWarmHeap(kWarm);
  // Mapping 48 MB ahead takes some tens of milliseconds on the warming thread.
  const long wanted = before + static_cast<long>(kWarm / pageBytes) * 9 / 10;
  for (int i = 0; i < 500 && residentPages() < wanted; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Then until the thread has done (the resident size stops growing).
  for (long last = -1; residentPages() != last;) {
    last = residentPages();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  if (before <= 0 || residentPages() < wanted) {
    std::fprintf(stderr, "the warmed heap did not become resident: %ld pages, wanted %ld\n", residentPages(), wanted);
    return 2;
  }
  constexpr size_t kBlock = size_t{64} << 10;
  constexpr int kBlocks = 256;
  std::vector<void*> blocks;
  const long faultsBefore = minorFaults();
  for (int i = 0; i < kBlocks; ++i) {
    void* block = std::malloc(kBlock);
    if (block == nullptr) return 3;
    std::memset(block, 1, kBlock);
    blocks.push_back(block);
  }
  const long faults = minorFaults() - faultsBefore;
  for (void* block : blocks) std::free(block);
  const long pages = static_cast<long>(kBlock * kBlocks / pageBytes);
  std::fprintf(stderr, "%ld faults for %ld pages\n", faults, pages);
  return faults < pages / 10 ? 0 : 1;
}

// Warming more than the policy keeps would hand the whole warmed top back to the system at
// once: what is warmed stays within the policy. Exit status 0 when a 48 MB warmth under a
// 24 MB policy left between 8 and 24 MB more resident.
int warmBeyondWhatIsKept() {
  platformKeepFreedMemory(size_t{24} << 20);
  const long pageBytes = sysconf(_SC_PAGESIZE);
  const long before = residentPages();
  platformWarmHeap(size_t{48} << 20);
  for (long last = -1; residentPages() != last;) {
    last = residentPages();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const long grown = residentPages() - before;
  std::fprintf(stderr, "grew by %ld pages\n", grown);
  const long megabyte = (1L << 20) / pageBytes;
  return before > 0 && grown >= 8 * megabyte && grown <= 24 * megabyte ? 0 : 1;
}

// The heap is not trimmed while a warming thread reads its pages; once it is done, the
// policy's trimming holds again. Warms 8 MB under a 24 MB policy, then frees 96 MB of heap
// blocks until the free top goes back to the system (the resident size falls below what the
// blocks added), for up to five seconds. Exit status 0 when it did.
int trimmedAgainAfterWarming() {
  platformKeepFreedMemory(size_t{24} << 20);
  const long pageBytes = sysconf(_SC_PAGESIZE);
  const long megabyte = (1L << 20) / pageBytes;
  platformWarmHeap(size_t{8} << 20);
  constexpr size_t kBlock = size_t{64} << 10;
  constexpr int kBlocks = 96 * 16;
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::vector<void*> blocks;
    for (int i = 0; i < kBlocks; ++i) {
      void* block = std::malloc(kBlock);
      if (block == nullptr) return 3;
      std::memset(block, 1, kBlock);
      blocks.push_back(block);
    }
    const long full = residentPages();
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) std::free(*block);
    const long after = residentPages();
    if (full > 0 && after < full - 64 * megabyte) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::fprintf(stderr, "the free top was never given back\n");
  return 1;
}

}  // namespace

TEST(WarmHeap, TheHeapIsTrimmedAgainOnceWarmingIsDone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(trimmedAgainAfterWarming()), ::testing::ExitedWithCode(0), "");
}

TEST(WarmHeap, WhatIsWarmedStaysWithinWhatThePolicyKeeps) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(warmBeyondWhatIsKept()), ::testing::ExitedWithCode(0), "");
}

// The warmed heap becomes resident on its own thread, and the program's next allocations of
// that memory are then written without a page fault each. In a fresh process (the test's
// own heap would be the program's at start-up), not one that other tests have used.
TEST(WarmHeap, AllocationsAfterWarmingTouchMappedPages) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(warmThenWrite()), ::testing::ExitedWithCode(0), "");
}
