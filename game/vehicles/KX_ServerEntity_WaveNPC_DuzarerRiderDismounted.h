// The Duzarer rider of a wave who fights on foot: fires his pistol at the local player while firing is
// enabled, and is thrown sideways off the train when he dies into a ragdoll.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"

class KX_ServerEntity_WaveNPC_DuzarerRiderDismounted : public KX_ServerEntity_WaveNPC {
public:
    static constexpr int32_t kKind = KX_WAVENPC_DUZARER_RIDER_DISMOUNTED;
    static constexpr uint32_t kWeaponID = 30;
    static constexpr float kMuzzleHeight = 3.0f;
    static constexpr float kThrowSideways = 1.25f;
    static constexpr float kThrowUpwards = 0.00275f;

    KX_ServerEntity_WaveNPC_DuzarerRiderDismounted(KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex,
                                                   int32_t animationIndex, uint32_t animationMode,
                                                   float animationStart, uint32_t guid);

    void StateDefault() override;
    // Off the train on the side he stands, a little upwards, plus the hit's own push; without a train the
    // hit's push alone.
    void SetRagdollInitialImpulse(Tavik_Vector_3& out, const Tavik_Vector_3& in) const override;
};
