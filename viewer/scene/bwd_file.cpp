// The binary well display reader.
#include "viewer/scene/bwd_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "annotation/annotation_device.h"
#include "color/color_tables.h"
#include "data/container.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/view_params.h"

// Loads a well display in one pass: the bytes are gathered into memory, a cursor decodes the
// header, and a record reader fills the object's lists until the bytes run out. Records point at
// the last path, track and style in those lists; the pointers survive list growth because the
// lists hold owning pointers to heap objects. A payload is consumed in full before its record may
// be skipped, since nothing else marks where the next record starts. Structural errors are thrown
// up to the read method, which empties the lists and returns a status. The load-time centre must
// be set before reading, because path points are shifted by it.
BwdFile* gBwdFile = nullptr;

namespace {

// Used when the file has no colour table: it is then both the limit for colour indices and the
// number of palette colours filled in after the read.
constexpr int kDefaultColorCount = 72;
// Depth added below a path's last point when its extension points are built, and again when
// plotHalfExtent is worked out.
constexpr double kExtension = 20000.0;

// ---- the byte cursor ---------------------------------------------------------------------------

// Reads big-endian items from the file's bytes; a read past the end fails and leaves the
// cursor where it was.
class ByteCursor {
public:
    explicit ByteCursor(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    bool atEnd() const { return position_ >= bytes_.size(); }
    size_t remaining() const { return bytes_.size() - position_; }
    // Whether count items of size bytes are left (64-bit arithmetic: a count read from the
    // file never wraps).
    bool has(int64_t count, int64_t size) const {
        // The signs are checked before the casts, because a negative count cast to unsigned would
        // become a huge one.
        return count >= 0 && size >= 0 && static_cast<uint64_t>(count) * static_cast<uint64_t>(size) <= remaining();
    }

    bool int32(int32_t& out) { return item(&out, 4); }
    bool float32(float& out) { return item(&out, 4); }
    bool float64(double& out) { return item(&out, 8); }
    // The size is checked before the resize, so a false count in the file cannot cause a large
    // allocation, and the item calls in the loop cannot fail.
    bool floats(int count, std::vector<float>& out) {
        if (!has(count, 4)) return false;
        out.resize(static_cast<size_t>(count));
        for (float& value : out) item(&value, 4);
        return true;
    }
    bool skip(int64_t bytes) {
        if (!has(bytes, 1)) return false;
        position_ += static_cast<size_t>(bytes);
        return true;
    }
    // Takes exactly count bytes; no terminator is expected or removed, and a count of 0 gives an
    // empty text.
    bool text(int count, std::string& out) {
        if (!has(count, 1)) return false;
        out.assign(reinterpret_cast<const char*>(bytes_.data() + position_), static_cast<size_t>(count));
        position_ += static_cast<size_t>(count);
        return true;
    }
    // A length-prefixed text that is read and not kept; a negative length fails.
    bool skipText() {
        int32_t n = 0;
        return int32(n) && n >= 0 && skip(n);
    }

private:
    bool item(void* out, size_t size) {
        if (remaining() < size) return false;
        // Copied rather than read through a cast pointer, because items can start at any byte
        // offset, for example after a text of odd length.
        std::memcpy(out, bytes_.data() + position_, size);
        BigEndianToHost(out, 1, size);
        position_ += size;
        return true;
    }

    std::vector<unsigned char> bytes_;
    size_t position_ = 0;
};

// The bytes are gathered as they are read, never sized from where the end of the stream says
// it lies: a directory opened by mistake claims to end 2^63 bytes out.
bool readWholeFile(std::FILE* stream, std::vector<unsigned char>& out) {
    out.clear();
    unsigned char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0) out.insert(out.end(), block, block + got);
    // fread returns 0 both at the end of the file and on an error, so only the stream's error flag
    // tells a complete read from a broken one.
    return !std::ferror(stream);
}

// Marks a broken file: the read stops with status 3.
struct BrokenFile {};

// ---- the record reader ---------------------------------------------------------------------------

class RecordReader {
public:
    // Keeps references to both, so the file object and the cursor must outlive the reader; reading
    // goes on from where the header left the cursor.
    RecordReader(BwdFile& file, ByteCursor& in, int colorCount) : file_(file), in_(in), colorCount_(colorCount) {}

