// Polygon mesh: lines, cleaning (fused sides, zero-length edges), the self-overlay (snapping
// of near vertices, vertices near edges, crossings in angular order, winding) and the
// pseudo-angle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "grid/mesh3d.h"

namespace {

// Returns an index, not a reference, so callers can keep it while further vertices are added. All
// vertices get the same z, which lets a test check the z of a vertex made by the overlay.
int32_t addVertex(Mesh3d& mesh, float x, float y) {
    int32_t v = Vrtx3dAdd(mesh.vertices, 1);
    mesh.vertices[static_cast<size_t>(v)].x = x;
    mesh.vertices[static_cast<size_t>(v)].y = y;
    mesh.vertices[static_cast<size_t>(v)].z = kMeshVertexZ;
    return v;
}

// Init must come first: it gives the other fields their defaults, such as the ids of -1, so that
// two records with equal keys compare equal.
Poly3dAttr record(uint32_t key) {
    Poly3dAttr r;
    Poly3dAttrInit(&r);
    r.key = key;
    return r;
}

// An open trace through new vertices at the points.
void addTrace(Mesh3d& mesh, const std::vector<std::pair<float, float>>& points) {
    // Each point gets a new vertex, even where one already lies at the same place. Traces
    // therefore become joined only when the overlay merges their vertices.
    for (const auto& p : points) Mesh3dLineAddVrtx(mesh, addVertex(mesh, p.first, p.second), 0);
    Mesh3dLineCloseTrace(mesh, record(0), 0x2001, true);
}

// A polygon through existing vertices.
void addPolygon(Mesh3d& mesh, const std::vector<int32_t>& vertices, uint32_t key) {
    // Vertices are shared by index, so polygons can have a side in common. Closing adds the edge
    // from the last vertex to the first; the list must not repeat the first one unless a
    // zero-length edge is wanted.
    for (int32_t v : vertices) Mesh3dLineAddVrtx(mesh, v, 0);
    Mesh3dLineClosePoly(mesh, record(key), 0x2002);
}

std::vector<int32_t> livePairs(const Mesh3d& mesh) {
    std::vector<int32_t> pairs;
    // Half-edges 2k and 2k + 1 form pair k, so looking at the even half is enough to count edges.
    for (int32_t k = 0; k < static_cast<int32_t>(mesh.edges.size() / 2); ++k)
        if (Edge3dLive(mesh, 2 * k)) pairs.push_back(k);
    return pairs;
}

// What must hold for a finished mesh: next(h) starts where twin(h) starts, every ring closes
// back at its head, and every head leaves its vertex.
std::string invariantProblems(const Mesh3d& mesh) {
    // Problems are gathered as text and not asserted here, so that comparing with "" prints each
    // broken half-edge or vertex at once.
    std::string problems;
    for (int32_t h = 0; h < static_cast<int32_t>(mesh.edges.size()); ++h) {
        if (!Edge3dLive(mesh, h)) continue;
        // next is used as an index without a check, so call this only after the mesh has been
        // linked.
        int32_t next = mesh.edges[static_cast<size_t>(h)].next;
        if (mesh.edges[static_cast<size_t>(next)].origin != mesh.edges[static_cast<size_t>(h ^ 1)].origin)
            problems += "next of " + std::to_string(h) + " does not start at its end; ";
    }
    for (int32_t v = 0; v < static_cast<int32_t>(mesh.vertices.size()); ++v) {
        int32_t head = mesh.vertices[static_cast<size_t>(v)].head;
        // Vertices merged away or never used have no ring to walk.
        if (head == kMeshNone) continue;
        if (mesh.edges[static_cast<size_t>(head)].origin != v) problems += "head of " + std::to_string(v) + "; ";
        int32_t h = head;
        size_t steps = 0;
        do {
            // h ^ 1 is the twin, which arrives at v, and its next leaves v again. Repeating this
            // visits the half-edges around the vertex one by one.
            h = mesh.edges[static_cast<size_t>(h ^ 1)].next;
            // The sign is tested first, because a missing next must not be used as an index. The
            // step count ends the walk on a ring that never comes back to its head.
            if (h < 0 || mesh.edges[static_cast<size_t>(h)].origin != v) {
                problems += "ring of " + std::to_string(v) + " leaves it; ";
                break;
            }
        } while (h != head && ++steps < mesh.edges.size());
    }
    return problems;
}

// The pseudo-angles of the half-edges leaving v, in ring order from its head.
std::vector<float> ringAngles(const Mesh3d& mesh, int32_t v) {
    // v must have edges; a vertex without a head would be used as an index here. The walk stops at
    // 64 angles so that a broken ring cannot loop for ever.
    std::vector<float> angles;
    int32_t head = mesh.vertices[static_cast<size_t>(v)].head;
    int32_t h = head;
    do {
        angles.push_back(Vrtx3dPseudoAngle(mesh, Edge3dEnd(mesh, h), v));
        h = mesh.edges[static_cast<size_t>(h ^ 1)].next;
    } while (h != head && angles.size() < 64);
    return angles;
}

std::vector<int32_t> verticesWithEdges(const Mesh3d& mesh) {
    std::vector<int32_t> out;
    // Merging leaves unused vertices in the array, so its size says nothing about how many are
    // left. A head marks those still in use.
    for (int32_t v = 0; v < static_cast<int32_t>(mesh.vertices.size()); ++v)
        if (mesh.vertices[static_cast<size_t>(v)].head != kMeshNone) out.push_back(v);
    return out;
}

void selfOverlay(Mesh3d& mesh) {
    // The overlay is run on a cleaned mesh, and the one mesh serves as both operands and as the
    // result.
    Mesh3dClean(mesh);
    Mesh3dBinop(&mesh, &mesh, &mesh, 1);
}

}  // namespace

