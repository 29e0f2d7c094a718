// quarry-gen faces --ply: the model's triangles as binary PLY, read back with a reader of
// the format written here from its grammar, against the faces model as the program reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/container.h"
#include "model/faces_reader.h"
#include "model/triangle_visitor.h"
#include "support/generator_run.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "tools/lib/faces_writer.h"
#include "tools/lib/ply_reader.h"
#include "tools/lib/ply_writer.h"

namespace {

using testsupport::GeneratorRun;
using testsupport::runGenerator;
using testsupport::readAll;
using tools::PlyFile;
using tools::parsePly;

// Runs the generator once, parses the PLY it wrote, then loads the faces file with the program's
// own reader and walks its surfaces in order. The PLY has to agree with that walk in vertices,
// triangle count, the first polygon's corners and the vertex range of the surfaces' triangles.
TEST(FacesPly, SmallModelReadsBackAsTheModelsTriangles) {
    testsupport::ScratchDir scratch;
    const std::string faces = scratch.file("small.faces"), plyPath = scratch.file("small.ply");
    const GeneratorRun run = runGenerator(
        scratch, {"faces", faces, "--zones", "4", "--columns", "5", "--rows", "4", "--fault", "--ply", plyPath});
    ASSERT_EQ(run.status, 0) << run.err;
    const PlyFile ply = parsePly(readAll(plyPath));
    ASSERT_EQ(ply.failure, "");
    // The two counts come from the parsed arrays, so this comparison also holds the header's
    // declared counts to what the body yielded. Points are stored flat, three floats to a vertex:
    // 12 floats would mean "element vertex 4".
    const std::vector<std::string> header = {"ply",
                                             "format binary_little_endian 1.0",
                                             "comment the triangles of a faces model",
                                             "element vertex " + std::to_string(ply.points.size() / 3),
                                             "property float x",
                                             "property float y",
                                             "property float z",
                                             "element face " + std::to_string(ply.faces.size()),
                                             "property list uchar int vertex_indices",
                                             "end_header"};
    EXPECT_EQ(ply.header, header);

    // The model as the program reads it: every polygon of every surface, split into
    // corners - 2 triangles, every surface's vertices in world coordinates in turn.
    Container* container = nullptr;
    // The container opened here stays open while the surfaces are loaded one by one below. It is
    // closed only after the model is deleted.
    Face* model = FaceRdFile(faces.c_str(), &container);
    ASSERT_NE(model, nullptr);
    int64_t triangles = 0, polygons = 0;
    // Runs on across surfaces and is not reset, because the PLY has one vertex list in which the
    // surfaces follow one another.
    size_t vertex = 0;
    std::vector<std::vector<int32_t>> expected;
    // The vertex range is half open: endVertex is the first index that belongs to the next
    // surface.
    struct Span {
        int64_t triangles;
        size_t firstVertex, endVertex;
    };
    std::vector<Span> spans;  // per surface: its triangles refer to its own vertices only
    for (int32_t s = 0; s < model->surfaceCount; ++s) {
        Surf* surface = &model->surfaces[s];
        // The vertices and polygons of a surface are used only once its load has returned 0.
        ASSERT_EQ(surface->load(model, surface, model->tree), 0) << "surface " << s;
        // For now the triangles field holds the running total before this surface. It becomes the
        // surface's own count after the polygon loop.
        spans.push_back({triangles, vertex, vertex + surface->vertices.count});
        const double* t = model->transform;
        for (uint32_t v = 0; v < surface->vertices.count; ++v, ++vertex) {
            const float* p = VrtxPoint(VrtxRecord(&surface->vertices, v));
            // Covers the three coordinates read below: vertex 2 uses indices 6, 7 and 8, so at
            // least 9 floats must be there.
            ASSERT_LT(3 * vertex + 2, ply.points.size());
            for (int r = 0; r < 3; ++r) {
                // Row r of the transform starts at t[4 * r], and its fourth entry is the
                // translation. The sum is formed in double and narrowed only for the comparison,
                // which allows a few units in the last place.
                const double world = t[4 * r] * p[0] + t[4 * r + 1] * p[1] + t[4 * r + 2] * p[2] + t[4 * r + 3];
                ASSERT_FLOAT_EQ(ply.points[3 * vertex + r], static_cast<float>(world))
                    << "surface " << s << " vertex " << v << " axis " << r;
            }
        }
        char* poly = surface->polygons;
        // Polygon records are stepped through with PolyNext, which needs the vertex layout to find
        // the next one, so they cannot be indexed like an array.
        for (int32_t p = 0; p < surface->polygonCount; ++p, poly = PolyNext(poly, &surface->vertices.layout)) {
            // A strip of n corners makes n - 2 triangles: 4 corners give 2, 3 corners give 1.
            triangles += PolyCornerCount(poly) - 2;
            ++polygons;
        }
        // Total after minus total before: a surface that starts at 10 and ends at 16 has 6
        // triangles.
        spans.back().triangles = triangles - spans.back().triangles;
        if (s == 0) {
            // The first surface's first polygon: its triangles come first, in strip order.
            Node* corners[3 * kPolyStripMaxTriangles];
            const int count = PolyStripTriangles(surface->polygons, &surface->vertices.layout, false, corners);
            for (int k = 0; k < count; ++k) {
                std::vector<int32_t> triangle;
                // The distance of a corner's vertex from the start of the vertex data, divided by
                // the record length, is its index within the surface. Surface 0 comes first in the
                // PLY, so here that is the index in the file as well.
                for (int c = 0; c < 3; ++c)
                    triangle.push_back(static_cast<int32_t>((corners[3 * k + c]->vertex - surface->vertices.data) /
                                                            surface->vertices.layout.vertexLength));
                expected.push_back(triangle);
            }
        }
    }
    // Copied because the model is gone by the time the generator's summary line is checked.
    const int surfaces = model->surfaceCount;
    FaceDelete(model, 1);
    ContainerClose(container);
    EXPECT_EQ(vertex, ply.points.size() / 3);
    ASSERT_EQ(static_cast<int64_t>(ply.faces.size()), triangles);
    // Keeps ply.faces[k] within bounds in the loop below.
    ASSERT_GE(ply.faces.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(ply.faces[k], expected[k]) << "triangle " << k;
    // Counts through the faces of all surfaces. The spans' counts add up to triangles, which was
    // asserted equal to ply.faces.size(), so the index stays in range.
    size_t face = 0;
    for (size_t s = 0; s < spans.size(); ++s)
        for (int64_t k = 0; k < spans[s].triangles; ++k, ++face) {
            ASSERT_EQ(ply.faces[face].size(), 3u);
            for (int32_t index : ply.faces[face])
                ASSERT_TRUE(index >= 0 && static_cast<size_t>(index) >= spans[s].firstVertex &&
                            static_cast<size_t>(index) < spans[s].endVertex)
                    << "triangle " << face << " of surface " << s << " names vertex " << index;
        }
    // The generator names the count with the file.
    EXPECT_EQ(run.out, plyPath + ": " + std::to_string(triangles) + " triangles of " + std::to_string(polygons) +
                           " polygons, " + std::to_string(vertex) + " vertices, " + std::to_string(surfaces) +
                           " surfaces, " + std::to_string(readAll(plyPath).size()) + " bytes\n");
}

// Both runs share one scratch directory, so the single listing at the end covers what either of
// them left. The faces file is expected to stay even though its PLY could not be created.
TEST(FacesPly, BadPathsFailWithTheReasonAndLeaveNoFile) {
    testsupport::ScratchDir scratch;
    const std::string faces = scratch.file("small.faces");
    struct Case {
        std::string ply;
        std::string err;
    };
    const Case cases[] = {
        {scratch.file("missing/small.ply"),
         "quarry-gen: cannot create " + scratch.file("missing/small.ply") + ": No such file or directory\n"},
        // A directory in the way: refused before anything is written.
        {scratch.path(), "quarry-gen: cannot create " + scratch.path() + ": Is a directory\n"},
    };
    for (const Case& c : cases) {
        const GeneratorRun run = runGenerator(scratch, {"faces", faces, "--ply", c.ply});
        EXPECT_EQ(run.status, 1) << c.ply;
        EXPECT_EQ(run.out, "") << c.ply;
        EXPECT_EQ(run.err, c.err) << c.ply;
    }
    // Nothing left behind but the faces file and the captured output.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no set order, so they are sorted before the exact
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"err.txt", "out.txt", "small.faces"}));
}

