// The faces model's pick tree.
#include "viewer/commands/face_pick_tree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "data/runtime.h"
#include "model/faces.h"
#include "model/surf.h"
#include "model/triangle_visitor.h"
#include "viewer/scene/faces_display.h"

namespace {

// Builds a binary tree of bounding boxes over the triangles of a faces model and finds the nearest
// one a segment crosses. Building takes the key, gathers triangles through the volume visitor and
// recursively splits an array of indexes; the triangles themselves stay in traversal order, so
// ties can be settled by index. A query walks the nodes with its own stack, drops boxes the
// segment misses and runs the exact triangle test in the leaves. Boxes are floats rounded outwards
// while corners stay double, so narrowing a box cannot cut off part of a triangle.
constexpr uint32_t kLeafSize = 4;

// Reaches gatherTriangle through the visitor's untyped pointer. The vector belongs to the caller,
// and the matrix is fetched once for the whole visit.
struct Gathering {
    std::vector<FacePickTriangle>* triangles;
    double matrix[16];
    double centre[3];
};

int gatherTriangle(Face*, Surf* surface, Vol* volume, char*, const uint32_t* vertices, const uint16_t*, void* user) {
    Gathering& g = *static_cast<Gathering*>(user);
    const SurfLayout& layout = surface->vertices.layout;
    if ((layout.flags & kSurfPolygonKindMask) == 3) return 0;
    FacePickTriangle triangle;
    triangle.volume = volume;
    triangle.surface = surface;
    double points[9];
    for (int k = 0; k < 3; ++k) {
        // Vertices are records of vertexLength bytes that begin with three floats, so the index is
        // scaled by the record length and not by the size of a point.
        const char* record = surface->vertices.data + static_cast<size_t>(vertices[k]) * layout.vertexLength;
        const float* xyz = reinterpret_cast<const float*>(record);
        for (int c = 0; c < 3; ++c) points[3 * k + c] = xyz[c];
    }
    // The centre is subtracted after the matrix, so it must be given in transformed coordinates:
    // an x of 1000 after the matrix with a centre of 990 is stored as 10.
    MatrixTransformPoints(g.matrix, points, 3);
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 3; ++c) triangle.corner[k][c] = points[3 * k + c] - g.centre[c];
    }
    g.triangles->push_back(triangle);
    return 0;
}

// A float bound that never lies inside the double value it stands for.
float roundDown(double value) {
    // The cast can land on either side. 0.1 becomes about 0.1000000015, which is too high, so one
    // step down gives about 0.0999999940.
    float f = static_cast<float>(value);
    if (static_cast<double>(f) > value) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}
// The counterpart for upper bounds: 0.7 casts to about 0.69999999, which is too low, and steps up
// to about 0.70000005.
float roundUp(double value) {
    float f = static_cast<float>(value);
    if (static_cast<double>(f) < value) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

// The parameter range (within 0..1) in which the segment runs inside the box.
bool segmentCrossesBox(const double start[3], const double inverse[3], const double direction[3], const float low[3],
                       const float high[3], double limit, double& entry) {
    // Each axis narrows the range, and the box is hit if something is left. With start 0,
    // direction 10 and a box from 2 to 4, one axis gives 0.2..0.4; another giving 0.5..0.9 would
    // empty it.
    double t0 = 0.0, t1 = limit;
    for (int axis = 0; axis < 3; ++axis) {
        // A segment parallel to these two sides has no crossing parameter and its inverse is
        // stored as 0, so its position alone decides.
        if (direction[axis] == 0.0) {
            if (start[axis] < low[axis] || start[axis] > high[axis]) return false;
            continue;
        }
        double near = (low[axis] - start[axis]) * inverse[axis];
        double far = (high[axis] - start[axis]) * inverse[axis];
        if (near > far) std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        // A range of a single point still counts, otherwise the flat box of an axis-aligned
        // triangle could never be hit.
        if (t0 > t1) return false;
    }
    entry = t0;
    return true;
}

}  // namespace

bool FacePickKey::operator==(const FacePickKey& other) const {
    // Matrix and centre are compared bit by bit, so even 0.0 against -0.0 makes the keys differ;
    // the cost is a rebuild, not a stale tree.
    return model == other.model && std::memcmp(matrix, other.matrix, sizeof matrix) == 0 &&
           std::memcmp(centre, other.centre, sizeof centre) == 0 && cutStamp == other.cutStamp &&
           displayGeneration == other.displayGeneration;
}

