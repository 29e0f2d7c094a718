// The kernel's set-up for drawing into the scene.
#include "viewer/scene/annotation_plotting.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "annotation/annotation_device.h"
#include "krtdev/krtdev.h"
#include "viewer/scene/axis_labels.h"
#include "data/paths.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/view_params.h"

namespace {

// Whether the directory holds any stroke-font file ("font" ... ".def").
bool holdsFontFiles(const std::string& directory) {
    // A missing or unreadable directory sets error, so the loop ends at once and the answer is
    // false instead of an exception.
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // More than 8 characters means something must stand between the two parts: "font1.def"
        // passes, a bare "font.def" does not. The length test comes first so that size() - 4
        // cannot wrap around on a short name.
        if (name.size() > 8 && name.compare(0, 4, "font") == 0 && name.compare(name.size() - 4, 4, ".def") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Everything up to the static flag is repeated on each call, so the axis origin follows the centre
// of the current model; the symbol and font files are set up on the first call only.
void initAnnotationPlotting() {
    beginPlotToStdout();
    krtSetrpl(1, 0);
    krtSetPlotFile(nullptr);
    krtSetnul(1, 1e20f, 1e16f);
    for (int axis = 0; axis < 3; ++axis) gAxisOrigin[axis] = gModelBounds.center[axis];
    static bool fontsAndSymbolsSet = false;
    if (fontsAndSymbolsSet) return;
    // Raised before the files are tried, so a missing symbol file is not tried again at the next
    // plot.
    fontsAndSymbolsSet = true;
    // The symbols of -symbolFile (a missing one is reported), else the installation's
    // symbols.def when there is one; stroke fonts from the etc directory when it holds any,
    // else the kernel's built-in sets.
    const std::string etc = getEtcDirectory();
    if (!gCommandLine.symbolFile.empty()) {
        krtSetSymbolFile(gCommandLine.symbolFile.c_str(), 1);
    } else if (!etc.empty()) {
        // The name is appended without a separator, so etc has to end with one.
        krtSetSymbolFile((etc + "symbols.def").c_str(), 0);
    }
    if (!etc.empty() && holdsFontFiles(etc)) krtSetFontDir(etc.c_str());
}

void restoreAnnotationDevice() {
    setLineWidth(1);
    endplt();
    krtSetDeviceCallback(annotationDeviceCallback);
}

// Keeps the model's Y to X proportion at a fixed width of 10: ranges of 200 by 100 give height 5
// on a page of 12 by 7. A ratio that is zero, negative or NaN falls back to a square window.
void setCaptionPlotWindow() {
    const double k = 10.0 * (gModelBounds.range[1] / definedRange(gModelBounds.range[0]));
    const float height = static_cast<float>(k > 0.0 ? k : 10.0);
    krtSetpag(12.0f, height + 2.0f, 0.0f, 0.0f);
    krtSetwin(10.0f, height, 1.0f, 1.0f);
    krtSetslb(1, 0.0f);
}

void sayPlotLeftOut(const std::string& path, const PlotLeftOut& left) {
    const std::string in = " in~\"" + getBaseName(path) + "\" ";
    std::vector<std::string> texts;
    if (left.texts > 0)
        texts.push_back("Warning: " + std::to_string(left.texts) + " text(s)" + in + "longer than~" +
                        std::to_string(kKrtMaxTextCount) + " characters not drawn.");
    if (left.symbols > 0)
        texts.push_back("Warning: " + std::to_string(left.symbols) + " symbol(s)" + in + "numbered above~" +
                        std::to_string(kKrtMaxSymbolNumber) + " not drawn.");
    if (left.fills > 0)
        texts.push_back("Warning: " + std::to_string(left.fills) + " fill(s)" + in + "with a pattern above~" +
                        std::to_string(kKrtMaxPatternNumber) + " not drawn.");
    // With all counts at zero, slot 1 is left untouched.
    if (texts.empty()) return;
    for (const std::string& text : texts) writeFailedLoadLine(text);
    // Each warning gets its own log line above, but they share one standing message.
    postStandingMessage(1, joinMessages(texts), 3);
}
