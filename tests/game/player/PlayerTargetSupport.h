// What the tests of the local player's target choices build on: a local player whose wall data and
// primary animation the test sets and whose level probes meet one flat wall the test places; characters
// standing where a test puts them, with the use, kill-move, hostility and line-of-sight answers the test
// gives them; and the entity world they live in. The benchmarks use the same pieces.
#pragma once

#include <utility>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_ClientActor_Human.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/player/KX_ClientActor_Player.h"

namespace player_target_test {

// Aim points stand this far above the feet, on the player (no chest marker) and on the characters alike.
constexpr float kChestHeight = KX_ClientActor_Human::kChestHeightWithoutMarker;

// A local player whose cover and animation the test sets; its level-only probes meet the test's wall.
class TargetPlayer : public KX_ClientActor_Player {
public:
    explicit TargetPlayer(uint32_t localIndex = 0) : KX_ClientActor_Player(localIndex, 0) {}

    void PlaceAt(const Tavik_Vector_3& position, const Tavik_Vector_3& forward) {
        m_xPlayerPosition = position;
        Tavik_Maths::OrientationFromDirection(m_xPlayerOrientation, forward);
    }
    // A wall in front of the player: its point, its normal (towards the player), its height; the player's
    // wall detection reports it at the distance given.
    void SetWall(const Tavik_Vector_3& point, const Tavik_Vector_3& normal, float height, float distance,
                 bool hugging) {
        m_xWallData = WallData();
        m_xWallData.m_xPoint = point;
        m_xWallData.m_xNormal = normal;
        m_xWallData.m_fHeight = height;
        m_xWallData.m_fDistance = distance;
        m_uWallFlags = kWallFlagFound | (hugging ? kWallFlagHugging : 0u);
        m_bWallStandsInLevel = true;
    }
    void SetPrimaryAnimNumber(uint32_t anim) { m_uPrimaryAnim = anim; }
    void HoldWeapon(KX_Weapon* weapon) {
        KX_Weapon::DestroyWeapon(m_pxWeapon);
        m_pxWeapon = weapon;
    }

    // The level holds the test's wall alone (an infinite plane); without one, nothing.
    const Tavik_LOS_OutputData* LOSTestAgainstEnvironment(const Tavik_LOS_InputData* input) override {
        if (input == nullptr) {
            return nullptr;
        }
        m_xLevelAnswer.Reset(input->m_fMaxDistance);
        ++m_iLevelProbes;
        if (!m_bWallStandsInLevel) {
            return &m_xLevelAnswer;
        }
        const Tavik_Vector_3& normal = m_xWallData.m_xNormal;
        const float approach = input->m_xDirection.Dot(normal);
        if (approach >= 0.0f) {
            return &m_xLevelAnswer;
        }
        const float distance = (m_xWallData.m_xPoint - input->m_xOrigin).Dot(normal) / approach;
        if (distance >= 0.0f && distance <= input->m_fMaxDistance) {
            m_xLevelAnswer.m_fDistance = distance;
            m_xLevelAnswer.m_bHitEnvironment = true;
            m_xLevelAnswer.m_xNormal = normal;
        }
        return &m_xLevelAnswer;
    }

    int m_iLevelProbes = 0;

private:
    bool m_bWallStandsInLevel = false;
    Tavik_LOS_OutputData m_xLevelAnswer;
};

// A character standing where the test puts it. Its aim point is at chest height; rays meet it as a ball
// of kBodyRadius around that point (when it answers rays at all).
class Character : public KX_ClientEntity_Actor {
public:
    static constexpr float kBodyRadius = 0.25f;

    explicit Character(uint16_t classification = KX_ClientEntity_Actor::kClassification)
        : KX_ClientEntity_Actor(classification) {
        InitialiseHealth(100.0f);
    }

    Tavik_Vector_3 GetCurrentPosition() const override { return m_xPlace; }
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const override {
        out = m_xPlace;
        out.y -= kChestHeight;
    }
    bool IsHostile(uint32_t /*otherGuid*/) const override { return m_bHostile; }
    bool CanUse(uint32_t /*userGuid*/) const override { return m_bUsable; }
    int32_t GetUsePriority(uint32_t /*userGuid*/) const override { return m_iPriority; }
    bool IsCurrentlySuitableForAutoaim(uint32_t /*aimerGuid*/) const override { return true; }
    void GetKillMovePositionAndOrientation(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const override {
        position = m_xPlace;
        Tavik_Maths::OrientationFromDirection(orientation, m_xFacing);
    }
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override {
        if (!m_bAnswersRays || input == nullptr || output == nullptr) {
            return false;
        }
        Tavik_Vector_3 centre;
        GetAutoTargetPosition(centre, 0);
        float distance = 0.0f;
        if (!Tavik_Maths::RayIntersectsSphere(input->m_xOrigin, input->m_xDirection, centre, m_fBodyRadius, &distance) ||
            distance > input->m_fMaxDistance || distance >= output->m_fDistance) {
            return false;
        }
        output->m_fDistance = distance;
        output->m_uEntityGUID = GetGuid();
        output->m_bHitEnvironment = false;
        return true;
    }
    void SetCharacterType(uint32_t type) { m_uCharacterType = type; }
    void Kill() { InitialiseHealth(0.0f); }

    Tavik_Vector_3 m_xPlace;
    // The way the kill move must face the character from behind.
    Tavik_Vector_3 m_xFacing{0.0f, 0.0f, 1.0f};
    bool m_bHostile = false;
    bool m_bUsable = false;
    int32_t m_iPriority = 0;
    bool m_bAnswersRays = true;
    float m_fBodyRadius = kBodyRadius;
};

inline Character* MakeCharacter(uint32_t guid, const Tavik_Vector_3& place, bool hostile,
                                uint16_t classification = KX_ClientEntity_Actor::kClassification) {
    Tavik_Entity_System::NextClientGuid = guid;
    auto* const character = new Character(classification);
    character->m_xPlace = place;
    character->m_bHostile = hostile;
    return character;
}

// A local player of the test's own kind as the player factory makes one: it takes its own player GUID,
// and the GUID the next client entity would have taken is left for it.
template <typename PlayerType, typename... Arguments>
PlayerType* MakeLocalPlayer(Arguments&&... arguments) {
    const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
    Tavik_Entity_System::NextClientGuid = KX_ClientActor_Player::kGuidNone;
    auto* const player = new PlayerType(std::forward<Arguments>(arguments)...);
    Tavik_Entity_System::NextClientGuid = waiting;
    player->InitialiseClientPlayer();
    return player;
}

// The same, placed at the origin facing +z.
inline TargetPlayer* MakePlayer(uint32_t localIndex = 0) {
    TargetPlayer* const player = MakeLocalPlayer<TargetPlayer>(localIndex);
    player->PlaceAt(Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f));
    return player;
}

// Each test step asks its questions in a frame of its own, so the player's line-of-sight cache never
// answers one step with another step's world.
inline void NextFrame() { ++Tavik_Timers::s_uFrameNumber; }

}  // namespace player_target_test
