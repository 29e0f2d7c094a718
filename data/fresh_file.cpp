// Files made anew beside the name they take, and renamed onto it.
#include "data/fresh_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/temp_files.h"

bool FreshFile::open(const std::string& target, int mode) {
    // Reopening an object drops its earlier temporary file first, so one object owns at most one.
    abandon();
    failed_ = false;
    if (target.empty()) {
        errno = ENOENT;
        return false;
    }
    target_ = target;
    temporary_ = target + ".tmp";
    file_ = platformCreateNewFile(temporary_, mode);
    // Only a name already taken leads to the second attempt; other errors are reported as they
    // are.
    if (file_ == nullptr && errno == EEXIST) {
        // Something else holds the usual name: a name of its own beside it.
        const size_t slash = target.rfind('/');
        // "out/a.txt" splits into "out/" and "a.txt"; a bare name uses the current directory, so
        // the later rename stays within one directory.
        const std::string directory = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
        file_ = platformCreateNewTempFile(directory, base + ".tmp", "", &temporary_, mode);
    }
    if (file_ == nullptr) {
        const int error = errno;
        temporary_.clear();
        errno = error;
        return false;
    }
    return true;
}

bool FreshFile::close() {
    // A repeated close reports the first one's outcome, which lets commit follow an explicit
    // close.
    if (file_ == nullptr) return !failed_ && !temporary_.empty();
    int error = 0;
    // ferror catches an earlier failed write even when this flush succeeds; errno may then be 0,
    // hence EIO.
    if (std::fflush(file_) != 0 || std::ferror(file_)) error = errno != 0 ? errno : EIO;
    if (std::fclose(file_) != 0 && error == 0) error = errno;
    file_ = nullptr;
    if (error != 0) {
        failed_ = true;
        errno = error;
        return false;
    }
    return true;
}

bool FreshFile::commit() {
    if (temporary_.empty() || !close()) {
        const int error = errno != 0 ? errno : EBADF;
        abandon();
        errno = error;
        return false;
    }
    // rename replaces the name itself: a link there is replaced, not followed.
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        abandon();
        errno = error;
        return false;
    }
    // Forgets the name after the rename, so that the destructor's abandon cannot remove a file
    // made there later.
    temporary_.clear();
    return true;
}

void FreshFile::abandon() {
    // Cleaning up must not hide the error that led to it.
    const int saved = errno;
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::remove(temporary_.c_str());
        temporary_.clear();
    }
    errno = saved;
}

int writeFreshFile(const std::string& path, const std::string& text, int mode, std::string* temporary) {
    FreshFile output;
    if (!output.open(path, mode)) return 0;
    if (temporary != nullptr) *temporary = output.temporaryPath();
    // Closing here, before commit, separates the results: a write failure gives 0, and only a
    // failed rename can give -1.
    if (std::fwrite(text.data(), 1, text.size(), output.file()) != text.size() || !output.close()) {
        const int error = errno != 0 ? errno : EIO;
        output.abandon();
        errno = error;
        return 0;
    }
    return output.commit() ? 1 : -1;
}
