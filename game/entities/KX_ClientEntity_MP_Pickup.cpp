/*
 * Carries a multiplayer pickup from its create message to its use. The constructor passes the
 * message to HandleMessage, which stores the type; that type then picks a row of one table holding
 * the prompt, the picked-up text and the upgrade needed, and also serves as the inventory item
 * number. Use tests for a player, the upgrade and room in that order, credits the inventory, and
 * calls the base class last. Types of 12 and above are inert, and each lookup in the table is
 * preceded by that test. The two use-place getters store what FindUsePlace worked out before they
 * ask the base class.
 */
#include "game/entities/KX_ClientEntity_MP_Pickup.h"

#include <new>

#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/entities/KX_Msg_MP_Pickup_Create.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "engine/animation/Tavik_Animation.h"

namespace {

// One row per pickup type, found by using the type as the index, so the rows must stay in type
// order: type 5 reads texts 431 and 974 although its neighbours run on from 426 to 427.
struct TypeTexts {
    int32_t m_iUsePrompt;
    int32_t m_iPickedUp;
    // The upgrade that must be owned for the ammunition to be of use; 0 for none.
    uint32_t m_uRequiredItem;
};

// By pickup type; micro mines have no texts.
constexpr TypeTexts kTypeTexts[KX_ClientEntity_MP_Pickup::kNumTypes] = {
    {422, 965, 0},  {423, 966, 0},  {424, 967, KX_Player_Dazidi::INV_UNDERSLUNG_SHOTGUN_1},
    {425, 968, KX_Player_Dazidi::INV_BEAM_RIFLE},  {426, 969, KX_Player_Dazidi::INV_VIZAZ_LAUNCHER_1},
    {431, 974, KX_Player_Dazidi::INV_UNDERSLUNG_GRENADE_LAUNCHER_1},
    {427, 970, 0},  {428, 971, 0},  {429, 972, 0},  {430, 973, 0},  {0, 0, 0},  {432, 975, 0},
};

// Text number 0 stands for no text and gives null, which callers must test for before showing it.
const char16_t* TextOrNone(int32_t id) { return id != 0 ? Tavik_LocalisedText::GetString(id) : nullptr; }

}  // namespace

KX_ClientEntity_MP_Pickup::KX_ClientEntity_MP_Pickup(const Tavik_Message& message)
    : KX_ClientEntity_UsableStaticObject(message, kClassification) {
    // Joined here and left in the destructor, whatever the pickup's state; ShouldRenderBlip
    // decides whether a blip is drawn.
    KX_HUD_Radar::s_xRadarList.AddToList(this);
    // The type is still the default 11 at this point; handling the create message replaces it.
    // During construction the call resolves to this class's own HandleMessage.
    HandleMessage(&message);
}

KX_ClientEntity_MP_Pickup::~KX_ClientEntity_MP_Pickup() { KX_HUD_Radar::RemoveFromRadarList(this); }

KX_ClientEntity_MP_Pickup* KX_ClientEntity_MP_Pickup::Create(const Tavik_Message* message) {
    // Made only from a create message that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_MP_Pickup_Create>(message)) {
        return nullptr;
    }
    return new (std::nothrow) KX_ClientEntity_MP_Pickup(*message);
}

bool KX_ClientEntity_MP_Pickup::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageCreate: {
            KX_Msg_MP_Pickup_Create create;
            if (Tavik_MessageData::Read(*message, create)) {
                ProcessPickupCreateMessage(create, message->m_fTime);
            }
            // Counts as handled even when the read failed, in which case the pickup keeps the type
            // and state it had.
            return true;
        }
        case kMessageDestroy:
            SetAsDestroyed();
            return true;
        default:
            return KX_ClientEntity_UsableStaticObject::HandleMessage(message);
    }
}

void KX_ClientEntity_MP_Pickup::ProcessPickupCreateMessage(const KX_Msg_MP_Pickup_Create& data, float time) {
    // Stored without a range check: a value of 12 or more is kept and makes IsInert true, which
    // the other methods rely on.
    m_uType = data.m_uType;
    ProcessCreateMessage(&data.m_xUsable, time);
    GetShapeInstance().AddFlags(Tavik_Shape_Instance::FLAG_FLAT_GREY);
}

void KX_ClientEntity_MP_Pickup::Render() {
    if (IsUsableActive() && !IsInert()) {
        KX_ClientEntity_UsableStaticObject::Render();
    }
}

// A null HUD means sound only, and the text number is then not looked up, so such callers can pass
// 0.
uint32_t KX_ClientEntity_MP_Pickup::Refuse(KX_HUD* hud, int32_t text) {
    Tavik_Sound_System::PlayOneShotSound(kRefusedSound, nullptr, -1.0f, -1.0f, 1.0f, 1.0f);
    if (hud != nullptr) {
        hud->AddMessage(Tavik_LocalisedText::GetString(text), nullptr, nullptr, 0);
    }
    return kRefusedAnim;
}

