// The annotation device of the plotting kernel.
#include "annotation/annotation_device.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <unordered_map>

#include "annotation/ear_clipping.h"
#include "krtdev/krtdev.h"

AnnotationDeviceState gAnnotationDevice;
AnnotationColors gAnnotationColors;

namespace {

// The primitives one character drew, in the lists.
struct CharacterSpan {
    int character = 0;
    size_t lineBegin = 0, lineEnd = 0, polygonBegin = 0, polygonEnd = 0;
};

// The characters of the place being plotted, and those of the place that opened the current
// repeat (in list positions).
std::vector<CharacterSpan> gPlaceCharacters, gRepeatCharacters;
size_t gCharacterLine = 0, gCharacterPolygon = 0;  // where the character being drawn begins
// The glyphs of each character, the first few variants (a character the page edge cut, or
// drawn in another colour, size or angle, is another variant).
std::unordered_map<int, std::vector<uint32_t>> gGlyphsOfCharacter;
constexpr size_t kIndexedVariants = 8;

void forgetGlyphs() {
    gPlaceCharacters.clear();
    gRepeatCharacters.clear();
    gGlyphsOfCharacter.clear();
}

void characterHook(bool begin, int character) {
    const AnnotationDeviceState& d = gAnnotationDevice;
    if (!d.placing) return;
    if (begin) {
        gCharacterLine = d.lines.size();
        gCharacterPolygon = d.polygons.size();
        return;
    }
    if (d.lines.size() == gCharacterLine && d.polygons.size() == gCharacterPolygon) return;
    gPlaceCharacters.push_back({character, gCharacterLine, d.lines.size(), gCharacterPolygon, d.polygons.size()});
}

}  // namespace

int lineWidthToPixels(float width) {
    if (width <= 0.01f) return 1;
    if (width <= 0.02f) return 2;
    if (width <= 0.03f) return 3;
    if (width > 0.03f) return 4;
    return 1;
}

namespace {

void startDevice(AnnotationDeviceState& d) {
    d.started = true;
    d.width = 0;
    d.color = 1;
    d.pixelWidth = 1;
}

void followKernelWidth(AnnotationDeviceState& d, float kernelWidth) {
    if (kernelWidth != d.width) {
        d.width = kernelWidth;
        d.pixelWidth = lineWidthToPixels(kernelWidth);
    }
}

void selectPen(AnnotationDeviceState& d, int pen) {
    d.color = pen;
    if (krtGetDevicePen() != pen) krtSetDevicePen(pen);
}

}  // namespace

void annotationDeviceCallback(int& op, int&, int& count, int&, float* x, float* y) {
    AnnotationDeviceState& d = gAnnotationDevice;
    const float kernelWidth = krtGetLineWidth();
    switch (op) {
    case 3:
    case 4:
        d.started = false;
        d.color = 1;
        krtSetLineWidth(0);
        d.width = 0;
        d.pixelWidth = lineWidthToPixels(0);
        return;
    case 6:
        d.pageMin[0] = x[0];
        d.pageMax[0] = x[1];
        d.pageMin[1] = y[0];
        d.pageMax[1] = y[1];
        for (int axis = 0; axis < 2; ++axis) {
            const double span = d.pageMax[axis] - d.pageMin[axis];
            d.scale[axis] = span != 0.0 ? 2.0 * d.frame.halfRange[axis] / span : 1.0;
        }
        return;
    case 0:
    case 1:
    case 2:
    case 7:
    case 9:
        if (!d.started) startDevice(d);
        break;
    default:
        return;
    }
    if (op == 1) {
        selectPen(d, krtGetRegularPen());
        followKernelWidth(d, kernelWidth);
        addAnnotationPrimitive(count, 1, x, y);
    } else if (op == 2) {
        selectPen(d, krtGetBoldPen());
        if (kernelWidth == 0.0f) {
            d.width = 0.03f;
            d.pixelWidth = 3;
        } else {
            followKernelWidth(d, kernelWidth);
        }
        addAnnotationPrimitive(count, 1, x, y);
    } else if (op == 7) {
        selectPen(d, krtGetRegularPen());
        addAnnotationPrimitive(count, 9, x, y);
    }
}

namespace {

// A device coordinate on an axis as a model coordinate relative to the recorded centre.
double toModel(const AnnotationDeviceState& d, int axis, float device) {
    return d.frame.minimum[axis] + d.scale[axis] * (device - d.pageMin[axis]);
}

}  // namespace

