// ENTI, one entity of a level (or of a quick save): its GUID, its type and its creation data behind a
// 24-byte header. Reading one is the engine's entity factory: it makes the server half where a server
// runs and the client half where a client runs, as the record's flags allow, asking the game first and
// falling back to the engine's own kinds (the tables registered with the entity system). Create writes
// a live server entity in the same format.
//
// Every class reads its creation data through a stream that ends where the record ends: a class that
// reads more than the record holds puts the stream in error, and the entity it made is refused
// (deleted at once) rather than left half-read.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;
class Tavik_Entity_Server;
class Tavik_ProtoSaveBlock;

class Tavik_Chunk_Entity {
public:
    static constexpr uint32_t kHeaderSize = 24;
    static constexpr uint32_t kFlagNoServer = 0x1;
    static constexpr uint32_t kFlagNoClient = 0x2;
    // Type 6 reaches the game's server hook even where no server runs.
    static constexpr uint16_t kTypeAlwaysAskGame = 6;

    explicit Tavik_Chunk_Entity(const Tavik_Chunk_Header& xHeader);

    // The loader's reader: the header has been read. Takes the record into scratch memory and makes its
    // entities. False when the record could not be read or was refused (the loader then skips the
    // chunk).
    bool Process(Tavik_Chunk_Stream& xStream) const;
    // Makes the entities of a whole record (header included) held in memory, as the quick load does.
    // False for a record shorter than its header, whose size field reaches past the bytes given, or
    // that is refused.
    static bool Process(const uint8_t* pRecord, uint32_t uRecordSize);

    // Writes one server entity into a save block. True when it was written or has nothing to write;
    // false when the block had no room (the entity is then not in the save).
    static bool Create(Tavik_Entity_Server* pxEntity, Tavik_ProtoSaveBlock& xBlock);

    uint32_t GetGuid() const { return m_uGuid; }
    uint16_t GetType() const { return m_usType; }
    uint32_t GetFlags() const { return m_uFlags; }
    uint32_t GetVersion() const { return m_uVersion; }

    // ---- Game hooks (defined by the game) ---------------------------------------------------------------
    // Each reads the record's creation data from the stream (bounded by the record) and answers true
    // when the game has taken the record.
    bool Project_Process(Tavik_Chunk_Stream& xData) const;
    bool Project_ProcessClientEntities(Tavik_Chunk_Stream& xData) const;
    // The engine calls the two hooks above through this table, which starts at the game's definitions
    // (tests replace entries as engine/core/Tavik_ProjectHooks.h describes).
    struct ProjectHooks {
        bool (*pfnProject_Process)(const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data);
        bool (*pfnProject_ProcessClientEntities)(const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data);
    };
    static ProjectHooks s_xProjectHooks;

private:
    Tavik_Chunk_Entity(uint32_t uGuid, uint16_t usType, uint32_t uFlags, uint32_t uVersion);

    // The factory over a record in memory. False when the record is refused (its GUID is the highest
    // one, which no entity may hold).
    bool MakeEntities(const uint8_t* pRecord, uint32_t uRecordSize) const;
    void MakeServerHalf(const uint8_t* pRecord, uint32_t uRecordSize, bool bServerRuns) const;
    void MakeClientHalf(const uint8_t* pRecord, uint32_t uRecordSize) const;

    uint32_t m_uGuid;
    uint16_t m_usType;
    uint32_t m_uFlags;
    uint32_t m_uVersion;
};
