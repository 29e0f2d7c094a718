// Field codes, default values, the field lists and the value prompts (see the header).
#include "scatter/field_defaults.h"

#include <cerrno>
#include <climits>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "color/color_tables.h"
#include "data/data_header.h"
#include "data/strings.h"
#include "scatter/glyph_roles.h"
#include "scatter/id_list.h"
#include "scatter/id_menus.h"
#include "scatter/model_data.h"
#include "scatter/point_records.h"
#include "scatter/scatter_hooks.h"

// ---------------------------------------------------------------------------------------
// Field values by code
// ---------------------------------------------------------------------------------------

namespace {

// Gives the fields of a model integer codes and uses them to read, write, copy, clear, list and
// prompt for values on a data point. Codes below kFixedFieldCodes are fixed fields kept in the
// point's symbol, feature, property, time and vector records; later codes index its unclaimed
// columns. Reads and writes go through typed helpers that check the record exists, and the
// copying, row and prompt code is built on them. The choosers edit code-indexed switches kept in
// the model, which must be grown to the current code count first. chooseDefaultFields also fills a
// mask of the code-indexed form that the prompting and copying functions take.
enum class FieldType { None, Text, Float, Double, Integer };

// The symbol-attribute slot of each code that is one (codes 0..8, 11, 14..22, 24, 32..34).
int symbolSlotOfCode(int code) {
    switch (code) {
        // These nine codes are used directly as slot numbers, so the first nine entries of
        // kSymbolSlots must stay in code order.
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
        // Callers test for a result of 0 or more, so -1 sends a code on to the feature, property,
        // time, vector or lineid handling.
        default: return -1;
    }
}

// The slot indexes kSymbolSlots unchecked, so it must come from symbolSlotOfCode and not be -1. A
// slot kind other than text, float or double counts as an integer.
FieldType typeOfSlot(int slot) {
    switch (kSymbolSlots[slot].value) {
        case SlotValue::Text: return FieldType::Text;
        case SlotValue::Float: return FieldType::Float;
        case SlotValue::Double: return FieldType::Double;
        default: return FieldType::Integer;
    }
}

// The kind of a code's value (unclaimed columns by their units).
FieldType fieldType(const ModelData& model, int code) {
    if (code >= kFixedFieldCodes) {
        const FieldDef* field = model.extraFieldName(code - kFixedFieldCodes);
        // With no field definition the type is None, which clearFieldValue leaves alone.
        if (field == nullptr) return FieldType::None;
        // Units of -3 mark an integer column and -2 a text column; other units, real ones
        // included, make it a double.
        return field->units == -3 ? FieldType::Integer : field->units == -2 ? FieldType::Text : FieldType::Double;
    }
    const int slot = symbolSlotOfCode(code);
    if (slot >= 0) return typeOfSlot(slot);
    switch (code) {
        case 9: return FieldType::Integer;
        case 10: case 12: return FieldType::Text;
        case 13: return FieldType::Double;
        case 23: case 31: return FieldType::Float;
        // Codes 25 to 30 are the six vector end coordinates, tail x, y, z and then head x, y, z.
        default: return code >= 25 && code <= 30 ? FieldType::Double : FieldType::None;
    }
}

// Whether the point has the record that keeps the code's value.
bool holds(const DataPoint& point, int code) {
    // A point's own count is checked as well as the pointer, so a point with fewer unclaimed slots
    // than the model has columns is never indexed past its end.
    if (code >= kFixedFieldCodes) return point.unclaimed != nullptr && code - kFixedFieldCodes < point.unclaimed->count;
    // Code 12, the lineid, lives in the symbol record but has no attribute slot, hence the
    // separate test.
    if (symbolSlotOfCode(code) >= 0 || code == 12) return point.symbol != nullptr;
    if (code == 9 || code == 10) return point.feature != nullptr;
    if (code == 13) return point.property != nullptr;
    if (code == 23) return point.time != nullptr;
    if (code >= 25 && code <= 31) return point.vector != nullptr;
    // Unknown codes are held by no point. The default branches of numberOf and setNumber rely on
    // this when they index the vector ends with code - 25.
    return false;
}

// Returns a pointer into the point's own storage, or null when the record or value is absent. The
// code must be a text field: other held codes would fall through to the symbol lookup at the end,
// so callers check fieldType first.
const char* textOf(const DataPoint& point, int code) {
    if (!holds(point, code)) return nullptr;
    if (code >= kFixedFieldCodes) {
        const UnclaimedSlot& slot = point.unclaimed->slots[code - kFixedFieldCodes];
        // Kind 2 is the text kind; a slot of another kind or one marked not present reads as no
        // text.
        return slot.kind == 2 && slot.present ? slot.text : nullptr;
    }
    if (code == 10) return point.feature->name.get();
    if (code == 12) return point.symbol->lineId.get();
    return point.symbol->text(symbolSlotOfCode(code));
}

// A number by its kind: integers as they are (-999999 the null), reals 1e20 the null.
double numberOf(const ModelData& model, const DataPoint& point, int code) {
    const FieldType type = fieldType(model, code);
    // The null depends on the field type, so a missing record, an absent slot and a stored null
    // look the same to the caller.
    const double null = type == FieldType::Integer ? kNullInteger : kNullReal;
    if (!holds(point, code)) return null;
    if (code >= kFixedFieldCodes) {
        const UnclaimedSlot& slot = point.unclaimed->slots[code - kFixedFieldCodes];
        if (!slot.present) return null;
        // Kind 1 slots keep their value in the integer member, other kinds in the real one. Both
        // widen to double, which holds an int exactly.
        return slot.kind == 1 ? slot.integer : slot.real;
    }
    const int slot = symbolSlotOfCode(code);
    if (slot >= 0) {
        switch (type) {
            case FieldType::Float: return point.symbol->floatValue(slot);
            case FieldType::Double: return point.symbol->doubleValue(slot);
            default: return point.symbol->integer(slot);
        }
    }
    switch (code) {
        case 9: return point.feature->color;
        case 13: return point.property->value;
        case 23: return point.time->value;
        case 31: return point.vector->lengthPercent;
        // Codes 25 to 30 remain here, so code 28, the head x, reads ends[3]. The value is relative
        // to the model origin.
        default: return point.vector->ends[code - 25];
    }
}

// Null text clears the value for the fixed fields, which is how clearFieldValue and the prompts
// blank them. A point without the record is left unchanged and no record is created. As with
// textOf, the code must be a text field.
void setText(DataPoint& point, int code, const char* text) {
    if (!holds(point, code)) return;
    if (code >= kFixedFieldCodes) point.unclaimed->setText(code - kFixedFieldCodes, text);
    else if (code == 10) point.feature->name.set(text);
    else if (code == 12) point.symbol->lineId.set(text);
    else point.symbol->setText(symbolSlotOfCode(code), text);
}

// The counterpart of numberOf: it takes a double and narrows it to the field's stored type.
// Integer fields are cast, so the value must already fit an int, which readNumber ensures for
// typed answers.
void setNumber(const ModelData& model, DataPoint& point, int code, double value) {
    if (!holds(point, code)) return;
    const FieldType type = fieldType(model, code);
    if (code >= kFixedFieldCodes) {
        const int i = code - kFixedFieldCodes;
        // The type comes from the column's definition and not from the slot's present kind, so a
        // slot that was empty gets the kind its column calls for.
        if (type == FieldType::Integer) point.unclaimed->setInteger(i, static_cast<int>(value));
        else point.unclaimed->setReal(i, value);
        return;
    }
    const int slot = symbolSlotOfCode(code);
    if (slot >= 0) {
        if (type == FieldType::Float) point.symbol->setFloat(slot, static_cast<float>(value));
        else if (type == FieldType::Double) point.symbol->setDouble(slot, value);
        else point.symbol->setInteger(slot, static_cast<int>(value));
        return;
    }
    switch (code) {
        case 9: point.feature->color = static_cast<int>(value); break;
        case 13: point.property->value = value; break;
        // Times are held in single precision: a time beyond its range is held as an
        // infinity, which the reader of the file takes as no time and says so.
        case 23:
            // Casting a double beyond float range is undefined in C++, so the range is tested
            // first. A time of 1e39 becomes +infinity and -1e39 becomes -infinity, while the real
            // null 1e20 lies within range and is stored as a number.
            point.time->value = std::fabs(value) <= std::numeric_limits<float>::max()
                                    ? static_cast<float>(value)
                                    : (value < 0.0 ? -1.0f : 1.0f) * std::numeric_limits<float>::infinity();
            break;
        case 31: point.vector->lengthPercent = static_cast<float>(value); break;
        default: point.vector->ends[code - 25] = value; break;
    }
}

bool isNullNumber(FieldType type, double value) {
    // Reals are compared with a threshold because 1e20 held as a float does not widen back to
    // exactly 1e20. At 1e19 the test catches both forms, and +infinity too.
    return type == FieldType::Integer ? value == kNullInteger : value >= 1e19;
}

bool hasLineidColumn(const ModelData& model) { return model.coordinates && model.coordinates->lineid != kNoColumn; }

// Fixed codes give a negative index and so return false; callers test for an unclaimed code first
// where that matters.
bool unclaimedSwitchOn(const ModelData& model, int code) {
    const int i = code - kFixedFieldCodes;
    return model.unclaimed && i >= 0 && i < model.unclaimed->count() && model.unclaimed->flags[static_cast<size_t>(i)];
}

// Codes past the end of the mask read as off, so an empty or shorter mask is accepted.
bool maskSet(const std::vector<int>& mask, int code) {
    return code >= 0 && code < static_cast<int>(mask.size()) && mask[static_cast<size_t>(code)] != 0;
}

// Grows both switch lists to the current code count, with new codes off. It never shrinks them or
// alters existing switches, so choices from an earlier call survive. It must run before code
// indexes the lists without a size check, as the two choosers do.
void ensureSwitches(ModelData& model) {
    const size_t n = static_cast<size_t>(fieldCodeCount(model));
    if (model.defaultSwitches.size() < n) model.defaultSwitches.resize(n, 0);
    if (model.changeSwitches.size() < n) model.changeSwitches.resize(n, 0);
}

}  // namespace

