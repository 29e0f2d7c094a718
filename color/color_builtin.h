// Internal to the colour library: the compiled-in tables.
#pragma once

#include "color/color_tables.h"

const RgbColor* builtInRampTable();     // 64: property, Z and time kinds
const RgbColor* builtInFeatureTable();  // 64
const RgbColor* builtInZoneTable();     // 256
const RgbColor* builtInBasePalette();   // 8
const RgbColor* builtInSeismicTable();  // 64
const RgbColor* builtInUniformTable();  // 64
