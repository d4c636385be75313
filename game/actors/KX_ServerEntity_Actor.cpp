/*
 * Implements the server half shared by characters: their record, their messages, damage by hit
 * location, death and respawn. A damage message has its bone turned into a hit location by the
 * table of the actor's skin, its amount scaled, and goes on to the physical-object base. Death is
 * announced to the client half before the base handles it, and a respawn puts health back and
 * announces that too. Outgoing messages are built alike: create one, fill a payload struct, write
 * it in, send it on the client-entity route. The skin, the health and the current weapon are the
 * state that most of these paths share.
 */
#include "game/actors/KX_ServerEntity_Actor.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/render/Tavik_Render.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/actors/KX_Msg_Actor_Create.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_Settings.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_Weapon.h"

// Keeps the answer of the latest ShouldUpdate call, whichever actor made it, so it speaks for one
// actor and not for the whole list.
bool KX_ServerEntity_Actor::s_bShouldUpdate = true;
// An actor joins in its constructor and leaves in its destructor, so a pointer found here is good
// only while that actor exists.
Tavik_Hashed_List<KX_ServerEntity_Actor> KX_ServerEntity_Actor::s_xList(256);

namespace {

// Player GUIDs, whose death also goes to the machine that owns the player.
constexpr uint32_t kFirstPlayerGuid = 1000;
// Inclusive at both ends: SendDeathMessage sends the extra copy for 1000 and for 99999, but not
// for 999.
constexpr uint32_t kLastPlayerGuid = 99999;

// Applied to head and neck alike: a hit of 12 becomes 120.
constexpr float kHeadMultiplier = 10.0f;
// Applied to upper arms, forearms and lower legs: a hit of 12 becomes 6. Thighs are not among them
// and take the full amount.
constexpr float kLimbMultiplier = 0.5f;

// Bone → hit location, one table per skeleton. Bones past a table's end have no location.
constexpr int8_t kTolvoBones[] = {-1, 3, 2, 2, 2, 1, 0, 2, 4,  4,  6,  6,  4, 2, 5, 5, 7, 7,
                                  5,  8, 9, 9, 9, 8, 10, 11, 11, 11, 10, 0, 0, 0, 0, 0, 0, 0};
// Indexed by bone: 17 entries cover bones 0 to 16, so bone 17 gives HIT_NONE.
constexpr int8_t kDuzarerBones[] = {-1, 3, 2, 1, 0, 0, 8, 9, 9, 9, 10, 11, 11, 11, 3, 3, 3};
constexpr int8_t kTacticalArmourBones[] = {2, 3, 2, 2, 2, 2, 2, 4, 4, 6, 6, 2, 5, 5, 2,
                                           2, 2, 7, 2, 2, 2, 8, 9, 9, 9, 10, 11, 11, 11};
// Shared by the two heavy armour skins. It holds no 0, the value the rivu table gives its head
// bones, so no bone of these skins counts as the head.
constexpr int8_t kHeavyArmourBones[] = {2, 2, 2, 2, 8, 8, 9,  9,  9,  9,  9,  9,  9,  9,  9,  9,
                                        9, 10, 10, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 2, 2};
// Every other skin; the soldiers of the two rivu skins also have two head bones after it.
constexpr int8_t kDefaultBones[] = {-1, 3, 2, 2, 2, 1, 0, 2, 4, 4, 6, 6, 2, 5, 5, 7, 7, 8, 9, 9, 10, 11, 11};
// The first 23 entries equal the default table's. Bones 23 and 24 are the extra head bones: a hit
// of 12 on bone 23 does 120 here, but would do only 12 through the default table, where that bone
// has no location.
constexpr int8_t kRivuBones[] = {-1, 3, 2, 2, 2, 1, 0, 2, 4, 4, 6, 6, 2, 5, 5, 7, 7, 8, 9, 9, 10, 11, 11, 0, 0};

// Takes the array by reference so that N comes from the table itself; a table can grow without a
// separate count to keep in step.
template <size_t N>
int32_t Lookup(const int8_t (&table)[N], int32_t bone) {
    // The bone id comes out of a damage message, so both ends are checked before it is used as an
    // index. Callers treat HIT_NONE as full damage and no hit animation.
    if (bone < 0 || static_cast<size_t>(bone) >= N) {
        return KX_ServerEntity_Actor::HIT_NONE;
    }
    return table[bone];
}

// Carries the actor's GUID through the untyped user pointer of the cutscene walk.
struct VictimSearch {
    uint32_t m_uGuid;
};

// Stops the walk at the first kill move whose victim is the actor.
bool StopAtKillMoveVictim(uint32_t /*hash*/, Tavik_Cutscene** cutscene, void* user) {
    // True lets the walk go on, so an empty slot or another kind of cutscene is passed over. The
    // type has to be checked before the cast below.
    if (cutscene == nullptr || *cutscene == nullptr ||
        (*cutscene)->GetCutsceneType() != KX_Cutscene_KillMove::kCutsceneType) {
        return true;
    }
    const auto* killMove = static_cast<const KX_Cutscene_KillMove*>(*cutscene);
    // False on a match ends the walk. Other kill moves do not hold this actor back.
    return killMove->GetVictimGuid() != static_cast<const VictimSearch*>(user)->m_uGuid;
}

}  // namespace

