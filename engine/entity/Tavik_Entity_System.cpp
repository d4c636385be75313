#include "engine/entity/Tavik_Entity_System.h"

#include <cstring>
#include <new>

#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Chunk_Entity_ToolsData.h"
#include "engine/entity/Tavik_Classified_List.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_Player.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Message_AdvancedLight_ClientUpdate.h"
#include "engine/entity/Tavik_Message_Door_ClientUpdate.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/entity/Tavik_Message_PickupObject_ClientUpdate.h"
#include "engine/entity/Tavik_Message_Switch_ClientUpdate.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_SortedRender.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

uint32_t Tavik_Entity_System::NextGameCreatedGuid = Tavik_Entity_System::kFirstGameCreatedGuid;
uint32_t Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
Tavik_Entity_System::ProjectHooks Tavik_Entity_System::s_xProjectHooks = {
    &Tavik_Entity_System::Project_ClientCreateEntity,
    &Tavik_Entity_System::Project_RegisterUpdateMessage,
    &Tavik_Entity_System::Project_GetUpdateHeartbeat,
};
Tavik_Entity_PeriodicClientUpdateList Tavik_Entity_System::s_xPeriodicClientUpdateList;
Tavik_Hashed_List<Tavik_Entity_Server> Tavik_Entity_System::s_xConstantClientUpdateList(4);

Tavik_Entity* g_apxDestroyList[Tavik_Entity_System::kDestroyListCapacity];
uint32_t g_uDestroyListLen{};
bool g_bExceededMaxListLen{};
bool g_bFlushingDestroyList{};
bool g_bCurrentlyDestroyingAllEntities{};
bool dbg_bRenderAllEntities{};

