// Polygon sets and PSpolyNot: handles, records, iteration, the set difference with its
// growing arrays, small results dropped, and refused handles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/sv_error.h"
#include "pol/pol.h"
#include "pol/polygon_set.h"

namespace {

// setpnl gets this same value in SetUp, so it marks the break between rings both in the polygons
// stored here and in what the library returns.
constexpr double kNull = 1e20;

// Clockwise square as a plain vertex list (first point not repeated).
void addSquare(int set, double x0, double y0, double x1, double y1) {
    // Runs up the left side, along the top and down the right, which plpare measures as positive.
    // Vertex 2 is the corner (x1, y1), so the tests read x[2] to tell squares of different size
    // apart.
    const double x[] = {x0, x0, x1, x1}, y[] = {y0, y1, y1, y0};
    // The final 1 prepends, so the square added last is the head of the set's list.
    PolygonSet::addPolygon(x, y, 4, set, 1);
}

// Counts list records whether or not they hold vertices. A new set already has one empty
// placeholder record, so an empty set gives 1 here but 0 from polygonCount.
int recordCount(int set) {
    int n = 0;
    for (const PolygonRecord* r = PolygonSet::get(set); r; r = r->next) ++n;
    return n;
}

int polygonCount(int set) {
    int n = 0;
    for (const PolygonRecord* r = PolygonSet::get(set); r; r = r->next) n += r->count > 0;
    return n;
}

// Adds up plarea over the records. A hole lies in the same record as its outer ring and subtracts,
// so the tests can compare the total with the area worked out by hand.
double setArea(int set) {
    double total = 0.0;
    for (const PolygonRecord* r = PolygonSet::get(set); r; r = r->next) {
        double area = 0.0;
        plarea(r->x.data(), r->y.data(), r->count, area);
        total += area;
    }
    return total;
}

class PolygonSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The null value and the error text are shared by the whole program. Setting the one and
        // clearing the other here keeps a test from depending on what ran before it.
        setpnl(kNull, 1e15);
        clearErrors();
        a = PolygonSet::create();
        b = PolygonSet::create();
        r = PolygonSet::create();
    }
    void TearDown() override {
        // Freed handles are given out again, so releasing all three lets the next test start from
        // the same table. The results must be read before this point, since the records go with
        // their sets.
        PolygonSet::free(a);
        PolygonSet::free(b);
        PolygonSet::free(r);
    }
    // -1 is a handle that free refuses, so a member that was never set cannot release another set.
    int a = -1, b = -1, r = -1;
};

}  // namespace

// ---------------------------------------------------------------------------- handles
TEST_F(PolygonSetTest, CreateTakesTheLowestFreedHandle) {
    // The fixture already holds a, b and r, so these three come from the free handles after them
    // and must be consecutive.
    const int h0 = PolygonSet::create(), h1 = PolygonSet::create(), h2 = PolygonSet::create();
    EXPECT_EQ(h1, h0 + 1);
    EXPECT_EQ(h2, h0 + 2);
    PolygonSet::free(h1);
    // h0 and h2 are still in use, so the gap left by h1 is the lowest free handle. With handles 3,
    // 4 and 5, freeing 4 means that the next create gives 4 and not 6.
    EXPECT_EQ(PolygonSet::create(), h1);
    for (int h : {h0, h1, h2}) PolygonSet::free(h);
}

