#include <gtest/gtest.h>

#include <boost/dynamic_bitset.hpp>
#include <cmath>
#include <functional>
#include <vector>

#include "grid/grid_sv.h"

namespace {

// An owner that fills its grid when asked, or fails.
class FakeOwner : public GridIO {
public:
    int readBody(int argument) override {
        ++reads;
        lastArgument = argument;
        if (fill) fill();
        return status;
    }
    std::function<void()> fill;
    int status = 0;
    int reads = 0;
    int lastArgument = -1;
};

}  // namespace

// ---- Caches and nulls -----------------------------------------------------------------

TEST(NodeGrids, ScaledValuesExtremesAndNulls) {
    Grid16 grid(nullptr);
    grid.values = {0, 65535, 10};
    grid.scale = 2.0f;
    grid.offset = 1.0f;
    grid.flags = kGridNullsStale;  // as the file reader leaves it
    EXPECT_EQ(grid.minimum(), 1.0f);
    EXPECT_EQ(grid.maximum(), 21.0f);
    EXPECT_EQ(grid.nullCount(), 1u);
    EXPECT_TRUE(grid.hasNulls());
    EXPECT_EQ(grid.value(1), kGridHuge);
    EXPECT_EQ(grid.value(2), 21.0f);
    EXPECT_EQ(grid.value(3), kGridHuge) << "past the end";
    EXPECT_EQ(grid.count(), 3u);

    Grid16 negative(nullptr);
    negative.values = {0, 10};
    negative.scale = -1.0f;
    negative.flags = 0;
    EXPECT_EQ(negative.minimum(), -10.0f) << "a negative scale turns the raw order round";
    EXPECT_EQ(negative.maximum(), 0.0f);
}

TEST(NodeGrids, AllNullGridReportsHugeWithoutValues) {
    FakeOwner owner;
    Grid8 grid(&owner);
    grid.values.assign(6, kGrid8Null);
    grid.flags = kGridNullsStale;
    EXPECT_EQ(grid.countNulls(), 6);
    EXPECT_EQ(grid.flags & (kGridHasNulls | kGridAllNull | kGridNullsStale), kGridHasNulls | kGridAllNull);
    EXPECT_EQ(grid.minimum(), kGridHuge);
    EXPECT_EQ(grid.maximum(), kGridHuge);
    EXPECT_EQ(owner.reads, 0);

    // The header alone can say so, before any value is read.
    Grid8 header(&owner);
    header.applyHeaderNullCount(24, 24);
    EXPECT_EQ(header.minimum(), kGridHuge);
    EXPECT_EQ(owner.reads, 0) << "an all-null grid needs no values for its extremes";
}

TEST(NodeGrids, HeaderNullCounts) {
    struct Case {
        int64_t header;
        uint32_t flags;
        uint64_t count;
    };
    const Case cases[] = {
        {-1, kGridNullsStale, 0},                   // not counted: unknown, never "has nulls"
        {0, 0, 0},                                  // none
        {4, kGridHasNulls, 4},                      // some
        {10, kGridHasNulls | kGridAllNull, 10},     // all
        {11, kGridNullsStale, 0},                   // more than the grid has: unknown
    };
    for (const Case& c : cases) {
        Grid32 grid(nullptr);
        grid.flags = kGridHasNulls | kGridAllNull | kGridNullsStale;
        grid.applyHeaderNullCount(c.header, 10);
        EXPECT_EQ(grid.flags, c.flags) << c.header;
        EXPECT_EQ(grid.cachedNullCount, c.count) << c.header;
    }
}

