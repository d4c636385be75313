/*
 * Chooses a standing soldier's animation and the text that names his kind. UpdateAnimation runs
 * after the humanoid's own update and steps in only when he is not moving over the ground,
 * choosing between the gesture and the static anims. GetClassNameTextID goes by character type
 * first, then by skin, then by texture.
 */
#include "game/actors/KX_ClientActor_RivuInfantryman.h"

#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/core/KX_NameIDs.h"

KX_ClientActor_RivuInfantryman::KX_ClientActor_RivuInfantryman() : KX_ClientActor_RivuInfantryman(kClassification) {}

KX_ClientActor_RivuInfantryman::KX_ClientActor_RivuInfantryman(uint16_t classification)
    : KX_ClientActor_Rivu(classification) {
    // It chooses its standing anims itself.
    SetHumanFlag(kHumanFlagAddsStaticAnims, false);
}

void KX_ClientActor_RivuInfantryman::UpdateAnimation() {
    KX_ClientActor_Human::UpdateAnimation();
    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    // Height is left out, so a velocity of (0, -4, 0) still counts as standing.
    if (!IsStationary(Tavik_Vector_3(velocity.x, 0.0f, velocity.z))) {
        return;
    }
    // Aiming (47, 48) and the stagger (29) keep the humanoid's anims.
    if (m_xAnimFlags.CheckFlag(kFlagGesture) && !m_xAnimFlags.CheckFlag(47) && !m_xAnimFlags.CheckFlag(48) &&
        !m_xAnimFlags.CheckFlag(29)) {
        // The gesture does not loop, and this test keeps it from being started again on each
        // frame.
        if (m_uPrimaryAnim != kAnimGesture) {
            SetPrimaryAnim(kAnimGesture, false, true, 0.0f);
        }
    } else {
        // The constructor turned the humanoid's own adding of these off, so they are asked for
        // here.
        AddStaticAnims();
    }
}

KX_ClientActor_RivuInfantryman* KX_ClientActor_RivuInfantryman::Create(const Tavik_Vector_3& position, float yaw,
                                                                       float health, uint32_t skin,
                                                                       int32_t textureIndex) {
    return CreateRivu<KX_ClientActor_RivuInfantryman>(position, yaw, health, skin, textureIndex);
}

int32_t KX_ClientActor_RivuInfantryman::GetClassNameTextID() const {
    static const uint32_t s_uShotgun = Tavik_GetHashID("Rivu_Shotgun_Skirmer");
    static const uint32_t s_uSailor = Tavik_GetHashID("Rivu_Sailor");
    // Type 22 decides alone, whatever skin he wears.
    if (GetCharacterType() == 22) {
        return 382;
    }
    const uint32_t skin = GetSkinInUse();
    if (skin == KX_NameID::kRivu) {
        // The plain Rivu skin wears a second texture for a kind of its own.
        const int32_t texture = m_pxAnimation != nullptr ? m_pxAnimation->GetSkinTexture() : -1;
        // With no animation the index is -1, so no texture is looked up and the answer is 372.
        return texture >= 0 && Tavik_Texture_Management::GetHashIDFromIndex(texture) == kSecondKindTexture ? 373 : 372;
    }
    if (skin == s_uShotgun) {
        return 374;
    }
    if (skin == s_uSailor) {
        return 376;
    }
    return 372;
}
