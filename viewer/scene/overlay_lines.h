// Line overlays in the primary model's space: a vertical-fault file and a polygon file
// (read through the polygon-file reader), each drawn as lines at the top of the Z cuts or as
// curtains between them, clipped to the range box; and a flow-vector field drawn as shafts
// with cone heads.
//
// A selected file's polylines are kept and read again only when the file's size or
// modification time changes, so that a frame draws from memory. Main thread only; the
// drawing calls need the model window's GL context.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

// ---- polylines kept from a file ---------------------------------------------------------------

struct OverlayPolyline {
    int code = 0;  // -4 polygon files, -2 traverse and vertical-fault files
    std::vector<float> x, y;
};

class OverlayFile {
public:
    // The polylines of the file at path, read again when the path, the file's size or its
    // modification time changed. True when they are at hand; false when the file cannot be
    // read (the reader's error is the last error; nothing is kept).
    bool refresh(const std::string& path);
    const std::vector<OverlayPolyline>& polylines() const { return polylines_; }
    // How many times the file was read (for tests and benchmarks).
    int reads() const { return reads_; }
    void clear();

    // The clipped lines as a vertex array (x, y, z per end) and what they were made for
    // (the clipping rectangle, the centre shift, the height, the read), kept between frames.
    std::vector<float> lineVertices;
    double lineKey[8] = {0, 0, 0, 0, 0, 0, 0, -1};

private:
    std::string path_;
    PlatformFileStamp stamp_;
    bool loaded_ = false;
    int reads_ = 0;
    std::vector<OverlayPolyline> polylines_;
};

// ---- segments and clipping --------------------------------------------------------------------

struct OverlaySegment {
    double x0, y0, x1, y1;
};

// Clips the segment to the rectangle (x min, y min, x max, y max): 0 with the visible part
// in place, 1 when nothing is left.
int clipSegmentToRect(double& x0, double& y0, double& x1, double& y1, const double rect[4]);
// Clipping in a rotated or 3-D frame: the world segment (both ends at height z) is taken into
// the model transform's unit coordinates and clipped there against unitRect (x min, y min,
// x max, y max of the frame's unit square); the ends of the visible part stay on the world
// segment. 0 with that part in place, 1 when nothing is left.
int clipSegmentInFrame(double& x0, double& y0, double& x1, double& y1, double z, const double unitRect[4]);
// The visible segments of a polyline of n points shifted by (dx, dy): an open polyline
// (rings false), or closed rings split at null points (x or y within 1e15 of 1e20), each
// closed from its last point back to its first. Segments wholly outside the rectangle are
// left out without breaking the polyline.
void overlaySegments(const float* x, const float* y, int n, double dx, double dy, bool rings, const double rect[4],
                     std::vector<OverlaySegment>& out);
// The same in a rotated or 3-D frame: the world points (at the height of centre) clipped by
// clipSegmentInFrame against unitRect, the visible segments shifted by minus centre.
void overlaySegmentsInFrame(const float* x, const float* y, int n, const double centre[3], bool rings,
                            const double unitRect[4], std::vector<OverlaySegment>& out);

// ---- the two files ----------------------------------------------------------------------------

// Selects the file: 1 when it can be read and lies in the primary model's units and
// projection; 0 otherwise (access error on the prompt, or a beep and the mismatch message
// in slot 3), the previous file forgotten either way. A null path: 0.
int loadVerticalFaultOverlay(const char* path);
int loadPolygonOverlay(const char* path);
void freeVerticalFaultOverlay();
void freePolygonOverlay();
// Draws the selected file (nothing without one); a file that cannot be read any more is
// forgotten with the reader's text on the prompt line.
void drawVerticalFaultOverlay();
void drawPolygonOverlay();

// ---- flow vectors -----------------------------------------------------------------------------

struct FlowVectorNode {
    int validity = 0;  // 0: drawn
    float tail[3] = {0, 0, 0};
    float head[3] = {0, 0, 0};
    float vector[3] = {0, 0, 0};
    float tilt = 0.0f;     // degrees
    float azimuth = 0.0f;  // degrees
};

struct FlowVectorField {
    int nx = 0, ny = 0, nz = 0;
    std::vector<FlowVectorNode> nodes;  // x fastest
    float coneSize = 1.0f;              // the view radius x 0.025 when loaded
};
// The loaded field (null when none); its reader belongs to the flow-vector commands.
extern std::unique_ptr<FlowVectorField> gFlowVectorField;

// The record numbers of the nodes drawn: 1-based indices from each lower cut index to the
// upper one - 1 that are multiples of the axis's skip factor, valid nodes only.
std::vector<int> flowVectorNodesToDraw(const FlowVectorField& field, const int lower[3], const int upper[3],
                                       const int skip[3]);
void drawFlowVectors();
void drawFlowVectorCone();

// Installs the three overlay layers in the scene draw. Called once at start-up.
void installOverlayLines();
