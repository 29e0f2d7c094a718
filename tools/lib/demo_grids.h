// The demo's 3D grid and indicator grid, for quarry-gen demo.
#pragma once

#include <string>

namespace tools {

// demo.3grd: a layered porosity-like field of 200 x 160 x 80 nodes in UTM metres, depth as
// z, with a few pockets of null nodes, as 8-bit codes in bricks; demo.3igrd: zones by
// layer groups and two fault blocks over the same nodes. Each written file's path and a
// line on it go to standard output. False with the reason when a file cannot be written.
bool writeDemoGrids(const std::string& directory, std::string* reason);

}  // namespace tools
