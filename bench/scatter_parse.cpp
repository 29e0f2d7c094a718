// Parsing the records of a scattered-data file: 1,000,000 record lines in memory (x, y, z in
// UTM-sized metres, a line id changing every 1,000 records, two more real columns), each
// split once and made a point with its records (ModelData::parseRecord), beside a plain
// parse of the same lines that reads every number with std::from_chars, in the same run;
// once into a model whose record memory is warm and once into a new model. A last
// benchmark adds runs of one id to an id list of 1,000 ids.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "data/data_header.h"
#include "data/tokenizer.h"
#include "scatter/id_list.h"
#include "scatter/model_data.h"

namespace {

constexpr int kRecords = 1000000;
constexpr int kRunLength = 1000;

const std::vector<std::string>& recordLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> made;
        made.reserve(kRecords);
        char line[160];
        for (int i = 0; i < kRecords; ++i) {
            int well = i / kRunLength;
            std::snprintf(line, sizeof line, "%.2f %.2f %.2f WELL-%04d %.3f %.4f\n", 512000.0 + (i % 997) * 3.25,
                          6201000.0 + (i % 1013) * 2.5, -1200.0 - (i % kRunLength) * 0.75, well, 0.1 * (i % 500),
                          2.5 + (i % 77) * 0.01);
            made.emplace_back(line);
        }
        return made;
    }();
    return lines;
}

// The model a .dat file of these columns becomes.
std::unique_ptr<ModelData> recordModel() {
    auto model = std::make_unique<ModelData>();
    model->setPath("bench.dat");
    model->fileKind = 25;
    model->header = newDataHeader();
    model->header->type = 25;
    const char* names[] = {"x", "y", "z", "lineid", "porosity", "density"};
    for (int i = 0; i < 6; ++i) addFieldDef(*model->header, names[i], i + 1, i == 3 ? -2 : -1);
    if (model->claimColumns("\"z\"", nullptr, nullptr) != 7) std::abort();
    return model;
}

// Splits and parses every line into a point of the model; the points are kept.
void parseAll(ModelData& model, std::vector<DataPoint*>& points) {
    RecordSplit record;
    RecordLineId lineName;
    IdNode* hint = nullptr;
    for (const std::string& line : recordLines()) {
        record.split(line, 0);
        points.push_back(model.parseRecord(record, lineName, hint));
    }
}

// The parse itself: one model whose pool keeps its memory from one pass to the next, as a
// model does when its records are read again.
void BM_ScatterParseRecords(benchmark::State& state) {
    auto model = recordModel();
    std::vector<DataPoint*> points;
    points.reserve(kRecords);
    // A first pass outside the timing brings the pool's memory in.
    parseAll(*model, points);
    for (DataPoint* point : points) DataPoint::destroy(point);
    points.clear();
    for (auto _ : state) {
        parseAll(*model, points);
        benchmark::DoNotOptimize(points.back());
        state.PauseTiming();
        for (DataPoint* point : points) DataPoint::destroy(point);
        points.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ScatterParseRecords)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same with a new model every time: the records' memory is touched for the first time
// (what a first load of a file pays).
void BM_ScatterParseRecordsNewModel(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto model = recordModel();
        std::vector<DataPoint*> points;
        points.reserve(kRecords);
        state.ResumeTiming();
        parseAll(*model, points);
        benchmark::DoNotOptimize(points.back());
        state.PauseTiming();
        for (DataPoint* point : points) DataPoint::destroy(point);
        model.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ScatterParseRecordsNewModel)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: every token of every line found by hand and every number read by
// from_chars into a plain array.
void BM_PlainFromChars(benchmark::State& state) {
    const std::vector<std::string>& lines = recordLines();
    std::vector<double> values(static_cast<size_t>(kRecords) * 5);
    for (auto _ : state) {
        size_t out = 0;
        for (const std::string& line : lines) {
            const char* p = line.data();
            const char* end = p + line.size();
            int column = 0;
            while (p < end) {
                while (p < end && (*p == ' ' || *p == '\n')) ++p;
                const char* start = p;
                while (p < end && *p != ' ' && *p != '\n') ++p;
                if (p == start) break;
                if (column != 3) std::from_chars(start, p, values[out++]);
                ++column;
            }
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PlainFromChars)->Unit(benchmark::kMillisecond)->Iterations(5);

// Runs of one id into a list of 1,000 ids: each add after the first of a run finds its node
// without a walk.
void BM_IdListRuns(benchmark::State& state) {
    std::vector<std::string> ids;
    for (int i = 0; i < 1000; ++i) ids.push_back("WELL-" + std::to_string(1000 + i));
    for (auto _ : state) {
        IdList list;
        list.init();
        for (const std::string& id : ids) list.add(id.c_str(), 0, 1);
        for (const std::string& id : ids) {
            for (int n = 0; n < 1000; ++n) list.add(id.c_str(), 0, 1);
        }
        benchmark::DoNotOptimize(list.count);
    }
    state.SetItemsProcessed(state.iterations() * 1000 * 1000);
}
BENCHMARK(BM_IdListRuns)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
