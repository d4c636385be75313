// What the tests of the cover, climbing and use moves build on: the body test's player with every
// animation slot playable (one-second clips), a wall it hugs, edge answers that stay as the test sets
// them, and the player's own move graph to take the moves from.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/player/KX_Player_Movement_System.h"
#include "tests/game/player/PlayerBodySupport.h"

namespace player_move_test {

using namespace player_body_test;

constexpr uint32_t kEntryAim = 8;
constexpr uint32_t kEntryFire = 9;
constexpr uint32_t kEntryFireAlternative = 10;
constexpr uint32_t kEntryKeepFiring = 18;
constexpr uint32_t kEntryGrenade = 19;
constexpr uint32_t kHighestSlot = 150;

class MoveTest : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        m_pxPlayer->GiveBody(Tavik_Vector_3());
        AllSlotsPlayable();
        ASSERT_NE(m_pxPlayer->GetPosableAnimation(), nullptr);
        m_pxSystem = m_pxPlayer->GetMovementSystem();
        ASSERT_NE(m_pxSystem, nullptr);
        // Edge answers stay as the test sets them: the edge probes run on the other frames.
        m_pxPlayer->m_uFrameParity = KX_ClientActor_Player::kWallProbeSlot;
    }
    void TearDown() override {
        for (Tavik_Dynamic_Object*& block : m_apxBlocks) {
            Tavik_Dynamics_System::ReleaseDynamicsBlock(block);
        }
        Tavik_AnimTable_System::s_xHandler.ReleaseAll();
        BodyTest::TearDown();
    }

    template <class Move>
    Move* Find(const char* name) {
        auto* const move = dynamic_cast<Move*>(m_pxSystem->FindMove(name));
        EXPECT_NE(move, nullptr) << name;
        return move;
    }

    void AllSlotsPlayable() {
        Tavik_AnimTable* const table =
            Tavik_AnimTable_System::s_xHandler.AddNewTable(Tavik_GetHashID("cover_moves_table"), kHighestSlot + 1, 1);
        ASSERT_NE(table, nullptr);
        for (uint32_t state = 0; state < 4; ++state) {
            ASSERT_TRUE(table->EnsureStateGrid(state));
        }
        table->m_uNumStates = 4;
        for (uint32_t slot = 0; slot <= kHighestSlot; ++slot) {
            const std::string name = "cover_clip_" + std::to_string(slot);
            Tavik_Hierarchy_Anim* clip = nullptr;
            Tavik_Animation_System::s_xHandler.NewAnimation(name.c_str(), clip);
            ASSERT_NE(clip, nullptr);
            clip->m_xName.Set(name.c_str());
            clip->m_fDuration = 1.0f;
            for (uint32_t state = 0; state < 4; ++state) {
                table->SetEntry(state, slot, 0, clip->m_uNameHash);
            }
        }
        m_pxPlayer->UseAnimTable(table);
    }

    // A wall behind the player's back at z = -distance, its face towards +z, hugged.
    void HugWall(float height, float distance = 0.4f) {
        m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, -distance), Tavik_Vector_3(0.0f, 0.0f, 1.0f), height, distance);
        m_pxPlayer->SetHugging(true);
    }
    void SetEdges(bool left, bool right) {
        m_pxPlayer->m_ucLeftWallEdge = left ? 1 : 0;
        m_pxPlayer->m_ucRightWallEdge = right ? 1 : 0;
    }
    // Plays the slot as the player's primary animation at the time.
    void Play(uint32_t slot, float time = 0.0f) {
        ASSERT_TRUE(m_pxPlayer->SetPrimaryAnim(slot, false, 0.0f, 0.0f));
        Primary()->m_fTime = time;
    }
    void FinishPrimary() { Primary()->m_uFlags |= Tavik_AnimationStatus::FLAG_FINISHED; }
    Tavik_AnimationStatus* Primary() const { return m_pxPlayer->GetPosableAnimation()->GetPrimaryStatus(); }
    void Hold(uint32_t entry) { SetKeySlot(entry, 1, 1); }
    void Press(uint32_t entry) { SetKeySlot(entry, 0, 1); }
    void Release(uint32_t entry) { SetKeySlot(entry, 1, 0); }

    // A static box (y points down: top is the smaller y).
    void AddBox(float minX, float maxX, float minY, float maxY, float minZ, float maxZ) {
        m_axBoxes.reserve(16);
        m_axBoxes.emplace_back(minX, maxX, minY, maxY, minZ, maxZ);
        Tavik_Dynamic_Object* block = nullptr;
        Tavik_Dynamics_System::AllocateDynamicsBlock(block, TAVIK_DYNAMIC_BLOCK_STATIC);
        ASSERT_NE(block, nullptr);
        block->SetCollisionObject(&m_axBoxes.back());
        block->SetPosition(Tavik_Vector_3());
        m_apxBlocks.push_back(block);
    }

    KX_Player_Movement_System* m_pxSystem = nullptr;
    std::vector<Tavik_Collision_Box> m_axBoxes;
    std::vector<Tavik_Dynamic_Object*> m_apxBlocks;
};

}  // namespace player_move_test
