// Vue files for tests and demo data: a version line and keyword/value lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tools {

// "# Version: <version>", an empty line, then one "<keyword>\t\t<value>" line per setting.
// An empty version writes no version line.
std::string buildVueText(const std::vector<std::pair<std::string, std::string>>& settings,
                         const std::string& version = "8.0");

// The demo model's view: looking from the south-west, a little from above, its depth
// stretched, a little closer than the default, with the tick lattice and the 3D cursor.
std::vector<std::pair<std::string, std::string>> demoVueSettings();

}  // namespace tools