TEST_F(PolygonSetTest, NewSetIsEmptyAndIteratesNothing) {
    EXPECT_EQ(PolygonSet::isEmpty(a), 1);
    ASSERT_NE(PolygonSet::get(a), nullptr);
    // The placeholder has room for 100 vertices but a count of 0, so get on an empty set still
    // returns a record.
    EXPECT_EQ(PolygonSet::get(a)->capacity(), 100);
    PolygonSet::beginIteration(a);
    // The outputs start with contents, so the checks below show that reaching the end clears the
    // vectors and sets n to 0.
    std::vector<double> x{1}, y{1};
    int n = 7;
    EXPECT_EQ(PolygonSet::nextPolygon(x, y, n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(x.empty() && y.empty());
    PolygonSet::endIteration();
}

TEST_F(PolygonSetTest, PrependReplacesThePlaceholderAndPutsTheNewestFirst) {
    addSquare(a, 0, 0, 1, 1);
    // The set had one record before the add as well. A count of 1 now means the placeholder was
    // replaced, not left behind the square.
    EXPECT_EQ(recordCount(a), 1);
    EXPECT_EQ(PolygonSet::isEmpty(a), 0);
    addSquare(a, 0, 0, 2, 2);
    EXPECT_EQ(recordCount(a), 2);
    EXPECT_EQ(PolygonSet::get(a)->x[2], 2.0);
    // Without prepend the set holds only the new polygon.
    const double x[] = {0, 0, 3}, y[] = {0, 3, 0};
    PolygonSet::addPolygon(x, y, 3, a, 0);
    EXPECT_EQ(recordCount(a), 1);
    EXPECT_EQ(PolygonSet::get(a)->count, 3);
    // The largest count in the list is 3, which confirms that both four-vertex squares are gone.
    EXPECT_EQ(PolygonSet::maxVertexCount(PolygonSet::get(a)), 3);
}

TEST_F(PolygonSetTest, IterationsNestAndSkipEmptyRecords) {
    addSquare(a, 0, 0, 1, 1);
    addSquare(a, 0, 0, 2, 2);
    addSquare(b, 5, 5, 6, 6);
    std::vector<double> x, y;
    int n = 0, outer = 0, inner = 0;
    PolygonSet::beginIteration(a);
    while (PolygonSet::nextPolygon(x, y, n)) {
        ++outer;
        EXPECT_EQ(n, 4);
        EXPECT_EQ((int)x.size(), 4);
        // Begins while the iteration over a is still open, so each iteration needs its own
        // position. Sharing x, y and n between the loops does no harm, because the outer call
        // refills them before they are read again.
        PolygonSet::beginIteration(b);
        while (PolygonSet::nextPolygon(x, y, n)) ++inner;
        // Closes the innermost iteration only; the next call in the outer loop then goes on with
        // a.
        PolygonSet::endIteration();
    }
    PolygonSet::endIteration();
    EXPECT_EQ(outer, 2);
    // The one square of b is met once for each of the two squares of a.
    EXPECT_EQ(inner, 2);
}

TEST_F(PolygonSetTest, ScratchSetLivesUnderTheReservedHandle) {
    PolygonRecord* scratch = PolygonSet::get(PolygonSet::kScratch);
    ASSERT_NE(scratch, nullptr);
    // Unlike a set from create, which starts with room for 100 vertices, the scratch set starts
    // with none.
    EXPECT_EQ(scratch->capacity(), 0);
    EXPECT_EQ(PolygonSet::get(PolygonSet::kScratch), scratch);
    // Freeing it succeeds with 0, where other negative handles give -1, and the handle can still
    // be asked about afterwards.
    EXPECT_EQ(PolygonSet::free(PolygonSet::kScratch), 0);
    EXPECT_EQ(PolygonSet::isEmpty(PolygonSet::kScratch), 1);
    PolygonSet::free(PolygonSet::kScratch);
}

TEST_F(PolygonSetTest, NegativeHandlesOtherThanTheScratchSetAreRefused) {
    EXPECT_EQ(PolygonSet::get(-5), nullptr);
    EXPECT_NE(std::string(getErrorText()).find("-5"), std::string::npos) << getErrorText();
    const double x[] = {0, 0, 1}, y[] = {0, 1, 0};
    // A refused handle shows differently by call: null from get, -1 from addPolygon, free, store
    // and PSpolyNot, but 1 from isEmpty. A caller of isEmpty therefore cannot tell a refused
    // handle from an empty set.
    EXPECT_EQ(PolygonSet::addPolygon(x, y, 3, -2, 1), -1);
    EXPECT_EQ(PolygonSet::free(-1), -1);
    EXPECT_EQ(PolygonSet::store(nullptr, -3), -1);
    EXPECT_EQ(PolygonSet::isEmpty(-4), 1);
    // The first call has the bad handle as B and the next one as A, so both operands are checked.
    EXPECT_EQ(PSpolyNot(a, -7, r, 0.0), -1);
    EXPECT_EQ(PSpolyNot(-998, b, r, 0.0), -1);
    EXPECT_EQ(PolygonSet::get(1 << 20), nullptr);  // beyond any table worth growing
}

// ---------------------------------------------------------------------------- PSpolyNot
TEST_F(PolygonSetTest, EmptyBCopiesAWithNamesInReverseOrder) {
    addSquare(a, 0, 0, 1, 1);
    // addPolygon takes no names, so they are set on the head right after each add, while the new
    // record is still the first.
    PolygonSet::get(a)->firstName = "first";
    PolygonSet::get(a)->value = 4.5;
    addSquare(a, 0, 0, 2, 2);
    PolygonSet::get(a)->firstName = "second";
    PolygonSet::get(a)->secondName = "label";
    ASSERT_EQ(PSpolyNot(a, b, r, 0.0), 0) << getErrorText();
    ASSERT_EQ(recordCount(r), 2);
    // Set a lists "second" and then "first". The copy comes out the other way round, so "first" is
    // the head here.
    const PolygonRecord* head = PolygonSet::get(r);
    EXPECT_EQ(head->firstName, "first");
    EXPECT_EQ(head->value, 4.5);
    EXPECT_EQ(head->next->firstName, "second");
    EXPECT_EQ(head->next->secondName, "label");
    // No value was set on this record, so 1.0 is what a record starts with.
    EXPECT_EQ(head->next->value, 1.0);
}

TEST_F(PolygonSetTest, EmptyALeavesOneEmptyRecord) {
    addSquare(b, 0, 0, 1, 1);
    // The result set starts with a square, so the checks show that the old contents are replaced
    // even when A has nothing to cut.
    addSquare(r, 5, 5, 6, 6);
    ASSERT_EQ(PSpolyNot(a, b, r, 0.0), 0);
    EXPECT_EQ(recordCount(r), 1);
    EXPECT_EQ(PolygonSet::isEmpty(r), 1);
}

TEST_F(PolygonSetTest, DegenerateAPolygonsGiveNothing) {
    // Two points, and below three points on one line: neither encloses any area, so neither may
    // reach the result.
    const double x2[] = {0, 10}, y2[] = {0, 10};
    PolygonSet::addPolygon(x2, y2, 2, a, 1);
    const double xl[] = {0, 5, 10}, yl[] = {0, 5, 10};
    PolygonSet::addPolygon(xl, yl, 3, a, 1);
    // B must not be empty here, since an empty B leads to a plain copy of A. This square lies far
    // from the degenerate shapes.
    addSquare(b, 20, 20, 30, 30);
    ASSERT_EQ(PSpolyNot(a, b, r, 0.0), 0);
    EXPECT_EQ(PolygonSet::isEmpty(r), 1);
}

TEST_F(PolygonSetTest, SquareMinusInnerSquareIsOnePolygonWithAHole) {
    addSquare(a, 0, 0, 10, 10);
    addSquare(b, 4, 4, 6, 6);
    ASSERT_EQ(PSpolyNot(a, b, r, 0.0), 0) << getErrorText();
    ASSERT_EQ(polygonCount(r), 1);
    const PolygonRecord* p = PolygonSet::get(r);
    // Each square comes back with its first point repeated, so the outer ring fills 0 to 4, the
    // null point is 5 and the hole fills 6 to 10.
    ASSERT_EQ(p->count, 11);  // 5 outer points, the null point, 5 hole points
    EXPECT_EQ(p->x[5], kNull);
    EXPECT_EQ(p->y[5], kNull);
    EXPECT_EQ(p->x[0], p->x[4]);
    EXPECT_EQ(p->y[0], p->y[4]);
    EXPECT_EQ(p->x[6], p->x[10]);
    EXPECT_EQ(p->y[6], p->y[10]);
    double outer = 0.0, hole = 0.0;
    // A count of 5 limits the measurement to one ring. The hole runs the opposite way round, so
    // its area of 2 x 2 comes out as -4.
    plpare(p->x.data(), p->y.data(), 5, kNull, 1e15, outer);
    plpare(p->x.data() + 6, p->y.data() + 6, 5, kNull, 1e15, hole);
    EXPECT_DOUBLE_EQ(outer, 100.0);
    EXPECT_DOUBLE_EQ(hole, -4.0);

    // A square that covers A leaves nothing.
    PolygonSet::free(b);
    // The handle still works after free, and the covering square is now the only polygon in B.
    addSquare(b, -1, -1, 11, 11);
    ASSERT_EQ(PSpolyNot(a, b, r, 0.0), 0);
    EXPECT_EQ(PolygonSet::isEmpty(r), 1);
}

TEST_F(PolygonSetTest, InputSetsComeBackUnchanged) {
    // These fractions have no exact binary form. If the operation shifted the stored points and
    // shifted them back, the last digits could differ, and the exact comparisons below would show
    // it.
    const double ax[] = {1000.1, 1000.1, 1010.7, 1010.7}, ay[] = {2000.3, 2010.9, 2010.9, 2000.3};
    PolygonSet::addPolygon(ax, ay, 4, a, 1);
    addSquare(b, 1005.3, 1990.1, 1020.9, 2005.7);
    ASSERT_EQ(PSpolyNot(a, b, r, 0.0), 0);
    const PolygonRecord* p = PolygonSet::get(a);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p->x[i], ax[i]);
        EXPECT_EQ(p->y[i], ay[i]);
    }
    // The squares overlap from 1005.3 to 1010.7 in x and from 2000.3 to 2005.7 in y, 5.4 each way,
    // so 112.36 - 29.16 = 83.2 remains.
    EXPECT_NEAR(setArea(r), 10.6 * 10.6 - 5.4 * 5.4, 1e-9);
}

