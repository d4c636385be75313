// How the client actor applies what its server half sends: the actor update, respawn, death, speech
// and an NPC's status, with the hurt and death sounds they bring.
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/fx/Tavik_PFX_Entity_Fire.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/sound/KX_Sound_DialogueController.h"
#include "game/weapons/KX_Weapon.h"

namespace {

constexpr uint16_t kMessageCreateActor = 0x8044;
constexpr uint16_t kMessageWeapon2 = 0x804A;
constexpr uint16_t kMessageWeapon3 = 0x804B;
// Hurt sounds from small losses wait 1.0 s plus up to 1.5 s more.
constexpr float kHurtTimerBase = 1.0f;
constexpr float kHurtTimerSpread = 1.5f;

// The actor flags that mirror the update record's kill-move permission bits.
struct KillMoveBit {
    uint16_t usRecord;
    uint32_t uActor;
};
constexpr KillMoveBit kKillMoveBits[] = {
    {KX_Message_Actor_ClientUpdate::FLAG_KILL_MOVABLE_BY_0, KX_ClientEntity_Actor::kFlagKillMovableBy0},
    {KX_Message_Actor_ClientUpdate::FLAG_KILL_MOVABLE_BY_1, KX_ClientEntity_Actor::kFlagKillMovableBy1},
    {KX_Message_Actor_ClientUpdate::FLAG_KILL_MOVABLE_BY_2, KX_ClientEntity_Actor::kFlagKillMovableBy2},
    {KX_Message_Actor_ClientUpdate::FLAG_KILL_MOVABLE_BY_3, KX_ClientEntity_Actor::kFlagKillMovableBy3},
};

}  // namespace

bool KX_ClientEntity_Actor::OfferToFocusObject(const Tavik_Message* message) {
    if (m_uTakeFocusObject == kGuidNone) {
        return false;
    }
    Tavik_Entity_Client* const focus = Tavik_Entity_Client::s_xList.FindObject(m_uTakeFocusObject);
    return focus != nullptr && focus->HandleMessage(message);
}

bool KX_ClientEntity_Actor::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (OfferToFocusObject(message)) {
        return true;
    }
    switch (message->m_usID) {
        case kMessageDestroy:
            SetAsDestroyed();
            return true;
        case KX_Message_Actor_ClientUpdate::kMessageID:
            HandleClientUpdate(message);
            return true;
        case kMessageCreateActor:
            // The factory has made the actor from it already.
            return true;
        case kMessageWeapon2:
        case kMessageWeapon3:
            if (m_pxWeapon != nullptr) {
                return m_pxWeapon->HandleMessage(message);
            }
            return true;
        case KX_Msg_Actor_Respawn::kMessageID:
            HandleRespawn(message);
            return true;
        case KX_Msg_Actor_Death::kMessageID:
            HandleDeath(message);
            return true;
        case KX_Msg_Actor_Speech::kMessageID:
            HandleSpeech(message);
            return true;
        case KX_Msg_NPC_Status::kMessageID: {
            KX_Msg_NPC_Status status;
            if (Tavik_MessageData::Read(*message, status)) {
                m_uStatus = status.m_ucStatus;
            }
            return true;
        }
        default:
            return KX_ClientEntity_UsableObject::HandleMessage(message);
    }
}

// ---- Actor update ---------------------------------------------------------------------------------------

void KX_ClientEntity_Actor::HandleClientUpdate(const Tavik_Message* message) {
    KX_Message_Actor_ClientUpdate update;
    if (!Tavik_MessageData::Read(*message, update)) {
        return;
    }
    const float time = message->m_fTime;
    const Tavik_Quat orientation =
        Tavik_Quat::FromRotationMatrix(FromEuler(Tavik_Euler_3(update.m_fPitch, update.m_fYaw, 0.0f)));
    ProcessNewPositionAndOrientationData(update.m_xPosition, orientation, time);

    // A late update still moves the actor but never rolls back what a newer one said.
    if (time > m_fLastUpdateTime) {
        m_fLastUpdateTime = time;
        m_fPreviousHealth = GetHealth();
        UpdateHealth(update.m_fHealth, time);
        m_xAnimFlags = update.m_xAnimFlags;
        m_uCharacterType = update.m_ucCharacterType;
        UpdateHurtSoundsFromMessage();
        SetCurrentWeapon(update.m_ucWeapon);
        if (m_pxWeapon != nullptr) {
            m_pxWeapon->HandleMessage(message);
        }
        if (update.m_uSkin != m_uRequestedSkin) {
            SetSkin(update.m_uSkin);
        }
        m_uSalvage = update.m_usSalvage;
    }

    SetActorFlag(kFlagActive, (update.m_usFlags & KX_Message_Actor_ClientUpdate::FLAG_ACTIVE) != 0);
    SetActorFlag(kFlagPaused, (update.m_usFlags & KX_Message_Actor_ClientUpdate::FLAG_PAUSED) != 0);
    SetInvisibleFlag(!IsActive() || (IsDead() && ShouldBeInvisibleWhenDead()));
    for (const KillMoveBit& bit : kKillMoveBits) {
        SetActorFlag(bit.uActor, (update.m_usFlags & bit.usRecord) != 0);
    }

    const bool burning = (update.m_usFlags & KX_Message_Actor_ClientUpdate::FLAG_BURNING) != 0;
    if (burning && !IsInvisible() && m_uFireEffect == 0) {
        // A refused fire is stored as none, so the next update that still burns tries again.
        const uint32_t fire = Tavik_PFX_Entity_Fire::Create(GetCurrentPosition(), GetGuid());
        m_uFireEffect = fire == Tavik_PFX_Entity_Fire::CREATE_REFUSED ? 0u : fire;
    } else if (!burning && m_uFireEffect != 0) {
        StopFireEffect();
    }
}

