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

// The demo's turntable: twelve vue frames (demo-turnNNN.vue, azimuth 0 to 330 in steps of 30)
// and demo.script, which shows the model at modelPath and applies the frames in turn with a
// one-second sleep between them, cycling until Esc. False (with the reason) when a file
// cannot be written.
bool writeDemoScript(const std::string& directory, const std::string& modelPath, std::string* reason);

}  // namespace tools
