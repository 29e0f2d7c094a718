// The shortcut for a NOT whose second polygon lies apart from the first one's edges against
// the full engine: every operation, and every chain of label-box cuts through PSpolyNot,
// must give the same bytes, error code and count with the shortcut on and off, and the
// shortcut must answer a good share of them.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "pol/pol_internal.h"
#include "data/sv_error.h"
#include "pol/polygon_set.h"
#include "pol_test_support.h"

using namespace poltest;

namespace {

Shape reversed(Shape s) {
    std::reverse(s.x.begin(), s.x.end());
    std::reverse(s.y.begin(), s.y.end());
    return s;
}

// "" when NOT gives the same with the shortcut as without, else what differs.
std::string compareNot(const Shape& a, const Shape& b, int iwkSize = 400000, int iptarrSize = 1000,
                       int outSize = 50000) {
    testing::internal::CaptureStderr();
    polSetApartShortcut(false);
    const Result engine = run(kPolNot, a.x, a.y, b.x, b.y, iwkSize, iptarrSize, outSize);
    const std::string engineText = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    polSetApartShortcut(true);
    const Result shortcut = run(kPolNot, a.x, a.y, b.x, b.y, iwkSize, iptarrSize, outSize);
    const std::string shortcutText = testing::internal::GetCapturedStderr();
    if (engine.iflerr != shortcut.iflerr)
        return "iflerr " + std::to_string(engine.iflerr) + " against " + std::to_string(shortcut.iflerr);
    if (engineText != shortcutText) return "messages differ";
    if (engine.count != shortcut.count)
        return "count " + std::to_string(engine.count) + " against " + std::to_string(shortcut.count);
    for (int k = 0; k <= engine.count && k < iptarrSize; ++k)
        if (engine.starts[k] != shortcut.starts[k]) return "start " + std::to_string(k) + " differs";
    const int points = engine.count > 0 ? engine.starts[engine.count] - 1 : 0;
    if (std::memcmp(engine.x.data(), shortcut.x.data(), sizeof(double) * points) != 0 ||
        std::memcmp(engine.y.data(), shortcut.y.data(), sizeof(double) * points) != 0)
        return "coordinates differ";
    return "";
}

// A set of polygons minus a set of boxes through PSpolyNot, as the records of the result.
struct SetResult {
    int status = 0;
    std::string error;
    std::vector<std::vector<double>> x, y;
    std::vector<std::string> names;
    std::vector<double> values;
};

SetResult cutBoxes(const std::vector<Shape>& polygons, const std::vector<Shape>& boxes, bool shortcut) {
    setpnl(kNull, 1e15);
    polSetApartShortcut(shortcut);
    const int a = PolygonSet::create(), b = PolygonSet::create(), r = PolygonSet::create();
    for (size_t i = 0; i < polygons.size(); ++i) {
        PolygonSet::addPolygon(polygons[i].x.data(), polygons[i].y.data(), (int)polygons[i].x.size(), a, 1);
        PolygonRecord* head = PolygonSet::get(a);
        head->firstName = "polygon " + std::to_string(i);
        head->value = 2.0 + (double)i;
    }
    for (const Shape& bx : boxes) PolygonSet::addPolygon(bx.x.data(), bx.y.data(), (int)bx.x.size(), b, 1);
    SetResult result;
    testing::internal::CaptureStderr();
    result.status = PSpolyNot(a, b, r, 0.0);
    testing::internal::GetCapturedStderr();
    if (result.status != 0) result.error = getErrorText();
    for (const PolygonRecord* p = PolygonSet::get(r); p; p = p->next) {
        result.x.emplace_back(p->x.begin(), p->x.begin() + p->count);
        result.y.emplace_back(p->y.begin(), p->y.begin() + p->count);
        result.names.push_back(p->firstName + "/" + p->secondName);
        result.values.push_back(p->value);
    }
    for (int h : {a, b, r}) PolygonSet::free(h);
    polSetApartShortcut(true);
    return result;
}

// "" when the cuts with the shortcut on and off give the same records, else what differs.
// Two failed or empty cuts compare equal, so the engine's cut must give records.
std::string compareCuts(const std::vector<Shape>& polygons, const std::vector<Shape>& boxes) {
    const SetResult engine = cutBoxes(polygons, boxes, false);
    const SetResult shortcut = cutBoxes(polygons, boxes, true);
    if (engine.status != 0) return "the cut failed: " + engine.error;
    size_t withPoints = 0;
    for (const std::vector<double>& x : engine.x) withPoints += x.empty() ? 0 : 1;
    if (withPoints == 0) return "the cut left nothing";
    if (engine.status != shortcut.status || engine.error != shortcut.error) return "status differs";
    if (engine.x.size() != shortcut.x.size())
        return "records " + std::to_string(engine.x.size()) + " against " + std::to_string(shortcut.x.size());
    for (size_t k = 0; k < engine.x.size(); ++k) {
        if (engine.x[k].size() != shortcut.x[k].size()) return "record " + std::to_string(k) + " length differs";
        const size_t bytes = sizeof(double) * engine.x[k].size();
        if (std::memcmp(engine.x[k].data(), shortcut.x[k].data(), bytes) != 0 ||
            std::memcmp(engine.y[k].data(), shortcut.y[k].data(), bytes) != 0)
            return "record " + std::to_string(k) + " coordinates differ";
        if (engine.names[k] != shortcut.names[k] || engine.values[k] != shortcut.values[k])
            return "record " + std::to_string(k) + " names differ";
    }
    return "";
}


}  // namespace

