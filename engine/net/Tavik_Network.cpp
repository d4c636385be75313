/*
 * Moves messages between the entities and handlers of this machine and those of other machines.
 * Send stamps a message and routes it by its destination: an entity GUID goes to the entity or
 * towards the server, a routing code goes through the table in SendByRoutingCode. What is bound
 * for another machine is packed into that machine's normal or reliable buffer, which leaves when
 * it is full or when EndOfFrameUpdate flushes it. Incoming messages wait in a queue until Update
 * passes them through the same Send. Initialise has to run first, because the pool, machine
 * records and buffers it creates are shared by the rest.
 */
#include "engine/net/Tavik_Network.h"

#include <cassert>
#include <cmath>
#include <new>

#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_MessagePacking.h"
#include "engine/net/Tavik_Msg_PlayerRemoved.h"
#include "engine/net/Tavik_NetMsg_System.h"

bool Tavik_Network::s_bServer{};
bool Tavik_Network::s_bExternalNetworkActive{};
bool Tavik_Network::s_bDedicatedServer{};
bool Tavik_Network::s_bIsPlayingOnInternet{};
bool Tavik_Network::s_bReadyForMessages{};
bool Tavik_Network::s_bReceivedValidClientGuids{};
bool Tavik_Network::s_bWaitingForConnection{};
bool Tavik_Network::s_bConnectionOkay{};
uint32_t Tavik_Network::s_eReasonForDisconnection{};
uint32_t Tavik_Network::s_uNumberOfPlayers{};
uint32_t Tavik_Network::s_uMaxNumberOfPlayers{};
uint32_t* Tavik_Network::s_pxPlayerInfo{};
uint32_t Tavik_Network::s_uMaxNumberOfMachines{};
uint32_t Tavik_Network::s_uNumberOfMachines{};
Tavik_Network_ClientMachineStatus* Tavik_Network::s_pxClientMachineStatus{};
Tavik_Network_MachineHandleList* Tavik_Network::s_pxClientMachineHandleList{};
uint32_t Tavik_Network::s_uNextClientGuid = Tavik_Message::kGuidNone;
uint32_t Tavik_Network::s_uInitialClientGuid = Tavik_Message::kGuidNone;
uint32_t Tavik_Network::s_uNextGuidForNewClients = Tavik_Message::kGuidNone;
Tavik_ProjectMessageHandler Tavik_Network::s_pfnProject_ServerMessageHandler{};
Tavik_ProjectMessageHandler Tavik_Network::s_pfnProject_ClientMessageHandler{};
float Tavik_Network::s_fTimeSinceLastClientUpdates{};
Tavik_Network_MessageBufferManager* Tavik_Network::s_pxMsgBuffManager{};
Tavik_Network_EntityDelivery Tavik_Network::s_xEntityDelivery;
Tavik_Network_UpdateLayouts Tavik_Network::s_xUpdateLayouts;

// While this is set, the routing table skips the local client entity for ROUTE_CLIENT_ENTITY; the
// copies for remote machines are still sent.
bool ravid_bTestNetMsgSystem{};

namespace {

constexpr uint32_t kGuidNone = Tavik_Message::kGuidNone;

// Messages received from the transport, waiting for the next Update.
struct QueuedMessage {
    // Owned by the node until Update hands it to Send or FreeMessageQueue destroys it.
    Tavik_Message* m_pxMessage;
    QueuedMessage* m_pxNext;
};
// Head and tail of a list kept in order of arrival. They must be cleared together, because
// QueueReceivedMessage looks at the tail alone to decide whether the list is empty.
QueuedMessage* g_pxMessageQueue{};
QueuedMessage* g_pxMessageQueueLast{};

// A buffer that holds one message sends it as itself: the message is rebuilt from its packed header,
// pointing at the data behind it. Null when the header cannot be read back.
Tavik_Message* UnpackSingleMessage(const uint8_t* buffer, uint32_t size) {
    Tavik_MessageHeader header;
    const uint8_t* const data = Tavik_MessagePacking::UnpackBufferToMessageHeader(buffer, size, header);
    if (data == nullptr) {
        return nullptr;
    }
    Tavik_Message* const message = Tavik_Network::CreateMessage(header.m_usID, header.m_uDataLength,
                                                                header.m_usClassification, data);
    if (message != nullptr) {
        // The message flags are not restored here, so Flush sets the reliable flag again from the
        // buffer's own setting.
        message->m_uDestination = header.m_uDestination;
        message->m_uSource = header.m_uSource;
        message->m_fTime = header.m_fTime;
    }
    return message;
}

// A callback that has not been installed counts as not delivered, so routing works before the
// entity side has registered itself.
bool Deliver(Tavik_Network_EntityDelivery::DeliverFunction deliver, Tavik_Message* message) {
    return deliver != nullptr && deliver(message);
}

// finishCycle is true in the frame whose updates are about to be sent and false in the frames
// between, when the entities are asked but the cycle stays open.
void GetClientUpdates(bool finishCycle) {
    if (Tavik_Network::s_xEntityDelivery.m_pfnGetClientUpdates != nullptr) {
        Tavik_Network::s_xEntityDelivery.m_pfnGetClientUpdates(finishCycle);
    }
}

void FreeMessageQueue() {
    while (g_pxMessageQueue != nullptr) {
        QueuedMessage* const node = g_pxMessageQueue;
        g_pxMessageQueue = node->m_pxNext;
        Tavik_Network::DestroyMessage(node->m_pxMessage);
        delete node;
    }
    g_pxMessageQueueLast = nullptr;
}

}  // namespace

