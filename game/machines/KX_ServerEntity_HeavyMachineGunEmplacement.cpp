/*
 * Builds a 0x8019 gun with default aim limits and then reads its level record over them; a gun
 * whose record cannot be read is deleted.
 */
#include "game/machines/KX_ServerEntity_HeavyMachineGunEmplacement.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_HeavyMachineGunEmplacement::KX_ServerEntity_HeavyMachineGunEmplacement(uint32_t guid)
    : KX_ServerEntity_HeavyMachineGunEmplacement(guid, kClassification) {}

// The Tavik bases are virtual, so this most derived class constructs them itself.
KX_ServerEntity_HeavyMachineGunEmplacement::KX_ServerEntity_HeavyMachineGunEmplacement(uint32_t guid,
                                                                                       uint16_t classification)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_GunEmplacement(guid, classification) {
    // In degrees this is 45 of yaw to each side and 22.5 of pitch up or down.
    SetLimits(-kYawLimit, kYawLimit, -kPitchLimit, kPitchLimit);
}

KX_ServerEntity_HeavyMachineGunEmplacement* KX_ServerEntity_HeavyMachineGunEmplacement::CreateFromChunkBuffer(
    uint32_t guid, Tavik_Chunk_Stream& data) {
    auto* const gun = new (std::nothrow) KX_ServerEntity_HeavyMachineGunEmplacement(guid);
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
