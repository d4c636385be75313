// What the tests that run a scripted order the way a level does share: an infantryman with his real goal
// on a grid of waypoints, the order delivered to his NPC as a level script sends it and carried out by his
// goal, his AI run frame by frame with his body moved by the velocity it leaves, the coverpoints the test
// lays, and the enemies he knows of.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/goals/KX_AI_Behaviour_Scripted.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/ai/goals/BehaviourRunSupport.h"
#include "tests/game/ai/goals/InfantrySupport.h"
#include "tools/lib/AIOrderWriter.h"
#include "tools/testing/PayloadBytes.h"

namespace scripted_run {

constexpr uint32_t kSoldierGuid = 10;

class ScriptedRun : public infantry_test::InfantryWorld {
protected:
    void SetUp() override {
        InfantryWorld::SetUp();
        KX_AI_Behaviour_Scripted::RegisterClasses();
        KX_AI_Location_System::Shutdown();
        ai_test::LoadGrid(-20.0f, 20.0f, -20.0f, 40.0f, 5.0f, 4.0f);
        m_pxNPC = MakeSoldier(kSoldierGuid, {0, 0, 0});
        m_pxAI = m_pxNPC->GetAISystem();
    }
    void TearDown() override {
        if (m_pxWeapon != nullptr) {
            m_pxAI->GetWeaponManager().SetWeapon(nullptr);
            m_pxWeapon.reset();
        }
        for (KX_ServerActor_NPC* soldier : m_apxSoldiers) {
            soldier->GetAISystem()->DeleteAllBehaviours();
            soldier->GetAISystem()->DeleteAllActions();
        }
        KX_AI_Location_System::Shutdown();
        Tavik_AI_Navigation_System::Reset();
        InfantryWorld::TearDown();
        for (int id = KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION; id <= KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE; ++id) {
            KX_AI_Placement_New_Support::UnregisterBehaviour(static_cast<KX_AI_BEHAVIOUR_ID>(id));
        }
    }

    // An infantryman of the team, thinking with his own goal, free to fight anywhere near.
    KX_ServerActor_NPC* MakeSoldier(uint32_t guid, const Tavik_Vector_3& position) {
        KX_ServerActor_NPC* const soldier = MakeNPC(guid, 4, position);
        soldier->SetHealth(100.0f);
        m_pxTeam->SetCharType(guid, 4);
        KX_AI_System& ai = *soldier->GetAISystem();
        ai.GetGuardParameters().m_fCombatZoneRadius = 100.0f;
        ai.GetGoalList().RemoveAll();
        ai.AddLongTermGoal(KX_AI_LTG_INFANTRYMAN);
        m_apxSoldiers.push_back(soldier);
        return soldier;
    }
    // An actor outside the team (an enemy, or a leader to follow).
    KX_ServerActor_NPC* MakeOutsider(uint32_t guid, const Tavik_Vector_3& position, int32_t charType = 4) {
        KX_ServerActor_NPC* const outsider = MakeNPC(guid, charType, position, false);
        outsider->SetHealth(100.0f);
        return outsider;
    }

    // The order reaches the soldier as a level script sends it; his goal carries it out in the next frame.
    void Order(uint16_t id, const std::vector<uint8_t>& data) {
        EXPECT_TRUE(tools::Deliver(id, kSoldierGuid, kSoldierGuid, data)) << "order " << id;
        Frame();
    }
    void Frame() { ai_test::ThinkFrame(*m_pxAI); }
    // Frames until the condition holds or the game time is up; whether it held.
    bool RunUntil(const std::function<bool()>& condition, float limit = 30.0f) {
        for (float time = 0.0f; time < limit && !condition(); time += Tavik_Timers::s_fGameTime) {
            Frame();
        }
        return condition();
    }
    void RunFor(float time) {
        for (float elapsed = 0.0f; elapsed < time; elapsed += Tavik_Timers::s_fGameTime) {
            Frame();
        }
    }
    template <class Behaviour>
    Behaviour* Current() const {
        return dynamic_cast<Behaviour*>(m_pxAI->GetBehaviour(0));
    }

