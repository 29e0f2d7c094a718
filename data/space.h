// The Space record: where a model, grid or data file lies.
//
// A Space holds a bounding box in world coordinates, the units of x/y and z, the z datum,
// the map projection (code, zone, ellipsoid and 15 parameters) and a frame: an axis-aligned
// box (kind 0), a box rotated about the vertical (kind 1) or a general 3D frame given by an
// origin and three axis vectors (kind 2). It is a plain value, copied whole.
//
// The run keeps one reference projection: the first file checked by SpaceCheckProjection
// sets it, every SpaceReset starts a new Space in it, and later files are compared with it.
// The on-file block of a Space is in data/space_block.h.
#pragma once

#include <cmath>
#include <cstdint>

// ---------------------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------------------

enum : int { kFrameBox = 0, kFrameRotated = 1, kFrame3d = 2 };
// Flag bit: the Space has no z range (a 2D box).
constexpr uint32_t kSpaceNoZ = 0x1;
// Number of projection parameters.
constexpr int kProjParamCount = 15;
// Indices of the projection parameters.
enum : int {
    kProjSemiMajor = 0,        // Semi_major_axis, or Radius of an equivalent sphere
    kProjSemiMinor = 1,        // Semi_minor_axis (0 or less: a sphere)
    kProjFirstParallel = 2,    // 1st_Standard_Parallel, or Scale_Factor_at_Central_Meridian
    kProjSecondParallel = 3,   // 2nd_Standard_Parallel, or Azimuth_of_Initial_Line
    kProjCentralMeridian = 4,  // Central_Meridian, or Longitude_Directed_Straight_Down
    kProjLatitudeOrigin = 5,   // Latitude_of_Origin, or Latitude_of_True_Scale
    kProjFalseEasting = 6,
    kProjFalseNorthing = 7,
    kProjSkewAngle = 8         // Angle_from_Rectified_to_Skew
};

struct Space {
    double xmin, xmax, ymin, ymax, zmin, zmax;  // -HUGE_VAL / +HUGE_VAL when unset
    int32_t xyUnits;                            // unit code, -1 unknown
    int32_t zUnits;                             // unit code, bit 0x1000 depth; -1 unknown
    double zDatum;                              // above mean sea level; HUGE_VAL unset
    int32_t projection;                         // projection code, -1 local or unknown
    int32_t zone;                               // UTM or State Plane zone
    int32_t ellipsoid;                          // ellipsoid code, -1 unknown
    double projParams[kProjParamCount];
    int32_t frameKind;                          // kFrameBox, kFrameRotated, kFrame3d
    // Kind 1: origin x, origin y, width, height, angle (radians, clockwise seen from above).
    // Kind 2: origin x, y, z, then the first, second and third axis vectors.
    double frame[12];
    uint32_t flags;                             // kSpaceNoZ
};

// The unit-code bit that marks a depth (positive downward) z unit.
constexpr int32_t kDepthUnitFlag = 0x1000;

// ---------------------------------------------------------------------------------------
// Setters (keep false: the Space is first reset with SpaceReset)
// ---------------------------------------------------------------------------------------

// Box unset on all three axes, both units -1, z datum HUGE_VAL, frame kind 0, flags 0,
// then the reference projection applied (ProjReferenceApply). The frame values are left.
void SpaceReset(Space* space);
void SpaceCopy(Space* destination, const Space* source);
// Sets the x/y box and kSpaceNoZ; z as it was.
void SpaceSetXY(Space* space, double xmin, double xmax, double ymin, double ymax, bool keep);
// zmax > zmin: all six bounds (flags untouched); otherwise as SpaceSetXY.
void SpaceSetBox(Space* space, double xmin, double xmax, double ymin, double ymax, double zmin, double zmax,
                 bool keep);
// Angle exactly 0: the plain box and kSpaceNoZ, frame kind unchanged. Any other angle:
// kSpaceNoZ, frame kind 1 with the five values, bounding box derived.
void SpaceSetRotated(Space* space, double x0, double y0, double width, double height, double angle, bool keep);
// SpaceSetRotated, then zmin = z0, zmax = z0 + zExtent, and all flags cleared.
void SpaceSetRotated3d(Space* space, double x0, double y0, double z0, double width, double height, double zExtent,
                       double angle, bool keep);
