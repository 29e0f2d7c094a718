// Reading the record lines of a data file into a model, and writing a model back.
//
// Reading takes the file's text once and keeps it with the model: every record line is
// split once and made a point (the line id of consecutive records decides the lines), and
// every point keeps the offset of its record. Saving writes the header anew and every point
// in ring order: an unedited point copies its record from the kept text unchanged, an
// edited one has its roles' columns rewritten; records that became no point go back where
// they stood. The kept text, not the file, is the source: another program may change,
// replace or remove the file while the data set is shown, and the data set can still be
// written under any name (over its own changed file only when the user allows). The new file
// is written whole before it takes the target's place (data/replacing_file.h: beside the
// target and renamed over it, or over the target itself where its directory takes no new
// file or the file has other names), and only then does the model follow it. Every line
// written anew (the header, records made or rewritten, a last record without a line end)
// ends as the file's records do.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "data/held_files.h"
#include "data/header_writer.h"
#include "data/paths.h"
#include "data/replacing_file.h"
#include "data/tokenizer.h"
#include "platform/program_lines.h"
#include "scatter/model_data.h"
#include "scatter/record_lines.h"
#include "scatter/scatter_hooks.h"
#include "data/input_file.h"

namespace {

// The record without its line end ("\n" or "\r\n").
size_t contentLength(const char* text, size_t length) {
    if (length > 0 && text[length - 1] == '\n') --length;
    if (length > 0 && text[length - 1] == '\r') --length;
    return length;
}

// A line that holds nothing but blanks, tabs and its line end.
bool isBlankLine(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

// What the user is told when the new file cannot be put in place of the target: the
// file and why. A refused permission keeps the command's own words.
std::string writeFailure(const ReplacingFile& output, const std::string& target, int code) {
    // What stands at the name is no file: said as every writer says it.
    // What stands at the name is no file, or its folder is not there: said as every writer
    // says it.
    if (const std::string refusal = output.refusalText(); !refusal.empty()) return refusal;
    const std::string name = getBaseName(target);
    if (code == 0) code = output.failureCode() != 0 ? output.failureCode() : EIO;
    std::string text;
    if (code == EACCES || code == EPERM || code == EROFS) {
        text = "Error: no write permission~for " + name;
    } else {
        text = "Error: " + name + "~not saved:~" + std::strerror(code) + ".";
    }
    // A refusal elsewhere than at the target (its directory, the temporary directory).
    std::string where = output.failedPath();
    if (where.empty() && output.writesInPlace()) where = getDirectoryPart(output.temporaryPath().c_str());
    if (!where.empty() && getBaseName(where) != name) text += "~(" + where + ")";
    if (!output.keptCopy().empty()) text += "~Its earlier content is~kept in " + output.keptCopy() + ".";
    return text;
}

bool sameStampContent(const PlatformFileStamp& a, const PlatformFileStamp& b) {
    return a.size == b.size && a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

// Writes a block; false when the file refused it.
bool put(FILE* target, const char* text, size_t length) {
    return length == 0 || std::fwrite(text, 1, length, target) == length;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

int ModelData::readRecords() {
    scatterLogFileOpen(path.c_str(), "rb");
    FILE* file = openInputFile(path, "rb");
    if (file == nullptr) {
        scatterBeep();
        return kDataUnreadable;
    }
    scatterSetCursorShape(21);
    scatterShowPrompt(0, scatterFitMessageText(getBaseName(path)) + ":~Reading...");
    hasSourceStamp = platformFileStamp(file, &sourceStamp);
    // No other writer takes the file from here on; the set itself saves back into it.
    holdReadStream(file, path, HeldFile::DataSet, this);
    initLines();
    rejectedRecords.clear();
    readBoxValid_ = false;

    // A LAS file's header is not made of "#" lines: its records begin after the line that
    // opens the data section ("~A") and end at the next line that opens a section (LAS 3.0
    // files carry further blocks of other columns). The lines around the records are kept as
    // lines that carry no point, so that a save puts them back where they stood. Well logs
    // end their lines as the system that wrote them does, a lone "\r" included.
    const bool las = isLasFile();
    enum class LasPart { Header, Records, After };
    LasPart lasPart = las ? LasPart::Header : LasPart::Records;
    // The text is kept: a save copies unedited records from it, whatever becomes of the file.
    // It is read a chunk at a time, and each chunk's records are parsed while the chunk is
    // still in the cache.
    sourceTextOffset = 0;
    sourceLeadText.clear();
    const size_t expectedSize =
        hasSourceStamp && sourceStamp.size > 0 ? static_cast<size_t>(sourceStamp.size) : size_t{0};
    FileLineReader reader(file, sourceText, expectedSize, las);
    RecordSplit record;
    RecordLineId lineName;
    IdNode* hint = nullptr;
    const int fixed = isFixedFormat();
    const int zCount = coordinates ? coordinates->zCount : 0;
    DataLine* current = nullptr;
    // The data box is gathered on the way while every point is a plain place.
    double box[6] = {1e31, 1e31, 1e31, -1e31, -1e31, -1e31};
    bool boxAny = false;
    bool plainPlaces = true;
    // A free-format record is expected to hold a value for each column the header names.
    unevenRecords = UnevenRecords();
    timesBeyondRange = TimesBeyondRange();
    coordinatesNotFinite = CoordinatesNotFinite();
    // The x, y and z the program gave a file of four-corner cells or vectors are no columns
    // of its records.
    if (!fixed && header != nullptr) {
        for (size_t column = 0; column < header->fields.size(); ++column) {
            const int index = static_cast<int>(column);
            if (coordinates && ((index == coordinates->x && !coordinates->xFromFile) ||
                                (index == coordinates->y && !coordinates->yFromFile) ||
                                (index == coordinates->z && !coordinates->zFromFile)))
                continue;
            unevenRecords.columns = std::max(unevenRecords.columns, header->fields[column].first);
        }
    }
    recordColumns = unevenRecords.columns;
    int64_t lineNumber = 0;
    int64_t overlongLines = 0;
    const char* text = nullptr;
    size_t length = 0;
    int64_t offset = 0;
    while (reader.next(text, length, offset)) {
        ++lineNumber;
        if (lasPart == LasPart::Records && text[0] == '~') lasPart = LasPart::After;
        if (lasPart == LasPart::Header && !isBlankLine(text, length)) {
            if ((text[0] == '~' || text[0] == '#') && length > 1 && text[1] == 'A') lasPart = LasPart::Records;
            if (text[0] != '#') rejectedRecords.push_back({offset});
            continue;
        }
        if (lasPart == LasPart::After) {
            if (!isBlankLine(text, length)) rejectedRecords.push_back({offset});
            continue;
        }
        if (text[0] == '#' || isBlankLine(text, length)) continue;
        if (length > kLongestRecordLine) {
            // No record's values fill such a line: it is not split (a copy and a place for
            // each of its words) but kept as a line that carries no point.
            if (overlongLines++ == 0) {
                platformWriteProgramLinef("%s, line %lld: longer than %zu characters, more than a record holds; "
                                          "it is not read as a record",
                                          path.c_str(), static_cast<long long>(lineNumber), kLongestRecordLine);
            }
            rejectedRecords.push_back({offset});
            continue;
        }
        record.split(text, length, fixed);
        if (unevenRecords.columns > 0 && record.tokenCount() != static_cast<size_t>(unevenRecords.columns)) {
            if (unevenRecords.count++ == 0) {
                unevenRecords.firstLine = lineNumber;
                unevenRecords.firstValues = record.tokenCount();
            }
        }
        bool notFinite = false;
        DataPoint* point = parseRecord(record, lineName, hint, &notFinite);
        if (point == nullptr) {
            if (notFinite && coordinatesNotFinite.count++ == 0) coordinatesNotFinite.firstLine = lineNumber;
            rejectedRecords.push_back({offset});
            continue;
        }
        if (point->time != nullptr && !std::isfinite(point->time->value)) {
            point->time->value = kNullFloat;
            if (timesBeyondRange.count++ == 0) timesBeyondRange.firstLine = lineNumber;
        }
        const char* name = lineName.present ? lineName.text.c_str() : nullptr;
        if (current == nullptr || !current->name.has() || name == nullptr || std::strcmp(current->name.get(), name) != 0) {
            current = new DataLine(this, name);
            lines->append(current);
        }
        current->appendPoint(point);
        if (point->fourCorner != nullptr || point->vector != nullptr) {
            plainPlaces = false;
        } else if (plainPlaces && point->coordinates != nullptr && point->coordinates->extendBounds(box)) {
            boxAny = true;
        }
        valueCount += zCount;
        point->fileOffset = offset;
    }
    const bool readable = !reader.failed();
    std::fclose(file);
    if (overlongLines > 1)
        platformWriteProgramLinef("%s: %lld lines in all are longer than a record holds", path.c_str(),
                                  static_cast<long long>(overlongLines));
    if (!readable) {
        // The points of a file read in part are not kept either: the caller drops the model.
        sourceText.clear();
        scatterBeep();
        return kDataUnreadable;
    }
    readBoxValid_ = plainPlaces;
    readBoxAny_ = boxAny;
    std::copy(box, box + 6, readBox_);
    timeStamp = 0;
    if (hasSourceStamp) timeStamp = static_cast<uint32_t>(sourceStamp.modifiedSeconds);
    return kDataOk;
}

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

int64_t ModelData::writeRecord(const DataPoint& point, SourceReader* source, FILE* target, const std::string* templateLine,
                               SourceText* written, const char* lineEnd) {
    std::string line;
    // A record without a line end (the file's last) gets the one the file's records have.
    std::string ending = lineEnd;
    bool asItStands = false;
    if (source != nullptr && point.fileOffset >= 0) {
        const char* text = nullptr;
        size_t length = 0;
        if (!source->lineAt(point.fileOffset, text, length)) return -1;
        size_t content = contentLength(text, length);
        if (!point.edited) {
            // Copied as it stands, line end included; a last line gets one.
            line.assign(text, content);
            padToHeaderColumns(line);
            if (content == length) line += ending;
            else line.append(text + content, length - content);
            asItStands = true;
        } else {
            // An edited record keeps its line end ("\n", "\r\n" or a lone "\r").
            if (length > content) ending.assign(text + content, length - content);
            line.assign(text, content);
        }
    } else {
        // A record made in the program ends as the file's records do.
        if (templateLine != nullptr && !isFixedFormat()) line = *templateLine;
    }
    if (!asItStands) {
        rewriteRecord(point, line);
        line += ending;
    }
    if (!put(target, line.data(), line.size())) return -2;
    if (written != nullptr && !written->append(line.data(), line.size())) return -2;
    return static_cast<int64_t>(line.size());
}

namespace {

// The largest column position of a free-format header.
int headerColumnCount(const DataHeader& header) {
    int columns = 0;
    for (const FieldDef& field : header.fields) columns = std::max(columns, field.first);
    return columns;
}

}  // namespace

void ModelData::padToHeaderColumns(std::string& record) const {
    if (header == nullptr || isFixedFormat()) return;
    const int columns = headerColumnCount(*header);
    if (columns <= recordColumns) return;
    RecordSplit split;
    split.split(record, 0);
    for (size_t have = split.tokenCount(); have < static_cast<size_t>(columns); ++have) record += "\t\"\"";
}

const char* ModelData::recordLineEnd() const {
    const bool loneCarriageReturns = isLasFile();
    // The end of the line of text that starts at start ("" when it has none).
    auto endOf = [&](const char* text, size_t size, size_t start, size_t* next) -> const char* {
        for (size_t i = start; i < size; ++i) {
            if (text[i] == '\n') {
                *next = i + 1;
                return "\n";
            }
            if (text[i] != '\r') continue;
            if (i + 1 < size && text[i + 1] == '\n') {
                *next = i + 2;
                return "\r\n";
            }
            // A lone "\r" ends a line only in a well log.
            if (loneCarriageReturns) {
                *next = i + 1;
                return "\r";
            }
        }
        *next = size;
        return "";
    };
    // The first record's, past the "#" lines; else the first line's.
    const char* text = sourceText.data();
    const size_t size = sourceText.size();
    const char* first = "";
    for (size_t start = 0; start < size;) {
        size_t next = size;
        const char* end = endOf(text, size, start, &next);
        if (*end == '\0') break;
        if (start == 0) first = end;
        if (text[start] != '#') return end;
        start = next;
    }
    if (*first != '\0') return first;
    // No whole line kept past the header a save wrote (no records left): the header's, as
    // that save ended its lines.
    size_t next = 0;
    const char* lead = endOf(sourceLeadText.data(), sourceLeadText.size(), 0, &next);
    return *lead != '\0' ? lead : "\n";
}

bool ModelData::fileChangedSinceRead() const {
    PlatformFileStamp now;
    if (!hasSourceStamp || !platformPathStamp(filePath(), &now)) return false;
    if (!sameStampContent(now, sourceStamp)) return true;
    // The same size and time do not make the same file: another program may write it within
    // one tick of the file system's clock, or put its time back. The bytes tell.
    FILE* file = openInputFile(filePath(), "rb");
    if (file == nullptr) return false;
    const bool leadKept = sourceLeadText.size() == static_cast<size_t>(sourceTextOffset);
    std::vector<char> chunk(size_t{256} << 10);
    int64_t position = 0;
    const int64_t end = sourceTextOffset + static_cast<int64_t>(sourceText.size());
    bool same = true;
    for (;;) {
        const size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
        if (got == 0) break;
        if (position + static_cast<int64_t>(got) > end) {
            same = false;
            break;
        }
        for (size_t i = 0; i < got && same;) {
            const int64_t at = position + static_cast<int64_t>(i);
            size_t span = 0;
            if (at < sourceTextOffset) {
                span = std::min(got - i, static_cast<size_t>(sourceTextOffset - at));
                if (leadKept) same = std::memcmp(chunk.data() + i, sourceLeadText.data() + at, span) == 0;
            } else {
                span = got - i;
                same = std::memcmp(chunk.data() + i, sourceText.data() + (at - sourceTextOffset), span) == 0;
            }
            i += span;
        }
        position += static_cast<int64_t>(got);
        if (!same) break;
    }
    if (same && (std::ferror(file) || position != end)) same = false;
    std::fclose(file);
    return !same;
}

int ModelData::save(const char* newPath, int renew, std::string* reason, bool overwriteChanged, WriteNotice* notice) {
    // The set's own file is where it was read from, whatever the current directory is now.
    const bool ownFile = newPath == nullptr || *newPath == '\0' || isSamePath(newPath, filePath().c_str());
    const std::string target = ownFile ? filePath() : std::string(newPath);
    const std::string name = getBaseName(path);
    auto refuse = [&](int code, const std::string& why) {
        if (reason != nullptr) *reason = why;
        return code;
    };

    // The records are copied from the text as it was read, never from the file as it is
    // now: the file may have been changed or removed since. Writing over a file that
    // another program changed needs the user's word.
    const bool copies = editStatus != 2;
    if (copies && ownFile && !overwriteChanged && fileChangedSinceRead()) {
        return refuse(kDataUnreadable, "Error: " + name + "~changed since it was read.~Not saved.");
    }
    // The buffer outlives the file that writes through it.
    std::vector<char> outputBuffer(size_t{1} << 20);
    ReplacingFile output;
    if (!output.open(target)) {
        const int code = errno;
        return refuse(kDataNotWritable, writeFailure(output, target, code));
    }
    FILE* out = output.file();
    std::setvbuf(out, outputBuffer.data(), _IOFBF, outputBuffer.size());

    // Every line written anew ends as the file's records do: the header's lines, the records
    // made or rewritten, and the last line that had no line end. A lone "\r" (a well log's)
    // ends no header line for the header reader, so the header keeps "\n" there.
    const char* const lineEnd = recordLineEnd();
    const char* const headerLineEnd = std::strcmp(lineEnd, "\r") == 0 ? "\n" : lineEnd;
    bool written = header && putHeader(out, *header, target.c_str(), headerLineEnd) == 0;
    int writeError = written ? 0 : errno;
    int64_t position = std::ftell(out);
    // A model that follows the new file keeps its records as written, from here on.
    const int64_t recordsStart = position;
    SourceText recordsText;
    // With renew the records written are kept as the model's new text: room for as many as
    // it has now, so that they are seldom copied while they grow.
    if (renew && !recordsText.reserve(sourceText.size() + 1)) {
        written = false;
        writeError = ENOMEM;
    }
    auto emit = [&](const char* text, size_t length) {
        if (!put(out, text, length)) return false;
        if (renew && !recordsText.append(text, length)) {
            errno = ENOMEM;
            return false;
        }
        return true;
    };
    std::string templateLine;
    if (header && !header->fixedFormat && !header->fields.empty()) {
        // A record of empty fields up to the last column.
        templateLine.assign(8191, ' ');
        RecordValue value;
        value.field = &header->fields.back();
        value.blank = true;
        formatRecord(templateLine, 0, {value});
    }

    SourceReader reader(sourceText.data(), sourceText.size(), sourceTextOffset, isLasFile());
    const size_t lineEndLength = std::strlen(lineEnd);
    std::vector<int64_t> pointOffsets;
    std::vector<int64_t> rejectedOffsets(rejectedRecords.size(), -1);
    size_t nextRejected = 0;
    bool readable = true;
    // Records that became no point go back before the first saved record that followed
    // them in the source.
    auto writeRejectedBefore = [&](int64_t limit) {
        while (written && readable && nextRejected < rejectedRecords.size() &&
               (limit < 0 || rejectedRecords[nextRejected].offset < limit)) {
            const char* text = nullptr;
            size_t length = 0;
            if (!reader.lineAt(rejectedRecords[nextRejected].offset, text, length)) {
                readable = false;
                return;
            }
            rejectedOffsets[nextRejected] = position;
            size_t content = contentLength(text, length);
            written = emit(text, length) && (content < length || emit(lineEnd, lineEndLength));
            if (!written) writeError = errno;
            position += static_cast<int64_t>(length + (content < length ? 0 : lineEndLength));
            ++nextRejected;
        }
    };
    if (written && lines != nullptr) {
        for (DataLine* line = lines->next; written && readable && line != lines && !line->isSentinel(); line = line->next) {
            for (DataPoint* point = line->firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
                if (copies && point->fileOffset >= 0) writeRejectedBefore(point->fileOffset);
                if (!written || !readable) break;
                int64_t bytes = writeRecord(*point, copies ? &reader : nullptr, out, &templateLine,
                                            renew ? &recordsText : nullptr, lineEnd);
                if (bytes == -1) {
                    // The kept line could not be read again.
                    readable = false;
                    break;
                }
                if (bytes < 0) {
                    // The write failed, or the records written could not be kept.
                    written = false;
                    writeError = std::ferror(out) ? errno : ENOMEM;
                    break;
                }
                pointOffsets.push_back(position);
                position += bytes;
            }
        }
    }
    if (copies) writeRejectedBefore(-1);
    if (!readable) {
        output.abandon();
        return refuse(kDataUnreadable, "Error: cannot read the records~of " + name + " again.~Not saved.");
    }
    if (!written || std::ferror(out)) {
        const std::string why = writeFailure(output, target, writeError);
        output.abandon();
        return refuse(kDataNotWritable, why);
    }
    // The header as written, read back from the new file: with the records kept it makes
    // the whole file, to be told from what another program may write over it later.
    std::string leadText;
    if (renew && std::fflush(out) == 0) {
        if (FILE* back = std::fopen(output.temporaryPath().c_str(), "rb")) {
            leadText.resize(static_cast<size_t>(recordsStart));
            if (std::fread(&leadText[0], 1, leadText.size(), back) != leadText.size()) leadText.clear();
            std::fclose(back);
        }
    }
    if (!output.commit(true)) return refuse(kDataNotWritable, writeFailure(output, target, 0));
    // The file the set now follows is its own, held from other writers as the one it read;
    // the file it leaves is nothing loaded any more, unless something else read it.
    if (renew && !ownFile) forgetHeldFile(filePath(), this);
    if (renew) holdReadFile(target, HeldFile::DataSet, this);
    // The interpolation output now holds what the user saved.
    if (!interpolationOutput.empty() && isSamePath(target.c_str(), interpolationOutput.c_str()))
        interpolationOutputSaved = 1;

    if (renew) {
        // Only now that the new file stands does the model follow it.
        size_t i = 0;
        for (DataLine* line = lines != nullptr ? lines->next : nullptr; line != nullptr && line != lines && !line->isSentinel();
             line = line->next) {
            for (DataPoint* point = line->firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
                if (i < pointOffsets.size()) point->fileOffset = pointOffsets[i++];
                point->edited = 0;
            }
        }
        for (size_t r = 0; r < rejectedRecords.size(); ++r) rejectedRecords[r].offset = rejectedOffsets[r];
        sourceText = std::move(recordsText);
        sourceTextOffset = recordsStart;
        if (header != nullptr && !isFixedFormat()) recordColumns = headerColumnCount(*header);
        sourceLeadText = std::move(leadText);
        if (!ownFile) setPath(target.c_str());
        hasSourceStamp = platformPathStamp(target, &sourceStamp);
        if (hasSourceStamp) timeStamp = static_cast<uint32_t>(sourceStamp.modifiedSeconds);
    }
    // What the writer says of the save, such as a file's other names keeping the old content.
    if (reason != nullptr) *reason = output.notice().text();
    if (notice != nullptr) *notice = output.notice();
    return kDataOk;
}
