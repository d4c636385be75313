#include "game/actors/KX_ClientActor_RivuInfantryman.h"

#include "engine/core/Tavik_GetHashID.h"

KX_ClientActor_RivuInfantryman::KX_ClientActor_RivuInfantryman() : KX_ClientActor_RivuInfantryman(kClassification) {}

KX_ClientActor_RivuInfantryman::KX_ClientActor_RivuInfantryman(uint16_t classification)
    : KX_ClientActor_Rivu(classification) {}

KX_ClientActor_RivuInfantryman* KX_ClientActor_RivuInfantryman::Create(const Tavik_Vector_3& position, float yaw,
                                                                       float health, uint32_t skin,
                                                                       int32_t textureIndex) {
    return CreateRivu<KX_ClientActor_RivuInfantryman>(position, yaw, health, skin, textureIndex);
}

int32_t KX_ClientActor_RivuInfantryman::GetClassNameTextID() const {
    static const uint32_t s_uShotgun = Tavik_GetHashID("Rivu_Shotgun_Skirmer");
    static const uint32_t s_uSailor = Tavik_GetHashID("Rivu_Sailor");
    if (GetCharacterType() == 22) {
        return 382;
    }
    const uint32_t skin = GetSkinInUse();
    if (skin == s_uShotgun) {
        return 374;
    }
    if (skin == s_uSailor) {
        return 376;
    }
    return 372;
}
