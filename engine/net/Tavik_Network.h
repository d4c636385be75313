// The message pool and the message router. Every exchange between server and client halves is a
// Tavik_Message taken from a pool of 1000, addressed to an entity GUID or to one of twelve routing
// codes, and handed to Send. On a machine that runs both halves Send delivers at once by direct call;
// copies for other machines go into per-machine buffers that the end of the frame flushes. The router
// also keeps the players and machines, hands out player GUIDs from 1000, and drives the entities'
// client-update cycle every 0.09 seconds of frame time.
//
// The router knows nothing of entities: the entity system gives it the callbacks that deliver to them
// and describe their update layouts. The pool lives in Tavik_Network_Pool.cpp, the router here.
#pragma once

#include <atomic>

#include "engine/core/Tavik_Base.h"

struct Tavik_Message;

// The game's server or client message handler. The router ignores the result.
using Tavik_ProjectMessageHandler = bool (*)(Tavik_Message* message);

// How the router reaches entities, installed by the entity system when it starts. A null entry (a
// router run alone, or before the entity system starts) drops what would have gone to it.
struct Tavik_Network_EntityDelivery {
    // Each returns whether an entity took the message; the router ignores the answer.
    using DeliverFunction = bool (*)(Tavik_Message* message);

    DeliverFunction m_pfnDeliverToServerEntity = nullptr;
    DeliverFunction m_pfnDeliverToClientEntity = nullptr;
    DeliverFunction m_pfnDeliverToPlayerEntity = nullptr;
    DeliverFunction m_pfnDeliverToAllPlayers = nullptr;
    DeliverFunction m_pfnDeliverToOtherPlayers = nullptr;
    // The server's entities write their client updates (a full cycle when finishCycle is set).
    void (*m_pfnGetClientUpdates)(bool finishCycle) = nullptr;
};

// Which update layouts the entities have: asked by the update packages when a (message id,
// classification) pair is first met.
struct Tavik_Network_UpdateLayouts {
    // True when a descriptor now serves the pair.
    bool (*m_pfnRegisterUpdateMessage)(uint16_t id, uint16_t classification) = nullptr;
    // Seconds between full updates of one entity's record.
    float (*m_pfnGetUpdateHeartbeat)(uint16_t id, uint16_t classification) = nullptr;
};

// The records of the pool: one block and its free records. The thread that made the pool (the main
// thread, which takes and releases nearly every message) keeps a short chain of free records of its own
// and uses it without any lock; every other free record is in the shared chain, which any thread changes
// only under the allocation lock. The owner refills its chain from the shared one, and hands the older
// half back when it grows long, in batches, so the lock is taken about once per batch.
struct Tavik_Network_MessagePool {
    static constexpr uint32_t kOwnerBatch = 32;
    static constexpr uint32_t kOwnerChainLimit = 2 * kOwnerBatch;

    Tavik_Message* m_pxRecords = nullptr;
    uint32_t m_uRecordSize = 0;
    uint32_t m_uRecordCount = 0;
    // Shared free records (allocation lock), in the order they will be taken.
    Tavik_Message* m_pxFreeChain = nullptr;
    uint32_t m_uSharedFree = 0;
    // The owner's free records: only the owner touches the chain. The count is read by other threads
    // for GetMessagesInUse, so it is atomic; only the owner writes it.
    Tavik_Message* m_pxOwnerChain = nullptr;
    std::atomic<uint32_t> m_uOwnerFree{0};
    // Which thread owns the owner chain (see Tavik_Network_Pool.cpp); never 0.
    uint32_t m_uOwnerToken = 0;
};

// The players one machine brings to the game (at most 4).
struct Tavik_Network_ClientMachineStatus {
    static constexpr uint32_t kMaxPlayers = 4;

    uint32_t m_uPlayerCapacity = 0;
    uint32_t m_uPlayerCount = 0;
    uint32_t m_auPlayerGuids[kMaxPlayers] = {};

    bool HasPlayer(uint32_t playerGuid) const;
    // Appended only while the count is below the capacity.
    void AddPlayer(uint32_t playerGuid);
};

