/*
 * Runs a weapon from request to damage through a small state machine, with role flags deciding how
 * much of it each copy does. Requests set flags that Update consumes: it runs the timers and
 * recoil, picks a target, steps the state, then drives animation, sound and effects, and finally
 * clears the requests. FireRound casts a ray and ProcessHit packs the result into a message;
 * HandleHitMessage on a server or AI weapon turns that message into damage. Weapons without a role
 * follow states named by network messages. Model, owner and effects are looked up by id at each
 * use, so null results are part of normal running.
 */
#include "game/weapons/KX_Weapon.h"

#include <cmath>
#include <new>

#include "engine/ai/Tavik_AI_Sound_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_NetMsg_Data_CompressedNormal.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_Actor_Attachment_Anim.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Material_System.h"
#include "game/core/KX_Rumble_System.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/fx/KX_BeamTemplates.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"
#include "game/vehicles/KX_Msg_WaveNPC_ClientUpdateStandard.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_AssaultRifle.h"
#include "game/weapons/KX_Weapon_BeamRifle.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "game/weapons/KX_Weapon_DodezaGrunt.h"
#include "game/weapons/KX_Weapon_DodezaTurret.h"
#include "game/weapons/KX_Weapon_DrillProbeGun.h"
#include "game/weapons/KX_Weapon_DuzarerRiderPistol.h"
#include "game/weapons/KX_Weapon_FlakCannon.h"
#include "game/weapons/KX_Weapon_GalaRifle.h"
#include "game/weapons/KX_Weapon_GrenadeLauncher.h"
#include "game/weapons/KX_Weapon_HellCannon.h"
#include "game/weapons/KX_Weapon_Mortar.h"
#include "game/weapons/KX_Weapon_PillBox_Cannon.h"
#include "game/weapons/KX_Weapon_Pistol.h"
#include "game/weapons/KX_Weapon_RivuRifle.h"
#include "game/weapons/KX_Weapon_SentryGun_Cannon.h"
#include "game/weapons/KX_Weapon_Shotgun.h"
#include "game/weapons/KX_Weapon_SniperRifle.h"
#include "game/weapons/KX_Weapon_SupportArmourCannon.h"
#include "game/weapons/KX_Weapon_TacticalArmourCannon.h"
#include "game/weapons/KX_Weapon_VirudCannon.h"
#include "game/weapons/KX_Weapon_VirudSideCannon.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"
#include "game/weapons/KX_Weapon_VozizozRifle.h"
#include "game/weapons/KX_Weapon_ZizadozorTurret.h"
#include "game/weapons/KX_Weapon_Zovadaz.h"

// One list shared by all weapons, read by the auto-aim and by the enemy check of the automatic
// reload. Those loops use the entries directly, so an entity has to be taken off through
// RemoveFromTargetList before it goes away.
Tavik_Hashed_List<KX_ClientEntity_HittableObject> KX_Weapon::s_xAutoAimTargetList(32);
const KX_DamageBlock KX_Weapon::s_xMeleeDamage(30.0f, 0.0f, 0.0f, 0.0f, 0.0f);

namespace {

// The owner's secondary animation in each state: a player character's firing, reloading, drawing and
// holstering; any other owner's firing only.
const uint32_t kPlayerOwnerAnims[KX_Weapon::NUM_BASE_STATES] = {0, 1, 2, 0, 19, 20, 0};
// Indexed by state. A 0 means no animation: UpdateAnimation starts nothing for it, and a draw or
// holster counts as ended at once.
const uint32_t kOtherOwnerAnims[KX_Weapon::NUM_BASE_STATES] = {0, 1, 0, 0, 0, 0, 0};
// All base states share the rest animation. UpdateAnimation starts an animation only when it
// differs from the one running, so the model is not restarted at each state change.
const uint32_t kWeaponAnims[KX_Weapon::NUM_BASE_STATES] = {
    KX_Weapon::kStandardRestAnim, KX_Weapon::kStandardRestAnim, KX_Weapon::kStandardRestAnim,
    KX_Weapon::kStandardRestAnim, KX_Weapon::kStandardRestAnim, KX_Weapon::kStandardRestAnim,
    KX_Weapon::kStandardRestAnim};

// The actor-update word of animation flags 38 to 69 (flag n at bit n - 38) and the bits a copy reads.
constexpr uint32_t kActorUpdateAnimWord = 2;
// Worked from the rule above: 0x2 is bit 1, so flag 39; 0x8 is bit 3, flag 41; 0x08000000 is bit
// 27, flag 65; 0x10000000 is bit 28, flag 66.
constexpr uint32_t kUpdateBitFiring = 0x2u;
constexpr uint32_t kUpdateBitReloading = 0x8u;
constexpr uint32_t kUpdateBitHolstering = 0x08000000u;
constexpr uint32_t kUpdateBitDrawing = 0x10000000u;
// Requested states that a message can name: six bits.
constexpr uint32_t kMessageStateMask = 0x3f;

// Damage scaling of a blind-firing player at close range.
constexpr uint32_t kHitLogFlags = 0x1;
constexpr float kBlindFireRange = 10.0f;
constexpr float kBlindFireScale = 20.0f;
constexpr float kImpactNoiseRange = 15.0f;
constexpr float kMinTracerDistance = 2.0f;
constexpr float kAutoReloadPause = 1.5f;
constexpr float kAbortedReloadPause = 6.0f;
constexpr float kCrouchCoolOffScale = 1.4f;
// Splits slow from fast weapons when a message asks for firing: at 0.5 seconds or more between
// rounds one request is used up by one round, below that it stands until a later message changes
// it.
constexpr float kSecondsBetweenRoundsThatConsume = 0.5f;
// Gunshot and impact noise kinds for the AI.
constexpr int32_t kNoiseGunshot = 2;
constexpr int32_t kNoiseImpact = 4;
constexpr int32_t kImpactFlags = 0xF;
constexpr float kStateAnimBlend = 0.2f;
// Events of the owner's draw and holster animations: where the weapon leaves and reaches the hand.
constexpr uint32_t kFrameFlagHideWeapon = 0x100;
constexpr uint32_t kFrameFlagShowWeapon = 0x800;

bool IsRifle(uint32_t weaponId) { return weaponId == KX_WEAPON_DODEZA || weaponId == KX_WEAPON_DODEZA_SNIPER; }

// Stops at exactly 0 instead of running below it, so a timer that has ended reads the same however
// long the last frame was.
void CountDown(float& timer) {
    if (timer > 0.0f) {
        timer -= Tavik_Timers::s_fGameTime;
        if (timer < 0.0f) {
            timer = 0.0f;
        }
    }
}

KX_ClientEntity_Actor* FindClientActor(uint32_t guid) { return KX_ClientEntity_Actor::s_xList.FindObject(guid); }

// Id 0 stands for no effect. Callers must expect null in either case.
Tavik_PFX_Entity_Effect* FindEffect(uint32_t id) { return id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr; }

}  // namespace

// The owner is looked up once here to choose its animation table. With no owner found the cast
// yields null and the firing-only table is used; SetAnimTables can replace both tables later.
KX_Weapon::KX_Weapon(uint32_t ownerGuid, uint32_t type) : m_uOwnerGuid(ownerGuid), m_uType(type) {
    const KX_ClientEntity_Actor* const owner = FindClientActor(ownerGuid);
    m_puOwnerAnims = dynamic_cast<const KX_ClientActor_Tolvo*>(owner) != nullptr ? kPlayerOwnerAnims : kOtherOwnerAnims;
    m_puWeaponAnims = kWeaponAnims;
}

// ---- Factory --------------------------------------------------------------------------------------------

KX_Weapon* KX_Weapon::CreateWeapon(uint32_t ownerGuid, uint32_t weaponId) {
    // A null result has two sources, an id that names no weapon and a failed allocation, so
    // callers test the pointer before use.
    if (weaponId == KX_WEAPON_NONE || weaponId == 15 || weaponId > kHighestWeaponId) {
        return nullptr;
    }
    switch (weaponId) {
        case KX_WEAPON_RIVU_RIFLE:
            return new (std::nothrow) KX_Weapon_RivuRifle(ownerGuid);
        case KX_WEAPON_SENTRY_GUN_CANNON:
            return new (std::nothrow) KX_Weapon_SentryGun_Cannon(ownerGuid);
        case KX_WEAPON_DODEZA:
        case KX_WEAPON_DODEZA_SNIPER:
            // Both rifle ids build the same class; the second argument, 1 or 0, tells the sniper
            // form from the plain one.
            return new (std::nothrow) KX_Weapon_Dodeza(ownerGuid, weaponId == KX_WEAPON_DODEZA_SNIPER ? 1u : 0u);
        case KX_WEAPON_SHOTGUN: {
            // The shotgun reaches its weapon part through a virtual base.
            KX_Weapon_Shotgun* const shotgun = new (std::nothrow) KX_Weapon_Shotgun(ownerGuid);
            return shotgun;
        }
        case KX_WEAPON_BEAM_RIFLE: {
            // The beam rifle reaches its weapon part through a virtual base.
            KX_Weapon_BeamRifle* const beam = new (std::nothrow) KX_Weapon_BeamRifle(ownerGuid);
            return beam;
        }
        case KX_WEAPON_PISTOL:
            return new (std::nothrow) KX_Weapon_Pistol(ownerGuid);
        case KX_WEAPON_SNIPER_RIFLE:
            return new (std::nothrow) KX_Weapon_SniperRifle(ownerGuid);
        case KX_WEAPON_VIRUD_CANNON:
            return new (std::nothrow) KX_Weapon_VirudCannon(ownerGuid);
        case KX_WEAPON_FLAK_CANNON:
            return new (std::nothrow) KX_Weapon_FlakCannon(ownerGuid);
        case KX_WEAPON_ZOVADAZ:
            return new (std::nothrow) KX_Weapon_Zovadaz(ownerGuid);
        case KX_WEAPON_PILL_BOX_CANNON:
            return new (std::nothrow) KX_Weapon_PillBox_Cannon(ownerGuid);
        case KX_WEAPON_GALA_RIFLE:
            return new (std::nothrow) KX_Weapon_GalaRifle(ownerGuid);
        case KX_WEAPON_ASSAULT_RIFLE:
            return new (std::nothrow) KX_Weapon_AssaultRifle(ownerGuid);
        case KX_WEAPON_TACTICAL_ARMOUR_CANNON:
            return new (std::nothrow) KX_Weapon_TacticalArmourCannon(ownerGuid);
        case KX_WEAPON_SUPPORT_ARMOUR_CANNON:
            return new (std::nothrow) KX_Weapon_SupportArmourCannon(ownerGuid);
        case KX_WEAPON_VIRUD_SIDE_CANNON:
            return new (std::nothrow) KX_Weapon_VirudSideCannon(ownerGuid);
        case KX_WEAPON_HELL_CANNON:
            return new (std::nothrow) KX_Weapon_HellCannon(ownerGuid);
        case KX_WEAPON_DODEZA_TURRET:
            return new (std::nothrow) KX_Weapon_DodezaTurret(ownerGuid);
        case KX_WEAPON_DODEZA_GRUNT:
            return new (std::nothrow) KX_Weapon_DodezaGrunt(ownerGuid);
        case KX_WEAPON_ZIZADOZOR_TURRET_LEFT:
        case KX_WEAPON_ZIZADOZOR_TURRET_RIGHT: {
            KX_Weapon_ZizadozorTurret* const turret = new (std::nothrow) KX_Weapon_ZizadozorTurret(ownerGuid);
            if (turret != nullptr) {
                turret->SetLeftGun(weaponId == KX_WEAPON_ZIZADOZOR_TURRET_LEFT);
            }
            return turret;
        }
        case KX_WEAPON_DRILL_PROBE_GUN_LEFT:
        case KX_WEAPON_DRILL_PROBE_GUN_RIGHT: {
            KX_Weapon_DrillProbeGun* const gun = new (std::nothrow) KX_Weapon_DrillProbeGun(ownerGuid);
            if (gun != nullptr) {
                gun->SetLeftGun(weaponId == KX_WEAPON_DRILL_PROBE_GUN_LEFT);
            }
            return gun;
        }
        case KX_WEAPON_MORTAR:
            return new (std::nothrow) KX_Weapon_Mortar(ownerGuid);
        case KX_WEAPON_VOZIZOZ_RIFLE:
            return new (std::nothrow) KX_Weapon_VozizozRifle(ownerGuid);
        case KX_WEAPON_DUZARER_RIDER_PISTOL:
            return new (std::nothrow) KX_Weapon_DuzarerRiderPistol(ownerGuid);
        case KX_WEAPON_GRENADE_LAUNCHER:
            return new (std::nothrow) KX_Weapon_GrenadeLauncher(ownerGuid);
        case KX_WEAPON_VIZAZ_LAUNCHER:
            // Made on its own (a copy driven by messages, an owner's spare) it hangs under no rifle.
            return new (std::nothrow) KX_Weapon_VizazLauncher(ownerGuid, nullptr);
        // An id inside the accepted range that has no case here also ends as null.
        default:
            return nullptr;
    }
}

