// A decapitator drone, client half: the spinning drone with its three coronas, blue while its team
// hunts nobody and red while it attacks, hidden while its team is hidden, spinning faster the more
// agitated the team is, and wrapped in a scramble effect while the team is scrambled.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"

class Tavik_Cutscene;
struct Tavik_Message;

class KX_ClientEntity_Decapitator : public KX_ClientEntity_PhysicalObject {
public:
    static constexpr uint16_t kClassification = 0x8016;
    static constexpr uint32_t kScrambleEffect = 0x168AD57Fu;
    static constexpr uint32_t kBlipColour = 0xFFFF4040u;
    static constexpr int32_t kClassNameText = 401;
    static constexpr uint32_t kAttackingState = 2;
    static constexpr uint32_t kScrambledState = 3;
    static constexpr int32_t kKillMoveCutscene = 1000;
    // The markers that carry coronas, zero-terminated.
    static const uint32_t auCORONA_MARKER_LIST[4];

    // Joins the client drone list, the weapons' target list, the radar list and the updateable list.
    KX_ClientEntity_Decapitator();
    // Stops the scramble effect and leaves the four lists.
    ~KX_ClientEntity_Decapitator() override;
    // The drone of the message's source, given the message, with its coronas; null without a message or memory.
    static KX_ClientEntity_Decapitator* Create(const Tavik_Message* message);

    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override;
    float GetInaccuracyModifier() const override { return 0.25f; }
    uint32_t GetBlipColour() const override { return kBlipColour; }
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }
    const char16_t* GetClassName() const override;
    // Message 84: the team's state and hidden flag, then the physical record; the rest to the base.
    bool HandleMessage(const Tavik_Message* message) override;
    void Render() override;
    void Update() override;

    // A corona at each listed marker the drone's model has.
    void SetupCoronas();

    uint32_t GetTeamState() const { return m_uTeamState; }
    float GetAnimationSpeed() const { return m_fAnimationSpeed; }
    float GetSpeedJitter() const { return m_fSpeedJitter; }
    uint32_t GetScrambleEffect() const { return m_uScrambleEffect; }

    // Spin speed of a team state: 1.0, 1.5, 2.5 and 3.0 for states 0 to 3, 1.0 for any other.
    static float SpeedForState(uint32_t state);
    // Stops the walk at a kill-move cutscene, clearing the flag it is given.
    static bool KillMoveCutsceneCallback(uint32_t hash, Tavik_Cutscene** cutscene, void* flag);

    static Tavik_Hashed_List<KX_ClientEntity_Decapitator> s_xList;

private:
    void StopScrambleEffect();

    float m_fAnimationSpeed = 1.0f;
    float m_fSpeedJitter = 0.0f;
    uint32_t m_uTeamState = 0;
    uint32_t m_uScrambleEffect = 0;
};
