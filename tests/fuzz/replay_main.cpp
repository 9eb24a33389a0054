// Replays kept inputs through a fuzz target once, without libFuzzer: every
// file of every folder given on the command line. A folder that is missing or
// holds no file fails the run, so a replay that checks nothing cannot pass.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size);

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s folder...\n", argv[0]);
        return 2;
    }
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path const folder = argv[i];
        std::error_code error;
        std::vector<std::filesystem::path> files;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file(error)) files.push_back(it->path());
        }
        if (error || files.empty()) {
            std::fprintf(stderr, "no inputs in %s\n", folder.c_str());
            ++failures;
            continue;
        }
        for (auto const& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size());
        }
        std::printf("%zu inputs of %s replayed\n", files.size(), folder.c_str());
    }
    return failures == 0 ? 0 : 1;
}