TEST(NodeGrids, NullsToAndFromFile) {
    Grid32 grid(nullptr);
    grid.values = {kGridHuge, 3.0f};
    grid.flags = 0;
    EXPECT_EQ(grid.nullsToFile(), 0u) << "with bits 1 and 3 clear nothing is looked at";
    EXPECT_EQ(grid.values[0], kGridHuge);
    for (uint32_t bit : {kGridHasNulls, kGridNullsStale}) {
        grid.values = {kGridHuge, 3.0f};
        grid.flags = bit;
        EXPECT_EQ(grid.nullsToFile(), 1u);
        EXPECT_EQ(grid.values, (std::vector<float>{1e20f, 3.0f}));
        EXPECT_EQ(grid.flags & (kGridHasNulls | kGridNullsStale), kGridHasNulls);
        EXPECT_EQ(grid.nullsFromFile(), 1u);
        EXPECT_EQ(grid.values[0], kGridHuge);
    }
    grid.values = {1.0f, 2.0f};
    grid.flags = kGridNullsStale;
    EXPECT_EQ(grid.nullsToFile(), 0u);
    EXPECT_EQ(grid.flags & (kGridHasNulls | kGridNullsStale), 0u);

    // Every spelling of a file null: 1e20, a value within 1e15 of it, and NaN.
    grid.values = {1e20f, 1e20f + 5e14f, std::nanf(""), 7.0f, 1e19f};
    EXPECT_EQ(grid.nullsFromFile(), 3u);
    EXPECT_EQ(grid.values[1], kGridHuge);
    EXPECT_EQ(grid.values[2], kGridHuge);
    EXPECT_EQ(grid.values[4], 1e19f) << "1e19 is a value";
    EXPECT_EQ(grid.nullCount(), 3u);
    EXPECT_EQ(grid.maximum(), 1e19f);

    Grid16 shorts(nullptr);
    shorts.values.resize(5, 4);
    shorts.cachedNullCount = 3;
    shorts.setAllNull();
    EXPECT_EQ(shorts.values, (std::vector<uint16_t>{65535, 65535, 65535, 4, 4}));
}

// ---- Removing nodes -------------------------------------------------------------------

TEST(NodeGrids, RemoveMaskedKeepsRunsInOrder) {
    struct Case {
        std::vector<int> bits;  // set = remove
        bool defaultBit;
        std::vector<float> kept;
    };
    const Case cases[] = {
        {{0, 1, 1, 0}, false, {1, 4, 5}},
        {{0, 1, 1, 0}, true, {1, 4}},
        {{}, false, {1, 2, 3, 4, 5}},
        {{}, true, {}},
        {{1, 0, 0, 1, 0, 0, 0, 1}, false, {2, 3, 5}},  // a bit set longer than the grid
        {{1, 1, 1, 1, 1}, false, {}},
        {{0, 0, 0, 0, 0}, true, {1, 2, 3, 4, 5}},
        {{1, 0, 1}, false, {2, 4, 5}},
    };
    for (const Case& c : cases) {
        boost::dynamic_bitset<> bits(c.bits.size());
        for (size_t i = 0; i < c.bits.size(); ++i) bits[i] = c.bits[i] != 0;
        NodeMask mask{&bits, c.defaultBit};
        Grid32 grid(nullptr);
        grid.values = {1, 2, 3, 4, 5};
        grid.flags = 0;
        grid.cachedMinimum = 1.0f;
        grid.cachedMaximum = 5.0f;
        grid.removeMasked(mask);
        EXPECT_EQ(grid.values, c.kept) << "case with " << c.bits.size() << " bits, default " << c.defaultBit;
        if (c.kept.size() < 5) {
            EXPECT_EQ(grid.cachedMinimum, kGridHuge);
            EXPECT_NE(grid.flags & kGridNullsStale, 0u) << "the null state goes stale";
        }
        // The integer variants share the algorithm.
        Grid8 bytes(nullptr);
        bytes.values = {1, 2, 3, 4, 5};
        bytes.removeMasked(mask);
        ASSERT_EQ(bytes.values.size(), c.kept.size());
        for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(bytes.values[i], c.kept[i]);
    }
    NodeMask none;
    EXPECT_EQ(none.runOfClearBits(0), -1);
    EXPECT_EQ(none.runOfSetBits(0), 0);
}

