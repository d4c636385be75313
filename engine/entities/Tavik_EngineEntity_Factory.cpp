/*
 * Turns a level record's type number, or a message sent to a client GUID that has no entity, into
 * a new engine entity. Register hands two static tables of function pointers to the entity and
 * message systems. From then on control comes back through those pointers: the two Make functions
 * switch on the type and pass the record's stream to the chosen class, while ClientCreateEntity
 * switches on the message ID. The stream carries the outcome as well as the data, so an entity can
 * be returned while its stream is in error, and callers need to check both.
 */
#include "engine/entities/Tavik_EngineEntity_Factory.h"

#include <new>

#include "engine/entities/Tavik_ClientEntity_ClientVolumeTrigger.h"
#include "engine/entities/Tavik_ClientEntity_Glass.h"
#include "engine/entities/Tavik_ClientEntity_LookAtTrigger.h"
#include "engine/entities/Tavik_ClientEntity_PFX_Effect.h"
#include "engine/entities/Tavik_ClientEntity_SoundController.h"
#include "engine/entities/Tavik_ClientEntity_Tannoy.h"
#include "engine/entities/Tavik_Msg_LookAtTrigger.h"
#include "engine/entities/Tavik_ServerEntity_ClientVolumeTrigger.h"
#include "engine/entities/Tavik_ServerEntity_ClockTrigger.h"
#include "engine/entities/Tavik_ServerEntity_CountedTrigger.h"
#include "engine/entities/Tavik_ServerEntity_EnvTextureAnimControl.h"
#include "engine/entities/Tavik_ServerEntity_FMVTrigger.h"
#include "engine/entities/Tavik_ServerEntity_LogicTrigger.h"
#include "engine/entities/Tavik_ServerEntity_LookAtTrigger.h"
#include "engine/entities/Tavik_ServerEntity_MetaMusicTrigger.h"
#include "engine/entities/Tavik_ServerEntity_MusicTrigger.h"
#include "engine/entities/Tavik_ServerEntity_Node.h"
#include "engine/entities/Tavik_ServerEntity_PFX_Effect.h"
#include "engine/entities/Tavik_ServerEntity_ProxyTrigger.h"
#include "engine/entities/Tavik_ServerEntity_SoundController.h"
#include "engine/entities/Tavik_ServerEntity_SplitterBlock.h"
#include "engine/entities/Tavik_ServerEntity_StartPoint.h"
#include "engine/entities/Tavik_ServerEntity_Tannoy.h"
#include "engine/entities/Tavik_ServerEntity_Template.h"
#include "engine/entities/Tavik_ServerEntity_TimeTrigger.h"
#include "engine/entities/Tavik_ServerEntity_TimelineTrigger.h"
#include "engine/entities/Tavik_ServerNode_LiftNode.h"
#include "engine/entities/Tavik_ServerNode_LiftSpline.h"
#include "engine/entities/Tavik_ServerNode_OrientedNode.h"
#include "engine/entities/Tavik_ServerNode_Spline.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_NetMsg_System.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// 84 is also the ID of the Tavik_Msg_LookAtActive payload that ClientCreateEntity checks for, so
// the two values must stay equal.
enum : uint16_t {
    MSG_CLIENT_UPDATE = 84,
    MSG_GLASS = 110,
};

// The same number as the look-at trigger's case in both Make functions; a message's classification
// is compared with it.
enum : uint16_t {
    CLASSIFICATION_LOOK_AT_TRIGGER = 35,
};

// For classes whose constructor reads the record itself. Out of memory gives null with the
// constructor not run, so the stream has not moved.
template <class T>
T* Construct(uint32_t guid, Tavik_Chunk_Stream& data) {
    return new (std::nothrow) T(guid, data);
}

// For classes that are built from the GUID alone and read the record in a second call, which can
// report failure where a constructor cannot.
template <class T>
T* ConstructAndInitialise(uint32_t guid, Tavik_Chunk_Stream& data) {
    T* const entity = new (std::nothrow) T(guid);
    // A failed read does not delete the entity: it is still returned, and the stream's error is
    // the only sign that its data is incomplete.
    if (entity != nullptr && !entity->InitialiseFromChunkBuffer(data)) {
        data.SetError();
    }
    return entity;
}

