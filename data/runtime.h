// The small runtime of the model file libraries.
//
// The container and Space code here and everything in model/ allocate through MemAlloc and
// report through LogWrite. The runtime also holds the small float and double matrix and
// vector helpers used by the drawing code and the Space record, growable arrays with a move
// callback, plane records and the splice of circular lists.
//
// LogWrite ends the program at Error level and above. That is kept for the library's own
// internal errors (misuse by a caller, exhausted memory): readers of outside files never log
// at those levels; they fail with a status and the last-error store instead.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------
// Memory
// ---------------------------------------------------------------------------------------

// A new uninitialised block of size bytes (a size of 0 gives a valid 1-byte block). Never
// null: failure logs "Virtual memory failed, %d bytes requested" at Fatal Error level, which
// ends the program.
void* MemAlloc(size_t size);
// A new zero-filled block of size bytes; failure as MemAlloc.
void* MemAllocZero(size_t size);
// The block resized (contents kept up to the smaller size); a null block allocates. Failure
// as MemAlloc.
void* MemRealloc(void* block, size_t size);
// Frees a block from MemAlloc. Null logs "Trying to free a null pointer" at Warning level
// and frees nothing.
void MemFree(void* block);
// Frees a block when it is not null (no warning for null).
void MemFreeIf(void* block);
// A new copy of the text made with MemAlloc; null or an empty text gives null.
char* MemStrDup(const char* text);

// ---------------------------------------------------------------------------------------
// Diagnostics
// ---------------------------------------------------------------------------------------

enum : int {
    kLogDebug = 0x100,        // "Debug Information:" (never written: below the threshold)
    kLogInformation = 0x200,  // "Information:"
    kLogAttention = 0x300,    // "Attention:"
    kLogWarning = 0x400,      // "Warning:"
    kLogError = 0x500,        // "Error:" (ends the program)
    kLogFatal = 0x600         // "Fatal Error:" (ends the program)
};
// The program-wide threshold: a message is written only when its severity is above it.
constexpr int kLogThreshold = 256;