    // Reads records until the end of the file; throws BrokenFile.
    void readAll() {
        // Taken from the scene's bounds, not from the file: a view radius of 5000 gives a default
        // track width of 5.
        defaultTrackWidth_ = static_cast<float>(gModelBounds.viewRadius / 1000.0);
        while (!in_.atEnd()) {
            int32_t opcode = 0;
            // The loop ends cleanly only when the last record ends on the last byte; one to three
            // bytes left over fail here and refuse the file.
            need(in_.int32(opcode));
            readRecord(opcode);
        }
    }

private:
    static void need(bool ok) {
        if (!ok) throw BrokenFile();
    }
    int32_t int32() {
        int32_t v = 0;
        need(in_.int32(v));
        return v;
    }
    float float32() {
        float v = 0;
        need(in_.float32(v));
        return v;
    }
    // Accepts 0, so records with empty lists are legal; whether the data really is there is
    // checked by the caller or by the cursor's own reads.
    int count() {
        const int32_t n = int32();
        need(n >= 0);
        return n;
    }
    // Checked once here, so the stored indices lie inside the table and later users can rely on
    // that. With 72 colours, 71 passes and 72 refuses the file.
    int colorIndex() {
        const int32_t k = int32();
        need(k >= 0 && k < colorCount_);
        return k;
    }
    // The depths of the records go through here, so that paths and the things drawn on them share
    // one offset. The sum is made in double to keep the offset's precision.
    double depth(float value) const { return static_cast<double>(value) + file_.depthOffset; }

    // A skip does not stop the read: the reason is logged and also kept in skippedRecords. A line
    // too long for the buffer is cut short by snprintf.
    void skipped(int opcode, const char* missing) {
        char line[160];
        std::snprintf(line, sizeof line, "%s: record %d skipped: no current %s", file_.path.c_str(), opcode, missing);
        file_.skippedRecords.push_back(line);
        logLine(line);
    }

    // The current records of each kind (the last read).
    template <typename T>
    static T* current(const std::vector<std::unique_ptr<T>>& list) {
        // "Current" is simply the last element, so appending to a list is what makes a new path,
        // track or style current.
        return list.empty() ? nullptr : list.back().get();
    }
    BwdPath* path() const { return current(file_.paths); }
    BwdTrack* track() const { return current(file_.tracks); }

    // Binds the current path, track and style; false (and logged) when one is missing. With
    // defaultTrack a missing track is made (both values the default width) on the path.
    template <typename Record, typename Style>
    bool bind(Record& record, const std::vector<std::unique_ptr<Style>>& styles, int opcode, bool defaultTrack) {
        // The path is checked before the track, because a default track is made on the current
        // path and needs one.
        if (path() == nullptr) {
            skipped(opcode, "path");
            return false;
        }
        // The default track joins the file's list and so stays current for later records, even
        // when this record is then skipped for want of a style.
        if (track() == nullptr && defaultTrack) appendTrack(defaultTrackWidth_, defaultTrackWidth_);
        if (track() == nullptr) {
            skipped(opcode, "track");
            return false;
        }
        if (current(styles) == nullptr) {
            skipped(opcode, "style");
            return false;
        }
        record.path = path();
        record.track = track();
        record.style = current(styles);
        return true;
    }

    // The new track is tied to the path that is current now and keeps that path when a later one
    // is read. Callers have already checked that a path exists.
    void appendTrack(float left, float right) {
        auto track = std::make_unique<BwdTrack>();
        track->left = left;
        track->right = right;
        track->path = path();
        file_.tracks.push_back(std::move(track));
    }

    int intervalOf(const BwdPath& p, double d) const { return findDepthInterval(p.count(), p.depth.data(), d); }