KX_ServerEntity_Actor::KX_ServerEntity_Actor()
    : Tavik_Entity_Server(kGuidNone), Tavik_ServerEntity_PhysicalObject(KX_BoundingBox_System::kHumanoidStanding) {
    // Until SetSkin replaces this, hits are looked up in kTolvoBones.
    m_uActorSkin = Tavik_GetHashID("tolvo_skirmer");
    // Game type 1 starts the actor with every bit of the mask that FillInChunkBuffer applies when
    // it writes the flags.
    if (KX_Settings::s_eGameType == 1) {
        m_uActorFlags |= ACTOR_FLAGS_SAVED;
    }
    SetDamageable(true);
    m_uObjectFlags |= OBJECT_FLAG_SAVED;
    SetBBIndex(KX_BoundingBox_System::kHumanoidStanding);
    s_xList.AddToList(this);
}

KX_ServerEntity_Actor::~KX_ServerEntity_Actor() {
    // The actor owns its weapon, so the weapon ends with it.
    KX_Weapon::DestroyWeapon(m_pxCurrentWeapon);
    m_pxCurrentWeapon = nullptr;
    s_xList.Remove(this);
}

// ---- Level and save data ----

uint32_t KX_ServerEntity_Actor::GetChunkBufferSize() {
    // The sum has to cover everything FillInChunkBuffer writes: seven values of its own, then the
    // data of the two bases. A field added there must be counted here as well.
    return KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + kChunkBytes;
}

bool KX_ServerEntity_Actor::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // The order is the format: InitialiseFromChunkBuffer reads the same seven values, then the
    // actor base, then the physical object. The mask keeps run-time flag bits out of the record.
    writer << kChunkVersion << static_cast<uint32_t>(m_iCharType) << m_uActorSkin << m_uTextureHash << m_fRespawnHealth
           << m_uSalvage << (m_uActorFlags & ACTOR_FLAGS_SAVED);
    if (writer.IsInError() || !Tavik_ServerEntity_Actor::FillInChunkBuffer(writer)) {
        return false;
    }
    return KX_ServerEntity_PhysicalObject::FillInChunkBuffer(writer);
}