TEST(NodeGrids, RemoveMeanByVariant) {
    Grid32 floats(nullptr);
    floats.values = {1.0f, kGridHuge, 3.0f, 100.0f};
    floats.cachedMinimum = 1.0f;
    floats.removeMean(3);  // the first three nodes only
    EXPECT_DOUBLE_EQ(floats.mean, 2.0);
    EXPECT_EQ(floats.values, (std::vector<float>{-1.0f, kGridHuge, 1.0f, 100.0f}));
    EXPECT_EQ(floats.cachedMinimum, kGridHuge);

    Grid8 bytes(nullptr);
    bytes.scale = 2.0f;
    bytes.offset = 1.0f;
    bytes.values = {0, 10, 254, kGrid8Null};  // values 1, 21, 509
    bytes.removeMean(0);
    EXPECT_NEAR(bytes.mean, 177.0, 1e-9);
    // 88 raw steps go from every defined node; none falls below 0 or becomes the null.
    EXPECT_EQ(bytes.values, (std::vector<uint8_t>{0, 0, 166, kGrid8Null}));

    Grid16 shorts(nullptr);
    shorts.values = {0, 2};  // mean 1: one raw step
    shorts.removeMean(0);
    EXPECT_EQ(shorts.values, (std::vector<uint16_t>{0, 1})) << "0 - 1 stays 0 instead of wrapping to the null";

    Grid8 empty(nullptr);
    empty.values = {kGrid8Null, kGrid8Null};
    empty.removeMean(2);
    EXPECT_EQ(empty.mean, 0.0);
    EXPECT_EQ(empty.values, (std::vector<uint8_t>{kGrid8Null, kGrid8Null}));
    Grid32 noFloats(nullptr);
    noFloats.values = {kGridHuge};
    noFloats.removeMean(1);
    EXPECT_EQ(noFloats.values[0], kGridHuge);
}

// ---- Arithmetic -----------------------------------------------------------------------

TEST(NodeGrids, FloatArithmeticKeepsNullsAndCaches) {
    Grid32 grid(nullptr);
    grid.values = {1.0f, kGridHuge, 3.0f, 2.5f};
    grid.flags = 0;
    grid.cachedMinimum = 1.0f;
    grid.cachedMaximum = 3.0f;
    grid.multiply(-2.0f);
    EXPECT_EQ(grid.cachedMinimum, -6.0f);
    EXPECT_EQ(grid.cachedMaximum, -2.0f);
    EXPECT_EQ(grid.values, (std::vector<float>{-2.0f, kGridHuge, -6.0f, -5.0f}));
    EXPECT_NE(grid.flags & kGridDetached, 0u);
    grid.add(10.0f).subtract(1.0f);
    EXPECT_EQ(grid.values, (std::vector<float>{7.0f, kGridHuge, 3.0f, 4.0f}));
    EXPECT_EQ(grid.minimum(), 3.0f);
    grid.divide(0.0f);
    EXPECT_EQ(grid.values[0], 7.0f) << "dividing by zero changes nothing";
    grid.divide(2.0f);
    EXPECT_EQ(grid.values[0], 3.5f);
    grid.floor();
    EXPECT_EQ(grid.values, (std::vector<float>{3.0f, kGridHuge, 1.0f, 2.0f}));
    EXPECT_EQ(grid.cachedMaximum, kGridHuge);
    grid.fill(4.0f);
    EXPECT_EQ(grid.values, (std::vector<float>{4.0f, 4.0f, 4.0f, 4.0f}));
    EXPECT_EQ(grid.minimum(), 4.0f);
    EXPECT_FALSE(grid.hasNulls()) << "a filled grid counts its nulls again";
    EXPECT_EQ(grid.notSupported(0), 3);

    Grid8 bytes(nullptr);
    bytes.values = {1, 2};
    bytes.divide(2.0f);
    bytes.multiply(3.0f).add(1.0f);
    bytes.fill(9.0f);
    bytes.floor();
    EXPECT_EQ(bytes.values, (std::vector<uint8_t>{1, 2})) << "integer grids do no arithmetic";
}

