#include "game/entities/KX_ServerEntity_UsableStaticObject.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/entities/KX_Msg_UsableStaticObject_ClientUpdate.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"

Tavik_Hashed_List<KX_ServerEntity_UsableStaticObject> KX_ServerEntity_UsableStaticObject::s_xList(4);

namespace {

// An old record's head, before its static part: three words passed over, the static flags and the two
// message sets in one word (used above, switched off below).
struct OldHead {
    template <class Archive>
    void Fields(Archive& archive) {
        archive.Pad(12);
        archive(m_uStaticFlags, m_uMessageSets);
    }

    uint32_t m_uStaticFlags = 0;
    uint32_t m_uMessageSets = 0;
};

// An old record's use part, after its static part. The volume's orientation is there only when the
// word before the box is not 0.
struct OldUsePart {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uHasOrientation, m_xVolume.m_xBox);
        if (m_uHasOrientation != 0) {
            archive(m_xVolume.m_xOrientation);
        }
        archive(m_xUsePosition, m_fUseYaw, m_auAnims);
    }

    uint32_t m_uHasOrientation = 0;
    Tavik_OrientedVolume m_xVolume{Tavik_Bounding_Box(), Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f)};
    Tavik_Vector_3 m_xUsePosition;
    float m_fUseYaw = 0.0f;
    uint32_t m_auAnims[3] = {0, 0, 0};
};

}  // namespace

// Every engine base is virtual, so this class names them all; the static object's own flag for a
// dynamics block is given to the physics object here.
KX_ServerEntity_UsableStaticObject::KX_ServerEntity_UsableStaticObject(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_StaticObject(guid, true),
      KX_ServerEntity_UsableObject() {
    m_usClassification = kClassification;
    s_xList.AddToList(this);
    // Characters walk into the use volume, which usually overlaps the prop.
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
}

KX_ServerEntity_UsableStaticObject::~KX_ServerEntity_UsableStaticObject() { s_xList.Remove(this); }

KX_ServerEntity_UsableStaticObject* KX_ServerEntity_UsableStaticObject::CreateFromChunkBuffer(
    uint32_t guid, Tavik_Chunk_Stream& data) {
    KX_ServerEntity_UsableStaticObject* const object = new (std::nothrow) KX_ServerEntity_UsableStaticObject(guid);
    if (object == nullptr) {
        data.SetError();
        return nullptr;
    }
    if (!object->InitialiseFromChunkBuffer(data)) {
        delete object;
        return nullptr;
    }
    return object;
}

// ---- Messages -----------------------------------------------------------------------------------------

bool KX_ServerEntity_UsableStaticObject::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageRequestCreate:
            MakeCreateMessage(message->m_uSource);
            return true;
        // The use messages belong to the usable part; everything else is the static object's (which passes
        // it on to the physical object), so no message reaches the shared physical object twice.
        case kMessageActivate:
        case kMessageDeactivate:
        case kMessageUse:
        case kMessageSwitchOn:
        case kMessageSwitchOff:
            return KX_ServerEntity_UsableObject::HandleMessage(message);
        default:
            return KX_ServerEntity_StaticObject::HandleMessage(message);
    }
}

void KX_ServerEntity_UsableStaticObject::Update() { KX_ServerEntity_StaticObject::Update(); }

void KX_ServerEntity_UsableStaticObject::FillCreateMessage(KX_Msg_UsableStaticObject_Create& create) const {
    FillInClientUpdate(create.m_xPhysical);
    create.m_uUsableFlags = m_uUsableFlags;
    create.m_xUseVolume = m_xUseVolume;
    create.m_xUsePosition = m_xUsePosition;
    create.m_xVolumeCentre = m_xVolumeCentre;
    create.m_fUseYaw = m_fUseYaw;
    create.m_uUseAnim = m_uUseAnim;
    create.m_uSwitchOffAnim = m_uSwitchOffAnim;
    create.m_uRefusedAnim = m_uRefusedAnim;
}

void KX_ServerEntity_UsableStaticObject::MakeCreateMessage(uint32_t machine) {
    KX_Msg_UsableStaticObject_Create create;
    FillCreateMessage(create);
    SendCreateMessage(create, machine);
}

