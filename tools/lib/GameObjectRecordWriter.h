// Writes the game's physical-object part of level and save data (the part before the engine's
// physical-object record): version 7 with its optional burning and parent blocks, version 6's fixed
// 72-byte layout, or any other version word alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/lib/PhysicalObjectRecordWriter.h"

namespace tools {

struct GameObjectBurning {
    float spreadTimer = 2.0f;
    float burnTimeLeft = 3.0f;
    uint32_t instigator = 999;
};

struct GameObjectParent {
    uint32_t guid = 999;
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    std::array<float, 9> orientation = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};  // row by row
};

struct GameObjectPart {
    uint32_t version = 7;
    // Bits 31 and 30 (version 7: the save-flags word; version 6: the trailing flags word). Version 7 sets
    // bits 29 and 28 itself from the blocks present.
    uint32_t flags = 0;
    std::optional<GameObjectBurning> burning;  // version 7 only
    std::optional<GameObjectParent> parent;    // version 6 writes "none" (999) without one
    std::array<uint32_t, 4> version6Leading = {0, 0, 0, 0};
};

class GameObjectRecordWriter {
public:
    static constexpr uint32_t kVersion6Bytes = 72;

    // The game's part alone.
    static void GamePart(std::vector<uint8_t>& data, const GameObjectPart& part);
    // The game's part followed by the engine's physical-object part.
    static std::vector<uint8_t> Record(const GameObjectPart& part, const PhysicalObjectPart& engine);
};

}  // namespace tools
