// The faces model library's runtime: memory, diagnostics, matrices, growable arrays, planes
// and rings.
#include "data/runtime.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/program_lines.h"

// ---------------------------------------------------------------------------------------
// Memory
// ---------------------------------------------------------------------------------------

void* MemAlloc(size_t size) {
    // A request for 0 bytes is raised to 1 because malloc(0) may return null, which the check
    // below would take for exhausted memory and end the program.
    void* block = std::malloc(size ? size : 1);
    if (!block) LogWrite(kLogFatal, "Virtual memory failed, %zu bytes requested", size);
    return block;
}

void* MemAllocZero(size_t size) {
    void* block = std::calloc(1, size ? size : 1);
    if (!block) LogWrite(kLogFatal, "Virtual memory failed, %zu bytes requested", size);
    return block;
}

void* MemRealloc(void* block, size_t size) {
    // With a size of 0, realloc may free the block and return null, so at least 1 byte is
    // requested here too. The old pointer must not be used afterwards, as the block may have
    // moved.
    void* moved = std::realloc(block, size ? size : 1);
    if (!moved) LogWrite(kLogFatal, "Virtual memory failed, %zu bytes requested", size);
    return moved;
}

void MemFree(void* block) {
    if (!block) {
        LogWrite(kLogWarning, "Trying to free a null pointer");
        return;
    }
    std::free(block);
}

void MemFreeIf(void* block) {
    std::free(block);
}