FacePickKey currentFacePickKey(Face* model, const double centre[3]) {
    FacePickKey key;
    key.model = model;
    // Without a model the matrix and cut stamp keep their zero defaults, so the key can still be
    // compared.
    if (model != nullptr) {
        FaceGetMatrix(model, key.matrix);
        key.cutStamp = model->indexBox.stamp;
    }
    std::copy(centre, centre + 3, key.centre);
    key.displayGeneration = gFacesDisplayGeneration;
    return key;
}

std::vector<FacePickTriangle> gatherShownTriangles(Face* model, const double centre[3]) {
    std::vector<FacePickTriangle> triangles;
    if (model == nullptr || model->tree == nullptr) return triangles;
    Gathering g{&triangles, {}, {centre[0], centre[1], centre[2]}};
    FaceGetMatrix(model, g.matrix);
    FaceVisitVolumes(model, nullptr, gatherTriangle, &g);
    return triangles;
}

int intersectSegmentTriangle(const double start[3], const double end[3], const double corner[3][3], double& t,
                             double point[3]) {
    // This is the Möller-Trumbore method: start + t * d = corner 0 + u * e1 + v * e2 is solved
    // with shared cross products. t may already be overwritten when the last check fails, so it
    // means something only when 1 is returned.
    const double d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    const double e1[3] = {corner[1][0] - corner[0][0], corner[1][1] - corner[0][1], corner[1][2] - corner[0][2]};
    const double e2[3] = {corner[2][0] - corner[0][0], corner[2][1] - corner[0][1], corner[2][2] - corner[0][2]};
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    // A zero determinant also covers a triangle without area. The sign is not looked at, so
    // triangles are hit from both sides.
    if (det == 0.0) return 0;
    const double inv = 1.0 / det;
    const double s[3] = {start[0] - corner[0][0], start[1] - corner[0][1], start[2] - corner[0][2]};
    const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
    // The edges belong to the triangle (a pointer on the border of a projected polygon hits).
    constexpr double kEdge = 1e-12;
    // u and v are fractions of the edges, so the slack scales with the triangle and is not a
    // length.
    if (u < -kEdge || u > 1.0 + kEdge) return 0;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
    if (v < -kEdge || u + v > 1.0 + kEdge) return 0;
    t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
    if (t < 0.0 || t > 1.0) return 0;
    for (int c = 0; c < 3; ++c) point[c] = start[c] + t * d[c];
    return 1;
}

// ---- building -----------------------------------------------------------------------------------

void FacePickTree::clear() {
    triangles_.clear();
    order_.clear();
    nodes_.clear();
    key_ = FacePickKey();
    // Without this a cleared tree would pass isBuiltFor for a default key, since key_ is default
    // again too.
    built_ = false;
}

void FacePickTree::build(Face* model, const double centre[3]) {
    const FacePickKey key = currentFacePickKey(model, centre);
    build(gatherShownTriangles(model, centre));
    // Stored last, because the other build starts with clear() and would wipe it.
    key_ = key;
}

void FacePickTree::build(std::vector<FacePickTriangle> triangles) {
    clear();
    triangles_ = std::move(triangles);
    const uint32_t count = static_cast<uint32_t>(triangles_.size());
    order_.resize(count);
    // Indexed by triangle number, so reordering order_ leaves them valid. Float is enough here, as
    // centroids only steer the splits and the boxes come from the corners.
    std::vector<float> centroids(static_cast<size_t>(count) * 3);
    for (uint32_t i = 0; i < count; ++i) {
        order_[i] = i;
        const auto& c = triangles_[i].corner;
        for (int axis = 0; axis < 3; ++axis) {
            centroids[3 * i + axis] = static_cast<float>((c[0][axis] + c[1][axis] + c[2][axis]) / 3.0);
        }
    }
    // Only an estimate: ten triangles can make 7 nodes against 6 reserved, so the vector may still
    // move while buildNode runs.
    nodes_.reserve(count / 2 + 1);
    if (count > 0) buildNode(0, count, centroids);
    built_ = true;
}

