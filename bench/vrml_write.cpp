// VRML export of a faces model of about a million shown triangles (face batches with shared
// vertices, written as saveVrml writes them), beside one formatted write ("%f %f %f") per
// distinct vertex of the same batches to a file in the same directory, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/runtime.h"
#include "model/faces.h"
#include "model/surf.h"
#include "model/triangle_visitor.h"
#include "tools/lib/faces_writer.h"
#include "viewer/scene/faces_display.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/vrml_output.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/windows.h"

namespace {

namespace fs = std::filesystem;

// Prepares the loaded model and the vertex list that both benchmarks share. A failed setup ends
// the process, so the benchmarks need no check that the scene is usable.
struct Scene {
    fs::path directory;
    std::vector<double> positions;  // distinct vertices, transformed
    long triangles = 0;

    Scene() {
        directory = fs::temp_directory_path() / ("quarry_bench_vrml_" + std::to_string(std::rand()));
        fs::create_directories(directory);
        // The model is loaded below by its bare name, so the working directory and gCurrentDir
        // both have to point at the folder that holds it.
        fs::current_path(directory);
        gCurrentDir = directory.string();
        std::string reason;
        // The demo reservoir on a finer lattice: about a million shown triangles.
        if (!writeFacesFile((directory / "big.faces").string(), demoFacesDescription(490, 490, true), nullptr, &reason)) {
            std::fprintf(stderr, "bench_vrml_write: %s\n", reason.c_str());
            std::exit(1);
        }
        // The window records and a file cycle with its current entry are set up before
        // loadModelFile runs.
        allocWindowRecords();
        gFileCycleList = new FileCycle();
        gFileCycleList->makeList();
        gFileCycleList->append(new FileCycle("big.faces", gCurrentDir.c_str()));
        gFileCycle = gFileCycleList->entryAt(0);
        int error = 0;
        if (loadModelFile("big.faces", 1, &error) != 1) {
            std::fprintf(stderr, "bench_vrml_write: the model did not load\n");
            std::exit(1);
        }
        setupModelRanges(1, 0);
        prepareFacesDisplay(gFacesModel);
        collect();
    }
    // Steps out of the directory before removing it, as it is still the working directory. The
    // error_code overloads keep the destructor from throwing.
    ~Scene() {
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(directory, ignored);
    }

    // The distinct (surface, vertex) positions the export writes, through the transform.
    struct Walk {
        double transform[16];
        std::unordered_set<uint64_t> seen;
        Scene* scene;
    };
    // Called once per triangle, with the Walk passed through the user pointer. Every call counts a
    // triangle, but a vertex is stored only the first time it is met: two triangles sharing an
    // edge bring six indices and leave four positions.
    static int visit(Face*, Surf* surface, Vol*, char*, const uint32_t* vertices, const uint16_t*, void* user) {
        Walk* walk = static_cast<Walk*>(user);
        walk->scene->triangles++;
        for (int k = 0; k < 3; ++k) {
            // The key joins the surface's address with the vertex index, because indices start
            // afresh in each surface. A corner that two surfaces have in common is therefore
            // stored once for each.
            uint64_t key = reinterpret_cast<uintptr_t>(surface) * 1000003u + vertices[k];
            if (!walk->seen.insert(key).second) continue;
            // Vertex records lie vertexLength apart, and the position is the first three floats of
            // a record: with a length of 24, vertex 10 starts at offset 240.
            const float* xyz = reinterpret_cast<const float*>(surface->vertices.data +
                                                              static_cast<size_t>(vertices[k]) * surface->vertices.layout.vertexLength);
            double p[3] = {xyz[0], xyz[1], xyz[2]};
            // Transforms p in place, so the values stored next are the transformed ones.
            MatrixTransformPoints(walk->transform, p, 1);
            walk->scene->positions.insert(walk->scene->positions.end(), p, p + 3);
        }
        return 0;
    }
    void collect() {
        Walk walk;
        walk.scene = this;
        // The matrix is fetched before the visit because the callback applies it to every new
        // vertex.
        FaceGetMatrix(gFacesModel, walk.transform);
        FaceVisitVolumes(gFacesModel, nullptr, visit, &walk);
    }
};

// Built on first use, so the model is written and loaded once, outside the timed loops, for
// whichever benchmark runs first.
Scene& scene() {
    static Scene s;
    return s;
}

void BM_VrmlExportFacesModel(benchmark::State& state) {
    Scene& s = scene();
    const std::string path = (s.directory / "scene.wrl").string();
    for (auto _ : state) {
        if (!vrmlOpen(path.c_str(), 0)) {
            state.SkipWithError("vrmlOpen failed");
            return;
        }
        vrmlWriteCamera();
        vrmlWriteAxes();
        vrmlWriteFacesModel(gFacesModel);
        if (!vrmlClose(path.c_str(), 0)) {
            state.SkipWithError("vrmlClose failed");
            return;
        }
        // Removing the file makes every iteration create it anew; the removal is timed here as in
        // the plain write below.
        std::remove(path.c_str());
    }
    // Both counts come from the scene's own walk over the model, not from the exported file.
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["vertices"] = static_cast<double>(s.positions.size() / 3);
}
BENCHMARK(BM_VrmlExportFacesModel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FormattedWritePerVertex(benchmark::State& state) {
    Scene& s = scene();
    const std::string path = (s.directory / "plain.txt").string();
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "w");
        const std::vector<double>& p = s.positions;
        // Three doubles make one vertex, written as one line; the bound i + 2 keeps the last read
        // inside the vector and copes with an empty one.
        for (size_t i = 0; i + 2 < p.size(); i += 3) std::fprintf(file, "%f %f %f,\n", p[i], p[i + 1], p[i + 2]);
        std::fclose(file);
        std::remove(path.c_str());
    }
}
BENCHMARK(BM_FormattedWritePerVertex)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