TEST(Mesh3d, PseudoAnglesGrowClockwiseFromNorth) {
    Mesh3d mesh;
    int32_t origin = addVertex(mesh, 0, 0);
    struct Case {
        float x, y, angle;
    };
    // One unit stands for 45 degrees, with north as 8 and not 0. Within a unit the value follows
    // the ratio of the coordinates: (2, 1) gives 2 - 1/2 = 1.5, where the true angle would give
    // 1.41. The order of directions is right, the spacing is not.
    const Case cases[] = {{1, 1, 1}, {-1, 0, 6}, {1, 0, 2}, {0, -1, 4}, {0, 1, 8}, {1, -1, 3}, {-1, 1, 7}, {2, 1, 1.5f}};
    for (const Case& c : cases) {
        int32_t a = addVertex(mesh, c.x, c.y);
        EXPECT_FLOAT_EQ(Vrtx3dPseudoAngle(mesh, a, origin), c.angle) << c.x << ", " << c.y;
    }
}

TEST(Mesh3d, AttributeSetKeepsRecordsUniqueAndSorted) {
    Poly3dSet set;
    // The result is the position in order of insertion, which stays fixed, while the separate
    // sorted list is rearranged. Asking again for key 5 returns 0 and adds nothing.
    EXPECT_EQ(Poly3dSetFind(set, record(5)), 0);
    EXPECT_EQ(Poly3dSetFind(set, record(2)), 1);
    EXPECT_EQ(Poly3dSetFind(set, record(5)), 0);
    Poly3dAttr other = record(2);
    other.firstId = 3;
    // The whole record counts, not the key alone: a different firstId makes a new record.
    EXPECT_EQ(Poly3dSetFind(set, other), 2);
    // The largest key must sort last. Compared as a signed number it would be -1 and come first.
    EXPECT_EQ(Poly3dSetFind(set, record(0xFFFFFFFFu)), 3);
    ASSERT_EQ(set.sorted.size(), 4u);
    EXPECT_EQ(set.sorted, (std::vector<int32_t>{1, 2, 0, 3}));  // key 2 (ids -1 before 3), 5, then 2^32 - 1
}

