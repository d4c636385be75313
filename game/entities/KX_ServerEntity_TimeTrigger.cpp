/*
 * Counts down an active trigger in game time and, if the level asks for it, tells each player's
 * machine how much time is left on activation. The engine's class keeps the time and the trigger
 * cycle; this one replaces the per-frame countdown and adds the show-timer word to the record.
 */
#include "game/entities/KX_ServerEntity_TimeTrigger.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Render.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_ServerActor_Player.h"

KX_ServerEntity_TimeTrigger::KX_ServerEntity_TimeTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_TimeTrigger(guid, data) {
    m_usClassification = kClassification;
    uint32_t version = 0;
    // The timer stays hidden unless the version matches and the word after it can be read.
    if (data.IsInError() || !data.ReadU32(version) || version != kVersion) {
        return;
    }
    uint32_t showTimer = 0;
    if (data.ReadU32(showTimer)) {
        m_bShowTimer = showTimer != 0;
    }
}

KX_ServerEntity_TimeTrigger::~KX_ServerEntity_TimeTrigger() = default;

void KX_ServerEntity_TimeTrigger::Update() {
    if (IsDestroyed() || !IsActive()) {
        return;
    }
    // With 2.0 left and a frame of 0.05, the time falls to 1.95; during a cutscene it stays at
    // 2.0, though the trigger cycle below still runs.
    if (!Tavik_Render::s_bCutsceneHasCameraControl) {
        m_fTimeLeft -= Tavik_Timers::s_fGameTime;
    }
    // The trigger cycle alone: the countdown above is the game's, held through every cutscene.
    Tavik_ServerEntity_Trigger::Update();
}

bool KX_ServerEntity_TimeTrigger::IsFilledFromChunkBuffer() const { return true; }

// The extra 8 bytes are the version word and the show-timer word.
uint32_t KX_ServerEntity_TimeTrigger::GetChunkBufferSize() { return Tavik_ServerEntity_TimeTrigger::GetChunkBufferSize() + 8; }

bool KX_ServerEntity_TimeTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_TimeTrigger::FillInChunkBuffer(writer) && writer.WriteU32(kVersion) &&
           writer.WriteU32(m_bShowTimer ? 1u : 0u);
}

void KX_ServerEntity_TimeTrigger::OnActivation() {
    // Must run before the message is filled, because the engine's activation sets the time left
    // that is sent below.
    Tavik_ServerEntity_TimeTrigger::OnActivation();
    if (!m_bShowTimer) {
        return;
    }
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_PlayerTimer::kMessageID, KX_Msg_PlayerTimer::kDataSize, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_PlayerTimer timer;
    timer.m_xValue = m_fTimeLeft;
    if (!message->HasData(KX_Msg_PlayerTimer::kDataSize) || !Tavik_MessageData::Write(timer, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    // One record goes to each player's machine in turn and is released after the last. Routing to a
    // player's machine rewrites the destination, so the route and the player are set again each time.
    Tavik_Hashed_List_It<KX_ServerActor_Player> iterator(KX_ServerActor_Player::s_xList, false);
    for (; !iterator.Done(); iterator.Next(false)) {
        const KX_ServerActor_Player* const player = iterator.GetCurrent();
        if (player == nullptr || player->IsDestroyed()) {
            // Skipping here still moves the iterator on, since the loop header does that.
            continue;
        }
        message->m_uDestination = Tavik_Network::ROUTE_MACHINE_OF_PLAYER;
        message->m_uSource = player->GetGuid();
        Tavik_Network::Send(message, false, true);
    }
    // Reached even when no player was found, so the message is released in that case too.
    Tavik_Network::DestroyMessage(message);
}
