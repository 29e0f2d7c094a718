// Small data models and a scripted user for the scattered-data tests.
//
// A model is made from a list of columns (free format: positions 1..n; fixed format: the
// character ranges given) without a file; ScriptedUser installs gScatterHooks with answers
// the test scripts (typed texts, the runs of the selection lists) and records what the
// library showed (prompt lines, beeps, the lists it built).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/data_header.h"
#include "data/field_def.h"
#include "data/tokenizer.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"

namespace scattertest {

struct Column {
    std::string name;
    int units = -1;
    int first = 0;  // fixed format only
    int last = 0;
    double nullDefault = 1e20;
};

// A model of path (its extension gives the file kind) with the columns, not yet claimed.
inline std::unique_ptr<ModelData> makeModel(const char* path, const std::vector<Column>& columns, bool fixed = false) {
    auto model = std::make_unique<ModelData>();
    model->setPath(path);
    const char* dot = std::strrchr(path, '.');
    std::string extension = dot != nullptr ? dot : "";
    model->fileKind = extension == ".path" ? 69 : extension == ".pdat" ? 71 : 25;
    model->header = newDataHeader();
    model->header->type = model->fileKind;
    model->header->fixedFormat = fixed ? 1 : 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        FieldDef field;
        field.name = columns[i].name;
        field.units = columns[i].units;
        field.nullDefault = columns[i].nullDefault;
        field.first = fixed ? columns[i].first : static_cast<int>(i) + 1;
        field.last = fixed ? columns[i].last : 0;
        model->header->fields.push_back(field);
    }
    return model;
}

// The model's header column named name (exactly), or null.
inline FieldDef* columnNamed(ModelData& model, const std::string& name) {
    for (FieldDef& field : model.header->fields) {
        if (field.name == name) return &field;
    }
    return nullptr;
}
inline int columnIndex(const ModelData& model, const std::string& name) {
    for (size_t i = 0; i < model.header->fields.size(); ++i) {
        if (model.header->fields[i].name == name) return static_cast<int>(i);
    }
    return kNoColumn;
}

// Parses one record line into a point of a line named by its line id (a new line for every
// record: tests look at single points). Null when the record is dropped.
inline DataPoint* parseLine(ModelData& model, const std::string& line) {
    model.initLines();
    RecordSplit record;
    record.split(line, model.isFixedFormat());
    RecordLineId lineName;
    IdNode* hint = nullptr;
    DataPoint* point = model.parseRecord(record, lineName, hint);
    if (point == nullptr) return nullptr;
    DataLine* owner = new DataLine(&model, lineName.present ? lineName.text.c_str() : nullptr);
    model.lines->append(owner);
    owner->appendPoint(point);
    return point;
}

// A fixed-column record: each text right-aligned in the range of its column (by the
// header's order), blanks elsewhere.
inline std::string fixedRecord(const ModelData& model, const std::vector<std::string>& texts) {
    std::string line;
    for (size_t i = 0; i < texts.size() && i < model.header->fields.size(); ++i) {
        const FieldDef& field = model.header->fields[i];
        size_t first = static_cast<size_t>(field.first) - 1;
        size_t width = static_cast<size_t>(field.last - field.first + 1);
        if (line.size() < first + width) line.resize(first + width, ' ');
        std::string text = texts[i].substr(0, width);
        line.replace(first + width - text.size(), text.size(), text);
    }
    return line;
}

// ---------------------------------------------------------------------------------------
// The scripted user
// ---------------------------------------------------------------------------------------

class ScriptedUser {
public:
    // A run of a selection list: sees the list as built (it may change the rows' states as
    // a user's clicks would) and returns the key.
    using ListRun = std::function<int(ChoiceList&)>;

    ScriptedUser() {
        saved_ = gScatterHooks;
        current_ = this;
        gScatterHooks = ScatterHooks();
        gScatterHooks.beep = [] { ++current_->beeps; };
        gScatterHooks.showPrompt = [](int, const char* text) { current_->prompts.push_back(text); };
        gScatterHooks.keepPrompt = [] { ++current_->keptPrompts; };
        gScatterHooks.promptText = [](const char* question, int blanksAllowed, std::string& answer) {
            current_->questions.push_back(question);
            current_->blanksAllowed.push_back(blanksAllowed);
            if (current_->answers.empty()) return 0;
            std::string next = current_->answers.front();
            current_->answers.pop_front();
            if (next.empty()) return 0;
            answer = next;
            return 1;
        };
        gScatterHooks.runChoiceList = [](ChoiceList& list, int x, int y) {
            current_->lists.push_back(list);
            current_->positions.push_back({x, y});
            if (current_->runs.empty()) return static_cast<int>(kChoiceDone);
            ListRun run = current_->runs.front();
            current_->runs.pop_front();
            int key = run(list);
            current_->lists.back() = list;
            return key;
        };
        gScatterHooks.cursorPosition = [](int axis) { return axis == 0 ? 640 : 512; };
        gScatterHooks.activeEditFile = [] { return current_->activeFile; };
    }
    ~ScriptedUser() {
        gScatterHooks = saved_;
        current_ = nullptr;
    }
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    // Typed answers in order ("" answers nothing: Return on an empty line, Escape).
    std::deque<std::string> answers;
    // Runs of the selection lists in order; once used up every list answers -101.
    std::deque<ListRun> runs;
    ModelData* activeFile = nullptr;

    std::vector<std::string> questions;
    std::vector<int> blanksAllowed;
    std::vector<std::string> prompts;
    std::vector<ChoiceList> lists;  // as the user left them
    std::vector<std::pair<int, int>> positions;
    int beeps = 0;
    int keptPrompts = 0;

private:
    static inline ScriptedUser* current_ = nullptr;
    ScatterHooks saved_;
};

// A run that checks the rows of the keys and ends the list.
inline ScriptedUser::ListRun check(std::vector<int> keys, int answer = kChoiceDone) {
    return [keys, answer](ChoiceList& list) {
        for (ChoiceRow& row : list.rows) {
            for (int key : keys) {
                if (row.key == key && row.state >= 0) row.state = 1;
            }
        }
        return answer;
    };
}
// A run that chooses one key.
inline ScriptedUser::ListRun choose(int key) {
    return [key](ChoiceList&) { return key; };
}
// The labels of a list's rows, in order.
inline std::vector<std::string> labelsOf(const ChoiceList& list) {
    std::vector<std::string> labels;
    for (const ChoiceRow& row : list.rows) labels.push_back(row.label);
    return labels;
}

}  // namespace scattertest
