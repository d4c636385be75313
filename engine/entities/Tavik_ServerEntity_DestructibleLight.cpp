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

template <class Cursor>
bool ReadBox(Cursor& cursor, Tavik_Bounding_Box& box) {
    return cursor.ReadFloat(box.minX) && cursor.ReadFloat(box.maxX) && cursor.ReadFloat(box.minY) &&
           cursor.ReadFloat(box.maxY) && cursor.ReadFloat(box.minZ) && cursor.ReadFloat(box.maxZ);
}

template <class Cursor>
bool WriteBox(Cursor& cursor, const Tavik_Bounding_Box& box) {
    return cursor.WriteFloat(box.minX) && cursor.WriteFloat(box.maxX) && cursor.WriteFloat(box.minY) &&
           cursor.WriteFloat(box.maxY) && cursor.WriteFloat(box.minZ) && cursor.WriteFloat(box.maxZ);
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

bool Tavik_ServerEntity_DestructibleLight::HandleMessage(const Tavik_Message*) { return false; }

void Tavik_ServerEntity_DestructibleLight::Update() {}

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
    if (version > kPartVersion) {
        return true;
    }
    // Read whole before anything is kept, so that a part cut short leaves the light as it was.
    float colour[3] = {m_afColour[0], m_afColour[1], m_afColour[2]};
    float range = m_fRange;
    float brightness = m_fBrightness;
    Tavik_Bounding_Box box = m_xPhotonBox;
    float coronaSize = m_fCoronaSize;
    uint32_t coronaTexture = m_uCoronaTextureHash;
    uint32_t flagsWord = 0;
    bool read = cursor.ReadFloat(colour[0]) && cursor.ReadFloat(colour[1]) && cursor.ReadFloat(colour[2]) &&
                cursor.ReadFloat(range);
    if (read && version >= 2) {
        read = cursor.ReadFloat(brightness);
    }
    if (read && version >= 3) {
        read = ReadBox(cursor, box);
    }
    if (read && version >= 4) {
        read = cursor.ReadFloat(coronaSize) && cursor.ReadU32(coronaTexture);
    }
    if (read && version >= 1) {
        read = cursor.ReadU32(flagsWord);
    }
    if (!read) {
        cursor.SetError();
        return false;
    }
    if (version == 1 || version == 2) {
        ScaleUnitColour(colour, version == 1);
    }
    SetColour(colour[0], colour[1], colour[2]);
    m_fRange = range;
    m_fBrightness = brightness;
    m_xPhotonBox = box;
    m_fCoronaSize = coronaSize;
    m_uCoronaTextureHash = coronaTexture;
    const uint32_t carried = FlagBitsOfVersion(version);
    m_uLightFlags = (m_uLightFlags & ~carried) | (flagsWord & carried);
    return true;
}

bool Tavik_ServerEntity_DestructibleLight::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    if (!ReadPart(reader)) {
        return false;
    }
    SetNoCollisionsFlag(m_uShapeHash == 0 && m_uSkinHash == 0);
    return true;
}

bool Tavik_ServerEntity_DestructibleLight::ReadLevelData(Tavik_Chunk_Stream& data) {
    if (data.IsInError() || !ReadPart(data)) {
        return false;
    }
    SetNoCollisionsFlag(m_uShapeHash == 0 && m_uSkinHash == 0);
    return true;
}

uint32_t Tavik_ServerEntity_DestructibleLight::GetChunkBufferSize() { return kPartBytes; }

bool Tavik_ServerEntity_DestructibleLight::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return writer.WriteU32(kPartVersion) && writer.WriteFloat(m_afColour[0]) && writer.WriteFloat(m_afColour[1]) &&
           writer.WriteFloat(m_afColour[2]) && writer.WriteFloat(m_fRange) && writer.WriteFloat(m_fBrightness) &&
           WriteBox(writer, m_xPhotonBox) && writer.WriteFloat(m_fCoronaSize) &&
           writer.WriteU32(m_uCoronaTextureHash) && writer.WriteU32(m_uLightFlags);
}

bool Tavik_ServerEntity_DestructibleLight::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return stream.WriteS32(static_cast<int32_t>(kPartVersion)) && stream.WriteFloat(m_afColour[0]) &&
           stream.WriteFloat(m_afColour[1]) && stream.WriteFloat(m_afColour[2]) && stream.WriteFloat(m_fRange) &&
           stream.WriteFloat(m_fBrightness) && WriteBox(stream, m_xPhotonBox) && stream.WriteFloat(m_fCoronaSize) &&
           stream.WriteU32(m_uCoronaTextureHash) && stream.WriteU32(m_uLightFlags);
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
    Tavik_DataWriter writer(message->m_pData, message->m_uSize);
    if (!update.Write(writer)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    // The last word of a broken lamp must not be lost, or its clients would keep it lit.
    if (update.m_xPhysical.m_fHealth == 0.0f) {
        message->m_uFlags |= Tavik_Message::kFlagReliable;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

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
    m_ucLightFlags = static_cast<uint8_t>(light->GetLightFlags() >> 24);
}
