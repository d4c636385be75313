// Behaviour 44, the order "man a gun emplacement" (0x800F): walk to the operator's place behind the
// gun, reserving it on the way, take it over and fire it in bursts at the best-known enemy while the
// gun can be aimed at it; giving the gun back when the order ends.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_ServerEntity_GunEmplacement;

class KX_AI_Behaviour_Scr_UseEmplacement : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NONE = 0,
        STATE_WALKING = 1,
        STATE_MANNING = 2,
        STATE_GAVE_UP = 3,
        STATE_RESTORED = 4,
    };
    enum ShootingStep : int32_t {
        STEP_WAITING = 1,
        STEP_FIRING = 2,
    };
    static constexpr uint32_t kChunkVersion = 0;
    static constexpr uint32_t kChunkBytes = 8;
    // Where the operator stands in the gun's frame (y down): 1.5 m behind it, 1.28 m below its origin.
    static constexpr float kOperatorOffset[3] = {0.0f, 1.28f, -1.5f};

    KX_AI_Behaviour_Scr_UseEmplacement(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Scr_UseEmplacement() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override { return kChunkBytes; }

    void StartUseEmplacement();

    int32_t GetState() const { return m_iState; }
    int32_t GetShootingStep() const { return m_iShootingStep; }
    uint32_t GetEmplacementGuid() const { return m_uEmplacementGuid; }
    bool CanAim() const { return m_bCanAim; }

private:
    // The gun's user: the holder of its focus (the emplacement keeps no other).
    static uint32_t UserOf(const KX_ServerEntity_GunEmplacement& gun);
    void UpdateBursts();

    int32_t m_iState = STATE_NONE;
    int32_t m_iShootingStep = 0;
    uint32_t m_uEmplacementGuid = 999;
    bool m_bSighted = false;
    bool m_bCanAim = false;
    float m_fBurstTimer = 0.0f;
    uint32_t m_uTargetGuid = 999;
    Tavik_Vector_3 m_xTargetPosition;
};