// The prefix of a severity (reduced to its bits 0xF00); "Strang Error:" for any other.
const char* LogPrefix(int severity);
// Writes the prefix directly followed by the formatted message ("No Info" for a null
// format) and a newline to standard error, when severity & 0xF00 is above the threshold.
// At kLogError and above the program then ends with exit code -1.
void LogWrite(int severity, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---------------------------------------------------------------------------------------
// Matrices and vectors
// ---------------------------------------------------------------------------------------
// 3 x 3 and 4 x 4 matrices for GL work are column-major (row r, column c at c * n + r). The
// n x n matrices of MatrixInvert and MatrixInvertD are row-major (r * n + c).

// Result of MatrixInvert and MatrixInvertD for a singular matrix.
constexpr int kMatrixSingular = 1024;

// Fills n 3 x 3 float identities; null allocates them (MemAlloc). Returns the matrices.
float* Matrix3Identity(float* matrices, int n);
// result = a * b (column-major 3 x 3); result may be a or b.
void Matrix3Mult(float* result, const float* a, const float* b);
// Inverts a copy of source into result (null: allocated as an identity). Returns result,
// or null when the source is singular (the partial inverse is never handed out; a result
// allocated here is freed again).
float* Matrix3Invert(float* result, const float* source);
// A 3 x 3 float matrix (null: allocated) whose third column is the axis, the second the
// axis crossed with the coordinate axis of its smallest component and the first the axis
// crossed with the second column; the columns are not normalised.
float* Matrix3FromAxis(float* result, const float* axis);

// Sets one 4 x 4 float identity.
void Matrix4fIdentity(float* matrix);
// Fills n 4 x 4 float identities; null allocates them. Returns the matrices.
float* Matrix4fIdentityN(float* matrices, int n);
// result = a * b (column-major 4 x 4); result may be a or b.
void Matrix4fMult(float* result, const float* a, const float* b);
// The transpose; result and source may be the same.
void Matrix4fTranspose(float* result, const float* source);
// As Matrix3Invert for 4 x 4.
float* Matrix4fInvert(float* result, const float* source);
// Transforms count points (x, y, z floats) in place by the row-major 3 x 4 affine matrix
// (x' = m0 x + m1 y + m2 z + m3, ...). Returns the position after the last point.
float* Matrix4fTransformVec3(const float* matrix, float* points, int count);

// Inverts the row-major n x n float matrix into result (Gauss-Jordan with scaled partial
// pivoting); the matrix is destroyed. 0, or kMatrixSingular after logging
// "MatrixInvert: Unable to invert matrix" at Warning level; result is then unusable.
// n must be 1 or more.
int MatrixInvert(float* result, float* matrix, int n);
// The same in double precision.
int MatrixInvertD(double* result, double* matrix, int n);

// 4 x 4 double matrices (row-major, as the Space record uses them).
// Sets the identity.
void MatrixIdentity(double* matrix);
// Applies the top three rows (rotation and translation) to count points (x, y, z doubles).
void MatrixTransformPoints(const double* matrix, double* points, int count);
// Transposes; destination may be the source.
void MatrixTranspose(double* destination, const double* source);
// Fill count 3 x 3 (4 x 4) double identities; null allocates them. Return the matrices.
double* MatrixD3Create(double* matrices, int count);
double* MatrixD4Create(double* matrices, int count);
// Invert a copy of a 3 x 3 (4 x 4) double matrix into result (null: allocated as an
// identity). Return result, or null when the source is singular (a result allocated here is
// freed again; a given result holds no usable values).
double* MatrixD3Invert(double* result, const double* source);
double* MatrixD4Invert(double* result, const double* source);
// Other names the grid library uses for the 4 x 4 double operations.
inline double* Matrix4dInvert(double* result, const double* source) { return MatrixD4Invert(result, source); }
inline void Matrix4dTranspose(double* result, const double* source) { MatrixTranspose(result, source); }

// The length of a 3-vector.
float Vec3Length(const float* v);
// Scales v to length 1 and returns the old length; a zero vector becomes (0, 0, 1) and 0 is
// returned.
float Vec3Normalize(float* v);
// The same in 2-D; a zero vector becomes (1, 0).
float Vec2Normalize(float* v);
// result = (wp p + wq q) / (wp + wq); wp = 0 gives q, wq = 0 gives p, both 0 the midpoint.
void Vec3WeightedMid(float* result, const float* p, float wp, const float* q, float wq);
void Vec2WeightedMid(float* result, const float* p, float wp, const float* q, float wq);
// Pseudo-angle in (0, 8] of the direction to - from (of -to when from is null), growing
// clockwise from +y: +x 2, -y 4, -x 6, +y 8.
float Vec2PseudoAngle(const float* from, const float* to);
// The point of the segment p1 p2 nearest to q.
void Seg2ClosestPoint(float* result, const float* p1, const float* p2, const float* q);
// The same, under the name the grid library uses (segment p q, point s).
inline void Vec2ProjectOnSegment(float* result, const float* p, const float* q, const float* s) {
    Seg2ClosestPoint(result, p, q, s);
}

// ---------------------------------------------------------------------------------------
// Growable arrays
// ---------------------------------------------------------------------------------------

struct DynArray;
// Called after the items moved to a new block: the array, the new items, the old items
// (still readable during the call, freed after it) and the count. Non-zero reports failure.
using DynArrayMoveFn = int (*)(DynArray* array, void* newItems, void* oldItems, uint32_t count);

struct DynArray {
    DynArrayMoveFn move;
    void* items;
    uint32_t count;
    uint32_t capacity;     // in elements
    uint16_t elementSize;  // in bytes
};

// The default move callback: returns 0 (success).
int ZeroStub(DynArray* array, void* newItems, void* oldItems, uint32_t count);
// n empty arrays (null: allocated) with the callback (null: ZeroStub) and element size.
// Returns the arrays.
DynArray* DynArrayInit(DynArray* arrays, DynArrayMoveFn move, uint16_t elementSize, int n);
// Appends n zeroed elements and returns the first of them. When count + n exceeds the
// capacity, the capacity becomes ((count + n) * 1.15 | 0xFF) + 1 and the items are
// reallocated; when they moved and there were items before, the move callback runs.
// Null when the move callback failed: the items then stay in their new block with the old
// count (nothing appended). Null too for a count that would pass 2^32 - 1 elements.
void* DynArrayGrow(DynArray* array, uint32_t n);
// Frees each array's items and resets it empty with ZeroStub (the element size is kept).
void DynArrayFree(DynArray* arrays, int n);
// The element at index i (no check).
inline void* DynArrayAt(const DynArray* array, uint32_t i) {
    return static_cast<char*>(array->items) + static_cast<size_t>(i) * array->elementSize;
}

// ---------------------------------------------------------------------------------------
// Planes and rings
// ---------------------------------------------------------------------------------------

// The plane a x + b y + c z = d.
struct Plane {
    float a, b, c, d;
};

// n zeroed plane records (null: allocated). Returns them.
Plane* PlaneCreate(Plane* planes, int n);
// Frees planes allocated by PlaneCreate.
void PlaneFree(Plane* plane);
// The signed distance a x + b y + c z - d of the point.
float PlaneDistance(const Plane* plane, const float* point);
// Negates all four values (the same plane, seen from the other side).
void PlaneNegate(Plane* plane);

// A node of a circular doubly linked list; a single node is a ring by pointing to itself.
// Records kept in rings begin with these two links.
struct RingNode {
    RingNode* prev;
    RingNode* next;
};
// Makes a node a ring of its own.
inline void RingInit(RingNode* node) { node->prev = node->next = node; }
// Joins q's ring into p's ring just before p (a single node q is appended at the end of
// p's ring, p being its head).
void RingSplice(RingNode* p, RingNode* q);