// ---- Machines ---------------------------------------------------------------------------------------

bool Tavik_Network_ClientMachineStatus::HasPlayer(uint32_t playerGuid) const {
    // The second bound keeps the scan within kMaxPlayers entries whatever the count says.
    for (uint32_t index = 0; index < m_uPlayerCount && index < kMaxPlayers; ++index) {
        if (m_auPlayerGuids[index] == playerGuid) {
            return true;
        }
    }
    return false;
}

// A GUID beyond the capacity is ignored. Initialise sets the capacity of machine 0 to the number
// of local players, capped at kMaxPlayers. Duplicates are not looked for, so callers add each GUID
// once.
void Tavik_Network_ClientMachineStatus::AddPlayer(uint32_t playerGuid) {
    if (m_uPlayerCount < m_uPlayerCapacity && m_uPlayerCount < kMaxPlayers) {
        m_auPlayerGuids[m_uPlayerCount++] = playerGuid;
    }
}

// The array is split in two: the first m_uCount handles are in use and the rest are free.
// Allocating moves the border up by one and returns the handle it passed, or -1 when none is free.
int32_t Tavik_Network_MachineHandleList::Allocate() {
    return m_uCount < m_uCapacity ? m_piHandles[m_uCount++] : -1;
}

// Swaps the handle with the last one in use and moves the border down, so no handle is lost. With
// 0, 1, 2 in use, releasing 1 leaves 0, 2 in use and 1 first among the free ones, so the next
// Allocate returns 1. The order of handles in use is therefore not stable. An unknown handle
// changes nothing.
void Tavik_Network_MachineHandleList::Release(int32_t handle) {
    for (uint32_t index = 0; index < m_uCount; ++index) {
        if (m_piHandles[index] == handle) {
            m_piHandles[index] = m_piHandles[m_uCount - 1];
            m_piHandles[m_uCount - 1] = handle;
            --m_uCount;
            return;
        }
    }
}

// ---- Machine buffers --------------------------------------------------------------------------------

void Tavik_Network_MessageBuffer::AddMessage(Tavik_Message* message) {
    if (message == nullptr) {
        return;
    }
    // Index 0 is the connection to the server and is not filtered; the buffers from 1 up lead to
    // client machines.
    if (m_uMachineIndex >= 1) {
        // A client machine gets the message only when the game wants one of its players to have it.
        bool wanted = false;
        // Without a status record, or for a machine with no players yet, wanted stays false and
        // the message is not sent there.
        if (Tavik_Network::s_pxClientMachineStatus != nullptr &&
            m_uMachineIndex < Tavik_Network::s_uMaxNumberOfMachines) {
            const Tavik_Network_ClientMachineStatus& status = Tavik_Network::s_pxClientMachineStatus[m_uMachineIndex];
            for (uint32_t index = 0; index < status.m_uPlayerCount && !wanted; ++index) {
                wanted = Tavik_Network::Project_ShouldMessageBeSentToClient(message, status.m_auPlayerGuids[index]);
            }
        }
        if (!wanted) {
            return;
        }
    }
    // Off the main thread the buffer is not touched at all; a message too big for a buffer goes alone,
    // and so does one whose id, classification or GUIDs the packed header cannot express.
    if (!Tavik_Core::Platform_IsMainThread() || message->m_uSize + kHeaderAllowance > kCapacity ||
        !Tavik_MessagePacking::CanPackMessage(message)) {
        // This path sends at once, ahead of anything still waiting in the buffer. The message
        // stays with the caller here as on the buffered path, where its contents are packed into
        // m_auData.
        if (m_uMachineIndex == 0) {
            Tavik_Network::Platform_SendMessageToServer(message);
        } else {
            Tavik_Network::Platform_SendMessageToClientMachine(message, m_uMachineIndex);
        }
        return;
    }
    uint32_t written =
        Tavik_MessagePacking::PackMessageToBuffer(m_auData + m_uBytesUsed, kCapacity - m_uBytesUsed, message);
    // Zero means that nothing was packed. The buffer is then sent off and the message tried again
    // from its start, with the whole capacity to itself.
    if (written == 0) {
        Flush();
        written = Tavik_MessagePacking::PackMessageToBuffer(m_auData, kCapacity, message);
    }
    if (written == 0) {
        return;
    }
    // The counters move only after a successful pack, so m_uBytesUsed and m_uMessageCount always
    // describe whole messages.
    m_uBytesUsed += written;
    ++m_uMessageCount;
}

// Sends the buffer's contents as one platform message and empties it. A single message avoids the
// package wrapper; if its header cannot be read back, it goes as a package of one.
void Tavik_Network_MessageBuffer::Flush() {
    if (m_uMessageCount == 0) {
        return;
    }
    Tavik_Message* message = nullptr;
    if (m_uMessageCount == 1) {
        message = UnpackSingleMessage(m_auData, m_uBytesUsed);
    }
    if (message == nullptr) {
        // Several messages travel as one package pointing at the buffer.
        message = Tavik_Network::CreateMessage(Tavik_Network::MSG_PACKED_MESSAGES, m_uBytesUsed, 0, m_auData);
        if (message != nullptr) {
            message->m_uSource = Tavik_Network::s_bServer ? 0 : 1;
        }
    }
    if (message != nullptr) {
        // The flag is set on the outer message, so everything inside a package is sent in the way
        // the buffer stands for.
        if (m_bReliable) {
            message->m_uFlags |= Tavik_Message::kFlagReliable;
        }
        if (m_uMachineIndex == 0) {
            Tavik_Network::Platform_SendMessageToServer(message);
        } else {
            Tavik_Network::Platform_SendMessageToClientMachine(message, m_uMachineIndex);
        }
        // The message points into m_auData, so it has to be gone before the counters are reset and
        // new messages overwrite those bytes.
        Tavik_Network::DestroyMessage(message);
    }
    // Reset even when no message could be created, so the contents are not tried again at the next
    // flush.
    m_uBytesUsed = 0;
    m_uMessageCount = 0;
}

