// The property column of a .pdat file: its choice, levels, shown range and colours.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/field_def.h"
#include "data/paths.h"
#include "data/strings.h"
#include "scatter/model_data.h"
#include "scatter/point_records.h"
#include "scatter/scatter_hooks.h"

namespace {

// A list of n levels cuts the values into n + 1 classes, so 63 levels give classes 0 to 63.
constexpr int kMaxLevels = 63;
constexpr int kColumnWidth = 12;
const RgbColor kNullGrey = {170, 170, 170};

// The result points into the field's own string, so it lasts no longer than that name does; null
// when the model has no such column.
const char* nameOf(const ModelData* model, int column) {
    const FieldDef* field = model->column(column);
    return field != nullptr ? field->name.c_str() : nullptr;
}

// A missing name matches nothing, not even another missing name.
bool sameName(const char* a, const char* b) { return a != nullptr && b != nullptr && strcasecmp(a, b) == 0; }

}  // namespace

PropertyRole::~PropertyRole() = default;

// ---------------------------------------------------------------------------------------
// The column
// ---------------------------------------------------------------------------------------

int PropertyRole::claim(int newColumn) {
    // A refused column leaves the role's present column untouched.
    if (owner->fileKind != 71 || !fieldNameMatches(nameOf(owner, newColumn), "p")) return 0;
    column = newColumn;
    if (FieldDef* field = owner->column(newColumn)) applyClaimUnits(*field, ClaimUnits::Real);
    return 1;
}

void PropertyRole::addColumn(int skip, const char* name) {
    if (skip) return;
    column = owner->appendColumn(name, -1, kColumnWidth);
}

// Returns 7 on every path, so a caller learns the outcome from column and message. A requested
// name is looked for first in the current column, then among the candidates; failing that, the
// choice goes on as if no name had been given.
int PropertyRole::selectColumn(const char* requestedName, const int* position, std::string* message) {
    const UnclaimedFields* fields = owner->unclaimed.get();
    if (requestedName != nullptr) {
        if (column != kNoColumn && sameName(nameOf(owner, column), requestedName)) return 7;
        for (int i = 0; fields != nullptr && i < fields->count(); ++i) {
            if (!fields->isPropertyColumnCandidate(i)) continue;
            int candidate = fields->columns[static_cast<size_t>(i)];
            if (sameName(nameOf(owner, candidate), requestedName)) {
                column = candidate;
                return 7;
            }
        }
        // The property asked for is not in this file: the choice below decides.
        if (message != nullptr) *message = owner->statusMessage(kDataNoMatchingProperty);
    }
    // The last candidate found stays in only, so it is meaningful just when candidates ends at 1.
    int candidates = 0;
    int only = kNoColumn;
    for (int i = 0; fields != nullptr && i < fields->count(); ++i) {
        if (!fields->isPropertyColumnCandidate(i)) continue;
        ++candidates;
        only = fields->columns[static_cast<size_t>(i)];
    }
    const bool hasTime = owner->time && owner->time->hasColumn();
    // Nothing at all could serve: a warning, not a list that offers only "No selection".
    if (column == kNoColumn && candidates == 0 && !hasTime) {
        // This replaces a no-match message set above.
        if (message != nullptr) *message = owner->statusMessage(kDataNoPropertyField);
        return 7;
    }
    // A column is already held and there are no unclaimed ones to weigh against it, so it is kept
    // without asking, even when a time column exists.
    if (column != kNoColumn && (fields == nullptr || fields->count() == 0)) return 7;
    if (column != kNoColumn) {
        // Leaving the menu without a choice gives kNoColumn, so the column held until now is
        // dropped too.
        column = buildColumnMenu(position);
        return 7;
    }
    // No column is held from here on. A single possibility is taken without asking; one candidate
    // beside a time column already makes two, and the menu decides.
    if (candidates == 1 && !hasTime) {
        column = only;
    } else if (candidates == 0 && hasTime) {
        column = owner->time->column;
    } else {
        column = buildColumnMenu(position);
    }
    return 7;
}

// Offers the current column first, then the time column, then the candidates. Each entry's key is
// its index in choices, which is how the answer is turned back into a column.
int PropertyRole::buildColumnMenu(const int* position) {
    std::vector<int> choices;
    if (column != kNoColumn) choices.push_back(column);
    if (owner->time && owner->time->hasColumn()) choices.push_back(owner->time->column);
    if (const UnclaimedFields* fields = owner->unclaimed.get()) {
        for (int i = 0; i < fields->count(); ++i) {
            if (fields->isPropertyColumnCandidate(i)) choices.push_back(fields->columns[static_cast<size_t>(i)]);
        }
    }
    ChoiceList list;
    list.title = std::string("P fields for \"") + getBaseName(owner->path.c_str()) + "\":";
    for (size_t i = 0; i < choices.size(); ++i) {
        const char* name = nameOf(owner, choices[i]);
        list.add(name != nullptr ? name : "", -1, static_cast<int>(i));
    }
    scatterChooseListForm(list, static_cast<int>(choices.size()) + 2);
    list.addNoSelectionEnd();
    for (;;) {
        int key = scatterRunChoiceListAt(list, position);
        if (key == kChoiceSeparator) continue;  // the separator or a click outside: asked again
        if (key >= 0 && static_cast<size_t>(key) < choices.size()) return choices[static_cast<size_t>(key)];
        return kNoColumn;
    }
}

