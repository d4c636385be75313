// Divuro's long-term goal: a lone enemy marksman who moves between a fixed list of his own coverpoints.
// The goal starts his one behaviour and keeps what it needs: the list and how long he stays exposed,
// stays hidden and aims, all from the level's NPC data.
#pragma once

#include <cstdint>

#include "game/ai/goals/KX_AI_LongTermGoal.h"

class KX_AI_LTG_Divuro : public KX_AI_LongTermGoal {
public:
    static constexpr uint32_t kDivuroChunkVersion = 1;
    // The base goal's version from which Divuro's part follows it.
    static constexpr uint32_t kFirstBaseVersionWithPart = 4;

    explicit KX_AI_LTG_Divuro(KX_AI_System* owner);
    ~KX_AI_LTG_Divuro() override;

    // Registers goal type 20 and Divuro's behaviour.
    static void RegisterClasses();

    // Starts the behaviour the first time; never finishes.
    bool Update() override;
    // Version 1 (and any later one, read for these fields): the count, the three times and the indices;
    // version 0: the count and the indices. The count is checked against the bytes left before anything
    // changes; a negative count or a count past the data fails the read.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override { return 24 + 4 * static_cast<uint32_t>(m_iCoverpointCount); }

    // Appends a coverpoint index; nothing changes when the list cannot grow.
    void AddSpecificCoverpoint(uint32_t index);

    int32_t GetCoverpointCount() const { return m_iCoverpointCount; }
    uint32_t GetCoverpoint(int32_t entry) const { return m_puCoverpoints[entry]; }
    const uint32_t* GetCoverpoints() const { return m_puCoverpoints; }
    float GetExposureTime() const { return m_fExposureTime; }
    float GetHideTime() const { return m_fHideTime; }
    float GetAimTime() const { return m_fAimTime; }
    void SetTimes(float exposure, float hide, float aim) {
        m_fExposureTime = exposure;
        m_fHideTime = hide;
        m_fAimTime = aim;
    }
    bool HasStartedBehaviour() const { return m_iBehaviourStarted != 0; }

private:
    int32_t m_iBehaviourStarted = 0;
    int32_t m_iCoverpointCount = 0;
    uint32_t* m_puCoverpoints = nullptr;
    float m_fExposureTime = 0.0f;
    float m_fHideTime = 0.0f;
    float m_fAimTime = 0.0f;
};
