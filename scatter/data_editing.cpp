// The edit operations: the record-level ones of ModelData and those on the active edit
// file (see scatter/data_editing.h).
#include "scatter/data_editing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/strings.h"
#include "scatter/field_defaults.h"
#include "scatter/glyph_roles.h"
#include "scatter/line_tube.h"
#include "scatter/model_data.h"
#include "scatter/point_records.h"
#include "scatter/scatter_hooks.h"

// ---------------------------------------------------------------------------------------
// Finding lines and points by position
// ---------------------------------------------------------------------------------------

DataLine* ModelData::lineAt(int index) const {
    // The list is closed through its head, so meeting lines again means the index ran past the
    // end. Index 0 skips the loop and takes the entry after the head; a larger index tests the
    // current entry before stepping on from it.
    if (lines == nullptr || index < 0) return nullptr;
    DataLine* line = lines->next;
    for (int i = 0; i < index; ++i) {
        if (line == lines || line->isSentinel()) return nullptr;
        line = line->next;
    }
    return line == lines ? nullptr : line;
}

// The sentinel test runs before each step and not on the result. In a line of two points, index 1
// gives the second point, index 2 gives the closing sentinel and index 3 gives null, so a caller
// that needs a real point must test isSentinel() itself.
DataPoint* ModelData::pointAt(const DataLine* line, int index) {
    if (line == nullptr || line->points == nullptr || index < 0) return nullptr;
    DataPoint* point = line->points->next;
    for (int i = 0; i < index; ++i) {
        if (point->isSentinel()) return nullptr;
        point = point->next;
    }
    return point;
}