// Machine handles 0 to capacity - 1, handed out in that order: the first count entries are in use.
struct Tavik_Network_MachineHandleList {
    int32_t* m_piHandles = nullptr;
    uint32_t m_uCapacity = 0;
    uint32_t m_uCount = 0;

    // -1 when every handle is in use.
    int32_t Allocate();
    void Release(int32_t handle);
};

// Messages for one machine, packed one behind another until the buffer is flushed to the transport.
class Tavik_Network_MessageBuffer {
public:
    static constexpr uint32_t kCapacity = 1266;
    // The largest packed header and some room: bigger messages go to the transport on their own.
    static constexpr uint32_t kHeaderAllowance = 20;

    void AddMessage(Tavik_Message* message);
    void Flush();

    uint8_t m_auData[kCapacity] = {};
    uint32_t m_uBytesUsed = 0;
    uint32_t m_uMessageCount = 0;
    uint32_t m_uMachineIndex = 0;
    bool m_bReliable = false;
};

// A normal and a reliable buffer per machine (external network only).
struct Tavik_Network_MessageBufferManager {
    uint32_t m_uMachineCount = 0;
    Tavik_Network_MessageBuffer* m_pxNormal = nullptr;
    Tavik_Network_MessageBuffer* m_pxReliable = nullptr;
};

class Tavik_Network {
public:
    enum ROUTING_CODE : uint32_t {
        ROUTE_SERVER = 0,
        ROUTE_CLIENT = 1,
        ROUTE_CLIENT_ENTITY = 2,
        ROUTE_MACHINE_OF_PLAYER = 3,
        ROUTE_LOCAL_PLAYER_ENTITY = 4,
        ROUTE_ALL_PLAYERS = 5,
        ROUTE_OTHER_PLAYERS = 6,
        ROUTE_SERVER_AND_ALL_CLIENTS = 7,
        ROUTE_ALL_CLIENTS = 8,
        ROUTE_REMOTE_CLIENTS = 9,
        ROUTE_CLIENTS_BUT_OWNER = 10,
        ROUTE_OWNER_ONLY = 11,
        ROUTE_COUNT = 12,
    };

    // Engine message ids the router and its handlers act on.
    enum MESSAGE_ID : uint16_t {
        MSG_META_MUSIC_A = 31,
        MSG_META_MUSIC_B = 32,
        MSG_PACKED_MESSAGES = 85,
        MSG_UPDATE_PACKAGE = 86,
        MSG_CLIENT_GUIDS = 88,
        MSG_PLAYER_REMOVED = 90,
        MSG_BEAM = 117,
        MSG_MUSIC_TRACK = 118,
        MSG_META_MUSIC_C = 119,
        MSG_META_MUSIC_D = 120,
        MSG_META_MUSIC_E = 121,
        MSG_IGNORED = 122,
        MSG_TEXTURE_ANIMATION = 130,
        MSG_SKIP_CUTSCENES = 132,
    };

    static constexpr uint32_t kMessagePoolSize = 1000;
    static constexpr uint32_t kScratchBufferSize = 1024;
    static constexpr uint32_t kFirstPlayerGuid = 1000;
    static constexpr float kClientUpdateInterval = 0.09f;
    static constexpr float kForcedClientUpdateTime = 0.1f;
    static constexpr float kRemoveMachineDelay = 5.0f;
    // The heartbeat of a pair when nobody describes it.
    static constexpr float kDefaultUpdateHeartbeat = 5.0f;

    // ---- Messages ---------------------------------------------------------------------------------
    // Null when there is no pool, the pool is empty, or the data room cannot be had. With a data pointer
    // the message points at the caller's bytes (kept valid until sent); with a size and no pointer it
    // gets its own room (the shared scratch buffer when free and large enough, else a heap block).
    static Tavik_Message* CreateMessage(uint16_t id, uint32_t size, uint16_t classification, const void* data);
    // Routes the message. With release it goes back to the pool afterwards. Routes 8, 10 and 11 that end
    // in local delivery hand the message to a nested send, which releases it whatever release says: a
    // caller that keeps its message must not use them (checked in debug builds).
    static void Send(Tavik_Message* message, bool release, bool timeStamp);
    // Back to the pool without sending.
    static void DestroyMessage(Tavik_Message* message);
    static Tavik_Message* DuplicateMessage(const Tavik_Message* message, bool shareData);
    // A copy with its own data to the destination, marked forwarded; the source is replaced unless 999.
    static void Forward(const Tavik_Message* message, uint32_t destination, uint32_t source, bool reliable);
    // Only to the machine that owns the player (999: an ordinary send). Always released.
    static void SendToSpecificMachine(Tavik_Message* message, uint32_t playerGuid);

