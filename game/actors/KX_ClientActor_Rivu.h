// The client half shared by the enemy Rivu soldiers: a humanoid that shows as hostile, breathes visibly at
// its mouth, and carries the air tank
// every one of them carries on his back. The tank's skin shows it intact or burst; a puncture (0x8074)
// starts a hissing gas leak fixed to the body; a shot into a corpse's intact tank asks the server half to
// burst it (0x8075), and the burst the server sends back blows the tank up on the ragdoll. Each species
// names its tank skins and its class text.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/actors/KX_ClientActor_Human.h"

class KX_ClientActor_Rivu : public KX_ClientActor_Human {
public:
    static constexpr uint32_t kAirTankHash = 0xC4E5F934;      // "airtank": attachment id and marker
    static constexpr uint32_t kGasLeakAttachment = 0xA0927BB4;
    static constexpr uint32_t kGasLeakTemplate = 0x900A8133;
    static constexpr uint32_t kHissSound = 1901;
    static constexpr int32_t kLeakBone = 4;
    static constexpr uint32_t kTankBurstDamageSource = 85;
    static constexpr uint32_t kBlipColour = 0xFFFF4040;
    static constexpr uint32_t kInitialAnimState = 1;
    static constexpr uint32_t kBreathMarker = 0x06AC9190;
    static constexpr uint32_t kBreathTemplate = 0x27B6E9B7;
    static constexpr uint32_t kTankHitEffect = 0x37E8DA0B;

    // The client factory constructs it and then calls Initialise with the create message's fields.
    KX_ClientActor_Rivu();
    ~KX_ClientActor_Rivu() override;

    void SetupSound() override;
    // The breath follows the mouth while the soldier is shown.
    void Update() override;
    bool HandleMessage(const Tavik_Message* message) override;
    void Render() override;
    // A shot into the corpse's intact tank asks the server half to burst it; a tank-burst hit on a living
    // soldier's intact tank shows the tank's own effect.
    void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition, const Tavik_LOS_InputData& input,
                          const Tavik_LOS_OutputData& output, uint32_t value, bool flag) override;
    uint32_t GetBlipColour() const override { return kBlipColour; }
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }
    const char16_t* GetClassName() const override;
    virtual bool ShouldHaveBreathEffect() const { return true; }

    // The species' tank skins and class text.
    virtual uint32_t GetIntactAirTankSkinHash() const = 0;
    virtual uint32_t GetExplodedAirTankSkinHash() const = 0;
    virtual int32_t GetClassNameTextID() const = 0;
    bool IsIntactAirTankSkin(uint32_t skin) const { return skin == GetIntactAirTankSkinHash(); }
    // The tank attachment's model takes the intact skin again.
    void ResetAirTankSkin();
    // Hangs the tank model (its skin, playing "standard_rest_anim") on the marker; nothing without an
    // attachment system, and a model that cannot be attached is deleted.
    void SetupAirTank(uint32_t tankSkin, uint32_t attachmentId, uint32_t marker);
    // The tank attachment's model, null without one.
    Tavik_Animation* GetAirTankAnimation() const;
    // The leak effect on bone 4 at the hole, and the hiss.
    void CreateGasLeakEffect();

    bool IsGasLeaking() const { return m_bGasLeaking; }
    uint32_t GetBreathEffect() const { return m_uBreathEffect; }
    const Tavik_Vector_3& GetLeakPosition() const { return m_xLeakPosition; }

protected:
    explicit KX_ClientActor_Rivu(uint16_t classification);

    // The species' Create: construct, Initialise, the intact tank, the skin texture.
    template <class T>
    static T* CreateRivu(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin, int32_t textureIndex) {
        T* const actor = new (std::nothrow) T();
        if (actor != nullptr) {
            actor->Initialise(position, yaw, health, skin);
            actor->SetupAirTank(actor->GetIntactAirTankSkinHash(), kAirTankHash, kAirTankHash);
            actor->SetSkinTexture(textureIndex);
        }
        return actor;
    }

private:
    Tavik_AnimationAttachment* FindGasLeak() const;
    void StopHiss();
    void UpdateBreath();

    uint32_t m_uBreathEffect = 0;
    bool m_bGasLeaking = false;
    // The last try at the leak effect failed: drawing does not retry it before the next puncture.
    bool m_bGasLeakUnavailable = false;
    Tavik_Vector_3 m_xLeakPosition;
};
