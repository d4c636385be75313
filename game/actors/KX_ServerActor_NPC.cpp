/*
 * Runs a computer-controlled character on the server, from set-up through fighting and death to
 * respawn, and reads and writes its save record. Messages enter through HandleMessage, which
 * changes the NPC's own flags or passes them to the AI system, the actor base or both; Update then
 * runs the timers, the AI and the weapon, and MakeClientUpdateMessage tells the clients. The AI
 * system may be absent, so its pointer is tested before use. The air-tank leak timer and burst
 * flag tie damage, Update, death and respawn together: a puncture starts a fuse, and whichever
 * comes first, its end or another death, sets off the blast.
 */
#include "game/actors/KX_ServerActor_NPC.h"

#include <new>

#include "engine/ai/Tavik_AI_Sound_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/ai/KX_AI_NPCTemplate_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_Tactical_System.h"
#include "game/ai/goals/KX_AI_ChipBuddies.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_Settings.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Weapon.h"

Tavik_Hashed_List<KX_ServerActor_NPC> KX_ServerActor_NPC::s_xList(32);

namespace {

// The three skins IsAirTankSkin accepts: on these a strong blast from behind or death by burning
// can burst the tank. A direct hit on the tank is handled before the skin is looked at.
constexpr uint32_t kRivuSkin = KX_NameID::kRivu;
constexpr uint32_t kRivuSergeantSkin = KX_NameID::kRivuSarge;
constexpr uint32_t kDovureSkin = KX_NameID::kDovure;

// Where the tank's blast comes from (on the back, above the waist) and which way the air-tank death
// throws the body, both in the NPC's frame.
constexpr Tavik_Vector_3 g_xAirTankExplosionPos{0.0f, -1.5f, -0.2f};
// Its length is 1 (0.36 + 0.64), so it is still a unit direction once the NPC's orientation has
// turned it. Negative y is up: an unturned NPC is thrown up and forward.
constexpr Tavik_Vector_3 g_xAirTankExplosionImpulseDir{0.0f, -0.6f, 0.8f};

// Sets the fire component alone; the rest stay as the block's constructor leaves them.
KX_DamageBlock AirTankExplosionDamage() {
    KX_DamageBlock damage;
    damage[KX_DamageBlock::COMPONENT_FIRE] = 100.0f;
    return damage;
}

// The fields of a template record the actor reads (big-endian words at fixed offsets).
constexpr uint32_t kTemplateSkinOffset = 36;
constexpr uint32_t kTemplateTextureOffset = 44;
constexpr uint32_t kTemplateSalvageOffset = 48;
constexpr uint32_t kTemplateWeaponOffset = 80;

// The reader is given just the four bytes at the offset. Nothing here checks the offset against
// the record's size, so one added above must leave four whole bytes inside the record.
uint32_t TemplateWord(const KX_AI_NPCTemplate& npcTemplate, uint32_t offset) {
    Tavik_DataReader reader(npcTemplate.m_aucRecord + offset, 4);
    uint32_t value = 0;
    reader.ReadU32(value);
    return value;
}

// Dynamic-object flags of the body by character type.
constexpr uint16_t kBodyFlagPushable = 0x200;
constexpr uint16_t kBodyFlagPushedByPushers = 0x100;
// Tested and not set in this code: Update freezes a dead creature's body once it carries this bit.
constexpr uint16_t kBodyFlagCreatureRest = 0x4000;

}  // namespace

// The order matters: the AI system is made before the first weapon is given, so that ReplaceWeapon
// can pass the weapon on to it.
KX_ServerActor_NPC::KX_ServerActor_NPC(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid), Tavik_ServerEntity_PhysicalObject(KX_BoundingBox_System::kHumanoidStanding) {
    m_usClassification = kClassification;
    m_uActorFlags &= ~(0x20000000u | 0x10000000u);
    m_xAnimFlags.ClearAll();
    s_xList.AddToList(this);
    // A new NPC stands alive until its record or template says otherwise.
    SetHealth(GetRespawnHealth());
    // Running out of memory here leaves an NPC with no AI rather than ending the program, which is
    // why later code tests this pointer.
    m_pxAISystem = new (std::nothrow) KX_AI_System();
    if (m_pxAISystem != nullptr) {
        m_pxAISystem->SetOwnerNPC(this);
        m_pxAISystem->GetMovementSystem().SetDynamicObject(m_pxDynamicObject);
    }
    ReplaceWeapon(1);
}

KX_ServerActor_NPC::~KX_ServerActor_NPC() {
    delete m_pxAISystem;
    m_pxAISystem = nullptr;
    delete[] m_pusAITriggered;
    s_xList.Remove(this);
}

// Leaves the actor and the AI's weapon manager with the same weapon. The manager is given what
// GetCurrentWeapon returns after the change, so a weapon that could not be made reaches it as
// whatever the actor now holds and not as the old one.
void KX_ServerActor_NPC::ReplaceWeapon(uint32_t weaponId) {
    SetCurrentWeapon(nullptr);
    SetCurrentWeapon(KX_Weapon::CreateServerWeapon(GetGuid(), weaponId));
    if (m_pxAISystem != nullptr) {
        m_pxAISystem->GetWeaponManager().SetWeapon(GetCurrentWeapon());
    }
}

// Takes over a new body. The old one is released unless it is the same object, which would
// otherwise be released while still in use. The push flags live in the body, not in the NPC, so
// they have to be applied again to each new one.
void KX_ServerActor_NPC::SetDynamicObject(Tavik_Dynamic_Object* dynamicObject) {
    if (dynamicObject != m_pxDynamicObject) {
        Tavik_Dynamics_System::ReleaseDynamicsBlock(m_pxDynamicObject);
    }
    m_pxDynamicObject = dynamicObject;
    if (m_pxAISystem != nullptr) {
        m_pxAISystem->GetMovementSystem().SetDynamicObject(dynamicObject);
    }
    ApplyCharTypeToBody();
}

