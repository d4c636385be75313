// Level entity type 0x8023: owns a fixed list of the level's NPCs and brings one of them back into play
// at its own place and facing each time it is triggered (message 5): an inactive one first, then a dead
// one whose body is a ragdoll, then any dead one. It also relays the AI's scripted orders to every NPC
// on its list, so that level scripts can address a whole group through it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_NPCSpawner : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x8023;
    static constexpr uint32_t kVersion = 10005;
    // Data whose first word is below this begins with an old physical-object record.
    static constexpr uint32_t kFirstVersionWithoutObject = 10004;
    static constexpr uint32_t kNameBytes = 32;
    static constexpr uint32_t kShortWordCount = 6;
    static constexpr uint32_t kFixedBytes = 136;
    static constexpr uint16_t kMessageTrigger = 5;

    // The defaults: identity facing at the origin, no NPCs, the first NPC template's name.
    explicit KX_ServerEntity_NPCSpawner(uint32_t guid);
    // Frees the lists and leaves the registry.
    ~KX_ServerEntity_NPCSpawner() override;

    // Makes the spawner for a level record and reads it. Malformed data leaves the stream in error.
    static KX_ServerEntity_NPCSpawner* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // 5 spawns; the scripted orders go to every listed NPC that exists (handled even when none does);
    // the rest to the entity server.
    bool HandleMessage(const Tavik_Message* message) override;
    bool CanBeSavedToChunk() const override;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& stream);

    // Brings one NPC of the list into play at the spawner's place; nothing in a multiplayer game short of
    // the minimum number of players, or when every NPC is alive and active.
    void SpawnNPC();

    void SetPosition(const Tavik_Vector_3& position) { m_xPosition = position; }
    void SetOrientation(const Tavik_Matrix_3x3& orientation) { m_xOrientation = orientation; }
    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    const Tavik_Matrix_3x3& GetOrientation() const { return m_xOrientation; }
    uint32_t GetNPCCount() const { return m_uNPCCount; }
    const uint32_t* GetNPCList() const { return m_puNPCs; }
    uint32_t GetMinimumPlayers() const { return m_uMinimumPlayers; }
    const char* GetTemplateName() const { return m_acTemplateName; }
    const uint16_t* GetShortWords() const { return m_ausShortWords; }
    int32_t GetShortListCount() const { return m_iShortListCount; }
    const uint16_t* GetShortList() const { return m_pusShortList; }

    static Tavik_Hashed_List<KX_ServerEntity_NPCSpawner> s_xList;

private:
    template <class Cursor>
    bool ReadRecord(Cursor& cursor);
    template <class Cursor>
    bool ReadBody(Cursor& cursor);
    static bool IsScriptedOrder(uint16_t id);

    Tavik_Matrix_3x3 m_xOrientation;
    Tavik_Vector_3 m_xPosition;
    uint32_t m_auGuidWords[3] = {999, 999, 999};
    uint32_t m_uNPCCount = 0;
    uint32_t m_uMinimumPlayers = 0;
    uint32_t* m_puNPCs = nullptr;
    char m_acTemplateName[kNameBytes] = {};
    uint16_t m_ausShortWords[kShortWordCount] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    int32_t m_iShortListCount = 0;
    uint16_t* m_pusShortList = nullptr;
};
