// The skinned cutscene actor on both machines: the animation's own movement, added only while the track
// stands still; the commands a client actor plays on its animation and a server actor hands its twin;
// how the client actor is drawn and where its sounds come from; and the name-table entries an actor
// gives back before it goes.
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorHierarchy.h"
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"
#include "engine/cutscene/Tavik_Cutscene_Attachment.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorHierarchy.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Network.h"
#include "tests/engine/animation/AnimationPlayTestSupport.h"
#include "tests/engine/cutscene/CutsceneTestSupport.h"
#include "tests/engine/render/CameraAtOrigin.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/WordBytes.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/SkeletalChunkWriter.h"

namespace {
namespace Tavik_Cutscene_Actor_Hierarchy_test_scope {

using namespace cutscene_test;
using Registry = animation_play_test::AnimationRegistryTest;
using Hierarchy = Tavik_Cutscene_Actor_Hierarchy;

constexpr int32_t kIdle = 0;
constexpr int32_t kWalk = 1;
constexpr int32_t kNameless = 2;
constexpr float kQuarter = 0.70710678f;

bool Ignore(Tavik_Message*) { return true; }

// A quarter turn about y: the actor's forward (+z) faces +x.
Tavik_Quat QuarterTurn() { return Tavik_Quat(0.0f, kQuarter, 0.0f, kQuarter); }

// A track from one point to another over the seconds given, held at the orientation given.
Tavik_Cutscene_Track* Track(const Tavik_Vector_3& from, const Tavik_Vector_3& to, float seconds,
                            const Tavik_Quat& orientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f)) {
    auto* const track = new Tavik_Cutscene_Track();
    const Tavik_Vector_3 points[] = {from, to};
    EXPECT_TRUE(track->SetPoints(2, points));
    track->m_pfTimes[1] = seconds;
    track->m_uTrackFlags = Tavik_Cutscene_Track::kFlagPointOrientation | Tavik_Cutscene_Track::kFlagPointRoll;
    for (int32_t point = 0; point < track->GetNumberOfPoints(); ++point) {
        track->m_pxOrientations[point] = orientation;
    }
    track->CalculateLengths();
    return track;
}

void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// An attachment that counts what its owner asks of it.
class CountingAttachment : public Tavik_Cutscene_Attachment {
public:
    explicit CountingAttachment(Hierarchy* owner) : Tavik_Cutscene_Attachment(owner) {}
    int32_t GetType() const override { return kTypeShape; }
    void Update(float /*step*/) override { ++m_iUpdates; }
    void Render() override { ++m_iRenders; }
    void RenderShadow() override { ++m_iShadows; }
    void PreDestructionCleanup() override { ++m_iCleanups; }
    int32_t m_iUpdates = 0;
    int32_t m_iRenders = 0;
    int32_t m_iShadows = 0;
    int32_t m_iCleanups = 0;
};

// An actor of either flavour whose attachment slots a test sizes itself (a level's record would).
template <class Flavour>
class Skinned : public Flavour {
public:
    using Flavour::Flavour;
    using Hierarchy::AllocateAttachments;
};

// What the skin's draw hook saw.
struct Drawn {
    int32_t count = 0;
    uint32_t flags = 0;
};
Drawn g_xDrawn;
void RecordDraw(const Tavik_Animation* /*instance*/, uint32_t /*cameraMask*/, uint32_t flags, const Tavik_Vector_3& /*centre*/,
                float /*radius*/) {
    ++g_xDrawn.count;
    g_xDrawn.flags = flags;
}

// A cutscene whose tables name the skin "soldier" and the clips "idle", "walk" and an empty entry, all
// registered; its actors are made by the tests.
class HierarchyActors : public CutsceneTest {
protected:
    void SetUp() override {
        CutsceneTest::SetUp();
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        Tavik_CutsceneEntity_Factory::Register();
        Tavik_Network::Initialise(false, true, &Ignore, &Ignore, 1, 1, 1, nullptr);
        Registry::MakeSkin("soldier", 2);
        Registry::MakeClip("idle", 1.0f, 0.0f, 2);
        Registry::MakeClip("walk", 1.0f, 0.0f, 2);
        m_pxScene = Make("skinned", 10.0f, 3, 0);
        ASSERT_TRUE(m_pxScene->m_xSkinNames.Resize(1));
        m_pxScene->m_xSkinNames.m_pxEntries[0].Set("soldier");
        m_pxScene->m_xSkinNames.m_iCount = 1;
        ASSERT_TRUE(m_pxScene->m_xAnimationNames.Resize(3));
        m_pxScene->m_xAnimationNames.m_pxEntries[kIdle].Set("idle");
        m_pxScene->m_xAnimationNames.m_pxEntries[kWalk].Set("walk");
        m_pxScene->m_xAnimationNames.m_pxEntries[kNameless].Set("");
        m_pxScene->m_xAnimationNames.m_iCount = 3;
        g_xDrawn = Drawn();
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Entity_System::Reset();
        EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
        Tavik_Network::Shutdown();
        Tavik_ClassifiedList_System::Shutdown();
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        Tavik_Hierarchy_System::s_pfnHierarchyRenderFunction = nullptr;
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
        CutsceneTest::TearDown();
    }