void addAnnotationPrimitive(int count, int kind, const float* x, const float* y) {
    AnnotationDeviceState& d = gAnnotationDevice;
    if (!d.recording || count <= 0) return;
    if (count > 1000) count = 1000;
    std::vector<double> mx(count), my(count);
    for (int i = 0; i < count; ++i) {
        mx[i] = toModel(d, 0, x[i]);
        my[i] = toModel(d, 1, y[i]);
    }
    if (kind == 1 || kind == 7) {
        AnnotationPrimitive line;
        line.color = d.color;
        line.pixelWidth = d.pixelWidth;
        line.x.assign(mx.begin(), mx.end());
        line.y.assign(my.begin(), my.end());
        d.lines.push_back(std::move(line));
        return;
    }
    if (kind != 9) return;
    // Room for every ear (n - 2 triangles), so that no concave rest is left for lack of room.
    std::vector<int> ends, vertices;
    const int pieces = dvdconvx_wvt(mx.data(), my.data(), count, count > 2 ? count - 2 : 1, ends, vertices);
    for (int k = 1; k <= pieces && k < static_cast<int>(ends.size()); ++k) {
        AnnotationPrimitive piece;
        piece.color = d.color;
        for (int i = ends[k - 1]; i < ends[k]; ++i) {
            piece.x.push_back(static_cast<float>(mx[vertices[i] - 1]));
            piece.y.push_back(static_cast<float>(my[vertices[i] - 1]));
        }
        piece.convex = isConvexPolygon(piece.x.data(), piece.y.data(), piece.count());
        d.polygons.push_back(std::move(piece));
    }
}

int resetAnnotationPrimitives() {
    gAnnotationDevice.lines.clear();
    gAnnotationDevice.lines.shrink_to_fit();
    gAnnotationDevice.polygons.clear();
    gAnnotationDevice.polygons.shrink_to_fit();
    gAnnotationDevice.repeats.clear();
    gAnnotationDevice.repeats.shrink_to_fit();
    gAnnotationDevice.glyphs.clear();
    gAnnotationDevice.glyphs.shrink_to_fit();
    gAnnotationDevice.glyphRuns.clear();
    gAnnotationDevice.glyphRuns.shrink_to_fit();
    forgetGlyphs();
    if (gAnnotationDevice.placing) {
        krtSetPageClipping(true);
        krtSetCharacterHook(nullptr);
    }
    gAnnotationDevice.placing = false;
    gAnnotationDevice.repeat = -1;
    return 1;
}

// ---- clipping ------------------------------------------------------------------------------

