#include "engine/cutscene/Tavik_Cutscene_System.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "tests/engine/cutscene/CutsceneTestSupport.h"

namespace {
namespace Tavik_Cutscene_System_test_scope {

using namespace cutscene_test;

using CutsceneSystem = CutsceneTest;

TEST_F(CutsceneSystem, StartsAndEndsReachThePlayingSetAtTheNextUpdate) {
    TestCutscene* const brief = Make("brief", 0.0f);
    TestCutscene* const looped = Make("looped", 0.0f);
    TestCutscene* const stopped = Make("stopped", 0.0f);

    // Started and finished before the update: never current.
    brief->Initialise();
    brief->Finish();
    Tavik_Cutscene_System::Update();
    EXPECT_FALSE(IsCurrent(brief));

    // Current, then finished and started again within one frame: stays current.
    looped->Initialise();
    Tavik_Cutscene_System::Update();
    EXPECT_TRUE(IsCurrent(looped));
    looped->Finish();
    looped->Initialise();
    Tavik_Cutscene_System::Update();
    EXPECT_TRUE(IsCurrent(looped));

    // Stopped in the frame it started: StopAllCutscenes finishes it too.
    stopped->Initialise();
    Tavik_Cutscene_System::StopAllCutscenes();
    EXPECT_FALSE(stopped->IsPlaying());
    EXPECT_FALSE(looped->IsPlaying());
    EXPECT_FALSE(IsCurrent(looped));
    Tavik_Cutscene_System::Update();
    EXPECT_FALSE(IsCurrent(stopped));
    EXPECT_EQ(Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID("stopped")), stopped);
}

TEST_F(CutsceneSystem, UpdateStepsOnlyPlayingServerCutscenes) {
    TestCutscene* const server = Make("server", 0.0f);
    TestCutscene* const client = Make("client", 0.0f);
    server->SetServerFlag(true);
    server->Initialise();
    client->Initialise();
    Tavik_Timers::s_fGameTime = 0.25f;
    Tavik_Cutscene_System::Update();
    Tavik_Cutscene_System::Update();
    EXPECT_FLOAT_EQ(server->GetCurrentTime(), 0.5f);
    EXPECT_FLOAT_EQ(client->GetCurrentTime(), 0.0f);
}

TEST_F(CutsceneSystem, RegistrationIsUniqueByNameAndRefusedDuringAWalk) {
    Make("one", 0.0f);
    auto* const duplicate = new TestCutscene("one");
    EXPECT_FALSE(Tavik_Cutscene_System::s_xHandler.AddCutscene(duplicate));
    delete duplicate;

    static TestCutscene* s_pxDuring = nullptr;
    static bool s_bAdded = true;
    s_pxDuring = new TestCutscene("during");
    Tavik_Cutscene_System::TraverseAllCutscenes(
        [](uint32_t, Tavik_Cutscene**, void*) {
            s_bAdded = Tavik_Cutscene_System::s_xHandler.AddCutscene(s_pxDuring);
            return true;
        },
        nullptr);
    EXPECT_FALSE(s_bAdded);
    delete s_pxDuring;

    // Reset destroys every cutscene; a second reset finds nothing.
    Tavik_Cutscene_System::Reset();
    Tavik_Cutscene_System::Reset();
    EXPECT_EQ(Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID("one")), nullptr);
}

// The registry files its entries under keys of its own: every hash comes out of a walk as it went in,
// and look-ups, refusals and removals (also one put off to the end of a walk) go by the hash.
TEST_F(CutsceneSystem, TheRegistryHandsBackEveryHashItFiles) {
    TestCutscene* const scene = Make("scene", 0.0f);
    static Tavik_Cutscene_Registry s_xRegistry;
    s_xRegistry.Clear();
    const std::set<uint32_t> hashes = {0u, 1u, 2u, 0x80000000u, 0xFFFFFFFFu, Tavik_GetHashID("intro_1"),
                                       Tavik_GetHashID("intro_2")};
    for (uint32_t hash : hashes) {
        EXPECT_TRUE(s_xRegistry.Add(hash, scene)) << hash;
    }
    EXPECT_FALSE(s_xRegistry.Add(1u, scene)) << "a hash is filed once";
    std::set<uint32_t> walked;
    s_xRegistry.Walk(
        [](uint32_t hash, Tavik_Cutscene**, void* user) {
            static_cast<std::set<uint32_t>*>(user)->insert(hash);
            return true;
        },
        &walked);
    EXPECT_EQ(walked, hashes);

    s_xRegistry.Walk(
        [](uint32_t hash, Tavik_Cutscene**, void*) {
            if (hash == 0xFFFFFFFFu) {
                s_xRegistry.Remove(hash);
                EXPECT_TRUE(s_xRegistry.Contains(hash)) << "not during the walk";
            }
            return true;
        },
        nullptr);
    EXPECT_FALSE(s_xRegistry.Contains(0xFFFFFFFFu));
    EXPECT_EQ(s_xRegistry.Find(0x80000000u), scene);
    EXPECT_EQ(s_xRegistry.GetCount(), hashes.size() - 1);
    s_xRegistry.Clear();
}