// ---- Messages ---------------------------------------------------------------------------------------

void Tavik_Network::Forward(const Tavik_Message* message, uint32_t destination, uint32_t source, bool reliable) {
    // Works on a duplicate, so the original stays untouched and with its owner. Send stamps the
    // copy with the current time and releases it.
    Tavik_Message* const copy = DuplicateMessage(message, false);
    if (copy == nullptr) {
        return;
    }
    copy->m_uDestination = destination;
    copy->m_uFlags |= Tavik_Message::kFlagForwarded;
    // kGuidNone as the source keeps the sender of the original message.
    if (source != kGuidNone) {
        copy->m_uSource = source;
    }
    if (reliable) {
        copy->m_uFlags |= Tavik_Message::kFlagReliable;
    }
    Send(copy, true, true);
}

// Takes the message over on each path, so the caller must not use it afterwards. With kGuidNone as
// player it is routed by its own destination; otherwise the destination plays no part in choosing
// the machine.
void Tavik_Network::SendToSpecificMachine(Tavik_Message* message, uint32_t playerGuid) {
    if (message == nullptr) {
        return;
    }
    if (playerGuid == kGuidNone) {
        Send(message, true, true);
        return;
    }
    // Bots are left out of the search. A result of -1, which a client always gets, means the
    // message is released without being delivered.
    const int32_t machine = GetMachineForPlayer(playerGuid, false);
    message->m_fTime = Tavik_Timers::s_fServerAbsoluteTime;
    if (machine == 0) {
        DeliverToClientEntity(message);
    } else if (machine > 0) {
        AddToMachineBuffer(message, static_cast<uint32_t>(machine));
    }
    ReleaseMessage(message);
}

// ---- Routing ----------------------------------------------------------------------------------------

bool Tavik_Network::MachineOwnsPlayer(uint32_t machine, uint32_t playerGuid) {
    return s_pxClientMachineStatus != nullptr && machine < s_uMaxNumberOfMachines &&
           s_pxClientMachineStatus[machine].HasPlayer(playerGuid);
}

// Without buffers, as when there is no external network, or with an index beyond them, the message
// is ignored. Reliable and normal messages for one machine wait in different buffers, so they can
// leave in another order than they were sent in.
void Tavik_Network::AddToMachineBuffer(Tavik_Message* message, uint32_t machine) {
    if (s_pxMsgBuffManager == nullptr || machine >= s_pxMsgBuffManager->m_uMachineCount) {
        return;
    }
    const bool reliable = (message->m_uFlags & Tavik_Message::kFlagReliable) != 0;
    (reliable ? s_pxMsgBuffManager->m_pxReliable : s_pxMsgBuffManager->m_pxNormal)[machine].AddMessage(message);
}

void Tavik_Network::SendToServerConnection(Tavik_Message* message) {
    if ((message->m_uFlags & Tavik_Message::kFlagReliable) == 0 && Tavik_NetMsg_System::AddTavikMessage(message) != 0) {
        return;
    }
    AddToMachineBuffer(message, 0);
}

void Tavik_Network::SendToRemoteMachines(Tavik_Message* message) {
    if (s_pxClientMachineHandleList == nullptr) {
        return;
    }
    // Handle 0 is this machine, so only handles above it get a copy in their buffer. Walking
    // downwards also tolerates a Release of the current handle, since the one swapped into its
    // place has already been visited.
    for (uint32_t index = s_pxClientMachineHandleList->m_uCount; index-- > 0;) {
        const int32_t machine = s_pxClientMachineHandleList->m_piHandles[index];
        if (machine > 0) {
            AddToMachineBuffer(message, static_cast<uint32_t>(machine));
        }
    }
}

// With release set, Send takes the message over and the caller must not touch it again. With
// timeStamp false the existing stamp stays: Update relies on this to keep the sender's time, and
// nested sends to keep the one already set.
void Tavik_Network::Send(Tavik_Message* message, bool release, bool timeStamp) {
    if (message == nullptr) {
        return;
    }
    if (timeStamp) {
        message->m_fTime = Tavik_Timers::s_fServerAbsoluteTime;
    }
    // Most messages name an entity. They are routed here, so that the routing codes' table, with the
    // registers and stack it needs, is entered only by messages that carry a code.
    if (message->m_uDestination >= ROUTE_COUNT) {
        if (s_bServer) {
            Deliver(s_xEntityDelivery.m_pfnDeliverToServerEntity, message);
        } else {
            SendToServerConnection(message);
        }
        if (release) {
            ReleaseMessage(message);
        }
        return;
    }
    SendByRoutingCode(message, release);
}