// Replaces the list with a copy of the caller's ids. The old list is freed first, so ids must not
// point into it. Null or a count of zero empties the list and counts as success; false means that
// memory ran out, and the list is then empty too.
bool KX_ServerActor_NPC::SetAITriggeredMessages(const uint16_t* ids, uint32_t count) {
    delete[] m_pusAITriggered;
    m_pusAITriggered = nullptr;
    m_ucAITriggeredCount = 0;
    // The count is kept in one byte and saved as one: of 300 ids the first 255 are kept.
    if (count > 255) {
        count = 255;
    }
    if (ids == nullptr || count == 0) {
        return true;
    }
    m_pusAITriggered = new (std::nothrow) uint16_t[count];
    if (m_pusAITriggered == nullptr) {
        return false;
    }
    for (uint32_t index = 0; index < count; ++index) {
        m_pusAITriggered[index] = ids[index];
    }
    // Set last, so that a count above zero means the array is there. FillInChunkBuffer relies on
    // this when it walks the list.
    m_ucAITriggeredCount = static_cast<uint8_t>(count);
    return true;
}

// ---- Set-up ---------------------------------------------------------------------------------------------

void KX_ServerActor_NPC::InitialiseFromTemplate(const KX_AI_NPCTemplate* npcTemplate) {
    if (npcTemplate == nullptr) {
        return;
    }
    // Kept so that Respawn can find the template again and restore the weapon and salvage from it.
    m_uTemplateHash = npcTemplate->GetNameHash();
    SetSkin(TemplateWord(*npcTemplate, kTemplateSkinOffset));
    // Sets the AI up by character type as well, so it comes before the AI's own template set-up
    // below, which is then applied over it.
    SetCharType(npcTemplate->GetCharType());
    SetTextureHash(TemplateWord(*npcTemplate, kTemplateTextureOffset));
    SetSalvage(TemplateWord(*npcTemplate, kTemplateSalvageOffset));
    SetHealth(npcTemplate->GetHealth());
    SetRespawnHealth(npcTemplate->GetHealth());
    ReplaceWeapon(TemplateWord(*npcTemplate, kTemplateWeaponOffset));
    if (m_pxAISystem != nullptr) {
        m_pxAISystem->InitialiseFromTemplate(npcTemplate);
    }
    // Must follow SetRespawnHealth, since the respawn health is the figure passed on.
    PassMaxHealthToAI();
}

// The AI judges how hurt the NPC is against the health it starts each life with.
void KX_ServerActor_NPC::PassMaxHealthToAI() {
    if (m_pxAISystem != nullptr) {
        m_pxAISystem->GetTacticalSystem().SetMaxHealth(GetRespawnHealth());
    }
}

// The base stores the type first, because ApplyCharTypeToBody reads it back through GetCharType.
// The cases only apply settings: the default one leaves box, resistances and object flags as they
// stand, so a change of type does not return them to their starting values.
void KX_ServerActor_NPC::SetCharType(int32_t charType) {
    KX_ServerEntity_Actor::SetCharType(charType);
    switch (charType) {
        case 5:
            SetBBIndex(25);
            SetDamageable(false);
            m_uObjectFlags |= OBJECT_FLAG_NO_PUSH;
            break;
        case 10:
        case 26:
        case 27:
            SetBBIndex(6);
            m_uObjectFlags |= OBJECT_FLAG_NO_PUSH;
            m_xResistance[0] = -7.5f;
            m_xResistance[1] = -100.0f;
            break;
        case 24:
            SetBBIndex(13);
            m_uObjectFlags |= OBJECT_FLAG_NO_PUSH;
            break;
        case 25:
            SetBBIndex(12);
            m_uObjectFlags |= OBJECT_FLAG_NO_PUSH;
            m_xResistance[0] = -7.5f;
            break;
        default:
            break;
    }
    ApplyCharTypeToBody();
    if (m_pxAISystem != nullptr) {
        m_pxAISystem->InitialiseFromCharType(charType);
    }
}

// Armour and the turret are not pushed about; the other kinds are, and pushers move them too.
void KX_ServerActor_NPC::ApplyCharTypeToBody() {
    if (m_pxDynamicObject == nullptr) {
        return;
    }
    uint16_t flags = m_pxDynamicObject->GetFlags();
    // There are three results, and the other bits stay as they were. From flags of 0x0300, types 5
    // and 24 give 0x0200, types 10, 25, 26 and 27 give 0, and other types keep 0x0300; from 0x4000
    // those other types give 0x4300.
    switch (GetCharType()) {
        case 5:
        case 24:
            flags = static_cast<uint16_t>((flags | kBodyFlagPushable) & ~kBodyFlagPushedByPushers);
            break;
        case 10:
        case 25:
        case 26:
        case 27:
            flags = static_cast<uint16_t>(flags & ~(kBodyFlagPushable | kBodyFlagPushedByPushers));
            break;
        default:
            flags = static_cast<uint16_t>(flags | kBodyFlagPushable | kBodyFlagPushedByPushers);
            break;
    }
    m_pxDynamicObject->SetFlags(flags);
}

// An NPC with no AI system counts as not paused.
bool KX_ServerActor_NPC::IsPaused() const { return m_pxAISystem != nullptr && m_pxAISystem->IsPaused(); }

// Armoured kinds and creatures answer no. A dead creature's body is frozen later, by Update, when
// it carries the rest flag.
bool KX_ServerActor_NPC::ShouldDisableDynamicsOnDeath() const {
    return !KX_Entity_System::IsArmoured(GetCharType()) && !KX_Entity_System::IsCreature(GetCharType());
}

bool KX_ServerActor_NPC::ShouldDieFromFire() const { return !KX_Entity_System::IsArmoured(GetCharType()); }

// True means that the AI system took the request, not that the turn is finished.
bool KX_ServerActor_NPC::RotateToDirection(const Tavik_Vector_3& direction, bool immediately) {
    if (m_pxAISystem == nullptr) {
        return false;
    }
    m_pxAISystem->RotateToDirection(direction, immediately);
    return true;
}

// ---- Static messages and status --------------------------------------------------------------------------

