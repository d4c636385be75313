// Level entity type 0x8053: a prop built from pieces (one per bone of its skinned model) that break one
// by one as they are shot, server half. A hit damages the piece that the shooter reported (explosions,
// falls and fire reach piece 0); a piece of 1.0e30 or more never breaks; the last piece to break kills
// the prop as a static object dies. The client update (84 + n bytes) carries a status byte per piece
// and goes out at every heartbeat.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ServerEntity_StaticObject.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_Msg_Damage;

class KX_ServerEntity_DestructibleJigsawObject : public KX_ServerEntity_StaticObject {
public:
    static constexpr uint16_t kClassification = 0x8053;
    static constexpr uint32_t kVersion = 0;
    // The update's fixed part: the static object's 72 bytes, the count, the fragment set and the effect.
    static constexpr uint32_t kUpdateFixedBytes = 84;
    // A message carries at most 2047 bytes, so the status bytes of more pieces could never be sent.
    static constexpr uint32_t kMaxPieces = 2047 - kUpdateFixedBytes;
    // A piece at this health or above cannot be broken.
    static constexpr float kUnbreakable = 1.0e30f;

    explicit KX_ServerEntity_DestructibleJigsawObject(uint32_t guid);
    ~KX_ServerEntity_DestructibleJigsawObject() override;

    // Builds the object and reads its level record. Null without memory or when the record is refused
    // (the stream is then in error and nothing is kept).
    static KX_ServerEntity_DestructibleJigsawObject* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // The static object's record, then the version word, the value, the pieces, the fragment set and the
    // break effect.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // False (reader in error) when short, or when the piece count is more than the record holds or more
    // than an update could carry.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data);
    // Message 84 of 84 + n bytes at every heartbeat (reliable once the object is dead).
    void MakeClientUpdateMessage() override;
    // Damages one piece; the whole damage road of the physical object is replaced.
    void TakeDamageByMessage(const KX_Msg_Damage* message) override;

    uint32_t GetNumPieces() const { return m_uNumPieces; }
    // 0.0 for an index outside the pieces.
    float GetPieceHealth(uint32_t piece) const { return piece < m_uNumPieces ? m_pfPieceHealths[piece] : 0.0f; }
    float GetValue() const { return m_fValue; }
    uint32_t GetFragmentSet() const { return m_uFragmentSet; }
    uint32_t GetBreakEffect() const { return m_uBreakEffect; }
    // The update as it would go out now (84 + n bytes).
    bool FillUpdate(uint8_t* data, uint32_t size) const;

    static Tavik_Hashed_List<KX_ServerEntity_DestructibleJigsawObject> s_xList;

private:
    bool ReadJigsawPart(Tavik_DataReader& reader);
    bool WriteJigsawPart(Tavik_DataWriter& writer) const;
    void FreePieces();

    float m_fValue = 0.0f;
    uint32_t m_uNumPieces = 0;
    float* m_pfPieceHealths = nullptr;
    uint32_t m_uFragmentSet = 0;
    uint32_t m_uBreakEffect = 0;
};