    void readRecord(int opcode) {
        // Opcodes 11 and 15 share one reader and pass their number on, because only 15 can add an
        // outline.
        switch (opcode) {
        case 0: readLineStyle(); break;
        case 1: readFillStyle(); break;
        case 2: readSymbolStyle(); break;
        case 3: readTextStyle(); break;
        case 4: readPath(); break;
        case 5: readTrack(); break;
        case 6: readCurve(); break;
        case 7: readPathInterval(); break;
        case 8: readTrackLine(); break;
        case 9: readDepthMark(); break;
        case 10: readSampledCurve(); break;
        case 11: readFilledArea(11); break;
        case 12: readSymbol(); break;
        case 13: readText(); break;
        case 15: readFilledArea(15); break;
        case 16: readOutlineStyle(); break;
        default: break;  // 14 and unknown opcodes carry no payload
        }
    }

    // ---- styles ----------------------------------------------------------------------------

    void readLineStyle() {
        // Each style reader follows the payload's order, which differs from the order of the
        // struct's fields, so the read statements must not be rearranged.
        auto style = std::make_unique<BwdLineStyle>();
        // The first word of a style record is not kept, but it must be read to bring the cursor to
        // the colour index.
        int32();
        style->colorIndex = colorIndex();
        style->lineCode = int32();
        style->pixelWidth = lineWidthToPixels(float32());
        style->reserved = int32();
        file_.lineStyles.push_back(std::move(style));
    }
    void readFillStyle() {
        auto style = std::make_unique<BwdFillStyle>();
        int32();
        style->colorIndex = colorIndex();
        style->pattern = int32();
        style->scale = float32();
        style->reserved = int32();
        file_.fillStyles.push_back(std::move(style));
    }
    void readSymbolStyle() {
        auto style = std::make_unique<BwdSymbolStyle>();
        int32();
        style->colorIndex = colorIndex();
        style->symbol = int32();
        style->size = float32();
        style->reserved = int32();
        file_.symbolStyles.push_back(std::move(style));
    }
    void readTextStyle() {
        auto style = std::make_unique<BwdTextStyle>();
        int32();
        style->colorIndex = colorIndex();
        style->font = int32();
        style->height = float32();
        style->weight = int32();
        style->anchor = int32();
        style->reserved = int32();
        file_.textStyles.push_back(std::move(style));
    }
    void readOutlineStyle() {
        auto style = std::make_unique<BwdOutlineStyle>();
        int32();
        style->colorIndex = colorIndex();
        style->lineCode = int32();
        // Kept as the file's plot width; it is turned into pixels only when an outline is made
        // from it.
        style->lineWidth = float32();
        style->outlineFlag = int32();
        style->reserved = int32();
        // Replaces the previous outline style. Outlines already made are not affected, because
        // they copied its values into line styles of their own.
        file_.outlineStyle = std::move(style);
    }

    // ---- paths and tracks --------------------------------------------------------------------

    void readPath() {
        const int n = count();
        // The four columns follow one another whole (all x, then all y, z and depths), so a point
        // takes 4 x 4 = 16 bytes. Checking the total first avoids allocating any column of a short
        // record.
        need(in_.has(n, 16));
        std::vector<float> x, y, z, d;
        need(in_.floats(n, x) && in_.floats(n, y) && in_.floats(n, z) && in_.floats(n, d));
        // Two points are the least that give a direction to extend along; with one, the
        // extrapolation would use an extension point as its own source.
        need(n >= 2);
        file_.paths.push_back(buildPath(x, y, z, d));
    }

