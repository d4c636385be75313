/*
 * Keeps a breakable lamp's light settings, loads and saves them as a versioned part, and sends
 * them to clients. LightPart is the common form: MakePart fills it from the members for both
 * writers, and ReadPart starts from it so that fields absent from older versions keep their
 * values. Loading also derives the no-collisions flag from the shape and skin hashes. Client
 * updates are filled from the light's getters and then packed into a network message.
 */
#include "engine/entities/Tavik_ServerEntity_DestructibleLight.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Message_DestructibleLight_ClientUpdate.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<Tavik_ServerEntity_DestructibleLight> Tavik_ServerEntity_DestructibleLight::s_xList(4);

namespace {

// Old level data wrote colours on a 0 to 1 scale.
constexpr float kColourScale = 255.0f;

// The light-flag bits each version of the part carries; the others keep their values.
uint32_t FlagBitsOfVersion(uint32_t version) {
    // Each version from 3 on adds the next lower bit to the mask. Version 0 carries none, so its
    // mask leaves the light's flags untouched.
    switch (version) {
        case 5:
            return 0xF0000000u;
        case 4:
            return 0xE0000000u;
        case 3:
            return 0xC0000000u;
        case 2:
        case 1:
            return 0x80000000u;
        default:
            return 0;
    }
}

}  // namespace

// The bases are virtual: the most derived class constructs them, and these arguments serve only a
// light made as it is.
Tavik_ServerEntity_DestructibleLight::Tavik_ServerEntity_DestructibleLight()
    : Tavik_Entity_Server(kGuidNone), Tavik_ServerEntity_PhysicalObject(-1), Tavik_ServerEntity_PhysicsObject(true) {
    m_usClassification = kClassification;
    SetDamageable(true);
    s_xList.AddToList(this);
    // The lamp's body only carries the light: it takes no part in the dynamics.
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
}

Tavik_ServerEntity_DestructibleLight::~Tavik_ServerEntity_DestructibleLight() { s_xList.Remove(this); }

// Reports every message as not handled, without passing it to the bases.
bool Tavik_ServerEntity_DestructibleLight::HandleMessage(const Tavik_Message*) { return false; }

void Tavik_ServerEntity_DestructibleLight::Update() {}

// Unless forced, scales only when no channel is above 1: (1, 0.5, 0) becomes (255, 127.5, 0),
// while (200, 0.5, 0) stays as it is.
void Tavik_ServerEntity_DestructibleLight::ScaleUnitColour(float (&colour)[3], bool always) {
    const bool unitScale = colour[0] <= 1.0f && colour[1] <= 1.0f && colour[2] <= 1.0f;
    if (always || unitScale) {
        for (float& component : colour) {
            component *= kColourScale;
        }
    }
}

void Tavik_ServerEntity_DestructibleLight::SetColour(float red, float green, float blue) {
    m_afColour[0] = red;
    m_afColour[1] = green;
    m_afColour[2] = blue;
}

template <class Cursor>
bool Tavik_ServerEntity_DestructibleLight::ReadPart(Cursor& cursor) {
    uint32_t version = 0;
    if (!cursor.ReadU32(version)) {
        cursor.SetError();
        return false;
    }
    // A newer part counts as success, but nothing of it is kept and the cursor stays just behind
    // the version word.
    if (version > kPartVersion) {
        return true;
    }
    // Read whole before anything is kept, so that a part cut short leaves the light as it was; a field
    // the version does not carry keeps its value.
    LightPart part = MakePart();
    // Unlike the other fields, the flags start from zero here; the masked merge below restores the
    // bits this version lacks.
    part.m_uFlags = 0;
    Tavik_FieldReader<Cursor> archive(cursor, version);
    part.Fields(archive);
    // Read errors gather in the cursor, so one check after all the fields is enough.
    if (cursor.IsInError()) {
        return false;
    }
    // Version 1 colours are always scaled. Version 2 may hold either scale, so the values decide;
    // later versions are taken as written.
    if (version == 1 || version == 2) {
        ScaleUnitColour(part.m_afColour, version == 1);
    }
    SetColour(part.m_afColour[0], part.m_afColour[1], part.m_afColour[2]);
    m_fRange = part.m_fRange;
    m_fBrightness = part.m_fBrightness;
    m_xPhotonBox = part.m_xPhotonBox;
    m_fCoronaSize = part.m_fCoronaSize;
    m_uCoronaTextureHash = part.m_uCoronaTextureHash;
    const uint32_t carried = FlagBitsOfVersion(version);
    // For version 3 the mask is 0xC0000000: a light with 0x30000000 that reads 0x80000000 ends
    // with 0xB0000000.
    m_uLightFlags = (m_uLightFlags & ~carried) | (part.m_uFlags & carried);
    return true;
}

