/*
 * Builds a gun emplacement with its own turning limits and fills it from a level record.
 */
#include "game/machines/KX_ServerEntity_VirudSideGunEmplacement.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_VirudSideGunEmplacement::KX_ServerEntity_VirudSideGunEmplacement(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_GunEmplacement(guid, kClassification) {
    // Set before the record is read, so that limits in the record can replace them. Yaw is
    // lopsided, about -0.44 to 0.96 radians; pitch is symmetrical.
    SetLimits(kMinYaw, kMaxYaw, -kPitchLimit, kPitchLimit);
}

KX_ServerEntity_VirudSideGunEmplacement* KX_ServerEntity_VirudSideGunEmplacement::CreateFromChunkBuffer(
    uint32_t guid, Tavik_Chunk_Stream& data) {
    auto* const gun = new (std::nothrow) KX_ServerEntity_VirudSideGunEmplacement(guid);
    if (gun == nullptr) {
        // Marks the stream failed, since no read has done so.
        data.SetError();
        return nullptr;
    }
    if (!gun->InitialiseFromChunkBuffer(data)) {
        delete gun;
        return nullptr;
    }
    return gun;
}