// Clears kSpaceNoZ; positive axis-aligned axes become SpaceSetBox; otherwise frame kind 2
// with the twelve values and the bounding box derived (nothing reset then, whatever keep
// says). axes: first, second, third axis vectors (9 doubles).
void SpaceSetFrame(Space* space, double x0, double y0, double z0, const double* axes, bool keep);

// ---------------------------------------------------------------------------------------
// Getters (null out-pointers are skipped; result 1 and nothing written for an unsuitable
// frame kind)
// ---------------------------------------------------------------------------------------

int SpaceGetBox(const Space* space, double* xmin, double* xmax, double* ymin, double* ymax);
int SpaceGetBox3d(const Space* space, double* xmin, double* xmax, double* ymin, double* ymax, double* zmin,
                  double* zmax);
int SpaceGetRotated(const Space* space, double* x0, double* y0, double* width, double* height, double* angle);
int SpaceGetRotated3d(const Space* space, double* x0, double* y0, double* z0, double* width, double* height,
                      double* zExtent, double* angle);
double SpaceGetXLength(const Space* space);
double SpaceGetYLength(const Space* space);
double SpaceGetZLength(const Space* space);
int SpaceGetCenter(const Space* space, double* x, double* y, double* z);
// True when the Space has a z range (not kSpaceNoZ and zmin set).
bool SpaceHasZ(const Space* space);

// ---------------------------------------------------------------------------------------
// Unit cube
// ---------------------------------------------------------------------------------------

// The row-major 3 x 4 affine map from unit coordinates (0..1 on each axis) to world
// coordinates. 0, or 1 for an unknown frame kind.
int SpaceGetMatrix(const Space* space, double* matrix);
// The inverse map, world to unit coordinates. 0; 1 for an unknown frame kind or a degenerate
// frame (zero width, height or z extent, or axes that span no volume): then nothing usable
// is written.
int SpaceGetInvMatrix(const Space* space, double* matrix);
// The eight corners: corner i takes the first axis for bit 0, the second for bit 1, the
// third for bit 2. 0, or 1 for an unknown frame kind.
int SpaceGetCorners(const Space* space, double* x, double* y, double* z);
// Transforms points in place to unit coordinates (2D map when z is null); points whose x is
// null (within 1e15 of 1e20) are left. 0, or 1 when the frame cannot be inverted (nothing
// changed).
int SpacePointsToUnit(const Space* space, double* x, double* y, double* z, int count);
// Derives the bounding box from a kind 1 or 2 frame; nothing for kind 0.
void SpaceBoundsUpdate(Space* space);
// Parses "n,n,n,..." (4, 5, 6, 7 or 12 numbers; angles in degrees). 0 when accepted, 1
// otherwise (another count, or a non-positive x, y or set z length).
int SpaceParse(Space* space, const char* text, bool keep);

// ---------------------------------------------------------------------------------------
// Reference projection
// ---------------------------------------------------------------------------------------

// Forgets the reference: no name, projection, units and ellipsoid -1, zone and parameters 0.
void ProjReferenceReset();
// Copies the reference's projection, x/y units, z units, zone, ellipsoid and parameters.
void ProjReferenceApply(Space* space);
// The reference's file name, or null before the first check.
const char* ProjReferenceName();
// The reference's attributes as a Space (box unset).
void ProjReferenceGet(Space* space);
// True when the units are equal; against a State Plane reference feet (2) and US survey
// feet (68) are compatible too.
bool SpaceUnitsCompatible(int referenceUnits, int spaceUnits);
// Compares the Space with the reference, completing what either lacks. 1 when they agree,
// 0 when not; *message (when given) points at the message buffer, empty or holding the
// reason (or the elevation/depth notice when allowMix let it through).
int SpaceCheckProjection(Space* space, const char* fileName, const char** message, bool allowMix);
