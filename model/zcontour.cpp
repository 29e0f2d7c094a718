// Z contours and the default Z contour.
#include "model/zcontour.h"

#include <cmath>
#include <cstring>

#include "data/runtime.h"

// Paints bands of colour into a 256-texel 1-D texture kept in the style, and sets the linear map
// from z to S that places them. The texture is made on first use and rewritten in place
// afterwards; the default contour goes through the same path with colours from the style's ramp.
int FaceSetZcontour(Face*, FaceDrawStyle* style, float a, float b, int n, const uint32_t* colours) {
    if (n == 0) {
        if (style->zContour) TexDelete(style->zContour);
        style->zContour = nullptr;
        return 0;
    }
    if (n > kZcontourMaxBands) {
        LogWrite(kLogWarning, "FaceSetZcontour: There is a limit of 64 steps");
        return 1024;
    }
    // Written as a negated comparison so that a NaN interval fails too.
    if (n < 0 || !colours || !(std::fabs(b) > 0.0f) || !std::isfinite(a) || !std::isfinite(b)) {
        LogWrite(kLogWarning, "FaceSetZcontour: bands %d of interval %g cannot be drawn", n, static_cast<double>(b));
        return 1024;
    }
    // Texels per band: 64 bands give 3, filling 192 texels, and the remaining 64 repeat the last
    // colour.
    const int w = 255 / n;
    float params[16] = {0};
    // S = (z - (a - b)) / b * w / 256, so z = a - b lands on texel 0 and z = a on texel w, where
    // band 1 starts.
    params[2] = static_cast<float>(w) / (256.0f * b);
    params[3] = -(a - b) * static_cast<float>(w) / (256.0f * b);

    if (!style->zContour) {
        Image image;
        const int32_t size = 256;
        ImageCreate(&image, nullptr, kImageRaster, kPixelInt, &size, 1, 1);
        if (!image.data) return 1280;
        style->zContour = TexCreate(nullptr, &image, params);
    }
    Image* image = TexImageForWrite(style->zContour);
    unsigned char* texels = static_cast<unsigned char*>(image->getPtr(image, nullptr));
    if (!texels || image->size[0] < 256) return 1280;
    for (int t = 0; t < 256; ++t) {
        int band = t / w;
        if (band > n - 1) band = n - 1;
        const uint32_t c = colours[band];
        // Shifting keeps the byte order red, green, blue, alpha on any host.
        texels[4 * t + 0] = static_cast<unsigned char>(c >> 24);
        texels[4 * t + 1] = static_cast<unsigned char>(c >> 16);
        texels[4 * t + 2] = static_cast<unsigned char>(c >> 8);
        texels[4 * t + 3] = static_cast<unsigned char>(c);
    }
    // A reused texture still holds the previous call's mapping.
    TexSetParams(style->zContour, params);
    style->zContour->flags &= ~(kTexLinear | kTexParamsApplied);
    return 0;
}

int FaceDefaultZcontour(Face* model, FaceDrawStyle* style) {
    // This overwrites the style's own ramp.
    ColourRampInit(&style->ramp, 3, 0);
    uint32_t colours[kZcontourMaxBands];
    for (int i = 0; i < kZcontourMaxBands; ++i) colours[i] = ColourRampAt(&style->ramp, i);
    return FaceSetZcontour(model, style, -1.0f, 0.03125f, kZcontourMaxBands, colours);
}
