/*
 * Tests of Tavik_Animation instances: timers, frame sounds, skin changes, the tween store,
 * copying, the status list and attachments. The fixture registers small skins and clips by name,
 * and the tests drive instances built on them without drawing anything. An instance's timers move
 * at most once per frame, so a test has to call NextFrame before it can expect more progress.
 * CarryingAttachment takes the place of a real attachment and records what its parent calls. The
 * status pool's block count is noted before a test and compared after it, so instances made on the
 * heap must be deleted in the test body.
 */
#include "engine/animation/Tavik_Animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "tests/engine/animation/AnimationPlayTestSupport.h"

namespace {
namespace Tavik_Animation_test_scope {

using animation_play_test::AnimationRegistryTest;
using animation_play_test::PlayedSounds;

// Evaluate bones, draw nothing: the instance tests need no graphics.
constexpr unsigned int kNoDraw =
    Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;
constexpr unsigned int kNoSounds = Tavik_Animation::RENDER_NO_FRAME_SOUNDS;

// PlayedSounds keeps growing through a test, so this gives the numbers of everything played so
// far, in order, and not just those of the latest call.
std::vector<int> SoundNumbers() {
    std::vector<int> numbers;
    for (const auto& sound : PlayedSounds()) {
        numbers.push_back(sound.soundNumber);
    }
    return numbers;
}

// Carries an instance and counts what its parent asks of it.
class CarryingAttachment : public Tavik_AnimationAttachment {
public:
    // Neither pointer is owned: the test deletes the carried instance itself, and the counter must
    // outlive the attachment because the destructor writes to it.
    explicit CarryingAttachment(Tavik_Animation* carried, int* destroyed = nullptr)
        : m_pxCarried(carried), m_piDestroyed(destroyed) {}
    ~CarryingAttachment() override {
        if (m_piDestroyed != nullptr) {
            ++*m_piDestroyed;
        }
    }
    Tavik_Animation* GetAttachedAnimation() const override { return m_pxCarried; }
    void Update(float dt) override {
        ++m_iUpdates;
        // The carried instance gets the same step as its parent. Attachments that carry nothing
        // only count the call.
        if (m_pxCarried != nullptr) {
            m_pxCarried->UpdateTimers(dt);
        }
    }
    bool NeedsDeleting() const override { return m_bNeedsDeleting; }
    void OnParentDeletion() override { ++m_iParentDeletions; }
    void SetAlpha(float alpha, bool) override { m_fAlpha = alpha; }

    Tavik_Animation* m_pxCarried;
    int* m_piDestroyed;
    int m_iUpdates = 0;
    int m_iParentDeletions = 0;
    bool m_bNeedsDeleting = false;
    // Minus one is not an alpha that the tests pass, so it tells "never set" from a value handed
    // down by the parent.
    float m_fAlpha = -1.0f;
};

class AnimationInstanceTest : public AnimationRegistryTest {
protected:
    void SetUp() override {
        AnimationRegistryTest::SetUp();
        // A baseline and not zero is compared, so blocks that were in the pool before the test do
        // not count against it.
        m_uBlocksAtStart = Tavik_Animation_System::s_xAnimationStatusMempool.GetBlockCount();
    }
    // Runs after the test body has returned, so instances on its stack are already destroyed. The
    // count is compared before the base tear-down so that it reflects the test alone.
    void TearDown() override {
        // Every instance of the test is gone: no status record may be left in the pool.
        EXPECT_EQ(Tavik_Animation_System::s_xAnimationStatusMempool.GetBlockCount(), m_uBlocksAtStart);
        AnimationRegistryTest::TearDown();
    }

    // One skin with markers "hand" and "head" and sounds 1..3; a looped one-second "walk" with sounds at
    // 0.25 (1) and 0.75 (2).
    void MakeWalker() {
        // An ASSERT macro returns from the function it stands in, so the builder has to return
        // void; a null skin ends it before the dereference below.
        Tavik_Hierarchy_Skin* const skin = MakeSkin("walker", 3, 3);
        ASSERT_NE(skin, nullptr);
        AddMarkers(*skin, {"hand", "head"});
        Tavik_Hierarchy_Anim* const walk = MakeClip("walk", 1.0f, 0.0f, 3);
        ASSERT_NE(walk, nullptr);
        SetFrameSounds(*walk, {{0.25f, 1}, {0.75f, 2}});
    }

