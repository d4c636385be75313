// The demo disc's menu environment, "envs\menu_lab.wii": the little world the front end runs behind its
// pages. A lab room open to the sky, one lamp over it, the showcase soldier standing in the middle and
// a crate sliding to and fro beside him, and the looping menu cutscene "menu_1" whose camera circles the
// two slowly. A cutscene controller names the cutscene without a start check: the front end starts it
// through the server once its start-up sequence completes. The credits' environment
// ("envs\menu_2b.wii") is the same world.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoMenuNames {
    static constexpr const char* kFile = "envs/menu_lab.wii";
    static constexpr const char* kCreditsFile = "envs/menu_2b.wii";
    static constexpr const char* kEnvironment = "menu_lab";
    static constexpr const char* kCutscene = "menu_1";
    static constexpr float kDuration = 12.0f;
    static constexpr float kRoomWidth = 12.0f;
    static constexpr float kRoomHeight = 4.0f;
    static constexpr uint32_t kControllerGuid = 7000;
};

class DemoMenuWriter {
public:
    // The chunk stream (the bytes after the magic, terminator included) of the menu environment.
    static std::vector<uint8_t> Chunks();
    // The cutscene's chunks (CUTS, its actors and tracks).
    static void AddCutscene(ChunkWriter& chunks);
    // The cutscene controller that names "menu_1".
    static void AddEntities(ChunkWriter& chunks);
    // Writes the menu and credits environments into the disc folder. False when a file could not be written.
    static bool Write(const std::string& discFolder);
};

}  // namespace tools