TEST(Mesh3d, TwoSquaresSharingASideFuseIntoOnePair) {
    Mesh3d mesh;
    int32_t v[6];
    const float xy[6][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 1}, {2, 0}};
    for (int i = 0; i < 6; ++i) v[i] = addVertex(mesh, xy[i][0], xy[i][1]);
    addPolygon(mesh, {v[0], v[1], v[2], v[3]}, 1);  // clockwise
    // Both squares run clockwise, so they pass the shared side in opposite directions, v2 to v3
    // and v3 to v2. That lets one pair serve both, leaving 4 + 4 - 1 = 7.
    addPolygon(mesh, {v[3], v[2], v[4], v[5]}, 2);
    Mesh3dClean(mesh);
    ASSERT_EQ(livePairs(mesh).size(), 7u) << "the shared side is one pair";
    int shared = 0;
    for (int32_t k : livePairs(mesh)) {
        const Edge3d& a = mesh.edges[static_cast<size_t>(2 * k)];
        const Edge3d& b = mesh.edges[static_cast<size_t>(2 * k + 1)];
        // Either half may start at either end, so the ends are put in order before they are
        // compared.
        std::pair<int32_t, int32_t> ends{std::min(a.origin, b.origin), std::max(a.origin, b.origin)};
        if (ends == std::make_pair(v[2], v[3])) {
            ++shared;
            EXPECT_NE(a.face, kMeshNone);
            EXPECT_NE(b.face, kMeshNone);
            EXPECT_NE(a.face, b.face) << "its halves carry the two squares";
            EXPECT_FALSE((a.flags | b.flags) & kEdgeNoFace);
        } else {
            // Comparing the two tests for inequality is an exclusive or: exactly one half has a
            // face.
            EXPECT_NE(a.face == kMeshNone, b.face == kMeshNone) << "an outer side has one face";
        }
    }
    EXPECT_EQ(shared, 1);
    // The checks from here on follow next, so the half-edges have to be linked again after
    // cleaning has fused two of them.
    Vrtx3dRelink(mesh);
    EXPECT_EQ(invariantProblems(mesh), "");
    // Each square's face cycle runs through its four corners.
    for (int32_t h = 0; h < static_cast<int32_t>(mesh.edges.size()); ++h) {
        // The outer halves belong to no square; their cycle runs round both and would not have
        // length 4.
        if (mesh.edges[static_cast<size_t>(h)].face == kMeshNone) continue;
        int length = 0;
        int32_t k = h;
        do {
            k = mesh.edges[static_cast<size_t>(k)].next;
            ++length;
        } while (k != h && length < 20);
        EXPECT_EQ(length, 4) << "face cycle of " << h;
    }
}

TEST(Mesh3d, ZeroLengthClosingEdgeIsReported) {
    Mesh3d mesh;
    int32_t a = addVertex(mesh, 0, 0), b = addVertex(mesh, 0, 1), c = addVertex(mesh, 1, 1);
    // Started before the polygon is built, so the warning is caught whether building or cleaning
    // gives it.
    testing::internal::CaptureStderr();
    // The list ends with its own first vertex, so closing adds an edge from a to a. With ab, bc
    // and ca that makes the four pairs expected below.
    addPolygon(mesh, {a, b, c, a}, 1);
    Mesh3dClean(mesh);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Warning:Edge from and to the same vrtx[0]"), std::string::npos) << log;
    EXPECT_EQ(livePairs(mesh).size(), 4u) << "the edge stays, reported";
}

