/*
 * Joins the engine's advanced light to the game's destructible light, mostly by choosing which
 * side answers each virtual call. Updating and message handling try the engine's light first and
 * then the game's classes, while the outgoing update and create messages are the engine's alone.
 * Four functions share one record layout and must change together: the size, the writer and the
 * two readers.
 */
#include "game/entities/KX_ServerEntity_AdvancedLight.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

// The most derived class constructs the virtual bases, so their arguments are given here and those
// in intermediate constructors are ignored for this object.
KX_ServerEntity_AdvancedLight::KX_ServerEntity_AdvancedLight(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      Tavik_ServerEntity_DestructibleLight(),
      Tavik_ServerEntity_AdvancedLight(),
      KX_ServerEntity_DestructibleLight(guid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_AdvancedLight::~KX_ServerEntity_AdvancedLight() = default;

KX_ServerEntity_AdvancedLight* KX_ServerEntity_AdvancedLight::CreateFromChunkBuffer(uint32_t guid,
                                                                                    Tavik_Chunk_Stream& data) {
    return CreateLight<KX_ServerEntity_AdvancedLight>(guid, data);
}

void KX_ServerEntity_AdvancedLight::Update() {
    Tavik_ServerEntity_AdvancedLight::Update();
    KX_ServerEntity_PhysicalObject::Update();
}

bool KX_ServerEntity_AdvancedLight::HandleMessage(const Tavik_Message* message) {
    // The static object sees a message only when the engine's light returns false for it.
    return Tavik_ServerEntity_AdvancedLight::HandleMessage(message) ||
           KX_ServerEntity_StaticObject::HandleMessage(message);
}

void KX_ServerEntity_AdvancedLight::MakeClientUpdateMessage() {
    Tavik_ServerEntity_AdvancedLight::MakeClientUpdateMessage();
}

void KX_ServerEntity_AdvancedLight::MakeCreateMessage(uint32_t machine) {
    Tavik_ServerEntity_AdvancedLight::MakeCreateMessage(machine);
}

void KX_ServerEntity_AdvancedLight::MakeDead() { SetThisAndClientsAsDestroyed(); }

void KX_ServerEntity_AdvancedLight::MakeDeadByMessage(const KX_Msg_Damage* message) {
    // A lamp already at zero health is left alone, so a second fatal hit does not run the death
    // handling twice.
    if (GetHealth() <= 0.0f) {
        return;
    }
    KX_ServerEntity_StaticObject::MakeDeadByMessage(message);
    // A shot-out lamp would otherwise stay on every client as a dark prop that still follows its parent
    // and cycles its colour.
    MakeDead();
}

uint32_t KX_ServerEntity_AdvancedLight::GetChunkBufferSize() {
    return kGameVersionBytes + Tavik_ServerEntity_AdvancedLight::GetChunkBufferSize() + GetDestructibleLayoutSize();
}

bool KX_ServerEntity_AdvancedLight::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_FieldList::Write(writer, Tavik_Field_U32{kGameVersion}) &&
           Tavik_ServerEntity_AdvancedLight::FillInChunkBuffer(writer) &&
           WriteDestructibleLayout(writer);
}

bool KX_ServerEntity_AdvancedLight::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    Tavik_Field_U32 gameVersion;  // every version so far has this layout
    // The parts are read in the order written, and the first failure skips those behind it.
    const bool read = Tavik_FieldList::Read(reader, gameVersion) &&
                      Tavik_ServerEntity_AdvancedLight::InitialiseFromChunkBuffer(reader) && ReadDestructibleLayout(reader);
    if (!read) {
        reader.SetError();
    }
    // Runs after a failed read too, so callers have to go by the returned value.
    UpdateCollisionsFromModel();
    return read;
}

bool KX_ServerEntity_AdvancedLight::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data) {
    Tavik_Field_U32 gameVersion;
    // The level stream goes through ReadLevelData for the engine's part, between the same version
    // word and destructible layout.
    const bool read = Tavik_FieldList::Read(data, gameVersion) && Tavik_ServerEntity_AdvancedLight::ReadLevelData(data) &&
                      ReadDestructibleLayout(data);
    if (!read) {
        data.SetError();
    }
    UpdateCollisionsFromModel();
    return read;
}
