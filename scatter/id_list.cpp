// Sorted, counted lists of ids.
#include "scatter/id_list.h"

#include <algorithm>
#include <cstring>

#include "data/strings.h"

namespace {

// Keeps counted ids in a sorted ring, so that adding, removing and finding share one kind of walk:
// start after the blank node, compare bytes, and stop at the first greater name or at the
// sentinel. The head's previous pointer is the sentinel, which ends every forward loop, and a null
// there means that no ring exists yet. Nodes belong to the list; callers may keep one as a hint
// only until it is removed or the list is destroyed.
const char kBlankName[] = "null";

// The sentinel has no name, so it never matches and strcmp is never given its missing text.
bool isNamed(const IdNode* node, const char* name) {
    return node->name.has() && std::strcmp(node->name.get(), name) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The ring
// ---------------------------------------------------------------------------------------

IdList::~IdList() { destroy(); }

void IdList::init() {
    // Frees an earlier ring first, so init also serves to empty a list in use.
    destroy();
    IdNode* end = new IdNode();
    next = end;
    previous = end;
    end->next = this;
    end->previous = this;
    count = 0;
    lastAdded_ = nullptr;
}

void IdList::destroy() {
    if (previous == nullptr) return;
    IdNode* node = previous;  // the sentinel, then the nodes from the last to the first
    while (node != this) {
        // The link must be read before the node is deleted. The walk ends at the list object
        // because the first node's previous pointer is the head, which is not deleted here.
        IdNode* before = node->previous;
        delete node;
        node = before;
    }
    next = nullptr;
    previous = nullptr;
    lastAdded_ = nullptr;
}

int IdList::isBlankId(const char* name) { return getTrimmedLength(name) == 0 ? 1 : 0; }

IdNode* IdList::blankNode() const {
    // next equals previous when the sentinel directly follows the head, that is, when the list is
    // empty.
    if (next == nullptr || next == previous) return nullptr;
    return isNamed(next, kBlankName) ? next : nullptr;
}

IdNode* IdList::firstNamed() const {
    IdNode* blank = blankNode();
    // In an empty list this is the sentinel, so the callers' loops end at once.
    return blank != nullptr ? blank->next : next;
}

void IdList::unlinkAndFree(IdNode* node) {
    // Without this reset the next add would compare its name with freed memory. The total is left
    // to the caller.
    if (node == lastAdded_) lastAdded_ = nullptr;
    node->previous->next = node->next;
    node->next->previous = node->previous;
    delete node;
}

// ---------------------------------------------------------------------------------------
// Adding and removing
// ---------------------------------------------------------------------------------------

IdNode* IdList::add(const char* name, int value, int n, IdNode* hint) {
    if (previous == nullptr) init();
    if (isBlankId(name)) {
        IdNode* blank = blankNode();
        if (blank == nullptr) {
            blank = new IdNode();
            blank->name.set(kBlankName);
            blank->value = value;
            blank->shown = 1;
            // The blank node goes directly behind the head. The old first node, or the sentinel of
            // an empty list, must be linked back before next is overwritten.
            blank->next = next;
            blank->previous = this;
            next->previous = blank;
            next = blank;
        }
        blank->count += n;
        count += n;
        return blank;
    }
    // The hint is checked by name alone, so it must be a live node of this list. Neither this path
    // nor the others change the value of an existing node.
    if (hint != nullptr && isNamed(hint, name)) {
        hint->count += n;
        count += n;
        return hint;
    }
    // The node added last stands for the hint of callers that keep none, so that a run of
    // one id costs no walk. A literal "null" id is left to the walk: at the front it is the
    // blank node, which the walk passes by.
    if (lastAdded_ != nullptr && isNamed(lastAdded_, name) && std::strcmp(name, kBlankName) != 0) {
        lastAdded_->count += n;
        count += n;
        return lastAdded_;
    }
    IdNode* node = firstNamed();
    for (; node != previous; node = node->next) {
        if (!node->name.has()) continue;
        int order = std::strcmp(node->name.get(), name);
        if (order == 0) {
            node->count += n;
            count += n;
            lastAdded_ = node;
            return node;
        }
        // The node where the walk stops is the one to insert before. With A and C in the list, B
        // stops at C; D runs through to the sentinel and is linked in last.
        if (order > 0) break;
    }
    IdNode* made = new IdNode();
    made->name.set(name);
    made->value = value;
    made->shown = 1;
    made->count = n;
    made->next = node;
    made->previous = node->previous;
    // This uses node's old previous pointer, so it must come before the next line changes it. For
    // a new first node that pointer is the head, whose next is thereby updated.
    node->previous->next = made;
    node->previous = made;
    count += n;
    lastAdded_ = made;
    return made;
}

void IdList::remove(const char* name, int n) {
    if (previous == nullptr) return;
    if (isBlankId(name)) {
        IdNode* blank = blankNode();
        if (blank == nullptr) return;
        blank->count -= n;
        count -= n;
        if (blank->count <= 0) unlinkAndFree(blank);
        return;
    }
    for (IdNode* node = firstNamed(); node != previous; node = node->next) {
        if (!node->name.has()) continue;
        int order = std::strcmp(node->name.get(), name);
        // The names ascend, so a greater one proves that the id is absent.
        if (order > 0) return;
        if (order < 0) continue;
        count -= n;
        if (node->count - n <= 0) unlinkAndFree(node);
        else node->count -= n;
        // Returning here keeps the loop from reading the next link of a node just freed.
        return;
    }
}

// ---------------------------------------------------------------------------------------
// Look-ups
// ---------------------------------------------------------------------------------------

IdNode* IdList::find(const char* name) const {
    if (previous == nullptr) return nullptr;
    if (isBlankId(name)) return blankNode();
    for (IdNode* node = firstNamed(); node != previous; node = node->next) {
        if (!node->name.has()) continue;
        int order = std::strcmp(node->name.get(), name);
        if (order == 0) return node;
        if (order > 0) return nullptr;
    }
    return nullptr;
}

IdNode* IdList::at(int index) const {
    if (previous == nullptr || index < 0) return nullptr;
    IdNode* node = next;
    // The blank node counts as a position: with blanks and A in the list, A is at 1. Each call
    // walks from the front.
    for (int i = 0; node != previous; node = node->next, ++i) {
        if (i == index) return node;
    }
    return nullptr;
}

int IdList::size() const {
    if (previous == nullptr) return 0;
    int n = 0;
    for (IdNode* node = next; node != previous; node = node->next) ++n;
    return n;
}

int IdList::countFlagged(int* shownCount, int* hiddenCount) const {
    int shownNodes = 0;
    int hiddenNodes = 0;
    if (previous != nullptr) {
        for (IdNode* node = next; node != previous; node = node->next) {
            if (node->shown) ++shownNodes;
            else ++hiddenNodes;
        }
    }
    // Either pointer may be null when the caller wants just the sum; a list without a ring reports
    // zeros.
    if (shownCount != nullptr) *shownCount = shownNodes;
    if (hiddenCount != nullptr) *hiddenCount = hiddenNodes;
    return shownNodes + hiddenNodes;
}

int IdList::longestName() const {
    size_t longest = 0;
    if (previous != nullptr) {
        for (IdNode* node = next; node != previous; node = node->next) {
            // Measured in bytes without the terminator. The blank node takes part, so a list of
            // blanks alone gives 4.
            if (node->name.has()) longest = std::max(longest, std::strlen(node->name.get()));
        }
    }
    return static_cast<int>(longest);
}

void IdList::showAll(int shownFlag) {
    if (previous == nullptr) return;
    // Nodes made later still start as shown, whatever flag was set here.
    for (IdNode* node = next; node != previous; node = node->next) node->shown = shownFlag;
}
