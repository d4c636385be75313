/*
 * Makes a uniquely named folder on construction, writes files below it by relative name and
 * removes the whole tree on destruction. The process id in the folder's name lets
 * MadeByThisProcess tell this process's folders from others in the same root.
 */
#include "tools/lib/ScratchDisc.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include <unistd.h>

namespace tools {

namespace fs = std::filesystem;

namespace {

// The closing dash matters to the prefix test: without it process 12 would also claim the folders
// of process 123.
std::string OwnPrefix() { return "tolvo-disc-" + std::to_string(::getpid()) + "-"; }

fs::path Root() {
    const char* root = std::getenv(ScratchDisc::kRootVariable);
    std::error_code error;
    if (root != nullptr && fs::is_directory(root, error)) {
        return root;
    }
    return fs::temp_directory_path();
}

}  // namespace

bool ScratchDisc::MadeByThisProcess(const std::string& folderName) { return folderName.rfind(OwnPrefix(), 0) == 0; }

ScratchDisc::ScratchDisc() {
    static std::atomic<uint32_t> counter{0};
    std::random_device random;
    const fs::path root = Root();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            root / (OwnPrefix() + std::to_string(counter++) + "-" + std::to_string(random() % 100000));
        std::error_code error;
        // create_directory returns false for a folder that already exists, so a taken name leads
        // to another attempt and is never shared.
        if (fs::create_directory(candidate, error)) {
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

ScratchDisc::~ScratchDisc() {
    std::error_code error;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, error);
}

std::string ScratchDisc::HostPath(const std::string& name) const { return (fs::path(path_) / name).string(); }

void ScratchDisc::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const fs::path target = fs::path(path_) / name;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + target.string());
    }
}

void ScratchDisc::WriteFile(const std::string& name, const std::string& text) const {
    WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace tools
