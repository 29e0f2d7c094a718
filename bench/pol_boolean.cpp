// Polygon NOT of the polygon library beside Boost.Geometry's difference and Clipper 1 on the
// same inputs: random star polygons of 1k, 10k and 50k vertices against a box and against
// each other, jagged stars whose crossings grow with the square of their size, and one
// polygon minus 100 label boxes through PSpolyNot. After the runs a table
// gives each case's time relative to the two others.
#include <benchmark/benchmark.h>

// Boost.Geometry's envelope code trips GCC's maybe-uninitialized analysis once inlined here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <cmath>
#include <cstdio>
#include <map>
#include <polyclipping/clipper.hpp>
#include <random>
#include <string>
#include <vector>

#include "pol/pol.h"
#include "pol/polygon_set.h"

namespace bg = boost::geometry;

namespace {

// ---------------------------------------------------------------------------- inputs
struct Shape {
    std::vector<double> x, y;
};

// Dividing a 32-bit draw by 2^32 gives a value from 0 up to but not including 1. It takes one draw
// per call, so a seed fixes the whole sequence and every run measures the same polygons.
double uniform(std::mt19937& generator) { return generator() / 4294967296.0; }

// A star-shaped polygon of n vertices around (cx, cy): a five-lobed outline of the given
// radius with random radial noise of about two vertex spacings, so that two such outlines
// cross a few dozen times whatever n is.
Shape star(int n, unsigned seed, double cx, double cy, double radius) {
    std::mt19937 generator(seed);
    const double phase = 2 * M_PI * uniform(generator);
    // The mean distance between neighbouring vertices on a circle of this radius: about 0.63 for
    // 1000 vertices at radius 100, about 0.013 for 50000.
    const double spacing = 2 * M_PI * radius / n;
    Shape s;
    for (int i = 0; i < n; ++i) {
        // The jitter stays below half an angular step, so the angles strictly increase and the
        // outline goes round the centre once without crossing itself.
        const double a = (i + 0.5 * uniform(generator)) * 2 * M_PI / n;
        // At radius 100 the lobes swing between 75 and 125, and the noise adds at most one spacing
        // either way. The noise shrinks as n grows, which keeps the number of crossings between
        // two stars from growing with n.
        const double r = radius * (1 + 0.25 * std::sin(5 * a + phase)) +
                         2 * spacing * (uniform(generator) - 0.5);
        s.x.push_back(cx + r * std::cos(a));
        s.y.push_back(cy + r * std::sin(a));
    }
    return s;
}

// A jagged star: every vertex at a random radius between 0.6 and 1 of radius. Two of them
// cross on almost every edge, so the number of intersections grows with the square of n.
Shape jaggedStar(int n, unsigned seed, double cx, double cy, double radius) {
    std::mt19937 generator(seed);
    Shape s;
    for (int i = 0; i < n; ++i) {
        const double a = (i + 0.5 * uniform(generator)) * 2 * M_PI / n;
        // At radius 100 the vertices lie between 60 and 100. This noise does not shrink with n, so
        // more vertices mean longer zigzags per unit of outline and many more crossings.
        const double r = radius * (0.6 + 0.4 * uniform(generator));
        s.x.push_back(cx + r * std::cos(a));
        s.y.push_back(cy + r * std::sin(a));
    }
    return s;
}

// The corners run clockwise while the stars run counterclockwise, and the first corner is not
// repeated at the end. Each engine's conversion or fill rule has to cope with both directions.
Shape box(double x0, double y0, double x1, double y1) { return {{x0, x0, x1, x1}, {y0, y1, y1, y0}}; }

// ---------------------------------------------------------------------------- the library
// One NOT through plynot with arrays and capacities grown until it succeeds (as PSpolyNot
// grows them), so that the timed calls do the work once.
struct PolNot {
    // starts holds 1-based positions into x and y, with one entry more than there are polygons, so
    // that the last polygon's length can be taken too.
    std::vector<int> iwk, starts;
    std::vector<double> x, y;
    // extra and maxIntersections are the limits that run hands to the library; prepare raises
    // them, and count is the number of result polygons.
    int extra = 0, maxIntersections = 1000, count = 0;

