// The server half of an object that sits in the world and tells its clients about itself: props,
// emplacements, lights that can be shot out. A static one (the usual case) sends its update once and
// again only when forced, when it is dead, or while a real network needs the heartbeat.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;

class Tavik_ServerEntity_PhysicsObject : public virtual Tavik_Entity_Server,
                                         public virtual Tavik_ServerEntity_PhysicalObject {
public:
    static constexpr uint16_t kClassification = 7;
    static constexpr uint16_t kMessageClientUpdate = 84;

    // The class's chunk data: version, static word, an unused s32 and six floats.
    static constexpr uint32_t kChunkVersion = 4;
    static constexpr uint32_t kChunkBytes = 36;

    // Static (flag 0x2) and flag 0x1 set, and it blocks its navigation links. With allocateDynamics a
    // static dynamic object is made for it; otherwise the derived class brings its own.
    explicit Tavik_ServerEntity_PhysicsObject(bool allocateDynamics);
    ~Tavik_ServerEntity_PhysicsObject() override;

    // Handles nothing: the game's classes pass messages on to the physical object themselves.
    bool HandleMessage(const Tavik_Message* message) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    void Update() override;
    // Older versions carry less (version 1: the word alone; 3: no last float). Every value is read
    // past and dropped: the class keeps no state of its own in them. False on short data.
    bool ReadFromChunkStream(Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override;
    // Message 84 with the physical-object record, to the client twins; see the class comment for when
    // a static object sends.
    void MakeClientUpdateMessage() override;
    // Lets a static object send once more.
    void ForceUpdateMessage() override;

    // Kept for the game's classes; a physics object stays as it was made.
    void SetStatic(bool isStatic, bool unused);

    bool HasSentUpdate() const { return m_ucUpdateSent != 0; }

    static Tavik_Hashed_List<Tavik_ServerEntity_PhysicsObject> s_xList;

protected:
    // For derived classes that send their own update: they mark it sent once it has gone.
    void SetUpdateSent(bool sent) { m_ucUpdateSent = sent ? 1 : 0; }

private:
    uint8_t m_ucUpdateSent = 0;
};