    // ---- Life cycle and frame ---------------------------------------------------------------------
    static void Initialise(bool externalNetwork, bool server, Tavik_ProjectMessageHandler serverHandler,
                           Tavik_ProjectMessageHandler clientHandler, uint32_t localPlayers, uint32_t maxPlayers,
                           uint32_t maxMachines, const char* address);
    static void Shutdown();
    static void StartGame();
    // Delivers what the transport received (external network only).
    static void Update();
    static void BeginClientToServerUpdates();
    static void EndClientToServerUpdates();
    static void EndOfFrameUpdate();
    static void ForceClientUpdateAtEndOfFrame();
    static void FlushBufferedMessages();
    static void SetServerLANReporting(bool report);
    // A transport hands over a received message; the caller holds the queue lock. Messages from a
    // client machine are kept from creating client entities; one whose time stamp is not finite is
    // dropped (and reported), as a packed header with such a time is unreadable, and so is one stamped
    // further ahead of this machine's clock than kMaxPeerClockLead.
    static void QueueReceivedMessage(Tavik_Message* message, bool fromServerMachine);
    // How far ahead of this machine's server clock another machine's stamp may honestly be. Every
    // machine's clock restarts with the level and a client's follows the server's, so an honest stamp
    // is ahead by no more than the machines' level starts and the message's travel lie apart; a minute
    // covers a slow disc's load. A later stamp would be the newest every receiver kept (an actor's last
    // update, a physical object's health time, an interpolator's sample), and every honest message
    // after it would count as old for as long as it lies ahead.
    static constexpr float kMaxPeerClockLead = 60.0f;
    static bool IsPeerTimeStampAcceptable(float time);

    // ---- Entity callbacks ---------------------------------------------------------------------------
    // Kept across Initialise and Shutdown: they belong to whoever installed them, not to one session.
    static void SetEntityDelivery(const Tavik_Network_EntityDelivery& delivery);
    static void SetUpdateLayouts(const Tavik_Network_UpdateLayouts& layouts);
    // False when nothing took the pair.
    static bool RegisterUpdateMessage(uint16_t id, uint16_t classification);
    static float GetUpdateHeartbeat(uint16_t id, uint16_t classification);
    // Delivers to the client entity addressed by the message's source; false when nothing took it.
    static bool DeliverToClientEntity(Tavik_Message* message);

    // ---- Players and machines ---------------------------------------------------------------------
    static uint32_t GetClientID();
    static uint32_t GetPlayerGuid(uint32_t index);
    static uint32_t GetNewClientGuid(uint32_t forNewMachine);
    static int32_t GetMachineForPlayer(uint32_t playerGuid, bool includeBots);
    static bool IsWaitingForClientGuid();
    static void ResetPlayerStatus();
    static bool RemovePlayer(uint32_t playerGuid, uint32_t reason);
    static float GetLatency();
    static uint32_t GetLatencyForPlayer(uint32_t playerGuid);
    static bool IsExternalNetworkActive() { return s_bExternalNetworkActive; }
    static uint32_t GetMessagesInUse();

    // ---- The engine's handlers (routing codes 0 and 1) ----------------------------------------------
    static void ServerMessageHandler(Tavik_Message* message);
    static void ClientMessageHandler(Tavik_Message* message);

    // ---- Defined by the game ------------------------------------------------------------------------
    static bool Project_ShouldMessageBeHandledOnClient(const Tavik_Message* message);
    static bool Project_ShouldMessageBeSentToClient(const Tavik_Message* message, uint32_t playerGuid);
    static bool Project_IsBotConnected(uint32_t botGuid);
    static bool Project_RemoveBot(uint32_t botGuid);

