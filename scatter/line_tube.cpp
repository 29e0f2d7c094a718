// Tubes along data lines: building the mesh of rings and bands, clipping it to the range
// box and drawing it.
#include "scatter/line_tube.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "scatter/data_drawing.h"
#include "scatter/model_data.h"
#include "scatter/point_records.h"

namespace {

// Builds a tube around a polyline as triangle strips, cuts the strips to a box and draws them.
// makeTubeMesh puts a ring at each point, tilted to halve the bend there, and joins neighbouring
// rings into bands; RingFrame passes the start direction and turning sense along so that vertex k
// of one ring meets vertex k of the next. Rings are made with z multiplied by e, addTubeBand
// divides it out again, and clipTube works on the result one plane at a time. DataLine::buildTube
// collects points, radii and colours, chooses the box and, with a unit frame, builds in stretched
// frame space and maps the mesh back. The line owns its tube, and drawing needs only the finished
// strips.
struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(Vec3 a) { return std::sqrt(dot(a, a)); }
// A zero vector is left unchanged and reported by false, which lets callers choose a fallback
// direction.
bool normalize(Vec3& a) {
    double l = length(a);
    if (l == 0.0) return false;
    a = a * (1.0 / l);
    return true;
}

// The null value is 1e20. The margin of 1e15 also accepts it after a trip through float, where it
// becomes about 1.00000002e20, only some 2e12 away.
bool isNull(double value) { return std::fabs(value - 1e20) < 1e15; }

using Ring = std::vector<TubeVertex>;

// The ring state carried from one ring to the next.
struct RingFrame {
    // Unit direction from the centre in which vertex 0 of the last ring was placed.
    Vec3 reference;
    bool hasReference = false;
    // True while rings are numbered in the opposite sense, after an odd number of sharp turns.
    bool parity = false;
};

// At a joint the previous reference is projected onto the plane across d, so vertex 0 drifts as
// little as possible and the bands do not twist. The first ring, or a reference parallel to d,
// takes the horizontal vector across d instead: d = (0, 1, 0) gives (1, 0, 0). A vertical d has no
// such vector and takes the x axis.
Vec3 referenceVector(Vec3 d, const RingFrame& frame, bool joint) {
    Vec3 r;
    if (joint && frame.hasReference) {
        r = frame.reference - d * dot(frame.reference, d);
        if (normalize(r)) return r;
    }
    r = {d.y, -d.x, 0.0};
    if (!normalize(r)) r = {1.0, 0.0, 0.0};
    return r;
}

// One ring of sides + 1 vertices (the last repeating the first) around centre, in the
// space where z is multiplied by e. false when a direction is zero.
bool buildTubeRing(Ring& ring, int sides, double r, Vec3 centre, Vec3 u, bool joint, Vec3 w, RingFrame& frame,
                   double e, double tolerance) {
    // u and w are unit vectors in and out of the point, and their sum is the normal of the plane
    // that halves the bend.
    Vec3 b = u + w;
    bool flip = false;
    // The sum is shorter than sqrt(2) when the line turns by more than 90 degrees. The difference
    // is then the longer one and gives a ring without a far-drawn point: for u = (1, 0, 0) and w =
    // (-1, 0, 0) the sum is zero, but u - w points along u.
    if (length(b) < std::sqrt(2.0)) {
        b = u - w;
        flip = true;
    }
    if (!normalize(b)) return false;
    Vec3 a = cross(u, b);
    Vec3 p, q;
    double start = 0.0;
    Vec3 reference;
    // u parallel to b means no bend, so a has no usable direction and the ring is a plain circle
    // whose axes come from the reference.
    if (std::fabs(a.x) < tolerance && std::fabs(a.y) < tolerance && std::fabs(a.z) < tolerance) {
        reference = referenceVector(u, frame, joint);
        p = reference;
        q = cross(p, u);
    } else {
        normalize(a);
        // p lies in the plane of the bend and q across it, both in the plane of the ring. q equals
        // p x b here just as it equals p x u in the straight case, so both kinds of ring run in
        // the same sense.
        p = cross(b, a);
        q = a;
        reference = referenceVector(b, frame, joint);
        // Rounding can push the product just past 1, where acos would return NaN.
        double c = std::clamp(dot(reference, p), -1.0, 1.0);
        start = std::acos(c);
        // acos gives only the size of the angle; the side on which the reference lies relative to
        // q gives its sign. Vertex 0 then falls on the reference.
        if (dot(reference, q) < 0.0) start = -start;
    }
    frame.reference = reference;
    frame.hasReference = true;
    double cosine = -dot(u, p);
    // s is the sine of the angle between the line and p. Dividing by it lengthens the ring along p
    // so that the tube seen along the line stays round. At a right-angled bend s is 0.707 and the
    // ring reaches 1.414 r in that direction.
    double s = std::sqrt(std::max(0.0, 1.0 - cosine * cosine));
    if (s < 1e-9) s = 1e-9;
    const double step = (frame.parity ? -2.0 : 2.0) * M_PI / sides;
    ring.assign(sides + 1, TubeVertex());
    for (int k = 0; k < sides; ++k) {
        double phi = start + k * step;
        Vec3 position = centre + p * (std::cos(phi) * r / s) + q * (std::sin(phi) * r);
        Vec3 n = p * std::cos(phi) + q * std::sin(phi);
        double nz = n.z;
        // The surface normal must follow z back to its own scale, which multiplies its z part by
        // e; the divisor restores unit length. For n = (0.6, 0, 0.8) and e = 2 it is sqrt(0.64 * 3
        // + 1) = 1.709, giving (0.351, 0, 0.936).
        double divisor = std::sqrt(std::max(1e-12, nz * nz * (e * e - 1.0) + 1.0));
        TubeVertex& v = ring[k];
        v.x = position.x;
        v.y = position.y;
        v.z = position.z;
        v.normal[0] = static_cast<float>(n.x / divisor);
        v.normal[1] = static_cast<float>(n.y / divisor);
        v.normal[2] = static_cast<float>(nz * e / divisor);
    }
    // Copied rather than computed at the full angle, so that rounding cannot leave a slit in the
    // tube.
    ring[sides] = ring[0];
    // After a sharp turn the ring's normal points against the outgoing direction, so the rings
    // after it must be numbered the other way round to meet it vertex by vertex. The change comes
    // after this ring is built, since it still has to match the one before.
    if (flip) frame.parity = !frame.parity;
    return true;
}

// Interleaves the rings: even places hold ring a, odd places ring b, which draw relies on for the
// caps. Both rings must have the same number of vertices. Strips go in at the front, so they end
// up in the reverse order of the segments.
void addTubeBand(std::vector<TubeStrip>& strips, const Ring& a, const Ring& b, const unsigned char colour[3],
                 Vec3 direction, double e) {
    TubeStrip strip;
    strip.vertices.reserve(a.size() * 2);
    for (size_t k = 0; k < a.size(); ++k) {
        for (const Ring* ring : {&a, &b}) {
            TubeVertex v = (*ring)[k];
            v.z /= e;
            strip.vertices.push_back(v);
        }
    }
    std::memcpy(strip.color, colour, 3);
    strip.direction[0] = static_cast<float>(direction.x);
    strip.direction[1] = static_cast<float>(direction.y);
    strip.direction[2] = static_cast<float>(direction.z);
    strips.insert(strips.begin(), std::move(strip));
}

// Takes exactly one outcode bit; a combination of bits falls to the default and reports axis -1.
double planeValue(int lookCode, const TubeClipBox& box, int* axis) {
    switch (lookCode) {
        case kBelowXMin: *axis = 0; return box.bounds[0];
        case kAboveXMax: *axis = 0; return box.bounds[1];
        case kBelowYMin: *axis = 1; return box.bounds[2];
        case kAboveYMax: *axis = 1; return box.bounds[3];
        case kBelowZMin: *axis = 2; return box.bounds[4];
        case kAboveZMax: *axis = 2; return box.bounds[5];
        default: *axis = -1; return 0.0;
    }
}

double coordinate(const TubeVertex& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

TubeVertex midpointVertex(const TubeVertex& a, const TubeVertex& b, const TubeClipBox& box) {
    TubeVertex m;
    m.x = (a.x + b.x) / 2.0;
    m.y = (a.y + b.y) / 2.0;
    m.z = (a.z + b.z) / 2.0;
    for (int i = 0; i < 3; ++i) m.normal[i] = (a.normal[i] + b.normal[i]) / 2.0f;
    // The passes for the remaining planes read the outcode, so a vertex made here needs its own.
    m.outcode = boxOutcode(m.x, m.y, m.z, box);
    return m;
}

// The rows of the clipping table appended to open output strips.
struct ClipOutput {
    std::vector<TubeStrip>& out;
    const TubeStrip& source;
    // Points into out. It stays valid because out grows only while no strip is open.
    TubeStrip* open = nullptr;

    void append(const TubeVertex& v) {
        if (open == nullptr) {
            out.emplace_back();
            open = &out.back();
            std::memcpy(open->color, source.color, 3);
            std::memcpy(open->direction, source.direction, sizeof open->direction);
        }
        open->vertices.push_back(v);
    }
    void close() {
        // Fewer than three vertices make no triangle. The open strip is the last one in out, so
        // pop_back removes the right one.
        if (open != nullptr && open->vertices.size() < 3) out.pop_back();
        open = nullptr;
    }
};

// Walks the strip triangle by triangle (p, q, r) and writes the part on the inner side of one
// plane, as one or more new strips. The eight in/out cases are arranged so that the output ends on
// the edge shared with the next triangle. Vertex outcodes must be current on entry.
void clipStripAgainstPlane(const TubeStrip& strip, int lookCode, const TubeClipBox& box, std::vector<TubeStrip>& out) {
    const std::vector<TubeVertex>& v = strip.vertices;
    if (v.size() < 3) return;
    auto in = [&](const TubeVertex& x) { return (x.outcode & lookCode) == 0; };
    ClipOutput output{out, strip};
    TubeVertex xpq, xqr, xpr;
    int hasXpq = insertPoint(lookCode, !in(v[0]), v[0], v[1], !in(v[1]), box, &xpq);
    // True when r is inside but not written yet. The next triangle writes it as its q; after the
    // last triangle the line below the loop does. Four vertices all inside thus give v0 and v1,
    // then v2, then v3.
    bool rFollows = false;
    for (size_t i = 0; i + 2 < v.size(); ++i) {
        const TubeVertex& p = v[i];
        const TubeVertex& q = v[i + 1];
        const TubeVertex& r = v[i + 2];
        const bool pi = in(p), qi = in(q), ri = in(r);
        int hasXqr = insertPoint(lookCode, !qi, q, r, !ri, box, &xqr);
        int hasXpr = insertPoint(lookCode, !pi, p, r, !ri, box, &xpr);
        auto openWithP = [&] {
            // p is written only when a strip begins; otherwise it is already there as the q of the
            // triangle before.
            if (output.open == nullptr) output.append(p);
        };
        rFollows = false;
        if (pi && qi && ri) {
            openWithP();
            output.append(q);
            rFollows = true;
        } else if (pi && qi && !ri) {
            openWithP();
            output.append(q);
            if (hasXpr) output.append(xpr);
            // The inside part has four corners: p, q, xqr and xpr. The midpoint and the repeated q
            // split it into triangles and let the strip end on q and xqr, which the next triangle
            // needs as its p and xpq.
            if (hasXpr && hasXqr) output.append(midpointVertex(xpr, xqr, box));
            output.append(q);
            if (hasXqr) output.append(xqr);
        } else if (pi && !qi && ri) {
            openWithP();
            if (hasXpq) output.append(xpq);
            // The midpoint lies on the inside edge from p to r. It makes the triangles p-xpq-mid,
            // xpq-mid-xqr and mid-xqr-r, so the strip can end on xqr and r.
            output.append(midpointVertex(p, r, box));
            if (hasXqr) output.append(xqr);
            rFollows = true;
        } else if (pi && !qi && !ri) {
            openWithP();
            if (hasXpq) output.append(xpq);
            if (hasXpr) output.append(xpr);
            // The next triangle starts with both p and q outside, so nothing joins on to this
            // strip.
            output.close();
        } else if (!pi && qi && ri) {
            if (hasXpq) output.append(xpq);
            output.append(q);
            if (hasXpr) output.append(xpr);
            // Mirrors the case with r outside: the corners are xpq, q, r and xpr, and the repeated
            // q leaves q and r as the last edge.
            if (hasXpr) output.append(midpointVertex(xpr, r, box));
            output.append(q);
            rFollows = true;
        } else if (!pi && qi && !ri) {
            if (hasXpq) output.append(xpq);
            output.append(q);
            if (hasXqr) output.append(xqr);
        } else if (!pi && !qi && ri) {
            if (hasXpr) output.append(xpr);
            if (hasXqr) output.append(xqr);
            rFollows = true;
        } else {
            output.close();
        }
        // The edge q-r becomes p-q of the next triangle. Carrying its crossing over gives both
        // triangles the identical point.
        xpq = xqr;
        hasXpq = hasXqr;
    }
    if (rFollows && output.open != nullptr) output.append(v.back());
    output.close();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The mesh
// ---------------------------------------------------------------------------------------

double tubeRadiusFactor(int sides) {
    // The ring is a polygon with corners on its circle, which encloses less than the circle. This
    // factor enlarges it until its area equals that of the true circle: for 16 sides it is about
    // 1.013. sides must be at least 3, since the cosine vanishes at 2.
    const double a = M_PI / sides;
    return std::sqrt(a / (std::sin(a) * std::cos(a)));
}

// The comparisons are strict, so a point exactly on a face counts as inside. insertPoint depends
// on this when it puts crossings on the plane.
int boxOutcode(double x, double y, double z, const TubeClipBox& box) {
    const double* b = box.bounds;
    int code = 0;
    if (x < b[0]) code |= kBelowXMin;
    if (x > b[1]) code |= kAboveXMax;
    if (y < b[2]) code |= kBelowYMin;
    if (y > b[3]) code |= kAboveYMax;
    if (z < b[4]) code |= kBelowZMin;
    if (z > b[5]) code |= kAboveZMax;
    return code;
}

// Finds where the edge a-b crosses the plane of lookCode. Returns 1 with the vertex, or 0 when
// both ends lie on the same side or the crossing would add nothing; out is then left unwritten.
int insertPoint(int lookCode, int beyondA, const TubeVertex& a, const TubeVertex& b, int beyondB,
                const TubeClipBox& box, TubeVertex* out) {
    int axis = -1;
    const double plane = planeValue(lookCode, box, &axis);
    if (axis < 0) {
        std::fputs("illegal lookCode in insertPoint()\n", stderr);
        return 0;
    }
    if ((beyondA != 0) == (beyondB != 0)) return 0;
    const TubeVertex& o = beyondA ? a : b;
    const TubeVertex& i = beyondA ? b : a;
    const double denominator = coordinate(i, axis) - coordinate(o, axis);
    if (denominator == 0.0) return 0;
    // t runs from the outside vertex to the inside one. With the plane at x = 0, outside x = -1
    // and inside x = 3, t is 1 / 4. Measuring from the outside gives the same result whichever way
    // the edge is passed.
    const double t = (plane - coordinate(o, axis)) / denominator;
    // Here the inside vertex itself lies on the plane, and the clipping writes that vertex anyway.
    if (t >= 1.0) return 0;
    TubeVertex v;
    v.x = o.x + t * (i.x - o.x);
    v.y = o.y + t * (i.y - o.y);
    v.z = o.z + t * (i.z - o.z);
    // The crossing lies on the plane itself, so that rounding never puts it beyond.
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = plane;
    for (int k = 0; k < 3; ++k) v.normal[k] = static_cast<float>((1.0 - t) * o.normal[k] + t * i.normal[k]);
    v.outcode = boxOutcode(v.x, v.y, v.z, box);
    *out = v;
    return 1;
}

// Sets the outcodes, drops the bands wholly beyond one face, then clips against the six planes in
// turn, each pass taking the output of the one before.
std::vector<TubeStrip> clipTube(std::vector<TubeStrip> strips, const TubeClipBox& box) {
    std::vector<TubeStrip> kept;
    for (TubeStrip& strip : strips) {
        // A band is dropped only when one plane has every vertex beyond it: a band that
        // crosses a small box with no vertex inside it still shows its part in the box.
        int common = ~0;
        for (TubeVertex& v : strip.vertices) {
            // Must come before the planes are tried, because clipStripAgainstPlane judges inside
            // and outside by the stored outcodes alone.
            v.outcode = boxOutcode(v.x, v.y, v.z, box);
            common &= v.outcode;
        }
        if (common == 0) kept.push_back(std::move(strip));
    }
    for (int lookCode : {kBelowXMin, kAboveXMax, kBelowYMin, kAboveYMax, kBelowZMin, kAboveZMax}) {
        std::vector<TubeStrip> next;
        for (const TubeStrip& strip : kept) {
            bool cut = false;
            for (const TubeVertex& v : strip.vertices) cut = cut || (v.outcode & lookCode) != 0;
            // A strip clear of this plane is passed on unchanged. Its vertex count therefore
            // survives, and draw recognises by it the bands that can take caps.
            if (!cut) {
                next.push_back(strip);
            } else {
                clipStripAgainstPlane(strip, lookCode, box, next);
            }
        }
        kept.swap(next);
    }
    return kept;
}

std::vector<TubeStrip> makeTubeMesh(int count, const double* x, const double* y, const double* z, const double* radii,
                                    double radius, const unsigned char (*colours)[3],
                                    const unsigned char defaultColour[3], double zExaggeration, const TubeClipBox& box,
                                    int sides, int* error) {
    if (error != nullptr) *error = 0;
    std::vector<TubeStrip> strips;
    const double e = zExaggeration > 0.0 ? zExaggeration : 1.0;
    // The no-bend test compares unit-vector products; a huge (unlimited) box must not make
    // every bend count as straight.
    double extent = 0.0;
    for (int axis = 0; axis < 3; ++axis) extent = std::max(extent, std::fabs(box.bounds[2 * axis + 1] - box.bounds[2 * axis]));
    const double tolerance = std::min(extent * 1e-6, 1e-3);

    // Consecutive repeats dropped, z scaled by e.
    std::vector<Vec3> points;
    std::vector<double> pointRadii;
    std::vector<const unsigned char*> pointColours;
    for (int i = 0; i < count; ++i) {
        Vec3 p{x[i], y[i], z[i] * e};
        // A repeated point would give a zero direction. The first of a run wins, and the radius
        // and colour of its repeats are dropped with them.
        if (!points.empty() && x[i] == x[i - 1] && y[i] == y[i - 1] && z[i] == z[i - 1]) continue;
        points.push_back(p);
        pointRadii.push_back(radii != nullptr ? radii[i] : radius);
        pointColours.push_back(colours != nullptr ? colours[i] : defaultColour);
    }
    const int n = static_cast<int>(points.size());
    if (n < 2) return strips;
    const double f = tubeRadiusFactor(sides);
    // A null radius yields a ring shrunk to its centre. It is still built, so that the reference
    // and parity carry on past the gap.
    auto ringRadius = [&](int i) { return isNull(pointRadii[i]) ? 0.0 : f * pointRadii[i]; };
    auto valid = [&](int i) { return !isNull(pointRadii[i]); };

    int start = 0;
    if (radii != nullptr) {
        while (start < n && !valid(start)) ++start;
        // The only case that sets error. Too few points also give an empty mesh, but error stays
        // 0.
        if (start == n) {
            if (error != nullptr) *error = 1;
            return strips;
        }
    }
    if (start >= n - 1) return strips;
    // A line that returns to its first point is treated as a loop. This needs the tube to start at
    // point 0, and at least three points after repeats are dropped.
    const bool closed = start == 0 && n > 2 && points[0].x == points[n - 1].x && points[0].y == points[n - 1].y &&
                        points[0].z == points[n - 1].z;
    auto direction = [&](int from, int to) {
        Vec3 d = points[to] - points[from];
        normalize(d);
        return d;
    };
    RingFrame frame;
    Ring previous, first;
    Vec3 u = direction(start, start + 1);
    // On a loop the first ring is tilted between the last segment and the first, since both meet
    // there. Otherwise u stands for both directions and the end is cut square.
    bool ok = closed ? buildTubeRing(previous, sides, ringRadius(start), points[start], direction(n - 2, n - 1), false,
                                     u, frame, e, tolerance)
                     : buildTubeRing(previous, sides, ringRadius(start), points[start], u, false, u, frame, e,
                                     tolerance);
    if (!ok) return strips;
    if (closed) first = previous;
    for (int i = start + 1; i < n; ++i) {
        Vec3 incoming = direction(i - 1, i);
        Vec3 segmentDirection = incoming;
        // The band's direction in model space (z back to its own scale).
        Vec3 modelDirection{segmentDirection.x, segmentDirection.y, segmentDirection.z / e};
        normalize(modelDirection);
        Ring ring;
        if (closed && i == n - 1) {
            // The loop ends on the very ring it started with, so the seam closes exactly.
            ring = first;
        } else {
            Vec3 outgoing = i + 1 < n ? direction(i, i + 1) : incoming;
            if (!buildTubeRing(ring, sides, ringRadius(i), points[i], incoming, true, outgoing, frame, e, tolerance))
                break;
        }
        // A band needs a radius at both ends and takes the colour of its first point. Radii of 2,
        // null, 2, 2 give only the band between the last two points.
        if (valid(i - 1) && valid(i)) addTubeBand(strips, previous, ring, pointColours[i - 1], modelDirection, e);
        previous.swap(ring);
    }
    return clipTube(std::move(strips), box);
}

// ---------------------------------------------------------------------------------------
// The tube of a line
// ---------------------------------------------------------------------------------------

int LineTube::build(DataLine* forLine, int count, const double* x, const double* y, const double* z,
                    const double* radii, double constantRadius, const unsigned char (*colours)[3],
                    const unsigned char defaultColour[3], double zExaggeration, const TubeClipBox& box) {
    int error = 0;
    std::vector<TubeStrip> mesh =
        makeTubeMesh(count, x, y, z, radii, constantRadius, colours, defaultColour, zExaggeration, box, 16, &error);
    // Leaves before any member is changed, so a failed build keeps the object as it was. Otherwise
    // the result is 2 for a mesh without strips and 5 for one with some.
    if (error) return 0;
    // 1e20 records that the radii came from the points. rebuildTube hands it back to buildTube,
    // which reads it the same way.
    radius = radii != nullptr ? 1e20 : constantRadius;
    strips = std::move(mesh);
    shown = 1;
    sides = 16;
    line = forLine;
    return strips.empty() ? 2 : 5;
}

void LineTube::draw(const DataDisplay& display) const {
    for (const TubeStrip& strip : strips) {
        glColor3ubv(strip.color);
        glBegin(GL_TRIANGLE_STRIP);
        for (const TubeVertex& v : strip.vertices) {
            glNormal3fv(v.normal);
            glVertex3d(v.x, v.y, v.z);
        }
        glEnd();
        // Caps need the two full rings. A band that was not cut has 2 * 16 + 2 = 34 vertices, and
        // strips with another count are drawn open.
        if (!display.tubeCaps || static_cast<int>(strip.vertices.size()) != 2 * sides + 2) continue;
        for (int end = 0; end < 2; ++end) {
            const float sign = end == 0 ? -1.0f : 1.0f;
            glNormal3f(sign * strip.direction[0], sign * strip.direction[1], sign * strip.direction[2]);
            glBegin(GL_POLYGON);
            // Even places are the starting ring and odd places the end ring. The starting cap
            // faces back along the band, hence the sign of -1 for its normal.
            for (size_t k = end; k < strip.vertices.size(); k += 2)
                glVertex3d(strip.vertices[k].x, strip.vertices[k].y, strip.vertices[k].z);
            glEnd();
        }
    }
}

// ---------------------------------------------------------------- the primary model's frame

namespace {

// Model-local points to the frame's unit space, stretched per axis by the frame's lengths
// (so that a tube stays round); null positions are left.
void toFrameSpace(const DataDrawEnvironment& scene, const double origin[3], std::vector<double>& xs,
                  std::vector<double>& ys, std::vector<double>& zs) {
    // Row-major with four numbers to a row, the last one being the shift.
    const double* m = scene.worldToUnit;
    for (size_t i = 0; i < xs.size(); ++i) {
        if (isNull(xs[i]) || isNull(ys[i]) || isNull(zs[i])) continue;
        // Copied first because the results overwrite xs, ys and zs; later rows would otherwise
        // read coordinates already converted.
        const double w[3] = {xs[i] + origin[0], ys[i] + origin[1], zs[i] + origin[2]};
        double* out[3] = {&xs[i], &ys[i], &zs[i]};
        for (int row = 0; row < 3; ++row) {
            *out[row] = (m[4 * row] * w[0] + m[4 * row + 1] * w[1] + m[4 * row + 2] * w[2] + m[4 * row + 3]) *
                        scene.unitExtents[row];
        }
    }
}

// A normal of the stretched frame space in model space (the inverse transpose of the map
// back), keeping its length.
void normalToModelSpace(const DataDrawEnvironment& scene, float n[3]) {
    const double* m = scene.worldToUnit;
    double out[3];
    for (int axis = 0; axis < 3; ++axis) {
        out[axis] = 0.0;
        // Rows and columns change places compared with toFrameSpace, since a normal goes back
        // through the transpose of the forward map.
        for (int row = 0; row < 3; ++row) out[axis] += m[4 * row + axis] * scene.unitExtents[row] * n[row];
    }
    const double before = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
    const double after = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (after == 0.0) return;
    for (int axis = 0; axis < 3; ++axis) n[axis] = static_cast<float>(out[axis] * before / after);
}

// A mesh built in the stretched frame space moved back to model-local coordinates.
void meshToModelSpace(const DataDrawEnvironment& scene, const double origin[3], std::vector<TubeStrip>& strips) {
    const double* m = scene.unitToWorld;
    for (TubeStrip& strip : strips) {
        for (TubeVertex& v : strip.vertices) {
            // The stretch has to be divided out before unitToWorld applies. The values are copied
            // first because the vertex is overwritten row by row.
            const double u[3] = {v.x / scene.unitExtents[0], v.y / scene.unitExtents[1], v.z / scene.unitExtents[2]};
            double* out[3] = {&v.x, &v.y, &v.z};
            for (int row = 0; row < 3; ++row)
                *out[row] = m[4 * row] * u[0] + m[4 * row + 1] * u[1] + m[4 * row + 2] * u[2] + m[4 * row + 3] - origin[row];
            normalToModelSpace(scene, v.normal);
        }
        // The direction serves as the normal of the caps, so it is mapped as a normal and not as a
        // vector along the line.
        normalToModelSpace(scene, strip.direction);
    }
}

}  // namespace

// Searches the chain from this line, which may end in null or lead back to its start. If no line
// has the name, this line is returned and no tube is made; the same holds for a null lineName.
DataLine* DataLine::createTube(const char* lineName, double radius) {
    DataLine* found = this;
    if (lineName != nullptr) {
        DataLine* line = this;
        do {
            if (!line->isSentinel() && line->name.has() && std::strcmp(line->name.get(), lineName) == 0) {
                found = line;
                break;
            }
            line = line->next;
        } while (line != nullptr && line != this);
    }
    if (found->name.has() && lineName != nullptr && std::strcmp(found->name.get(), lineName) == 0) {
        // The old tube belongs to the line and is freed before the pointer is replaced.
        delete found->tube;
        found->tube = new LineTube(radius);
    }
    return found;
}

// Builds the tube from the line's present points. 5 means a tube was stored; with 0, 1, 3 or 4 the
// line is left without one, because the old tube is deleted first. A null radius asks for the
// radii of the points.
int DataLine::buildTube(double radius) {
    delete tube;
    tube = nullptr;
    ModelData* model = owner;
    if (model == nullptr) return 0;
    const bool perPoint = isNull(radius);
    const bool radiusColumn = model->symbol && model->symbol->columns[kSlotRadius] != kNoColumn;
    std::vector<double> xs, ys, zs, rs;
    std::vector<unsigned char> colours;
    for (DataPoint* point = firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
        PointCoordinates* record = point->coordinates;
        // Points without a z value are left out, and the tube joins their neighbours directly. The
        // arrays filled below stay in step, with one entry for each accepted point.
        if (record == nullptr || record->zCount < 1) continue;
        xs.push_back(record->x);
        ys.push_back(record->y);
        zs.push_back(record->zValues[record->current].value);
        rs.push_back(point->symbol != nullptr && radiusColumn ? point->symbol->doubleValue(kSlotRadius) : 1e20);
        unsigned char rgb[3];
        // A line colour set on the point itself takes precedence over the computed colour.
        const bool lineColour = model->symbol && model->symbol->columns[kSlotLinecol] != kNoColumn &&
                                point->symbol != nullptr && point->symbol->integer(kSlotLinecol) != kNullInteger;
        if (lineColour) {
            std::memcpy(rgb, point->lineColor, 3);
        } else {
            point->computeColor(*model, 0, rgb);
        }
        colours.insert(colours.end(), {rgb[0], rgb[1], rgb[2]});
    }
    if (perPoint) {
        // A line none of whose points has a radius has no radius at all (3), which the tube
        // menu reports by its name; one with radii but no two neighbours is 4.
        if (!radiusColumn || std::all_of(rs.begin(), rs.end(), [](double r) { return isNull(r); })) return 3;
        bool pair = false;
        // Radii of 2, null, 2 have no two neighbours with values, so no band could be made.
        for (size_t i = 1; i < rs.size() && !pair; ++i) pair = !isNull(rs[i - 1]) && !isNull(rs[i]);
        if (!pair) return 4;
    }
    // Matters for a constant radius: per-point radii that passed the test above already imply two
    // points.
    if (xs.size() < 2) return 1;
    const DataDrawEnvironment& scene = gDataDraw;
    const bool framed = scene.hasUnitFrame != 0;
    TubeClipBox box;
    if (framed) {
        // In a rotated or 3D frame the range box is a box of the frame: the tube is built in
        // the frame's unit space stretched back to true lengths and clipped there.
        toFrameSpace(scene, model->origin, xs, ys, zs);
        for (int axis = 0; axis < 3; ++axis) {
            // The range box is given in unit space, so it needs the same stretch as the points, or
            // the clipping would compare different scales.
            box.bounds[2 * axis] = scene.unitRangeBox[axis] * scene.unitExtents[axis];
            box.bounds[2 * axis + 1] = scene.unitRangeBox[axis + 3] * scene.unitExtents[axis];
        }
    } else {
        const double* range = scene.rangeBox;
        for (int axis = 0; axis < 3; ++axis) {
            // The points are relative to the model's origin, so the world range is shifted to
            // match. With an origin of 100, a range from 120 to 180 becomes 20 to 80.
            box.bounds[2 * axis] = range[axis] - model->origin[axis];
            box.bounds[2 * axis + 1] = range[axis + 3] - model->origin[axis];
        }
    }
    const unsigned char yellow[3] = {255, 255, 0};
    auto* made = new LineTube(radius);
    int status = made->build(this, static_cast<int>(xs.size()), xs.data(), ys.data(), zs.data(),
                             perPoint ? rs.data() : nullptr, radius,
                             reinterpret_cast<const unsigned char(*)[3]>(colours.data()), yellow,
                             model->scale[2] > 0.0f ? model->scale[2] : 1.0, box);
    if (status == 0) {
        delete made;
        return 0;
    }
    // Needed before the tube is stored, since draw sends the vertices exactly as they are held.
    if (framed) meshToModelSpace(scene, model->origin, made->strips);
    tube = made;
    // Also returned when clipping left no strips: the line then has a tube that draws nothing.
    return 5;
}

// Builds the tube again with its former radius, for use after the points have changed. A line
// without a name keeps its tube as it is and reports 5.
int DataLine::rebuildTube() {
    if (!name.has()) return 5;
    LineTube* old = tube;
    // Detached first, because buildTube deletes whatever tube the line holds, and the old radius
    // and shown flag are still needed.
    tube = nullptr;
    // Without an old tube the null radius makes buildTube look for radii on the points.
    double radius = old != nullptr ? old->radius : 1e20;
    int status = buildTube(radius);
    // The new mesh comes out shown, so a hidden tube has to be hidden again. If the rebuild fails,
    // the old tube is still deleted and the line ends up without one.
    if (status == 5 && old != nullptr) tube->shown = old->shown;
    delete old;
    return status;
}
