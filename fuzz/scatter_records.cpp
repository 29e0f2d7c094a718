// Record lines of scattered-data files: the file read a chunk at a time gives the lines its
// whole text gives; a "#" header claimed by the column roles, then every record made a
// point, written back into its line and read again.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/data_header.h"
#include "data/sv_error.h"
#include "data/tokenizer.h"
#include "fuzz/support/fuzz_input.h"
#include "scatter/model_data.h"
#include "scatter/record_lines.h"

namespace {

// The file read in chunks of a size the input chooses, from a stamp size that may be short,
// against the whole text: a difference in a line, its offset or the kept text ends the run.
void compareChunkedLines(const char* path, const uint8_t* data, size_t size) {
    const char* whole = reinterpret_cast<const char*>(data);
    const size_t chunk = size > 0 ? data[0] % 61 + 1 : 1;
    for (bool lone : {false, true}) {
        FILE* stream = std::fopen(path, "rb");
        if (stream == nullptr) return;
        SourceText kept;
        FileLineReader chunked(stream, kept, size / 2, lone, chunk);
        SourceReader reference(whole, size, 0, lone);
        const char *text = nullptr, *expected = nullptr;
        size_t length = 0, expectedLength = 0;
        int64_t offset = 0, expectedOffset = 0;
        for (;;) {
            const bool got = chunked.next(text, length, offset);
            const bool want = reference.next(expected, expectedLength, expectedOffset);
            if (got != want) std::abort();
            if (!got) break;
            if (length != expectedLength || offset != expectedOffset || std::memcmp(text, expected, length) != 0)
                std::abort();
        }
        std::fclose(stream);
        if (chunked.failed() || kept.size() != size || (size > 0 && std::memcmp(kept.data(), whole, size) != 0))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".dat");
    if (path == nullptr) return 0;
    compareChunkedLines(path, data, size);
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