// Several routes rewrite m_uDestination before passing the message on, because the receiving
// machine runs this same table and must take the branch meant for it. A caller that keeps its
// message gets it back with the rewritten destination and must set it again before another send.
void Tavik_Network::SendByRoutingCode(Tavik_Message* message, bool release) {
    const bool clientRuns = s_pfnProject_ClientMessageHandler != nullptr;
    const uint32_t source = message->m_uSource;
    // Set when a nested send has taken the message over (and released it).
    bool handedOn = false;

    switch (message->m_uDestination) {
        case ROUTE_SERVER:
            if (s_bServer) {
                ServerMessageHandler(message);
            } else if (s_bExternalNetworkActive) {
                SendToServerConnection(message);
            }
            break;
        case ROUTE_CLIENT:
            ClientMessageHandler(message);
            break;
        case ROUTE_CLIENT_ENTITY:
            if (clientRuns && !ravid_bTestNetMsgSystem) {
                DeliverToClientEntity(message);
            }
            if (s_bServer && s_bExternalNetworkActive) {
                SendToRemoteMachines(message);
            }
            break;
        case ROUTE_MACHINE_OF_PLAYER:
            if (s_bServer) {
                // The source names the player whose machine is wanted. For player P on machine 2,
                // the message leaves with ROUTE_LOCAL_PLAYER_ENTITY, and machine 2 then delivers
                // it to P through the next case. For a player on machine 0 that step is done right
                // here.
                const int32_t machine = GetMachineForPlayer(source, false);
                if (machine == 0) {
                    message->m_uDestination = source;
                    Deliver(s_xEntityDelivery.m_pfnDeliverToPlayerEntity, message);
                } else if (machine > 0) {
                    message->m_uDestination = ROUTE_LOCAL_PLAYER_ENTITY;
                    AddToMachineBuffer(message, static_cast<uint32_t>(machine));
                }
            } else {
                SendToServerConnection(message);
            }
            break;
        case ROUTE_LOCAL_PLAYER_ENTITY:
            message->m_uDestination = source;
            Deliver(s_xEntityDelivery.m_pfnDeliverToPlayerEntity, message);
            break;
        case ROUTE_ALL_PLAYERS:
            // The destination is left as it is for the remote machines. They are not servers, so
            // on arrival they deliver to their own players and send nothing further.
            Deliver(s_xEntityDelivery.m_pfnDeliverToAllPlayers, message);
            if (s_bServer && s_bExternalNetworkActive) {
                SendToRemoteMachines(message);
            }
            break;
        case ROUTE_OTHER_PLAYERS:
            Deliver(s_xEntityDelivery.m_pfnDeliverToOtherPlayers, message);
            if (s_bServer && s_bExternalNetworkActive) {
                SendToRemoteMachines(message);
            }
            break;
        case ROUTE_SERVER_AND_ALL_CLIENTS:
        case ROUTE_ALL_CLIENTS:
            // The destination is changed before the handler is called, so the server handler sees
            // an ordinary server message.
            if (message->m_uDestination == ROUTE_SERVER_AND_ALL_CLIENTS) {
                message->m_uDestination = ROUTE_SERVER;
                ServerMessageHandler(message);
            }
            message->m_uDestination = ROUTE_CLIENT;
            // The remote copies are packed before the local delivery, because the nested Send
            // below releases the message. It now carries ROUTE_CLIENT, so that Send leads to the
            // client handler.
            SendToRemoteMachines(message);
            if (clientRuns) {
                Send(message, true, false);
                handedOn = true;
            }
            break;
        case ROUTE_REMOTE_CLIENTS:
            message->m_uDestination = ROUTE_CLIENT;
            if (s_bExternalNetworkActive) {
                SendToRemoteMachines(message);
            }
            break;
        case ROUTE_CLIENTS_BUT_OWNER:
            message->m_uDestination = ROUTE_CLIENT;
            if (s_pxClientMachineHandleList != nullptr) {
                for (uint32_t index = s_pxClientMachineHandleList->m_uCount; index-- > 0;) {
                    const int32_t machine = s_pxClientMachineHandleList->m_piHandles[index];
                    // The source is the owning player. Its machine is left out here when it is
                    // remote and by the check on machine 0 below when it is this one.
                    if (machine > 0 && !MachineOwnsPlayer(static_cast<uint32_t>(machine), source)) {
                        AddToMachineBuffer(message, static_cast<uint32_t>(machine));
                    }
                }
            }
            if (clientRuns && !MachineOwnsPlayer(0, source)) {
                Send(message, true, false);
                handedOn = true;
            }
            break;
        case ROUTE_OWNER_ONLY:
            message->m_uDestination = ROUTE_CLIENT;
            if (s_pxClientMachineHandleList != nullptr) {
                for (uint32_t index = s_pxClientMachineHandleList->m_uCount; index-- > 0;) {
                    const int32_t machine = s_pxClientMachineHandleList->m_piHandles[index];
                    if (machine < 0 || !MachineOwnsPlayer(static_cast<uint32_t>(machine), source)) {
                        continue;
                    }
                    if (machine == 0) {
                        // For machine 0 the destination is now ROUTE_CLIENT, so the nested Send
                        // ends in the local client handler and releases the message; a remote
                        // owner only gets a packed copy, and the message remains to be released
                        // below.
                        Send(message, true, false);
                        handedOn = true;
                    } else {
                        AddToMachineBuffer(message, static_cast<uint32_t>(machine));
                    }
                    // Leaves the loop, not the switch: the first machine that has the player is
                    // the only one to get the message.
                    break;
                }
            }
            break;
        default:
            // Send routes the entity GUIDs itself.
            break;
    }

    if (handedOn) {
        // The nested send has released the message: a caller that meant to keep it has lost it.
        assert(release && "routes 8, 10 and 11 release the message they deliver locally");
        return;
    }
    if (release) {
        ReleaseMessage(message);
    }
}

