// The list of loaded data models: the operations that act on every member.
#include <strings.h>

#include "data/field_def.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"

// ---------------------------------------------------------------------------------------
// Walking the list
// ---------------------------------------------------------------------------------------

ModelData* ModelData::listHead() const {
    // A member's owner is the head; the head and a model outside any list own themselves.
    return dynamic_cast<ModelData*>(owner);
}

// Works from any member, because the walk starts at the head that listHead finds. The result is a
// separate vector of pointers, so a caller may relink the list while it goes through it, as
// insertSorted does. A model outside any list gives an empty vector, since its next is itself.
std::vector<ModelData*> ModelData::members() const {
    std::vector<ModelData*> out;
    const ModelData* head = listHead();
    if (head == nullptr || head->next == head) return out;
    const Model* end = head->sentinel();
    // The cast leaves out entries that are no ModelData, and the head itself is not among the
    // members.
    for (Model* entry = head->next; entry != nullptr && entry != end && entry != head; entry = entry->next) {
        if (ModelData* model = dynamic_cast<ModelData*>(entry)) out.push_back(model);
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Requests and switches
// ---------------------------------------------------------------------------------------

void ModelData::setFlagsOnAll(uint32_t requests) {
    // The bits are added to those already waiting, so an earlier request is not lost. Requests 5
    // gives 1 | 16 | 4 = 21 for a model of kind 71 with a property column, and 17 for another
    // model.
    for (ModelData* model : members()) {
        uint32_t bits = 0;
        if (requests & 1) bits |= 1 | 16;
        if (requests & 2) bits |= 2;
        if ((requests & 4) && model->fileKind == 71 && model->property && model->property->column != kNoColumn) bits |= 4;
        if (requests & 8) bits |= 8;
        if (requests & 16) bits |= 16;
        model->changeRequests |= bits;
    }
}

void ModelData::resetDisplayAll() {
    for (ModelData* model : members()) model->resetDisplay();
}

// A model that is not in the list, or null, leaves no member current and gives null back.
ModelData* ModelData::makeCurrent(ModelData* model) {
    ModelData* found = nullptr;
    for (ModelData* member : members()) {
        member->currentFlag = member == model ? 1 : 0;
        if (member == model) found = member;
    }
    return found;
}

ModelData* ModelData::firstSavedModel() const {
    for (ModelData* model : members()) {
        if (model->editStatus != 2) return model;
    }
    return nullptr;
}

int ModelData::anyHasFocalMechanisms() const {
    for (ModelData* model : members()) {
        if (model->focalMechanism && model->focalMechanism->hasAllAxes()) return 1;
    }
    return 0;
}

// A model and its twin count separately, so one entry of the list can add 2.
int ModelData::countEdited() const {
    int count = 0;
    for (ModelData* model : members()) {
        if (model->editStatus != 0) ++count;
        if (model->twin != nullptr && model->twin->editStatus != 0) ++count;
    }
    return count;
}

// The values of all members together choose the size, so that every display gets the same one.
// With a view radius of 50, 800 values give 0.3 and 1200 give 0.2; exactly 1000 still takes the
// larger factor. Point display is only switched on here, never off.
void ModelData::setAutoSymbolSizes(int pointDisplaySwitch) {
    std::vector<ModelData*> all = members();
    long long values = 0;
    for (ModelData* model : all) values += model->valueCount;
    double radius = gScatterHooks.viewRadius != nullptr ? gScatterHooks.viewRadius() : 1.0;
    double size = radius * (values > 1000 ? 0.004 : 0.006);
    for (ModelData* model : all) {
        if (!model->display) continue;
        model->display->defaultSymbolSize = size;
        if (pointDisplaySwitch && values > 10000) model->display->pointDisplay = 1;
    }
}

void ModelData::setPointSizeAll(float factor) {
    for (ModelData* model : members()) {
        if (model->display) model->display->pointSizeFactor = factor;
    }
}

void ModelData::setPointDisplayAll(int on) {
    for (ModelData* model : members()) {
        if (model->display) model->display->pointDisplay = on;
    }
}

void ModelData::setDipDisplayAll(int option) {
    for (ModelData* model : members()) {
        if (!model->display || !model->symbol) continue;
        // A dip symbol needs both the dip and its azimuth; a model that lacks either column keeps
        // the option it had.
        if (model->symbol->columns[kSlotDip] != kNoColumn && model->symbol->columns[kSlotDipazm] != kNoColumn)
            model->display->dipDisplay = option;
    }
}

// ---------------------------------------------------------------------------------------
// Boxes, modes and order
// ---------------------------------------------------------------------------------------

void ModelData::unionDataBoxes(double box[6]) const {
    // The box starts inside out, so that the first model's box replaces it. When no model
    // contributes it stays so, with each minimum above its maximum.
    for (int axis = 0; axis < 3; ++axis) {
        box[axis] = 1e20;
        box[axis + 3] = -1e20;
    }
    for (ModelData* model : members()) {
        if (!model->axesRangeFlag || model->hasEmptyBox()) continue;
        for (int axis = 0; axis < 3; ++axis) {
            if (model->minimum[axis] < box[axis]) box[axis] = model->minimum[axis];
            if (model->maximum[axis] > box[axis + 3]) box[axis + 3] = model->maximum[axis];
        }
    }
}

int ModelData::anyHasMode(int mode) const {
    for (ModelData* model : members()) {
        if (model->display && model->display->colorMode == mode) return 1;
    }
    return 0;
}

namespace {

// A model without a display or without ordering keys sorts as if its key were 0.
int firstKey(const ModelData* model) {
    if (model == nullptr || !model->display || model->display->orderingKeys.empty()) return 0;
    return model->display->orderingKeys.front();
}

}  // namespace

// Equal keys keep their order of arrival: a model of key 1 put among 0, 1, 3 goes before the 3,
// behind the older 1. A key that no member exceeds goes to the end.
void ModelData::insertSorted(ModelData* model) {
    ModelData* head = listHead();
    if (head == nullptr || model == nullptr) return;
    int key = firstKey(model);
    for (ModelData* member : members()) {
        if (firstKey(member) > key) {
            member->insertBefore(model);
            return;
        }
    }
    head->append(model);
}

// Names are compared without regard to case, and the first match in list order wins.
ModelData* ModelData::findPropertyModel(const char* name) const {
    if (name == nullptr) return nullptr;
    for (ModelData* model : members()) {
        if (model->fileKind != 71 || !model->property) continue;
        const FieldDef* field = model->column(model->property->column);
        if (field != nullptr && strcasecmp(field->name.c_str(), name) == 0) return model;
    }
    return nullptr;
}

void ModelData::restoreColorsAll() {
    for (ModelData* model : members()) model->restoreColors();
}

// Finds the first gap by comparing each key with its position, which needs a list in ascending
// order without repeated keys. Keys 0, 1, 3 give 2; keys 0, 1, 2 give 3; an empty list gives 0.
int ModelData::nextOrderingKey() const {
    int i = 0;
    for (ModelData* model : members()) {
        if (firstKey(model) != i) return i;
        ++i;
    }
    return i;
}
