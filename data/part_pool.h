// Helper threads that share the parts of one large job with the thread that asks for it.
//
// A reader that decodes a large block (a faces surface of hundreds of thousands of
// polygons) cuts it into parts, ranges of records that can be done in any order, and runs
// them here. The asking thread takes parts itself from the same counter as the helpers, so
// a job never waits for a helper to wake: on a busy machine it runs with fewer hands, and
// only a part a helper has already taken is waited for. Helpers are started once, on the
// first job, and kept for the life of the program; after a job they watch for the next one
// for a fraction of a millisecond (a load decodes its large surfaces one after another),
// then sleep.
//
// Work functions must not allocate or free memory (every block they write is made by the
// asking thread beforehand) and must not call back into the reader's error store.
#pragma once

#include <cstdint>

// The number of slots a job's work is called with: the asking thread's 0 and one per helper
// thread (1 when no helper could be started). Starts the helpers on the first call.
unsigned PartPoolSlots();

// Calls work(context, part, slot) once for every part in [0, parts), on this thread (slot
// 0) and on helper threads (slots 1 and up, below PartPoolSlots(); within one job each slot
// is one thread); returns when every part is done, with everything the parts wrote visible
// to this thread. While another thread's job runs, this one is done on this thread alone
// (slot 0), so scratch kept per slot must belong to the job, not to the pool.
void PartPoolRun(uint32_t parts, void (*work)(void* context, uint32_t part, unsigned slot), void* context);

// A job's items cut into parts that shrink at its end: parts of most items until less than
// one round of them (slots parts) is left, then parts of least items. Threads then finish a
// job close together: the last parts taken are short, so no thread waits long for another
// that has just begun a long one. Items [begin(p), end(p)) of part p, in order, each item in
// exactly one part.
class PartCuts {
public:
    // count items; most >= least >= 1.
    PartCuts(uint64_t count, uint64_t most, uint64_t least, unsigned slots)
        : count_(count), most_(most), least_(least) {
        const uint64_t round = most * (slots ? slots : 1);
        headParts_ = count > round ? (count - round + most - 1) / most : 0;
        head_ = headParts_ * most;
        parts_ = headParts_ + (count - head_ + least - 1) / least;
    }
    uint32_t parts() const { return static_cast<uint32_t>(parts_); }
    uint64_t begin(uint32_t part) const { return part < headParts_ ? part * most_ : head_ + (part - headParts_) * least_; }
    uint64_t end(uint32_t part) const {
        const uint64_t at = begin(part) + (part < headParts_ ? most_ : least_);
        return at < count_ ? at : count_;
    }
    // The part that holds item (below count).
    uint32_t partOf(uint64_t item) const {
        return static_cast<uint32_t>(item < head_ ? item / most_ : headParts_ + (item - head_) / least_);
    }

private:
    uint64_t count_, most_, least_, headParts_ = 0, head_ = 0, parts_ = 0;
};

// Waits, spinning and then yielding the processor, until ready() is true: for a part that
// needs what earlier parts of the same job write. Parts are taken in order, so every
// earlier part has been taken by a thread that finishes it, and the wait ends.
void PartPoolPause(unsigned spins);
template <class Ready>
void PartPoolAwait(Ready ready) {
    for (unsigned spins = 0; !ready(); ++spins) PartPoolPause(spins);
}

// The same with a callable object work(part, slot).
template <class Work>
void PartPoolRun(uint32_t parts, Work& work) {
    PartPoolRun(
        parts, [](void* context, uint32_t part, unsigned slot) { (*static_cast<Work*>(context))(part, slot); }, &work);
}