uint32_t FacePickTree::buildNode(uint32_t begin, uint32_t end, std::vector<float>& centroids) {
    // The slot is taken before the children are built, which places the left child at index + 1;
    // intersect relies on this.
    const uint32_t index = static_cast<uint32_t>(nodes_.size());
    nodes_.push_back(Node{});
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    float centreLow[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, centreHigh[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (uint32_t i = begin; i < end; ++i) {
        const uint32_t t = order_[i];
        for (int k = 0; k < 3; ++k) {
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], triangles_[t].corner[k][axis]);
                high[axis] = std::max(high[axis], triangles_[t].corner[k][axis]);
            }
        }
        for (int axis = 0; axis < 3; ++axis) {
            centreLow[axis] = std::min(centreLow[axis], centroids[3 * t + axis]);
            centreHigh[axis] = std::max(centreHigh[axis], centroids[3 * t + axis]);
        }
    }
    Node node{};
    for (int axis = 0; axis < 3; ++axis) {
        node.low[axis] = roundDown(low[axis]);
        node.high[axis] = roundUp(high[axis]);
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a) {
        if (centreHigh[a] - centreLow[a] > centreHigh[axis] - centreLow[axis]) axis = a;
    }
    // If the widest axis has no spread, the centroids coincide and no split can part them. Such a
    // range becomes one leaf, even with more than kLeafSize triangles.
    if (end - begin <= kLeafSize || centreHigh[axis] == centreLow[axis]) {
        node.first = begin;
        node.count = end - begin;
        nodes_[index] = node;
        return index;
    }
    // Halving by count keeps the tree balanced: 0..10 becomes 0..5 and 5..10. nth_element only
    // partitions around the middle, which is all the split needs.
    const uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
                     [&](uint32_t a, uint32_t b) { return centroids[3 * a + axis] < centroids[3 * b + axis]; });
    nodes_[index] = node;
    buildNode(begin, middle, centroids);
    const uint32_t right = buildNode(middle, end, centroids);
    // Written through the index, since the recursive calls grow nodes_ and may move it. A count of
    // 0 can mark inner nodes because a leaf holds at least one triangle.
    nodes_[index].first = right;
    nodes_[index].count = 0;
    return index;
}

// ---- intersecting ---------------------------------------------------------------------------------

bool FacePickTree::intersect(const double start[3], const double end[3], FacePickHit& hit) const {
    // A miss leaves hit untouched, here as well as after a full walk.
    if (nodes_.empty()) return false;
    const double direction[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    double inverse[3];
    for (int axis = 0; axis < 3; ++axis) inverse[axis] = direction[axis] != 0.0 ? 1.0 / direction[axis] : 0.0;
    // bestT limits the box test and bestDistance ranks hits. The limit starts at 1.0; after a hit
    // at 0.4 it is 0.4 plus a tiny margin, so a box entered at 0.5 is skipped.
    double bestT = HUGE_VAL;
    double bestDistance = HUGE_VAL;
    bool found = false;
    uint32_t stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        double entry = 0.0;
        // A box entered beyond the best hit so far can hold no nearer one (an equal one may
        // still come first in traversal order, so equality is not pruned).
        if (!segmentCrossesBox(start, inverse, direction, node.low, node.high, std::min(1.0, bestT * (1.0 + 1e-9)),
                               entry)) {
            continue;
        }
        if (node.count == 0) {
            const uint32_t self = static_cast<uint32_t>(&node - nodes_.data());
            const uint32_t left = self + 1, right = node.first;
            // Halving 32-bit counts gives fewer than 32 levels, and the walk keeps at most one
            // waiting sibling per level, so the stack stays far below this limit.
            if (top + 2 > 128) continue;
            stack[top++] = right;
            stack[top++] = left;
            continue;
        }
        for (uint32_t i = node.first; i < node.first + node.count; ++i) {
            const uint32_t t = order_[i];
            double param = 0.0, point[3];
            if (!intersectSegmentTriangle(start, end, triangles_[t].corner, param, point)) continue;
            const double dx = point[0] - start[0], dy = point[1] - start[1], dz = point[2] - start[2];
            const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            // Comparing the index on equal distance makes the result independent of leaf order: of
            // triangles 7 and 12 at the same distance, 7 wins whichever is tested first.
            if (!found || distance < bestDistance || (distance == bestDistance && t < hit.triangle)) {
                found = true;
                bestDistance = distance;
                bestT = param;
                hit.triangle = t;
                hit.distance = distance;
                std::copy(point, point + 3, hit.point);
            }
        }
    }
    return found;
}
