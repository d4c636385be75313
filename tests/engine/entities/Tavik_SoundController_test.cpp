// Sound controllers: level logic's messages reach the placed emitter through the client half, which
// finds the emitter by hash on every use.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/entities/Tavik_ClientEntity_SoundController.h"
#include "engine/entities/Tavik_ServerEntity_SoundController.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/sound/Tavik_Phonon_System.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tools/lib/MediaEntityWriter.h"

namespace {
namespace Tavik_SoundController_test_scope {

using entity_test::Events;
using entity_test::Record;
using Strings = std::vector<std::string>;

constexpr uint32_t kControllerGuid = 5700;
constexpr uint32_t kControlledPhonon = 6001;
constexpr uint16_t kSoundControllerType = 14;

// The real client half, noting each message it is handed.
class SpyController : public Tavik_ClientEntity_SoundController {
public:
    // The constructor takes no guid. The client half gets it from
    // Tavik_Entity_System::NextClientGuid, which Build sets just before creating the spy.
    explicit SpyController(Tavik_Chunk_Stream& data) : Tavik_ClientEntity_SoundController(data) {}
    bool HandleMessage(const Tavik_Message* message) override {
        // The message is noted before it is passed on, so it shows in the events even when the
        // real handler finds no emitter to act on.
        Record("client got " + std::to_string(message->m_usID));
        return Tavik_ClientEntity_SoundController::HandleMessage(message);
    }
};

class SoundControllers : public trigger_test::TriggerWorld {
protected:
    void SetUp() override {
        TriggerWorld::SetUp();
        m_pxPhonon = Tavik_Phonon_System::s_xHandler.AllocatePhonon(kControlledPhonon);
        ASSERT_NE(m_pxPhonon, nullptr);
        // NEVER is the starting mark for the delay timer: a test that finds another value knows
        // that the emitter was told to sound.
        m_pxPhonon->m_fDelayTimer = Tavik_Phonon::NEVER;
    }
    // The reverse of SetUp: the emitter goes first, then the world it was added to. m_pxPhonon
    // must not be used after this.
    void TearDown() override {
        Tavik_Phonon_System::Shutdown();
        TriggerWorld::TearDown();
    }

    // Both halves of a record, the client half a spy.
    void Build(bool active, uint32_t phononHash = kControlledPhonon) {
        // Each half reads the record through its own stream. NextClientGuid gives the client the
        // server's guid, which links the two, and is set back to kGuidNone so that the next client
        // created does not take it too. Clearing the events last leaves the tests with what
        // happens after construction.
        const std::vector<uint8_t> record = tools::MediaEntityWriter::SoundController({.active = active}, phononHash);
        trigger_test::LevelData serverData(record);
        m_pxServer = new Tavik_ServerEntity_SoundController(kControllerGuid, serverData.Stream());
        ASSERT_FALSE(serverData.IsInError());
        trigger_test::LevelData clientData(record);
        Tavik_Entity_System::NextClientGuid = kControllerGuid;
        m_pxClient = new SpyController(clientData.Stream());
        Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
        ASSERT_FALSE(clientData.IsInError());
        Events().clear();
    }

    Tavik_Phonon* m_pxPhonon = nullptr;
    Tavik_ServerEntity_SoundController* m_pxServer = nullptr;
    SpyController* m_pxClient = nullptr;
};

TEST_F(SoundControllers, ARecordThatStartsActiveSwitchesTheEmitterOnAtOnce) {
    // Switching the emitter off first means that the true flag below can only come from building
    // the halves.
    m_pxPhonon->Deactivate();
    Build(true);
    EXPECT_TRUE(m_pxPhonon->m_bActive);
    EXPECT_EQ(m_pxClient->GetPhononHash(), kControlledPhonon);
    EXPECT_EQ(Tavik_ClientEntity_SoundController::s_xList.FindObject(kControllerGuid), m_pxClient);
    EXPECT_EQ(Tavik_ServerEntity_SoundController::s_xList.FindObject(kControllerGuid), m_pxServer);
}

TEST_F(SoundControllers, ActivationAndDeactivationAreRelayed) {
    m_pxPhonon->Activate();
    Build(false);
    EXPECT_FALSE(m_pxPhonon->m_bActive) << "an inactive record switches the emitter off";
    // SendTo addresses the guid of the pair. The server half changes its own state and passes the
    // message on, and the client half then switches the emitter, which is why the spy lists 3 and
    // 4 as well.
    trigger_test::SendTo(kControllerGuid, 3);
    EXPECT_TRUE(m_pxPhonon->m_bActive);
    trigger_test::SendTo(kControllerGuid, 4);
    EXPECT_FALSE(m_pxPhonon->m_bActive);
    EXPECT_EQ(Events(), (Strings{"client got 3", "client got 4"}));
    EXPECT_FALSE(m_pxServer->IsActive());
}

TEST_F(SoundControllers, ATriggerWhileInactiveSwitchesOnSilentlyAndSoundsTheEmitter) {
    Build(false);
    // The server turns active without relaying a message 3, so message 5 alone has to do both jobs
    // on the client: switch the emitter on and move its timer from NEVER to 0.
    trigger_test::SendTo(kControllerGuid, 5);
    EXPECT_TRUE(m_pxServer->IsActive());
    EXPECT_EQ(Events(), (Strings{"client got 5"})) << "no activation reaches the client";
    EXPECT_TRUE(m_pxPhonon->m_bActive);
    EXPECT_EQ(m_pxPhonon->m_fDelayTimer, 0.0f) << "it sounds at once";
}

TEST_F(SoundControllers, AnUntriggerChangesNothingAudible) {
    Build(true);
    // Message 10 is not relayed, so the spy records nothing and the timer keeps the NEVER it was
    // given in SetUp.
    trigger_test::SendTo(kControllerGuid, 10);
    EXPECT_EQ(Events(), Strings{});
    EXPECT_TRUE(m_pxPhonon->m_bActive);
    EXPECT_EQ(m_pxPhonon->m_fDelayTimer, Tavik_Phonon::NEVER);
}

TEST_F(SoundControllers, AnUnknownHashMakesEveryActionANoOpThatIsStillHandled) {
    Build(true, 0xDEADBEEFu);
    // The lookup gives null for this hash, so each call below has to cope without an emitter. The
    // handler still returns true, and the real emitter keeps its timer because its hash is a
    // different one.
    EXPECT_EQ(m_pxClient->FindPhonon(), nullptr);
    Tavik_Message message;
    for (const uint16_t id : {3, 4, 5}) {
        message.m_usID = id;
        EXPECT_TRUE(m_pxClient->HandleMessage(&message));
    }
    m_pxClient->SetPosition({1.0f, 2.0f, 3.0f});
    m_pxClient->Activate(true);
    EXPECT_EQ(m_pxPhonon->m_fDelayTimer, Tavik_Phonon::NEVER);
}

TEST_F(SoundControllers, TheLevelRecordIsWrittenBackAsItWasRead) {
    Build(true);
    const std::vector<uint8_t> record = tools::MediaEntityWriter::SoundController({.active = true}, kControlledPhonon);
    // The buffer has exactly the size the entity reports, so the comparison fails if that size is
    // wrong as well as if a byte differs.
    std::vector<uint8_t> written(m_pxServer->GetChunkBufferSize());
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(m_pxServer->FillInChunkBuffer(writer));
    EXPECT_EQ(written, record);
}

}  // namespace Tavik_SoundController_test_scope
}  // namespace