// The count follows the model's unclaimed columns, so code-indexed vectors sized from it can fall
// short once columns are added.
int fieldCodeCount(const ModelData& model) { return kFixedFieldCodes + model.unclaimedCount(); }

// Finds the data column a code is read from. A negative result means the model lacks the field,
// and the rest of the code uses that as its test for skipping it.
int fieldCodeColumn(const ModelData& model, int code) {
    if (code < 0) return -1;
    if (code >= kFixedFieldCodes) {
        const int i = code - kFixedFieldCodes;
        // The unclaimed column is returned whether or not its switch is on; callers that care ask
        // unclaimedSwitchOn as well.
        return model.unclaimed && i < model.unclaimed->count() ? model.unclaimed->columns[static_cast<size_t>(i)] : -1;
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
    // Wellid (32) is left out here and lineid (12) from both lists, because an id column by itself
    // does not always give something to default. They are judged together below.
    static const int kAttributeCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 33, 34};
    for (int code : kAttributeCodes) {
        if (fieldCodeColumn(model, code) >= 0) return 1;
    }
    for (int code : {9, 10, 13, 23, 25, 26, 27, 28, 29, 30, 31}) {
        if (fieldCodeColumn(model, code) >= 0) return 1;
    }
    const bool lineid = fieldCodeColumn(model, kFieldCodeLineid) >= 0;
    const bool wellid = fieldCodeColumn(model, kFieldCodeWellid) >= 0;
    const bool entireLine = gScatterHooks.editEntireLine != nullptr && gScatterHooks.editEntireLine() != 0;
    // A single id column counts when whole lines are being edited. The hook may be unset, which is
    // taken as no.
    if ((lineid || wellid) && entireLine) return 1;
    // With both columns present the wellid is an ordinary attribute, since the lineid is then the
    // required id. A model with just a wellid and no whole-line editing does not pass on that
    // account.
    if (wellid && lineid) return 1;
    for (int code = kFixedFieldCodes; code < fieldCodeCount(model); ++code) {
        if (unclaimedSwitchOn(model, code)) return 1;
    }
    return 0;
}

