// Point and line nodes: the records a point is made with, the rings of points and lines,
// copies that share nothing, and the pool every record comes from.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scatter/line_tube.h"
#include "scatter/model_data.h"
#include "scatter_test_support.h"

namespace {

using scattertest::Column;
using scattertest::makeModel;
using scattertest::parseLine;

// A model with every kind of role: x, y, z, a feature, a symbol attribute, time, a disk and
// an unclaimed real and text column.
std::unique_ptr<ModelData> modelWithEveryRole() {
    // Fields of a record follow this column order, so the copy tests put ten values on a line.
    // Extra and note are claimed by no role and share the unclaimed record: slot 1 is the note,
    // whose text those tests read.
    auto model = makeModel("roles.dat", {{"x"}, {"y"}, {"z"}, {"lineid", -2}, {"featureid", -2}, {"comment", -2},
                                         {"time"}, {"axislenmin"}, {"extra"}, {"note", -2}});
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so does
    // not compile in a function that returns one.
    EXPECT_EQ(model->claimColumns("\"z\"", nullptr, nullptr), 7);
    return model;
}

// Names the records a point has, in the fixed order of the calls below, skipping null ones. The
// expected strings in the test must keep the same order, since they are compared as whole text.
std::string recordsOf(const DataPoint* point) {
    std::string text;
    auto mark = [&](const void* record, const char* name) {
        if (record != nullptr) text += std::string(text.empty() ? "" : " ") + name;
    };
    mark(point->coordinates, "coordinates");
    mark(point->feature, "feature");
    mark(point->property, "property");
    mark(point->symbol, "symbol");
    mark(point->time, "time");
    mark(point->unclaimed, "unclaimed");
    mark(point->disk, "disk");
    mark(point->vector, "vector");
    return text;
}

TEST(DataPoint, MakesTheRecordsOfTheMaskAndTheModelsRoles) {
    auto model = modelWithEveryRole();
    auto plain = makeModel("plain.dat", {{"x"}, {"y"}, {"z"}});
    ASSERT_EQ(plain->claimColumns(nullptr, nullptr, nullptr), 7);
    struct Case {
        ModelData* model;
        // With 1 a record is made where the model has a column for it. With 0 the plain model also
        // gets feature, property, symbol and time, while unclaimed and disk still depend on the
        // model's columns.
        int follow;
        // Narrows the choice further, whatever follow says: coordinates and time out of the full
        // model leave just those two.
        unsigned mask;
        const char* records;
    } cases[] = {
        {model.get(), 1, kRecordAll, "coordinates feature symbol time unclaimed disk"},
        {model.get(), 0, kRecordAll, "coordinates feature property symbol time unclaimed disk"},
        {plain.get(), 1, kRecordAll, "coordinates"},
        {plain.get(), 0, kRecordAll, "coordinates feature property symbol time"},
        {model.get(), 1, kRecordCoordinates | kRecordTime, "coordinates time"},
        {model.get(), 0, kRecordUnclaimed | kRecordGlyphs, "unclaimed disk"},
    };
    for (const Case& c : cases) {
        // The 2 is the number of Z values, which the coordinates record reports as zCount, so
        // indices 0 and 1 are valid below.
        DataPoint* point = DataPoint::create(c.model, 2, c.follow, c.mask);
        EXPECT_EQ(recordsOf(point), c.records) << "follow " << c.follow << " mask " << c.mask;
        EXPECT_EQ(point->flags, 0xffffu);
        EXPECT_EQ(point->fileOffset, -1);
        EXPECT_EQ(point->edited, 0);
        // A mask without kRecordCoordinates leaves this pointer null, as in the last case.
        if (point->coordinates != nullptr) {
            EXPECT_EQ(point->coordinates->zCount, 2);
            // 1e20 marks a missing value, so a new point has no position until one is written.
            EXPECT_EQ(point->coordinates->x, 1e20);
            EXPECT_EQ(point->coordinates->zValues[1].value, 1e20);
            EXPECT_EQ(point->coordinates->zValues[1].flags, 0xffff);
        }
        if (point->disk != nullptr) {
            EXPECT_EQ(point->disk->values[7], 1e20);
        }
        // Destroyed in each round, because the count after the loop expects none of the model's
        // blocks to be still out.
        DataPoint::destroy(point);
    }
    EXPECT_EQ(model->pool.blocksInUse(), 0u) << "every record went back to the pool";
}

TEST(DataLine, RingsOfPointsAndLines) {
    auto model = makeModel("lines.dat", {{"x"}, {"y"}, {"z"}, {"lineid", -2}});
    ASSERT_EQ(model->claimColumns(nullptr, nullptr, nullptr), 7);
    model->initLines();
    DataLine* empty = new DataLine(model.get(), "E");
    model->lines->append(empty);
    // The ring runs from a head node through the points to a sentinel tail. For an empty line
    // firstPoint and lastPoint answer null instead of handing out that sentinel; endPoint does
    // return it.
    EXPECT_EQ(empty->points->countPoints(), 0) << "head.next is the tail";
    EXPECT_EQ(empty->lastPoint(), nullptr);
    EXPECT_EQ(empty->firstPoint(), nullptr);
    ASSERT_NE(empty->endPoint(), nullptr) << "an empty line still has its sentinel";
    EXPECT_TRUE(empty->endPoint()->isSentinel());

    // The fourth field names the line, and the parsed point comes back already linked to it
    // through its line pointer.
    DataPoint* a = parseLine(*model, "1 2 3 A");
    DataPoint* b = parseLine(*model, "4 5 6 a");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    DataLine* lineA = a->line;
    lineA->appendPoint(DataPoint::create(model.get(), 1, 1, kRecordAll));
    EXPECT_EQ(lineA->points->countPoints(), 2);
    EXPECT_EQ(lineA->lastPoint()->indexInLine(), 1);
    EXPECT_EQ(a->indexInLine(), 0);

    // Searching from the list head covers the whole ring, because the search begins at the node
    // after the one it is called on.
    EXPECT_EQ(model->lines->find("A"), lineA);
    EXPECT_EQ(model->lines->find("a"), b->line) << "byte comparison: A and a are two lines";
    EXPECT_EQ(lineA->find("A"), nullptr) << "the search starts after the given line";
    EXPECT_EQ(model->lines->find(nullptr), nullptr);
    // Indices count from 0 in the order of appending and leave out the head: E is 0, A is 1, a is
    // 2.
    EXPECT_EQ(empty->index(), 0);
    EXPECT_EQ(lineA->index(), 1);
    EXPECT_EQ(b->line->index(), 2);
}

TEST(DataPoint, NextVisibleSkipsMissingValuesToTheEnd) {
    auto model = makeModel("visible.dat", {{"x"}, {"y"}, {"a"}, {"b"}});
    ASSERT_EQ(model->claimColumns("\"a\" \"b\"", nullptr, nullptr), 7);
    model->initLines();
    DataLine* line = new DataLine(model.get(), "L");
    model->lines->append(line);
    // Z value 0 reads 5, 6, missing down the three records, and Z value 1 reads missing, missing,
    // 7.
    const char* records[] = {"1 1 5 1e20", "2 2 6 1e20", "3 3 1e20 7"};
    for (const char* text : records) {
        RecordSplit record;
        record.split(text, 0);
        RecordLineId name;
        IdNode* hint = nullptr;
        line->appendPoint(model->parseRecord(record, name, hint));
    }
    DataPoint* first = line->firstPoint();
    // The search includes the point it starts from, so a point that has the value returns itself.
    EXPECT_EQ(first->nextVisible(0), first);
    EXPECT_EQ(first->nextVisible(1), line->lastPoint());
    EXPECT_EQ(line->lastPoint()->nextVisible(0), nullptr) << "the remaining points all miss Z value 0";
}

TEST(DataLine, CopySharesNothingWithItsSource) {
    auto model = modelWithEveryRole();
    DataPoint* point = parseLine(*model, "1 2 3 W1 F1 \"a long comment\" 4.5 2 9.5 \"some note\"");
    ASSERT_NE(point, nullptr);
    DataLine* source = point->line;
    // A second point makes first and last differ; with one point the snapshot check below could
    // not tell which point the copy follows.
    source->appendPoint(DataPoint::copyOf(*point, kRecordAll));
    source->snapshot = new PointSnapshot(source->lastPoint());
    source->tube = new LineTube();
    // Highlight flag and highlight record are both set on the source, so that the 0 and the null
    // found in the copy mean they were left out.
    point->coordinates->zValues[0].highlighted = 1;
    point->setExtra(7, 8);

    DataLine* copy = DataLine::copyOf(*source);
    EXPECT_EQ(copy->tube, nullptr) << "the tube is not copied";
    ASSERT_NE(copy->snapshot, nullptr);
    EXPECT_EQ(copy->snapshot->point, copy->lastPoint()) << "the snapshot follows the copied point";
    EXPECT_STREQ(copy->name.get(), "W1");
    // Equal text at a different address shows that the copy has storage of its own; the symbol and
    // unclaimed texts are checked the same way.
    EXPECT_NE(copy->name.get(), source->name.get());
    DataPoint* copied = copy->firstPoint();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->line, copy);
    EXPECT_NE(copied->symbol, point->symbol);
    EXPECT_STREQ(copied->symbol->text(kSlotComment), "a long comment");
    EXPECT_NE(copied->symbol->text(kSlotComment), point->symbol->text(kSlotComment));
    EXPECT_STREQ(copied->unclaimed->slots[1].text, "some note");
    EXPECT_NE(copied->unclaimed->slots[1].text, point->unclaimed->slots[1].text);
    EXPECT_EQ(copied->coordinates->zValues[0].highlighted, 0) << "highlights are not copied";
    EXPECT_EQ(copied->coordinates->zValues[0].highlightRecord, nullptr);

