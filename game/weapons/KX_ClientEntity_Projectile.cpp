#include "game/weapons/KX_ClientEntity_Projectile.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_Projectile::KX_ClientEntity_Projectile(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, message.m_usClassification) {}

KX_ClientEntity_Projectile::KX_ClientEntity_Projectile(const Tavik_Message& message, uint16_t classification) {
    m_usClassification = message.m_usClassification != 0 ? message.m_usClassification : classification;
    m_xCreationData.Keep(&message);
}

KX_ClientEntity_Projectile* KX_ClientEntity_Projectile::Create(const Tavik_Message* message) {
    if (message == nullptr || message->m_usClassification == 0) {
        return nullptr;
    }
    return new (std::nothrow) KX_ClientEntity_Projectile(*message);
}

void KX_ClientEntity_Projectile::Render() {}
