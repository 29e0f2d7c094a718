// Record lines of scattered-data files: a "#" header claimed by the column roles, then every
// record made a point, written back into its line and read again.
#include <cstdio>
#include <string>

#include "data/data_header.h"
#include "data/sv_error.h"
#include "data/tokenizer.h"
#include "fuzz/support/fuzz_input.h"
#include "scatter/model_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".dat");
    if (path == nullptr) return 0;
    FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) return 0;
    clearErrors();
    int firstDataChar = 0;
    DataHeaderPtr header = parseDataHeader(stream, path, 25, &firstDataChar);
    if (!header) {
        std::fclose(stream);
        return 0;
    }
    ModelData model;
    model.setPath(path);
    model.fileKind = 25;
    // Every column is asked for as a Z column, so that no selection list is needed.
    std::string requested;
    for (const FieldDef& field : header->fields) requested += "\"" + field.name + "\" ";
    model.header = std::move(header);
    if (model.claimColumns(requested.c_str(), nullptr, nullptr) == 7) {
        model.initLines();
        std::string line(1, static_cast<char>(firstDataChar));
        RecordSplit record;
        RecordLineId lineName;
        IdNode* hint = nullptr;
        for (int c = std::fgetc(stream);; c = std::fgetc(stream)) {
            if (c != EOF && c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            if (!line.empty() && line[0] != '#') {
                record.split(line, model.isFixedFormat());
                if (DataPoint* point = model.parseRecord(record, lineName, hint)) {
                    DataLine* owner = new DataLine(&model, lineName.present ? lineName.text.c_str() : nullptr);
                    model.lines->append(owner);
                    owner->appendPoint(point);
                    point->edited = 1;
                    model.rewriteRecord(*point, line);
                    record.split(line, model.isFixedFormat());
                    DataPoint::destroy(model.parseRecord(record, lineName, hint));
                }
            }
            line.clear();
            if (c == EOF) break;
        }
    }
    std::fclose(stream);
    return 0;
}
