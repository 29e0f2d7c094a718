// The vue reader: applies vue files and the -v options to the running viewer.
//
// One readVueFile call reads up to four sources in order, later ones overriding earlier
// ones: the installation's "defaults.vue" (pass 0), the start directory's "defaults.vue"
// (pass 1), the model's own vue file or a given path (pass 2) and the -v options of the
// command line (pass 3). A read type restricts what is applied: 0 every keyword, 1 the key
// labels, 2 the data-file fields and bounds (before a data file is loaded), 3 the window
// geometry and the mouse mode (before the model window exists).
//
// Each keyword token is renamed, looked up in the keyword table (vue_keywords.h) and handed
// by the hundreds of its code to one of eleven interpreters (gVueInterpreters). An
// interpreter first reads its value with readVueValueLine. Property settings are gathered
// into VueEntry records (vue_properties.h) and applied, with the other after-read steps, by
// applyVueSettings once every source has been read. A source that cannot be opened and a
// keyword that is not in the table or not admitted are passed over without a message; a
// value its keyword refuses (no value, not a number, out of its range or form) is said once,
// with its place, through refuseVueValue, and the setting keeps what it had. Main thread only.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "viewer/state/view_settings.h"
#include "viewer/state/vue_properties.h"

class Model;

// ---------------------------------------------------------------------------------------
// The reader context
// ---------------------------------------------------------------------------------------

// Who asked for a read: interpreters that must not act on input from other instances
// ("quit", "modelload") look at it. Synchronisation is another instance on this machine
// (exchange directories), Peer a viewer on another machine (the TCP link).
enum class VueRequester : int { StartUp = 0, Command = 1, Script = 2, Synchronisation = 3, Peer = 4 };

// Whether a keyword (lower case) is refused in input from another instance: no instance
// ends this one or runs its query programs; a peer on another machine also never loads,
// removes or writes files nor starts the well toolbox (its paths are not this machine's),
// nor switches on the image output of animations or chooses the output format or the next
// image index (the user's next animation or save would write files and run a converter).
// The data keywords "dataactivefile" and "datahilitfile" pick among loaded files and pass.
bool isRefusedFromOtherInstance(const std::string& key, VueRequester requester);

// The state of the latest read. One exists at a time; it stays after the read until the
// next one, so that the loaders can take the fields and bounds a read of type 2 gathered.
struct VueReadContext {
    VueRequester requester = VueRequester::Command;
    int readType = 0;
    int pass = -1;                  // pass being read (0..3)
    FILE* file = nullptr;           // file of passes 0..2
    std::string path;               // its path
    long suspendedAt = -1;          // position of a file closed by suspendVuePass
    // A file handed to the read already open (readVueStream) cannot be opened again by its
    // path: while the read is suspended it is kept here, open.
    bool givenFile = false;
    FILE* heldFile = nullptr;
    std::string version;            // version of the pass's source ("8.0" without a line)
    std::vector<VueEntry> entries;  // property settings (vue_properties.h)
    size_t currentOption = 0;       // next -v pair of pass 3
    int boundsValid = 0;            // read type 2: the six bounds are complete and valid
    double bounds[6] = {1e20, 1e20, 1e20, 1e20, 1e20, 1e20};  // x, y, z minimum, x, y, z maximum
    std::string activeProperty;     // "pfieldactive"
    int activeSeismic = 0;
    int activeFileKind = 0;         // "pfileactive": 6, 38 or 71
    int fitContours = 0;            // "maxcfcintvl"
    int grid3dLoaded = 0;           // "grd3file" loaded a 3D grid in this read
    int lightingChanged = 0;
    int perspectiveRead = 0;
    int zoomRead = 0;               // "zoom" was applied
    int orthographicRefused = 0;    // "perspective 0" was refused in stereo: the zoom is orthographic
    int cutsRead = 0;
    int sliceTargetChanged = 0;
    int sliceTarget = 1;            // the target "manipmenuprimary" asked for
    int windowRead = 0;
    int contoursRead = 0;
    int lookPointInit = 0;
    std::string editFileName;       // "dataeditfile"
    std::string colorKeyWord;       // "scatdatcolors"
    std::string pField;             // "pfield" ("" none)
    std::string zFields;            // "zfield" ("" none)
    int expandRange = 0;            // "dataexpandrange"
    int pointDisplay = -1;          // "datapointrender"
    float pointSizeFactor = -1.0f;  // "datacubefactor"
    int dipDisplay = -1;            // "ellipdipsym"
    std::string highlightFile;      // "datahilitfile"
    // The data files "scatdatcolors" coloured in this read, with their colour modes: a file
    // added later (which makes a lone file coloured by Z give way) leaves them as read.
    std::vector<std::pair<const Model*, int>> fileColorModes;
    int logging = 0;                // a log is open and DERADERU holds "vuefile"
    int dispatched = 0;             // at least one keyword reached its interpreter
    // What this read refused, with where, said together in one message (refuseVueValue):
    // the first few whole, the others counted.
    std::vector<std::string> refusals;
    int refusalsLeftOut = 0;
    int peerCutsRefused = 0;        // a peer's cut that would run the slicer was refused
    int modelLoads = 0;             // the models "modelload" loaded in this read
    // The line breaks of the pass's file counted so far, so that finding a value's line
    // reads each part of the file once however many values are refused.
    struct LineCount {
        int pass = -1;
        long position = 0;
        int lines = 0;
        int last = '\n';
    } lineCount;
};