TEST_F(PolygonSetTest, HundredLabelBoxesAreCutOutOneByOne) {
    addSquare(a, 0, 0, 100, 100);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) addSquare(b, 10 * i + 3, 10 * j + 3, 10 * i + 5, 10 * j + 6);
    ASSERT_EQ(PSpolyNot(a, b, r, 0.0), 0) << getErrorText();
    ASSERT_EQ(polygonCount(r), 1);
    EXPECT_NEAR(setArea(r), 10000.0 - 100 * 6.0, 1e-7);
    // One null point precedes each hole, so 100 separators mean that every box became a hole of
    // its own.
    int nulls = 0;
    const PolygonRecord* p = PolygonSet::get(r);
    for (int i = 0; i < p->count; ++i) nulls += p->x[i] == kNull;
    EXPECT_EQ(nulls, 100);
}

TEST_F(PolygonSetTest, MoreThanAThousandResultPolygonsGrowTheStartTable) {
    // A comb of 1200 teeth on a base; B a band across every tooth (its top edge is cut into
    // one edge per tooth, so no edge meets more than two others).
    const int teeth = 1200;
    std::vector<double> ax = {0}, ay = {0};
    for (int i = 0; i < teeth; ++i) {
        // Tooth i spans x from 2i to 2i + 1 and reaches y = 10. The gap after it drops to the base
        // at y = 1.
        ax.insert(ax.end(), {2.0 * i, 2.0 * i + 1, 2.0 * i + 1});
        ay.insert(ay.end(), {10, 10, 1});
        // The last tooth has no gap after it; the outline goes straight down its right side to the
        // corner added below.
        if (i + 1 < teeth) ax.push_back(2.0 * i + 2), ay.push_back(1);
    }
    ax.push_back(2.0 * teeth - 1);
    ay.push_back(0);
    std::vector<double> bx = {-1, -1}, by = {0.5, 5};
    // The extra points sit in the middle of the gaps, at 1.5, 3.5 and so on, so each piece of the
    // top edge crosses the two sides of a single tooth.
    for (int i = 0; i < teeth; ++i) bx.push_back(2.0 * i + 1.5), by.push_back(5);
    bx.insert(bx.end(), {2.0 * teeth, 2.0 * teeth});
    by.insert(by.end(), {5, 0.5});
    PolygonSet::addPolygon(ax.data(), ay.data(), (int)ax.size(), a, 1);
    PolygonSet::addPolygon(bx.data(), by.data(), (int)bx.size(), b, 1);
    ASSERT_EQ(PSpolyNot(a, b, r, 0.0), 0) << getErrorText();
    // The band removes everything from y = 0.5 to 5, leaving 1200 separate tooth tops and one
    // strip of the base.
    EXPECT_EQ(polygonCount(r), teeth + 1);
    // The strip is 2399 x 0.5 = 1199.5 and the tops are 1200 x 5 = 6000, together 7199.5.
    EXPECT_NEAR(setArea(r), 0.5 * (2 * teeth - 1) + teeth * 5.0, 1e-7);
}