// The role has one value per point, so only i = 0 has a text. A point without a property record,
// or with a null value, gives a single blank instead of no text.
std::optional<std::string> PropertyRole::formatValue(const DataPoint& point, int i) const {
    if (i != 0) return std::nullopt;
    if (point.property == nullptr || isNullValue(point.property->value)) return std::string(" ");
    return formatReal(point.property->value, 6);
}

// ---------------------------------------------------------------------------------------
// Levels and range
// ---------------------------------------------------------------------------------------

void PropertyRole::setLevels(const std::vector<double>& values) { levels = values; }

// Makes the levels both the current and the initial ones and opens the range fully. The levels
// must be stored first because the upper index comes from their count: with 5 levels the open ends
// are indices 0 and 6. The indices are compared before being overwritten, so the request is raised
// only when one of them moves.
void PropertyRole::setLevelsAndResetRange(const std::vector<double>& values) {
    levels = values;
    initialLevels = values;
    int lower = 0;
    int upper = levelCount() + 1;
    if (lower != lowerIndex || upper != upperIndex) owner->changeRequests |= 4;
    lowerIndex = lower;
    upperIndex = upper;
    lowerValue = -HUGE_VAL;
    upperValue = HUGE_VAL;
    side = 1;
}

// Walks the line list from the entry after its head until null, the head again or a sentinel. Null
// values are skipped; when no value is left the range is 0 to 0, from which initLevels makes a
// single level.
void PropertyRole::computeValueRange() {
    bool any = false;
    float low = 0.0f;
    float high = 0.0f;
    DataLine* lines = owner->lines;
    for (DataLine* line = lines != nullptr ? lines->next : nullptr; line != nullptr && line != lines && !line->isSentinel();
         line = line->next) {
        for (DataPoint* point = line->firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
            if (point->property == nullptr || isNullValue(point->property->value)) continue;
            // The range is held in single precision: a value beyond it counts at its end, so that
            // the levels made from the range stay numbers a view can name.
            const double limit = std::numeric_limits<float>::max();
            const float value = static_cast<float>(std::clamp(point->property->value, -limit, limit));
            if (!any || value < low) low = value;
            if (!any || value > high) high = value;
            any = true;
        }
    }
    valueMin = any ? low : 0.0f;
    valueMax = any ? high : 0.0f;
}

// Takes levels and colours from the shared set when there is one, otherwise derives the levels
// from the value range and loads the default colours. The column must be chosen before, as its
// name is what the shared levels are asked for by.
void PropertyRole::initLevels() {
    std::vector<double> shared;
    RgbColor sharedTable[kColorTableSize] = {};
    std::string sharedFile;
    int sharedStart = 1;
    int sharedStep = 1;
    int sharedCount = 0;
    if (!owner->loadFlag && gScatterHooks.propertyCount != nullptr && gScatterHooks.propertyCount() > 0 &&
        gScatterHooks.takeSharedLevels != nullptr) {
        const char* name = nameOf(owner, column);
        sharedCount = gScatterHooks.takeSharedLevels(owner->path.c_str(), name != nullptr ? name : "", shared,
                                                     sharedTable, sharedFile, sharedStart, sharedStep);
        // An unusable answer is folded into a count of 0, so the tests below need only look at
        // sharedCount.
        if (sharedCount <= 0 || shared.empty()) sharedCount = 0;
    }
    // With edit status 2 the range is prompted for instead of read from the points, and only if no
    // shared levels came. Without an answer valueMin and valueMax stay as they were.
    if (owner->editStatus != 2) {
        computeValueRange();
    } else if (sharedCount == 0) {
        double low = 0.0;
        double high = 0.0;
        if (gScatterHooks.promptPropertyRange != nullptr && gScatterHooks.promptPropertyRange(low, high)) {
            valueMin = static_cast<float>(low);
            valueMax = static_cast<float>(high);
        }
    }
    if (sharedCount > 0) {
        setLevelsAndResetRange(shared);
        setColorTable(sharedTable);
        colorFile = sharedFile;
        colorStart = sharedStart;
        colorStep = sharedStep;
        return;
    }
    std::vector<double> values;
    // A range without extent gives one level, hence two classes: values below it, and values equal
    // to it or above.
    if (isNearlyEqual(valueMin, valueMax)) {
        values.push_back(valueMin);
    } else if (gScatterHooks.niceLevels != nullptr) {
        gScatterHooks.niceLevels(valueMin, valueMax, kMaxLevels, values);
    } else {
        values = {valueMin, valueMax};
    }
    if (static_cast<int>(values.size()) > kMaxLevels) values.resize(kMaxLevels);
    setLevelsAndResetRange(values);
    loadColorTable("defaults");
    // These stay in force when there is no hook to spread the colours. The spread is over classes,
    // one more than the levels: 9 levels ask for 10 colours.
    int step = 1;
    int start = 1;
    if (gScatterHooks.spreadColors != nullptr) gScatterHooks.spreadColors(levelCount() + 1, kColorTableSize, &step, &start);
    colorStep = step;
    colorStart = start;
}

