#include "tools/lib/DemoDisc.h"

#include <filesystem>
#include <system_error>

#include "tools/lib/DemoLevelWriter.h"
#include "tools/lib/TextFileWriter.h"

namespace tools {

bool WriteDemoDisc(const std::string& discFolder) {
    std::error_code error;
    std::filesystem::create_directories(discFolder, error);
    if (error) {
        return false;
    }
    WriteDemoTextFiles(discFolder);
    return WriteDemoLevel(discFolder);
}

}  // namespace tools
