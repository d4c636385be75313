#include "game/weapons/KX_ClientEntity_StickyGrenade.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_StickyGrenade::KX_ClientEntity_StickyGrenade(const Tavik_Message& message)
    : KX_ClientEntity_Grenade(message, kClassification) {}

KX_ClientEntity_StickyGrenade* KX_ClientEntity_StickyGrenade::Create(const Tavik_Message* message) {
    if (message == nullptr) {
        return nullptr;
    }
    KX_ClientEntity_StickyGrenade* const grenade = new (std::nothrow) KX_ClientEntity_StickyGrenade(*message);
    // A stick message (0x808A) for an unknown GUID makes the twin too; only an update starts it moving.
    if (grenade != nullptr && message->m_usID == kMessageUpdate) {
        grenade->StartFromMessage(*message);
    }
    return grenade;
}
