// Vue files for tests and demo data.
#include "tools/lib/vue_text_writer.h"

namespace tools {

std::string buildVueText(const std::vector<std::pair<std::string, std::string>>& settings,
                         const std::string& version) {
    std::string text;
    if (!version.empty()) text += "# Version: " + version + "\n\n";
    for (const auto& setting : settings) text += setting.first + "\t\t" + setting.second + "\n";
    return text;
}

std::vector<std::pair<std::string, std::string>> demoVueSettings() {
    return {{"azimuth", "215.0"}, {"inclination", "28.0"}, {"zexag", "8.0"}, {"zoom", "1.3"}, {"perspective", "1"},
            {"lattice", "1"},     {"cursor3d", "1"},      {"chairmode", "1"}};
}

}  // namespace tools