float KX_ClientEntity_Actor::RadiusHeardAtHalfVolume(float outerRadius, float innerRadius) const {
    const Tavik_Vector_3 position = GetCurrentPosition();
    if (Tavik_Sound_System::IsPositionInRange(position, outerRadius, innerRadius) >= kSniperHearingVolume) {
        return outerRadius;
    }
    const float required = Tavik_Sound_System::GetRequiredOuterRadius(position, kSniperHearingVolume, innerRadius);
    return required > outerRadius ? required : outerRadius;
}

void KX_ClientEntity_Actor::UpdateHurtSoundsFromMessage() {
    const float health = GetHealth();
    if (health <= 0.0f) {
        return;
    }
    const float loss = health - m_fPreviousHealth;
    if (m_fHurtSoundTimer >= 0.0f) {
        m_fHurtSoundTimer -= Tavik_Timers::s_fGameTime;
    }
    bool play = false;
    if (loss <= -kLargeHealthLoss) {
        play = m_pxSounds != nullptr;
    } else if (loss < 0.0f && m_fHurtSoundTimer < 0.0f && m_pxSounds != nullptr) {
        play = true;
        m_fHurtSoundTimer = kHurtTimerBase + kHurtTimerSpread * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
    }
    if (!play) {
        return;
    }
    const Tavik_Sound_ID hurt = m_pxSounds->GetHurtSID();
    float radius = Tavik_Sound_System::GetDefaultOuterRadius(hurt);
    const KX_ClientActor_Player* const player =
        KX_ClientActor_Player::GetNumPlayers() > 0 ? KX_ClientActor_Player::GetListEntry(0) : nullptr;
    if (player != nullptr && player->IsSniping()) {
        radius = RadiusHeardAtHalfVolume(radius, Tavik_Sound_System::GetDefaultInnerRadius(hurt));
    }
    m_pxSounds->PlayHurtSound(radius);
}

// ---- Respawn and death ----------------------------------------------------------------------------------

void KX_ClientEntity_Actor::HandleRespawn(const Tavik_Message* message) {
    // A respawn brings the actor back with or without its record. One whose record is refused is still a
    // respawn (the server's actor is back): it goes on as one without a record, none of its values used,
    // and the next update places the actor and shows it.
    KX_Msg_Actor_Respawn respawn;
    if (Tavik_MessageData::Read(*message, respawn)) {
        m_xBodyOrientation = FromEuler(Tavik_Euler_3(respawn.m_xEuler.x, respawn.m_xEuler.y, respawn.m_xEuler.z));
        TeleportTo(respawn.m_xPosition, m_xBodyOrientation);
        UpdateHealth(respawn.m_fHealth, message->m_fTime);
    }
    ResetSFX(false);
    if (m_pxAnimTable != nullptr) {
        SetPrimaryAnim(0, true, false, 0.0f);
    }
    // Shown again by the next update that says the actor is active.
    SetInvisibleFlag(true);
    SetActorFlag(kFlagDead, false);
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->Reset();
    }
    if (!TestActorFlag(kFlagInTargetLists)) {
        KX_Weapon::AddToTargetList(this);
        KX_ClientActor_Player::s_xKillMoveTargetList.AddToList(this);
        SetActorFlag(kFlagInTargetLists, true);
    }
}

bool KX_ClientEntity_Actor::KillMoveDeathCallback(uint32_t /*hash*/, Tavik_Cutscene** cutscene, void* user) {
    if (cutscene == nullptr || *cutscene == nullptr || user == nullptr) {
        return true;
    }
    const uint32_t guid = *static_cast<const uint32_t*>(user);
    if ((*cutscene)->GetCutsceneType() == KX_Cutscene_KillMove::kCutsceneType) {
        auto* const killMove = static_cast<KX_Cutscene_KillMove*>(*cutscene);
        if (killMove->HasParticipant(guid)) {
            killMove->Finish();
        }
    }
    return true;
}