TEST(Mesh3d, CrossingTracesSplitWithTheRingInAngularOrder) {
    Mesh3d mesh;
    addTrace(mesh, {{0, -1}, {0, 1}});
    // At x = 0 this trace is at y = 0, so the two cross at the origin, where neither has a vertex.
    // Each is cut in two, giving four pairs.
    addTrace(mesh, {{-1, 0.2f}, {1, -0.2f}});
    selfOverlay(mesh);
    EXPECT_EQ(invariantProblems(mesh), "");
    EXPECT_EQ(livePairs(mesh).size(), 4u);
    int32_t crossing = kMeshNone;
    for (int32_t v : verticesWithEdges(mesh))
        if (std::fabs(mesh.vertices[static_cast<size_t>(v)].x) < 1e-6f) {
            // The ends of the vertical trace also have x = 0, so y has to be tested as well.
            if (std::fabs(mesh.vertices[static_cast<size_t>(v)].y) < 1e-6f) crossing = v;
        }
    ASSERT_NE(crossing, kMeshNone);
    EXPECT_FLOAT_EQ(mesh.vertices[static_cast<size_t>(crossing)].z, kMeshVertexZ);
    std::vector<float> angles = ringAngles(mesh, crossing);
    ASSERT_EQ(angles.size(), 4u);
    // Turning counter-clockwise: each step lowers the angle, once round in all.
    float turned = 0;
    for (size_t i = 0; i < 4; ++i) {
        // The ring reads 8, 6.2, 4, 2.2 from north, with steps 1.8, 2.2 and 1.8. The last step,
        // 2.2 - 8, is negative and gets 8 added, giving 2.2 and a total of 8. Out of order, say 8,
        // 4, 6.2, 2.2, the steps would add up to 16.
        float step = angles[i] - angles[(i + 1) % 4];
        if (step <= 0) step += 8;
        EXPECT_GT(step, 0.0f);
        EXPECT_LT(step, 8.0f);
        turned += step;
    }
    EXPECT_FLOAT_EQ(turned, 8.0f);
}

TEST(Mesh3d, NearVerticesMergeOnlyWithinTheSnapDistance) {
    struct Case {
        float gap;
        size_t vertices;  // vertices left with edges
    };
    // The gaps lie on either side of the snap distance. The smaller one turns the four trace ends
    // into three vertices, the larger one leaves all four.
    for (const Case& c : {Case{0.00005f, 3}, Case{0.0002f, 4}}) {
        Mesh3d mesh;
        addTrace(mesh, {{0, 0}, {1, 0}});
        addTrace(mesh, {{1 + c.gap, 0}, {2, 0.5f}});
        selfOverlay(mesh);
        EXPECT_EQ(invariantProblems(mesh), "") << c.gap;
        std::vector<int32_t> used = verticesWithEdges(mesh);
        ASSERT_EQ(used.size(), c.vertices) << c.gap;
        if (c.vertices == 3) {
            bool mid = false;
            for (int32_t v : used) {
                const Vrtx3d& p = mesh.vertices[static_cast<size_t>(v)];
                // Half the gap is 0.000025, so a tolerance of 1e-6 tells the midpoint from both
                // original positions.
                if (std::fabs(p.x - (1 + c.gap / 2)) < 1e-6f && p.y == 0) {
                    mid = true;
                    EXPECT_EQ(ringAngles(mesh, v).size(), 2u);
                }
            }
            EXPECT_TRUE(mid) << "merged at the midpoint";
        }
    }
}

TEST(Mesh3d, VertexNearAnEdgeSplitsIt) {
    Mesh3d mesh;
    addTrace(mesh, {{0, 0}, {2, 0}});
    // The lower end is 0.00005 above the middle of the long edge, within snapping reach but not on
    // it, and far from both of its ends.
    addTrace(mesh, {{1, 0.00005f}, {1, 1}});
    selfOverlay(mesh);
    EXPECT_EQ(invariantProblems(mesh), "");
    // Two halves of the long edge plus the upright trace.
    EXPECT_EQ(livePairs(mesh).size(), 3u) << "the long edge is cut in two";
    int32_t joint = kMeshNone;
    for (int32_t v : verticesWithEdges(mesh))
        if (ringAngles(mesh, v).size() == 3) joint = v;
    ASSERT_NE(joint, kMeshNone);
    const Vrtx3d& p = mesh.vertices[static_cast<size_t>(joint)];
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    // The joint lies halfway between the vertex and the edge, so both give way by 0.000025.
    EXPECT_NEAR(p.y, 0.000025f, 1e-6f);
}

