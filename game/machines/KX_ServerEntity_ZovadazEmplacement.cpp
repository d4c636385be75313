/*
 * Sets up the launcher form of the gun emplacement. Aim limits and use animations get defaults on
 * construction; the level record is then read over them, and the animations are put back after
 * each read.
 */
#include "game/machines/KX_ServerEntity_ZovadazEmplacement.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_ZovadazEmplacement::KX_ServerEntity_ZovadazEmplacement(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_GunEmplacement(guid, kClassification) {
    SetUseAnims(kPickUpAnim, kPutDownAnim, kRefusedAnim);
    // kLimit is in radians: 0.6981317 is 40 degrees, used as both minimum and maximum on each
    // axis.
    SetLimits(-kLimit, kLimit, -kLimit, kLimit);
}

KX_ServerEntity_ZovadazEmplacement* KX_ServerEntity_ZovadazEmplacement::CreateFromChunkBuffer(uint32_t guid,
                                                                                             Tavik_Chunk_Stream& data) {
    auto* const launcher = new (std::nothrow) KX_ServerEntity_ZovadazEmplacement(guid);
    if (launcher == nullptr) {
        // Nothing has read the stream yet, so this failure has to be marked on it by hand.
        data.SetError();
        return nullptr;
    }
    if (!launcher->InitialiseFromChunkBuffer(data)) {
        delete launcher;
        return nullptr;
    }
    return launcher;
}

bool KX_ServerEntity_ZovadazEmplacement::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    const bool read = KX_ServerEntity_GunEmplacement::InitialiseFromChunkBuffer(reader);
    // Runs even after a failed read, whose result is still returned.
    SetUseAnims(kPickUpAnim, kPutDownAnim, kRefusedAnim);
    return read;
}