namespace {

constexpr uint32_t kGuidNone = Tavik_Entity::kGuidNone;

// Engine message ids that need no client entity of their own.
enum : uint16_t {
    MSG_DESTROY = 2,
    MSG_OBJECT_A = 3,
    MSG_OBJECT_B = 4,
    MSG_CLIENT_UPDATE = 84,
    MSG_OBJECT_C = 131,
};

// Objects of these classifications speak to client GUIDs that never have an entity.
enum : uint16_t {
    CLASSIFICATION_QUIET_A = 10,
    CLASSIFICATION_QUIET_B = 33,
};

enum : uint16_t {
    MSG_PICKUP_OBJECT_UPDATE = 111,
};

enum : uint16_t {
    CLASSIFICATION_PHYSICAL_OBJECT = 7,
    CLASSIFICATION_ADVANCED_LIGHT = 17,
    CLASSIFICATION_DOOR = 19,
    CLASSIFICATION_SWITCH = 23,
};

// The engine's update layouts: which message class registers the fields of each (message id,
// classification) pair. Any other pair has no descriptor, so its updates are refused rather than sent as
// empty records. The set is part of the wire format: a receiver that meets an entry of a pair it has
// no layout for stops reading the whole package, so every machine must agree on it (the plain
// destructible light, classification 9, travels whole for that reason).
using RegisterFieldsFunction = bool (*)(uint16_t id, uint16_t classification);
constexpr uint32_t kAnyClassification = 0x10000;

struct UpdateLayout {
    uint16_t usID;
    uint32_t uClassification;  // kAnyClassification: every classification of the id
    RegisterFieldsFunction pfnRegisterFields;
};

const UpdateLayout kEngineUpdateLayouts[] = {
    {MSG_PICKUP_OBJECT_UPDATE, kAnyClassification, &Tavik_Message_PickupObject_ClientUpdate::RegisterFields},
    {MSG_CLIENT_UPDATE, CLASSIFICATION_PHYSICAL_OBJECT, &Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields},
    {MSG_CLIENT_UPDATE, CLASSIFICATION_ADVANCED_LIGHT, &Tavik_Message_AdvancedLight_ClientUpdate::RegisterFields},
    {MSG_CLIENT_UPDATE, CLASSIFICATION_DOOR, &Tavik_Message_Door_ClientUpdate::RegisterFields},
    {MSG_CLIENT_UPDATE, CLASSIFICATION_SWITCH, &Tavik_Message_Switch_ClientUpdate::RegisterFields},
};

const Tavik_EntityKindTable* g_apxEntityKinds[Tavik_Entity_System::kMaxEntityKindTables]{};
uint32_t g_uEntityKindCount{};

bool ServerRuns() { return Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr; }

// ---- Bounded nesting of direct deliveries ---------------------------------------------------------------

// A delivery kept for the next frame: the message's fields and its own copy of the data, so that it holds
// no message record while it waits (nor outlives the pool).
struct DeferredDelivery {
    Tavik_Message m_xFields;
    uint8_t* m_pData = nullptr;  // owned, m_xFields.m_uSize bytes
    bool m_bToClient = false;
};

DeferredDelivery g_axDeferred[Tavik_Entity_System::kDeferredCapacity];
uint32_t g_uDeferredCount{};
uint32_t g_uDeliveryDepth{};
uint32_t g_uNestedDeliveries{};
uint32_t g_uDroppedDeliveries{};

// Whether a delivery made now must wait for the next frame.
bool MustDefer() {
    return g_uDeliveryDepth >= Tavik_Entity_System::kMaxDeliveryDepth ||
           (g_uDeliveryDepth > 0 && g_uNestedDeliveries >= Tavik_Entity_System::kNestedDeliveriesPerFrame);
}

// Rare (a chain of deliveries too deep or too long), and kept out of line so that a delivery made at
// once carries none of its code.
[[gnu::noinline, gnu::cold]] void Defer(const Tavik_Message& message, bool toClient) {
    if (g_uDeferredCount == Tavik_Entity_System::kDeferredCapacity) {
        ++g_uDroppedDeliveries;
        return;
    }
    DeferredDelivery& kept = g_axDeferred[g_uDeferredCount];
    kept.m_xFields = message;
    kept.m_xFields.m_pData = nullptr;
    kept.m_xFields.m_pxNextFree = nullptr;
    kept.m_pData = nullptr;
    kept.m_bToClient = toClient;
    if (message.m_uSize > 0 && message.m_pData != nullptr) {
        kept.m_pData = new (std::nothrow) uint8_t[message.m_uSize];
        if (kept.m_pData == nullptr) {
            ++g_uDroppedDeliveries;
            return;
        }
        std::memcpy(kept.m_pData, message.m_pData, message.m_uSize);
    } else {
        kept.m_xFields.m_uSize = 0;
    }
    ++g_uDeferredCount;
}

// Counts one delivery's handler as running for as long as it lives.
class DeliveryNesting {
public:
    DeliveryNesting() {
        if (g_uDeliveryDepth > 0) {
            ++g_uNestedDeliveries;
        }
        ++g_uDeliveryDepth;
    }
    ~DeliveryNesting() { --g_uDeliveryDepth; }
    DeliveryNesting(const DeliveryNesting&) = delete;
    DeliveryNesting& operator=(const DeliveryNesting&) = delete;
};

template <class T>
void DeleteDestroyed(Tavik_Classified_List<T>& list) {
    Tavik_Classified_List_Walk<T> walk(list);
    while (T* const entity = walk.Next()) {
        if (entity->IsDestroyed()) {
            delete entity;
        }
    }
}

template <class T>
void DeleteAll(Tavik_Classified_List<T>& list) {
    Tavik_Classified_List_Walk<T> walk(list);
    while (T* const entity = walk.Next()) {
        delete entity;
    }
}

// An entity whose classification was never set (an engine projectile made on its own) stays pending in
// the classified list, which no walk visits; the GUID hash holds every entity, so it is found there.
// Left alive, its pending nodes would outlive the node pools and the next sort would read freed memory.
// The kept entities (the local players' characters) are passed over.
template <class T>
void DeleteUnclassified(Tavik_Hashed_List<T>& list, T* const* kept = nullptr, uint32_t keptCount = 0) {
    Tavik_Hashed_List_ConstIt<T> entities(list);
    for (; !entities.Done(); entities.Next()) {
        T* const entity = entities.GetCurrent();
        bool isKept = false;
        for (uint32_t index = 0; index < keptCount; ++index) {
            isKept = isKept || kept[index] == entity;
        }
        if (entity->GetClassification() == 0 && !isKept) {
            delete entity;
        }
    }
}

}  // namespace

