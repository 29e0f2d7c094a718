// Change stamps: how derived rendering objects know they are out of date.
//
// One global counter hands out stamps. Taking a new stamp stores the counter's value in
// the object and then increments the counter, so a later stamp is always larger. An object
// built from a source keeps the source's stamp (or takes one of its own after the source
// was read); when its stamp is below its source's, it is rebuilt on the next use. Colour
// tables, cut boxes, texture stacks, colour caches and isosurfaces carry stamps; callers
// change the sources and ask for a redraw, and the renderer rebuilds what is stale.
// Main thread only, no lock.
#pragma once

#include <cstdint>

// The next stamp to hand out.
extern uint32_t gChangeCounter;

// Returns the counter's value and increments it.
inline uint32_t takeChangeStamp() { return gChangeCounter++; }

// The base of objects that carry a stamp. A new object takes a stamp at construction.
class Change {
public:
    Change() : stamp(takeChangeStamp()) {}
    // Stores a new stamp (the object changed).
    void newStamp() { stamp = takeChangeStamp(); }
    // True when this object is older than source (its stamp is below the source's).
    bool olderThan(const Change& source) const { return stamp < source.stamp; }

    uint32_t stamp;
};
