// The rendered 3D grid: construction, the render, slices, picks and volumes, and the node
// values with their indicator mask.
#include "grid/ren3grd.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "data/sv_error.h"
#include "grid/messages.h"
#include "grid/voxel_faces.h"

// ---- Construction -------------------------------------------------------------------------

Ren3grd::Ren3grd(const Ascii& path) : VoxelFloat(path, true) { setUpBoxes(); }

Ren3grd::Ren3grd(int32_t countX, int32_t countY, int32_t countZ) : VoxelFloat(countX, countY, countZ) {
    setUpBoxes();
}

// Deleting textures calls OpenGL, so the grid has to be destroyed while the context that owns them
// is current.
Ren3grd::~Ren3grd() { releaseTextures(); }

void Ren3grd::setUpBoxes() {
    cutBox.corner = kNoCutCorner;
    cutBox.setRanges(0, nx - 1, 0, ny - 1, 0, nz - 1);
    sliceBox = cutBox;
}

void Ren3grd::releaseTextures() {
    for (auto* slice : {&xSlice, &ySlice, &zSlice}) {
        if (*slice) (*slice)->deleteTextures();
    }
    if (volume) volume->deleteTextures();
}

// ---- Drawing ------------------------------------------------------------------------------

void Ren3grd::applyModelMatrix() {
    updateMatrix();
    GLdouble m[16];
    for (int column = 0; column < 4; ++column) {
        // OpenGL matrices are column-major: indexToModel[row][column] goes to m[column * 4 + row],
        // so the translation in column 3 lands in m[12] to m[14] and the last row is 0, 0, 0, 1.
        for (int row = 0; row < 3; ++row) m[column * 4 + row] = indexToModel[row][column];
        m[column * 4 + 3] = column == 3 ? 1.0 : 0.0;
    }
    if (zUnit.isDownward()) {
        // Elements 2, 6, 10 and 14 form the z row. The front-face setting is not part of the
        // matrix stack, so it outlives the glPopMatrix in render.
        for (int column = 0; column < 4; ++column) m[column * 4 + 2] = -m[column * 4 + 2];
        glFrontFace(GL_CW);
    } else {
        glFrontFace(GL_CCW);
    }
    glMultMatrixd(m);
}

void Ren3grd::refreshBlockLut() {
    if (!blockLut.olderThan(colorLut)) return;
    blockLut.copyMapping(colorLut);
    blockLut.thresholdAlpha(0.49999f);
}

int Ren3grd::render() {
    // The refusals come before glPushMatrix, so an early return leaves the matrix stack balanced.
    // The cache comes first because the slices and blocks below read it.
    if (voxelColors() != 0) return 3;
    // Isosurfaces need the values; slices, blocks and volume textures draw from the cache.
    if (isoSurfaces) {
        // voxelColors returns at once when a cache exists, so the floats may have been dropped by
        // an earlier render and are reloaded here.
        if (applyIndicatorMask() != 0) return 3;
    } else {
        values->clearIfUnlocked();
    }
    for (int axis = 0; axis < 3; ++axis) {
        std::unique_ptr<TextureStack>& slice = sliceOf(axis);
        // A rebuilt cache carries a new stamp, so a slice loaded from the old one counts as older
        // and is reloaded at its own index.
        if (slice && (slice->olderThan(colorLut) || slice->olderThan(*colors))) setSlice(axis, slice->index);
    }

    int status = 0;
    glPushMatrix();
    applyModelMatrix();
    if (xSlice || ySlice || zSlice) {
        glColor3f(1.0f, 1.0f, 1.0f);
        // With eight-bit alpha only 243 and above pass (0.95 * 255 = 242.25), so just the nearly
        // opaque parts of a plane are drawn and write depth.
        glAlphaFunc(GL_GREATER, 0.95f);
        glEnable(GL_ALPHA_TEST);
        glDisable(GL_CULL_FACE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        glShadeModel(GL_SMOOTH);
        for (auto* slice : {&xSlice, &ySlice, &zSlice}) {
            if (*slice) status |= (*slice)->draw();
        }
        glDisable(GL_ALPHA_TEST);
    }
    if (voxelBlocks) {
        refreshBlockLut();
        glShadeModel(GL_FLAT);
        glEnable(GL_CULL_FACE);
        status |= drawVoxelFaces(*colors, blockLut, cutBox);
        glDisable(GL_CULL_FACE);
    }
    if (isoSurfaces) status |= isoSurfaces->draw(*this, colorLut, cutBox, smoothIsoSurfaces);
    if (volume) {
        // The blended planes come last so that they mix with the opaque parts already drawn. With
        // lighting off, glColor4f supplies the alpha: transparency 0.8 gives 0.2. Lighting and
        // colour material are left enabled afterwards, whatever their state was before.
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f - transparency);
        status |= volume->draw(*colors, colorLut, cutBox);
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
    }
    glPopMatrix();
    return status != 0 ? 3 : 0;
}