// ---- Life cycle -------------------------------------------------------------------------------------

void Tavik_Entity_System::Initialise() {
    DropDeferredMessages();
    g_uNestedDeliveries = 0;
    NextGameCreatedGuid = kFirstGameCreatedGuid;
    NextClientGuid = kGuidNone;
    // The router hands entity messages and update cycles back through these.
    Tavik_Network_EntityDelivery delivery;
    delivery.m_pfnDeliverToServerEntity = &DeliverMessageToServerEntity;
    delivery.m_pfnDeliverToClientEntity = &DeliverMessageToClientEntity;
    delivery.m_pfnDeliverToPlayerEntity = &DeliverMessageToPlayerEntity;
    delivery.m_pfnDeliverToAllPlayers = &DeliverMessageToAllPlayers;
    delivery.m_pfnDeliverToOtherPlayers = &DeliverMessageToOtherPlayers;
    delivery.m_pfnGetClientUpdates = &GetClientUpdates;
    Tavik_Network::SetEntityDelivery(delivery);
    Tavik_Network_UpdateLayouts layouts;
    layouts.m_pfnRegisterUpdateMessage = &RegisterUpdateMessage;
    layouts.m_pfnGetUpdateHeartbeat = &GetUpdateHeartbeat;
    Tavik_Network::SetUpdateLayouts(layouts);
    // The level's entity chunks are read by the entity factory.
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("ENTI"), &Tavik_RunChunkReader<Tavik_Chunk_Entity>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("ENTT"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_Entity_ToolsData>);
}

void Tavik_Entity_System::Reset() {
    DropDeferredMessages();
    g_uNestedDeliveries = 0;
    DestroyAllEntities();
    NextGameCreatedGuid = kFirstGameCreatedGuid;
    NextClientGuid = kGuidNone;
    s_xPeriodicClientUpdateList.Reset();
    s_xConstantClientUpdateList.Clear();
}

void Tavik_Entity_System::Shutdown() {
    DropDeferredMessages();
    DestroyAllEntities();
    s_xPeriodicClientUpdateList.Reset();
}

// ---- GUIDs ------------------------------------------------------------------------------------------

bool Tavik_Entity_System::IsGuidTaken(uint32_t guid) {
    // Routing codes and "none" name no entity; a GUID that any entity holds, even one marked destroyed
    // and not yet deleted, would make two entities answer to one name.
    if (guid < Tavik_Network::ROUTE_COUNT || guid == kGuidNone) {
        return true;
    }
    return Tavik_Entity_Server::s_xList.FindObject(guid, true) != nullptr ||
           Tavik_Entity_Client::s_xList.FindObject(guid, true) != nullptr ||
           Tavik_Entity_Player::s_xList.FindObject(guid, true) != nullptr;
}

void Tavik_Entity_System::RegisterServerEntity(Tavik_Entity* entity, bool /*unused*/) {
    if (entity == nullptr) {
        return;
    }
    // The counter only skips GUIDs that are in use, so this ends however the counter was moved.
    uint32_t guid = NextGameCreatedGuid++;
    while (IsGuidTaken(guid)) {
        guid = NextGameCreatedGuid++;
    }
    entity->m_uGuid = guid;
}

void Tavik_Entity_System::RegisterClientEntity(Tavik_Entity* entity) {
    if (entity != nullptr && entity->m_uGuid == kGuidNone) {
        entity->m_uGuid = NextClientGuid;
        NextClientGuid = kGuidNone;
    }
}

