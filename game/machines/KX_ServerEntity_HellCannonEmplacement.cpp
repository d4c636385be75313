/*
 * Sets up a 0x8039 gun with default aim limits, which its level record may then replace; if that
 * record cannot be read, the cannon is deleted and null returned.
 */
#include "game/machines/KX_ServerEntity_HellCannonEmplacement.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/machines/KX_EmplacementOrientation.h"

KX_ServerEntity_HellCannonEmplacement::KX_ServerEntity_HellCannonEmplacement(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_GunEmplacement(guid, kClassification) {
    // Yaw covers the full circle from -pi to pi; pitch runs from about -5.7 degrees (-0.1) to 30
    // degrees.
    SetLimits(-KX_EmplacementOrientation::kPi, KX_EmplacementOrientation::kPi, kMinPitch, kMaxPitch);
}

KX_ServerEntity_HellCannonEmplacement* KX_ServerEntity_HellCannonEmplacement::CreateFromChunkBuffer(
    uint32_t guid, Tavik_Chunk_Stream& data) {
    auto* const gun = new (std::nothrow) KX_ServerEntity_HellCannonEmplacement(guid);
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