    // A skinned actor of the scene in the flavour asked for, wearing the soldier and starting the clip.
    template <class Flavour>
    Skinned<Flavour>* AddSkinned(int32_t animation, Tavik_Cutscene_Track* track, uint32_t mode = 1) {
        auto* const actor = new Skinned<Flavour>(m_pxScene);
        actor->m_iSkinIndex = 0;
        actor->m_iAnimationIndex = animation;
        actor->m_uAnimationMode = mode;
        if (track != nullptr) {
            EXPECT_TRUE(actor->AllocateTracks(1));
            EXPECT_TRUE(actor->AddTrack(track));
        }
        EXPECT_TRUE(m_pxScene->AddActor(actor));
        return actor;
    }
    static void NextFrame() { ++Tavik_Timers::s_uFrameNumber; }

    TestCutscene* m_pxScene = nullptr;
    uint32_t m_uSavedFrame = 0;
};

// ---- The animation's own movement ---------------------------------------------------------------------

TEST_F(HierarchyActors, TheAnimationMovesTheActorOnlyWhileItsTrackStandsStill) {
    Registry::MakeWalkingClip("stride", 2, Tavik_Vector_3(0.0f, 0.0f, 2.0f));
    const struct {
        const char* name;
        Tavik_Vector_3 to;
        uint32_t mode;
        Tavik_Vector_3 expected;
    } cases[] = {
        // Turned a quarter, the clip's (0, 0, 2) is (2, 0, 0) in the world.
        {"standing track", {5, 0, 5}, 1, {7, 0, 5}},
        {"moving track: the track alone", {5, 0, 15}, 1, {5, 0, 10}},
        {"root motion off by mode bit 30", {5, 0, 5}, 1 | Hierarchy::kModeRootMotionOff, {5, 0, 5}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        m_pxScene = Make("walking", 10.0f, 1, 0);
        ASSERT_TRUE(m_pxScene->m_xSkinNames.Resize(1));
        m_pxScene->m_xSkinNames.m_pxEntries[0].Set("soldier");
        ASSERT_TRUE(m_pxScene->m_xAnimationNames.Resize(1));
        m_pxScene->m_xAnimationNames.m_pxEntries[0].Set("stride");
        auto* const actor = AddSkinned<Tavik_ClientCutscene_Actor_Hierarchy>(
            0, Track({5, 0, 5}, row.to, 2.0f, QuarterTurn()), row.mode);
        m_pxScene->Initialise();
        ASSERT_NE(actor->GetAnimation(), nullptr);
        EXPECT_EQ(actor->IsRootMotionOff(), (row.mode & Hierarchy::kModeRootMotionOff) != 0);
        NextFrame();
        m_pxScene->Update(1.0f);
        ExpectNear(actor->GetPosition(), row.expected, "after a second");
        // The movement is measured from the track's place each frame: it does not gather.
        NextFrame();
        m_pxScene->Update(0.0f);
        ExpectNear(actor->GetPosition(), row.expected, "a frame later");
        m_pxScene->Finish();
        EXPECT_EQ(actor->GetAnimation(), nullptr) << "the animation goes with the play";
    }
}

// The primary animation keeps pace with a moving track, whether its update advanced it (root motion on)
// or its drawing did (root motion off); a standing track leaves its pace alone.
TEST_F(HierarchyActors, TheAnimationKeepsPaceWithAMovingTrack) {
    Tavik_Hierarchy_Anim* const idle = Tavik_Animation_System::s_xHandler.GetAnimationByHash(Tavik_GetHashID("idle"));
    ASSERT_NE(idle, nullptr);
    idle->m_fSpeed = 2.0f;
    const struct {
        const char* name;
        uint32_t mode;
    } cases[] = {{"advanced in its update", 1}, {"advanced as it is drawn", 1 | Hierarchy::kModeRootMotionOff}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        float durations[3] = {};
        const float lengths[3] = {0.0f, 8.0f, 16.0f};
        for (int index = 0; index < 3; ++index) {
            Tavik_Cutscene_System::Reset();
            m_pxScene = Make("paced", 10.0f, 1, 0);
            ASSERT_TRUE(m_pxScene->m_xSkinNames.Resize(1));
            m_pxScene->m_xSkinNames.m_pxEntries[0].Set("soldier");
            ASSERT_TRUE(m_pxScene->m_xAnimationNames.Resize(1));
            m_pxScene->m_xAnimationNames.m_pxEntries[0].Set("idle");
            auto* const actor =
                AddSkinned<Tavik_ClientCutscene_Actor_Hierarchy>(0, Track({0, 0, 0}, {0, 0, lengths[index]}, 4.0f), row.mode);
            m_pxScene->Initialise();
            ASSERT_NE(actor->GetAnimation(), nullptr);
            const float authored = actor->GetAnimation()->GetPrimaryStatus()->GetDuration();
            NextFrame();
            m_pxScene->Update(1.0f);
            m_pxScene->Render();
            durations[index] = actor->GetAnimation()->GetPrimaryStatus()->GetDuration();
            if (index == 0) {
                EXPECT_EQ(durations[0], authored) << "a standing track";
            }
            m_pxScene->Finish();
        }
        EXPECT_GT(durations[1], 0.0f);
        EXPECT_FLOAT_EQ(durations[2], durations[1] * 0.5f) << "twice the speed, half the time";
    }
}

// A client actor bound to a level object made after the scene started hides it on its next update; an
// actor without tracks does nothing at all in its update, neither that nor its time or its attachments.
TEST_F(HierarchyActors, AnActorHidesALateObjectOnItsNextUpdateButOneWithoutTracksDoesNothing) {
    const struct {
        const char* name;
        bool tracked;
    } cases[] = {{"tracked", true}, {"without tracks", false}};
    uint32_t guid = 6200;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        m_pxScene = Make("binding", 10.0f, 1, 0);
        auto* const actor =
            AddSkinned<Tavik_ClientCutscene_Actor_Hierarchy>(-1, row.tracked ? Track({0, 0, 0}, {0, 0, 10}, 10.0f) : nullptr);
        actor->m_iSkinIndex = -1;
        actor->m_uEntityGuid = guid;
        auto* const attachment = new CountingAttachment(actor);
        ASSERT_TRUE(actor->AllocateAttachments(1));
        ASSERT_TRUE(actor->AddAttachment(attachment));
        m_pxScene->Initialise();
        EXPECT_TRUE(actor->IsHidePending()) << "nothing to hide yet";
        Tavik_Entity_System::NextClientGuid = guid;
        auto* const late = new Tavik_ClientEntity_PhysicalObject();
        ASSERT_EQ(late->GetGuid(), guid);
        m_pxScene->Update(0.5f);
        const bool hidden = (late->GetInvisibleFlags() & Tavik_Entity_Renderable::kInvisibleCutscene) != 0;
        EXPECT_EQ(hidden, row.tracked);
        EXPECT_EQ(actor->IsHidePending(), !row.tracked);
        EXPECT_EQ(actor->GetTime(), row.tracked ? 0.5f : 0.0f);
        EXPECT_EQ(attachment->m_iUpdates, row.tracked ? 1 : 0);
        m_pxScene->Finish();
        EXPECT_EQ(late->GetInvisibleFlags() & Tavik_Entity_Renderable::kInvisibleCutscene, 0) << "shown at the end";
        ++guid;
    }
}

// ---- Commands on a client actor --------------------------------------------------------------------------

const Tavik_AnimationStatus* Secondary(const Tavik_Animation& animation, int handle) {
    const Tavik_AnimationStatus* const status = animation.FindStatus(handle);
    return status != nullptr && !status->IsPrimary() ? status : nullptr;
}

std::string PrimaryName(const Tavik_Animation& animation) {
    const Tavik_AnimationStatus* const primary = animation.GetPrimaryStatus();
    return primary != nullptr && primary->GetAnim() != nullptr ? primary->GetAnim()->m_xName.GetTextOrEmpty() : "-";
}

// Each command starts its clip delayed by its time less the cutscene time the animation last advanced to.
TEST_F(HierarchyActors, AClientActorPlaysItsCommandsOnItsOwnAnimation) {
    auto* const actor = AddSkinned<Tavik_ClientCutscene_Actor_Hierarchy>(kIdle, Track({0, 0, 0}, {0, 0, 10}, 10.0f));
    m_pxScene->Initialise();
    Tavik_Animation* const animation = actor->GetAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(PrimaryName(*animation), "idle");
    NextFrame();
    m_pxScene->Update(1.0f);
    m_pxScene->Render();
    ASSERT_EQ(actor->GetLastAdvanceTime(), 1.0f);

    actor->ChangeAnimation(Tavik_GetHashID("walk"), 3.0f, 1, 0.0f);
    EXPECT_EQ(PrimaryName(*animation), "walk");
    EXPECT_FLOAT_EQ(animation->GetPrimaryStatus()->GetTimeDelay(), 2.0f);
    actor->ChangeAnimation(kIdle, 1.5f, 1, 0.0f);
    EXPECT_EQ(PrimaryName(*animation), "idle");
    EXPECT_FLOAT_EQ(animation->GetPrimaryStatus()->GetTimeDelay(), 0.5f);
    actor->PlayAnimationToPos(kWalk, 4.0f, 0.25f, 0.75f, 0, 0.0f);
    EXPECT_EQ(PrimaryName(*animation), "walk");
    EXPECT_FLOAT_EQ(animation->GetPrimaryStatus()->GetTimeDelay(), 3.0f);
    EXPECT_FLOAT_EQ(animation->GetPrimaryStatus()->GetEndTime(), 0.75f);

    // A secondary animation removes itself at its end only when the command asks for it (extraMode).
    const int plain = actor->PlaySecondaryAnimation(kWalk, 2.0f, 0, 0.5f, 0.3f, false);
    ASSERT_NE(plain, -1);
    const Tavik_AnimationStatus* const plainStatus = Secondary(*animation, plain);
    ASSERT_NE(plainStatus, nullptr);
    EXPECT_EQ(plainStatus->m_uFlags & Tavik_AnimationStatus::FLAG_AUTO_REMOVE, 0u);
    EXPECT_FLOAT_EQ(plainStatus->GetTimeDelay(), 1.0f);
    EXPECT_FLOAT_EQ(plainStatus->GetTweenDuration(), 0.3f);
    const int removing = actor->PlaySecondaryAnimationToPos(kIdle, 2.5f, 0.0f, 0.5f, 0, 1.0f, 0.2f, true);
    ASSERT_NE(removing, -1);
    const Tavik_AnimationStatus* const removingStatus = Secondary(*animation, removing);
    ASSERT_NE(removingStatus, nullptr);
    EXPECT_NE(removingStatus->m_uFlags & Tavik_AnimationStatus::FLAG_AUTO_REMOVE, 0u);
    EXPECT_FLOAT_EQ(removingStatus->GetTimeDelay(), 1.5f);
    EXPECT_FLOAT_EQ(removingStatus->GetTweenDuration(), 0.2f);
    EXPECT_FLOAT_EQ(removingStatus->GetEndTime(), 0.5f);
    actor->RemoveSecondaryAnimation(plain);
    EXPECT_EQ(Secondary(*animation, plain), nullptr);
    EXPECT_NE(Secondary(*animation, removing), nullptr);

    // An empty name or an index of -1 plays nothing.
    EXPECT_EQ(actor->PlaySecondaryAnimation(kNameless, 2.0f, 0, 0.5f, 0.3f, false), -1);
    EXPECT_EQ(actor->PlaySecondaryAnimationToPos(-1, 2.0f, 0.0f, 0.5f, 0, 0.5f, 0.3f, false), -1);
    actor->PlayAnimationToPos(kNameless, 4.0f, 0.0f, 1.0f, 0, 0.0f);
    actor->ChangeAnimation(-1, 4.0f, 1, 0.0f);
    EXPECT_EQ(PrimaryName(*animation), "walk");

    // The texture animation: bit 0 its sequence, bit 1 its speed.
    const struct {
        uint32_t which;
        int32_t sequence;
        float speed;
        uint32_t expectedSequence;
        float expectedSpeed;
    } textures[] = {{0x0, 2, 2.0f, 0, 1.0f}, {0x1, 3, 4.0f, 3, 1.0f}, {0x2, 4, 6.0f, 3, 6.0f}, {0x3, 5, 8.0f, 5, 8.0f}};
    for (const auto& row : textures) {
        SCOPED_TRACE(row.which);
        actor->ChangeTextureAnimation(row.sequence, row.speed, row.which);
        EXPECT_EQ(animation->m_xTextureAnimation.m_uSequence, row.expectedSequence);
        EXPECT_EQ(animation->m_xTextureAnimation.m_fSpeed, row.expectedSpeed);
    }
    m_pxScene->Finish();

    // Without its animation (the play over, or no skin) a client actor ignores every command.
    EXPECT_EQ(actor->PlaySecondaryAnimation(kWalk, 2.0f, 0, 0.5f, 0.3f, false), -1);
    EXPECT_EQ(actor->PlaySecondaryAnimationToPos(kWalk, 2.0f, 0.0f, 0.5f, 0, 0.5f, 0.3f, true), -1);
    actor->ChangeAnimation(Tavik_GetHashID("walk"), 1.0f, 1, 0.0f);
    actor->PlayAnimationToPos(kWalk, 1.0f, 0.0f, 1.0f, 0, 0.0f);
    actor->ChangeTextureAnimation(1, 1.0f, 0x3);
    actor->RemoveSecondaryAnimation(removing);
    EXPECT_EQ(actor->GetAnimation(), nullptr);
}

// ---- Commands through a server actor ---------------------------------------------------------------------

// On the server the actor's entity sends each command to the twin that draws it; what the client actor
// would refuse (an index of -1, an empty name, hash 0) never leaves the server, and a secondary
// animation always removes itself at its end on the twin, whatever the command asked.
TEST_F(HierarchyActors, AServerActorHandsItsCommandsToItsTwin) {
    m_pxScene->SetServerFlag(true);
    auto* const actor = AddSkinned<Tavik_ServerCutscene_Actor_Hierarchy>(kIdle, Track({0, 0, 0}, {0, 0, 10}, 10.0f));
    actor->m_uTwinGuid = 6100;
    m_pxScene->Initialise();
    Tavik_ServerEntity_ServerCutsceneActorHierarchy* const entity = actor->GetEntity();
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetGuid(), 6100u);
    auto* const twin =
        dynamic_cast<Tavik_ClientEntity_ServerCutsceneActorHierarchy*>(Tavik_Entity_Client::s_xList.FindObject(6100));
    ASSERT_NE(twin, nullptr) << "the twin exists from the actor's start";
    Tavik_Animation* const animation = twin->GetAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(PrimaryName(*animation), "idle");

