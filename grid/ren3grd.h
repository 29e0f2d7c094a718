// The rendered 3D grid: a 3D grid that draws itself with OpenGL in one call.
//
// A Ren3grd is a VoxelFloat (a Grid3d read with float values) that carries everything
// needed to draw it: the colour table and the two tables derived from it, the cut box, the
// slice box and the attached renderers, drawn in this order: axis slices (textured
// planes), voxel blocks (faces of the visible cells of the cut box), isosurfaces and volume
// textures (blended planes). The 3D grid model owns one, writes the cut box and the slice
// indices, attaches and drops the renderers when the rendering mode changes, and calls
// render once per frame. Everything is computed in index space (node (i, j, k) at
// (i, j, k)); the grid's index-to-model matrix is applied once, around the drawing.
//
// Derived objects rebuild from change stamps alone: a slice older than the colour table or
// the colour cache is reloaded at its place, the voxel-block table re-derived, the colour
// cache rebuilt when the table's value mapping changed. Callers change sources and redraw.
//
// The node values load on first use and are dropped after each render that has no
// isosurfaces: slices, blocks and volume textures draw from the one-byte colour cache. An
// attached indicator grid nulls the nodes whose zone or fault block is not selected; every
// load of the values applies it, so no user of the values sees them unmasked.
//
// Main thread, with the model window's GL context current for the drawing calls.
#pragma once

#include <cstdint>
#include <memory>

#include "grid/cut_box.h"
#include "grid/grid3d.h"
#include "grid/indicator_grid.h"
#include "grid/iso_surface.h"
#include "grid/lut.h"
#include "grid/texture_stack.h"
#include "grid/voxel_uint8.h"

class Ren3grd : public VoxelFloat {
public:
    // Reads the grid file's header at once (values as floats); callers test values->status.
    // The three tables start empty, the cut box and the slice box cover the whole grid
    // (node ranges 0..n - 1), nothing is attached, transparency 0.5, smooth isosurfaces.
    explicit Ren3grd(const Ascii& path);
    // A renderer of an in-memory grid of nx x ny x nz float values 0 (kept, never read).
    Ren3grd(int32_t nx, int32_t ny, int32_t nz);
    ~Ren3grd() override;

    // ---- Drawing ------------------------------------------------------------------------

    // Draws everything attached (see the header comment) inside a push and pop of the GL
    // matrix. Returns the OR of the parts' statuses: 0, or 3 when one failed (the rest is
    // still drawn); 3 and nothing of the grid drawn when the values cannot be read.
    int render();
    // Shows the slice of that axis at the 0-based node index, clamped into the grid: the
    // slice table refreshed, the stack made, nearest filtering for a stepped colour table
    // and linear otherwise, the colour cache built, the plane loaded. 0, or 3 when refused
    // (the values cannot be read, a texture error).
    int setXSlice(int32_t index);
    int setYSlice(int32_t index);
    int setZSlice(int32_t index);
    // The set operation with the slice's index plus delta (with delta when it has none).
    int stepXSlice(int32_t delta);
    int stepYSlice(int32_t delta);
    int stepZSlice(int32_t delta);
    // Creates the volume textures: 0; 3 (nothing created) for a stepped colour table.
    int createVolumeTextures();
    // Makes the isosurfaces of the colour table's bounds in the cut box (a set attached
    // before is dropped by the caller first): 3 for a stepped colour table or when the
    // values cannot be read (nothing attached); otherwise the set is attached and its build
    // status returned.
    int buildIsoSurfaces();
    // Multiplies the current GL matrix by the index-to-model transform; a downward z unit
    // negates the z row and makes clockwise faces the front faces (counter-clockwise
    // otherwise), so that culling keeps the outer sides of the mirrored picture.
    void applyModelMatrix();
    // Deletes the GL textures of the slices and of the volume set.
    void releaseTextures();

    // ---- Questions ----------------------------------------------------------------------

