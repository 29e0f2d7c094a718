/*
 * Parses a binary PLY held in memory: header lines first, then a block of vertices, then faces of
 * varying length. A single offset moves through the bytes, and each part is checked against the
 * remaining size before it is copied. On failure the result keeps what was read so far, so callers
 * must test the failure text first.
 */
#include "tools/lib/ply_reader.h"

#include <cstring>
#include <sstream>

namespace tools {

PlyFile parsePly(const std::string& bytes) {
    PlyFile ply;
    size_t at = 0;
    int64_t vertices = -1, faces = -1;
    for (;;) {
        const size_t end = bytes.find('\n', at);
        if (end == std::string::npos) {
            ply.failure = "no end_header";
            return ply;
        }
        ply.header.push_back(bytes.substr(at, end - at));
        at = end + 1;
        std::istringstream words(ply.header.back());
        std::string word, element;
        words >> word;
        // The property lines are kept but not interpreted; an element other than "vertex" sets the
        // face count.
        if (word == "element") {
            int64_t count = -1;
            words >> element >> count;
            (element == "vertex" ? vertices : faces) = count;
        }
        if (word == "end_header") break;
    }
    if (vertices < 0 || faces < 0) {
        ply.failure = "no vertex or face count";
        return ply;
    }
    // Three 4-byte floats make 12 bytes per vertex.
    if (bytes.size() - at < static_cast<size_t>(vertices) * 12) {
        ply.failure = "the file ends inside the vertices";
        return ply;
    }
    ply.points.resize(static_cast<size_t>(vertices) * 3);
    std::memcpy(ply.points.data(), bytes.data() + at, ply.points.size() * sizeof(float));
    at += ply.points.size() * sizeof(float);
    for (int64_t f = 0; f < faces; ++f) {
        // A face is a count byte and that many 4-byte indices, 13 bytes for a triangle. The cast
        // to uint8_t keeps counts above 127 from turning negative.
        if (at >= bytes.size() || at + 1 + 4 * static_cast<uint8_t>(bytes[at]) > bytes.size()) {
            ply.failure = "the file ends inside face " + std::to_string(f);
            return ply;
        }
        std::vector<int32_t> indices(static_cast<uint8_t>(bytes[at]));
        std::memcpy(indices.data(), bytes.data() + at + 1, indices.size() * sizeof(int32_t));
        at += 1 + indices.size() * sizeof(int32_t);
        ply.faces.push_back(indices);
    }
    // Left-over bytes set the failure although all points and faces have been filled in.
    if (at != bytes.size()) ply.failure = std::to_string(bytes.size() - at) + " bytes after the last face";
    return ply;
}

}  // namespace tools
