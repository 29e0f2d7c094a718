// Walks over a model's ring of lines, for the drawing and its preparation.
#pragma once

#include "scatter/data_point.h"

// Visits every line from the first up to the end sentinel, stopping at a line without a
// point list.
template <class Visit>
void forEachLine(DataLine* lines, Visit visit) {
    if (lines == nullptr) return;
    for (DataLine* line = lines->next; line != lines && !line->isSentinel(); line = line->next) {
        if (line->points == nullptr) break;
        visit(*line);
    }
}
