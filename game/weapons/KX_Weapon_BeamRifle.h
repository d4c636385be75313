// The beam rifle (weapon id 7): a short electric beam that strikes the first target ahead and jumps from
// hostile to hostile, four at most. The copy that fires works out the chain and reports it once (0x804A);
// the server deals the full damage to every link and passes the chain on; every client draws it as arcs
// with impact effects, and scorches the wall a beam into the level rests on. The underslung beam rifle
// shares it through the virtual weapon base.
#pragma once

class Tavik_PFX_Entity_Effect;

#include "engine/core/Tavik_Base.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/core/KX_DamageBlock.h"
#include "game/weapons/KX_Weapon.h"

struct Tavik_LOS_InputData;

class KX_Weapon_BeamRifle : public virtual KX_Weapon {
public:
    static constexpr uint32_t kMaxTargets = 4;
    static constexpr uint32_t kNumArcs = 20;
    static const float s_fRange;
    static const uint32_t s_uClipSize;
    static const float s_fReloadTime;
    static const float s_fRateOfFire;
    static const float s_fMaxRecoil;
    static const float s_fRecoilIncreasePerRound;
    static const float s_fRecoilCoolOffRate;
    static const float s_fIdealCombatRange;
    static const float s_fMaxCombatRange;
    static const float s_fNPCBurstPause;
    static const KX_DamageBlock s_xDamage;
    static const StateSoundData s_axWeaponSounds[NUM_BASE_STATES];
    static constexpr uint32_t kSkin = 0x654D213Eu;
    static constexpr float kJumpRange = 5.0f;
    static constexpr uint32_t kLevelImpactEffect = 0xDC52E5DCu;
    static constexpr uint32_t kTargetImpactEffect = 0x41B1C59Du;
    static constexpr uint32_t kSoundStart = 1403;
    static constexpr uint32_t kSoundStop = 1404;
    static constexpr float kArcSegmentLength = 2.0f;
    static constexpr float kArcBow = 0.5f;

    explicit KX_Weapon_BeamRifle(uint32_t ownerGuid);
    ~KX_Weapon_BeamRifle() override;

    void Update() override;
    // 0x804A, the chain; anything else to the base.
    bool HandleMessage(const Tavik_Message* message) override;
    uint32_t GetAnimState(bool alternative) const override { return alternative ? 2u : 1u; }
    uint32_t GetClipSize() const override { return s_uClipSize; }
    float GetRange() const override { return s_fRange; }
    float GetReloadTime() const override { return s_fReloadTime; }
    float GetRateOfFire() const override { return s_fRateOfFire; }
    float GetMaxRecoil() const override { return s_fMaxRecoil; }
    float GetRecoilIncreasePerRound() const override { return s_fRecoilIncreasePerRound; }
    uint32_t GetType() const override { return 7; }
    uint32_t GetSkinHash() const override { return kSkin; }
    const KX_DamageBlock* GetDamage() const override { return &s_xDamage; }
    float GetRecoilCoolOffRate() const override { return s_fRecoilCoolOffRate; }
    float GetIdealCombatRange() const override { return s_fIdealCombatRange; }
    float GetMaxCombatRange() const override { return s_fMaxCombatRange; }
    int32_t GetNPCBurstLength() const override { return 1; }
    float GetNPCBurstPause() const override { return s_fNPCBurstPause; }
    virtual float GetJumpRange() const { return kJumpRange; }
    bool UseOverridableAutoAim() const override { return false; }
    uint32_t GetMuzzleSmokeEffectHash() const override { return 0; }
    uint32_t GetMuzzleFlashEffectHash() const override { return 0xB355E6FEu; }
    // The local player's charge (inventory item 3; none without his inventory); other copies are endless.
    uint32_t GetAmmoInInventory() const override;
    void SetAmmoInInventory(uint32_t rounds) override;
    bool FireRound() override;
    // Client copies: the muzzle glow (made asleep, running while the beam fires), the arcs and impacts.
    void SetupSFX() override;
    void UpdateSFX() override;
    void UpdateSound() override;

    uint32_t GetTarget(uint32_t index) const { return index < kMaxTargets ? m_auTargets[index] : kGuidNone; }
    uint32_t GetNumArcsInUse() const;
    const Tavik_Vector_3& GetLastDecalPosition() const { return m_xLastDecalPosition; }

    // The ends of the arc segments of a link from start to end: one per 2 units, the inner ones bowed up
    // to 0.5 (y is down) when there are more than three. At most `capacity`; the count.
    static uint32_t GetLinkSegmentEnds(const Tavik_Vector_3& start, const Tavik_Vector_3& end, Tavik_Vector_3* ends,
                                       uint32_t capacity);

protected:
    // The beam's line of sight against everything, and against the level only (seams for the tests).
    virtual Tavik_LOS_OutputData CastBeam(const Tavik_LOS_InputData& input);
    virtual Tavik_LOS_OutputData CastBeamAtLevel(const Tavik_LOS_InputData& input);
    virtual void AddScorchMark(const Tavik_Vector_3& position, const Tavik_Vector_3& normal);

private:
    static constexpr uint32_t kMuzzleEffectFlags = 0x30F;
    Tavik_PFX_Entity_Effect* FindMuzzleEffect() const;
    void UpdateMuzzleEffect();
    void DestroyAllArcs();
    void StopImpactEffect(uint32_t link);
    void StopAllImpactEffects();
    // Draws one link's arcs from the slot given on; the next free slot.
    uint32_t DrawLink(const Tavik_Vector_3& start, const Tavik_Vector_3& end, uint32_t slot);
    void UpdateImpactEffect(uint32_t link, uint32_t effect, const Tavik_Vector_3& position, const Tavik_Vector_3& normal);

    uint32_t m_auTargets[kMaxTargets] = {kGuidNone, kGuidNone, kGuidNone, kGuidNone};
    uint32_t m_auImpactEffects[kMaxTargets] = {};
    int32_t m_aiArcs[kNumArcs];
    Tavik_Vector_3 m_xLastDecalPosition;
    uint8_t m_ucLevelSpark = 0;
    int32_t m_iPreviousState = 0;
    int32_t m_iBeamSoundHandle = -1;
};
