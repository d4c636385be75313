/*
 * Stops drawing a grenade once the scrambling message arrives: HandleMessage sets a flag that
 * nothing here clears, and Render tests it on every call. Create builds the twin from a whole
 * projectile update and then hands it the same message to start its flight.
 */
#include "game/weapons/KX_ClientEntity_ScramblerGrenade.h"

#include <new>

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"

KX_ClientEntity_ScramblerGrenade::KX_ClientEntity_ScramblerGrenade(const Tavik_Message& message)
    : KX_ClientEntity_Grenade(message, kClassification) {}

KX_ClientEntity_ScramblerGrenade* KX_ClientEntity_ScramblerGrenade::Create(const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_Projectile_ClientUpdate>(message)) {
        return nullptr;
    }
    KX_ClientEntity_ScramblerGrenade* const grenade = new (std::nothrow) KX_ClientEntity_ScramblerGrenade(*message);
    if (grenade != nullptr) {
        grenade->StartGrenadeFromMessage(*message, true);
    }
    return grenade;
}

bool KX_ClientEntity_ScramblerGrenade::HandleMessage(const Tavik_Message* message) {
    // The message number alone sets the flag; its data is not read, and a repeat changes nothing.
    if (message != nullptr && message->m_usID == kMessageScrambling) {
        m_bScrambling = true;
        return true;
    }
    return KX_ClientEntity_Grenade::HandleMessage(message);
}

void KX_ClientEntity_ScramblerGrenade::Render() {
    if (!m_bScrambling) {
        KX_ClientEntity_Grenade::Render();
    }
}
