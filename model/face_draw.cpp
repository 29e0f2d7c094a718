// Drawing a faces model: the passes, the tree walk, the fills as triangle strips and the
// boundary lines.
#include "model/face_draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/faces_reader.h"
#include "model/index_range.h"
#include "data/runtime.h"
#include "model/topology.h"
#include "model/zcontour.h"

// ---------------------------------------------------------------------------------------
// Program-wide drawing state
// ---------------------------------------------------------------------------------------

namespace {

float gEye[3] = {0.0f, 0.0f, 0.0f};  // eye point of the current pass, model coordinates
float gDepthStepFactor = 0.996f;
int gDepthSteps = 0;

constexpr uint32_t kAllModes = 0x1FFC00;
constexpr uint32_t kInheritedModes = kVolDrawingFlags | kVolSecondPassOnly;
constexpr uint32_t kLineModes = kVolPropertyLines | kVolZoneLines | kVolFaultLines;
constexpr uint32_t kGrey = 0xA0A0A0FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

inline uint32_t levelOf(const Vol* volume) { return volume ? volume->flags & kVolLevelMask : 0; }
inline uint32_t sideLevelOf(const Vol* volume) { return volume ? (volume->flags & kVolSideMask) >> 2 : 0; }
inline uint32_t flagsOf(const Vol* volume) { return volume ? volume->flags : 0; }

inline void sendColour(uint32_t colour) {
    glColor4ub(static_cast<GLubyte>(colour >> 24), static_cast<GLubyte>(colour >> 16), static_cast<GLubyte>(colour >> 8),
               static_cast<GLubyte>(colour));
}

inline bool depthZUnits(const Face* model) { return model->space.zUnits > 0 && (model->space.zUnits & 0x1000); }

inline char* polygonOfNode(Node* node, const SurfLayout* layout) {
    return reinterpret_cast<char*>(node - node->corner) - layout->polyLength;
}

inline uint32_t polyPair(const char* poly, const SurfLayout* layout) {
    uint32_t pair;
    std::memcpy(&pair, poly + layout->polyPairOffset, sizeof pair);
    return pair;
}

// The level test of a polygon: g = level(L) - level(N) at least 16 and (clip AND g) 16 or 32.
inline bool levelPasses(uint8_t classByte, const Vol* low, const Vol* other) {
    const int g = static_cast<int>(levelOf(low)) - static_cast<int>(levelOf(other));
    if (g < 16) return false;
    const int shown = (classByte & kClipMask) & g;
    return shown == 16 || shown == 32;
}

// ---------------------------------------------------------------------------------------
// Refresh before a pass
// ---------------------------------------------------------------------------------------

void selectVariants(Face* model) {
    for (int32_t v = 0; v < model->volumeCount; ++v) {
        Vol* volume = &model->tree[v];
        const bool alternative = (volume->flags & kVolAlternative) != 0;
        if (volume->flags & (kVolZContourA | kVolZContourB)) {
            volume->flags &= ~(kVolZContourA | kVolZContourB);
            volume->flags |= alternative ? kVolZContourA : kVolZContourB;
        }
        if (volume->flags & (kVolTextureA | kVolTextureB)) {
            volume->flags &= ~(kVolTextureA | kVolTextureB);
            volume->flags |= alternative ? kVolTextureA : kVolTextureB;
        }
    }
}

void refreshLevels(Vol* chain, uint32_t admit, uint32_t exclude, int depth) {
    for (Vol* volume = chain; volume; volume = volume->next) {
        if (VolType(volume) == kVolExterior) volume->flags &= ~kVolDrawingFlags;
        if (!volume->child || depth > 256) {
            volume->flags &= ~(kVolLevelMask | kVolSideMask);
            if ((volume->flags & admit) && !(volume->flags & exclude)) {
                const uint32_t show = volume->flags & kVolShowMask;
                volume->flags |= (show >> 4) | (show >> 2);
            }
            continue;
        }
        refreshLevels(volume->child, admit, exclude, depth + 1);
        // The second-pass bit travels up with the drawing flags: without it on the inner
        // volumes the second pass's tree walk would never reach a leaf that carries it.
        uint32_t level = kVolLevelMask, side = 0, drawing = 0;
        for (const Vol* child = volume->child; child; child = child->next) {
            level &= child->flags & kVolLevelMask;
            side |= child->flags & kVolSideMask;
            drawing |= child->flags & kInheritedModes;
        }
        volume->flags = (volume->flags & ~(kVolLevelMask | kVolSideMask | kInheritedModes)) | level | side | drawing;
    }
}

// Colours for texturing of a volume and its subtree: white for 0x400000, else the key.
void texturingColoursSubtree(Vol* volume) {
    for (; volume; volume = volume->next) {
        if (volume->flags & kVolWhiteTextured) {
            volume->color = kWhite;
            volume->secondColor = kWhite;
        } else {
            volume->color = volume->key | 0xFFu;
            volume->secondColor = (volume->flags & kVolAlternative) ? kGrey : (volume->key | 0xFFu);
        }
        if (volume->child) texturingColoursSubtree(volume->child);
    }
}

void setTexturingColours(Face* model, const Surf* surface) {
    Vol* halves[2] = {FaceVolumeAt(model, surface->volumePair & 0xFFFF), FaceVolumeAt(model, surface->volumePair >> 16)};
    for (Vol* half : halves)
        if (half) texturingColoursSubtree(half);
}

void clearPassMarks(Face* model) {
    for (int32_t v = 0; v < model->volumeCount; ++v) {
        Vol* volume = &model->tree[v];
        for (int i = 0; i < volume->firstCount; ++i)
            if (volume->firstList[i]) volume->firstList[i]->state &= ~(kSurfStateDrawnFirst | kSurfStateDrawnSecond);
        for (int i = 0; i < volume->secondCount; ++i)
            if (volume->secondList[i]) volume->secondList[i]->state &= ~(kSurfStateDrawnFirst | kSurfStateDrawnSecond);
    }
}

// ---------------------------------------------------------------------------------------
// Surface test of a pass
// ---------------------------------------------------------------------------------------

bool surfPassCheck(Face* model, Surf* surface, int side, uint32_t mode) {
    if (side == 1)
        SurfSwapSides(surface);
    else
        SurfUnswapSides(surface);
    const uint32_t lowIndex = surface->volumePair & 0xFFFF, highIndex = surface->volumePair >> 16;
    const Vol* low = FaceVolumeAt(model, lowIndex);
    const Vol* high = FaceVolumeAt(model, highIndex);
    const uint16_t flags = surface->vertices.layout.flags;
    if (flags & kSurfTwoSided) {
        if (lowIndex == 1 || highIndex == 1) {
            if (side == 1) return false;
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
        }
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    } else {
        if (lowIndex != 1 && !(flagsOf(low) & mode)) return false;
        if (!(levelOf(high) < sideLevelOf(low))) return false;
        glEnable(GL_CULL_FACE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    }
    if (!SurfInRange(surface, &model->indexBox)) return false;
    SurfSetUseCount(surface, 15);
    if (surface->plane && !(flags & kSurfTwoSided) && PlaneDistance(surface->plane, gEye) < 0.0f) return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// Fill members
// ---------------------------------------------------------------------------------------

enum NormalKind { kNormalsSmooth, kNormalsFaceted, kNormalsPlanar };

// The strips of one colour, gathered and handed to GL in one call instead of a call per
// vertex: each vertex keeps the normal current when it was given, as glNormal/glVertex pairs
// would latch it, so the same triangles are drawn with the same normals in the same order.
class StripBatch {
public:
    void begin(bool withNormals) {
        withNormals_ = withNormals;
        firsts_.clear();
        counts_.clear();
        used_ = 0;
    }
    void normal(const float* n) { std::memcpy(normal_, n, sizeof normal_); }
    void vertex(const float* v) {
        if (used_ + 6 > data_.size()) data_.resize(std::max<size_t>(2 * data_.size(), 6 << 12));
        float* out = data_.data() + used_;
        std::memcpy(out, normal_, sizeof normal_);
        std::memcpy(out + 3, v, 3 * sizeof(float));
        used_ += 6;
    }
    // A long run of one colour is drawn in batches of about kBatchVertices: the same
    // triangles in the same order, from buffers that stay small and warm instead of
    // growing to the size of the largest surface (whose first touch of fresh memory, and
    // the driver's copy of it, would cost more than the draw).
    void startStrip() {
        if (used_ >= 6 * kBatchVertices) flush();
        firsts_.push_back(static_cast<GLint>(used_ / 6));
    }
    void endStrip() { counts_.push_back(static_cast<GLsizei>(used_ / 6) - firsts_.back()); }
    // Draws what was gathered and starts afresh. With normals, the last normal stays the
    // current one, as after the calls the strips stand for.
    void flush() {
        if (!counts_.empty()) {
            glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), data_.data() + 3);
            if (withNormals_) {
                glEnableClientState(GL_NORMAL_ARRAY);
                glNormalPointer(GL_FLOAT, 6 * sizeof(float), data_.data());
            }
            // The strips as one list of triangles, each with its vertices in the order the
            // strip gives them (every second one starts with its second vertex), so that
            // the same vertex ends each triangle and the winding is kept: the same pixels
            // as a draw per strip, in one draw the driver need not set up per strip.
            indices_.clear();
            for (size_t s = 0; s < counts_.size(); ++s) {
                const GLuint first = static_cast<GLuint>(firsts_[s]);
                for (GLsizei t = 0; t + 2 < counts_[s]; ++t) {
                    const GLuint a = first + static_cast<GLuint>(t);
                    if (t & 1) indices_.insert(indices_.end(), {a + 1, a, a + 2});
                    else indices_.insert(indices_.end(), {a, a + 1, a + 2});
                }
            }
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, indices_.data());
            glPopClientAttrib();
            if (withNormals_) glNormal3fv(normal_);
        }
        firsts_.clear();
        counts_.clear();
        used_ = 0;
    }

private:
    static constexpr size_t kBatchVertices = 16384;
    bool withNormals_ = false;
    float normal_[3] = {0.0f, 0.0f, 1.0f};
    std::vector<float> data_;  // per vertex: normal, then position; kept between frames
    size_t used_ = 0;          // floats of data_ in use
    std::vector<GLint> firsts_;
    std::vector<GLsizei> counts_;
    std::vector<GLuint> indices_;
};