std::optional<std::string> defaultIdText(const ModelData& model, int code) {
    // The switch list may be shorter than the code count, or empty if no chooser has run, and that
    // reads as no default.
    if (code >= static_cast<int>(model.defaultSwitches.size()) || !model.defaultSwitches[static_cast<size_t>(code)])
        return std::nullopt;
    if (model.defaultPoint == nullptr || model.defaultPoint->symbol == nullptr) return std::nullopt;
    const char* text = textOf(*model.defaultPoint, code);
    if (text == nullptr) return std::nullopt;
    // Returned as a copy, so the caller does not depend on the default point keeping its text. A
    // switched-on default that is blank gives no value, just like a switch that is off.
    return std::string(text);
}

// ---------------------------------------------------------------------------------------
// Copying and clearing
// ---------------------------------------------------------------------------------------

void copyAttributes(ModelData& model, const DataPoint& source, DataPoint& target, const std::vector<int>& mask,
                    int update) {
    const int n = fieldCodeCount(model);
    for (int code = 0; code < n; ++code) {
        // The mask says which fields to copy, but a field the model has no column for is skipped
        // even when its mask entry is set.
        if (!maskSet(mask, code) || fieldCodeColumn(model, code) < 0) continue;
        // The lineid is never copied, whatever the mask says.
        if (code == kFieldCodeLineid) continue;
        // Without a lineid column the wellid is the required id of a point, as in
        // promptFieldValue, so it is not overwritten either.
        if (code == kFieldCodeWellid && !hasLineidColumn(model)) continue;
        // Records are not created on the target. If it has no vector record, for example, vector
        // fields in the mask are passed over.
        if (!holds(target, code)) continue;
        const FieldType type = fieldType(model, code);
        if (type == FieldType::Text) {
            const char* text = textOf(source, code);
            if (update && code == kFieldCodeFaultblock && model.faultBlocks) {
                model.faultBlocks->add(text, 0, 1);
                // The target's old text is read here, before setText below replaces it; moving
                // this after the write would remove the new id instead of the old one.
                model.faultBlocks->remove(textOf(target, code), 1);
            }
            if (update && code == kFieldCodeFeatureId && model.featureIds) {
                // The colour passed is the target's current one. Codes run upwards, so when
                // feature colour (9) and feature id (10) are both in the mask the colour has
                // already been replaced and the id is added with the new one.
                model.featureIds->add(text, target.feature->color, 1);
                model.featureIds->remove(textOf(target, code), 1);
            }
            // An unclaimed value absent in the source is cleared in the target, which keeps absent
            // apart from a present but null value.
            if (code >= kFixedFieldCodes && !(source.unclaimed && source.unclaimed->slots[code - kFixedFieldCodes].present))
                target.unclaimed->clear(code - kFixedFieldCodes);
            else
                setText(target, code, text);
        } else {
            const double value = numberOf(model, source, code);
            if (update && code == kFieldCodeFeatureColor && model.feature) {
                const int now = static_cast<int>(value);
                // The old colour has to be read before setNumber overwrites it.
                const int was = static_cast<int>(numberOf(model, target, code));
                // The range test keeps the null -999999 out of the counts array. Changing colour 3
                // to 5 raises useCounts[5] and lowers useCounts[3]; changing null to 5 just raises
                // useCounts[5].
                if (now >= 1 && now <= kFeatureColorCount) ++model.feature->useCounts[now];
                if (was >= 1 && was <= kFeatureColorCount) --model.feature->useCounts[was];
            }
            if (code >= kFixedFieldCodes && !(source.unclaimed && source.unclaimed->slots[code - kFixedFieldCodes].present))
                target.unclaimed->clear(code - kFixedFieldCodes);
            else
                setNumber(model, target, code, value);
        }
        // Colours (and the tubes drawn in them) follow a changed colour field.
        model.changeRequests |= 2 | 16;
    }
    target.edited = 1;
    // The vector's validity depends on the finished set of values, so it is worked out once after
    // the loop and not per field.
    if (target.vector != nullptr) target.vector->valid = target.vector->validate();
    model.markEdited();
}

// Applies the same source and mask to the points of the line from its first point until a sentinel
// or the end of the list. Use counts and id lists are updated point by point when update is set.
void copyAttributesToLine(ModelData& model, const DataPoint& source, DataLine& line, const std::vector<int>& mask,
                          int update) {
    for (DataPoint* p = line.firstPoint(); p != nullptr && !p->isSentinel(); p = p->next)
        copyAttributes(model, source, *p, mask, update);
}

void clearFieldValue(const ModelData& model, DataPoint& point, int code) {
    if (code >= kFixedFieldCodes) {
        // An unclaimed column whose switch is off keeps its value.
        if (unclaimedSwitchOn(model, code) && holds(point, code)) point.unclaimed->clear(code - kFixedFieldCodes);
        return;
    }
    const FieldType type = fieldType(model, code);
    if (type == FieldType::Text) setText(point, code, nullptr);
    else if (type == FieldType::Integer) setNumber(model, point, code, kNullInteger);
    else if (type != FieldType::None) setNumber(model, point, code, kNullReal);
}

// ---------------------------------------------------------------------------------------
// Rows of the field lists
// ---------------------------------------------------------------------------------------