void KX_ServerActor_NPC::SendStaticMessage(uint32_t slot) const {
    // An empty slot holds kNoStaticMessage and sends nothing, so callers need not check whether
    // the level gave the event a message.
    const uint16_t id = GetStaticMessage(slot);
    if (id != kNoStaticMessage) {
        Tavik_StaticMessage_System::s_xHandler.SendMessages(id, GetGuid(), 0.0f);
    }
}

void KX_ServerActor_NPC::SendSpottedPlayerStaticMessages() { SendStaticMessage(STATIC_MESSAGE_SPOTTED_PLAYER); }

void KX_ServerActor_NPC::SendAITriggeredStaticMessages(int32_t index) {
    // With three ids, indices 0 to 2 are looked up, while 3 and -1 are ignored. The sign is tested
    // before the cast to unsigned.
    if (index < 0 || static_cast<uint32_t>(index) >= m_ucAITriggeredCount || m_pusAITriggered == nullptr) {
        return;
    }
    const uint16_t id = m_pusAITriggered[index];
    if (id != kNoStaticMessage) {
        Tavik_StaticMessage_System::s_xHandler.SendMessages(id, GetGuid(), 0.0f);
    }
}

void KX_ServerActor_NPC::SendStatusUpdateMessage(int32_t status) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Msg_NPC_Status::kMessageID, KX_Msg_NPC_Status::kDataSize, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_NPC_Status payload;
    // The status travels as one byte, so it must lie between 0 and 255: 256 would arrive as 0.
    payload.m_ucStatus = static_cast<uint8_t>(status);
    Tavik_MessageData::Write(payload, *message);
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

void KX_ServerActor_NPC::CreateMovementNoiseForAI() {
    Tavik_AI_Sound_System::TriggerSoundForAI(GetPosition(), kFootstepSoundRange, GetGuid(), kFootstepSoundForAI,
                                             static_cast<Tavik_AI_Sound_Type>(1), true, 1.0f);
}

// ---- Messages -------------------------------------------------------------------------------------------

bool KX_ServerActor_NPC::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    const uint16_t id = message->m_usID;
    // Ids with a case of their own are settled here. What is left goes to the AI system if it
    // claims the id, and otherwise to the actor.
    switch (id) {
        case kMessageDestroy:
            SetThisAndClientsAsDestroyed();
            return true;
        case kMessageActivate:
            // The static message, the hint and the AI's first update belong to the change from
            // inactive to active, so a repeated activation does none of them again. The flag is
            // set after them, and that AI update therefore runs while IsActive is still false.
            if (!IsActive()) {
                SendStaticMessage(STATIC_MESSAGE_ACTIVATE);
                if (GetCharType() == kCharTypeArmourForHint) {
                    KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByIndex(0);
                    if (player != nullptr && player->GetHUD() != nullptr) {
                        player->GetHUD()->ShowHintMessage(kHintRestrictedArmour);
                    }
                }
                if (m_pxAISystem != nullptr) {
                    m_pxAISystem->Update(true);
                }
            }
            SetNPCFlag(NPC_FLAG_ACTIVE, true);
            return true;
        case kMessageDeactivate:
            // The AI is told, and the static message sent, only if the NPC was active; a second
            // deactivation just clears a flag that is already clear.
            if (IsActive()) {
                SendStaticMessage(STATIC_MESSAGE_DEACTIVATE);
                if (m_pxAISystem != nullptr) {
                    m_pxAISystem->HandleMessage(message);
                }
            }
            SetNPCFlag(NPC_FLAG_ACTIVE, false);
            return true;
        case kMessageUse:
            if (m_pxDynamicObject != nullptr) {
                m_pxDynamicObject->SetFlags(m_pxDynamicObject->GetFlags() | DYNAMIC_FLAG_IGNORE_DYNAMICS);
            }
            return KX_ServerEntity_Actor::HandleMessage(message);
        case kMessageCreateRequest:
            MakeCreateMessage();
            return true;
        case KX_Msg_Damage::kMessageID:
            // The AI hears of the hit before the actor acts on it, and so before this message can
            // have killed the NPC.
            if (m_pxAISystem != nullptr) {
                m_pxAISystem->HandleMessage(message);
            }
            return KX_ServerEntity_Actor::HandleMessage(message);
        case KX_Msg_Actor_Respawn::kMessageID:
            HandleRespawnRequest(*message);
            return true;
        case KX_Msg_NPC_AirTankExplosion::kMessageID:
            HandleRemoteAirTankExplosion(*message);
            return true;
        case kMessageStickyGrenade:
            SetNPCFlag(NPC_FLAG_STICKY_GRENADE_ATTACHED, true);
            return true;
        default:
            break;
    }
    // A message meant for the AI counts as handled even when there is no AI system to take it; it
    // is not offered to the actor.
    if (KX_AI_System::IsMessageForAI(id)) {
        if (m_pxAISystem != nullptr) {
            m_pxAISystem->HandleMessage(message);
        }
        return true;
    }
    return KX_ServerEntity_Actor::HandleMessage(message);
}

void KX_ServerActor_NPC::HandleRespawnRequest(const Tavik_Message& message) {
    // A request cut short carries no place: the NPC comes back where it lies. One whose numbers are not
    // all finite is refused, and changes nothing.
    KX_Msg_Actor_Respawn request;
    const Tavik_MessageRead read = Tavik_MessageData::Read(message, request);
    if (read.IsRefused()) {
        return;
    }
    if (!read) {
        Respawn(nullptr, nullptr);
        return;
    }
    const Tavik_Euler_3 angles(request.m_xEuler.x, request.m_xEuler.y, request.m_xEuler.z);
    Respawn(&request.m_xPosition, &angles);
    // Respawn makes the NPC active, so staying inactive can only be applied after it.
    if (request.m_ucStayInactive != 0) {
        SetNPCFlag(NPC_FLAG_ACTIVE, false);
        if (m_pxAISystem != nullptr) {
            // The order goes straight to the AI rather than through HandleMessage, so the NPC's
            // deactivation static message is not sent for it.
            Tavik_Message* const deactivate =
                Tavik_Network::CreateMessage(kMessageDeactivate, 0, GetClassification(), nullptr);
            if (deactivate != nullptr) {
                m_pxAISystem->HandleMessage(deactivate);
                // This message was handed over directly and not sent, so it has to be destroyed
                // here.
                Tavik_Network::DestroyMessage(deactivate);
            }
        }
    }
}

