// The server half of every character and vehicle. The engine gives it a moving body and a place in
// the actor list that doors search before closing; the game's actors do the rest.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_AI_SoundForAI;
struct Tavik_Message;

class Tavik_ServerEntity_Actor : public virtual Tavik_Entity_Server, public virtual Tavik_ServerEntity_PhysicalObject {
public:
    // The actor's chunk data is one word, always 0.
    static constexpr uint32_t kChunkBytes = 4;

    Tavik_ServerEntity_Actor();
    ~Tavik_ServerEntity_Actor() override;

    void Update() override;
    bool HandleMessage(const Tavik_Message* message) override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override;
    // A sound that AI can hear reached this actor; the engine's actor ignores it.
    virtual void HearSound(const Tavik_AI_SoundForAI* sound);
    // Passes over the word; false when it is not there.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The same word from the loader's stream, for the game's constructors.
    bool ReadLevelData(Tavik_Chunk_Stream& data);

    static Tavik_Hashed_List<Tavik_ServerEntity_Actor> s_xList;
};