namespace {

// The column is dereferenced unchecked, so callers make sure first that fieldCodeColumn is not
// negative.
const std::string& columnName(const ModelData& model, int code) { return model.column(fieldCodeColumn(model, code))->name; }

// Decides whether a code is offered in the field lists. This is stricter than having a column:
// switched-off unclaimed columns and fields that are shown or handled under another code get no
// row.
bool hasRow(const ModelData& model, int code) {
    if (fieldCodeColumn(model, code) < 0) return false;
    if (code >= kFixedFieldCodes && !unclaimedSwitchOn(model, code)) return false;
    // With a lineid column present the wellid is not offered here, though promptFieldValue still
    // asks for it if the mask has it.
    if (code == kFieldCodeWellid && hasLineidColumn(model)) return false;
    // When property and time are read from the same column, just the property row is kept, so the
    // column is not listed twice.
    if (code == kFieldCodeTime && model.property && model.time && model.property->column == model.time->column)
        return false;
    return true;
}

// The default value as shown in a row.
std::string defaultValueText(const ModelData& model, int code, bool* isText) {
    // The default point must exist; formatFieldRow checks that before calling.
    const DataPoint& point = *model.defaultPoint;
    const FieldType type = fieldType(model, code);
    *isText = type == FieldType::Text;
    if (type == FieldType::Text) {
        const char* text = textOf(point, code);
        return text != nullptr ? text : "";
    }
    const double value = numberOf(model, point, code);
    // A null number is shown as a pair of quotes. It is reported as not being text, so the row
    // format adds no second pair.
    if (isNullNumber(type, value)) return "\"\"";
    char buffer[64];
    switch (type) {
        case FieldType::Integer:
            std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
            return buffer;
        case FieldType::Float: return formatFloat(static_cast<float>(value));
        default:
            // Vector ends are stored relative to the model origin, so the origin is added back for
            // display. Code 29 gives (29 - 25) % 3 = 1, the y origin; tail and head share the same
            // three axes.
            if (code >= 25 && code <= 30) return formatReal(value + model.origin[(code - 25) % 3], 10);
            if (code == kFieldCodeProperty || code >= kFixedFieldCodes) return formatReal(value, 6);
            return formatReal(value, 10);
    }
}

}  // namespace

// Measures the column names once so that formatFieldRow can line up the values. The result is
// indexed by code, with 0 where there is no column.
std::vector<int> measureFieldNames(const ModelData& model) {
    std::vector<int> widths(static_cast<size_t>(fieldCodeCount(model)), 0);
    for (int code = 0; code < fieldCodeCount(model); ++code) {
        if (fieldCodeColumn(model, code) >= 0) widths[static_cast<size_t>(code)] = scatterTextWidth(1, columnName(model, code));
    }
    return widths;
}

// Builds the label of one row, or nothing if the field is not to be listed. Without a default it
// is the indented name alone; with one the value follows, in parentheses if changeStyle is set.
std::optional<std::string> formatFieldRow(const ModelData& model, int code, const std::vector<int>& widths,
                                          int changeStyle) {
    if (!hasRow(model, code)) return std::nullopt;
    const std::string& name = columnName(model, code);
    const bool hasDefault = code < static_cast<int>(model.defaultSwitches.size()) &&
                            model.defaultSwitches[static_cast<size_t>(code)] && model.defaultPoint != nullptr;
    if (!hasDefault) return "   " + name;
    int widest = 0;
    for (int w : widths) widest = std::max(widest, w);
    const int own = code < static_cast<int>(widths.size()) ? widths[static_cast<size_t>(code)] : 0;
    // Kept at 1 or more because it divides the next line.
    const int blank = std::max(1, scatterTextWidth(1, " "));
    // Blanks are counted from text widths, since names of equal length can differ in width. With
    // widest 120, own 83 and a blank of 8, 37 / 8 + 0.5 = 5.125 truncates to 5, and the fixed gap
    // makes 11.
    const int pad = static_cast<int>(static_cast<double>(widest - own) / blank + 0.5) + 6;
    bool isText = false;
    const std::string value = defaultValueText(model, code, &isText);
    // The width argument of %*s applies to a single blank, so it prints exactly pad blanks between
    // the name and the value.
    const char* format = isText ? (changeStyle ? "   %s%*s(\"%s\")" : "   %s%*s\"%s\"")
                                : (changeStyle ? "   %s%*s(%s)" : "   %s%*s%s");
    char row[1024];
    // A label longer than the buffer is cut at 1023 characters and stays terminated.
    std::snprintf(row, sizeof row, format, name.c_str(), pad, " ", value.c_str());
    return std::string(row);
}

// ---------------------------------------------------------------------------------------
// The field lists
// ---------------------------------------------------------------------------------------

