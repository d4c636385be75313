// What the infantry tests share: an AI world with the real actions and shared behaviours, the infantry
// classes registered, the conversation system running, knowledge records placed by the test, and the
// lines queued in the conversations read back in order.
#pragma once

#include <string>
#include <vector>

#include "game/ai/KX_AI_Action.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_Conversation_System.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"
#include "game/ai/goals/KX_AI_LTG_Infantryman.h"
#include "game/core/KX_Settings.h"
#include "tests/game/ai/AIWorldSupport.h"

namespace infantry_test {

class InfantryWorld : public ai_test::AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        KX_AI_Action::RegisterClasses();
        KX_AI_Behaviour_Shared::RegisterClasses();
        KX_AI_LTG_Infantryman::RegisterClasses();
        KX_Conversation_System::Initialise();
        m_iSavedGameType = KX_Settings::s_eGameType;
        // A multiplayer game never counts its players as all dead, so stand-downs are spoken.
        KX_Settings::s_eGameType = 1;
        Tavik_Timers::s_fLocalScaledTime = 100.0f;
    }
    void TearDown() override {
        KX_Conversation_System::Shutdown();
        KX_Settings::s_eGameType = m_iSavedGameType;
        AIWorld::TearDown();
        for (int id = KX_AI_ACTION_STAND_GUARD; id <= KX_AI_ACTION_LAST; ++id) {
            KX_AI_Placement_New_Support::UnregisterAction(static_cast<KX_AI_ACTION_ID>(id));
        }
        for (int id = KX_AI_BEHAVIOUR_SHARED_GUARD_AREA; id <= KX_AI_BEHAVIOUR_IM_DEFEND; ++id) {
            KX_AI_Placement_New_Support::UnregisterBehaviour(static_cast<KX_AI_BEHAVIOUR_ID>(id));
        }
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_INFANTRYMAN, nullptr);
    }

    // A record the knowledge system holds, as its senses would have filed it.
    KX_AI_Knowledge* Know(KX_AI_System& ai, KX_AI_Knowledge_Origin origin, uint32_t guid, const Tavik_Vector_3& position,
                          uint16_t detail = 0) {
        KX_AI_Knowledge* const record = KX_AI_Knowledge_System::NewRecord();
        record->m_eOrigin = origin;
        record->m_uGuid = guid;
        record->m_xPosition = position;
        record->m_usDetail = detail;
        record->m_fThreat = KX_AI_Knowledge_System::s_fHighThreat;
        record->m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
        record->m_fDistance = position.DistanceTo(ai.GetMovementSystem().GetPosition());
        KX_AI_Knowledge_System& knowledge = ai.GetKnowledgeSystem();
        (origin == KX_AI_KNOWLEDGE_SEEN ? knowledge.GetSeenList()
                                        : origin == KX_AI_KNOWLEDGE_HEARD ? knowledge.GetHeardList()
                                                                          : knowledge.GetFeltList())
            .AddToFront(record);
        return record;
    }

    // Every queued line as "speaker:line", conversation slot by slot.
    static std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (int32_t slot = 0; slot < KX_Conversation_System::kNumConversations; ++slot) {
            for (const KX_Conversation_System::Piece* piece = KX_Conversation_System::GetConversation(slot).m_pxFirst;
                 piece != nullptr; piece = piece->m_pxNext) {
                lines.push_back(std::to_string(piece->m_uSpeakerGuid) + ":" + std::to_string(piece->m_uLine));
            }
        }
        return lines;
    }
    static void ClearLines() {
        KX_Conversation_System::Shutdown();
        KX_Conversation_System::Initialise();
    }

    int32_t m_iSavedGameType = 0;
};

}  // namespace infantry_test
