/*
 * Runs a light's switch and its parent following on the server, and moves its state through level
 * data, saves and the create message. Loading fills the settings, flags and parent link; messages
 * change the active bit; Update uses the link to place the body. One flags word holds the switch
 * next to the cycle and follow bits, so a change to one must keep the others. In the data the
 * advanced part comes before the destructible part.
 */
#include "engine/entities/Tavik_ServerEntity_AdvancedLight.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_ServerEntity_AdvancedLight::Tavik_ServerEntity_AdvancedLight()
    : Tavik_Entity_Server(kGuidNone),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      Tavik_ServerEntity_DestructibleLight() {
    m_usClassification = kClassification;
}

Tavik_ServerEntity_AdvancedLight::~Tavik_ServerEntity_AdvancedLight() = default;

void Tavik_ServerEntity_AdvancedLight::SetActive(bool active) {
    // Touches bit 28 alone: the default 0xF0000000 becomes 0xE0000000 when switched off and comes
    // back when switched on.
    m_uAdvancedFlags = active ? (m_uAdvancedFlags | kFlagActive) : (m_uAdvancedFlags & ~kFlagActive);
}

void Tavik_ServerEntity_AdvancedLight::SetParent(uint32_t parentGuid, const Tavik_Vector_3& offset,
                                                 uint32_t markerHash) {
    // Nothing moves until the next Update. Passing kGuidNone cuts the link, and Update then leaves
    // the light where it stands.
    m_uParentGuid = parentGuid;
    m_xOffset = offset;
    m_uParentMarkerHash = markerHash;
}

void Tavik_ServerEntity_AdvancedLight::Update() {
    if (m_uParentGuid == kGuidNone) {
        return;
    }
    // Looked up by GUID on each call rather than kept as a pointer, so a parent that is no longer
    // listed gives null and Update leaves the position alone.
    const Tavik_ServerEntity_PhysicalObject* const parent =
        Tavik_ServerEntity_PhysicalObject::s_xList.FindObject(m_uParentGuid);
    // A light named as its own parent would creep by its offset every frame: it stays where it is.
    if (parent == nullptr || parent == static_cast<const Tavik_ServerEntity_PhysicalObject*>(this)) {
        return;
    }
    // With the follow flag the offset is in the parent's own axes and turns with it; without the
    // flag it stays fixed in world axes.
    const Tavik_Vector_3 offset =
        (m_uAdvancedFlags & kFlagFollowOrientation) != 0 ? parent->GetOrientation() * m_xOffset : m_xOffset;
    SetPosition(parent->GetPosition() + offset);
}

bool Tavik_ServerEntity_AdvancedLight::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageActivate:
            SetActive(true);
            return true;
        case kMessageDeactivate:
            SetActive(false);
            return true;
        case kMessageRequestCreate:
            MakeCreateMessage(message->m_uSource);
            return true;
        default:
            return false;
    }
}

namespace {

// Behind the light's settings: its flags, the parent it follows and its offset from it, and from
// version 4 the parent's marker.
struct AttachmentPart {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uFlags, m_uParentGuid, m_xOffset);
        // The marker must stay last and behind this test: versions 2 and 3 end after 20 bytes,
        // version 4 after 24. Reading the extra word from an older part would eat the first word
        // of the destructible part.
        if (archive.GetVersion() >= 4) {
            archive(m_uParentMarkerHash);
        }
    }

    uint32_t m_uFlags = 0;
    uint32_t m_uParentGuid = Tavik_Entity::kGuidNone;
    Tavik_Vector_3 m_xOffset;
    uint32_t m_uParentMarkerHash = 0;
};

}  // namespace

template <class Cursor>
bool Tavik_ServerEntity_AdvancedLight::WritePart(Cursor& cursor) const {
    // Filled by position, so the values must follow the member order of AttachmentPart. The
    // version word and the version given to the attachment must agree, or a reader would misjudge
    // whether the marker is there.
    const AttachmentPart attachment{m_uAdvancedFlags, m_uParentGuid, m_xOffset, m_uParentMarkerHash};
    return Tavik_FieldList::Write(cursor, Tavik_Field_U32{kPartVersion}) && Tavik_FieldList::Write(cursor, m_xSettings) &&
           Tavik_FieldList::Write(cursor, attachment, kPartVersion);
}

