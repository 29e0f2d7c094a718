// The data files in vue files: display keywords, the data file to edit, and the writer's
// description of a data file.
#include "viewer/state/vue_data_files.h"

#include <strings.h>

#include <optional>
#include <sstream>

#include "data/file_name_text.h"
#include "data/paths.h"
#include "data/strings.h"
#include "data/sv_alloc.h"
#include "scatter/line_tube.h"
#include "scatter/edit_state.h"
#include "scatter/model_data.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/data_menu_support.h"
#include "viewer/commands/well_commands.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/unsaved_edits.h"
#include "viewer/shell/faces_loading.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/versions.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_setting_keywords.h"
#include "viewer/state/vue_writer.h"

namespace {

// Change requests of a data model: colours, the display filters of the id lists, tubes.
constexpr uint32_t kRebuildColors = 0x02;
// Bits are ORed into a model's changeRequests, so a request made by one keyword adds to those
// already pending and does not replace them.
constexpr uint32_t kRebuildFilters = 0x08;
constexpr uint32_t kRebuildTubes = 0x10;

// A null pointer and a model of another type both come back as null, so callers need just one null
// test before they use the data file.
ModelData* asData(Model* model) { return dynamic_cast<ModelData*>(model); }
const ModelData* asData(const Model* model) { return dynamic_cast<const ModelData*>(model); }

ModelData* activeFile() { return asData(gActiveEditFile); }

// ---------------------------------------------------------------------------------------
// Value forms
// ---------------------------------------------------------------------------------------

std::string firstWord(const std::string& value) {
    std::istringstream in(value);
    std::string word;
    in >> word;
    // Leading white space is skipped, and an empty or blank value gives "".
    return word;
}

// Each double-quoted name of text, in order.
std::vector<std::string> quotedNames(const std::string& text) {
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = text.find('"', at)) != std::string::npos) {
        const size_t end = text.find('"', at + 1);
        // A quote with no partner ends the scan and its text is dropped: "a" followed by an
        // unclosed "b yields the one name a.
        if (end == std::string::npos) break;
        names.push_back(text.substr(at + 1, end - at - 1));
        // The search resumes after the closing quote; otherwise that quote would be taken as the
        // start of the next name.
        at = end + 1;
    }
    return names;
}