// ---- Life cycle and frame ---------------------------------------------------------------------------

void Tavik_Network::Initialise(bool externalNetwork, bool server, Tavik_ProjectMessageHandler serverHandler,
                               Tavik_ProjectMessageHandler clientHandler, uint32_t localPlayers, uint32_t maxPlayers,
                               uint32_t maxMachines, const char* address) {
    if (s_pxMessagePool != nullptr) {
        // A new set-up replaces the old one whole.
        Shutdown();
    }
    s_bReadyForMessages = false;
    s_bReceivedValidClientGuids = false;
    FreeMessageQueue();
    s_uNumberOfMachines = 0;
    s_eReasonForDisconnection = 0;
    s_uNumberOfPlayers = localPlayers;

    if (server) {
        // With two local players and a first GUID F, the local counter starts at F and the counter
        // for new machines at F + 2, so the GUIDs recorded for the local players below are not
        // handed to a joining machine.
        s_uNextClientGuid = kFirstPlayerGuid;
        s_uInitialClientGuid = kFirstPlayerGuid;
        s_uNextGuidForNewClients = kFirstPlayerGuid + localPlayers;
    } else {
        s_uNextClientGuid = kGuidNone;
        s_uInitialClientGuid = kGuidNone;
        s_uNextGuidForNewClients = kGuidNone;
    }
    s_bExternalNetworkActive = externalNetwork;
    s_bServer = server;
    s_bDedicatedServer = localPlayers == 0;

    // A dedicated server needs a handle for itself on top of the client machines: a maxMachines of
    // 8 gives 9 slots with a dedicated server and 8 when the server also plays. Without an
    // external network there is just this machine.
    s_uMaxNumberOfMachines = externalNetwork ? maxMachines + (s_bDedicatedServer ? 1u : 0u) : 1u;
    if (s_uMaxNumberOfMachines == 0) {
        s_uMaxNumberOfMachines = 1;  // this machine always has handle 0
    }
    s_uMaxNumberOfPlayers = maxPlayers;
    s_pxPlayerInfo = maxPlayers > 0 ? new (std::nothrow) uint32_t[maxPlayers] : nullptr;
    if (s_pxPlayerInfo != nullptr) {
        for (uint32_t index = 0; index < maxPlayers; ++index) {
            // kGuidNone marks a slot without a player, and GetPlayerGuid returns it as it stands.
            s_pxPlayerInfo[index] = kGuidNone;
        }
    }

    // The pool also serves as the sign that the network is set up: Update, GetMachineForPlayer and
    // GetLatency do nothing useful while s_pxMessagePool is null.
    CreateMessagePool();

    s_pxClientMachineStatus = new (std::nothrow) Tavik_Network_ClientMachineStatus[s_uMaxNumberOfMachines];
    s_pxClientMachineHandleList = new (std::nothrow) Tavik_Network_MachineHandleList;
    if (s_pxClientMachineHandleList != nullptr) {
        s_pxClientMachineHandleList->m_piHandles = new (std::nothrow) int32_t[s_uMaxNumberOfMachines];
        if (s_pxClientMachineHandleList->m_piHandles != nullptr) {
            s_pxClientMachineHandleList->m_uCapacity = s_uMaxNumberOfMachines;
            for (uint32_t index = 0; index < s_uMaxNumberOfMachines; ++index) {
                // The handles start out in ascending order, so the first Allocate below returns 0.
                // The rest of the code counts on handle 0 being this machine.
                s_pxClientMachineHandleList->m_piHandles[index] = static_cast<int32_t>(index);
            }
        }
        const int32_t thisMachine = s_pxClientMachineHandleList->Allocate();
        if (thisMachine == 0 && s_pxClientMachineStatus != nullptr) {
            // Must be set before the server adds its local players further down, since AddPlayer
            // refuses GUIDs beyond the capacity.
            s_pxClientMachineStatus[0].m_uPlayerCapacity =
                localPlayers < Tavik_Network_ClientMachineStatus::kMaxPlayers ? localPlayers
                                                                              : Tavik_Network_ClientMachineStatus::kMaxPlayers;
            ++s_uNumberOfMachines;
        }
    }

    if (server) {
        for (uint32_t index = 0; index < localPlayers; ++index) {
            const uint32_t guid = kFirstPlayerGuid + index;
            if (s_pxClientMachineStatus != nullptr) {
                s_pxClientMachineStatus[0].AddPlayer(guid);
            }
            // There may be more local players than maxPlayers, so the index is checked against the
            // size of the array.
            if (s_pxPlayerInfo != nullptr && index < maxPlayers) {
                s_pxPlayerInfo[index] = guid;
            }
        }
    }

    s_pfnProject_ServerMessageHandler = serverHandler;
    s_pfnProject_ClientMessageHandler = clientHandler;

    if (externalNetwork) {
        // Comes after s_bServer and s_uMaxNumberOfMachines are set, since the slots created there
        // depend on both.
        Tavik_NetMsg_System::Initialise();
        // A client talks to one machine only: the server.
        const uint32_t machines = server ? s_uMaxNumberOfMachines : 1u;
        Tavik_Network_MessageBufferManager* const manager = new (std::nothrow) Tavik_Network_MessageBufferManager;
        if (manager != nullptr) {
            manager->m_pxNormal = new (std::nothrow) Tavik_Network_MessageBuffer[machines];
            manager->m_pxReliable = new (std::nothrow) Tavik_Network_MessageBuffer[machines];
            if (manager->m_pxNormal != nullptr && manager->m_pxReliable != nullptr) {
                // The count is raised only once both arrays exist, because AddToMachineBuffer and
                // FlushBufferedMessages use it as the bound for both. The manager is stored in
                // either case, so Shutdown can free whatever was allocated.
                manager->m_uMachineCount = machines;
                for (uint32_t index = 0; index < machines; ++index) {
                    manager->m_pxNormal[index].m_uMachineIndex = index;
                    manager->m_pxReliable[index].m_uMachineIndex = index;
                    manager->m_pxReliable[index].m_bReliable = true;
                }
            }
            s_pxMsgBuffManager = manager;
        }
        PlatformInitialise();
        if (server) {
            PlatformStartServer();
        } else {
            // Both flags are set before the platform client starts, so a connection reported
            // during that call is not overwritten.
            s_bWaitingForConnection = true;
            s_bConnectionOkay = false;
            PlatformStartClient(address);
        }
    }
    // A server has nobody to wait for and counts as connected from the start, with or without an
    // external network.
    if (server) {
        s_bWaitingForConnection = false;
        s_bConnectionOkay = true;
    }
}

