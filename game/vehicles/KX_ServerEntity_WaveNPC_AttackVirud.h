// The attack dropship of a wave: while firing is enabled it launches a Virud-seeking missile every two
// seconds from its four rocket rails in turn, aimed where the train's engine will be after the missile's
// lead time (never while a cutscene holds the camera and the world stands still); it dies in a blast and
// falls as a wreck. The traitor general's dropship is the same craft.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"

class KX_ServerEntity_WaveNPC_AttackVirud : public KX_ServerEntity_WaveNPC {
public:
    static constexpr int32_t kKind = KX_WAVENPC_ATTACK_VIRUD;
    static constexpr uint16_t kMissileType = 0x8045;
    static constexpr uint16_t kWreckType = 0x8044;
    static constexpr uint32_t kDeathEffect = 0x526175CDu;
    static constexpr float kMissileInterval = 2.0f;
    static constexpr float kMissileSpeed = 20.0f;
    static constexpr uint32_t kRailCount = 4;
    // Left 1, right 1, left 2, right 2.
    static const uint32_t s_auRocketMarkers[kRailCount];

    KX_ServerEntity_WaveNPC_AttackVirud(KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex,
                                        int32_t animationIndex, uint32_t animationMode, float animationStart,
                                        uint32_t guid, float missileLeadTime);
    ~KX_ServerEntity_WaveNPC_AttackVirud() override;

    void StateDefault() override;
    void OnDeath(const KX_Msg_Damage& damage) override;

    // A missile from the current rail at the train; nothing (the rail stays) without the train.
    void FireMissile();
    uint32_t GetRocketMarkerIndex() const { return m_uRocketMarkerIndex; }
    float GetMissileTimer() const { return m_fMissileTimer; }

    static Tavik_Hashed_List<KX_ServerEntity_WaveNPC_AttackVirud> s_xList;

protected:
    // Where a missile leaves the rail: the client model's rail marker, else 5 ahead of the craft.
    Tavik_Vector_3 GetRailPosition(const Tavik_Matrix_3x3& orientation) const;

    float m_fMissileTimer = 0.0f;
    uint32_t m_uRocketMarkerIndex = 0;
};
