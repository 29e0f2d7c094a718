// The pick fields of a data model and their selection list.
#include "scatter/pick_fields.h"

#include <cstring>
#include <numeric>
#include <string>

#include "data/data_header.h"
#include "scatter/model_data.h"
#include "scatter/text_helpers.h"

namespace {

// Negative on purpose: field rows are keyed by entry index from 0 up, and both the reset and the
// write-back skip rows with a negative key.
constexpr int kResetToDefaults = -113;

bool nameIsOneOf(const char* name, std::initializer_list<const char*> names) {
    for (const char* candidate : names) {
        if (std::strcmp(name, candidate) == 0) return true;
    }
    return false;
}

// Whether some loaded data model (or, outside a list, the model itself) has all six axes.
bool focalMechanismsOffered(const ModelData& model) {
    ModelData* head = model.listHead();
    if (head != nullptr && head != &model) return head->anyHasFocalMechanisms() != 0;
    return model.focalMechanism && model.focalMechanism->hasAllAxes();
}

// Collects entries in the order the calls are made. Each entry keeps a pointer to the pick switch
// inside the model's role, not a copy, so the entries are usable only while the roles and their
// pick vectors stay where they are.
class Gatherer {
public:
    explicit Gatherer(ModelData& model) : model_(model) {}

    void add(int column, int& pick, int defaultPick) {
        if (column < 0 || model_.column(column) == nullptr) return;
        // Past the limit further fields are dropped without notice, so the order of the calls in
        // gatherPickFields decides which ones still get a row.
        if (static_cast<int>(entries.size()) >= kMaxPickFieldEntries) return;
        entries.push_back({column, &pick, defaultPick});
    }
    // Works for a role whose columns, picks and kNames run in parallel over kSlots. The default is
    // asked for by slot name, so one function can switch single slots on or off.
    template <class Role, class Default>
    void glyphs(Role* role, Default defaultOf) {
        if (role == nullptr) return;
        for (int i = 0; i < role->kSlots; ++i) add(role->columns[i], role->picks[i], defaultOf(role->kNames[i]));
    }

    std::vector<PickFieldEntry> entries;

private:
    ModelData& model_;
};

}  // namespace

std::vector<PickFieldEntry> gatherPickFields(ModelData& model, int* selected) {
    Gatherer g(model);
    if (CoordinateRole* c = model.coordinates.get()) {
        if (c->xFromFile) g.add(c->x, c->pickX, 1);
        if (c->yFromFile) g.add(c->y, c->pickY, 1);
        if (c->zFromFile) g.add(c->z, c->pickZ, 0);
        g.add(c->lineid, c->pickLineid, 1);
        if (!model.hasFourCornerOrVector() || c->zFromFile) {
            // The resize has to come before the first add of this loop, because growing the vector
            // later could move the switches that entries already point to. Missing picks start at
            // 1: with 3 columns and 1 pick, the last two become 1 and the first keeps its value.
            if (c->zPicks.size() < c->zColumns.size()) c->zPicks.resize(c->zColumns.size(), 1);
            for (size_t i = 0; i < c->zColumns.size(); ++i) g.add(c->zColumns[i], c->zPicks[i], 1);
        }
    }
    g.glyphs(model.disk.get(), [](const char*) { return 0; });
    if (focalMechanismsOffered(model)) {
        g.glyphs(model.focalMechanism.get(), [](const char* name) {
            return nameIsOneOf(name, {"tplunge", "tazim", "pplunge", "pazim", "nplunge", "nazim"}) ? 1 : 0;
        });
    }
    g.glyphs(model.fourCorner.get(), [](const char*) { return 1; });
    if (FeatureRole* f = model.feature.get()) {
        g.add(f->colorColumn, f->pickColor, 1);
        g.add(f->nameColumn, f->pickName, 1);
    }
    PropertyRole* property = model.property.get();
    if (property != nullptr) g.add(property->column, property->pickShown, 1);
    if (SymbolRole* s = model.symbol.get()) {
        for (int slot = 0; slot < kSymbolSlotCount; ++slot) {
            const bool off = slot == kSlotLinecol || slot == kSlotSymbol || slot == kSlotSymcolor || slot == kSlotSymtrans;
            g.add(s->columns[slot], s->picks[slot], off ? 0 : 1);
        }
    }
    if (TimeRole* t = model.time.get()) {
        // A time column that is also the property column already has a row under the property's
        // switch; a second row would give one field two switches.
        if (property == nullptr || property->column != t->column) g.add(t->column, t->pick, 1);
    }
    g.glyphs(model.vector.get(), [](const char*) { return 1; });
    g.glyphs(model.wellDeviation.get(), [](const char* name) {
        return nameIsOneOf(name, {"dl_angle", "dx", "dy", "dz", "orig_pt"}) ? 0 : 1;
    });
    if (UnclaimedFields* u = model.unclaimed.get()) {
        // Grown before pointers are taken, as for the z picks, but new flags start at 0, so
        // unclaimed fields begin unselected.
        if (u->flags.size() < u->columns.size()) u->flags.resize(u->columns.size(), 0);
        for (size_t i = 0; i < u->columns.size(); ++i) g.add(u->columns[i], u->flags[i], 0);
    }
    if (selected != nullptr) {
        *selected = 0;
        for (const PickFieldEntry& entry : g.entries) *selected += *entry.pick ? 1 : 0;
    }
    return g.entries;
}

