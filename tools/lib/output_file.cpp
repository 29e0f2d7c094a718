// The generators' writes through the one writer.
#include "tools/lib/output_file.h"

#include <cerrno>
#include <cstring>

#include "data/replacing_file.h"

namespace tools {

namespace {
// One text for the whole process, replaced by each write, so read it before the next one.
std::string gLastOutputFailure;
}

bool writeOutputFile(const std::string& path, const std::function<bool(FILE*)>& fill) {
    gLastOutputFailure.clear();
    ReplacingFile output;
    if (!output.open(path)) {
        gLastOutputFailure = output.failureText();
        return false;
    }
    // Cleared so that an old error is not blamed on fill; if fill fails without setting errno, EIO
    // is reported.
    errno = 0;
    if (!fill(output.file())) {
        // Taken before abandon, whose own calls may change errno.
        const int code = errno != 0 ? errno : EIO;
        output.abandon();
        gLastOutputFailure = path + ": " + std::strerror(code);
        return false;
    }
    if (!output.commit()) {
        gLastOutputFailure = output.failureText();
        return false;
    }
    return true;
}

bool writeOutputBytes(const std::string& path, const void* data, size_t size) {
    // A short count from fwrite is a failure; size 0 succeeds without touching data.
    return writeOutputFile(path, [&](FILE* file) { return size == 0 || std::fwrite(data, 1, size, file) == size; });
}

const std::string& lastOutputFailure() { return gLastOutputFailure; }

}  // namespace tools