TEST(PolApart, LabelBoxesCutThroughPSpolyNotGiveTheEngineBytes) {
    std::mt19937 generator(2026);
    const long long before = polApartShortcutCount();
    for (int scene = 0; scene < 60; ++scene) {
        const bool map = scene % 4 == 3;
        const double cx = map ? 500000 + 1000 * uniform(generator) : 0.0, cy = map ? 6e6 : 0.0;
        const double radius = map ? 800 : 10 + 90 * uniform(generator);
        const double inner = scene % 3 == 0 ? 0.6 : 0.9;
        std::vector<Shape> polygons = {star(generator, cx, cy, radius, 20 + (int)(uniform(generator) * 300), inner)};
        if (scene % 5 == 1) polygons[0] = reversed(polygons[0]);
        if (scene % 6 == 2)  // a second polygon, with a hole
            polygons.push_back(withHole(star(generator, cx + 2 * radius, cy, radius / 2, 40, 0.9),
                                        reversed(centredBox(cx + 2 * radius, cy, radius / 4, radius / 4))));
        const std::vector<Shape> boxes =
            labelGrid(generator, cx, cy, 1.1 * radius, 3 + scene % 8, scene % 2 ? 0.3 : 0.0);
        EXPECT_EQ(compareCuts(polygons, boxes), "") << "scene " << scene;
    }
    // Most boxes of these scenes lie apart from the running polygon's edges.
    // PSpolyNot cuts most boxes at once; those that touch the boundary or another box still
    // go through single NOTs, most of them apart from the running polygon's edges.
    EXPECT_GT(polApartShortcutCount() - before, 200);
}

