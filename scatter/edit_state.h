// The editing state of a data model: the line being built or a well being extended, the
// edit history that undo and redo walk, and the record of the picked data point.
//
// Every model holds an EditState (no line at construction) and an EditHistory (empty at
// construction; a save replaces it with a new, empty one). The edit operations that record
// into the history are in scatter/data_editing.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

class ModelData;
class DataPoint;
class DataLine;

// The digitizing and well-extension state of one model.
struct EditState {
    explicit EditState(ModelData* model) : owner(model) {}

    // No line, line state 3, well-extension value unset.
    void reset();

    ModelData* owner;
    int lineState = 3;            // 0 building a line, 1 and 2 extending a well, 3 no line
    DataLine* currentLine = nullptr;
    double extensionValue = 1e20;
};

// The picked data point of the edit pick: the point, its line's position among the
// model's lines, its position in the line and the picked Z value. point is null while
// nothing is picked.
struct DataEditPick {
    DataPoint* point = nullptr;
    int lineIndex = 0;
    int pointIndex = 0;
    int zIndex = 0;
};
extern DataEditPick gDataEditPick;


// The event types of the edit history: the additions (1 building a line, 2 digitizing, 3
// inserting, 8 adding alone), 4 deleting, 5 moving, 6 picking a feature, 7 changing fields.
enum EditEventType : int {
    kEditBuildLine = 1,
    kEditDigitize = 2,
    kEditInsert = 3,
    kEditDelete = 4,
    kEditMove = 5,
    kEditFeature = 6,
    kEditChange = 7,
    kEditAddAlone = 8,
};

// One recorded edit. An event finds its point again by position (the line at lineIndex,
// the point at pointIndex in it; an index equal to the count gives the end), never by
// reference, since points come and go while other events are undone and redone.
struct EditEvent {
    ModelData* owner = nullptr;
    int type = 0;               // 1..8; 0 for the two sentinels
    int pointIndex = 0;
    int lineIndex = 0;
    DataLine* line = nullptr;   // whole-line events and the line an addition started; a
                                // kept copy for line events of types 6 and 7
    DataPoint* point = nullptr; // the kept point (see EditHistory::record)
    DataLine* digitizingLine = nullptr;  // additions: the line being built or digitized
    int owns = 0;               // frees its kept point (or line) with itself
    EditEvent* next = nullptr;
    EditEvent* previous = nullptr;

    // The name shown in the history list ("Move (single point)", ...).
    std::string describe() const;
    // Makes a ring of the two sentinels.
    static void linkPair(EditEvent* head, EditEvent* end);
    // Links event in before the end sentinel (after the newest event) of head's ring.
    static void insertAfter(EditEvent* head, EditEvent* event);
    // Unlinks and frees every event after event up to the end sentinel, with what each owns.
    static void dropAfter(EditEvent* head, EditEvent* event);
    // Frees what the event owns.
    void freeKept();
};

// The edits made to a model since it was loaded or saved: a ring of events with a cursor
// on the newest one in effect. A save gives the model a new, empty history.
class EditHistory {
public:
    explicit EditHistory(ModelData* model);
    ~EditHistory();
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // Events that can be undone and redone.
    int undoable() const { return undoable_; }
    int redoable() const { return redoable_; }

    // Records one edit of type (1..8; others record nothing) described by the point the
    // edit works on and its line and point indices; line: the whole line of a line event or
    // the line an addition started; digitizing: the line being built or digitized. Undone
    // events are dropped first.
    void record(int type, DataLine* line, DataLine* digitizing, const DataEditPick& description);
    // Takes back (repeats) one event; the message ("Point unmoved", "No more undos to
    // perform!", ...). Nothing changes when there is nothing to undo (redo).
    std::string undo();
    std::string redo();
    // The history list: rows from the newest event down to "Undo all", the cursor's row
    // checked; the events redone (positive) or minus those undone; 0 for no change.
    int historyMenu();
    // Frees every event with what it owns; the history is empty.
    void clear();
    // Calls visit on every point the events keep outside the model (deleted, copied or
    // undone points and the points of kept lines), so that a record added to the model's
    // points can be added to them as well.
    void forEachKeptPoint(const std::function<void(DataPoint&)>& visit);

    // The events from the oldest to the newest, and the one in effect (null: none).
    std::vector<const EditEvent*> events() const;
    const EditEvent* cursor() const { return cursor_ == head_ ? nullptr : cursor_; }

    ModelData* owner;

private:
    DataLine* findLine(const EditEvent& event) const;
    DataPoint* findPoint(const EditEvent& event) const;
    void undoDeletePoint(EditEvent& event);
    void undoDeleteLine(EditEvent& event);
    // Takes the event's point, or its whole line, out of the model again.
    void redoDelete(EditEvent& event);
    void undoAddPoint(EditEvent& event);
    void undoAddLine(EditEvent& event);
    void redoAddPoint(EditEvent& event);
    void redoAddLine(EditEvent& event);
    void swapPointPosition(EditEvent& event);
    void swapLinePosition(EditEvent& event);
    void swapPointValues(EditEvent& event, unsigned mask);
    void swapLineValues(EditEvent& event, unsigned mask);
    // Moves, feature picks and field changes are their own inverse: the event's values and
    // the model's change places. False for the other event types.
    bool swapEvent(EditEvent& event);
    // The pick record may point at a point the history takes out or frees: forget it.
    void forgetPick();

    EditEvent* head_;
    EditEvent* cursor_;
    int undoable_ = 0;
    int redoable_ = 0;
};

