/*
 * Builds a record by appending to one byte vector, so call order is byte order: GamePart goes
 * first, then PhysicalObjectRecordWriter adds the engine's part behind it.
 */
#include "tools/lib/GameObjectRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

namespace {

using W = TriggerRecordWriter;

constexpr uint32_t kBurningBit = 0x20000000u;
constexpr uint32_t kParentBit = 0x10000000u;

void Parent(std::vector<uint8_t>& data, const GameObjectParent& parent) {
    W::U32(data, parent.guid);
    W::Floats(data, parent.position);
    W::Floats(data, parent.orientation);
}

}  // namespace

void GameObjectRecordWriter::GamePart(std::vector<uint8_t>& data, const GameObjectPart& part) {
    W::U32(data, part.version);
    if (part.version == 7) {
        uint32_t flags = part.flags;
        // The bits are only added, so part.flags must come with both clear, or the word would
        // announce a block that is not written.
        flags |= part.burning ? kBurningBit : 0u;
        flags |= part.parent ? kParentBit : 0u;
        W::U32(data, flags);
        if (part.burning) {
            W::Float(data, part.burning->spreadTimer);
            W::Float(data, part.burning->burnTimeLeft);
            W::U32(data, part.burning->instigator);
        }
        if (part.parent) {
            Parent(data, *part.parent);
        }
    } else if (part.version == 6) {
        for (uint32_t word : part.version6Leading) {
            W::U32(data, word);
        }
        // Written even without a parent, which keeps the size fixed: after the version word come
        // 16 + 52 + 4 = 72 bytes.
        Parent(data, part.parent.value_or(GameObjectParent{}));
        W::U32(data, part.flags);
    }
}

std::vector<uint8_t> GameObjectRecordWriter::Record(const GameObjectPart& part, const PhysicalObjectPart& engine) {
    std::vector<uint8_t> data;
    GamePart(data, part);
    PhysicalObjectRecordWriter::PhysicalObject(data, engine);
    return data;
}

}  // namespace tools
