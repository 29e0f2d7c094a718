// Field codes and default values (the lists and the id texts; see the header).
#include "scatter/field_defaults.h"

#include "data/data_header.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"

namespace {

// The symbol-attribute slot of each code that is one (codes 0..8, 11, 14..22, 24, 32..34).
int symbolSlotOfCode(int code) {
    switch (code) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: return code;
        case 11: return kSlotLinecol;
        case 14: return kSlotRadius;
        case 15: return kSlotShotpt;
        case 16: return kSlotStraight;
        case 17: return kSlotSymbol;
        case 18: return kSlotSymcolor;
        case 19: return kSlotSymdatasize;
        case 20: return kSlotSymradius;
        case 21: return kSlotSymsize;
        case 22: return kSlotSymtrans;
        case 24: return kSlotTraverse;
        case 32: return kSlotWellid;
        case 33: return kSlotZonecol;
        case 34: return kSlotZoneid;
        default: return -1;
    }
}

ChoiceList fieldList(const ModelData& model, const char* title, const std::vector<int>& states) {
    ChoiceList menu;
    menu.title = title;
    menu.multiSelect = true;
    menu.checkOnClick = true;
    for (int code = 0; code < fieldCodeCount(model); ++code) {
        const int column = fieldCodeColumn(model, code);
        if (column < 0) continue;
        const int state = code < static_cast<int>(states.size()) && states[code] ? 1 : 0;
        menu.add("   " + model.column(column)->name, state, code);
    }
    int pageSize = 20;
    menu.scrolling = scatterPopupFitsPage(static_cast<int>(menu.rows.size()) + 2, &pageSize) == 0;
    if (menu.scrolling) menu.visibleRows = pageSize;
    if (!menu.scrolling) menu.add("---", -1, kChoiceSeparator);
    menu.add("No more selections", -1, kChoiceDone, menu.scrolling);
    return menu;
}

// Runs a field list until it is closed; the states by code.
int runFieldList(ChoiceList& menu, std::vector<int>& states) {
    for (;;) {
        const int key = scatterRunChoiceListAt(menu, nullptr);
        if (key == kChoiceDone || (key == kChoiceSeparator && !menu.scrolling)) break;
    }
    int chosen = 0;
    for (const ChoiceRow& row : menu.rows) {
        if (row.state < 0 || row.key < 0 || row.key >= static_cast<int>(states.size())) continue;
        states[row.key] = row.state;
        chosen += row.state;
    }
    return chosen;
}

}  // namespace

int fieldCodeCount(const ModelData& model) { return kFixedFieldCodes + model.unclaimedCount(); }

int fieldCodeColumn(const ModelData& model, int code) {
    if (code < 0) return -1;
    if (code >= kFixedFieldCodes) {
        const int i = code - kFixedFieldCodes;
        return model.unclaimed && i < model.unclaimed->count() ? model.unclaimed->columns[i] : -1;
    }
    const int slot = symbolSlotOfCode(code);
    if (slot >= 0) return model.symbol ? model.symbol->columns[slot] : -1;
    switch (code) {
        case 9: return model.feature ? model.feature->colorColumn : -1;
        case 10: return model.feature ? model.feature->nameColumn : -1;
        case 12: return model.coordinates ? model.coordinates->lineid : -1;
        case 13: return model.property ? model.property->column : -1;
        case 23: return model.time ? model.time->column : -1;
        default: return model.vector && code >= 25 && code <= 31 ? model.vector->columns[code - 25] : -1;
    }
}

int hasDefaultableFields(const ModelData& model) {
    for (int code = 0; code < fieldCodeCount(model); ++code) {
        if (fieldCodeColumn(model, code) >= 0) return 1;
    }
    return 0;
}

std::optional<std::string> defaultIdText(const ModelData& model, int code) {
    if (code >= static_cast<int>(model.defaultSwitches.size()) || !model.defaultSwitches[code]) return std::nullopt;
    if (model.defaultPoint == nullptr || model.defaultPoint->symbol == nullptr) return std::nullopt;
    const PointSymbol& symbol = *model.defaultPoint->symbol;
    const char* text = code == kFieldCodeLineid ? symbol.lineId.get()
                       : code == kFieldCodeWellid ? symbol.text(kSlotWellid)
                                                 : nullptr;
    if (text == nullptr) return std::nullopt;
    return std::string(text);
}

int chooseFieldsToChange(ModelData& model) {
    model.changeSwitches.assign(static_cast<size_t>(fieldCodeCount(model)), 0);
    ChoiceList menu = fieldList(model, "Select fields to change:", model.changeSwitches);
    return runFieldList(menu, model.changeSwitches);
}

int chooseDefaultFields(ModelData& model, std::vector<int>& selection) {
    selection.assign(static_cast<size_t>(fieldCodeCount(model)), 0);
    ChoiceList menu = fieldList(model, "Specify default field values:", selection);
    return runFieldList(menu, selection);
}

void promptFieldValue(ModelData& model, const std::vector<int>& selection) {
    if (model.defaultPoint == nullptr || model.defaultPoint->symbol == nullptr) return;
    if (model.defaultSwitches.size() < static_cast<size_t>(fieldCodeCount(model)))
        model.defaultSwitches.resize(static_cast<size_t>(fieldCodeCount(model)), 0);
    for (size_t code = 0; code < selection.size(); ++code) {
        if (!selection[code]) continue;
        const int column = fieldCodeColumn(model, static_cast<int>(code));
        if (column < 0) continue;
        const std::string& name = model.column(column)->name;
        if (code != kFieldCodeLineid && code != kFieldCodeWellid && code != kFieldCodeFeatureId) {
            scatterPostMessage(1, name + ":~not available yet", 1);
            continue;
        }
        std::optional<std::string> answer = scatterPromptText("Enter default " + name + ",~then press <return>:", 0);
        if (!answer) continue;
        PointSymbol& symbol = *model.defaultPoint->symbol;
        if (code == kFieldCodeLineid) symbol.lineId.set(answer->c_str());
        if (code == kFieldCodeWellid) symbol.setText(kSlotWellid, answer->c_str());
        if (code == kFieldCodeFeatureId && model.defaultPoint->feature != nullptr)
            model.defaultPoint->feature->name.set(answer->c_str());
        model.defaultSwitches[code] = 1;
    }
}