// Reads what FillInChunkBuffer wrote. A record older than kFirstVersionWithFields has no fields of
// this class, so reading goes from the version word straight to the bases. False means that the
// data could not be read.
bool KX_ServerEntity_Actor::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    // A record from a later build: its layout is unknown, so nothing of it is trusted.
    if (version > kChunkVersion) {
        // Counts as success: the actor keeps the values it had, and the reader is left just after
        // the version word.
        return true;
    }
    if (version >= kFirstVersionWithFields) {
        uint32_t charType = 0;
        uint32_t skin = 0;
        uint32_t texture = 0;
        float respawnHealth = 0.0f;
        uint32_t salvage = 0;
        uint32_t flags = 0;
        reader >> charType >> skin >> texture >> respawnHealth >> salvage >> flags;
        // The fields are read into locals first, so a record that ends early leaves this class's
        // members as they were.
        if (reader.IsInError()) {
            return false;
        }
        // This bit follows the record both ways, while the one below can only be added. A record
        // with neither bit clears the first and leaves the second as it was.
        m_uActorFlags = (m_uActorFlags & ~ACTOR_FLAG_MULTIPLAYER) | (flags & ACTOR_FLAG_MULTIPLAYER);
        // A multiplayer actor stays marked whatever the record says.
        m_uActorFlags |= flags & ACTOR_FLAG_MULTIPLAYER_2;
        m_fRespawnHealth = respawnHealth;
        SetSkin(skin);
        // Virtual, so a subclass may react at this point: skin and respawn health are already in
        // place, but texture, salvage and the base records are not.
        SetCharType(static_cast<int32_t>(charType));
        m_uTextureHash = texture;
        m_uSalvage = salvage;
    }
    // The same order as in FillInChunkBuffer; swapping the two would make each read the other's
    // bytes.
    if (!Tavik_ServerEntity_Actor::InitialiseFromChunkBuffer(reader) ||
        !KX_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer(reader)) {
        return false;
    }
    // An actor loaded dead does not pass through MakeDeadByMessage, so its body is taken out of
    // the dynamics here. This waits until the base records have been read.
    if (GetHealth() <= 0.0f && ShouldDisableDynamicsOnDeath() && m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetFlags(m_pxDynamicObject->GetFlags() | DYNAMIC_FLAG_IGNORE_DYNAMICS);
    }
    return true;
}

// ---- Messages ----

