// A small world end to end: a team of three infantrymen guarding a zone, and a player standing 10 m from
// the first. One sees him; the team draws in a second up to its limit of two while the third turns
// suspicious; the two attack; the player dies; they give up, investigate, and stand
// down to guard with one "nothing to report" between them. Checked as each NPC's sequence of states and
// the lines they said.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/ai/KX_ServerEntity_AI_GuardZone.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/game/ai/goals/InfantrySupport.h"

namespace {
namespace KX_AI_Infantry_EndToEnd_test_scope {

constexpr uint32_t kZoneGuid = 810;
constexpr uint32_t kPlayerGuid = 1000;
constexpr uint32_t kGuids[] = {6401, 6402, 6403};

class EndToEnd : public infantry_test::InfantryWorld {
protected:
    void SetUp() override {
        InfantryWorld::SetUp();
        auto* const zone = new KX_ServerEntity_AI_GuardZone(kZoneGuid);
        zone->AddPoint({0, 0, -2}, {0, 0, 1}, 0.0f, 1.0f);
        zone->AddPoint({4, 0, -2}, {0, 0, 1}, 0.0f, 1.0f);
        zone->AddPoint({-4, 0, -2}, {0, 0, 1}, 0.0f, 1.0f);
        m_pxTeam->SetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_FIFTH, 2);
        const Tavik_Vector_3 places[] = {{0, 0, 0}, {4, 0, 0}, {-4, 0, 0}};
        for (int index = 0; index < 3; ++index) {
            KX_ServerActor_NPC* const npc = MakeNPC(kGuids[index], 4, places[index]);
            m_pxTeam->SetCharType(kGuids[index], 4);
            npc->GetAISystem()->GetGuardParameters().m_uGuardZoneGuid = kZoneGuid;
            npc->GetAISystem()->AddLongTermGoal(KX_AI_LTG_INFANTRYMAN);
            m_apxNPCs[index] = npc;
        }
        m_pxPlayer = KX_ServerActor_Player::Create(kPlayerGuid, Tavik_Vector_3(0.0f, 0.0f, 10.0f), Tavik_Matrix_3x3(),
                                                   false);
        ASSERT_NE(m_pxPlayer, nullptr);
        // A multiplayer player is made dead until the rules respawn him; this one is already in play.
        m_pxPlayer->SetHealth(100.0f);
    }
    const KX_AI_LTG_Soldier* Goal(int index) const {
        return static_cast<const KX_AI_LTG_Soldier*>(m_apxNPCs[index]->GetAISystem()->GetActiveGoal());
    }
    // Frames at 60 a second; every change of an NPC's state goes into its history.
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f);
        for (int frame = 0; frame < frames; ++frame) {
            ++Tavik_Timers::s_uFrameNumber;
            Tavik_Timers::s_fLocalScaledTime += Tavik_Timers::s_fGameTime;
            KX_AI_UpdateScheduler::BeginFrame();
            for (int index = 0; index < 3; ++index) {
                m_apxNPCs[index]->GetAISystem()->Update(false);
                const std::string name = ToString(KX_AI_LTG_Infantryman::StateName(Goal(index)->GetState()));
                if (m_asHistory[index].empty() || m_asHistory[index].back() != name) {
                    m_asHistory[index].push_back(name);
                }
            }
            KX_AI_UpdateScheduler::EndFrame();
            m_pxTeam->Update();
            KX_Conversation_System::Update();
        }
    }
    static std::string ToString(const char16_t* text) {
        std::string out;
        for (; *text != 0; ++text) {
            out.push_back(static_cast<char>(*text));
        }
        return out;
    }

    KX_ServerActor_NPC* m_apxNPCs[3] = {};
    KX_ServerActor_Player* m_pxPlayer = nullptr;
    std::vector<std::string> m_asHistory[3];
};

TEST_F(EndToEnd, FromSightingToStandDown) {
    Run(1.0f);
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(m_asHistory[index], (std::vector<std::string>{"none", "guard"})) << "NPC " << index;
    }
    // The first sees the player.
    Know(*m_apxNPCs[0]->GetAISystem(), KX_AI_KNOWLEDGE_SEEN, kPlayerGuid, m_pxPlayer->GetPosition());
    Run(2.0f);
    EXPECT_EQ(m_asHistory[0], (std::vector<std::string>{"none", "guard", "investigate", "attack"}));
    // The second reacts to the first's sighting through the team's threat position.
    EXPECT_EQ(m_asHistory[1], (std::vector<std::string>{"none", "guard", "investigate", "attack"}));
    EXPECT_EQ(m_asHistory[2], (std::vector<std::string>{"none", "guard", "suspicious"}));
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuids[0]), static_cast<uint32_t>(KX_AI_STATE_ATTACK));
    EXPECT_FALSE(KX_AI_System::AllNPCsGuarding());

    // The player falls: the attacker gives up on him and everyone ends up back on guard.
    m_pxPlayer->SetHealth(0.0f);
    m_apxNPCs[0]->GetAISystem()->GetKnowledgeSystem().DestroyAllKnowledge();
    Run(60.0f);
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(m_asHistory[index].back(), "guard") << "NPC " << index;
        EXPECT_FALSE(m_apxNPCs[index]->GetAISystem()->GetTacticalSystem().GetIsAlerted());
    }
    EXPECT_EQ(m_asHistory[0], (std::vector<std::string>{"none", "guard", "investigate", "attack", "investigate", "guard"}));
    // The first to stand down after the fight said so; the marker kept the others quiet.
    int afterAttack = 0;
    for (KX_ServerActor_NPC* npc : m_apxNPCs) {
        afterAttack += npc->GetLastSpeechCategory() == KX_AI_LTG_Infantryman::kLineNothingAfterAttack ? 1 : 0;
    }
    EXPECT_EQ(afterAttack, 1);
}

}  // namespace KX_AI_Infantry_EndToEnd_test_scope
}  // namespace
