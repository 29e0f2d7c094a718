// The shortcut of a NOT whose second polygon lies apart from the first one's edges: a label
// box well inside a filled polygon, or beside it. Cutting a box out of a polygon of a
// thousand points one box at a time spends nearly all its time cutting and classifying edges
// that the box never comes near, then chaining them back into the rings they were. Here the
// pieces such a pair gives are written down directly, every step of the engine that could
// act on them is checked not to, and the output stage runs as the engine runs it, so the
// result is the engine's, bit for bit. Anything the checks cannot vouch for goes to the
// engine.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "pol/pol_internal.h"

namespace {
bool gApartOn = true;
long long gApartCount = 0;

// B of more points than this goes to the engine: every midpoint of A is tested against all
// of B's edges.
constexpr int kMaxApartPoints = 64;

// B's edges as walked (at most one per point, and the closing one), their midpoints and the
// midpoints' tests against A.
double gBx1[kMaxApartPoints + 1], gBy1[kMaxApartPoints + 1], gBx2[kMaxApartPoints + 1], gBy2[kMaxApartPoints + 1];
double gMidX[kMaxApartPoints + 1], gMidY[kMaxApartPoints + 1];
int gResults[kMaxApartPoints + 1];

// ---------------------------------------------------------------------------- A alone
// What the shortcut finds of A alone, under the tolerances it was found with: A's pieces (in
// gSx.. from 1) and the chains they make (in gChain.. from 1), each checked as the engine
// would act on it when nothing of B comes near, the output they give, and what the checks
// that involve B need of A. Everything here is a function of A's points and the tolerances
// alone, so it is kept from one NOT to the next, and carried on when the next A is this one
// with more rings after it: a box cut out of a large polygon comes back as one more hole,
// and the next box then only walks that ring.
struct KeptA {
    bool valid = false;
    std::vector<double> x, y;  // A's points, as analysed
    double xdel = 0.0, ydel = 0.0, nullValue = 0.0, nullTolerance = 0.0;
    bool ok = false;       // every check that needs no B held
    bool extendable = false;  // A ends on the last point of a ring the walk took
    double largestX = 0.0, largestY = 0.0, extents = 0.0;
    double shortestEdge = HUGE_VAL;  // the least |dx| + |dy| of A's edges
    int numseg = 0, chains = 0, longestChain = 0;
    std::vector<int> first, second;  // A's edges as polForEachEdge lists them
    std::vector<double> outX, outY;  // the output of A's rings
    long long needed = 0;            // the point capacity the output stage's ring checks need
    // The pieces as the visibility passes would store them (A's, then the last B's), and the
    // chains they make, from 1.
    std::vector<double> gSx, gSy, gEx, gEy;
    std::vector<int> gChainFirst, gChainCount;
    std::vector<double> gChainArea, gChainXmin, gChainXmax, gChainYmin, gChainYmax;
    // For an analysis of one ring that makes one chain: how far every tolerance-dependent
    // step of the walk and the chaining stands from acting (see holdsUnder), so that the
    // analysis also serves other tolerances. oneRing false: only the same tolerances.
    bool oneRing = false;
    double minEdgeSquare = 0.0;  // the least dx * dx + dy * dy of the pieces
    double minSide = 0.0;        // the least max(|dx|, |dy|) of the pieces
    double minBack = 0.0;        // the least max(|dx|, |dy|) from a piece's end to the last one's start
    double minRepeat = 0.0;      // the least largest difference of a piece's ends from the first piece's