    const struct {
        const char* name;
        void (*command)(Tavik_ServerCutscene_Actor_Hierarchy&);
        bool sent;
    } commands[] = {
        {"change by an index of -1", [](auto& a) { a.ChangeAnimation(-1, 0.0f, 1, 0.0f); }, false},
        {"change by an empty name", [](auto& a) { a.ChangeAnimation(kNameless, 0.0f, 1, 0.0f); }, false},
        {"change by hash 0", [](auto& a) { a.ChangeAnimation(0u, 0.0f, 1, 0.0f); }, false},
        {"play to a position by an empty name", [](auto& a) { a.PlayAnimationToPos(kNameless, 0.0f, 0.0f, 1.0f, 0, 0.0f); },
         false},
        {"secondary by an index of -1",
         [](auto& a) { EXPECT_EQ(a.PlaySecondaryAnimation(-1, 0.0f, 0, 1.0f, 0.0f, true), -1); }, false},
        {"secondary to a position by an empty name",
         [](auto& a) { EXPECT_EQ(a.PlaySecondaryAnimationToPos(kNameless, 0.0f, 0.0f, 1.0f, 0, 1.0f, 0.0f, true), -1); }, false},
        {"remove a secondary", [](auto& a) { a.RemoveSecondaryAnimation(1); }, false},
        {"change by index", [](auto& a) { a.ChangeAnimation(kWalk, 0.0f, 1, 0.0f); }, true},
        {"change by hash", [](auto& a) { a.ChangeAnimation(Tavik_GetHashID("idle"), 0.0f, 1, 0.0f); }, true},
        {"play to a position", [](auto& a) { a.PlayAnimationToPos(kWalk, 0.0f, 0.25f, 0.75f, 0, 0.0f); }, true},
        {"secondary", [](auto& a) { EXPECT_EQ(a.PlaySecondaryAnimation(kIdle, 0.0f, 0, 0.5f, 0.1f, false), -1); }, true},
        {"secondary to a position",
         [](auto& a) { EXPECT_EQ(a.PlaySecondaryAnimationToPos(kWalk, 0.0f, 0.0f, 0.5f, 0, 0.5f, 0.1f, false), -1); }, true},
        {"texture animation", [](auto& a) { a.ChangeTextureAnimation(4, 3.0f, 0x3); }, true},
        {"a shape attachment", [](auto& a) { a.AddAttachment_Shape(11, 0xA1, 0xB1); }, true},
        {"a skinned attachment", [](auto& a) { a.AddAttachment_Hierarchy(12, 0xA2, 0, kIdle); }, true},
        {"an actor attachment", [](auto& a) { a.AddAttachment_Actor(13, 0xA3, 777); }, true},
        {"an entity attachment", [](auto& a) { a.AddAttachment_Entity(14, 0xA4, 888); }, true},
        {"a removed attachment", [](auto& a) { a.RemoveAttachment(11); }, true},
    };
    for (const auto& row : commands) {
        SCOPED_TRACE(row.name);
        const int32_t before = entity->GetCommandCount();
        row.command(*actor);
        EXPECT_EQ(entity->GetCommandCount() - before, row.sent ? 1 : 0);
    }
    // What the twin made of them.
    EXPECT_EQ(PrimaryName(*animation), "walk");
    EXPECT_FLOAT_EQ(animation->GetPrimaryStatus()->GetEndTime(), 0.75f);
    int32_t secondaries = 0;
    for (const Tavik_AnimationStatus* status = animation->GetStatusList(); status != nullptr; status = status->m_pxNext) {
        if (!status->IsPrimary()) {
            ++secondaries;
            EXPECT_NE(status->m_uFlags & Tavik_AnimationStatus::FLAG_AUTO_REMOVE, 0u) << "asked without extraMode";
        }
    }
    EXPECT_EQ(secondaries, 2);
    EXPECT_EQ(animation->m_xTextureAnimation.m_uSequence, 4u);
    EXPECT_EQ(animation->m_xTextureAnimation.m_fSpeed, 3.0f);
    EXPECT_EQ(twin->GetAttachmentCount(), 3) << "four added, one removed";