StripBatch gStrips;

template <int Normals>
inline void emitNode(const Node* node, int normalOffset) {
    if (Normals == kNormalsSmooth) gStrips.normal(reinterpret_cast<const float*>(node->vertex + normalOffset));
    gStrips.vertex(reinterpret_cast<const float*>(node->vertex));
}

// The six fill members: smooth, faceted and planar, with the surface's volume pair or with
// each polygon's own.
template <int Normals, bool Pairs>
void fillMember(Face* model, Surf* surface, uint32_t mode, int classFilter) {
    const SurfLayout* layout = &surface->vertices.layout;
    const int normalOffset = layout->vertexNormalOffset;
    const int polyNormalOffset = layout->polyNormalOffset;
    const bool otherIsOne = (layout->flags & kSurfLatticeMask) != 0 || (layout->flags & kSurfTwoSided) != 0;
    Vol* one = FaceVolumeAt(model, 1);
    Vol* surfaceLow = FaceVolumeAt(model, surface->volumePair & 0xFFFF);
    Vol* surfaceOther = otherIsOne ? one : FaceVolumeAt(model, surface->volumePair >> 16);
    const uint8_t parity = (surface->state & kSurfStateParity) ? 0x8 : 0;
    const int startTurn = (surface->state & kSurfStateFlipped) ? 1 : 0;

    // The admission test of step 2 (class, filter, mode and level); gives L.
    auto admit = [&](const char* poly, Vol** lowOut) -> bool {
        const uint8_t classByte = static_cast<uint8_t>(poly[0]);
        if (!(classByte & kClipMask)) return false;
        if (classFilter >= 0 && (classByte & 7) != classFilter) return false;
        Vol* low = surfaceLow;
        Vol* other = surfaceOther;
        if (Pairs) {
            const uint32_t pair = polyPair(poly, layout);
            low = FaceVolumeAt(model, pair & 0xFFFF);
            if (!otherIsOne) other = FaceVolumeAt(model, pair >> 16);
            if (!(flagsOf(low) & mode)) return false;
        }
        if (!low || !levelPasses(classByte, low, other)) return false;
        *lowOut = low;
        return true;
    };

    if (Normals != kNormalsSmooth) glShadeModel(GL_FLAT);
    if (Normals == kNormalsPlanar && surface->plane) glNormal3f(surface->plane->a, surface->plane->b, surface->plane->c);
    uint32_t current = surfaceLow ? surfaceLow->color : 0x000000FFu;
    sendColour(current);
    // Planar surfaces keep the one current normal; the others give one per vertex.
    gStrips.begin(Normals != kNormalsPlanar);

    char* poly = surface->polygons;
    for (int32_t p = 0; p < surface->polygonCount; ++p) {
        char* nextPoly = PolyNext(poly, layout);
        uint8_t* classByte = reinterpret_cast<uint8_t*>(poly);
        if ((*classByte & 0x8) != parity) {
            poly = nextPoly;
            continue;
        }
        *classByte ^= 0x8;
        Vol* low = nullptr;
        if (!admit(poly, &low)) {
            poly = nextPoly;
            continue;
        }
        const uint32_t colour = (*classByte & 1) ? low->secondColor : low->color;
        if (colour != current) {
            gStrips.flush();
            sendColour(colour);
            current = colour;
        }
        gStrips.startStrip();
        Node* nodes = PolyNodes(poly, layout);
        if (Normals == kNormalsFaceted) gStrips.normal(reinterpret_cast<const float*>(poly + polyNormalOffset));
        emitNode<Normals>(nodes, normalOffset);
        Node* pCursor = nodes;
        Node* qCursor = nodes;
        int turn = startTurn;
        for (;;) {
            // Zig-zag across the polygon until the cursors meet.
            for (;;) {
                if (turn == 1) {
                    pCursor = NodePrevCorner(pCursor);
                    if (pCursor == qCursor) {
                        pCursor = NodeNextCorner(pCursor);
                        break;
                    }
                    emitNode<Normals>(pCursor, normalOffset);
                    turn = 0;
                } else {
                    qCursor = NodeNextCorner(qCursor);
                    if (qCursor == pCursor) break;
                    emitNode<Normals>(qCursor, normalOffset);
                    turn = 1;
                }
            }
            // Continue the strip into the polygon across the last edge.
            Node* across = pCursor->next;
            if (!across) break;
            char* other = polygonOfNode(across, layout);
            uint8_t* otherByte = reinterpret_cast<uint8_t*>(other);
            if ((*otherByte & 0x8) != parity) break;
            Vol* otherLow = nullptr;
            if (!admit(other, &otherLow)) {
                *otherByte ^= 0x8;
                break;
            }
            const uint32_t otherColour = (*otherByte & 1) ? otherLow->secondColor : otherLow->color;
            if (otherColour != current) break;
            *otherByte ^= 0x8;
            pCursor = across;
            qCursor = NodeNextCorner(across);
            if (Normals == kNormalsFaceted) gStrips.normal(reinterpret_cast<const float*>(other + polyNormalOffset));
        }
        gStrips.endStrip();
        poly = nextPoly;
    }
    gStrips.flush();
    surface->state ^= kSurfStateParity;
    if (Normals != kNormalsSmooth) glShadeModel(GL_SMOOTH);
}