void Tavik_Network::Shutdown() {
    s_bReadyForMessages = false;
    if (s_bExternalNetworkActive) {
        // Flushing comes first because it creates messages and sends them through the platform
        // layer, both of which are torn down below.
        FlushBufferedMessages();
        Tavik_NetMsg_System::Shutdown();
        if (s_bServer) {
            PlatformStopServer();
        } else {
            PlatformStopClient();
        }
        PlatformShutdown();
    }
    // Queued messages are destroyed while the pool still exists; the pool goes next.
    FreeMessageQueue();
    DestroyMessagePool();
    delete[] s_pxPlayerInfo;
    s_pxPlayerInfo = nullptr;
    delete[] s_pxClientMachineStatus;
    s_pxClientMachineStatus = nullptr;
    if (s_pxClientMachineHandleList != nullptr) {
        delete[] s_pxClientMachineHandleList->m_piHandles;
        delete s_pxClientMachineHandleList;
        s_pxClientMachineHandleList = nullptr;
    }
    if (s_pxMsgBuffManager != nullptr) {
        delete[] s_pxMsgBuffManager->m_pxNormal;
        delete[] s_pxMsgBuffManager->m_pxReliable;
        delete s_pxMsgBuffManager;
        // Cleared as well as freed, because AddToMachineBuffer and FlushBufferedMessages test this
        // pointer to tell whether there are buffers.
        s_pxMsgBuffManager = nullptr;
    }
    s_pfnProject_ServerMessageHandler = nullptr;
    s_pfnProject_ClientMessageHandler = nullptr;
}

void Tavik_Network::StartGame() {
    // Makes the first EndOfFrameUpdate of the game send its updates instead of waiting out a whole
    // interval.
    ForceClientUpdateAtEndOfFrame();
    if (!s_bServer) {
        // A client blocks here until its GUIDs have arrived. It has to receive messages and
        // advance the timer itself, since the normal frame does not run meanwhile.
        while (!s_bReceivedValidClientGuids) {
            Update();
            Tavik_Timers::HandlePrimaryTimer();
        }
    }
    s_bReadyForMessages = true;
    Platform_StartGame();
}

// Only a lead over the local server clock is limited. An old stamp passes, as a message may simply
// have been delayed on its way.
bool Tavik_Network::IsPeerTimeStampAcceptable(float time) {
    return std::isfinite(time) && time <= Tavik_Timers::s_fServerAbsoluteTime + kMaxPeerClockLead;
}

// Takes the message over: it ends up in the queue or is destroyed, also when the node cannot be
// allocated.
void Tavik_Network::QueueReceivedMessage(Tavik_Message* message, bool fromServerMachine) {
    if (message == nullptr) {
        return;
    }
    // The time stamp comes from another machine, as the packed header's does when one was read: one that is
    // not a number or infinite would reach the server clock and the pose interpolators, and one from far
    // ahead would hold back every receiver that keeps the newest stamp it saw.
    if (!IsPeerTimeStampAcceptable(message->m_fTime)) {
        Tavik_MessageData::Report(
            {message->m_usID, message->m_usClassification, message->m_uSource, "message time stamp"});
        DestroyMessage(message);
        return;
    }
    QueuedMessage* const node = new (std::nothrow) QueuedMessage{message, nullptr};
    if (node == nullptr) {
        DestroyMessage(message);
        return;
    }
    // The origin is derived from the connection the message came by, not from anything the sender
    // wrote into it.
    message->m_uOrigin = fromServerMachine ? Tavik_Message::ORIGIN_SERVER_MACHINE : Tavik_Message::ORIGIN_CLIENT_MACHINE;
    if (g_pxMessageQueueLast != nullptr) {
        g_pxMessageQueueLast->m_pxNext = node;
    } else {
        g_pxMessageQueue = node;
    }
    g_pxMessageQueueLast = node;
}

