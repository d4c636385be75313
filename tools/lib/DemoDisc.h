// The demo disc: a small folder of resource files that ./run plays and the end-to-end tests load.
// Every file on it is written by the tools/ writers from readable descriptions.
#pragma once

#include <string>

namespace tools {

// Writes (or rewrites) every file of the demo disc into the folder. Returns false when a file could
// not be written.
bool WriteDemoDisc(const std::string& discFolder);

}  // namespace tools