// The models whose loading is under way: the model whose own vue file a read takes as its
// pass 2, and every model a "modelload" is loading. A "modelload" naming one of them (by any
// spelling of its file) is not followed, so that a view naming its own model is read once.
class ModelLoadUnderWay {
public:
    explicit ModelLoadUnderWay(const std::string& path);
    ~ModelLoadUnderWay();
    ModelLoadUnderWay(const ModelLoadUnderWay&) = delete;
    ModelLoadUnderWay& operator=(const ModelLoadUnderWay&) = delete;
};
bool isModelLoadUnderWay(const std::string& path);

// The holder (data/held_files.h) of every vue file read: held for the rest of the run from
// writers of other kinds, while a view may still be written over it (" Save vue", -vo).
const void* vueFilesOwner();

// The context of the latest (or running) read; null before the first read.
VueReadContext* getVueReadContext();
// What the latest read refused, as its box says it (joinMessages of these): each refusal kept
// with its place, and the count of those left out as one more text. Empty before any read.
std::vector<std::string> vueReadRefusals();
// Takes the current context out of the reader (a nested read then makes its own) and gives
// it to the caller; restoreVueReadContext frees whatever context exists meanwhile and puts
// the given one back. Used around a model load in the middle of a read.
VueReadContext* detachVueReadContext();
void restoreVueReadContext(VueReadContext* context);
// Closes the running pass's file, noting its position; resumeVuePass opens it again at that
// position. 0 when there is no file, or it cannot be opened again.
int suspendVuePass();
int resumeVuePass();

// 1 while readVueFile runs.
extern int gVueReadActive;
// Cleared when a read starts; an interpreter sets it to end the read after itself.
extern int gVueReadStop;
// Whether a read for a script, the exchange directories or a peer is under way (also in a
// model load in its middle): nobody is there to answer a question.
bool isUnattendedVueRead();

// Connects the reader and the writer to the rest of the viewer: the redraw's vue output,
// the scene's test for a running read and its take of the bounds a read of type 2 found.
// Called once at start-up.
void installVueState();

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

// Reads the sources for readType (0..3): with useDefaults the two "defaults.vue" files and
// the -v options, and (but for type 3) path, or the current model's own vue file when path
// is null or empty. *status (when given) becomes 0 once pass 2 has its file open, so a
// caller that starts it at 1 learns whether a file was read. The -v options take part in
// every read with useDefaults up to and including the first read of type 0.
void readVueFile(const char* path, int readType, int useDefaults, int* status,
                 VueRequester requester = VueRequester::Command);

// readVueFile of read type 0 without the defaults, with pass 2 read from a file the caller
// has opened (and checked) itself: nothing opens the path again, so the bytes applied are
// those of the file checked. path names it in the log. The read takes the file and closes it.
void readVueStream(FILE* file, const char* path, int* status, VueRequester requester);

// The file a pass reads: pass 0 the etc directory's "defaults.vue" ("" when there is no
// etc directory), pass 1 the start directory's, pass 2 the current file-cycle entry's model
// with the vue extension of its primary type ("" without an entry).
std::string getVuePassPath(int pass);

// The value of the keyword just read: in passes 0..2 the rest of the line (any length,
// without its line break); in pass 3 the -v pair's value. Returns 0 at the end of the file
// (nothing read), 1 for a complete value, 2 when the value ended with a backslash (removed):
// a keyword that takes a list then calls again with a null token for the next line.
int readVueValueLine(const char* token, std::string& value);

