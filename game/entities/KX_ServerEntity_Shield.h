// Level entity type 0x804F: a shield prop, server half. A static object whose record starts with a
// version word before the static object's own; its client half lights a placed effect on every hit.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/entities/KX_ServerEntity_StaticObject.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;

class KX_ServerEntity_Shield : public KX_ServerEntity_StaticObject {
public:
    static constexpr uint16_t kClassification = 0x804F;
    static constexpr uint32_t kVersion = 0;

    // A static object with a dynamics block under the shield's classification.
    explicit KX_ServerEntity_Shield(uint32_t guid);
    ~KX_ServerEntity_Shield() override;

    // Builds the shield and reads its level record. Null without memory or when the record is refused
    // (the stream is then in error and nothing is kept).
    static KX_ServerEntity_Shield* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // The version word (written as 0, skipped on reading), then the static object's record.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data);
};