// ---------------------------------------------------------------------------------------
// Boundary lines
// ---------------------------------------------------------------------------------------

enum LineKind { kLineProperty, kLineZone, kLineFault, kLineKinds };

// The boundary lines of one surface: one walk over the polygons sorts the edges into the
// three kinds, which are then drawn in the order property, zone, fault block, each with its
// volume-type slot's width and colour.
// End points (x, y, z) of each kind's segments of the surface being drawn.
std::vector<float> gLineSegments[kLineKinds];

// Gathers the surface's boundary lines of the wanted kinds; true when there are any.
bool gatherLines(Face* model, Surf* surface, const bool* kindsWanted) {
    const SurfLayout* layout = &surface->vertices.layout;
    const bool pairs = (layout->flags & kSurfPolyPair) != 0;
    const bool plane = (layout->flags & kSurfLatticeMask) != 0;
    const bool acrossTest = (surface->surfaceClass & 0xF) == 0;
    Vol* zero = FaceVolumeAt(model, 0);
    Vol* surfaceLow = FaceVolumeAt(model, surface->volumePair & 0xFFFF);
    Vol* surfaceOther = plane ? zero : FaceVolumeAt(model, surface->volumePair >> 16);

    auto levelDifference = [&](const char* poly, Vol** lowOut) -> int {
        Vol* low = surfaceLow;
        Vol* other = surfaceOther;
        if (pairs) {
            const uint32_t pair = polyPair(poly, layout);
            low = FaceVolumeAt(model, pair & 0xFFFF);
            if (!plane) other = FaceVolumeAt(model, pair >> 16);
        }
        if (lowOut) *lowOut = low;
        return static_cast<int>(levelOf(low)) - static_cast<int>(levelOf(other));
    };

    std::vector<float>* segments = gLineSegments;
    for (int kind = 0; kind < kLineKinds; ++kind) segments[kind].clear();
    auto addSegment = [segments](int kind, const float* from, const float* to) {
        segments[kind].insert(segments[kind].end(), {from[0], from[1], from[2], to[0], to[1], to[2]});
    };
    char* poly = surface->polygons;
    for (int32_t p = 0; p < surface->polygonCount; ++p, poly = PolyNext(poly, layout)) {
        const uint8_t classByte = static_cast<uint8_t>(poly[0]);
        const int clip = classByte & kClipMask;
        if (!clip) continue;
        Vol* low = nullptr;
        const int g = levelDifference(poly, &low);
        const uint32_t volumeFlags = flagsOf(low);
        if (!(volumeFlags & kLineModes)) continue;
        if (g < 16 || ((clip & g) != 16 && (clip & g) != 32)) continue;
        const bool wants[kLineKinds] = {kindsWanted[kLineProperty] && (volumeFlags & kVolPropertyLines) != 0,
                                        kindsWanted[kLineZone] && (volumeFlags & kVolZoneLines) != 0,
                                        kindsWanted[kLineFault] && (volumeFlags & kVolFaultLines) != 0};
        Node* nodes = PolyNodes(poly, layout);
        const int corners = PolyCornerCount(poly);
        for (int c = 0; c < corners; ++c) {
            Node* node = &nodes[c];
            const uint16_t edge = node->edge;
            if (edge == kEdgeNone || !(edge & kEdgeFirstSide)) continue;
            Node* nextCorner = NodeNextCorner(node);
            const float* from = reinterpret_cast<const float*>(node->vertex);
            const float* to = reinterpret_cast<const float*>(nextCorner->vertex);
            if (wants[kLineProperty] && (edge & kEdgeProperty)) {
                addSegment(kLineProperty, from, to);
            }
            if (wants[kLineZone] && (edge & kEdgeZone)) {
                bool shown = true;
                if (acrossTest && (classByte & 7) == 0) {
                    Node* across = nextCorner->next;
                    shown = across != nullptr;
                    if (shown) {
                        const char* other = polygonOfNode(across, layout);
                        const int acrossG = pairs ? levelDifference(other, nullptr) : g;
                        const int seen = (static_cast<uint8_t>(other[0]) & kClipMask) & acrossG;
                        shown = seen == 16 || seen == 32;
                    }
                }
                if (shown) {
                    addSegment(kLineZone, from, to);
                }
            }
            if (wants[kLineFault] && (edge & kEdgeFaultMask)) {
                addSegment(kLineFault, from, to);
            }
        }
    }
    for (int kind = 0; kind < kLineKinds; ++kind)
        if (!segments[kind].empty()) return true;
    return false;
}