    // The model-space volume enclosed by the isosurfaces, or else by the visible voxel blocks
    // (always 0 or more: the index-space volume times the absolute cell volume); -1 without
    // either.
    double enclosedVolume();
    // The ray parameter of the nearest isosurface or, without them, voxel-block face that
    // point + t ray meets (t >= 0, point and ray in the space render draws in); HUGE_VAL when
    // nothing is hit. Slices and volume textures are never hit.
    double pick(const double point[3], const double ray[3]);

    // ---- Node values and the indicator grid ---------------------------------------------

    // Reads and attaches an indicator grid (replacing one attached before), then drops the
    // values (unless locked), the colour cache and the isosurfaces so that the next use
    // reloads and masks them. 0; 3 with nothing attached: the file cannot be read (the
    // reader's status and text), its node counts differ ("Indicator grid resolution does
    // not match the 3d grid") or it lies elsewhere ("Indicator grid space does not match the
    // 3d grid"), both as errors.
    int loadIndicatorGrid(const Ascii& path);
    // Drops the indicator grid, the values, the colour cache and the isosurfaces.
    void dropIndicatorGrid();
    // Copies of the value names of the attribute "Zone" (or "FaultBlock"), compared exactly;
    // empty without it.
    void zoneSelection(Array<Ascii>& names);
    void faultBlockSelection(Array<Ascii>& names);
    // Selects the codes whose zone (fault block) has its flag set in flags (one per value
    // name, count of them), then invalidates as loadIndicatorGrid does. 0; 3 when there is
    // no such attribute (nothing changed).
    int setZoneSelection(const uint8_t* flags, size_t count);
    int setFaultBlockSelection(const uint8_t* flags, size_t count);
    // Makes sure the values are in memory; a load nulls every node whose code is 0xFFFF or
    // not selected in every attribute (a code beyond an attribute's entries is not; without
    // attributes every code but 0xFFFF is). 0; 3 when the values cannot be read.
    int applyIndicatorMask();
    // Builds the colour cache when there is none (or its table's value mapping changed) from
    // the masked values through the colour table, with a new stamp. 0; 3 when the values
    // cannot be read (no cache is built).
    int voxelColors();
    // False when the values cannot be read; otherwise whether every node is null.
    bool isEntirelyNull();
    // The least and greatest node value, nulls skipped (scanned once, when first asked).
    float minValue();
    float maxValue();
    // Scans the values for their range; keeps the stored range when they cannot be read.
    void scanValueRange();

    // The value of node (x, y, z), and the first value of node layer z, in the float values
    // held in memory; null when they are not held or the node lies outside the grid.
    float* valueAt(int32_t x, int32_t y, int32_t z);
    float* layerValues(int32_t z);

    // Loads the values (through the Grid3d reader) and masks them with the indicator grid.
    int readBody(int removeMean) override;

    // ---- Fields -------------------------------------------------------------------------

    std::unique_ptr<VoxelUint8> colors;
    std::unique_ptr<IndicatorGrid3d> indicator;
    Lut colorLut;  // the colour table, written by the 3D grid model
    Lut sliceLut;  // colorLut with its bounds reset: every non-null colour opaque
    Lut blockLut;  // colorLut with alphas thresholded at 0.49999
    CutBox cutBox;
    CutBox sliceBox;  // the whole grid, never changed
    std::unique_ptr<TextureStack> xSlice, ySlice, zSlice;
    bool voxelBlocks = false;
    std::unique_ptr<VolumeTextureSet> volume;
    std::unique_ptr<IsoSurfaceSet> isoSurfaces;
    float transparency = 0.5f;
    bool smoothIsoSurfaces = true;

private:
    void setUpBoxes();
    int setSlice(int axis, int32_t index);
    std::unique_ptr<TextureStack>& sliceOf(int axis);
    void refreshBlockLut();
    void invalidateValues();
    int setSelection(const char* attributeName, const uint8_t* flags, size_t count);
    void valueNames(const char* attributeName, Array<Ascii>& names);
    void maskValues();

    // The colour table's stamp when the cache's mapping was last compared with it, and the
    // mapping the cache was built with.
    uint32_t mappingCheckedStamp_ = 0;
    std::unique_ptr<ColourIndexer> cacheMapping_;
};
