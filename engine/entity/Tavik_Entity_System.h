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

class Tavik_Entity;
class Tavik_Entity_Server;
struct Tavik_Message;

class Tavik_Entity_System {
public:
    static constexpr uint32_t kFirstGameCreatedGuid = 200000;
    static constexpr uint32_t kDestroyListCapacity = 16;
    static constexpr uint32_t kMaxKeptPlayers = 4;
    static constexpr float kDefaultUpdateHeartbeat = 5.0f;

    static void Initialise();
    static void Reset();
    static void Shutdown();

    // ---- GUIDs --------------------------------------------------------------------------------------
    static void RegisterServerEntity(Tavik_Entity* entity, bool unused);
    static void RegisterClientEntity(Tavik_Entity* entity);
    // Keeps run-time GUIDs clear of a GUID found in level data.
    static void RegisterGameCreatedGuid(uint32_t guid);

    // ---- Delivery -----------------------------------------------------------------------------------
    static bool DeliverMessageToServerEntity(Tavik_Message* message);
    static bool DeliverMessageToClientEntity(Tavik_Message* message);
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

    // ---- Frame work ---------------------------------------------------------------------------------
    static void Update();
    static void PruneEntityLists();
    static void GetClientUpdates(bool finishCycle);
    // Draws every visible renderable (every one with dbg_bRenderAllEntities) that is not marked
    // destroyed, in ascending classification, inside one sorted-render pass.
    static void Render();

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
