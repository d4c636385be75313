// Level entity type 0x801A: a dead body placed as scenery, server half. A static object that nothing
// collides with; its record is the static object's followed by a version word. Everything else
// (damage, death, client updates) is the static object's.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/entities/KX_ServerEntity_StaticObject.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;

class KX_ServerEntity_Corpse : public KX_ServerEntity_StaticObject {
public:
    static constexpr uint16_t kClassification = 0x801A;
    static constexpr uint32_t kVersion = 0;

    // A static object with a dynamics block under the corpse's classification.
    explicit KX_ServerEntity_Corpse(uint32_t guid);
    ~KX_ServerEntity_Corpse() override;

    // Builds the corpse, reads its level record and switches its collisions off. Null without memory or
    // when the record is refused (the stream is then in error and nothing is kept).
    static KX_ServerEntity_Corpse* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // The static object's record, then the version word (written as 0, skipped on reading).
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data);
};