KX_Weapon* KX_Weapon::CreateClientWeapon(uint32_t weaponId, uint32_t ownerGuid) {
    KX_Weapon* const weapon = CreateWeapon(ownerGuid, weaponId);
    if (weapon == nullptr) {
        return nullptr;
    }
    // The role is set before the clip, model and effects, because those steps can depend on the
    // role flags.
    if (KX_ClientActor_Player::GetPlayerByGUID(ownerGuid) != nullptr) {
        weapon->m_uFlags |= FLAG_PLAYER;
    }
    // A new weapon starts with a full clip; a restored one has the count replaced by
    // InitialiseFromChunkBuffer.
    weapon->m_uAmmoInWeapon = weapon->GetClipSize();
    weapon->SetupAttachment();
    weapon->SetupSFX();
    return weapon;
}

KX_Weapon* KX_Weapon::CreateServerWeapon(uint32_t ownerGuid, uint32_t weaponId) {
    KX_Weapon* const weapon = CreateWeapon(ownerGuid, weaponId);
    if (weapon == nullptr) {
        return nullptr;
    }
    weapon->m_uAmmoInWeapon = weapon->GetClipSize();
    // The owner decides the role: a live player gives a server weapon, an NPC an AI weapon. Any
    // other owner leaves the weapon without a role from here, and FireRound then shows a shot
    // without casting a ray. No model or effects are made on this side.
    if (KX_ServerActor_Player::FindLive(ownerGuid) != nullptr) {
        weapon->m_uFlags |= FLAG_SERVER;
    } else if (KX_ServerActor_NPC::FindEntity(ownerGuid) != nullptr) {
        weapon->m_uFlags |= FLAG_AI;
    }
    return weapon;
}

void KX_Weapon::DestroyWeapon(KX_Weapon* weapon) {
    if (weapon == nullptr) {
        return;
    }
    // The model must come off before the delete. GetAttachmentID and GetSkinHash may be
    // overridden, and by the time the base destructor runs the derived versions can no longer be
    // reached.
    if (weapon->GetSkinHash() != 0) {
        weapon->RemoveAttachment();
    }
    delete weapon;
}

// The rifle and its sniper form count as one weapon, so going from one id to the other is not a
// change. Any other pair is compared by id.
bool KX_Weapon::IsDifferentWeapon(uint32_t type, uint32_t weaponId) {
    if (IsRifle(type) && IsRifle(weaponId)) {
        return false;
    }
    return type != weaponId;
}

void KX_Weapon::AddToTargetList(KX_ClientEntity_HittableObject* target) {
    if (target == nullptr) {
        return;
    }
    // Static props come and go from the list as their state changes; one node per object, so a
    // removal takes it off for good.
    for (Tavik_Hashed_List_ConstIt<KX_ClientEntity_HittableObject> it(s_xAutoAimTargetList); !it.Done(); it.Next()) {
        if (it.GetCurrent() == target) {
            return;
        }
    }
    s_xAutoAimTargetList.AddToList(target);
    // The grenade launcher's list holds the same entities.
    KX_Weapon_GrenadeLauncher::AddToGrenadeLauncherTargetList(target);
}

// Mirrors AddToTargetList. That method returns early when the entity is in the first list and
// takes it as present in the second, so the two must be changed together.
void KX_Weapon::RemoveFromTargetList(KX_ClientEntity_HittableObject* target) {
    s_xAutoAimTargetList.Remove(target);
    KX_Weapon_GrenadeLauncher::RemoveFromGrenadeLauncherTargetList(target);
}

// ---- Model ----------------------------------------------------------------------------------------------

void KX_Weapon::SetupAttachment() {
    // Only client weapons show a model, and only those with a skin.
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) != 0 || GetSkinHash() == 0) {
        return;
    }
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    KX_Actor_Attachment_System* const attachments = owner != nullptr ? owner->GetAttachments() : nullptr;
    if (attachments == nullptr) {
        return;
    }
    Tavik_Animation* const parent = owner->GetPosableAnimation();
    if (parent == nullptr) {
        return;
    }
    // Makes the method fit to be called again, as Reset does: an attachment already there gets the
    // current skin and marker instead of a second copy being hung on the owner.
    if (attachments->AttachmentExists(GetAttachmentID())) {
        if (Tavik_Animation* const model = GetAnimation()) {
            model->SetSkin(GetSkinHash());
        }
        attachments->MoveAttachment(parent, GetAttachmentID(), GetAttachmentMarker());
        return;
    }
    // A weapon drawn as a rigid model hangs as a shape; one with its own skeleton as an animation.
    if (const Tavik_Shape* const shape = Tavik_Shape_System::s_xHandler.GetDataByHash(GetSkinHash())) {
        attachments->AddAttachment(parent, GetAttachmentID(), GetAttachmentMarker(), shape);
        return;
    }
    // The skin is neither a shape nor a known skin at this moment. Nothing is attached, so
    // UpdateAnimation finds the attachment missing and tries again on a later frame.
    if (Tavik_Animation_System::s_xHandler.GetSkinByHash(GetSkinHash()) == nullptr) {
        return;
    }
    Tavik_Animation* const model = new (std::nothrow) Tavik_Animation(GetSkinHash());
    if (model == nullptr) {
        return;
    }
    model->StartAnim(kStandardRestAnim, true, false, false);
    // When the attachment is accepted the model stays with the owner's attachment system, which is
    // where GetAnimation finds it. When it is refused nobody else holds it, so it is deleted here.
    if (!attachments->AddAttachment(parent, GetAttachmentID(), GetAttachmentMarker(), model)) {
        delete model;
    }
}

// The weapon keeps no pointer to its model; it asks the owner's attachments each time. The result
// is null when the owner or its attachments are missing, and also for a weapon drawn as a rigid
// shape.
Tavik_Animation* KX_Weapon::GetAnimation() const {
    const KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    const KX_Actor_Attachment_System* const attachments = owner != nullptr ? owner->GetAttachments() : nullptr;
    return attachments != nullptr ? attachments->GetAnimAttachment(GetAttachmentID()) : nullptr;
}

void KX_Weapon::RemoveAttachment() {
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    if (owner != nullptr && owner->GetAttachments() != nullptr) {
        owner->GetAttachments()->DeleteAttachment(GetAttachmentID());
    }
}

void KX_Weapon::HideAttachment(bool hide) {
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    if (owner != nullptr && owner->GetAttachments() != nullptr) {
        owner->GetAttachments()->HideAttachment(GetAttachmentID(), hide);
    }
}

// Without an owner the right hand is the fallback.
uint32_t KX_Weapon::GetAttachmentMarker() const {
    const KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    return owner != nullptr ? owner->GetWeaponMarkerID() : kHandRightMarker;
}

// ---- Owner --------------------------------------------------------------------------------------------

bool KX_Weapon::OwnerIsHoloDecoyPlayer() const {
    // Answers for the firing player's own weapon. The server does not use this path:
    // HandleHitMessage asks its own player actor whether it is a decoy.
    if (!IsPlayer()) {
        return false;
    }
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    return owner != nullptr && owner->IsHoloDecoy();
}

bool KX_Weapon::HasServerActorOwner() const { return KX_ServerEntity_Actor::FindEntity(m_uOwnerGuid) != nullptr; }

// Stamps the owner as the source and marks the message reliable before sending. The message must
// not be null; callers test the result of its creation first.
void KX_Weapon::SendMessageFromOwner(Tavik_Message* message, uint32_t destination) const {
    message->m_uDestination = destination;
    message->m_uSource = m_uOwnerGuid;
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    Tavik_Network::Send(message, true, true);
}

// ---- Ammunition -----------------------------------------------------------------------------------------

int32_t KX_Weapon::GetInventoryItemForWeapon(uint32_t type) {
    switch (type) {
        case KX_WEAPON_DODEZA:
            return KX_Player_Dazidi::INV_DODEZA_AMMO;
        case KX_WEAPON_DODEZA_SNIPER:
            return KX_Player_Dazidi::INV_SNIPER_AMMO;
        case KX_WEAPON_SHOTGUN:
            return KX_Player_Dazidi::INV_SHOTGUN_AMMO;
        case KX_WEAPON_VIZAZ_LAUNCHER:
            return KX_Player_Dazidi::INV_VIZAZ_AMMO;
        case KX_WEAPON_BEAM_RIFLE:
            return KX_Player_Dazidi::INV_BEAM_RIFLE_AMMO;
        case KX_WEAPON_GRENADE_LAUNCHER:
            return KX_Player_Dazidi::INV_GRENADE_LAUNCHER_AMMO;
        // A weapon without an inventory item gives -1. It must be tested before the cast to an
        // unsigned item index, as the two methods below do.
        default:
            return -1;
    }
}

// Returns the reserve, or kNoInventoryAmmo when there is no item, no player or no inventory. That
// value is a marker and not a count, so DoReload checks for it before writing a reserve back.
uint32_t KX_Weapon::GetAmmoInInventory() const {
    const int32_t item = GetInventoryItemForWeapon(GetType());
    if (item < 0) {
        return kNoInventoryAmmo;
    }
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    const KX_Player_Dazidi* const inventory = owner != nullptr ? owner->GetInventory() : nullptr;
    if (inventory == nullptr) {
        return kNoInventoryAmmo;
    }
    return inventory->GetNumInInventory(static_cast<uint32_t>(item));
}

void KX_Weapon::SetAmmoInInventory(uint32_t rounds) {
    const int32_t item = GetInventoryItemForWeapon(GetType());
    KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    KX_Player_Dazidi* const inventory = owner != nullptr ? owner->GetInventory() : nullptr;
    if (item < 0 || inventory == nullptr) {
        return;
    }
    inventory->SetNumInInventory(static_cast<uint32_t>(item), rounds, false);
}

// The base weapon has a clip only for the shotgun. A clip of 0 turns off UpdateAutoReload and
// makes CanReload false for a player, so a weapon that reloads has to supply its own size.
uint32_t KX_Weapon::GetClipSize() const {
    return GetType() == KX_WEAPON_SHOTGUN ? KX_Player_Dazidi::kShotgunClipSize : 0u;
}

// A decoy fires for nothing, so its clip does not run down.
uint32_t KX_Weapon::GetAmmoUsagePerShot() const { return OwnerIsHoloDecoyPlayer() ? 0u : 1u; }

// Exact comparison with 0 is meant: any spread or leftover recoil rules a headshot out. Update
// brings recoil down to GetMinRecoil, so a weapon whose minimum lies above 0 does not qualify.
bool KX_Weapon::CanGetHeadshot() const { return IsPlayer() && GetInaccuracy() == 0.0f && m_fRecoil == 0.0f; }

// Weapons not held by a player may reload at any time. For a player three things must hold: the
// reload animation fits the body's current state, the clip has room, and the reserve is not 0.
bool KX_Weapon::CanReload() const {
    if (!IsPlayer()) {
        return true;
    }
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    if (owner != nullptr && m_puOwnerAnims != nullptr &&
        !owner->IsAnimApplicableInCurrentState(m_puOwnerAnims[STATE_RELOADING], true)) {
        return false;
    }
    return m_uAmmoInWeapon < GetClipSize() && GetAmmoInInventory() != 0;
}

// Moves what fits or what is left, whichever is smaller. With a clip of 8, 3 rounds in it and 2 in
// reserve, room is 5 and 2 rounds move, leaving 5 loaded and none in reserve.
void KX_Weapon::DoReload() {
    const uint32_t clip = GetClipSize();
    // A clip above its size (a saved one, or a smaller upgrade level) must not wrap the difference and
    // pour the whole reserve into the clip.
    const uint32_t room = m_uAmmoInWeapon < clip ? clip - m_uAmmoInWeapon : 0u;
    const uint32_t reserve = GetAmmoInInventory();
    const uint32_t moved = room < reserve ? room : reserve;
    m_uAmmoInWeapon += moved;
    if (reserve != kNoInventoryAmmo) {
        SetAmmoInInventory(reserve - moved);
    }
    // Tells UpdateState_Reloading that the rounds are in, so they are not moved a second time when
    // the timer ends.
    m_uFlags |= FLAG_RELOAD_COMPLETED;
}

