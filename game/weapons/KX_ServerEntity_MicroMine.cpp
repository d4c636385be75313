#include "game/weapons/KX_ServerEntity_MicroMine.h"

#include "engine/ai/Tavik_AI_Sound_System.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Module_System.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/player/KX_ServerActor_Player.h"

const KX_DamageBlock KX_ServerEntity_MicroMine::s_xDamage(5.0f, 60.0f, 0.0f, 0.0f, 0.0f);
Tavik_Hashed_List<KX_ServerEntity_MicroMine> KX_ServerEntity_MicroMine::s_xList(4);

namespace {
constexpr uint16_t kClassificationNPC = 0x8001;
constexpr float kDetonateDelay = 0.25f;
constexpr float kChainDelayMinimum = 0.25f;
constexpr float kChainDelayRange = 0.5f;
constexpr float kIgnoreDamageWithin = 0.5f;
constexpr uint16_t kEffectFlags = 0xF;
constexpr Tavik_AI_Sound_Type kExplosionSoundType = static_cast<Tavik_AI_Sound_Type>(6);

float Uniform() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }
}  // namespace

KX_ServerEntity_MicroMine::KX_ServerEntity_MicroMine(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Grenade(kModelHash, guid, kClassification) {
    s_xList.AddToList(this);
    m_fTimer = kNoFuse;
    m_xSpinVelocity = Tavik_Vector_3(0.0f, RandomSpin(1.0f), 0.0f);
    SetBBIndex(kMineBox);
}

KX_ServerEntity_MicroMine::~KX_ServerEntity_MicroMine() { s_xList.Remove(this); }

int KX_ServerEntity_MicroMine::GetNumMines(uint32_t ownerGuid) {
    int count = 0;
    for (Tavik_Hashed_List_It<KX_ServerEntity_MicroMine> it(s_xList, false); !it.Done(); it.Next(false)) {
        count += it.GetCurrent()->GetFirerGuid() == ownerGuid ? 1 : 0;
    }
    return count;
}

bool KX_ServerEntity_MicroMine::IsResting() const {
    return m_pxDynamicObject != nullptr && m_pxDynamicObject->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
}

bool KX_ServerEntity_MicroMine::SetsOffInRange(const KX_ServerEntity_Actor& actor, uint32_t firer) {
    if (actor.IsDestroyed() || actor.GetGuid() == firer || actor.GetHealth() <= 0.0f) {
        return false;
    }
    if (actor.GetClassification() == kClassificationNPC) {
        // An NPC without an NPC record is passed over.
        const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(actor.GetGuid());
        if (npc == nullptr || !npc->IsActive()) {
            return false;
        }
    }
    // Vozizoz characters (the hologram decoy among them) walk past mines; a player's own character type
    // is on that list too, yet another player must still set a mine off.
    return !KX_Entity_System::IsVozizoz(actor.GetCharType()) ||
           KX_ServerActor_Player::s_xList.FindObject(actor.GetGuid(), true) != nullptr;
}

void KX_ServerEntity_MicroMine::CheckProximity() {
    const Tavik_Vector_3 position = GetPosition();
    const uint32_t firer = GetFirerGuid();
    // The walk hands out destroyed actors too, so that it does not read each one's flags before the range
    // test rules nearly all of them out.
    for (Tavik_Hashed_List_It<KX_ServerEntity_Actor> it(KX_ServerEntity_Actor::s_xList, true); !it.Done();
         it.Next(true)) {
        // SetsOff, spelt out so that the range test stays in the loop.
        const KX_ServerEntity_Actor& actor = *it.GetCurrent();
        if (InRange(actor, position) && SetsOffInRange(actor, firer)) {
            m_fTimer = kDetonateDelay * Uniform();
            return;
        }
    }
}

bool KX_ServerEntity_MicroMine::UpdateUnseen() {
    int32_t hint = 0;
    if (m_fUnseenTimeLeft > 0.0f && !Tavik_Module_System::s_xHandler.IsPointInVisibleModule(GetPosition(), hint)) {
        m_fUnseenTimeLeft -= Tavik_Timers::GetGameTimeSlice();
        if (m_fUnseenTimeLeft <= 0.0f) {
            m_fUnseenTimeLeft = 0.0f;
            SetThisAndClientsAsDestroyed();
            return false;
        }
        return true;
    }
    m_fUnseenTimeLeft = kUnseenLifeTime;
    return true;
}

void KX_ServerEntity_MicroMine::Update() {
    bool resting = IsResting();
    if (!resting && m_pxDynamicObject != nullptr &&
        m_pxDynamicObject->HasFlags(Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT | Tavik_Dynamic_Object::FLAG_ON_FLOOR)) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
        resting = true;
    }
    if (resting && !IsDestroyed()) {
        CheckProximity();
        if (!UpdateUnseen()) {
            return;
        }
    }
    // The grenade's fuse for a non-player firer, or any other long timer, does not apply to a mine.
    if (m_fTimer > 1.0f) {
        m_fTimer = kNoFuse;
    }
    KX_ServerEntity_Grenade::Update();
    if (m_xSpinVelocity.x != 0.0f) {
        m_xSpinVelocity = Tavik_Vector_3(0.0f, RandomSpin(1.0f), 0.0f);
    }
}

bool KX_ServerEntity_MicroMine::HandleMessage(const Tavik_Message* message) {
    if (message != nullptr && message->m_usID == kMessageDetonate) {
        m_fTimer = kDetonateDelay * Uniform();
        return true;
    }
    if (message != nullptr && message->m_usID == kMessageRespawn) {
        SetThisAndClientsAsDestroyed();
        return true;
    }
    return KX_ServerEntity_PhysicalObject::HandleMessage(message);
}

void KX_ServerEntity_MicroMine::TakeDamageByMessage(const KX_Msg_Damage* message) {
    if (m_fTimer < kIgnoreDamageWithin) {
        return;
    }
    // Another mine's blast names that mine's firer, never the mine, so every such blast that reaches a
    // mine sets it off after a moment (the chain), and never harms it.
    if (message != nullptr && message->m_uWeapon == kMineWeaponID) {
        m_fTimer = kChainDelayMinimum + kChainDelayRange * Uniform();
        return;
    }
    KX_ServerEntity_PhysicalObject::TakeDamageByMessage(message);
}

void KX_ServerEntity_MicroMine::TimerReachedZero() {
    if (IsDestroyed()) {
        return;
    }
    SetThisAndClientsAsDestroyed();
    const Tavik_Vector_3 position = GetPosition();
    const uint32_t firer = GetFirerGuid();
    KX_SpecialFX_System::MakeGlobalPFX(kBlastEffect, position, KX_SpecialFX_System::s_xEffectOriUp, 999, kEffectFlags);
    KX_Damage_System::CreateExplosion(position, Tavik_Vector_3(0.0f, -1.0f, 0.0f), GetBlastRadius(), GetDamage(), 999,
                                      firer, static_cast<KX_WEAPON_ID>(kMineWeaponID), GetGuid());
    if (IsLivePlayer(firer)) {
        Tavik_AI_Sound_System::TriggerSoundForAI(position, kExplosionNoiseRadius, firer, kExplosionNoise,
                                                 kExplosionSoundType, true, 1.0f);
    }
    if (m_uPlacementVolume != 999) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageVolumeFreed, 0, 0, nullptr);
        if (message != nullptr) {
            Send(message, m_uPlacementVolume);
        }
    }
}
