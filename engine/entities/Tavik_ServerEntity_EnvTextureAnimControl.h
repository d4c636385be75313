// Level entity type 43: lets level logic change the sequence and speed of one of the level's texture
// animations. It keeps the wanted values and broadcasts them (message 130) to every client machine,
// where the texture-animation system applies them. Server half only.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Msg_TextureAnimation;

class Tavik_ServerEntity_EnvTextureAnimControl : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 43;
    // The part's version word as written; version 0 has no event table.
    static constexpr uint32_t kPartVersion = 1;

    // No animation (hash 0), sequence 0, speed 1; updates go out on the heartbeat and when requested.
    explicit Tavik_ServerEntity_EnvTextureAnimControl(uint32_t guid);
    ~Tavik_ServerEntity_EnvTextureAnimControl() override;

    // Message 26 sets the sequence and the speed as its flags say and asks for a client update; every
    // other message goes to the entity server.
    bool HandleMessage(const Tavik_Message* message) override;
    bool CanBeSavedToChunk() const override;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The same part from a level record. False (stream in error) when it is short or malformed.
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data);
    // Message 130 to every client machine; nothing while no animation is named.
    void MakeClientUpdateMessage() override;
    // The values as message 130 carries them; false while no animation is named.
    bool FillInUpdate(Tavik_Msg_TextureAnimation& update) const;

    uint32_t GetAnimationHash() const { return m_uAnimationHash; }
    uint32_t GetSequence() const { return m_uSequence; }
    float GetSpeed() const { return m_fSpeed; }

private:
    uint32_t m_uAnimationHash = 0;
    uint32_t m_uSequence = 0;
    float m_fSpeed = 1.0f;
};