namespace {

// What a thrown-grenade message may ask for: the four hand grenades and the micro mine (a blind throw
// from cover may carry one).
bool IsThrowableKind(uint16_t classification) {
    switch (classification) {
        case 0x8002:
        case 0x801E:
        case 0x802E:
        case 0x802F:
        case 0x8014:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool KX_ServerEntity_Actor::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageWeaponHit:
        case kMessageWeapon2:
        case kMessageWeapon3:
            // Without a weapon the message is reported as handled and dropped; it does not go on
            // to the base.
            return m_pxCurrentWeapon != nullptr ? m_pxCurrentWeapon->HandleMessage(message) : true;
        case KX_Msg_Actor_ThrownGrenade::kMessageID: {
            KX_Msg_Actor_ThrownGrenade grenade;
            // Only a kind the player can select: the message comes from a client.
            if (Tavik_MessageData::Read(*message, grenade) && IsThrowableKind(message->m_usClassification)) {
                // Reached only when the payload could be read and the kind is on the list;
                // otherwise the message is consumed with nothing thrown or counted.
                KX_GameStats::RegisterGrenadeThrow(GetGuid());
                KX_ServerEntity_Projectile::CreateAndLaunch(message->m_usClassification, grenade.m_xPosition,
                                                            grenade.m_xVelocity, GetGuid(), true, Tavik_Vector_3{});
            }
            return true;
        }
        case kMessageUse:
            // Using a dead or inactive body scavenges it.
            if (GetHealth() <= 0.0f || !IsActive()) {
                m_uSalvage = 0;
            }
            return KX_ServerEntity_UsableObject::HandleMessage(message);
        default:
            return KX_ServerEntity_UsableObject::HandleMessage(message);
    }
}

// Sends nothing by itself. A subclass overrides it, as KX_ServerActor_NPC does; SendActorUpdate
// holds the part common to actors.
void KX_ServerEntity_Actor::MakeClientUpdateMessage() {}

void KX_ServerEntity_Actor::SendActorUpdate() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Message_Actor_ClientUpdate::kMessageID, KX_Message_Actor_ClientUpdate::kDataSize, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Message_Actor_ClientUpdate update;
    update.FillActor(*this);
    // Until it is sent, the message belongs to this function, so a failed write has to destroy it
    // or it would leak.
    if (!Tavik_MessageData::Write(update, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

void KX_ServerEntity_Actor::MakeCreateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Actor_Create::kMessageID,
                                                                KX_Msg_Actor_Create::kDataSize, GetClassification(),
                                                                nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_Actor_Create create;
    create.m_xPosition = GetPosition();
    // Only the yaw is sent, so pitch and roll do not reach the client half through this message.
    Tavik_Euler_3 angles;
    angles.FromMatrix(GetOrientation());
    create.m_fYaw = angles.y;
    create.m_fHealth = GetHealth();
    create.m_uSkin = m_uActorSkin;
    create.m_iCharacterType = m_iCharType;
    create.m_uSkinTextureHash = m_uTextureHash;
    create.m_xRagdollFallDirection = GetRagdollFallDirection();
    // The bits are independent: an actor that is active, out of health and not paused carries both
    // the active and the dead flag, so a client half can be created for a corpse.
    create.m_ucFlags = static_cast<uint8_t>((IsActive() ? KX_Msg_Actor_Create::kFlagActive : 0u) |
                                            (GetHealth() <= 0.0f ? KX_Msg_Actor_Create::kFlagDead : 0u) |
                                            (IsPaused() ? KX_Msg_Actor_Create::kFlagPaused : 0u));
    if (!Tavik_MessageData::Write(create, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

// Common path of both Speak overloads and MakeSound. The mode says how the first number is to be
// read: as a dialogue category, a scripted line or a plain sound.
void KX_ServerEntity_Actor::SendSpeech(uint32_t what, uint32_t mode, uint32_t parameter) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Actor_Speech::kMessageID,
                                                                KX_Msg_Actor_Speech::kDataSize, GetClassification(),
                                                                nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_Actor_Speech speech;
    speech.m_uWhat = what;
    speech.m_uMode = mode;
    speech.m_uParameter = parameter;
    Tavik_MessageData::Write(speech, *message);
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

void KX_ServerEntity_Actor::Speak(uint32_t dialogueCategory) {
    SendSpeech(dialogueCategory, KX_Msg_Actor_Speech::MODE_DIALOGUE_CATEGORY, 0);
}

void KX_ServerEntity_Actor::Speak(uint32_t soundId, uint32_t parameter) {
    SendSpeech(soundId, KX_Msg_Actor_Speech::MODE_SCRIPTED_LINE, parameter);
}

void KX_ServerEntity_Actor::MakeSound(uint32_t soundId) {
    SendSpeech(soundId, KX_Msg_Actor_Speech::MODE_PLAIN_SOUND, 0);
}

// ---- Update ----

bool KX_ServerEntity_Actor::ShouldUpdate() {
    // A cutscene that holds the camera stops any actor that asks, whether or not it takes part.
    if (Tavik_Render::s_bCutsceneHasCameraControl) {
        s_bShouldUpdate = false;
        return false;
    }
    VictimSearch search{GetGuid()};
    // Otherwise the actor is held only while it is the victim of a running kill move. The search
    // struct lives on the stack and is needed only during the walk.
    s_bShouldUpdate = Tavik_Cutscene_System::TraverseCurrentCutscenes(&StopAtKillMoveVictim, &search);
    return s_bShouldUpdate;
}

void KX_ServerEntity_Actor::Update() {
    // Leaving here skips the base update too, and the noise timer keeps its value until the actor
    // is let go again.
    if (!ShouldUpdate()) {
        return;
    }
    if (ShouldMakeMovementNoiseForAI()) {
        // Whether the actor moves loudly enough is asked of its client half, found by the same
        // GUID. With no such half here the timer stays as it is.
        const KX_ClientEntity_Actor* const twin = KX_ClientEntity_Actor::s_xList.FindObject(GetGuid());
        if (twin != nullptr) {
            if (!twin->ShouldMakeMovementNoise()) {
                // A quiet moment starts the wait again, so noise needs unbroken movement for
                // longer than the interval.
                m_fMovementNoiseTimer = 0.0f;
            } else {
                m_fMovementNoiseTimer += Tavik_Timers::s_fGameTime;
                if (m_fMovementNoiseTimer > kMovementNoiseInterval) {
                    CreateMovementNoiseForAI();
                    // Set to zero rather than reduced by the interval: time past the limit is
                    // dropped, and two noises are always more than one interval apart.
                    m_fMovementNoiseTimer = 0.0f;
                }
            }
        }
    }
    KX_ServerEntity_PhysicalObject::Update();
}

bool KX_ServerEntity_Actor::ShouldMakeMovementNoiseForAI() const { return GetHealth() > 0.0f; }

// ---- Damage and death ----

int32_t KX_ServerEntity_Actor::ConvertBoneIDToHitLocation(uint32_t skinHash, int32_t bone) {
    // These names are hashed once, on the first call; later calls only compare numbers.
    static const uint32_t s_uTolvo = Tavik_GetHashID("tolvo_skirmer");
    static const uint32_t s_uDuzarer = Tavik_GetHashID("Duzarer");
    static const uint32_t s_uTactical = Tavik_GetHashID("Rivu_Tactical_Armour");
    static const uint32_t s_uHeavyAttack = Tavik_GetHashID("Rivu_Heavy_Attack_Armour");

    if (skinHash == s_uTolvo) {
        return Lookup(kTolvoBones, bone);
    }
    if (skinHash == s_uDuzarer) {
        return Lookup(kDuzarerBones, bone);
    }
    if (skinHash == s_uTactical) {
        return Lookup(kTacticalArmourBones, bone);
    }
    if (skinHash == s_uHeavyAttack || skinHash == KX_NameID::kRivuHeavySupportArmour) {
        return Lookup(kHeavyArmourBones, bone);
    }
    if (skinHash == KX_NameID::kRivu || skinHash == KX_NameID::kRivuSarge) {
        return Lookup(kRivuBones, bone);
    }
    // Any skin not named above ends here. A new skeleton needs a branch as well as a table, or its
    // bones are read by the default layout.
    return Lookup(kDefaultBones, bone);
}

float KX_ServerEntity_Actor::CalculateDamageByLocation(const KX_Msg_Damage* message) {
    if (message == nullptr) {
        return 0.0f;
    }
    // The victim's own skin picks the table, so the same bone id can mean different locations on
    // two actors.
    switch (ConvertBoneIDToHitLocation(m_uActorSkin, message->m_iBoneId)) {
        case HIT_HEAD:
        case HIT_NECK:
            return message->m_fTotalDamage * kHeadMultiplier;
        case HIT_UPPER_ARM_1:
        case HIT_UPPER_ARM_2:
        case HIT_FOREARM_1:
        case HIT_FOREARM_2:
        case HIT_LOWER_LEG_1:
        case HIT_LOWER_LEG_2:
            return message->m_fTotalDamage * kLimbMultiplier;
        // Takes in HIT_NONE as well, so damage with bone -1 passes through unscaled.
        default:
            return message->m_fTotalDamage;
    }
}

void KX_ServerEntity_Actor::TakeDamageByMessage(const KX_Msg_Damage* message) {
    if (message == nullptr) {
        return;
    }
    // Scaled in a copy, because the message is const and its sender may still read the original
    // amount.
    KX_Msg_Damage scaled = *message;
    // The amount must come in unscaled. A caller that had already applied the location would have
    // it applied twice: 5 to the head would become 50 and then 500.
    scaled.m_fTotalDamage = CalculateDamageByLocation(message);
    KX_ServerEntity_PhysicalObject::TakeDamageByMessage(&scaled);
}

void KX_ServerEntity_Actor::SetHitAnimFlags(int32_t bone, const Tavik_Vector_3& direction, uint32_t /*weapon*/) {
    // Forearms are limbs for damage but have no case here, so a hit there sets no flag, like a
    // bone without a location.
    switch (ConvertBoneIDToHitLocation(m_uActorSkin, bone)) {
        case HIT_HEAD:
        case HIT_NECK:
            SetAnimFlag(ANIM_FLAG_HIT_HEAD);
            break;
        case HIT_UPPER_BODY:
            SetAnimFlag(ANIM_FLAG_HIT_UPPER_BODY);
            break;
        case HIT_UPPER_ARM_1:
            SetAnimFlag(ANIM_FLAG_HIT_ARM_1);
            break;
        case HIT_UPPER_ARM_2:
            SetAnimFlag(ANIM_FLAG_HIT_ARM_2);
            break;
        case HIT_LOWER_LEG_1:
            SetAnimFlag(ANIM_FLAG_HIT_LEG_1);
            break;
        case HIT_LOWER_LEG_2:
            SetAnimFlag(ANIM_FLAG_HIT_LEG_2);
            break;
        case HIT_HIPS:
        case HIT_THIGH_1:
        case HIT_THIGH_2: {
            // A shot travelling the way the actor faces came from behind.
            const Tavik_Matrix_3x3 orientation = GetOrientation();
            // The third column of the orientation is the facing; its height is dropped so that
            // only the horizontal direction decides.
            const Tavik_Vector_3 forward{orientation.m[0][2], 0.0f, orientation.m[2][2]};
            // Facing (0, 0, 1), a shot along (0, 0, 1) gives 1 and counts as from behind; one
            // along (0, 0, -1) gives -1 and counts as from the front. A shot exactly from the side
            // gives 0 and also counts as front.
            SetAnimFlag(forward.Dot(direction) > 0.0f ? ANIM_FLAG_HIT_FROM_BEHIND : ANIM_FLAG_HIT_FROM_FRONT);
            break;
        }
        default:
            break;
    }
}

void KX_ServerEntity_Actor::SendDeathMessage(const KX_Msg_Damage* message) {
    Tavik_Message* const record = Tavik_Network::CreateMessage(KX_Msg_Actor_Death::kMessageID,
                                                               KX_Msg_Actor_Death::kDataSize, GetClassification(),
                                                               nullptr);
    if (record == nullptr) {
        return;
    }
    KX_Msg_Actor_Death death;
    // A death without a damage message is still announced, with the payload's default values.
    if (message != nullptr) {
        death.m_xShotDirection = message->m_xDirection;
        death.m_uWeapon = message->m_uWeapon;
        death.m_uKillerGuid = message->m_uAttackerGuid;
        death.m_iBone = message->m_iBoneId;
    }
    Tavik_MessageData::Write(death, *record);
    // Sent reliably because it is sent once per death: MakeDeadByMessage returns early when health
    // is already gone.
    record->m_uFlags |= Tavik_Message::kFlagReliable;
    record->m_fTime = Tavik_Timers::s_fLocalScaledTime;
    record->m_uSource = GetGuid();
    const uint32_t guid = GetGuid();
    if (guid >= kFirstPlayerGuid && guid <= kLastPlayerGuid) {
        // The machine that owns the player hears of the death as well as every client half.
        record->m_uDestination = Tavik_Network::ROUTE_MACHINE_OF_PLAYER;
        Tavik_Network::Send(record, false, false);
    }
    // The same record serves both sends, with only its destination changed. The second argument is
    // false on the first send and true on this one, so this one has to stay last.
    record->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
    Tavik_Network::Send(record, true, false);
}

void KX_ServerEntity_Actor::MakeDeadByMessage(const KX_Msg_Damage* message) {
    // A second fatal hit on an actor already out of health does nothing, so one death is not
    // announced or handled twice.
    if (GetHealth() <= 0.0f) {
        return;
    }
    // Goes out before the base handles the death, while the actor still has health.
    SendDeathMessage(message);
    KX_ServerEntity_PhysicalObject::MakeDeadByMessage(message);
    if (ShouldDisableDynamicsOnDeath() && m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetFlags(m_pxDynamicObject->GetFlags() | DYNAMIC_FLAG_IGNORE_DYNAMICS);
    }
    if (m_pxCurrentWeapon != nullptr) {
        // The weapon is reset, not destroyed: the actor keeps it for a later respawn.
        m_pxCurrentWeapon->Reset();
    }
}

// ---- Respawn ----

void KX_ServerEntity_Actor::Respawn(const Tavik_Vector_3* position, const Tavik_Euler_3* orientation) {
    // A null position or orientation keeps the present one, so the actor can come back where it
    // lies.
    if (position != nullptr) {
        SetPosition(*position);
        // The body drops its old movement, so that it is not carried into the new place.
        if (m_pxDynamicObject != nullptr) {
            m_pxDynamicObject->ResetMovement();
        }
    }
    if (orientation != nullptr) {
        Tavik_Matrix_3x3 matrix;
        matrix.FromEuler(*orientation);
        SetOrientation(matrix);
    }
    // Cleared even when the actor stays where it is, or it would come back still moving from its
    // death.
    SetLinImpulse(Tavik_Vector_3{});
    SetLinVelocity(Tavik_Vector_3{});
    SetHealth(m_fRespawnHealth);
    m_uActorFlags &= ~ACTOR_FLAG_COMMAND_LOCK;
    // Hit reactions requested before the death must not play in the new life.
    m_xAnimFlags.ClearAll();
    // The fire goes out without its end-of-fire handling: a respawned body has nothing to burn out.
    m_fFireSpreadTimer = 0.0f;
    m_fBurnTimeLeft = 0.0f;
    m_uFireInstigator = kGuidNone;

    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Actor_Respawn::kMessageID,
                                                                KX_Msg_Actor_Respawn::kDataSize, GetClassification(),
                                                                nullptr);
    // By now the server side is fully reset; without a message only the client half goes untold.
    if (message == nullptr) {
        return;
    }
    KX_Msg_Actor_Respawn respawn;
    // Read back from the actor rather than from the arguments, so null arguments still send the
    // place and angles it really has.
    respawn.m_xPosition = GetPosition();
    Tavik_Euler_3 angles;
    angles.FromMatrix(GetOrientation());
    respawn.m_xEuler = Tavik_Vector_3{angles.x, angles.y, angles.z};
    respawn.m_fHealth = m_fRespawnHealth;
    Tavik_MessageData::Write(respawn, *message);
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

// ---- Small operations ----

void KX_ServerEntity_Actor::SetAnimFlag(uint32_t flag) { m_xAnimFlags.AddFlag(flag); }

bool KX_ServerEntity_Actor::CheckAnimFlag(uint32_t flag) const { return m_xAnimFlags.CheckFlag(flag); }

// Points into the actor itself: callers must not free it or keep it longer than the actor.
const KX_DamageBlock* KX_ServerEntity_Actor::GetResistance() const { return &m_xResistance; }

// Only stores the value; a subclass overrides it to do more, and record loading calls it too.
void KX_ServerEntity_Actor::SetCharType(int32_t charType) { m_iCharType = charType; }

void KX_ServerEntity_Actor::SetSkin(uint32_t skinHash) { m_uActorSkin = skinHash; }

// The zero vector stands for no set direction; KX_ServerActor_NPC returns its stored one.
Tavik_Vector_3 KX_ServerEntity_Actor::GetRagdollFallDirection() const { return Tavik_Vector_3{}; }

// Takes ownership of the new weapon and destroys the old one; null leaves the actor unarmed.
void KX_ServerEntity_Actor::SetCurrentWeapon(KX_Weapon* weapon) {
    // Setting the weapon already held must not destroy it, or the pointer kept below would dangle.
    if (weapon != m_pxCurrentWeapon) {
        KX_Weapon::DestroyWeapon(m_pxCurrentWeapon);
    }
    m_pxCurrentWeapon = weapon;
}

// Searches the list of all actors, while KX_ServerActor_NPC has a function of the same name over
// its own list.
KX_ServerEntity_Actor* KX_ServerEntity_Actor::FindEntity(uint32_t guid) { return s_xList.FindObject(guid); }
