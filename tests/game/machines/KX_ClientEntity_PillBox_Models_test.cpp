// The pill box's client half on the demo disc's pill box models: the gun carries the exposed part on
// its marker and neither casts a projected shadow; woken live on a machine without a server half, it
// rises, breaks through at its body's emergence event, and only from then on does its own body block.
#include <gtest/gtest.h>

#include <string>

#include "console/disc.h"
#include "console/os.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "game/machines/KX_ClientEntity_PillBox.h"
#include "game/machines/KX_ServerEntity_AutomatedTurret.h"
#include "tests/game/machines/DroneTestSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoDroneWriter.h"
#include "tools/lib/DemoPillBoxWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace KX_ClientEntity_PillBox_Models_test_scope {

// Puts the models on a scratch disc and loads them through the ordinary chunk loader, so the pill
// box finds its skins and clips by the same route as in play.
class PillBoxModels : public drone_test::DroneWorld {
protected:
    void SetUp() override {
        drone_test::DroneWorld::SetUp();
        console::os::SetReportSink([](const char*) {});
        // Must come before file access is started and before the chunk file is loaded, because
        // both work on the folder set here.
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        Tavik_Animation_System::Initialise();
        // The earth cover is the drone launcher's overlay.
        tools::ChunkWriter chunks;
        tools::DemoDroneWriter::AddModels(chunks);
        tools::DemoPillBoxWriter::AddModels(chunks);
        // Closes the chunk list. It has to follow the last model added and come before the data is
        // stored.
        chunks.Terminator();
        m_xDisc.WriteFile("pillbox.tvkBE",
                          tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Plain));
        ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile("pillbox.tvkBE", nullptr));
        // One test clears this handler and each frame moves the counter, and both are global, so
        // TearDown puts them back.
        m_pfnSavedServerHandler = Tavik_Network::s_pfnProject_ServerMessageHandler;
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
    }
    void TearDown() override {
        // The pill box goes first: its animations use the skins.
        delete m_pxPillBox;
        m_pxPillBox = nullptr;
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
        Tavik_Network::s_pfnProject_ServerMessageHandler = m_pfnSavedServerHandler;
        Tavik_Animation_System::Reset();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
        drone_test::DroneWorld::TearDown();
    }
    // Serves both to create a pill box and to wake one, since the two take the same data. The
    // caller owns the message and must destroy it.
    static Tavik_Message* Update(uint8_t active) {
        KX_Msg_AutomatedTurret_ClientUpdate update;
        update.m_ucActive = active;
        update.m_xPhysical.m_fHealth = 100.0f;
        update.m_xPhysical.m_xOrientation.SetIdentity();
        // The arguments are the message number, the size of its data in bytes and the class of the
        // entity.
        Tavik_Message* const message = Tavik_Network::CreateMessage(84, 68, 0x8028, nullptr);
        // The fatal assertions of Google Test need a function that returns void, so this one
        // reports a null message and skips the write instead.
        EXPECT_NE(message, nullptr);
        if (message != nullptr) {
            EXPECT_TRUE(Tavik_MessageData::Write(update, *message));
        }
        return message;
    }
    void Make(uint8_t active) {
        Tavik_Message* const message = Update(active);
        m_pxPillBox = KX_ClientEntity_PillBox::Create(message);
        Tavik_Network::DestroyMessage(message);
        ASSERT_NE(m_pxPillBox, nullptr);
    }
    // Sends an update to a pill box that already exists, which makes it rise. Creating one with
    // the active flag already set is a different path.
    void Wake() {
        Tavik_Message* const message = Update(1);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(m_pxPillBox->HandleMessage(message));
        Tavik_Network::DestroyMessage(message);
    }
    // One frame of the client: drawn (which runs the clips on), then updated.
    void Frame() {
        // The clips advance once for each frame number, so without this step they would stand
        // still after the first frame.
        ++Tavik_Timers::s_uFrameNumber;
        m_pxPillBox->Render();
        m_pxPillBox->Update();
    }
    // The body exists from the start but carries a flag that makes objects ignore it, so blocking
    // is read from that flag and not from the body being there.
    bool Blocks() const {
        return (m_pxPillBox->GetClientBody()->GetFlags() & Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS) == 0;
    }

    tools::ScratchDisc m_xDisc;
    KX_ClientEntity_PillBox* m_pxPillBox = nullptr;
    Tavik_ProjectMessageHandler m_pfnSavedServerHandler = nullptr;
    uint32_t m_uSavedFrame = 0;
};

TEST_F(PillBoxModels, TheGunCarriesTheExposedPartAndNeitherCastsAProjectedShadow) {
    // Made already active, so the gun and its attached part are in place without waiting for a
    // rise.
    Make(1);
    Tavik_Animation* const gun = m_pxPillBox->GetGunAnim();
    ASSERT_NE(gun, nullptr);
    const Tavik_AnimationAttachment* const link =
        gun->GetAttachmentByID(static_cast<int>(KX_ClientEntity_PillBox::kPartAttachment));
    ASSERT_NE(link, nullptr);
    const Tavik_Animation* const part = link->GetAttachedAnimation();
    ASSERT_NE(part, nullptr);
    // The part is a separate animation with flags of its own, so marking the gun alone would still
    // let the part cast a shadow.
    EXPECT_NE(gun->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW, 0);
    EXPECT_NE(part->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW, 0);
}

TEST_F(PillBoxModels, AClientOnlyPillBoxWokenLiveBlocksFromItsEmergenceOn) {
    // With no handler for server messages this machine acts as a client alone, and the pill box
    // must manage its blocking without help from a server half.
    Tavik_Network::s_pfnProject_ServerMessageHandler = nullptr;
    // Made inactive and then woken, because the rise is what a change from inactive to active sets
    // off.
    Make(0);
    ASSERT_NE(m_pxPillBox->GetClientBody(), nullptr);
    Wake();
    ASSERT_TRUE(m_pxPillBox->IsRising());
    const float step = 1.0f / 30.0f;
    Tavik_Timers::s_fGameTime = step;
    const float riseSeconds = tools::DemoPillBoxNames::kRiseSeconds;
    const int riseFrames = static_cast<int>(riseSeconds / step);
    int emergedAt = -1;
    // Runs up to ten frames beyond the rise, so an emergence that comes late or not at all ends
    // the loop and fails the checks after it.
    for (int frame = 0; frame < riseFrames + 10 && emergedAt < 0; ++frame) {
        // Taken before the frame runs, so the exact frame in which blocking begins can be told
        // from those that follow.
        const bool before = Blocks();
        Frame();
        if (!before && Blocks()) {
            emergedAt = frame;
            EXPECT_TRUE(m_pxPillBox->IsRising()) << "it breaks through before its rise ends";
            // The event must be among the flags of the very frame in which blocking began, which
            // ties the change to the clip and not to a timer.
            EXPECT_EQ(m_pxPillBox->GetBodyAnim()->GetFlagsForLastFrame(0) & KX_ClientEntity_PillBox::kEmergeEvent,
                      KX_ClientEntity_PillBox::kEmergeEvent);
        }
    }
    // Late in the rise, not at the wake.
    EXPECT_GT(emergedAt, riseFrames / 2);
    // If the body never began to block, emergedAt is still -1 and the check before this one has
    // already failed.
    EXPECT_LT(emergedAt, riseFrames);
    // After the rise the idle clips run and the body goes on blocking.
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
    }
    EXPECT_FALSE(m_pxPillBox->IsRising());
    EXPECT_TRUE(Blocks());
}

}  // namespace KX_ClientEntity_PillBox_Models_test_scope
}  // namespace