// Where the value just read stands: "(file <path>, line <n>)" for a file's line, "(-v
// option)" for a -v pair ("" without a read).
std::string describeVueValuePlace();
// Refuses a value of the running read: text (what and why, '~' breaking lines) with the
// value's place is added to the read's refusals, which are posted together in slot 2, and
// said once as a "quarry: " line on standard error and in the log, whoever asked for the read.
void refuseVueValue(const std::string& text);
// A colour file a view names that could not be read (status 2 or 3 of loadColorFile): said
// with its name and the reader's reason (the line it refused, or why it did not open).
void reportUnreadableColorFile(const std::string& name);
// A colour file a view names for what the model does not have (no time columns, no such
// property, no 3D grid): no table takes it, but it is looked at all the same (not held,
// nothing changed), so that a file that cannot be read as a colour file is said once with
// its name (given, as the view wrote it; path, expanded) and why, as where it applies. A
// good colour file, "defaults", "propdefaults", "seisdefaults" and a start file "cf0.*"
// that is not there are passed over without a word: a shared view holds these lines for
// every model.
void sayUnusableColorFile(const std::string& given, const std::string& path);

// Whether a line without a value is a value of key (lower case, index stripped): a list of
// names, where an empty list names none. Every other keyword refuses it ("no value").
bool vueKeywordTakesEmptyValue(const std::string& key);

// Whether read type readType applies the keyword of table position position.
bool isVueKeywordAdmitted(int readType, int position);

// The main window's zoom that a view's "zoom" value gives: a factor of the default zoom (0 or
// below stands for the smallest zoom), kept within the zoom's range. The writer writes the
// factor whose text gives the window's zoom back by this rule.
float zoomOfVueFactor(double factor);

// The after-read application (the property entries, contours, slicing, data files,
// lighting, local coordinates, window placement, look point and the change marks).
void applyVueSettings(int readType);

// ---------------------------------------------------------------------------------------
// Interpreters
// ---------------------------------------------------------------------------------------

// An interpreter: (read type, code, the whole token, pass, path of the pass's file).
using VueInterpreter = void (*)(int readType, int code, const std::string& token, int pass, const std::string& path);
constexpr int kVueInterpreterCount = 11;
// By code: 0-99, 100-199, ..., 900-999, 1000 upward. Tests may put their own in a slot.
extern VueInterpreter gVueInterpreters[kVueInterpreterCount];
// The viewer's interpreters: codes 0-40, 101-137, 200-243, 300-341, 400-422, 500-526,
// 600-626, 700-733, 800-826, 900-914 and 1000-1031.
void applyVueGroup0(int readType, int code, const std::string& token, int pass, const std::string& path);
void applyVueGroup100(int readType, int code, const std::string& token, int pass, const std::string& path);
void applyVueGroup200(int readType, int code, const std::string& token, int pass, const std::string& path);
void applyVueGroup300(int readType, int code, const std::string& token, int pass, const std::string& path);
void applyVueGroup400(int readType, int code, const std::string& token, int pass, const std::string& path);
void applyVueGroup500(int readType, int code, const std::string& token, int pass, const std::string& path);
void applyVueGroup600(int readType, int code, const std::string& token, int pass, const std::string& path);
void applyVueGroup700(int readType, int code, const std::string& token, int pass, const std::string& path);
void applyVueGroup800(int readType, int code, const std::string& token, int pass, const std::string& path);
void applyVueGroup900(int readType, int code, const std::string& token, int pass, const std::string& path);
void applyVueGroup1000(int readType, int code, const std::string& token, int pass, const std::string& path);
// The slot of a code (0..10).
int vueInterpreterSlot(int code);
// Puts the viewer's own interpreters back into every slot.
void resetVueInterpreters();

// ---------------------------------------------------------------------------------------
// Steps into parts of the viewer built elsewhere
// ---------------------------------------------------------------------------------------

// The after-read application calls these; their owners install them. A null entry does
// nothing (or answers as said beside it).
struct VueApplyHooks {
    // Z contours: the interval fitted to the Z range ("maxcfcintvl"); the contour levels of
    // the interval in force (status 0 when computed); the colour-key entries of a key type
    // recounted and their labels rebuilt.
    void (*fitZContourInterval)() = nullptr;
    int (*setZContourInterval)(double interval) = nullptr;  // null: status 0
    void (*countColorKeyEntries)(int keyType) = nullptr;
    void (*buildColorKeyLabels)(int keyType) = nullptr;
    // The unsliced faces file sliced again at the cuts read; 0 on success.
    int (*sliceAndReloadFaces)() = nullptr;                 // null: 1 (not sliced)
    void (*resetSlicePlanes)(int a, int b) = nullptr;
    // The point size factor, point display and dip display of every data file (-1 unset).
    void (*setDataFileDisplays)(float pointSize, int pointDisplay, int dipDisplay) = nullptr;
    // The colour-key word of "scatdatcolors" applied to the active edit file.
    void (*applyColorKeyType)(const std::string& word) = nullptr;
    // The menus are rebuilt (all of them); whether the menus exist yet. Null: the menu
    // system's initMenu (-1, 0) and whether menu 0 is built.
    void (*rebuildMenus)() = nullptr;
    int (*menusExist)() = nullptr;
};
extern VueApplyHooks gVueApplyHooks;