TEST(PolApart, BoxesNearTheEdgesTouchingOrInHolesGiveTheEngineBytes) {
    std::mt19937 generator(77);
    auto same = [&](const Shape& a, const Shape& b, const std::string& what) { EXPECT_EQ(compareNot(a, b), "") << what; };
    const long long before = polApartShortcutCount();
    const Shape square = centredBox(0, 0, 20, 20);
    const Shape holed = withHole(square, reversed(centredBox(0, 0, 8, 8)));
    // Inside, apart, in the hole, around the hole, touching a side or a corner, sharing a
    // side, a hair inside and outside a side, on the hole's side, crossing.
    for (const Shape& b : {centredBox(5, 5, 2, 2), centredBox(30, 0, 2, 2), centredBox(0, 30, 2, 2), centredBox(0, 0, 2, 2), centredBox(0, 0, 12, 12),
                           centredBox(11, 0, 2, 2), centredBox(11, 11, 2, 2), centredBox(9, 0, 2, 20), centredBox(8.999999, 5, 2, 2),
                           centredBox(9.0000001, 5, 2, 2), centredBox(8.99999999999, 5, 2, 2), centredBox(5, 5, 2, 2, 0.3),
                           centredBox(4.999999999, 0, 2, 2), centredBox(0, 10, 4, 4), centredBox(30, 30, 1e-12, 1e-12)}) {
        same(square, b, "square");
        same(holed, b, "square with a hole");
        same(reversed(square), b, "counter-clockwise square");
    }
    // A box closed by repeating its first point, one of noise size, one with a repeated
    // corner, a triangle.
    Shape closed = centredBox(3, 3, 2, 2);
    closed.x.push_back(closed.x[0]);
    closed.y.push_back(closed.y[0]);
    Shape repeated = centredBox(3, 3, 2, 2);
    repeated.x.insert(repeated.x.begin() + 1, repeated.x[1]);
    repeated.y.insert(repeated.y.begin() + 1, repeated.y[1]);
    for (const Shape& b : {closed, centredBox(3, 3, 1e-10, 1e-10), repeated, Shape{{1, 2, 3}, {1, 3, 1}}}) {
        same(square, b, "odd box");
        same(holed, b, "odd box in a ring with a hole");
    }
    // Polygons with repeated points, very short edges and spikes.
    Shape spiky = square;
    spiky.x.insert(spiky.x.begin() + 1, {-10, -10});
    spiky.y.insert(spiky.y.begin() + 1, {-5, -5});
    Shape needle = square;
    needle.x.insert(needle.x.begin() + 1, {-20, -10});
    needle.y.insert(needle.y.begin() + 1, {0, 0});
    Shape fine = square;
    fine.x.insert(fine.x.begin() + 1, -10 + 1e-9);
    fine.y.insert(fine.y.begin() + 1, 0);
    Shape back = square;  // out to a point and back over the same edge
    back.x.insert(back.x.begin() + 1, {-20, -10});
    back.y.insert(back.y.begin() + 1, {0, -10});
    Shape nearlyBack = square;
    nearlyBack.x.insert(nearlyBack.x.begin() + 1, {-20, -10 + 1e-13});
    nearlyBack.y.insert(nearlyBack.y.begin() + 1, {0, -10});
    // Holes outside their outer ring, across it, and touching it from inside.
    const Shape holeOutside = withHole(square, reversed(centredBox(40, 0, 4, 4)));
    const Shape holeAcross = withHole(square, reversed(centredBox(10, 0, 4, 4)));
    const Shape holeTouching = withHole(square, reversed(centredBox(8, 0, 4, 4)));
    for (const Shape& a : {spiky, needle, fine, back, nearlyBack, holeOutside, holeAcross, holeTouching})
        same(a, centredBox(-3, 3, 2, 2), "odd polygon");
    // Clockwise random stars against random boxes and turned boxes everywhere around them, and at map
    // coordinates; then the same with capacities too small, so that the engine's errors show.
    for (int pair = 0; pair < 400; ++pair) {
        const bool map = pair % 5 == 4;
        const double cx = map ? 430000.0 : 0.0, cy = map ? 6026733.0 : 0.0, r = map ? 5000 : 50;
        // Clockwise, as the engine's own results are, or counter-clockwise.
        Shape a = star(generator, cx, cy, r, 5 + (int)(uniform(generator) * 200), pair % 2 ? 0.5 : 0.9);
        if (pair % 4 < 3) a = reversed(a);
        const Shape b = centredBox(cx + 2.4 * r * (uniform(generator) - 0.5), cy + 2.4 * r * (uniform(generator) - 0.5),
                            r * 0.3 * uniform(generator), r * 0.2 * uniform(generator),
                            pair % 3 == 0 ? uniform(generator) : 0.0);
        same(a, b, "star " + std::to_string(pair));
    }
    const Shape big = reversed(star(generator, 0, 0, 50, 2000, 0.9));
    const Shape inside = centredBox(0, 0, 4, 2);
    EXPECT_EQ(compareNot(big, inside, 20000), "") << "work array too small";
    EXPECT_EQ(compareNot(big, inside, 400000, 1), "") << "start table too small";
    EXPECT_EQ(compareNot(big, inside, 400000, 1000, 1500), "") << "output too small";
    EXPECT_EQ(compareNot(big, inside, 13 * 2004 + 32500 + 7 * 3), "") << "chain table of three";
    // A jagged star's strip index does not fit in a work array the size check lets through
    // with room for two chains: the engine fails with code 10, and so must the shortcut.
    const Shape jagged = reversed(star(generator, 0, 0, 50, 2000, 0.2));
    EXPECT_EQ(compareNot(jagged, inside, (int)plneed(2000, 4) + 14), "") << "strip index too small";
    testing::internal::CaptureStderr();
    const Result full = run(kPolNot, jagged.x, jagged.y, inside.x, inside.y, (int)plneed(2000, 4) + 14);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(full.iflerr, kPolStripIndexFull);
    EXPECT_GT(polApartShortcutCount() - before, 150);
}