    std::unique_ptr<BwdPath> buildPath(const std::vector<float>& fx, const std::vector<float>& fy,
                                       const std::vector<float>& fz, const std::vector<float>& fd) const {
        const int n = static_cast<int>(fd.size());
        // The file's points take indices 1 to n; index 0 and index n + 1 are the extension points.
        const int m = n + 2;
        auto p = std::make_unique<BwdPath>();
        p->x.assign(m, 0.0);
        p->y.assign(m, 0.0);
        p->z.assign(m, 0.0);
        p->depth.assign(m, 0.0);
        const double* c = file_.loadCenter;
        for (int i = 1; i <= n; ++i) {
            // The file's origin places the point in the model, and subtracting the load-time
            // centre makes it relative to the scene.
            p->x[i] = fx[i - 1] + file_.origin[0] - c[0];
            p->y[i] = fy[i - 1] + file_.origin[1] - c[1];
            p->z[i] = fz[i - 1] + file_.origin[2] - c[2];
            p->depth[i] = depth(fd[i - 1]);
        }
        // For file depths from 100 to 5000, e is 25000, so the upper extension lies at 100 - 25000
        // = -24900 and the lower one at 50000. The extension depths must be set before
        // extrapolate, which reads them.
        const double e = p->depth[n] + kExtension;
        p->depth[0] = p->depth[1] - e;
        p->depth[n + 1] = 2.0 * e;
        // The source points are given inner one first. With depths 100 and 300 at points 1 and 2
        // and -24900 at point 0, t is (-24900 - 300) / (100 - 300) = 126, that is 126 steps from
        // point 2 through point 1.
        extrapolate(*p, 0, 2, 1);
        extrapolate(*p, n + 1, n - 1, n);
        return p;
    }

    // Point target on the line through points a and b at its own depth; the end point itself
    // when the two depths are equal (no direction to extend along).
    static void extrapolate(BwdPath& p, int target, int a, int b) {
        const double span = p.depth[b] - p.depth[a];
        // A t of 1 gives point b, which both callers pass as the path's end point, and it avoids a
        // division by zero.
        const double t = span != 0.0 ? (p.depth[target] - p.depth[a]) / span : 1.0;
        p.x[target] = p.x[a] + t * (p.x[b] - p.x[a]);
        p.y[target] = p.y[a] + t * (p.y[b] - p.y[a]);
        p.z[target] = p.z[a] + t * (p.z[b] - p.z[a]);
    }

    void readTrack() {
        // Both values are read before the path is checked, so that a skipped track still leaves
        // the cursor at the next record.
        const float left = float32();
        const float right = float32();
        if (path() == nullptr) {
            skipped(5, "path");
            return;
        }
        appendTrack(left, right);
    }

    // ---- drawable records ---------------------------------------------------------------------

    void readValuesAndDepths(std::vector<float>& values, std::vector<double>& depths) {
        const int n = count();
        // All values come first, then all depths, so each point takes 4 + 4 bytes; the check
        // covers both columns before either is allocated.
        need(in_.has(n, 8));
        std::vector<float> d;
        need(in_.floats(n, values) && in_.floats(n, d));
        depths.resize(d.size());
        for (size_t i = 0; i < d.size(); ++i) depths[i] = depth(d[i]);
    }

    void intervalsOf(const BwdPath& p, const std::vector<double>& depths, std::vector<int>& out) const {
        out.resize(depths.size());
        for (size_t i = 0; i < depths.size(); ++i) out[i] = intervalOf(p, depths[i]);
    }

    void readCurve() {
        auto curve = std::make_unique<BwdCurve>();
        // Read into the new object before bind, so a curve that cannot be bound is dropped with
        // its payload already consumed.
        readValuesAndDepths(curve->values, curve->depths);
        if (!bind(*curve, file_.lineStyles, 6, false)) return;
        intervalsOf(*curve->path, curve->depths, curve->intervals);
        file_.curves.push_back(std::move(curve));
    }

