// The model base class and its ring lists.
#include "model/model.h"

#include <ctime>

#include "data/held_files.h"
#include "data/strings.h"
#include "data/paths.h"

// ---------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------

std::string makeModelFullPath(const char* path) {
    if (!path || !*path) return std::string();
    // These are the same two steps as in setPath, so the result can be compared with a model's
    // fullPath.
    return joinPath(getDirectoryPart(path).c_str(), path);
}

// The links to itself are set before the early return, so an empty model, such as a sentinel, is
// already a valid ring of one that unlink can handle.
Model::Model(const char* givenPath) : owner(this), next(this), previous(this) {
    if (!givenPath || !*givenPath) return;
    setPath(givenPath);
    fileKind = getFileType(givenPath);
    primaryType = getPrimaryType(givenPath);
    std::time_t time = 0;
    // The time is cut to its low 32 bits, as in isSameFile, so that the two can be compared; an
    // unreadable time leaves 0.
    if (getFileTime(givenPath, &time)) timeStamp = static_cast<uint32_t>(static_cast<uint64_t>(time));
}

Model::~Model() {
    unlink();
    // What it read is let go with it (held still when something else holds it).
    releaseHeldFileOwner(this);
}

// The old strings are cleared before the new path is read, so givenPath must not point into them.
void Model::setPath(const char* givenPath) {
    path.clear();
    directory.clear();
    fullPath.clear();
    if (!givenPath || !*givenPath) return;
    path = givenPath;
    directory = getDirectoryPart(givenPath);
    fullPath = joinPath(directory.c_str(), givenPath);
}

int Model::isSameFile(const char* otherPath) const {
    if (!otherPath || fullPath.empty()) return 0;
    if (!isSamePath(otherPath, fullPath.c_str())) return 0;
    std::time_t time = 0;
    // A path that matches but whose time cannot be read still counts as the same file.
    if (!getFileTime(otherPath, &time)) return 1;
    return static_cast<uint32_t>(static_cast<uint64_t>(time)) == timeStamp ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Ring lists
// ---------------------------------------------------------------------------------------

void Model::unlink() {
    // An object alone in its ring has nothing to detach, so unlinking twice does no harm. The
    // owner is left as it was.
    if (next == this && previous == this) return;
    previous->next = next;
    next->previous = previous;
    next = this;
    previous = this;
}

// The links are overwritten without unlinking, so the object should not be in another ring when
// this is called.
void Model::initList() {
    Model* end = new Model(nullptr);
    owner = this;
    next = end;
    previous = end;
    end->owner = this;
    end->next = this;
    end->previous = this;
}

void Model::destroyList(Model* holder) {
    if (!holder) return;
    // The first object taken is the sentinel, then the entries from the last back, until the
    // holder is alone. All are freed with delete, so entries must have been made with new.
    while (holder->previous != holder) {
        Model* last = holder->previous;
        last->unlink();
        delete last;
    }
    delete holder;
}

Model* Model::append(Model* entry) {
    if (!entry) return nullptr;
    // Unlinking comes first, so an entry can move from another list, or to the end of this one,
    // before the neighbours are read.
    entry->unlink();
    Model* end = previous;
    entry->owner = this;
    entry->next = end;
    entry->previous = end->previous;
    // The old last entry is reached through end->previous, so it must be linked before that
    // pointer is changed.
    end->previous->next = entry;
    end->previous = entry;
    return entry;
}

// Called on the sentinel, this adds at the end of the list, as append does. newEntry must be
// another object than this one.
Model* Model::insertBefore(Model* newEntry) {
    if (!newEntry) return nullptr;
    newEntry->unlink();
    newEntry->owner = owner;
    newEntry->next = this;
    newEntry->previous = previous;
    previous->next = newEntry;
    previous = newEntry;
    return newEntry;
}

// The walk stops at the sentinel, which is not counted; an object alone in its ring gives 0.
int Model::count() const {
    int n = 0;
    for (const Model* m = next; m != previous && m != this; m = m->next) ++n;
    return n;
}

Model* Model::nth(int n) const {
    if (n < 0) n = 0;
    int i = 0;
    for (Model* m = next; m != previous && m != this; m = m->next, ++i) {
        if (i == n) return m;
    }
    return nullptr;
}

// This is a linear search in list order, so of several models of the same file the earliest wins.
Model* Model::findByFileName(const char* name) const {
    if (!name || !*name) return nullptr;
    for (Model* m = next; m != previous && m != this; m = m->next) {
        if (!m->fullPath.empty() && isSamePath(m->fullPath.c_str(), name)) return m;
    }
    return nullptr;
}