char* MemStrDup(const char* text) {
    if (!text || !*text) return nullptr;
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MemAlloc(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// ---------------------------------------------------------------------------------------
// Diagnostics
// ---------------------------------------------------------------------------------------

const char* LogPrefix(int severity) {
    // Only bits 8 to 11 select the prefix, so a severity of 0x412 still reads as a warning.
    switch (severity & 0xF00) {
        case kLogDebug: return "Debug Information:";
        case kLogInformation: return "Information:";
        case kLogAttention: return "Attention:";
        case kLogWarning: return "Warning:";
        case kLogError: return "Error:";
        case kLogFatal: return "Fatal Error:";
        default: return "Strang Error:";
    }
}

void LogWrite(int severity, const char* format, ...) {
    int level = severity & 0xF00;
    // The threshold equals the debug level and the test includes equality, so debug messages stop
    // here, as does a severity whose masked level is 0, for example 5.
    if (kLogThreshold >= level) return;
    // One write per message so that lines of several threads do not interleave.
    char buffer[2048];
    int used = std::snprintf(buffer, sizeof buffer, "%s", LogPrefix(severity));
    if (format) {
        va_list args;
        va_start(args, format);
        // The message starts right after the prefix, at offset used. After "Error:" (6 characters)
        // the limit is 2048 - 6 - 1 = 2041 bytes including the terminator; a longer message is cut
        // rather than written past the buffer.
        std::vsnprintf(buffer + used, sizeof buffer - used - 1, format, args);
        va_end(args);
    } else {
        std::snprintf(buffer + used, sizeof buffer - used - 1, "No Info");
    }
    // Through the one sink: what the message holds of a file (its name, a field) reaches the
    // terminal as letters, never as a control it obeys.
    platformWriteStandardErrorText(buffer);
    // The allocation functions rely on this exit: they return their pointer without another check,
    // so a fatal message must not come back to them.
    if (level >= kLogError) std::exit(-1);
}

// ---------------------------------------------------------------------------------------
// Matrix inversion
// ---------------------------------------------------------------------------------------

namespace {

// Gauss-Jordan elimination on a row-major n x n matrix; the pivot of each column is the row
// with the largest element relative to the rest of its row (a later row wins a tie).
template <typename T>
int invertMatrix(T* result, T* a, int n) {
    // This return logs nothing, unlike the singular case further down.
    if (n < 1) return kMatrixSingular;
    // The result starts as the identity and receives every row operation applied to a. Once a is
    // reduced to the identity, the result holds the inverse. The two arrays must therefore not
    // overlap.
    for (int i = 0; i < n * n; ++i) result[i] = 0;
    for (int i = 0; i < n; ++i) result[i * n + i] = 1;
    auto swapRows = [n](T* m, int r1, int r2) {
        for (int c = 0; c < n; ++c) {
            T t = m[r1 * n + c];
            m[r1 * n + c] = m[r2 * n + c];
            m[r2 * n + c] = t;
        }
    };
    bool singular = false;
    // The last column is left out because no rows lie below it to eliminate; its pivot is tested
    // after the loop. For n = 1 the loop does not run at all.
    for (int d = 0; d < n - 1 && !singular; ++d) {
        int pivot = d;
        T best = -1;
        for (int k = d; k < n; ++k) {
            // Starting at 1 keeps the division defined when the rest of the row is zero. For the
            // rows (4, 7) and (3, 0) the values are 4 / 8 = 0.5 and 3 / 1 = 3, so the second row
            // becomes the pivot although its entry is smaller.
            T rest = 1;
            for (int j = d + 1; j < n; ++j) rest += std::fabs(a[k * n + j]);
            T value = std::fabs(a[k * n + d]) / rest;
            if (value >= best) {
                best = value;
                pivot = k;
            }
        }
        // best is 0 when all candidates in the column are zero, and stays at -1 when all of them
        // are NaN, since a comparison with NaN is false.
        if (!(best > 0)) {  // also catches NaN
            singular = true;
            break;
        }
        if (pivot != d) {
            swapRows(a, pivot, d);
            swapRows(result, pivot, d);
        }
        T diagonal = a[d * n + d];
        for (int k = d + 1; k < n; ++k) {
            T factor = a[k * n + d] / diagonal;
            if (factor == 0) continue;
            // Columns left of d are already eliminated in this row, so a is updated from d on. The
            // result has no such zero pattern after row swaps and needs its full row updated.
            for (int j = d; j < n; ++j) a[k * n + j] -= factor * a[d * n + j];
            for (int j = 0; j < n; ++j) result[k * n + j] -= factor * result[d * n + j];
        }
    }
    // Zero is caught here. NaN compares unequal to 0 and passes, so the finite test on the next
    // line is needed for it and for infinity.
    if (!singular && !(a[(n - 1) * n + (n - 1)] != 0)) singular = true;
    if (!singular && !std::isfinite(a[(n - 1) * n + (n - 1)])) singular = true;
    if (singular) {
        LogWrite(kLogWarning, "MatrixInvert: Unable to invert matrix");
        return kMatrixSingular;
    }
    // Back substitution runs from the last row up, so row d is final before it is subtracted from
    // the rows above. For the rows (2, 1) and (0, 4), the result's second row becomes (0, 0.25),
    // its first row (1, -0.25), and after division by 2 (0.5, -0.125).
    for (int d = n - 1; d >= 0; --d) {
        T diagonal = a[d * n + d];
        for (int j = 0; j < n; ++j) result[d * n + j] /= diagonal;
        for (int j = d; j < n; ++j) a[d * n + j] /= diagonal;
        for (int k = 0; k < d; ++k) {
            T factor = a[k * n + d];
            if (factor == 0) continue;
            for (int j = 0; j < n; ++j) result[k * n + j] -= factor * result[d * n + j];
            // Row d has only its diagonal left by now, so clearing this one entry is the whole
            // effect of the subtraction on a.
            a[k * n + d] = 0;
        }
    }
    return 0;
}

// Inverts a copy of a column-major (or row-major: inversion commutes with transposition)
// n x n matrix; a missing result is allocated, and freed again on failure.
template <typename T>
T* invertCopy(T* result, const T* source, int n) {
    // The buffer has room for a 4 x 4 matrix, so n must not exceed 4. Working on a copy keeps the
    // source intact while invertMatrix destroys its input, and lets result and source be the same
    // array.
    T work[16];
    std::memcpy(work, source, sizeof(T) * n * n);
    bool allocated = false;
    if (!result) {
        result = static_cast<T*>(MemAlloc(sizeof(T) * n * n));
        allocated = true;
    }
    if (invertMatrix(result, work, n) != 0) {
        // A matrix supplied by the caller is left to the caller, though its contents have been
        // overwritten by then.
        if (allocated) MemFree(result);
        return nullptr;
    }
    return result;
}

}  // namespace

int MatrixInvert(float* result, float* matrix, int n) { return invertMatrix(result, matrix, n); }
int MatrixInvertD(double* result, double* matrix, int n) { return invertMatrix(result, matrix, n); }

// ---------------------------------------------------------------------------------------
// Float matrices
// ---------------------------------------------------------------------------------------

float* Matrix3Identity(float* matrices, int n) {
    if (n < 1) n = 1;
    if (!matrices) matrices = static_cast<float*>(MemAlloc(sizeof(float) * 9 * n));
    for (int m = 0; m < n; ++m) {
        float* p = matrices + 9 * m;
        // Indices 0, 4 and 8 are the diagonal, the same in row-major and column-major order.
        for (int i = 0; i < 9; ++i) p[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    }
    return matrices;
}

void Matrix3Mult(float* result, const float* a, const float* b) {
    float out[9];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            float sum = 0;
            // Row r of a times column c of b. The sums go to a local array because writing
            // straight into a result that is also a or b would change values still to be read.
            for (int k = 0; k < 3; ++k) sum += a[k * 3 + r] * b[c * 3 + k];
            out[c * 3 + r] = sum;
        }
    std::memcpy(result, out, sizeof out);
}

float* Matrix3Invert(float* result, const float* source) { return invertCopy(result, source, 3); }

float* Matrix3FromAxis(float* result, const float* axis) {
    if (!result) result = static_cast<float*>(MemAlloc(sizeof(float) * 9));
    float x = axis[0], y = axis[1], z = axis[2];
    float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    float second[3];
    // The second column is the coordinate axis of the smallest component crossed with the given
    // axis. Choosing the smallest keeps the two larger components, so the column is non-zero for a
    // non-zero axis. Ties fall through to the later branches: (0, 0, 1) takes the last one.
    if (ax > az && ay > az) {  // z smallest
        second[0] = -y; second[1] = x; second[2] = 0;
    } else if (ax > ay) {  // y smallest
        second[0] = z; second[1] = 0; second[2] = -x;
    } else {  // x smallest
        second[0] = 0; second[1] = -z; second[2] = y;
    }
    // This is the axis crossed with the second column. For the axis (0, 0, 1) the columns are (1,
    // 0, 0), (0, -1, 0) and (0, 0, 1), a left-handed set.
    float first[3] = {y * second[2] - z * second[1], z * second[0] - x * second[2],
                      x * second[1] - y * second[0]};
    for (int i = 0; i < 3; ++i) {
        result[i] = first[i];
        result[3 + i] = second[i];
        // The axis is read again here after earlier elements of the result were written, so it
        // must not lie in the result's first two columns.
        result[6 + i] = axis[i];
    }
    return result;
}

void Matrix4fIdentity(float* matrix) {
    for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

float* Matrix4fIdentityN(float* matrices, int n) {
    if (n < 1) n = 1;
    if (!matrices) matrices = static_cast<float*>(MemAlloc(sizeof(float) * 16 * n));
    for (int m = 0; m < n; ++m) Matrix4fIdentity(matrices + 16 * m);
    return matrices;
}

void Matrix4fMult(float* result, const float* a, const float* b) {
    float out[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
    std::memcpy(result, out, sizeof out);
}

void Matrix4fTranspose(float* result, const float* source) {
    float out[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[c * 4 + r] = source[r * 4 + c];
    std::memcpy(result, out, sizeof out);
}

float* Matrix4fInvert(float* result, const float* source) { return invertCopy(result, source, 4); }

float* Matrix4fTransformVec3(const float* m, float* points, int count) {
    for (int i = 0; i < count; ++i, points += 3) {
        // The point is copied first because each output needs all three old coordinates. The
        // translation is read from m[3], m[7] and m[11]; a column-major matrix keeps it in
        // elements 12 to 14 and has to go through Matrix4fTranspose first.
        float x = points[0], y = points[1], z = points[2];
        points[0] = m[0] * x + m[1] * y + m[2] * z + m[3];
        points[1] = m[4] * x + m[5] * y + m[6] * z + m[7];
        points[2] = m[8] * x + m[9] * y + m[10] * z + m[11];
    }
    return points;
}

// ---------------------------------------------------------------------------------------
// Double matrices
// ---------------------------------------------------------------------------------------

void MatrixIdentity(double* matrix) {
    for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void MatrixTransformPoints(const double* m, double* points, int count) {
    // The bottom row of the matrix is not read and there is no division by w, so only affine
    // matrices give the full transformation.
    for (int i = 0; i < count; ++i, points += 3) {
        double x = points[0], y = points[1], z = points[2];
        points[0] = m[0] * x + m[1] * y + m[2] * z + m[3];
        points[1] = m[4] * x + m[5] * y + m[6] * z + m[7];
        points[2] = m[8] * x + m[9] * y + m[10] * z + m[11];
    }
}

void MatrixTranspose(double* destination, const double* source) {
    double out[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[c * 4 + r] = source[r * 4 + c];
    std::memcpy(destination, out, sizeof out);
}

double* MatrixD3Create(double* matrices, int count) {
    if (count < 1) count = 1;
    if (!matrices) matrices = static_cast<double*>(MemAlloc(sizeof(double) * 9 * count));
    for (int m = 0; m < count; ++m)
        for (int i = 0; i < 9; ++i) matrices[9 * m + i] = (i % 4 == 0) ? 1.0 : 0.0;
    return matrices;
}

double* MatrixD4Create(double* matrices, int count) {
    if (count < 1) count = 1;
    if (!matrices) matrices = static_cast<double*>(MemAlloc(sizeof(double) * 16 * count));
    for (int m = 0; m < count; ++m) MatrixIdentity(matrices + 16 * m);
    return matrices;
}

double* MatrixD3Invert(double* result, const double* source) { return invertCopy(result, source, 3); }
double* MatrixD4Invert(double* result, const double* source) { return invertCopy(result, source, 4); }

// ---------------------------------------------------------------------------------------
// Vectors
// ---------------------------------------------------------------------------------------

float Vec3Length(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

float Vec3Normalize(float* v) {
    float length = Vec3Length(v);
    // The zero case is handled apart because dividing by the length would give NaN; callers get a
    // unit vector either way and can tell the case by the returned 0.
    if (length == 0) {
        v[0] = 0; v[1] = 0; v[2] = 1;
        return 0;
    }
    v[0] /= length; v[1] /= length; v[2] /= length;
    return length;
}

float Vec2Normalize(float* v) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (length == 0) {
        v[0] = 1; v[1] = 0;
        return 0;
    }
    v[0] /= length; v[1] /= length;
    return length;
}

namespace {
void weightedMid(float* result, const float* p, float wp, const float* q, float wq, int dims) {
    // A single zero weight below copies the other point exactly, without rounding. Otherwise the
    // weights must not cancel out, as their sum is the divisor. Both may be negative: the signs
    // cancel, which Seg2ClosestPoint relies on.
    if (wp == 0 && wq == 0) wp = wq = 1;
    float sum = wp + wq;
    for (int i = 0; i < dims; ++i) {
        if (wp == 0) result[i] = q[i];
        else if (wq == 0) result[i] = p[i];
        else result[i] = (wp * p[i] + wq * q[i]) / sum;
    }
}
}  // namespace

void Vec3WeightedMid(float* result, const float* p, float wp, const float* q, float wq) {
    weightedMid(result, p, wp, q, wq, 3);
}
void Vec2WeightedMid(float* result, const float* p, float wp, const float* q, float wq) {
    weightedMid(result, p, wp, q, wq, 2);
}

float Vec2PseudoAngle(const float* from, const float* to) {
    float dx = from ? to[0] - from[0] : -to[0];
    float dy = from ? to[1] - from[1] : -to[1];
    float ax = std::fabs(dx), ay = std::fabs(dy);
    float larger = ax > ay ? ax : ay;
    // t is the smaller component over the larger, from 0 on an axis to 1 on a diagonal, so each
    // eighth of a turn spans 1 without trigonometry. The value suits ordering directions, not
    // measuring angles. The zero direction gets t = 0 and ends up as 4.
    float t = larger > 0 ? (ax < ay ? ax : ay) / larger : 0;
    // In each quadrant t is added when moving away from an axis and subtracted when approaching
    // the next one, which keeps the value rising. Clockwise, (1, 1) gives 1, (2, 1) gives 1.5, (1,
    // -1) gives 3, (-1, -1) gives 5 and (-1, 1) gives 7.
    if (dx > 0 && dy > 0) return ax <= ay ? t : 2 - t;
    if (dx > 0) return ax > ay ? 2 + t : 4 - t;
    if (dy <= 0) return ax <= ay ? 4 + t : 6 - t;
    return ax > ay ? 6 + t : 8 - t;
}

void Seg2ClosestPoint(float* result, const float* p1, const float* p2, const float* q) {
    float vx = p2[0] - p1[0], vy = p2[1] - p1[1];
    // d and e are the projections of q on the segment direction, measured from p2 and from p1.
    // Between the ends d is negative and e positive; equal signs mean q projects outside the
    // segment.
    float d = vx * (q[0] - p2[0]) + vy * (q[1] - p2[1]);
    float e = vx * (q[0] - p1[0]) + vy * (q[1] - p1[1]);
    if (d * e > 0) {
        d = std::fabs(d);
        e = std::fabs(e);
        if (e > d) {
            d = 0;  // beyond p2
        } else {
            e = 0;  // before p1
        }
    }
    // With p1 = (0, 0), p2 = (4, 0) and q = (1, 3), d is -12 and e is 4, so the weights are -12
    // and -4 and the result is (1, 0). A weight zeroed above selects the other end exactly. If p1
    // equals p2, both weights are 0 and the midpoint is that same point.
    Vec2WeightedMid(result, p1, d, p2, -e);
}

// ---------------------------------------------------------------------------------------
// Growable arrays
// ---------------------------------------------------------------------------------------

int ZeroStub(DynArray*, void*, void*, uint32_t) { return 0; }

DynArray* DynArrayInit(DynArray* arrays, DynArrayMoveFn move, uint16_t elementSize, int n) {
    if (n < 1) n = 1;
    if (!arrays) arrays = static_cast<DynArray*>(MemAlloc(sizeof(DynArray) * n));
    for (int i = 0; i < n; ++i) {
        arrays[i].move = move ? move : ZeroStub;
        // An existing items pointer is overwritten, not freed, so an array in use must go through
        // DynArrayFree first.
        arrays[i].items = nullptr;
        arrays[i].count = 0;
        arrays[i].capacity = 0;
        arrays[i].elementSize = elementSize;
    }
    return arrays;
}

void* DynArrayGrow(DynArray* array, uint32_t n) {
    // The sum is formed in 64 bits so that it cannot wrap; a count above 0xFFFFFF00 is then
    // refused before the array is changed.
    uint64_t wanted = static_cast<uint64_t>(array->count) + n;
    if (wanted == 0 && !array->items) wanted = 1;  // an empty grow still hands out a position
    if (wanted > 0xFFFFFF00u) return nullptr;
    size_t size = array->elementSize;
    if (wanted > array->capacity) {
        // The spare 15 percent keeps repeated appends from copying each time, and the bit steps
        // round up to a multiple of 256. One wanted element gives a capacity of 256; 1000 give
        // about 1150, rounded up to 1280.
        uint64_t capacity = (static_cast<uint64_t>(static_cast<double>(wanted) * 1.15) | 0xFF) + 1;
        if (capacity > 0xFFFFFFFFu) capacity = 0xFFFFFFFFu;
        // A fresh block: the old items stay readable while the move callback runs.
        void* old = array->items;
        void* items = MemAlloc(static_cast<size_t>(capacity) * size);
        if (old) std::memcpy(items, old, static_cast<size_t>(array->count) * size);
        // The new block is installed before the callback runs, so the callback can already reach
        // the items through the array. Element pointers a caller kept from before a growth are
        // invalid afterwards.
        array->items = items;
        array->capacity = static_cast<uint32_t>(capacity);
        int moveFailed = 0;
        if (old && array->count > 0) {
            DynArrayMoveFn move = array->move ? array->move : ZeroStub;
            // The items were copied byte for byte, so anything that points into the old block
            // still does; the callback is the chance to correct it while both blocks exist.
            moveFailed = move(array, items, old, array->count);
        }
        std::free(old);
        if (moveFailed) return nullptr;
    }
    char* first = static_cast<char*>(array->items) + static_cast<size_t>(array->count) * size;
    // MemAlloc leaves spare capacity uninitialised, so new elements are cleared at each append,
    // whether or not the block has just grown.
    if (n > 0 && size > 0) std::memset(first, 0, static_cast<size_t>(n) * size);
    array->count += n;
    return first;
}

void DynArrayFree(DynArray* arrays, int n) {
    // Only the items are freed. Array records that DynArrayInit allocated remain and need a
    // MemFree of their own.
    for (int i = 0; i < n; ++i) {
        std::free(arrays[i].items);
        arrays[i].items = nullptr;
        arrays[i].count = 0;
        arrays[i].capacity = 0;
        arrays[i].move = ZeroStub;
    }
}

// ---------------------------------------------------------------------------------------
// Planes and rings
// ---------------------------------------------------------------------------------------

Plane* PlaneCreate(Plane* planes, int n) {
    if (n < 1) n = 1;
    if (!planes) planes = static_cast<Plane*>(MemAlloc(sizeof(Plane) * n));
    // A zeroed plane has no normal: PlaneDistance gives 0 for any finite point until the values
    // are filled in.
    for (int i = 0; i < n; ++i) planes[i] = Plane{0, 0, 0, 0};
    return planes;
}

void PlaneFree(Plane* plane) { MemFree(plane); }

float PlaneDistance(const Plane* plane, const float* point) {
    // The value is a true distance only when (a, b, c) has length 1; otherwise it is scaled by
    // that length. The plane (2, 0, 0, 4) and the point (3, 0, 0) give 2, although the point is 1
    // away.
    return plane->a * point[0] + plane->b * point[1] + plane->c * point[2] - plane->d;
}

void PlaneNegate(Plane* plane) {
    plane->a = -plane->a;
    plane->b = -plane->b;
    plane->c = -plane->c;
    // d has to change sign with the normal, or the plane would move to the other side of the
    // origin. Afterwards PlaneDistance returns the opposite sign for the same point.
    plane->d = -plane->d;
}

void RingSplice(RingNode* p, RingNode* q) {
    // p's ring: ... last -> p; q's ring: q -> ... qLast. Result: last -> q ... qLast -> p.
    RingNode* last = p->prev;
    // Both tails are read before a link changes, since the writes below replace the prev links
    // they come from. Rings p, a and q, b become p, a, q, b. The nodes must come from different
    // rings: applied to p and q within that joined ring, the same steps split it in two again.
    RingNode* qLast = q->prev;
    last->next = q;
    q->prev = last;
    qLast->next = p;
    p->prev = qLast;
}
