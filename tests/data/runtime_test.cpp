// Tests of the faces model library's runtime.
#include "data/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks logging, memory blocks, matrices, vectors, growing arrays, planes and linked rings with
// small cases whose results can be worked out by hand. Log text is judged by capturing stderr
// around a call, and severities that end the process run in death tests. Inverses are checked by
// multiplying back or against known values. The array tests pass callbacks that count or refuse
// block moves; the counter is a global, so it must be reset before the growth being measured.
// Blocks the library allocates are given back through its own free functions.
std::string logOutput(int severity, const char* text) {
    testing::internal::CaptureStderr();
    // The text goes in as an argument, not as the format, so a percent sign in it would be printed
    // as it stands. A null text is passed on as a null format, which is the case that prints "No
    // Info".
    if (text) LogWrite(severity, "%s", text);
    else LogWrite(severity, nullptr);
    return testing::internal::GetCapturedStderr();
}

TEST(LogWrite, WritesPrefixDirectlyBeforeMessage) {
    struct Case {
        int severity;
        const char* expected;
    } cases[] = {
        {0x100, ""},
        {0x200, "Information:hello\n"},
        {0x300, "Attention:hello\n"},
        {0x400, "Warning:hello\n"},
        {0x4FF, "Warning:hello\n"},
        {0x1400, "Warning:hello\n"},
    };
    // 0x4FF and 0x1400 behave like 0x400, so bits outside 0xF00 do not change the level in these
    // cases. Level 0x100 prints nothing, although LogPrefix() has a prefix for it.
    for (const Case& c : cases)
        EXPECT_EQ(logOutput(c.severity, "hello"), c.expected) << "severity 0x" << std::hex << c.severity;
    EXPECT_EQ(logOutput(0x400, nullptr), "Warning:No Info\n");
    EXPECT_STREQ(LogPrefix(0x100), "Debug Information:");
    EXPECT_STREQ(LogPrefix(0x600), "Fatal Error:");
}

TEST(LogWriteDeathTest, ErrorAndFatalEndTheProgram) {
    // Each call runs in a child process, since it does not return. The pattern is searched for in
    // that child's stderr, and 255 is its exit status.
    EXPECT_EXIT(LogWrite(kLogError, "broken %d", 7), testing::ExitedWithCode(255), "Error:broken 7");
    EXPECT_EXIT(LogWrite(kLogFatal, "gone"), testing::ExitedWithCode(255), "Fatal Error:gone");
    // A severity with no level of its own is treated as an error and ends the program too; it does
    // not fall through silently.
    EXPECT_EXIT(LogWrite(0x700, "odd"), testing::ExitedWithCode(255), "Strang Error:odd");
}

TEST(MemFree, NullWarnsAndFreesNothing) {
    testing::internal::CaptureStderr();
    MemFree(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning:Trying to free a null pointer\n");
    // A request for zero bytes still gives a real block, so null from MemAlloc() cannot be read as
    // "empty", and the block has to be freed like any other.
    void* block = MemAlloc(0);
    ASSERT_NE(block, nullptr);
    MemFree(block);
    char* copy = MemStrDup("abc");
    EXPECT_STREQ(copy, "abc");
    MemFree(copy);
    EXPECT_EQ(MemStrDup(nullptr), nullptr);
    // An empty string is copied as null, just like a null one. Code that uses the copy must accept
    // null as empty text.
    EXPECT_EQ(MemStrDup(""), nullptr);
}

// ---------------------------------------------------------------------------------------

TEST(MatrixInvert, InvertsWellConditionedMatrix) {
    double source[9] = {2, 1, 0, 1, 3, 1, 0, 1, 4};
    double work[9];
    // The inversion works on a copy, so the product below uses the original numbers even if the
    // routine changes its input.
    std::memcpy(work, source, sizeof work);
    double inverse[9];
    ASSERT_EQ(MatrixInvertD(inverse, work, 3), 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            // Multiplies the original by the inverse, both stored row by row, which must give the
            // identity: 1 where row and column match and 0 elsewhere.
            for (int k = 0; k < 3; ++k) sum += source[r * 3 + k] * inverse[k * 3 + c];
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-12) << "row " << r << " column " << c;
        }
}

TEST(MatrixInvert, PivotsPastZeroDiagonal) {
    // The first pivot is 0, so elimination can only start after exchanging the rows. This matrix
    // is its own inverse, which gives the expected values.
    float matrix[4] = {0, 1, 1, 0};
    float inverse[4];
    ASSERT_EQ(MatrixInvert(inverse, matrix, 2), 0);
    EXPECT_FLOAT_EQ(inverse[0], 0);
    EXPECT_FLOAT_EQ(inverse[1], 1);
    EXPECT_FLOAT_EQ(inverse[2], 1);
    EXPECT_FLOAT_EQ(inverse[3], 0);
}

