#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/os.h"

namespace fuzz {
namespace {
void DropReport(const char* /*text*/) {}
}  // namespace

void Quiet() { console::os::SetReportSink(&DropReport); }

}  // namespace fuzz

// libFuzzer hands the command line over first: the seed mode is served here and the process ends.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int index = 1; index + 1 < *argc; ++index) {
        if (std::strcmp((*argv)[index], "--write-seeds") == 0) {
            const std::string folder = (*argv)[index + 1];
            const fuzz::Seeds seeds = fuzz::MakeSeeds();
            for (size_t seed = 0; seed < seeds.size(); ++seed) {
                const std::string path = folder + "/seed_" + std::to_string(seed);
                FILE* file = std::fopen(path.c_str(), "wb");
                if (file == nullptr) {
                    std::perror(path.c_str());
                    std::exit(1);
                }
                std::fwrite(seeds[seed].data(), 1, seeds[seed].size(), file);
                std::fclose(file);
            }
            std::printf("%zu seeds written to %s\n", seeds.size(), folder.c_str());
            std::exit(0);
        }
    }
    fuzz::Quiet();
    return 0;
}
