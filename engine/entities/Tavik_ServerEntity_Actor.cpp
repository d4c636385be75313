/*
 * Gives an actor a dynamic body and an entry in one shared list for as long as it lives. Its data
 * is a single version word, written as 0 and dropped when read from either source. Messages are
 * reported unhandled and sounds are ignored, which leaves both to derived classes.
 */
#include "engine/entities/Tavik_ServerEntity_Actor.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<Tavik_ServerEntity_Actor> Tavik_ServerEntity_Actor::s_xList(4);

// The arguments for the virtual bases count only when this class is the most derived one; a class
// built on it must initialise them itself.
Tavik_ServerEntity_Actor::Tavik_ServerEntity_Actor()
    : Tavik_Entity_Server(kGuidNone), Tavik_ServerEntity_PhysicalObject(-1) {
    Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    s_xList.AddToList(this);
}

// The list was given a bare pointer, which must come out before the object goes.
Tavik_ServerEntity_Actor::~Tavik_ServerEntity_Actor() { s_xList.Remove(this); }

// The physical object is a shared base: the game actor runs its step once, so this one adds nothing.
void Tavik_ServerEntity_Actor::Update() {}

bool Tavik_ServerEntity_Actor::HandleMessage(const Tavik_Message* /*message*/) { return false; }

// The actor's record is one version word, never looked at.
bool Tavik_ServerEntity_Actor::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_FieldList::Write(writer, Tavik_Field_U32{0});
}

uint32_t Tavik_ServerEntity_Actor::GetChunkBufferSize() { return kChunkBytes; }

void Tavik_ServerEntity_Actor::HearSound(const Tavik_AI_SoundForAI* /*sound*/) {}

bool Tavik_ServerEntity_Actor::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    Tavik_Field_U32 version;
    return Tavik_FieldList::Read(reader, version);
}

bool Tavik_ServerEntity_Actor::ReadLevelData(Tavik_Chunk_Stream& data) {
    Tavik_Field_U32 version;
    return Tavik_FieldList::Read(data, version);
}