std::unique_ptr<TextureStack>& Ren3grd::sliceOf(int axis) { return axis == 0 ? xSlice : axis == 1 ? ySlice : zSlice; }

int Ren3grd::setSlice(int axis, int32_t index) {
    if (sliceLut.olderThan(colorLut)) {
        sliceLut.copyMapping(colorLut);
        sliceLut.resetBounds();
    }
    std::unique_ptr<TextureStack>& slice = sliceOf(axis);
    if (!slice) slice = std::make_unique<TextureStack>();
    if (colorLut.stepped) {
        // Linear filtering between two steps would show colours that the stepped table does not
        // contain.
        slice->flags &= ~kStackLinear;
    } else {
        slice->flags |= kStackLinear;
    }
    slice->applyFilter();
    if (voxelColors() != 0) return 3;
    // sliceBox rather than cutBox, so a slice ignores the cut. std::clamp needs each lower bound
    // not above its upper one, hence at least one node per axis; with 10 nodes, index 12 becomes
    // 9. The other two ranges follow cyclically: j, k for x, then k, i for y, then i, j for z.
    const CutBox& b = sliceBox;
    switch (axis) {
        case 0: return slice->loadXSlab(*colors, b, sliceLut, std::clamp(index, b.i0, b.i1), b.j0, b.j1, b.k0, b.k1);
        case 1: return slice->loadYSlab(*colors, b, sliceLut, std::clamp(index, b.j0, b.j1), b.k0, b.k1, b.i0, b.i1);
        default: return slice->loadZSlab(*colors, b, sliceLut, std::clamp(index, b.k0, b.k1), b.i0, b.i1, b.j0, b.j1);
    }
}

int Ren3grd::setXSlice(int32_t index) { return setSlice(0, index); }
int Ren3grd::setYSlice(int32_t index) { return setSlice(1, index); }
int Ren3grd::setZSlice(int32_t index) { return setSlice(2, index); }

// The sum may leave the grid because setSlice clamps it; without a slice, a step of -1 shows node
// 0.
int Ren3grd::stepXSlice(int32_t delta) { return setSlice(0, xSlice ? xSlice->index + delta : delta); }
int Ren3grd::stepYSlice(int32_t delta) { return setSlice(1, ySlice ? ySlice->index + delta : delta); }
int Ren3grd::stepZSlice(int32_t delta) { return setSlice(2, zSlice ? zSlice->index + delta : delta); }

int Ren3grd::buildIsoSurfaces() {
    if (colorLut.stepped) return 3;
    if (applyIndicatorMask() != 0) return 3;
    // Both refusals come first, so they leave a set attached earlier in place. From here the new
    // set stays attached even when its build returns a failure.
    isoSurfaces = std::make_unique<IsoSurfaceSet>();
    return isoSurfaces->build(*this, colorLut, cutBox);
}

int Ren3grd::createVolumeTextures() {
    if (colorLut.stepped) return 3;
    if (!volume) volume = std::make_unique<VolumeTextureSet>();
    return 0;
}

// ---- Questions ----------------------------------------------------------------------------

double Ren3grd::enclosedVolume() {
    // A left-handed frame turns the determinant negative; a volume is not.
    double cell = std::fabs(determinant());
    if (isoSurfaces) return cell * isoSurfaces->enclosedVolume();
    // The cache is not built here, so voxel blocks yield -1 until voxelColors has run.
    if (!voxelBlocks || !colors) return -1.0;
    refreshBlockLut();
    return cell * measureVoxelVolume(*colors, blockLut, cutBox);
}

