// The Virud, client half, made from the Virud's own create message (0x807D).
// Not built yet: a shell that keeps the data of that message and draws nothing. Its passenger seats are
// already asked about by the soldiers that die aboard it; the shell carries no one.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/vehicles/KX_ClientActor_Vehicle.h"

class Tavik_AnimationAttachment;

class KX_ClientVehicle_Virud : public KX_ClientActor_Vehicle {
public:
    static constexpr uint16_t kClassification = 0x8024;

    KX_ClientVehicle_Virud();
    ~KX_ClientVehicle_Virud() override;
    // Made from the data of its create message; null without data or memory.
    static KX_ClientVehicle_Virud* Create(const uint8_t* data, uint32_t size);

    // The live Virud with the GUID: destroyed ones and removed list entries are skipped.
    static KX_ClientVehicle_Virud* FindVirud(uint32_t guid) { return s_xList.FindObject(guid); }

    // The seat attachment carrying the actor with the GUID; null when it rides elsewhere.
    virtual Tavik_AnimationAttachment* GetPassengerAttachment(uint32_t /*passengerGuid*/) const { return nullptr; }
    // Stops drawing the passenger with the GUID in its seat (its ragdoll takes over).
    virtual void HidePassengerAttachment(uint32_t /*passengerGuid*/) {}

    // Every live Virud, 4 buckets by GUID.
    static Tavik_Hashed_List<KX_ClientVehicle_Virud> s_xList;

protected:
    explicit KX_ClientVehicle_Virud(uint16_t classification);
};