TEST_F(CutsceneSystem, BoolWalkEndsAtTheFirstFalse) {
    for (const char* name : {"a", "b", "c", "d"}) {
        Make(name, 0.0f);
    }
    int calls = 0;
    EXPECT_FALSE(Tavik_Cutscene_System::TraverseAllCutscenes(
        [](uint32_t, Tavik_Cutscene**, void* user) { return ++*static_cast<int*>(user) < 2; }, &calls));
    EXPECT_EQ(calls, 2);
}

TEST_F(CutsceneSystem, FindCutsceneActorSearchesEveryRegisteredCutscene) {
    TestCutscene* const first = Make("first", 0.0f);
    TestCutscene* const second = Make("second", 0.0f);
    AddActor(first, "a")->m_uEntityGuid = 7;
    TestActor* const wanted = AddActor(second, "b");
    wanted->m_uEntityGuid = 42;
    EXPECT_EQ(Tavik_Cutscene_System::s_xHandler.FindCutsceneActor(42), wanted);
    EXPECT_EQ(Tavik_Cutscene_System::s_xHandler.FindCutsceneActor(43), nullptr);
    EXPECT_EQ(Tavik_Cutscene_Handler::s_uFindCutsceneActorGuid, 43u);
}

// What a walk of every registered cutscene finds: the answer the look-up must give, whatever it keeps.
Tavik_Cutscene_Actor* WalkFor(uint32_t guid) {
    struct Search {
        uint32_t guid;
        Tavik_Cutscene_Actor* found;
    } search{guid, nullptr};
    Tavik_Cutscene_System::TraverseAllCutscenes(
        [](uint32_t, Tavik_Cutscene** cutscene, void* user) {
            auto* const wanted = static_cast<Search*>(user);
            wanted->found = *cutscene != nullptr ? (*cutscene)->FindCutsceneActor(wanted->guid) : nullptr;
            return wanted->found == nullptr;
        },
        &search);
    return search.found;
}

TEST_F(CutsceneSystem, FindCutsceneActorFollowsBindingsAndRegistrationsBetweenLookUps) {
    TestCutscene* const first = Make("first", 0.0f, 3);
    TestCutscene* const second = Make("second", 0.0f, 3);
    TestActor* const a = AddActor(first, "a");
    a->m_uEntityGuid = 7;
    TestActor* const b = AddActor(second, "b");
    b->m_uEntityGuid = 42;
    Tavik_Cutscene_Handler& handler = Tavik_Cutscene_System::s_xHandler;
    EXPECT_EQ(handler.FindCutsceneActor(42), b);

    // Re-bound after a look-up: the old GUID finds nothing, the new one finds it.
    b->m_uEntityGuid = 43;
    EXPECT_EQ(handler.FindCutsceneActor(42), nullptr);
    EXPECT_EQ(handler.FindCutsceneActor(43), b);

    // An actor added to a registered cutscene is found at once.
    TestActor* const c = AddActor(first, "c");
    c->m_uEntityGuid = 42;
    EXPECT_EQ(handler.FindCutsceneActor(42), c);

    // The same entity bound in two cutscenes, and twice in one: the walk's first answer, the first in actor order.
    TestActor* const d = AddActor(second, "d");
    d->m_uEntityGuid = 7;
    TestActor* const e = AddActor(first, "e");
    e->m_uEntityGuid = 7;
    EXPECT_EQ(handler.FindCutsceneActor(7), WalkFor(7));
    EXPECT_NE(handler.FindCutsceneActor(7), e);

    // "No entity" is never found, though unbound actors carry it.
    AddActor(second, "unbound");
    EXPECT_EQ(handler.FindCutsceneActor(Tavik_Cutscene_Actor::kNoGuid), nullptr);

    // A destroyed cutscene takes its actors with it.
    delete first;
    EXPECT_EQ(handler.FindCutsceneActor(42), nullptr);
    EXPECT_EQ(handler.FindCutsceneActor(7), d);
    EXPECT_EQ(handler.FindCutsceneActor(43), b);
}