    // Forgets A, keeping the storage.
    void reset() {
        oneRing = false;
        valid = ok = extendable = false;
        x.clear(), y.clear(), first.clear(), second.clear(), outX.clear(), outY.clear();
        largestX = largestY = extents = 0.0;
        shortestEdge = HUGE_VAL;
        numseg = chains = longestChain = 0;
        needed = 0;
    }
    // 1 when no point of ring c lies outside ring o, as the output stage decides it.
    bool noPointOutside(int c, int o, bool& indexed) {
        const double h = (gChainYmax[o] - gChainYmin[o]) / 2.0;
        if (gChainXmin[c] < gChainXmin[o] || gChainXmax[c] > gChainXmax[o] || gChainYmin[c] < gChainYmin[o] - h ||
            gChainYmax[c] > gChainYmax[o] + h)
            return false;
        if (!indexed) {
            polOuterRingTests(gChainCount[o]).begin(gSx.data() + gChainFirst[o], gSy.data() + gChainFirst[o], gChainCount[o],
                                                    pldels.xdel, pldels.ydel);
            indexed = true;
        }
        return polOuterRingTests(gChainCount[o]).noneOutside(gSx.data() + gChainFirst[c], gSy.data() + gChainFirst[c],
                                                              gChainCount[c]);
    }
    // The chain the chaining makes from piece `head` on, pieces up to `numseg` taken: its
    // piece count; 0 when it would run back over a piece, repeat its first one or not close
    // on itself (open, the engine would look for a start to join).
    int chainFrom(int head, int numseg) const {
        const double xdel = pldels.xdel, ydel = pldels.ydel;
        auto coincide = [&](double px, double py, double qx, double qy) {
            return std::fabs(px - qx) <= xdel && std::fabs(py - qy) <= ydel;
        };
        int current = head, count = 1;
        for (;;) {
            const int next = current + 1;
            if (next > numseg || !coincide(gSx[next], gSy[next], gEx[current], gEy[current])) break;
            if (std::fabs(gEx[next] - gSx[current]) < xdel && std::fabs(gEy[next] - gSy[current]) < ydel &&
                std::fabs(gSx[next] - gEx[current]) < xdel)
                return 0;
            if (coincide(gSx[next], gSy[next], gSx[head], gSy[head]) && coincide(gEx[next], gEy[next], gEx[head], gEy[head]))
                return 0;
            current = next;
            ++count;
        }
        const bool closes = count > 2 && std::fabs(gEx[current] - gSx[head]) <= 200.0 * xdel &&
                            std::fabs(gEy[current] - gSy[head]) <= 200.0 * ydel;
        return closes ? count : 0;
    }
    // Notes the margins of an analysis of one ring that makes one closed chain whose pieces
    // meet end to start exactly (as the walk hands them on).
    void noteMargins() {
        oneRing = false;
        if (!ok || chains != 1 || gChainFirst[1] != 1 || gChainCount[1] != numseg || numseg < 3) return;
        minEdgeSquare = minSide = minBack = minRepeat = HUGE_VAL;
        for (int p = 1; p <= numseg; ++p) {
            const double dx = gEx[p] - gSx[p], dy = gEy[p] - gSy[p];
            minEdgeSquare = std::min(minEdgeSquare, dx * dx + dy * dy);
            minSide = std::min(minSide, std::max(std::fabs(dx), std::fabs(dy)));
            const int next = p == numseg ? 1 : p + 1;
            if (gSx[next] != gEx[p] || gSy[next] != gEy[p]) return;
            if (p == numseg) break;
            minBack = std::min(minBack, std::max(std::fabs(gEx[next] - gSx[p]), std::fabs(gEy[next] - gSy[p])));
            minRepeat = std::min(minRepeat, std::max({std::fabs(gSx[next] - gSx[1]), std::fabs(gSy[next] - gSy[1]),
                                                      std::fabs(gEx[next] - gEx[1]), std::fabs(gEy[next] - gEy[1])}));
        }
        oneRing = true;
    }
    // True when the walk and the chaining would find exactly this analysis under the
    // tolerances (xdel, ydel) too. Each step that depends on them is kept from acting:
    // - no piece refused as noise: every dx * dx + dy * dy at least (20 max(xdel, ydel))^2,
    //   the walk's own comparison;
    // - no piece of zero length: max(|dx|, |dy|) at least 1.0000001 times the zero length,
    //   where its test answers no at once;
    // - pieces meet end to start exactly, so each one joins the chain under any tolerance,
    //   and the chain closes on its first piece's start (the last piece ends there);
    // - no piece runs back: each one's end lies at least max(xdel, ydel) from the last
    //   one's start in x or y (the test needs both closer);
    // - no piece repeats the first: each differs from it by more than max(xdel, ydel) in
    //   some end coordinate (the test needs all four within).
    bool holdsUnder(double xdel, double ydel) const {
        if (!oneRing || !(xdel > 0.0) || !(ydel > 0.0)) return false;
        const double most = std::max(xdel, ydel);
        const double noise = 20.0 * most;
        const double zeroLength = std::min(1.5e-6, 100.0 * most);
        return minEdgeSquare >= noise * noise && minSide >= 1.0000001 * zeroLength && minBack >= most &&
               minRepeat > most;
    }
};
// Large polygons and small ones are kept apart: cutting a box out of each polygon of a set
// in turn takes the large one between the small pieces cut off it before. Small ones are
// kept by their points, several at once (each box meets every piece cut off before).
constexpr int kLargeA = 256;
constexpr int kKeptSmall = 1024;
KeptA gKeptLarge;
// Made at the first small A (a program that never cuts polygons does not make them at
// its start).
std::vector<KeptA> gKeptSmall;
std::vector<unsigned long long> gKeptSmallUse;
unsigned long long gKeptUses = 0;

// The place of a small A among the kept ones: of the two places its size and a few of its
// points select, the one that holds these points, else the one used least lately.
KeptA& keptSmallFor(const double* xa, const double* ya, int na) {
    unsigned long long h = (unsigned long long)na * 0x9E3779B97F4A7C15ull;
    for (int i : {0, na / 2, na - 1}) {
        unsigned long long bx, by;
        std::memcpy(&bx, xa + i, sizeof bx);
        std::memcpy(&by, ya + i, sizeof by);
        h = (h ^ bx) * 0xFF51AFD7ED558CCDull;
        h = (h ^ by) * 0xC4CEB9FE1A85EC53ull;
    }
    if (gKeptSmall.empty()) {
        gKeptSmall.resize(kKeptSmall);
        gKeptSmallUse.assign(kKeptSmall, 0);
    }
    const int first = (int)((h >> 40) % kKeptSmall), second = first ^ 1;
    auto holds = [&](int place) {
        const KeptA& k = gKeptSmall[place];
        return k.valid && k.x.size() == (size_t)na && std::memcmp(xa, k.x.data(), na * sizeof(double)) == 0 &&
               std::memcmp(ya, k.y.data(), na * sizeof(double)) == 0;
    };
    int place = holds(first) ? first : holds(second) ? second
                : gKeptSmallUse[first] <= gKeptSmallUse[second] ? first : second;
    gKeptSmallUse[place] = ++gKeptUses;
    return gKeptSmall[place];
}
bool gKeepOn = true;
long long gKeptCount = 0;

// Walks A's rings from `from` (the first of them A's outer ring when from is 0) and adds
// what they give to gKept.
void analyseRings(KeptA& k, const double* xa, const double* ya, int na, int from) {
    auto& gSx = k.gSx; auto& gSy = k.gSy; auto& gEx = k.gEx; auto& gEy = k.gEy;
    auto& gChainFirst = k.gChainFirst; auto& gChainCount = k.gChainCount; auto& gChainArea = k.gChainArea;
    auto& gChainXmin = k.gChainXmin; auto& gChainXmax = k.gChainXmax; auto& gChainYmin = k.gChainYmin;
    auto& gChainYmax = k.gChainYmax;
    const double xdel = k.xdel, ydel = k.ydel;
    const double noise = 20.0 * std::max(xdel, ydel);
    const double noise2 = noise * noise;
    // Edges as the strip index lists them: the extents sum goes on in that order. A ring
    // that ended the array had its closing edge listed from its first point; followed by a
    // null, it is listed from its last one.
    if (from > 0 && !k.first.empty()) std::swap(k.first.back(), k.second.back());
    int ringStart = from;
    for (int i = from; i < na; ++i) {
        if (polIsNull(xa[i])) {
            ringStart = i + 1;
            continue;
        }
        k.largestX = std::max(k.largestX, std::fabs(xa[i]));
        k.largestY = std::max(k.largestY, std::fabs(ya[i]));
        const bool closing = i == na - 1 || polIsNull(xa[i + 1]);
        const int v1 = i == na - 1 ? ringStart : i;
        const int v2 = i == na - 1 ? i : closing ? ringStart : i + 1;
        k.extents += std::fabs(xa[v2] - xa[v1]);
        k.first.push_back(v1);
        k.second.push_back(v2);
    }
    // The walk: every edge whole, none dropped as a point or as noise.
    const int firstPiece = k.numseg + 1;
    int position = from, end = from;
    if (gSx.size() < (size_t)na + kMaxApartPoints + 2)
        for (std::vector<double>* v : {&gSx, &gSy, &gEx, &gEy}) v->resize((size_t)na + kMaxApartPoints + 2);
    const bool walked = polWalkRings(
        xa, ya, na, 0,
        [&](int length) {
            end = position + length;
            position = end + 1;
            return length >= 3;  // rings of fewer points are left to the engine
        },
        [&](double& x1, double& y1, double& x2, double& y2) {
            const double dx = x2 - x1, dy = y2 - y1;
            const double scale = std::max({std::fabs(x2), std::fabs(y2), std::fabs(x1), std::fabs(y1)});
            if ((dx == 0.0 && dy == 0.0) || polHypotBelow(dx, dy, 1e-12 * scale)) return false;
            if (!(dx * dx + dy * dy >= noise2)) return false;
            k.shortestEdge = std::min(k.shortestEdge, std::fabs(dx) + std::fabs(dy));
            ++k.numseg;
            gSx[k.numseg] = x1, gSy[k.numseg] = y1, gEx[k.numseg] = x2, gEy[k.numseg] = y2;
            return true;
        },
        from, from == 0);
    k.extendable = walked && end == na && na > from;
    if (!walked) {
        k.ok = false;
        return;
    }
    // Chains: piece after piece, each closing on itself (as if no piece followed A's last).
    const double zeroLength = std::min(1.5e-6, 100.0 * std::max(xdel, ydel));
    auto coincide = [&](double px, double py, double qx, double qy) {
        return std::fabs(px - qx) <= xdel && std::fabs(py - qy) <= ydel;
    };
    const int numseg = k.numseg;
    for (int p = firstPiece; p <= numseg; ++p)
        if (polHypotBelow(gEx[p] - gSx[p], gEy[p] - gSy[p], zeroLength)) k.ok = false;
    // A chain that ended A would run on into the first new piece.
    if (firstPiece > 1 && firstPiece <= numseg &&
        coincide(gSx[firstPiece], gSy[firstPiece], gEx[firstPiece - 1], gEy[firstPiece - 1]))
        k.ok = false;
    const int firstChain = k.chains + 1;
    gChainFirst.resize((size_t)k.chains + 1);
    gChainCount.resize((size_t)k.chains + 1);
    for (int head = firstPiece; head <= numseg && k.ok;) {
        const int count = k.chainFrom(head, numseg);
        if (count == 0) {
            k.ok = false;
            break;
        }
        gChainFirst.push_back(head);
        gChainCount.push_back(count);
        k.longestChain = std::max(k.longestChain, count);
        ++k.chains;
        head += count;
    }
    if (!k.ok) return;
    // Rings: the first one clockwise, every later one counter-clockwise and a hole in it.
    if (gChainArea.size() < (size_t)k.chains + 2)
        for (std::vector<double>* v : {&gChainArea, &gChainXmin, &gChainXmax, &gChainYmin, &gChainYmax})
            v->resize((size_t)k.chains + 2);
    bool indexed = false;
    for (int c = firstChain; c <= k.chains && k.ok; ++c) {
        const double* rx = gSx.data() + gChainFirst[c];
        const double* ry = gSy.data() + gChainFirst[c];
        plringareabox(rx, ry, gChainCount[c], gChainArea[c], gChainXmin, gChainXmax, gChainYmin, gChainYmax, c);
        if (c == 1 ? !(gChainArea[c] > 0.0) : !(gChainArea[c] < 0.0)) k.ok = false;
    }
    for (int c = std::max(firstChain, 2); c <= k.chains && k.ok; ++c) {
        // A ring whose box starts left of the outer ring's or right of its right edge is not
        // offered to it; one with a point outside it is not taken.
        if (gChainXmin[c] < gChainXmin[1] || gChainXmin[c] > gChainXmax[1]) k.ok = false;
        else if (!k.noPointOutside(c, 1, indexed)) k.ok = false;
    }
    if (!k.ok) return;
    // The output: the outer ring, then each hole after a null point, every ring closed; the
    // output stage's ring checks need room for each ring with the ones before it.
    for (int c = firstChain; c <= k.chains; ++c) {
        const int m = gChainCount[c], f = gChainFirst[c];
        if (c == 1) {
            k.needed = std::max(k.needed, (long long)m + 1);
        } else {
            k.needed = std::max(k.needed, (long long)k.outX.size() + 1 + m + 2);
            k.outX.push_back(plnull.value);
            k.outY.push_back(plnull.value);
        }
        k.outX.insert(k.outX.end(), gSx.begin() + f, gSx.begin() + f + m);
        k.outY.insert(k.outY.end(), gSy.begin() + f, gSy.begin() + f + m);
        k.outX.push_back(gSx[f]);
        k.outY.push_back(gSy[f]);
    }
}

// The kept analysis made to describe A: kept as it is, carried on over the rings A adds to
// it, or found afresh; null when found afresh and `worthIt` says no first.
template <class WorthIt>
KeptA* keepA(const double* xa, const double* ya, int na, WorthIt worthIt) {
    KeptA& k = na >= kLargeA ? gKeptLarge : keptSmallFor(xa, ya, na);
    const size_t kept = k.x.size();
    const bool sameNulls = k.valid && k.nullValue == plnull.value && k.nullTolerance == plnull.tolerance;
    const bool sameTolerances = sameNulls && k.xdel == pldels.xdel && k.ydel == pldels.ydel;
    auto samePoints = [&](size_t n) {
        return std::memcmp(xa, k.x.data(), n * sizeof(double)) == 0 && std::memcmp(ya, k.y.data(), n * sizeof(double)) == 0;
    };
    if (gKeepOn && (sameTolerances || (sameNulls && k.holdsUnder(pldels.xdel, pldels.ydel))) &&
        (size_t)na == kept && samePoints(kept)) {
        ++gKeptCount;
        return &k;
    }
    // The shortcut's pieces and chains beyond A's are the last B's: A's stay where they are.
    if (gKeepOn && sameTolerances && k.ok && k.extendable && (size_t)na > kept + 1 && polIsNull(xa[kept]) &&
        samePoints(kept)) {
        ++gKeptCount;
        k.x.insert(k.x.end(), xa + kept, xa + na);
        k.y.insert(k.y.end(), ya + kept, ya + na);
        k.oneRing = false;
        analyseRings(k, xa, ya, na, (int)kept + 1);
        return &k;
    }
    if (!worthIt()) return nullptr;
    k.reset();
    k.valid = true;
    k.ok = true;
    k.x.assign(xa, xa + na);
    k.y.assign(ya, ya + na);
    k.xdel = pldels.xdel;
    k.ydel = pldels.ydel;
    k.nullValue = plnull.value;
    k.nullTolerance = plnull.tolerance;
    k.gChainFirst.assign(1, 0);
    k.gChainCount.assign(1, 0);
    analyseRings(k, xa, ya, na, 0);
    k.noteMargins();
    return &k;
}
}  // namespace