    // Repeats the whole NOT, enlarging only what the returned code names, until it succeeds. The
    // sizes reached stay in the object, so later calls of run on the same shapes fit at once. It
    // gives up after 40 attempts or on a code it has no growth rule for.
    bool prepare(const Shape& a, const Shape& b) {
        const int n = (int)(a.x.size() + b.x.size());
        iwk.assign(std::max(80LL * n, 50000LL), 0);
        starts.assign(1000, 0);
        x.assign(std::max(50000, 2 * n), 0.0);
        y.assign(x.size(), 0.0);
        for (int attempt = 0; attempt < 40; ++attempt) {
            const int iflerr = run(a, b);
            if (iflerr == 0) return true;
            if (iflerr == kPolTooManyIntersections) maxIntersections *= 2;
            else if (iflerr == kPolSegmentStoreFull || iflerr == kPolRingTooLong) {
                // For 1004 input vertices the first growth gives max(2008, 10000) = 10000 and the
                // second 2 * (10000 + 1004) = 22008.
                extra = std::max(2 * (extra + n), 10000);
                // The work array depends on extra, so it grows along with it: with n = 1004 and
                // extra = 10000 it needs 2 * (13 * 11004 + 32500) = 351104 entries. Taking the
                // maximum keeps an array that is already larger from shrinking.
                iwk.assign(std::max((long long)iwk.size(), 2 * (13LL * (n + extra) + 32500)), 0);
            } else if (iflerr == kPolStartsFull) starts.assign(2 * starts.size(), 0);
            else if (iflerr == kPolPointsFull) {
                x.assign(2 * x.size(), 0.0);
                // Takes its size from x after x has been doubled, so the two stay equally long;
                // run passes only the length of x for both.
                y.assign(x.size(), 0.0);
            } else if (iflerr == 3 || iflerr == 7 || iflerr == 10) iwk.assign(2 * iwk.size(), 0);
            else return false;
        }
        return false;
    }
    int run(const Shape& a, const Shape& b) {
        // The two limits are set by separate calls, not passed to plynot. They are put back to 0
        // and 1000 before returning, on failure too, so that one case's limits do not carry over
        // into the next.
        plsext(extra);
        plsmxi(maxIntersections);
        int iflerr = 0;
        plynot(a.x.data(), a.y.data(), (int)a.x.size(), b.x.data(), b.y.data(), (int)b.x.size(),
               iwk.data(), (int)iwk.size(), count, starts.data(), (int)starts.size(), x.data(),
               y.data(), (int)x.size(), iflerr);
        plsext(0);
        plsmxi(1000);
        return iflerr;
    }
    // Meaningful only after a successful run, since it reads count, starts and the points which
    // that run left behind.
    double area() const {
        double total = 0.0;
        for (int k = 0; k < count; ++k) {
            double area = 0.0;
            // With starts 1, 5, 12 the first polygon is the 4 points from index 0 and the second
            // the 7 points from index 4.
            plarea(x.data() + starts[k] - 1, y.data() + starts[k] - 1, starts[k + 1] - starts[k],
                   area);
            total += area;
        }
        return total;
    }
};

// ---------------------------------------------------------------------------- Boost, Clipper
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostPolygon = bg::model::polygon<BoostPoint>;
using BoostMulti = bg::model::multi_polygon<BoostPolygon>;

// Needs at least one vertex, because the first one is read again to close the ring.
BoostPolygon toBoost(const Shape& s) {
    BoostPolygon p;
    for (size_t i = 0; i < s.x.size(); ++i) bg::append(p.outer(), BoostPoint(s.x[i], s.y[i]));
    bg::append(p.outer(), BoostPoint(s.x[0], s.y[0]));
    // Boost's default polygon is closed and clockwise; this reverses the counterclockwise stars,
    // which difference would otherwise misread.
    bg::correct(p);
    return p;
}

// Clipper 1 works on integers, so coordinates are rounded to a millionth of a unit. The largest
// here, about 150, becomes about 150,000,000, well within its 64-bit range.
constexpr double kClipperScale = 1e6;

ClipperLib::Path toClipper(const Shape& s) {
    ClipperLib::Path path;
    for (size_t i = 0; i < s.x.size(); ++i)
        path.push_back(ClipperLib::IntPoint((ClipperLib::cInt)std::llround(s.x[i] * kClipperScale),
                                            (ClipperLib::cInt)std::llround(s.y[i] * kClipperScale)));
    return path;
}

// Clipper gives holes the opposite direction to outer rings, so their signed areas subtract in the
// sum. Both coordinates were scaled, hence the division by the square of the scale.
double clipperArea(const ClipperLib::Paths& paths) {
    double total = 0.0;
    for (const ClipperLib::Path& p : paths) total += ClipperLib::Area(p);
    return total / (kClipperScale * kClipperScale);
}

// ---------------------------------------------------------------------------- cases
void notWithPol(benchmark::State& state, const Shape& a, const Shape& b) {
    setpnl(1e20, 1e15);
    PolNot op;
    // The growing happens here, outside the timed loop. The loop then repeats the last, successful
    // call with the same shapes and sizes.
    if (!op.prepare(a, b)) {
        state.SkipWithError("the library failed");
        return;
    }
    for (auto _ : state) {
        op.run(a, b);
        benchmark::DoNotOptimize(op.count);
    }
    // Each engine reports its area, so that a time can be checked against an equal result.
    state.counters["area"] = op.area();
    state.counters["polygons"] = op.count;
    // This is the limit that sufficed, not the number of crossings found: 1000 doubled as often as
    // prepare needed, for example 4000 after two doublings.
    state.counters["maxIntersections"] = op.maxIntersections;
}

void notWithBoost(benchmark::State& state, const Shape& a, const Shape& b) {
    // Conversion is done once before the loop, so only the difference itself is timed.
    const BoostPolygon pa = toBoost(a), pb = toBoost(b);
    BoostMulti result;
    for (auto _ : state) {
        // Each pass starts with an empty result, so the counters after the loop describe a single
        // difference.
        result.clear();
        bg::difference(pa, pb, result);
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["area"] = bg::area(result);
    state.counters["polygons"] = (double)result.size();
}

// Takes lists of shapes so that the same function serves both the single pairs and the star with
// its 100 boxes.
void notWithClipper(benchmark::State& state, const std::vector<Shape>& a,
                    const std::vector<Shape>& b) {
    ClipperLib::Paths subject, clip, solution;
    for (const Shape& s : a) subject.push_back(toClipper(s));
    for (const Shape& s : b) clip.push_back(toClipper(s));
    for (auto _ : state) {
        // A new Clipper each pass puts the loading of the paths inside the timed part; only the
        // conversion to integers stays outside.
        ClipperLib::Clipper clipper;
        clipper.AddPaths(subject, ClipperLib::ptSubject, true);
        clipper.AddPaths(clip, ClipperLib::ptClip, true);
        solution.clear();
        // Under the non-zero rule a ring counts as filled whichever way it runs, so the clockwise
        // boxes and counterclockwise stars need no reversing.
        clipper.Execute(ClipperLib::ctDifference, solution, ClipperLib::pftNonZero,
                        ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(solution.data());
    }
    state.counters["area"] = std::fabs(clipperArea(solution));
}

// One polygon minus 100 label boxes: a 10 x 10 grid of 8 x 3 boxes over a star of 1000
// vertices, some inside it and some across its boundary.
Shape labelStar() { return jaggedStar(1000, 77, 0, 0, 100); }
std::vector<Shape> labelBoxes() {
    // A step of 14 leaves gaps of 6 across and 11 up between the 8 x 3 boxes, so none touch. The
    // first spans -70 to -62 in x and the last 56 to 64.
    std::vector<Shape> boxes;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            boxes.push_back(box(-70 + 14 * i, -70 + 14 * j, -62 + 14 * i, -67 + 14 * j));
    return boxes;
}

void labelsWithPSpolyNot(benchmark::State& state) {
    setpnl(1e20, 1e15);
    const Shape s = labelStar();
    const int a = PolygonSet::create(), b = PolygonSet::create(), r = PolygonSet::create();
    PolygonSet::addPolygon(s.x.data(), s.y.data(), (int)s.x.size(), a, 1);
    for (const Shape& bx : labelBoxes()) PolygonSet::addPolygon(bx.x.data(), bx.y.data(), 4, b, 1);
    // There is no preparing step as in notWithPol, so any array growth inside PSpolyNot is part of
    // the time.
    for (auto _ : state) {
        if (PSpolyNot(a, b, r, 0.0) != 0) {
            state.SkipWithError("PSpolyNot failed");
            // Leaves the loop rather than the function, so the three sets are still freed below.
            break;
        }
    }
    double total = 0.0;
    for (const PolygonRecord* p = PolygonSet::get(r); p; p = p->next) {
        double area = 0.0;
        plarea(p->x.data(), p->y.data(), p->count, area);
        total += area;
    }
    state.counters["area"] = total;
    for (int h : {a, b, r}) PolygonSet::free(h);
}

void labelsWithBoost(benchmark::State& state) {
    const BoostPolygon pa = toBoost(labelStar());
    BoostMulti boxes;
    // The boxes do not overlap, which a Boost multi-polygon requires, so all 100 can be subtracted
    // in one call.
    for (const Shape& bx : labelBoxes()) boxes.push_back(toBoost(bx));
    BoostMulti result;
    for (auto _ : state) {
        result.clear();
        bg::difference(pa, boxes, result);
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["area"] = bg::area(result);
}

// ---------------------------------------------------------------------------- ratios
// The console report, then each case's time against Boost and Clipper.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            // The last slash parts case from engine: "NotStarBox/1000/pol" gives the case
            // "NotStarBox/1000" and the engine "pol".
            const size_t slash = name.rfind('/');
            if (slash == std::string::npos || run.error_occurred) continue;
            std::string engine = name.substr(slash + 1);
            const size_t suffix = engine.find_first_of(":/");
            if (suffix != std::string::npos) engine = engine.substr(0, suffix);
            // A later run of the same case and engine replaces the earlier time. All cases are
            // registered in milliseconds, so the times can be divided by each other.
            times_[name.substr(0, slash)][engine] = run.GetAdjustedRealTime();
            order_.push_back(name.substr(0, slash));
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %12s %12s %12s %10s %10s\n", "case", "pol", "boost", "clipper",
                    "pol/boost", "pol/clip");
        // order_ holds a case once per recorded run, so repeats are skipped here. It is kept
        // beside the map because the map sorts by name and would put LabelBoxes first.
        std::map<std::string, bool> shown;
        for (const std::string& c : order_) {
            if (shown[c]) continue;
            shown[c] = true;
            auto& t = times_[c];
            // An engine that failed or was filtered out shows as nan, and so do its ratios. The
            // count test also keeps t[e] from inserting a zero for it.
            auto get = [&](const char* e) { return t.count(e) ? t[e] : NAN; };
            const double pol = get("pol"), boost = get("boost"), clip = get("clipper");
            // A ratio below 1 means the library was faster: 2 ms against 4 ms prints 0.50.
            std::printf("%-28s %12.3f %12.3f %12.3f %10.2f %10.2f\n", c.c_str(), pol, boost, clip,
                        pol / boost, pol / clip);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> times_;
    std::vector<std::string> order_;
};

// Names must end in "/pol", "/boost" or "/clipper", since the reporter looks its columns up by
// these words.
void registerCases() {
    for (int n : {1000, 10000, 50000}) {
        const Shape a = star(n, 11 + n, 0, 0, 100);
        // The box reaches past the star's right edge at about 125, so it cuts a notch into the
        // outline instead of a hole.
        const Shape b = box(-30, -50, 150, 50);
        // Another seed and a shifted centre make the second star overlap the first only in part.
        const Shape c = star(n, 23 + n, 25, 10, 100);
        const std::string boxCase = "NotStarBox/" + std::to_string(n);
        const std::string starCase = "NotStarStar/" + std::to_string(n);
        // The shapes are copied into the registered benchmark, so it can run after these locals
        // are gone.
        benchmark::RegisterBenchmark((boxCase + "/pol").c_str(), notWithPol, a, b)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((boxCase + "/boost").c_str(), notWithBoost, a, b)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((boxCase + "/clipper").c_str(), notWithClipper,
                                     std::vector<Shape>{a}, std::vector<Shape>{b})
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((starCase + "/pol").c_str(), notWithPol, a, c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((starCase + "/boost").c_str(), notWithBoost, a, c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((starCase + "/clipper").c_str(), notWithClipper,
                                     std::vector<Shape>{a}, std::vector<Shape>{c})
            ->Unit(benchmark::kMillisecond);
    }
    // The sizes stay small because doubling n gives about four times the crossings.
    for (int n : {500, 1000, 2000}) {
        const Shape a = jaggedStar(n, 31 + n, 0, 0, 100), c = jaggedStar(n, 37 + n, 25, 10, 100);
        const std::string jaggedCase = "NotJaggedStars/" + std::to_string(n);
        benchmark::RegisterBenchmark((jaggedCase + "/pol").c_str(), notWithPol, a, c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((jaggedCase + "/boost").c_str(), notWithBoost, a, c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((jaggedCase + "/clipper").c_str(), notWithClipper,
                                     std::vector<Shape>{a}, std::vector<Shape>{c})
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("LabelBoxes/100/pol", labelsWithPSpolyNot)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LabelBoxes/100/boost", labelsWithBoost)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LabelBoxes/100/clipper", notWithClipper,
                                 std::vector<Shape>{labelStar()}, labelBoxes())
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    // Cases must be registered before the run starts. The program has its own main because it
    // passes its own reporter.
    registerCases();
    // Initialize removes the flags it knows from argv, so whatever is left is a mistake and ends
    // the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