// The signatures of the three factory functions must match the table's pointer types, so changing
// a parameter here means changing the table too.
Tavik_EntityKindTable MakeTable() {
    Tavik_EntityKindTable table;
    table.m_pfnMakeServerEntity = &Tavik_EngineEntity_Factory::MakeServerEntity;
    table.m_pfnMakeClientEntity = &Tavik_EngineEntity_Factory::MakeClientEntity;
    table.m_pfnClientCreateEntity = &Tavik_EngineEntity_Factory::ClientCreateEntity;
    return table;
}

// Register passes this object's address, so it has static storage and stays valid for the whole
// run. It is filled by a function call during static initialisation, which is why Register belongs
// in start-up code and not in another file's static initialiser.
const Tavik_EntityKindTable g_xKinds = MakeTable();

// What the update packages' distance level of detail asks of the world: the server bodies are the
// physical objects, and the level's modules say where a point is and what can be seen from where.
bool GetServerObjectPosition(uint32_t guid, bool requireAlive, Tavik_Vector_3& position) {
    const Tavik_ServerEntity_PhysicalObject* const object = Tavik_ServerEntity_PhysicalObject::s_xList.FindObject(guid);
    // Written as a negated comparison so that a health of exactly 0, and also a NaN, counts as not
    // alive. On failure the position is left untouched, so callers must test the result before
    // using it.
    if (object == nullptr || (requireAlive && !(object->GetHealth() > 0.0f))) {
        return false;
    }
    position = object->GetPosition();
    return true;
}

// The hint goes straight to the module system; this wrapper only gives the member call the plain
// function shape that the query table needs.
int32_t FindModule(const Tavik_Vector_3& position, int32_t hint) {
    return Tavik_Module_System::s_xHandler.GetModuleIndexFromPosition(position, hint, false);
}

bool AreModulesLinked(int32_t fromModule, int32_t toModule) {
    return Tavik_Module_System::s_xHandler.IsModuleLinked(fromModule, toModule);
}

// The order of the three pointers follows the fields of Tavik_NetMsg_WorldQueries, since the
// initialiser names none of them.
constexpr Tavik_NetMsg_WorldQueries kUpdateWorldQueries = {&GetServerObjectPosition, &FindModule, &AreModulesLinked};

}  // namespace

// Both calls pass addresses of static objects, so nothing is allocated here and there is nothing
// to free.
void Tavik_EngineEntity_Factory::Register() {
    Tavik_Entity_System::RegisterEntityKinds(&g_xKinds);
    Tavik_NetMsg_System::SetWorldQueries(&kUpdateWorldQueries);
}