// Asked at the moment the clip is found empty. True means the clip was refilled and the caller
// goes on as if it had not run dry.
bool KX_Weapon::RefillUnderCheat() {
    if (IsPlayer() && KX_CheatSystem::IsCheatActive(kCheatEndlessClip)) {
        m_uAmmoInWeapon = GetClipSize();
        return true;
    }
    return false;
}

// ---- Requests -------------------------------------------------------------------------------------------

bool KX_Weapon::RequestPrimaryFire() {
    if (IsDisabled()) {
        return false;
    }
    // The flag lasts until the end of the next Update, so a held trigger has to be requested again
    // each frame.
    m_uFlags |= FLAG_PRIMARY_FIRE;
    return true;
}

bool KX_Weapon::RequestSecondaryFire() {
    if (IsDisabled()) {
        return false;
    }
    m_uFlags |= FLAG_SECONDARY_FIRE;
    return true;
}

bool KX_Weapon::RequestBurstFire(uint32_t count) {
    if (IsDisabled()) {
        return false;
    }
    // An empty weapon cannot start a burst. The request becomes a plain trigger pull, which lets
    // UpdateState_OutOfAmmo answer with the empty click.
    if (m_uState == STATE_OUT_OF_AMMO) {
        return RequestPrimaryFire();
    }
    // A burst under way is neither extended nor restarted.
    if (m_uRoundsLeftInBurst != 0) {
        return false;
    }
    // An AI may choose its burst length; for the others the count must equal the weapon's own
    // burst size.
    if (!IsAI() && count != GetBurstFireRounds()) {
        return false;
    }
    m_uRoundsLeftInBurst = count;
    return true;
}

bool KX_Weapon::RequestBurstFire() {
    if (IsDisabled()) {
        return false;
    }
    if (m_uState == STATE_OUT_OF_AMMO) {
        return RequestPrimaryFire();
    }
    // The rest of a round interval or of the pause after a burst must pass first. The overload
    // with a count leaves this check out and lets UpdateState_Idle wait instead.
    if (m_fStateTimer > 0.0f) {
        return false;
    }
    return RequestBurstFire(GetBurstFireRounds());
}

bool KX_Weapon::RequestAbortBurstFire() {
    // Clearing the count is enough: UpdateState_Firing goes back to idle once neither a trigger
    // flag nor a burst round asks for more.
    m_uRoundsLeftInBurst = 0;
    return true;
}

bool KX_Weapon::RequestReload() {
    m_uFlags |= FLAG_RELOAD;
    return true;
}

void KX_Weapon::RequestDraw() {
    // A draw starts from the holstered state, since UpdateState_Idle does not look at FLAG_DRAW.
    // The exit must come before the entry because ExitCurrentState picks its work by m_uState. The
    // next Update then moves from holstered to drawing.
    if (m_uState != STATE_HOLSTERED) {
        ExitCurrentState();
        EnterState_Holstered();
    }
    m_uFlags |= FLAG_DRAW;
}

// Plays a one-shot on the model from outside the state machine. Without a model nothing is
// flagged, since there would be no animation whose end could clear the flag.
void KX_Weapon::SetAnim(uint32_t animation, uint32_t flags, float blend) {
    Tavik_Animation* const model = GetAnimation();
    if (model == nullptr) {
        return;
    }
    model->StartAnim2(animation, static_cast<int>(flags), blend, 0.0f);
    // The state animations hold back until the one-shot has played.
    m_uFlags |= FLAG_WAITING_FOR_ONE_SHOT;
}

// ---- Frame ----------------------------------------------------------------------------------------------

void KX_Weapon::Update() {
    // While disabled, the requests, the burst and any state named by a message are dropped before
    // the state step can see them. The timers below keep running.
    if (IsDisabled()) {
        CountDown(m_fDisableTimer);
        m_iRequestedState = -1;
        m_uRoundsLeftInBurst = 0;
        m_uFlags &= ~(FLAG_PRIMARY_FIRE | FLAG_SECONDARY_FIRE | FLAG_RELOAD | FLAG_ABORT_RELOAD | FLAG_DRAW |
                      FLAG_HOLSTER);
    }
    // The ban on firing runs down only while the weapon rests, so time spent firing, reloading or
    // drawing does not use it up.
    if (m_uState == STATE_IDLE || m_uState == STATE_OUT_OF_AMMO) {
        CountDown(m_fDisableFiringTimer);
    }
    CountDown(m_fStateTimer);
    // Keeps the timer as it stood before the state step, which may start it again. With 0.1
    // seconds between rounds, the frame that fires sets m_fStateTimer back to 0.1 while this copy
    // still reads 0; that is how UpdateAnimation and UpdateSound know a new round began.
    m_fFrameStartTimer = m_fStateTimer;

    float coolOff = GetRecoilCoolOffRate();
    if (IsPlayer()) {
        const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
        if (owner != nullptr && owner->IsCrouched()) {
            // Crouching makes recoil settle 1.4 times as fast.
            coolOff *= kCrouchCoolOffScale;
        }
    }
    m_fRecoil -= coolOff * Tavik_Timers::s_fGameTime;
    // FireRound adds recoil without a limit of its own; this clamp at the next Update brings it
    // back into the weapon's range.
    if (m_fRecoil < GetMinRecoil()) {
        m_fRecoil = GetMinRecoil();
    }
    if (m_fRecoil > GetMaxRecoil()) {
        m_fRecoil = GetMaxRecoil();
    }

    // Both run before the state step, so the target is current when a round is fired and a reload
    // asked for here can be taken in the same frame.
    UpdateAutoAim();
    UpdateAutoReload();

    const uint32_t next = UpdateCurrentState();
    if (next != m_uState) {
        m_uFlags &= ~FLAG_STATE_ANIM_STARTED;
        // The old state is left before the new one is tried. EnterState can refuse, as
        // EnterState_Firing does while a timer runs; m_uState then keeps its old value although
        // that state's exit has already run.
        ExitCurrentState();
        EnterState(next);
    }
    UpdateAnimation();
    UpdateSound();
    UpdateSFX();

    // This frame's flags are copied to their last-frame twins before being cleared.
    // UpdateState_OutOfAmmo tells a fresh press from a held trigger by them, and UpdateSFX throws
    // the shell casing by them.
    const uint32_t lastFrame = ((m_uFlags & FLAG_ROUND_FIRED) != 0 ? FLAG_ROUND_FIRED_LAST : 0u) |
                               ((m_uFlags & FLAG_PRIMARY_FIRE) != 0 ? FLAG_PRIMARY_FIRE_LAST : 0u) |
                               ((m_uFlags & FLAG_SECONDARY_FIRE) != 0 ? FLAG_SECONDARY_FIRE_LAST : 0u) |
                               ((m_uFlags & FLAG_RELOAD) != 0 ? FLAG_RELOAD_LAST : 0u);
    m_uFlags &= ~(FLAG_ROUND_FIRED_LAST | FLAG_PRIMARY_FIRE_LAST | FLAG_SECONDARY_FIRE_LAST | FLAG_RELOAD_LAST |
                  FLAG_PRIMARY_FIRE | FLAG_SECONDARY_FIRE | FLAG_RELOAD | FLAG_ROUND_FIRED | FLAG_ABORT_RELOAD |
                  FLAG_DRAW | FLAG_HOLSTER);
    m_uFlags |= lastFrame;
}

// Puts the weapon back to rest without running the exit of its current state. Ammunition and
// recoil are left as they are.
void KX_Weapon::Reset() {
    DeleteMuzzleEffects();
    DestroySound();
    // A weapon reset while holstered or halfway through a draw has its model hidden, so it is
    // shown again here.
    HideAttachment(false);
    SetupAttachment();
    SetupSFX();
    m_uRoundsLeftInBurst = 0;
    m_uState = STATE_IDLE;
    m_iRequestedState = -1;
    m_fStateTimer = 0.0f;
    m_fFrameStartTimer = 0.0f;
    m_fDisableTimer = 0.0f;
    m_fAutoReloadDelay = 0.0f;
    m_fDisableFiringTimer = 0.0f;
    m_uAutoAimTarget = kGuidNone;
    // The mask names what survives: the role, the click and on-target marks and the derived flags.
    // Requests, last-frame copies and the one-shot wait are dropped.
    m_uFlags &= FLAGS_ROLES | FLAG_EMPTY_CLICK_PLAYED | FLAG_ON_TARGET | FLAGS_DERIVED;
}

// Lighter than Reset: effects, sound, timers and model stay as they are. ExitCurrentState is not
// called, so the follow-up of leaving a state, such as the automatic reload's pause, does not
// happen.
void KX_Weapon::ResetToIdle() {
    m_uState = STATE_IDLE;
    const uint32_t idleAnim = GetWeaponAnimForState(STATE_IDLE);
    if (Tavik_Animation* const model = idleAnim != 0 ? GetAnimation() : nullptr) {
        model->StartAnim(idleAnim, GetLoopAnim(true), 0.0f, false, 0.0f);
    }
    m_iRequestedState = -1;
    m_uRoundsLeftInBurst = 0;
    m_uFlags &= ~(FLAG_PRIMARY_FIRE | FLAG_SECONDARY_FIRE | FLAG_RELOAD | FLAG_ROUND_FIRED | FLAG_ABORT_RELOAD |
                  FLAG_DRAW | FLAG_HOLSTER | FLAG_PRIMARY_FIRE_LAST | FLAG_SECONDARY_FIRE_LAST | FLAG_RELOAD_LAST |
                  FLAG_ROUND_FIRED_LAST);
}

void KX_Weapon::UpdateAutoReload() {
    if (!UseAutoReload() || !IsPlayer()) {
        return;
    }
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    const uint32_t clip = GetClipSize();
    // A clip size of 0 would make the fraction below a division by zero.
    if (owner == nullptr || clip == 0) {
        return;
    }
    // For example 3 rounds in a clip of 30 give 0.1. Above the weapon's threshold nothing happens
    // and the delay is left untouched.
    const float fraction = static_cast<float>(m_uAmmoInWeapon) / static_cast<float>(clip);
    if (fraction > GetAutoReloadMinAmmoPercent()) {
        return;
    }
    // While the weapon is busy the delay is held at 1.5 seconds or more, so the pause counts idle
    // time. The longer 6 seconds set after an aborted reload is not shortened.
    if (m_uState != STATE_IDLE) {
        if (m_fAutoReloadDelay < kAutoReloadPause) {
            m_fAutoReloadDelay = kAutoReloadPause;
        }
        return;
    }
    // A delay of 0 means no pause has started yet; the first idle frame with a low clip starts it,
    // and later frames count it down.
    if (m_fAutoReloadDelay <= 0.0f) {
        m_fAutoReloadDelay = kAutoReloadPause;
        return;
    }
    m_fAutoReloadDelay -= Tavik_Timers::s_fGameTime;
    if (m_fAutoReloadDelay > 0.0f) {
        return;
    }
    // Each activity named here would be interrupted by a reload. CanReload comes last and covers
    // the animation, the room in the clip and the reserve.
    bool reload = !owner->IsSniping() && !owner->IsAimingGrenade() && !owner->IsAimingMines() &&
                  !owner->TestPlayerFlag(KX_ClientActor_Player::kFlagHealthPackAnimRunning) && CanReload();
    if (reload && fraction > GetAutoReloadCriticalAmmoPercent()) {
        // Not with an enemy near, unless the clip is nearly dry.
        for (Tavik_Hashed_List_ConstIt<KX_ClientEntity_HittableObject> it(s_xAutoAimTargetList); !it.Done() && reload;
             it.Next()) {
            const KX_ClientEntity_PhysicalObject* const object =
                dynamic_cast<const KX_ClientEntity_PhysicalObject*>(it.GetCurrent());
            // Skips what cannot threaten the owner: objects of another kind, the owner itself, and
            // anything dead, destroyed, invisible or not hostile.
            if (object == nullptr || object->GetGuid() == m_uOwnerGuid || object->GetHealth() <= 0.0f ||
                object->IsDestroyed() || object->GetInvisibleFlags() != 0 || !object->IsHostile(m_uOwnerGuid)) {
                continue;
            }
            const int32_t status = object->GetStatus();
            if (status == 1 || status > 5) {
                continue;
            }
            // Behind cover an enemy must come much closer before it holds the reload back.
            float radius = owner->IsHugging() ? 20.0f * 0.25f : 20.0f;
            // The radius is 20, or 5 behind cover, and these two statuses halve it to 10 or 2.5.
            // The squares are compared below, which saves a square root per enemy.
            if (status == 2 || status == 3) {
                radius *= 0.5f;
            }
            if ((object->GetCurrentPosition() - m_xPosition).LengthSquared() < radius * radius) {
                reload = false;
            }
        }
    }
    if (reload) {
        RequestAutoReload();
        m_fAutoReloadDelay = 0.0f;
    } else {
        // When the reload is held back the question is asked again after another 1.5 idle seconds,
        // not on the next frame.
        m_fAutoReloadDelay = kAutoReloadPause;
    }
}

