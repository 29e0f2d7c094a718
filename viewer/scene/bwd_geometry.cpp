// Well display geometry: depth lookups along paths and the view-facing edges of tracks.
#include <algorithm>
#include <cmath>

#include "viewer/scene/bwd_file.h"
#include "viewer/shell/view_params.h"

namespace {

constexpr double kDepthTolerance = 0.00001;
constexpr double kShortSquared = 0.00001;
// The cosine of 1.22 radians: a sharper angle at an offset point makes it a spike.
const double kSpikeCosine = std::cos(1.22);

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A path point with its Z difference scaled by the exaggeration, for lengths and angles.
Vec3 scaledPathPoint(const BwdPath& p, int i, double e) { return {p.x[i], p.y[i], e * p.z[i]}; }
Vec3 scaledPoint(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z, int i,
                 double e) {
    return {x[i], y[i], e * z[i]};
}

// One offset edge: the path moved by offset times each normal, then untangled and cleared of
// spikes.
void buildTrackEdge(const BwdPath& path, const std::vector<double>& nx, const std::vector<double>& ny,
                    const std::vector<double>& nz, double offset, double e, std::vector<double>& ox,
                    std::vector<double>& oy, std::vector<double>& oz) {
    const int m = path.count();
    // Every element is written: no zero fill first.
    ox.resize(static_cast<size_t>(m));
    oy.resize(static_cast<size_t>(m));
    oz.resize(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        ox[i] = path.x[i] + offset * nx[i];
        oy[i] = path.y[i] + offset * ny[i];
        oz[i] = path.z[i] + offset * nz[i] / e;
    }
    untangleOffsetCurve(path, ox, oy, oz, e);
    removeOffsetSpikes(ox, oy, oz, std::fabs(offset), e);
}

}  // namespace

// ---- depth lookups ------------------------------------------------------------------------------

int findDepthInterval(int count, const double* depths, double d) {
    if (count < 1 || d + kDepthTolerance < depths[0]) return -1;
    if (depths[0] >= d - kDepthTolerance) return 0;
    for (int i = 1; i < count; ++i) {
        if (d - kDepthTolerance <= depths[i]) return i - 1;
    }
    return -1;
}

void interpolateAtDepth(const double* x, const double* y, const double* z, const double* depths, int i, double d,
                        double out[3]) {
    if (std::fabs(depths[i] - d) < kDepthTolerance) {
        out[0] = x[i];
        out[1] = y[i];
        out[2] = z[i];
        return;
    }
    const double span = depths[i + 1] - depths[i];
    const double t = span != 0.0 ? (d - depths[i]) / span : 0.0;
    out[0] = x[i] + t * (x[i + 1] - x[i]);
    out[1] = y[i] + t * (y[i + 1] - y[i]);
    out[2] = z[i] + t * (z[i + 1] - z[i]);
}

void interpolateBetweenCurves(const double* const curveA[3], const double* const curveB[3], const double* depths, int i,
                              double d, double fraction, double out[3]) {
    double a[3], b[3];
    interpolateAtDepth(curveA[0], curveA[1], curveA[2], depths, i, d, a);
    interpolateAtDepth(curveB[0], curveB[1], curveB[2], depths, i, d, b);
    for (int k = 0; k < 3; ++k) out[k] = a[k] + fraction * (b[k] - a[k]);
}

int interpolateCurveAtDepth(double d, const BwdPath& path, int& r, double out[3]) {
    const int count = path.count();
    for (int i = std::max(r, 1); i < count; ++i) {
        if (d < path.depth[i]) {
            r = i - 1;
            if (d == path.depth[i - 1]) {
                out[0] = path.x[i - 1];
                out[1] = path.y[i - 1];
                out[2] = path.z[i - 1];
                return 1;
            }
            const double t = (d - path.depth[i - 1]) / (path.depth[i] - path.depth[i - 1]);
            out[0] = path.x[i - 1] + t * (path.x[i] - path.x[i - 1]);
            out[1] = path.y[i - 1] + t * (path.y[i] - path.y[i - 1]);
            out[2] = path.z[i - 1] + t * (path.z[i] - path.z[i - 1]);
            return 0;
        }
    }
    r = count - 2;
    out[0] = path.x[count - 1];
    out[1] = path.y[count - 1];
    out[2] = path.z[count - 1];
    return 0;
}

// ---- track edges ----------------------------------------------------------------------------------

