// How the client twins of the shells, bolts, missiles, bombs and rockets are made from their first
// projectile update: only a whole 0x8048 makes one, so a short or foreign message makes nothing.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"

namespace client_machine_projectiles {

// Whether the message is a projectile update whose data holds the whole update.
inline bool IsWholeUpdate(const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != KX_Msg_Projectile_ClientUpdate::kMessageID) {
        return false;
    }
    KX_Msg_Projectile_ClientUpdate update;
    return Tavik_MessageData::Read(*message, update);
}

// Constructs the twin from the message, starts its moving object there and applies the message as its
// first update. Null for anything but a whole update, or without memory.
template <class T>
T* MakeTwin(const Tavik_Message* message) {
    if (!IsWholeUpdate(message)) {
        return nullptr;
    }
    T* const twin = new (std::nothrow) T(*message);
    if (twin == nullptr) {
        return nullptr;
    }
    twin->StartFromMessage(*message);
    return twin;
}

}  // namespace client_machine_projectiles
