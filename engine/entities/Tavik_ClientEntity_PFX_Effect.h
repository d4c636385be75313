// Level entity type 33: the client half of a placed particle effect. It owns the live effect and drives
// it from its render call: it starts the effect (at the age it would have reached), restarts it after
// a random delay or at once when it loops, lets it fade when switched off, and ends it at once when the
// entity goes. Cutscenes switch and move it directly.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ServerEntity_PFX_Effect.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;

class Tavik_ClientEntity_PFX_Effect : public Tavik_Entity_Renderable {
public:
    static constexpr uint16_t kClassification = 33;

    static constexpr uint32_t kActive = 0x80000000u;
    static constexpr uint32_t kStopping = 0x40000000u;
    static constexpr uint32_t kIgnoreModuleLinking = 0x10000000u;
    static constexpr uint32_t kSkybox = 0x08000000u;
    static constexpr uint32_t kDoesNotLoop = 0x04000000u;
    // Every camera.
    static constexpr uint16_t kCameraMask = 15;

    // Takes the GUID the entity system holds for the record being processed (NextClientGuid) and reads
    // the record (skipping the event table); the first frame starts the effect. Malformed data leaves
    // the stream in error.
    explicit Tavik_ClientEntity_PFX_Effect(Tavik_Chunk_Stream& data);
    ~Tavik_ClientEntity_PFX_Effect() override;

    Tavik_Vector_3 GetCurrentPosition() const override { return m_xPosition; }
    Tavik_Matrix_3x3 GetCurrentOrientation() const override { return m_xOrientation; }
    // The effect's frame.
    void Render() override;
    // 3 and 131 (with the time already run) switch it on, 4 off, 2 ends the effect and the entity.
    bool HandleMessage(const Tavik_Message* message) override;

    void PerFrameUpdate();
    void StartEffect();
    void Activate(bool on);
    void SetIgnoreModuleLinking(bool ignore);
    void SetPositionAndOrientation(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation, bool teleport);

    uint32_t GetEffectID() const { return m_uEffectID; }
    uint32_t GetClientFlags() const { return m_uClientFlags; }
    bool IsActive() const { return (m_uClientFlags & kActive) != 0; }
    float GetElapsed() const { return m_fElapsed; }
    float GetRestartCountdown() const { return m_fRestartCountdown; }
    uint32_t GetTemplateHash() const { return m_uTemplateHash; }

    static Tavik_Hashed_List<Tavik_ClientEntity_PFX_Effect> s_xList;

private:
    void SetClientFlag(uint32_t flag, bool on) { m_uClientFlags = on ? (m_uClientFlags | flag) : (m_uClientFlags & ~flag); }
    // Ends the live effect at once and forgets it.
    void StopNow();

    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
    uint32_t m_uEffectID = 0;
    uint32_t m_uClientFlags = 0;
    uint32_t m_uTemplateHash = 0;
    Tavik_Vector_3 m_xPlanePoint;
    Tavik_Vector_3 m_xPlaneNormal;
    Tavik_PFX_Volume m_xVolume;
    float m_fDelayMin = 0.0f;
    float m_fDelayMax = 0.0f;
    float m_fElapsed = 0.0f;
    float m_fRestartCountdown = 0.0f;
};
