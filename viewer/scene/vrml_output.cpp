// VRML 1.0 output: the file, the capture writers and the face batches of the faces model.
#include "viewer/scene/vrml_output.h"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <unordered_map>

#include "color/color_tables.h"
#include "data/paths.h"
#include "data/runtime.h"
#include "data/held_files.h"
#include "data/sv_alloc.h"
#include "data/sv_error.h"
#include "model/faces.h"
#include "model/surf.h"
#include "model/triangle_visitor.h"
#include "model/vol.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/private_directory.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/offscreen_render.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

FILE* gVrmlFile = nullptr;
int gVrmlCapture = 0;
VrmlSources gVrmlSources;

// ---------------------------------------------------------------- output stream

namespace {

// Everything goes through one buffer that is written in large blocks; a failed write is
// remembered and reported when the file is closed.
struct VrmlStream {
    std::string buffer;
    bool failed = false;

    void flush() {
        if (gVrmlFile != nullptr && !buffer.empty()) {
            if (std::fwrite(buffer.data(), 1, buffer.size(), gVrmlFile) != buffer.size()) failed = true;
        }
        buffer.clear();
    }
    void reserveRoom() {
        if (buffer.size() > (1u << 20)) flush();
    }
    void text(const char* s) {
        buffer += s;
        reserveRoom();
    }
    void format(const char* pattern, ...) __attribute__((format(printf, 2, 3))) {
        char line[512];
        va_list args;
        va_start(args, pattern);
        int n = std::vsnprintf(line, sizeof line, pattern, args);
        va_end(args);
        if (n < 0) return;
        if (static_cast<size_t>(n) < sizeof line) {
            buffer.append(line, static_cast<size_t>(n));
        } else {
            std::string longer(static_cast<size_t>(n) + 1, '\0');
            va_start(args, pattern);
            std::vsnprintf(&longer[0], longer.size(), pattern, args);
            va_end(args);
            buffer.append(longer.data(), static_cast<size_t>(n));
        }
        reserveRoom();
    }
    // "%.Nf" of a value (the same digits printf gives).
    void fixed(double value, int precision) {
        char digits[64];
        auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
        if (result.ec == std::errc()) {
            buffer.append(digits, result.ptr);
        } else {
            format("%.*f", precision, value);
        }
    }
    void integer(long long value) {
        char digits[24];
        auto result = std::to_chars(digits, digits + sizeof digits, value);
        buffer.append(digits, result.ptr);
    }
    // "%f %f %f" (precision 6) or "%.3f %.3f %.3f".
    void triple(double x, double y, double z, int precision) {
        fixed(x, precision);
        buffer += ' ';
        fixed(y, precision);
        buffer += ' ';
        fixed(z, precision);
    }
};

VrmlStream gStream;
// The scene's file inside the program's private folder (reached through the folder's
// descriptor), and what gzip makes of it.
const char* const kSceneName = "scene.wrl";
const char* const kZippedSceneName = "scene.wrl.gz";
PlatformPrivateDirectory* gSceneFolder = nullptr;
int gDiffuseCache[3] = {-1, -1, -1};
int gEmissiveCache[3] = {-1, -1, -1};
bool gAnnotationBindingPending = true;

bool sameColour(const int cache[3], int r, int g, int b) { return cache[0] == r && cache[1] == g && cache[2] == b; }

void writeMaterial(const char* field, int cache[3], int r, int g, int b) {
    if (sameColour(cache, r, g, b)) return;
    cache[0] = r;
    cache[1] = g;
    cache[2] = b;
    gStream.format("    Material { %s\t%f %f %f }\n", field, r / 255.0, g / 255.0, b / 255.0);
}

void writeNormalBinding() { gStream.text("    NormalBinding {\n\tvalue\tPER_VERTEX_INDEXED\n    }\n"); }

// "\tcoordIndex    [ " and 0..n-1 in groups of eight; a line break only between two full
// groups.
void writeIndexList(size_t n) {
    gStream.text("\tcoordIndex    [ ");
    for (size_t i = 0; i < n; ++i) {
        gStream.integer(static_cast<long long>(i));
        gStream.buffer += ", ";
        if ((i + 1) % 8 == 0 && i + 8 < n) gStream.buffer += "\n\t\t\t";
    }
    gStream.text("-1 ]\n");
}

// Where Z is depth the screen shows the model mirrored, shallow at the top; the file's scale
// mirrors it the same way. The faces model and the data are written in depth as they are;
// the annotation is placed as the screen shows it (its top sheet above the model), so its
// heights are mirrored back.
bool mirroredDepth() { return isDepthZUnit(); }

// The points of a polyline relative to the model centre at height z.
void writePolylinePoints(const VrmlPolyline& line, double z) {
    const double* c = gModelBounds.center;
    const double height = mirroredDepth() ? c[2] - z : z - c[2];
    gStream.text("    Coordinate3 {\n\tpoint\t[ ");
    const size_t n = std::min(line.x.size(), line.y.size());
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) gStream.buffer += ",\n\t\t  ";
        gStream.triple(line.x[i] - c[0], line.y[i] - c[1], height, 6);
    }
    gStream.text(" ]\n    }\n");
}