    // Room for the level's coverpoints and emerge points, laid by the test (BehaviourRunSupport's PlaceCover).
    static void MakeRoomForCover(int32_t coverpoints, int32_t emergePoints) {
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(emergePoints, emergePoints));
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(coverpoints, coverpoints));
    }
    static void PlaceEmergePoint(int32_t index, const Tavik_Vector_3& position) {
        KX_AI_Location_System::s_pxEmergePoints[index].m_xPosition = position;
    }
    static KX_AI_Coverpoint& Coverpoint(int32_t index) { return KX_AI_Location_System::s_pxCoverpoints[index]; }

    // The soldier knows of the enemy, seen where he stands.
    void See(uint32_t guid, const Tavik_Vector_3& position) {
        m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
        Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, guid, position);
    }
    void Forget() { m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge(); }

    Tavik_Vector_3 Position() const { return m_pxNPC->GetPosition(); }
    float DistanceTo(const Tavik_Vector_3& point) const {
        Tavik_Vector_3 offset = point - Position();
        offset.y = 0.0f;
        return offset.Length();
    }
    bool FacesTravel() const { return m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL); }
    bool Crouched() const { return m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_CROUCHED); }
    KX_AI_Movement_Mode Mode() const { return m_pxAI->GetMovementSystem().GetMovementMode(); }

    // The AI's block as a save writes it, and read into another soldier's AI.
    static std::vector<uint8_t> Save(KX_AI_System& ai) {
        std::vector<uint8_t> bytes(ai.GetChunkBufferSize(), 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(ai.FillInChunkBuffer(writer));
        return bytes;
    }
    static bool Load(KX_AI_System& ai, const std::vector<uint8_t>& bytes) {
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return ai.InitialiseFromChunkBuffer(reader) && reader.BytesLeft() == 0;
    }

    // The order's behaviour as its AI rebuilds it from a save: built without an order, then given its block.
    // Null when the block is refused.
    template <class Behaviour>
    Behaviour* Restore(KX_AI_BEHAVIOUR_ID id, const std::vector<uint8_t>& block) {
        m_pxAI->DeleteAllBehaviours();
        m_pxAI->CreateBehaviour(id, KX_AI_SLOT_0, nullptr);
        Behaviour* const behaviour = Current<Behaviour>();
        EXPECT_NE(behaviour, nullptr);
        Tavik_DataReader reader(block.data(), static_cast<uint32_t>(block.size()));
        return behaviour != nullptr && behaviour->InitialiseFromChunkBuffer(reader) ? behaviour : nullptr;
    }
    // The block a behaviour writes for a save (bytes it leaves unwritten stay 0xEE).
    static std::vector<uint8_t> BlockOf(KX_AI_Behaviour& behaviour) {
        std::vector<uint8_t> bytes(behaviour.GetChunkBufferSize(), 0xEE);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(behaviour.FillInChunkBuffer(writer));
        return bytes;
    }

    // Arms the soldier with a weapon whose bursts are fired out in the frame that starts them (nothing
    // updates weapons in these frames), so that each burst his weapon manager starts also ends.
    void ArmSoldier() {
        m_pxWeapon = std::make_unique<KX_Weapon>(kSoldierGuid, 4);
        m_pxWeapon->SetAI(true);
        m_pxWeapon->SetAmmoInWeapon(30);
        m_pxAI->GetWeaponManager().SetWeapon(m_pxWeapon.get());
    }
    struct Bursts {
        int fired = 0;
        int barks = 0;
    };
    // Frames until the armed soldier has fired that many bursts or the game time is up, with the barks he
    // said; `onBurst` hears of each burst in the frame that started it.
    Bursts FireBursts(int most, float limit, const std::function<void()>& onBurst = nullptr) {
        Bursts bursts;
        for (float time = 0.0f; time < limit && bursts.fired < most; time += Tavik_Timers::s_fGameTime) {
            const uint32_t spoken = m_pxNPC->GetSpeechCount();
            Frame();
            if (m_pxNPC->GetSpeechCount() != spoken &&
                m_pxNPC->GetLastSpeechCategory() == KX_AI_Behaviour_Scripted::kSpeechBark) {
                ++bursts.barks;
            }
            if (m_pxWeapon->GetRemainingRoundsInBurst() != 0) {
                if (onBurst) {
                    onBurst();
                }
                m_pxWeapon->RequestAbortBurstFire();
                ++bursts.fired;
            }
        }
        return bursts;
    }

    // The next uniform draw of the shared generator is u (within one part in 2^31).
    static void NextUniform(float u) {
        Tavik_Random::s_xSharedGenerator.Seed(0, static_cast<uint32_t>(u * 2147483648.0f) << 1);
    }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    std::vector<KX_ServerActor_NPC*> m_apxSoldiers;
    std::unique_ptr<KX_Weapon> m_pxWeapon;
};

}  // namespace scripted_run
