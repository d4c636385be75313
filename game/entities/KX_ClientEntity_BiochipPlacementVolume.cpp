/*
 * Handles the client side of a volume where a bio-chip is placed or taken. The create message
 * fills in the chip type, and together with the on state it decides the prompt, who may use the
 * volume and what Use starts. On means that a chip rests here, so using the volume takes it; off
 * means that using it places one. Use starts animations and requests on the player and does not
 * set the volume's state itself. Volumes register in s_xList for their lifetime, which lets
 * ToggleDodezaPauseState find a planted rifle without being given a volume.
 */
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/entities/KX_Msg_BiochipVolume_Create.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_BiochipMenu.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

Tavik_Hashed_List<KX_ClientEntity_BiochipPlacementVolume> KX_ClientEntity_BiochipPlacementVolume::s_xList(4);

namespace {

// Only these two types have a branch in Use. Type 1 is valid too, but there Use just returns the
// volume's animation.
constexpr uint32_t kChipZoru = 0;
constexpr uint32_t kChipDodeza = 2;
constexpr uint32_t kChipCount = 3;

// The prompt by state (off, on) and chip (Zoru, Dazidi, rifle); the Dazidi volume has none.
constexpr uint32_t s_auTextIDs[2][kChipCount] = {{734, 0, 736}, {735, 0, 737}};

}  // namespace

KX_ClientEntity_BiochipPlacementVolume::KX_ClientEntity_BiochipPlacementVolume(const Tavik_Message& message)
    : KX_ClientEntity_UsableStaticObject(message, kClassification) {
    s_xList.AddToList(this);
    // During construction this virtual call resolves to this class's own HandleMessage, which is
    // the one that reads the chip fields.
    HandleMessage(&message);
}

KX_ClientEntity_BiochipPlacementVolume::~KX_ClientEntity_BiochipPlacementVolume() { s_xList.Remove(this); }

KX_ClientEntity_BiochipPlacementVolume* KX_ClientEntity_BiochipPlacementVolume::Create(const Tavik_Message* message) {
    // Made only from a create message that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_BiochipVolume_Create>(message)) {
        return nullptr;
    }
    return new (std::nothrow) KX_ClientEntity_BiochipPlacementVolume(*message);
}

bool KX_ClientEntity_BiochipPlacementVolume::HandleMessage(const Tavik_Message* message) {
    // A null message also goes to the base class, so the code below can dereference it.
    if (message == nullptr || message->m_usID != kMessageCreate) {
        return KX_ClientEntity_UsableStaticObject::HandleMessage(message);
    }
    KX_Msg_BiochipVolume_Create create;
    if (Tavik_MessageData::Read(*message, create)) {
        ProcessBiochipCreateMessage(create, message->m_fTime);
    }
    // A create message counts as handled even when it cannot be read; the volume then keeps the
    // values it had.
    return true;
}

void KX_ClientEntity_BiochipPlacementVolume::ProcessBiochipCreateMessage(const KX_Msg_BiochipVolume_Create& create,
                                                                         float time) {
    // The chip fields are set before the base class processes its nested part, so anything that
    // part triggers already sees the right chip type.
    m_uChipType = create.m_uChipType;
    m_uSecondGuid = create.m_uSecondGuid;
    ProcessCreateMessage(&create.m_xUsable, time);
}

void KX_ClientEntity_BiochipPlacementVolume::Render() {
    if (IsOn()) {
        KX_ClientEntity_UsableStaticObject::Render();
    }
}

uint32_t KX_ClientEntity_BiochipPlacementVolume::GetPromptText(uint32_t chip, bool on) {
    // Chip 2 gives 736 when off and 737 when on; chip 1 gives 0 in both states, and so does chip
    // 3, which is out of range.
    return chip < kChipCount ? s_auTextIDs[on ? 1 : 0][chip] : 0;
}

bool KX_ClientEntity_BiochipPlacementVolume::CanUse(uint32_t userGuid) const {
    // The range check comes before the cast to KX_BIOCHIP below, so IsCarryingChip is asked only
    // about types 0 to 2.
    if (!IsUsableActive() || m_uChipType >= kChipCount) {
        return false;
    }
    const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(userGuid);
    if (player == nullptr || player->GetHealth() <= 0.0f) {
        return false;
    }
    // Carrying the chip matters only for placing it. Once the volume is on, a player with empty
    // hands may take the chip, subject to the base class's own test.
    if (!IsOn() && !player->IsCarryingChip(static_cast<KX_BIOCHIP>(m_uChipType))) {
        return false;
    }
    return KX_ClientEntity_UsableStaticObject::CanUse(userGuid);
}