    // Each freed apart from the other: the survivor reads every record (the sanitizer
    // build poisons freed pool blocks).
    source->clear();
    EXPECT_STREQ(copied->feature->name.get(), "F1");
    EXPECT_STREQ(copied->unclaimed->slots[1].text, "some note");
    EXPECT_EQ(copied->time->value, 4.5f);
    DataLine* again = DataLine::copyOf(*copy);
    delete copy;
    EXPECT_STREQ(again->firstPoint()->symbol->text(kSlotComment), "a long comment");
    delete again;
    // The copies were never appended to the model's list, so they are deleted by hand above, and
    // this call frees just the lines still in the ring. Both must happen before the pool can count
    // 0.
    model->lines->destroyAll();
    model->lines = nullptr;
    EXPECT_EQ(model->pool.blocksInUse(), 0u);
}

TEST(DataPoint, AssignCopiesValuesIntoExistingRecords) {
    auto model = modelWithEveryRole();
    DataPoint* from = parseLine(*model, "1 2 3 W1 F1 c1 4.5 2 9.5 n1");
    DataPoint* to = parseLine(*model, "7 8 9 W2 F2 c2 1.5 3 2.5 n2");
    // These three differ from what a new point starts with (-1, 0 and 0xffff), so finding them in
    // the target proves they were copied.
    from->fileOffset = 120;
    from->edited = 1;
    from->flags = 4;
    to->coordinates->zValues[0].highlighted = 1;
    to->assign(*from, kRecordAll, model.get());
    EXPECT_EQ(to->coordinates->x, 1.0);
    EXPECT_EQ(to->coordinates->zValues[0].value, 3.0);
    EXPECT_EQ(to->coordinates->zValues[0].highlighted, 0);
    EXPECT_STREQ(to->feature->name.get(), "F1");
    EXPECT_STREQ(to->unclaimed->slots[1].text, "n1");
    EXPECT_EQ(to->disk->values[0], 2.0);
    EXPECT_EQ(to->fileOffset, 120);
    EXPECT_EQ(to->edited, 1);
    EXPECT_EQ(to->flags, 4u);
    // The line pointer is taken over as well: the target was parsed into W2 and now refers to the
    // line of W1.
    EXPECT_EQ(to->line, from->line);

    DataPoint* masked = parseLine(*model, "10 11 12 W3 F3 c3 0.5 1 1 n3");
    masked->assign(*from, kRecordCoordinates, model.get());
    EXPECT_EQ(masked->coordinates->y, 2.0);
    EXPECT_STREQ(masked->feature->name.get(), "F3") << "records outside the mask stay";
}