// Draws the gathered lines, each kind as one array in its slot's colour and width.
void drawGatheredLines(const Face* model) {
    const std::vector<float>* segments = gLineSegments;
    const int slotOfKind[kLineKinds] = {kVolSlotProperties, kVolSlotZones, kVolSlotFaultBlocks};
    for (int kind = 0; kind < kLineKinds; ++kind) {
        if (segments[kind].empty()) continue;
        const VolTypeSlot& slot = model->slots[slotOfKind[kind]];
        glLineWidth(static_cast<GLfloat>(slot.lineWidth > 0 ? slot.lineWidth : 1));
        sendColour(slot.lineColor);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, segments[kind].data());
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(segments[kind].size() / 3));
        glPopClientAttrib();
    }
}

// The surface test of the line pass, the load and the gathering of the surface's lines;
// true when it has lines to draw.
bool gatherSurfaceLines(Face* model, Surf* surface, int side) {
    if (!surfPassCheck(model, surface, side, kLineModes)) return false;
    if (!SurfIsLoaded(surface) && (!surface->load || surface->load(model, surface, model->tree) != 0)) return false;
    if (side == 1)
        SurfSetFlipped(surface);
    else
        SurfClearFlipped(surface);
    SurfUpdateClip(surface, &model->indexBox);
    SurfSetUseCount(surface, 15);
    const uint32_t surfaceClass = surface->surfaceClass & 0xF;
    const bool kinds[kLineKinds] = {true, surfaceClass != 2, surfaceClass != 1 && surfaceClass != 2};
    return gatherLines(model, surface, kinds);
}