void viewFacingNormal(const double p1[3], const double p2[3], const double eye[3], double exaggeration, bool depthUnit,
                      double out[3]) {
    const Vec3 d{p2[0] - p1[0], p2[1] - p1[1], exaggeration * (p2[2] - p1[2])};
    const Vec3 e{p2[0] - eye[0], p2[1] - eye[1], p2[2] - eye[2]};
    Vec3 n = cross(d, e);
    const double length = std::sqrt(dot(n, n));
    if (length == 0.0) {
        out[0] = out[1] = out[2] = 0.0;
        return;
    }
    const double sign = depthUnit ? -1.0 : 1.0;
    out[0] = sign * n.x / length;
    out[1] = sign * n.y / length;
    out[2] = sign * n.z / length;
}

void computePathNormals(const BwdPath& path, const double eye[3], double e, bool depthUnit, std::vector<double>& nx,
                        std::vector<double>& ny, std::vector<double>& nz) {
    const int m = path.count();
    // The raw normals go straight into the outputs, then are smoothed in place.
    nx.assign(static_cast<size_t>(m), 0.0);
    ny.assign(static_cast<size_t>(m), 0.0);
    nz.assign(static_cast<size_t>(m), 0.0);
    if (m == 0) return;
    auto normalOf = [&](int a, int b, int from, int to) {
        const double p1[3] = {path.x[a], path.y[a], path.z[a]};
        const double p2[3] = {path.x[b], path.y[b], path.z[b]};
        double n[3];
        viewFacingNormal(p1, p2, eye, e, depthUnit, n);
        for (int i = from; i <= to; ++i) {
            nx[i] = n[0];
            ny[i] = n[1];
            nz[i] = n[2];
        }
    };
    if (m >= 2) {
        // The step length: the chord shortened by how much it runs along the line of sight.
        const Vec3 chord = sub(scaledPathPoint(path, m - 1, e), scaledPathPoint(path, 0, e));
        const Vec3 view{eye[0], eye[1], eye[2]};
        const double lengths = std::sqrt(dot(chord, chord) * dot(view, view));
        const double cosine = lengths > 0.0 ? std::fabs(dot(chord, view)) / lengths : 0.0;
        const double chordLength = std::sqrt(dot(chord, chord));
        const double step = chordLength / (m - cosine * (m - 1));
        int j = 0;
        for (int k = 1; k < m; ++k) {
            const Vec3 run = sub(scaledPathPoint(path, k, e), scaledPathPoint(path, j, e));
            if (dot(run, run) > step * step) {
                normalOf(j, k, j, k - 1);
                j = k;
            }
        }
        if (j < m - 1) {
            if (j > 0) {
                for (int i = j; i < m; ++i) {
                    nx[i] = nx[j - 1];
                    ny[i] = ny[j - 1];
                    nz[i] = nz[j - 1];
                }
            } else {
                normalOf(0, m - 1, 0, m - 2);
            }
        }
    }
    // Each point takes the mean of its segment's normal and the one before; the last point
    // the last segment's. Not renormalised.
    if (m < 2) return;
    double previous[3] = {nx[0], ny[0], nz[0]};
    for (int i = 1; i <= m - 2; ++i) {
        const double raw[3] = {nx[i], ny[i], nz[i]};
        nx[i] = (previous[0] + raw[0]) / 2.0;
        ny[i] = (previous[1] + raw[1]) / 2.0;
        nz[i] = (previous[2] + raw[2]) / 2.0;
        std::copy(raw, raw + 3, previous);
    }
    nx[m - 1] = previous[0];
    ny[m - 1] = previous[1];
    nz[m - 1] = previous[2];
}

bool isOffsetPointOutOfOrder(const BwdPath& path, const std::vector<double>& ox, const std::vector<double>& oy,
                             const std::vector<double>& oz, int i, double e) {
    const Vec3 p = scaledPathPoint(path, i, e);
    const Vec3 u = sub(scaledPathPoint(path, i - 1, e), p);
    const Vec3 v = sub(scaledPoint(ox, oy, oz, i, e), p);
    const Vec3 w = sub(scaledPoint(ox, oy, oz, i + 1, e), p);
    const double vv = dot(v, v), ww = dot(w, w);
    if (dot(u, u) < kShortSquared || vv < kShortSquared || ww < kShortSquared) return false;
    // angle(u, v) > angle(u, w): the cosine with v is the smaller; |u| is common to both.
    return dot(u, v) * std::sqrt(ww) < dot(u, w) * std::sqrt(vv);
}

