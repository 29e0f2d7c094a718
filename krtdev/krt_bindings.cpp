// The value-passing bindings through which the viewer calls the kernel: each passes the
// addresses of its own copies to one routine.
#include <cstdlib>

#include "krtdev/krt_internal.h"

// Forwards the viewer's settings and drawing requests to kernel routines, nearly always with
// arguments unchanged and in the same order. Line codes are the exception: krtSetpat and krtMaplne
// first translate them here. The table serves magnitudes 0 to 10, a larger magnitude becomes type
// 1, and the sign is carried over, so 2 gives 3, -9 gives -12 and 25 gives 1. Arrays pass as the
// caller's own pointers, so whatever a routine writes into them lands in the caller's memory.
int krtMapLineCode(int code) {
    static const int kLineTypes[11] = {0, 1, 3, 4, 5, 6, 8, 10, 11, 12, 10};
    // Widened before taking the absolute value because the lowest int has no positive counterpart
    // in int; it then falls beyond the table and ends as -1.
    const long long magnitude = std::llabs((long long)code);
    const int type = magnitude <= 10 ? kLineTypes[magnitude] : 1;
    return code < 0 ? -type : type;
}

void krtMshvue(float* elevations, int columns, int rows, int* work, int workSize) {
    mshvue(elevations, columns, rows, work, workSize);
}

void krtSetvue(float distance, float inclination, float azimuth) {
    setvue(distance, inclination, azimuth);
}

void krtSetprp(int flag, float xFactor, float yFactor, float zFactor) {
    setprp(flag, xFactor, yFactor, zFactor);
}

// Each count stands before its own axis limits, not beside the other count as in krtMshvue. int
// and float convert silently, so a swapped order would still compile.
void krtSetxyg(int columns, float xMin, float xMax, int rows, float yMin, float yMax) {
    setxyg(columns, xMin, xMax, rows, yMin, yMax);
}

void krtSetwin(float xLength, float yLength, float xOffset, float yOffset) {
    setwin(xLength, yLength, xOffset, yOffset);
}

void krtSetpag(float xLength, float yLength, float xOffset, float yOffset) {
    setpag(xLength, yLength, xOffset, yOffset);
}

void krtSetmsr(float pageUnitsPerInch) { setmsr(pageUnitsPerInch); }

// Takes the viewer's line code, not a kernel line type; a value already mapped would be translated
// twice, 2 becoming 3 and then 4.
void krtSetpat(float spacing, int lineCode) {
    int lineType = krtMapLineCode(lineCode);
    setpat(spacing, lineType);
}

void krtSettxt(int style, float height) { settxt(style, height); }
void krtSetsym(int symbol) { setsym(symbol); }
void krtSetanc(int anchor) { setanc(anchor); }
void krtSetwgt(int weight) { setwgt(weight); }
void krtSetfnt(int font) { setfnt(font); }

void krtMaplne(float* x, float* y, int count, int lineCode) {
    int lineType = krtMapLineCode(lineCode);
    maplne(x, y, count, lineType);
}

void krtSrfpac(float* x, float* y, int count, int pattern, const char* text, int charCount,
               int textStyle, float* elevations, int columns, int rows, int* work,
               int workSize) {
    // charCount goes in twice, after the text and again as the last argument; both must stay
    // equal.
    srfpac(x, y, count, pattern, text, charCount, textStyle, elevations, columns, rows, work,
           workSize, charCount);
}

void krtSrftxc(float* x, float* y, int count, int lineNumber, int textStyle, const char* text,
               int charCount, float* elevations, int columns, int rows, int* work,
               int workSize) {
    srftxc(x, y, count, lineNumber, textStyle, text, charCount, elevations, columns, rows, work,
           workSize, charCount);
}

void krtSetnul(int flag, float nullValue, float tolerance) { setnul(flag, nullValue, tolerance); }
void krtSetrpl(int level, int unit) { setrpl(level, unit); }
void krtSetslb(int flag, float height) { setslb(flag, height); }
void krtSettov(int flag) { settov(flag); }
void krtQliplt(float x, float y, int op) { qliplt(x, y, op); }

void krtQlsllc(float* xs, float* ys, int n, float width, float height, double& x, double& y,
               int& status) {
    // The corner is received in locals starting at 0 and copied out whatever the status, so x and
    // y are always overwritten.
    float cornerX = 0, cornerY = 0;
    qlsllc(xs, ys, n, width, height, cornerX, cornerY, status);
    x = cornerX;
    y = cornerY;
}

void krtSetcnl(int flag, int count, int position) { setcnl(flag, count, position); }
void krtSetang(float angle) { setang(angle); }
void krtSetovp(int flag) { setovp(flag); }
void krtSetspc(float spacing) { setspc(spacing); }

void krtClcovp(float x, float y, int lineNumber, int textStyle, const char* text, int charCount,
               float* elevations, int columns, int rows, int* work, int workSize,
               int& result) {
    // Unlike krtSrfpac and krtSrftxc, the call ends with the result and passes charCount once.
    clcovp(x, y, lineNumber, textStyle, text, charCount, elevations, columns, rows, work,
           workSize, result);
}

void krtSetarw(int startKind, float startSize, int endKind, float endSize) {
    setarw(startKind, startSize, endKind, endSize);
}

void krtSetlwd(float width) { setlwd(width); }
// Sends the width as both coordinates with operation 14, the same call as krtQliplt(width, width,
// 14).
void krtQlipltWidth(float width) { qliplt(width, width, 14); }
void krtQlpbnd() { qlpbnd(); }
void krtSetpen(int regular, int bold) { setpen(regular, bold); }

void krtQltxsz(const char* text, int count, float height, float& width) {
    qltxsz(text, count, height, width);
}

void krtQlcppg(float pageX, float pageY, float& x, float& y) { qlcppg(pageX, pageY, x, y); }

void krtClcpwn(float x, float y, float& pageX, float& pageY) { clcpwn(x, y, pageX, pageY); }

// Calls no routine: the pen is stored in the shared run state and stays until that field is next
// written.
void krtSetViewPen(KrtViewPen pen) { gKrtRunState.viewPen = pen; }