TEST(PolApart, KeptRingTestsAnswerAsAFreshIndexAfterEveryChangeOfTheRing) {
    // A jagged ring changed again and again over a stretch (points moved, added, taken away,
    // at its start, its end and inside it), and random points tested after each change: the
    // kept answers must be a fresh index's answers.
    std::mt19937 generator(8);
    Shape ring = star(generator, 0, 0, 100, 300, 0.6);
    std::vector<double> px, py;
    for (int i = 0; i < 1500; ++i) {
        const double a = 2 * M_PI * uniform(generator), r = 110 * std::sqrt(uniform(generator));
        px.push_back(r * std::cos(a));
        py.push_back(r * std::sin(a));
    }
    // Some points on the ring's vertices and edges, where the nudge and the band decide.
    for (int i = 0; i < 40; ++i) {
        const int k = (int)(uniform(generator) * ring.x.size());
        px.push_back(ring.x[k]);
        py.push_back(ring.y[k] + (i % 2 ? 1e-9 : 0.0));
    }
    RingTests kept;
    const double xdel = 1e-9, ydel = 1e-9;
    for (int round = 0; round < 60; ++round) {
        // A stretch of the ring replaced by a new one of another length.
        const int n = (int)ring.x.size();
        const int from = round % 3 == 0 ? 0 : (int)(uniform(generator) * n);
        const int length = std::min(n - from, 1 + (int)(uniform(generator) * 30));
        const int added = round % 5 == 0 ? 0 : 1 + (int)(uniform(generator) * 30);
        std::vector<double> nx, ny;
        for (int i = 0; i < added; ++i) {
            const double a = 2 * M_PI * uniform(generator), r = 60 + 40 * uniform(generator);
            nx.push_back(r * std::cos(a));
            ny.push_back(r * std::sin(a));
        }
        if (round > 0 && ring.x.size() - length + added >= 3) {
            ring.x.erase(ring.x.begin() + from, ring.x.begin() + from + length);
            ring.y.erase(ring.y.begin() + from, ring.y.begin() + from + length);
            ring.x.insert(ring.x.begin() + from, nx.begin(), nx.end());
            ring.y.insert(ring.y.begin() + from, ny.begin(), ny.end());
        }
        const int count = (int)ring.x.size();
        std::vector<double> shownX = ring.x, shownY = ring.y, againX = ring.x, againY = ring.y;
        kept.begin(shownX.data(), shownY.data(), count, xdel, ydel);
        if (round % 2 == 1) {
            // The same ring again from other arrays, as the next cut's output stage hands it
            // over when the cut left it as it was: the kept index must read the new arrays.
            // (Tested over the edges near the points, or through the index.)
            kept.noneOutside(px.data() + 7, py.data() + 7, 4);
            if (round % 4 == 3) kept.test(px[300], py[300]);
            kept.begin(againX.data(), againY.data(), count, xdel, ydel);
            std::fill(shownX.begin(), shownX.end(), 1e9);
            std::fill(shownY.begin(), shownY.end(), -1e9);
        }
        RingIndex fresh;
        fresh.build(ring.x.data(), ring.y.data(), count, xdel, ydel);
        // Groups of points as the output stage hands over a hole's points, then one by one.
        for (size_t i = 0; i + 4 <= px.size(); i += 4) {
            bool noneOutside = true;
            for (size_t j = i; j < i + 4; ++j) noneOutside = noneOutside && fresh.test(px[j], py[j]) != 1;
            EXPECT_EQ(kept.noneOutside(px.data() + i, py.data() + i, 4), noneOutside) << "round " << round;
        }
        for (size_t i = 0; i < px.size(); i += 3) {
            EXPECT_EQ(kept.test(px[i], py[i]), fresh.test(px[i], py[i])) << "round " << round << " point " << i;
        }
        // Holes side by side in columns, as label boxes lie: the first group of a column spans
        // it, the later ones lie within its x range and are tested over the edges the first
        // one found (then a group just wider than the column, which needs its own).
        for (int column = 0; column < 4; ++column) {
            const double x0 = -90 + 50 * column + 3 * uniform(generator), width = 8;
            for (int group = 0; group < 7; ++group) {
                double gx[4], gy[4];
                const double y0 = -110 + 220 * uniform(generator);
                for (int j = 0; j < 4; ++j) {
                    const double left = group == 0 ? (j < 2 ? 0.0 : width) : (group == 6 ? -0.5 : 0.1) + (width - 0.2) * uniform(generator);
                    gx[j] = x0 + (group == 6 && j == 3 ? width + 0.5 : left);
                    gy[j] = y0 + 3 * uniform(generator);
                }
                bool noneOutside = true;
                for (int j = 0; j < 4; ++j) noneOutside = noneOutside && fresh.test(gx[j], gy[j]) != 1;
                EXPECT_EQ(kept.noneOutside(gx, gy, 4), noneOutside) << "round " << round << " column " << column;
            }
        }
    }
}