void Tavik_Entity_System::RegisterGameCreatedGuid(uint32_t guid) {
    // The highest GUID would wrap the counter to 0 and send it back through GUIDs that level data
    // holds; the level factory refuses such records, and the counter stays where it is.
    if (guid == kLastGuid) {
        return;
    }
    if (guid >= NextGameCreatedGuid) {
        NextGameCreatedGuid = guid + 1;
    }
}

// ---- Delivery ---------------------------------------------------------------------------------------

bool Tavik_Entity_System::DeliverMessageToServerEntity(Tavik_Message* message) {
    if (message == nullptr || !ServerRuns()) {
        return false;
    }
    Tavik_Entity_Server* const entity = Tavik_Entity_Server::s_xList.FindObject(message->m_uDestination);
    if (entity == nullptr) {
        return false;
    }
    if (MustDefer()) {
        Defer(*message, false);
        return true;
    }
    DeliveryNesting nesting;
    entity->HandleMessage(message);
    return true;
}

bool Tavik_Entity_System::DeliverMessageToClientEntity(Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (!Tavik_Network::Project_ShouldMessageBeHandledOnClient(message)) {
        return true;
    }
    if (Tavik_Entity_Client::HasRecentlyBeenDestroyed(message->m_uSource)) {
        return false;
    }
    if (MustDefer()) {
        Defer(*message, true);
        return true;
    }
    DeliveryNesting nesting;
    // A client half is addressed by the GUID of the server half that speaks to it.
    Tavik_Entity_Client* const entity = Tavik_Entity_Client::s_xList.FindObject(message->m_uSource, true);
    if (entity != nullptr) {
        if (!entity->IsDestroyed()) {
            entity->HandleMessage(message);
        }
        return true;
    }
    if (g_bCurrentlyDestroyingAllEntities) {
        return false;
    }
    // Only the server (or this machine itself) speaks for a server half: another client machine may not
    // make entities appear under any GUID it likes.
    if (message->m_uOrigin == Tavik_Message::ORIGIN_CLIENT_MACHINE) {
        return false;
    }
    NextClientGuid = message->m_uSource;
    const bool created = ClientCreateEntity(message);
    NextClientGuid = kGuidNone;
    return created;
}

bool Tavik_Entity_System::DeliverMessageToPlayerEntity(Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    Tavik_Entity_Player* const player = Tavik_Entity_Player::s_xList.FindObject(message->m_uDestination);
    if (player == nullptr) {
        return false;
    }
    player->HandleMessage(message);
    return true;
}

bool Tavik_Entity_System::DeliverMessageToAllPlayers(Tavik_Message* message) {
    for (Tavik_Hashed_List_It<Tavik_Entity_Player> it(Tavik_Entity_Player::s_xList, true); !it.Done(); it.Next(true)) {
        it.GetCurrent()->HandleMessage(message);
    }
    return true;
}

bool Tavik_Entity_System::DeliverMessageToOtherPlayers(Tavik_Message* message) {
    const uint32_t source = message != nullptr ? message->m_uSource : kGuidNone;
    for (Tavik_Hashed_List_It<Tavik_Entity_Player> it(Tavik_Entity_Player::s_xList, true); !it.Done(); it.Next(true)) {
        if (it.GetCurrent()->GetGuid() != source) {
            it.GetCurrent()->HandleMessage(message);
        }
    }
    return true;
}

// ---- Creation ---------------------------------------------------------------------------------------