TEST(DataPoint, SetExtraKeepsTheColourBeforeTheHighlight) {
    DataPoint* point = DataPoint::create(nullptr, 2, 0, kRecordCoordinates);
    // setExtra works on the Z value that current selects, here index 1, which is why value 0 still
    // has no highlight record at the end.
    point->coordinates->current = 1;
    ZValue& value = point->coordinates->zValues[1];
    value.color[0] = 10;
    value.color[1] = 20;
    value.color[2] = 30;
    point->setExtra(100, 200);
    ASSERT_NE(value.highlightRecord, nullptr);
    // Stands for the highlight's own colour. The second setExtra replaces the two numbers but must
    // not save this 255 over the 10 kept by the first call.
    value.color[0] = 255;
    point->setExtra(101, 201);
    EXPECT_EQ(value.highlightRecord->first, 101);
    EXPECT_EQ(value.highlightRecord->second, 201);
    EXPECT_EQ(value.highlightRecord->color[0], 10) << "the saved colour is the one before the first highlight";
    EXPECT_EQ(value.highlightRecord->color[2], 30);
    EXPECT_EQ(point->coordinates->zValues[0].highlightRecord, nullptr);
    DataPoint::destroy(point);
}

TEST(RecordPool, ReusesBlocksAndGrowsItsChunks) {
    RecordPool pool;
    std::vector<void*> blocks;
    for (int i = 0; i < 5000; ++i) blocks.push_back(pool.take(40));
    EXPECT_EQ(pool.blocksInUse(), 5000u);
    for (size_t i = 1; i < blocks.size(); ++i) {
        ASSERT_NE(blocks[i], blocks[i - 1]);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % 16, 0u) << "blocks are aligned for any record";
    }
    void* freed = blocks[17];
    pool.give(freed, 40);
    // Requests of 33 and 40 bytes share a size class. Taking the block again also puts blocks[17]
    // back in use, so the final loop gives it back once and not twice.
    EXPECT_EQ(pool.take(33), freed) << "a freed block of the same size class comes back first";
    void* large = pool.take(5000);
    // Writing all 5000 bytes lets a sanitizer build catch a block shorter than was asked for.
    std::memset(large, 1, 5000);
    pool.give(large, 5000);
    for (void* block : blocks) pool.give(block, 40);
    EXPECT_EQ(pool.blocksInUse(), 0u);
}

}  // namespace