    // ---- The transport (console half) -------------------------------------------------------------
    static void PlatformInitialise();
    static void PlatformShutdown();
    static void PlatformUpdate();
    static bool PlatformStartServer();
    static void PlatformStopServer();
    static void PlatformStartClient(const char* address);
    static void PlatformStopClient();
    // The message stays the caller's.
    static void Platform_SendMessageToServer(Tavik_Message* message);
    static void Platform_SendMessageToClientMachine(Tavik_Message* message, uint32_t machine);
    static void Platform_LockMessageQueue();
    static void Platform_UnlockMessageQueue();
    static float Platform_GetLatency();
    static uint32_t Platform_GetLatencyForPlayer(uint32_t playerGuid);
    static void Platform_EndOfFrame();
    static void Platform_StartGame();
    static void Platform_SetServerLANReporting(bool report);
    static void Platform_RemoveMachineFromGame(uint32_t machine, float delay);
    // Whether the transport handled the message itself (before the game's handler).
    static bool Platform_ClientMessageHandler(Tavik_Message* message);
    static bool Platform_ServerMessageHandler(Tavik_Message* message);
    // A stand-in for the wire: the console half hands it every message it is given to send (machine 0
    // is the server connection), so that a test can play the other machine. Null, the default: nothing
    // leaves the console. The message stays the router's.
    using Platform_Loopback = void (*)(const Tavik_Message* message, uint32_t machine);
    static void Platform_SetLoopback(Platform_Loopback loopback);

    // ---- State --------------------------------------------------------------------------------------
    static Tavik_Network_MessagePool* s_pxMessagePool;
    static bool s_bServer;
    static bool s_bExternalNetworkActive;
    static bool s_bDedicatedServer;
    static bool s_bIsPlayingOnInternet;
    static bool s_bReadyForMessages;
    static bool s_bReceivedValidClientGuids;
    static bool s_bWaitingForConnection;
    static bool s_bConnectionOkay;
    static uint32_t s_eReasonForDisconnection;
    static uint32_t s_uNumberOfPlayers;
    static uint32_t s_uMaxNumberOfPlayers;
    static uint32_t* s_pxPlayerInfo;
    static uint32_t s_uMaxNumberOfMachines;
    static uint32_t s_uNumberOfMachines;
    static Tavik_Network_ClientMachineStatus* s_pxClientMachineStatus;
    static Tavik_Network_MachineHandleList* s_pxClientMachineHandleList;
    static uint32_t s_uNextClientGuid;
    static uint32_t s_uInitialClientGuid;
    static uint32_t s_uNextGuidForNewClients;
    static Tavik_ProjectMessageHandler s_pfnProject_ServerMessageHandler;
    static Tavik_ProjectMessageHandler s_pfnProject_ClientMessageHandler;
    static float s_fTimeSinceLastClientUpdates;
    static Tavik_Network_MessageBufferManager* s_pxMsgBuffManager;
    static Tavik_Network_EntityDelivery s_xEntityDelivery;
    static Tavik_Network_UpdateLayouts s_xUpdateLayouts;

private:
    // The pool (Tavik_Network_Pool.cpp). Without memory for it there is no pool, and every create fails.
    static void CreateMessagePool();
    static void DestroyMessagePool();
    static void ReleaseMessage(Tavik_Message* message);
    // Send's half for the routing codes 0 to 11 (the message's time is already stamped).
    [[gnu::noinline]] static void SendByRoutingCode(Tavik_Message* message, bool release);
    static void SendToServerConnection(Tavik_Message* message);
    static void SendToRemoteMachines(Tavik_Message* message);
    static void AddToMachineBuffer(Tavik_Message* message, uint32_t machine);
    static bool MachineOwnsPlayer(uint32_t machine, uint32_t playerGuid);
};

// The shared scratch room for message data, and the message that holds it (null while free).
extern uint8_t g_acMessageDataBuffer[Tavik_Network::kScratchBufferSize];
extern uint8_t* g_pMessageData;
// Test switch: messages to routing code 2 skip the local client entity.
extern bool ravid_bTestNetMsgSystem;