void KX_ClientEntity_Actor::HandleDeath(const Tavik_Message* message) {
    // A death kills with or without its record. One whose record is refused is still a death (the
    // server's actor is dead): it goes on as one without a record, none of its values used.
    KX_Msg_Actor_Death death;
    const Tavik_MessageRead read = Tavik_MessageData::Read(*message, death);
    if (IsActorDead()) {
        return;
    }
    UpdateHealth(0.0f, message->m_fTime);
    if (read) {
        const uint32_t weapon = death.m_uWeapon;
        // The walk finishes only the kill moves the actor takes part in.
        if (weapon != kDamageSourceSalvage) {
            uint32_t guid = GetGuid();
            Tavik_Cutscene_System::TraverseCurrentCutscenes(&KillMoveDeathCallback, &guid);
        }
        SetActorFlag(kFlagKilledBySalvageSource, weapon == kDamageSourceSalvage);
        if (m_pxSounds != nullptr && weapon != kDamageSourceSalvage && weapon != kDamageSourceSilent) {
            const int32_t location = KX_ServerEntity_Actor::ConvertBoneIDToHitLocation(m_uSkinInUse, death.m_iBone);
            const bool headShot =
                location == KX_ServerEntity_Actor::HIT_HEAD || location == KX_ServerEntity_Actor::HIT_NECK;
            float radius = -1.0f;
            if (weapon == kWeaponSniperRifle && KX_ClientActor_Player::GetPlayerByGUID(death.m_uKillerGuid) != nullptr) {
                const Tavik_Sound_ID sound = m_pxSounds->GetDeathSID(static_cast<KX_WEAPON_ID>(weapon), headShot);
                const float outer = Tavik_Sound_System::GetDefaultOuterRadius(sound);
                const float widened =
                    RadiusHeardAtHalfVolume(outer, Tavik_Sound_System::GetDefaultInnerRadius(sound));
                if (widened != outer) {
                    radius = widened;
                }
            }
            m_pxSounds->PlayDeathSound(static_cast<KX_WEAPON_ID>(weapon), headShot, radius);
        }
    }
    m_xAnimFlags.ClearAll();
    SetActorFlag(kFlagDead, true);
    if (ShouldBeInvisibleWhenDead()) {
        SetInvisibleFlag(true);
    }
    if (m_pxClientBody != nullptr) {
        m_pxClientBody->AddFlags(KX_ServerEntity_Actor::DYNAMIC_FLAG_IGNORE_DYNAMICS);
    }
}

void KX_ClientEntity_Actor::PlayArmourDeathSound(const KX_Msg_Actor_Death& death) {
    const uint32_t weapon = death.m_uWeapon;
    if (m_pxSounds == nullptr || weapon == kDamageSourceSalvage) {
        return;
    }
    const int32_t location = KX_ServerEntity_Actor::ConvertBoneIDToHitLocation(m_uSkinInUse, death.m_iBone);
    const bool headShot = location == KX_ServerEntity_Actor::HIT_HEAD || location == KX_ServerEntity_Actor::HIT_NECK;
    float radius = -1.0f;
    if (weapon == kWeaponSniperRifle) {
        // A rifle kill is heard at the sound's own reach, and by a far killer at half volume at least.
        radius = Tavik_Sound_System::GetDefaultOuterRadius(m_pxSounds->GetDeathSID(static_cast<KX_WEAPON_ID>(weapon), headShot));
        if (KX_ClientActor_Player::GetPlayerByGUID(death.m_uKillerGuid) != nullptr) {
            const float inner = Tavik_Sound_System::GetDefaultInnerRadius(
                m_pxSounds->GetDeathSID(static_cast<KX_WEAPON_ID>(weapon), headShot));
            radius = RadiusHeardAtHalfVolume(radius, inner);
        }
    }
    m_pxSounds->PlayDeathSound(static_cast<KX_WEAPON_ID>(weapon), headShot, radius);
}

// ---- Speech ---------------------------------------------------------------------------------------------

void KX_ClientEntity_Actor::HandleSpeech(const Tavik_Message* message) {
    KX_Msg_Actor_Speech speech;
    if (IsActorDead() || !Tavik_MessageData::Read(*message, speech)) {
        return;
    }
    switch (speech.m_uMode) {
        case KX_Msg_Actor_Speech::MODE_PLAIN_SOUND:
            // A plain sound plays over whatever line the actor is saying.
            if (m_pxSounds != nullptr) {
                m_pxSounds->PlayGeneralSound(speech.m_uWhat, 1.0f, false, 1.0f);
            }
            return;
        case KX_Msg_Actor_Speech::MODE_SCRIPTED_LINE:
            EndDialogue();
            m_iDialogueHandle =
                KX_Sound_DialogueController::PlayScriptDialogue(speech.m_uWhat, GetCurrentPosition(), speech.m_uParameter);
            return;
        case KX_Msg_Actor_Speech::MODE_DIALOGUE_CATEGORY:
            // A category the dialogue data has no row for says nothing and cuts nothing short.
            if (speech.m_uWhat >= KX_Sound_DialogueController::kCategoryCount) {
                return;
            }
            EndDialogue();
            m_iDialogueHandle =
                KX_Sound_DialogueController::PlayDialogue(speech.m_uWhat, m_uCharacterType, GetCurrentPosition());
            return;
        default:
            // Modes past the three the server sends are ignored.
            return;
    }
}