TEST(PolApart, PSpolyNotCoversTheRegionOfPlynotAppliedBoxByBox) {
    // PSpolyNot cuts most boxes at once instead of one NOT per box: its result must still
    // cover the region that plynot gives box after box, in as many polygons and rings, each
    // output polygon a record with the names, value and capacity a copy has.
    std::mt19937 generator(515);
    struct Record {
        std::vector<double> x, y;
        std::string name;
        double value;
    };
    int unchanged = 0;
    for (int scene = 0; scene < 24; ++scene) {
        const bool map = scene % 4 == 3;
        const double cx = map ? 430000 + 1000 * uniform(generator) : 0.0, cy = map ? 6.02e6 : 0.0;
        const double radius = map ? 600 : 20 + 80 * uniform(generator);
        std::vector<Shape> polygons = {star(generator, cx, cy, radius, 40 + (int)(uniform(generator) * 400), 0.6)};
        if (scene % 3 == 1) polygons.push_back(centredBox(cx + 2.5 * radius, cy, radius / 2, radius / 3));
        if (scene % 5 == 2) polygons.push_back(Shape{});  // a record without points
        std::vector<Shape> boxes = labelGrid(generator, cx, cy, 1.1 * radius, 4 + scene % 6, scene % 2 ? 0.3 : 0.0);
        if (scene % 6 == 4) boxes.insert(boxes.begin() + 3, Shape{});  // a box without points
        // The reference: plynot box after box, as PSpolyNot lists its results (both sets are
        // built by prepending, so the last box added is taken first).
        std::vector<Record> running;
        for (size_t i = 0; i < polygons.size(); ++i)
            running.insert(running.begin(), {polygons[i].x, polygons[i].y, "polygon " + std::to_string(i), 2.0 + (double)i});
        testing::internal::CaptureStderr();
        for (auto box = boxes.rbegin(); box != boxes.rend(); ++box) {
            const Shape& b = *box;
            std::vector<Record> next;
            for (const Record& a : running) {
                if (a.x.empty()) continue;
                if (b.x.empty()) {
                    next.insert(next.begin(), a);
                    continue;
                }
                const Result r = run(kPolNot, a.x, a.y, b.x, b.y, 60000, 1000, 20000);
                ASSERT_EQ(r.iflerr, 0);
                for (int k = 0; k < r.count; ++k) {
                    Record out{{r.x.begin() + r.starts[k] - 1, r.x.begin() + r.starts[k + 1] - 1},
                               {r.y.begin() + r.starts[k] - 1, r.y.begin() + r.starts[k + 1] - 1}, a.name, a.value};
                    unchanged += out.x == a.x && out.y == a.y;
                    next.insert(next.begin(), out);
                }
            }
            running = next;
        }
        testing::internal::GetCapturedStderr();

        setpnl(kNull, 1e15);
        const int a = PolygonSet::create(), b = PolygonSet::create(), r = PolygonSet::create();
        for (size_t i = 0; i < polygons.size(); ++i) {
            PolygonSet::addPolygon(polygons[i].x.data(), polygons[i].y.data(), (int)polygons[i].x.size(), a, 1);
            PolygonSet::get(a)->firstName = "polygon " + std::to_string(i);
            PolygonSet::get(a)->value = 2.0 + (double)i;
        }
        for (const Shape& bx : boxes) PolygonSet::addPolygon(bx.x.data(), bx.y.data(), (int)bx.x.size(), b, 1);
        testing::internal::CaptureStderr();
        ASSERT_EQ(PSpolyNot(a, b, r, 0.0), 0);
        testing::internal::GetCapturedStderr();
        // The same region in other records, orders and start points: per source polygon, as
        // many result polygons with as many rings, covering what the box-by-box cut covers
        // (the area of the symmetric difference of the two at rounding size); every record
        // with the names, value and capacity a copy has.
        struct Tally {
            int polygons = 0, rings = 0;
            std::vector<Ring> region;
        };
        auto tally = [](std::map<std::string, Tally>& t, const std::string& name, const double* x, const double* y,
                        int n) {
            Tally& entry = t[name];
            const std::vector<Ring> rings = ringsOf(x, y, n);
            entry.polygons += 1;
            entry.rings += static_cast<int>(rings.size());
            entry.region.insert(entry.region.end(), rings.begin(), rings.end());
        };
        std::map<std::string, Tally> expected, got;
        for (const Record& e : running) tally(expected, e.name, e.x.data(), e.y.data(), (int)e.x.size());
        for (const PolygonRecord* p = PolygonSet::get(r); p; p = p->next) {
            if (p->count == 0) continue;
            EXPECT_EQ(p->capacity(), std::max(p->count, 1));
            EXPECT_EQ(p->value, 2.0 + std::stod(p->firstName.substr(8))) << p->firstName;
            tally(got, p->firstName, p->x.data(), p->y.data(), p->count);
        }
        ASSERT_EQ(got.size(), expected.size()) << "scene " << scene;
        for (const auto& [name, e] : expected) {
            const Tally& g = got[name];
            EXPECT_EQ(g.polygons, e.polygons) << "scene " << scene << " " << name;
            EXPECT_EQ(g.rings, e.rings) << "scene " << scene << " " << name;
            EXPECT_LE(symmetricDifferenceArea(g.region, e.region), 1e-9 * radius * radius)
                << "scene " << scene << " " << name;
        }
        for (int h : {a, b, r}) PolygonSet::free(h);
    }
    EXPECT_GT(unchanged, 500);  // most cuts leave most polygons as they were
}