void Tavik_Network::Update() {
    if (s_pxMessagePool == nullptr || !s_bExternalNetworkActive) {
        return;
    }
    PlatformUpdate();
    Platform_LockMessageQueue();
    if (!s_bServer && g_pxMessageQueue != nullptr) {
        // The server's clock is taken from the earliest message that can be trusted to be on time.
        const bool synchronised = Tavik_Timers::HasServerAbsoluteTimeBeenSynchronised();
        bool found = false;
        float smallest = 0.0f;
        for (const QueuedMessage* node = g_pxMessageQueue; node != nullptr; node = node->m_pxNext) {
            const Tavik_Message* const queued = node->m_pxMessage;
            const bool reliable = (queued->m_uFlags & Tavik_Message::kFlagReliable) != 0;
            // Reliable messages may arrive late after being sent again, so they count only until
            // the clock has been synchronised once. With a reliable message stamped 5.0 and a
            // normal one stamped 5.2, the first synchronisation takes 5.0 and later ones 5.2. If
            // only reliable messages wait after that, the clock is left alone.
            if ((!reliable || !synchronised) && (!found || queued->m_fTime < smallest)) {
                smallest = queued->m_fTime;
                found = true;
            }
        }
        if (found) {
            Tavik_Timers::UpdateServerAbsoluteTime(smallest, GetLatency(), false);
        }
    }
    // The list is detached before anything is delivered, so a message queued while a handler runs
    // starts a new list and waits for the next Update.
    QueuedMessage* node = g_pxMessageQueue;
    g_pxMessageQueue = nullptr;
    g_pxMessageQueueLast = nullptr;
    while (node != nullptr) {
        QueuedMessage* const next = node->m_pxNext;
        // Send releases the message but not the node, and the stamp of the sending machine is
        // kept.
        Send(node->m_pxMessage, true, false);
        delete node;
        node = next;
    }
    Platform_UnlockMessageQueue();
}

void Tavik_Network::BeginClientToServerUpdates() {}

void Tavik_Network::EndClientToServerUpdates() {}

// Frame times add up until kClientUpdateInterval is reached. With an interval of 0.1 and frames of
// 0.03, the fourth frame reaches 0.12 and sends; the sum restarts at 0, so the extra 0.02 is not
// carried over. In the frames between, a server still collects entity updates into the open cycle.
void Tavik_Network::EndOfFrameUpdate() {
    s_fTimeSinceLastClientUpdates += Tavik_Timers::s_fFrameTime;
    if (s_fTimeSinceLastClientUpdates >= kClientUpdateInterval) {
        s_fTimeSinceLastClientUpdates = 0.0f;
        if (s_bServer) {
            if (s_bExternalNetworkActive) {
                // The order matters: the cycle must be open before the entities offer their
                // updates, and SendUpdate closes it once they are done.
                Tavik_NetMsg_System::BeginUpdate();
            }
            GetClientUpdates(true);
            if (s_bExternalNetworkActive) {
                Tavik_NetMsg_System::SendUpdate();
            }
        }
        if (s_bExternalNetworkActive) {
            // Comes after SendUpdate, so whatever that put into the buffers leaves in the same
            // frame. Clients flush here too, so buffered messages can wait up to an interval.
            FlushBufferedMessages();
        }
    } else if (s_bServer) {
        if (s_bExternalNetworkActive) {
            Tavik_NetMsg_System::BeginUpdate();
        }
        GetClientUpdates(false);
    }
    Platform_EndOfFrame();
}

// Sends nothing itself: it only raises the sum that the next EndOfFrameUpdate compares with the
// interval.
void Tavik_Network::ForceClientUpdateAtEndOfFrame() { s_fTimeSinceLastClientUpdates = kForcedClientUpdateTime; }

void Tavik_Network::FlushBufferedMessages() {
    if (s_pxMsgBuffManager == nullptr) {
        return;
    }
    for (uint32_t machine = 0; machine < s_pxMsgBuffManager->m_uMachineCount; ++machine) {
        // For each machine the normal buffer leaves before the reliable one; empty buffers send
        // nothing.
        s_pxMsgBuffManager->m_pxNormal[machine].Flush();
        s_pxMsgBuffManager->m_pxReliable[machine].Flush();
    }
}

void Tavik_Network::SetServerLANReporting(bool report) { Platform_SetServerLANReporting(report); }

// ---- Entity callbacks -------------------------------------------------------------------------------

void Tavik_Network::SetEntityDelivery(const Tavik_Network_EntityDelivery& delivery) { s_xEntityDelivery = delivery; }

void Tavik_Network::SetUpdateLayouts(const Tavik_Network_UpdateLayouts& layouts) { s_xUpdateLayouts = layouts; }

bool Tavik_Network::RegisterUpdateMessage(uint16_t id, uint16_t classification) {
    // Without an installed layout callback, the answer is false and the message has no registered
    // layout.
    return s_xUpdateLayouts.m_pfnRegisterUpdateMessage != nullptr &&
           s_xUpdateLayouts.m_pfnRegisterUpdateMessage(id, classification);
}

float Tavik_Network::GetUpdateHeartbeat(uint16_t id, uint16_t classification) {
    return s_xUpdateLayouts.m_pfnGetUpdateHeartbeat != nullptr ? s_xUpdateLayouts.m_pfnGetUpdateHeartbeat(id, classification)
                                                               : kDefaultUpdateHeartbeat;
}