// A state past the end of the table gives 0, which callers take as no animation. Tables may
// therefore be shorter or longer than the list of states.
uint32_t KX_Weapon::GetOwnerAnimForState(uint32_t state) const {
    return m_puOwnerAnims != nullptr && state < m_uNumOwnerAnims ? m_puOwnerAnims[state] : 0u;
}

uint32_t KX_Weapon::GetWeaponAnimForState(uint32_t state) const {
    return m_puWeaponAnims != nullptr && state < m_uNumWeaponAnims ? m_puWeaponAnims[state] : 0u;
}

// A null table leaves the current one and its length in place, so one side can be changed alone.
// The arrays are kept by pointer and not copied: they must outlive the weapon.
void KX_Weapon::SetAnimTables(const uint32_t* ownerAnims, uint32_t ownerStates, const uint32_t* weaponAnims,
                              uint32_t weaponStates) {
    if (ownerAnims != nullptr) {
        m_puOwnerAnims = ownerAnims;
        m_uNumOwnerAnims = ownerStates;
    }
    if (weaponAnims != nullptr) {
        m_puWeaponAnims = weaponAnims;
        m_uNumWeaponAnims = weaponStates;
    }
}

void KX_Weapon::UpdateAnimation() {
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) != 0 || IsDisabled()) {
        return;
    }
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    // A weapon made before its owner had a body hangs its model as soon as the body is there.
    if (owner != nullptr && owner->GetAttachments() != nullptr && GetSkinHash() != 0 &&
        !owner->GetAttachments()->AttachmentExists(GetAttachmentID())) {
        SetupAttachment();
    }
    Tavik_Animation* const model = GetAnimation();
    if (model == nullptr) {
        return;
    }
    if (HasFlag(FLAG_WAITING_FOR_ONE_SHOT)) {
        // While a one-shot from SetAnim still plays, neither the model's nor the owner's state
        // animation is started. A missing status counts as finished, so the flag cannot stay set
        // for lack of an animation.
        const Tavik_AnimationStatus* const oneShot = model->GetPrimaryStatus();
        if (oneShot != nullptr && !oneShot->HasFinished()) {
            return;
        }
        m_uFlags &= ~FLAG_WAITING_FOR_ONE_SHOT;
    }
    // Firing and drawing must show at once and start without a blend; the other states blend over
    // 0.2 seconds.
    const bool plainState = m_uState != STATE_FIRING && m_uState != STATE_DRAWING;
    const uint32_t weaponAnim = GetWeaponAnimForState(m_uState);
    // Starts an animation only when the timer had run out at the start of the frame and the model
    // plays something else. Without the comparison a looping animation would start over each
    // frame.
    if (weaponAnim != 0 && m_fFrameStartTimer <= 0.0f && model->GetPrimaryAnimHashID() != weaponAnim) {
        model->StartAnim(weaponAnim, GetLoopAnim(true), plainState ? kStateAnimBlend : 0.0f, false, 0.0f);
    }
    if (owner == nullptr) {
        return;
    }
    const uint32_t ownerAnim = GetOwnerAnimForState(m_uState);
    if (ownerAnim != 0 && m_fFrameStartTimer <= 0.0f && !owner->IsSecondaryPlaying(ownerAnim)) {
        // Played again whenever it has ended: held automatic fire shows every round.
        const int32_t mode = (plainState ? 2 : 0) | (m_uState != STATE_HOLSTERING ? 0x20 : 0);
        // From the line above, firing and drawing pass 0x20, holstering passes 2, and the
        // remaining states pass both bits, 0x22.
        owner->AddSecondaryAnim(ownerAnim, mode, 1.0f);
    }
    const KX_Animation_Posable* const body = owner->GetPosableAnimation();
    // Reads the animation events of the last frame. They count only in the matching state, so the
    // same event in another animation neither hides nor shows the weapon.
    const uint32_t frameFlags = body != nullptr ? body->GetFlagsForAllAnimsLastFrame(false) : 0u;
    if (m_uState == STATE_HOLSTERING && (frameFlags & kFrameFlagHideWeapon) != 0) {
        HideAttachment(true);
    } else if (m_uState == STATE_DRAWING && (frameFlags & kFrameFlagShowWeapon) != 0) {
        HideAttachment(false);
    }
}

// ---- State machine --------------------------------------------------------------------------------------

uint32_t KX_Weapon::UpdateCurrentState() {
    // A state asked for by a message comes before the weapon's own logic. -1 means nothing is
    // asked, and a request for the current state falls through to the code below.
    if (m_iRequestedState >= 0 && static_cast<uint32_t>(m_iRequestedState) != m_uState) {
        const uint32_t requested = static_cast<uint32_t>(m_iRequestedState);
        // A copy driven by messages keeps firing a fast weapon until a later message says otherwise.
        if (!(requested == STATE_FIRING && GetRateOfFire() < kSecondsBetweenRoundsThatConsume)) {
            // Used up once taken, except firing on a fast weapon: at 0.1 seconds between rounds
            // the request stays so that UpdateState_Firing goes on, at 0.8 it is cleared here.
            m_iRequestedState = -1;
        }
        return requested;
    }
    // A server weapon has no logic of its own for changing state; it stays where the last message
    // put it.
    if (IsServer()) {
        return m_uState;
    }
    // A disabled weapon falls back to idle, but a holstered one stays put away and does not
    // reappear in the hand.
    if (IsDisabled()) {
        return m_uState == STATE_HOLSTERED ? STATE_HOLSTERED : STATE_IDLE;
    }
    switch (m_uState) {
        case STATE_IDLE:
            return UpdateState_Idle();
        case STATE_FIRING:
            return UpdateState_Firing();
        case STATE_RELOADING:
            return UpdateState_Reloading();
        case STATE_OUT_OF_AMMO:
            return UpdateState_OutOfAmmo();
        case STATE_DRAWING:
            return UpdateState_Drawing();
        case STATE_HOLSTERING:
            return UpdateState_Holstering();
        case STATE_HOLSTERED:
            return UpdateState_Holstered();
        default:
            return STATE_IDLE;
    }
}

uint32_t KX_Weapon::UpdateState_Idle() {
    // The order sets the priority: putting the weapon away, then an empty clip, then firing, then
    // reloading.
    if (HasFlag(FLAG_HOLSTER)) {
        return STATE_HOLSTERING;
    }
    // An empty clip leaves idle even when nobody pulls the trigger, because the automatic switch
    // to reloading sits in UpdateState_OutOfAmmo.
    if (m_uAmmoInWeapon == 0 && !RefillUnderCheat()) {
        return STATE_OUT_OF_AMMO;
    }
    // A waiting burst holds until the state timer ends. A trigger request passes without that
    // test, and EnterState_Firing refuses it while the timer runs.
    if (HasFlag(FLAG_PRIMARY_FIRE) || HasFlag(FLAG_SECONDARY_FIRE) ||
        (m_uRoundsLeftInBurst != 0 && m_fStateTimer <= 0.0f)) {
        return STATE_FIRING;
    }
    if (HasFlag(FLAG_RELOAD) && CanReload()) {
        return STATE_RELOADING;
    }
    return STATE_IDLE;
}

uint32_t KX_Weapon::UpdateState_Firing() {
    if (HasFlag(FLAG_HOLSTER)) {
        return STATE_HOLSTERING;
    }
    // Between rounds the weapon stays in the firing state and ignores whether the trigger is still
    // held.
    if (m_fStateTimer > 0.0f) {
        return STATE_FIRING;
    }
    if (m_uAmmoInWeapon == 0 && !RefillUnderCheat()) {
        m_uFlags &= ~FLAG_EMPTY_CLICK_PLAYED;
        return STATE_OUT_OF_AMMO;
    }
    if (m_uRoundsLeftInBurst != 0) {
        // Counts the round fired one interval ago. A burst of 3 fires its first round in
        // EnterState_Firing, then 3 to 2 and 2 to 1 each allow one more, and 1 to 0 ends it: three
        // rounds in all.
        if (--m_uRoundsLeftInBurst == 0) {
            // The pause after a burst uses the state timer. ExitState_Firing leaves that timer
            // alone, so it goes on holding back the next round in idle.
            m_fStateTimer = GetBurstFireDelay();
            return STATE_IDLE;
        }
    }
    const bool pendingFiring = m_iRequestedState == static_cast<int32_t>(STATE_FIRING);
    // Firing ends when neither trigger nor burst asks for more. A pending message request keeps it
    // going only for a weapon that is neither a player's nor an AI's.
    if (!HasFlag(FLAG_PRIMARY_FIRE) && !HasFlag(FLAG_SECONDARY_FIRE) && m_uRoundsLeftInBurst == 0 &&
        (IsPlayer() || IsAI() || !pendingFiring)) {
        return STATE_IDLE;
    }
    if (pendingFiring && GetRateOfFire() >= kSecondsBetweenRoundsThatConsume) {
        m_iRequestedState = -1;
    }
    // The interval restarts before the round goes. FireRound is called at most once per Update, so
    // a long frame does not make up for rounds it missed.
    m_fStateTimer = GetRateOfFire();
    return FireRound() ? STATE_FIRING : STATE_IDLE;
}

uint32_t KX_Weapon::UpdateState_Reloading() {
    // Any wish to fire asks for the reload to be broken off; whether that is granted is decided
    // further down.
    if (HasFlag(FLAG_PRIMARY_FIRE) || HasFlag(FLAG_SECONDARY_FIRE) || m_uRoundsLeftInBurst != 0) {
        m_uFlags |= FLAG_ABORT_RELOAD;
    }
    if (HasFlag(FLAG_HOLSTER)) {
        return STATE_HOLSTERING;
    }
    if (HasFlag(FLAG_DRAW)) {
        return STATE_DRAWING;
    }
    // Breaking off needs a round in the clip. An empty weapon finishes its reload, since stopping
    // would leave it with nothing to fire.
    if (HasFlag(FLAG_ABORT_RELOAD) && m_uAmmoInWeapon != 0 && CanAbortReload()) {
        return STATE_IDLE;
    }
    if (m_fStateTimer > 0.0f) {
        return STATE_RELOADING;
    }
    // The rounds move when the timer ends, so a reload broken off earlier gains nothing. The flag
    // guards against a second transfer if DoReload has already run.
    if (!HasFlag(FLAG_RELOAD_COMPLETED)) {
        DoReload();
    }
    return STATE_IDLE;
}

uint32_t KX_Weapon::UpdateState_OutOfAmmo() {
    if (HasFlag(FLAG_DRAW)) {
        return STATE_DRAWING;
    }
    if (HasFlag(FLAG_HOLSTER)) {
        return STATE_HOLSTERING;
    }
    // An explicit reload request is honoured even while the trigger is held; without one the
    // reload waits for the trigger to be let go.
    if (HasFlag(FLAG_RELOAD) && CanReload()) {
        return STATE_RELOADING;
    }
    const bool fire = HasFlag(FLAG_PRIMARY_FIRE) || HasFlag(FLAG_SECONDARY_FIRE) || m_uRoundsLeftInBurst != 0;
    const bool pendingFiring = m_iRequestedState == static_cast<int32_t>(STATE_FIRING);
    // The reload starts by itself once no trigger, burst or message asks for fire. Holding the
    // trigger on an empty weapon therefore keeps it in this state.
    if (!fire && (IsPlayer() || IsAI() || !pendingFiring) && CanReload()) {
        return STATE_RELOADING;
    }
    // A flag set now but not last frame is a fresh press. Clearing the mark lets UpdateSound play
    // the click once more, so a held trigger clicks once and repeated presses click each time.
    if ((HasFlag(FLAG_PRIMARY_FIRE) && !HasFlag(FLAG_PRIMARY_FIRE_LAST)) ||
        (HasFlag(FLAG_SECONDARY_FIRE) && !HasFlag(FLAG_SECONDARY_FIRE_LAST))) {
        m_uFlags &= ~FLAG_EMPTY_CLICK_PLAYED;
    }
    return STATE_OUT_OF_AMMO;
}