TEST(MatrixInvert, SingularMatrixReportsFailure) {
    // A zero column, a repeated row and a zero last pivot.
    std::vector<std::vector<float>> singular = {
        {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0},
        {1, 2, 3, 1, 2, 3, 0, 0, 1},
        {1, 2, 2, 4},
    };
    for (auto& m : singular) {
        // The side is recovered from the element count: 16, 9 and 4 elements give n = 4, 3 and 2.
        // Rounding guards against a root that comes out just below the whole number.
        int n = static_cast<int>(std::lround(std::sqrt(m.size())));
        std::vector<float> result(m.size());
        testing::internal::CaptureStderr();
        EXPECT_EQ(MatrixInvert(result.data(), m.data(), n), kMatrixSingular) << "n = " << n;
        // The comparison is exact, so a singular matrix must give one warning and no more. In the
        // 2 by 2 case the last pivot is 4 - 2 * 2 = 0.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning:MatrixInvert: Unable to invert matrix\n");
    }
    // The copying forms hand back no partial result.
    double zero[16] = {0};
    // These calls are expected to fail; capturing keeps any warnings out of the test's own output,
    // and the text is not checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MatrixD4Invert(nullptr, zero), nullptr);
    float flat[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(Matrix3Invert(nullptr, flat), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST(Matrix4f, MultiplyTransposeAndInvertAgree) {
    float a[16], b[16], product[16];
    Matrix4fIdentity(a);
    a[12] = 3;  // translate x by 3 (column-major)
    a[0] = 2;
    Matrix4fIdentity(b);
    b[13] = -1;
    Matrix4fMult(product, a, b);
    EXPECT_FLOAT_EQ(product[12], 3);
    EXPECT_FLOAT_EQ(product[13], -1);
    // With a null destination the result is allocated, and the caller owns it and frees it with
    // MemFree(). Null comes back instead when the matrix cannot be inverted.
    float* inverse = Matrix4fInvert(nullptr, product);
    ASSERT_NE(inverse, nullptr);
    float back[16];
    Matrix4fMult(back, product, inverse);
    // In a 4 by 4 array the diagonal sits at 0, 5, 10 and 15, the indices divisible by 5.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back[i], i % 5 == 0 ? 1 : 0, 1e-6) << "element " << i;
    MemFree(inverse);
    // Source and destination are the same array, so the transpose must not overwrite an element
    // before its partner is read. The 3 moves from index 12 to index 3.
    Matrix4fTranspose(product, product);
    EXPECT_FLOAT_EQ(product[3], 3);
    // Aliased multiply.
    Matrix4fMult(a, a, b);
    // The destination was also an operand, so the product must not read elements it has already
    // replaced. The y translation of b arrives intact.
    EXPECT_FLOAT_EQ(a[13], -1);
}

TEST(Matrix4f, TransformsPointsByRowMajorAffine) {
    // Three rows of four, with the translation at the end of each row, unlike the column-major
    // 16-element matrices above. It maps (x, y, z) to (x + 10, 2y, z - 5), so (2, 3, 4) becomes
    // (12, 6, -1).
    float m[12] = {1, 0, 0, 10, 0, 2, 0, 0, 0, 0, 1, -5};
    float points[6] = {1, 1, 1, 2, 3, 4};
    float* end = Matrix4fTransformVec3(m, points, 2);
    // Points are changed in place, and the return value points just past the last one, here two
    // points of three floats.
    EXPECT_EQ(end, points + 6);
    EXPECT_FLOAT_EQ(points[0], 11);
    EXPECT_FLOAT_EQ(points[1], 2);
    EXPECT_FLOAT_EQ(points[2], -4);
    EXPECT_FLOAT_EQ(points[3], 12);
    EXPECT_FLOAT_EQ(points[4], 6);
    EXPECT_FLOAT_EQ(points[5], -1);
}

TEST(Matrix3, FromAxisPutsAxisInThirdColumnAndIsOrthogonal) {
    float axes[][3] = {{0, 0, 1}, {1, 2, 0.5f}, {3, 0.1f, 2}, {0.2f, 5, 1}};
    for (auto& n : axes) {
        float m[9];
        Matrix3FromAxis(m, n);
        // The axis is copied as given, without scaling to unit length, so the matrix is orthogonal
        // but not in general a pure rotation.
        EXPECT_FLOAT_EQ(m[6], n[0]);
        EXPECT_FLOAT_EQ(m[7], n[1]);
        EXPECT_FLOAT_EQ(m[8], n[2]);
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b) {
                float dot = m[3 * a] * m[3 * b] + m[3 * a + 1] * m[3 * b + 1] + m[3 * a + 2] * m[3 * b + 2];
                EXPECT_NEAR(dot, 0, 1e-5) << "columns " << a << " and " << b;
            }
        // A zero column would pass the dot product checks, so the length of the second column is
        // tested separately.
        float second = Vec3Length(m + 3);
        EXPECT_GT(second, 0);
    }
}

// ---------------------------------------------------------------------------------------

TEST(Vectors, NormalizeAndZeroVectors) {
    float v[3] = {3, 0, 4};
    // The return value is the length before scaling, here 5, and the vector is divided by it, so 4
    // becomes 0.8.
    EXPECT_FLOAT_EQ(Vec3Normalize(v), 5);
    EXPECT_FLOAT_EQ(v[2], 0.8f);
    float zero[3] = {0, 0, 0};
    EXPECT_FLOAT_EQ(Vec3Normalize(zero), 0);
    // A zero vector has no direction, so it becomes the unit z axis, and in two dimensions the
    // unit x axis. The returned 0 tells the caller that this happened.
    EXPECT_FLOAT_EQ(zero[2], 1);
    float zero2[2] = {0, 0};
    EXPECT_FLOAT_EQ(Vec2Normalize(zero2), 0);
    EXPECT_FLOAT_EQ(zero2[0], 1);
}

TEST(Vectors, PseudoAngleGrowsClockwiseFromPlusY) {
    struct Case {
        float x, y, expected;
    } cases[] = {{1, 0, 2}, {0, -1, 4}, {-1, 0, 6}, {0, 1, 8}, {1, 1, 1}, {1, -1, 3}, {-1, -1, 5}, {-1, 1, 7}};
    for (const Case& c : cases) {
        float origin[2] = {0, 0};
        float to[2] = {c.x, c.y};
        EXPECT_FLOAT_EQ(Vec2PseudoAngle(origin, to), c.expected) << "(" << c.x << ", " << c.y << ")";
        float negated[2] = {-c.x, -c.y};
        // With a null first argument the direction is taken from the second point towards the
        // origin, so the negated point gives the same value: (-1, 0) yields 2, as (1, 0) does
        // above.
        EXPECT_FLOAT_EQ(Vec2PseudoAngle(nullptr, negated), c.expected);
    }
}

TEST(Vectors, WeightedMidAndClosestPoint) {
    float p[2] = {0, 0}, q[2] = {10, 0}, r[2];
    // Two zero weights would mean dividing by zero; the plain midpoint is given instead.
    Vec2WeightedMid(r, p, 0, q, 0);
    EXPECT_FLOAT_EQ(r[0], 5);
    Vec2WeightedMid(r, p, 0, q, 3);
    EXPECT_FLOAT_EQ(r[0], 10);
    Vec2WeightedMid(r, p, 3, q, 1);
    // Each point counts by its own weight: (3 * 0 + 1 * 10) / 4 = 2.5.
    EXPECT_FLOAT_EQ(r[0], 2.5f);
    struct Case {
        float qx, qy, ex, ey;
    } cases[] = {{4, 3, 4, 0}, {-3, 2, 0, 0}, {15, -1, 10, 0}, {10, 5, 10, 0}};
    for (const Case& c : cases) {
        float point[2] = {c.qx, c.qy};
        Seg2ClosestPoint(r, p, q, point);
        EXPECT_NEAR(r[0], c.ex, 1e-5) << "point (" << c.qx << ", " << c.qy << ")";
        EXPECT_NEAR(r[1], c.ey, 1e-5);
    }
}

// ---------------------------------------------------------------------------------------

int gMoveCalls = 0;
// Returning 0 accepts the move, so growth goes on while the calls are counted.
int countMoves(DynArray*, void*, void*, uint32_t) {
    ++gMoveCalls;
    return 0;
}
// Any moved block is refused by the nonzero return, which makes the growth that caused it fail.
int refuseMoves(DynArray*, void*, void*, uint32_t) { return 1; }

TEST(DynArray, GrowsInStepsOf256) {
    DynArray array;
    DynArrayInit(&array, nullptr, sizeof(int), 1);
    // A null callback is replaced by a stub, so the array holds a function that can be called.
    EXPECT_EQ(array.move, ZeroStub);
    struct Step {
        uint32_t grow, count, capacity;
    } steps[] = {{10, 10, 256}, {246, 256, 256}, {44, 300, 512}, {212, 512, 512}, {1, 513, 768}};
    // Capacity is the count rounded up to a multiple of 256: 256 elements still fit in 256, while
    // 513 need 768.
    for (const Step& s : steps) {
        int* first = static_cast<int*>(DynArrayGrow(&array, s.grow));
        ASSERT_NE(first, nullptr);
        for (uint32_t i = 0; i < s.grow; ++i) EXPECT_EQ(first[i], 0) << "new element " << i << " not zeroed";
        // The pointer returned is the first new element. Each one is set to its own index, so the
        // second step starts at 256 - 246 = 10, and the loop after the steps can prove that old
        // elements survived each growth.
        for (uint32_t i = 0; i < s.grow; ++i) first[i] = static_cast<int>(array.count - s.grow + i);
        EXPECT_EQ(array.count, s.count);
        EXPECT_EQ(array.capacity, s.capacity) << "after growing by " << s.grow;
    }
    const int* items = static_cast<const int*>(array.items);
    for (uint32_t i = 0; i < array.count; ++i) ASSERT_EQ(items[i], static_cast<int>(i));
    DynArrayFree(&array, 1);
    EXPECT_EQ(array.items, nullptr);
    EXPECT_EQ(array.count, 0u);
    EXPECT_EQ(array.elementSize, sizeof(int));
}

TEST(DynArray, MoveCallbackFailureGivesNullAndKeepsOldCount) {
    // A null first argument makes the library allocate the two array headers, which is why they go
    // to MemFree() at the end, after DynArrayFree() has released the items they point to.
    DynArray* arrays = DynArrayInit(nullptr, refuseMoves, 64, 2);
    ASSERT_NE(DynArrayGrow(&arrays[0], 200), nullptr);  // first block: no move
    // Grow until the block really moves; each failed move leaves the count as it was.
    bool failed = false;
    // Enlarging a block may leave it at the same address, and then the callback is not needed. The
    // loop repeats until a move happens, at most 50 times.
    for (int i = 0; i < 50 && !failed; ++i) {
        uint32_t before = arrays[0].count;
        void* first = DynArrayGrow(&arrays[0], 1000);
        if (!first) {
            failed = true;
            EXPECT_EQ(arrays[0].count, before);
        }
    }
    EXPECT_TRUE(failed) << "a moved block never reached the callback";
    DynArrayFree(arrays, 2);
    MemFree(arrays);

    DynArray counted;
    DynArrayInit(&counted, countMoves, 64, 1);
    gMoveCalls = 0;
    for (int i = 0; i < 50; ++i) ASSERT_NE(DynArrayGrow(&counted, 1000), nullptr);
    EXPECT_GT(gMoveCalls, 0);
    DynArrayFree(&counted, 1);
}

// ---------------------------------------------------------------------------------------

TEST(Plane, DistanceAndNegate) {
    Plane* plane = PlaneCreate(nullptr, 1);
    *plane = Plane{0, 0, 1, 2};
    float point[3] = {5, 5, 7};
    // The fourth number is subtracted from the dot product with the normal: 7 - 2 = 5. Negating
    // flips all four numbers, so the same point gives -5.
    EXPECT_FLOAT_EQ(PlaneDistance(plane, point), 5);
    PlaneNegate(plane);
    EXPECT_FLOAT_EQ(PlaneDistance(plane, point), -5);
    PlaneFree(plane);
}

// The link must stay the first member, because ringValues() turns a RingNode pointer straight back
// into an Item pointer.
struct Item {
    RingNode link;
    int value;
};

std::vector<int> ringValues(Item* head) {
    std::vector<int> out;
    RingNode* node = &head->link;
    do {
        out.push_back(reinterpret_cast<Item*>(node)->value);
        node = node->next;
    } while (node != &head->link && out.size() < 20);
    return out;
}

TEST(RingSplice, AppendsNodeAndJoinsRings) {
    Item items[5];
    for (int i = 0; i < 5; ++i) {
        items[i].value = i;
        RingInit(&items[i].link);
    }
    RingSplice(&items[0].link, &items[1].link);
    // The node goes in at the end of the ring, just before the head, so 2 follows 1 instead of
    // landing right after 0.
    RingSplice(&items[0].link, &items[2].link);
    EXPECT_EQ(ringValues(&items[0]), (std::vector<int>{0, 1, 2}));
    RingSplice(&items[3].link, &items[4].link);
    // Joining two rings puts the whole second ring, in its order, behind the last node of the
    // first. Both seams are checked backwards: the head's prev is 4, and the prev of 3 is 2.
    RingSplice(&items[0].link, &items[3].link);
    EXPECT_EQ(ringValues(&items[0]), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(items[0].link.prev, &items[4].link);
    EXPECT_EQ(items[3].link.prev, &items[2].link);
}

}  // namespace