void KX_ServerActor_NPC::HandleRemoteAirTankExplosion(const Tavik_Message& message) {
    KX_Msg_NPC_AirTankExplosion explosion;
    if (!Tavik_MessageData::Read(message, explosion)) {
        return;
    }
    // Every machine that shoots the corpse's tank asks; only the first ask of a dead NPC's intact tank
    // bursts it, so one corpse makes one explosion.
    if (GetHealth() > 0.0f || m_bAirTankBurst) {
        return;
    }
    // Marked before the relay and the blast, so that a further request arriving from here on is
    // turned away by the test above. Stopping the timer also ends a leak still running.
    m_bAirTankBurst = true;
    m_fAirTankLeakTimer = 0.0f;
    // The clients are told with a new message carrying the same explosion data. If it cannot be
    // made, the blast below still takes place on the server.
    Tavik_Message* const relay = Tavik_Network::CreateMessage(
        KX_Msg_NPC_AirTankExplosion::kMessageID, KX_Msg_NPC_AirTankExplosion::kDataSize, GetClassification(), nullptr);
    if (relay != nullptr) {
        Tavik_MessageData::Write(explosion, *relay);
        relay->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
        relay->m_uSource = GetGuid();
        relay->m_uFlags |= Tavik_Message::kFlagReliable;
        Tavik_Network::Send(relay, true, true);
    }
    // The NPC is already dead, so no death is made and nobody is left out of the blast.
    AirTankBlast(explosion.m_xPosition, explosion.m_uIgniterGuid, kGuidNone);
}

// ---- Update ---------------------------------------------------------------------------------------------

void KX_ServerActor_NPC::Update() {
    // An inactive NPC is held still: its physics is switched off and its velocity cleared on each
    // update. Its timers stop as well, so a leak begun earlier waits until it is active again.
    if (!IsActive()) {
        if (m_pxDynamicObject != nullptr) {
            m_pxDynamicObject->SetFlags(m_pxDynamicObject->GetFlags() | DYNAMIC_FLAG_IGNORE_DYNAMICS);
        }
        SetLinVelocity(Tavik_Vector_3{});
        return;
    }
    if (!ShouldUpdate()) {
        return;
    }
    const float step = Tavik_Timers::s_fGameTime;
    if (m_fStaggerTimer > 0.0f) {
        m_fStaggerTimer -= step;
        // MakeClientUpdateMessage clears the animation flags after each send, so the stagger has
        // to be raised anew on each update while its timer runs.
        SetAnimFlag(kAnimFlagStagger);
    }
    if (m_fAirTankLeakTimer > 0.0f) {
        m_fAirTankLeakTimer -= step;
        // Fires on the one update in which the fuse runs out: 0.02 left and a step of 0.03 give
        // -0.01, and the tank bursts. ExplodeAirTank then sets the timer to 0, so the outer test
        // fails from there on.
        if (m_fAirTankLeakTimer <= 0.0f && GetHealth() > 0.0f) {
            ExplodeAirTank(m_uAirTankIgniter, false);
        }
    }
    // Health is looked at after the fuse, so an NPC its own tank has just killed gets no AI
    // update. A dead creature keeps its physics until the body's rest flag is up, and is frozen
    // then.
    if (GetHealth() <= 0.0f) {
        if (m_pxDynamicObject != nullptr && (m_pxDynamicObject->GetFlags() & DYNAMIC_FLAG_IGNORE_DYNAMICS) == 0 &&
            KX_Entity_System::IsCreature(GetCharType()) &&
            (m_pxDynamicObject->GetFlags() & kBodyFlagCreatureRest) != 0) {
            m_pxDynamicObject->SetFlags(m_pxDynamicObject->GetFlags() | DYNAMIC_FLAG_IGNORE_DYNAMICS);
        }
    } else if (m_pxAISystem != nullptr) {
        m_pxAISystem->Update(false);
    }
    // The box follows the crouch flag as it stands after the AI has run, and is set only when it
    // has to change.
    const int32_t box = GetBBIndex();
    const int32_t wanted = CheckAnimFlag(kAnimFlagCrouching) ? KX_BoundingBox_System::GetCrouchedBBIdx(box)
                                                             : KX_BoundingBox_System::GetStandingBBIdx(box);
    if (wanted != box) {
        SetBBIndex(wanted);
    }
    if (GetCurrentWeapon() != nullptr) {
        GetCurrentWeapon()->Update();
    }
    KX_ServerEntity_Actor::Update();
}

void KX_ServerActor_NPC::MakeClientUpdateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Message_Actor_ClientUpdate::kMessageID, KX_Message_Actor_ClientUpdate::kDataSize, GetClassification(),
        nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Message_Actor_ClientUpdate update;
    update.FillActor(*this);
    // Game type 0 uses the single bit 0x0800 and clears the other three, whatever FillActor put
    // there.
    if (KX_Settings::s_eGameType == 0) {
        if (m_pxAISystem != nullptr && m_pxAISystem->CanBeKillMovedBy(1000)) {
            update.m_usFlags |= 0x0800;
        }
        update.m_usFlags &= static_cast<uint16_t>(~0x0700);
    } else {
        // Sorting by id ties each bit to a player by id order rather than by score, so a change of
        // score does not move the bits. With three players of whom only the second may make the
        // kill move, 0x0400 is set and 0x0800 and 0x0200 are cleared.
        KX_MP_Scoring::SortPlayers(KX_MP_SCORE_SORT_BY_ID);
        const uint32_t players = KX_MP_Scoring::GetNumberOfPlayers();
        for (uint32_t index = 0; index < players; ++index) {
            const KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfoByIndex(index);
            const bool may = info != nullptr && m_pxAISystem != nullptr &&
                             m_pxAISystem->CanBeKillMovedBy(info->GetPlayerId());
            // Score indices 3 and above share the last bit; the last one written stands.
            const uint16_t bit = index == 0 ? 0x0800 : index == 1 ? 0x0400 : index == 2 ? 0x0200 : 0x0100;
            update.m_usFlags = static_cast<uint16_t>(may ? (update.m_usFlags | bit) : (update.m_usFlags & ~bit));
        }
    }
    if (!Tavik_MessageData::Write(update, *message)) {
        // The message was not sent, so it is destroyed here. The early return also keeps the
        // animation flags, which then go out with the next update that succeeds.
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
    // The flags gather between updates and are cleared once sent, so that one event is not
    // reported twice.
    m_xAnimFlags.ClearAll();
}

