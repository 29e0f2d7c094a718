/*
 * Writes two demo grids over one set of nodes: a porosity field, then an indicator grid of zones
 * and fault blocks. Both plans take their counts and extents from the constants at the top, which
 * keeps them aligned, but each has its own unit codes. The first failure ends the run, and nothing
 * here removes a porosity grid already written when the indicator grid fails.
 */
#include "tools/lib/demo_grids.h"
#include "tools/lib/output_file.h"

#include <cstdio>
#include <filesystem>

#include "tools/lib/grid_writer.h"
#include "tools/lib/indicator_writer.h"

namespace tools {

namespace {

constexpr int kNx = 200, kNy = 160, kNz = 80;
// UTM zone 31 on WGS 84, 50 m nodes across, 10 m down from 1800 m depth: inside the demo
// model's frame (x 452000-464000, y 6781000-6793000, depth 1800-2600), so that the grid
// loaded beside the model is seen with it.
constexpr double kXmin = 453000.0, kYmin = 6783000.0, kZmin = 1800.0;
// With n nodes there are n - 1 steps, so the far corner is x 462950, y 6790950, z 2590; a z step
// of 11 would reach 2669, outside the model frame's 2600.
constexpr double kStepXY = 50.0, kStepZ = 10.0;

}  // namespace

bool writeDemoGrids(const std::string& directory, std::string* reason) {
    GridFilePlan plan;
    plan.is3d = true;
    plan.layout = GridLayout::NewLittle;
    plan.nx = kNx;
    plan.ny = kNy;
    plan.nz = kNz;
    plan.body = GridBody::BrickByte;
    plan.brickSize[0] = plan.brickSize[1] = plan.brickSize[2] = 16;
    plan.scale = 0.002f;
    plan.offset = 0.0f;
    FieldSpec field;
    field.kind = FieldKind::LayeredPorosity;
    field.nx = kNx;
    field.ny = kNy;
    field.nz = kNz;
    field.seed = 7;
    field.nullPockets = true;
    // The field takes the file's own scale and offset, so a change to the plan's values carries
    // over to it.
    field.step = plan.scale;
    field.offset = plan.offset;
    plan.field = field;
    plan.valueName = "Porosity";
    plan.valueUnits = 56;  // fraction
    plan.description = "Demo porosity-like field";
    plan.writeSpaceToken = true;
    plan.space = boxSpace(kXmin, kXmin + (kNx - 1) * kStepXY, kYmin, kYmin + (kNy - 1) * kStepXY, kZmin,
                          kZmin + (kNz - 1) * kStepZ);
    plan.space.xyUnits = 8;           // metres
    plan.space.zUnits = 8 | 0x1000;   // metres, depth
    plan.space.projection = 1;        // UTM
    plan.space.zone = 31;
    plan.space.ellipsoid = 11;        // WGS 84
    plan.space.projParams[0] = 6378137.0;
    plan.space.projParams[1] = 6356752.314245;
    plan.history = {"quarry-gen demo"};
    const std::string gridPath = (std::filesystem::path(directory) / "demo.3grd").string();
    if (!writeGridFile(gridPath, plan)) {
        // With no recorded output failure the message falls back to the path; reason may be null.
        if (reason) *reason = "cannot write " + (lastOutputFailure().empty() ? gridPath : lastOutputFailure());
        return false;
    }
    std::printf("%s: %d x %d x %d porosity nodes\n", gridPath.c_str(), kNx, kNy, kNz);

    IndicatorGridPlan indicator = zonesAndBlocksPlan(kNx, kNy, kNz, 5, 2);
    // These codes differ from the 8 and 0x1000 in the porosity grid's space, so neither set can be
    // copied to the other.
    indicator.xyUnit = 0x209;             // metres as a grid unit code
    indicator.zUnit = 0x209 | 0x10000;    // depth
    indicator.projectionType = 1;
    indicator.zone = 31;
    indicator.ellipsoid = 11;
    indicator.projectionParameters[0] = 6378137.0;
    indicator.projectionParameters[1] = 6356752.314245;
    indicator.geometryCode = 2;
    indicator.geometry = {kXmin, kXmin + (kNx - 1) * kStepXY, kYmin, kYmin + (kNy - 1) * kStepXY, kZmin,
                          kZmin + (kNz - 1) * kStepZ};
    const std::string indicatorPath = (std::filesystem::path(directory) / "demo.3igrd").string();
    if (!writeIndicatorGrid(indicatorPath, indicator)) {
        if (reason) *reason = "cannot write " + (lastOutputFailure().empty() ? indicatorPath : lastOutputFailure());
        return false;
    }
    // Fixed text: the 5 and 2 repeat the arguments of zonesAndBlocksPlan above and must change
    // with them.
    std::printf("%s: 5 zones in 2 fault blocks\n", indicatorPath.c_str());
    return true;
}

}  // namespace tools
