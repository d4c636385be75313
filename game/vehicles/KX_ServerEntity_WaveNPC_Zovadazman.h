// The Zovadaz soldier of a wave: turns to the train and fires his launcher's bolts where its engine will be
// when they arrive, or well wide of it when the cutscene tells him to miss.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"

class KX_ServerEntity_WaveNPC_Zovadazman : public KX_ServerEntity_WaveNPC {
public:
    static constexpr int32_t kKind = KX_WAVENPC_ZOVADAZMAN;
    static constexpr uint32_t kWeaponID = 13;
    static constexpr float kMuzzleHeight = 1.5f;
    // A missing bolt lands this far from the engine, plus up to as much again.
    static constexpr float kMissDistance = 20.0f;

    KX_ServerEntity_WaveNPC_Zovadazman(KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex,
                                       int32_t animationIndex, uint32_t animationMode, float animationStart,
                                       uint32_t guid);

    void StateDefault() override;

    // Where the last bolt was aimed.
    const Tavik_Vector_3& GetLastAimPoint() const { return m_xLastAimPoint; }

private:
    Tavik_Vector_3 m_xLastAimPoint;
};
