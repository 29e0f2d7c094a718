// Files written through a temporary file renamed over the target.
#include "data/replacing_file.h"

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/files.h"

namespace fs = std::filesystem;

bool ReplacingFile::open(const std::string& target) {
    abandon();
    target_ = target;
    if (target.empty()) {
        errno = ENOENT;
        return false;
    }
    fs::path path(target);
    fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
    static std::mt19937 generator{std::random_device{}()};
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::string name = "." + path.filename().string() + ".tmp" + std::to_string(generator() % 100000000u);
        temporary_ = (directory / name).string();
        // "x": never opens a file (or a link) that exists already.
        file_ = std::fopen(temporary_.c_str(), "wbx");
        if (file_ != nullptr) return true;
        if (errno != EEXIST) break;
    }
    temporary_.clear();
    return false;
}

bool ReplacingFile::commit(bool sync) {
    if (temporary_.empty()) {
        errno = EBADF;
        return false;
    }
    bool ok = true;
    int savedErrno = 0;
    if (file_ != nullptr) {
        if (std::fflush(file_) != 0 || std::ferror(file_) || (sync && !platformSyncFile(file_))) {
            ok = false;
            savedErrno = errno;
        }
        if (std::fclose(file_) != 0 && ok) {
            ok = false;
            savedErrno = errno;
        }
        file_ = nullptr;
    }
    if (ok) {
        std::error_code error;
        fs::rename(temporary_, target_, error);
        if (error) {
            ok = false;
            savedErrno = error.value();
        }
    }
    if (!ok) {
        abandon();
        errno = savedErrno;
        return false;
    }
    temporary_.clear();
    return true;
}

void ReplacingFile::abandon() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        int savedErrno = errno;
        std::error_code error;
        fs::remove(temporary_, error);
        errno = savedErrno;
        temporary_.clear();
    }
}