    // A marker's index is its place in the list: {"hand", "head"} makes hand 0 and head 1. The
    // tests of skin changes rely on these numbers.
    static void AddMarkers(Tavik_Hierarchy_Skin& skin, std::initializer_list<const char*> names) {
        skin.m_iNumMarkers = int32_t(names.size());
        skin.m_pxMarkers = new Tavik_Hierarchy_Marker_Point[names.size()];
        int index = 0;
        for (const char* name : names) {
            skin.m_pxMarkers[index].m_uNameHash = Tavik_GetHashID(name);
            skin.m_pxMarkers[index].m_xName.Set(name);
            ++index;
        }
    }

    uint32_t m_uBlocksAtStart = 0;
    Tavik_Matrix_3x3 m_xIdentity;
};

// ---- Timers once per frame, and the frame sounds of the call that ran them ----------------------------------

TEST_F(AnimationInstanceTest, TimersAdvanceOncePerFrameAndSoundsPlayOnce) {
    MakeWalker();
    Tavik_Animation walker("walker");
    walker.StartAnim("walk", true, false, false);
    // Read by the row with a step of -1: a negative dt makes the instance use the game time
    // instead. There 0.875 + 0.25 = 1.125, which wraps to 0.125 in the one-second loop.
    Tavik_Timers::s_fGameTime = 0.25f;

    // The rows run in order on one walker, so each builds on the one before. The first goes from 0
    // to 0.375, passes 0.25 and plays 1. With sounds suppressed, 0.375 to 0.875 passes 0.75, and
    // sound 2 is dropped, not postponed. Timers alone pass 0.25 again in silence on the way from
    // 0.125 to 0.375. The last row passes 0.75 once more and at last adds 2.
    struct Call {
        const char* what;
        bool nextFrame;
        bool update;  // Update, or UpdateTimers alone
        float dt;
        unsigned int flags;
        float expectedTime;
        std::vector<int> expectedSounds;
    } calls[] = {
        {"first update", true, true, 0.375f, kNoDraw, 0.375f, {1}},
        {"second update, same frame", false, true, 0.375f, kNoDraw, 0.375f, {1}},
        {"timers alone, same frame", false, false, 0.375f, 0, 0.375f, {1}},
        {"sounds suppressed", true, true, 0.5f, kNoDraw | kNoSounds, 0.875f, {1}},
        {"game time step", true, true, -1.0f, kNoDraw, 0.125f, {1}},
        {"timers alone play nothing", true, false, 0.25f, 0, 0.375f, {1}},
        {"crossing 0.75", true, true, 0.5f, kNoDraw, 0.875f, {1, 2}},
    };
    const Tavik_Vector_3 position(5.0f, -2.0f, 7.0f);
    for (const Call& call : calls) {
        // A row without a new frame repeats a call inside the same frame and must leave both the
        // timer and the list of sounds as they were.
        if (call.nextFrame) {
            NextFrame();
        }
        if (call.update) {
            walker.Update(position, m_xIdentity, call.dt, call.flags);
        } else {
            walker.UpdateTimers(call.dt);
        }
        EXPECT_NEAR(walker.GetTimer(0), call.expectedTime, 1e-5f) << call.what;
        EXPECT_EQ(SoundNumbers(), call.expectedSounds) << call.what;
    }
    // Sounds come from the posed root in the world: the clip holds it at (1, 0, 0) from where the instance
    // was drawn.
    ASSERT_FALSE(PlayedSounds().empty());
    // 5 from the instance plus 1 from the root. A sound placed at the instance's own origin would
    // give 5 here.
    EXPECT_FLOAT_EQ(PlayedSounds()[0].position.x, 6.0f);
    EXPECT_FLOAT_EQ(PlayedSounds()[0].position.y, -2.0f);
    EXPECT_FLOAT_EQ(PlayedSounds()[0].position.z, 7.0f);
}

TEST_F(AnimationInstanceTest, SoundNumbersMissingFromTheSkinComeFromTheClipOrACarriedInstance) {
    MakeWalker();
    Tavik_Hierarchy_Anim* const stomp = MakeClip("stomp", 1.0f);
    ASSERT_NE(stomp, nullptr);
    // Sound 7 is the clip's own; sound 9 only the carried instance's skin has.
    ASSERT_TRUE(stomp->AllocateSounds(1));
    stomp->m_pxSounds[0].m_iSoundNumber = 7;
    // All three sit at 0.5, inside the single step from 0 to 0.75, so one update exercises every
    // place a number is looked up. The walker's skin knows only 1 to 3 and can answer none of
    // them.
    SetFrameSounds(*stomp, {{0.5f, 7}, {0.5f, 9}, {0.5f, 11}});
    Tavik_Hierarchy_Skin* const gun = MakeSkin("gun", 1, 0);
    gun->m_iNumSounds = 1;
    gun->m_pxSounds = new Tavik_Hierarchy_Sound[1];
    gun->m_pxSounds[0].m_iSoundNumber = 9;

    Tavik_Animation walker("walker");
    walker.StartAnim("stomp", false, false, false);
    Tavik_Animation* const carried = new Tavik_Animation("gun");
    carried->StartAnim("walk", true, false, false);
    CarryingAttachment* const attachment = new CarryingAttachment(carried);
    ASSERT_TRUE(attachment->LinkAttachment(&walker, "hand", true));

    NextFrame();
    walker.Update(Tavik_Vector_3(), m_xIdentity, 0.75f, kNoDraw);
    // The parent's stomp plays 7 (clip) and 9 (through the carried skin); 11 has no record anywhere.
    // The carried walk crossed 0.25: sound 1 is in neither the gun's skin nor its clip's table.
    EXPECT_EQ(SoundNumbers(), (std::vector<int>{7, 9}));
    EXPECT_EQ(attachment->m_iUpdates, 1);
    // The attachment passed on the walker's whole step, so the carried instance has moved by 0.75
    // on its own timer.
    EXPECT_NEAR(carried->GetTimer(0), 0.75f, 1e-5f);

    // Unlinked before the carried instance is deleted, so that the walker does not reach its own
    // end with an attachment whose pointer is stale.
    attachment->UnlinkAttachment(true);
    EXPECT_EQ(walker.GetAttachments(), nullptr);
    delete carried;
}

// ---- Skins and the tween store ------------------------------------------------------------------------------------

TEST_F(AnimationInstanceTest, SkinChangesGrowTheTweenStoreButNeverShrinkIt) {
    MakeSkin("five", 5);
    MakeSkin("two", 2);
    struct Step {
        const char* skin;  // null: hash 0
        const char* expectedSkin;
        uint32_t expectedBones;
    };
    // The store follows the largest skin seen so far. Starting at two bones, "five" grows it to 5
    // and going back to "two" leaves it at 5. An unknown name leaves the instance without a skin
    // but keeps the store, and an instance that never had a skin starts at 0.
    struct Case {
        const char* name;
        const char* initialSkin;
        uint32_t initialBones;
        std::vector<Step> steps;
    } cases[] = {
        {"LargeThenSmall", "five", 5, {{"two", "two", 5}, {nullptr, nullptr, 5}, {"five", "five", 5}}},
        {"SmallThenLarge", "two", 2, {{"five", "five", 5}, {"two", "two", 5}}},
        {"UnknownNameDropsTheSkin", "two", 2, {{"nobody", nullptr, 2}}},
        {"NoSkinAtAll", "nobody", 0, {{"two", "two", 2}}},
    };
    for (const Case& c : cases) {
        Tavik_Animation instance(c.initialSkin);
        EXPECT_EQ(instance.GetTweenStore().GetNumberOfBones(), c.initialBones) << c.name;
        for (const Step& step : c.steps) {
            // An arbitrary stamp that differs from the reset value 0xFFFFFFFF, so the check below
            // can tell a reset from a stamp left alone. A name resets it even when no skin of that
            // name exists; hash 0 does not.
            instance.ForceLastBonesUpdateFrameStamp(7);
            if (step.skin != nullptr) {
                instance.SetSkin(step.skin);
            } else {
                // The suffix makes this an exact match for the hash overload; a plain 0 would
                // convert equally well to a null name pointer.
                instance.SetSkin(0u);
            }
            const Tavik_Hierarchy_Skin* const expected =
                step.expectedSkin != nullptr ? Tavik_Animation_System::s_xHandler.GetSkin(step.expectedSkin) : nullptr;
            EXPECT_EQ(instance.GetSkin(), expected) << c.name << " to " << (step.skin ? step.skin : "0");
            EXPECT_EQ(instance.GetTweenStore().GetNumberOfBones(), step.expectedBones) << c.name;
            // A new skin must be evaluated afresh; dropping the skin changes nothing else.
            EXPECT_EQ(instance.GetLastBonesUpdateFrameStamp(), step.skin != nullptr ? 0xFFFFFFFFu : 7u) << c.name;
        }
    }
}

TEST_F(AnimationInstanceTest, SkinChangeMovesMarkerAttachmentsByName) {
    Tavik_Hierarchy_Skin* const first = MakeSkin("first", 2);
    AddMarkers(*first, {"hand", "head", "tail"});
    Tavik_Hierarchy_Skin* const second = MakeSkin("second", 2);
    AddMarkers(*second, {"head", "hand"});

    Tavik_Animation instance("first");
    // Neither attachment carries an instance, since only the marker index matters here.
    CarryingAttachment* const onHand = new CarryingAttachment(nullptr);
    CarryingAttachment* const onTail = new CarryingAttachment(nullptr);
    ASSERT_TRUE(onHand->LinkAttachment(&instance, "hand", true));
    ASSERT_TRUE(onTail->LinkAttachment(&instance, "tail", true));
    EXPECT_EQ(instance.GetAttachments(), onTail);  // newest first
    EXPECT_EQ(onHand->m_iMarker, 0);
    EXPECT_EQ(onTail->m_iMarker, 2);

    // Index 0 is "hand" in the first skin but "head" in the second, so an attachment that merely
    // kept its number would jump from the hand to the head.
    instance.SetSkin("second");
    EXPECT_EQ(onHand->m_iMarker, 1);
    // The new skin has no tail: the index stays as it was.
    EXPECT_EQ(onTail->m_iMarker, 2);
}

TEST_F(AnimationInstanceTest, TweenStoreCopyNeverWritesPastTheSmallerStore) {
    Tavik_Hierarchy_Tween large;
    large.SetNumberOfBones(5);
    // Each frame is labelled by its position: x is the bone, and y is 0 for output frames and 1
    // for current ones. A mixed-up bone or array then shows in the values.
    for (int bone = 0; bone < 5; ++bone) {
        large.m_pxOutputFrames[bone].m_xPos.Set(float(bone), 0.0f, 0.0f);
        large.m_pxCurrentFrames[bone].m_xPos.Set(float(bone), 1.0f, 0.0f);
    }
    // Set by hand because no bones were evaluated. The copy has to carry this bit over for
    // HoldsPose to be true below.
    large.m_uHeader |= Tavik_Hierarchy_Tween::HEADER_POSE_VALID;
    Tavik_Hierarchy_Tween small;
    small.SetNumberOfBones(2);
    // Five bones go into room for two: the target keeps its own count and takes bones 0 and 1.
    small.Copy(&large);
    EXPECT_EQ(small.GetNumberOfBones(), 2u);
    EXPECT_TRUE(small.HoldsPose());
    EXPECT_FLOAT_EQ(small.m_pxOutputFrames[1].m_xPos.x, 1.0f);
    EXPECT_FLOAT_EQ(small.m_pxCurrentFrames[1].m_xPos.y, 1.0f);

    Tavik_Hierarchy_Tween wide;
    wide.SetNumberOfBones(8);
    wide.Copy(&large);
    EXPECT_EQ(wide.GetNumberOfBones(), 8u);
    EXPECT_FLOAT_EQ(wide.m_pxOutputFrames[4].m_xPos.x, 4.0f);

    // The snapshot takes the current frames, and holds a pose only when they do.
    wide.SnapshotTween();
    EXPECT_TRUE(wide.HoldsSnapshot());
    EXPECT_FLOAT_EQ(wide.m_pxSnapshotFrames[3].m_xPos.y, 1.0f);
    // With the pose bit cleared, a new snapshot must also cancel the one taken just before, or
    // stale frames would pass for a valid snapshot.
    wide.m_uHeader &= ~Tavik_Hierarchy_Tween::HEADER_POSE_VALID;
    wide.SnapshotTween();
    EXPECT_FALSE(wide.HoldsSnapshot());
}

// ---- Copying --------------------------------------------------------------------------------------------------------

TEST_F(AnimationInstanceTest, CopyTakesThePrimaryOrEveryStatus) {
    MakeWalker();
    MakeClip("wave", 1.0f, 0.0f, 3);
    MakeSkin("small", 2);
    Tavik_Animation source("walker");
    source.StartAnim("walk", true, false, false);
    // Half a second in, the source's primary can be told from one freshly started at 0. Handle 0
    // means the primary; one-shots get handles above it.
    source.SetTimer(0.5f, 0);
    const int wave = source.AddOneShotAnim2("wave", 0.5f, 0, 0.0f);
    ASSERT_GT(wave, 0);
    source.SetAlpha(0.25f, false);
    source.m_iSkinTexture = 12;

    struct Case {
        const char* name;
        const char* targetSkin;
        bool copySkin;
        bool copyAll;
        std::vector<std::string> expectedClips;
        const char* expectedSkin;
    } cases[] = {
        {"PrimaryOnly", "small", false, false, {"walk"}, "small"},
        {"EveryStatusAndTheSkin", "small", true, true, {"walk", "wave"}, "walker"},
    };
    for (const Case& c : cases) {
        Tavik_Animation target(c.targetSkin);
        // The target plays the same two clips in swapped roles. Its own statuses must go: anything
        // left over would add a name to the expected list or put wave first.
        target.StartAnim("wave", false, false, false);
        target.AddOneShotAnim2("walk", 1.0f, 0, 0.0f);
        target.Copy(&source, c.copySkin, c.copyAll, false);
        EXPECT_EQ(ClipNames(target), c.expectedClips) << c.name;
        EXPECT_EQ(target.GetSkin(), Tavik_Animation_System::s_xHandler.GetSkin(c.expectedSkin)) << c.name;
        ASSERT_NE(target.GetPrimaryStatus(), nullptr) << c.name;
        EXPECT_EQ(target.GetPrimaryStatus(), target.GetStatusList()) << c.name;
        EXPECT_NEAR(target.GetTimer(0), 0.5f, 1e-6f) << c.name;
        EXPECT_FLOAT_EQ(target.GetAlpha(), 0.25f) << c.name;
        EXPECT_EQ(target.m_iSkinTexture, 12) << c.name;
        if (c.copyAll) {
            // Handles travel with their statuses, so the number the source gave for its wave also
            // finds the wave in the target.
            EXPECT_EQ(Handles(target), Handles(source)) << c.name;
            EXPECT_FLOAT_EQ(target.FindStatus(wave)->m_fWeight, 0.5f);
        }
    }

    // The copy constructor takes the other's skin, primary and state.
    Tavik_Animation copy(&source);
    EXPECT_EQ(copy.GetSkin(), source.GetSkin());
    // As in the PrimaryOnly case, the one-shot wave stays behind.
    EXPECT_EQ(ClipNames(copy), (std::vector<std::string>{"walk"}));
    EXPECT_EQ(copy.GetTweenStore().GetNumberOfBones(), 3u);
}

TEST_F(AnimationInstanceTest, CopyKeepsThePrimaryBehindFadingOlderPrimaries) {
    MakeWalker();
    MakeClip("run", 1.0f, 0.0f, 3);
    Tavik_Animation source("walker");
    source.StartAnim("walk", true, false, false);
    // The half-second animated tween keeps walk in the list, fading ahead of run, so the primary
    // is no longer the first status. A copy that took the head of the list for the primary would
    // pick walk.
    source.StartAnim2("run", TAVIK_ANIM_LOOPED | TAVIK_ANIM_ANIMATED_TWEEN, 0.5f, 0.0f);
    ASSERT_EQ(ClipNames(source), (std::vector<std::string>{"walk", "run"}));

    Tavik_Animation target("walker");
    target.Copy(&source, false, true, false);
    EXPECT_EQ(ClipNames(target), (std::vector<std::string>{"walk", "run"}));
    ASSERT_NE(target.GetPrimaryStatus(), nullptr);
    EXPECT_EQ(target.GetPrimaryStatus()->m_pxAnim, source.GetPrimaryStatus()->m_pxAnim);
    EXPECT_TRUE(target.GetPrimaryStatus()->IsPrimary());
    EXPECT_FALSE(target.GetStatusList()->IsPrimary());
}

// ---- Removal of finished and covered statuses ----------------------------------------------------------------------

TEST_F(AnimationInstanceTest, FinishedAutoRemoveOneShotsLeaveTheList) {
    MakeWalker();
    MakeClip("wave", 0.5f, 0.0f, 3);
    Tavik_Animation walker("walker");
    walker.StartAnim("walk", true, false, false);
    const int kept = walker.AddOneShotAnim2("wave", 1.0f, 0, 0.0f);
    // The two one-shots differ only in this flag, so it alone explains why one stays and the other
    // goes.
    const int removed = walker.AddOneShotAnim2("wave", 1.0f, TAVIK_ANIM_AUTO_REMOVE, 0.0f);
    ASSERT_EQ(Handles(walker), (std::vector<int>{0, kept, removed}));

    NextFrame();
    walker.UpdateTimers(0.25f);
    EXPECT_EQ(Handles(walker), (std::vector<int>{0, kept, removed}));
    NextFrame();
    // 0.25 + 0.5 = 0.75 is past the end of the half-second wave, so both one-shots finish in this
    // step.
    walker.UpdateTimers(0.5f);
    EXPECT_EQ(Handles(walker), (std::vector<int>{0, kept}));
    EXPECT_TRUE(walker.HasFinished(kept));
    // A handle whose status has left the list still counts as finished, so polling it gives the
    // same answer before and after the removal.
    EXPECT_TRUE(walker.HasFinished(removed));
    // A finished primary is never removed.
    walker.StartAnim("wave", false, false, false);
    walker.SetAutoRemove(true, 0);
    NextFrame();
    walker.UpdateTimers(1.0f);
    EXPECT_TRUE(walker.GetPrimaryStatus()->HasFinished());
    // The kept one-shot is still there as well: the new primary replaced the walk, not the
    // one-shots.
    EXPECT_EQ(Handles(walker), (std::vector<int>{0, kept}));
}

// ---- Attachments through the instance's life --------------------------------------------------------------------

TEST_F(AnimationInstanceTest, AttachmentsAreUpdatedDroppedCopiedAndToldOfTheParentsEnd) {
    MakeWalker();
    int destroyed = 0;
    Tavik_Animation* const parent = new Tavik_Animation("walker");
    CarryingAttachment* const kept = new CarryingAttachment(nullptr, &destroyed);
    CarryingAttachment* const expiring = new CarryingAttachment(nullptr, &destroyed);
    // New links go to the front, so the list becomes loose, expiring, kept. Only loose is linked
    // with false, which leaves its deletion to the test.
    CarryingAttachment* const loose = new CarryingAttachment(nullptr, &destroyed);
    ASSERT_TRUE(kept->LinkAttachment(parent, "hand", true));
    ASSERT_TRUE(expiring->LinkAttachment(parent, "head", true));
    ASSERT_TRUE(loose->LinkAttachment(parent, "head", false));

    parent->SetAlpha(0.5f, true);
    EXPECT_FLOAT_EQ(kept->m_fAlpha, 0.5f);
    // With false the alpha stops at the instance, so the attachment keeps the earlier 0.5.
    parent->SetAlpha(0.75f, false);
    EXPECT_FLOAT_EQ(kept->m_fAlpha, 0.5f);

    expiring->m_bNeedsDeleting = true;
    NextFrame();
    // Expiring is taken out of the middle of the list and destroyed, and its neighbours are
    // joined: loose now points to kept.
    parent->UpdateTimers(0.1f);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(parent->GetAttachments(), loose);
    EXPECT_EQ(loose->m_pxNext, kept);
    EXPECT_EQ(kept->m_iUpdates, 1);
    parent->UpdateTimers(0.1f);
    EXPECT_EQ(kept->m_iUpdates, 1) << "attachments are updated with the timers, once per frame";

    // The attachment that carries a dying child leaves the parent's list.
    Tavik_Animation* const child = new Tavik_Animation("walker");
    CarryingAttachment* const carrier = new CarryingAttachment(child, &destroyed);
    ASSERT_TRUE(carrier->LinkAttachment(parent, "hand", true));
    child->m_pxParent = parent;
    EXPECT_EQ(child->GetRootParentEntityGUID(), Tavik_Animation::NO_OWNER_GUID);
    // The child looks its owner up through m_pxParent on each call, so a GUID given to the parent
    // later is seen at once.
    parent->m_uOwnerGUID = 4321;
    EXPECT_EQ(child->GetRootParentEntityGUID(), 4321u);
    // The carrier goes with its child, which brings the count to 2 and leaves the list as it was
    // before the carrier was linked.
    delete child;
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(parent->GetAttachments(), loose);

    // The parent's end: each attachment hears of it and leaves; only those linked to be deleted go.
    delete parent;
    // Expiring, the carrier and now kept make three; loose is only told and unlinked.
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(loose->m_iParentDeletions, 1);
    EXPECT_EQ(loose->m_pxParent, nullptr);
    delete loose;
}

}  // namespace Tavik_Animation_test_scope
}  // namespace