// ---- Damage and death -----------------------------------------------------------------------------------

bool KX_ServerActor_NPC::IsAirTankSkin() const {
    const uint32_t skin = GetSkin();
    return skin == kRivuSkin || skin == kRivuSergeantSkin || skin == kDovureSkin;
}

void KX_ServerActor_NPC::TakeDamageByMessage(const KX_Msg_Damage* message) {
    if (message == nullptr) {
        return;
    }
    const uint32_t weapon = message->m_uWeapon;
    // Until it is activated, an NPC can be hurt by script damage alone.
    if (!IsActive() && weapon != kWeaponScript) {
        return;
    }
    // The two team-kill weapons do nothing to an NPC of allegiance 0.
    if ((weapon == kWeaponTeamKill1 || weapon == kWeaponTeamKill2) &&
        KX_AI_Tactical_System::CharTypeToAllegiance(GetCharType()) == 0) {
        return;
    }
    // With this flag set, the attacker's GUID must be that of a live server player; damage from
    // other NPCs or from nobody is dropped.
    if ((m_uNPCFlags & NPC_FLAG_DAMAGE_ONLY_FROM_PLAYERS) != 0 &&
        KX_ServerActor_Player::FindLive(message->m_uAttackerGuid) == nullptr) {
        return;
    }
    const Tavik_Vector_3 facing = GetOrientation().GetColumn(2);
    // The first hit on the tank does no damage of its own: it lights the fuse. While the fuse
    // burns, further tank hits go to the branches below and do not restart it.
    if (weapon == kWeaponAirTank && m_fAirTankLeakTimer <= 0.0f) {
        // Turns the random draw into a share of the fuse's range: a draw of 0x80000000 is halved
        // to 0x40000000, which gives 0.5, so the fuse lasts the minimum plus half the range.
        const float fraction =
            static_cast<float>(Tavik_Random::s_xSharedGenerator.Step() >> 1) / 2147483648.0f;
        m_fAirTankLeakTimer = kAirTankLeakMinimum + kAirTankLeakRange * fraction;
        // Remembered because the blast comes later: whoever holed the tank is then named as its
        // igniter, even if someone else deals the fatal hit.
        m_uAirTankIgniter = message->m_uAttackerGuid;
        Tavik_Message* const punctured = Tavik_Network::CreateMessage(
            KX_Msg_NPC_AirTankPunctured::kMessageID, KX_Msg_NPC_AirTankPunctured::kDataSize, GetClassification(),
            nullptr);
        if (punctured != nullptr) {
            KX_Msg_NPC_AirTankPunctured payload;
            payload.m_xHitPosition = message->m_xPosition;
            payload.m_xShotDirection = message->m_xDirection;
            Tavik_MessageData::Write(payload, *punctured);
            Send(punctured, Tavik_Network::ROUTE_CLIENT_ENTITY);
        }
    } else if (IsAirTankSkin() && IsDamageable() && GetHealth() > 0.0f && !IsDestroyed()) {
        // A positive dot product means that the blast travels the way the NPC faces, and so came
        // from behind, where the tank is. Facing (0, 0, 1), a direction of (0, 0, 1) gives 1 and
        // can burst it; (0, 0, -1) gives -1 and cannot.
        if ((weapon == kWeaponGrenadeExplosion || weapon == kWeaponMicroMine) &&
            message->m_xDirection.Dot(facing) > 0.0f && message->m_fTotalDamage >= kAirTankBackBlastDamage) {
            ExplodeAirTank(message->m_uAttackerGuid, false);
        } else if (IsBurning() && (message->m_uFlags & KX_Msg_Damage::kFlagBurning) != 0 &&
                   message->m_fTotalDamage >= GetHealth() &&
                   ((Tavik_Random::s_xSeededGenerator.Step() >> 1) & 1u) == 0) {
            // Burning damage that would finish a burning NPC bursts the tank when the random bit
            // is 0, and is ordinary damage when it is 1. With 20 health, 25 points of burning may
            // do it, but 15 cannot. The message's own damage is not applied in this branch, as the
            // explosion does the killing.
            ExplodeAirTank(message->m_uAttackerGuid, false);
        } else {
            KX_ServerEntity_Actor::TakeDamageByMessage(message);
        }
    } else {
        KX_ServerEntity_Actor::TakeDamageByMessage(message);
    }
    // Runs after all the branches, including the tank hit that did no damage. It must also come
    // after a death, since MakeDeadByMessage clears the animation flags and would wipe out the
    // reaction to the fatal hit.
    if (message->m_fTotalDamage > 0.0f) {
        Tavik_Vector_3 direction = message->m_xDirection;
        direction.Normalise();
        SetHitAnimFlags(message->m_iBoneId, direction, weapon);
    }
}

// Adds a stagger to the actor's usual hit reaction, for shotgun hits only.
void KX_ServerActor_NPC::SetHitAnimFlags(int32_t bone, const Tavik_Vector_3& direction, uint32_t weapon) {
    KX_ServerEntity_Actor::SetHitAnimFlags(bone, direction, weapon);
    if (weapon != kWeaponShotgun) {
        return;
    }
    const int32_t location = ConvertBoneIDToHitLocation(GetSkin(), bone);
    // A range test that depends on the order of the HIT_ values: what lies from the head to the
    // second forearm counts, except the hips.
    if (location < HIT_HEAD || location > HIT_FOREARM_2 || location == HIT_HIPS) {
        return;
    }
    // A hit during a stagger does not lengthen it; a new one can start once the timer has run out.
    if (KX_Entity_System::IsGI(GetCharType()) || m_fStaggerTimer > 0.0f) {
        return;
    }
    SetAnimFlag(kAnimFlagStagger);
    m_fStaggerTimer = kStaggerTime;
    if (m_pxAISystem != nullptr) {
        // The AI is held for as long as the stagger lasts, so that it does not walk the NPC off in
        // the middle of it.
        m_pxAISystem->SetImmobilisedDuration(kStaggerTime);
    }
}