// Rows are sorted by name without regard to case, while each key stays the index into entries.
// With entries "beta", "Alpha" the rows read Alpha (key 1), beta (key 0), so a row still finds its
// switch after sorting. Entries must come from gatherPickFields on the same model, since the
// column lookup is not checked for null here.
ChoiceList buildPickFieldMenu(const ModelData& model, const std::vector<PickFieldEntry>& entries) {
    const int n = static_cast<int>(entries.size());
    std::vector<std::string> names(entries.size());
    std::vector<const char*> pointers(entries.size());
    for (int i = 0; i < n; ++i) {
        names[i] = model.column(entries[i].column)->name;
        pointers[i] = names[i].c_str();
    }
    std::vector<int> order(entries.size());
    sortIndexNoCase(pointers.data(), order.data(), n);

    ChoiceList menu;
    menu.title = "Select fields for display";
    menu.multiSelect = true;
    menu.checkOnClick = true;
    // The 5 stands for the separator and the four command rows. This call must precede the rows
    // below, which depend on menu.scrolling.
    scatterChooseListForm(menu, n + 5);
    for (int i : order) menu.add("   " + names[i], *entries[i].pick ? 1 : 0, i);
    if (!menu.scrolling) menu.add("---", -1, kChoiceSeparator);
    menu.add("Select all", -1, kChoiceAllOn, menu.scrolling);
    menu.add("Unselect all", -1, kChoiceAllOff, menu.scrolling);
    menu.add("Reset to defaults", -1, kResetToDefaults, menu.scrolling);
    menu.add("No more selections", -1, kChoiceDone, menu.scrolling);
    return menu;
}

// Changes only the row states in the menu; the model's switches follow when choosePickFields
// writes the rows back. Command rows have state -1 and are passed over.
void resetPickFieldDefaults(ChoiceList& menu, const std::vector<PickFieldEntry>& entries) {
    for (ChoiceRow& row : menu.rows) {
        if (row.state >= 0 && row.key >= 0 && static_cast<size_t>(row.key) < entries.size()) {
            row.state = entries[row.key].defaultPick;
        }
    }
}

// Marks live in the menu's rows until the loop ends, and every way out of the loop writes them to
// the model. The counts before and after let the caller compare the number of fields selected,
// though equal counts can still hide a swap of fields.
int choosePickFields(ModelData& model, int* before) {
    int selected = 0;
    std::vector<PickFieldEntry> entries = gatherPickFields(model, &selected);
    if (before != nullptr) *before = selected;
    ChoiceList menu = buildPickFieldMenu(model, entries);
    const int position[2] = {scatterCursorPosition(0), scatterCursorPosition(1)};
    for (;;) {
        const int key = scatterRunChoiceListAt(menu, position);
        if (key == kResetToDefaults) {
            resetPickFieldDefaults(menu, entries);
            continue;
        }
        // A pop-up is also left by a click outside it.
        if (key == kChoiceDone || (key == kChoiceSeparator && !menu.scrolling)) break;
    }
    // Only the rows offered are written back, each into the switch it was made from.
    for (const ChoiceRow& row : menu.rows) {
        if (row.state < 0 || row.key < 0 || static_cast<size_t>(row.key) >= entries.size()) continue;
        *entries[row.key].pick = row.state;
    }
    int after = 0;
    for (const PickFieldEntry& entry : entries) after += *entry.pick ? 1 : 0;
    return after;
}
