// A temporary host folder standing in for the disc (or any folder a test needs): files are written
// into it by disc name, and the folder is removed with the object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class ScratchDisc {
public:
    ScratchDisc();
    ~ScratchDisc();
    ScratchDisc(const ScratchDisc&) = delete;
    ScratchDisc& operator=(const ScratchDisc&) = delete;

    const std::string& Path() const { return path_; }
    // Writes a file under a relative name with forward slashes, making its folders.
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
    void WriteFile(const std::string& name, const std::string& text) const;
    // The host path of a relative name.
    std::string HostPath(const std::string& name) const;

    // When set, the folder every scratch folder is made in (else the host's temporary folder): the
    // test programs name one per run so that what a dying child leaves can be found and removed.
    static constexpr const char* kRootVariable = "TOLVO_SCRATCH_ROOT";
    // Whether a scratch folder's name says this process made it.
    static bool MadeByThisProcess(const std::string& folderName);

private:
    std::string path_;
};

}  // namespace tools