namespace {

// Fills the description that goes into the history. The line and point numbers come from the
// current links, so this must run while the point is in its line: after linking a new point, but
// before unlinking one.
void describePoint(DataPoint* point, DataEditPick& out) {
    out.point = point;
    out.lineIndex = point->line != nullptr ? point->line->index() : 0;
    out.pointIndex = point->indexInLine();
    out.zIndex = 0;
}

int zCountOf(const DataPoint& point) { return point.coordinates != nullptr ? point.coordinates->zCount : 0; }

// Tells whether line names are counted in lineIds: a lineid column is enough, otherwise a wellid
// column is needed. countInIdLists and renameLine both ask here, so that names are added and
// removed under the same condition.
bool hasLineNameList(const ModelData& model) {
    if (!model.lineIds) return false;
    if (model.coordinates && model.coordinates->lineid != kNoColumn) return true;
    return model.symbol && model.symbol->columns[kSlotWellid] != kNoColumn;
}

// Shifts x, y and the current Z value only; other Z values of the record stay. The point must have
// coordinates. Without a current Z value the third component of the vector is ignored.
void shiftPoint(DataPoint& point, const double v[3]) {
    PointCoordinates& c = *point.coordinates;
    c.x += v[0];
    c.y += v[1];
    if (ZValue* z = c.currentZ()) {
        // The separate z follows only if it equalled the current Z value, which has to be tested
        // before that value changes. With both at 100 and a shift of -5 both become 95; with z at
        // 40 and the value at 100, z stays 40.
        const bool zColumnToo = c.z == z->value;
        z->value += v[2];
        if (zColumnToo) c.z = z->value;
    }
}

// The key is recounted only when the model has a feature colour column and the hook is installed;
// otherwise the call does nothing.
void recountFeatureKey(const ModelData& model) {
    if (model.feature && model.feature->colorColumn != kNoColumn && gScatterHooks.countFeatureKey != nullptr)
        gScatterHooks.countFeatureKey();
}

// Lines without a tube are left alone, so callers can use this after an edit without asking
// whether tubes are shown.
void rebuildTubeOf(DataLine* line) {
    if (line != nullptr && line->tube != nullptr) line->rebuildTube();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Id lists and counters
// ---------------------------------------------------------------------------------------

void ModelData::countInIdLists(const DataPoint& point, int sign) {
    // Adds or removes one use of a name, so a name's count in a list is the number of points using
    // it. A list that does not exist is skipped.
    auto apply = [sign](IdList* list, const char* name, int value) {
        if (list == nullptr) return;
        if (sign > 0) list->add(name, value, 1);
        else list->remove(name, 1);
    };
    // The name is read through the point's line, so the point must be attached to its line both
    // when it is counted in and when it is counted out.
    if (hasLineNameList(*this)) apply(lineIds.get(), point.line != nullptr ? point.line->name.get() : nullptr, 0);
    if (point.symbol != nullptr && symbol && symbol->columns[kSlotFaultblock] != kNoColumn)
        apply(faultBlocks.get(), point.symbol->text(kSlotFaultblock), 0);
    if (point.feature != nullptr && feature) {
        if (feature->nameColumn != kNoColumn) apply(featureIds.get(), point.feature->name.get(), point.feature->color);
        const int color = point.feature->color;
        // Colours outside 1 to kFeatureColorCount are not counted, which also keeps the index
        // within the range used here. The same test guards adding and removing, so the counts stay
        // in balance.
        if (feature->colorColumn != kNoColumn && color >= 1 && color <= kFeatureColorCount)
            feature->useCounts[color] += sign;
    }
}

// Swaps the masked records of the two points, so that afterwards kept holds the old values and a
// second call with the same arguments restores them. Coordinates are masked out, hence valueCount
// needs no correction here. The caller keeps ownership of both points.
void ModelData::exchangeValues(DataPoint& point, DataPoint& kept, unsigned mask) {
    mask &= ~static_cast<unsigned>(kRecordCoordinates);
    // The kept values are counted in before the point's are counted out, so that a node of
    // an unchanged id is never freed and made again (it keeps its shown flag).
    auto count = [this, mask](const DataPoint& p, int sign) {
        // Unlike countInIdLists this counts only the records named in the mask, because the others
        // do not change hands. Line names are not touched, as the point stays in its line.
        if ((mask & kRecordSymbol) && p.symbol != nullptr && symbol && symbol->columns[kSlotFaultblock] != kNoColumn &&
            faultBlocks) {
            if (sign > 0) faultBlocks->add(p.symbol->text(kSlotFaultblock), 0, 1);
            else faultBlocks->remove(p.symbol->text(kSlotFaultblock), 1);
        }
        if ((mask & kRecordFeature) && p.feature != nullptr && feature) {
            if (feature->nameColumn != kNoColumn && featureIds) {
                if (sign > 0) featureIds->add(p.feature->name.get(), p.feature->color, 1);
                else featureIds->remove(p.feature->name.get(), 1);
            }
            const int color = p.feature->color;
            if (feature->colorColumn != kNoColumn && color >= 1 && color <= kFeatureColorCount)
                feature->useCounts[color] += sign;
        }
    };
    count(kept, 1);
    count(point, -1);
    // The point's old values are copied aside before they are overwritten, since kept still has to
    // receive them. For a feature colour of 3 in the point and 5 in kept, the point ends with 5,
    // kept with 3, and the use counts of 5 and 3 change by +1 and -1.
    DataPoint* scratch = DataPoint::copyOf(point, mask);
    auto assignValues = [this, mask](DataPoint& to, const DataPoint& from) {
        // Line, file offset, flags and edited mark belong to the point's place in the model and
        // not to the exchanged values, so they are saved around assign and put back.
        DataLine* line = to.line;
        const int64_t offset = to.fileOffset;
        const uint32_t flags = to.flags;
        const int edited = to.edited;
        to.assign(from, mask, this);
        to.line = line;
        to.fileOffset = offset;
        to.flags = flags;
        to.edited = edited;
    };
    assignValues(point, kept);
    assignValues(kept, *scratch);
    DataPoint::destroy(scratch);
    point.edited = 1;
    markEdited();
    changeRequests |= 2 | 16;
}

// ---------------------------------------------------------------------------------------
// Record-level operations
// ---------------------------------------------------------------------------------------

void ModelData::linkPoint(DataPoint* point, DataPoint* before, int record, int type, DataEditPick* description) {
    // The line is taken from before, which must therefore belong to one. When a check fails
    // nothing is linked, counted or recorded, and the point stays with the caller.
    if (point == nullptr || before == nullptr || before->line == nullptr) return;
    // Linking comes first because the description needs the point's index in the line and the id
    // lists need the name of that line.
    before->line->insertPointBefore(point, before);
    if (record) {
        DataEditPick local;
        DataEditPick& d = description != nullptr ? *description : local;
        describePoint(point, d);
        editHistory->record(type, nullptr, nullptr, d);
    }
    // Id lists and valueCount have to change together with the links; unlinkPoint takes out the
    // same amounts. A point with three Z values raises valueCount by 3.
    countInIdLists(*point, 1);
    valueCount += zCountOf(*point);
    point->edited = 1;
    markEdited();
    changeRequests |= 2 | 16;
}

void ModelData::linkLine(DataLine* line, DataLine* before) {
    if (line == nullptr || before == nullptr) return;
    // The line is first taken out of wherever it was linked, so that its former neighbours do not
    // keep pointing at it.
    line->unlink();
    line->next = before;
    // The old before->prev is needed twice, for line->prev and for the next link of the
    // predecessor, so before->prev may be overwritten only as the last step.
    line->prev = before->prev;
    before->prev->next = line;
    before->prev = line;
    for (DataPoint* p = line->firstPoint(); p != nullptr && !p->isSentinel(); p = p->next) {
        // The back link is set before counting, because countInIdLists finds the line name through
        // it.
        p->line = line;
        countInIdLists(*p, 1);
        valueCount += zCountOf(*p);
        p->edited = 1;
    }
    markEdited();
    changeRequests |= 2 | 16;
}

// Takes a point out of its line without freeing it; the detached point stays reachable through the
// description, and the caller decides what becomes of it. The order is describe, count out,
// unlink, record, since the first two steps read the links.
void ModelData::unlinkPoint(DataPoint* point, int record, DataEditPick* description) {
    if (point == nullptr || point->line == nullptr) return;
    DataLine* line = point->line;
    DataEditPick local;
    DataEditPick& d = description != nullptr ? *description : local;
    describePoint(point, d);
    countInIdLists(*point, -1);
    // First and last point are the same only in a line of one point. In that case the line is
    // unlinked as a whole, so that no empty line stays in the list.
    const bool whole = line->firstPoint() == line->lastPoint();
    if (whole) {
        // The line leaves with its only point, which stays in it.
        line->unlink();
        // A line being edited must not stay the current one once it has left the list, otherwise
        // addPoint could go on appending to it. State 3 also fails the lineState == 0 test there.
        if (editState && editState->currentLine == line) {
            editState->currentLine = nullptr;
            editState->lineState = 3;
        }
    } else {
        point->prev->next = point->next;
        point->next->prev = point->prev;
        point->prev = point->next = nullptr;
    }
    // The line is handed over only when it left together with its point; a null line marks the
    // removal of a single point from a line that remains.
    if (record) editHistory->record(kEditDelete, whole ? line : nullptr, nullptr, d);
    valueCount -= zCountOf(*point);
    markEdited();
    changeRequests |= 2 | 16;
}

void ModelData::unlinkLine(DataPoint* point, int record, DataEditPick* description) {
    if (point == nullptr || point->line == nullptr) return;
    DataLine* line = point->line;
    DataEditPick local;
    DataEditPick& d = description != nullptr ? *description : local;
    describePoint(point, d);
    // The points are counted out one by one while the line is intact, the counterpart of the loop
    // in linkLine. The points stay in the line and nothing is freed.
    for (DataPoint* p = line->firstPoint(); p != nullptr && !p->isSentinel(); p = p->next) {
        countInIdLists(*p, -1);
        valueCount -= zCountOf(*p);
    }
    if (record) editHistory->record(kEditDelete, line, nullptr, d);
    line->unlink();
    if (editState && editState->currentLine == line) {
        editState->currentLine = nullptr;
        editState->lineState = 3;
    }
    markEdited();
    changeRequests |= 2 | 16;
}

void ModelData::setPointFeature(DataPoint* point, const DataPoint* source, int record, DataEditPick* description) {
    // Both points need a feature record, as the values are exchanged and not created. Otherwise
    // nothing is changed or recorded.
    if (point == nullptr || point->feature == nullptr || source == nullptr || source->feature == nullptr) return;
    // The history entry is made before the values change, while the point still has its old
    // feature.
    if (record) {
        DataEditPick local;
        DataEditPick& d = description != nullptr ? *description : local;
        describePoint(point, d);
        editHistory->record(kEditFeature, nullptr, nullptr, d);
    }
    // exchangeValues writes into both of its points, so it gets a copy and the source stays as it
    // is. After the exchange the copy holds the point's old feature and is destroyed with it.
    DataPoint* kept = DataPoint::copyOf(*source, kRecordFeature);
    exchangeValues(*point, *kept, kRecordFeature);
    DataPoint::destroy(kept);
}

void ModelData::setLineFeature(DataLine* line, const DataPoint* source, int record, DataEditPick* description) {
    if (line == nullptr || source == nullptr) return;
    DataPoint* first = line->firstPoint();
    if (first == nullptr) return;
    if (record) {
        DataEditPick local;
        DataEditPick& d = description != nullptr ? *description : local;
        // A picked point that lies in this line is kept and only its indexes are refreshed; a
        // description without a point, or with one of another line, falls back to the first point.
        if (d.point == nullptr || d.point->line != line) describePoint(first, d);
        else describePoint(d.point, d);
        editHistory->record(kEditFeature, line, nullptr, d);
    }
    // One history entry covers the whole line, so the single points are set with recording off.
    // Points without a feature record are passed over by setPointFeature.
    for (DataPoint* p = first; !p->isSentinel(); p = p->next) setPointFeature(p, source, 0, nullptr);
}

void ModelData::movePoint(DataPoint* point, const double vector[3], int record, DataEditPick* description) {
    if (point == nullptr || point->coordinates == nullptr) return;
    if (record) {
        DataEditPick local;
        DataEditPick& d = description != nullptr ? *description : local;
        describePoint(point, d);
        editHistory->record(kEditMove, nullptr, nullptr, d);
    }
    shiftPoint(*point, vector);
    if (point->vector != nullptr && point->vector->valid) {
        // The six numbers are two x, y, z triples, so i % 3 picks the component: ends[4] moves by
        // vector[1]. Both ends shift alike, which keeps length and direction of the vector.
        for (int i = 0; i < 6; ++i) point->vector->ends[i] += vector[i % 3];
    } else if (point->fourCorner != nullptr && point->fourCorner->valid) {
        // Four corners of three coordinates each, shifted in the same way. They are moved only
        // when the point has no valid vector.
        for (int i = 0; i < 12; ++i) point->fourCorner->corners[i] += vector[i % 3];
    }
    point->edited = 1;
    markEdited();
    // A move changes no ids and no number of values, so id lists and valueCount stay untouched,
    // and the request differs from the 2 | 16 of the operations that link, unlink or exchange
    // values.
    changeRequests |= 1;
}

void ModelData::moveLine(DataLine* line, const double vector[3], int record, DataEditPick* description) {
    if (line == nullptr || line->firstPoint() == nullptr) return;
    if (record) {
        DataEditPick local;
        DataEditPick& d = description != nullptr ? *description : local;
        // As in setLineFeature, the picked point is kept if it belongs to the line, which is why
        // moveDataLine sets it beforehand.
        if (d.point == nullptr || d.point->line != line) describePoint(line->firstPoint(), d);
        else describePoint(d.point, d);
        editHistory->record(kEditMove, line, nullptr, d);
    }
    for (DataPoint* p = line->firstPoint(); p != nullptr && !p->isSentinel(); p = p->next) {
        shiftPoint(*p, vector);
        p->edited = 1;
    }
    markEdited();
    changeRequests |= 1;
}

void ModelData::changePointFields(const DataPoint& source, const std::vector<int>& selection, int record,
                                  DataEditPick& description) {
    // The point to change comes in through the description, so the caller must fill in
    // description.point even when nothing is recorded.
    DataPoint* point = description.point;
    if (point == nullptr) return;
    if (record) {
        describePoint(point, description);
        editHistory->record(kEditChange, nullptr, nullptr, description);
    }
    copyAttributes(*this, source, *point, selection, 1);
}

void ModelData::changeLineFields(const DataPoint& source, const std::vector<int>& selection, int record,
                                 DataEditPick& description) {
    DataPoint* point = description.point;
    if (point == nullptr || point->line == nullptr) return;
    DataLine* line = point->line;
    if (record) {
        // Recording precedes both the copying of fields and the renaming, so the entry is made
        // while the line has its old values and name.
        describePoint(point, description);
        editHistory->record(kEditChange, line, nullptr, description);
    }
    copyAttributesToLine(*this, source, *line, selection, 1);
    // A selected and given lineid (a wellid without a lineid column) renames the line; the
    // line-id list follows, and undo gives the old name back with the line's other values.
    auto selected = [&](int code) { return code < static_cast<int>(selection.size()) && selection[code] != 0; };
    // Points into the source's own text and stays null when no name field was selected, the column
    // is missing or the source has no text; the line then keeps its name.
    const char* newName = nullptr;
    if (selected(kFieldCodeLineid) && coordinates && coordinates->lineid != kNoColumn && source.symbol != nullptr)
        newName = source.symbol->lineId.get();
    else if (selected(kFieldCodeWellid) && symbol && symbol->columns[kSlotWellid] != kNoColumn &&
             (!coordinates || coordinates->lineid == kNoColumn) && source.symbol != nullptr)
        newName = source.symbol->text(kSlotWellid);
    if (newName != nullptr) renameLine(*line, newName);
}

void ModelData::renameLine(DataLine& line, const char* name) {
    const char* old = line.name.get();
    if (old != nullptr && name != nullptr && std::strcmp(old, name) == 0) return;
    // Each point counts its line name once, so a rename moves all uses together: for a line of
    // five points the new name gains 5 and the old one loses 5. A line without points has nothing
    // in the list.
    const int n = line.firstPoint() != nullptr ? line.points->countPoints() : 0;
    if (hasLineNameList(*this) && n > 0) {
        lineIds->add(name, 0, n);
        // old points into line.name, so it has to be used up here, before the name is set below.
        lineIds->remove(old, n);
    }
    line.name.set(name);
    markEdited();
}

void ModelData::addPoint(DataPoint* point, const char* lineName, int record, DataEditPick* description) {
    if (point == nullptr) return;
    // Must come before the line list is looked at, since lines may still be null in a model
    // without data.
    initLines();
    DataLine* target = nullptr;
    DataLine* digitizing = nullptr;
    // While a line is being built the point goes to that line and lineName is ignored.
    if (editState && editState->lineState == 0 && editState->currentLine != nullptr) {
        target = editState->currentLine;
        digitizing = target;
    } else {
        // The list ends with a sentinel before its head, so the last real line is two steps back;
        // in an empty list this leads to the head itself, which the test below rejects. Only this
        // last line is compared: points named A, A, B, A make three lines, and a point without a
        // name starts its own.
        DataLine* last = lines->prev->prev;
        if (last != lines && !last->isSentinel() && lineName != nullptr && last->name.has() &&
            std::strcmp(last->name.get(), lineName) == 0) {
            target = last;
        } else {
            target = new DataLine(this, lineName);
            lines->append(target);
        }
    }
    // Has to be asked before appending, because afterwards the line is never empty. The history
    // gets the line only with its first point, when the line itself is new to the model's data.
    const bool first = target->firstPoint() == nullptr;
    target->appendPoint(point);
    if (record) {
        DataEditPick local;
        DataEditPick& d = description != nullptr ? *description : local;
        describePoint(point, d);
        // Modes 1 and 2 are recorded as they are, but only while a line is being built; a point
        // added in any other situation gets kEditAddAlone.
        const int type = digitizing != nullptr && (editMode == 1 || editMode == 2) ? editMode : kEditAddAlone;
        editHistory->record(type, first ? target : nullptr, digitizing, d);
    }
    point->setColor(*this, 0);
    point->setLineColor(*this);
    countInIdLists(*point, 1);
    if (point->vector != nullptr) point->vector->valid = point->vector->validate();
    valueCount += zCountOf(*point);
    point->edited = 1;
    markEdited();
    changeRequests |= 2 | 16;
}

// ---------------------------------------------------------------------------------------
// Operations on the active edit file
// ---------------------------------------------------------------------------------------

namespace {

// The model the edit of a point goes to: the control data when the active edit file is the
// interpolated member of a twin pair (the point mapped to its control point), else the
// active edit file itself.
struct EditTarget {
    // A null model or a null point means that there is nothing to edit; callers must test both,
    // since findControlPoint may fail after the model has been chosen.
    ModelData* model = nullptr;
    DataPoint* point = nullptr;
    // Set for either member of a twin pair: edits made directly on the control data also need the
    // well interpolated again, although no point is mapped then.
    bool twin = false;
};

EditTarget editTarget(DataPoint* point, int mode) {
    EditTarget target;
    ModelData* file = scatterActiveEditFile();
    if (file == nullptr || point == nullptr || point->isSentinel() || point->line == nullptr) return target;
    target.model = file;
    target.point = point;
    if (file->twin != nullptr) {
        target.twin = true;
        if (file->interpolatedFlag) {
            // Mapping has a side effect: findControlPoint clears gDataEditPick, so a caller that
            // fills the pick must do so after this function.
            target.point = findControlPoint(point);
            target.model = file->twin;
            target.model->editMode = mode;
        }
    }
    return target;
}

void reinterpolate(int mode) {
    if (gScatterHooks.reinterpolateActiveWell != nullptr) gScatterHooks.reinterpolateActiveWell(mode);
}

// A new point of the model at the position with the default field values and the other
// fields asked; 0 when a required lineid or wellid was not given (the point is freed).
DataPoint* makeNewPoint(ModelData& model, const double position[3], bool vectorRule, std::string* name) {
    // There is room for at least one Z value even without a Z column, because the position's third
    // coordinate is stored in zValues[0] below.
    const int zCount = model.coordinates ? std::max(1, model.coordinates->zCount) : 1;
    DataPoint* point = DataPoint::create(&model, zCount, 1, kRecordAll);
    PointCoordinates& c = *point->coordinates;
    c.x = position[0];
    c.y = position[1];
    c.current = 0;
    c.zValues[0].value = position[2];
    c.zValues[0].missing = 0;
    // z mirrors the first Z value only when both come from the same column. shiftPoint later
    // relies on their being equal to move them together.
    if (model.coordinates && model.coordinates->z != kNoColumn && !model.coordinates->zColumns.empty() &&
        model.coordinates->zColumns[0] == model.coordinates->z)
        c.z = position[2];
    const bool vectors = vectorRule && model.vector && model.vector->isComplete() && point->vector != nullptr;
    if (vectors) {
        for (int i = 0; i < 3; ++i) point->vector->ends[i] = position[i];
    }
    const int n = fieldCodeCount(model);
    std::vector<int> defaults(static_cast<size_t>(n), 0), prompted(static_cast<size_t>(n), 0);
    // Each code goes into exactly one of the two selections. A code beyond the end of
    // defaultSwitches counts as having no default and is prompted.
    for (int code = 0; code < n; ++code) {
        const bool hasDefault = code < static_cast<int>(model.defaultSwitches.size()) && model.defaultSwitches[code];
        (hasDefault ? defaults : prompted)[static_cast<size_t>(code)] = 1;
    }
    if (vectors) {
        // The start of the vector has just been set from the position, so its codes 25 to 27 are
        // not asked, while the head codes 28 to 30 are asked even if they have a default.
        for (int code = 25; code <= 27; ++code) prompted[static_cast<size_t>(code)] = 0;
        for (int code = 28; code <= 30; ++code) prompted[static_cast<size_t>(code)] = 1;
    }
    // A point that goes to the line being built takes its name from that line.
    if (model.editState && model.editState->lineState == 0 && model.editState->currentLine != nullptr) {
        prompted[kFieldCodeLineid] = 0;
        if (!(model.coordinates && model.coordinates->lineid != kNoColumn)) prompted[kFieldCodeWellid] = 0;
    }
    // Filling the new point is no edit of the model yet.
    const int status = model.editStatus;
    if (model.defaultPoint != nullptr) copyAttributes(model, *model.defaultPoint, *point, defaults, 0);
    // The answers go into a separate point, so that only the prompted fields are copied over. That
    // copy comes after the defaults, so a field in both selections ends with the prompted value.
    DataPoint* scratch = DataPoint::create(&model, zCount, 0, kRecordAll);
    const int given = promptFieldValue(model, *scratch, prompted);
    copyAttributes(model, *scratch, *point, prompted, 0);
    if (name != nullptr) {
        const bool lineid = model.coordinates && model.coordinates->lineid != kNoColumn;
        const bool wellid = model.symbol && model.symbol->columns[kSlotWellid] != kNoColumn;
        // The text may belong to the scratch point, so it is copied into name before scratch is
        // destroyed. The name comes from the default if that field has one, otherwise from the
        // answer; a lineid column takes precedence over a wellid column.
        const char* text = nullptr;
        if (lineid) {
            text = defaults[kFieldCodeLineid] && model.defaultPoint && model.defaultPoint->symbol
                       ? model.defaultPoint->symbol->lineId.get()
                       : scratch->symbol != nullptr ? scratch->symbol->lineId.get() : nullptr;
        } else if (wellid) {
            text = defaults[kFieldCodeWellid] && model.defaultPoint && model.defaultPoint->symbol
                       ? model.defaultPoint->symbol->text(kSlotWellid)
                       : scratch->symbol != nullptr ? scratch->symbol->text(kSlotWellid) : nullptr;
        }
        if (text != nullptr) *name = text;
    }
    DataPoint::destroy(scratch);
    // Restored before the result is examined, so that a cancelled point also leaves the model's
    // edit status as it was.
    model.editStatus = status;
    if (!given) {
        DataPoint::destroy(point);
        return nullptr;
    }
    return point;
}

}  // namespace

DataPoint* addDataPoint(DataPoint* point, const char* lineName, const double position[3], int record) {
    ModelData* file = scatterActiveEditFile();
    if (file == nullptr) return nullptr;
    // Owns the text that lineName may point to, so it has to live until addPoint has returned.
    std::string name;
    bool named = lineName != nullptr;
    if (point == nullptr) {
        point = makeNewPoint(*file, position, true, named ? nullptr : &name);
        if (point == nullptr) return nullptr;
        // An empty answer counts as no name, and addPoint then gets null instead of an empty
        // string.
        if (!named && !name.empty()) {
            lineName = name.c_str();
            named = true;
        }
    }
    file->addPoint(point, named ? lineName : nullptr, record, &gDataEditPick);
    recountFeatureKey(*file);
    return point;
}

int addDataPoint(ModelData& model, const double world[3]) {
    // World coordinates become model-local by subtracting the origin: x 1250 with an origin of
    // 1000 gives 250. The function called below expects local ones.
    const double local[3] = {world[0] - model.origin[0], world[1] - model.origin[1], world[2] - model.origin[2]};
    if (scatterActiveEditFile() != &model) return 0;
    return addDataPoint(nullptr, nullptr, local, 1) != nullptr ? 1 : 0;
}

void digitizeDataPoint(const double position[3]) {
    if (scatterActiveEditFile() == nullptr) return;
    if (addDataPoint(nullptr, nullptr, position, 1) == nullptr) return;
    scatterShowPrompt(0, "Data point digitized");
}

int insertDataPoint(DataPoint* point, DataPoint* neighbour, int before, const double position[3], int record) {
    // The mode numbers passed to editTarget and reinterpolate agree within each operation: 3 for
    // inserting, 4 for deleting and 5 for moving.
    EditTarget target = editTarget(neighbour, 3);
    if (target.model == nullptr || target.point == nullptr) return 0;
    ModelData& model = *target.model;
    if (point == nullptr) {
        point = makeNewPoint(model, position, false, nullptr);
        if (point == nullptr) return 0;
    }
    // linkPoint can only insert before something, so inserting after a point means inserting
    // before its successor. After the last point that is the closing sentinel of the line.
    DataPoint* at = before ? target.point : target.point->next;
    model.linkPoint(point, at, record, kEditInsert, &gDataEditPick);
    model.setFlagsOnAll(2);
    // For a twin pair the well is interpolated again instead of rebuilding one tube, and the
    // function ends there without using the links of the edited point further.
    if (target.twin) {
        reinterpolate(3);
        return 1;
    }
    rebuildTubeOf(point->line);
    recountFeatureKey(model);
    return 1;
}

DataPoint* deleteDataPoint(DataPoint* point, int record) {
    EditTarget target = editTarget(point, 4);
    if (target.model == nullptr || target.point == nullptr) return nullptr;
    DataLine* line = target.point->line;
    // Line and single-point test are taken before unlinking. Asked afterwards, a line that had two
    // points would also show equal first and last points and its tube would wrongly be skipped.
    const bool whole = line != nullptr && line->firstPoint() == line->lastPoint();
    target.model->unlinkPoint(target.point, record, &gDataEditPick);
    recountFeatureKey(*target.model);
    if (target.twin) {
        reinterpolate(4);
        return nullptr;
    }
    if (!whole) rebuildTubeOf(line);
    return target.point;
}

DataPoint* moveDataPoint(DataPoint* point, const double vector[3], int record) {
    EditTarget target = editTarget(point, 5);
    if (target.model == nullptr || target.point == nullptr) return nullptr;
    target.model->movePoint(target.point, vector, record, &gDataEditPick);
    if (target.twin) {
        reinterpolate(5);
        return nullptr;
    }
    rebuildTubeOf(target.point->line);
    return target.point;
}

void deleteDataLine(DataPoint* point, int record) {
    ModelData* file = scatterActiveEditFile();
    if (file == nullptr || point == nullptr || point->isSentinel()) return;
    file->unlinkLine(point, record, &gDataEditPick);
    recountFeatureKey(*file);
}

void moveDataLine(DataPoint* point, const DataPoint& target, int record) {
    EditTarget edit = editTarget(point, 5);
    if (edit.model == nullptr || edit.point == nullptr || point->coordinates == nullptr) return;
    double v[3];
    // The shift is measured between the point as picked and the target, both as displayed, and
    // then applied to the line of the mapped control point. If either has no current Z value, the
    // line moves in x and y only.
    v[0] = target.coordinates->x - point->coordinates->x;
    v[1] = target.coordinates->y - point->coordinates->y;
    const ZValue* to = target.coordinates->currentZ();
    const ZValue* from = point->coordinates->currentZ();
    v[2] = to != nullptr && from != nullptr ? to->value - from->value : 0.0;
    // moveLine keeps this point in the recorded description because it lies in the moved line. It
    // is set only now, as editTarget may have cleared the pick.
    gDataEditPick.point = edit.point;
    edit.model->moveLine(edit.point->line, v, record, &gDataEditPick);
    if (edit.twin) {
        reinterpolate(5);
        return;
    }
    rebuildTubeOf(edit.point->line);
}

void setDataPointFeature(DataPoint* point, int rebuildTube, int record) {
    ModelData* file = scatterActiveEditFile();
    if (file == nullptr || point == nullptr || point->isSentinel()) return;
    // A missing default point, or one without a feature, makes this call do nothing.
    file->setPointFeature(point, file->defaultPoint, record, &gDataEditPick);
    if (rebuildTube) rebuildTubeOf(point->line);
    recountFeatureKey(*file);
}

void setDataLineFeature(DataPoint* point, int record) {
    ModelData* file = scatterActiveEditFile();
    if (file == nullptr || point == nullptr || point->isSentinel() || point->line == nullptr) return;
    // Makes setLineFeature describe the picked point and not the first one of the line.
    gDataEditPick.point = point;
    file->setLineFeature(point->line, file->defaultPoint, record, &gDataEditPick);
    rebuildTubeOf(point->line);
    recountFeatureKey(*file);
}

int pointDifferenceVector(const DataPoint& a, const DataPoint& b, float vector[3]) {
    const ZValue* za = a.coordinates->currentZ();
    const ZValue* zb = b.coordinates->currentZ();
    // The difference is normalised in double and narrowed only at the end. For a = (3, 4, 0) and b
    // at the origin the length is 5 and the result (0.6, 0.8, 0); a missing current Z makes the
    // third component 0.
    const double d[3] = {a.coordinates->x - b.coordinates->x, a.coordinates->y - b.coordinates->y,
                         za != nullptr && zb != nullptr ? za->value - zb->value : 0.0};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length == 0.0) {
        vector[0] = vector[1] = vector[2] = 0.0f;
        return 0;
    }
    for (int i = 0; i < 3; ++i) vector[i] = static_cast<float>(d[i] / length);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Well-interpolated data sets
// ---------------------------------------------------------------------------------------

int isInterpolatedPoint(const DataPoint& point) {
    // Not the opposite of isControl: a point without a well-deviation record is neither
    // interpolated nor control.
    return point.wellDeviation != nullptr && point.wellDeviation->origPt == 0 ? 1 : 0;
}

namespace {

bool isControl(const DataPoint& point) {
    return point.wellDeviation != nullptr && point.wellDeviation->origPt != 0;
}

// Compares with a tolerance, and a missing Z value on either side counts as equal, so x and y
// decide then.
bool samePlace(const DataPoint& a, const DataPoint& b) {
    const ZValue* za = a.coordinates->currentZ();
    const ZValue* zb = b.coordinates->currentZ();
    return isNearlyEqual(a.coordinates->x, b.coordinates->x) && isNearlyEqual(a.coordinates->y, b.coordinates->y) &&
           (za == nullptr || zb == nullptr || isNearlyEqual(za->value, zb->value));
}

}  // namespace

DataPoint* findControlPoint(DataPoint* point) {
    // Called ahead of the checks, so the hook runs even if no control point is found afterwards.
    if (gScatterHooks.saveViewForReinterpolation != nullptr) gScatterHooks.saveViewForReinterpolation();
    ModelData* file = scatterActiveEditFile();
    if (file == nullptr || file->twin == nullptr || !file->interpolatedFlag || point == nullptr || point->line == nullptr)
        return nullptr;
    // The point itself is not counted. The first control point gives 0, while an interpolated
    // point between the first and second gives 1 and so maps to the second, the next control point
    // along the path.
    int before = 0;
    for (DataPoint* p = point->line->firstPoint(); p != nullptr && p != point && !p->isSentinel(); p = p->next) {
        if (isControl(*p)) ++before;
    }
    const char* name = point->line->name.get();
    ModelData* control = file->twin;
    DataLine* line = nullptr;
    for (DataLine* l = control->lines->next; l != control->lines && !l->isSentinel(); l = l->next) {
        const char* other = l->name.get();
        // Lines without points are passed over, so the search goes on to a later line of the same
        // name. Two unnamed lines also match each other.
        if (l->firstPoint() == nullptr) continue;
        if ((name == nullptr && other == nullptr) || (name != nullptr && other != nullptr && std::strcmp(name, other) == 0)) {
            line = l;
            break;
        }
    }
    gDataEditPick = DataEditPick();
    if (line == nullptr) return nullptr;
    // Repeated points at one place count as one run. In a control line A, A, B, C with before = 1,
    // the second A closes run 0 and B closes run 1, so B is returned.
    int run = 0;
    for (DataPoint* p = line->firstPoint(); p != nullptr && !p->isSentinel(); p = p->next) {
        const bool last = p->next->isSentinel();
        // Tested before the comparison, because the sentinel after the last point must not be
        // compared as a place.
        if (last) return p;
        if (!samePlace(*p, *p->next)) {
            if (run == before) return p;
            ++run;
        }
    }
    return nullptr;
}

DataPoint* previousControlPoint(DataPoint* point) {
    if (point == nullptr || point->wellDeviation == nullptr || point->prev == nullptr || point->prev->isSentinel())
        return nullptr;
    // The search starts beside the given point, so a control point never finds itself.
    // Interpolated points are stepped over until the sentinel ends the line.
    for (DataPoint* p = point->prev; !p->isSentinel(); p = p->prev) {
        if (isControl(*p)) return p;
    }
    return nullptr;
}

DataPoint* nextControlPoint(DataPoint* point) {
    if (point == nullptr || point->wellDeviation == nullptr || point->next == nullptr || point->next->isSentinel())
        return nullptr;
    for (DataPoint* p = point->next; !p->isSentinel(); p = p->next) {
        if (isControl(*p)) return p;
    }
    return nullptr;
}