namespace {

// Keys of the two extra rows are negative so that they cannot meet a field code, which starts at
// 0.
constexpr int kBlankModeRow = -1000;
constexpr int kAllBlankRow = -1001;

const char* const kDefaultsPrompt =
    "Select fields to enter default~values.~Unselect fields to clear defaults~and enter values during edit.";
const char* const kBlankPrompt =
    "Select fields to assign null as~default values for those fields.~Thus, user will not enter~values during edit.";

// The pointer goes into list.rows and would dangle if rows were added, so the lists are filled
// completely before their loops use it.
ChoiceRow* rowWithKey(ChoiceList& list, int key) {
    for (ChoiceRow& row : list.rows) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

// A snapshot taken before a list runs. Comparing it with the rows afterwards shows whether the
// list has already flipped a check itself.
std::vector<int> statesOf(const ChoiceList& list) {
    std::vector<int> states;
    for (const ChoiceRow& row : list.rows) states.push_back(row.state);
    return states;
}

}  // namespace

// Lets the user pick which fields have defaults. A switch on with its mask entry set means a value
// still has to be entered; a switch on with the mask entry 0 means the present default stands,
// blank or not. Returns 1 if some field needs a value.
int chooseDefaultFields(ModelData& model, std::vector<int>& mask) {
    ensureSwitches(model);
    const int n = fieldCodeCount(model);
    // Starts all off, so defaults that were on before the list opened are not asked for again
    // unless they are picked anew.
    mask.assign(static_cast<size_t>(n), 0);
    const std::vector<int> widths = measureFieldNames(model);
    ChoiceList list;
    list.title = "Specify default field values:";
    list.multiSelect = true;
    list.checkOnClick = true;
    for (int code = 0; code < n; ++code) {
        std::optional<std::string> label = formatFieldRow(model, code, widths, 0);
        if (label) list.add(*label, model.defaultSwitches[static_cast<size_t>(code)] ? 1 : 0, code);
    }
    list.add("---", -1, kChoiceSeparator);
    list.add("Select all     (Specify values)", -1, kChoiceAllOn);
    list.add("Deselect all (Remove values)", -1, kChoiceAllOff);
    list.add("---", -1, kChoiceSeparator);
    list.add("   Click field to set to blank", 0, kBlankModeRow);
    list.add("Set all fields to blank", -1, kAllBlankRow);
    list.add("---", -1, kChoiceSeparator);
    list.add("No more selections", -1, kChoiceDone);
    bool blankMode = false;
    scatterShowPrompt(0, kDefaultsPrompt);
    // Brings a row back in line with the model after a change: the label gains or loses its
    // default value and the check follows the switch. Codes with no row are passed over.
    auto relabel = [&](int code) {
        if (ChoiceRow* row = rowWithKey(list, code)) {
            if (std::optional<std::string> label = formatFieldRow(model, code, widths, 0)) row->label = *label;
            row->state = model.defaultSwitches[static_cast<size_t>(code)] ? 1 : 0;
        }
    };
    // Makes null the default of a field. The switch goes on but the mask entry goes off, because
    // there is nothing left to type. The value is cleared before relabel so that the row shows the
    // blank.
    auto blankField = [&](int code) {
        if (model.defaultPoint != nullptr) clearFieldValue(model, *model.defaultPoint, code);
        model.defaultSwitches[static_cast<size_t>(code)] = 1;
        mask[static_cast<size_t>(code)] = 0;
        relabel(code);
    };
    auto endBlankMode = [&] {
        blankMode = false;
        if (ChoiceRow* row = rowWithKey(list, kBlankModeRow)) row->state = 0;
        scatterShowPrompt(1, kDefaultsPrompt);
    };
    for (;;) {
        const std::vector<int> before = statesOf(list);
        const int key = scatterRunChoiceListAt(list, nullptr);
        if (key < 0) {
            // Field rows the list flipped on the way count as clicks.
            for (size_t i = 0; i < list.rows.size() && i < before.size(); ++i) {
                const ChoiceRow& row = list.rows[i];
                if (row.key < 0 || row.key >= n || row.state == before[i]) continue;
                if (blankMode) {
                    // In blank mode a flip in either direction blanks the field; relabel then puts
                    // the check back on.
                    blankField(row.key);
                } else {
                    model.defaultSwitches[static_cast<size_t>(row.key)] = row.state == 1;
                    mask[static_cast<size_t>(row.key)] = row.state == 1;
                    relabel(row.key);
                }
            }
        }
        if (key == kChoiceDone || key == kChoiceSeparator) break;
        if (key == kBlankModeRow) {
            // The row toggles a mode that lasts over later clicks, until it is clicked again or
            // one of the rows acting on all fields is used.
            blankMode = !blankMode;
            if (ChoiceRow* row = rowWithKey(list, kBlankModeRow)) row->state = blankMode ? 1 : 0;
            scatterShowPrompt(1, blankMode ? kBlankPrompt : kDefaultsPrompt);
            continue;
        }
        if (key == kAllBlankRow) {
            // Goes over a copy because blankField rewrites the labels and states of the real rows.
            // Fields without a row are not blanked.
            for (const ChoiceRow& row : std::vector<ChoiceRow>(list.rows)) {
                if (row.key >= 0) blankField(row.key);
            }
            endBlankMode();
            continue;
        }
        if (key == kChoiceAllOff) {
            for (int code = 0; code < n; ++code) {
                // Turning a default off leaves its value in the default point; just the switch and
                // the mask entry change.
                if (!model.defaultSwitches[static_cast<size_t>(code)]) continue;
                model.defaultSwitches[static_cast<size_t>(code)] = 0;
                mask[static_cast<size_t>(code)] = 0;
                relabel(code);
            }
            endBlankMode();
            continue;
        }
        if (key == kChoiceAllOn) {
            for (int code = 0; code < n; ++code) {
                // Fields already on are skipped, so an existing or blank default is kept and not
                // marked for entry again.
                if (model.defaultSwitches[static_cast<size_t>(code)]) continue;
                model.defaultSwitches[static_cast<size_t>(code)] = 1;
                mask[static_cast<size_t>(code)] = 1;
                relabel(code);
            }
            endBlankMode();
            continue;
        }
        const int code = key;
        if (code < 0 || code >= n) continue;
        if (blankMode) {
            blankField(code);
            continue;
        }
        ChoiceRow* row = rowWithKey(list, code);
        // The list flips the row's check; a list that did not is flipped here.
        size_t index = static_cast<size_t>(row - list.rows.data());
        // If the list left the check as it was, the old state is inverted: before 1 and still 1
        // gives unchecked. If it has changed, the new state is taken, which avoids flipping twice.
        const bool checked = row->state != before[index] ? row->state == 1 : before[index] != 1;
        model.defaultSwitches[static_cast<size_t>(code)] = checked ? 1 : 0;
        mask[static_cast<size_t>(code)] = checked ? 1 : 0;
        relabel(code);
    }
    for (int value : mask) {
        if (value) return 1;
    }
    return 0;
}

// Edits the change switches directly, so they persist in the model and an earlier selection is
// shown again. Returns 1 if a switch is on at the end, whether or not it was set in this call.
int chooseFieldsToChange(ModelData& model) {
    ensureSwitches(model);
    const int n = fieldCodeCount(model);
    const std::vector<int> widths = measureFieldNames(model);
    scatterShowPrompt(0,
                      "Select fields to be changed.~If default value is shown, field~will be assigned the value.~If no "
                      "default, user will be~prompted for each point's value.");
    ChoiceList list;
    list.title = "Select fields to change:";
    list.multiSelect = true;
    list.checkOnClick = true;
    for (int code = 0; code < n; ++code) {
        std::optional<std::string> label = formatFieldRow(model, code, widths, 1);
        if (label) list.add(*label, model.changeSwitches[static_cast<size_t>(code)] ? 1 : 0, code);
    }
    list.add("---", -1, kChoiceSeparator);
    list.add("Select all fields", -1, kChoiceAllOn);
    list.add("Deselect all fields", -1, kChoiceAllOff);
    list.add("---", -1, kChoiceSeparator);
    list.add("No more selections", -1, kChoiceDone);
    for (;;) {
        const std::vector<int> before = statesOf(list);
        const int key = scatterRunChoiceListAt(list, nullptr);
        // Rows the list flipped are taken as the user left them.
        for (ChoiceRow& row : list.rows) {
            // Done before the key is looked at, so checks changed in the list are kept even when
            // the user leaves it by a click outside.
            if (row.key >= 0 && row.key < n) model.changeSwitches[static_cast<size_t>(row.key)] = row.state == 1;
        }
        if (key == kChoiceDone) break;
        if (key == kChoiceAllOn || key == kChoiceAllOff) {
            for (ChoiceRow& row : list.rows) {
                // Action rows have negative keys and keep their state of -1.
                if (row.key < 0 || row.key >= n) continue;
                row.state = key == kChoiceAllOn ? 1 : 0;
                model.changeSwitches[static_cast<size_t>(row.key)] = row.state;
            }
            continue;
        }
        if (key >= 0 && key < n) {
            ChoiceRow* row = rowWithKey(list, key);
            const size_t index = static_cast<size_t>(row - list.rows.data());
            // Flips the check just when the list has not done so, judged by the snapshot taken
            // before the run.
            if (row->state == before[index]) row->state = row->state == 1 ? 0 : 1;
            model.changeSwitches[static_cast<size_t>(key)] = row->state;
            continue;
        }
        break;  // a click outside
    }
    for (int code = 0; code < n; ++code) {
        if (model.changeSwitches[static_cast<size_t>(code)]) return 1;
    }
    return 0;
}

// Shows 72 palette colours, with the palette number as the row key. Returns 1 with the choice, or
// 0 with color untouched, so the caller's starting value serves as the result for no choice.
int chooseLineColor(const std::string& title, int& color) {
    ChoiceList list;
    list.title = title;
    list.scrolling = true;
    list.visibleRows = 15;
    for (int i = 1; i <= 72; ++i) {
        ChoiceRow& row = list.add("", -1, i);
        // The added row is filled through the returned reference before the next add, which could
        // move the rows in memory.
        row.swatch = true;
        getPaletteColor(i, row.rgb);
        row.numberText = std::to_string(i);
    }
    list.add("No more selections", -1, kChoiceDone, true);
    const int key = scatterRunChoiceListAt(list, nullptr);
    if (key < 1 || key > 72) return 0;
    color = key;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Value prompts
// ---------------------------------------------------------------------------------------

namespace {

// The question and the check of one typed field.
struct FieldQuestion {
    int code;
    // Null for codes 13 and 32, whose wording depends on the model and is put together in
    // promptFieldValue.
    const char* question;
    double low, high;       // inclusive; low > high: any finite number
    const char* error;      // null: a text field
    bool blanksAllowed;
};

// Used as low = 1 and high = 0, an inverted range that askNumber reads as no limits.
constexpr double kAny = 1.0, kNone = 0.0;  // low > high: any number

// The order of the table is the order of asking. The line and symbol colours (11 and 18) have no
// entry because they are picked from lists afterwards. For the vector ends (25 to 30) the zero
// limits are not used: promptFieldValue replaces them with the scene box or with no limits.
const FieldQuestion kQuestions[] = {
    {0, "Enter borelabel (non-numeric),~or press <return> to set blank:", 0, 0, nullptr, true},
    {1, "Enter comment (non-numeric),~or press <return> to set blank:", 0, 0, nullptr, true},
    {2, "Enter commonid (non-numeric),~or press <return> to set blank:", 0, 0, nullptr, true},
    {3, "Enter contourid (non-numeric),~or press <return> to set blank:", 0, 0, nullptr, true},
    {4, "Enter datpt (non-numeric),~or press <return> to set blank:", 0, 0, nullptr, true},
    {5, "Enter dip (numeric), or~press <return> to set blank:", 0.0, 90.0,
     "Error: valid dip range is 0.0~90.0. Re-enter dip value:", false},
    {6, "Enter dipazm (numeric) or,~press <return> to set blank:", 0.0, 360.0,
     "Error: valid dipazm range is 0.0~360.0. Re-enter dipazm value:", false},
    {7, "Enter fault (non-numeric), or~press <return> to set blank:", 0, 0, nullptr, false},
    {9, "Enter feature color (1 - 64),~or press <return> to set blank:", 1, 64,
     "Error: valid feature color~range is 1 to 64.~Re-enter zone color:", false},
    {10, "Enter featureid (non-numeric),~or press <return> to set blank:", 0, 0, nullptr, false},
    {12, "Enter lineid (non-numeric):", 0, 0, nullptr, false},
    {13, nullptr, kAny, kNone, "Error: invalid P value.~Re-enter P value:", false},
    {14, "Enter radius (numeric),~or press <return> to set blank:", 0.0, HUGE_VAL,
     "Error: Radius must be greater~than 0.0.~Re-enter radius value:", false},
    {15, "Enter shotpt (non-numeric),~or press <return> to set blank:", 0, 0, nullptr, false},
    {16, "Enter straight path indicator~(0 or 1),~or press <return> to set blank:", 0, 1,
     "Error: valid straight path values~are 0 or 1.~Re-enter straight path value:", false},
    {17, "Enter symbol (1 - 10)~or press <return> to set blank:", 1, 10,
     "Error: valid symbol range is~1 to 10.~Re-enter symbol value:", false},
    {19, "Enter symdatasize (numeric),~or press <return> to set blank:", 0.0, HUGE_VAL,
     "Error: Radius must be greater~than 0.0.~Re-enter symdatasize value:", false},
    {20, "Enter symradius (numeric),~or press <return> to set blank:", 0.0, HUGE_VAL,
     "Error: Radius must be greater~than 0.0.~Re-enter symradius value:", false},
    {21, "Enter symbol size (numeric),~or press <return> to set blank:", 0.0, HUGE_VAL,
     "Error: Symbol size must be~greater than 0.0.~Re-enter symbol size:", false},
    {22, "Enter symbol transparency~(0 or 1), or press <return>~to set blank:", 0, 1,
     "Error: valid transparency values~are 0 or 1.~Re-enter transparency:", false},
    {23, "Enter time (numeric),~or press <return> to set blank:", 0.0, HUGE_VAL,
     "Error: Time must be greater~than 0.0.~Re-enter time value:", false},
    {24, "Enter traverse (numeric),~or press <return> to set blank:", 0.0, HUGE_VAL,
     "Error: Radius must be greater~than 0.0.~Re-enter traverse value:", false},
    {25, "Enter vector tail X1~(numeric), or press <return>~to set blank:", 0, 0,
     "Error: X coordinate must~lie inside current X range.~Re-enter X coordinate:", false},
    {26, "Enter vector tail Y1~(numeric), or press <return>~to set blank:", 0, 0,
     "Error: Y coordinate must~lie inside current Y range.~Re-enter Y coordinate:", false},
    {27, "Enter vector tail Z1~(numeric), or press <return>~to set blank:", 0, 0,
     "Error: Z coordinate must~lie inside current Z range.~Re-enter Z coordinate:", false},
    {28, "Enter vector head X2~(numeric), or press <return>~to set blank:", 0, 0,
     "Error: X coordinate must~lie inside current X range.~Re-enter X coordinate:", false},
    {29, "Enter vector head Y2~(numeric), or press <return>~to set blank:", 0, 0,
     "Error: Y coordinate must~lie inside current Y range.~Re-enter Y coordinate:", false},
    {30, "Enter vector head Z2~(numeric), or press <return>~to set blank:", 0, 0,
     "Error: Z coordinate must~lie inside current Z range.~Re-enter Z coordinate:", false},
    {31, "Enter vector length~percentage (numeric) or~press <return> to set blank:", 0.0, 1.0,
     "Error: Vector len percentage~must be >= 0.0 and <= 1.0.~Re-enter value:", false},
    {32, nullptr, 0, 0, nullptr, false},
    {33, "Enter zone color (1 - 256),~or press <return> to set blank:", 1, 256,
     "Error: valid zone color range~is 1 to 256.~Re-enter zone color:", false},
    {34, "Enter zoneid (non-numeric),~or press <return> to set blank:", 0, 0, nullptr, false},
};

// The answer to a question, or none (Return on an empty line, Escape, or a blank in an
// answer where blanks are not allowed).
std::optional<std::string> ask(const std::string& question, bool blanksAllowed) {
    std::optional<std::string> answer = scatterPromptText(question, blanksAllowed ? 1 : 0);
    if (!answer || answer->empty()) return std::nullopt;
    // An answer such as "A 7" to a question without blanks is taken as no answer, not as an error,
    // so the field ends up blank and is not asked again.
    if (!blanksAllowed && answer->find_first_of(" \t") != std::string::npos) return std::nullopt;
    return answer;
}

// The whole answer as a finite number (an integer field: a whole number an int holds).
bool readNumber(const std::string& text, bool integer, double& value) {
    const char* start = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    if (integer) {
        const long n = std::strtol(start, &end, 10);
        // The int limits are needed as well as ERANGE because long can be wider than int. "3.5" is
        // rejected because parsing stops at the point, leaving *end non-zero.
        if (end == start || *end != '\0' || errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
        value = static_cast<double>(n);
        return true;
    }
    const double d = std::strtod(start, &end);
    // strtod accepts "inf" and "nan" and turns 1e999 into an infinity; isfinite rejects all three.
    if (end == start || *end != '\0' || !std::isfinite(d)) return false;
    value = d;
    return true;
}

// Asks a number until it is valid or not given: 1 with the value, 0 for none.
int askNumber(const std::string& question, const std::string& error, bool integer, double low, double high,
              double& value) {
    std::string text = question;
    for (;;) {
        std::optional<std::string> answer = ask(text, false);
        if (!answer) return 0;
        double number = 0.0;
        // Both limits are inclusive, so a dip of 90 passes and 90.5 asks again. An inverted range
        // accepts any number that readNumber does.
        if (readNumber(*answer, integer, number) && (low > high || (number >= low && number <= high))) {
            value = number;
            return 1;
        }
        scatterBeep();
        // From the second round on, the error text with its request to re-enter takes the place of
        // the question.
        text = error;
    }
}

}  // namespace

// Asks for the masked fields and writes the answers straight into the point: first the typed fixed
// fields, then the unclaimed columns, then those picked from lists. A field left unanswered is set
// to null, not kept. Returns 0 if a required id was not given, otherwise 1.
int promptFieldValue(ModelData& model, DataPoint& point, const std::vector<int>& mask) {
    const bool lineid = hasLineidColumn(model);
    // When both feature fields are asked in edit mode 6 they are picked together from one list
    // below, so the typed questions for them are skipped. In other modes, or with just one in the
    // mask, they are typed.
    const bool featurePair = maskSet(mask, kFieldCodeFeatureColor) && maskSet(mask, kFieldCodeFeatureId) &&
                             fieldCodeColumn(model, kFieldCodeFeatureColor) >= 0 &&
                             fieldCodeColumn(model, kFieldCodeFeatureId) >= 0 && model.editMode == 6;
    int result = 1;
    for (const FieldQuestion& q : kQuestions) {
        const int code = q.code;
        if (!maskSet(mask, code) || fieldCodeColumn(model, code) < 0) continue;
        if (featurePair && (code == kFieldCodeFeatureColor || code == kFieldCodeFeatureId)) continue;
        const std::string& name = columnName(model, code);
        std::string question = q.question != nullptr ? q.question : "";
        bool required = false;
        if (code == kFieldCodeLineid) {
            // Skipped in edit mode 3, and for a point with no symbol record, where the lineid
            // could not be stored.
            if (!lineid || model.editMode == 3 || point.symbol == nullptr) continue;
            required = true;
        }
        if (code == kFieldCodeWellid) {
            if (!lineid && model.editMode == 3) continue;
            // The wellid has to be given when no lineid column exists; otherwise it is optional
            // and the question offers a blank.
            required = !lineid;
            question = lineid ? "Enter wellid (non-numeric),~or press <return> to set blank:" : "Enter wellid (non-numeric):";
        }
        if (code == kFieldCodeProperty)
            question = "Enter property \"" + name + "\"~(numeric), or press <return>~to set blank:";
        // A null error text marks a text field, which has no range to check.
        if (q.error == nullptr) {
            std::optional<std::string> answer = ask(question, q.blanksAllowed);
            if (!answer && required) {
                scatterBeep();
                // A missing required id does not stop the questions: the field is blanked, the
                // remaining fields are still asked and the caller learns of it from the result.
                result = 0;
            }
            setText(point, code, answer ? answer->c_str() : nullptr);
            continue;
        }
        double low = q.low, high = q.high;
        if (code >= 25 && code <= 30) {
            double minimum[3], maximum[3];
            // Maps tail and head to the same axis, so codes 26 and 29 are both checked against the
            // y range.
            const int axis = (code - 25) % 3;
            if (gScatterHooks.sceneBox != nullptr && gScatterHooks.sceneBox(minimum, maximum)) {
                low = minimum[axis];
                high = maximum[axis];
            } else {
                // Without a scene box there is no range to hold the coordinate to, so any finite
                // number is accepted.
                low = kAny;
                high = kNone;
            }
        }
        const FieldType type = fieldType(model, code);
        double value = 0.0;
        if (askNumber(question, q.error, type == FieldType::Integer, low, high, value)) {
            // The typed coordinate is checked against the scene box as entered and then stored
            // relative to the origin, so the subtraction must follow askNumber. With an origin of
            // 5000, an entry of 5120 is stored as 120; defaultValueText adds it back.
            if (code >= 25 && code <= 30) value -= model.origin[(code - 25) % 3];
            setNumber(model, point, code, value);
        } else {
            clearFieldValue(model, point, code);
        }
    }
    // The unclaimed columns whose switch is on.
    for (int code = kFixedFieldCodes; code < fieldCodeCount(model); ++code) {
        if (!maskSet(mask, code) || !unclaimedSwitchOn(model, code)) continue;
        const std::string& name = columnName(model, code);
        const FieldType type = fieldType(model, code);
        if (type == FieldType::Text) {
            std::optional<std::string> answer =
                ask("Enter non-numeric value~for \"" + name + "\" field,~or press <return> to set blank:", true);
            if (answer) setText(point, code, answer->c_str());
            else clearFieldValue(model, point, code);
            continue;
        }
        const bool integer = type == FieldType::Integer;
        const std::string question = integer ? "Enter integer value for~\"" + name + "\" field,~or press <return> to set blank:"
                                             : "Enter numeric value for~\"" + name + "\" field,~or press <return> to set blank:";
        const std::string error = integer ? "Error: invalid integer value.~Re-enter " + name + " value:"
                                          : "Error: invalid numeric value.~Re-enter " + name + " value:";
        double value = 0.0;
        if (askNumber(question, error, integer, kAny, kNone, value)) setNumber(model, point, code, value);
        else clearFieldValue(model, point, code);
    }
    scatterShowPrompt(1, " ");
    // The fields chosen from lists.
    if (maskSet(mask, kFieldCodeFaultblock) && fieldCodeColumn(model, kFieldCodeFaultblock) >= 0) {
        std::string label;
        const int chosen = chooseFaultBlockLabel(&model, label);
        // A result of 0 means that a label was chosen, the reverse of chooseLineColor, where 1
        // does. Anything else blanks the field.
        setText(point, kFieldCodeFaultblock, chosen == 0 ? label.c_str() : nullptr);
    }
    if (featurePair) {
        std::optional<std::string> name;
        int color = kNullInteger;
        const int chosen = chooseFeatureIdAndColor(&model, 0, name, color);
        // The pair counts as given just when the list reports a choice and there is a name, so the
        // feature id and its colour are set together or nulled together.
        const bool given = chosen == 0 && name.has_value();
        setText(point, kFieldCodeFeatureId, given ? name->c_str() : nullptr);
        setNumber(model, point, kFieldCodeFeatureColor, given ? color : kNullInteger);
    }
    if (maskSet(mask, kFieldCodeSymcolor) && fieldCodeColumn(model, kFieldCodeSymcolor) >= 0) {
        // Begins as the null, so leaving the colour list without a choice blanks the symbol
        // colour.
        int color = kNullInteger;
        if (!chooseLineColor("Select symbol color:", color)) color = kNullInteger;
        setNumber(model, point, kFieldCodeSymcolor, color);
    }
    if (maskSet(mask, kFieldCodeLinecol) && fieldCodeColumn(model, kFieldCodeLinecol) >= 0 &&
        !(model.twin != nullptr && model.interpolatedFlag)) {
        int color = kNullInteger;
        if (!chooseLineColor("Select line color:", color)) color = kNullInteger;
        setNumber(model, point, kFieldCodeLinecol, color);
    }
    scatterShowPrompt(1, " ");
    return result;
}