TEST(Mesh3d, WindingKeepsClockwisePolygonsAndTracesOutside) {
    Mesh3d mesh;
    // A clockwise square, a counter-clockwise square elsewhere, a trace outside both.
    int32_t a = addVertex(mesh, 0, 0), b = addVertex(mesh, 0, 1), c = addVertex(mesh, 1, 1), d = addVertex(mesh, 1, 0);
    addPolygon(mesh, {a, b, c, d}, 0);
    int32_t e = addVertex(mesh, 5, 0), f = addVertex(mesh, 6, 0), g = addVertex(mesh, 6, 1), h = addVertex(mesh, 5, 1);
    // East, then north, then west: counter-clockwise. Apart from its place, the direction is what
    // sets it apart from the first square.
    addPolygon(mesh, {e, f, g, h}, 0);
    addTrace(mesh, {{3, 0}, {3, 1}});
    selfOverlay(mesh);
    EXPECT_EQ(invariantProblems(mesh), "");
    std::vector<int32_t> pairs = livePairs(mesh);
    // Four sides of the clockwise square and one trace.
    EXPECT_EQ(pairs.size(), 5u);
    for (int32_t k : pairs) {
        // One end of each pair is enough: the removed square has x of 5 or more, what is kept has
        // x of 3 or less.
        const Vrtx3d& p = mesh.vertices[static_cast<size_t>(mesh.edges[static_cast<size_t>(2 * k)].origin)];
        EXPECT_LT(p.x, 4.0f) << "the counter-clockwise square is gone";
    }
}

TEST(Mesh3d, RingsOfMoreThan256HalfEdgesAreReconnectedWhole) {
    Mesh3d mesh;
    const int rays = 300;
    for (int k = 0; k < rays; ++k) {
        // 7 and 300 have no common factor, so k * 7 % 300 takes each value once and each ray gets
        // its own direction, 8.4 degrees on from the one before.
        const double angle = 2 * M_PI * (k * 7 % rays) / rays;  // added out of angular order
        // Each ray brings its own centre vertex, so the overlay has to merge 300 of them. The tips
        // are about 0.02 apart, far more than the snap distance, and stay separate.
        addTrace(mesh, {{0, 0}, {float(std::cos(angle)), float(std::sin(angle))}});
    }
    testing::internal::CaptureStderr();
    selfOverlay(mesh);
    std::string log = testing::internal::GetCapturedStderr();
    // The large ring must be handled without a warning.
    EXPECT_EQ(log, "");
    EXPECT_EQ(invariantProblems(mesh), "");
    int32_t centre = kMeshNone;
    for (int32_t v : verticesWithEdges(mesh))
        if (std::fabs(mesh.vertices[static_cast<size_t>(v)].x) < 1e-6f && std::fabs(mesh.vertices[static_cast<size_t>(v)].y) < 1e-6f)
            centre = v;
    ASSERT_NE(centre, kMeshNone);
    std::vector<float> angles;
    int32_t head = mesh.vertices[static_cast<size_t>(centre)].head;
    int32_t h = head;
    // Walked here and not with ringAngles, which stops at 64 and would cut the ring of 300 short.
    do {
        angles.push_back(Vrtx3dPseudoAngle(mesh, Edge3dEnd(mesh, h), centre));
        h = mesh.edges[static_cast<size_t>(h ^ 1)].next;
    } while (h != head && angles.size() < 1000);
    ASSERT_EQ(angles.size(), size_t(rays));
    int wraps = 0;
    // In a ring of falling angles the value rises once only, from the smallest back to the
    // largest. A half-edge out of place would add another rise.
    for (size_t i = 0; i < angles.size(); ++i)
        if (angles[(i + 1) % angles.size()] > angles[i]) ++wraps;
    EXPECT_EQ(wraps, 1) << "one turn, by decreasing angle";
}
