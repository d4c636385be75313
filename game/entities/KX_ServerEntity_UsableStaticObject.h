// Level entity type 0x8008: a prop that characters can use, plainly or as an on/off switch, and the base
// of pickups, salvage piles and the placement volumes. It is one physical object that is both a static
// object (model, health, destruction) and a usable object (use volume, use data, message sets). Its
// client half is made from a create message (0x805A) that carries the use data; its update (84) carries
// the usable flags in place of markers and goes out at every heartbeat.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/entities/KX_ServerEntity_StaticObject.h"
#include "game/entities/KX_ServerEntity_UsableObject.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_Msg_UsableStaticObject_Create;

class KX_ServerEntity_UsableStaticObject : public KX_ServerEntity_StaticObject, public KX_ServerEntity_UsableObject {
public:
    static constexpr uint16_t kClassification = 0x8008;
    // A client that hears of the object before it knows it asks for the create message with this.
    static constexpr uint16_t kMessageRequestCreate = 87;
    static constexpr uint32_t kRecordVersion = 2;
    // The machine number that sends a create message to every machine.
    static constexpr uint32_t kAllMachines = 999;

    // Both bases on one physical object with a dynamics block; the body does not collide (players walk
    // into the use volume of a usable prop). Joins s_xList.
    explicit KX_ServerEntity_UsableStaticObject(uint32_t guid);
    ~KX_ServerEntity_UsableStaticObject() override;

    // Constructs the object and fills it from its level record; null when memory runs out or the record
    // cannot be read (the stream is then put in error).
    static KX_ServerEntity_UsableStaticObject* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // 87 answers the asking machine with the create message; the rest goes to the usable object and,
    // when that does not take it, to the static object.
    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;

    // ---- Chunk buffer: version 2, the usable object's record, then the static object's ------------------
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Versions 2, 1 and 0 (the older layout). False (reader in error) on a short record.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The same record from the level loader's stream (bounded by the record). False (stream in error)
    // when short.
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data);

    // ---- Messages to clients ---------------------------------------------------------------------------
    // 0x805A to one machine's client half, or to every machine for 999. Nothing when the pool is empty.
    virtual void MakeCreateMessage(uint32_t machine);
    // Message 84 of 68 bytes at every call (no sent mark); the refused-use bit is then cleared, so a
    // refusal is reported in exactly one update.
    void MakeClientUpdateMessage() override;
    // The payloads as they would go out now.
    void FillCreateMessage(KX_Msg_UsableStaticObject_Create& create) const;

    // ---- Riding a parent -------------------------------------------------------------------------------
    // The use data into the object's frame, updates every frame, and a fresh create message to every
    // machine.
    void UseParentRelativeDynamics(uint32_t parentGuid, const Tavik_Matrix_3x3& relativeOrientation,
                                   const Tavik_Vector_3& relativePosition) override;
    void StopUsingParentRelativeDynamics() override;

    static Tavik_Hashed_List<KX_ServerEntity_UsableStaticObject> s_xList;

protected:
    // Sends a create payload (this class's or a subclass's) to the object's client half on one machine,
    // or on every machine for 999. Nothing when the pool is empty.
    template <class Create>
    void SendCreateMessage(const Create& create, uint32_t machine) {
        Tavik_Message* const message =
            Tavik_Network::CreateMessage(Create::kMessageID, Create::kDataSize, GetClassification(), nullptr);
        if (message == nullptr) {
            return;
        }
        if (!Tavik_MessageData::Write(create, *message)) {
            Tavik_Network::DestroyMessage(message);
            return;
        }
        message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
        message->m_uSource = GetGuid();
        Tavik_Network::SendToSpecificMachine(message, machine);
    }

private:
    bool ReadOldRecord(Tavik_DataReader& reader);
};
