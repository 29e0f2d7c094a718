// How much of a line of one colour a column of pixels shows: each pixel's share of the line's
// colour against the colour of the surface under it, summed down the column. A line drawn
// smoothly over a surface mixes the two colours in its edge pixels, so the sum is its width
// in pixels (for a line that crosses the column at right angles), whatever the colours.
// Header only.
#pragma once

#include <algorithm>
#include <functional>

namespace testsupport {

struct PixelColour {
    double red = 0, green = 0, blue = 0;
};

// The share of line in pixel over surface: 0 the surface's colour, 1 the line's, clamped.
inline double lineShare(const PixelColour& pixel, const PixelColour& line, const PixelColour& surface) {
    const double dr = line.red - surface.red, dg = line.green - surface.green, db = line.blue - surface.blue;
    const double span = dr * dr + dg * dg + db * db;
    if (span <= 0.0) return 0.0;
    const double along = (pixel.red - surface.red) * dr + (pixel.green - surface.green) * dg +
                         (pixel.blue - surface.blue) * db;
    return std::clamp(along / span, 0.0, 1.0);
}

// Reach of a line from its centre row that the sum takes in: past it lies the surface.
constexpr int kLineReach = 7;

// The coverage of a line running across a column of rows pixels (pixel(row) its colour, row 0
// at the top): the rows within kLineReach of the pixel nearest the line's colour are summed,
// each against the surface seen one row beyond that reach on its own side. 0 when no pixel
// of the column comes a third of the way from the surface to the line's colour.
inline double lineCoverage(const std::function<PixelColour(int)>& pixel, int rows, const PixelColour& line) {
    auto distance = [&](const PixelColour& c) {
        const double r = c.red - line.red, g = c.green - line.green, b = c.blue - line.blue;
        return r * r + g * g + b * b;
    };
    int centre = -1;
    for (int row = kLineReach + 1; row + kLineReach + 1 < rows; ++row) {
        if (centre < 0 || distance(pixel(row)) < distance(pixel(centre))) centre = row;
    }
    if (centre < 0) return 0.0;
    const PixelColour above = pixel(centre - kLineReach - 1), below = pixel(centre + kLineReach + 1);
    const PixelColour middle{(above.red + below.red) / 2, (above.green + below.green) / 2,
                             (above.blue + below.blue) / 2};
    if (lineShare(pixel(centre), line, middle) < 1.0 / 3.0) return 0.0;
    double sum = 0.0;
    for (int row = centre - kLineReach; row <= centre + kLineReach; ++row) {
        sum += lineShare(pixel(row), line, row < centre ? above : row > centre ? below : middle);
    }
    return sum;
}

}  // namespace testsupport
