// Reading back the binary PLY files quarry-gen writes (ply_writer.h), by the format's own
// grammar rather than the writer's code: the generator's tests check the writer with it, and
// the start-up benchmark's floor program draws what it reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A binary little-endian PLY file of float x y z vertices and uchar-int index lists.
struct PlyFile {
    std::vector<std::string> header;  // the header's lines up to end_header
    std::vector<float> points;
    std::vector<std::vector<int32_t>> faces;
    std::string failure;              // empty when the file parsed to its end
};

// Parses a whole file's bytes; failure says where it stopped when it does not parse.
PlyFile parsePly(const std::string& bytes);

}  // namespace tools
