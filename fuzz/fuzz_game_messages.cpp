// Game-flow message sequences (join requests, the lobby, the score table, the level's end and the rest) as
// they arrive, on a networked server set up once (a machine without a network delivers none of what it
// receives): the first input byte sets the game the messages meet
// (bit 0 a multiplayer game, bit 1 the game running, bits 2-4 the lobby's state); then each message is a
// form byte and its bytes. An even form byte is followed by a packed header (unpacked as the receiver
// does) and its payload; an odd one by a message the transport hands over whole, as it does every message
// whose id or GUIDs the packed header cannot carry: id (2 bytes), source and destination (4 each), a
// length (2) and the payload. Each message goes to the game's server and client handlers through the
// engine's router.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessagePacking.h"
#include "engine/net/Tavik_Network.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/KX_Client.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Msg_LevelFailed.h"
#include "game/core/KX_Msg_LobbyReady.h"
#include "game/core/KX_Msg_LobbyStatus.h"
#include "game/core/KX_Msg_RulesNotice.h"
#include "game/core/KX_Msg_Score.h"
#include "game/core/KX_Server.h"
#include "game/core/KX_Settings.h"

namespace {

constexpr size_t kMaxInput = 8192;
constexpr int kMaxMessages = 16;
constexpr uint32_t kServerGuid = 1000;
constexpr uint32_t kClientGuid = 1001;
// The game's first state bits: a multiplayer game, a running game.
constexpr uint8_t kMultiplayer = 0x01;
constexpr uint8_t kInGame = 0x02;
// Where the seeds' messages go: the server's handler or the client's.
constexpr uint32_t kToServer = Tavik_Network::ROUTE_SERVER;
constexpr uint32_t kToClient = Tavik_Network::ROUTE_CLIENT;

void SetUpOnce() {
    static const bool done = [] {
        // A server on a network: queued messages are delivered (a machine without a network delivers none)
        // and the server's and the client's handlers both run here.
        Tavik_Network::Initialise(true, true, KX_Server::MessageHandler, KX_Client::MessageHandler, 1, 1, 1, nullptr);
        Tavik_Network::StartGame();
        KX_MP_Scoring::Initialise();
        return true;
    }();
    (void)done;
}

void SetUpGame(uint8_t state) {
    KX_Settings::s_eGameType = (state & kMultiplayer) != 0 ? 1 : 0;
    KX_Core::s_eGameState = (state & kInGame) != 0 ? KX_Core::GAME_STATE_INGAME : KX_Core::GAME_STATE_FRONTEND;
    KX_Lobby::Platform_GetLobby()->m_eState = (state >> 2) & 0x7;
}

// A packed header and its payload; the end of what was read, or null when nothing could be.
const uint8_t* QueuePacked(const uint8_t* at, const uint8_t* end, bool toClient) {
    Tavik_MessageHeader header;
    const uint8_t* const payload =
        Tavik_MessagePacking::UnpackBufferToMessageHeader(at, static_cast<uint32_t>(end - at), header);
    if (payload == nullptr) {
        return nullptr;
    }
    // The message gets its own room, as a received one does: queued messages outlive this input.
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(header.m_usID, header.m_uDataLength, header.m_usClassification, nullptr);
    if (message == nullptr) {
        return nullptr;
    }
    if (header.m_uDataLength > 0) {
        std::memcpy(message->m_pData, payload, header.m_uDataLength);
    }
    message->m_uDestination = header.m_uDestination;
    message->m_uSource = header.m_uSource;
    message->m_fTime = header.m_fTime;
    Tavik_Network::QueueReceivedMessage(message, toClient);
    return payload + header.m_uDataLength;
}

uint32_t Word(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 | static_cast<uint32_t>(at[2]) << 8 |
           at[3];
}

// A message handed over whole; the end of what was read, or null when the input ran out.
const uint8_t* QueueWhole(const uint8_t* at, const uint8_t* end, bool toClient) {
    constexpr size_t kFields = 12;
    if (static_cast<size_t>(end - at) < kFields) {
        return nullptr;
    }
    const uint16_t id = static_cast<uint16_t>(at[0] << 8 | at[1]);
    const uint32_t source = Word(at + 2);
    const uint32_t destination = Word(at + 6);
    size_t length = static_cast<size_t>(at[10] << 8 | at[11]);
    at += kFields;
    if (length > static_cast<size_t>(end - at)) {
        length = static_cast<size_t>(end - at);
    }
    Tavik_Message* const message = Tavik_Network::CreateMessage(id, static_cast<uint32_t>(length), 0, nullptr);
    if (message == nullptr) {
        return nullptr;
    }
    if (length > 0) {
        std::memcpy(message->m_pData, at, length);
    }
    message->m_uDestination = destination;
    message->m_uSource = source;
    Tavik_Network::QueueReceivedMessage(message, toClient);
    return at + length;
}

// ---- Seeds ------------------------------------------------------------------------------------------------

// A message packed as the sender's buffer packs it, behind an even form byte.
void AppendPacked(std::vector<uint8_t>& input, uint16_t id, uint32_t source, uint32_t route,
                  const std::vector<uint8_t>& payload) {
    Tavik_Message message;
    message.m_usID = id;
    message.m_uSource = source;
    message.m_uDestination = route;
    message.m_uSize = static_cast<uint32_t>(payload.size());
    std::vector<uint8_t> data = payload;
    message.m_pData = data.empty() ? nullptr : data.data();
    uint8_t buffer[Tavik_MessagePacking::MAX_HEADER_BYTES + Tavik_MessagePacking::MAX_DATA_LENGTH];
    const uint32_t written = Tavik_MessagePacking::PackMessageToBuffer(buffer, sizeof buffer, &message);
    if (written == 0) {
        return;
    }
    input.push_back(0);
    input.insert(input.end(), buffer, buffer + written);
}

// A message handed over whole, behind an odd form byte.
void AppendWhole(std::vector<uint8_t>& input, uint16_t id, uint32_t source, uint32_t route,
                 const std::vector<uint8_t>& payload) {
    uint8_t fields[12];
    Tavik_DataWriter writer(fields, sizeof fields);
    writer << id << source << route << static_cast<uint16_t>(payload.size());
    input.push_back(1);
    input.insert(input.end(), fields, fields + sizeof fields);
    input.insert(input.end(), payload.begin(), payload.end());
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    Seeds seeds;
    // A few headers of the short forms with small payloads; the fuzzer finds the game's ids from there.
    seeds.push_back({kInGame, 0, 0x01, 0x80, 0x00, 0x00, 0x00, 0x04, 1, 2, 3, 4});
    seeds.push_back({0, 0, 0x10, 0x80, 0x01, 0x00, 0x00, 0x00, 0x20, 0x80, 0x01, 0x00, 0x00, 0x02, 0xAA, 0xBB});

    // A multiplayer round's score table: a player joins, scores, picks a character and leaves.
    std::vector<uint8_t> scores{kMultiplayer | kInGame};
    KX_Msg_Score_AddPlayer add;
    add.m_uPlayerId = kClientGuid;
    std::memcpy(add.m_awcName, u"rivu", sizeof u"rivu");
    add.m_uJoinTime = 12;
    add.m_xScore.m_uPlayerId = kClientGuid;
    add.m_xScore.m_usKills = 3;
    add.m_xCharacter.m_uPlayerId = kClientGuid;
    add.m_xCharacter.m_ucCharacter = 2;
    AppendWhole(scores, add.kMessageID, kServerGuid, kToClient, EncodeRecord(add));
    KX_Msg_Score_Update update;
    update.m_uPlayerId = kClientGuid;
    update.m_usPoints = 40;
    update.m_ucDeaths = 1;
    AppendWhole(scores, update.kMessageID, kServerGuid, kToClient, EncodeRecord(update));
    KX_Msg_Score_Character character;
    character.m_uPlayerId = kClientGuid;
    character.m_ucCharacter = 1;
    AppendWhole(scores, character.kMessageID, kClientGuid, kToServer, EncodeRecord(character));
    KX_Msg_RulesNotice notice;
    notice.m_uKind = 0;
    notice.m_uValue = 2;
    AppendWhole(scores, notice.kMessageID, kServerGuid, kToClient, EncodeRecord(notice));
    KX_Msg_Score_RemovePlayer remove;
    remove.m_uPlayerId = kClientGuid;
    AppendWhole(scores, remove.kMessageID, kServerGuid, kToClient, EncodeRecord(remove));
    seeds.push_back(scores);

    // The lobby: the server's status to a waiting client, a client's ready flag, then the round's end.
    std::vector<uint8_t> lobby{kMultiplayer | (1 << 2)};
    KX_Msg_LobbyStatus status;
    status.m_ucLevel = 1;
    status.m_ucMaxNetPlayers = 4;
    status.m_ucTotalLives = 3;
    status.m_ucTimeLimit = 10;
    status.m_ucLobbyState = 2;
    status.m_fTimeTaken = 30.0f;
    AppendWhole(lobby, status.kMessageID, kServerGuid, kToClient, EncodeRecord(status));
    KX_Msg_LobbyReady ready;
    ready.m_bReady = true;
    AppendWhole(lobby, ready.kMessageID, kClientGuid, kToServer, EncodeRecord(ready));
    seeds.push_back(lobby);

    // The level's end in a running game, packed: complete, failed for time, the status reset, a restart.
    for (uint8_t state : {static_cast<uint8_t>(kInGame), static_cast<uint8_t>(kMultiplayer | kInGame)}) {
        std::vector<uint8_t> end{state};
        AppendPacked(end, KX_Client::MSG_LEVEL_COMPLETE, kClientGuid, kToServer, {});
        AppendPacked(end, KX_Client::MSG_LEVEL_COMPLETE, kServerGuid, kToClient, {});
        KX_Msg_LevelFailed failed;
        failed.m_ucReason = 1;
        AppendPacked(end, failed.kMessageID, kClientGuid, kToServer, EncodeRecord(failed));
        AppendPacked(end, failed.kMessageID, kServerGuid, kToClient, EncodeRecord(failed));
        AppendPacked(end, KX_Client::MSG_LEVEL_STATUS_RESET, kServerGuid, kToClient, {});
        AppendPacked(end, KX_Connection::MSG_SAME_LEVEL_RESTART, kServerGuid, kToClient, {});
        seeds.push_back(end);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxInput) {
        return 0;
    }
    SetUpOnce();
    SetUpGame(data[0]);
    const std::vector<uint8_t> buffer(data + 1, data + size);
    const uint8_t* at = buffer.data();
    const uint8_t* const end = buffer.data() + buffer.size();
    for (int count = 0; count < kMaxMessages && at < end; ++count) {
        const uint8_t form = *at++;
        const bool toClient = (count & 1) != 0;
        at = (form & 1) == 0 ? QueuePacked(at, end, toClient) : QueueWhole(at, end, toClient);
        if (at == nullptr) {
            break;
        }
    }
    Tavik_Network::Update();
    Tavik_Network::FlushBufferedMessages();
    return 0;
}