TEST_F(CutsceneSystem, SkipNeedsASkippableCameraCutsceneThatRanLongerThanTheMinimum) {
    EXPECT_TRUE(Tavik_Cutscene_System::GetCanSkipCutscenes(1.0f)) << "nothing holds the camera";

    TestCutscene* const scene = Make("scene", 10.0f);
    AddActor(scene, "camera", Tavik_Cutscene_Actor::kKindCamera);
    scene->Initialise();
    Tavik_Cutscene_System::Update();
    scene->Update(1.0f);
    EXPECT_FALSE(Tavik_Cutscene_System::GetCanSkipCutscenes(1.0f)) << "exactly 1.0 s is not enough";
    scene->Update(0.25f);
    scene->SetFlags(scene->GetFlags() & ~Tavik_Cutscene::kFlagSkippable);
    EXPECT_FALSE(Tavik_Cutscene_System::GetCanSkipCutscenes(1.0f)) << "not skippable";
    scene->SetFlags(scene->GetFlags() | Tavik_Cutscene::kFlagSkippable);
    EXPECT_TRUE(Tavik_Cutscene_System::CheckAndRequestSkipCutscenes(1.0f));
    EXPECT_FALSE(scene->IsPlaying());
    EXPECT_EQ(scene->m_iEndTasks, 1);
    EXPECT_FLOAT_EQ(Tavik_Cutscene_System::s_fCutsceneSkipTime, -1.0f);
}

TEST_F(CutsceneSystem, ASkipFromAnotherMachineSkipsTheCameraCutscenesHere) {
    TestCutscene* const scene = Make("scene", 10.0f);
    AddActor(scene, "camera", Tavik_Cutscene_Actor::kKindCamera);
    TestCutscene* const background = Make("background", 10.0f);
    scene->Initialise();
    background->Initialise();
    Tavik_Cutscene_System::Update();
    Tavik_Message message;
    message.m_usID = Tavik_Network::MSG_SKIP_CUTSCENES;
    message.m_uSource = Tavik_Cutscene_System::kNoPlayerGuid;
    Tavik_Network::ClientMessageHandler(&message);
    EXPECT_FALSE(scene->IsPlaying());
    EXPECT_EQ(scene->m_iEndTasks, 1);
    EXPECT_TRUE(background->IsPlaying()) << "a cutscene without the camera is not skipped";
}

TEST_F(CutsceneSystem, BarHeightFollowsTheScreenShape) {
    const struct {
        const char* name;
        float aspect;
        float ratio;
        float bar;
        float subtitleTop;
    } cases[] = {
        {"FourByThree", 4.0f / 3.0f, 2.35f, 0.21631f, 0.78369f},
        {"SixteenByNine", 16.0f / 9.0f, 2.35f, 0.12175f, 0.875f},
        {"RatioOfTheScreen", 4.0f / 3.0f, 4.0f / 3.0f, 0.0f, 0.875f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio = row.aspect;
        Tavik_Cutscene_System::s_fWidescreenRatio = row.ratio;
        EXPECT_NEAR(Tavik_Cutscene_System::GetWidescreenBarHeight(), row.bar, 1e-5f);
        EXPECT_NEAR(Tavik_Cutscene::GetSubtitleTop(), row.subtitleTop, 1e-5f);
        EXPECT_NEAR(Tavik_Cutscene_System::GetWidescreenDisplayedXOverYRatio(), row.ratio / row.aspect, 1e-4f);
    }
}

TEST_F(CutsceneSystem, BarsOnlyWhileACutsceneOwnsTheCamera) {
    TestCutscene* const scene = Make("scene", 0.0f);
    AddActor(scene, "camera", Tavik_Cutscene_Actor::kKindCamera);
    EXPECT_FALSE(Tavik_Cutscene_System::ShouldRenderWidescreenBars());
    scene->Initialise();
    Tavik_Cutscene_System::Update();
    EXPECT_TRUE(Tavik_Render::s_bCutsceneHasCameraControl);
    EXPECT_TRUE(Tavik_Cutscene_System::ShouldRenderWidescreenBars());
    scene->SetFlags(scene->GetFlags() & ~Tavik_Cutscene::kFlagWidescreenBars);
    EXPECT_FALSE(Tavik_Cutscene_System::ShouldRenderWidescreenBars());
}

}  // namespace Tavik_Cutscene_System_test_scope
}  // namespace