double Ren3grd::pick(const double point[3], const double ray[3]) {
    updateMatrix();
    // render draws z negated for a downward z unit: undo that first, so that the ray meets
    // what was drawn.
    double zSign = zUnit.isDownward() ? -1.0 : 1.0;
    const double start[3] = {point[0], point[1], zSign * point[2]};
    // The ray's start and the point at t = 1 both go through the affine index transform and are
    // then subtracted, which cancels the translation. Such a map keeps the ray parameter, so the t
    // found in index space also holds for point + t ray.
    const double end[3] = {point[0] + ray[0], point[1] + ray[1], zSign * (point[2] + ray[2])};
    float origin[3], direction[3];
    for (int row = 0; row < 3; ++row) {
        const double* m = modelToIndex[row];
        double a = m[0] * start[0] + m[1] * start[1] + m[2] * start[2] + m[3];
        double b = m[0] * end[0] + m[1] * end[1] + m[2] * end[2] + m[3];
        origin[row] = static_cast<float>(a);
        direction[row] = static_cast<float>(b) - static_cast<float>(a);
    }
    double t = HUGE_VAL;
    if (isoSurfaces) {
        t = isoSurfaces->pick(origin, direction);
    } else if (voxelBlocks && colors) {
        refreshBlockLut();
        t = pickVoxelFaces(*colors, blockLut, cutBox, origin, direction);
    }
    // Slices and volume textures add no hit.
    for (auto* slice : {&xSlice, &ySlice, &zSlice}) {
        if (*slice) t = std::min(t, noHit(origin, direction));
    }
    return t;
}

// ---- Node values and the indicator grid ---------------------------------------------------

float* Ren3grd::valueAt(int32_t x, int32_t y, int32_t z) {
    auto* floats = dynamic_cast<Grid32*>(values.get());
    if (floats == nullptr || x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) return nullptr;
    // x runs fastest, then y, then z: in a 10 x 5 x 3 grid node (2, 3, 1) is (1 * 5 + 3) * 10 + 2
    // = 82. The operands are widened first so that a large grid does not overflow int32_t; the
    // size test below covers values that are not loaded.
    size_t at = (static_cast<size_t>(z) * static_cast<size_t>(ny) + static_cast<size_t>(y)) * static_cast<size_t>(nx) +
                static_cast<size_t>(x);
    return at < floats->values.size() ? floats->values.data() + at : nullptr;
}

float* Ren3grd::layerValues(int32_t z) { return valueAt(0, 0, z); }

int Ren3grd::readBody(int removeMean) {
    int status = Grid3d::readBody(removeMean);
    if (status == 0) maskValues();
    return status;
}

void Ren3grd::maskValues() {
    if (!indicator) return;
    auto* floats = dynamic_cast<Grid32*>(values.get());
    if (floats == nullptr) return;
    ArrayQ<bool> selected;
    indicator->combinedSelection(selected);
    bool anyAttribute = !indicator->attributes.empty();
    uint64_t n = std::min<uint64_t>(floats->values.size(), indicator->codeCount());
    const unsigned short* codes = indicator->begin();
    bool changed = false;
    for (uint64_t i = 0; i < n; ++i) {
        unsigned short code = codes[i];
        bool keep = code != kIndicatorNoValue && (!anyAttribute || (code < selected.count() && selected[code]));
        // Nodes already null do not count as a change, so a mask without effect keeps the null
        // state and the cached range.
        if (keep || floats->values[i] == kGridHuge) continue;
        floats->values[i] = kGridHuge;
        changed = true;
    }
    if (changed) {
        floats->flags |= kGridNullsStale;
        floats->cachedMinimum = floats->cachedMaximum = kGridHuge;
    }
}

// Never masks by itself: it relies on the load going through readBody. A changed selection
// therefore has to drop the values first, which is what invalidateValues is for.
int Ren3grd::applyIndicatorMask() {
    // Every load masks (readBody): values held are masked already.
    if (values->count() > 0) return 0;
    return values->checkNotEmpty(0) != 0 ? 3 : 0;
}

int Ren3grd::voxelColors() {
    // A differing stamp only triggers the comparison: a table edit that leaves the value-to-index
    // mapping alike keeps the cache, and the stamp is noted so that the comparison is not repeated
    // each frame.
    if (colors && mappingCheckedStamp_ != colorLut.stamp) {
        // A new table: the cache holds indices of the old mapping only when the mapping changed.
        if (!cacheMapping_ || *cacheMapping_ != ColourIndexer(colorLut)) colors.reset();
        mappingCheckedStamp_ = colorLut.stamp;
    }
    if (colors) return 0;
    if (applyIndicatorMask() != 0) return 3;
    auto mapping = std::make_unique<ColourIndexer>(colorLut);
    auto cache = std::make_unique<VoxelUint8>(*this, *mapping);
    // The cache stays local until it is known to be valid, so a failure leaves colors null and the
    // next call tries again.
    if (!cache->valid()) return 3;
    cache->newStamp();
    colors = std::move(cache);
    cacheMapping_ = std::move(mapping);
    mappingCheckedStamp_ = colorLut.stamp;
    return 0;
}

