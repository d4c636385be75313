// The beam rifle's glow over a body it killed: one particle source whose emission volume is the box of one
// bone of the body's skeleton. Every half second the source hops to another bone (a random one, then up to
// three of its parents in turn), so that the particles spread over the whole body; the particles already
// emitted travel with the source. The owner feeds it the pose each frame it draws the body.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/fx/Tavik_PFX_Effect.h"

class Tavik_Animation;
class Tavik_Hierarchy_Skin;
class Tavik_PFX_Source;

class KX_PFX_BodyEffect_BeamRifle : public Tavik_PFX_Effect {
public:
    // All four cameras; a local effect (its particles travel with it).
    static constexpr uint16_t kEffectFlags = 0x008F;
    static constexpr uint32_t kSourceTemplateHash = 0x4E6618E7u;
    static constexpr float kHopTime = 0.5f;
    // How many parents the source climbs from a randomly chosen bone before it jumps again.
    static constexpr int32_t kClimbs = 3;
    // Tries of the random pick before its last choice stays, good box or not.
    static constexpr int32_t kPickTries = 11;
    // A bone whose box has a smaller half diagonal is too small to carry the glow.
    static constexpr float kMinHalfDiagonal = 0.1f;
    static constexpr float kBoxMargin = 0.1f;

    // The effect's id, 0 when it could not be made (registry full, no memory).
    static uint32_t Create(const Tavik_Vector_3& position);

    KX_PFX_BodyEffect_BeamRifle();
    ~KX_PFX_BodyEffect_BeamRifle() override;

    void Render() override;
    void Update() override;
    // Makes the source at the position on the effect's current box.
    virtual void CreatePFXSource(const Tavik_Vector_3& position);

    // Follows the animation's bones as the hierarchy system holds them for this draw. Nothing happens for
    // an animation without a skin.
    void UpdatePosition(const Tavik_Animation* animation);
    // Puts the animation's posed bones, in world space, where the hierarchy system holds a draw's pose, for
    // the effects spread over a skeleton outside a skin draw; false for an animation without a skin.
    static bool PoseBonesInWorld(const Tavik_Animation* animation);

    Tavik_PFX_Source* GetBodySource() const { return m_pxSource; }
    float GetHopTimer() const { return m_fHopTimer; }
    int32_t GetCurrentBone() const { return m_iCurrentBone; }
    uint32_t GetBoneCount() const { return m_uBoneCount; }
    int32_t GetHopsLeft() const { return m_iHopsLeft; }

protected:
    // Constructs the effect of the class, sets it up and makes its source; 0 when refused.
    template <class Effect>
    static uint32_t CreateEffect(const Tavik_Vector_3& position);
    void MakeSource(const Tavik_Vector_3& position, uint32_t sourceTemplateHash);

private:
    // The next bone: a parent while climbs are left, else a random bone other than the root.
    void Hop(const Tavik_Hierarchy_Skin& skin);
    static bool IsBoneBigEnough(const Tavik_Hierarchy_Skin& skin, int32_t bone);

    Tavik_PFX_Source* m_pxSource = nullptr;
    float m_fHopTimer = kHopTime;
    int32_t m_iCurrentBone = 1;
    uint32_t m_uBoneCount = 0;
    int32_t m_iHopsLeft = 0;
};

template <class Effect>
uint32_t KX_PFX_BodyEffect_BeamRifle::CreateEffect(const Tavik_Vector_3& position) {
    Effect* const effect = new (std::nothrow) Effect();
    if (effect == nullptr) {
        return 0;
    }
    if (effect->GetID() == 0) {
        // Not registered (the registry is full): nothing else owns it.
        delete effect;
        return 0;
    }
    effect->CreatePFXSource(position);
    return effect->GetID();
}
