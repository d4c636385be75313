// The AI update scheduler: each NPC's importance (near and in view, far, or dormant), from which its AI
// picks its update intervals, and the per-frame budget of sense updates with the queue that serves the
// NPCs that had to wait first. One instance lives in every AI system (its cached module test); the
// budget and the queue are shared by all.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_AI_System;
class Tavik_Vector_3;

// Rows of s_afAITimescales.
enum KX_AI_Timescale : int32_t {
    KX_AI_TIMESCALE_SENSES = 0,
    KX_AI_TIMESCALE_GOAL = 1,
    KX_AI_TIMESCALE_BEHAVIOURS = 2,
    KX_AI_TIMESCALE_ACTIONS = 3,
};

class KX_AI_UpdateScheduler {
public:
    static constexpr uint32_t kQueueSize = 96;
    static constexpr uint32_t kNoGuid = 999;
    // Sense time all NPCs together may spend in one frame.
    static constexpr float kFrameBudget = 0.0075f;
    // A player closer than this (squared, 50 m) makes an NPC near.
    static constexpr float kNearDistanceSq = 2500.0f;

    static constexpr int32_t kImportanceNear = 0;
    static constexpr int32_t kImportanceNormal = 1;
    static constexpr int32_t kImportanceDormant = 2;

    // Takes the next frame offset, so NPCs built together test their modules in different frames.
    KX_AI_UpdateScheduler();

    // 0 in a linked-in module with a player within 50 m, 1 when only one of the two holds, 2 when
    // neither. The module test runs on this NPC's frame of every 16, or when asked.
    int32_t GetMyImportance(const KX_AI_System* ai, bool retestModules);

    int32_t GetHintModule() const { return m_iHintModule; }
    uint32_t GetFrameOffset() const { return m_uFrameOffset; }
    bool IsInLinkedInModule() const { return m_bInLinkedInModule; }

    // Whether the NPC may run its senses now; a refused NPC waits in the queue and is served before
    // newcomers. With the queue full the NPC is allowed rather than left waiting unqueued.
    static bool CanIUpdateSenses(uint32_t guid);
    static void BeginSenseUpdate();
    static void EndSenseUpdate();
    static void IHaveUpdatedSenses(uint32_t guid);
    static void RemoveFromQueue(uint32_t guid);
    // Whether the running sense update has used more than the frame's budget.
    static bool UpdateTimeExceeded();

    static void BeginFrame();
    static void EndFrame();
    static void PrePlayInitialise();
    static void Shutdown();

    // The module test, through a table so that tests can place an NPC inside or outside the linked-in
    // modules without building a level.
    struct Hooks {
        bool (*pfnIsInLinkedInModule)(const Tavik_Vector_3& position, int32_t& hintModule);
    };
    static Hooks s_xHooks;
    static bool IsInLinkedInModule(const Tavik_Vector_3& position, int32_t& hintModule);

    static uint32_t s_auSensesUpdateQueue[kQueueSize];
    static uint32_t s_uGuidsInQueue;
    static float s_fTotalFrameUpdateTime;
    static float s_fAIUpdateStartTime;
    static uint32_t s_uUpdateFrameCounter;
    static uint32_t s_uSenseUpdatesPerFrame;
    static float s_fAvUpdateTimePerFrame;
    static float s_fMaxUpdateTimePerFrame;

private:
    static bool IsQueued(uint32_t guid);
    // False when the queue is full.
    static bool Enqueue(uint32_t guid);

    int32_t m_iHintModule = -1;
    uint32_t m_uFrameOffset;
    bool m_bInLinkedInModule = false;
};

// Update intervals in seconds by timescale (rows) and importance (columns); 0 means every AI update.
extern const float s_afAITimescales[4][3];
