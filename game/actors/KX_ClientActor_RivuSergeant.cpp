/*
 * Gives the Rivu sergeant its tank hashes, class text, sounds and order gesture. The skin in use
 * is sorted into one of three kinds by Classify, and the three getters each switch on that result,
 * so tank and name agree for a given skin. The kind is worked out anew on each call rather than
 * stored, so nothing needs refreshing when the skin changes.
 */
#include "game/actors/KX_ClientActor_RivuSergeant.h"

#include "engine/core/Tavik_GetHashID.h"

#include <new>

#include "game/actors/KX_ClientActor_Sounds_RivuSergeant.h"
#include "game/actors/KX_AnimFlag.h"

KX_ClientActor_RivuSergeant::KX_ClientActor_RivuSergeant() : KX_ClientActor_RivuSergeant(kClassification) {}

KX_ClientActor_RivuSergeant::KX_ClientActor_RivuSergeant(uint16_t classification)
    : KX_ClientActor_Rivu(classification) {}

KX_ClientActor_RivuSergeant* KX_ClientActor_RivuSergeant::Create(const Tavik_Vector_3& position, float yaw,
                                                                 float health, uint32_t skin, int32_t textureIndex) {
    return CreateRivu<KX_ClientActor_RivuSergeant>(position, yaw, health, skin, textureIndex);
}

namespace {

enum class SergeantSkin { Marine, Commander, Other };

SergeantSkin Classify(uint32_t skin) {
    // Each name is hashed once, on the first call; later calls only compare integers. A skin
    // matching neither hash falls to Other, the default case of the getters.
    static const uint32_t s_uMarine = Tavik_GetHashID("rivu_marine");
    static const uint32_t s_uCommander = Tavik_GetHashID("Base_Commander_Ingame");
    return skin == s_uMarine ? SergeantSkin::Marine : skin == s_uCommander ? SergeantSkin::Commander : SergeantSkin::Other;
}

}  // namespace

uint32_t KX_ClientActor_RivuSergeant::GetIntactAirTankSkinHash() const {
    switch (Classify(GetSkinInUse())) {
        case SergeantSkin::Marine:
            return 0x69A02ACB;
        case SergeantSkin::Commander:
            return 0xCCEDAA1D;
        default:
            return 0x687F1E9C;
    }
}

uint32_t KX_ClientActor_RivuSergeant::GetExplodedAirTankSkinHash() const {
    switch (Classify(GetSkinInUse())) {
        case SergeantSkin::Marine:
            return 0xF4D486A9;
        case SergeantSkin::Commander:
            return 0xEBCE0CFB;
        default:
            return 0x610C7D36;
    }
}

int32_t KX_ClientActor_RivuSergeant::GetClassNameTextID() const {
    switch (Classify(GetSkinInUse())) {
        case SergeantSkin::Marine:
            return 380;
        case SergeantSkin::Commander:
            return 1013;
        default:
            return 379;
    }
}

void KX_ClientActor_RivuSergeant::SetupSound() {
    // A set already in place is kept, so a repeated call allocates nothing.
    if (GetSounds() == nullptr) {
        SetSounds(new (std::nothrow) KX_ClientActor_Sounds_RivuSergeant(KX_ClientActor_Sounds::kDefaultSlotCount));
    }
}

void KX_ClientActor_RivuSergeant::UpdateAnimation() {
    KX_ClientActor_Human::UpdateAnimation();
    // The flag can stay raised for several frames; without the playing test the layer would be
    // added again on each of them.
    if (m_xAnimFlags.CheckFlag(kFlagOrder) && !IsSecondaryPlaying(kLayerOrder)) {
        AddSecondaryAnim(kLayerOrder, 1.0f, false, true, true);
    }
}