int32_t KX_ClientEntity_BiochipPlacementVolume::GetUsePriority(uint32_t /*userGuid*/) const { return kUsePriority; }

const char16_t* KX_ClientEntity_BiochipPlacementVolume::GetUseMessage(uint32_t /*index*/) const {
    if (!IsUsableActive() || m_uChipType >= kChipCount) {
        return nullptr;
    }
    // The prompt follows the current state at each call, so it changes from placing to taking as
    // soon as the volume turns on.
    return Tavik_LocalisedText::GetString(static_cast<int32_t>(GetPromptText(m_uChipType, IsOn())));
}

uint32_t KX_ClientEntity_BiochipPlacementVolume::Use(uint32_t userGuid) {
    // Read once, so that every choice below, including the returned animation, rests on the same
    // state even if one of the calls were to change it.
    const bool on = IsOn();
    KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(userGuid);
    if (player != nullptr && m_uChipType == kChipZoru) {
        KX_Actor_Attachment_System* const attachments = player->GetAttachments();
        // The chip's model and the held weapon are animated independently: if either is missing,
        // the other still plays.
        Tavik_Animation* const chip = attachments != nullptr ? attachments->GetAnimAttachment(kZoruAttachment) : nullptr;
        if (chip != nullptr) {
            chip->StartAnim(on ? kZoruTakeAnim : kZoruPlaceAnim, false, true, false);
        }
        if (KX_Weapon* const weapon = player->GetWeapon()) {
            weapon->SetAnim(on ? kWeaponTakeAnim : kWeaponPlaceAnim, 0, 0.2f);
        }
    } else if (player != nullptr && m_uChipType == kChipDodeza) {
        // The rifle plants or unplants only while the player uses a rifle-chip volume.
        player->SetBiochipVolumeGUID(GetGuid());
        KX_Weapon* const weapon = player->GetWeapon();
        if (weapon != nullptr && weapon->GetType() == kRifleWeaponType) {
            // The type number alone does not prove the class, so the cast is checked and a weapon
            // of another class gets no request.
            if (auto* const rifle = dynamic_cast<KX_Weapon_Dodeza*>(weapon)) {
                on ? rifle->RequestUnplant() : rifle->RequestPlant();
            }
        }
        if (m_uUseAnim == kTripodUseAnim) {
            if (on) {
                // Sent only when a planted rifle is being taken from a tripod volume, one whose
                // use animation is 91.
                Send(Tavik_Network::CreateMessage(kMessageTurretPause, 0, m_usClassification, nullptr), kGuidNone);
            }
            if (KX_HUD* const hud = player->GetHUD()) {
                hud->ShowHintMessage(kPlantedHint);
                hud->RemoveHintMessage(kPlantHint, false, false);
            }
        }
        if (KX_HUD* const hud = player->GetHUD(); hud != nullptr && hud->GetBiochipMenu() != nullptr) {
            hud->GetBiochipMenu()->SetPanelText(KX_HUD::uPLANTDODEZA_PANEL_HASH_ID, on ? kPanelTextTake : kPanelTextPlant);
        }
    }
    // An occupied volume answers with its switch-off animation and an empty one with its use
    // animation. This holds for every chip type, and also when no player was found and the steps
    // above were skipped.
    return on ? m_uSwitchOffAnim : m_uUseAnim;
}

bool KX_ClientEntity_BiochipPlacementVolume::ToggleDodezaPauseState(int /*unused*/) {
    for (Tavik_Hashed_List_It<KX_ClientEntity_BiochipPlacementVolume> it(s_xList, false); !it.Done(); it.Next(false)) {
        KX_ClientEntity_BiochipPlacementVolume* const volume = it.GetCurrent();
        // Both tests are needed, as the list holds volumes of every chip type and empty ones too.
        // The break after the send means at most one turret is toggled per call.
        if (volume != nullptr && volume->m_uChipType == kChipDodeza && volume->IsOn()) {
            volume->Send(Tavik_Network::CreateMessage(kMessageTurretToggle, 0, volume->m_usClassification, nullptr),
                         kGuidNone);
            break;
        }
    }
    // The answer is the same when no volume matched, so a caller cannot tell from it whether a
    // message was sent.
    return true;
}