// Dropping the cache makes the next voxelColors rebuild it with a new stamp, which in turn makes
// render reload the slices. The isosurface set is emptied but stays attached.
void Ren3grd::invalidateValues() {
    values->clearIfUnlocked();
    colors.reset();
    cacheMapping_.reset();
    if (isoSurfaces) isoSurfaces->clearSurfaces();
}

int Ren3grd::loadIndicatorGrid(const Ascii& path) {
    auto grid = std::make_unique<IndicatorGrid3d>(path);
    if (grid->status != kStatusFine) return 3;
    // Each refusal is also the last error, so that the command that asked can say why.
    if (grid->nx != nx || grid->ny != ny || grid->nz != nz) {
        // Equal totals would not do: masking pairs nodes by flat index, so a 10 x 20 layer against
        // a 20 x 10 one would null the wrong nodes. A refusal leaves an indicator attached before
        // untouched.
        setErrorText("Indicator grid resolution does not match the 3d grid");
        messageStream() << getErrorText() << errorMessage;
        return 3;
    }
    if (!sameSpace(*grid)) {
        setErrorText("Indicator grid space does not match the 3d grid");
        messageStream() << getErrorText() << errorMessage;
        return 3;
    }
    indicator = std::move(grid);
    invalidateValues();
    return 0;
}

void Ren3grd::dropIndicatorGrid() {
    // Nulled values cannot be restored in memory, so they have to be loaded afresh.
    indicator.reset();
    invalidateValues();
}

void Ren3grd::valueNames(const char* attributeName, Array<Ascii>& names) {
    names.setCount(0);
    IndicatorAttribute* attribute = indicator ? indicator->findAttribute(attributeName) : nullptr;
    if (attribute != nullptr) names.assign(attribute->names);
}

void Ren3grd::zoneSelection(Array<Ascii>& names) { valueNames("Zone", names); }
void Ren3grd::faultBlockSelection(Array<Ascii>& names) { valueNames("FaultBlock", names); }

int Ren3grd::setSelection(const char* attributeName, const uint8_t* flags, size_t count) {
    IndicatorAttribute* attribute = indicator ? indicator->findAttribute(attributeName) : nullptr;
    if (attribute == nullptr) return 3;
    attribute->setSelection(flags, count);
    invalidateValues();
    return 0;
}

int Ren3grd::setZoneSelection(const uint8_t* flags, size_t count) { return setSelection("Zone", flags, count); }
int Ren3grd::setFaultBlockSelection(const uint8_t* flags, size_t count) {
    return setSelection("FaultBlock", flags, count);
}

bool Ren3grd::isEntirelyNull() {
    if (values->checkNotEmpty(0) != 0) return false;
    // countNulls has to run before the all-null bit is read, since masking marks the null state
    // stale.
    if (values->flags & kGridNullsStale) values->countNulls();
    return (values->flags & kGridAllNull) != 0;
}

void Ren3grd::scanValueRange() {
    if (values->checkNotEmpty(0) != 0) return;
    auto* floats = dynamic_cast<Grid32*>(values.get());
    if (floats == nullptr) return;
    bool skipNulls = values->hasNulls();
    // Starting with the bounds reversed lets the first value set both. An entirely null grid keeps
    // them reversed, so its minimum remains kGridHuge and minValue scans again on the next call.
    float least = kGridHuge, greatest = -kGridHuge;
    for (float v : floats->values) {
        if (skipNulls && v == kGridHuge) continue;
        if (v > greatest) greatest = v;
        if (v < least) least = v;
    }
    valueMinimum = least;
    valueMaximum = greatest;
}

float Ren3grd::minValue() {
    if (valueMinimum == kGridHuge) scanValueRange();
    return valueMinimum;
}

float Ren3grd::maxValue() {
    // The minimum serves as the mark for both bounds, because a scan stores them together.
    if (valueMinimum == kGridHuge) scanValueRange();
    return valueMaximum;
}
