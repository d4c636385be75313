/*
 * Joins the engine's destructible light and the game's static object into one lamp, mostly by
 * choosing which of the two parts answers a call. Its record is a version word, the light's part
 * and the static object's part, and the size, write and read methods must all keep that order.
 * After loading, whether the lamp blocks movement is worked out from its model hashes. The layout
 * methods stand apart from the virtual ones so that a derived light can place this record inside
 * its own.
 */
#include "game/entities/KX_ServerEntity_DestructibleLight.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

// The guid reaches the entity through the virtual base Tavik_Entity_Server, which the most derived
// class builds, so the static object's part is given kGuidNone.
KX_ServerEntity_DestructibleLight::KX_ServerEntity_DestructibleLight(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      Tavik_ServerEntity_DestructibleLight(),
      KX_ServerEntity_StaticObject(Tavik_Entity::kGuidNone, true) {
    // The static object's part is built last and would take the lamp's classification and the
    // inactive body that the engine light gave it.
    m_usClassification = kClassification;
    // The body can be missing, so it is tested before the flag is put back.
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
}

KX_ServerEntity_DestructibleLight::~KX_ServerEntity_DestructibleLight() = default;

// Must run before the record is read, since loading is meant to overwrite these values.
void KX_ServerEntity_DestructibleLight::SetLevelDefaults() {
    SetHealth(1.0f);
    SetNoCollisionsFlag(true);
}

KX_ServerEntity_DestructibleLight* KX_ServerEntity_DestructibleLight::CreateFromChunkBuffer(uint32_t guid,
                                                                                            Tavik_Chunk_Stream& data) {
    return CreateLight<KX_ServerEntity_DestructibleLight>(guid, data);
}

// The base is named outright to pick one of the two inherited branches and to avoid calling this
// override again.
void KX_ServerEntity_DestructibleLight::Update() { KX_ServerEntity_PhysicalObject::Update(); }

bool KX_ServerEntity_DestructibleLight::HandleMessage(const Tavik_Message* message) {
    return KX_ServerEntity_StaticObject::HandleMessage(message);
}

// Takes the light's branch, unlike Update and HandleMessage: clients need the light's state, which
// the static object's update would not carry.
void KX_ServerEntity_DestructibleLight::MakeClientUpdateMessage() {
    Tavik_ServerEntity_DestructibleLight::MakeClientUpdateMessage();
}

void KX_ServerEntity_DestructibleLight::UpdateCollisionsFromModel() {
    // Both hashes must be 0 to turn collisions off; a lamp with an animation but no shape still
    // collides.
    SetNoCollisionsFlag(GetShapeHash() == 0 && GetAnimationHash() == 0);
}

uint32_t KX_ServerEntity_DestructibleLight::GetDestructibleLayoutSize() {
    // Adds up the same three parts that WriteDestructibleLayout writes, so a change to one needs
    // the same change in the other.
    return kGameVersionBytes + Tavik_ServerEntity_DestructibleLight::GetChunkBufferSize() +
           KX_ServerEntity_StaticObject::GetChunkBufferSize();
}

bool KX_ServerEntity_DestructibleLight::WriteDestructibleLayout(Tavik_DataWriter& writer) {
    return Tavik_FieldList::Write(writer, Tavik_Field_U32{kGameVersion}) &&
           Tavik_ServerEntity_DestructibleLight::FillInChunkBuffer(writer) &&
           KX_ServerEntity_StaticObject::FillInChunkBuffer(writer);
}

bool KX_ServerEntity_DestructibleLight::ReadDestructibleLayout(Tavik_DataReader& reader) {
    Tavik_Field_U32 gameVersion;  // every version so far has this layout
    // The chain stops at the first part that fails, so parts already read keep their new values
    // although false is returned.
    const bool read = Tavik_FieldList::Read(reader, gameVersion) &&
                      Tavik_ServerEntity_DestructibleLight::InitialiseFromChunkBuffer(reader) &&
                      KX_ServerEntity_StaticObject::InitialiseFromChunkBuffer(reader);
    if (!read) {
        reader.SetError();
    }
    return read;
}

bool KX_ServerEntity_DestructibleLight::ReadDestructibleLayout(Tavik_Chunk_Stream& data) {
    Tavik_Field_U32 gameVersion;
    // Same layout as the reader version, but the light's part comes through ReadLevelData on the
    // stream.
    const bool read = Tavik_FieldList::Read(data, gameVersion) && Tavik_ServerEntity_DestructibleLight::ReadLevelData(data) &&
                      KX_ServerEntity_StaticObject::InitialiseFromChunkBuffer(data);
    if (!read) {
        data.SetError();
    }
    return read;
}

uint32_t KX_ServerEntity_DestructibleLight::GetChunkBufferSize() { return GetDestructibleLayoutSize(); }

bool KX_ServerEntity_DestructibleLight::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return WriteDestructibleLayout(writer);
}

bool KX_ServerEntity_DestructibleLight::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    const bool read = ReadDestructibleLayout(reader);
    // Runs even after a failed read, so that the collision flag agrees with whatever hashes the
    // lamp now has.
    UpdateCollisionsFromModel();
    return read;
}

bool KX_ServerEntity_DestructibleLight::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data) {
    const bool read = ReadDestructibleLayout(data);
    // Replaces the no-collisions default from SetLevelDefaults once the model is known.
    UpdateCollisionsFromModel();
    return read;
}