void untangleOffsetCurve(const BwdPath& path, std::vector<double>& ox, std::vector<double>& oy,
                         std::vector<double>& oz, double e) {
    const int m = path.count();
    if (m < 3) return;
    // Passes over i = 1..m-2 swapping points out of order, until a pass swaps none; at most
    // one pass per point. A position whose two offset points have not moved since it was last
    // found in order is in order still, so after the first pass each pass visits only the
    // positions a swap touched: the one after a swap within the same pass, the swap's own and
    // the one before it in the next. The swaps are those of full passes; the work follows the
    // tangles, not the length of the path.
    std::vector<int> current, next;
    std::vector<char> queued;
    auto queue = [&](int i) {
        if (i < 1 || i > m - 2) return;
        if (queued.empty()) queued.assign(static_cast<size_t>(m), 0);
        if (queued[static_cast<size_t>(i)]) return;
        queued[static_cast<size_t>(i)] = 1;
        next.push_back(i);
    };
    auto swapIfOutOfOrder = [&](int i) {
        if (!isOffsetPointOutOfOrder(path, ox, oy, oz, i, e)) return false;
        std::swap(ox[i], ox[i + 1]);
        std::swap(oy[i], oy[i + 1]);
        std::swap(oz[i], oz[i + 1]);
        queue(i - 1);
        queue(i);
        return true;
    };
    for (int i = 1; i <= m - 2; ++i) swapIfOutOfOrder(i);
    for (int pass = 1; pass < m && !next.empty(); ++pass) {
        std::sort(next.begin(), next.end());
        for (int i : next) queued[static_cast<size_t>(i)] = 0;
        current.swap(next);
        next.clear();
        size_t c = 0;
        int pending = -1;
        while (c < current.size() || pending >= 0) {
            int i;
            if (pending >= 0 && (c >= current.size() || pending <= current[c])) {
                i = pending;
                pending = -1;
                if (c < current.size() && current[c] == i) ++c;
            } else {
                i = current[c++];
            }
            if (i <= m - 2 && swapIfOutOfOrder(i)) pending = i + 1;
        }
    }
}

void removeOffsetSpikes(std::vector<double>& ox, std::vector<double>& oy, std::vector<double>& oz, double threshold,
                        double e) {
    const int m = static_cast<int>(ox.size());
    const double limit = threshold * threshold;
    // Stepping back after a repair revisits a point; the visits are bounded all the same.
    long visits = 0;
    const long maxVisits = 10L * (m + 1);
    for (int i = 1; i <= m - 2 && visits < maxVisits; ++i, ++visits) {
        const Vec3 o = scaledPoint(ox, oy, oz, i, e);
        const Vec3 p = sub(scaledPoint(ox, oy, oz, i - 1, e), o);
        const Vec3 q = sub(scaledPoint(ox, oy, oz, i + 1, e), o);
        const double pp = dot(p, p), qq = dot(q, q);
        if (!(pp > kShortSquared && qq > kShortSquared)) continue;
        if (threshold != 0.0 && !(pp < limit && qq < limit)) continue;
        // A spike: the angle at the point below 1.22 radians, its cosine above cos(1.22).
        if (dot(p, q) <= kSpikeCosine * std::sqrt(pp * qq)) continue;
        ox[i] = (ox[i - 1] + ox[i + 1]) / 2.0;
        oy[i] = (oy[i - 1] + oy[i + 1]) / 2.0;
        oz[i] = (oz[i - 1] + oz[i + 1]) / 2.0;
        if (i > 2) i -= 2;  // the loop's step makes the next point i - 1
    }
}

void rebuildTrackEdges(BwdTrack& track) {
    if (track.path == nullptr) return;
    const BwdPath& path = *track.path;
    const double e = gModelBounds.zExaggeration != 0.0f ? gModelBounds.zExaggeration : 1.0;
    // Rebuilt at every drag step: the normals' buffers are kept between calls.
    static std::vector<double> nx, ny, nz;
    computePathNormals(path, gView.eyePoint, e, isDepthZUnit(), nx, ny, nz);
    buildTrackEdge(path, nx, ny, nz, track.left, e, track.leftX, track.leftY, track.leftZ);
    buildTrackEdge(path, nx, ny, nz, track.right, e, track.rightX, track.rightY, track.rightZ);
}

// ---- fills -------------------------------------------------------------------------------------------

std::vector<int> solidFillStripOrder(int n) {
    std::vector<int> order;
    if (n < 4) {
        for (int i = 0; i < n; ++i) order.push_back(i);
        return order;
    }
    for (int i = 0; i < n / 2; ++i) {
        order.push_back(i);
        order.push_back(n - 1 - i);
    }
    return order;
}