// Level indices count from 1, with an open end on either side. For levels 10, 20, 30: index 0
// gives minus infinity, 1 gives 10, 3 gives 30 and 4 gives plus infinity.
double PropertyRole::levelValue(int index) const {
    if (index <= 0) return -HUGE_VAL;
    if (index > levelCount()) return HUGE_VAL;
    return levels[static_cast<size_t>(index - 1)];
}

// The index is stored as given, while its value becomes infinite outside the levels. It is not
// compared with the upper index, so the order of the two is up to the caller.
void PropertyRole::setLowerLevelIndex(int index) {
    if (index != lowerIndex) owner->changeRequests |= 4;
    lowerIndex = index;
    lowerValue = levelValue(index);
}

void PropertyRole::setUpperLevelIndex(int index) {
    if (index != upperIndex) owner->changeRequests |= 4;
    upperIndex = index;
    upperValue = levelValue(index);
}

// Unlike the index setters, this raises the request even when nothing moves.
void PropertyRole::resetRange() {
    lowerIndex = 0;
    upperIndex = levelCount() + 1;
    lowerValue = -HUGE_VAL;
    upperValue = HUGE_VAL;
    side = 1;
    owner->changeRequests |= 4;
}

// Side 1 shows the values between the limits, any other side those outside them; see isShown.
void PropertyRole::setColorMode(int newSide) {
    if (newSide != side) owner->changeRequests |= 4;
    side = newSide;
}

// Colour changes matter to the display only while it colours by property; otherwise these two
// request bits are left alone.
void PropertyRole::markColorsIfShown() {
    if (owner->display && owner->display->colorMode == kColorByProperty) owner->changeRequests |= 2 | 0x10;
}

void PropertyRole::setColorStart(int start) {
    if (start == colorStart) return;
    colorStart = start;
    markColorsIfShown();
}

void PropertyRole::setColorStep(int step) {
    if (step == colorStep) return;
    colorStep = step;
    markColorsIfShown();
}

// ---------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------

void PropertyRole::loadColorTable(const char* name) {
    std::string used = name != nullptr ? name : "defaults";
    int status = 0;
    loadColorFile(kColorKindProperty, used, colorTable, kColorTableSize, status);
    colorFile = used;
    owner->changeRequests |= 4;
    markColorsIfShown();
}

// Copies the whole table, so the caller's array need not outlive the call.
void PropertyRole::setColorTable(const RgbColor table[kColorTableSize]) {
    for (int i = 0; i < kColorTableSize; ++i) colorTable[i] = table[i];
    owner->changeRequests |= 4;
    markColorsIfShown();
}

void PropertyRole::resetColorTable() {
    loadColorTable("defaults");
    int step = 1;
    int start = 1;
    if (gScatterHooks.spreadColors != nullptr) gScatterHooks.spreadColors(levelCount() + 1, kColorTableSize, &step, &start);
    colorStep = step;
    colorStart = start;
}

// The start counts from 1, so start 1 and step 1 map class 0 to entry 0. The remainder wraps past
// the table's end, and since it keeps the sign of the dividend, a negative step can give a
// negative index: start 1, step -1, class 2 gives -2, moved to the second entry from the end.
int PropertyRole::colorIndex(int k) const {
    int index = (k * colorStep + colorStart - 1) % kColorTableSize;
    return index < 0 ? index + kColorTableSize : index;
}

// Counts the levels not above the value, which needs them in ascending order. For levels 10, 20,
// 30: 5 gives 0, 10 gives 1, 25 gives 2 and 30 gives 3, so a value equal to a level belongs to the
// class above it.
int PropertyRole::levelClass(double value) const {
    int k = 0;
    for (double level : levels) {
        if (level > value) return k < kMaxLevels ? k : kMaxLevels;
        ++k;
    }
    return k;
}

// Null values are shown whichever side is set. The limits count as shown on both sides, and with
// both ends open the outside choice hides every finite value.
int PropertyRole::isShown(double value) const {
    if (isNullValue(value)) return 1;
    if (side == 1) return lowerValue <= value && value <= upperValue ? 1 : 0;
    return value <= lowerValue || value >= upperValue ? 1 : 0;
}

// The null test comes first so that nulls are grey in both modes and never reach the classes.
// Example with levels 10, 20, 30, step 3 and start 1: 25 is class 2, and 2 * 3 + 1 - 1 picks entry
// 6 in a table of more than 6 colours.
RgbColor PropertyRole::valueColor(double value) const {
    if (isNullValue(value)) return kNullGrey;
    if (continuous) {
        return gScatterHooks.gridColorAt != nullptr ? gScatterHooks.gridColorAt(static_cast<float>(value))
                                                    : RgbColor{0, 0, 0};
    }
    return colorTable[colorIndex(levelClass(value))];
}