TEST_F(PolygonSetTest, EdgeWithThousandsOfCrossingsGrowsTheIntersectionList) {
    // A long bar whose top edge crosses the 1500 teeth of B, a sawtooth hanging from above.
    const int teeth = 1500;
    addSquare(a, 0, 0, 2.0 * teeth, 1);
    std::vector<double> bx = {-1}, by = {5};
    for (int i = 0; i < teeth; ++i) {
        // Each tooth comes down from y = 5 to a tip at y = 0.5 and so crosses the bar's top edge
        // at y = 1 twice, 3000 crossings on one edge in all.
        bx.insert(bx.end(), {2.0 * i + 0.25, 2.0 * i + 0.5, 2.0 * i + 0.75});
        by.insert(by.end(), {5, 0.5, 5});
    }
    bx.push_back(2.0 * teeth + 1);
    by.push_back(5);
    PolygonSet::addPolygon(bx.data(), by.data(), (int)bx.size(), b, 1);

    // The library alone stops at 1000 points on one edge.
    std::vector<int> iwk(2000000), starts(1000);
    std::vector<double> x(50000), y(50000);
    const PolygonRecord* pa = PolygonSet::get(a);
    int count = 0, iflerr = 0;
    testing::internal::CaptureStderr();
    plynot(pa->x.data(), pa->y.data(), 4, bx.data(), by.data(), (int)bx.size(), iwk.data(),
           2000000, count, starts.data(), 1000, x.data(), y.data(), 50000, iflerr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("max of 1000 intersections"),
              std::string::npos);
    EXPECT_EQ(iflerr, kPolTooManyIntersections);

    // Captured only to keep the library's messages out of the test log; this text is not checked.
    testing::internal::CaptureStderr();
    ASSERT_EQ(PSpolyNot(a, b, r, 0.0), 0) << getErrorText();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(plgmxi(), 1000);  // the call's growth does not outlive it
    // The tips stop at y = 0.5, halfway through the bar, so the notches never cut it apart.
    EXPECT_EQ(polygonCount(r), 1);
    // Each tooth cuts a triangle of base 0.5 x 0.5 / 4.5 and height 0.5 out of the bar.
    EXPECT_NEAR(setArea(r), 2.0 * teeth - teeth * 0.5 * (0.5 * 0.5 / 4.5) * 0.5, 1e-7);
}

