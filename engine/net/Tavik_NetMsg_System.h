// Replicated updates: carries the state of server entities to their client halves on other machines.
// While a cycle of client updates is open, an update message that has a descriptor (Tavik_NetMsg) is
// taken into one update package per receiving machine, holding only the fields that changed (all of
// them on the entity's heartbeat); at the end of the cycle each package goes out as one message 86.
// The receiving machine unpacks a package into per-entity records and delivers each as an ordinary
// update message to the client entity. With level of detail, players far from an entity, or in level
// modules not linked to its module, receive its updates less often.
//
// Package (message 86 data, most significant bit first): byte 0 the entry count (message entries
// plus time entries), then the entries without alignment, then zero padding. A time entry is a 1 bit,
// the packed message id 0 and a 10-bit offset in milliseconds from the package time. A message entry
// is an id (1 bit: absent means 84; else the 8-bit packed id), a classification (1 bit: absent means
// the player classification; else 7 bits), a GUID (1 bit: 0 for a player GUID 1000 to 1031 sent as
// 5 bits; else range code and value), the field list (field id 31 then every field, or pairs of a
// 5-bit field id and its value ended by id 30) and the previous-idle bit.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Vector_3.h"

struct Tavik_Message;
class Tavik_NetMsg_UpdateData;

// What the level-of-detail choice asks of the world: where a live server object is, which level
// module holds a point and whether two modules are linked. The engine's entity classes install the
// answers at start-up (the physical objects and the level's modules); until then nothing has a
// position and level of detail sends every update.
struct Tavik_NetMsg_WorldQueries {
    // The current position of the live server physical object with this GUID; with bRequireAlive
    // only when it is not destroyed and its health is above 0. False when there is none.
    bool (*m_pfnGetServerObjectPosition)(uint32_t uGuid, bool bRequireAlive, Tavik_Vector_3& xPosition);
    // The level module containing the point (the hint is tried first), or -1.
    int32_t (*m_pfnFindModule)(const Tavik_Vector_3& xPosition, int32_t iHint);
    bool (*m_pfnAreModulesLinked)(int32_t iModuleA, int32_t iModuleB);
};

class Tavik_NetMsg_System {
public:
    static constexpr uint16_t MSG_ID_CLIENT_UPDATE = 84;
    static constexpr uint16_t MSG_ID_UPDATE_PACKAGE = 86;
    static constexpr uint32_t MAX_PACKAGE_ENTRIES = 255;  // byte 0 counts them

    // Creates the package slots when this machine runs a server: one per possible machine with level
    // of detail, else one. Closes any cycle and zeroes the heartbeat staggering.
    static void Initialise();
    // As Reset, then frees the slots.
    static void Shutdown();
    // Destroys every descriptor with all its instances (registered again on demand); closes the cycle.
    static void Reset();
    // Stored only while the system is not initialised.
    static void AllowLODUpdates(bool allow);

    // Opens a cycle of update packages, or continues the open one (marking a time entry due before the
    // next entry of a package that already holds messages).
    static void BeginUpdate();
    // Sends the packages of the cycle and closes it.
    static void SendUpdate();
    // Offers a message to the update packages: 0 when not taken (the router then sends it through the
    // machine's message buffer), 1 when taken or dropped (a data size that does not match its
    // descriptor). Messages that a package cannot express exactly are not taken.
    static uint32_t AddTavikMessage(Tavik_Message* message);
    // Unpacks an update package that arrived on a client and delivers each entity's record to its
    // client entity. A package that is cut short or damaged anywhere delivers nothing.
    static void ProcessSlaveUpdatePackage(const uint8_t* data, uint16_t size, float time);
    // An entity half with this GUID is gone: its master and slave records go with it.
    static void EntityDestroyed(uint32_t guid);

    // Writers of the field encoders; each writes to every chosen slot. Unless all fields are being
    // written, the first four write the pending entry header and the 5-bit field id first.
    static void AddMessageDataFieldID(uint32_t uFieldID, bool bAllFields);
    static void AddMessageDataBytes(uint32_t uFieldID, const uint8_t* pucBytes, uint32_t uCount, bool bAllFields);
    // Whole bytes, then the low bits of the next byte.
    static void AddMessageDataBits(uint32_t uFieldID, const uint8_t* pucBytes, uint32_t uBits, bool bAllFields);
    static void AddMessageDataGuid(uint32_t uFieldID, uint32_t uGuid, bool bAllFields);
    static void AddMessageDataBitsDirect(uint32_t uValue, uint32_t uBits);
    // Writes the pending message's entry header (preceded by a due time entry) to every chosen slot.
    static void WritePendingEntryHeader();

    // Replaces the level-of-detail world queries; null restores the defaults (nothing has a position).
    static void SetWorldQueries(const Tavik_NetMsg_WorldQueries* pxQueries);
    static const Tavik_NetMsg_WorldQueries& GetWorldQueries() { return s_xWorldQueries; }

    static bool s_bIsInitialised;
    static bool s_bLODUpdatesAllowed;
    static bool s_bIsUsingLODUpdates;
    static uint16_t s_usEntityClassificationPlayer;
    static uint32_t s_uMaxDistinctClientUpdates;
    static Tavik_NetMsg_UpdateData* s_axUpdateData;
    static uint32_t s_uNumClientsForThisUpdate;
    static bool s_bCanAddMessages;
    static Tavik_Message* s_pxTavikMessageToAdd;
    static Tavik_NetMsg_UpdateData** s_apxClientsForCurMessage;
    static uint32_t s_uNumClientsForCurMessage;

private:
    static void CloseCycle();
    static void FreeSlots();

    static Tavik_NetMsg_WorldQueries s_xWorldQueries;
};

// Heartbeat staggering: bytes of full updates in the current batch and the phase given to the next
// master instance.
extern uint32_t g_uInitialHeartbeatTimerValue;
extern uint32_t g_uFullUpdateBatchSize;
// Squared distances at which an entity's updates to a player become rarer (25, 200, 400, 500 units).
extern float dbg_afNetMsgLodThresholds[4];