uint32_t KX_ClientEntity_MP_Pickup::Use(uint32_t userGuid) {
    KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(userGuid);
    KX_Player_Dazidi* const inventory = player != nullptr ? player->GetInventory() : nullptr;
    // Both pointers stay null when the GUID belongs to no player, so the single test below also
    // covers a missing player.
    KX_HUD* const hud = player != nullptr ? player->GetHUD() : nullptr;
    // Only a use that credits something reaches the server: without somewhere to put the items (or a
    // type that names no item) the pickup would vanish for the respawn delay and grant nothing.
    if (inventory == nullptr || hud == nullptr || IsInert()) {
        return Refuse(nullptr, 0);
    }
    // Safe to index only because the inert test above has already returned for types past the end
    // of the table.
    const TypeTexts& texts = kTypeTexts[m_uType];
    // Type 0 has no required item and skips this test; type 2 is refused with the no-weapon text
    // while the player owns no underslung shotgun.
    if (texts.m_uRequiredItem != 0 && inventory->GetNumInInventory(texts.m_uRequiredItem) == 0) {
        return Refuse(hud, kNoWeaponText);
    }
    // Being one item below the maximum is enough to pass; only a full stock is refused.
    if (inventory->GetNumInInventory(m_uType) >= inventory->GetMaxInInventory(m_uType)) {
        return Refuse(hud, kInventoryFullText);
    }
    // Health packs give one batch and the other types two: with a batch size of 6, a health pack
    // adds 6 and ammunition 12.
    const uint32_t batches = m_uType == kHealthPackType ? 1u : 2u;
    inventory->AddItemsToInventory(m_uType, batches * inventory->GetNumItemsInManfBatch(m_uType), false);
    if (const char16_t* const pickedUp = GetOnUseMessage()) {
        hud->AddMessage(pickedUp, nullptr, nullptr, 0);
    }
    if (const KX_Actor_Attachment_System* const attachments = player->GetAttachments()) {
        if (Tavik_Animation* const backpack = attachments->GetAnimAttachment(kBackpackAttachment)) {
            backpack->StartAnim(kBackpackPickupAnim, false, false, false);
        }
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    Tavik_Sound_System::PlayOneShotSound(kPickedUpSound, &position, -1.0f, -1.0f, 1.0f, 1.0f);
    // Comes last, after the credit, because this call is what passes the use on; its result is the
    // animation returned to the caller, as Refuse's is on a refusal.
    return KX_ClientEntity_UsableStaticObject::Use(userGuid);
}

bool KX_ClientEntity_MP_Pickup::CanUse(uint32_t userGuid) const {
    return IsUsableActive() && !IsInert() && KX_ClientEntity_UsableStaticObject::CanUse(userGuid);
}

bool KX_ClientEntity_MP_Pickup::ShouldRenderBlip() const {
    return IsUsableActive() && !IsInert() && GetHealth() > 0.0f && GetInvisibleFlags() == 0;
}

const char16_t* KX_ClientEntity_MP_Pickup::GetUseMessage(uint32_t /*index*/) const {
    return IsInert() ? nullptr : TextOrNone(kTypeTexts[m_uType].m_iUsePrompt);
}

const char16_t* KX_ClientEntity_MP_Pickup::GetOnUseMessage() const {
    return IsInert() ? nullptr : TextOrNone(kTypeTexts[m_uType].m_iPickedUp);
}

// Leaves position and yaw untouched when it returns false, so callers must test the result before
// using them.
bool KX_ClientEntity_MP_Pickup::FindUsePlace(const Tavik_Vector_3& objectPosition, uint32_t userGuid,
                                             Tavik_Vector_3& position, float& yaw) {
    if (userGuid == kUserNone) {
        return false;
    }
    const KX_ClientEntity_Actor* const user = KX_ClientEntity_Actor::s_xList.FindObject(userGuid);
    if (user == nullptr) {
        return false;
    }
    Tavik_Vector_3 towardsUser = user->GetCurrentPosition() - objectPosition;
    // Normalise returns the old length and leaves a unit vector. With the user 4 units away the
    // place is 1.5 units from the object; with the user 1 unit away it is 1 unit, the user's own
    // position.
    const float distance = towardsUser.Normalise();
    // Never beyond the user: one closer than 1.5 already stands where it should.
    position = objectPosition + towardsUser * (distance < kUseDistance ? distance : kUseDistance);
    Tavik_Matrix_3x3 facing;
    // Negated so that the user looks back at the object rather than away from it.
    Tavik_Maths::OrientationFromDirection(facing, -towardsUser);
    Tavik_Euler_3 angles;
    angles.FromMatrix(facing);
    // Only the turn about the vertical axis is kept; any tilt from a height difference is dropped.
    yaw = angles.y;
    return true;
}

// When no place is found nothing new is stored, and the base class answers from what it already
// holds.
void KX_ClientEntity_MP_Pickup::GetUsePosition(Tavik_Vector_3& out, uint32_t userGuid) {
    Tavik_Vector_3 position;
    float yaw = 0.0f;
    if (FindUsePlace(GetCurrentPosition(), userGuid, position, yaw)) {
        StoreWorldUsePosition(position);
    }
    KX_ClientEntity_UsableStaticObject::GetUsePosition(out, userGuid);
}

float KX_ClientEntity_MP_Pickup::GetUseOrientation(uint32_t userGuid) {
    Tavik_Vector_3 position;
    float yaw = 0.0f;
    if (FindUsePlace(GetCurrentPosition(), userGuid, position, yaw)) {
        StoreWorldUseYaw(yaw);
    }
    return KX_ClientEntity_UsableStaticObject::GetUseOrientation(userGuid);
}