// A name given quoted (up to the second double quote) or as one word; "" for none.
std::string quotedOrWord(const std::string& value) {
    const size_t open = value.find('"');
    if (open != std::string::npos) {
        const size_t close = value.find('"', open + 1);
        // Unlike quotedNames, this accepts a missing closing quote and takes the rest of the value
        // as the name.
        return value.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    return firstWord(value);
}

// The value and its continued lines, each line one element.
std::vector<std::string> listLines(const std::string& value, int more) {
    // The first element is the value itself, even when it is empty, so the result has at least one
    // line. While more is 2 another line is read, and the reader's answer becomes the new more. An
    // answer of 0 drops that last line; an answer other than 0 or 2 keeps it and ends the list.
    std::vector<std::string> lines{value};
    while (more == 2) {
        std::string next;
        more = readVueValueLine(nullptr, next);
        if (more == 0) break;
        lines.push_back(next);
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    // The space keeps the last word of one line apart from the first word of the next. Because
    // names are searched for after joining, a quote left open on one line pairs with the first
    // quote of the following line.
    for (const std::string& line : lines) text += line + " ";
    return text;
}

// ---------------------------------------------------------------------------------------
// The id lists of the active edit file
// ---------------------------------------------------------------------------------------

// The list a keyword acts on, when the active edit file has the column it needs.
IdList* idListOf(ModelData& file, const std::string& key) {
    // The result can be null in two ways, when the column is missing or when the file has no list
    // for it, and applyIdKeyword treats both alike.
    if (key == "ascdatalineids" || key == "ascdatapts") return hasLineOrWellId(file) ? file.lineIds.get() : nullptr;
    if (key == "ascdatafeature" || key == "ascdatafeatureids")
        return hasFeatureIdColumn(file) ? file.featureIds.get() : nullptr;
    // The block keywords have no test of their own: whatever applyVueDataKeyword sends here that
    // is not a line or feature key ends up at the fault blocks.
    return hasFaultBlockColumn(file) ? file.faultBlocks.get() : nullptr;
}

// "ascdatapts", "ascdatafeature", "ascdatablocks" (every id shown or hidden) and the three
// lists (every id hidden, then each listed one shown).
void applyIdKeyword(const std::string& key, const std::string& value, int more) {
    const bool list = key == "ascdatalineids" || key == "ascdatafeatureids" || key == "ascdatablocklbls";
    // The continued lines are taken from the vue file before the edit file is looked at. If the
    // early return below came first, they would stay unread and the reader would meet them as its
    // next lines.
    const std::vector<std::string> lines = list ? listLines(value, more) : std::vector<std::string>{value};
    ModelData* file = activeFile();
    IdList* ids = file != nullptr ? idListOf(*file, key) : nullptr;
    if (ids == nullptr) return;
    if (list) {
        ids->showAll(0);
        // Names the file does not have are passed over, and a value without quoted names leaves
        // the whole list hidden.
        for (const std::string& name : quotedNames(joined(lines))) {
            if (IdNode* node = ids->find(name.c_str())) node->shown = 1;
        }
    } else {
        int on = 0;
        // A value that is not a switch leaves the list as it was and asks for no rebuild.
        if (!readVueSwitch(value, on)) return;
        ids->showAll(on);
    }
    file->changeRequests |= kRebuildFilters;
}

// ---------------------------------------------------------------------------------------
// Highlight and tubes
// ---------------------------------------------------------------------------------------

// The file "datahilitfile" named, when it is loaded.
ModelData* highlightFile(const VueReadContext& context) {
    // The file is looked up by name for each highlight keyword, so "datahilitfile" has to be read,
    // and its file loaded, before the other "datahilit" keywords can have an effect.
    if (gDataFileList == nullptr || context.highlightFile.empty()) return nullptr;
    return asData(gDataFileList->findByFileName(context.highlightFile.c_str()));
}

void applyHighlightKeyword(const std::string& key, const std::string& value, const VueReadContext& context) {
    ModelData* file = highlightFile(context);
    if (file == nullptr || !file->display) return;
    DataDisplay& display = *file->display;
    int integer = 0;
    if (key == "datahilitlineid") {
        const std::string id = quotedOrWord(value);
        // An empty id is ignored here and keeps the present highlight; clearing it is the work of
        // "datahiliton 0".
        if (!id.empty()) display.setHighlightLineId(id.c_str());
    } else if (key == "datahilitlineseg") {
        if (readVueInteger(value, integer)) display.highlightSegment = integer;
    } else if (key == "datahiliton") {
        // Only 0 acts. A non-zero value changes nothing, since a highlight is switched on by
        // giving its line id.
        if (!readVueInteger(value, integer) || integer != 0) return;
        if (display.highlightLineId.has()) display.setHighlightLineId(nullptr);
        file->changeRequests |= kRebuildColors;
    } else if (key == "datahilitrgb") {
        int rgb[3];
        // The colour goes through a local array, so an unreadable value leaves the display's
        // colour untouched.
        if (!readVueColor(value, rgb)) return;
        for (int i = 0; i < 3; ++i) display.highlightColor[i] = static_cast<unsigned char>(rgb[i]);
    }
}

// Declared ahead because applyLineTubes and applyDataEditFile, which come first, call these two.
void applyColorKeyWord(const std::string& word);
void restoreColorModesRead(const VueReadContext& context);

// "datalinetubes": every tube of the active edit file goes; each line of the value names a
// line and its radius ("file": each point's radius).
void applyLineTubes(const std::string& value, int more, const VueReadContext& context) {
    // The continued lines are read before the test for an active file, for the same reason as in
    // applyIdKeyword.
    const std::vector<std::string> lines = listLines(value, more);
    ModelData* file = activeFile();
    if (file == nullptr) return;
    // For vue files older than 7.0 the colour word kept in the context is applied at this point,
    // before the tubes are made. applyColorKeyWord picks the file by its own rule, so it need not
    // be the file whose tubes change here.
    if (compareVersions(context.version.c_str(), "7.0") < 0 && !context.colorKeyWord.empty())
        applyColorKeyWord(context.colorKeyWord);
    if (file->lines != nullptr) {
        // The lines form a ring, so the walk ends on coming back to the head or a sentinel as well
        // as on null.
        for (DataLine* line = file->lines->next; line != nullptr && line != file->lines && !line->isSentinel();
             line = line->next) {
            delete line->tube;
            // Cleared because a line that gets no new tube below keeps this pointer, and
            // describeDataFile would otherwise read a freed tube.
            line->tube = nullptr;
        }
    }
    // Requested before any entry is parsed, so that the removal of the old tubes is shown even
    // when no new one is created.
    file->changeRequests |= kRebuildTubes;
    if (file->lines == nullptr) return;
    for (const std::string& entry : lines) {
        const size_t open = entry.find('"');
        // When there is no opening quote, close also becomes npos, so the one test below covers
        // both missing quotes.
        const size_t close = open == std::string::npos ? open : entry.find('"', open + 1);
        if (close == std::string::npos) continue;
        const std::string id = entry.substr(open + 1, close - open - 1);
        if (IdList::isBlankId(id.c_str())) continue;
        // The radius is the first word after the closing quote: "W1" 25 gives line W1 a radius of
        // 25, and "W1" file gives it the null value 1e20. describeDataFile recognises that null
        // radius and sets fromFile, so the choice survives writing.
        const std::string radiusWord = firstWord(entry.substr(close + 1));
        double radius = 0.0;
        if (compareNoCase(radiusWord.c_str(), "file") == 0) {
            radius = 1e20;
        } else if (!readVueReal(radiusWord, radius) || !(radius > 0.0)) {
            // Written as !(radius > 0.0), the test turns away zero, negative numbers and NaN
            // together. A bad entry is skipped and the ones after it are still used.
            continue;
        }
        file->lines->createTube(id.c_str(), radius);
    }
}

// ---------------------------------------------------------------------------------------
// The active edit file's own settings
// ---------------------------------------------------------------------------------------

bool applyActiveFileKeyword(const std::string& key, const std::string& value) {
    // The result tells whether the keyword belongs here, not whether it changed anything. A
    // missing file or an unreadable value still gives true, so that applyVueDataKeyword does not
    // report the keyword as unknown.
    ModelData* file = activeFile();
    int on = 0;
    double real = 0.0;
    if (key == "showdata") {
        if (file != nullptr && readVueSwitch(value, on)) file->shownFlag = on;
    } else if (key == "pointrender" || key == "elliprender") {
        // The two keywords share this branch, and the first letter of the key picks the field: p
        // for the point display, e for the dip display.
        if (file == nullptr || !file->display || !readVueSwitch(value, on)) return true;
        (key[0] == 'p' ? file->display->pointDisplay : file->display->dipDisplay) = on;
        file->changeRequests |= 1;
    } else if (key == "symscale") {
        if (file == nullptr || !file->display || !readVueReal(value, real)) return true;
        file->display->pointSizeFactor = static_cast<float>(real);
        file->changeRequests |= 1;
    } else if (key == "ascdatalines") {
        if (file == nullptr || !file->display || !hasLineOrWellId(*file) || !readVueSwitch(value, on)) return true;
        file->display->linesShown = on;
    } else if (key == "timeincr") {
        // Time data animated one Z field at a time only.
        if (file == nullptr || !file->time || !file->time->hasColumn() || selectedZColumns(*file) > 1) return true;
        if (readVueReal(value, real)) file->time->timeStep = static_cast<float>(real);
    } else if (key == "datafieldpick") {
        // The picked fields are replaced as a whole; a value without quoted names hands over an
        // empty list.
        if (file != nullptr) file->setPickFields(quotedNames(value));
    } else if (key == "tubecap") {
        // This is not a setting of the file, so it works with no active edit file. Any non-zero
        // integer counts as 1.
        if (readVueInteger(value, on)) setTubeCaps(on != 0 ? 1 : 0);
    } else {
        return false;
    }
    return true;
}

// The well extension: its mode, then the line it extends.
bool applyWellExtensionKeyword(const std::string& key, const std::string& value) {
    // The mode and the id live in gDisplaySettings, yet they describe the active edit file, so
    // without one the keywords are accepted and change nothing.
    ModelData* file = activeFile();
    DisplaySettings& d = gDisplaySettings;
    int on = 0;
    if (key == "wellextendcursor") {
        if (file == nullptr || !readVueSwitch(value, on)) return true;
        // Off sets mode 3 whatever the mode was, so it also ends a vector extension set by an
        // earlier keyword.
        d.wellExtendMode = on ? 1 : 3;
    } else if (key == "wellextendvector") {
        // Off is ignored here, unlike for the cursor: after "wellextendcursor" has set mode 1, a
        // "wellextendvector" that is off leaves mode 1 in place.
        if (file == nullptr || !readVueSwitch(value, on) || !on) return true;
        d.wellExtendMode = 2;
    } else if (key == "wellextendid") {
        if (file == nullptr) return true;
        // Cleared first, so an unquoted id or one the active file does not have ends as "" and not
        // as the earlier id. The edit file must therefore be active before this keyword is read.
        d.wellextendid.clear();
        const size_t open = value.find('"');
        const size_t close = open == std::string::npos ? open : value.find('"', open + 1);
        if (close != std::string::npos) {
            const std::string id = value.substr(open + 1, close - open - 1);
            if (file->findLine(id.c_str()) != nullptr) d.wellextendid = id;
        }
    } else {
        return false;
    }
    // The early returns above skip this call, so it runs after a mode was set or the id was
    // cleared or replaced.
    updateWellExtension();
    return true;
}

// ---------------------------------------------------------------------------------------
// The data file to edit
// ---------------------------------------------------------------------------------------

// "dataeditfile null": the data files besides the primary one go, but for those whose
// unsaved edits keep them.
void keepOnlyPrimaryDataFile() {
    if (gDataFileList == nullptr) return;
    for (Model* file = gDataFileList->next; file != gDataFileList->sentinel() && file != gDataFileList;) {
        // Taken before the file may be deleted, since its own next pointer is gone afterwards.
        Model* next = file->next;
        // The primary file is tested first, so mayDropDataSet is not called for it.
        if (file != gPrimaryDataFile && mayDropDataSet(file)) {
            // The global pointer is cleared before the delete so that it cannot be left pointing
            // at a freed model.
            if (gActiveEditFile == file) gActiveEditFile = nullptr;
            file->unlink();
            delete file;
        }
        file = next;
    }
    // An emptied list is taken down as a whole. If files remain, the primary one becomes current;
    // with files kept but no primary one, the current file is not set here.
    if (gDataFileList->count() == 0) {
        destroyDataFileList(gDataFileList);
        if (gPropertySet.count() > 0) gPropertySet.refresh();
    } else if (gPrimaryDataFile != nullptr) {
        setCurrentDataFile(gPrimaryDataFile, 0);
    }
}

// "dataexpandrange": the model box grows to take in the file, each side it passes widened
// by 5% of the file's range on that axis.
void expandModelBoxFor(Model* file) {
    if (ModelData* data = asData(file)) data->axesRangeFlag = 1;
    // Called before gModelBounds is read, so the comparison below uses the bounds as they stand
    // after the update.
    updateCutBounds();
    double box[6];
    bool changed = false;
    for (int axis = 0; axis < 3; ++axis) {
        // With a file from 0 to 200 on an axis and a box from 50 to 180, the margin is 10 and the
        // box becomes -10 to 210. A side the file does not pass stays as it is, without a margin.
        // The box holds minimum and maximum side by side for each axis.
        const double margin = 0.05 * (file->maximum[axis] - file->minimum[axis]);
        box[2 * axis] = gModelBounds.minimum[axis];
        box[2 * axis + 1] = gModelBounds.maximum[axis];
        if (box[2 * axis] > file->minimum[axis]) {
            box[2 * axis] = file->minimum[axis] - margin;
            changed = true;
        }
        if (box[2 * axis + 1] < file->maximum[axis]) {
            box[2 * axis + 1] = file->maximum[axis] + margin;
            changed = true;
        }
    }
    if (changed) applyModelExtents(box);
}

// "dataeditfile": the file becomes the active edit file, loaded with the fields this read
// named ("zfield", or "pfield" for a .pdat file) unless it is loaded, unchanged and showing
// them. Loaded here, while the vue file is read, it takes its own property levels without
// asking to share the faces file's: the vue file's property settings decide. A failed load
// posts the loader's text.
void applyDataEditFile(const std::string& value, VueReadContext& context) {
    const int expandRange = context.expandRange;
    // The request serves one "dataeditfile" only. It is cleared before the early returns, so a
    // file that cannot be loaded does not hand it on to a later one.
    context.expandRange = 0;
    const std::string given = readFileNameText(value);
    if (given.empty()) return;
    if (given == "null") {
        keepOnlyPrimaryDataFile();
        return;
    }
    const std::optional<std::string> path = expandEnvPath(given.c_str());
    if (!path) {
        beep();
        reportFailedLoad("Error: cannot expand~" + given + ".", 3);
        return;
    }
    if (refuseUnreadableLoad(given, *path, 3)) return;
    // Recorded before the load: applyColorKeyWord looks at whether this name is set, not at
    // whether the load succeeded, when it chooses between the edit file and the primary one.
    context.editFileName = *path;
    Model* loaded = gDataFileList != nullptr ? gDataFileList->findByFileName(path->c_str()) : nullptr;
    if (loaded != nullptr && loaded != gPrimaryDataFile && loaded->isSameFile(path->c_str()) &&
        !dataFileShowsFields(loaded, context.pField, context.zFields)) {
        // A secondary file loaded with other fields is dropped so that addDataFile can load it
        // with the fields named now. The result is not tested, because unsaved edits may keep the
        // file; the primary file is left alone here.
        removeSecondaryDataFile(loaded);
    }
    // The loader takes its fields from this global. It is set just before the load and emptied
    // just after, so that a later load does not inherit this vue file's fields.
    gDataFieldSelection.pField = context.pField;
    gDataFieldSelection.zFields = context.zFields;
    int status = kDataFileNotAdded;
    std::string message;
    Model* file = addDataFile(path->c_str(), 1, 0, status, message);
    gDataFieldSelection = DataFieldSelection();
    restoreColorModesRead(context);
    // A file that was already loaded and unchanged is looked up by name, so that it still becomes
    // the current file below.
    if (status == kDataFileUnchanged && gDataFileList != nullptr) file = gDataFileList->findByFileName(path->c_str());
    if (!message.empty()) {
        beep();
        if (file == nullptr) reportFailedLoad(message, 3);
        else postMessage(1, message.c_str(), 3);
    }
    if (file == nullptr) return;
    setCurrentDataFile(file, 0);
    refreshDataFileKeys();
    if (expandRange != 0) expandModelBoxFor(file);
}

// ---------------------------------------------------------------------------------------
// After the read, and the colour-key word
// ---------------------------------------------------------------------------------------

// The colour mode a "scatdatcolors" word names for file; -1 for another word.
int colorModeOfWord(const std::string& word, const ModelData& file) {
    // A word's position is its mode number, so "feature" gives 0 and "zone" 6. Reordering the
    // table would change the mode each word sets.
    static const char* const kWords[] = {"feature", "property", "symbol", "time", "uniform", "Z", "zone"};
    for (int mode = 0; mode < 7; ++mode) {
        if (compareNoCase(word.c_str(), kWords[mode]) == 0) return mode;
    }
    if (compareNoCase(word.c_str(), "default") != 0) return -1;
    // For "default" the first match wins, in the order time, feature, symbol, uniform: a file with
    // both a time and a feature column is coloured by time.
    if (file.time && file.time->hasColumn()) return kColorByTime;
    if (file.featureColumn(1) != nullptr || file.featureColumn(0) != nullptr) return kColorByFeature;
    if (file.attributeColumn(18) != nullptr || file.attributeColumn(11) != nullptr) return kColorBySymbol;
    return kColorUniform;
}

// The word goes to the active edit file when this read named one with "dataeditfile", else
// to the primary data file.
void applyColorKeyWord(const std::string& word) {
    // The context can be null, because this function is also installed as the applyColorKeyType
    // hook and may be called when no vue file is being read. The target is then the primary file.
    const VueReadContext* context = getVueReadContext();
    const bool editFileRead = context != nullptr && !context->editFileName.empty();
    ModelData* file = asData(editFileRead ? gActiveEditFile : gPrimaryDataFile);
    // When the chosen file is missing or is not a data file, the active edit file is the fallback.
    if (file == nullptr) file = activeFile();
    if (file == nullptr || !file->display) return;
    file->changeRequests |= kRebuildColors | kRebuildTubes;
    const int mode = colorModeOfWord(firstWord(word), *file);
    if (mode < 0) return;
    file->display->colorMode = mode;
    // Kept so that restoreColorModesRead can set the mode again after a further file is loaded.
    // The entry holds a bare address, which rebuildPrimaryDataFile redirects when it replaces the
    // model.
    if (VueReadContext* reading = getVueReadContext()) reading->fileColorModes.push_back({file, mode});
}

// The colour modes this read gave the loaded files, put back after another file joined.
void restoreColorModesRead(const VueReadContext& context) {
    // Only files still loaded: a file the read dropped is compared by address, never used.
    ModelData* head = asData(gDataFileList);
    if (head == nullptr) return;
    for (ModelData* file : head->members()) {
        // A file may have several entries. They are applied in reading order, so the last one
        // stands: entries 0 and then 3 for one file leave it at 3.
        for (const auto& [model, mode] : context.fileColorModes) {
            if (model != file || !file->display || file->display->colorMode == mode) continue;
            file->display->colorMode = mode;
            file->changeRequests |= kRebuildColors | kRebuildTubes;
        }
    }
}

// A negative argument means that this setting is left alone, so a caller can change one of the
// three. Zero is a real value and is passed on.
void setDataFileDisplays(float pointSize, int pointDisplay, int dipDisplay) {
    ModelData* head = asData(gDataFileList);
    if (head == nullptr) return;
    if (pointSize >= 0.0f) head->setPointSizeAll(pointSize);
    if (pointDisplay >= 0) head->setPointDisplayAll(pointDisplay);
    if (dipDisplay >= 0) head->setDipDisplayAll(dipDisplay);
}

// ---------------------------------------------------------------------------------------
// The writer's description
// ---------------------------------------------------------------------------------------

void describeIds(const IdList* ids, std::vector<std::string>& names, std::vector<int>& shown) {
    if (ids == nullptr) return;
    for (const IdNode* node = ids->first(); node != nullptr && node != ids->sentinel(); node = node->next) {
        // An id without a name is still added, as "", so that names and shown keep the same length
        // and the same index means the same id.
        names.push_back(node->name.has() ? node->name.get() : "");
        shown.push_back(node->shown);
    }
}

// Returns 0 and leaves out untouched for a null model or one that is not a data file. Lists are
// appended to, and several fields are set only when the file has what they describe, so out should
// come in freshly made.
int describeDataFile(const Model* model, VueDataFileState& out) {
    const ModelData* file = asData(model);
    if (file == nullptr) return 0;
    out.path = file->filePath();
    out.propertyFile = file->fileKind == 71 ? 1 : 0;
    out.pField = dataFilePropertyField(file);
    out.zFields = dataFileZFieldNames(file);
    out.shown = file->shownFlag;
    out.hasLines = hasLineOrWellId(*file) ? 1 : 0;
    describeIds(file->lineIds.get(), out.lineIds, out.lineShown);
    // The flag needs both the column and its list, so that a set flag means the ids that follow
    // were really taken from a list.
    out.hasFeatures = hasFeatureIdColumn(*file) && file->featureIds ? 1 : 0;
    if (out.hasFeatures) describeIds(file->featureIds.get(), out.featureIds, out.featureShown);
    out.hasBlocks = hasFaultBlockColumn(*file) && file->faultBlocks ? 1 : 0;
    if (out.hasBlocks) describeIds(file->faultBlocks.get(), out.blockIds, out.blockShown);
    if (file->display) {
        out.linesDrawn = file->display->linesShown;
        out.colorMode = file->display->colorMode;
        out.symbolScale = file->display->pointSizeFactor;
        out.pointRender = file->display->pointDisplay;
        out.ellipseRender = file->display->dipDisplay;
    }
    if (file->lines != nullptr) {
        for (const DataLine* line = file->lines->next; line != nullptr && line != file->lines && !line->isSentinel();
             line = line->next) {
            // The writer identifies a tube by its line's id, so a tube on a line without a name is
            // left out.
            if (line->tube == nullptr || !line->name.has()) continue;
            VueDataFileState::Tube tube;
            tube.lineId = line->name.get();
            tube.fromFile = isNullValue(line->tube->radius) ? 1 : 0;
            tube.radius = tube.fromFile ? 0.0 : line->tube->radius;
            out.tubes.push_back(tube);
        }
    }
    out.pickFields = file->pickFieldNames();
    out.hasTime = file->time && file->time->hasColumn() ? 1 : 0;
    if (out.hasTime) out.timeIncrement = file->time->timeStep;
    out.interpolatedTwin = file->interpolatedFlag ? 1 : 0;
    if (out.interpolatedTwin && file->twin != nullptr) out.twinOwnerPath = file->twin->filePath();
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------------------

int applyVueDataKeyword(const std::string& key, const std::string& value, int more, VueReadContext& context) {
    // Here "ascdatalines" is kept out of the id lists although it shares their prefix; it falls
    // through to applyActiveFileKeyword, which sets whether lines are drawn.
    if (key.compare(0, 7, "ascdata") == 0 && key != "ascdatalines" && key != "ascdatwinpos") {
        applyIdKeyword(key, value, more);
    } else if (key.compare(0, 9, "datahilit") == 0 && key != "datahilitfile") {
        applyHighlightKeyword(key, value, context);
    } else if (key == "datalinetubes") {
        applyLineTubes(value, more, context);
    } else if (key == "dataeditfile") {
        applyDataEditFile(value, context);
    } else if (applyActiveFileKeyword(key, value) || applyWellExtensionKeyword(key, value)) {
        // A setting of the active edit file.
    } else {
        // 0 tells the caller that the keyword is not handled here, as for "datahilitfile". A
        // keyword that was recognised but had no file or no usable value to act on still gives 1.
        return 0;
    }
    return 1;
}

// Connects the vue reader and writer to the functions above, which have no outside name of their
// own. It has to run before a vue file is read or written through these hooks.
void installVueDataFiles() {
    gVueModelSources.describeDataFile = describeDataFile;
    gVueApplyHooks.setDataFileDisplays = setDataFileDisplays;
    gVueApplyHooks.applyColorKeyType = applyColorKeyWord;
}

// The names follow the order of zColumns. A column without a field definition is skipped, so the
// result can be shorter than zColumns, and it is empty for a model without coordinates.
std::vector<std::string> dataFileZFieldNames(const Model* model) {
    std::vector<std::string> names;
    const ModelData* file = asData(model);
    if (file == nullptr || !file->coordinates) return names;
    for (int column : file->coordinates->zColumns) {
        if (const FieldDef* field = file->column(column)) names.push_back(field->name);
    }
    return names;
}

std::string dataFilePropertyField(const Model* model) {
    const ModelData* file = asData(model);
    if (file == nullptr || file->fileKind != 71 || !file->property) return std::string();
    const FieldDef* field = file->column(file->property->column);
    return field != nullptr ? field->name : std::string();
}

// An empty field name means that none was asked for, so whatever the file shows will do. A file of
// kind 71 is judged by pField alone and the others by zFields alone; the property name is compared
// without regard to case.
bool dataFileShowsFields(const Model* file, const std::string& pField, const std::string& zFields) {
    const ModelData* data = asData(file);
    if (data == nullptr) return false;
    if (data->fileKind == 71) return pField.empty() || strcasecmp(dataFilePropertyField(file).c_str(), pField.c_str()) == 0;
    return zFields.empty() || matchPropertyFileList(zFields.c_str(), dataFileZFieldNames(file)) == 0;
}

// Reads the primary file again with other fields. The new model is built completely before the old
// one is touched, so when false is returned the old model is still loaded and in place.
bool rebuildPrimaryDataFile(const std::string& pField, const std::string& zFields, VueReadContext& context) {
    ModelData* old = asData(gPrimaryDataFile);
    // A file paired with its interpolated twin keeps its fields: the pair is rebuilt only
    // through reinterpolation.
    if (old == nullptr || gDataFileList == nullptr || gSceneHooks.loadDataFile == nullptr || old->twin != nullptr)
        return false;
    // The file is read again: its unsaved edits are offered first, or keep the old model.
    if (!mayDropDataSet(old)) return false;
    gDataFieldSelection.pField = pField;
    gDataFieldSelection.zFields = zFields;
    std::string message;
    int status = 0;
    Model* built = gSceneHooks.loadDataFile(gDataFileList, old->fullPath.c_str(), 1, 1, 0, message, status);
    gDataFieldSelection = DataFieldSelection();
    ModelData* fresh = asData(built);
    if (status != 7 || fresh == nullptr) {
        // The loader may hand back a model along with a status that is not accepted here; it
        // belongs to this function and is freed. Deleting null does nothing.
        delete built;
        if (!message.empty()) {
            beep();
            reportFailedLoad(message, 3);
        }
        return false;
    }
    // What the old model held beyond the file's contents, its primary mark and its third scale
    // factor, is carried over by hand, as the fresh model is built from the file.
    fresh->primaryFlag = 1;
    fresh->scale[2] = old->scale[2];
    // The new file takes the old one's place among the keys.
    if (fresh->display && old->display && !old->display->orderingKeys.empty()) {
        std::vector<int>& keys = fresh->display->orderingKeys;
        const std::vector<int>& was = old->display->orderingKeys;
        // Counted while the old file is still in the list and the new one has not been inserted.
        // Alone, three keys become 0, 1, 2; beside other files all three take the old file's first
        // key, say 4, 4, 4.
        const bool alone = gDataFileList->count() == 1;
        for (size_t i = 0; i < keys.size(); ++i) keys[i] = alone ? static_cast<int>(i) : was.front();
    }
    setExtentsFromDataFile(fresh);
    // The pick holds a pointer to a point, which may belong to the model deleted below, so it is
    // dropped first.
    if (gDataEditPick.point != nullptr) gDataEditPick = DataEditPick();
    // The recorded modes are moved to the new address; otherwise restoreColorModesRead would find
    // no loaded file for them and the mode read would be lost.
    for (auto& colored : context.fileColorModes) {
        if (colored.first == old) colored.first = fresh;
    }
    if (gActiveEditFile == old) gActiveEditFile = nullptr;
    old->unlink();
    delete old;
    gPrimaryDataFile = fresh;
    if (gSceneHooks.insertDataFileSorted) gSceneHooks.insertDataFileSorted(gDataFileList, fresh);
    else gDataFileList->append(fresh);
    setCurrentDataFile(fresh, 0);
    gActiveEditFile = fresh;
    refreshDataFileKeys();
    if (gPropertySet.count() > 0) gPropertySet.gatherProperties();
    else gPropertySet.refresh();
    return true;
}

// True means that the file has been deleted and the caller's pointer must not be used again. False
// means that it is null, is the primary file, has no list, or was kept because of unsaved edits.
bool removeSecondaryDataFile(Model* file) {
    if (file == nullptr || file == gPrimaryDataFile || gDataFileList == nullptr) return false;
    if (!mayDropDataSet(file)) return false;
    if (gActiveEditFile == file) gActiveEditFile = nullptr;
    file->unlink();
    delete file;
    if (gDataFileList->count() == 0) {
        destroyDataFileList(gDataFileList);
        gPropertySet.refresh();
    } else if (gActiveEditFile == nullptr) {
        // Reached when the removed file was the active one or none was active: the first remaining
        // file becomes current. Another active file keeps its place.
        setCurrentDataFile(gDataFileList->nth(0), 0);
    }
    return true;
}