TEST(NodeGrids, DroppingFileValuesAndDetachedValues) {
    Grid32 grid(nullptr);
    grid.values = {1.0f, 2.0f};
    grid.flags = 0;  // read from a file
    grid.add(1.0f);
    grid.clearIfUnlocked();
    EXPECT_EQ(grid.count(), 2u) << "values changed in place are kept";
    grid.flags &= ~kGridDetached;
    grid.clearIfUnlocked();
    EXPECT_EQ(grid.count(), 0u);
}

// ---- Loading on demand ----------------------------------------------------------------

TEST(NodeGrids, ValuesLoadOnDemandThroughTheOwner) {
    FakeOwner owner;
    Grid32 grid(&owner);
    owner.fill = [&grid] {
        grid.values = {5.0f, kGridHuge, -1.0f};
        grid.nullsFromFile();
    };
    grid.flags = kGridNullsStale;
    EXPECT_EQ(grid.minimum(), -1.0f);
    EXPECT_EQ(owner.reads, 1);
    EXPECT_EQ(owner.lastArgument, 0);
    EXPECT_EQ(grid.maximum(), 5.0f);
    EXPECT_EQ(grid.nullCount(), 1u);
    EXPECT_EQ(owner.reads, 1) << "the values stay";
    EXPECT_EQ(grid.checkNotEmpty(1), 0);
    grid.flags &= ~kGridDetached;
    grid.clearIfUnlocked();
    EXPECT_EQ(grid.ownerStatus(1), 0);
    EXPECT_EQ(owner.lastArgument, 1);
    EXPECT_EQ(grid.count(), 3u);
}

TEST(NodeGrids, FailedLoadGivesZeroAndLeavesTheGridUnchanged) {
    FakeOwner owner;
    owner.status = 3;
    Grid32 grid(&owner);
    grid.flags = kGridNullsStale;
    EXPECT_EQ(grid.minimum(), 0.0f);
    EXPECT_EQ(grid.maximum(), 0.0f);
    EXPECT_EQ(grid.countNulls(), -1);
    EXPECT_NE(grid.flags & kGridNullsStale, 0u) << "still unknown";
    grid.add(1.0f);
    EXPECT_EQ(grid.flags & kGridDetached, 0u) << "nothing to change: the grid is returned as it was";
    Grid8 orphan(nullptr);
    EXPECT_EQ(orphan.checkNotEmpty(0), 3) << "no owner to read the values";
}

TEST(NodeGrids, AssignResizeAndClear) {
    Grid32 a(nullptr), b(nullptr);
    a.values = {1.0f, 2.0f};
    a.cachedMinimum = 1.0f;
    EXPECT_EQ(b.assign(a), 0);
    EXPECT_EQ(b.values, a.values);
    EXPECT_EQ(b.cachedMinimum, kGridHuge) << "only the values are copied";
    Grid16 other(nullptr);
    EXPECT_EQ(other.assign(a), 3) << "another variant is refused";
    EXPECT_EQ(b.resize(4), 0);
    EXPECT_EQ(b.values, (std::vector<float>{1.0f, 2.0f, 0.0f, 0.0f}));
    EXPECT_EQ(b.resize(uint64_t(1) << 62), 3) << "more than a vector can hold";
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer ends the program where new would throw
    EXPECT_EQ(b.resize(uint64_t(1) << 45), 3) << "512 TB cannot be had";
#endif
    EXPECT_EQ(b.count(), 4u);
    b.clear();
    EXPECT_EQ(b.count(), 0u);
    EXPECT_EQ(b.values.capacity(), 0u) << "the memory goes too";
}
