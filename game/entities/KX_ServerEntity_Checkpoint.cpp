/*
 * Turns a volume trigger into a checkpoint that fires once. The occupancy test does the work: it
 * finds a player inside, builds the save and text messages, switches the trigger off, marks it
 * reached and only then sends them. The reached mark lives in the base's flags, so it travels with
 * the base's record, and the constructor reads it back to switch a used checkpoint off again.
 * Until both messages exist nothing in the trigger changes, which makes a failed attempt
 * repeatable.
 */
#include "game/entities/KX_ServerEntity_Checkpoint.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Game_Core.h"
#include "game/player/KX_ServerActor_Player.h"

uint32_t KX_ServerEntity_Checkpoint::s_uLastTriggeredCheckpoint = 999;

namespace {

constexpr int32_t kLevelFailed = -1;
constexpr uint32_t kLogFlags = 2;

// Gives back a message filled from the payload, or null. The caller owns the result and must send
// or destroy it; on a failure after creation the message is destroyed here, so null leaves nothing
// to clean up.
template <class Payload>
Tavik_Message* MakeMessage(const Payload& payload) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(Payload::kMessageID, Payload::kDataSize, 0, nullptr);
    if (message == nullptr) {
        return nullptr;
    }
    // The room for the data is checked before the payload is written into it.
    if (!message->HasData(Payload::kDataSize) || !Tavik_MessageData::Write(payload, *message)) {
        Tavik_Network::DestroyMessage(message);
        return nullptr;
    }
    return message;
}

}  // namespace

KX_ServerEntity_Checkpoint::KX_ServerEntity_Checkpoint(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_AdvancedVolumeTrigger(guid, data) {
    m_usClassification = kClassification;
    uint32_t version = 0;
    // The word is read to move the stream past it, but its value is not compared, so records of
    // any version are accepted.
    if (data.IsInError() || !data.ReadU32(version)) {
        return;
    }
    // The mark comes from the flags that the base constructor has just read, so this test cannot
    // move ahead of the base's part.
    if (IsReached()) {
        SwitchOffForGood();
    }
}

KX_ServerEntity_Checkpoint::~KX_ServerEntity_Checkpoint() = default;

uint32_t KX_ServerEntity_Checkpoint::GetChunkBufferSize() {
    return Tavik_ServerEntity_AdvancedVolumeTrigger::GetChunkBufferSize() + 4;
}

bool KX_ServerEntity_Checkpoint::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_AdvancedVolumeTrigger::FillInChunkBuffer(writer) && writer.WriteU32(kVersion);
}

// Used both on reaching the checkpoint and on loading one already reached, so the two end in the
// same state.
void KX_ServerEntity_Checkpoint::SwitchOffForGood() {
    SetActive(false);
    SetNeverUpdates(true);
}

bool KX_ServerEntity_Checkpoint::IsVolumeOccupied() {
    // Once the level has failed, a player inside must not cause a save of the lost game.
    if (KX_Game_Core::s_eLevelStatus == kLevelFailed) {
        return false;
    }
    const KX_ServerActor_Player* reacher = nullptr;
    Tavik_Hashed_List_It<KX_ServerActor_Player> iterator(KX_ServerActor_Player::s_xList, false);
    for (; !iterator.Done(); iterator.Next(false)) {
        const KX_ServerActor_Player* const player = iterator.GetCurrent();
        // The first match in list order counts, and the search stops there; with two players
        // inside, only one is named in the log.
        if (player != nullptr && !player->IsDestroyed() && !player->IsHoloDecoy() && Contains(player->GetPosition())) {
            reacher = player;
            break;
        }
    }
    if (reacher == nullptr) {
        return false;
    }
    KX_Msg_CheckpointReached reached;
    reached.m_uCheckpoint = GetGuid();
    KX_Msg_CheckpointText text;
    text.m_uTextId = kTextId;
    text.m_fTime = kTextTime;
    Tavik_Message* const saveMessage = MakeMessage(reached);
    // The text is tried only when the save message exists, so a null textMessage covers both
    // failures and the single test below is enough.
    Tavik_Message* const textMessage = saveMessage != nullptr ? MakeMessage(text) : nullptr;
    if (textMessage == nullptr) {
        // No save is lost to a full pool: nothing has changed, and the next update tries again.
        if (saveMessage != nullptr) {
            // Here the first message was made and the second was not; it has to be given back, or
            // each retry would use up another one.
            Tavik_Network::DestroyMessage(saveMessage);
        }
        return false;
    }
    SwitchOffForGood();
    // Marked reached before 0x8007 goes: the server writes the save as it hears it, and a checkpoint
    // saved unmarked would come back from that save ready to fire again.
    m_uFlags |= kFlagTriggered;
    s_uLastTriggeredCheckpoint = GetGuid();
    KX_Connection::Log(kLogFlags, u"Checkpoint %d reached by player %d", static_cast<int>(GetGuid()),
                       static_cast<int>(reacher->GetGuid()));
    Send(saveMessage, Tavik_Network::ROUTE_SERVER);
    Send(textMessage, Tavik_Network::ROUTE_ALL_PLAYERS);
    return true;
}
