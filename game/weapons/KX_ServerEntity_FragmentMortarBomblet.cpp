/*
 * Carries the damage its shell hands over after launch and keeps it across saves. Damage messages
 * sent by its own kind stop here, while the rest go on to the grenade's handler. The save record
 * reuses the shell's damage reader and writer, so both records lay the block out alike.
 */
#include "game/weapons/KX_ServerEntity_FragmentMortarBomblet.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/weapons/KX_ServerEntity_FragmentMortarShell.h"

KX_ServerEntity_FragmentMortarBomblet::KX_ServerEntity_FragmentMortarBomblet(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Grenade(kModelHash, guid, kClassification) {
    // A player's bomblets keep this; anyone else's fuse is the grenade base's 3 s once the firer is set.
    m_fTimer = kFuse;
}

KX_ServerEntity_FragmentMortarBomblet::~KX_ServerEntity_FragmentMortarBomblet() = default;

bool KX_ServerEntity_FragmentMortarBomblet::HandleMessage(const Tavik_Message* message) {
    // Both the message ID and the sender's kind must match; a null message skips the test and goes
    // to the base.
    if (message != nullptr && message->m_usID == KX_Msg_Damage::kMessageID &&
        message->m_usClassification == kClassification) {
        return true;
    }
    return KX_ServerEntity_Grenade::HandleMessage(message);
}

void KX_ServerEntity_FragmentMortarBomblet::TimerReachedZero() { Detonate(kExplosionEffect, kGrenadeWeaponID); }

uint32_t KX_ServerEntity_FragmentMortarBomblet::GetChunkBufferSize() {
    // The version takes 4 bytes and the five damage floats take 20; a change to the fields written
    // below must change this sum too.
    return 4 + KX_ServerEntity_Projectile::GetChunkBufferSize() + 20;
}

bool KX_ServerEntity_FragmentMortarBomblet::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return writer.WriteU32(kSaveVersion) && WriteProjectileBlock(writer) &&
           KX_ServerEntity_FragmentMortarShell::WriteDamage(writer, m_xDamage);
}

bool KX_ServerEntity_FragmentMortarBomblet::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version) || !ReadProjectileBlock(reader)) {
        reader.SetError();
        return false;
    }
    // An unfamiliar version still counts as a successful load, with the damage left as it was.
    if (version != kSaveVersion) {
        return true;
    }
    // Read into a local first, so a record that breaks off midway leaves the member unchanged.
    KX_DamageBlock damage;
    if (!KX_ServerEntity_FragmentMortarShell::ReadDamage(reader, damage)) {
        reader.SetError();
        return false;
    }
    m_xDamage = damage;
    return true;
}