// Builds the message that describes a death by air tank: who lit it, the part hit and the way the
// body is thrown. Its damage is 0 because it goes to MakeDeadByMessage, which kills without
// counting damage.
void KX_ServerActor_NPC::MakeAirTankDeath(uint32_t igniter, KX_Msg_Damage& death) const {
    death = KX_Msg_Damage{};
    death.m_xDirection = GetOrientation() * g_xAirTankExplosionImpulseDir;
    death.m_uFlags = 0;
    death.m_fTotalDamage = 0.0f;
    death.m_uAttackerGuid = igniter;
    death.m_uWeapon = kWeaponAirTank;
    death.m_iBoneId = kAirTankBone;
    death.m_uPassedWord = kAirTankPartHash;
    death.m_xPosition = Tavik_Vector_3{};
}

// The part shared by a burst decided here and one asked for by another machine: the damage, then
// the noise the AI hears. Both name the igniter as the source. The excluded GUID is left out of
// the explosion; kGuidNone leaves out nobody.
void KX_ServerActor_NPC::AirTankBlast(const Tavik_Vector_3& point, uint32_t igniter, uint32_t excluded) const {
    KX_Damage_System::CreateExplosion(point, Tavik_Vector_3{0.0f, -1.0f, 0.0f}, kAirTankBlastRadius,
                                      AirTankExplosionDamage(), kGuidNone, igniter, static_cast<KX_WEAPON_ID>(0),
                                      excluded);
    Tavik_AI_Sound_System::TriggerSoundForAI(point, kGrenadeSoundRange, igniter, kExplosionSoundForAI,
                                             static_cast<Tavik_AI_Sound_Type>(6), true, 1.0f);
}

// Bursts the tank, with dying telling who is calling. False means that the burst itself must kill
// the NPC; true means that MakeDeadByMessage is already at work and must not be entered again.
void KX_ServerActor_NPC::ExplodeAirTank(uint32_t igniter, bool dying) {
    // Cleared before anything else, because MakeDeadByMessage calls back here while the timer is
    // above 0. Without this the death and the explosion would call each other.
    m_fAirTankLeakTimer = 0.0f;
    m_bAirTankBurst = true;
    if (!dying) {
        KX_Msg_Damage death;
        MakeAirTankDeath(igniter, death);
        MakeDeadByMessage(&death);
    }
    const Tavik_Vector_3 point = GetPosition() + GetOrientation() * g_xAirTankExplosionPos;
    KX_SpecialFX_System::MakeGlobalPFX(kAirTankBurstEffect, point, Tavik_Quat{}, kGuidNone, 15);
    // On the dying path the actor's death has not run yet and the NPC still has health, so it is
    // left out of its own blast, which could otherwise start a second death.
    AirTankBlast(point, igniter, dying ? GetGuid() : kGuidNone);
    KX_GameStats::RegisterTankshot(igniter);
}

void KX_ServerActor_NPC::MakeDeadByMessage(const KX_Msg_Damage* message) {
    // A death is carried out once: later calls for a dead NPC send no messages and count no
    // statistics.
    if (GetHealth() <= 0.0f) {
        return;
    }
    // The caller's message stays as it was given: the air-tank death is built aside and used in its place.
    KX_Msg_Damage airTankDeath;
    // An NPC killed by other means while its tank leaks explodes at once. If A holed the tank and
    // B fires the fatal shot, the death is put down to A and to the tank, not to B. A death with
    // no message still sets off the blast but stays without a killer.
    if (m_fAirTankLeakTimer > 0.0f) {
        const uint32_t igniter = m_uAirTankIgniter;
        ExplodeAirTank(igniter, true);
        if (message != nullptr) {
            MakeAirTankDeath(igniter, airTankDeath);
            message = &airTankDeath;
        }
    }
    if (message != nullptr) {
        const uint32_t attacker = message->m_uAttackerGuid;
        const uint32_t weapon = message->m_uWeapon;
        const KX_ClientActor_Player* const killer = KX_ClientActor_Player::s_xList.FindObject(attacker);
        const bool byPlayer = killer != nullptr;
        // Only a player's sniper rifle fitted with a silencer counts as silent. Such a kill, like
        // a salvage kill, passes false to the AI's MakeDead.
        const bool silent = byPlayer && weapon == kWeaponSniperRifle && killer->GetWeapon() != nullptr &&
                            killer->GetWeapon()->IsSilenced();
        if (m_pxAISystem != nullptr) {
            m_pxAISystem->MakeDead(weapon != kWeaponSalvageKill && !silent, attacker);
        }
        const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(attacker);
        // The chip buddies hear of kills made by a player or by an actor of character type 5; the
        // head-shot statistic below is for players alone.
        if (byPlayer || (actor != nullptr && actor->GetCharType() == 5)) {
            const int32_t location = ConvertBoneIDToHitLocation(GetSkin(), message->m_iBoneId);
            const bool headShot = location == HIT_HEAD || location == HIT_NECK;
            const int32_t group = KX_AI_Tactical_System::CharTypeToAllegiance(GetCharType());
            KX_AI_ChipBuddies::NPCDeath(GetGuid(), weapon, headShot, group == 1 || group == 2, byPlayer);
            if (headShot && byPlayer) {
                KX_GameStats::RegisterHeadshot(attacker);
            }
        }
        // Other NPCs keep away from where a micro mine has just killed.
        if (weapon == kWeaponMicroMine) {
            KX_AI_Location_System::CreateMicromineDangerousArea(GetPosition());
        }
    } else if (m_pxAISystem != nullptr) {
        // With no message there is no attacker to name, so the statistics, chip buddies and
        // dangerous area are passed over.
        m_pxAISystem->MakeDead(false, kGuidNone);
    }
    // Drops what the living NPC had waiting, before the actor's death can raise flags of its own.
    m_xAnimFlags.ClearAll();
    KX_ServerEntity_Actor::MakeDeadByMessage(message);
    SendStaticMessage(STATIC_MESSAGE_DEATH);
}

