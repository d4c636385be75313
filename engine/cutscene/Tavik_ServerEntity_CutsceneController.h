// Level entity type 3: the server half of a cutscene controller. It names one cutscene and decides when
// it starts, stops and resumes: a server cutscene it plays itself, a client cutscene it hands to its
// client twin (message 93). Level scripts reach it with messages 3 (start), 19 (start at a time),
// 4 (stop), 22 and 23 (set and clear a condition) and 91 (replay with profiling).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Chunk_Stream;
class Tavik_Cutscene;

class Tavik_ServerEntity_CutsceneController : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 3;
    static constexpr uint32_t kVersion = 7;

    static constexpr uint16_t kMessageStart = 3;
    static constexpr uint16_t kMessageStop = 4;
    static constexpr uint16_t kMessageStartAt = 19;
    static constexpr uint16_t kMessageSetCondition = 22;
    static constexpr uint16_t kMessageClearCondition = 23;
    static constexpr uint16_t kMessageProfile = 91;

    static constexpr uint32_t kFlagStartCheck = 0x80000000u;
    static constexpr uint32_t kFlagDisabled = 0x40000000u;
    static constexpr uint32_t kFlagDisabledByGame = 0x20000000u;
    static constexpr uint32_t kFlagPlaying = 0x10000000u;
    static constexpr uint32_t kFlagResumePending = 0x08000000u;
    static constexpr uint32_t kFlagSendAllMessages = 0x04000000u;
    static constexpr uint32_t kFlagReserved = 0x02000000u;

    // Reads the record at the stream's position (level data or a save); a short record leaves the
    // stream in error and the fields read so far.
    Tavik_ServerEntity_CutsceneController(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_CutsceneController() override;

    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
    bool IsFilledFromChunkBuffer() const override { return false; }
    bool CanBeSavedToChunk() const override { return true; }
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;
    void MakeClientUpdateMessage() override {}

    void Activate(bool automaticStart, float startTime);
    void SetDisabled(bool disabled);
    void UpdatePlayingFlag();

    const Tavik_String& GetCutsceneName() const { return m_xCutsceneName; }
    uint32_t GetFlags() const { return m_uFlags; }
    uint32_t GetConditionMask() const { return m_uConditionMask; }
    float GetElapsedTime() const { return m_fElapsedTime; }
    // The cutscene, looked up again by name every time (the controller keeps no pointer to it).
    Tavik_Cutscene* FindCutscene() const;
    // The first server controller (in the server list's order) that names the cutscene, case aside;
    // null when none does.
    static Tavik_ServerEntity_CutsceneController* FindByCutsceneName(const char* cutsceneName);

private:
    void SendToClient(uint16_t id, const void* payload, uint32_t size);
    void SendStart(uint16_t id, float startTime, uint32_t mask, bool flag);

    Tavik_String m_xCutsceneName;
    uint32_t m_uFlags = 0;
    uint32_t m_uConditionMask = 0xFFFFFFFFu;
    float m_fElapsedTime = 0.0f;
};