bool Tavik_Entity_System::ClientCreateEntity(Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (s_xProjectHooks.pfnProject_ClientCreateEntity(message)) {
        return true;
    }
    // The engine's own kinds. Each new entity registers with NextClientGuid, the GUID of the message's
    // source. Allocation failure makes nothing; the message still counts as taken.
    switch (message->m_usID) {
        case MSG_DESTROY:
            return true;
        case MSG_OBJECT_A:
        case MSG_OBJECT_B:
        case MSG_OBJECT_C:
            return message->m_usClassification == CLASSIFICATION_QUIET_A ||
                   message->m_usClassification == CLASSIFICATION_QUIET_B;
        default:
            break;
    }
    for (uint32_t index = 0; index < g_uEntityKindCount; ++index) {
        const Tavik_EntityKindTable* const kinds = g_apxEntityKinds[index];
        if (kinds->m_pfnClientCreateEntity != nullptr && kinds->m_pfnClientCreateEntity(message)) {
            return true;
        }
    }
    return false;
}

// ---- The engine's kinds -----------------------------------------------------------------------------

bool Tavik_Entity_System::RegisterEntityKinds(const Tavik_EntityKindTable* kinds) {
    if (kinds == nullptr) {
        return false;
    }
    for (uint32_t index = 0; index < g_uEntityKindCount; ++index) {
        if (g_apxEntityKinds[index] == kinds) {
            return true;
        }
    }
    if (g_uEntityKindCount >= kMaxEntityKindTables) {
        return false;
    }
    g_apxEntityKinds[g_uEntityKindCount++] = kinds;
    return true;
}

Tavik_Entity_Server* Tavik_Entity_System::MakeEngineServerEntity(uint32_t guid, uint16_t type, Tavik_Chunk_Stream& data) {
    for (uint32_t index = 0; index < g_uEntityKindCount; ++index) {
        const Tavik_EntityKindTable* const kinds = g_apxEntityKinds[index];
        if (kinds->m_pfnMakeServerEntity == nullptr) {
            continue;
        }
        if (Tavik_Entity_Server* const entity = kinds->m_pfnMakeServerEntity(guid, type, data)) {
            return entity;
        }
    }
    return nullptr;
}

bool Tavik_Entity_System::MakeEngineClientEntity(uint32_t guid, uint16_t type, Tavik_Chunk_Stream& data) {
    for (uint32_t index = 0; index < g_uEntityKindCount; ++index) {
        const Tavik_EntityKindTable* const kinds = g_apxEntityKinds[index];
        if (kinds->m_pfnMakeClientEntity != nullptr && kinds->m_pfnMakeClientEntity(guid, type, data)) {
            return true;
        }
    }
    return false;
}

bool Tavik_Entity_System::RegisterUpdateMessage(uint16_t id, uint16_t classification) {
    // A pair the game takes is the game's, registered or not: it never falls through to an engine
    // layout of another shape. Success means a descriptor now serves the pair.
    if (s_xProjectHooks.pfnProject_RegisterUpdateMessage(id, classification)) {
        return Tavik_NetMsg::Find(id, classification) != nullptr;
    }
    for (const UpdateLayout& layout : kEngineUpdateLayouts) {
        if (layout.usID != id ||
            (layout.uClassification != kAnyClassification && layout.uClassification != classification)) {
            continue;
        }
        return layout.pfnRegisterFields(id, classification) &&
               Tavik_NetMsg::Find(id, classification) != nullptr;
    }
    return false;
}

float Tavik_Entity_System::GetUpdateHeartbeat(uint16_t id, uint16_t classification) {
    const float heartbeat = s_xProjectHooks.pfnProject_GetUpdateHeartbeat(id, classification);
    return heartbeat == 0.0f ? Tavik_Network::kDefaultUpdateHeartbeat : heartbeat;
}

// ---- Frame work -------------------------------------------------------------------------------------

namespace {

// The server entities' walk, the frame's hottest loop, in a function of its own that starts on a cache
// line: where the loop lies against the lines and fetch windows then follows from this code alone, not
// from wherever the linker puts the code around it.
[[gnu::noinline, gnu::aligned(64)]] void UpdateServerEntities() {
    Tavik_Classified_List_Walk<Tavik_Entity_Server> walk(Tavik_Entity_Server::s_xUpdateableList);
    while (Tavik_Entity_Server* const entity = walk.Next()) {
        if (!entity->IsDestroyed()) {
            entity->Update();
        }
    }
}

}  // namespace

