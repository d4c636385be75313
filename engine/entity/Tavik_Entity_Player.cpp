#include "engine/entity/Tavik_Entity_Player.h"

#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Msg_NewPlayer.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"

Tavik_Hashed_List<Tavik_Entity_Player> Tavik_Entity_Player::s_xList(4);

Tavik_Entity_Player::Tavik_Entity_Player() {
    const uint32_t previousGuid = m_uGuid;
    m_uGuid = Tavik_Network::GetNewClientGuid(0);
    // A player character's client half was filed under the GUID it had before this part gave it its
    // player GUID; without moving it, look-ups by the player GUID would never find the character.
    const Tavik_Entity* const self = this;
    Tavik_Entity_Client::s_xList.GetHashed().Rekey(self, previousGuid);
    s_xList.AddToList(this);

    Tavik_Message* const message =
        Tavik_Network::CreateMessage(kMessageNewPlayer, Tavik_Msg_NewPlayer::kDataSize, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    Tavik_Msg_NewPlayer newPlayer;
    newPlayer.m_uGuid = m_uGuid;
    Tavik_MessageData::Write(newPlayer, *message);
    message->m_uDestination = Tavik_Network::ROUTE_SERVER;
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    // The source stays as the pool sets it (999): the GUID travels in the data.
    Tavik_Network::Send(message, true, true);
}

Tavik_Entity_Player::~Tavik_Entity_Player() { s_xList.Remove(this); }
