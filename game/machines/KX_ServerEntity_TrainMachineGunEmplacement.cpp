/*
 * Builds a heavy machine gun whose dynamic body is flagged inactive, once in the constructor and
 * again after the level record has been read.
 */
#include "game/machines/KX_ServerEntity_TrainMachineGunEmplacement.h"

#include <new>

#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_TrainMachineGunEmplacement::KX_ServerEntity_TrainMachineGunEmplacement(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_HeavyMachineGunEmplacement(guid, kClassification) {
    // Covers a gun that is constructed directly, without a record.
    LeaveToTheTrain();
}

void KX_ServerEntity_TrainMachineGunEmplacement::LeaveToTheTrain() {
    // A gun without a dynamic object has nothing to flag.
    if (Tavik_Dynamic_Object* const body = GetDynamicObject()) {
        body->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
}

KX_ServerEntity_TrainMachineGunEmplacement* KX_ServerEntity_TrainMachineGunEmplacement::CreateFromChunkBuffer(
    uint32_t guid, Tavik_Chunk_Stream& data) {
    auto* const gun = new (std::nothrow) KX_ServerEntity_TrainMachineGunEmplacement(guid);
    if (gun == nullptr) {
        // No read has taken place yet, so the stream must be put in error by hand.
        data.SetError();
        return nullptr;
    }
    if (!gun->InitialiseFromChunkBuffer(data)) {
        // A half-read gun is deleted, which also takes it off the class list.
        delete gun;
        return nullptr;
    }
    // The record's body part may have set the dynamic object's flags afresh.
    gun->LeaveToTheTrain();
    return gun;
}
