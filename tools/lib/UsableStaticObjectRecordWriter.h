// Writes the level record of a usable static object (entity type 0x8008, and the placement volumes that
// share it) in any version its server half reads:
//
//   version 2: the version word, the usable object's version-3 record (the game physical object's
//              record, then the use data), then the static object's record;
//   versions 0 and 1: the version word, three words that are skipped, a static-flags word, the two
//              message sets in one word (set 0 in the upper half), the static object's record, then the
//              use volume (its orientation only when the leading word says so), use position, yaw and
//              the three anims.
//
// The static object's record is given as bytes, as the static object's own writer makes them, so a
// fixture can pair any of its versions with any of these.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/GameObjectRecordWriter.h"
#include "tools/lib/PhysicalObjectRecordWriter.h"
#include "tools/lib/UsableObjectRecordWriter.h"

namespace tools {

struct UsableStaticObjectRecord {
    uint32_t version = 2;
    // Version 2: the usable object's record (its own version word is 3).
    GameObjectPart game;
    PhysicalObjectPart engine;
    UsablePart usable;
    // Every version: the static object's record, version word first.
    std::vector<uint8_t> staticRecord;
    // Versions 0 and 1.
    std::array<uint32_t, 3> oldSkipped = {0, 0, 0};
    uint32_t oldStaticFlags = 0;
    bool oldVolumeHasOrientation = true;
};

class UsableStaticObjectRecordWriter {
public:
    static constexpr uint32_t kUsableRecordVersion = 3;

    static std::vector<uint8_t> Record(const UsableStaticObjectRecord& record);
};

}  // namespace tools
