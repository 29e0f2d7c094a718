// What the parts of the fault-aware interpolation share among themselves (not for other
// folders): failure reporting, chain walks, mesh marks and the nearest fault crossing.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "grid/grid2d_interp.h"

namespace grid2d {

constexpr float kInfinity = HUGE_VALF;

// Writes the message as a warning through LogWrite, leaves it as the last error and marks
// the structure failed.
void fail(Grid2dInterp* structure, const char* format, ...) __attribute__((format(printf, 2, 3)));

inline Grid2dEntry& entry(Grid2dInterp* s, int32_t i) { return s->entries[static_cast<size_t>(i)]; }
inline const Grid2dEntry& entry(const Grid2dInterp* s, int32_t i) { return s->entries[static_cast<size_t>(i)]; }
inline bool isMarker(const Grid2dEntry& e) { return e.value == -kInfinity; }
inline bool inLattice(const Grid2dInterp* s, int i, int j) { return i >= -1 && i <= s->nx && j >= -1 && j <= s->ny; }

// Calls f(entryIndex) for every chain entry of a primary entry (not the primary itself).
template <typename F>
void forEachChainEntry(const Grid2dInterp* s, int32_t primary, F f) {
    int32_t k = entry(s, primary).next;
    size_t limit = s->entries.size();
    for (size_t steps = 0; k != -1 && k != primary && steps < limit; ++steps) {
        const int32_t following = entry(s, k).next;
        f(k);
        k = following;
    }
}
inline bool hasChain(const Grid2dInterp* s, int32_t primary) { return entry(s, primary).next != -1; }
// Inserts an entry right after the primary entry; returns its index.
int32_t insertChainEntry(Grid2dInterp* s, int32_t primary, float value, int32_t index);

// The pair (first half-edge) of every fault marker in the nodes i0..i1 x j0..j1 (clipped to
// the bordered lattice), each pair once, marked 0x200 on both halves. Pairs already marked
// are not listed again.
void markFaultsInNodes(Grid2dInterp* s, int i0, int i1, int j0, int j1, std::vector<int32_t>& pairs);
// Clears the 0x200 mark of the pairs.
void clearMarks(Mesh3d& mesh, const std::vector<int32_t>& pairs);

// Among the listed pairs, the one that the segment from p to the node crosses nearest to p:
// the half-edge of it that faces p (its face side holds p), or -1 without a crossing.
int32_t nearestCrossing(const Mesh3d& mesh, const std::vector<int32_t>& pairs, double px, double py, double nodeX,
                        double nodeY);
// True when block half-edge b is the crossing half-edge x, or reaches it along its face's
// boundary, forward or backward, through half-edges marked 0x200 that are not corners
// (0x100).
bool reachesAlongMarkedBoundary(const Mesh3d& mesh, int32_t b, int32_t x);
// The chain entry of the primary's node for the block of crossing half-edge x; -1 when the
// chain has none.
int32_t blockEntryFor(const Grid2dInterp* s, int32_t primary, int32_t x);

// The kind of a half-edge (its two low flag bits).
inline uint32_t kindOf(const Mesh3d& mesh, int32_t h) { return mesh.edges[static_cast<size_t>(h)].flags & kEdgeKindMask; }

}  // namespace grid2d
