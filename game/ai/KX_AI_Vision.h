// The sight of one NPC: in each sense pass it looks at six kinds of entity in a fixed order (NPCs,
// players, dead team-mates, drones, projectiles, decoys), keeps those in range and in view whose line
// of sight is clear, and files them as seen knowledge. The frame's sense budget is checked between two
// kinds, so a pass may span frames. It also knows where the NPC's eyes are and where on a player to look.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/core/KX_NameIDs.h"

class KX_AI_Knowledge_System;
struct KX_AI_Knowledge;
class KX_AI_System;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_LOS_InputData;

class KX_AI_Vision {
public:
    static constexpr uint32_t kChunkVersion = 2;
    static constexpr uint32_t kChunkBytes = 12;
    static constexpr float kDegreesToRadians = 0.01745329f;
    static constexpr float kDefaultFOVDegrees = 110.0f;
    static constexpr float kDefaultSightRangeSq = 900.0f;
    // Range squared grows by this (1.5 times the range) while the NPC is alerted.
    static constexpr float kAlertedRangeFactor = 2.25f;
    // Within this the NPC sees all round but behind.
    static constexpr float kAllRoundDistance = 5.0f;

    // Pass flags: the kinds the current pass has done.
    static constexpr uint8_t PASS_NPCS = 0x80;
    static constexpr uint8_t PASS_PLAYERS = 0x40;
    static constexpr uint8_t PASS_DEAD_TEAM_MATES = 0x20;
    static constexpr uint8_t PASS_DRONES = 0x10;
    static constexpr uint8_t PASS_PROJECTILES = 0x08;
    static constexpr uint8_t PASS_DECOYS = 0x04;
    static constexpr uint8_t PASS_ALL = 0xFC;

    // Marker name hashes on the player's animations: "chest", "foot_left", "foot_right" and the backpack.
    // A player peeking round cover is seen at chest height over the foot he leans out on.
    static constexpr uint32_t kMarkerChest = 0x05A3E701u;
    static constexpr uint32_t kMarkerFootLeft = 0xD919E138u;
    static constexpr uint32_t kMarkerFootRight = 0x4A78A70Bu;
    static constexpr uint32_t kMarkerBackpack = KX_NameID::kDazidi;

    KX_AI_Vision();

    void SetOwners(KX_AI_System* owner, KX_AI_Knowledge_System* knowledge) {
        m_pxOwner = owner;
        m_pxKnowledge = knowledge;
    }
    // Degrees in, radians kept; the three tangents follow.
    void SetVisionFOV(float degrees);
    float GetFieldOfView() const { return m_fFieldOfView; }
    float GetHalfAngleTangent() const { return m_fHalfAngleTangent; }
    float GetUpperTangent() const { return m_fUpperTangent; }
    float GetLowerTangent() const { return m_fLowerTangent; }
    float GetSightRangeSq() const { return m_fSightRangeSq; }
    void SetSightRangeSq(float rangeSq) { m_fSightRangeSq = rangeSq; }
    uint8_t GetPassFlags() const { return m_ucPassFlags; }

    void GetEyePosition(Tavik_Vector_3& out) const;
    // Restart, the NPC's position and its unit facing; true when all six kinds are done.
    bool NormalModeUpdate(bool restart, const Tavik_Vector_3& position, const Tavik_Vector_3& facing);
    // Forgets seen records not refreshed within the last sense interval.
    void CullOldInformation();
    void GetCorrectPlayerPosition(Tavik_Vector_3& out, uint32_t guid) const;
    // Distance, vector to the target and the NPC's unit facing; true when the target is out of view.
    bool ShouldCullOnFOV(float distance, const Tavik_Vector_3& toTarget, const Tavik_Vector_3& facing) const;

    uint32_t GetChunkBufferSize() const { return kChunkBytes; }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) const;
    // Versions 2, 1 and 0; any other is refused and changes nothing (its size is unknown, so what
    // follows it cannot be found).
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader);

    // The line-of-sight cast: the level and doors by default; tests count and time it.
    struct Hooks {
        float (*pfnTestLOS)(const Tavik_LOS_InputData& input);
    };
    static Hooks s_xHooks;

    static int32_t s_iNumLOSTestsInUpdate;
    static int32_t ravid_iNumberOfLOSTestsInAIVision;
    static float ravid_fAvLOSTestsPerUpdate;

private:
    void ComputeTangents();
    // Range, view and sight tests of one candidate, then its record; false when it is not seen.
    bool TestAndRecord(uint32_t guid, uint16_t classification, uint16_t detail, float threat,
                       const Tavik_Vector_3& target, const Tavik_Vector_3& from, bool testLOS,
                       const Tavik_Vector_3& facing, KX_AI_Knowledge** created = nullptr);
    void LookAtNPCs(const Tavik_Vector_3& facing);
    void LookAtPlayers(const Tavik_Vector_3& facing);
    void LookAtDeadTeamMates(const Tavik_Vector_3& facing);
    void LookAtDrones(const Tavik_Vector_3& facing);
    void LookAtProjectiles(const Tavik_Vector_3& position, const Tavik_Vector_3& facing);
    void LookAtDecoys(const Tavik_Vector_3& facing);

    KX_AI_System* m_pxOwner = nullptr;
    KX_AI_Knowledge_System* m_pxKnowledge = nullptr;
    float m_fFieldOfView = 0.0f;
    float m_fHalfAngleTangent = 0.0f;
    float m_fUpperTangent = 0.0f;
    float m_fLowerTangent = 0.0f;
    float m_fSightRangeSq = kDefaultSightRangeSq;
    uint8_t m_ucPassFlags = 0;
    // Per-call working state.
    Tavik_Vector_3 m_xEye;
    float m_fRangeSq = 0.0f;
};

