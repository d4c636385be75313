// Sends one of a server cutscene actor entity's messages to its client twins (routing code 2). A message
// the pool cannot supply is not sent; bytes the layout leaves unwritten are zero.
#pragma once

#include <cstring>

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"

template <class Payload>
bool Tavik_CutsceneTwin_Send(Tavik_Entity& sender, const Payload& payload, uint16_t classification = 0) {
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(Payload::kMessageID, Payload::kDataSize, classification, nullptr);
    if (message == nullptr) {
        return false;
    }
    if (message->m_pData != nullptr) {
        std::memset(message->m_pData, 0, message->m_uSize);
    }
    if (!Tavik_MessageData::Write(payload, *message)) {
        Tavik_Network::DestroyMessage(message);
        return false;
    }
    sender.Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
    return true;
}
