#include "engine/entities/Tavik_ServerEntity_PhysicsObject.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<Tavik_ServerEntity_PhysicsObject> Tavik_ServerEntity_PhysicsObject::s_xList(32);

namespace {

// The physics block behind its version word. Its values are read past and dropped: the class keeps
// nothing of them. Older versions stop early (1: the version alone; 2: and the static word; 3: without
// the last float). What this class writes is a fixed stand-in: unit values throughout.
struct PhysicsBlock {
    template <class Archive>
    void Fields(Archive& archive) {
        const uint32_t version = archive.GetVersion();
        if (version >= 2) {
            archive(m_uIsStatic);
        }
        if (version >= 3) {
            archive(m_iUnused, m_afValues);
        }
        if (version >= 4) {
            archive(m_fLastValue);
        }
    }

    uint32_t m_uIsStatic = 0;
    int32_t m_iUnused = 0;
    float m_afValues[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float m_fLastValue = 1.0f;
};

template <class Cursor>
bool ReadBlock(Cursor& cursor) {
    Tavik_Field_U32 version;
    PhysicsBlock block;
    return Tavik_FieldList::Read(cursor, version) && Tavik_FieldList::Read(cursor, block, version.m_xValue);
}

template <class Cursor>
bool WriteBlock(Cursor& cursor, uint32_t physicalObjectFlags) {
    constexpr uint32_t version = Tavik_ServerEntity_PhysicsObject::kChunkVersion;
    PhysicsBlock block;
    block.m_uIsStatic = (physicalObjectFlags & Tavik_ServerEntity_PhysicalObject::FLAG_STATIC) != 0 ? 1u : 0u;
    return Tavik_FieldList::Write(cursor, Tavik_Field_U32{version}) && Tavik_FieldList::Write(cursor, block, version);
}

}  // namespace

Tavik_ServerEntity_PhysicsObject::Tavik_ServerEntity_PhysicsObject(bool allocateDynamics)
    : Tavik_Entity_Server(kGuidNone), Tavik_ServerEntity_PhysicalObject(-1) {
    m_usClassification = kClassification;
    s_xList.AddToList(this);
    m_uPhysicalObjectFlags |= FLAG_PHYSICS;
    if (allocateDynamics) {
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_STATIC);
        if (m_pxDynamicObject != nullptr) {
            m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_OWNER_KEPT);
        }
    }
    m_uPhysicalObjectFlags |= FLAG_STATIC;
    SetBlockWaypointLinksFlag(true);
}

Tavik_ServerEntity_PhysicsObject::~Tavik_ServerEntity_PhysicsObject() { s_xList.Remove(this); }

bool Tavik_ServerEntity_PhysicsObject::HandleMessage(const Tavik_Message* /*message*/) { return false; }

void Tavik_ServerEntity_PhysicsObject::Update() {}

void Tavik_ServerEntity_PhysicsObject::SetStatic(bool /*isStatic*/, bool /*unused*/) {}

bool Tavik_ServerEntity_PhysicsObject::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    return ReadBlock(reader);
}

bool Tavik_ServerEntity_PhysicsObject::ReadFromChunkStream(Tavik_Chunk_Stream& stream) { return ReadBlock(stream); }

bool Tavik_ServerEntity_PhysicsObject::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return WriteBlock(stream, m_uPhysicalObjectFlags);
}

bool Tavik_ServerEntity_PhysicsObject::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return WriteBlock(writer, m_uPhysicalObjectFlags);
}

uint32_t Tavik_ServerEntity_PhysicsObject::GetChunkBufferSize() { return kChunkBytes; }

void Tavik_ServerEntity_PhysicsObject::MakeClientUpdateMessage() {
    // A static object tells its clients once; after that only a forced update, its death (health
    // exactly 0) or a real network, which needs the heartbeat, sends again.
    if ((m_uPhysicalObjectFlags & FLAG_STATIC) != 0 && m_fHealth != 0.0f && !Tavik_Network::IsExternalNetworkActive() &&
        m_ucUpdateSent != 0) {
        return;
    }
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        kMessageClientUpdate, Tavik_Message_PhysicalObject_ClientUpdate::kDataSize, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    Tavik_Message_PhysicalObject_ClientUpdate update;
    FillInClientUpdate(update);
    if (!Tavik_MessageData::Write(update, *message)) {
        // Left unsent, so that the next cycle tries again.
        Tavik_Network::DestroyMessage(message);
        return;
    }
    m_ucUpdateSent = 1;
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

void Tavik_ServerEntity_PhysicsObject::ForceUpdateMessage() { m_ucUpdateSent = 0; }
