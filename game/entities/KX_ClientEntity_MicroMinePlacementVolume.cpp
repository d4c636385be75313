#include "game/entities/KX_ClientEntity_MicroMinePlacementVolume.h"

#include <new>

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"

Tavik_Hashed_List<KX_ClientEntity_MicroMinePlacementVolume> KX_ClientEntity_MicroMinePlacementVolume::s_xList(4);

KX_ClientEntity_MicroMinePlacementVolume::KX_ClientEntity_MicroMinePlacementVolume(const Tavik_Message& message)
    : KX_ClientEntity_UsableStaticObject(message, kClassification) {
    s_xList.AddToList(this);
}

KX_ClientEntity_MicroMinePlacementVolume::~KX_ClientEntity_MicroMinePlacementVolume() { s_xList.Remove(this); }

KX_ClientEntity_MicroMinePlacementVolume* KX_ClientEntity_MicroMinePlacementVolume::Create(
    const Tavik_Message* message) {
    // Made only from a create message that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_UsableStaticObject_Create>(message)) {
        return nullptr;
    }
    return new (std::nothrow) KX_ClientEntity_MicroMinePlacementVolume(*message);
}

bool KX_ClientEntity_MicroMinePlacementVolume::CanUse(uint32_t userGuid) const {
    // Only a player is held to the inventory test; any other user is judged by the volume alone.
    const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(userGuid);
    if (player != nullptr && player->GetHealth() > 0.0f) {
        const KX_Player_Dazidi* const inventory = player->GetInventory();
        // A player with no inventory has no micro-mine feature either.
        if (inventory == nullptr || inventory->GetUpgradeLevel(kMicroMineFeature) < 1) {
            return false;
        }
    }
    return KX_ClientEntity_UsableStaticObject::CanUse(userGuid) && !IsOn();
}

const char16_t* KX_ClientEntity_MicroMinePlacementVolume::GetUseMessage(uint32_t /*index*/) const {
    return Tavik_LocalisedText::GetString(kUsePromptText);
}

bool KX_ClientEntity_MicroMinePlacementVolume::AnyVolumesOn() {
    // The iterator holds the list's walk count, so a volume destroyed meanwhile leaves it afterwards.
    for (Tavik_Hashed_List_It<KX_ClientEntity_MicroMinePlacementVolume> it(s_xList, false); !it.Done();
         it.Next(false)) {
        if (it.GetCurrent()->IsOn()) {
            return true;
        }
    }
    return false;
}