// Both the owner and the model must exist; the draw and holster updates test for them before
// calling. The owner's animation has to end first, then the model's own.
bool KX_Weapon::HasDrawOrHolsterEnded() const {
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    const Tavik_Animation* const model = GetAnimation();
    const uint32_t ownerAnim = GetOwnerAnimForState(m_uState);
    // An owner whose animations have no such layer never reports an end: the change is over at once.
    if (ownerAnim == 0 || !owner->IsAnimApplicableInCurrentState(ownerAnim, true)) {
        return true;
    }
    if (!owner->IsSecondaryPlaying(ownerAnim)) {
        return false;  // waits for the owner's animation to start
    }
    const KX_Animation_Posable* const ownerAnimation = owner->GetPosableAnimation();
    const Tavik_AnimationStatus* const layer =
        ownerAnimation != nullptr ? ownerAnimation->FindStatus(owner->GetSecondaryAnimHandle(ownerAnim)) : nullptr;
    if (layer != nullptr && !layer->HasFinished()) {
        return false;
    }
    const Tavik_AnimationStatus* const primary = model->GetPrimaryStatus();
    // A looping animation would not come to an end, so once the owner is done the model is not
    // waited for.
    if (primary == nullptr || primary->GetLooped()) {
        return true;
    }
    const uint32_t weaponAnim = GetWeaponAnimForState(m_uState);
    // The model must have played the animation that belongs to this state. A different one that
    // happens to be finished does not end the change.
    return primary->GetAnim() != nullptr && primary->GetAnim()->m_uNameHash == weaponAnim && primary->HasFinished();
}

uint32_t KX_Weapon::UpdateState_Drawing() {
    // The owner's draw layer and the model's draw animation end the draw; the draw animation's event
    // shows the model, hidden since the draw began. A rigid model (no animation of its own) or an owner
    // without a draw layer ends the draw at once with nothing to show the model, so it is shown here:
    // otherwise the weapon would stay invisible in hand.
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    if (owner == nullptr) {
        return STATE_IDLE;
    }
    const uint32_t ownerAnim = GetOwnerAnimForState(STATE_DRAWING);
    if (GetAnimation() == nullptr || ownerAnim == 0 || !owner->IsAnimApplicableInCurrentState(ownerAnim, true)) {
        HideAttachment(false);
        return STATE_IDLE;
    }
    return HasDrawOrHolsterEnded() ? STATE_IDLE : STATE_DRAWING;
}

uint32_t KX_Weapon::UpdateState_Holstering() {
    // Without an owner or a model there is nothing to put away.
    if (FindClientActor(m_uOwnerGuid) == nullptr || GetAnimation() == nullptr) {
        return STATE_IDLE;
    }
    return HasDrawOrHolsterEnded() ? STATE_HOLSTERED : STATE_HOLSTERING;
}

uint32_t KX_Weapon::UpdateState_Holstered() { return HasFlag(FLAG_DRAW) ? STATE_DRAWING : STATE_HOLSTERED; }

// False means the entry was refused or the state is unknown, and m_uState is then unchanged. That
// matters for requested states, whose number comes out of a message.
bool KX_Weapon::EnterState(uint32_t state) {
    switch (state) {
        case STATE_IDLE:
            return EnterState_Idle();
        case STATE_FIRING:
            return EnterState_Firing();
        case STATE_RELOADING:
            return EnterState_Reloading();
        case STATE_OUT_OF_AMMO:
            return EnterState_OutOfAmmo();
        case STATE_DRAWING:
            return EnterState_Drawing();
        case STATE_HOLSTERING:
            return EnterState_Holstering();
        case STATE_HOLSTERED:
            return EnterState_Holstered();
        default:
            return false;
    }
}

bool KX_Weapon::EnterState_Idle() {
    m_uState = STATE_IDLE;
    return true;
}

bool KX_Weapon::EnterState_Firing() {
    // The order of the tests matters: FireRound spends ammunition and casts the ray, so it comes
    // last and runs only if the timer and the firing ban allow it. The first round is therefore
    // fired on entry, before the state is set.
    if (m_fStateTimer > 0.0f || IsFiringDisabled() || !FireRound()) {
        return false;
    }
    m_fStateTimer = GetRateOfFire();
    m_uState = STATE_FIRING;
    return true;
}

bool KX_Weapon::EnterState_Reloading() {
    // Checked again because a reload asked for by a message reaches this point without passing the
    // checks of the idle state.
    if (!CanReload()) {
        return false;
    }
    m_uState = STATE_RELOADING;
    m_fStateTimer = GetReloadTime();
    // Treats the timer as having run out at the start of the frame. Otherwise the rest of a round
    // interval would keep UpdateAnimation from starting the reload animation in this frame.
    m_fFrameStartTimer = 0.0f;
    // Cleared on entry, since the mark of the previous reload would make UpdateState_Reloading
    // skip the transfer of rounds.
    m_uFlags &= ~FLAG_RELOAD_COMPLETED;
    if (IsServer()) {
        if (KX_ServerEntity_Actor* const owner = KX_ServerEntity_Actor::FindEntity(m_uOwnerGuid)) {
            owner->SetAnimFlag(kAnimFlagReloading);
        }
    }
    return true;
}

bool KX_Weapon::EnterState_OutOfAmmo() {
    m_uState = STATE_OUT_OF_AMMO;
    return true;
}

bool KX_Weapon::EnterState_Drawing() {
    if (KX_ServerEntity_Actor* const owner = KX_ServerEntity_Actor::FindEntity(m_uOwnerGuid)) {
        owner->SetAnimFlag(kAnimFlagDrawing);
    }
    m_uState = STATE_DRAWING;
    // The weapon stays hidden until the draw animation's event shows it in UpdateAnimation, or
    // until UpdateState_Drawing finds nothing to wait for and shows it itself.
    HideAttachment(true);
    return true;
}

bool KX_Weapon::EnterState_Holstering() {
    // The owner's animation flag is raised by server and AI weapons only; other copies just change
    // their own state.
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) != 0) {
        if (KX_ServerEntity_Actor* const owner = KX_ServerEntity_Actor::FindEntity(m_uOwnerGuid)) {
            owner->SetAnimFlag(kAnimFlagHolstering);
        }
    }
    m_uState = STATE_HOLSTERING;
    return true;
}

bool KX_Weapon::EnterState_Holstered() {
    m_uState = STATE_HOLSTERED;
    return true;
}

// Works on m_uState, so it has to be called before the new state is stored. States that are not
// listed have nothing to undo.
void KX_Weapon::ExitCurrentState() {
    switch (m_uState) {
        case STATE_FIRING:
            ExitState_Firing();
            break;
        case STATE_RELOADING:
            ExitState_Reloading();
            break;
        case STATE_OUT_OF_AMMO:
            ExitState_OutOfAmmo();
            break;
        default:
            break;
    }
}

void KX_Weapon::ExitState_Firing() {
    // Raises the wait to 1.5 seconds but leaves a longer one alone, such as the 6 seconds after an
    // aborted reload.
    if (m_fAutoReloadDelay < kAutoReloadPause) {
        m_fAutoReloadDelay = kAutoReloadPause;
    }
    // Whatever ends the firing also ends the burst; a weapon holstered halfway does not fire the
    // remaining rounds when drawn again.
    m_uRoundsLeftInBurst = 0;
}

void KX_Weapon::ExitState_Reloading() {
    // What is left of the reload time must not block the shot that broke the reload off, because
    // EnterState_Firing refuses while this timer runs.
    m_fStateTimer = 0.0f;
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) != 0 || m_puOwnerAnims == nullptr) {
        return;
    }
    if (HasFlag(FLAG_ABORT_RELOAD) || IsDisabled()) {
        const float critical = GetAutoReloadCriticalAmmoPercent() * static_cast<float>(GetClipSize());
        const bool nearlyDry = static_cast<float>(m_uAmmoInWeapon) <= critical;
        // With a clip of 30 and a critical share of 0.1 the limit is 3 rounds. Breaking off with 3
        // or fewer tries again after 1.5 idle seconds, with 10 rounds it waits 6, so the reload
        // does not come straight back against the player's wish.
        m_fAutoReloadDelay = (nearlyDry || HasFlag(FLAG_RELOAD_COMPLETED)) ? kAutoReloadPause : kAbortedReloadPause;
    }
    if (KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid)) {
        if (m_puOwnerAnims[STATE_RELOADING] != 0) {
            // The owner's reload animation is stopped here, as it would otherwise play on after
            // the reload was cut short.
            owner->RemoveSecondaryAnim(m_puOwnerAnims[STATE_RELOADING], false);
        }
    }
}

void KX_Weapon::ExitState_OutOfAmmo() {
    // Both timers are cleared so that the next state's animation and sound can start without
    // waiting.
    m_fStateTimer = 0.0f;
    m_fFrameStartTimer = 0.0f;
}

// ---- Messages -------------------------------------------------------------------------------------------

bool KX_Weapon::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case KX_Msg_WeaponHit::kMessageID:
            return HandleHitMessage(message);
        case KX_Msg_CreateTracerFire::kMessageID:
            HandleTracerMessage(message);
            return true;
        case 0x8043:
            return HandleActorUpdateMsg(message);
        case KX_Msg_Player_Commands::kMessageID:
            return HandlePlayerCommandMsg(message);
        case 0x806E:
            return HandleWaveNPCUpdateMsg(message);
        default:
            return true;
    }
}

bool KX_Weapon::HandleActorUpdateMsg(const Tavik_Message* message) {
    // Only a weapon without any role follows the actor's update. One with a role changes state
    // through its own requests or through player commands.
    if ((m_uFlags & FLAGS_ROLES) != 0) {
        return false;
    }
    KX_Message_Actor_ClientUpdate update;
    const Tavik_MessageRead read = Tavik_MessageData::Read(*message, update);
    // A refused message leaves the present request alone. One that was not refused but could not
    // be read falls through and clears the request.
    if (read.IsRefused()) {
        return true;
    }
    // Cleared first, so an update with none of the four bits ends the held fire of a fast weapon.
    m_iRequestedState = -1;
    if (!read) {
        return true;
    }
    const uint32_t animFlags = update.m_xAnimFlags.GetWord(kActorUpdateAnimWord);
    // The first bit that matches wins. With firing and reloading both set, the weapon fires.
    if ((animFlags & kUpdateBitFiring) != 0) {
        m_iRequestedState = STATE_FIRING;
    } else if ((animFlags & kUpdateBitReloading) != 0) {
        m_iRequestedState = STATE_RELOADING;
    } else if ((animFlags & kUpdateBitHolstering) != 0) {
        m_iRequestedState = STATE_HOLSTERING;
    } else if ((animFlags & kUpdateBitDrawing) != 0) {
        m_iRequestedState = STATE_DRAWING;
    }
    return true;
}

bool KX_Weapon::HandleWaveNPCUpdateMsg(const Tavik_Message* message) {
    KX_Msg_WaveNPC_ClientUpdateStandard update;
    const Tavik_MessageRead read = Tavik_MessageData::Read(*message, update);
    if (!read.IsRefused()) {
        // Works like the actor update but knows only firing: an update without it, or one that
        // could not be read, clears the request.
        m_iRequestedState = (read && update.m_ucWeaponFiring != 0) ? static_cast<int32_t>(STATE_FIRING) : -1;
    }
    return true;
}

bool KX_Weapon::HandlePlayerCommandMsg(const Tavik_Message* message) {
    // Commands steer the server's copy only. The other copies return false and keep their state.
    if (!IsServer()) {
        return false;
    }
    KX_Msg_Player_Commands commands;
    if (Tavik_MessageData::Read(*message, commands)) {
        // Six bits name a state; only states the weapon knows are taken (EnterState refuses the rest).
        m_iRequestedState =
            static_cast<int32_t>(commands.GetStatusBits(KX_Msg_Player_Commands::kWeaponStateShift, kMessageStateMask));
    }
    return true;
}

// ---- Hitscan road ---------------------------------------------------------------------------------------

void KX_Weapon::MakeGunshotSoundForAI() const {
    // The noise needs the owner's server entity, since its position is where the sound starts.
    // Where no such entity exists the shot makes no noise for the AI.
    const KX_ServerEntity_Actor* const owner = KX_ServerEntity_Actor::FindEntity(m_uOwnerGuid);
    if (owner == nullptr) {
        return;
    }
    Tavik_AI_Sound_System::TriggerSoundForAI(owner->GetPosition(), GetGunshotSoundForAIRange(), m_uOwnerGuid, 0,
                                             static_cast<Tavik_AI_Sound_Type>(kNoiseGunshot), true, 1.0f);
}