TEST_F(PolygonSetTest, MinimumAreaDropsOnlyStrictlySmallerPolygons) {
    // A band minus a bar leaves pieces of area 20 and 25.
    addSquare(a, 0, 0, 11, 5);
    // Covers x from 4 to 6 over the full height, leaving 4 x 5 on the left and 5 x 5 on the right.
    addSquare(b, 4, -1, 6, 6);
    ASSERT_EQ(PSpolyNot(a, b, r, 0.0), 0);
    EXPECT_EQ(polygonCount(r), 2);
    ASSERT_EQ(PSpolyNot(a, b, r, 20.0), 0);
    EXPECT_EQ(polygonCount(r), 2);  // equal to the minimum stays
    ASSERT_EQ(PSpolyNot(a, b, r, 20.5), 0);
    EXPECT_EQ(polygonCount(r), 1);
    EXPECT_NEAR(setArea(r), 25.0, 1e-9);
}

TEST_F(PolygonSetTest, LibraryErrorFailsAndKeepsTheResultSet) {
    addSquare(a, 0, 0, 10, 10);
    // All points on y = 1.3 with an area sum that rounding leaves not exactly 0: flat.
    const double fx[] = {8.5, 7.6, 2.6, 5.0}, fy[] = {1.3, 1.3, 1.3, 1.3};
    PolygonSet::addPolygon(fx, fy, 4, b, 1);
    // Gives r known contents, so a failed call that cleared or replaced them would be noticed.
    addSquare(r, 50, 50, 60, 60);
    EXPECT_EQ(PSpolyNot(a, b, r, 0.0), -1);
    // The text holds the library's error code and the work array size at the failure. The size is
    // still the first one, 50000, so this error leads to no retry with more room.
    EXPECT_STREQ(getErrorText(), "POL error (not - 6) alloc: 50000");
    EXPECT_EQ(polygonCount(r), 1);
    EXPECT_EQ(PolygonSet::get(r)->x[0], 50.0);
}