// ---- Respawn --------------------------------------------------------------------------------------------

void KX_ServerActor_NPC::Respawn(const Tavik_Vector_3* position, const Tavik_Euler_3* orientation) {
    KX_ServerEntity_Actor::Respawn(position, orientation);
    // An NPC whose template cannot be found keeps the weapon and salvage it has.
    const KX_AI_NPCTemplate* const npcTemplate = KX_AI_NPCTemplate_System::GetTemplateByHashID(m_uTemplateHash);
    if (npcTemplate != nullptr) {
        const uint32_t weaponId = TemplateWord(*npcTemplate, kTemplateWeaponOffset);
        // A weapon of the template's type is kept; one of another type is dropped, so that the
        // next test replaces it just as it does a missing one.
        if (GetCurrentWeapon() != nullptr && GetCurrentWeapon()->GetType() != weaponId) {
            SetCurrentWeapon(nullptr);
        }
        if (GetCurrentWeapon() == nullptr) {
            ReplaceWeapon(weaponId);
        }
        SetSalvage(TemplateWord(*npcTemplate, kTemplateSalvageOffset));
    }
    if (m_pxAISystem != nullptr) {
        m_pxAISystem->RespawnAI();
    }
    // Sets and clears single bits, so that the record-only and players-only flags outlast the
    // respawn.
    m_uNPCFlags |= NPC_FLAG_ACTIVE;
    m_uNPCFlags &= ~NPC_FLAG_STICKY_GRENADE_ATTACHED;
    // Makes the tank whole again. With the burst flag left set, the next corpse's tank could not
    // be burst by a client's request.
    m_fAirTankLeakTimer = 0.0f;
    m_bAirTankBurst = false;
    SendStaticMessage(STATIC_MESSAGE_RESPAWN);
    // Tells the clients at once. HandleRespawnRequest clears the active flag only after this, when
    // the request asks for an inactive NPC.
    MakeClientUpdateMessage();
}

// ---- Level and save record ------------------------------------------------------------------------------

namespace {

// Compares squared length, so the limit is a length of 0.001: (0.01, 0, 0) counts as a direction,
// (0.0005, 0, 0) does not. The size and the writer both use this test and would disagree if one of
// them changed alone.
bool HasFallDirection(const Tavik_Vector_3& direction) { return direction.LengthSquared() >= 0.000001f; }

}  // namespace

// Must add up to exactly what FillInChunkBuffer writes, so a field added there has to be counted
// here. The triggered ids take four bytes each although they are held in two: three ids and a fall
// direction add 12 + 12 = 24 bytes.
uint32_t KX_ServerActor_NPC::GetChunkBufferSize() {
    const KX_Weapon* const weapon = GetCurrentWeapon();
    return kChunkFixedBytes + (weapon != nullptr ? weapon->GetChunkBufferSize() : 0u) + 4u * m_ucAITriggeredCount +
           (HasFallDirection(m_xRagdollFallDirection) ? 12u : 0u) + KX_ServerEntity_Actor::GetChunkBufferSize() +
           (m_pxAISystem != nullptr ? m_pxAISystem->GetChunkBufferSize() : 0u);
}

bool KX_ServerActor_NPC::FillInChunkBuffer(Tavik_DataWriter& writer) {
    writer << kChunkVersion;
    if (writer.IsInError() || !KX_ServerEntity_Actor::FillInChunkBuffer(writer)) {
        return false;
    }
    const bool fallDirection = HasFallDirection(m_xRagdollFallDirection);
    // The run-time flags are translated one by one into the record's own bits, so the NPC_FLAG
    // values can change without altering saved records.
    uint32_t flags = 0;
    flags |= (m_uNPCFlags & NPC_FLAG_ACTIVE) != 0 ? RECORD_FLAG_ACTIVE : 0u;
    flags |= (m_uNPCFlags & NPC_FLAG_RECORD_ONLY) != 0 ? RECORD_FLAG_RECORD_ONLY : 0u;
    flags |= (m_uNPCFlags & NPC_FLAG_STICKY_GRENADE_ATTACHED) != 0 ? RECORD_FLAG_STICKY_GRENADE : 0u;
    flags |= fallDirection ? RECORD_FLAG_FALL_DIRECTION : 0u;
    flags |= (m_uNPCFlags & NPC_FLAG_DAMAGE_ONLY_FROM_PLAYERS) != 0 ? RECORD_FLAG_DAMAGE_ONLY_FROM_PLAYERS : 0u;
    // The unused 16 bits bring this header to 12 bytes: 4 + 4 + 1 + 1 + 2. Both counts are stored
    // because the reader needs them to find what follows.
    writer << m_uTemplateHash << flags << static_cast<uint8_t>(kNumStaticMessages) << m_ucAITriggeredCount
           << static_cast<uint16_t>(0);
    if (fallDirection) {
        writer << m_xRagdollFallDirection;
    }
    const KX_Weapon* const weapon = GetCurrentWeapon();
    // A type of 0 stands for no weapon and means that no weapon block follows; the reader tests
    // for the same value.
    writer << (weapon != nullptr ? weapon->GetType() : 0u);
    if (writer.IsInError() || (weapon != nullptr && !weapon->FillInChunkBuffer(writer))) {
        return false;
    }
    for (uint32_t slot = 0; slot < kNumStaticMessages; ++slot) {
        writer << static_cast<uint32_t>(m_ausStaticMessages[slot]);
    }
    for (uint32_t index = 0; index < m_ucAITriggeredCount; ++index) {
        writer << static_cast<uint32_t>(m_pusAITriggered[index]);
    }
    // The AI system's block ends the record.
    if (writer.IsInError() || (m_pxAISystem != nullptr && !m_pxAISystem->FillInChunkBuffer(writer))) {
        return false;
    }
    return !writer.IsInError();
}