void Tavik_Entity_System::Update() {
    g_uNestedDeliveries = 0;
    DeliverDeferredMessages();
    Tavik_StaticMessage_System::Update();
    if (ServerRuns()) {
        UpdateServerEntities();
    }
    {
        // Client entities marked destroyed earlier in the frame still update: they go at the flush.
        Tavik_Classified_List_Walk<Tavik_Entity_Client> walk(Tavik_Entity_Client::s_xUpdateableList);
        while (Tavik_Entity_Client* const entity = walk.Next()) {
            entity->Update();
        }
    }
    FlushDestroyList();
}

void Tavik_Entity_System::PruneEntityLists() { FlushDestroyList(); }

void Tavik_Entity_System::DeliverDeferredMessages() {
    const uint32_t count = g_uDeferredCount;
    if (count == 0) {
        // Most frames keep nothing back: the batch's records are then not even made.
        return;
    }
    // Taken out whole first: deliveries made now that must wait again land in the emptied store.
    DeferredDelivery batch[kDeferredCapacity];
    for (uint32_t index = 0; index < count; ++index) {
        batch[index] = g_axDeferred[index];
    }
    g_uDeferredCount = 0;
    for (uint32_t index = 0; index < count; ++index) {
        const DeferredDelivery& kept = batch[index];
        Tavik_Message* const message = Tavik_Network::CreateMessage(kept.m_xFields.m_usID, kept.m_xFields.m_uSize,
                                                                    kept.m_xFields.m_usClassification, kept.m_pData);
        if (message != nullptr) {
            message->m_uDestination = kept.m_xFields.m_uDestination;
            message->m_uSource = kept.m_xFields.m_uSource;
            message->m_fTime = kept.m_xFields.m_fTime;
            message->m_uSpare = kept.m_xFields.m_uSpare;
            message->m_uFlags |= kept.m_xFields.m_uFlags & (Tavik_Message::kFlagReliable | Tavik_Message::kFlagForwarded);
            message->m_uOrigin = kept.m_xFields.m_uOrigin;
            if (kept.m_bToClient) {
                DeliverMessageToClientEntity(message);
            } else {
                DeliverMessageToServerEntity(message);
            }
            Tavik_Network::DestroyMessage(message);
        } else {
            ++g_uDroppedDeliveries;
        }
        delete[] kept.m_pData;
    }
}

void Tavik_Entity_System::DropDeferredMessages() {
    for (uint32_t index = 0; index < g_uDeferredCount; ++index) {
        delete[] g_axDeferred[index].m_pData;
        g_axDeferred[index].m_pData = nullptr;
    }
    g_uDeferredCount = 0;
}

uint32_t Tavik_Entity_System::GetDeliveryDepth() { return g_uDeliveryDepth; }

uint32_t Tavik_Entity_System::GetDeferredMessageCount() { return g_uDeferredCount; }

uint32_t Tavik_Entity_System::GetDroppedMessageCount() { return g_uDroppedDeliveries; }

void Tavik_Entity_System::Render() {
    // The debug switch draws every renderable, hidden ones included.
    Tavik_Classified_List<Tavik_Entity_Renderable>& list = dbg_bRenderAllEntities
                                                               ? Tavik_Entity_Renderable::s_xList.GetClassified()
                                                               : Tavik_Entity_Renderable::s_xRenderableList;
    Tavik_SortedRender::Start();
    {
        Tavik_Classified_List_Walk<Tavik_Entity_Renderable> walk(list);
        while (Tavik_Entity_Renderable* const entity = walk.Next()) {
            if (!entity->IsDestroyed()) {
                entity->Render();
            }
        }
    }
    Tavik_SortedRender::End();
}

