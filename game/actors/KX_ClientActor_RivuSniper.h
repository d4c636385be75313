// A Rivu sniper (character type 13), client half; also the base of Divuro.
// Its tank is the sniper's own, and it breathes no visible breath. While its AI aims (0x808E) it shows two
// aim beams, a thick flickering one and a thin one, from its laser sight toward the point aimed at; each
// frame their length follows the world (up to 300) while their start stays where they were made.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/actors/KX_ClientActor_Rivu.h"

struct Tavik_Beam_Template;

// The point the sniper's AI aims at, sent reliably to the sniper's client halves.
struct KX_Msg_Sniper_AimBeams : Tavik_Payload<KX_Msg_Sniper_AimBeams, 0x808E, 12> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xTarget);
    }
    Tavik_Vector_3 m_xTarget;
};

class KX_ClientActor_RivuSniper : public KX_ClientActor_Rivu {
public:
    static constexpr uint32_t kLaserSightMarker = 0x2E0C7729;  // "laser_sight"
    static constexpr float kBeamRange = 300.0f;
    static constexpr uint32_t kAnimAim = 23;
    static constexpr uint32_t kFlagAimHigh = 47;
    static constexpr uint32_t kFlagAimLow = 48;

    KX_ClientActor_RivuSniper();
    // Frees its beams.
    ~KX_ClientActor_RivuSniper() override;
    // Made from the fields of the actor create message; null when memory runs out.
    static KX_ClientActor_RivuSniper* Create(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                                             int32_t textureIndex);

    void SetupSound() override;
    // The beams' lengths and the thick one's flicker, then the Rivu's update.
    void Update() override;
    // Aiming while standing (flags 47, 48) plays anim 23; otherwise the humanoid's standing anims.
    void UpdateAnimation() override;
    // 0x808E makes the missing beams; a death frees them.
    bool HandleMessage(const Tavik_Message* message) override;
    bool ShouldHaveBreathEffect() const override { return false; }

    uint32_t GetIntactAirTankSkinHash() const override { return 0x298E57BE; }
    uint32_t GetExplodedAirTankSkinHash() const override { return 0x872D021C; }
    int32_t GetClassNameTextID() const override { return 384; }
    virtual const Tavik_Beam_Template* GetThickAimBeamTemplate() const;
    virtual const Tavik_Beam_Template* GetThinAimBeamTemplate() const;

    uint32_t GetThickBeam() const { return m_uThickBeam; }
    uint32_t GetThinBeam() const { return m_uThinBeam; }

protected:
    explicit KX_ClientActor_RivuSniper(uint16_t classification);

private:
    void FreeBeams();

    uint32_t m_uThickBeam = 0;
    uint32_t m_uThinBeam = 0;
};