bool KX_ServerActor_NPC::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    // The reading sits in a lambda so that each of its early returns still reaches the check on
    // dead armour below.
    const bool read = [&]() {
        uint32_t version = 0;
        if (!reader.ReadU32(version)) {
            return false;
        }
        // A record of another version is passed over without error: the NPC stays as it was, and
        // the caller is told that all went well.
        if (version != kChunkVersion) {
            return true;
        }
        // The actor's part from a later build has a layout of its own: where the NPC's fields start is
        // unknown, so nothing after it is read.
        {
            // Looks at the actor's version through a second reader, so the real one does not move
            // and the actor can read its block from the start. Only a higher version stops the
            // load here; an older one is left to the actor.
            Tavik_DataReader peek(reader.GetCurrent(), reader.BytesLeft());
            uint32_t actorVersion = 0;
            if (!peek.ReadU32(actorVersion)) {
                reader.SetError();
                return false;
            }
            if (actorVersion > KX_ServerEntity_Actor::kChunkVersion) {
                return true;
            }
        }
        if (!KX_ServerEntity_Actor::InitialiseFromChunkBuffer(reader)) {
            return false;
        }
        // The actor's block has just been read and may have changed the respawn health.
        PassMaxHealthToAI();
        uint32_t templateHash = 0;
        uint32_t flags = 0;
        uint8_t staticCount = 0;
        uint8_t triggeredCount = 0;
        uint16_t padding = 0;
        reader >> templateHash >> flags >> staticCount >> triggeredCount >> padding;
        if (reader.IsInError()) {
            return false;
        }
        m_uTemplateHash = templateHash;
        // The vector is in the record only when its flag is set; without it the present direction
        // is kept.
        if ((flags & RECORD_FLAG_FALL_DIRECTION) != 0 && !reader.ReadVector3(m_xRagdollFallDirection)) {
            return false;
        }
        uint32_t weaponType = 0;
        if (!reader.ReadU32(weaponType)) {
            return false;
        }
        // The old weapon is taken from the actor and from the AI's manager before the record's is
        // looked at, because a record with no weapon sets neither again.
        SetCurrentWeapon(nullptr);
        if (m_pxAISystem != nullptr) {
            m_pxAISystem->GetWeaponManager().SetWeapon(nullptr);
        }
        // The flags already read stand whatever follows: an NPC stored inactive stays so.
        m_uNPCFlags = ((flags & RECORD_FLAG_ACTIVE) != 0 ? NPC_FLAG_ACTIVE : 0u) |
                      ((flags & RECORD_FLAG_RECORD_ONLY) != 0 ? NPC_FLAG_RECORD_ONLY : 0u) |
                      ((flags & RECORD_FLAG_STICKY_GRENADE) != 0 ? NPC_FLAG_STICKY_GRENADE_ATTACHED : 0u) |
                      ((flags & RECORD_FLAG_DAMAGE_ONLY_FROM_PLAYERS) != 0 ? NPC_FLAG_DAMAGE_ONLY_FROM_PLAYERS : 0u);
        if (weaponType != 0) {
            KX_Weapon* const weapon = KX_Weapon::CreateServerWeapon(GetGuid(), weaponType);
            // A weapon this build cannot make has a record of unknown length: the rest cannot be found.
            if (weapon == nullptr) {
                return true;
            }
            SetCurrentWeapon(weapon);
            if (m_pxAISystem != nullptr) {
                m_pxAISystem->GetWeaponManager().SetWeapon(weapon);
            }
            // The weapon is already in the NPC's hands when its block is read. A block that fails
            // ends the load, since the position of the next field is no longer known.
            if (!KX_Weapon::SetupFromChunkBuffer(weapon, reader)) {
                reader.SetError();
                return false;
            }
        }
        // The record holds the stored count of ids; the NPC keeps six and passes over the rest.
        if (!reader.HasRoomFor(staticCount, 4)) {
            reader.SetError();
            return false;
        }
        // Room for the whole list was checked above, so single reads are not tested. Of eight
        // stored ids the last two are read and dropped; with four stored, the last two slots keep
        // what they had.
        for (uint32_t slot = 0; slot < staticCount; ++slot) {
            uint32_t id = 0;
            reader.ReadU32(id);
            if (slot < kNumStaticMessages) {
                m_ausStaticMessages[slot] = static_cast<uint16_t>(id);
            }
        }
        // The count is checked against what the record still holds before the list is sized by it.
        if (!reader.HasRoomFor(triggeredCount, 4)) {
            reader.SetError();
            return false;
        }
        // Large enough for any record, as the count is one byte and cannot pass 255.
        uint16_t ids[255];
        for (uint32_t index = 0; index < triggeredCount; ++index) {
            uint32_t id = 0;
            reader.ReadU32(id);
            ids[index] = static_cast<uint16_t>(id);
        }
        if (!SetAITriggeredMessages(ids, triggeredCount)) {
            return false;
        }
        // The AI system's block ends the record; a record that stops before it (written by a level tool
        // that gives the NPC no AI data) leaves the AI as it is.
        if (!reader.IsInError() && reader.BytesLeft() > 0 && m_pxAISystem != nullptr &&
            !m_pxAISystem->InitialiseFromChunkBuffer(reader)) {
            reader.SetError();
            return false;
        }
        return !reader.IsInError();
    }();
    // Runs whether or not the read succeeded. Armour, or character type 24, that is loaded dead is
    // made inactive, so Update holds it still and returns early.
    if ((KX_Entity_System::IsArmoured(GetCharType()) || GetCharType() == 24) && GetHealth() <= 0.0f) {
        m_uNPCFlags &= ~NPC_FLAG_ACTIVE;
    }
    return read;
}

// Reads from a kept record through a reader limited to its size, so a bad block cannot run on into
// what follows it. A failure is passed on by putting the stream in error, whichever step it came
// from.
bool KX_ServerActor_NPC::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data) {
    Tavik_EntityCreationData record;
    if (!record.Keep(data)) {
        data.SetError();
        return false;
    }
    Tavik_DataReader reader(record.GetData(), record.GetSize());
    if (!InitialiseFromChunkBuffer(reader)) {
        data.SetError();
        return false;
    }
    return true;
}
