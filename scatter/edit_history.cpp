// The edit history of a data model: recording, undo and redo, and the history list.
#include "scatter/edit_state.h"

#include <cstdio>
#include <cstring>

#include "scatter/data_point.h"
#include "scatter/id_list.h"
#include "scatter/model_data.h"
#include "scatter/point_records.h"
#include "scatter/scatter_hooks.h"

namespace {

// The addition types are 1, 2, 3 and 8, with the deletion and swap types between them, so each is
// named instead of testing a range. freeKept relies on this to tell which events own a whole line.
bool isAddition(int type) {
    return type == kEditBuildLine || type == kEditDigitize || type == kEditInsert || type == kEditAddAlone;
}

// The line form of a name or undo message of types 4 to 7: the event carries a line of
// more than one point.
bool carriesLongLine(const EditEvent& event) {
    if (event.line == nullptr) return false;
    DataPoint* first = event.line->firstPoint();
    // A one-point line has the same first and last point, so it gives false and is worded as a
    // point.
    return first != nullptr && first != event.line->lastPoint();
}

const char* undoMessage(const EditEvent& event) {
    const bool line = carriesLongLine(event);
    switch (event.type) {
        case kEditDelete: return line ? "Line undeleted" : "Point undeleted";
        case kEditMove: return line ? "Line unmoved" : "Point unmoved";
        case kEditFeature: return line ? "Line feature unpicked" : "Point feature unpicked";
        case kEditChange: return line ? "Line unchanged" : "Point unchanged";
        default: return "Point uninserted";
    }
}

const char* redoMessage(const EditEvent& event) {
    // Here a line of any length counts, unlike in undoMessage: a one-point line's deletion reads
    // "Line deleted" when redone and "Point undeleted" when undone.
    const bool line = event.line != nullptr;
    switch (event.type) {
        case kEditDelete: return line ? "Line deleted" : "Point deleted";
        case kEditMove: return line ? "Line moved" : "Point moved";
        case kEditFeature: return line ? "Line feature picked" : "Point feature picked";
        case kEditChange: return line ? "Line changed" : "Point changed";
        default: return "Point inserted";
    }
}

// x, y and the current Z value of a point.
void position(const DataPoint& point, double out[3]) {
    out[0] = point.coordinates->x;
    out[1] = point.coordinates->y;
    // A point without a current Z value reports 0, so two such points differ by 0 in Z and a swap
    // leaves Z out of the shift.
    const ZValue* z = point.coordinates->currentZ();
    out[2] = z != nullptr ? z->value : 0.0;
}

// Adds sign times d to the position. The swaps call it with -1 on the model's point and +1 on the
// kept one, using the same d for both.
void shiftPosition(DataPoint& point, const double d[3], double sign) {
    PointCoordinates& c = *point.coordinates;
    ZValue* z = c.currentZ();
    c.x += sign * d[0];
    c.y += sign * d[1];
    if (z != nullptr) {
        // The comparison has to come before the shift, because the two values no longer match once
        // z->value has moved. c.z follows only if it mirrored the current Z value, and it is then
        // assigned, not added to, so both stay exactly equal.
        const bool zColumnToo = c.z == z->value;
        z->value += sign * d[2];
        if (zColumnToo) c.z = z->value;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Events and their ring
// ---------------------------------------------------------------------------------------

std::string EditEvent::describe() const {
    switch (type) {
        case kEditBuildLine: return "Add point (build line)";
        case kEditDigitize: return line != nullptr ? "Add point (digitize line)" : "Add point (digitize individual)";
        case kEditInsert: return "Insert point";
        case kEditDelete: return carriesLongLine(*this) ? "Delete (entire line)" : "Delete (single point)";
        case kEditMove: return line != nullptr ? "Move (entire line)" : "Move (single point)";
        case kEditFeature: return line != nullptr ? "Pick feature (entire line)" : "Pick feature (single point)";
        case kEditChange: return line != nullptr ? "Change field (entire line)" : "Change field (single point)";
        case kEditAddAlone: return "Add point (individual)";
        default: return "";
    }
}

// Closing the ring makes head->previous the end sentinel, which is how the other functions reach
// the end from the head alone. In an empty ring head->next is the end as well.
void EditEvent::linkPair(EditEvent* head, EditEvent* end) {
    head->next = end;
    head->previous = end;
    end->next = head;
    end->previous = head;
}

// end->previous is the newest event until the last statement overwrites it. The two statements
// that read it must therefore come first, or the new event would be linked to itself.
void EditEvent::insertAfter(EditEvent* head, EditEvent* event) {
    EditEvent* end = head->previous;
    event->previous = end->previous;
    event->next = end;
    end->previous->next = event;
    end->previous = event;
}

void EditEvent::freeKept() {
    // An event with owns at 0 names objects that belong to the model, and freeing them here would
    // leave the model with dangling links.
    if (!owns) return;
    // A deletion or an undone addition that took a whole line out owns that line with all
    // its points (its kept point is one of them).
    if (line != nullptr && (type == kEditDelete || isAddition(type))) {
        delete line;
    } else if (point != nullptr) {
        // A whole-line move lands here too: its line is the model's own and only the copied point
        // belongs to the event, which is why the line test above is limited to deletions and
        // additions.
        DataPoint::destroy(point);
    } else if (line != nullptr) {
        delete line;
    }
    // With the pointers and the flag cleared, a second call does nothing.
    line = nullptr;
    point = nullptr;
    owns = 0;
}

// Passing head as event empties the ring. The end sentinel stays in place, and each event is
// unlinked before it is freed, so the ring is whole after every pass.
void EditEvent::dropAfter(EditEvent* head, EditEvent* event) {
    EditEvent* end = head->previous;
    while (event->next != end) {
        EditEvent* gone = event->next;
        event->next = gone->next;
        gone->next->previous = event;
        gone->freeKept();
        delete gone;
    }
}

// ---------------------------------------------------------------------------------------
// The history
// ---------------------------------------------------------------------------------------

EditHistory::EditHistory(ModelData* model) : owner(model), head_(new EditEvent), cursor_(head_) {
    // cursor_ can be initialized from head_ because head_ is declared before it in the class. A
    // cursor on the head means that no event is in effect.
    EditEvent* end = new EditEvent;
    head_->owner = end->owner = model;
    EditEvent::linkPair(head_, end);
}

EditHistory::~EditHistory() {
    clear();
    // The end sentinel is reached through the head, so it has to be deleted first.
    delete head_->previous;
    delete head_;
}

void EditHistory::clear() {
    // The pick may name a point that an event owns, so it is forgotten before the events free
    // their points.
    if (head_->next != head_->previous) forgetPick();
    EditEvent::dropAfter(head_, head_);
    cursor_ = head_;
    undoable_ = 0;
    redoable_ = 0;
}

void EditHistory::forgetPick() {
    // The pick is shared by all models, so it is reset only when its point comes from this model's
    // pool. The test reads the point itself, so it must run while that point still exists, ahead
    // of any freeing.
    if (gDataEditPick.point != nullptr && owner != nullptr && gDataEditPick.point->pool() == &owner->pool)
        gDataEditPick = DataEditPick();
}

// The history keeps ownership of the events returned. The pointers go stale once clear, or a
// record that drops undone events, frees them.
std::vector<const EditEvent*> EditHistory::events() const {
    std::vector<const EditEvent*> all;
    for (const EditEvent* e = head_->next; e != head_->previous; e = e->next) all.push_back(e);
    return all;
}

void EditHistory::forEachKeptPoint(const std::function<void(DataPoint&)>& visit) {
    // Undone events stay in the ring after the cursor (they can be redone): all are walked.
    for (EditEvent* e = head_->next; e != head_->previous; e = e->next) {
        if (!e->owns) continue;  // what it names is in the model
        // The kept point can also be one of the kept line's points; the loop below skips it so
        // that visit does not run on it twice.
        if (e->point != nullptr) visit(*e->point);
        if (e->line == nullptr) continue;
        for (DataPoint* point = e->line->firstPoint(); point != nullptr && !point->isSentinel(); point = point->next)
            if (point != e->point) visit(*point);
    }
}

void EditHistory::record(int type, DataLine* line, DataLine* digitizing, const DataEditPick& edited) {
    // The description is often the pick itself: keep it before the pick is forgotten.
    const DataEditPick description = edited;
    if (redoable_ > 0) {
        // The events dropped free the points they keep; the pick may name one of them, but
        // never the point this edit works on (it is in the model).
        if (gDataEditPick.point != description.point) forgetPick();
        // The cursor's event is the newest in effect and stays; only the undone ones after it go.
        // With 5 events and 2 undone, the third is kept and the last two are freed.
        EditEvent::dropAfter(head_, cursor_);
        redoable_ = 0;
    }
    // An unknown type, such as 0 or 9, adds no event, but the undone events have already been
    // dropped by now.
    if (type < kEditBuildLine || type > kEditAddAlone) return;
    EditEvent* event = new EditEvent;
    event->owner = owner;
    event->type = type;
    event->pointIndex = description.pointIndex;
    event->lineIndex = description.lineIndex;
    DataPoint* point = description.point;
    switch (type) {
        // A deletion keeps the original objects, not copies, so undo can link the very same point
        // or line back in.
        case kEditDelete:
            event->line = line;
            event->point = point;
            event->owns = 1;
            break;
        case kEditMove:
            event->line = line;
            // Only the position is needed to reverse a move. For a whole line one copied point is
            // enough, since the entire line shifts by the same amount.
            event->point = DataPoint::copyOf(*point, kRecordCoordinates);
            event->owns = 1;
            break;
        case kEditFeature:
        case kEditChange:
            // A line event copies every point because each has its own values to give back; a
            // single-point event copies only the point, limited to the feature for a pick.
            if (line != nullptr) event->line = DataLine::copyOf(*line);
            else event->point = DataPoint::copyOf(*point, type == kEditFeature ? kRecordFeature : kRecordAll);
            event->owns = 1;
            break;
        default:
            if (line != nullptr) event->line = line;
            else event->point = point;
            // owns stays 0, since the added point or line is in the model. Undoing the addition
            // hands it to the event and sets owns to 1.
            event->digitizingLine = digitizing;
            break;
    }
    // The undone events are gone, so the place before the end sentinel is also the place right
    // after the cursor.
    EditEvent::insertAfter(head_, event);
    ++undoable_;
    redoable_ = 0;
    cursor_ = event;
}

// ---------------------------------------------------------------------------------------
// Undo and redo
// ---------------------------------------------------------------------------------------

std::string EditHistory::undo() {
    if (cursor_ == head_) return "No more undos to perform!";
    EditEvent& event = *cursor_;
    // The step below may take the picked point out of the model, so the pick is dropped first.
    forgetPick();
    if (!swapEvent(event)) {
        switch (event.type) {
            case kEditDelete:
                if (event.line != nullptr) undoDeleteLine(event);
                else undoDeletePoint(event);
                break;
            case kEditInsert:
            case kEditAddAlone:
                if (event.line != nullptr) undoAddLine(event);
                else undoAddPoint(event);
                break;
            default:
                // Building and digitizing add one point at a time, so their undo takes out one
                // point even when the event carries the line it started; undoAddPoint handles a
                // line that leaves with its only point.
                undoAddPoint(event);
                break;
        }
    }
    std::string message = undoMessage(event);
    // The undone event stays in the ring just after the cursor, where redo finds it. With 3
    // events, one undo leaves the cursor on the second and the counts at 2 and 1.
    cursor_ = event.previous;
    --undoable_;
    ++redoable_;
    return message;
}

std::string EditHistory::redo() {
    // The end sentinel right after the cursor means nothing is undone; this also covers an empty
    // history, where the cursor is the head.
    if (cursor_->next == head_->previous) return "No more redos to perform.";
    EditEvent& event = *cursor_->next;
    cursor_ = &event;
    forgetPick();
    if (!swapEvent(event)) {
        switch (event.type) {
            case kEditDelete:
                redoDelete(event);
                break;
            default:
                // The event's line decides here, not its type: undoAddPoint sets it when the
                // removed point was the line's only one, so the line comes back together with the
                // point.
                if (event.line != nullptr) redoAddLine(event);
                else redoAddPoint(event);
                break;
        }
    }
    --redoable_;
    ++undoable_;
    return redoMessage(event);
}

DataLine* EditHistory::findLine(const EditEvent& event) const { return owner->lineAt(event.lineIndex); }

DataPoint* EditHistory::findPoint(const EditEvent& event) const {
    return ModelData::pointAt(findLine(event), event.pointIndex);
}

void EditHistory::undoDeletePoint(EditEvent& event) {
    // This is the point that now stands where the deleted one was: in A B C D with B deleted at
    // index 1, it is C. If the last point was deleted it is the end sentinel, a valid place to
    // link, so only null is refused.
    DataPoint* gap = findPoint(event);
    if (gap == nullptr) return;
    owner->linkPoint(event.point, gap, 0, 0, nullptr);
    // The model holds the point again, so freeing the event must not free it.
    event.owns = 0;
}

void EditHistory::undoDeleteLine(EditEvent& event) {
    DataLine* before = findLine(event);
    if (before == nullptr) return;
    owner->linkLine(event.line, before);
    event.owns = 0;
}

void EditHistory::redoDelete(EditEvent& event) {
    DataPoint* point = findPoint(event);
    if (point == nullptr || point->isSentinel()) return;
    if (event.line != nullptr) {
        // A whole line's deletion: the event owns the line again, with its points.
        event.line = point->line;
        owner->unlinkLine(point, 0, nullptr);
    } else {
        owner->unlinkPoint(point, 0, nullptr);
    }
    event.point = point;
    event.owns = 1;
}

void EditHistory::undoAddPoint(EditEvent& event) {
    DataPoint* point = findPoint(event);
    if (point == nullptr || point->isSentinel()) return;
    DataLine* line = point->line;
    // Both the line and this test must be taken before unlinkPoint, which changes the links they
    // depend on.
    const bool only = line->firstPoint() == point && line->lastPoint() == point;
    owner->unlinkPoint(point, 0, nullptr);
    event.point = point;
    // The line that left with its only point is owned through the event's line, which an
    // addition that started the line carries.
    if (only && event.line == nullptr) event.line = line;
    event.owns = 1;
    if (event.digitizingLine == nullptr) return;
    EditState& state = *owner->editState;
    // A null current line means that building had ended before this undo. Clearing the event's
    // line records that for redoAddPoint, which then ends building again; if it stays set, redo
    // leaves the editing state alone.
    if (state.currentLine == nullptr) event.digitizingLine = nullptr;
    // The line went with its only point, so no line is left to build on: state 3, edit mode 0.
    if (only) {
        state.currentLine = nullptr;
        state.lineState = 3;
        owner->editMode = 0;
    } else {
        state.currentLine = line;
        owner->editMode = event.type == kEditBuildLine ? 1 : 2;
    }
}

void EditHistory::undoAddLine(EditEvent& event) {
    DataPoint* point = findPoint(event);
    if (point == nullptr || point->isSentinel()) return;
    event.line = point->line;
    owner->unlinkLine(point, 0, nullptr);
    // The kept point is one of the line's own points, so freeKept must delete the line only and
    // not the point separately.
    event.point = point;
    event.owns = 1;
    if (event.digitizingLine == nullptr) return;
    EditState& state = *owner->editState;
    state.currentLine = nullptr;
    state.lineState = 3;
    owner->editMode = 0;
}

void EditHistory::redoAddPoint(EditEvent& event) {
    DataPoint* gap = findPoint(event);
    if (gap == nullptr || event.point == nullptr) return;
    owner->linkPoint(event.point, gap, 0, 0, nullptr);
    event.owns = 0;
    if (event.digitizingLine != nullptr) return;
    EditState& state = *owner->editState;
    // Takes back the line that undoAddPoint made current, so that the event is as it was before
    // the undo and can be undone again.
    if (state.currentLine != nullptr) event.digitizingLine = state.currentLine;
    state.currentLine = nullptr;
    state.lineState = 3;
    owner->editMode = 0;
}

void EditHistory::redoAddLine(EditEvent& event) {
    DataLine* before = findLine(event);
    if (before == nullptr) return;
    owner->linkLine(event.line, before);
    event.owns = 0;
    // The event started a line that was being built, so that line becomes the current one again,
    // in state 0.
    if (event.digitizingLine == nullptr) return;
    EditState& state = *owner->editState;
    state.currentLine = event.line;
    state.lineState = 0;
    owner->editMode = event.type == kEditBuildLine ? 1 : 2;
}

void EditHistory::swapPointPosition(EditEvent& event) {
    DataPoint* point = findPoint(event);
    if (point == nullptr || point->isSentinel() || event.point == nullptr) return;
    double a[3], b[3], d[3];
    position(*point, a);
    position(*event.point, b);
    // The difference is model minus kept, so both shifts amount to an exchange. With x at 5 in the
    // model and 3 kept, d is 2: the model goes to 3 and the copy to 5. The next call finds d at -2
    // and reverses it.
    for (int i = 0; i < 3; ++i) d[i] = a[i] - b[i];
    shiftPosition(*point, d, -1.0);
    if (point->vector != nullptr && point->vector->valid) {
        // The ends are stored as x, y, z triples, so i % 3 picks the matching component; the four
        // corners below work the same way. They must move with the point to keep their place
        // relative to it.
        for (int i = 0; i < 6; ++i) point->vector->ends[i] -= d[i % 3];
    } else if (point->fourCorner != nullptr && point->fourCorner->valid) {
        for (int i = 0; i < 12; ++i) point->fourCorner->corners[i] -= d[i % 3];
    }
    shiftPosition(*event.point, d, 1.0);
    point->edited = 1;
    owner->changeRequests |= 1;
}

// One exchange serves both undo and redo, because the event is left holding what the model had.
// False tells the caller to handle an addition or a deletion itself.
bool EditHistory::swapEvent(EditEvent& event) {
    switch (event.type) {
        case kEditMove:
            if (event.line != nullptr) swapLinePosition(event);
            else swapPointPosition(event);
            break;
        case kEditFeature:
            if (event.line != nullptr) swapLineValues(event, kRecordFeature);
            else swapPointValues(event, kRecordFeature);
            break;
        case kEditChange:
            if (event.line != nullptr) swapLineValues(event, kRecordAll);
            else swapPointValues(event, kRecordAll);
            break;
        default:
            return false;
    }
    return true;
}

void EditHistory::swapLinePosition(EditEvent& event) {
    DataLine* line = findLine(event);
    DataPoint* point = findPoint(event);
    if (line == nullptr || point == nullptr || point->isSentinel() || event.point == nullptr) return;
    double a[3], b[3], d[3];
    position(*point, a);
    position(*event.point, b);
    // d is worked out once, before the loop, because the loop also moves the reference point it
    // comes from.
    for (int i = 0; i < 3; ++i) d[i] = a[i] - b[i];
    for (DataPoint* p = line->firstPoint(); p != nullptr && !p->isSentinel(); p = p->next) {
        shiftPosition(*p, d, -1.0);
        p->edited = 1;
    }
    shiftPosition(*event.point, d, 1.0);
    owner->changeRequests |= 1;
}

void EditHistory::swapPointValues(EditEvent& event, unsigned mask) {
    DataPoint* point = findPoint(event);
    if (point == nullptr || point->isSentinel() || event.point == nullptr) return;
    // After the exchange the copy holds the values the model just had, ready for the opposite
    // step.
    owner->exchangeValues(*point, *event.point, mask);
    point->setColor(*owner, 0);
}

void EditHistory::swapLineValues(EditEvent& event, unsigned mask) {
    DataLine* line = findLine(event);
    if (line == nullptr || line->isSentinel() || event.line == nullptr) return;
    // Id lists and colour counters follow the exchange point by point, as for one point,
    // so that undoing every edit gives them back as they were.
    DataPoint* p = line->firstPoint();
    DataPoint* kept = event.line->firstPoint();
    // The two lines are walked in step and the loop stops at the end of either, so a point without
    // a partner keeps its values.
    while (p != nullptr && !p->isSentinel() && kept != nullptr && !kept->isSentinel()) {
        owner->exchangeValues(*p, *kept, mask);
        p->setColor(*owner, 0);
        p = p->next;
        kept = kept->next;
    }
    // A change that renamed the line is taken back (and repeated) with the other values.
    const char* name = line->name.get();
    const char* keptName = event.line->name.get();
    // strcmp runs only when both names exist; if just one is null, the names already count as
    // different.
    if ((name == nullptr) != (keptName == nullptr) || (name != nullptr && std::strcmp(name, keptName) != 0)) {
        // The old name is copied first because renameLine replaces it. The event's name is
        // overwritten only afterwards, since keptName points into it.
        const OwnedText previous(line->name);
        owner->renameLine(*line, keptName);
        event.line->name = previous;
    }
}

// ---------------------------------------------------------------------------------------
// The history list
// ---------------------------------------------------------------------------------------

int EditHistory::historyMenu() {
    const int n = undoable_ + redoable_;
    ChoiceList list;
    list.title = "Undo/redo history:";
    list.checkOnClick = true;
    // Rows are numbered by how many events are in effect when the cursor is on them: the newest
    // event is n, the oldest is 1 and "Undo all" is 0.
    int number = n;
    int current = 0;
    char row[512];
    // The walk starts at the newest event, which may be an undone one, and ends after the head's
    // row; an empty history shows just that row.
    for (EditEvent* e = head_->previous->previous;; e = e->previous) {
        const bool atHead = e == head_;
        std::snprintf(row, sizeof row, "   %d)  %s", number, atHead ? "Undo all" : e->describe().c_str());
        list.add(row, e == cursor_ ? 1 : 0, number);
        if (e == cursor_) current = number;
        --number;
        if (atHead) break;
    }
    scatterChooseListForm(list, n + 1);
    list.addNoSelectionEnd();
    const int key = scatterRunChoiceListAt(list, nullptr);
    // Choosing the checked row, or leaving the list without a row number between 0 and n, changes
    // nothing.
    if (key == kChoiceSeparator || key == kChoiceDone || key == current || key < 0 || key > n) return 0;
    // With 3 events in effect and 2 undone, current is 3: choosing row 1 undoes twice and returns
    // -2, choosing row 5 redoes twice and returns 2.
    if (key < current) {
        for (int i = key; i < current; ++i) undo();
    } else {
        for (int i = current; i < key; ++i) redo();
    }
    return key - current;
}
