// Z contours: faces models coloured in bands of model z through a 1-D texture whose S
// coordinate is generated from the object z coordinate.
#pragma once

#include <cstdint>

#include "model/face_draw.h"

// The Z-contour limit of bands.
constexpr int kZcontourMaxBands = 64;

// Builds the style's Z-contour texture: n bands of colours (packed 0xRRGGBBAA), band 0
// covering model z from a - b to a and band k from a + (k - 1) b to a + k b; z below band 0
// takes its colour and z above the last band the last colour. n = 0 deletes the texture
// (result 0). More than 64 bands warn "FaceSetZcontour: There is a limit of 64 steps" and
// change nothing (1024); so does an interval b of 0 or a negative n. 1280 when the texture
// cannot be made. The model is not used. The texels are uploaded again on the next bind.
int FaceSetZcontour(Face* model, FaceDrawStyle* style, float a, float b, int n, const uint32_t* colours);
// The default Z contour: 64 bands of the rainbow ramp from -1 in steps of 1/32.
int FaceDefaultZcontour(Face* model, FaceDrawStyle* style);