void AnnotationBox::add(float x, float y) {
    if (minX > maxX) {
        minX = maxX = x;
        minY = maxY = y;
        return;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

bool AnnotationBox::within(const AnnotationClip& clip, float dx, float dy) const {
    return minX + dx >= clip.minX && maxX + dx <= clip.maxX && minY + dy >= clip.minY && maxY + dy <= clip.maxY;
}

bool AnnotationBox::meets(const AnnotationClip& clip) const {
    return minX <= maxX && minY <= maxY && minX <= clip.maxX && maxX >= clip.minX && minY <= clip.maxY &&
           maxY >= clip.minY;
}

bool clipAnnotationSegment(float& x1, float& y1, float& x2, float& y2, const AnnotationClip& clip) {
    // a is the end with the smaller x, c the end with the smaller y; put back at the end.
    const bool swappedX = x1 > x2;
    if (swappedX) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (!(x1 <= clip.maxX && x2 >= clip.minX)) return false;
    if (x1 < clip.minX) {
        y1 += (clip.minX - x1) * (y2 - y1) / (x2 - x1);
        x1 = clip.minX;
    }
    if (x2 > clip.maxX) {
        y2 = y1 + (clip.maxX - x1) * (y2 - y1) / (x2 - x1);
        x2 = clip.maxX;
    }
    const bool swappedY = y1 > y2;
    if (swappedY) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (!(y1 <= clip.maxY && y2 >= clip.minY)) return false;
    if (y1 < clip.minY) {
        x1 += (clip.minY - y1) * (x2 - x1) / (y2 - y1);
        y1 = clip.minY;
    }
    if (y2 > clip.maxY) {
        x2 = x1 + (clip.maxY - y1) * (x2 - x1) / (y2 - y1);
        y2 = clip.maxY;
    }
    if (swappedY != swappedX) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    return true;
}

// ---- places of one text ----------------------------------------------------------------

namespace {

// The box of the primitives of a list from `first` on.
void addToBox(const std::vector<AnnotationPrimitive>& list, size_t first, AnnotationBox& box) {
    for (size_t k = first; k < list.size(); ++k) {
        for (int i = 0; i < list[k].count(); ++i) box.add(list[k].x[i], list[k].y[i]);
    }
}

// The lines of a list from `first` on replaced by their pieces inside the rectangle.
void clipLinesFrom(std::vector<AnnotationPrimitive>& lines, size_t first, const AnnotationClip& clip) {
    std::vector<AnnotationPrimitive> pieces;
    for (size_t k = first; k < lines.size(); ++k) {
        const AnnotationPrimitive& line = lines[k];
        clipAnnotationPolyline(line.x.data(), line.y.data(), line.count(), clip,
                               [&](const std::vector<float>& x, const std::vector<float>& y) {
                                   AnnotationPrimitive piece;
                                   piece.color = line.color;
                                   piece.pixelWidth = line.pixelWidth;
                                   piece.x = x;
                                   piece.y = y;
                                   pieces.push_back(std::move(piece));
                               });
    }
    lines.resize(first);
    for (AnnotationPrimitive& piece : pieces) lines.push_back(std::move(piece));
}

// The primitives [first, end) of a list are alike: one colour and width, convex. Only such
// strokes open a repeat, so that a repeat draws as one batch wherever its places fall.
bool alike(const std::vector<AnnotationPrimitive>& list, size_t first) {
    for (size_t i = first; i < list.size(); ++i) {
        const AnnotationPrimitive& p = list[i];
        if (p.color != list[first].color || p.pixelWidth != list[first].pixelWidth || !p.convex) return false;
    }
    return true;
}

// Whether the primitives from `first` on are those from `model` on moved by one offset (the
// first point's move, set in dx and dy when none is given yet), to within tolerance: the
// kernel places each stroke point from the text's place in floats, so the same text at
// another place moves every point by the same amount but for the last bits.
bool movedBy(const AnnotationPrimitive* model, const AnnotationPrimitive* copy, size_t count, float tolerance,
             bool* haveOffset, float* dx, float* dy) {
    for (size_t k = 0; k < count; ++k) {
        const AnnotationPrimitive& a = model[k];
        const AnnotationPrimitive& b = copy[k];
        if (a.color != b.color || a.pixelWidth != b.pixelWidth || a.convex != b.convex || a.count() != b.count()) {
            return false;
        }
        for (int i = 0; i < a.count(); ++i) {
            if (!*haveOffset) {
                *dx = b.x[i] - a.x[i];
                *dy = b.y[i] - a.y[i];
                *haveOffset = true;
            }
            if (!(std::fabs(b.x[i] - a.x[i] - *dx) <= tolerance) || !(std::fabs(b.y[i] - a.y[i] - *dy) <= tolerance)) {
                return false;
            }
        }
    }
    return true;
}

bool movedCopy(const std::vector<AnnotationPrimitive>& list, size_t model, size_t count, size_t first,
               float tolerance, bool* haveOffset, float* dx, float* dy) {
    if (list.size() - first != count) return false;
    return movedBy(list.data() + model, list.data() + first, count, tolerance, haveOffset, dx, dy);
}

// A hundredth of a pixel of a picture of the whole frame a thousand pixels across.
float moveTolerance(const AnnotationDeviceState& d) {
    return static_cast<float>(1e-5 * std::max(d.frame.halfRange[0], d.frame.halfRange[1]));
}

// The primitives of the lists from (line, polygon) on, the place that opened a repeat no other
// place joined, kept as the glyphs of its characters and a place per character, when the
// characters drew every one of them in order; false (nothing changed) otherwise.
bool keepAsGlyphs(AnnotationDeviceState& d, size_t line, size_t polygon, const std::vector<CharacterSpan>& spans) {
    size_t nextLine = line, nextPolygon = polygon;
    for (const CharacterSpan& span : spans) {
        if (span.lineBegin != nextLine || span.polygonBegin != nextPolygon) return false;
        nextLine = span.lineEnd;
        nextPolygon = span.polygonEnd;
    }
    if (spans.empty() || nextLine != d.lines.size() || nextPolygon != d.polygons.size()) return false;
    if (d.glyphRuns.empty() || d.glyphRuns.back().atLine != line || d.glyphRuns.back().atPolygon != polygon) {
        AnnotationGlyphRun run;
        run.atLine = line;
        run.atPolygon = polygon;
        d.glyphRuns.push_back(std::move(run));
    }
    AnnotationGlyphRun& run = d.glyphRuns.back();
    const float tolerance = moveTolerance(d);
    for (const CharacterSpan& span : spans) {
        const size_t lineCount = span.lineEnd - span.lineBegin, polygonCount = span.polygonEnd - span.polygonBegin;
        std::vector<uint32_t>& variants = gGlyphsOfCharacter[span.character];
        AnnotationGlyphPlace place;
        bool found = false;
        for (uint32_t index : variants) {
            const AnnotationGlyph& glyph = d.glyphs[index];
            if (glyph.lines.size() != lineCount || glyph.polygons.size() != polygonCount) continue;
            bool haveOffset = false;
            float dx = 0, dy = 0;
            if (movedBy(glyph.lines.data(), d.lines.data() + span.lineBegin, lineCount, tolerance, &haveOffset, &dx, &dy) &&
                movedBy(glyph.polygons.data(), d.polygons.data() + span.polygonBegin, polygonCount, tolerance, &haveOffset,
                        &dx, &dy)) {
                place.glyph = index;
                place.dx = dx;
                place.dy = dy;
                found = true;
                break;
            }
        }
        if (!found) {
            AnnotationGlyph glyph;
            glyph.character = span.character;
            std::move(d.lines.begin() + static_cast<std::ptrdiff_t>(span.lineBegin),
                      d.lines.begin() + static_cast<std::ptrdiff_t>(span.lineEnd), std::back_inserter(glyph.lines));
            std::move(d.polygons.begin() + static_cast<std::ptrdiff_t>(span.polygonBegin),
                      d.polygons.begin() + static_cast<std::ptrdiff_t>(span.polygonEnd), std::back_inserter(glyph.polygons));
            place.glyph = static_cast<uint32_t>(d.glyphs.size());
            if (variants.size() < kIndexedVariants) variants.push_back(place.glyph);
            d.glyphs.push_back(std::move(glyph));
        }
        run.places.push_back(place);
    }
    d.lines.resize(line);
    d.polygons.resize(polygon);
    return true;
}

// Closes the current repeat. One that holds only the place that opened it (the list's last
// primitives) is let go: its strokes are kept as the glyphs of its characters where it lies
// within the page, else as they are, clipped where the page edge cuts.
void closeRepeat(AnnotationDeviceState& d) {
    if (d.repeat >= 0 && d.repeats[d.repeat].offsets.size() <= 2) {
        const AnnotationRepeat& r = d.repeats[d.repeat];
        const size_t line = r.firstLine, polygon = r.firstPolygon;
        const bool within = r.lineBox.within(r.clip);
        const AnnotationClip clip = r.clip;
        d.repeats.pop_back();
        if (!within) {
            clipLinesFrom(d.lines, line, clip);
        } else if (d.shareGlyphs) {
            keepAsGlyphs(d, line, polygon, gRepeatCharacters);
        }
    }
    gRepeatCharacters.clear();
    d.repeat = -1;
}

// The primitives of a list from `first` on, moved out of it.
std::vector<AnnotationPrimitive> takeFrom(std::vector<AnnotationPrimitive>& list, size_t first) {
    std::vector<AnnotationPrimitive> taken(std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(first)),
                                           std::make_move_iterator(list.end()));
    list.resize(first);
    return taken;
}

}  // namespace

void beginAnnotationPlaces() {
    AnnotationDeviceState& d = gAnnotationDevice;
    d.placing = d.recording;
    d.repeat = -1;
    if (d.placing) {
        // The device clips the places' lines itself: a place the page edge cuts is then still a
        // move of the first place's strokes, and a copy of them clipped where it is drawn.
        float device[4];
        krtPageClipOnDevice(device);
        d.placeClip.minX = static_cast<float>(toModel(d, 0, std::min(device[0], device[1])));
        d.placeClip.maxX = static_cast<float>(toModel(d, 0, std::max(device[0], device[1])));
        d.placeClip.minY = static_cast<float>(toModel(d, 1, std::min(device[2], device[3])));
        d.placeClip.maxY = static_cast<float>(toModel(d, 1, std::max(device[2], device[3])));
        krtSetPageClipping(false);
        krtSetCharacterHook(characterHook);
    }
    gPlaceCharacters.clear();
    d.placeLine = d.lines.size();
    d.placePolygon = d.polygons.size();
}

void endAnnotationPlace() {
    AnnotationDeviceState& d = gAnnotationDevice;
    if (!d.placing) return;
    // The place's last stroke waits in the kernel until something flushes it.
    krtQlpbnd();
    size_t line = d.placeLine, polygon = d.placePolygon;
    std::vector<CharacterSpan> characters;
    characters.swap(gPlaceCharacters);
    if (line == d.lines.size() && polygon == d.polygons.size()) return;  // nothing drawn here
    AnnotationBox box;
    addToBox(d.lines, line, box);
    addToBox(d.polygons, polygon, box);
    if (!box.meets(d.placeClip)) {  // wholly off the page: the kernel would draw nothing of it
        d.lines.resize(line);
        d.polygons.resize(polygon);
        return;
    }
    if (d.repeat >= 0) {
        AnnotationRepeat& r = d.repeats[d.repeat];
        const float tolerance = moveTolerance(d);
        bool haveOffset = false;
        float dx = 0, dy = 0;
        if (movedCopy(d.lines, r.firstLine, r.lineCount, line, tolerance, &haveOffset, &dx, &dy) &&
            movedCopy(d.polygons, r.firstPolygon, r.polygonCount, polygon, tolerance, &haveOffset, &dx, &dy)) {
            d.lines.resize(line);
            d.polygons.resize(polygon);
            r.offsets.push_back(dx);
            r.offsets.push_back(dy);
            return;
        }
        // The repeat is closed with this place out of the lists, as closing it may clip the
        // strokes of the place that opened it.
        std::vector<AnnotationPrimitive> placeLines = takeFrom(d.lines, line);
        std::vector<AnnotationPrimitive> placePolygons = takeFrom(d.polygons, polygon);
        closeRepeat(d);
        // Its characters move with it.
        for (CharacterSpan& span : characters) {
            span.lineBegin = span.lineBegin - line + d.lines.size();
            span.lineEnd = span.lineEnd - line + d.lines.size();
            span.polygonBegin = span.polygonBegin - polygon + d.polygons.size();
            span.polygonEnd = span.polygonEnd - polygon + d.polygons.size();
        }
        line = d.lines.size();
        polygon = d.polygons.size();
        std::move(placeLines.begin(), placeLines.end(), std::back_inserter(d.lines));
        std::move(placePolygons.begin(), placePolygons.end(), std::back_inserter(d.polygons));
    }
    if (alike(d.lines, line) && alike(d.polygons, polygon)) {
        // Its strokes are drawn through its offsets, the first its own place's (0, 0), clipped
        // where the page edge cuts like any other place's.
        AnnotationRepeat r;
        r.firstLine = line;
        r.lineCount = d.lines.size() - line;
        r.firstPolygon = polygon;
        r.polygonCount = d.polygons.size() - polygon;
        r.offsets = {0.0f, 0.0f};
        addToBox(d.lines, line, r.lineBox);
        r.clip = d.placeClip;
        d.repeats.push_back(std::move(r));
        d.repeat = static_cast<int>(d.repeats.size()) - 1;
        gRepeatCharacters = std::move(characters);
    } else if (!box.within(d.placeClip)) {
        clipLinesFrom(d.lines, line, d.placeClip);  // kept as the kernel would have clipped it
    }
    d.placeLine = d.lines.size();
    d.placePolygon = d.polygons.size();
}

void endAnnotationPlaces() {
    AnnotationDeviceState& d = gAnnotationDevice;
    closeRepeat(d);
    if (d.placing) {
        krtSetPageClipping(true);
        krtSetCharacterHook(nullptr);
    }
    d.placing = false;
}

// ---- colours ---------------------------------------------------------------------------

void buildAnnotationPalette(const int32_t* red, int highestIndex, const int32_t* green, const int32_t* blue,
                            const uint8_t viewerPalette[64][3]) {
    std::vector<uint8_t>& palette = gAnnotationColors.palette;
    palette.clear();
    if (highestIndex >= 0 && red != nullptr && green != nullptr && blue != nullptr) {
        palette.resize(3 * static_cast<size_t>(highestIndex + 1));
        for (int i = 0; i <= highestIndex; ++i) {
            palette[3 * i] = static_cast<uint8_t>(red[i] & 0xFF);
            palette[3 * i + 1] = static_cast<uint8_t>(green[i] & 0xFF);
            palette[3 * i + 2] = static_cast<uint8_t>(blue[i] & 0xFF);
        }
        return;
    }
    palette.assign(3 * 65, 0);
    for (int i = 1; i <= 64; ++i) {
        for (int c = 0; c < 3; ++c) palette[3 * i + c] = viewerPalette != nullptr ? viewerPalette[i - 1][c] : 255;
    }
}

void annotationColorOfIndex(int& red, int& green, int& blue, int index) {
    const AnnotationColors& c = gAnnotationColors;
    const int entries = static_cast<int>(c.palette.size() / 3);
    const bool grey = index < 0 || index >= entries || (index == 1 && !c.draping && c.reverseBlackWhite);
    if (grey) {
        red = green = blue = c.foregroundGrey;
        return;
    }
    red = c.palette[3 * index];
    green = c.palette[3 * index + 1];
    blue = c.palette[3 * index + 2];
}