template <class Cursor>
bool Tavik_ServerEntity_AdvancedLight::ReadPart(Cursor& cursor) {
    Tavik_Field_U32 versionWord;
    if (!Tavik_FieldList::Read(cursor, versionWord)) {
        cursor.SetError();
        return false;
    }
    const uint32_t version = versionWord.m_xValue;
    // Another version, 1 or 5 say, is no error: the light keeps its values, and the caller goes on
    // to read the destructible part from the very next word.
    if (version < 2 || version > kPartVersion) {
        return true;
    }
    // Read whole before anything is kept, so that a part cut short leaves the light as it was.
    Tavik_AdvancedLight_Settings settings;
    AttachmentPart attachment;
    const bool read =
        Tavik_FieldList::Read(cursor, settings) && Tavik_FieldList::Read(cursor, attachment, version);
    if (!read) {
        cursor.SetError();
        return false;
    }
    ScaleUnitColour(settings.m_afFirstColour, version == 2);
    ScaleUnitColour(settings.m_afSecondColour, version == 2);
    m_xSettings = settings;
    // Version 2 lights were always on: their word has no active bit.
    const uint32_t flagsWord = attachment.m_uFlags;
    // A version 2 word of 0x20000000 becomes 0x30000000; the same word in version 3 is kept as it
    // is and leaves the light off.
    m_uAdvancedFlags = version == 2 ? (flagsWord & 0xE0000000u) | kFlagActive : flagsWord & kAdvancedFlagMask;
    m_uParentGuid = attachment.m_uParentGuid;
    m_xOffset = attachment.m_xOffset;
    // A part older than the marker keeps the marker the light has.
    if (version >= 4) {
        m_uParentMarkerHash = attachment.m_uParentMarkerHash;
    }
    return true;
}

bool Tavik_ServerEntity_AdvancedLight::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    return ReadPart(reader) && Tavik_ServerEntity_DestructibleLight::InitialiseFromChunkBuffer(reader);
}

bool Tavik_ServerEntity_AdvancedLight::ReadLevelData(Tavik_Chunk_Stream& data) {
    return !data.IsInError() && ReadPart(data) && Tavik_ServerEntity_DestructibleLight::ReadLevelData(data);
}

uint32_t Tavik_ServerEntity_AdvancedLight::GetChunkBufferSize() {
    // The 140 bytes are 4 for the version word, 112 for the settings and 24 for the attachment
    // with its marker.
    return kPartBytes + Tavik_ServerEntity_DestructibleLight::GetChunkBufferSize();
}

bool Tavik_ServerEntity_AdvancedLight::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return WritePart(writer) && Tavik_ServerEntity_DestructibleLight::FillInChunkBuffer(writer);
}

bool Tavik_ServerEntity_AdvancedLight::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return WritePart(stream) && Tavik_ServerEntity_DestructibleLight::WriteToChunkStream(stream);
}

void Tavik_ServerEntity_AdvancedLight::MakeClientUpdateMessage() {
    Tavik_Message_AdvancedLight_ClientUpdate update;
    update.FillAdvancedLight(this);
    SendClientUpdate(update);
}

void Tavik_ServerEntity_AdvancedLight::MakeCreateMessage(uint32_t machine) {
    Tavik_Msg_AdvancedLightCreate record;
    record.FillAdvancedLight(this);
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(kMessageCreate, Tavik_Msg_AdvancedLightCreate::kDataSize, m_usClassification,
                                     nullptr);
    if (message == nullptr) {
        return;
    }
    Tavik_DataWriter writer(message->m_pData, message->m_uSize);
    // Until it is sent, this method has to dispose of the message itself, so a failed write ends
    // in its destruction and nothing goes out.
    if (!record.Write(writer)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
    message->m_uSource = GetGuid();
    Tavik_Network::SendToSpecificMachine(message, machine);
}

void Tavik_Message_AdvancedLight_ClientUpdate::FillAdvancedLight(const Tavik_ServerEntity_AdvancedLight* light) {
    if (light == nullptr) {
        return;
    }
    FillDestructibleLight(light);
    m_ucAdvancedFlags = light->IsActive() ? kAdvancedActive : 0;
}

void Tavik_Msg_AdvancedLightCreate::FillAdvancedLight(const Tavik_ServerEntity_AdvancedLight* light) {
    if (light == nullptr) {
        return;
    }
    // The client takes the switch from the flags word at the end, not from the update's byte.
    m_xUpdate.FillDestructibleLight(light);
    m_xUpdate.m_ucAdvancedFlags = light->IsActive() ? Tavik_Message_DestructibleLight_ClientUpdate::kAdvancedActive : 0;
    m_xSettings = light->GetSettings();
    m_uParentGuid = light->GetParentGuid();
    m_xOffset = light->GetOffset();
    m_uParentMarkerHash = light->GetParentMarkerHash();
    // Unlike the update's byte, this word carries all four flag bits, so the cycle and follow
    // flags reach the client too.
    m_uAdvancedFlags = light->GetAdvancedFlags();
}