    m_pxScene->Finish();
    EXPECT_EQ(actor->GetEntity(), nullptr);
    Tavik_Entity_System::PruneEntityLists();
    EXPECT_EQ(Tavik_Entity_Client::s_xList.FindObject(6100), nullptr) << "the twin goes with the entity";
}

// An entity destroyed before its actor finishes tells the actor, which then sends nothing and destroys
// nothing at its end.
TEST_F(HierarchyActors, AServerActorWhoseEntityWentFirstForgetsIt) {
    m_pxScene->SetServerFlag(true);
    auto* const actor = AddSkinned<Tavik_ServerCutscene_Actor_Hierarchy>(kIdle, Track({0, 0, 0}, {0, 0, 10}, 10.0f));
    m_pxScene->Initialise();
    ASSERT_NE(actor->GetEntity(), nullptr);
    Tavik_Entity_System::DestroyAllEntities();
    EXPECT_EQ(actor->GetEntity(), nullptr);
    actor->ChangeAnimation(kWalk, 0.0f, 1, 0.0f);
    actor->AddAttachment_Shape(1, 2, 3);
    EXPECT_EQ(actor->PlaySecondaryAnimation(kWalk, 0.0f, 0, 1.0f, 0.0f, true), -1);
    m_pxScene->Update(0.5f);
    m_pxScene->Finish();
    EXPECT_EQ(actor->GetEntity(), nullptr);
}