bool Tavik_Network::DeliverToClientEntity(Tavik_Message* message) {
    return Deliver(s_xEntityDelivery.m_pfnDeliverToClientEntity, message);
}

// ---- Players and machines ---------------------------------------------------------------------------

uint32_t Tavik_Network::GetClientID() { return s_bDedicatedServer ? kGuidNone : s_uInitialClientGuid; }

uint32_t Tavik_Network::GetPlayerGuid(uint32_t index) {
    // The player count comes from the caller of Initialise and may exceed the array, hence the
    // second bound. Without a server handler the answer is kGuidNone for each index.
    if (s_pfnProject_ServerMessageHandler == nullptr || index >= s_uNumberOfPlayers || s_pxPlayerInfo == nullptr ||
        index >= s_uMaxNumberOfPlayers) {
        return kGuidNone;
    }
    return s_pxPlayerInfo[index];
}

// Two counters hand out GUIDs, one for this machine (argument 0) and one for joining machines, and
// each pushes the other along so that they do not give out the same value. With counters at F and
// F + 2, a joining machine gets F + 2 and both move to F + 3. A local request made first would get
// F and leave the other counter at F + 2.
uint32_t Tavik_Network::GetNewClientGuid(uint32_t forNewMachine) {
    if (forNewMachine == 0) {
        const uint32_t guid = s_uNextClientGuid;
        ++s_uNextClientGuid;
        if (s_bServer && s_uNextGuidForNewClients < s_uNextClientGuid) {
            s_uNextGuidForNewClients = s_uNextClientGuid;
        }
        return guid;
    }
    // Only the server may number the players of other machines.
    if (!s_bServer) {
        return kGuidNone;
    }
    const uint32_t guid = s_uNextGuidForNewClients;
    ++s_uNextGuidForNewClients;
    if (s_uNextClientGuid < s_uNextGuidForNewClients) {
        s_uNextClientGuid = s_uNextGuidForNewClients;
    }
    return guid;
}

// Answers on a server only; a client always gets -1. A connected bot has no machine record, so it
// is reported as machine 0 when includeBots is set.
int32_t Tavik_Network::GetMachineForPlayer(uint32_t playerGuid, bool includeBots) {
    if (s_pxMessagePool == nullptr || !s_bServer) {
        return -1;
    }
    if (s_pxClientMachineHandleList != nullptr) {
        for (uint32_t index = s_pxClientMachineHandleList->m_uCount; index-- > 0;) {
            const int32_t machine = s_pxClientMachineHandleList->m_piHandles[index];
            if (machine >= 0 && MachineOwnsPlayer(static_cast<uint32_t>(machine), playerGuid)) {
                return machine;
            }
        }
    }
    if (includeBots && Project_IsBotConnected(playerGuid)) {
        return 0;
    }
    return -1;
}

bool Tavik_Network::IsWaitingForClientGuid() { return !s_bServer && !s_bReceivedValidClientGuids; }

// Local GUIDs are handed out again from the first one. The counter for joining machines is left
// where it is.
void Tavik_Network::ResetPlayerStatus() { s_uNextClientGuid = s_uInitialClientGuid; }

bool Tavik_Network::RemovePlayer(uint32_t playerGuid, uint32_t reason) {
    const int32_t machine = GetMachineForPlayer(playerGuid, false);
    // Players of this machine cannot be removed this way, so nothing is sent and the answer is
    // false.
    if (machine == 0) {
        return false;
    }
    if (machine > 0) {
        Tavik_Message* const message =
            CreateMessage(MSG_PLAYER_REMOVED, Tavik_Msg_PlayerRemoved::kDataSize, 0, nullptr);
        if (message != nullptr) {
            Tavik_Msg_PlayerRemoved removed;
            removed.m_uGuid = playerGuid;
            removed.m_uReason = reason;
            Tavik_MessageData::Write(removed, *message);
            message->m_uDestination = ROUTE_OWNER_ONLY;
            message->m_uSource = playerGuid;
            message->m_uFlags |= Tavik_Message::kFlagReliable;
            // The owner is another machine, so route 11 buffers the message and leaves it with us.
            Send(message, false, true);
            // The first Send has rewritten the destination to ROUTE_CLIENT, so it is set again
            // before the same message goes to this server's own handler. That second Send releases
            // it.
            message->m_uDestination = ROUTE_SERVER;
            message->m_uSource = 0;
            Send(message, true, true);
        }
        // The notice to the player may still be waiting in the machine's buffer at this point, so
        // the removal is asked for with a delay.
        Platform_RemoveMachineFromGame(static_cast<uint32_t>(machine), kRemoveMachineDelay);
        return true;
    }
    // No machine has the player here, so a result of 0 can only mean a connected bot.
    if (GetMachineForPlayer(playerGuid, true) == 0) {
        return Project_RemoveBot(playerGuid);
    }
    return false;
}

float Tavik_Network::GetLatency() { return s_pxMessagePool != nullptr ? Platform_GetLatency() : 0.0f; }

uint32_t Tavik_Network::GetLatencyForPlayer(uint32_t playerGuid) {
    // Only a server with an external network has remote players to measure; otherwise the latency
    // is 0.
    return s_bServer && s_bExternalNetworkActive ? Platform_GetLatencyForPlayer(playerGuid) : 0;
}