TEST_F(PolygonSetTest, WorkArrayTooSmallIsRetriedTenTimesDoubledThenFails) {
    addSquare(a, 0, 0, 10, 10);
    addSquare(b, 2, 2, 4, 4);
    addSquare(r, 50, 50, 60, 60);
    // Room asked for four million points beyond the polygons' own: more than ten doublings
    // of the 50,000-integer work array give, so every attempt ends in code 7.
    plsext(4000000);
    testing::internal::CaptureStderr();
    const int status = PSpolyNot(a, b, r, 0.0);
    const std::string messages = testing::internal::GetCapturedStderr();
    // The extra room is a setting of the library, so it goes back to 0 before the checks, or later
    // tests would fail for lack of room too.
    plsext(0);
    EXPECT_EQ(status, -1);
    // 50,000 x 2^10 = 51,200,000, the size at the last attempt.
    EXPECT_STREQ(getErrorText(), "POL error (not - 7) alloc: 51200000");
    // The library says so at every attempt, with the size it had: 50,000 doubled ten times.
    std::vector<long> sizes;
    // The size follows directly after this text, and stol stops at the first character that is not
    // a digit.
    const std::string said = "work array (iwk) too small (";
    for (size_t at = messages.find(said); at != std::string::npos; at = messages.find(said, at + 1))
        sizes.push_back(std::stol(messages.substr(at + said.size())));
    std::vector<long> expected;
    // Eleven sizes: the first attempt and ten doublings.
    for (long size = 50000; expected.size() < 11; size *= 2) expected.push_back(size);
    EXPECT_EQ(sizes, expected) << messages;
    // The result set keeps what it held.
    EXPECT_EQ(polygonCount(r), 1);
    EXPECT_EQ(PolygonSet::get(r)->x[0], 50.0);
}

TEST_F(PolygonSetTest, DropSmallUnlinksFromAnyPlace) {
    addSquare(a, 0, 0, 1, 1);
    addSquare(a, 0, 0, 3, 3);
    addSquare(a, 0, 0, 2, 2);
    // Works on a copy, because dropSmall deletes records and the set still owns its own list. The
    // copy keeps the order, with areas 4, 9 and 1.
    PolygonRecord* list = PolygonRecord::copyList(PolygonSet::get(a), true);
    // Only the last record, of area 1, is below 4; the head has exactly the minimum and stays.
    PolygonSet::dropSmall(list, 4.0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->x[2], 2.0);
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(list->next->x[2], 3.0);
    EXPECT_EQ(list->next->next, nullptr);
    // Now the head itself goes each time. The list pointer is updated to null, so nothing is left
    // to free.
    PolygonSet::dropSmall(list, 100.0);
    EXPECT_EQ(list, nullptr);
}