TEST(PolApart, OnePassMeasuresGiveWhatTheSeparateRoutinesGive) {
    // The drivers' first passes against plarea, plmnmx, the finiteness test and pltran with
    // plarea on the copy, on rings, holes, nulls leading, doubled and trailing, short arrays,
    // points that are not numbers and a y that is not one beside a null.
    setpnl(kNull, 1e15);
    std::mt19937 generator(99);
    const double nan = std::nan(""), inf = HUGE_VAL;
    for (int i = 0; i < 400; ++i) {
        Shape s = star(generator, 1e5 * (uniform(generator) - 0.5), 6e6 * (i % 2), 50, 3 + i % 9, 0.5);
        const size_t at = (size_t)(uniform(generator) * s.x.size());
        switch (i % 14) {
        case 0: s = withHole(s, centredBox(s.x[0], s.y[0], 1, 1)); break;
        case 1: s.x.insert(s.x.begin(), kNull), s.y.insert(s.y.begin(), 3.0); break;
        case 2: s.x.insert(s.x.begin() + at, 2, kNull), s.y.insert(s.y.begin() + at, 2, kNull); break;
        case 3: s.x.push_back(kNull), s.y.push_back(kNull); break;
        case 4: s.x.resize(i % 3), s.y.resize(i % 3); break;
        case 5: s.x[at] = nan; break;
        case 6: s.y[at] = -inf; break;
        case 7: s.x.insert(s.x.begin() + at, kNull), s.y.insert(s.y.begin() + at, nan); break;
        case 8: s.x[at] = kNull + 2e14, s.y[at] = 1.0; break;
        case 9: s.x.push_back(kNull), s.y.push_back(kNull), s.x.push_back(5.0), s.y.push_back(6.0); break;
        case 10:  // finite, but the area's sum overflows
            for (size_t k = 0; k < s.x.size(); ++k) s.x[k] *= 1e200, s.y[k] *= 1e200;
            break;
        default: break;
        }
        const int n = (int)s.x.size();
        double area = -1.0, range[4];
        const bool finite = polMeasure(s.x.data(), s.y.data(), n, area, range);
        bool expectFinite = true;
        for (int k = 0; k < n; ++k)
            if (!plisnl(s.x[k]) && !(std::isfinite(s.x[k]) && std::isfinite(s.y[k]))) expectFinite = false;
        ASSERT_EQ(finite, expectFinite) << "case " << i;
        if (!finite) continue;
        double expectArea = 0.0, r[4];
        plarea(s.x.data(), s.y.data(), n, expectArea);
        plmnmx(s.x.data(), s.y.data(), n, r[0], r[1], r[2], r[3]);
        EXPECT_EQ(std::memcmp(&area, &expectArea, sizeof area), 0) << "case " << i;
        EXPECT_EQ(std::memcmp(range, r, sizeof r), 0) << "case " << i;
        const double dx = -range[0], dy = -range[2] + 0.1;
        std::vector<double> tx(n), ty(n), ux(n), uy(n);
        const double copyArea = polTranslateWithArea(s.x.data(), s.y.data(), n, dx, dy, tx.data(), ty.data());
        pltran(s.x.data(), s.y.data(), n, dx, dy, ux.data(), uy.data());
        double expectCopyArea = 0.0;
        plarea(ux.data(), uy.data(), n, expectCopyArea);
        EXPECT_EQ(std::memcmp(&copyArea, &expectCopyArea, sizeof copyArea), 0) << "case " << i;
        EXPECT_EQ(std::memcmp(tx.data(), ux.data(), sizeof(double) * n), 0) << "case " << i;
        EXPECT_EQ(std::memcmp(ty.data(), uy.data(), sizeof(double) * n), 0) << "case " << i;
    }
    // A ring's signed area and box in one pass against plpare and plringbox: equal least and
    // greatest values of either sign of zero, a null point inside.
    for (int i = 0; i < 200; ++i) {
        Shape s = star(generator, 0, 0, 10, 1 + i % 12, 0.5);
        const size_t at = (size_t)(uniform(generator) * s.x.size());
        if (i % 4 == 1) s.x[at] = -0.0, s.y[at] = 0.0;
        if (i % 4 == 2) s.x[at] = 0.0, s.y[at] = -0.0, s.x[(at + 1) % s.x.size()] = -0.0;
        if (i % 9 == 3) s.x[at] = kNull;
        const int n = (int)s.x.size();
        std::vector<double> lo(2), hi(2), bot(2), top(2);
        double area = 0.0, expectArea = 0.0;
        plringareabox(s.x.data(), s.y.data(), n, area, lo, hi, bot, top, 1);
        plpare(s.x.data(), s.y.data(), n, kNull, 1e15, expectArea);
        plringbox(s.x.data(), s.y.data(), n, lo, hi, bot, top, 0);
        EXPECT_EQ(std::memcmp(&area, &expectArea, sizeof area), 0) << "ring " << i;
        for (const std::vector<double>* v : {&lo, &hi, &bot, &top})
            EXPECT_EQ(std::memcmp(&(*v)[0], &(*v)[1], sizeof(double)), 0) << "ring " << i;
    }
}