    void readFilledArea(int opcode) {
        auto area = std::make_unique<BwdFilledArea>();
        readValuesAndDepths(area->values, area->depths);
        // Closing points that repeat the first are trimmed; one point always remains.
        while (area->values.size() > 1 && area->values.back() == area->values.front() &&
               area->depths.back() == area->depths.front()) {
            // Values and depths are popped together to stay the same length. Points (1, 10), (5,
            // 20), (1, 10) become the first two; this comes before the intervals are worked out,
            // so those match the trimmed list.
            area->values.pop_back();
            area->depths.pop_back();
        }
        if (!bind(*area, file_.fillStyles, opcode, false)) return;
        intervalsOf(*area->path, area->depths, area->intervals);
        // Taken before the move: the list takes over the pointer while the area itself stays at
        // the same address, so the reference remains good for addOutline.
        BwdFilledArea& added = *area;
        file_.filledAreas.push_back(std::move(area));
        // The outline style must have been read before the area; a later one does not reach back
        // to areas already read.
        if (opcode == 15 && file_.outlineStyle != nullptr && file_.outlineStyle->outlineFlag) addOutline(added);
    }

    // The outline of an area: a line style made from the outline style, current from now on,
    // and a curve through the area's points in it.
    void addOutline(const BwdFilledArea& area) {
        const BwdOutlineStyle& outline = *file_.outlineStyle;
        auto style = std::make_unique<BwdLineStyle>();
        style->colorIndex = outline.colorIndex;
        style->lineCode = outline.lineCode;
        style->pixelWidth = lineWidthToPixels(outline.lineWidth);
        style->reserved = outline.reserved;
        // Appending makes this the current line style, so a line record that follows uses the
        // outline's look until another line style is read.
        file_.lineStyles.push_back(std::move(style));
        auto curve = std::make_unique<BwdCurve>();
        curve->values = area.values;
        curve->depths = area.depths;
        // The intervals can be copied instead of searched again, because the curve has the same
        // depths and the same path as the area.
        curve->intervals = area.intervals;
        curve->path = area.path;
        curve->track = area.track;
        curve->style = file_.lineStyles.back().get();
        file_.curves.push_back(std::move(curve));
    }

    void readPathInterval() {
        // The two depths are read in separate statements, which fixes their order in the file:
        // top, then bottom.
        const double top = depth(float32());
        const double bottom = depth(float32());
        auto interval = std::make_unique<BwdPathInterval>();
        if (!bind(*interval, file_.lineStyles, 7, true)) return;
        const BwdPath& p = *interval->path;
        const double first = p.depth.front(), last = p.depth.back();
        // The limits are those of the extension points, so an interval may reach beyond the file's
        // own points. One outside them is dropped without an entry in skippedRecords.
        if (top < first || top > last || bottom < first || bottom > last) return;
        // The scan starts at 1 so that the point before it exists: a depth above the first file
        // point falls between points 0 and 1.
        int r = 1;
        double point[3];
        interpolateCurveAtDepth(top, p, r, point);
        interval->topIndex = r;
        // r is now the point before the top, so the first path point that can lie inside the
        // interval is the next one. It must be saved here, because the second scan changes r.
        const int firstInner = r + 1;
        auto add = [&](const double q[3], double d) {
            interval->x.push_back(q[0]);
            interval->y.push_back(q[1]);
            interval->z.push_back(q[2]);
            interval->depths.push_back(d);
        };
        add(point, top);
        double end[3];
        // The same r is passed on, so the scan for the bottom continues from the top's place
        // instead of starting over.
        const int exact = interpolateCurveAtDepth(bottom, p, r, end);
        interval->bottomIndex = r;
        // When the bottom falls exactly on a path point, that point is added as the end and must
        // not also count as an inner one. With path depths 100, 300 and 5000, an interval from 200
        // to 1000 gives 200, 300, 1000, and one from 200 to 300 gives just 200, 300.
        const int lastInner = exact ? r - 1 : r;
        for (int i = firstInner; i <= lastInner; ++i) {
            const double q[3] = {p.x[i], p.y[i], p.z[i]};
            add(q, p.depth[i]);
        }
        add(end, bottom);
        interval->top = top;
        interval->bottom = bottom;
        file_.pathIntervals.push_back(std::move(interval));
    }

