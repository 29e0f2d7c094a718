// The shown triangles of the faces model in a bounding-volume hierarchy, so that a pick ray
// finds the surface under the pointer without projecting every vertex of the model.
//
// The tree holds the triangles the first drawing pass would draw (FaceVisitVolumes: hidden
// volumes, levels and the cut left out), in model-local coordinates (world minus the model
// centre). It is built once for a model, its matrix, its cut and its shown volumes, and
// built again when any of them changes (see FacePickKey). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Face;
struct Surf;
struct Vol;

// What a tree was built for: when a fresh key differs, the tree is stale.
struct FacePickKey {
    const Face* model = nullptr;
    double matrix[16] = {};
    double centre[3] = {};
    uint32_t cutStamp = 0;
    // Raised by the faces display whenever it rebuilds (shown volumes, levels, cuts).
    unsigned displayGeneration = 0;
    bool operator==(const FacePickKey& other) const;
};
// The key of the faces model as it stands now (centre: the model centre to subtract).
FacePickKey currentFacePickKey(Face* model, const double centre[3]);

// One shown triangle: its corners (model-local) and where it came from.
struct FacePickTriangle {
    double corner[3][3];
    Vol* volume;
    Surf* surface;
};

// The nearest triangle along a ray: its position in traversal order, the point and its
// distance from the ray's start.
struct FacePickHit {
    size_t triangle = 0;
    double point[3] = {0.0, 0.0, 0.0};
    double distance = 0.0;
};

// The shown triangles of a faces model in traversal order, model-local, through the model's
// matrix. Planar surfaces that are not filled are left out, as the drawing leaves them.
std::vector<FacePickTriangle> gatherShownTriangles(Face* model, const double centre[3]);

// Intersects the segment from start to end (parameter 0..1) with a triangle, its edges
// included; a triangle seen edge-on (the segment parallel to its plane) is missed. 1 with
// the parameter t and the point, else 0.
int intersectSegmentTriangle(const double start[3], const double end[3], const double corner[3][3], double& t,
                             double point[3]);

class FacePickTree {
public:
    // Gathers the model's shown triangles and builds the tree over them.
    void build(Face* model, const double centre[3]);
    // Builds over given triangles (tests, benchmarks); the key is left empty.
    void build(std::vector<FacePickTriangle> triangles);
    // Whether the tree stands for this key.
    bool isBuiltFor(const FacePickKey& key) const { return built_ && key == key_; }
    void clear();
    // The nearest triangle crossed by the segment from start to end: the smallest
    // distance, the first in traversal order among equal ones. False when none is crossed.
    bool intersect(const double start[3], const double end[3], FacePickHit& hit) const;

    size_t size() const { return triangles_.size(); }
    const FacePickTriangle& triangle(size_t index) const { return triangles_[index]; }

private:
    struct Node {
        float low[3], high[3];
        // A leaf's first entry in order_ and its count; an inner node's right child (the
        // left one follows it) and a count of 0.
        uint32_t first;
        uint32_t count;
    };
    uint32_t buildNode(uint32_t begin, uint32_t end, std::vector<float>& centroids);

    std::vector<FacePickTriangle> triangles_;
    std::vector<uint32_t> order_;
    std::vector<Node> nodes_;
    FacePickKey key_;
    bool built_ = false;
};
