// A faces model's triangles as a binary PLY file, for comparing with general 3D viewers on
// the same triangles (bench/startup_first_picture.sh).
#pragma once

#include <cstdint>
#include <string>

namespace tools {

// What the PLY file holds.
struct FacesPlySummary {
    int surfaces = 0;
    int64_t polygons = 0;
    int64_t vertices = 0;
    int64_t triangles = 0;
    uint64_t bytes = 0;
};

// Reads the faces file at facesPath with the program's faces reader and writes every polygon
// of every surface, split into triangles as the program's fill strips split it, to plyPath
// as binary little-endian PLY: "element vertex" with float x, y, z in world coordinates (the
// model's transform applied), each surface's vertices once, surface after surface; "element
// face" with "property list uchar int vertex_indices", three indices per triangle. The file
// goes through a temporary file renamed over plyPath. True on success; false with the
// reason in error (a faces file that cannot be read, a surface that does not load, a PLY
// file that cannot be written).
bool writeFacesAsPly(const std::string& facesPath, const std::string& plyPath, FacesPlySummary* summary = nullptr,
                     std::string* error = nullptr);

}  // namespace tools