void polSetApartShortcut(bool on) { gApartOn = on; }
long long polApartShortcutCount() { return gApartCount; }
void polSetApartKeep(bool on) { gKeepOn = on; }
void polForgetKeptPieces() {
    for (KeptA& k : gKeptSmall) k.valid = false;
}
long long polApartKeptCount() { return gKeptCount; }

bool polNotApart(const double* xa, const double* ya, int na, const double* xb, const double* yb,
                 int nb, int npt, int nplmax, PolOutput& out) {
    if (!gApartOn || polInstalledSearch() != nullptr || nb > kMaxApartPoints || na < 3 || nb < 3) return false;
    const double xdel = pldels.xdel, ydel = pldels.ydel;
    if (!(xdel > 0.0) || !(ydel > 0.0)) return false;

    // ---- B's box, and the distances below which edges might meet or pieces be dropped
    double bxmin = 0.0, bxmax = 0.0, bymin = 0.0, bymax = 0.0, largestX = 0.0, largestY = 0.0;
    for (int i = 0; i < nb; ++i) {
        if (polIsNull(xb[i])) return false;  // one ring only
        if (i == 0 || xb[i] < bxmin) bxmin = xb[i];
        if (i == 0 || xb[i] > bxmax) bxmax = xb[i];
        if (i == 0 || yb[i] < bymin) bymin = yb[i];
        if (i == 0 || yb[i] > bymax) bymax = yb[i];
        largestX = std::max(largestX, std::fabs(xb[i]));
        largestY = std::max(largestY, std::fabs(yb[i]));
    }

    // ---- A alone: its pieces, chains and output
    // Before A is walked afresh: a box across A's boundary has an edge of A whose box meets
    // its own, which the walk would refuse (or, not walked, only costs the engine's time).
    auto worthIt = [&]() {
        return polForEachEdge(xa, na, [&](int v1, int v2) {
            const double x1 = xa[v1], y1 = ya[v1], x2 = xa[v2], y2 = ya[v2];
            return std::max({bxmin - std::max(x1, x2), std::min(x1, x2) - bxmax, bymin - std::max(y1, y2),
                             std::min(y1, y2) - bymax}) > 0.0;
        });
    };
    KeptA* kept = keepA(xa, ya, na, worthIt);
    if (kept == nullptr || !kept->ok) return false;
    KeptA& k = *kept;
    auto& gSx = k.gSx; auto& gSy = k.gSy; auto& gEx = k.gEx; auto& gEy = k.gEy;
    auto& gChainFirst = k.gChainFirst; auto& gChainCount = k.gChainCount; auto& gChainArea = k.gChainArea;
    auto& gChainXmin = k.gChainXmin; auto& gChainXmax = k.gChainXmax; auto& gChainYmin = k.gChainYmin;
    auto& gChainYmax = k.gChainYmax;
    largestX = std::max(largestX, k.largestX);
    largestY = std::max(largestY, k.largestY);
    // The pair test's tolerance never exceeds pairTolerance. Two edges at least `shortest`
    // long (|dx| + |dy|) whose boxes lie `apart` or further from each other cannot meet: a
    // crossing needs the boxes within 200 tolerances, and a collinear pair hands over end
    // points within a few tolerances of both edges.
    const double pairTolerance = 1e-10 * (largestX + largestY);
    const double apart = 1e4 * pairTolerance, shortest = 1e4 * pairTolerance;
    if (!(apart > 0.0) || !std::isfinite(apart)) return false;
    if (k.shortestEdge < shortest) return false;
    const double noise = 20.0 * std::max(xdel, ydel);
    const double noise2 = noise * noise;

    // ---- A's pieces: every edge whole, apart from B and outside it (kept by NOT)
    const double bRangeLow = plrang.b[0], bRangeHigh = plrang.b[1];
    for (int p = 1; p <= k.numseg; ++p) {
        const double x1 = gSx[p], y1 = gSy[p], x2 = gEx[p], y2 = gEy[p];
        const double gap = std::max({bxmin - std::max(x1, x2), std::min(x1, x2) - bxmax, bymin - std::max(y1, y2),
                                     std::min(y1, y2) - bymax});
        if (!(gap > apart)) return false;
        // (The test answers 1 at once for a midpoint left or right of B's range.)
        const double mx = (x1 + x2) / 2.0, my = (y1 + y2) / 2.0;
        if (!(mx < bRangeLow || mx > bRangeHigh) &&
            polPointTestEveryEdge(mx, my, xb, yb, nb, bRangeLow, bRangeHigh) != 1)
            return false;
    }

    // ---- B's pieces, reversed: all inside A (a new hole) or all outside it (nothing)
    auto plainEdge = [&](double x1, double y1, double x2, double y2) {
        const double dx = x2 - x1, dy = y2 - y1;
        const double scale = std::max({std::fabs(x2), std::fabs(y2), std::fabs(x1), std::fabs(y1)});
        if ((dx == 0.0 && dy == 0.0) || polHypotBelow(dx, dy, 1e-12 * scale)) return false;
        if (std::fabs(dx) + std::fabs(dy) < shortest) return false;
        return dx * dx + dy * dy >= noise2;
    };
    int bEdges = 0;
    const bool bWalked = polWalkRings(xb, yb, nb, 1, [](int length) { return length >= 3; },
                                      [&](double& x1, double& y1, double& x2, double& y2) {
        if (!plainEdge(x1, y1, x2, y2)) return false;
        if (bEdges > kMaxApartPoints) return false;
        gBx1[bEdges] = x1, gBy1[bEdges] = y1, gBx2[bEdges] = x2, gBy2[bEdges] = y2;
        gMidX[bEdges] = (x1 + x2) / 2.0, gMidY[bEdges] = (y1 + y2) / 2.0;
        ++bEdges;
        return true;
    });
    if (!bWalked) return false;
    polPointTestsListed(gMidX, gMidY, bEdges, xa, ya, k.first.data(), k.second.data(), (int)k.first.size(),
                        plrang.a[0], plrang.a[1], gResults);
    int numseg = k.numseg, inside = 0, outside = 0;
    for (int e = 0; e < bEdges; ++e) {
        if (gResults[e] == -1) {
            ++inside;
            ++numseg;
            gSx[numseg] = gBx1[e], gSy[numseg] = gBy1[e], gEx[numseg] = gBx2[e], gEy[numseg] = gBy2[e];
        } else if (gResults[e] == 1) {
            ++outside;
        } else {
            return false;  // on A's boundary
        }
    }
    if (inside > 0 && outside > 0) return false;
    // Each visibility pass fills the other polygon's strip index first when it might not fit,
    // and fails when it does not: the shortcut goes on only when both surely fit.
    auto stripsFit = [&](int qn, double qxmin, double qxmax, double extents, int edges) {
        const int strips = std::min(qn, kPolMaxStrips);
        double width = strips > 1 ? (qxmax - qxmin) / (strips - 1) : (qxmax - qxmin);
        if (width <= 0.0) width = 1.0;
        const double mostEntries = extents / width + edges * (0.02 + 2.0);
        return mostEntries * 1.001 + 16.0 < (double)plsize.stripCapacity;
    };
    double extentsB = 0.0;
    int edgesB = 0;
    polForEachEdge(xb, nb, [&](int v1, int v2) {
        extentsB += std::fabs(xb[v2] - xb[v1]);
        ++edgesB;
        return true;
    });
    if (!stripsFit(nb, plrang.b[0], plrang.b[1], extentsB, edgesB) ||
        !stripsFit(na, plrang.a[0], plrang.a[1], k.extents, (int)k.first.size()))
        return false;
    if (numseg > npt) return false;

    // ---- chaining: A's chains as found; B's pieces, if any, one more ring
    const double zeroLength = std::min(1.5e-6, 100.0 * std::max(xdel, ydel));
    auto coincide = [&](double px, double py, double qx, double qy) {
        return std::fabs(px - qx) <= xdel && std::fabs(py - qy) <= ydel;
    };
    if (k.chains > nplmax || k.longestChain > npt) return false;
    gChainFirst.resize((size_t)k.chains + 1);
    gChainCount.resize((size_t)k.chains + 1);
    int chains = k.chains;
    const int headB = k.numseg + 1;
    if (headB <= numseg) {
        for (int p = headB; p <= numseg; ++p)
            if (polHypotBelow(gEx[p] - gSx[p], gEy[p] - gSy[p], zeroLength)) return false;
        // A's last chain would run on into B's first piece.
        if (coincide(gSx[headB], gSy[headB], gEx[headB - 1], gEy[headB - 1])) return false;
        for (int head = headB; head <= numseg;) {
            if (chains + 1 > nplmax) return false;
            const int count = k.chainFrom(head, numseg);
            if (count == 0 || count > npt) return false;
            gChainFirst.push_back(head);
            gChainCount.push_back(count);
            ++chains;
            head += count;
        }
    }

    // ---- B's ring: counter-clockwise and a hole in A's outer ring
    if (gChainArea.size() < (size_t)chains + 1)
        for (std::vector<double>* v : {&gChainArea, &gChainXmin, &gChainXmax, &gChainYmin, &gChainYmax})
            v->resize((size_t)chains + 1);
    bool indexed = false;
    for (int c = k.chains + 1; c <= chains; ++c) {
        const double* rx = gSx.data() + gChainFirst[c];
        const double* ry = gSy.data() + gChainFirst[c];
        plringareabox(rx, ry, gChainCount[c], gChainArea[c], gChainXmin, gChainXmax, gChainYmin, gChainYmax, c);
        if (c == 1 ? !(gChainArea[c] > 0.0) : !(gChainArea[c] < 0.0)) return false;
        if (c >= 2 && (gChainXmin[c] < gChainXmin[1] || gChainXmin[c] > gChainXmax[1])) return false;
        if (c >= 2 && !k.noPointOutside(c, 1, indexed)) return false;
    }

    // ---- output: A's rings, then B's hole after a null point, every ring closed, written
    // where plyout would copy them once the room is known (the ring-length checks as the
    // output stage makes them; when there is no room the engine reports it)
    if (k.needed > npt) return false;
    long long total = (long long)k.outX.size();
    for (int c = k.chains + 1; c <= chains; ++c) {
        const int m = gChainCount[c];
        if (c == 1 ? m + 1 > npt : total + 1 + m + 2 > npt) return false;
        total += (c == 1 ? 0 : 1) + m + 1;
    }
    if (*out.count + 1 >= out.startsSize || out.starts[*out.count] != 1 || total > out.size) return false;
    std::copy(k.outX.begin(), k.outX.end(), out.x);
    std::copy(k.outY.begin(), k.outY.end(), out.y);
    double* ox = out.x + k.outX.size();
    double* oy = out.y + k.outY.size();
    for (int c = k.chains + 1; c <= chains; ++c) {
        const int m = gChainCount[c], f = gChainFirst[c];
        if (c > 1) *ox++ = plnull.value, *oy++ = plnull.value;
        std::copy(gSx.begin() + f, gSx.begin() + f + m, ox);
        std::copy(gSy.begin() + f, gSy.begin() + f + m, oy);
        ox[m] = gSx[f];
        oy[m] = gSy[f];
        ox += m + 1;
        oy += m + 1;
    }
    ++*out.count;
    out.starts[*out.count] = (int)(1 + total);
    ++gApartCount;
    return true;
}