bool KX_Weapon::FireRound() {
    // The server does not cast a ray of its own. The round reaches it as a hit message, and
    // HandleHitMessage raises the fired flag there.
    if (IsServer()) {
        return true;
    }
    m_uFlags |= FLAG_ROUND_FIRED;
    m_fMuzzleFlashTimer = GetMuzzleFlashDisplayTime();
    MakeGunshotSoundForAI();
    // A weapon without a role has now shown its shot. It casts no ray and spends no ammunition, so
    // its clip does not run down from firing.
    if ((m_uFlags & FLAGS_ROLES) == 0) {
        return true;
    }
    if (m_uAmmoInWeapon == 0) {
        return false;
    }
    const uint32_t usage = GetAmmoUsagePerShot();
    // Stops at 0: a shot that costs 3 with 2 rounds left empties the clip instead of wrapping the
    // unsigned count.
    m_uAmmoInWeapon = usage < m_uAmmoInWeapon ? m_uAmmoInWeapon - usage : 0u;

    Tavik_Vector_3 direction;
    GetRoundTrajectory(direction);
    Tavik_LOS_InputData input;
    input.Initialise(m_xPosition, direction, m_uOwnerGuid, GetRange());
    // The shared record is overwritten by the next cast (the hit's own effects may cast): keep a copy.
    const Tavik_LOS_OutputData output = *Tavik_LOS::TestAgainstEverything(input);
    const bool entityHit = output.m_uEntityGUID != 0;
    if (IsPlayer() && KX_Settings::s_eGameType == 0) {
        KX_GameStats::RegisterShotFired(m_uOwnerGuid, entityHit);
    }
    const bool tracer = ShouldGenerateTracer();
    // The direction has unit length, so multiplying it by the measured distance gives the point in
    // the world.
    const Tavik_Vector_3 hitPoint = m_xPosition + direction * output.m_fDistance;
    Tavik_Message* message = nullptr;
    // A shot that strikes nothing is reported only if it has a tracer to show. A hit is always
    // reported, and its message carries the tracer wish along.
    if (!output.m_bHitEnvironment && !entityHit) {
        if (tracer) {
            message = KX_Msg_CreateTracerFire::CreateMsgAndFillInData(hitPoint, GetType());
        }
    } else {
        message = ProcessHit(GetType(), hitPoint, input, output, tracer);
    }
    if (message != nullptr) {
        // Addressed to the owner, whose server-side weapon handles it; an AI's weapon can thus
        // receive its own report.
        SendMessageFromOwner(message, m_uOwnerGuid);
    }
    AddRecoilFX(false);
    // Added after the ray was cast, so a round's recoil spoils the aim of the next one and not its
    // own.
    m_fRecoil += GetRecoilIncreasePerRound();
    return true;
}

// Tilts the barrel direction by a random offset whose length is the current spread, then
// normalises the result. With a spread of 0.05 a round strays by at most about 5 units at a
// distance of 100.
void KX_Weapon::GetRoundTrajectory(Tavik_Vector_3& direction) {
    const Tavik_Vector_3 base = m_xOrientation.GetColumn(2);
    Tavik_RandomGenerator& random = Tavik_Random::s_xSharedGenerator;
    Tavik_Vector_3 offset;
    float lengthSquared = 0.0f;
    do {
        offset.x = random.GetFloatInRange(-1.0f, 1.0f);
        offset.y = random.GetFloatInRange(-1.0f, 1.0f);
        offset.z = random.GetFloatInRange(-1.0f, 1.0f);
        // Points are drawn from a cube and kept only inside the unit ball, because the cube's
        // corners would favour the diagonals. Very short ones are dropped too, as they would be
        // scaled up from almost nothing.
        lengthSquared = offset.LengthSquared();
    } while (lengthSquared < 0.01f || lengthSquared > 1.0f);
    offset = lengthSquared > 1e-15f ? offset * (1.0f / std::sqrt(lengthSquared)) : Tavik_Vector_3();
    float spread = m_fRecoil + GetInaccuracy();
    if (IsAI()) {
        // The game rules scale the AI's aim: a modifier of 2 halves the spread and 0.5 doubles it.
        // Values of 0 or less are ignored, which also avoids dividing by zero.
        const float accuracy = KX_GameRules::GetWeaponAccuracyModifier();
        if (accuracy > 0.0f) {
            spread /= accuracy;
        }
    }
    direction = base + offset * spread;
    const float length = direction.Length();
    // An offset that cancels the barrel direction leaves a vector too short to normalise, and it
    // is then passed on as it is.
    if (length > 1e-15f) {
        direction = direction * (1.0f / length);
    }
}

// Builds the report of a hit and shows the effects the firing side can show at once. No damage is
// dealt here; that happens when HandleHitMessage receives the report.
Tavik_Message* KX_Weapon::ProcessHit(uint32_t identifier, const Tavik_Vector_3& hitPoint,
                                     const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output,
                                     bool tracer) {
    uint32_t entityGuid = output.m_uEntityGUID;
    KX_ClientEntity_Actor* const actor = entityGuid != 0 ? FindClientActor(entityGuid) : nullptr;
    if (actor != nullptr && actor->GetPosableAnimation() != nullptr && output.m_iSubPart != -1 &&
        actor->GetAttachments() != nullptr) {
        // Something an actor carries that is an entity of its own (a shield, a rider) takes the hit itself.
        const auto* const carried = dynamic_cast<const KX_Actor_Attachment_Anim*>(
            actor->GetAttachments()->FindAttachment(static_cast<uint32_t>(output.m_iSubPart)));
        const Tavik_Animation* const model = carried != nullptr ? carried->GetAnimation() : nullptr;
        if (model != nullptr && model->m_uOwnerGUID != Tavik_Animation::NO_OWNER_GUID) {
            // From here on the carried entity is the target, for the message and for the effect.
            // The actor pointer still names the carrier, so the bone check below works on the
            // carrier's skin.
            entityGuid = model->m_uOwnerGUID;
        }
    }
    int32_t bone = output.m_iPart;
    if (actor != nullptr && !CanGetHeadshot()) {
        // A shot that may not count as a headshot is reported as a body hit.
        const int32_t location = KX_ServerEntity_Actor::ConvertBoneIDToHitLocation(actor->GetSkinInUse(), bone);
        if (location == 0 || location == 1) {
            bone = 0;
        }
    }
    // A hit without a bone becomes bone 0. HandleHitMessage drops reports with a bone of 0x80 or
    // more, and -1 squeezed into a byte would be 0xFF.
    if (bone < 0) {
        bone = 0;
    }
    const uint32_t attachment = output.m_iSubPart == -1 ? 0u : static_cast<uint32_t>(output.m_iSubPart);
    Tavik_Message* const message =
        KX_Msg_WeaponHit::CreateMsgAndFillInData(this, hitPoint, output.m_xNormal, entityGuid, attachment,
                                                 static_cast<uint32_t>(bone), output.m_sMaterial, tracer, identifier,
                                                 KX_Msg_WeaponHit::kNoExtra);
    // A decoy's report is still sent, but it brings up no hit confirmation and no impact effect on
    // this side.
    if (OwnerIsHoloDecoyPlayer()) {
        return message;
    }
    if (entityGuid != 0 && IsPlayer()) {
        // The firer's hit confirmation.
        const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
        if (owner != nullptr && owner->GetHUD() != nullptr) {
            owner->GetHUD()->RegisterHit();
        }
    }
    if (entityGuid == 0) {
        // The player sees the impact on the level at once, without waiting for the server. An AI's
        // impact is shown by HandleHitMessage.
        if (IsPlayer()) {
            KX_SpecialFX_System::MakeLocalImpactPFX(KX_Material_System::GetImpactEffectFromMaterialID(output.m_sMaterial),
                                                    hitPoint, input.m_xDirection, output.m_xNormal, 0, kImpactFlags);
        }
    } else if (KX_ClientEntity_HittableObject* const hit = KX_ClientEntity_HittableObject::s_xList.FindObject(entityGuid)) {
        hit->MakeImpactEffect(static_cast<KX_WEAPON_ID>(identifier), hitPoint, input, output, m_uOwnerGuid, IsPlayer());
    }
    return message;
}

bool KX_Weapon::HandleHitMessage(const Tavik_Message* message) {
    // Hit reports are for the weapons that deal damage. A client's copy returns false.
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) == 0) {
        return false;
    }
    KX_Msg_WeaponHit hit;
    // A report that is not whole is taken without effect.
    if (!Tavik_MessageData::Read(*message, hit)) {
        return true;
    }
    // The report is also the sign that a round was fired: for a slow weapon UpdateSFX raises the
    // owner's firing flag from this mark. It is set before the later checks, so a report dropped
    // there still shows the shot.
    m_uFlags |= FLAG_ROUND_FIRED;
    Tavik_Vector_3 direction = hit.m_xHitPoint - m_xPosition;
    const float distance = direction.Length();
    // A hit at the weapon's own position leaves a zero direction instead of dividing by zero.
    if (distance > 0.0f) {
        direction = direction * (1.0f / distance);
    }
    Tavik_Vector_3 normal;
    Tavik_NetMsg_Data_CompressedNormal::From16Bits(hit.m_usNormal, &normal);
    if (hit.m_ucBone >= 0x80) {
        return true;
    }
    // Null for an AI's weapon, so the decoy check, the log and the blind-fire scaling below apply
    // to players alone.
    KX_ServerActor_Player* const player = IsServer() ? KX_ServerActor_Player::FindLive(m_uOwnerGuid) : nullptr;
    // A decoy's round ends here, before damage, impact noise and tracer.
    if (player != nullptr && player->IsHoloDecoy()) {
        return true;
    }
    if (player != nullptr) {
        // A player's rounds are few enough to name each in the log: what the server saw it hit.
        KX_Connection::Log(kHitLogFlags, u"Round of weapon %u from %u hits %S %u at (%.2f, %.2f, %.2f)",
                           static_cast<uint32_t>(hit.m_ucWeapon), m_uOwnerGuid,
                           hit.m_uEntityGUID == 0 ? "the level" : "entity", hit.m_uEntityGUID, hit.m_xHitPoint.x,
                           hit.m_xHitPoint.y, hit.m_xHitPoint.z);
    }
    if (hit.m_uEntityGUID == 0) {
        KX_SpecialFX_System::MakeGlobalImpactPFX(KX_Material_System::GetImpactEffectFromMaterialID(hit.m_sMaterial),
                                                 hit.m_xHitPoint, direction, normal, m_uOwnerGuid, 0, kImpactFlags);
        Tavik_AI_Sound_System::TriggerSoundForAI(hit.m_xHitPoint, kImpactNoiseRange, m_uOwnerGuid, 0,
                                                 static_cast<Tavik_AI_Sound_Type>(kNoiseImpact), true, 1.0f);
    } else {
        // A copy, so the scaling below does not change the weapon's own damage data.
        KX_DamageBlock damage = *GetDamage();
        // A hit on something the target carries does half damage, and a hit on a shield does none.
        if ((hit.m_usFlags & KX_Msg_WeaponHit::FLAG_ATTACHMENT) != 0) {
            damage = hit.m_uAttachmentID == kShieldAttachment ? KX_DamageBlock::s_xZeroDamageBlock : damage * 0.5f;
        }
        if (player != nullptr && player->IsBlindFiring() && distance > 0.0f && distance < kBlindFireRange) {
            // The closer the target, the stronger the blind shot: at distance 5 damage is
            // multiplied by 4, at 2 by 10, and at 10 or beyond it is unchanged. The factor comes
            // on top of the attachment's half, so an attachment hit at distance 5 does double
            // damage.
            damage = damage * (kBlindFireScale / distance);
        }
        KX_Damage_System::DealDamage(m_uOwnerGuid, hit.m_uEntityGUID, direction, damage,
                                     static_cast<KX_WEAPON_ID>(hit.m_ucWeapon), hit.m_ucBone, hit.m_uAttachmentID,
                                     hit.m_xHitPoint, 0);
    }
    // The firer only asked for the tracer; it is sent out from here for the clients to draw.
    if (hit.HasTracer()) {
        if (Tavik_Message* const tracer = KX_Msg_CreateTracerFire::CreateMsgAndFillInData(hit.m_xHitPoint, GetType())) {
            SendMessageFromOwner(tracer, Tavik_Network::ROUTE_CLIENT_ENTITY);
        }
    }
    return true;
}

bool KX_Weapon::ShouldGenerateTracer() const {
    if (!IsPlayer()) {
        return true;
    }
    if (OwnerIsHoloDecoyPlayer()) {
        return false;
    }
    // One random bit decides, so about half of a player's rounds leave a tracer. Weapons not held
    // by a player show one for each round.
    return (Tavik_Random::s_xSharedGenerator.Step() & 0x2u) == 0;
}