TEST(PolApart, KeptAnalysisOfAGivesWhatAFreshOneGives) {
    // What the shortcut finds of A alone is kept for the next NOT on the same A, or on A with
    // the hole the last box cut: label scenes through PSpolyNot and runs of single NOTs on one
    // polygon (boxes inside, beside, beyond its range so that the tolerances change, across
    // its boundary) must give the same bytes with the analysis kept and found afresh each
    // time, and the same as the engine.
    std::mt19937 generator(4711);
    const long long before = polApartKeptCount();
    for (int scene = 0; scene < 16; ++scene) {
        const bool map = scene % 4 == 3;
        const double cx = map ? 512000 + 1000 * uniform(generator) : 0.0, cy = map ? 6.1e6 : 0.0;
        const double radius = map ? 700 : 30 + 70 * uniform(generator);
        std::vector<Shape> polygons = {star(generator, cx, cy, radius, 300 + (int)(uniform(generator) * 500), 0.7)};
        if (scene % 3 == 0) polygons[0] = withHole(polygons[0], reversed(centredBox(cx, cy, radius / 5, radius / 7)));
        const std::vector<Shape> boxes = labelGrid(generator, cx, cy, 1.2 * radius, 5 + scene % 5, scene % 2 ? 0.3 : 0.0);
        polSetApartKeep(false);
        const SetResult fresh = cutBoxes(polygons, boxes, true);
        polSetApartKeep(true);
        const SetResult kept = cutBoxes(polygons, boxes, true);
        const SetResult engine = cutBoxes(polygons, boxes, false);
        ASSERT_EQ(kept.x.size(), fresh.x.size()) << "scene " << scene;
        ASSERT_EQ(kept.x.size(), engine.x.size()) << "scene " << scene;
        for (size_t r = 0; r < kept.x.size(); ++r) {
            EXPECT_TRUE(kept.x[r] == fresh.x[r] && kept.y[r] == fresh.y[r]) << "scene " << scene << " record " << r;
            EXPECT_TRUE(kept.x[r] == engine.x[r] && kept.y[r] == engine.y[r]) << "scene " << scene << " record " << r;
        }
    }
    // One polygon, boxes one after another: each NOT's output is the next A.
    for (int series = 0; series < 6; ++series) {
        Shape a = star(generator, 0, 0, 100, 400 + 100 * series, 0.7);
        for (int step = 0; step < 40; ++step) {
            const double r = step % 7 == 6 ? 100 * uniform(generator) : 50 * uniform(generator);
            const double t = 2 * M_PI * uniform(generator);
            Shape b = centredBox(r * std::cos(t), r * std::sin(t), 2 + 6 * uniform(generator), 1 + 3 * uniform(generator));
            if (step % 9 == 4) b = centredBox(300 + 500 * uniform(generator), 0, 5, 5);    // beyond A: other tolerances
            if (step % 11 == 5) b = centredBox(0, -250 - 900 * uniform(generator), 5, 5);  // below it
            polSetApartKeep(false);
            const std::string freshVersusEngine = compareNot(a, b, 60000, 1000, 20000);
            const Result fresh = run(kPolNot, a.x, a.y, b.x, b.y, 60000, 1000, 20000);
            polSetApartKeep(true);
            const Result kept = run(kPolNot, a.x, a.y, b.x, b.y, 60000, 1000, 20000);
            EXPECT_EQ(freshVersusEngine, "") << "series " << series << " step " << step;
            ASSERT_EQ(kept.iflerr, fresh.iflerr);
            ASSERT_EQ(kept.count, fresh.count) << "series " << series << " step " << step;
            const int points = kept.count > 0 ? kept.starts[kept.count] - 1 : 0;
            EXPECT_EQ(std::memcmp(kept.x.data(), fresh.x.data(), sizeof(double) * points), 0) << "step " << step;
            EXPECT_EQ(std::memcmp(kept.y.data(), fresh.y.data(), sizeof(double) * points), 0) << "step " << step;
            if (kept.count == 0) break;
            // The largest output polygon is the next A.
            int largest = 0;
            for (int p = 1; p < kept.count; ++p)
                if (kept.starts[p + 1] - kept.starts[p] > kept.starts[largest + 1] - kept.starts[largest]) largest = p;
            a.x.assign(kept.x.begin() + kept.starts[largest] - 1, kept.x.begin() + kept.starts[largest + 1] - 1);
            a.y.assign(kept.y.begin() + kept.starts[largest] - 1, kept.y.begin() + kept.starts[largest + 1] - 1);
        }
    }
    // Most cuts of these runs found A kept, or kept with one more ring (the label scenes cut
    // most of their boxes at once, so most of these are the single NOTs').
    EXPECT_GT(polApartKeptCount() - before, 200);

    // A polygon with a hole cut, then the same polygon moved at one point with that hole and
    // one more: the rings added after the kept ones do not make it the kept polygon.
    Shape a = star(generator, 0, 0, 100, 500, 0.8);
    const Shape b1 = centredBox(5, 5, 4, 3), b2 = centredBox(-20, 10, 4, 3), b3 = centredBox(10, -30, 4, 3);
    const Result cut = run(kPolNot, a.x, a.y, b1.x, b1.y, 60000, 1000, 20000);
    ASSERT_EQ(cut.count, 1);
    Shape holed{{cut.x.begin(), cut.x.begin() + cut.starts[1] - 1}, {cut.y.begin(), cut.y.begin() + cut.starts[1] - 1}};
    const Result again = run(kPolNot, holed.x, holed.y, b2.x, b2.y, 60000, 1000, 20000);  // kept: `holed` with b2's hole
    ASSERT_EQ(again.count, 1);
    Shape moved{{again.x.begin(), again.x.begin() + again.starts[1] - 1}, {again.y.begin(), again.y.begin() + again.starts[1] - 1}};
    moved.x[100] += 0.5;
    moved.y[101] -= 0.25;
    for (bool keep : {false, true}) {
        polSetApartKeep(true);
        run(kPolNot, holed.x, holed.y, b2.x, b2.y, 60000, 1000, 20000);  // `holed` kept again
        polSetApartKeep(keep);
        const Result r = run(kPolNot, moved.x, moved.y, b3.x, b3.y, 60000, 1000, 20000);
        static std::vector<double> firstX;
        if (!keep) firstX = r.x;
        else EXPECT_EQ(std::memcmp(r.x.data(), firstX.data(), sizeof(double) * (r.starts[r.count] - 1)), 0);
        EXPECT_EQ(r.x[100], moved.x[100]);
    }
    polSetApartKeep(true);
}