// ---------------------------------------------------------------------------------------
// Pass frames
// ---------------------------------------------------------------------------------------

// Pushes the attribute groups, builds the default Z contour when needed, pushes the
// modelview matrix, applies the transform and takes the eye point.
void beginFrame(Face* model, FaceDrawStyle* style, bool pushAttributes) {
    if (pushAttributes)
        glPushAttrib(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT |
                     GL_POLYGON_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    if (!style->zContour) FaceDefaultZcontour(model, style);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    FaceApplyTransform(model);
    FaceEyePoint(gEye);
}

void endFrame(bool popAttributes) {
    if (gDepthSteps) DepthStepEnd();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (popAttributes) glPopAttrib();
}

void runPass(Face* model, FaceDrawStyle* style, uint32_t admit, uint32_t exclude, uint32_t finalModes) {
    Vol* root = model->tree;
    glEnable(GL_CULL_FACE);
    FaceRefreshMarks(model, admit, exclude);
    if (style->zContour && (root->flags & (kVolZContourA | kVolZContourB))) {
        TexBind(style->zContour);
        FaceDrawTree(root, model, style, kVolZContourA | kVolZContourB);
        TexGenOff();
        clearPassMarks(model);
    }
    if (style->texture2d && (root->flags & (kVolTextureA | kVolTextureB))) {
        TexBind(style->texture2d);
        FaceDrawTree(root, model, style, kVolTextureA | kVolTextureB);
        TexGenOff();
        clearPassMarks(model);
    }
    FaceDrawTree(root, model, style, finalModes);
    glDisable(GL_CULL_FACE);
    FaceReleaseSurfaces(model);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Style
// ---------------------------------------------------------------------------------------

void FaceDrawStyleInit(FaceDrawStyle* style) { std::memset(style, 0, sizeof *style); }

void FaceDrawStyleFree(FaceDrawStyle* style) {
    if (style->zContour) TexDelete(style->zContour);
    if (style->texture2d) TexDelete(style->texture2d);
    ColourRampFree(&style->ramp);
    FaceDrawStyleInit(style);
}

// ---------------------------------------------------------------------------------------
// Transform, eye point and depth steps
// ---------------------------------------------------------------------------------------

void FaceApplyTransform(Face* model) {
    const double* t = model->transform;
    double cx = 0, cy = 0, cz = 0;
    SpaceGetCenter(&model->space, &cx, &cy, &cz);
    const bool depth = depthZUnits(model);
    const double s = depth ? -1.0 : 1.0;
    // Depth grows downwards: the whole world z row is mirrored (for an axis-aligned frame
    // the same as mirroring the model z axis; for a tilted frame the only rigid choice).
    float m[16];
    m[0] = static_cast<float>(t[0]);
    m[1] = static_cast<float>(t[4]);
    m[2] = static_cast<float>(s * t[8]);
    m[3] = 0.0f;
    m[4] = static_cast<float>(t[1]);
    m[5] = static_cast<float>(t[5]);
    m[6] = static_cast<float>(s * t[9]);
    m[7] = 0.0f;
    m[8] = static_cast<float>(t[2]);
    m[9] = static_cast<float>(t[6]);
    m[10] = static_cast<float>(s * t[10]);
    m[11] = 0.0f;
    m[12] = static_cast<float>(t[3] - cx);
    m[13] = static_cast<float>(t[7] - cy);
    m[14] = static_cast<float>(s * (t[11] - cz));
    m[15] = 1.0f;
    glMultMatrixf(m);
    glFrontFace(depth ? GL_CW : GL_CCW);
}

void FaceEyePoint(float* eye) {
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    double rowMajor[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) rowMajor[r * 4 + c] = m[c * 4 + r];
    double inverse[16];
    if (!MatrixD4Invert(inverse, rowMajor)) {
        eye[0] = eye[1] = 0.0f;
        eye[2] = 1.0e6f;
        return;
    }
    eye[0] = static_cast<float>(inverse[3]);
    eye[1] = static_cast<float>(inverse[7]);
    eye[2] = static_cast<float>(inverse[11]);
}

void FaceSetDepthStep(float factor) { gDepthStepFactor = factor; }

void DepthStepBegin(int n) {
    if (gDepthSteps) DepthStepEnd();
    const float f = std::pow(gDepthStepFactor, static_cast<float>(n));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glScalef(f, f, f);
    glMatrixMode(GL_MODELVIEW);
    gDepthSteps = n;
}

void DepthStepEnd() {
    glDepthFunc(GL_LESS);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    gDepthSteps = 0;
}

// ---------------------------------------------------------------------------------------
// Refresh and tree walk
// ---------------------------------------------------------------------------------------

Vol* FaceVolumeAt(const Face* model, uint32_t index) {
    if (!model->tree || index >= static_cast<uint32_t>(model->volumeCount)) return nullptr;
    return &model->tree[index];
}

void FaceRefreshColours(Face* model) {
    for (int32_t v = 0; v < model->volumeCount; ++v) {
        Vol* volume = &model->tree[v];
        volume->color = volume->key | 0xFFu;
        volume->secondColor = (volume->flags & kVolAlternative) ? kGrey : (volume->key | 0xFFu);
    }
}

void FaceRefreshMarks(Face* model, uint32_t admit, uint32_t exclude) {
    if (!model->tree) return;
    selectVariants(model);
    FaceRefreshColours(model);
    refreshLevels(model->tree, admit, exclude, 0);
}

void FaceDrawTree(Vol* volume, Face* model, FaceDrawStyle* style, uint32_t modeMask) {
    for (; volume; volume = volume->next) {
        const uint32_t modes = modeMask & volume->flags & kAllModes;
        if (!modes || !(volume->flags & kVolSideMask)) continue;
        for (int i = 0; i < volume->secondCount; ++i)
            if (volume->secondList[i]) SurfDrawModes(1, model, volume->secondList[i], style, modes);
        for (int i = 0; i < volume->firstCount; ++i)
            if (volume->firstList[i]) SurfDrawModes(0, model, volume->firstList[i], style, modes);
        if (volume->child) FaceDrawTree(volume->child, model, style, modeMask);
    }
}

void SurfDrawModes(int side, Face* model, Surf* surface, FaceDrawStyle* style, uint32_t modes) {
    const uint16_t flags = surface->vertices.layout.flags;
    int texturedSide = side;
    if (!(flags & kSurfTwoSided) && depthZUnits(model)) texturedSide = 1 - side;

    const int32_t mark = side == 1 ? kSurfStateDrawnSecond : kSurfStateDrawnFirst;
    if (surface->state & mark) return;
    surface->state |= mark;

    const FaceIndexBox* box = &model->indexBox;
    Vol* volumes = model->tree;
    if (modes & kVolSmooth) SurfDrawFill(model, surface, box, volumes, side, kVolSmooth, -1);
    if (modes & kVolSecondPassOnly) SurfDrawFill(model, surface, box, volumes, side, kVolSecondPassOnly, -1);
    if (modes & kVolFaceted) SurfDrawFill(model, surface, box, volumes, side, kVolFaceted, -1);

    const uint32_t surfaceClass = surface->surfaceClass & 0xF;
    const bool texturable = surfaceClass == 0 || (surfaceClass == 1 && texturedSide == 0);
    struct TexturedMode {
        uint32_t split, whole;
        GLenum target;
        Texture* texture;
        bool colourAlways;
    };
    const TexturedMode textured[2] = {
        {kVolTextureA, kVolTextureB, GL_TEXTURE_2D, style->texture2d, false},
        {kVolZContourA, kVolZContourB, GL_TEXTURE_1D, style->zContour, true},
    };
    for (const TexturedMode& t : textured) {
        const bool decal = t.texture && (t.texture->flags & kTexDecal);
        const bool changeColours = t.colourAlways || !decal;
        if (modes & t.split) {
            if (texturable) {
                if (changeColours) setTexturingColours(model, surface);
                glEnable(t.target);
                SurfDrawFill(model, surface, box, volumes, side, t.split, 0);
                glDisable(t.target);
                if (changeColours) FaceRefreshColours(model);
                SurfDrawFill(model, surface, box, volumes, side, t.split, 1);
                SurfDrawFill(model, surface, box, volumes, side, t.split, 3);
            } else {
                SurfDrawFill(model, surface, box, volumes, side, t.split, -1);
            }
        }
        if (modes & t.whole) {
            if (texturable) {
                if (changeColours) setTexturingColours(model, surface);
                glEnable(t.target);
                SurfDrawFill(model, surface, box, volumes, side, t.whole, -1);
                glDisable(t.target);
                if (changeColours) FaceRefreshColours(model);
            } else {
                SurfDrawFill(model, surface, box, volumes, side, t.whole, -1);
            }
        }
    }

    if (modes & kLineModes) {
        // The depth step and the unlit state only around lines there are to draw; without
        // any, the state is left as the step's end would leave it.
        if (gatherSurfaceLines(model, surface, side)) {
            DepthStepBegin(1);
            const GLboolean lighting = glIsEnabled(GL_LIGHTING);
            glDisable(GL_LIGHTING);
            drawGatheredLines(model);
            if (lighting) glEnable(GL_LIGHTING);
            DepthStepEnd();
        } else if (gDepthSteps) {
            DepthStepEnd();
        } else {
            glDepthFunc(GL_LESS);
            glMatrixMode(GL_MODELVIEW);
        }
    }
}

int SurfLoadForMode(Face* model, Surf* surface, uint32_t mode) {
    SurfLayout* layout = &surface->vertices.layout;
    const uint16_t flags = layout->flags;
    const int kind = flags & kSurfPolygonKindMask;
    uint16_t wanted = static_cast<uint16_t>(flags & ~(kSurfVertexNormal | kSurfPolyNormal));
    bool needed = !SurfIsLoaded(surface);
    if (mode == kVolFaceted) {
        if (kind <= 1) {
            needed = needed || !(flags & kSurfPolyNormal);
            wanted |= kSurfPolyNormal;
        }
    } else if (kind == 0) {
        needed = needed || !(flags & kSurfVertexNormal);
        wanted |= kSurfVertexNormal;
    } else if (kind == 1) {
        needed = needed || !(flags & kSurfPolyNormal);
        wanted |= kSurfPolyNormal;
    }
    if (!needed) return 0;
    if (!surface->load) return kStatusError;
    SurfLayoutSet(layout, wanted);
    const int status = surface->load(model, surface, model->tree);
    // A callback that failed without dropping the data (a surface built in memory cannot be
    // read again) leaves it in its old layout: put the layout back so it still matches.
    if (status != 0 && SurfIsLoaded(surface)) SurfLayoutSet(layout, flags);
    return status;
}

void SurfDrawFill(Face* model, Surf* surface, const FaceIndexBox* box, Vol*, int side, uint32_t mode,
                  int classFilter) {
    if (!surfPassCheck(model, surface, side, mode)) return;
    if (SurfLoadForMode(model, surface, mode) != 0) return;
    if (mode == kVolExcluded) SurfSwapPolyPairs(surface);
    if (side == 1)
        SurfSetFlipped(surface);
    else
        SurfClearFlipped(surface);
    SurfUpdateClip(surface, box);

    const uint16_t flags = surface->vertices.layout.flags;
    const int kind = flags & kSurfPolygonKindMask;
    const bool pairs = (flags & kSurfPolyPair) != 0;
    if (kind == 2) {
        if (pairs)
            fillMember<kNormalsPlanar, true>(model, surface, mode, classFilter);
        else
            fillMember<kNormalsPlanar, false>(model, surface, mode, classFilter);
    } else if (kind == 1 || (kind == 0 && mode == kVolFaceted)) {
        if (pairs)
            fillMember<kNormalsFaceted, true>(model, surface, mode, classFilter);
        else
            fillMember<kNormalsFaceted, false>(model, surface, mode, classFilter);
    } else if (kind == 0) {
        if (pairs)
            fillMember<kNormalsSmooth, true>(model, surface, mode, classFilter);
        else
            fillMember<kNormalsSmooth, false>(model, surface, mode, classFilter);
    }
    if (mode == kVolExcluded) SurfSwapPolyPairs(surface);
}

void SurfDrawLines(Face* model, Surf* surface, int side) {
    if (gatherSurfaceLines(model, surface, side)) drawGatheredLines(model);
}

void FaceReleaseSurfaces(Face* model) {
    for (int32_t v = 0; v < model->volumeCount; ++v) {
        Vol* volume = &model->tree[v];
        for (int i = 0; i < volume->firstCount; ++i)
            if (volume->firstList[i]) SurfRelease(volume->firstList[i]);
        for (int i = 0; i < volume->secondCount; ++i)
            if (volume->secondList[i]) SurfRelease(volume->secondList[i]);
    }
    // Marks set on surfaces that were refused or never loaded would otherwise stay.
    clearPassMarks(model);
    // The pass's loads are done: a large surface's read buffer is not kept beyond it.
    SurfTrimKeptLoads();
}

// ---------------------------------------------------------------------------------------
// Passes
// ---------------------------------------------------------------------------------------

void FaceDraw(Face* model, FaceDrawStyle* style) {
    if (!model || !model->tree || !style) return;
    beginFrame(model, style, true);
    runPass(model, style, kFirstPassAdmit, kFirstPassExclude, 0x1D0C00);
    endFrame(true);
}

void FaceDrawSecondPass(Face* model, FaceDrawStyle* style) {
    if (!model || !model->tree || !style) return;
    beginFrame(model, style, true);
    runPass(model, style, kSecondPassAdmit, kSecondPassExclude, kVolSecondPassOnly);
    endFrame(true);
}

void SurfDrawOver(Face* model, FaceDrawStyle* style, Surf* surface) {
    if (!model || !model->tree || !style || !surface) return;
    beginFrame(model, style, false);
    glEnable(GL_CULL_FACE);
    FaceRefreshMarks(model, kFirstPassAdmit, kOverlayExclude);
    SurfLayout* layout = &surface->vertices.layout;
    const uint16_t hadTwoSided = layout->flags & kSurfTwoSided;
    layout->flags |= kSurfTwoSided;
    SurfDrawFill(model, surface, &model->indexBox, model->tree, 1, kVolExcluded, 1);
    SurfDrawFill(model, surface, &model->indexBox, model->tree, 0, kVolExcluded, 1);
    // Only the two-sided bit is put back: it changes no record length, and a reload during
    // the overlay may have changed the normals of the layout.
    layout->flags = static_cast<uint16_t>((layout->flags & ~kSurfTwoSided) | hadTwoSided);
    glDisable(GL_CULL_FACE);
    FaceReleaseSurfaces(model);
    endFrame(false);
}