// ---- Drawing ---------------------------------------------------------------------------------------------

// The skeleton is always brought up to date (attachments read its markers); the render flags choose a
// shadow and whether it is drawn at all, and a scene that ignores module links draws it in any module.
TEST_F(HierarchyActors, AClientActorIsDrawnAsItsRenderFlagsAndTheSceneSay) {
    OneCameraAtOrigin camera;
    Tavik_Hierarchy_System::s_pfnHierarchyRenderFunction = &RecordDraw;
    constexpr uint32_t kAlwaysUpdate = Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;
    constexpr uint32_t kNoShadow = Tavik_Hierarchy_System::RENDERFLAG_NO_SHADOW;
    constexpr uint32_t kAnyModule = Tavik_Hierarchy_System::RENDERFLAG_NO_MODULE_CULLING;
    const struct {
        const char* name;
        uint32_t renderFlags;
        int32_t animation;
        uint32_t sceneFlags;
        bool attached;
        bool drawn;
        uint32_t flags;
        bool shadows;
    } cases[] = {
        {"without a shadow (the default)", Hierarchy::kRenderNoShadow, kIdle, 0, false, true, kAlwaysUpdate | kNoShadow, false},
        {"with a shadow", 0, kIdle, 0, false, true, kAlwaysUpdate, true},
        {"in a scene that ignores module links", 0, kIdle, Tavik_Cutscene::kFlagIgnoreModuleLinking, false, true,
         kAlwaysUpdate | kAnyModule, true},
        {"posed only", Hierarchy::kRenderPoseOnly, kIdle, 0, false, false, 0, false},
        {"without a first animation", 0, -1, 0, false, false, 0, true},
        {"held by an attachment", 0, kIdle, 0, true, false, 0, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        m_pxScene = Make("drawn", 10.0f, 1, 0);
        ASSERT_TRUE(m_pxScene->m_xSkinNames.Resize(1));
        m_pxScene->m_xSkinNames.m_pxEntries[0].Set("soldier");
        ASSERT_TRUE(m_pxScene->m_xAnimationNames.Resize(1));
        m_pxScene->m_xAnimationNames.m_pxEntries[0].Set("idle");
        m_pxScene->SetFlags(row.sceneFlags);
        auto* const actor = AddSkinned<Tavik_ClientCutscene_Actor_Hierarchy>(row.animation, Track({0, 0, 10}, {0, 0, 10}, 5.0f));
        actor->m_uRenderFlags = row.renderFlags;
        auto* const attachment = new CountingAttachment(actor);
        ASSERT_TRUE(actor->AllocateAttachments(1));
        ASSERT_TRUE(actor->AddAttachment(attachment));
        m_pxScene->Initialise();
        ASSERT_NE(actor->GetAnimation(), nullptr);
        actor->SetAttached(row.attached);
        g_xDrawn = Drawn();
        NextFrame();
        m_pxScene->Update(0.5f);
        m_pxScene->Render();
        m_pxScene->RenderShadows();
        EXPECT_EQ(g_xDrawn.count, row.drawn ? 1 : 0);
        if (row.drawn) {
            EXPECT_EQ(g_xDrawn.flags & (kAlwaysUpdate | kNoShadow | kAnyModule | Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY),
                      row.flags);
        }
        // Posed for its attachments in its update whether drawn or not, and advanced once.
        EXPECT_TRUE(actor->GetAnimation()->GetTweenStore().HoldsPose());
        EXPECT_EQ(actor->GetLastAdvanceTime(), 0.5f);
        EXPECT_EQ(attachment->m_iUpdates, 1);
        EXPECT_EQ(attachment->m_iRenders, row.attached ? 0 : 1) << "its attachments are drawn with it";
        EXPECT_EQ(attachment->m_iShadows, row.shadows ? 1 : 0);
        m_pxScene->Finish();
    }
}

// A client actor's sounds come from its animation's root, turned with it; a server actor's from where it
// stands.
TEST_F(HierarchyActors, SoundsComeFromTheRootOfAPosedClientActor) {
    m_pxScene->SetFlags(0);
    auto* const actor =
        AddSkinned<Tavik_ClientCutscene_Actor_Hierarchy>(kIdle, Track({3, 0, 10}, {3, 0, 10}, 5.0f, QuarterTurn()));
    m_pxScene->Initialise();
    Tavik_Vector_3 sound;
    actor->GetSoundPosition(sound);
    ExpectNear(sound, {3, 0, 10}, "not yet posed: where it stands");
    NextFrame();
    m_pxScene->Update(0.5f);
    m_pxScene->Render();
    actor->GetSoundPosition(sound);
    // The clip keeps the root one unit along x: turned a quarter, one unit along -z.
    ExpectNear(sound, {3, 0, 9}, "posed");

    Tavik_ServerCutscene_Actor_Hierarchy server(m_pxScene);
    server.SetPositionAndOrientation(Tavik_Vector_3(1, 2, 3), Tavik_Matrix_3x3());
    server.GetSoundPosition(sound);
    ExpectNear(sound, {1, 2, 3}, "server");
    m_pxScene->Finish();
}

// ---- Its record -------------------------------------------------------------------------------------------

// A skinned actor's record names how many attachments follow: a count outside 0 to 64 refuses the
// record, and an attachment beyond the count is refused on its own.
TEST_F(HierarchyActors, AttachmentCountsOutsideTheirRangeAndAttachmentsBeyondThemAreRefused) {
    Tavik_Chunk_Cutscene::RegisterReaders();
    const struct {
        const char* name;
        int32_t count;
        int32_t written;
        std::vector<bool> read;
    } cases[] = {
        {"none", 0, 0, {true, true}},
        {"sixty-four", 64, 1, {true, true, true}},
        {"sixty-five", 65, 0, {true, false}},
        {"fewer than none", -1, 0, {true, false}},
        {"one more than it said", 1, 2, {true, true, true, false}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        tools::ChunkWriter writer;
        tools::CutsceneWriter::Cutscene scene;
        scene.name = "records";
        scene.actorCount = 1;
        tools::CutsceneWriter::WriteCutscene(writer, scene);
        tools::CutsceneWriter::WriteActorChunk(writer, {.kind = 2, .name = "soldier", .attachmentCount = row.count});
        for (int32_t index = 0; index < row.written; ++index) {
            tools::CutsceneWriter::WriteAttachment(
                writer, {.kind = 1, .name = "hand", .id = static_cast<uint32_t>(index), .kindFields = tools::WordBytes({42})});
        }
        EXPECT_EQ(chunk_test::ReadChunks(writer), row.read);
    }
}

// ---- Finding its files ------------------------------------------------------------------------------------

// A disc holding the crate's skin and its "open" clip where a test puts them.
class ActorFiles : public HierarchyActors {
protected:
    void SetUp() override {
        HierarchyActors::SetUp();
        console::os::SetReportSink([](const char*) {});
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        // The skeletal chunks' readers.
        Tavik_Animation_System::Initialise();
    }
    void TearDown() override {
        HierarchyActors::TearDown();
        Tavik_Animation_System::Reset();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }
    void PutSkin(const std::string& name) const {
        tools::ChunkWriter chunks;
        tools::SkeletalChunkWriter::Skin(chunks, {.name = "crate", .parents = {-1}, .restFrames = {{}}});
        chunks.Terminator();
        m_xDisc.WriteFile(name, tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Plain));
    }
    void PutClip(const std::string& name) const {
        tools::ChunkWriter chunks;
        tools::ClipRecord clip;
        clip.name = "crate_open";
        clip.tracks = {{.keys = {{Tavik_Quat(), 0.0f}}, .constantPosition = true, .positions = {{0.0f, 0.0f, 0.0f}}}};
        tools::SkeletalChunkWriter::Anim(chunks, clip);
        chunks.Terminator();
        m_xDisc.WriteFile(name, tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Plain));
    }
    static bool SkinLoaded() { return Tavik_Animation_System::s_xHandler.GetSkin("crate") != nullptr; }
    static bool ClipLoaded() {
        return Tavik_Animation_System::s_xHandler.GetAnimationByHash(Tavik_GetHashID("crate_open")) != nullptr;
    }

    tools::ScratchDisc m_xDisc;
};

