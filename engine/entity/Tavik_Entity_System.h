// The static owner of all entities at run time: hands out GUIDs, delivers messages to server, client
// and player entities, creates a client entity when the first message for an unknown GUID arrives
// (asking the game's factory first), runs the per-frame update in classification order, defers
// destruction through a small destroy list, tears everything down between levels and draws the visible
// renderables.
//
// A server runs where the network has the game's server handler, a client where it has the game's
// client handler; a game on one console has both.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity_PeriodicClientUpdateList.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;
class Tavik_Entity;
class Tavik_Entity_Server;
struct Tavik_Message;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;

// One set of the engine's own entity kinds, registered by the folder that holds them: the entity system
// and the level factory depend on none of the kinds, only on this table. A null entry answers "not one
// of mine".
struct Tavik_EntityKindTable {
    // The server half of a level record of the type; null when the type is not one of these kinds.
    Tavik_Entity_Server* (*m_pfnMakeServerEntity)(uint32_t guid, uint16_t type, Tavik_Chunk_Stream& data) = nullptr;
    // Whether the type is one of these kinds and its client half was made.
    bool (*m_pfnMakeClientEntity)(uint32_t guid, uint16_t type, Tavik_Chunk_Stream& data) = nullptr;
    // For a message to a client GUID nobody has: whether the message was taken (an entity made, or
    // one that needs none).
    bool (*m_pfnClientCreateEntity)(Tavik_Message* message) = nullptr;
};

class Tavik_Entity_System {
public:
    static constexpr uint32_t kFirstGameCreatedGuid = 200000;
    static constexpr uint32_t kDestroyListCapacity = 16;
    static constexpr uint32_t kMaxKeptPlayers = 4;
    static constexpr uint32_t kMaxEntityKindTables = 4;

    static void Initialise();
    static void Reset();
    static void Shutdown();

    // ---- GUIDs --------------------------------------------------------------------------------------
    // The highest GUID: no entity may hold it, since the run-time counter would wrap past it.
    static constexpr uint32_t kLastGuid = 0xFFFFFFFFu;

    // Gives the entity the next run-time GUID that no entity holds and that is not a routing code or
    // "none".
    static void RegisterServerEntity(Tavik_Entity* entity, bool unused);
    static void RegisterClientEntity(Tavik_Entity* entity);
    // Keeps run-time GUIDs clear of a GUID found in level data.
    static void RegisterGameCreatedGuid(uint32_t guid);
    // Whether a GUID is a routing code, "none", or held by an entity (destroyed ones included).
    static bool IsGuidTaken(uint32_t guid);

    // ---- Delivery -----------------------------------------------------------------------------------
    // Delivery to server and client entities is a direct call, and a handler may send again: level data
    // can wire entities into loops (a proxy to itself, trigger sets that fire each other at no delay).
    // A delivery that would nest deeper than kMaxDeliveryDepth, or that would pass this frame's budget
    // of nested deliveries, is kept (with a copy of its data) and delivered at the start of the next
    // frame's entity update instead; beyond kDeferredCapacity kept messages, further ones are dropped.
    // So a looped level costs bounded stack, bounded work per frame and no message records.
    static constexpr uint32_t kMaxDeliveryDepth = 16;
    static constexpr uint32_t kNestedDeliveriesPerFrame = 4096;
    static constexpr uint32_t kDeferredCapacity = 64;
    static bool DeliverMessageToServerEntity(Tavik_Message* message);
    static bool DeliverMessageToClientEntity(Tavik_Message* message);
    // Delivers what was kept last frame; what those deliveries keep waits for the next call.
    static void DeliverDeferredMessages();
    // Frees what is kept without delivering it.
    static void DropDeferredMessages();
    static uint32_t GetDeliveryDepth();
    static uint32_t GetDeferredMessageCount();
    // Messages dropped since start-up because the kept ones filled their store.
    static uint32_t GetDroppedMessageCount();
    static bool DeliverMessageToPlayerEntity(Tavik_Message* message);
    static bool DeliverMessageToAllPlayers(Tavik_Message* message);
    static bool DeliverMessageToOtherPlayers(Tavik_Message* message);

