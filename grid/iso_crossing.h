// Where node values meet a threshold, decided once for the isosurfaces and for the caps
// that close them on the faces of the cut box. A cap's band edge and a surface's border
// run along the same cell faces; they meet only if both sides put every node, every face
// saddle and every crossing on the same side of the threshold and at the same point, ties
// included. So both call these, and nothing else decides it.
#pragma once

// Whether value lies on the upper side of threshold. A value exactly at the threshold
// belongs above it: the band [t, next) holds its lower end. For finite floats this is also
// value - threshold >= 0, the test the cell walk makes on its differences.
inline bool isoAbove(float value, float threshold) { return value >= threshold; }

// Whether the region above the threshold runs across a face whose corners above it lie on
// one diagonal. With a and c the values minus the threshold at the two corners above (a, c
// >= 0), b and d those at the two below (b, d < 0), the face's bilinear interpolant has its
// saddle at (ac - bd) / (a + c - b - d), whose denominator is positive: the saddle lies
// above, or exactly at the threshold and so above too, when ac >= bd. The products of two
// floats are exact in double, so the answer does not depend on the order of the corners.
inline bool isoSaddleJoins(float a, float b, float c, float d) {
    return static_cast<double>(a) * c >= static_cast<double>(b) * d;
}

// The fraction of the way from an edge's lower end (the smaller coordinate along its axis)
// to its upper end at which the values cross the threshold; fLower and fUpper are the ends'
// values minus the threshold, on either side of it. Placed at the lower end's coordinate
// plus this fraction, a crossing is the same float wherever it is computed.
inline float isoCrossing(float fLower, float fUpper) { return fLower / (fLower - fUpper); }
