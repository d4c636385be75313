/*
 * Appends the binary parts of door, physics object and projectile records to a byte vector, field
 * by field in file order. Each part opens with its own version word, which for all but the
 * projectile decides which fields follow. GameDoorRecord chains four such parts into one record,
 * with nothing between them.
 */
#include "tools/lib/DoorRecordWriter.h"

namespace tools {

namespace {

using W = TriggerRecordWriter;

}  // namespace

void DoorRecordWriter::Door(std::vector<uint8_t>& data, const DoorPart& part) {
    W::U32(data, part.version);
    if (part.version == 0 || part.version == 6 || part.version == 7) {
        W::Floats(data, part.closed);
        W::Floats(data, part.open);
        W::Float(data, part.travelTime);
        W::U32(data, part.flags);
        // The fields so far take 32 bytes after the version word; versions 6 and 7 add nine sound
        // words, 36 bytes more.
        if (part.version != 0) {
            for (uint32_t sound : part.sounds) {
                W::U32(data, sound);
            }
        }
    }
    // Written in every version, so even a door with no links carries a count, 0 unless the field
    // is overridden.
    W::U32(data, W::CountField(part.linkedDoorCountField, part.linkedDoors.size()));
    for (uint32_t guid : part.linkedDoors) {
        W::U32(data, guid);
    }
    if (part.version >= 4 && part.version <= 6) {
        W::U32(data, W::CountField(part.blockedLinkCountField, part.blockedLinks.size()));
        PhysicalObjectRecordWriter::BlockedLinks(data, part.blockedLinks);
    }
}

void DoorRecordWriter::GameDoor(std::vector<uint8_t>& data, const GameDoorPart& part) {
    W::U32(data, part.version);
    if (part.version == 1) {
        W::U32(data, part.version1Word);
    } else if (part.version == 2 || part.version == 3) {
        W::U32(data, part.lockedAnim);
        W::U32(data, part.unlockedAnim);
        if (part.version == 3) {
            W::U32(data, part.lockedValue);
            W::U32(data, part.unlockedValue);
        }
    }
}

void DoorRecordWriter::GameDoorRecord(std::vector<uint8_t>& data, const GameDoorPart& game, const DoorPart& door,
                                      const GameObjectPart& object, const PhysicalObjectPart& physical) {
    GameDoor(data, game);
    Door(data, door);
    GameObjectRecordWriter::GamePart(data, object);
    PhysicalObjectRecordWriter::PhysicalObject(data, physical);
}

// Versions 2, 3 and 4 each add fields at the end, hence the early returns: version 2 takes 8
// bytes, 3 takes 32 and 4 takes 36.
void DoorRecordWriter::PhysicsObject(std::vector<uint8_t>& data, const PhysicsObjectPart& part) {
    W::U32(data, part.version);
    if (part.version < 2) {
        return;
    }
    W::U32(data, part.isStatic ? 1u : 0u);
    if (part.version < 3) {
        return;
    }
    W::S32(data, 0);
    const int floatCount = part.version >= 4 ? 6 : 5;
    for (int index = 0; index < floatCount; ++index) {
        W::Float(data, 1.0f);
    }
}

// Version, owner, nine floats and the timer make up the 48 bytes of kProjectileBytes.
void DoorRecordWriter::Projectile(std::vector<uint8_t>& data, const ProjectilePart& part) {
    W::U32(data, part.version);
    W::U32(data, part.owner);
    W::Floats(data, part.impulse);
    W::Floats(data, part.spinVelocity);
    W::Floats(data, part.spinAngles);
    W::Float(data, part.timer);
}

}  // namespace tools
