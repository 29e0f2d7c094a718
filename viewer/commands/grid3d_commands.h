// The commands of the 3D GRID menu: loading a secondary 3D grid and its indicator grid, the
// rendering mode, continuous or discrete colours, the volumetric transparency, the planar
// slices, their positions and planar-slice picking.
//
// Every command refuses without a loaded 3D grid (a beep and the message; a toggle shows
// the state in force again) and leaves the grid's settings unchanged on a refusal. Main
// thread only.
#pragma once

// " Select 3D grid": a .3grd file chosen and loaded as a secondary grid. Refused while the
// primary model is itself a 3D grid.
void onSelect3dGrid();
// " Select indicator grid": chooseIndicatorGrid for the loaded grid, then a redraw.
void onSelectIndicatorGrid();
// Chooses a .3igrd file and loads it into the grid: 0 on success, 1 when nothing was chosen,
// 2 when it could not be loaded (the message posted).
int chooseIndicatorGrid();
// " 3D grid rendering": the grid's mode pop-up, then apply3dGridRendering with the mode.
void on3dGridRendering();
// The rendering mode chosen (0 cubes, 1 volumetric, 2 isosurfaces, 3 none): the same mode
// again does nothing; volumetric is refused for a conformal grid; volumetric and
// isosurfaces for a grid sharing the faces file's levels first ask whether to stop sharing
// (declined: nothing changes). The mode's preferred continuous setting is then taken.
// Returns 1 when the mode was set.
int apply3dGridRendering(int mode);
// " Continuous colors": refused without a grid, while the grid shares the faces file's
// colour table, on with a single level, and off in volumetric or isosurface rendering.
void onContinuousColors(int on);
// The grid's continuous flag set through the property set, the active property kept (no
// refusals, no redraw).
class ModelGrid3d;
void setGridContinuous(ModelGrid3d& grid, int on);
// "Volumetric Transparency": stored; only volumetric rendering shows it (otherwise a
// warning and no redraw).
void setVolumetricTransparency(double value);
// " 3D grid planar slices": the X, Y, Z check list until "No more selections".
void on3dGridPlanarSlices();
// " Planar slice picking": drags of the left button then move the grid's planar slices.
void onPlanarSlicePicking(int on);
// The grid slice location sliders (value: 0-based index, truncated): the planar slice
// moves and the windows are redrawn when that slice is shown.
void setGridSliceX(double value);
void setGridSliceY(double value);
void setGridSliceZ(double value);