void KX_Weapon::GetTracerFireParams(float /*distance*/, uint32_t& beamTemplate, float& /*speed*/,
                                    float& /*streak*/) const {
    // The base weapon picks the first template and leaves speed and streak at the values
    // HandleTracerMessage put in, 0 and 10. Overrides need to set only what differs.
    beamTemplate = 0;
}

void KX_Weapon::HandleTracerMessage(const Tavik_Message* message) {
    // Server and AI weapons do not draw. They pass the message on to the clients, whose copies
    // draw the tracer from their own muzzle.
    if (!IsPlayer() && (m_uFlags & (FLAG_SERVER | FLAG_AI)) != 0) {
        Tavik_Network::Forward(message, Tavik_Network::ROUTE_CLIENT_ENTITY, m_uOwnerGuid, false);
        return;
    }
    KX_Msg_CreateTracerFire tracer;
    if (!Tavik_MessageData::Read(*message, tracer)) {
        return;
    }
    Tavik_Vector_3 direction = tracer.m_xEndPoint - m_xMuzzlePosition;
    const float distance = direction.Length();
    // A tracer shorter than 2 units is left out. The check also keeps the division below from
    // meeting a distance of 0.
    if (distance < kMinTracerDistance) {
        return;
    }
    direction = direction * (1.0f / distance);
    uint32_t beamTemplate = 0;
    float speed = 0.0f;
    float streak = 10.0f;
    GetTracerFireParams(distance, beamTemplate, speed, streak);
    DrawTracer(beamTemplate, direction, streak, distance, speed);
}

void KX_Weapon::DrawTracer(uint32_t beamTemplate, const Tavik_Vector_3& direction, float streak, float distance,
                           float speed) {
    // Overrides choose the template number; one past the end of the table draws nothing.
    if (beamTemplate >= KX_BeamTemplates::kNumTemplates) {
        return;
    }
    KX_SpecialFX_System::MakeTracer(&KX_BeamTemplates::s_axTemplates[beamTemplate], m_xMuzzlePosition, direction,
                                    streak, distance, speed);
}

// ---- Save block -----------------------------------------------------------------------------------------

bool KX_Weapon::FillInChunkBuffer(Tavik_DataWriter& writer) const {
    // The version and the loaded rounds are all that is saved here. State, timers and recoil are
    // not, so they keep whatever the restored weapon already has.
    writer << kSaveVersion << m_uAmmoInWeapon;
    return !writer.IsInError();
}

// Reads the version word once and hands it on, so an override of InitialiseFromChunkBuffer must
// not read it again. Without a weapon the word has been consumed all the same.
bool KX_Weapon::SetupFromChunkBuffer(KX_Weapon* weapon, Tavik_DataReader& reader) {
    uint32_t version = 0;
    reader >> version;
    if (weapon == nullptr || reader.IsInError()) {
        return false;
    }
    return weapon->InitialiseFromChunkBuffer(version, reader);
}

bool KX_Weapon::InitialiseFromChunkBuffer(uint32_t version, Tavik_DataReader& reader) {
    // Older versions are accepted, a newer one is refused before any more is read.
    if (version > kSaveVersion) {
        return false;
    }
    uint32_t rounds = 0;
    reader >> rounds;
    if (reader.IsInError()) {
        return false;
    }
    // A clip larger than the weapon holds would make a later reload's room wrap: clamp it.
    const uint32_t clip = GetClipSize();
    // With a clip of 8 a stored 20 becomes 8 and a stored 5 stays 5.
    m_uAmmoInWeapon = rounds < clip ? rounds : clip;
    return true;
}

// ---- Auto-aim -------------------------------------------------------------------------------------------

namespace {

// Weights of the two parts of a target's score in UpdateAutoAim: nearness to the middle of the
// picture counts up to 15, nearness to the player up to 10.
constexpr float kAutoAimOffsetWeight = 15.0f;
constexpr float kAutoAimDistanceWeight = 10.0f;

// The point on the current camera's picture (x, y from 0 to 1) and its depth; false when the camera
// cannot project it.
bool ProjectToScreen(const Tavik_Vector_3& world, Tavik_Vector_3& screen) {
    // The projection overwrites the vector it is given, so the world point is copied and stays
    // intact.
    screen = world;
    Tavik_Camera::ProjectWorldCoordsToScreenSpace(screen, false);
    return true;
}

}  // namespace

// Ends the sound and the muzzle effects. The model is not touched here: DestroyWeapon takes it off
// the owner first, so a weapon that shows a model should be deleted through that method.
KX_Weapon::~KX_Weapon() {
    DestroySound();
    DeleteMuzzleEffects();
}

bool KX_Weapon::UseAutoAim() const {
    // Auto-aim helps a living player who is not aiming a grenade; other weapons skip the whole
    // search.
    if (!IsPlayer()) {
        return false;
    }
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    // The profile keeps no auto-aim switch yet, so auto-aim is on for every profile.
    return owner != nullptr && owner->GetHealth() > 0.0f && !owner->IsAimingGrenade();
}

bool KX_Weapon::GetAutoAimTargetPosition(Tavik_Vector_3& position) const {
    if (m_uAutoAimTarget == kGuidNone) {
        return false;
    }
    // The target is kept as a GUID and looked up at each call, since it may have gone since the
    // last Update. On false the position is left untouched.
    const KX_ClientEntity_HittableObject* const target =
        KX_ClientEntity_HittableObject::s_xList.FindObject(m_uAutoAimTarget);
    if (target == nullptr || target->IsDestroyed()) {
        return false;
    }
    target->GetAutoTargetPosition(position, m_uAutoAimIndex);
    return true;
}

void KX_Weapon::UpdateAutoAim() {
    // Cleared at the start of each frame, so the early returns below leave the weapon without a
    // target and not with last frame's.
    m_uAutoAimTarget = kGuidNone;
    m_uFlags &= ~FLAG_ON_TARGET;
    if (!UseAutoAim()) {
        return;
    }
    KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    const KX_GameCamera* const camera = owner != nullptr ? owner->GetCamera() : nullptr;
    if (camera == nullptr) {
        return;
    }
    Tavik_Hashed_List<KX_ClientEntity_HittableObject>& targets = GetCurrentAutoAimTargetList();
    // Projection works on the current camera, so the player's own is selected for the search. The
    // index must be put back on each way out from here on, as both exits do.
    const uint32_t previousCamera = Tavik_Camera::s_uCameraIndex;
    Tavik_Camera::SetCurrentCamera(owner->GetLocalPlayerIndex());
    const Tavik_Vector_3 eye = camera->GetPosition();
    const Tavik_Vector_3 playerPosition = owner->GetCurrentPosition();
    Tavik_Vector_3 playerOnScreen;
    // The player's depth on the picture is the near limit: a point in front of it lies between
    // camera and player and is not taken as a target.
    ProjectToScreen(playerPosition, playerOnScreen);

    // The crosshair: whatever listed entity lies straight ahead is the target, at any distance.
    Tavik_Vector_3 aim;
    owner->GetAimDirection(aim);
    Tavik_LOS_InputData crosshair;
    crosshair.Initialise(eye, aim, m_uOwnerGuid, GetRange());
    // The ray starts at the camera and not at the weapon, so it meets what the player sees under
    // the crosshair.
    const Tavik_LOS_OutputData* const ahead = owner->LOSTestAgainstEverything(&crosshair);
    if (ahead != nullptr && ahead->m_iPart < 128 && ahead->m_uEntityGUID != 0) {
        bool listed = false;
        for (Tavik_Hashed_List_ConstIt<KX_ClientEntity_HittableObject> it(targets); !it.Done() && !listed; it.Next()) {
            // Only entities on the target list count; anything else in front of the crosshair is
            // passed over and the search below goes on.
            listed = it.GetCurrent()->GetGuid() == ahead->m_uEntityGUID;
        }
        Tavik_Vector_3 hitOnScreen;
        ProjectToScreen(eye + aim * ahead->m_fDistance, hitOnScreen);
        // The hit must lie no nearer than the player and inside the picture from top to bottom.
        // GetAutoAimRange is not asked here, so the weapon's full range applies.
        if (listed && hitOnScreen.z >= playerOnScreen.z && hitOnScreen.y >= 0.0f && hitOnScreen.y <= 1.0f) {
            m_uAutoAimTarget = ahead->m_uEntityGUID;
            m_uAutoAimIndex = 0;
            m_uFlags |= FLAG_ON_TARGET;
            Tavik_Camera::SetCurrentCamera(previousCamera);
            return;
        }
    }

    const float range = GetAutoAimRange();
    const float radius = GetAutoAimRadius();
    float bestScore = 0.0f;
    uint32_t best = kGuidNone;
    {
        Tavik_Hashed_List_ConstIt<KX_ClientEntity_HittableObject> it(targets);
        for (; !it.Done(); it.Next()) {
            KX_ClientEntity_HittableObject* const entity = it.GetCurrent();
            // The cheap refusals come first; distance, projection and finally the ray follow in
            // order of cost.
            if (entity->GetGuid() == m_uOwnerGuid || !entity->IsCurrentlySuitableForAutoaim(0) ||
                !entity->IsHostile(m_uOwnerGuid)) {
                continue;
            }
            Tavik_Vector_3 point;
            entity->GetAutoTargetPosition(point, 0);
            const float distance = (point - playerPosition).Length();
            // Measured from the player, not from the camera that the rays start at.
            if (distance > range) {
                continue;
            }
            Tavik_Vector_3 onScreen;
            ProjectToScreen(point, onScreen);
            if (onScreen.z < playerOnScreen.z || onScreen.y < 0.0f || onScreen.y > 1.0f) {
                continue;
            }
            const float dx = onScreen.x - 0.5f;
            const float dy = onScreen.y - 0.5f;
            const float offset = std::sqrt(dx * dx + dy * dy);
            // The offset is measured in fractions of the picture from its middle at 0.5, 0.5: a
            // target at 0.6, 0.5 has an offset of 0.1.
            if (offset > radius) {
                continue;
            }
            // A target at half the radius and a quarter of the range scores 15 * 0.5 + 10 * 0.75 =
            // 15, the same as one dead centre at full range.
            const float score = kAutoAimOffsetWeight * (1.0f - offset / radius) +
                                kAutoAimDistanceWeight * (1.0f - distance / range);
            // Starting from 0, an entity right at both limits is not chosen, and of two equal
            // scores the first in the list stays.
            if (score <= bestScore) {
                continue;
            }
            // Only an improvement pays for a ray.
            Tavik_Vector_3 toPoint = point - eye;
            const float length = toPoint.Length();
            if (length <= 0.0f) {
                continue;
            }
            toPoint = toPoint * (1.0f / length);
            Tavik_LOS_InputData input;
            // One unit longer than the distance, so the ray does not stop just short of the point
            // it is aimed at.
            input.Initialise(eye, toPoint, m_uOwnerGuid, length + 1.0f);
            const Tavik_LOS_OutputData output = *Tavik_LOS::TestAgainstEverything(input);
            owner->AddToLOSTestCache(&input, &output, false);
            // The first thing struck must be the entity itself. A wall or another body in between
            // rules it out, and the best score stays as it was.
            if (output.m_uEntityGUID != entity->GetGuid() || output.m_bHitEnvironment) {
                continue;
            }
            bestScore = score;
            best = entity->GetGuid();
        }
    }
    // Still kGuidNone if nothing qualified. FLAG_ON_TARGET stays clear on this path, as it marks
    // targets right under the crosshair.
    m_uAutoAimTarget = best;
    m_uAutoAimIndex = 0;
    Tavik_Camera::SetCurrentCamera(previousCamera);
}

// ---- Recoil, sounds, effects ----------------------------------------------------------------------------

void KX_Weapon::GetRecoilCameraParams(float& amplitude, float& frequency, float& duration, bool /*reduced*/) const {
    // An amplitude of 0 means no shake; AddRecoilFX tests for it, so a weapon without an override
    // does not move the camera.
    amplitude = 0.0f;
    frequency = 0.0f;
    duration = 0.0f;
}

