// The X screen captured with ImageMagick's import and read back, and the test of a lit
// colour, for black-box tests that look at what quarry shows. Header only.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "platform/process.h"

namespace testsupport {

constexpr const char* kImportProgram = "/usr/bin/import";

// The whole screen as rows of RGB bytes, top row first.
struct ScreenImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Reads a binary PPM (P6, maxval 255); false when it is not one.
inline bool readPpm(const std::filesystem::path& path, ScreenImage* image) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> image->width >> image->height >> maxval) || magic != "P6" || maxval != 255) return false;
    in.get();
    if (image->width <= 0 || image->height <= 0 || image->width > 10000 || image->height > 10000) return false;
    image->rgb.resize(static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 3);
    in.read(reinterpret_cast<char*>(image->rgb.data()), static_cast<std::streamsize>(image->rgb.size()));
    return static_cast<size_t>(in.gcount()) == image->rgb.size();
}

// Captures the screen through shot (a PPM file); an empty text when it worked, else why not.
inline std::string captureScreen(const std::filesystem::path& shot, ScreenImage* image) {
    std::error_code ignored;
    std::filesystem::remove(shot, ignored);
    int pid = platformStartProcess(kImportProgram, {"import", "-window", "root", "-depth", "8", "ppm:" + shot.string()});
    if (pid <= 0) return "import did not start: " + platformLastProcessError();
    const int status = platformWaitProcess(pid);
    if (status != 0 || !readPpm(shot, image)) {
        return "import ended with status " + std::to_string(status) + " and no readable image";
    }
    return std::string();
}

// Whether a pixel is the colour scaled by one factor (lit), and not too dark to tell.
inline bool isLitColour(const unsigned char* p, const RgbColor& colour) {
    const double sum = colour.red + colour.green + colour.blue;
    const int r = p[0], g = p[1], b = p[2];
    if (sum <= 0.0 || r + g + b < 60) return false;
    const double k = (r + g + b) / sum;
    auto near = [k](int got, int want) { return std::abs(got - k * want) <= 3.0 + 0.03 * got; };
    return near(r, colour.red) && near(g, colour.green) && near(b, colour.blue);
}

}  // namespace testsupport