bool Tavik_ServerEntity_DestructibleLight::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    if (!ReadPart(reader)) {
        return false;
    }
    // The flag is set only when both hashes are 0, so they must hold their final values before
    // this call.
    SetNoCollisionsFlag(m_uShapeHash == 0 && m_uSkinHash == 0);
    return true;
}

bool Tavik_ServerEntity_DestructibleLight::ReadLevelData(Tavik_Chunk_Stream& data) {
    // The same steps as the reader overload, except that a stream already in error is refused
    // before the version is read.
    if (data.IsInError() || !ReadPart(data)) {
        return false;
    }
    SetNoCollisionsFlag(m_uShapeHash == 0 && m_uSkinHash == 0);
    return true;
}

// No base size is added, in step with FillInChunkBuffer, which writes only the version and the
// light part.
uint32_t Tavik_ServerEntity_DestructibleLight::GetChunkBufferSize() { return kPartBytes; }

Tavik_ServerEntity_DestructibleLight::LightPart Tavik_ServerEntity_DestructibleLight::MakePart() const {
    LightPart part;
    for (uint32_t channel = 0; channel < 3; ++channel) {
        part.m_afColour[channel] = m_afColour[channel];
    }
    part.m_fRange = m_fRange;
    part.m_fBrightness = m_fBrightness;
    part.m_xPhotonBox = m_xPhotonBox;
    part.m_fCoronaSize = m_fCoronaSize;
    part.m_uCoronaTextureHash = m_uCoronaTextureHash;
    part.m_uFlags = m_uLightFlags;
    return part;
}

bool Tavik_ServerEntity_DestructibleLight::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return writer.WriteU32(kPartVersion) && Tavik_FieldList::Write(writer, MakePart(), kPartVersion);
}

bool Tavik_ServerEntity_DestructibleLight::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    // Must keep the same layout as FillInChunkBuffer, since ReadPart serves both kinds of source.
    return stream.WriteS32(static_cast<int32_t>(kPartVersion)) && Tavik_FieldList::Write(stream, MakePart(), kPartVersion);
}

void Tavik_ServerEntity_DestructibleLight::MakeClientUpdateMessage() {
    Tavik_Message_DestructibleLight_ClientUpdate update;
    update.FillDestructibleLight(this);
    SendClientUpdate(update);
}

void Tavik_ServerEntity_DestructibleLight::SendClientUpdate(const Tavik_Message_DestructibleLight_ClientUpdate& update) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        kMessageClientUpdate, Tavik_Message_DestructibleLight_ClientUpdate::kDataSize, m_usClassification, nullptr);
    if (message == nullptr) {
        return;
    }
    // The writer works directly in the message's own buffer, which was created with kDataSize
    // bytes; an update that does not fit fails here.
    Tavik_DataWriter writer(message->m_pData, message->m_uSize);
    if (!update.Write(writer)) {
        // An unsent message still belongs to this method, so it has to be destroyed before
        // leaving.
        Tavik_Network::DestroyMessage(message);
        return;
    }
    // The last word of a broken lamp must not be lost, or its clients would keep it lit.
    if (update.m_xPhysical.m_fHealth == 0.0f) {
        // Only a health of exactly 0 gets this; other updates keep the flags CreateMessage gave
        // them.
        message->m_uFlags |= Tavik_Message::kFlagReliable;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

// A null light leaves the update as it was.
void Tavik_Message_DestructibleLight_ClientUpdate::FillDestructibleLight(
    const Tavik_ServerEntity_DestructibleLight* light) {
    if (light == nullptr) {
        return;
    }
    light->FillInClientUpdate(m_xPhysical);
    m_fRange = light->GetRange();
    for (uint32_t component = 0; component < 3; ++component) {
        m_afColour[component] = light->GetColour()[component];
    }
    m_fBrightness = light->GetBrightness();
    m_xPhotonBox = light->GetPhotonBox();
    m_fCoronaSize = light->GetCoronaSize();
    m_uCoronaTextureHash = light->GetCoronaTextureHash();
    // Only the top byte travels: 0xA0000000 is sent as 0xA0. The bits that FlagBitsOfVersion names
    // all lie in that byte.
    m_ucLightFlags = static_cast<uint8_t>(light->GetLightFlags() >> 24);
}
