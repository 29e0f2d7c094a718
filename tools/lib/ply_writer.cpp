// A faces model's triangles as a binary PLY file.
#include "tools/lib/ply_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/container.h"
#include "data/replacing_file.h"
#include "data/sv_error.h"
#include "model/faces_reader.h"
#include "model/triangle_visitor.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the PLY body is written in the machine's byte order");

namespace tools {

namespace {

// Always returns false, so a caller can report and leave in one statement; a null error drops the
// reason.
bool fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// The PLY body, built in memory because the header counts come first.
struct PlyBody {
    std::vector<float> points;         // x, y, z per vertex
    std::vector<unsigned char> faces;  // per triangle: 3, then three int indices
    int64_t triangles = 0;

    // Appends the surface's vertices in world coordinates and its polygons' triangles.
    void addSurface(const Face* model, Surf* surface) {
        // Surfaces number their vertices from 0, but the file has one common list. If 100 vertices
        // are already stored, this surface's vertex 5 becomes index 105.
        const int64_t first = static_cast<int64_t>(points.size() / 3);
        // Three rows of four: each row holds the factors for x, y and z and then the shift.
        const double* t = model->transform;
        for (uint32_t v = 0; v < surface->vertices.count; ++v) {
            const float* p = VrtxPoint(VrtxRecord(&surface->vertices, v));
            for (int r = 0; r < 3; ++r)
                points.push_back(static_cast<float>(t[4 * r] * p[0] + t[4 * r + 1] * p[1] + t[4 * r + 2] * p[2] +
                                                    t[4 * r + 3]));
        }
        const SurfLayout* layout = &surface->vertices.layout;
        const char* base = surface->vertices.data;
        Node* corners[3 * kPolyStripMaxTriangles];
        char* poly = surface->polygons;
        // Polygon records are stepped through with PolyNext, which needs the layout to find the
        // next one.
        for (int32_t p = 0; p < surface->polygonCount; ++p, poly = PolyNext(poly, layout)) {
            const int count = PolyStripTriangles(poly, layout, false, corners);
            for (int k = 0; k < count; ++k) {
                unsigned char record[13];
                record[0] = 3;
                for (int c = 0; c < 3; ++c) {
                    // A corner points into the vertex data, so its byte distance from the start
                    // divided by the record length is the vertex number: 120 bytes at 24 per
                    // record is vertex 5.
                    const int32_t index =
                        static_cast<int32_t>(first + (corners[3 * k + c]->vertex - base) / layout->vertexLength);
                    // Copied bytewise because the indices start at offset 1, which is not aligned
                    // for an int.
                    std::memcpy(record + 1 + 4 * c, &index, sizeof index);
                }
                faces.insert(faces.end(), record, record + sizeof record);
            }
            triangles += count;
        }
    }
};

}  // namespace

bool writeFacesAsPly(const std::string& facesPath, const std::string& plyPath, FacesPlySummary* summary,
                     std::string* error) {
    Container* container = nullptr;
    // Clears earlier messages, so the text reported below belongs to this read.
    clearErrors();
    Face* model = FaceRdFile(facesPath.c_str(), &container);
    if (!model) return fail(error, "cannot read the faces file " + facesPath + ": " + getMessageText());
    PlyBody body;
    FacesPlySummary counts;
    std::string failure;
    for (int32_t s = 0; s < model->surfaceCount && failure.empty(); ++s) {
        Surf* surface = &model->surfaces[s];
        // Remembered so that the loop unloads just the surfaces it loaded itself.
        const bool wasLoaded = SurfIsLoaded(surface);
        // A load result of 0 means success; a surface that is neither loaded nor has a load
        // function counts as failed.
        const bool loads = wasLoaded || (surface->load && surface->load(model, surface, model->tree) == 0);
        if (!loads || !SurfIsLoaded(surface)) {
            failure = "surface " + std::to_string(s) + " of " + facesPath + " does not load";
            break;
        }
        // Must run before the unload below, since it reads the surface's vertices and polygons in
        // place and keeps copies.
        body.addSurface(model, surface);
        counts.polygons += surface->polygonCount;
        ++counts.surfaces;
        // One surface at a time: a large model's surfaces need not all be held at once.
        if (!wasLoaded) SurfUnload(surface);
    }
    // Model and container are released before the failure is looked at, so both outcomes free
    // them; the body no longer needs either.
    FaceDelete(model, 1);
    ContainerClose(container);
    if (!failure.empty()) return fail(error, failure);
    counts.vertices = static_cast<int64_t>(body.points.size() / 3);
    counts.triangles = body.triangles;
    // Checked after the indices were narrowed to 32 bits but before the output is opened, so an
    // oversized model leaves plyPath untouched.
    if (counts.vertices > INT32_MAX) return fail(error, facesPath + " has more vertices than a PLY int index holds");

    // The declared properties must match the body byte for byte: three floats per vertex, and a
    // count byte with three ints per face.
    const std::string header = "ply\nformat binary_little_endian 1.0\ncomment the triangles of a faces model\n"
                               "element vertex " + std::to_string(counts.vertices) +
                               "\nproperty float x\nproperty float y\nproperty float z\n"
                               "element face " + std::to_string(counts.triangles) +
                               "\nproperty list uchar int vertex_indices\nend_header\n";
    ReplacingFile out;
    if (!out.open(plyPath)) return fail(error, "cannot create " + plyPath + ": " + std::strerror(errno));
    const size_t pointBytes = body.points.size() * sizeof(float);
    // Header, points and faces go out in this order, and the first short write stops the rest.
    bool written = std::fwrite(header.data(), 1, header.size(), out.file()) == header.size();
    written = written && std::fwrite(body.points.data(), 1, pointBytes, out.file()) == pointBytes;
    written = written && std::fwrite(body.faces.data(), 1, body.faces.size(), out.file()) == body.faces.size();
    if (!written) {
        // Saved before abandon can overwrite it.
        const int code = errno;
        out.abandon();
        return fail(error, "cannot write " + plyPath + ": " + std::strerror(code));
    }
    if (!out.commit()) return fail(error, "cannot write " + plyPath + ": " + std::strerror(errno));
    counts.bytes = header.size() + pointBytes + body.faces.size();
    // Filled in on success only; after a failure the caller's summary is as it was.
    if (summary) *summary = counts;
    return true;
}

}  // namespace tools
