// Sorted, counted id lists: the rings operations leave, look-ups and counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scatter/id_list.h"

namespace {

// The ring as "name:count ..." from the first node to the sentinel, with the total, after
// checking that the links run both ways.
std::string ringOf(const IdList& list) {
    std::string text;
    const IdNode* node = list.first();
    // The guard ends the walk after 1000 nodes, so a ring that misses its sentinel fails the test
    // instead of hanging it.
    int guard = 0;
    for (; node != list.sentinel() && guard < 1000; node = node->next, ++guard) {
        EXPECT_EQ(node->next->previous, node) << "broken back link after " << node->name.get();
        if (!text.empty()) text += ' ';
        text += std::string(node->name.get()) + ":" + std::to_string(node->count);
    }
    // The list object is itself the head, so the ring runs from the head through the ids to the
    // sentinel and back.
    EXPECT_EQ(list.sentinel()->next, &list) << "the sentinel closes the ring";
    EXPECT_EQ(list.previous, list.sentinel());
    // The space is added even when there are no nodes, which is why an empty list reads " |0".
    return text + " |" + std::to_string(list.count);
}

// n is the count to add or take away, and name may be null.
struct Step {
    char operation;  // '+' add, '-' remove
    const char* name;
    int n;
};

struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* ring;
};

// Byte order puts A (65) before B (66) before a (97), with the null node ahead of them. When the
// name is found, the total drops by the n asked for: x and y make 2, and removing 3 of x leaves
// -1. An absent name leaves the total alone.
TEST(IdList, OperationsLeaveSortedCountedRings) {
    const Case cases[] = {
        {"byte order, case-sensitive", {{'+', "B", 1}, {'+', "a", 1}, {'+', "A", 1}}, "A:1 B:1 a:1 |3"},
        {"a blank name goes first as null",
         {{'+', "B", 1}, {'+', "a", 1}, {'+', "A", 1}, {'+', "", 1}},
         "null:1 A:1 B:1 a:1 |4"},
        {"null, empty and blank names share one node", {{'+', "W", 1}, {'+', nullptr, 1}, {'+', "   ", 2}, {'+', "", 1}},
         "null:4 W:1 |5"},
        {"the same id twice", {{'+', "x", 1}, {'+', "x", 1}}, "x:2 |2"},
        {"removing its whole count unlinks it", {{'+', "x", 1}, {'+', "x", 1}, {'-', "x", 2}}, " |0"},
        {"removing part of a count", {{'+', "x", 3}, {'-', "x", 1}}, "x:2 |2"},
        {"removing more than the count unlinks", {{'+', "x", 1}, {'+', "y", 1}, {'-', "x", 3}}, "y:1 |-1"},
        {"an absent name changes nothing", {{'+', "b", 1}, {'-', "a", 1}, {'-', "c", 1}}, "b:1 |1"},
        {"a blank removal without a null node", {{'+', "b", 1}, {'-', "", 1}}, "b:1 |1"},
        {"blank removal", {{'+', "", 2}, {'+', "b", 1}, {'-', " ", 1}, {'-', nullptr, 1}}, "b:1 |1"},
        {"runs and returns of one id", {{'+', "L1", 1}, {'+', "L1", 1}, {'+', "L2", 1}, {'+', "L1", 1}}, "L1:3 L2:1 |4"},
        {"an id after its node was freed", {{'+', "L1", 1}, {'-', "L1", 1}, {'+', "L1", 2}}, "L1:2 |2"},
        {"a literal null id at the front stands for the blank node",
         {{'+', "null", 1}, {'+', "", 1}}, "null:2 |2"},
    };
    for (const Case& c : cases) {
        IdList list;
        list.init();
        for (const Step& step : c.steps) {
            if (step.operation == '+') list.add(step.name, 0, step.n);
            else list.remove(step.name, step.n);
        }
        EXPECT_EQ(ringOf(list), c.ring) << c.what;
    }
}

// Adding a known name raises its count and nothing else, so a hidden id stays hidden and the value
// 7 is dropped.
TEST(IdList, KeepsTheValueAndShownFlagOfTheFirstAdd) {
    IdList list;
    list.init();
    IdNode* first = list.add("F", 5, 1);
    first->shown = 0;
    IdNode* again = list.add("F", 7, 1);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->value, 5);
    EXPECT_EQ(again->shown, 0);
    EXPECT_EQ(list.add("G", 9, 1)->shown, 1) << "a new node is shown";
}

// The hint is a node the caller already holds, and both hints lead to the same result. A is
// counted by its first add and the two hinted ones, 3 in all, while B stays at 1 although it
// served as a hint.
TEST(IdList, HintOfTheSameNameCountsWithoutAWalk) {
    IdList list;
    list.init();
    IdNode* a = list.add("A", 0, 1);
    IdNode* b = list.add("B", 0, 1);
    EXPECT_EQ(list.add("A", 0, 1, a), a);
    EXPECT_EQ(list.add("A", 0, 1, b), a) << "a hint of another name is passed by";
    EXPECT_EQ(ringOf(list), "A:3 B:1 |4");
}

TEST(IdList, FindsAtAndCounts) {
    IdList list;
    list.init();
    EXPECT_EQ(list.find(""), nullptr) << "no blank node yet";
    EXPECT_EQ(list.longestName(), 0);
    list.add("beta", 0, 1);
    list.add("A", 0, 1);
    list.add("alpha", 0, 2);
    EXPECT_EQ(list.find(" "), nullptr) << "a blank name finds only the null node";
    ASSERT_NE(list.find("alpha"), nullptr);
    EXPECT_EQ(list.find("alpha")->count, 2);
    // The name sorts between A and alpha and is the start of alpha, so neither a case-blind nor a
    // prefix match may count.
    EXPECT_EQ(list.find("a"), nullptr) << "case-sensitive";
    EXPECT_EQ(list.find("zzz"), nullptr);
    list.add(nullptr, 0, 1);
    ASSERT_NE(list.find(""), nullptr);
    EXPECT_STREQ(list.find("")->name.get(), "null");

    // The size is the number of nodes, here null, A, alpha and beta, and not the total of their
    // counts, which is 5.
    EXPECT_EQ(list.size(), 4);
    EXPECT_STREQ(list.at(0)->name.get(), "null");
    EXPECT_STREQ(list.at(3)->name.get(), "beta");
    EXPECT_EQ(list.at(list.size()), nullptr);
    EXPECT_EQ(list.at(-1), nullptr);
    EXPECT_EQ(list.longestName(), 5);

    list.find("A")->shown = 0;
    // Both start at -1, so the call has to write them.
    int shown = -1;
    int hidden = -1;
    EXPECT_EQ(list.countFlagged(&shown, &hidden), 4);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(hidden, 1);
}

TEST(IdList, DestroyLeavesAnEmptyHeadThatInitRevives) {
    IdList list;
    list.init();
    list.add("a", 0, 1);
    list.add("", 0, 1);
    // After destroy, size, find and remove still work on the empty head, and init comes before the
    // next add. The ring then totals 1, so nothing of the old count is carried over.
    list.destroy();
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.find("a"), nullptr);
    list.remove("a", 1);
    list.init();
    list.add("b", 0, 1);
    EXPECT_EQ(ringOf(list), "b:1 |1");
}

}  // namespace
