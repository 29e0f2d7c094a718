// The editing state of a data model: the line being built or a well being extended, the
// edit history that undo and redo walk, and the record of the picked data point.
//
// The edits themselves, their recording and undoing come with the editing of data; what is
// here is what a model holds from its construction: an EditState with no line, an empty
// EditHistory (a save replaces it with a new, empty one) and the global pick record.
#pragma once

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

// The edits made to a model since it was loaded or saved. Nothing is recorded yet: the
// history stays empty until the edit operations record their events.
class EditHistory {
public:
    explicit EditHistory(ModelData* model) : owner(model) {}
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // Events that can be undone and redone.
    int undoable() const { return undoable_; }
    int redoable() const { return redoable_; }

    ModelData* owner;

private:
    int undoable_ = 0;
    int redoable_ = 0;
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