    // The depth offset applies to the two ends but not to the value, which is a position across
    // the track. A missing track is not made up here, so the record is then skipped.
    void readTrackLine() {
        auto line = std::make_unique<BwdTrackLine>();
        line->value = float32();
        line->top = depth(float32());
        line->bottom = depth(float32());
        if (!bind(*line, file_.lineStyles, 8, false)) return;
        line->topInterval = intervalOf(*line->path, line->top);
        line->bottomInterval = intervalOf(*line->path, line->bottom);
        file_.trackLines.push_back(std::move(line));
    }

    void readDepthMark() {
        auto mark = std::make_unique<BwdDepthMark>();
        mark->depth = depth(float32());
        if (!bind(*mark, file_.lineStyles, 9, false)) return;
        // The interval is looked up after bind, because it depends on the path that bind has
        // chosen.
        mark->interval = intervalOf(*mark->path, mark->depth);
        file_.depthMarks.push_back(std::move(mark));
    }

    void readSampledCurve() {
        auto curve = std::make_unique<BwdSampledCurve>();
        curve->step = float32();
        curve->first = depth(float32());
        const int n = count();
        // No separate size check is needed: floats refuses a count larger than the remaining bytes
        // before it resizes.
        need(in_.floats(n, curve->values));
        if (!bind(*curve, file_.lineStyles, 10, false)) return;
        curve->intervals.resize(curve->values.size());
        // Each depth is computed from its index, so rounding does not build up: with first 1000
        // and step 0.5, sample 3 lies at 1001.5.
        for (int i = 0; i < n; ++i) curve->intervals[i] = intervalOf(*curve->path, curve->sampleDepth(i));
        file_.sampledCurves.push_back(std::move(curve));
    }

    void readSymbol() {
        auto symbol = std::make_unique<BwdSymbol>();
        symbol->value = float32();
        symbol->depth = depth(float32());
        // A missing track is made up for symbols, texts and path intervals; the other drawable
        // records are skipped without one.
        if (!bind(*symbol, file_.symbolStyles, 12, true)) return;
        file_.symbols.push_back(std::move(symbol));
    }

    void readText() {
        auto text = std::make_unique<BwdText>();
        text->value = float32();
        text->depth = depth(float32());
        // The text's length is known only from this count, so the text must be read even when the
        // record is skipped afterwards.
        const int n = count();
        need(in_.text(n, text->text));
        if (!bind(*text, file_.textStyles, 13, true)) return;
        file_.texts.push_back(std::move(text));
    }

    BwdFile& file_;
    ByteCursor& in_;
    int colorCount_;
    float defaultTrackWidth_ = 0.0f;
};

// Everything a read may have filled, emptied again before a new read.
void clearContents(BwdFile& file) {
    // The header values are not reset here; a new read overwrites the origin and depth offset
    // before any record uses them. A list added to the file object for record contents must be
    // cleared here too, or a second read would append to the old one.
    file.colors.clear();
    file.lineStyles.clear();
    file.fillStyles.clear();
    file.symbolStyles.clear();
    file.textStyles.clear();
    file.outlineStyle.reset();
    file.curves.clear();
    file.pathIntervals.clear();
    file.trackLines.clear();
    file.depthMarks.clear();
    file.sampledCurves.clear();
    file.filledAreas.clear();
    file.symbols.clear();
    file.texts.clear();
    file.tracks.clear();
    file.paths.clear();
    file.skippedRecords.clear();
}

}  // namespace

// ---- construction -----------------------------------------------------------------------------

BwdFile::BwdFile(const char* path, int& status) : Model(path) {
    // The bounds are copied before read runs, because buildPath subtracts this centre. Later
    // changes of the global bounds do not move the loaded points.
    for (int axis = 0; axis < 3; ++axis) {
        loadMinusHalf[axis] = gModelBounds.minusHalfRange[axis];
        loadPlusHalf[axis] = gModelBounds.plusHalfRange[axis];
        loadCenter[axis] = gModelBounds.center[axis];
    }
    status = read();
}

