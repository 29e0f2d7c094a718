// Selection lists on a data file's id lists.
#include "scatter/id_menus.h"

#include <cmath>
#include <cstring>

#include "color/color_tables.h"
#include "data/strings.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"

namespace {

// Shows a data file's id lists as choice lists, runs them, and hands the answer back as shown
// flags, a label, an id with a colour, or a line id. Rows built from ids use the position in the
// id list as their key, so a key in range leads straight back to its node; the extra rows carry
// kChoice codes that the callers test separately. The display filters share chooseShown and write
// to the nodes, while the other choosers read the list and fill the caller's output arguments. For
// fault-block labels and feature ids, a missing or empty list or the "User-entered" row leads on
// to typed prompts.
const char kPickFeaturesHelp[] = "~Use right mouse button to~pick features.~Select \"End edit\" when done.";

// Short pop-up or scrolling list for rows rows: the title, and the page for the scroll.
void chooseForm(ChoiceList& menu, int rows, const char* popupTitle, const char* scrollTitle) {
    menu.title = scatterChooseListForm(menu, rows) ? popupTitle : scrollTitle;
}

// A node without a name reads as the text "null", so callers can build strings and call strcmp
// without testing for a null pointer.
const char* nameOf(const IdNode* node) { return node->name.has() ? node->name.get() : "null"; }

// The blank ("null") node of a list, or null.
const IdNode* blankNodeOf(const IdList& list) { return list.find(nullptr); }

enum class Filter { LineIds, FeatureIds, FaultBlocks };

// The feature rows align their colour numbers after the longest name, in font 10.
std::string featureRowLabel(const IdNode* node, int columnWidth) {
    std::string name = nameOf(node);
    int nameWidth = scatterTextWidth(10, name);
    int blankWidth = scatterTextWidth(10, " ");
    int pad = 5;
    // The gap is filled with whole blanks. With columnWidth 88, a name 60 wide and a blank 4 wide,
    // pad is 28 / 4 = 7. A name as wide as the column or wider, or a blank of no width, keeps the
    // 5 blanks set above.
    if (nameWidth < columnWidth && blankWidth > 0) pad = (columnWidth - nameWidth) / blankWidth;
    // A gap narrower than one blank divides to 0, and the name would then run into the bracket.
    if (pad < 1) pad = 1;
    std::string label = "    " + name + std::string(static_cast<size_t>(pad), ' ');
    if (node->value == kNullInteger) return label + "(none)";
    return label + "(" + std::to_string(node->value) + ")";
}

// Common body of the three filters: it picks the list, offers its ids with their present flags
// checked, and copies the final row states back to the nodes. The result tells the caller whether
// anything differs, which it needs because no redraw happens here.
int chooseShown(ModelData* file, Filter filter) {
    if (file == nullptr) return 0;
    IdList* list = filter == Filter::LineIds      ? file->lineIds.get()
                   : filter == Filter::FeatureIds ? file->featureIds.get()
                                                  : file->faultBlocks.get();
    if (list == nullptr) return 0;
    const int count = list->size();
    ChoiceList menu;
    menu.multiSelect = true;
    menu.checkOnClick = true;
    switch (filter) {
        case Filter::LineIds: chooseForm(menu, count, "Display lineid points", "Display lineids:"); break;
        case Filter::FeatureIds:
            chooseForm(menu, count, "Display featureid point", "Display featureid points:");
            break;
        case Filter::FaultBlocks:
            chooseForm(menu, count, "Display faultblock points:", "Display faultblock points:");
            break;
    }
    // Room for the longest name, counted as that many letters N, plus two blanks. It is an
    // estimate rather than a measured maximum, which is why featureRowLabel also copes with names
    // wider than the column.
    int columnWidth = list->longestName() * scatterTextWidth(10, "N") + 2 * scatterTextWidth(10, " ");
    for (int i = 0; i < count; ++i) {
        const IdNode* node = list->at(i);
        std::string label = filter == Filter::FeatureIds ? featureRowLabel(node, columnWidth)
                                                         : std::string("     ") + nameOf(node);
        // The index i is the key by which stateOf finds the row again after the list has run.
        menu.add(label, node->shown ? 1 : 0, i);
    }
    menu.addMultiSelectEnd();
    // The list runs again after any key other than kChoiceDone, so several rows can be switched in
    // one visit. The nodes stay untouched until this loop ends.
    while (scatterRunChoiceListAt(menu, nullptr) != kChoiceDone) {
    }
    int changed = 0;
    for (int i = 0; i < count; ++i) {
        int state = menu.stateOf(i);
        // A negative state is no check state, so the node keeps its flag.
        if (state < 0) continue;
        IdNode* node = list->at(i);
        if (node->shown != state) {
            node->shown = state;
            changed = 1;
        }
    }
    return changed;
}

// Without feature data no colour can be in use, so the answer is 1. Callers take a result of 0 or
// less to mean that no colour is free.
int firstUnusedFeatureColor(const ModelData& file) { return file.feature ? file.feature->firstUnusedColor() : 1; }

// A typed colour: the whole answer a finite whole number from 1 to 64.
bool readFeatureColor(const std::string& answer, int* color) {
    double value = 0.0;
    if (!parseDouble(answer.c_str(), &value) || !std::isfinite(value)) return false;
    // "12.0" passes as 12, while "12.5" fails the trunc test and 0 and 65 fail the range. The
    // output is written only after all tests pass, so a bad answer leaves the caller's colour as
    // it was.
    if (value != std::trunc(value) || value < 1.0 || value > kFeatureColorCount) return false;
    *color = static_cast<int>(value);
    return true;
}

void showKeptPrompt(const std::string& text) {
    scatterShowPrompt(1, text);
    scatterKeepPrompt();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Display filters
// ---------------------------------------------------------------------------------------

int chooseShownLineIds(ModelData* file) { return chooseShown(file, Filter::LineIds); }
int chooseShownFeatureIds(ModelData* file) { return chooseShown(file, Filter::FeatureIds); }
int chooseShownFaultBlocks(ModelData* file) { return chooseShown(file, Filter::FaultBlocks); }
int chooseShownLineIds() { return chooseShownLineIds(scatterActiveEditFile()); }
int chooseShownFeatureIds() { return chooseShownFeatureIds(scatterActiveEditFile()); }
int chooseShownFaultBlocks() { return chooseShownFaultBlocks(scatterActiveEditFile()); }

// ---------------------------------------------------------------------------------------
// Fault-block label
// ---------------------------------------------------------------------------------------

int chooseFaultBlockLabel(ModelData* file, std::string& label) {
    // Cleared before anything is asked, so that the returns of -1 below leave an empty label.
    label.clear();
    const IdList* list = file != nullptr ? file->faultBlocks.get() : nullptr;
    if (list != nullptr && list->size() > 0) {
        ChoiceList menu;
        const int count = list->size();
        chooseForm(menu, count, "Select faultblock label:", "Select faultblock label:");
        const bool fits = !menu.scrolling;
        for (int i = 0; i < count; ++i) menu.add(nameOf(list->at(i)), 0, i);
        if (fits) menu.add("---", -1, kChoiceSeparator);
        menu.add("User-entered", -1, kChoiceUserEntered, !fits);
        // This row shares its key with the end of the list, so choosing it takes the -1 return
        // below with the label still empty.
        menu.add("Blank value", -1, kChoiceDone, !fits);
        int key = scatterRunChoiceListAt(menu, nullptr);
        if (key == kChoiceDone || key == kChoiceSeparator) return -1;
        if (key >= 0 && key < count) {
            label = nameOf(list->at(key));
            return 0;
        }
        if (key != kChoiceUserEntered) return -1;
    }
    // Reached without a list, with an empty one, or through "User-entered". No answer at all gives
    // -1, while a text, even an empty one, gives 0.
    std::optional<std::string> answer = scatterPromptText("Enter fault block label,~or press <return> to set blank:", 1);
    if (!answer) return -1;
    label = *answer;
    return 0;
}

int chooseFaultBlockLabel(std::string& label) { return chooseFaultBlockLabel(scatterActiveEditFile(), label); }

// ---------------------------------------------------------------------------------------
// Feature id and colour
// ---------------------------------------------------------------------------------------

int chooseFeatureIdAndColor(ModelData* file, int pickMode, std::optional<std::string>& name, int& color) {
    name.reset();
    color = kNullInteger;
    // Giving up is an error to the caller only in pick mode. Outside it the same exits return 0
    // with no name and the null colour, which stands for a blank value.
    const int cancelled = pickMode ? -1 : 0;
    if (file == nullptr) return cancelled;
    const IdList* list = file->featureIds.get();
    if (list != nullptr && list->size() > 0) {
        ChoiceList menu;
        const IdNode* blank = blankNodeOf(*list);
        // The blank node gets no row, so it must not count when the form is chosen: 12 nodes with
        // a blank one among them make 11 rows. The keys remain positions in the full list, so
        // lookups by key need no correction.
        int rows = list->size() - (blank != nullptr ? 1 : 0);
        chooseForm(menu, rows, "Select featureid and color", "Select feature id:");
        const bool fits = !menu.scrolling;
        for (int i = 0; i < list->size(); ++i) {
            const IdNode* node = list->at(i);
            if (node == blank) continue;
            // Only values from 1 to kFeatureColorCount may reach the colour table, which is
            // indexed by value - 1 below. Other ids stay selectable but are marked "(none)" and
            // get no swatch.
            if (node->value == kNullInteger || node->value < 1 || node->value > kFeatureColorCount) {
                menu.add(std::string(" (none) ") + nameOf(node), -1, i);
                continue;
            }
            ChoiceRow& row = menu.add(nameOf(node), -1, i);
            const RgbColor& rgb = gFeatureColorTable[node->value - 1];
            row.swatch = true;
            row.rgb[0] = static_cast<unsigned char>(rgb.red);
            row.rgb[1] = static_cast<unsigned char>(rgb.green);
            row.rgb[2] = static_cast<unsigned char>(rgb.blue);
            row.numberText = std::to_string(node->value);
        }
        if (fits) {
            menu.add("---", -1, kChoiceSeparator);
            menu.add("User-entered", -1, kChoiceUserEntered);
            // In the pop-up this row carries the separator's key in both modes. Neither that key
            // nor kChoiceDone, used in the scrolling list, is an id or "User-entered", so both end
            // at the cancelled return.
            menu.add(pickMode ? "Cancel" : "Blank value", -1, kChoiceSeparator);
        } else {
            menu.add("User-entered", -1, kChoiceUserEntered, true);
            menu.add(pickMode ? "Cancel" : "Blank value", -1, pickMode ? kChoiceSeparator : kChoiceDone, true);
        }
        int key = scatterRunChoiceListAt(menu, nullptr);
        if (key >= 0 && key < list->size()) {
            const IdNode* node = list->at(key);
            name = nameOf(node);
            // The node's value is passed on as it is, so an id listed as "(none)" can return
            // kNullInteger or a number outside the colour table.
            color = node->value;
            if (pickMode) showKeptPrompt(std::string("Feature id and color chosen.") + kPickFeaturesHelp);
            return 0;
        }
        if (key != kChoiceUserEntered) return cancelled;
    }
    std::optional<std::string> id = scatterPromptText(pickMode ? "Enter a non-numeric featureid,~then press <return>:"
                                                               : "Enter a non-numeric featureid,~or press <return> to set blank:",
                                                      1);
    if (!id) return cancelled;
    // The name is set before the colour is known; the exit after the loop has to take it back.
    name = *id;
    std::string question;
    if (!pickMode) question = "Enter an integer~feature color (1 - 64),~or press <return> to set blank:";
    else if (firstUnusedFeatureColor(*file) > 0)
        question = "Enter an integer~feature color (1 - 64),~or blank for program to define:";
    else question = "Enter an integer~feature color (1 - 64):";
    // Without a way to ask, nothing would ever answer: the choice is given up.
    while (gScatterHooks.promptText != nullptr) {
        std::optional<std::string> answer = scatterPromptText(question, 1);
        if (answer) {
            if (readFeatureColor(*answer, &color)) {
                // The + 1 skips the leading "~", which is there to join the help to a text before
                // it.
                if (pickMode) showKeptPrompt(kPickFeaturesHelp + 1);
                return 0;
            }
            scatterBeep();
            // The new question replaces the first one for every later round, so the error stays in
            // view until a legal colour or no answer comes back.
            question = "Error: not a legal value~Select feature color (1 - 64),~or blank for program to define.";
            continue;
        }
        // No answer outside pick mode is a valid choice: the typed name is kept and the colour is
        // null.
        if (!pickMode) {
            color = kNullInteger;
            return 0;
        }
        // No answer in pick mode asks for a colour from the program. If none is free, the beep
        // below is followed by the same question again.
        int unused = firstUnusedFeatureColor(*file);
        if (unused > 0) {
            color = unused;
            showKeptPrompt("Feature color assigned:  " + std::to_string(unused) + "." + kPickFeaturesHelp);
            return 0;
        }
        scatterBeep();
    }
    name.reset();
    color = kNullInteger;
    return cancelled;
}

int chooseFeatureIdAndColor(int pickMode, std::optional<std::string>& name, int& color) {
    return chooseFeatureIdAndColor(scatterActiveEditFile(), pickMode, name, color);
}

// ---------------------------------------------------------------------------------------
// Line id
// ---------------------------------------------------------------------------------------

int selectLineid(ModelData* file, const char* currentLineid, std::string& lineid) {
    // Each return of 0 leaves lineid untouched, so the caller's earlier value survives.
    const IdList* list = file != nullptr ? file->lineIds.get() : nullptr;
    if (list == nullptr || list->size() == 0) return 0;
    const int count = list->size();
    if (count == 1) {
        lineid = nameOf(list->at(0));
        return 1;
    }
    ChoiceList menu;
    chooseForm(menu, count, "Select a lineid", "Select a lineid:");
    menu.checkOnClick = currentLineid != nullptr;
    for (int i = 0; i < count; ++i) {
        const char* name = nameOf(list->at(i));
        // -1 gives the row no check state. With a current line id each row gets 1 or 0 instead,
        // and a current id that matches no name leaves all rows unchecked.
        int state = -1;
        if (currentLineid != nullptr) state = std::strcmp(name, currentLineid) == 0 ? 1 : 0;
        menu.add(std::string("   ") + name, state, i);
    }
    menu.addNoSelectionEnd();
    int key = scatterRunChoiceListAt(menu, nullptr);
    // Covers the no-selection row as well as any other key that is not a position in the list.
    if (key < 0 || key >= count) return 0;
    lineid = nameOf(list->at(key));
    return 1;
}

int selectLineid(const char* currentLineid, std::string& lineid) {
    return selectLineid(scatterActiveEditFile(), currentLineid, lineid);
}
