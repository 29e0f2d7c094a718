// Vue files for tests and demo data.
#include "tools/lib/vue_text_writer.h"
#include "tools/lib/output_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "data/file_name_text.h"

namespace tools {

std::string buildVueText(const std::vector<std::pair<std::string, std::string>>& settings,
                         const std::string& version) {
    // Starting empty matters for the empty version: the result then begins directly with the first
    // setting and has no blank line above it.
    std::string text;
    if (!version.empty()) text += "# Version: " + version + "\n\n";
    // Keys and values go out verbatim, in the caller's order and without quoting, so a value that
    // needs quotes has to bring its own, as the axis captions in demoVueSettings do.
    for (const auto& setting : settings) text += setting.first + "\t\t" + setting.second + "\n";
    return text;
}

std::vector<std::pair<std::string, std::string>> demoVueSettings() {
    return {{"azimuth", "215.0"}, {"inclination", "28.0"}, {"zexag", "8.0"}, {"zoom", "1.3"}, {"perspective", "1"},
            {"lattice", "1"},     {"cursor3d", "1"},      {"chairmode", "1"},
            {"xaxescaption", "\"Easting\""}, {"yaxescaption", "\"Northing\""}, {"zaxescaption", "\"Depth\""},
            {"xcaptiondpy", "1"}, {"ycaptiondpy", "1"}, {"zcaptiondpy", "1"}};
}

bool writeDemoScript(const std::string& directory, const std::string& modelPath, std::string* reason) {
    // Made absolute so that the frame paths written into the script do not depend on the folder
    // the script is later run from.
    const std::filesystem::path base = std::filesystem::absolute(directory);
    // Names with a blank are quoted, as in the views, so that the script reads them whole.
    std::string script = "facesfile " + fileNameText(modelPath) + "\n";
    for (int azimuth = 0; azimuth < 360; azimuth += 30) {
        char name[32];
        // Three padded digits keep the names in turning order when sorted: 30 gives
        // demo-turn030.vue, which comes before demo-turn120.vue.
        std::snprintf(name, sizeof name, "demo-turn%03d.vue", azimuth);
        const std::filesystem::path frame = base / name;
        // Each frame sets the azimuth alone, below the default version line.
        const std::string text = buildVueText({{"azimuth", std::to_string(azimuth) + ".0"}});
        if (!writeOutputBytes(frame.string(), text.data(), text.size())) {
            if (reason != nullptr) *reason = "cannot write " + lastOutputFailure();
            return false;
        }
        script += "vuefile " + fileNameText(frame.string()) + "\nsleep 1\n";
    }
    // The script is written last, after each frame it names exists.
    const std::filesystem::path path = base / "demo.script";
    if (!writeOutputBytes(path.string(), script.data(), script.size())) {
        if (reason != nullptr) *reason = "cannot write " + lastOutputFailure();
        return false;
    }
    return true;
}

}  // namespace tools