// The case numbers are the type values found in level records, so renumbering one would make
// existing records build a different class. The kinds that also have a client half use the same
// number in MakeClientEntity.
Tavik_Entity_Server* Tavik_EngineEntity_Factory::MakeServerEntity(uint32_t guid, uint16_t type, Tavik_Chunk_Stream& data) {
    switch (type) {
        case 1:
            return Construct<Tavik_ServerEntity_TimeTrigger>(guid, data);
        case 11:
            return Construct<Tavik_ServerEntity_SplitterBlock>(guid, data);
        case 13:
            return Construct<Tavik_ServerEntity_CountedTrigger>(guid, data);
        case 14:
            return Construct<Tavik_ServerEntity_SoundController>(guid, data);
        case 24:
            return Construct<Tavik_ServerEntity_MusicTrigger>(guid, data);
        case 28:
            return Construct<Tavik_ServerEntity_FMVTrigger>(guid, data);
        case 31:
            return Construct<Tavik_ServerEntity_MetaMusicTrigger>(guid, data);
        case 33:
            return Construct<Tavik_ServerEntity_PFX_Effect>(guid, data);
        case 34:
            return Construct<Tavik_ServerEntity_Template>(guid, data);
        case 35:
            return Construct<Tavik_ServerEntity_LookAtTrigger>(guid, data);
        case 36:
            return Construct<Tavik_ServerEntity_ClockTrigger>(guid, data);
        case 38:
            return Construct<Tavik_ServerEntity_LogicTrigger>(guid, data);
        case 39:
            // Built in two steps, like type 43 below: a record it cannot read gives a non-null
            // entity and a stream in error.
            return ConstructAndInitialise<Tavik_ServerEntity_Tannoy>(guid, data);
        case 40:
            return Construct<Tavik_ServerEntity_ClientVolumeTrigger>(guid, data);
        case 41:
            // This kind, like those from 52 on, supplies its own static creation function, so its
            // handling of null and of stream errors is decided there and not by the templates
            // above.
            return Tavik_ServerEntity_StartPoint::CreateFromChunkBuffer(guid, data);
        case 42:
            return Construct<Tavik_ServerEntity_TimelineTrigger>(guid, data);
        case 43:
            return ConstructAndInitialise<Tavik_ServerEntity_EnvTextureAnimControl>(guid, data);
        case 52:
            return Tavik_ServerEntity_ProxyTrigger::CreateFromChunkBuffer(guid, data);
        case 53:
            return Tavik_ServerEntity_Node::CreateFromChunkBuffer(guid, data);
        case 54:
            return Tavik_ServerNode_OrientedNode::CreateFromChunkBuffer(guid, data);
        case 59:
            return Tavik_ServerNode_Spline::CreateFromChunkBuffer(guid, data);
        case 63:
            return Tavik_ServerNode_LiftNode::CreateFromChunkBuffer(guid, data);
        case 64:
            return Tavik_ServerNode_LiftSpline::CreateFromChunkBuffer(guid, data);
        default:
            // An unknown type leaves the stream unread, so the record's data is still there for
            // another maker to try.
            return nullptr;
    }
}

// Only five of the server types have a client half here. The new object's address is compared with
// null and then dropped, so this function keeps no hold on what it made.
bool Tavik_EngineEntity_Factory::MakeClientEntity(uint32_t guid, uint16_t type, Tavik_Chunk_Stream& data) {
    switch (type) {
        case 14:
            // This class and the effect below take no GUID argument; their constructors receive
            // the stream alone.
            return new (std::nothrow) Tavik_ClientEntity_SoundController(data) != nullptr;
        case 33:
            return new (std::nothrow) Tavik_ClientEntity_PFX_Effect(data) != nullptr;
        case 35:
            // Only the GUID is used and the stream is not read. The trigger's settings reach the
            // client half later, in message 126.
            return Tavik_ClientEntity_LookAtTrigger::Create(guid) != nullptr;
        case 39:
            // A failed initialise still gives true, because the entity exists; the failure shows
            // only in the stream's error.
            return ConstructAndInitialise<Tavik_ClientEntity_Tannoy>(guid, data) != nullptr;
        case 40:
            return Construct<Tavik_ClientEntity_ClientVolumeTrigger>(guid, data) != nullptr;
        default:
            return false;
    }
}

// True means the message has been dealt with, not that an entity now exists. The message must not
// be null, as its ID is read at once.
bool Tavik_EngineEntity_Factory::ClientCreateEntity(Tavik_Message* message) {
    // Allocation failure makes nothing; the message still counts as taken.
    switch (message->m_usID) {
        case MSG_CLIENT_UPDATE:
            // Message 84 is not specific to look-at triggers, so the classification has to pick
            // them out; with any other classification the answer is false and nothing is made.
            if (message->m_usClassification == CLASSIFICATION_LOOK_AT_TRIGGER) {
                // Made only from an update that reads whole: one too short or refused makes nothing.
                if (!Tavik_MessageData::ReadsWhole<Tavik_Msg_LookAtActive>(message)) {
                    return true;
                }
                // The new trigger is given the message that caused its creation; without this the
                // active flag in it would be lost.
                if (auto* const trigger = Tavik_ClientEntity_LookAtTrigger::Create(message->m_uSource)) {
                    trigger->HandleMessage(message);
                }
                return true;
            }
            return false;
        case MSG_GLASS:
            // The result is ignored and the whole message is passed on, so reading its data is
            // left to the glass class.
            Tavik_ClientEntity_Glass::Create(message);
            return true;
        default:
            return false;
    }
}