// Calls the writer directly at two stages of failure: a faces file that is not there, and one
// whose first surface fails to load. Both calls aim at the same PLY name, so one check at the end
// serves both.
TEST(FacesPly, FacesFilesThatDoNotReadGiveTheReason) {
    testsupport::ScratchDir scratch;
    const std::string ply = scratch.file("out.ply");
    std::string error;
    EXPECT_FALSE(tools::writeFacesAsPly(scratch.file("none.faces"), ply, nullptr, &error));
    // rfind with position 0 tests for a prefix. The reason that follows the colon is left open
    // here.
    EXPECT_EQ(error.rfind("cannot read the faces file " + scratch.file("none.faces") + ": ", 0), 0u) << error;
    // A model whose header reads but whose first surface does not load.
    FacesFileDescription broken;
    broken.defect = FacesDefect::NodeWordOutOfRange;
    // Writing the damaged model has to succeed, or the next call would fail for want of a file and
    // not because of the surface.
    ASSERT_TRUE(writeFacesFile(scratch.file("broken.faces"), broken, nullptr, &error)) << error;
    EXPECT_FALSE(tools::writeFacesAsPly(scratch.file("broken.faces"), ply, nullptr, &error));
    EXPECT_EQ(error, "surface 0 of " + scratch.file("broken.faces") + " does not load");
    EXPECT_FALSE(std::filesystem::exists(ply));
}

}  // namespace
