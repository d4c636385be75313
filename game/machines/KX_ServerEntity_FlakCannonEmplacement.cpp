/*
 * Sets up a gun emplacement with the flak cannon's own limits and shadow, in the constructor and
 * again around the base class's record reading. Construction has to come first, because a record
 * without limits of its own leaves the constructor's in force.
 */
#include "game/machines/KX_ServerEntity_FlakCannonEmplacement.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/machines/KX_EmplacementOrientation.h"

KX_ServerEntity_FlakCannonEmplacement::KX_ServerEntity_FlakCannonEmplacement(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_GunEmplacement(guid, kClassification) {
    SetLimits(-KX_EmplacementOrientation::kPi, KX_EmplacementOrientation::kPi, kMinPitch, kMaxPitch);
    SetPhysicalObjectFlags(GetPhysicalObjectFlags() & ~kNoShadowFlag);
}

bool KX_ServerEntity_FlakCannonEmplacement::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    // The first word is the emplacement part's version (a record without that part starts with the
    // take-focus part's version, 0).
    Tavik_DataReader peek = reader;
    uint32_t version = 0;
    // The result needs no check: on a failed read the base method, which peeks the same word,
    // returns false too.
    peek.ReadU32(version);
    if (!KX_ServerEntity_GunEmplacement::InitialiseFromChunkBuffer(reader)) {
        return false;
    }
    // This follows the base read, so for versions 0 and 1 the bit ends up clear whatever that read
    // left in it.
    if (version < kFirstVersionWithShadowChoice) {
        SetPhysicalObjectFlags(GetPhysicalObjectFlags() & ~kNoShadowFlag);
    }
    return true;
}

KX_ServerEntity_FlakCannonEmplacement* KX_ServerEntity_FlakCannonEmplacement::CreateFromChunkBuffer(
    uint32_t guid, Tavik_Chunk_Stream& data) {
    auto* const gun = new (std::nothrow) KX_ServerEntity_FlakCannonEmplacement(guid);
    if (gun == nullptr) {
        data.SetError();
        return nullptr;
    }
    if (!gun->InitialiseFromChunkBuffer(data)) {
        delete gun;
        return nullptr;
    }
    return gun;
}
