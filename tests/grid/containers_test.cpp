/*
 * Pins down the growable arrays, the ring list, the message stream and the text type. The array
 * tests compare exact capacities and block addresses, so a changed growth step shows here even
 * when the contents stay right. The message tests share one process-wide stream and handler: text
 * left unended in the stream opens the next message, so a test has to end what it writes, and the
 * fixture puts the default handler back for the test after it. The list test counts live elements
 * in a global that it resets itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/containers.h"
#include "grid/messages.h"
#include "platform/memory.h"

// ---- Arrays ---------------------------------------------------------------------------

TEST(GridArrays, GrowthStepsFollowTheCount) {
    // One request on a full array. The step is the larger of the request and (trunc(count x 0.15)
    // | 255) + 1, so it is at least 256: for count 2000, 300 | 255 = 511, and 2000 + 512 = 2512.
    struct Case {
        uint32_t count;     // elements in use before the request (capacity = count)
        uint32_t request;   // elements asked for by extend
        uint32_t capacity;  // capacity afterwards
    };
    const Case cases[] = {
        {0, 1, 256},         // an empty array grows by the least step
        {0, 300, 300},       // a larger request is taken whole
        {2000, 1, 2512},     // (trunc(300) | 255) + 1 = 512
        {10000, 1, 11536},   // (1500 | 255) + 1 = 1536
        {100, 1, 356},       // (15 | 255) + 1 = 256
    };
    for (const Case& c : cases) {
        // Constructing with a count sets the count and the capacity alike, so there is no spare
        // room and even a request of 1 has to grow the block.
        ArrayQ<int> array(c.count);
        ASSERT_EQ(array.capacity(), c.count);
        int* first = static_cast<int*>(array.extend(c.request));
        ASSERT_NE(first, nullptr);
        // begin() is read after extend because growing may have moved the block; an address taken
        // earlier could be stale.
        EXPECT_EQ(first, array.begin() + c.count) << "the new elements follow the old ones";
        EXPECT_EQ(array.count(), c.count + c.request);
        EXPECT_EQ(array.capacity(), c.capacity) << "count " << c.count << " + " << c.request;
    }
}

TEST(GridArrays, ExtendWithinTheCapacityKeepsTheBlock) {
    ArrayQ<int> array;
    array.extend(1);
    // Raising the count to 200 stays inside the 256 elements that the first extend reserved, so
    // the next request can land exactly on the capacity: 200 + 56 = 256.
    array.setCount(200);
    void* block = array.data();
    ASSERT_EQ(array.capacity(), 256u);
    array.extend(56);  // count + n equal to the capacity
    EXPECT_EQ(array.data(), block);
    EXPECT_EQ(array.capacity(), 256u);
    EXPECT_EQ(array.count(), 256u);
    // One element past a full block is what makes it grow. An ArrayQ may fill its capacity
    // completely, while an ArrayMove grows one element sooner.
    array.extend(1);
    EXPECT_EQ(array.capacity(), 512u) << "(trunc(256 x 0.15) | 255) + 1 = 256 more";
}

TEST(GridArrays, SetCountAssignCopyAndClear) {
    ArrayQ<unsigned short> array;
    // Ten appended values fit the first block of 256, so the address taken next stays valid for
    // the comparisons that follow.
    for (unsigned short i = 0; i < 10; ++i) array.append(i);
    void* block = array.data();
    EXPECT_EQ(array.setCount(4), 0);
    EXPECT_EQ(array.count(), 4u);
    EXPECT_EQ(array.capacity(), 256u) << "a smaller count keeps the block";
    EXPECT_EQ(array.data(), block);

    ArrayQ<unsigned short> copy(array);
    EXPECT_EQ(copy.count(), 4u);
    EXPECT_EQ(copy.capacity(), 4u) << "a copy holds just the elements";
    // The values equal their indices, and cutting the count to 4 left 0 to 3, so the last copied
    // element is 3.
    EXPECT_EQ(copy[3], 3);

    ArrayQ<unsigned short> empty;
    array.assign(empty);
    EXPECT_EQ(array.count(), 0u);
    EXPECT_EQ(array.capacity(), 256u) << "assigning an empty array keeps the block";
    EXPECT_EQ(array.data(), block);

    array.assign(copy);
    EXPECT_EQ(array.count(), 4u);
    EXPECT_EQ(array.data(), block) << "a block large enough is reused";
    EXPECT_EQ(array[2], 2);
    // Assigning an array to itself must leave the count as it was; an assign that emptied the
    // target before reading the source would lose the elements.
    array.assign(array);
    EXPECT_EQ(array.count(), 4u);

    array.clear();
    EXPECT_EQ(array.count(), 0u);
    EXPECT_EQ(array.capacity(), 0u);
    // clear gives the block up, unlike setCount or the assignment of an empty array, which keep it
    // for reuse.
    EXPECT_EQ(array.data(), nullptr);
}

TEST(GridArrays, GrowthThatCannotHappen) {
    // 512 bytes an element make the request below 4294967295 x 512 bytes, about 2 to the 41st,
    // which is more than realloc is expected to grant.
    struct Wide {
        unsigned char bytes[512];
    };
    ArrayQ<Wide> wide(1);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer ends the program where realloc would fail
    EXPECT_EQ(wide.setCount(0xFFFFFFFFu), 3) << "two terabytes: a size read from a file fails the operation";
#endif
    // A refused setCount leaves the array as it was, so the caller can report the failure and
    // still use or destroy it.
    EXPECT_EQ(wide.count(), 1u);
    EXPECT_EQ(wide.capacity(), 1u);
    ArrayQ<uint8_t> bytes(1);
    // Where setCount returns 3, extend ends the program with code 255. EXPECT_EXIT runs the
    // statement in a child process, so the test program itself goes on, and it matches the error
    // text as well as the code.
    EXPECT_EXIT(bytes.extend(0xFFFFFFFFu), testing::ExitedWithCode(255),
                "Unable to extend array by allocating an additional 4294967295 bytes.\nTerminating program.");
}

TEST(GridArrays, ArrayOfTextsConstructsAndDestroys) {
    Array<Ascii> texts;
    texts.extend(2);
    texts[0] = Ascii("one");
    // A text this long lives outside the string object, while a short one may lie inside it.
    // Growing has to carry both kinds over to the new block intact.
    texts[1] = Ascii("a longer text than fits into the short-string buffer of a string");
    ASSERT_EQ(texts.setCount(300), 0) << "growing moves the texts to a new block";
    EXPECT_STREQ(texts[0].c_str(), "one");
    EXPECT_STREQ(texts[1].c_str(), "a longer text than fits into the short-string buffer of a string");
    for (uint32_t i = 2; i < 300; ++i) ASSERT_EQ(texts[i].text(), nullptr) << "new elements are empty texts";
    EXPECT_EQ(texts.capacity(), 256u + 298u) << "the step is the request when that is larger";

    Array<Ascii> copy(texts);
    EXPECT_EQ(copy.count(), 300u);
    EXPECT_STREQ(copy[1].c_str(), texts[1].c_str());
    // Shrinking destroys the elements from index 1 up. The copy's element 1 must survive this,
    // which it could not if both arrays shared the characters.
    texts.setCount(1);
    EXPECT_EQ(texts.count(), 1u);
    EXPECT_STREQ(copy[1].c_str(), "a longer text than fits into the short-string buffer of a string")
        << "the copy owns its texts";
    texts.clear();
    EXPECT_EQ(texts.count(), 0u);
}

namespace {

// Records the moves of its block; its elements are indices, so it shifts nothing.
class RecordingArray : public ArrayMove {
public:
    // The base class is told the element size in bytes, since it handles its block without knowing
    // the element type.
    RecordingArray() : ArrayMove(static_cast<int32_t>(sizeof(int))) {}
    // Called once for a move, after the new block exists and before the old one is released. It
    // reads element 0 of the old block, so that element must have been written before the array
    // grows.
    void moved(void* newBase, void* oldBase) override {
        moves.push_back({newBase, oldBase});
        // The old block is still readable while the owner is told.
        firstElementSeen.push_back(*static_cast<int*>(oldBase));
    }
    // New base first, old base second, in the order of moved's parameters.
    std::vector<std::pair<void*, void*>> moves;
    std::vector<int> firstElementSeen;
};

}  // namespace

TEST(GridArrays, ArrayMoveTellsItsOwnerOfEveryMove) {
    RecordingArray array;
    int* first = static_cast<int*>(array.extend(1));
    ASSERT_NE(first, nullptr);
    *first = 42;
    EXPECT_TRUE(array.moves.empty()) << "growing from an empty block moves nothing";
    EXPECT_EQ(array.capacity(), 256u);

    // 1 + 254 = 255 elements still leave one spare in the 256, so nothing moves yet.
    array.extend(254);
    EXPECT_EQ(array.capacity(), 256u);
    void* before = array.items();
    array.extend(1);  // count + n equal to the capacity: an ArrayMove keeps one spare
    ASSERT_EQ(array.moves.size(), 1u);
    EXPECT_EQ(array.moves[0].first, array.items());
    EXPECT_EQ(array.moves[0].second, before);
    EXPECT_EQ(array.firstElementSeen[0], 42);
    // The step is worked out from the capacity of 256: trunc(38.4) | 255 = 255, plus 1 gives 256
    // more.
    EXPECT_EQ(array.capacity(), 512u) << "the step follows the capacity";
    EXPECT_EQ(static_cast<int*>(array.items())[0], 42);

    // grow adds to the capacity, not to the count: 512 + 1000 = 1512, because 1000 is larger than
    // the regular step of 256.
    EXPECT_EQ(array.grow(1000), 0);
    EXPECT_EQ(array.capacity(), 1512u) << "a request larger than the step is taken whole";
    EXPECT_EQ(array.moves.size(), 2u);
    array.clear();
    EXPECT_EQ(array.count(), 0u);
    EXPECT_EQ(array.items(), nullptr);
}

TEST(GridArrays, ArrayMoveKeepsLargeBlocksForTheNextOfTheirSize) {
    // The viewer's memory policy: freed large blocks stay with the process.
    platformKeepFreedMemory(size_t(512) << 20);
    // 33554432 / 4 + 1000 = 8389608 elements with a 4-byte int, a little over 32 MiB.
    const uint32_t large = (32u << 20) / sizeof(int) + 1000;  // past the C library's mapped blocks
    // Declared outside the block so that the address outlives the first array. After that array is
    // gone it is compared but not read through.
    void* first;
    {
        RecordingArray array;
        int* items = static_cast<int*>(array.extend(1));
        ASSERT_NE(items, nullptr);
        items[0] = 7;
        ASSERT_EQ(array.grow(large), 0);
        EXPECT_EQ(array.capacity(), 256u + large) << "the capacity is what was asked, whatever the block's rounding";
        ASSERT_EQ(array.moves.size(), 1u);
        EXPECT_EQ(array.firstElementSeen[0], 7);
        first = array.items();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % kLargeBlockUnit, 0u) << "a large block lies on a large page";
        EXPECT_EQ(static_cast<int*>(first)[0], 7);
        // Every element of the capacity can be written.
        ASSERT_NE(array.extend(large), nullptr);
        static_cast<int*>(array.items())[array.count() - 1] = 9;
    }
    // Repeats the steps of the first array, extend(1) and then grow(large), so that it asks for a
    // block of the same size.
    RecordingArray again;
    ASSERT_NE(again.extend(1), nullptr);
    ASSERT_EQ(again.grow(large), 0);
    EXPECT_EQ(again.items(), first) << "a new array of the same size takes the block the last one gave back";
    again.clear();
    EXPECT_EQ(again.items(), nullptr);
    EXPECT_EQ(again.capacity(), 0u);
}

// ---- Rings ----------------------------------------------------------------------------

namespace {

// Number of Items constructed and not yet destroyed. It is global, so a test using it sets it to 0
// first.
int gLiveElements = 0;

// The element carries its own links, and its base has a virtual destructor, so deleting an Item
// both unlinks it and lowers the live count.
struct Item : ListElement<Item> {
    explicit Item(int v) : value(v) { ++gLiveElements; }
    ~Item() override { --gLiveElements; }
    int value;
};

// Walks the ring forward only. A broken backward link would not show here, which is why the test
// also looks at last() and head.prev.
std::vector<int> valuesOf(ListSv<Item>& list) {
    std::vector<int> values;
    for (Item& item : list) values.push_back(item.value);
    return values;
}

}  // namespace

TEST(GridLists, AppendKeepsOrderAndDeletingIsConsistent) {
    gLiveElements = 0;
    {
        ListSv<Item> list;
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.first(), nullptr);
        for (int v : {1, 2, 3, 4}) list.append(new Item(v));
        EXPECT_EQ(valuesOf(list), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(list.size(), 4u);

        delete list.first()->next;  // the element 2 unlinks itself
        EXPECT_EQ(valuesOf(list), (std::vector<int>{1, 3, 4}));
        delete list.last();
        EXPECT_EQ(valuesOf(list), (std::vector<int>{1, 3}));
        // Two elements remain, so the one after the first is also the last, and the head's
        // backward link must point at it.
        EXPECT_EQ(list.head.prev, list.first()->next) << "the ring is closed again";
        EXPECT_EQ(gLiveElements, 2);

        Item* lone = new Item(9);
        EXPECT_EQ(lone->next, lone) << "a new element is a ring of one";
        delete lone;
        EXPECT_EQ(gLiveElements, 2);
    }
    EXPECT_EQ(gLiveElements, 0) << "deleting the list deletes every element";
}

// ---- Messages -------------------------------------------------------------------------

namespace {

std::vector<std::pair<int, std::string>> gMessages;

// Copies the text into a std::string, so the record does not depend on how long the stream keeps
// its buffer.
void recordMessage(int level, const Ascii& text) { gMessages.push_back({level, text.str()}); }

// Swaps the process-wide handler for the recorder during a test and puts the default back
// afterwards, which the test of the default handler relies on.
class GridMessages : public testing::Test {
protected:
    void SetUp() override {
        gMessages.clear();
        messageHandler = recordMessage;
    }
    void TearDown() override { messageHandler = defaultMessageHandler; }
};

}  // namespace

TEST_F(GridMessages, EndingsPrefixesAndLeftovers) {
    // The manipulator is what sends the message. With nothing collected, it sends the text "No
    // message?" behind its prefix.
    messageStream() << warningMessage;
    messageStream() << "Grid " << Ascii("a.3grd") << " has " << 3 << " nulls" << errorMessage;
    messageStream() << "left over ";  // never ended: opens the next message
    messageStream() << "then ended" << warningMessage;
    // Inserting an empty string counts as inserting nothing, so this also ends as "No message?".
    messageStream() << "" << errorMessage;
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "Warning: No message?"},
        {2, "Error: Grid a.3grd has 3 nulls"},
        {1, "Warning: left over then ended"},
        {2, "Error: No message?"},
    };
    EXPECT_EQ(gMessages, expected);
    EXPECT_TRUE(messageStream().str().empty());
    flushMessage(2, nullptr);
    EXPECT_EQ(gMessages.back().second, "No message?") << "a null prefix is empty";
}

TEST(GridMessagesDefault, WritesToStandardErrorAndEndsOnFatal) {
    testing::internal::CaptureStderr();
    messageStream() << "plain warning" << warningMessage;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quarry: Warning: plain warning\n");
    // The text "broken" is written in the child process, so the stream of the test program stays
    // empty for the tests that follow.
    EXPECT_EXIT(messageStream() << "broken" << fatalMessage, testing::ExitedWithCode(1), "Fatal: broken");
}

TEST(GridTexts, ConstructionAppendAndTail) {
    // text() tells a missing text from others by returning null, while c_str() gives an empty
    // string that can be passed on.
    EXPECT_EQ(Ascii(nullptr).text(), nullptr);
    EXPECT_STREQ(Ascii(nullptr).c_str(), "");
    EXPECT_STREQ(FileName("/tmp/a.3grd").text(), "/tmp/a.3grd");
    // The length is given explicitly; built from the bare literal, the string would stop at the
    // NUL and hold just "ab".
    Ascii withNul(std::string("ab\0cd", 5));
    withNul.append("XY");
    EXPECT_EQ(withNul.str(), std::string("abXY\0cd", 7)) << "appending goes before the first NUL";
    Ascii tail;
    // Drops the given number of leading characters: 4 of "abcdef" leaves "ef", and 9 of the three
    // in "abc" leaves no text.
    tail.assignTail(Ascii("abcdef"), 4);
    EXPECT_EQ(tail.str(), "ef");
    tail.assignTail(Ascii("abc"), 9);
    EXPECT_EQ(tail.text(), nullptr);
    EXPECT_EQ((Ascii("dir/") + FileName("x.3igrd")).str(), "dir/x.3igrd");
    EXPECT_EQ(Ascii(std::string("\0x", 2)).text(), nullptr) << "a text that begins with NUL reads as none";
}