TEST(PolApart, KeptPieceAnalysesServeOtherTolerancesOnlyWhileNoStepActs) {
    // Small rings with one feature a size f in x, cut by boxes ever further to their right:
    // the box's range sets the x tolerance (1e-11 of it), which passes f on the way. The kept
    // analysis of a ring serves the larger tolerances only while its walk and chaining would
    // still find it; the bytes must be those of an analysis found afresh and of the engine.
    // Features: a spike whose tip is f wide (a piece running back), the first edge walked
    // again f away (a piece repeating the first), and a short edge (its noise and zero-length
    // margins only guard: the shortcut refuses edges that short before they could act).
    std::mt19937 generator(2024);
    const long long before = polApartKeptCount();
    for (int ring = 0; ring < 90; ++ring) {
        const int feature = ring % 3;
        const double f = std::pow(10.0, -12.0 + 6.0 * uniform(generator));
        Shape a;
        const int corners = 4 + (int)(uniform(generator) * 4);
        for (int i = 0; i < corners; ++i) {
            const double t = 2 * M_PI * (i + 0.3 * uniform(generator)) / corners;
            a.x.push_back(0.5 + 0.45 * std::cos(t));
            a.y.push_back(0.5 + 0.45 * std::sin(t));
        }
        const double x0 = a.x[0], y0 = a.y[0], x1 = a.x[1], y1 = a.y[1];
        if (feature == 0) {  // an edge f long after the first point
            a.x.insert(a.x.begin() + 1, x0 + f * (x1 - x0));
            a.y.insert(a.y.begin() + 1, y0 + f * (y1 - y0));
        } else if (feature == 1) {  // a spike from the second point, its tip f wide
            a.x.insert(a.x.begin() + 2, {x1 + 0.2, x1 + f});
            a.y.insert(a.y.begin() + 2, {y1, y1});
        } else {  // the first edge again, f away, then a point far from both
            a.x.insert(a.x.end(), {x0 + f, x1 + f, 0.5});
            a.y.insert(a.y.end(), {y0, y1, 0.5});
        }
        // Walked forward from the first point (the walk turns a ring of the other sense); the
        // features stay away from the least x and y, where the translated copy is snapped.
        double area = 0.0;
        plpare(a.x.data(), a.y.data(), (int)a.x.size(), kNull, 1e15, area);
        if (area < 0)
            for (double& y : a.y) y = 1.0 - y;
        for (int pass = 0; pass < 2; ++pass)
            for (int step = 0; step < 11; ++step) {
                const double d = 2.0 * std::pow(10.0, 0.6 * (pass == 0 ? step : 10 - step));
                const Shape b = centredBox(d + 0.5, 0.4, 0.5, 0.4);
                // Kept first: the analysis found afresh for the box before serves it.
                polSetApartKeep(true);
                const Result kept = run(kPolNot, a.x, a.y, b.x, b.y, 60000, 100, 2000);
                polSetApartKeep(false);
                const std::string freshVersusEngine = compareNot(a, b, 60000, 100, 2000);
                const Result fresh = run(kPolNot, a.x, a.y, b.x, b.y, 60000, 100, 2000);
                polSetApartKeep(true);
                const std::string where = "ring " + std::to_string(ring) + " f " + std::to_string(f) + " d " + std::to_string(d);
                EXPECT_EQ(freshVersusEngine, "") << where;
                ASSERT_EQ(kept.iflerr, fresh.iflerr) << where;
                ASSERT_EQ(kept.count, fresh.count) << where;
                const int points = kept.count > 0 ? kept.starts[kept.count] - 1 : 0;
                EXPECT_EQ(std::memcmp(kept.x.data(), fresh.x.data(), sizeof(double) * points), 0) << where;
                EXPECT_EQ(std::memcmp(kept.y.data(), fresh.y.data(), sizeof(double) * points), 0) << where;
            }
    }
    // Most cuts found the ring kept, under tolerances other than the ones it was found with.
    EXPECT_GT(polApartKeptCount() - before, 300);
}
