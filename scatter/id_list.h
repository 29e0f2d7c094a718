// Sorted, counted lists of ids: the line ids, feature ids and fault-block labels of a data
// file, and the chooser's selection of paths.
//
// An IdList is a ring of nodes: the list object itself is the head, then the nodes in
// ascending byte order of their names (case-sensitive), then an end sentinel, then the head
// again. Every node counts the occurrences of its id and carries a value given when it was
// made (a feature's colour number) and a shown flag (points with the id are drawn). Blank
// ids (null, empty or only blanks) are all counted in one node named "null", which, when
// present, is the first node ahead of the sorted names. The head's count is the total of
// everything added.
//
// Adding runs of one id is constant-time: the node added last is tried before the walk, as
// is a hint node the caller keeps. Lists are short otherwise and walked linearly.
#pragma once

#include "scatter/record_pool.h"

struct IdNode {
    OwnedText name;  // the id; none only in the head and the sentinel
    int value = 0;   // feature colour number (1..64, -999999 none); 0 for selections
    int shown = 0;   // 1 when points with this id are shown (1 when made)
    int count = 0;   // occurrences; in the head, the total added
    IdNode* previous = nullptr;
    IdNode* next = nullptr;
};

class IdList : public IdNode {
public:
    // A head with every field zero; init makes the ring.
    IdList() = default;
    // Frees every node (destroy).
    ~IdList();
    IdList(const IdList&) = delete;
    IdList& operator=(const IdList&) = delete;

    // Makes the end sentinel and links head and sentinel into a ring (an empty list).
    void init();
    // Adds n occurrences of name and returns its node: a blank name to the "null" node
    // (made first when missing), another to its node, made in sorted place with the value
    // and shown 1 when missing. A hint whose name equals name is used without a walk.
    IdNode* add(const char* name, int value, int n, IdNode* hint = nullptr);
    // Adds n more occurrences to node, a node of this list that add returned for a name
    // (the result of add(node's name, ..., n, node)); returns it.
    IdNode* addAgain(IdNode* node, int n) {
        node->count += n;
        count += n;
        return node;
    }
    // Takes n occurrences of name away; a node whose count falls to 0 or below is unlinked
    // and freed. An absent name changes nothing.
    void remove(const char* name, int n);
    // The node of name: a blank name finds the "null" node when it exists; another name is
    // looked up after it, stopping at the first greater name. Null when absent.
    IdNode* find(const char* name) const;
    // The node at a 0-based position; null at or past size().
    IdNode* at(int index) const;
    // Number of nodes (the sentinel not counted).
    int size() const;
    // Counts the nodes by their shown flag; returns their sum.
    int countFlagged(int* shownCount, int* hiddenCount) const;
    // Length of the longest name (0 for an empty list).
    int longestName() const;
    // Frees every node from the last to the first, the sentinel included; the list is left
    // without a ring (init makes it usable again).
    void destroy();

    // The first node, the end sentinel.
    IdNode* first() const { return next; }
    IdNode* sentinel() const { return previous; }
    // Sets every node's shown flag.
    void showAll(int shown);

    // 1 when name is null, empty or only blanks (trailing blanks and NULs do not count).
    static int isBlankId(const char* name);

private:
    // The "null" node when the first node is one, else null.
    IdNode* blankNode() const;
    // The first node after the "null" node.
    IdNode* firstNamed() const;
    void unlinkAndFree(IdNode* node);

    IdNode* lastAdded_ = nullptr;
};