void KX_ServerEntity_UsableStaticObject::MakeClientUpdateMessage() {
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_UsableStaticObject_ClientUpdate::kMessageID,
                                     KX_Msg_UsableStaticObject_ClientUpdate::kDataSize, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_UsableStaticObject_ClientUpdate update;
    FillInClientUpdate(update.m_xPhysical);
    update.m_uUsableFlags = m_uUsableFlags;
    if (!Tavik_MessageData::Write(update, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
    // Cleared only once an update carried it: a refusal is reported in exactly one update, and not lost
    // to an empty pool.
    ClearRefusedUse();
    // As a plain static object does: a prop that died without a shape of its own has told its clients
    // (which then destroy themselves) and goes too. Kept alive it would answer every heartbeat with an
    // update for a client twin that is gone, and the client would ask for it to be made again.
    DestroyIfDeadAndBare();
}

// ---- Riding a parent ----------------------------------------------------------------------------------

void KX_ServerEntity_UsableStaticObject::UseParentRelativeDynamics(uint32_t parentGuid,
                                                                   const Tavik_Matrix_3x3& relativeOrientation,
                                                                   const Tavik_Vector_3& relativePosition) {
    KX_ServerEntity_UsableObject::UseParentRelativeDynamics(parentGuid, relativeOrientation, relativePosition);
    if (!IsRidingParent()) {
        return;
    }
    // A rider moves every frame; its clients need its pose every frame and its use data in its frame.
    SetUpdateClientEveryFrame(true);
    MakeCreateMessage(kAllMachines);
}

void KX_ServerEntity_UsableStaticObject::StopUsingParentRelativeDynamics() {
    const bool wasRiding = IsRidingParent();
    KX_ServerEntity_UsableObject::StopUsingParentRelativeDynamics();
    if (!wasRiding) {
        return;
    }
    SetUpdateClientEveryFrame(false);
    MakeCreateMessage(kAllMachines);
}

// ---- Chunk buffer -------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_UsableStaticObject::GetChunkBufferSize() {
    return KX_ServerEntity_StaticObject::GetChunkBufferSize() + KX_ServerEntity_UsableObject::GetChunkBufferSize() +
           Tavik_FieldList::GetSize(Tavik_Field_U32{});
}

bool KX_ServerEntity_UsableStaticObject::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_FieldList::Write(writer, Tavik_Field_U32{kRecordVersion}) &&
           KX_ServerEntity_UsableObject::FillInChunkBuffer(writer) &&
           KX_ServerEntity_StaticObject::FillInChunkBuffer(writer);
}

bool KX_ServerEntity_UsableStaticObject::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    Tavik_Field_U32 versionWord;
    if (!Tavik_FieldList::Read(reader, versionWord)) {
        return false;
    }
    const uint32_t version = versionWord.m_xValue;
    if (version < kRecordVersion) {
        return ReadOldRecord(reader);
    }
    if (version > kRecordVersion) {
        // A layout this build does not know: nothing after the version word can be trusted.
        reader.SetError();
        return false;
    }
    return KX_ServerEntity_UsableObject::InitialiseFromChunkBuffer(reader) &&
           KX_ServerEntity_StaticObject::InitialiseFromChunkBuffer(reader);
}

bool KX_ServerEntity_UsableStaticObject::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data) {
    // The loader's stream is bounded by the record, so the rest of the record is taken whole and read
    // through the buffer reader that saves use as well.
    Tavik_EntityCreationData record;
    if (data.IsInError() || !record.Keep(data)) {
        data.SetError();
        return false;
    }
    Tavik_DataReader reader(record.GetData(), record.GetSize());
    if (!InitialiseFromChunkBuffer(reader)) {
        data.SetError();
        return false;
    }
    return true;
}

bool KX_ServerEntity_UsableStaticObject::ReadOldRecord(Tavik_DataReader& reader) {
    OldHead head;
    if (!Tavik_FieldList::Read(reader, head)) {
        return false;
    }
    const uint32_t messageSets = head.m_uMessageSets;
    // The static record sets the flags again; a record without a static part keeps this word.
    m_uStaticFlags = head.m_uStaticFlags;
    SetMessageBlock(KX_USABLE_MESSAGE_BLOCK_USED, static_cast<uint16_t>(messageSets >> 16));
    SetMessageBlock(KX_USABLE_MESSAGE_BLOCK_SWITCHED_OFF, static_cast<uint16_t>(messageSets & 0xFFFFu));
    if (!KX_ServerEntity_StaticObject::InitialiseFromChunkBuffer(reader)) {
        return false;
    }
    OldUsePart use;
    if (!Tavik_FieldList::Read(reader, use)) {
        reader.SetError();
        return false;
    }
    // The usable flags stay as constructed: old records do not carry them.
    m_xUseVolume = use.m_xVolume;
    m_xUsePosition = use.m_xUsePosition;
    m_fUseYaw = use.m_fUseYaw;
    SetUseAnims(use.m_auAnims[0], use.m_auAnims[1], use.m_auAnims[2]);
    return true;
}