// Where a crate actor looks for its skin and its first clip when they are not loaded: the file its
// record names, else the characters' folder, else the scene's own props folder; a file that brings the
// resource in is written back into the scene's table.
TEST_F(ActorFiles, AnActorLooksForItsSkinAndClipInTheirFoldersInTurn) {
    const struct {
        const char* name;
        const char* folder;
        const char* skinFileEntry;
        const char* clipFileEntry;
        std::vector<const char*> skinsOnDisc;
        std::vector<const char*> clipsOnDisc;
        bool loaded;
        const char* skinFileAfter;
        const char* clipFileAfter;
    } cases[] = {
        {"the file the record names first", "yard", "props/crate_skin.tvk", "props/crate_open.tvk",
         {"props/crate_skin.tvk", "Characters/crate/crate.tvk"}, {"props/crate_open.tvk", "Characters/crate/Anims/crate_open.tvk"},
         true, "props/crate_skin.tvk", "props/crate_open.tvk"},
        {"then the characters' folder", "yard", "", "", {"Characters/crate/crate.tvk", "Cutscenes/yard/Props/crate.tvk"},
         {"Characters/crate/Anims/crate_open.tvk", "Cutscenes/yard/crate_open.tvk"}, true, "Characters\\crate\\crate.tvk",
         "Characters\\crate\\Anims\\crate_open.tvk"},
        {"then the scene's folder", "yard", "", "", {"Cutscenes/yard/Props/crate.tvk"}, {"Cutscenes/yard/crate_open.tvk"}, true,
         "Cutscenes\\yard\\Props\\crate.tvk", "Cutscenes\\yard\\crate_open.tvk"},
        {"a scene without a folder looks only among the characters", "", "", "", {"Cutscenes/yard/Props/crate.tvk"},
         {"Cutscenes/yard/crate_open.tvk"}, false, "", ""},
        {"nowhere", "yard", "", "", {"elsewhere/crate.tvk"}, {"elsewhere/crate_open.tvk"}, false, "", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        for (const char* file : row.skinsOnDisc) {
            PutSkin(file);
        }
        for (const char* file : row.clipsOnDisc) {
            PutClip(file);
        }
        Tavik_Cutscene_System::Reset();
        m_pxScene = Make("crates", 10.0f, 1, 0);
        m_pxScene->m_xFolderName.Set(row.folder);
        for (Tavik_Cutscene_StringTable* table : {&m_pxScene->m_xSkinNames, &m_pxScene->m_xSkinFileNames,
                                                  &m_pxScene->m_xAnimationNames, &m_pxScene->m_xAnimationFileNames}) {
            ASSERT_TRUE(table->Resize(1));
        }
        m_pxScene->m_xSkinNames.m_pxEntries[0].Set("crate");
        m_pxScene->m_xSkinFileNames.m_pxEntries[0].Set(row.skinFileEntry);
        m_pxScene->m_xAnimationNames.m_pxEntries[0].Set("crate_open");
        m_pxScene->m_xAnimationFileNames.m_pxEntries[0].Set(row.clipFileEntry);
        auto* const actor = AddSkinned<Tavik_ClientCutscene_Actor_Hierarchy>(0, nullptr);
        actor->LoadFiles();
        EXPECT_EQ(SkinLoaded(), row.loaded);
        EXPECT_EQ(ClipLoaded(), row.loaded);
        EXPECT_STREQ(m_pxScene->m_xSkinFileNames.Get(0), row.skinFileAfter);
        EXPECT_STREQ(m_pxScene->m_xAnimationFileNames.Get(0), row.clipFileAfter);
        // Once loaded, both are found in the registries without another look at the disc.
        for (const std::vector<const char*>* files : {&row.skinsOnDisc, &row.clipsOnDisc}) {
            for (const char* file : *files) {
                m_xDisc.WriteFile(file, std::string("not a resource file"));
            }
        }
        actor->LoadFiles();
        EXPECT_EQ(SkinLoaded(), row.loaded);
        EXPECT_EQ(actor->LoadAnimFile(m_pxScene->m_xAnimationNames.m_pxEntries[0], m_pxScene->m_xAnimationFileNames.m_pxEntries[0]),
                  row.loaded);
    }
    // An empty name is nothing to load, and an actor without a skin looks for nothing.
    Tavik_String empty;
    Tavik_String file;
    Tavik_ClientCutscene_Actor_Hierarchy loner(m_pxScene);
    EXPECT_FALSE(loner.LoadAnimFile(empty, file));
    Tavik_Animation_System::s_xHandler.ReleaseAll();
    PutClip("Cutscenes/yard/crate_open.tvk");
    loner.m_iAnimationIndex = 0;
    loner.LoadFiles();
    EXPECT_FALSE(ClipLoaded());
}

// ---- Before the scene is deleted ---------------------------------------------------------------------------

// Each actor empties the table entries its indices name (only those still holding text, so two actors
// sharing an entry lower the count once), forgets the indices, and passes the word to its attachments.
TEST_F(HierarchyActors, BeforeTheSceneGoesEachActorEmptiesTheTableEntriesItNames) {
    ASSERT_TRUE(m_pxScene->m_xSkinFileNames.Resize(1));
    m_pxScene->m_xSkinFileNames.m_pxEntries[0].Set("Characters\\soldier\\soldier.tvk");
    m_pxScene->m_xSkinFileNames.m_iCount = 1;
    ASSERT_TRUE(m_pxScene->m_xAnimationFileNames.Resize(3));
    m_pxScene->m_xAnimationFileNames.m_pxEntries[kWalk].Set("walk.tvk");
    m_pxScene->m_xAnimationFileNames.m_iCount = 1;
    auto* const walker = AddSkinned<Tavik_ClientCutscene_Actor_Hierarchy>(kWalk, nullptr);
    auto* const attachment = new CountingAttachment(walker);
    ASSERT_TRUE(walker->AllocateAttachments(1));
    ASSERT_TRUE(walker->AddAttachment(attachment));
    auto* const twin = AddSkinned<Tavik_ServerCutscene_Actor_Hierarchy>(kWalk, nullptr);
    auto* const bare = AddSkinned<Tavik_ClientCutscene_Actor_Hierarchy>(-1, nullptr);
    bare->m_iSkinIndex = -1;

    m_pxScene->PreDestructionCleanup();
    EXPECT_EQ(m_pxScene->m_xAnimationNames.m_iCount, 2) << "walk emptied once";
    EXPECT_TRUE(m_pxScene->m_xAnimationNames.m_pxEntries[kWalk].IsNull());
    EXPECT_STREQ(m_pxScene->m_xAnimationNames.Get(kIdle), "idle");
    EXPECT_EQ(m_pxScene->m_xAnimationFileNames.m_iCount, 0);
    EXPECT_EQ(m_pxScene->m_xSkinNames.m_iCount, 0);
    EXPECT_TRUE(m_pxScene->m_xSkinNames.m_pxEntries[0].IsNull());
    EXPECT_EQ(m_pxScene->m_xSkinFileNames.m_iCount, 0);
    for (const Hierarchy* actor : {static_cast<Hierarchy*>(walker), static_cast<Hierarchy*>(twin), static_cast<Hierarchy*>(bare)}) {
        EXPECT_EQ(actor->m_iAnimationIndex, -1);
        EXPECT_EQ(actor->m_iSkinIndex, -1);
    }
    EXPECT_EQ(attachment->m_iCleanups, 1);
}

}  // namespace Tavik_Cutscene_Actor_Hierarchy_test_scope
}  // namespace