void writePolylineColour(const VrmlPolyline& line) {
    if (line.rgb[0] >= 0) {
        vrmlWriteEmissiveMaterial(line.rgb[0], line.rgb[1], line.rgb[2]);
        return;
    }
    int r = 0, g = 0, b = 0;
    getPaletteRgb(line.colorIndex, r, g, b);
    vrmlWriteEmissiveMaterial(r, g, b);
}

// A VRML string's text: a double quote or a backslash is escaped by a backslash.
std::string vrmlStringText(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The target named in messages: its base name in double quotes.
std::string quotedBaseName(const char* path) { return std::string("\"") + getBaseName(path) + "\""; }

void failMessage(const std::string& text) {
    beep();
    postMessage(1, text.c_str(), 1);
    postMessage(0, nullptr, -1);
    sayWriteFailure(text);
}

void discardTemporary() {
    if (gVrmlFile != nullptr) {
        std::fclose(gVrmlFile);
        gVrmlFile = nullptr;
    }
    gStream.buffer.clear();
    if (gSceneFolder != nullptr) {
        gSceneFolder->remove(kSceneName);
        gSceneFolder->remove(kZippedSceneName);
        gSceneFolder = nullptr;
    }
}

// Not writable: the access message; exists and the user declines: "Save VRML file
// cancelled". True when the target may be written.
bool targetAccepted(const std::string& path) {
    // A file read in this run, the capture file or the log is never written over.
    if (const std::string refused = heldFileRefusal(path.c_str()); !refused.empty()) {
        beep();
        postMessage(1, refused.c_str(), 1);
        postMessage(0, nullptr, -1);
        return false;
    }
    if (!(checkFileAccess(path.c_str(), "w") & kAccessWrite)) {
        reportAccessError(path.c_str(), "w", 1);
        return false;
    }
    if (pathExists(path.c_str()) && !confirmOverwrite(path, gMainWindowId)) {
        postMessage(0, "Save VRML file cancelled", 1);
        postMessage(0, nullptr, -1);
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- the file

std::string writtenVrmlPath(const char* path, int compress) {
    const std::string given = path != nullptr ? path : "";
    const bool zippedName = given.size() > 3 && hasExtension(".gz", given.c_str());
    // A ".gz" name holds gzip's output only: without gzip the scene goes, as plain text, to
    // the name without it.
    if (!compress) return zippedName ? given.substr(0, given.size() - 3) : given;
    return zippedName ? given : given + ".gz";
}

int vrmlOpen(const char* path, int compress) {
    if (path == nullptr || *path == '\0') return 0;
    // Checked, asked about and written: the one file that the save writes.
    if (!targetAccepted(writtenVrmlPath(path, compress))) return 0;
    discardTemporary();
    // Written, and compressed, inside the program's own folder, which no one else may enter:
    // nothing another user renames or links there reaches gzip. The finished scene then goes
    // into place through the one writer.
    gSceneFolder = outputTempDirectory();
    if (gSceneFolder != nullptr) {
        // What a run stopped half-way left there goes first.
        gSceneFolder->remove(kSceneName);
        gSceneFolder->remove(kZippedSceneName);
        gVrmlFile = gSceneFolder->createFile(kSceneName, 0600);
    }
    if (gVrmlFile == nullptr) {
        discardTemporary();
        failMessage(quotedBaseName(path) + "~cannot be opened because~it does not have write~permission!");
        return 0;
    }
    gStream = VrmlStream();
    gStream.text("#VRML V1.0 ascii\n\n");

    std::string created = "Created from ";
    if (gFileCycle != nullptr) created += gFileCycle->modelFile();
    if (gDataFileList != nullptr) {
        for (int i = 0; i < gDataFileList->count(); ++i) {
            Model* file = gDataFileList->nth(i);
            if (file != nullptr && file != gPrimaryDataFile) created += ", " + file->path;
        }
    }
    if (gVrmlSources.shownAnnotationFile != nullptr) {
        std::string annotation = gVrmlSources.shownAnnotationFile();
        if (!annotation.empty()) created += ", " + annotation;
    }
    const ModelBounds& b = gModelBounds;
    gStream.text("Info {\n");
    // Paths may hold quotes and backslashes: every string is written escaped.
    gStream.format("    string  \"%s\"\n", vrmlStringText(created).c_str());
    gStream.format("    string  \"Original X range: %f %f\"\n", b.minimum[0], b.maximum[0]);
    gStream.format("    string  \"Original Y range: %f %f\"\n", b.minimum[1], b.maximum[1]);
    gStream.format("    string  \"Original Z range: %f %f\"\n", b.minimum[2], b.maximum[2]);
    gStream.text("}\n\n");
    gStream.text("Separator {\n");
    for (int i = 0; i < 3; ++i) gDiffuseCache[i] = gEmissiveCache[i] = -1;
    gAnnotationBindingPending = true;
    return 1;
}

int vrmlClose(const char* path, int compress) {
    if (gVrmlFile == nullptr) return 0;
    gStream.text("}\n");
    gStream.flush();
    const bool written = !gStream.failed && std::fflush(gVrmlFile) == 0 && !std::ferror(gVrmlFile);
    const bool closed = std::fclose(gVrmlFile) == 0;
    gVrmlFile = nullptr;
    if (!written || !closed) {
        const std::string reason = gSceneFolder->pathOf(kSceneName) + ": " + std::strerror(errno != 0 ? errno : EIO);
        logLinef("Writing %s failed", gSceneFolder->pathOf(kSceneName).c_str());
        discardTemporary();
        failMessage("Error: Unable to write~" + quotedBaseName(path) + "!~" + reason);
        return 0;
    }
    const char* produced = kSceneName;
    const std::string target = writtenVrmlPath(path, compress);
    if (compress) {
        char prompt[600];
        std::snprintf(prompt, sizeof prompt, "Zipping to~%s ...", target.c_str());
        showPrompt(1, prompt);
        // gzip works in the private folder on the name inside it; -n keeps the folder's name
        // for the scene out of the compressed file, so that gunzip -N gives the file the name
        // it is saved under.
        const std::string gzip = locateProgram("gzip");
        const int status = gzip.empty() ? -1 : platformRunProcessIn(gzip, {gzip, "-n", "-f", kSceneName}, gSceneFolder->descriptor());
        produced = kZippedSceneName;
        FILE* zipped = status == 0 ? gSceneFolder->openFile(produced) : nullptr;
        if (zipped != nullptr) std::fclose(zipped);
        if (zipped == nullptr) {
            logLinef("gzip -n -f %s ended with status %d", gSceneFolder->pathOf(kSceneName).c_str(), status);
            discardTemporary();
            failMessage("Error: gzip failed to~compress " + quotedBaseName(path) + "!");
            return 0;
        }
    }
    // The one writer gives it the replaced file's mode, else a new file's.
    if (!copyOpenFileReplacing(gSceneFolder->openFile(produced), gSceneFolder->pathOf(produced).c_str(), target.c_str())) {
        logLine(getErrorText());
        discardTemporary();
        failMessage(!lastWriteRefusal().empty() ? lastWriteRefusal()
                                                : "Error: Unable to write~" + quotedBaseName(target.c_str()) + "!~" +
                                                      lastWriteFailure());
        return 0;
    }
    discardTemporary();
    // Said once the file stands, in place of the "Zipping to" line.
    const std::string saved = "VRML saved to~" + quotedBaseName(target.c_str());
    // It stands through the frames that follow, as a failed load does.
    postStandingMessage(0, saved, 1);
    postMessage(0, nullptr, -1);
    return 1;
}

void vrmlWriteCamera() {
    const double pi = 3.14159265358979323846;
    double d = gView.zoom;
    if (!gDisplaySettings.perspective) {
        d = gView.zoom * gView.parallelZoomFactor * gView.fieldOfViewParallel / gView.fieldOfViewPerspective;
    }
    gStream.format("\n    Rotation { rotation -1 0 0  %g }\n", (90.0 - gView.inclination) / 180.0 * pi);
    gStream.format("    Rotation { rotation 0 0 -1  %g }\n", gView.azimuth / 180.0 * pi);
    gStream.format("    PerspectiveCamera { position 0 0 %g }\n", d * gModelBounds.viewRadius * 0.75);
    const double exaggeration = gModelBounds.zExaggeration;
    gStream.format("    Scale { scaleFactor 1.0 1.0 %f }\n", mirroredDepth() ? -exaggeration : exaggeration);
}

void vrmlWriteAxes() {
    const double hx = gModelBounds.range[0] / 2.0, hy = gModelBounds.range[1] / 2.0, hz = gModelBounds.range[2] / 2.0;
    const double corners[8][3] = {{-hx, -hy, -hz}, {-hx, hy, -hz}, {hx, hy, -hz}, {hx, -hy, -hz},
                                  {-hx, -hy, hz},  {-hx, hy, hz},  {hx, hy, hz},  {hx, -hy, hz}};
    gStream.text("\n# Axes\n    Coordinate3 {\n\tpoint\t[ ");
    for (int i = 0; i < 8; ++i) {
        gStream.format("%f %f %f", corners[i][0], corners[i][1], corners[i][2]);
        gStream.text(i < 7 ? ",\n\t\t  " : " ]\n");
    }
    gStream.text("    }\n");
    const RgbColor& axes = gBackgroundColors.axes;
    vrmlWriteEmissiveMaterial(axes.red, axes.green, axes.blue);
    gStream.text("    IndexedLineSet {\n\tcoordIndex\t[ 2, 3, 7, 4, 5, 6, 7, -1,\n\t\t\t  5, 1, 2, 6, -1 ]\n    }\n");
    const int* origin = gDisplaySettings.axesoriginrgb;
    vrmlWriteEmissiveMaterial(origin[0], origin[1], origin[2]);
    gStream.text("    IndexedLineSet {\n\tcoordIndex\t[ 4, 0, 1, -1,\n\t\t\t  0, 3, -1 ]\n    }\n");
}

int saveVrml(const char* path) {
    std::string target;
    std::string problem;
    if (!expandUserPath(path, &target, &problem)) {
        failMessage(problem);
        return 0;
    }
    const int compress = locateProgram("gzip").empty() ? 0 : 1;
    setCursorShape(20);
    if (!vrmlOpen(target.c_str(), compress)) {
        setCursorShape(0);
        return 0;
    }
    char prompt[600];
    std::snprintf(prompt, sizeof prompt, "Saving VRML to~%s ...", target.c_str());
    showPrompt(1, prompt);
    vrmlWriteCamera();
    vrmlWriteAxes();
    gVrmlCapture = 1;
    redrawModelWindows(gMainWindowId);
    gVrmlCapture = 0;
    setCursorShape(20);
    if (gFacesModel != nullptr) vrmlWriteFacesModel(gFacesModel);
    const int done = vrmlClose(target.c_str(), compress);
    setCursorShape(0);
    return done;
}

// ---------------------------------------------------------------- capture writers

void vrmlWriteDiffuseMaterial(int red, int green, int blue) {
    if (gVrmlFile == nullptr) return;
    writeMaterial("diffuseColor", gDiffuseCache, red, green, blue);
}

void vrmlWriteEmissiveMaterial(int red, int green, int blue) {
    if (gVrmlFile == nullptr) return;
    writeMaterial("emissiveColor", gEmissiveCache, red, green, blue);
}

void vrmlWriteCube(double x, double y, double z, double size, const int colour[3]) {
    if (gVrmlFile == nullptr) return;
    vrmlWriteDiffuseMaterial(colour[0], colour[1], colour[2]);
    const double exaggeration = gModelBounds.zExaggeration != 0.0f ? gModelBounds.zExaggeration : 1.0;
    gStream.text("    Separator {\n");
    gStream.format("\tTranslation { translation %f %f %f }\n", x, y, z);
    gStream.format("\tScale { scaleFactor %f %f %f }\n", size, size, size / exaggeration);
    gStream.text("\tCube {\n\t    width\t2\n\t    height\t2\n\t    depth\t2\n\t}\n    }\n");
}

void vrmlWriteLineSegment(double x1, double y1, double z1, double x2, double y2, double z2, const int colour[3]) {
    if (gVrmlFile == nullptr) return;
    gStream.text("    Coordinate3 {\n\tpoint\t[ ");
    gStream.format("%g %g %g,\n\t\t  ", x1, y1, z1);
    gStream.format("%g %g %g ]\n    }\n", x2, y2, z2);
    vrmlWriteEmissiveMaterial(colour[0], colour[1], colour[2]);
    gStream.text("    IndexedLineSet {\n\tcoordIndex\t[ 0, 1, -1 ]\n    }\n");
}

void vrmlWriteAnnotation(const std::vector<VrmlPolyline>& lines, const std::vector<VrmlPolyline>& areas, double height,
                         int side) {
    if (gVrmlFile == nullptr) return;
    gStream.text("\n# Annotation\n");
    for (const VrmlPolyline& line : lines) {
        writePolylineColour(line);
        writePolylinePoints(line, height);
        gStream.text("    IndexedLineSet {\n");
        writeIndexList(std::min(line.x.size(), line.y.size()));
        gStream.text("    }\n");
    }
    if (gAnnotationBindingPending) {
        gStream.text("\n");
        writeNormalBinding();
        gAnnotationBindingPending = false;
    }
    const double lift = 0.001 * gModelBounds.range[2];
    for (int pass = 1; pass <= 2; ++pass) {
        const double up = mirroredDepth() ? -1.0 : 1.0;
        gStream.format("\n    Normal {\n\tvector\t%.3f %.3f %.3f\n    }\n", 0.0, 0.0, pass == 1 ? up : -up);
        double z = height;
        if (pass == 1 && side) z = height + lift;
        if (pass == 2 && !side) z = height - lift;
        for (const VrmlPolyline& area : areas) {
            const size_t n = std::min(area.x.size(), area.y.size());
            if (n <= 2) continue;
            writePolylineColour(area);
            writePolylinePoints(area, z);
            gStream.text("    IndexedFaceSet {\n");
            writeIndexList(n);
            // VRML 1.0 would index the one normal by the coordinate indices without this.
            gStream.text("\tnormalIndex   [ ");
            for (size_t i = 0; i < n; ++i) gStream.buffer += "0, ";
            gStream.text("-1 ]\n    }\n");
        }
    }
}

// ---------------------------------------------------------------- face batches

namespace {

struct BatchVertex {
    double position[3];
    float normal[3];
};

// The triangles of one surface in one colour and normal mode, with shared vertices.
struct FaceBatch {
    const Surf* surface = nullptr;
    int colour[3] = {-1, -1, -1};
    int normalMode = -1;  // -1 none yet, 0 one normal per group, 1 per vertex
    float normal[3] = {0.0f, 0.0f, 0.0f};
    std::vector<BatchVertex> vertices;
    std::unordered_map<uint32_t, int> byKey;
    std::vector<int> triangles;  // three vertex positions each

    void clearContents() {
        vertices.clear();
        byKey.clear();
        triangles.clear();
    }
};

FaceBatch* gBatch = nullptr;

void writeTriangleList() {
    const std::vector<int>& t = gBatch->triangles;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        if (i > 0) gStream.buffer += ",\n\t\t\t";
        gStream.integer(t[i]);
        gStream.buffer += ", ";
        gStream.integer(t[i + 1]);
        gStream.buffer += ", ";
        gStream.integer(t[i + 2]);
        gStream.buffer += ", -1";
        gStream.reserveRoom();
    }
}

void writeBatch() {
    FaceBatch& b = *gBatch;
    if (b.triangles.empty()) return;
    gStream.text("    Coordinate3 {\n\tpoint\t[ ");
    for (size_t i = 0; i < b.vertices.size(); ++i) {
        if (i > 0) gStream.buffer += ",\n\t\t  ";
        const double* p = b.vertices[i].position;
        gStream.triple(p[0], p[1], p[2], 6);
        gStream.reserveRoom();
    }
    gStream.text(" ]\n    }\n");
    if (b.normalMode == 1) {
        gStream.text("    Normal {\n\tvector\t[ ");
        for (size_t i = 0; i < b.vertices.size(); ++i) {
            const float* n = b.vertices[i].normal;
            if (i == 0) {
                gStream.triple(n[0], n[1], n[2], 3);
            } else {
                gStream.buffer += ",\n\t\t  ";
                gStream.triple(n[0], n[1], n[2], 6);
            }
            gStream.reserveRoom();
        }
        gStream.text(" ]\n    }\n");
    }
    gStream.text("    IndexedFaceSet {\n\tcoordIndex    [ ");
    writeTriangleList();
    gStream.text(" ]\n\tnormalIndex   [ ");
    if (b.normalMode == 1) {
        writeTriangleList();
    } else {
        for (size_t i = 0; i + 2 < b.triangles.size(); i += 3) {
            if (i > 0) gStream.buffer += ",\n\t\t\t";
            gStream.buffer += "0, 0, 0, -1";
            gStream.reserveRoom();
        }
    }
    gStream.text(" ]\n    }\n");
}

// Writes the batch and starts an empty one that keeps the surface, colour, mode and normal.
void flushBatch() {
    if (gBatch == nullptr) return;
    writeBatch();
    gBatch->clearContents();
}

bool normalDiffers(const float a[3], const float b[3]) { return a[0] != b[0] || a[1] != b[1] || a[2] != b[2]; }
bool isZero(const float n[3]) { return n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f; }

void selectNormalMode(int mode) {
    FaceBatch& b = *gBatch;
    if (b.normalMode != -1 && b.normalMode != mode) flushBatch();
    if (b.normalMode != mode) {
        writeNormalBinding();
        b.normalMode = mode;
        b.normal[0] = b.normal[1] = b.normal[2] = 0.0f;
    }
}

void selectGroupNormal(const float normal[3]) {
    FaceBatch& b = *gBatch;
    const bool differs = normalDiffers(normal, b.normal);
    if (differs && !isZero(b.normal)) flushBatch();
    if (differs || isZero(b.normal)) {
        gStream.format("    Normal {\n\tvector\t%.3f %.3f %.3f\n    }\n", static_cast<double>(normal[0]),
                       static_cast<double>(normal[1]), static_cast<double>(normal[2]));
        std::memcpy(b.normal, normal, sizeof b.normal);
    }
}

int batchVertex(uint32_t key, const double position[3], const float normal[3]) {
    FaceBatch& b = *gBatch;
    auto found = b.byKey.find(key);
    if (found != b.byKey.end()) return found->second;
    BatchVertex vertex;
    std::memcpy(vertex.position, position, sizeof vertex.position);
    std::memcpy(vertex.normal, normal, sizeof vertex.normal);
    const int index = static_cast<int>(b.vertices.size());
    b.vertices.push_back(vertex);
    b.byKey.emplace(key, index);
    return index;
}

// The unit normal of a triangle (zero for a degenerate one).
void triangleNormal(const double p[3][3], float out[3]) {
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i) out[i] = length > 0.0 ? static_cast<float>(n[i] / length) : 0.0f;
}

}  // namespace

int vrmlWriteFacesPolygon(Face*, Surf* surface, Vol* volume, char* polygon, const uint32_t* vertices, const uint16_t*,
                          void* user) {
    VrmlFacesWalk* walk = static_cast<VrmlFacesWalk*>(user);
    if (walk == nullptr) return 0;
    if (walk->first) {
        delete gBatch;
        gBatch = new FaceBatch;
        walk->first = 0;
    }
    if (walk->finished) {
        flushBatch();
        delete gBatch;
        gBatch = nullptr;
        return 0;
    }
    if (surface == nullptr || volume == nullptr || polygon == nullptr || vertices == nullptr || gBatch == nullptr) return 0;

    const SurfLayout& layout = surface->vertices.layout;
    const int kind = layout.flags & kSurfPolygonKindMask;
    if (kind == 3) return 0;
    if (gBatch->surface != surface) {
        flushBatch();
        gBatch->surface = surface;
    }

    // Colour: the volume's word by the polygon's class bit 0; bytes 3, 2, 1 are r, g, b.
    const uint32_t word = (static_cast<uint8_t>(polygon[0]) & 1) ? volume->secondColor : volume->color;
    const int colour[3] = {static_cast<int>(word >> 24 & 0xFF), static_cast<int>(word >> 16 & 0xFF),
                           static_cast<int>(word >> 8 & 0xFF)};
    FaceBatch& b = *gBatch;
    const bool hasColour = b.colour[0] >= 0;
    const bool colourDiffers = !(b.colour[0] == colour[0] && b.colour[1] == colour[1] && b.colour[2] == colour[2]);
    if (hasColour && colourDiffers) flushBatch();
    if (!hasColour || colourDiffers) {
        gStream.format("    Material { diffuseColor\t%f %f %f }\n", colour[0] / 255.0, colour[1] / 255.0,
                       colour[2] / 255.0);
        std::memcpy(b.colour, colour, sizeof b.colour);
    }

    // Positions through the model's transform, and the vertex normals when there are any.
    double positions[3][3];
    float normals[3][3] = {};
    const char* data = surface->vertices.data;
    for (int k = 0; k < 3; ++k) {
        const char* record = data + static_cast<size_t>(vertices[k]) * layout.vertexLength;
        const float* xyz = reinterpret_cast<const float*>(record);
        for (int c = 0; c < 3; ++c) positions[k][c] = xyz[c];
        if (layout.vertexNormalOffset != 0) {
            std::memcpy(normals[k], record + layout.vertexNormalOffset, sizeof normals[k]);
        }
    }
    MatrixTransformPoints(walk->transform, &positions[0][0], 3);
    // Like the axes, the data and the annotation: relative to the model centre, so that the
    // model lies inside its axes box (world coordinates would put it far away from them).
    for (auto& position : positions) {
        for (int c = 0; c < 3; ++c) position[c] -= gModelBounds.center[c];
    }

    float groupNormal[3] = {0.0f, 0.0f, 0.0f};
    if (kind == 0) {
        selectNormalMode(1);
        if (layout.vertexNormalOffset == 0) {
            triangleNormal(positions, groupNormal);
            for (auto& n : normals) std::memcpy(n, groupNormal, sizeof n);
        }
    } else {
        if (kind == 1 && layout.polyNormalOffset != 0) {
            std::memcpy(groupNormal, polygon + layout.polyNormalOffset, sizeof groupNormal);
        } else if (kind == 2 && surface->plane != nullptr) {
            groupNormal[0] = surface->plane->a;
            groupNormal[1] = surface->plane->b;
            groupNormal[2] = surface->plane->c;
        } else {
            triangleNormal(positions, groupNormal);
        }
        selectNormalMode(0);
        selectGroupNormal(groupNormal);
    }
    for (int k = 0; k < 3; ++k) b.triangles.push_back(batchVertex(vertices[k], positions[k], normals[k]));
    return 0;
}

void vrmlWriteFacesModel(Face* model) {
    if (model == nullptr || gVrmlFile == nullptr) return;
    gStream.text("\n# Faces file\n");
    VrmlFacesWalk walk;
    FaceGetMatrix(model, walk.transform);
    FaceVisitVolumes(model, nullptr, vrmlWriteFacesPolygon, &walk);
    walk.finished = 1;
    vrmlWriteFacesPolygon(model, nullptr, nullptr, nullptr, nullptr, nullptr, &walk);
}