void Tavik_Entity_System::GetClientUpdates(bool finishCycle) {
    if (finishCycle) {
        s_xPeriodicClientUpdateList.FinishClientUpdates();
    } else {
        s_xPeriodicClientUpdateList.DoSomeClientUpdates();
    }
    for (Tavik_Hashed_List_It<Tavik_Entity_Server> it(s_xConstantClientUpdateList, true); !it.Done(); it.Next(true)) {
        it.GetCurrent()->MakeClientUpdateMessage();
    }
}

// ---- Destroy list -----------------------------------------------------------------------------------

void Tavik_Entity_System::AddToDestroyList(Tavik_Entity* entity) {
    if (g_uDestroyListLen >= kDestroyListCapacity) {
        g_bExceededMaxListLen = true;
        return;
    }
    g_apxDestroyList[g_uDestroyListLen++] = entity;
}

void Tavik_Entity_System::RemoveFromDestroyList(Tavik_Entity* entity) {
    // After an overflow the list is incomplete and is not used: the next flush sweeps instead.
    if (g_bExceededMaxListLen) {
        return;
    }
    for (uint32_t index = 0; index < g_uDestroyListLen; ++index) {
        if (g_apxDestroyList[index] == entity) {
            g_apxDestroyList[index] = g_apxDestroyList[--g_uDestroyListLen];
            return;
        }
    }
}

void Tavik_Entity_System::FlushDestroyList() {
    g_bFlushingDestroyList = true;
    if (g_bExceededMaxListLen) {
        // The sweeps find every marked entity. The list starts afresh, so that entities a destructor
        // marks during the sweep, in a part already swept, are stored and deleted below; one that the
        // sweep reaches later takes itself out of the list again as it is deleted.
        g_bExceededMaxListLen = false;
        g_uDestroyListLen = 0;
        DeleteDestroyed(Tavik_Entity_Server::s_xList.GetClassified());
        DeleteDestroyed(Tavik_Entity_Client::s_xList.GetClassified());
    }
    // Last marked first; an entity marked by a destructor here joins the list and goes in this flush.
    // When the list overflows meanwhile it is no longer complete, and the next flush sweeps.
    while (g_uDestroyListLen > 0 && !g_bExceededMaxListLen) {
        Tavik_Entity* const entity = g_apxDestroyList[--g_uDestroyListLen];
        delete entity;
    }
    g_uDestroyListLen = 0;
    g_bFlushingDestroyList = false;
}

void Tavik_Entity_System::DestroyAllEntities() {
    g_bCurrentlyDestroyingAllEntities = true;
    FlushDestroyList();

    // The local players' characters are both player and client entities: they survive a level change.
    Tavik_Entity_Client* kept[kMaxKeptPlayers] = {};
    uint32_t keptCount = 0;
    Tavik_Hashed_List_ConstIt<Tavik_Entity_Player> players(Tavik_Entity_Player::s_xList);
    for (; !players.Done(); players.Next()) {
        Tavik_Entity_Player* const player = players.GetCurrent();
        Tavik_Entity_Client* const client = Tavik_Entity_Client::s_xList.FindObject(player->GetGuid());
        if (client == nullptr || keptCount >= kMaxKeptPlayers) {
            continue;
        }
        if (static_cast<Tavik_Entity*>(client) == static_cast<Tavik_Entity*>(player)) {
            kept[keptCount++] = client;
            Tavik_Entity_Client::s_xList.GetClassified().Remove(client);
        }
    }

    DeleteAll(Tavik_Entity_Client::s_xList.GetClassified());
    DeleteAll(Tavik_Entity_Server::s_xList.GetClassified());
    DeleteUnclassified(Tavik_Entity_Client::s_xList.GetHashed(), kept, keptCount);
    DeleteUnclassified(Tavik_Entity_Server::s_xList.GetHashed());

    for (uint32_t index = 0; index < keptCount; ++index) {
        Tavik_Entity_Client::s_xList.GetClassified().Add(kept[index]);
    }
    g_bCurrentlyDestroyingAllEntities = false;
    // The player iterator closes here, purging the player entries removed meanwhile.
}
