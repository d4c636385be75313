/*
 * Builds on the humanoid's animation and replaces its choice of standing clips, so that scrambled
 * behaviour wins over the ordinary poses. The constructor switches off the humanoid's own static
 * anims, and UpdateAnimation adds them back only when neither scrambled flag is set.
 */
#include "game/actors/KX_ClientActor_Vozizoz.h"

#include <new>

#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_ClientActor_Sounds_VozizozInfantryman.h"

namespace {

// The scrambled behaviours and the primaries they play.
constexpr uint32_t kAnimFlagScrambledLoop = 47;
constexpr uint32_t kAnimFlagScrambled = 48;
constexpr uint32_t kScrambledLoopAnim = 24;
constexpr uint32_t kScrambledAnim = 23;

}  // namespace

KX_ClientActor_Vozizoz::KX_ClientActor_Vozizoz() : KX_ClientActor_Vozizoz(kClassification) {}

KX_ClientActor_Vozizoz::KX_ClientActor_Vozizoz(uint16_t classification) : KX_ClientActor_Human(classification) {
    m_uAnimState = 1;
    // The standing anims are chosen here, scrambled ones first.
    SetHumanFlag(kHumanFlagAddsStaticAnims, false);
}

void KX_ClientActor_Vozizoz::SetupSound() {
    // A repeated call keeps the existing set. If the allocation fails, the set passed on is null.
    if (GetSounds() == nullptr) {
        SetSounds(new (std::nothrow) KX_ClientActor_Sounds_VozizozInfantryman(KX_ClientActor_Sounds::kDefaultSlotCount));
    }
}

const char16_t* KX_ClientActor_Vozizoz::GetClassName() const { return Tavik_LocalisedText::GetString(kClassNameText); }

void KX_ClientActor_Vozizoz::UpdateAnimation() {
    // The humanoid's update runs first, so the tests below see the primary it chose this frame.
    KX_ClientActor_Human::UpdateAnimation();

    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    // Vertical speed is dropped, so an actor moving straight up or down still counts as
    // stationary.
    const Tavik_Vector_3 flatVelocity(velocity.x, 0.0f, velocity.z);
    if (!IsStationary(flatVelocity)) {
        return;
    }
    // Scrambled comes before crouching and the stagger, unlike in the humanoid's own choice.
    if (m_xAnimFlags.CheckFlag(kAnimFlagScrambledLoop)) {
        // The flag can stay up for many frames; checking the primary first avoids setting the same
        // clip again on each. If both flags are up, the loop wins.
        if (m_uPrimaryAnim != kScrambledLoopAnim) {
            SetPrimaryAnim(kScrambledLoopAnim, true, true, 0.0f);
        }
    } else if (m_xAnimFlags.CheckFlag(kAnimFlagScrambled)) {
        if (m_uPrimaryAnim != kScrambledAnim) {
            SetPrimaryAnim(kScrambledAnim, true, true, 0.0f);
        }
    } else {
        AddStaticAnims();
    }
}