BwdFile::~BwdFile() {
    // Cleared only when it points at this object, so deleting another instance leaves the loaded
    // display in place.
    if (gBwdFile == this) gBwdFile = nullptr;
}

double BwdFile::maxMeasuredDepth() const {
    double deepest = 0.0;
    bool any = false;
    for (const auto& p : paths) {
        if (p->depth.empty()) continue;
        // The first path replaces the starting 0 even when its depth is negative. The last entry
        // is the extension point, so a path ending at 5000 counts as 2 x (5000 + 20000) = 50000.
        deepest = any ? std::max(deepest, p->depth.back()) : p->depth.back();
        any = true;
    }
    return deepest;
}

// ---- reading ------------------------------------------------------------------------------------

int BwdFile::read() {
    // Done before the file is opened, so every failure below returns with empty lists.
    clearContents(*this);
    std::FILE* stream = openLoggedFile(path.c_str(), "rb");
    // A folder opens but reads nothing: it is a file that cannot be read.
    if (stream == nullptr) return errno == EISDIR ? kBwdReadError : kBwdCannotOpen;
    std::vector<unsigned char> bytes;
    const bool whole = readWholeFile(stream, bytes);
    std::fclose(stream);
    // A partly read file is refused here and not decoded up to the point of the error.
    if (!whole) return kBwdReadError;

    ByteCursor in(std::move(bytes));
    int32_t word = 0;
    // A file too short to hold the word gets the same status as one with a wrong word.
    if (!in.int32(word) || word != kBwdMagic) return kBwdBadMagic;
    magic = word;
    try {
        auto need = [](bool ok) {
            if (!ok) throw BrokenFile();
        };
        // The header fields have no tags and are known only by position, so these reads must keep
        // their order.
        need(in.float32(version) && in.float64(sizeScale));
        for (double& o : origin) need(in.float64(o));
        need(in.float64(depthOffset));
        const double v = version;
        // Each test adds to the ones before: version 7.5 skips 4 bytes, 8.0 skips 4 + 8, and 8.01
        // skips those and two texts as well. Skipping the wrong amount would shift everything that
        // follows.
        if (v > 7.01) need(in.skip(4));
        if (v > 7.99) need(in.skip(8));
        if (v > 8.005) need(in.skipText() && in.skipText());
        need(in.skipText());  // the title
        int32_t colorCount = 0;
        // A colour takes three 4-byte integers, and the whole table must be there before it is
        // allocated.
        need(in.int32(colorCount) && colorCount >= 0 && in.has(colorCount, 12));
        colors.resize(static_cast<size_t>(colorCount));
        for (BwdColor& c : colors) {
            int32_t rgb[3];
            for (int32_t& component : rgb) need(in.int32(component));
            c = BwdColor{rgb[0], rgb[1], rgb[2]};
        }
        need(in.skipText());  // the skipped block
        // With an empty table the indices are checked against the default palette's size, as those
        // colours are filled in only after the records.
        RecordReader records(*this, in, colorCount > 0 ? colorCount : kDefaultColorCount);
        records.readAll();
    } catch (const BrokenFile&) {
        // Removes what was read before the error, so a broken file leaves no partial drawing
        // behind; this also empties the list of skipped records.
        clearContents(*this);
        return kBwdReadError;
    }
    // Needs the finished paths. A deepest file point of 5000 gives an extension depth of 50000 and
    // a half extent of (50000 + 20000) x 2 = 140000; without paths it is 40000.
    plotHalfExtent = (maxMeasuredDepth() + kExtension) * 2.0;
    if (colors.empty()) {
        colors.resize(kDefaultColorCount);
        for (int k = 0; k < kDefaultColorCount; ++k) {
            // The palette is asked for numbers from 1 while the table starts at 0, so colour index
            // 0 gets palette colour 1 and index 71 gets 72.
            getPaletteRgb(k + 1, colors[k].red, colors[k].green, colors[k].blue);
        }
    }
    return kBwdLoaded;
}
