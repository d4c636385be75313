// Level entity type 35: a trigger that fires when enough viewers have looked at a point for long enough.
// Cameras of local players are tested by the client halves, which report their counts; living actors
// are tested here. Every 0.2 s the count is taken again; while it reaches the required count the hold
// timer runs down, and when it has run out the trigger set goes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entities/Tavik_Msg_LookAtTrigger.h"
#include "engine/entities/Tavik_ServerEntity_Trigger.h"

class Tavik_ServerEntity_LookAtTrigger : public Tavik_ServerEntity_Trigger {
public:
    static constexpr uint16_t kClassification = 35;
    static constexpr uint32_t kPartVersion = 0;
    // The part as written: the version word and the settings.
    static constexpr uint32_t kPartBytes = 76;

    static constexpr uint16_t kMessageRequestSettings = 87;
    static constexpr uint16_t kMessageClientUpdate = 84;

    // Mode bits: cameras of all local players on the client; living actors here; the value 4 tests
    // only one player's camera.
    static constexpr uint32_t kModeCameras = 0x1;
    static constexpr uint32_t kModeActors = 0x2;
    static constexpr uint32_t kModeOneCamera = 4;

    static constexpr uint32_t kFlagScreenTest = 0x80000000u;
    static constexpr uint32_t kFlagLineOfSight = 0x40000000u;
    static constexpr uint32_t kFlagReset = 0x20000000u;
    static constexpr uint32_t kFlagFieldOfView = 0x10000000u;
    static constexpr uint32_t kFlagStartTriggered = 0x08000000u;
    static constexpr uint32_t kFlagInvert = 0x04000000u;

    static constexpr float kPollInterval = 0.2f;
    // Actors below this GUID are never viewers.
    static constexpr uint32_t kFirstViewerGuid = 100000;
    // The most cameras one machine reports.
    static constexpr int32_t kMaxClientCount = 4;

    // The level record's own part (version 0) after its version word.
    struct Part {
        float m_fMaxDistance = 0.0f;
        float m_fMinDistance = 0.0f;
        float m_fLowestCosine = 0.0f;
        float m_fHighestCosine = 0.0f;
        float m_fScreenMargin = 0.0f;
        float m_fScreenInnerSize = 0.0f;
        float m_fDuration = 0.0f;
        float m_fFacingLimit = 1.0f;
        uint32_t m_uMode = 0;
        uint32_t m_uPlayerSelector = 0;
        int32_t m_iRequiredCount = 0;
        Tavik_Vector_3 m_xPoint;
        Tavik_Vector_3 m_xNormal;
        uint32_t m_uFlags = 0;
        template <class Archive>
        void Fields(Archive& archive) {
            archive(m_fMaxDistance, m_fMinDistance, m_fLowestCosine, m_fHighestCosine, m_fScreenMargin,
                    m_fScreenInnerSize, m_fDuration, m_fFacingLimit, m_uMode, m_uPlayerSelector, m_iRequiredCount,
                    m_xPoint, m_xNormal, m_uFlags);
        }
    };

    // Builds the trigger, then reads its part; a part of another version keeps the defaults. Malformed
    // data leaves the stream in error.
    Tavik_ServerEntity_LookAtTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_LookAtTrigger() override;

    // 87 answers with the settings, 127 adds a client half's change of count (a short one or a count
    // outside 0 to 4 is ignored), 3 and 4 switch the trigger and ask for a client update; the rest is
    // the activatable's.
    bool HandleMessage(const Tavik_Message* message) override;
    // The poll, the hold timer and the trigger cycle.
    void Update() override;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Message 84 with the active flag, when cameras are tested on the client.
    void MakeClientUpdateMessage() override;
    bool IsTriggered() override;
    bool IsUnTriggered() override;

    // The settings as message 126 carries them.
    Tavik_Msg_LookAtSettings MakeSettingsMessage() const;
    // The settings as the viewer test takes them, for an actor (the cone) or a camera.
    Tavik_LookAtSettings MakeSettings(bool forCamera) const;

    const Part& GetPart() const { return m_xPart; }
    float GetHoldTimer() const { return m_fHoldTimer; }
    int32_t GetCount() const { return m_iCount; }
    int32_t GetClientCount() const { return m_iClientCount; }
    float GetPollTimer() const { return m_fPollTimer; }
    bool IsTriggeredFlagSet() const { return m_bTriggered; }

private:
    void Poll();
    void SendSettings(uint32_t destination);

    Part m_xPart;
    float m_fHoldTimer = 0.0f;
    int32_t m_iCount = 0;
    float m_fPollTimer = 0.0f;
    bool m_bTriggered = false;
    int32_t m_iClientCount = 0;
};
