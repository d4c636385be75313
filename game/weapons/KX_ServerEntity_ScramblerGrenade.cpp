/*
 * Runs the scrambler grenade through two timer periods in place of an explosion. The first
 * effective call of TimerReachedZero() sets m_bScrambling, restarts the timer with the scrambling
 * time and tells the clients; the next one destroys the grenade. The flag is saved, so a grenade
 * loaded in mid-scramble carries on and the clients are told again.
 */
#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"

#include "engine/ai/Tavik_AI_Sound_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_Damage_System.h"
#include "game/fx/KX_SpecialFX_System.h"

Tavik_Hashed_List<KX_ServerEntity_ScramblerGrenade> KX_ServerEntity_ScramblerGrenade::s_xList(2);

namespace {
constexpr uint32_t kHighLevel = 2;
constexpr uint16_t kEffectFlags = 0xF;
constexpr uint32_t kMessageReliable = 0x80000000u;
constexpr Tavik_AI_Sound_Type kExplosionSoundType = static_cast<Tavik_AI_Sound_Type>(6);
}  // namespace

KX_ServerEntity_ScramblerGrenade::KX_ServerEntity_ScramblerGrenade(uint32_t ownerGuid, uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      KX_ServerEntity_Grenade(kModelHash, guid, kClassification),
      KX_Upgradeable_Object(kUpgradeType, ownerGuid, 1) {
    s_xList.AddToList(this);
}

KX_ServerEntity_ScramblerGrenade::~KX_ServerEntity_ScramblerGrenade() { s_xList.Remove(this); }

float KX_ServerEntity_ScramblerGrenade::GetBlastRadius() const {
    return GetUpgradeLevel(0) >= kHighLevel ? 18.0f : 12.0f;
}

float KX_ServerEntity_ScramblerGrenade::GetScramblingDuration() const {
    return GetUpgradeLevel(0) >= kHighLevel ? 6.0f : 4.0f;
}

// Scrambling is the whole effect, so the shared zero block answers code that asks for damage.
KX_DamageBlock KX_ServerEntity_ScramblerGrenade::GetDamage() const { return KX_Damage_System::s_xZeroDamageBlock; }

void KX_ServerEntity_ScramblerGrenade::SendScrambling() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageScrambling, 0, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    message->m_uFlags |= kMessageReliable;
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

void KX_ServerEntity_ScramblerGrenade::TimerReachedZero() {
    if (IsDestroyed()) {
        return;
    }
    if (m_bScrambling) {
        SetThisAndClientsAsDestroyed();
        return;
    }
    m_bScrambling = true;
    // Restarting the timer is what brings about the second call: at upgrade level 1 it is due 4
    // seconds later, at level 2 after 6.
    m_fTimer = GetScramblingDuration();
    const Tavik_Vector_3 position = GetPosition();
    KX_SpecialFX_System::MakeGlobalPFX(kScramblingEffect, position, KX_SpecialFX_System::s_xEffectOriUp, 999,
                                       kEffectFlags);
    // The noise is put down to the thrower's GUID, so it is made only while that names a live
    // player.
    if (IsLivePlayer(GetFirerGuid())) {
        Tavik_AI_Sound_System::TriggerSoundForAI(position, kExplosionNoiseRadius, GetFirerGuid(), kExplosionNoise,
                                                 kExplosionSoundType, true, 1.0f);
    }
    SendScrambling();
}

uint32_t KX_ServerEntity_ScramblerGrenade::GetChunkBufferSize() {
    // The 8 bytes are the version word and the scrambling word, four each, which
    // FillInChunkBuffer() writes before and after the two inner blocks.
    return 8 + KX_ServerEntity_Projectile::GetChunkBufferSize() + KX_Upgradeable_Object::GetChunkBufferSize();
}

bool KX_ServerEntity_ScramblerGrenade::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return writer.WriteU32(kChunkVersion) && WriteProjectileBlock(writer) &&
           KX_Upgradeable_Object::FillInChunkBuffer(writer) && writer.WriteU32(m_bScrambling ? 1u : 0u);
}

bool KX_ServerEntity_ScramblerGrenade::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    uint32_t scrambling = 0;
    bool read = reader.ReadU32(version);
    if (read && version == 1) {
        read = ReadProjectileBlock(reader) && KX_Upgradeable_Object::InitialiseFromChunkBuffer(reader) &&
               reader.ReadU32(scrambling);
    } else if (read && version == 0) {
        // Version 0 puts the scrambling word first and has no upgrade record, so nothing is read
        // into the upgrade part.
        read = reader.ReadU32(scrambling) && ReadProjectileBlock(reader);
    } else {
        // A block of another version carries nothing this class can read; loading it would leave a
        // live grenade with a fuse and a firer of nobody's choosing.
        read = false;
    }
    if (!read) {
        reader.SetError();
        return false;
    }
    m_bScrambling = scrambling != 0;
    // A grenade made for a record starts with owner 999, and the thrower is known only once the
    // projectile block is read, so this has to follow the reads.
    SetUpgradeOwner(GetFirerGuid());
    if (m_bScrambling) {
        SendScrambling();
    }
    return true;
}
