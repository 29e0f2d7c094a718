// A canonical text of a data model, for tests that compare models before and after edits:
// every line in order with its name and points (coordinates, Z values, every role value),
// the id lists with their counts and shown flags, the feature colour counters and the
// value count. Two models with the same dump hold the same data. Header only.
#pragma once

#include <cstdio>
#include <string>

#include "scatter/glyph_roles.h"
#include "scatter/id_list.h"
#include "scatter/model_data.h"
#include "scatter/point_records.h"

namespace testsupport {

// Seventeen significant digits tell any two different finite doubles apart, so a change in the
// last bit shows in the dump. Floats and ints widen to double without loss. The longest result,
// such as a negative number with a three-digit exponent, takes 25 characters and fits the buffer.
inline void dumpNumber(std::string& out, double value) {
    char text[40];
    std::snprintf(text, sizeof text, " %.17g", value);
    out += text;
}

// A null text gives the bare word none, which stays distinct from a text that reads "none", since
// that one is quoted.
inline void dumpText(std::string& out, const char* text) {
    out += text != nullptr ? " \"" + std::string(text) + "\"" : std::string(" none");
}

// A role the point lacks adds nothing, so gaining or losing a role changes the dump even where its
// values are zero.
inline void dumpPoint(std::string& out, const DataPoint& p) {
    out += "  point";
    if (const PointCoordinates* c = p.coordinates) {
        dumpNumber(out, c->x);
        dumpNumber(out, c->y);
        dumpNumber(out, c->z);
        for (int i = 0; i < c->zCount; ++i) {
            dumpNumber(out, c->zValues[i].value);
            // The stored value is written even when it is marked missing: a missing 0 reads " 0m".
            // Two models that differ just in the mark therefore differ in the dump.
            out += c->zValues[i].missing ? "m" : "";
        }
    }
    if (const PointFeature* f = p.feature) {
        out += " feature";
        dumpText(out, f->name.get());
        dumpNumber(out, f->color);
    }
    if (p.property != nullptr) dumpNumber(out, p.property->value);
    if (p.time != nullptr) dumpNumber(out, p.time->value);
    if (const PointSymbol* s = p.symbol) {
        out += " symbol";
        for (int i = 0; i < 11; ++i) dumpText(out, s->texts[i].get());
        for (float v : s->floats) dumpNumber(out, v);
        for (double v : s->doubles) dumpNumber(out, v);
        for (int v : s->integers) dumpNumber(out, v);
    }
    if (const PointUnclaimed* u = p.unclaimed) {
        out += " unclaimed";
        for (int i = 0; i < u->count; ++i) {
            const UnclaimedSlot& slot = u->slots[i];
            // An absent slot still writes a dash, so the values after it keep their places and a
            // value that moved to another slot is noticed.
            if (!slot.present) out += " -";
            else if (slot.kind == 2) dumpText(out, slot.text);
            else if (slot.kind == 1) dumpNumber(out, slot.integer);
            else dumpNumber(out, slot.real);
        }
    }
    if (const PointVector* v = p.vector) {
        out += " vector";
        for (double e : v->ends) dumpNumber(out, e);
        dumpNumber(out, v->lengthPercent);
    }
    if (const PointFourCorner* f = p.fourCorner) {
        out += " cell";
        for (double e : f->corners) dumpNumber(out, e);
    }
    out += "\n";
}

// A null list writes nothing, while an empty one writes its title and total, so the two can be
// told apart. A hidden id named A with count 3 reads "A":3h, with the name in quotes.
inline void dumpIdList(std::string& out, const char* title, const IdList* list) {
    if (list == nullptr) return;
    out += title;
    for (IdNode* node = list->first(); node != list->sentinel(); node = node->next) {
        dumpText(out, node->name.get());
        out += ":" + std::to_string(node->count) + (node->shown ? "" : "h");
    }
    out += " total " + std::to_string(list->count) + "\n";
}

// Writes values and no addresses, so models built separately can be compared. Lines and points
// come in their linked order, which makes a mere reordering count as a difference.
inline std::string dumpDataModel(const ModelData& model) {
    std::string out;
    if (model.lines != nullptr) {
        // The lines form a ring whose head holds no data: the walk starts after the head and stops
        // on coming back to it or on a sentinel.
        for (DataLine* line = model.lines->next; line != model.lines && !line->isSentinel(); line = line->next) {
            out += "line";
            dumpText(out, line->name.get());
            out += line->shown ? "\n" : " hidden\n";
            for (DataPoint* p = line->firstPoint(); p != nullptr && !p->isSentinel(); p = p->next) dumpPoint(out, *p);
        }
    }
    dumpIdList(out, "lineids", model.lineIds.get());
    dumpIdList(out, "featureids", model.featureIds.get());
    dumpIdList(out, "faultblocks", model.faultBlocks.get());
    if (model.feature) {
        out += "colours";
        // Colour numbers start at 1 and the last is kFeatureColorCount itself, so useCounts needs
        // one entry more than that. Unused colours are skipped to keep the text short.
        for (int i = 1; i <= kFeatureColorCount; ++i) {
            if (model.feature->useCounts[i] != 0) out += " " + std::to_string(i) + ":" + std::to_string(model.feature->useCounts[i]);
        }
        out += "\n";
    }
    out += "values " + std::to_string(model.valueCount) + "\n";
    return out;
}

}  // namespace testsupport
