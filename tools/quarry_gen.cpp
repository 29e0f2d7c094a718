// quarry-gen: writes test and demo data from our own generators.
//
//   quarry-gen demo <directory>     the demo data set
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

int makeDemo(const char* directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        std::fprintf(stderr, "quarry-gen: cannot create %s: %s\n", directory, error.message().c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s demo <directory>\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "demo") == 0) return makeDemo(argv[2]);
    std::fprintf(stderr, "%s: unknown kind '%s'\n", argv[0], argv[1]);
    return 2;
}