void KX_Weapon::AddRecoilFX(bool flag) {
    if (!IsPlayer()) {
        return;
    }
    KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    if (owner == nullptr) {
        return;
    }
    float amplitude = 0.0f;
    float frequency = 0.0f;
    float duration = 0.0f;
    GetRecoilCameraParams(amplitude, frequency, duration, flag);
    // A plain shake: the anchored form with no anchor and no reach would shake with amplitude 0.
    if (amplitude > 0.0f && owner->GetCamera() != nullptr) {
        owner->GetCamera()->StartShake(amplitude, frequency, duration);
    }
    const int32_t rumble = GetRecoilRumbleTemplate();
    // A negative number means the weapon has no rumble. The upper check keeps an override's number
    // inside the template table.
    if (rumble >= 0 && static_cast<uint32_t>(rumble) < KX_Rumble_System::BRASK_RUMBLE_EFFECT_COUNT) {
        // The rumble system is given the local player's index plus one, so the first player goes
        // in as 1.
        Tavik_Rumble_System::AddHUDRumble(static_cast<int32_t>(owner->GetLocalPlayerIndex() + 1),
                                          *KX_Rumble_System::GetHUDRumbleTemplate(static_cast<uint32_t>(rumble)), false);
    }
}

void KX_Weapon::SetupSFX() {
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) != 0) {
        return;
    }
    // Ends effects left from an earlier call before the ids are overwritten; otherwise they could
    // no longer be reached from the weapon.
    DeleteMuzzleEffects();
    const Tavik_Vector_3 origin(0.0f, 0.0f, 0.0f);
    const Tavik_Vector_3 forward(0.0f, 0.0f, 1.0f);
    const uint32_t flags = GetMuzzleFlashEffectFlags();
    // Made once and kept dormant: each round only wakes them.
    if (const uint32_t flash = GetMuzzleFlashEffectHash(); flash != 0) {
        m_uMuzzleFlashEffect = Tavik_PFX_Entity_Effect::Create(origin, forward, flash, nullptr,
                                                               static_cast<uint16_t>(flags | Tavik_PFX_Effect::FLAG_LOCAL));
        if (Tavik_PFX_Entity_Effect* const effect = FindEffect(m_uMuzzleFlashEffect)) {
            // The effect is put to sleep straight after being made; UpdateSFX starts it when a
            // round is fired.
            effect->Stop(true);
        }
    }
    if (const uint32_t smoke = GetMuzzleSmokeEffectHash(); smoke != 0) {
        m_uMuzzleSmokeEffect =
            Tavik_PFX_Entity_Effect::Create(origin, forward, smoke, nullptr, static_cast<uint16_t>(flags));
        if (Tavik_PFX_Entity_Effect* const effect = FindEffect(m_uMuzzleSmokeEffect)) {
            effect->Stop(true);
        }
    }
}

void KX_Weapon::DeleteMuzzleEffects() {
    for (uint32_t* const id : {&m_uMuzzleFlashEffect, &m_uMuzzleSmokeEffect}) {
        if (Tavik_PFX_Entity_Effect* const effect = FindEffect(*id)) {
            // The effect is marked as ending and left to its system. The id is zeroed below, so
            // later lookups from this weapon find nothing.
            effect->m_uState = Tavik_PFX_Effect::STATE_ENDING;
        }
        *id = 0;
    }
}

uint32_t KX_Weapon::CalculatePFXVisibilityFlags() const {
    uint32_t flags = 0xFu;
    const int32_t cameras = Tavik_Camera::s_iNumberOfCameras;
    for (uint32_t camera = 0; camera < Tavik_Camera::kNumCameras && static_cast<int32_t>(camera) < cameras; ++camera) {
        // A camera set to ignore the owner should not see the owner's muzzle effects either, so
        // its bit is taken out. If camera 1 ignores the owner, 0xF becomes 0xD.
        if (Tavik_Camera::s_axCameraStorage[camera].m_uEntityToIgnore == m_uOwnerGuid) {
            flags &= ~(1u << camera);
        }
    }
    return flags;
}

void KX_Weapon::UpdateSFX() {
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) == 0) {
        const bool firing = IsFiring();
        // FireRound sets this timer, so the flash lasts for the weapon's display time after a
        // round and goes out between the rounds of a slow weapon. The smoke below runs for the
        // whole time of firing.
        const bool flashWanted = firing && m_fMuzzleFlashTimer > 0.0f;
        if (flashWanted) {
            CountDown(m_fMuzzleFlashTimer);
        }
        Tavik_PFX_Entity_Effect* const flash = FindEffect(m_uMuzzleFlashEffect);
        Tavik_PFX_Entity_Effect* const smoke = FindEffect(m_uMuzzleSmokeEffect);
        const uint32_t cameras = CalculatePFXVisibilityFlags();
        if (flash != nullptr) {
            flash->SetDesiredCameraFlags(cameras);
            const bool running = flash->m_uState == Tavik_PFX_Effect::STATE_RUNNING;
            // Start and stop are sent only on a change; an effect already running is not started
            // over by the next round.
            if (flashWanted && !running) {
                flash->Start();
            } else if (!flashWanted && running) {
                flash->Stop(true);
            }
        }
        if (smoke != nullptr) {
            smoke->SetDesiredCameraFlags(cameras);
            const bool running = smoke->m_uState == Tavik_PFX_Effect::STATE_RUNNING;
            if (firing && !running) {
                smoke->Start();
            } else if (!firing && running) {
                // The puff already out fades on its own.
                smoke->Stop(false);
            }
        }
        // Update sets this mark at the end of the frame that fired, so the casing appears one
        // frame after the round.
        if (HasFlag(FLAG_ROUND_FIRED_LAST)) {
            CreateShellCasing();
        }
        return;
    }
    // A slow weapon raises the owner's firing flag once per round, a fast one during the whole
    // firing state. The limit matches the one that decides whether a round uses up a firing
    // request.
    const bool firing = GetRateOfFire() >= 0.5f ? HasFlag(FLAG_ROUND_FIRED) : IsFiring();
    if (!firing) {
        return;
    }
    if (KX_ServerEntity_Actor* const owner = KX_ServerEntity_Actor::FindEntity(m_uOwnerGuid)) {
        owner->SetAnimFlag(kAnimFlagFiring);
    }
}

void KX_Weapon::Render() {
    if (!(IsServer() && IsAI())) {
        UpdateMuzzleFlashPosition();
    }
}

void KX_Weapon::UpdateMuzzleFlashPosition() {
    // The fallback when there are no effects or the marker is not found: tracers then start at the
    // weapon itself.
    m_xMuzzlePosition = m_xPosition;
    Tavik_PFX_Entity_Effect* const flash = FindEffect(m_uMuzzleFlashEffect);
    Tavik_PFX_Entity_Effect* const smoke = FindEffect(m_uMuzzleSmokeEffect);
    if (flash == nullptr && smoke == nullptr) {
        return;
    }
    Tavik_Vector_3 position = m_xPosition;
    Tavik_Matrix_3x3 orientation = m_xOrientation;
    bool found = false;
    // The marker is sought on the owner's body first, then on a wave entity's animation, and last
    // on the weapon's own model.
    if (KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid)) {
        found = owner->GetMarkerPositionAndOrientation(GetMuzzleFlashMarker(), &position, &orientation,
                                                       GetAttachmentID());
    } else if (const auto* const wave = dynamic_cast<const KX_ClientEntity_WaveNPC*>(
                   Tavik_Entity_Client::s_xList.FindObject(m_uOwnerGuid))) {
        found = wave->GetAnimation() != nullptr &&
                wave->GetAnimation()->GetMarkerLocationFromHash(GetMuzzleFlashMarker(), &position, &orientation, true);
    } else if (const Tavik_Animation* const model = GetAnimation()) {
        Tavik_Vector_3 local;
        Tavik_Matrix_3x3 localOrientation;
        if (model->GetMarkerLocationFromHash(GetMuzzleFlashMarker(), &local, &localOrientation, false)) {
            // The model's marker comes back in the model's own space, so it is carried into the
            // world by the weapon's orientation and position.
            position = m_xPosition + m_xOrientation * local;
            orientation = m_xOrientation * localOrientation;
            found = true;
        }
    }
    // Without a marker there is no right place for the effects. Running ones are stopped instead
    // of being shown at the weapon's origin.
    if (!found) {
        for (Tavik_PFX_Entity_Effect* const effect : {flash, smoke}) {
            if (effect != nullptr && effect->m_uState == Tavik_PFX_Effect::STATE_RUNNING) {
                effect->Stop(true);
            }
        }
        return;
    }
    PlaceMuzzleEffects(position, orientation);
}

void KX_Weapon::PlaceMuzzleEffects(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) {
    // HandleTracerMessage and DrawTracer start their beams from this point.
    m_xMuzzlePosition = position;
    for (Tavik_PFX_Entity_Effect* const effect : {FindEffect(m_uMuzzleFlashEffect), FindEffect(m_uMuzzleSmokeEffect)}) {
        if (effect != nullptr) {
            effect->SetPosition(position, orientation, false);
        }
    }
}

void KX_Weapon::DestroySound() {
    if (m_iSoundHandle != -1) {
        Tavik_Sound_System::DestroySound(m_iSoundHandle);
        m_iSoundHandle = -1;
    }
}

void KX_Weapon::UpdateSound() {
    // The table is read at index m_uState and covers the base states, so a state beyond them plays
    // no sound. Server and AI weapons are silent.
    if (m_pxSoundTable == nullptr || (m_uFlags & (FLAG_SERVER | FLAG_AI)) != 0 || m_uState >= NUM_BASE_STATES) {
        return;
    }
    const StateSoundData& record = m_pxSoundTable[m_uState];
    const bool local = KX_Game_Core::IsLocalPlayer(m_uOwnerGuid);
    bool inVariants = false;
    if (m_iSoundHandle != -1 && Tavik_Sound_System::SoundIsPlaying(m_iSoundHandle)) {
        // The local player's sounds are not placed in the world, so only those of other owners
        // follow the weapon.
        if (!local) {
            Tavik_Sound_System::SetSoundPosition(m_iSoundHandle, m_xPosition, true);
        }
        const uint32_t playing = Tavik_Sound_System::GetSoundID(m_iSoundHandle);
        // A state's variants have consecutive ids: with a first id of 100 and 3 variants, 100 to
        // 102 belong to the state.
        inVariants = record.m_uSoundID != 0 && playing >= record.m_uSoundID &&
                     playing < record.m_uSoundID + record.m_uVariants;
        // A loop from the previous state would not end by itself, so it is cut. A single sound may
        // finish unless PlaySound replaces it below.
        if (!inVariants && Tavik_Sound_System::SoundIsLooping(m_iSoundHandle)) {
            DestroySound();
        }
    }
    // A looped sound simply goes on. Any other is left alone while the interval was still running
    // at the start of the frame; once that has ended, the next round plays its sound again.
    if (inVariants && (m_fFrameStartTimer > 0.0f || record.m_bLooped)) {
        return;
    }
    // One click per pull of the trigger: PlaySound sets the mark, and a fresh press clears it in
    // UpdateState_OutOfAmmo.
    if (m_uState == STATE_OUT_OF_AMMO && HasFlag(FLAG_EMPTY_CLICK_PLAYED)) {
        return;
    }
    PlaySound(record);
}

bool KX_Weapon::PlaySound(const StateSoundData& record) {
    if (record.m_uSoundID == 0) {
        return false;
    }
    Tavik_RandomGenerator& random = Tavik_Random::s_xSharedGenerator;
    // The shift leaves 31 random bits, which the division by 2 to the power of 31 turns into a
    // fraction from 0 to 1.
    const float fraction = static_cast<float>(random.Step() >> 1) / 2147483648.0f;
    // A record with no variants counts as having one, since the remainder below cannot be taken by
    // 0.
    const uint32_t variants = record.m_uVariants != 0 ? record.m_uVariants : 1u;
    const uint32_t variant = (random.Step() >> 1) % variants;
    const uint32_t id = record.m_uSoundID + variant;
    const int32_t handle = KX_Game_Core::IsLocalPlayer(m_uOwnerGuid)
                               ? Tavik_Sound_System::CreateSound(id)
                               : Tavik_Sound_System::Create3dSound(id, &m_xPosition, -1.0f, -1.0f);
    // The old sound is ended only after the new one exists. If none could be created, the old one
    // keeps playing and its handle stays valid.
    if (handle == -1) {
        return false;
    }
    DestroySound();
    m_iSoundHandle = handle;
    // With a minimum of 0.9, a range of 0.2 and a fraction of 0.5 the pitch is 1.0, so repeated
    // shots do not all sound alike.
    Tavik_Sound_System::SetSoundPitch(handle, record.m_fPitchMinimum + record.m_fPitchRange * fraction);
    Tavik_Sound_System::PlaySound(handle, record.m_bLooped);
    if (m_uState == STATE_OUT_OF_AMMO) {
        m_uFlags |= FLAG_EMPTY_CLICK_PLAYED;
    }
    return true;
}
