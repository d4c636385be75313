// An actor's part in dialogue: the skin it is given loads its speaker's lines, and every frame it moves
// its line with it and lets go of the line once it has ended, which frees the speaker's memory.
#include <gtest/gtest.h>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "game/core/KX_NameIDs.h"
#include "game/sound/KX_Sound_DialogueController.h"
#include "tests/game/actors/ClientActorTestSupport.h"

namespace {
namespace KX_ClientEntity_Actor_Dialogue_test_scope {

using namespace client_actor_test;
using DC = Tavik_Sound_DialogueController;

// A line that only records what the controller asks of it.
class NotedLine : public DialogueMemory {
public:
    void Clear() override {
        m_fWorthiness = 0.0f;
        m_eState = STATE_FREE;
    }
    Tavik_Sound_ID GetSoundToPlay() const override { return 0; }
    Tavik_Sound_ID GetSoundToLoad() const override { return 0; }
    void ShuffleSoundIndexData() const override {}
    void UpdateSoundWorthiness() override {}
    void UpdatePosition(const Tavik_Vector_3& position) override {
        m_xMovedTo = position;
        ++m_iMoves;
    }
    uint32_t GetTextIdToShow(bool& show) const override {
        show = false;
        return 0;
    }
    uint32_t GetTextPageHashId() const override { return 0; }
    int32_t CreateSound(Tavik_Sound_ID /*sound*/) const override { return -1; }

    Tavik_Vector_3 m_xMovedTo;
    int32_t m_iMoves = 0;
};

class ActorDialogue : public ClientActorWorld {
protected:
    static constexpr int32_t kSlot = 3;

    void SetUp() override {
        ClientActorWorld::SetUp();
        Tavik_Cutscene_System::Initialise();
        DC::Initialise();
        m_pxActor = MakeActor();
    }
    void TearDown() override {
        delete m_pxActor;
        DC::s_apxDialogueMemory[kSlot] = nullptr;
        DC::Initialise();
        KX_Sound_DialogueController::s_xFlags = 0;
        Tavik_Cutscene_System::Shutdown();
        ClientActorWorld::TearDown();
    }
    // The actor holds the line in a slot, as if it had played it.
    void GiveLine(int32_t state) {
        m_xLine.m_eState = state;
        DC::s_apxDialogueMemory[kSlot] = &m_xLine;
        DC::s_ucMemorySize = 1;
        m_pxActor->SetDialogueHandle(kSlot);
    }

    LayerActor* m_pxActor = nullptr;
    NotedLine m_xLine;
};

TEST_F(ActorDialogue, ASkinLoadsItsSpeakersLines) {
    using KX_DC = KX_Sound_DialogueController;
    // The soldiers' skins are keyed by fixed ids, not by their names' hashes: an actor given the id
    // loads the speaker, and the name's own hash is no skin at all.
    const struct Case {
        const char* name;
        uint32_t skin;
        uint32_t loaded;
    } cases[] = {
        {"rivu", KX_NameID::kRivu, KX_DC::kLoadedRivuInfantryman},
        {"rivu_sarge", KX_NameID::kRivuSarge, KX_DC::kLoadedRivuSergeant},
        {"dovure", KX_NameID::kDovure, KX_DC::kLoadedDovure},
        {"gi_grunt, by its name's hash", Tavik_GetHashID("gi_grunt"), KX_DC::kLoadedGI},
        {"the hash of the text rivu", Tavik_GetHashID("rivu"), 0},
        {"the hash of the text rivu_sarge", Tavik_GetHashID("rivu_sarge"), 0},
        {"the hash of the text dovure", Tavik_GetHashID("dovure"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KX_DC::s_xFlags = 0;
        m_pxActor->SetSkin(c.skin);
        EXPECT_EQ(KX_DC::s_xFlags, c.loaded);
    }
    KX_DC::s_xFlags = 0;
    m_pxActor->SetSkin(KX_NameID::kDovure);
    m_pxActor->SetSkin(KX_NameID::kRivu);
    EXPECT_EQ(KX_DC::s_xFlags, KX_DC::kLoadedDovure | KX_DC::kLoadedRivuInfantryman) << "each skin adds its speaker";
}

TEST_F(ActorDialogue, APlayingLineFollowsTheActorAndAnEndedOneIsLetGo) {
    GiveLine(DialogueMemory::STATE_PLAYING);
    m_pxActor->UpdateClientSounds();
    EXPECT_EQ(m_xLine.m_iMoves, 1);
    EXPECT_EQ(m_xLine.m_xMovedTo, m_pxActor->GetCurrentPosition());
    EXPECT_EQ(m_pxActor->GetDialogueHandle(), kSlot) << "kept while it plays";

    m_xLine.m_eState = DialogueMemory::STATE_FINISHED;
    m_pxActor->UpdateClientSounds();
    EXPECT_EQ(m_xLine.m_iMoves, 1) << "an ended line is not moved";
    EXPECT_EQ(m_pxActor->GetDialogueHandle(), -1);
    EXPECT_EQ(m_xLine.m_eState, DialogueMemory::STATE_RELEASED);
    DC::Update();
    EXPECT_EQ(m_xLine.m_eState, DialogueMemory::STATE_FREE) << "the speaker's memory is free again";
    EXPECT_EQ(DC::s_apxDialogueMemory[kSlot], nullptr);
}

}  // namespace KX_ClientEntity_Actor_Dialogue_test_scope
}  // namespace
