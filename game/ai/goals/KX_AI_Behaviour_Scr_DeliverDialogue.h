// Behaviour 45, the order "deliver a line" (0x801B): optionally walk up to the addressee, speak the
// line facing it, and once the line has played (no sooner than half a second) send the NPC's
// AI-triggered static messages so that the level script goes on.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_Behaviour_Scr_DeliverDialogue : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NONE = 0,
        STATE_WALKING = 1,
        STATE_SPEAKING = 2,
        STATE_FAILED = 3,
        STATE_RESTORED = 4,
        STATE_DONE = 5,
    };
    static constexpr uint32_t kChunkVersion = 2;
    static constexpr uint32_t kChunkBytes = 28;
    static constexpr float kRepathTime = 1.0f;
    static constexpr float kRepathDistanceSq = 1.0f;
    static constexpr float kLeastSpeechTime = 0.5f;

    KX_AI_Behaviour_Scr_DeliverDialogue(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Scr_DeliverDialogue() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t, uint32_t) override {}
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override { return kChunkBytes; }

    void StartDeliverDialogue();

    int32_t GetState() const { return m_iState; }
    uint32_t GetSound() const { return m_uSound; }
    uint32_t GetAddresseeGuid() const { return m_uAddresseeGuid; }
    uint32_t GetSpeechWord() const { return m_uSpeechWord; }
    float GetTalkDistanceSq() const { return m_fTalkDistanceSq; }
    int32_t GetStaticMessageIndex() const { return m_iStaticMessageIndex; }

private:
    void Fail();
    void Speak();

    int32_t m_iState = STATE_NONE;
    float m_fSpeechTimer = 0.0f;
    uint32_t m_uSound = 0;
    uint32_t m_uAddresseeGuid = 999;
    uint32_t m_uFlags = 0;
    uint32_t m_uSpeechWord = 0;
    float m_fTalkDistanceSq = 0.0f;
    int32_t m_iStaticMessageIndex = -1;
    float m_fRepathTimer = 0.0f;
    Tavik_Vector_3 m_xLastAddresseePosition;
};