    // ---- Creation and update layouts ----------------------------------------------------------------
    // True when the message made a client entity or is one that needs none.
    static bool ClientCreateEntity(Tavik_Message* message);
    // True when a descriptor now serves the pair. The game's layouts come first; a pair the game takes
    // but has no layout for fails rather than taking an engine layout.
    static bool RegisterUpdateMessage(uint16_t id, uint16_t classification);
    static float GetUpdateHeartbeat(uint16_t id, uint16_t classification);

    // ---- The engine's kinds ---------------------------------------------------------------------------
    // Asked in registration order after the game's hooks; registering a table twice keeps one entry.
    // Kept across Initialise, Reset and Shutdown. False when the list is full.
    static bool RegisterEntityKinds(const Tavik_EntityKindTable* kinds);
    static Tavik_Entity_Server* MakeEngineServerEntity(uint32_t guid, uint16_t type, Tavik_Chunk_Stream& data);
    static bool MakeEngineClientEntity(uint32_t guid, uint16_t type, Tavik_Chunk_Stream& data);

    // ---- Frame work ---------------------------------------------------------------------------------
    static void Update();
    static void PruneEntityLists();
    static void GetClientUpdates(bool finishCycle);
    // Draws every visible renderable (every one with dbg_bRenderAllEntities) that is not marked
    // destroyed, in ascending classification, inside one sorted-render pass.
    static void Render();

    // ---- Line of sight ------------------------------------------------------------------------------
    // What a walk over the entities in line of sight does with each entity: the record the entity's
    // test writes into, and what follows a recorded hit (false ends the walk).
    class LOSWalker {
    public:
        virtual Tavik_LOS_OutputData* GetOutput() = 0;
        virtual bool OnHit(uint16_t classification) = 0;

    protected:
        ~LOSWalker() = default;
    };
    // The entity part of a line-of-sight query: every entity's LOSTest records a closer hit in the output.
    // Where a client runs, the renderable client entities in classification order; otherwise the server
    // physical objects. Entities marked destroyed and the input's ignored GUID are skipped. Nothing
    // happens when either record is missing.
    static void FindEntityInLOS(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output);
    // The same walk with the records and the follow-up chosen per entity (penetrating shots).
    static void WalkEntitiesInLOS(const Tavik_LOS_InputData* input, LOSWalker& walker);
    // The walk over the server physical objects, installed by the first one made (the entity system
    // knows no entity kind); ignoredGuid is the input's, kGuidNone ignoring nothing.
    using ServerBodiesLOSWalk = void (*)(const Tavik_LOS_InputData* input, uint32_t ignoredGuid, LOSWalker& walker);
    static ServerBodiesLOSWalk s_pfnWalkServerBodiesInLOS;

    // ---- Destroy list -------------------------------------------------------------------------------
    static void AddToDestroyList(Tavik_Entity* entity);
    static void RemoveFromDestroyList(Tavik_Entity* entity);
    static void FlushDestroyList();
    static void DestroyAllEntities();

    // ---- Defined by the game ------------------------------------------------------------------------
    static bool Project_ClientCreateEntity(const Tavik_Message* message);
    // True when the game takes the pair (whether or not it has the layout built yet).
    static bool Project_RegisterUpdateMessage(uint16_t id, uint16_t classification);
    static float Project_GetUpdateHeartbeat(uint16_t id, uint16_t classification);
    // The engine calls the three hooks above through this table, which starts at the game's definitions
    // (tests replace entries as engine/core/Tavik_ProjectHooks.h describes).
    struct ProjectHooks {
        bool (*pfnProject_ClientCreateEntity)(const Tavik_Message* message);
        bool (*pfnProject_RegisterUpdateMessage)(uint16_t id, uint16_t classification);
        float (*pfnProject_GetUpdateHeartbeat)(uint16_t id, uint16_t classification);
    };
    static ProjectHooks s_xProjectHooks;

    static uint32_t NextGameCreatedGuid;
    static uint32_t NextClientGuid;
    static Tavik_Entity_PeriodicClientUpdateList s_xPeriodicClientUpdateList;
    static Tavik_Hashed_List<Tavik_Entity_Server> s_xConstantClientUpdateList;
};

extern Tavik_Entity* g_apxDestroyList[Tavik_Entity_System::kDestroyListCapacity];
extern uint32_t g_uDestroyListLen;
extern bool g_bExceededMaxListLen;
extern bool g_bFlushingDestroyList;
extern bool g_bCurrentlyDestroyingAllEntities;
extern bool dbg_bRenderAllEntities;
