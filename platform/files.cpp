#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

std::string platformExecutablePath() {
    char buffer[PATH_MAX + 1];
    ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0) return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

bool platformFileStamp(FILE* file, PlatformFileStamp* stamp) {
    struct stat status;
    if (file == nullptr || stamp == nullptr || fstat(fileno(file), &status) != 0) return false;
    stamp->device = static_cast<uint64_t>(status.st_dev);
    stamp->inode = static_cast<uint64_t>(status.st_ino);
    stamp->size = static_cast<uint64_t>(status.st_size);
    stamp->modifiedSeconds = static_cast<int64_t>(status.st_mtim.tv_sec);
    stamp->modifiedNanoseconds = static_cast<int64_t>(status.st_mtim.tv_nsec);
    return true;
}

bool platformSyncFile(FILE* file) {
    if (file == nullptr || std::fflush(file) != 0) return false;
    return fsync(fileno(file)) == 0;
}
