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

private:
    std::string path_;
};

}  // namespace tools
