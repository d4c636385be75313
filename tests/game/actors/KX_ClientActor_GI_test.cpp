// The GI soldiers and the Vozizoz: idle gestures and their hold times, the talking layer, the aiming
// state, bag and helmet attachments per class, Dazidi's hand props, wounds in and out of the body with
// blood on the wall behind, and the Vozizoz's scrambled anims, blip and names.
#include "game/actors/KX_ClientActor_GI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Decal_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Dazidi.h"
#include "game/actors/KX_ClientActor_Dodeza.h"
#include "game/actors/KX_ClientActor_GIGrunt.h"
#include "game/actors/KX_ClientActor_Vozizoz.h"
#include "game/actors/KX_ClientActor_Zoru.h"
#include "game/actors/KX_ClientActor_Zozir.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "tests/engine/animation/AnimationPlayTestSupport.h"
#include "tests/engine/render/MarkSurfaceTestSupport.h"
#include "tests/engine/render/ShapeTestSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tests/game/actors/HumanWorldSupport.h"

namespace {
namespace KX_ClientActor_GI_test_scope {

// Tests with several soldiers alive at once count up from this guid, so that no two share one.
constexpr uint32_t kGuid = 6300;
// Its hash names both the skin and the anim table, which is how one hash passed to Initialise
// gives the soldier a body and its clips.
const char* const kSkinName = "gi_test";
constexpr uint32_t kStates = 4;
// Has to stay above the highest anim number entered in the table, which is gesture 139.
constexpr uint32_t kPrimaries = 140;
constexpr uint32_t kLayers = 22;
// The body: one bone whose box is 1 wide and deep, 2 high, standing on the position (y grows down).
constexpr float kBodyHalfWidth = 0.5f;
// Half-way up the body's box, which reaches from y = -2 at the top to 0 at the feet, so a level
// shot here crosses it well clear of the edges.
constexpr float kShotHeight = -1.0f;
// The gesture anims and the clip of anim 70, longer than the rest.
constexpr uint32_t kGestureAnims[] = {68, 70, 136, 138, 139};
constexpr float kLongGestureSeconds = 3.0f;

constexpr int32_t kLayerModeOneShot = 0x22;

uint32_t Hash(const char* name) { return Tavik_GetHashID(name); }

// A soldier whose speed is set directly and whose primary and layer requests are recorded (and then
// played for real).
template <class Base>
class Recorded : public Base {
public:
    using Base::AddSecondaryAnim;
    using Base::SetPrimaryAnim;

    // Notes the request, then lets the base play it, so the soldier's later choices are made from
    // real animation state. The using line above keeps other overloads of the name reachable,
    // which this override would otherwise hide.
    bool SetPrimaryAnim(uint32_t anim, int32_t mode, float tween, float start, bool resetOrientation,
                        bool direct) override {
        m_auPrimaryCalls.push_back(anim);
        return Base::SetPrimaryAnim(anim, mode, tween, start, resetOrientation, direct);
    }
    // The weight is passed on but not recorded; the tests compare the layer and the mode.
    int32_t AddSecondaryAnim(uint32_t layer, int32_t mode, float weight) override {
        m_axLayerCalls.push_back({layer, mode});
        return Base::AddSecondaryAnim(layer, mode, weight);
    }
    void GetCurrentVelocity(Tavik_Vector_3& velocity) const override { velocity = m_xVelocity; }

    // The this-> is needed here and below because the base depends on the template parameter, and
    // its members are not looked up without it.
    void SetCrouched(bool crouched) { this->SetHumanFlag(KX_ClientActor_Human::kHumanFlagCrouched, crouched); }
    // Makes the soldier count as talking without any dialogue being played. A test that sets a
    // handle puts -1 back before deleting the soldier, so that destruction does not meet a made-up
    // one.
    void SetDialogueHandle(int32_t handle) { this->m_iDialogueHandle = handle; }
    void SetFlag(uint32_t flag, bool set) {
        if (set) {
            this->GetAnimFlags().AddFlag(flag);
        } else {
            this->GetAnimFlags().ClearFlag(flag);
        }
    }
    // Make calls this last, so the requests made while the soldier was being set up do not show in
    // a test's expected list.
    void ClearCalls() {
        m_auPrimaryCalls.clear();
        m_axLayerCalls.clear();
    }

    struct LayerCall {
        uint32_t layer;
        int32_t mode;
    };
    Tavik_Vector_3 m_xVelocity{0.0f, 0.0f, 0.0f};
    std::vector<uint32_t> m_auPrimaryCalls;
    std::vector<LayerCall> m_axLayerCalls;
};

// Builds a one-bone soldier and an anim table in which each anim number has its own clip. Tests
// make a class with Make, set flags or speed, run frames, and check the anim chosen or the
// attachments fitted.
class GISoldierWorld : public human_world::HumanWorldTest {
protected:
    void SetUp() override {
        HumanWorldTest::SetUp();
        MakeCharacter();
    }
    // Shapes are dropped as well as tables because one test registers a helmet shape, which would
    // otherwise win over the helmet's skin in later tests.
    void AfterWorldStopped() override {
        Tavik_Shape_System::Shutdown();
        Tavik_AnimTable_System::s_xHandler.ReleaseAll();
    }

    // Clips that leave the bone where the skin has it, so that the body's box stands on the position.
    static constexpr animation_play_test::ClipKeys kBoneAtRest{0.0f, Tavik_Quat()};

    // Anim 70 becomes "gi_p70". The table entries use the same names, so a test can find an anim's
    // clip again, as the prop test does to put events on 139.
    static std::string PrimaryClip(uint32_t anim) { return "gi_p" + std::to_string(anim); }

    static void MakeCharacter() {
        // The bag's and helmet's markers and models are keyed by their fixed ids, as the data has them.
        Tavik_Hierarchy_Skin* const skin = actor_world::OneBoneSkin(
            kSkinName, {{"dazidi", {0.0f, -1.5f, 0.3f}}, {"zoru", {0.0f, -1.9f, 0.0f}}, {"hand_left", {0.3f, -1.0f, 0.0f}}},
            {KX_NameID::kDazidi, KX_NameID::kZoru});
        ASSERT_NE(skin, nullptr);
        // The wound tests need this box: a shot along x enters at -0.5 and leaves at 0.5, which is
        // where the exit wound is expected.
        skin->m_pxSectionBBs = new Tavik_Hierarchy_SectionBoundingBox[1];
        skin->m_pxSectionBBs[0].m_xBB =
            Tavik_Bounding_Box(-kBodyHalfWidth, kBodyHalfWidth, -2.0f, 0.0f, -kBodyHalfWidth, kBodyHalfWidth);
        skin->m_pxSectionBBs[0].m_uFlags = Tavik_Hierarchy_SectionBoundingBox::FLAG_VALID;
        // The models the attachments draw.
        for (const uint32_t model : {KX_NameID::kDazidi, KX_NameID::kZoru}) {
            ASSERT_NE(actor_world::SkinByHash(model), nullptr);
        }
        actor_world::ClipByHash(KX_NameID::kDazidiRest);

        // The counts bound the grid: every primary and layer number set below must be less than
        // kPrimaries and kLayers.
        Tavik_AnimTable* const table =
            Tavik_AnimTable_System::s_xHandler.AddNewTable(Hash(kSkinName), kPrimaries, kLayers);
        ASSERT_NE(table, nullptr);
        std::vector<uint32_t> anims;
        for (uint32_t anim = 0; anim < 10; ++anim) {
            anims.push_back(anim);
        }
        // A test that expects a further anim has to add it here, or the table has no clip for it.
        // Of these, 40 is the GI jog, and 23 and 24 are the Vozizoz's scrambled anims.
        anims.insert(anims.end(), {12, 13, 23, 24, 40, 43, 44});
        anims.insert(anims.end(), std::begin(kGestureAnims), std::end(kGestureAnims));
        for (const uint32_t anim : anims) {
            // Anim 70 lasts 3 s and the others 1 s. Both are well short of the 5 s and 10 s hold
            // times, so holding a finished pose can be told from still playing it.
            MakeClip(PrimaryClip(anim).c_str(), anim == 70 ? kLongGestureSeconds : 1.0f, 0.0f, 1, kBoneAtRest);
        }
        // Long enough that the talk is still playing in the walker test's second frame, where a
        // second request would be a mistake.
        MakeClip("gi_talk", 5.0f, 0.0f, 1, kBoneAtRest);
        // All four states get the same clips, so a soldier that changes weapon state, by aiming
        // for example, still finds each anim.
        for (uint32_t state = 0; state < kStates; ++state) {
            ASSERT_TRUE(table->EnsureStateGrid(state));
            for (const uint32_t anim : anims) {
                table->SetEntry(state, anim, 0, Hash(PrimaryClip(anim).c_str()));
                // The talking clip is entered beside each primary anim, so speech is found
                // whichever one the body is playing.
                table->SetEntry(state, anim, KX_ClientActor_GI::kLayerTalking, Hash("gi_talk"));
            }
        }
        table->m_uNumStates = kStates;
    }

    // A shown soldier at the origin facing +z, set up as the client factory does, no calls recorded yet.
    template <class T>
    static Recorded<T>* Make(uint32_t guid = kGuid) {
        // Has to come before the constructor for the actor to take this guid.
        Tavik_Entity_System::NextClientGuid = guid;
        auto* const actor = new Recorded<T>();
        actor->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Hash(kSkinName));
        // Compiled only for types derived from KX_ClientActor_GI, so Make also accepts a type that
        // has no SetupAttachments.
        if constexpr (std::is_base_of_v<KX_ClientActor_GI, T>) {
            actor->SetupAttachments();
        }
        actor->SetInvisibleFlag(false);
        actor->ClearCalls();
        return actor;
    }
};

// ---- Gestures ---------------------------------------------------------------------------------------------

struct GestureRow {
    const char* name;
    // Set in the order listed, which is not the order of priority: the first row sets 19 before 36
    // and still expects 36's gesture.
    std::vector<uint32_t> flags;
    uint32_t anim;
    // Seconds the gesture's last pose may be held, counted from its start; 0 goes with the rest
    // anim.
    float holdTime;
};

// The rows fix the priority among the flags: 36 is taken before 19, 63 before 62 and 18, and 62
// before 18. Flags 19 and 20 share gesture 139.
TEST_F(GISoldierWorld, AStandingSoldierPlaysTheFirstGestureItsFlagsAskFor) {
    const GestureRow rows[] = {
        {"flag 36 wins over 19", {19, 36}, 138, 5.0f},
        {"flag 63 wins over 62 and 18", {18, 62, 63}, 70, 10.0f},
        {"flag 19", {19}, 139, 5.0f},
        {"flag 20 plays the same gesture", {20}, 139, 5.0f},
        {"flag 62 wins over 18", {18, 62}, 68, 10.0f},
        {"flag 18", {18}, 136, 5.0f},
        {"no flag rests", {}, 0, 0.0f},
    };
    for (const GestureRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new soldier for each row, since a gesture held from the row before would block the
        // next one for up to 10 s.
        auto* const soldier = Make<KX_ClientActor_GIGrunt>();
        for (const uint32_t flag : row.flags) {
            soldier->SetFlag(flag, true);
        }
        Frame(*soldier);
        EXPECT_EQ(soldier->GetPrimaryAnim(), row.anim);
        EXPECT_FLOAT_EQ(soldier->GetGestureHoldTime(), row.holdTime);
        delete soldier;
    }
}

TEST_F(GISoldierWorld, AFinishedGestureHoldsItsLastPoseUntilTheHoldTimeRunsOut) {
    auto* const soldier = Make<KX_ClientActor_Zoru>();
    soldier->SetFlag(63, true);
    Frame(*soldier, 0.5f);
    ASSERT_EQ(soldier->GetPrimaryAnim(), 70u);
    // With the flag gone nothing asks for the gesture any more, so what keeps anim 70 from here on
    // is the hold time alone.
    soldier->SetFlag(63, false);

    // The 3 s clip has long finished, but the 10 s hold keeps the pose.
    float elapsed = 0.5f;
    // Eighteen more frames take the time from 0.5 to 9.5 s. Steps of 0.5 are exact in floating
    // point, so the count does not drift.
    while (elapsed < 9.5f) {
        Frame(*soldier, 0.5f);
        elapsed += 0.5f;
        ASSERT_EQ(soldier->GetPrimaryAnim(), 70u) << "at " << elapsed << " s";
    }
    // One request in all: the pose is held by leaving the finished clip in place, not by starting
    // it again.
    EXPECT_EQ(soldier->m_auPrimaryCalls, std::vector<uint32_t>{70});
    // These two frames reach 10.0 and 10.5 s, so the check does not depend on whether the hold
    // ends at exactly 10 s or just after it.
    Frame(*soldier, 0.5f);
    Frame(*soldier, 0.5f);
    EXPECT_EQ(soldier->GetPrimaryAnim(), 0u);
    delete soldier;
}

TEST_F(GISoldierWorld, AFlagThatStaysSetRepeatsItsGestureEachTimeItFinishes) {
    auto* const soldier = Make<KX_ClientActor_GIGrunt>();
    // The 5 s hold does not delay a repeat: while the flag stays set, the gesture starts again
    // when its 1 s clip ends, at about 1 and 2 s here.
    soldier->SetFlag(18, true);
    for (int frame = 0; frame < 25; ++frame) {
        Frame(*soldier, 0.1f);
    }
    // A 1 s clip over 2.5 s: started, restarted twice, never left for the rest anim.
    EXPECT_EQ(soldier->m_auPrimaryCalls, (std::vector<uint32_t>{136, 136, 136}));
    delete soldier;
}

TEST_F(GISoldierWorld, AWalkerTalksButItsGesturesWaitUntilItStands) {
    auto* const soldier = Make<KX_ClientActor_Dodeza>();
    soldier->SetFlag(36, true);
    // Any handle other than -1 would do to make the soldier talk; no sound stands behind it.
    soldier->SetDialogueHandle(7);
    soldier->m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    Frame(*soldier);
    // The second frame is what shows that a talking layer already playing is not requested again.
    Frame(*soldier);
    EXPECT_EQ(soldier->GetPrimaryAnim(), 1u) << "the walk";
    // The lips move once, as a one-shot layer, and are not asked again while they play.
    ASSERT_EQ(soldier->m_axLayerCalls.size(), 1u);
    EXPECT_EQ(soldier->m_axLayerCalls[0].layer, KX_ClientActor_GI::kLayerTalking);
    EXPECT_EQ(soldier->m_axLayerCalls[0].mode, kLayerModeOneShot);

    // Flag 36 has been set all along, so stopping is enough to bring its gesture out in the next
    // frame.
    soldier->m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    Frame(*soldier);
    EXPECT_EQ(soldier->GetPrimaryAnim(), 138u);
    soldier->SetDialogueHandle(-1);
    delete soldier;
}

// The counterpart of the talking walker: with the dialogue handle as it was made, no layer at all
// is requested.
TEST_F(GISoldierWorld, ASilentSoldierHasNoTalkingLayer) {
    auto* const soldier = Make<KX_ClientActor_GIGrunt>();
    Frame(*soldier);
    EXPECT_TRUE(soldier->m_axLayerCalls.empty());
    delete soldier;
}

// ---- Aiming and body ----------------------------------------------------------------------------------------

TEST_F(GISoldierWorld, AimingEndsTwoAndAHalfSecondsAfterTheLastRequest) {
    // Zozir's weapon state is 1 while aiming is asked for, whatever it holds.
    auto* const soldier = Make<KX_ClientActor_Zozir>();
    constexpr uint32_t kAimFlag = 55;
    soldier->SetFlag(kAimFlag, true);
    Frame(*soldier, 0.5f);
    ASSERT_EQ(soldier->GetAnimState(), 1u);
    EXPECT_TRUE(soldier->IsInAimingAnimState());
    soldier->SetFlag(kAimFlag, false);
    // Five frames of 0.5 s end at exactly 2.5 s after the last request, and the soldier still aims
    // there; the next frame, at 3.0 s, lowers the weapon. The limit itself therefore counts as
    // aiming.
    for (int frame = 0; frame < 5; ++frame) {
        Frame(*soldier, 0.5f);
        EXPECT_TRUE(soldier->IsInAimingAnimState()) << "after " << 0.5f * float(frame + 1) << " s";
    }
    Frame(*soldier, 0.5f);
    EXPECT_EQ(soldier->GetAnimState(), 0u);
    EXPECT_FALSE(soldier->IsInAimingAnimState());
    delete soldier;
}

TEST_F(GISoldierWorld, TheGIBodyUsesItsOwnLegsGaitsAndNoHitAnims) {
    auto* const soldier = Make<KX_ClientActor_GIGrunt>();
    const int* const left = soldier->GetLegBonesForIK(true);
    const int* const right = soldier->GetLegBonesForIK(false);
    // Each list is three bones closed by -1, so four entries are compared to cover the end mark
    // too.
    EXPECT_EQ(std::vector<int>(left, left + 4), (std::vector<int>{19, 20, 21, -1}));
    EXPECT_EQ(std::vector<int>(right, right + 4), (std::vector<int>{24, 25, 26, -1}));
    EXPECT_FALSE(soldier->HasHitAnims());
    EXPECT_FLOAT_EQ(soldier->GetAnimStateMinTime(), 2.5f);
    EXPECT_EQ(soldier->GetBlipColour(), 0xFF40FF40u);
    EXPECT_FALSE(soldier->IsHostile(kGuid + 1));
    EXPECT_FALSE(soldier->TestHumanFlag(KX_ClientActor_Human::kHumanFlagAddsStaticAnims));

    // The jog is anim 40 on this body.
    soldier->m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 2.5f);
    Frame(*soldier);
    EXPECT_EQ(soldier->GetPrimaryAnim(), 40u);
    // A big hit (flag 29) plays nothing: the GI has no hit anims.
    soldier->m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    // The soldier has been stopped first, so a staggered anim would show as something other than
    // the rest anim 0.
    soldier->SetFlag(29, true);
    Frame(*soldier);
    EXPECT_EQ(soldier->GetPrimaryAnim(), 0u);
    delete soldier;
}

// ---- Attachments ---------------------------------------------------------------------------------------------

TEST_F(GISoldierWorld, EachClassCarriesItsBagAndHelmet) {
    // The ids come from the classes' own attachment data, so the rows state only who wears what.
    const uint32_t bag = KX_ClientActor_GI::s_xDazidiAttachData.uID;
    const uint32_t helmet = KX_ClientActor_GI::s_xZoruAttachData.uID;
    struct Row {
        const char* name;
        KX_ClientEntity_Actor* actor;
        bool bag;
        bool helmet;
    };
    // All five soldiers are made before the first is checked, so each needs a guid of its own.
    // Zozir wears neither item but still has an attachment system.
    const Row rows[] = {
        {"Zoru", Make<KX_ClientActor_Zoru>(kGuid), true, true},
        {"Dodeza", Make<KX_ClientActor_Dodeza>(kGuid + 1), true, false},
        {"Dazidi", Make<KX_ClientActor_Dazidi>(kGuid + 2), true, false},
        {"GIGrunt", Make<KX_ClientActor_GIGrunt>(kGuid + 3), true, true},
        {"Zozir", Make<KX_ClientActor_Zozir>(kGuid + 4), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const KX_Actor_Attachment_System* const attachments = row.actor->GetAttachments();
        ASSERT_NE(attachments, nullptr);
        EXPECT_EQ(attachments->AttachmentExists(bag), row.bag);
        EXPECT_EQ(attachments->AttachmentExists(helmet), row.helmet);
        if (row.bag) {
            // The bag hangs on the marker that carries its own id, which is why the skin is built
            // with kDazidi as both a marker and a model.
            EXPECT_EQ(attachments->GetCurrentMarkerPointForAttachment(bag), KX_NameID::kDazidi);
            // No shape has the bag's id: the skin of that id, looping its rest clip.
            const Tavik_Animation* const model = attachments->GetAnimAttachment(bag);
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->GetPrimaryAnimHashID(), KX_NameID::kDazidiRest);
            EXPECT_FALSE(attachments->IsAttachmentHidden(bag));
        }
        delete row.actor;
    }
}

// AddAttachment on an item already worn must fit it again without changing its visibility;
// Dazidi's two props, which start hidden, are used to try this both ways.
TEST_F(GISoldierWorld, RefreshingAnAttachmentKeepsItHiddenOrShownAsItWas) {
    auto* const dazidi = Make<KX_ClientActor_Dazidi>();
    KX_Actor_Attachment_System* const attachments = dazidi->GetAttachments();
    ASSERT_NE(attachments, nullptr);
    const uint32_t syringe = KX_ClientActor_Dazidi::s_xHealthPackAttachData.uID;
    const uint32_t magazine = KX_ClientActor_Dazidi::s_xWeaponMagazineAttachData.uID;
    ASSERT_TRUE(attachments->AttachmentExists(syringe));
    ASSERT_TRUE(attachments->AttachmentExists(magazine));
    EXPECT_TRUE(attachments->IsAttachmentHidden(syringe));
    EXPECT_TRUE(attachments->IsAttachmentHidden(magazine));
    const int32_t count = attachments->GetAttachmentCount();

    dazidi->AddAttachment(KX_ClientActor_Dazidi::s_xHealthPackAttachData);
    EXPECT_TRUE(attachments->IsAttachmentHidden(syringe));
    // The hidden case alone would also pass if a refresh hid everything, so the prop is shown and
    // refreshed once more.
    attachments->HideAttachment(syringe, false);
    dazidi->AddAttachment(KX_ClientActor_Dazidi::s_xHealthPackAttachData);
    EXPECT_FALSE(attachments->IsAttachmentHidden(syringe));
    EXPECT_EQ(attachments->GetCurrentMarkerPointForAttachment(syringe), Hash("hand_left"));
    EXPECT_EQ(attachments->GetAttachmentCount(), count) << "a refresh adds nothing";

    // Content without a model is not attached.
    dazidi->AddAttachment({Hash("nothing"), Hash("hand_left"), 0, 0});
    EXPECT_FALSE(attachments->AttachmentExists(Hash("nothing")));
    delete dazidi;
}

TEST_F(GISoldierWorld, AModelThatIsALoadedShapeHangsAsTheShape) {
    // A shape of the helmet's id wins over the skin of that id; the bag stays an animated model.
    ASSERT_NE(shape_test::RegisterBoxShape(KX_NameID::kZoru, {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f}), nullptr);
    // Made only after the shape is registered, because Make fits the attachments and the choice
    // between shape and skin is made then.
    auto* const zoru = Make<KX_ClientActor_Zoru>();
    KX_Actor_Attachment_System* const attachments = zoru->GetAttachments();
    ASSERT_NE(attachments, nullptr);
    const uint32_t helmet = KX_ClientActor_GI::s_xZoruAttachData.uID;
    const uint32_t bag = KX_ClientActor_GI::s_xDazidiAttachData.uID;
    EXPECT_NE(attachments->GetShapeAttachment(helmet), nullptr);
    EXPECT_EQ(attachments->GetAnimAttachment(helmet), nullptr);
    EXPECT_NE(attachments->GetAnimAttachment(bag), nullptr);

    // Fitting again refreshes the same shape attachment in place.
    const int32_t count = attachments->GetAttachmentCount();
    // Make has already fitted the bag and helmet, so this second call meets both in place; a
    // changed count would mean that one had been added twice.
    zoru->SetupAttachments();
    EXPECT_EQ(attachments->GetAttachmentCount(), count);
    EXPECT_NE(attachments->GetShapeAttachment(helmet), nullptr);
    EXPECT_EQ(attachments->GetCurrentMarkerPointForAttachment(helmet), KX_NameID::kZoru);
    delete zoru;
}

TEST_F(GISoldierWorld, TheNamedPropHashesAreThoseOfTheirNames) {
    // The attachment data is compared with hashes of the plain names, so a mistyped id shows up
    // here and not as a prop that never appears.
    EXPECT_EQ(Hash("syringe"), KX_ClientActor_Dazidi::s_xHealthPackAttachData.uID);
    EXPECT_EQ(Hash("syringe_give_rest"), KX_ClientActor_Dazidi::s_xHealthPackAttachData.uAnimation);
}

// Dazidi's hand-over: the gesture clip's prop event shows the prop the flag asks for; the next one hides it.
TEST_F(GISoldierWorld, DazidisPropAppearsAtOneClipEventAndGoesAtTheNext) {
    // Flags 19 and 20 both play anim 139, so events put on this one clip serve both rows.
    Tavik_Hierarchy_Anim* const clip = Tavik_Animation_System::s_xHandler.GetAnimationByHash(Hash(PrimaryClip(139).c_str()));
    ASSERT_NE(clip, nullptr);
    // Two short events on a 1 s clip: the first, at 0.3 s, brings the prop out and the second, at
    // 0.7 s, puts it away. Both carry the same flag, so only their order tells them apart.
    SetEventFlags(*clip, {{KX_ClientActor_Dazidi::kPropEventFlag, 0.3f, 0.35f}, {KX_ClientActor_Dazidi::kPropEventFlag, 0.7f, 0.75f}});
    struct Row {
        const char* name;
        uint32_t flag;
        uint32_t shownProp;
        uint32_t otherProp;
    };
    const Row rows[] = {
        {"health pack", 19, KX_ClientActor_Dazidi::s_xHealthPackAttachData.uID,
         KX_ClientActor_Dazidi::s_xWeaponMagazineAttachData.uID},
        {"magazine", 20, KX_ClientActor_Dazidi::s_xWeaponMagazineAttachData.uID,
         KX_ClientActor_Dazidi::s_xHealthPackAttachData.uID},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* const dazidi = Make<KX_ClientActor_Dazidi>();
        KX_Actor_Attachment_System* const attachments = dazidi->GetAttachments();
        dazidi->SetFlag(row.flag, true);
        // A frame sees the events of the time reached before it. After three frames the clip is at
        // 0.3 s, so the fourth shows the prop; after seven it is at 0.7 s, so the eighth hides it.
        std::vector<bool> shown;
        for (int frame = 0; frame < 10; ++frame) {
            Frame(*dazidi, 0.1f);
            shown.push_back(dazidi->IsPropShown());
            EXPECT_EQ(attachments->IsAttachmentHidden(row.shownProp), !dazidi->IsPropShown()) << "frame " << frame;
            // Which prop comes out depends on the flag, not on the event, so the other one has to
            // stay hidden throughout.
            EXPECT_TRUE(attachments->IsAttachmentHidden(row.otherProp)) << "frame " << frame;
        }
        // Shown from the frame after the first event to the frame after the second.
        EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, true, true, true, false, false, false}));
        delete dazidi;
    }
}

// ---- Wounds ----------------------------------------------------------------------------------------------

std::vector<unsigned>& DecalTypes() {
    // Lives on from test to test, so it is cleared in SetUp and again before each row of the wound
    // test.
    static std::vector<unsigned> types;
    return types;
}
// Decals are counted as their templates are asked for; none is placed.
Tavik_Decal_Template* CountDecal(unsigned type) {
    // Returning null means there is no template to place, so asking is the whole effect. The
    // record goes through a static list because a plain function has no fixture to write to.
    DecalTypes().push_back(type);
    return nullptr;
}
void NoTemplates() {}

// Adds a wall to bleed on, a sink for reported effects and a decal counter to the soldier world.
// It changes three global switches, so their old values are kept and put back afterwards.
class GIWounds : public GISoldierWorld {
protected:
    void SetUp() override {
        GISoldierWorld::SetUp();
        mark_test::MarkWorld::Start();
        // The three values have to be read before the lines below overwrite them, or TearDown
        // would restore the test's own settings.
        m_bSavedExternal = Tavik_Network::s_bExternalNetworkActive;
        m_bSavedBlood = KX_Settings::s_bBloodEnabled;
        m_bSavedCheat = KX_CheatSystem::s_abCheatStatus[KX_ClientActor_GI::kCheatNoBlood];
        Tavik_Network::s_bExternalNetworkActive = true;
        KX_Settings::s_bBloodEnabled = true;
        KX_CheatSystem::s_abCheatStatus[KX_ClientActor_GI::kCheatNoBlood] = false;
        Tavik_Decal_System::SetProjectHooks(NoTemplates, CountDecal);
        DecalTypes().clear();
        // Made with the same guid as the soldier, so that the effects reported for that soldier
        // end up in the sink.
        m_pxSink = new actor_world::ImpactReportSink(kGuid);
        m_pxSoldier = Make<KX_ClientActor_GIGrunt>();
        // One frame poses the body, so that its box stands in place before the first shot looks
        // for an exit.
        Frame(*m_pxSoldier);
    }
    void TearDown() override {
        // The entity world's reset leaves server halves made outside a level to their maker.
        delete m_pxSink;
        // The hooks are global, so they are taken out before the next test; otherwise its decals
        // would be counted here and never placed.
        Tavik_Decal_System::SetProjectHooks(nullptr, nullptr);
        Tavik_Network::s_bExternalNetworkActive = m_bSavedExternal;
        KX_Settings::s_bBloodEnabled = m_bSavedBlood;
        KX_CheatSystem::s_abCheatStatus[KX_ClientActor_GI::kCheatNoBlood] = m_bSavedCheat;
        mark_test::MarkWorld::Stop();
        GISoldierWorld::TearDown();
    }

    // An upright wall across the x axis at x, facing the shot.
    static void WallAt(float x) {
        // Two triangles make a square from -5 to 5 in y and z. The out-of-reach row depends on
        // this replacing the wall of the row before, which stood near enough to be stained.
        mark_test::MarkWorld::LoadTriangles({{{x, -5, -5}, {x, -5, 5}, {x, 5, -5}}, {{x, -5, 5}, {x, 5, 5}, {x, 5, -5}}});
    }

    // A shot along +x entering the body's front face: always on a bone, and on gear when `attachment` names
    // the attachment that was hit (-1: none, the body itself).
    void Shoot(int32_t attachment = -1) {
        // The hit is placed by hand instead of being traced: it lies on the front face at x =
        // -0.5, with the normal pointing back toward the shooter at x = -10.
        Tavik_LOS_InputData input;
        input.m_xOrigin = Tavik_Vector_3(-10.0f, kShotHeight, 0.0f);
        input.m_xDirection = Tavik_Vector_3(1.0f, 0.0f, 0.0f);
        Tavik_LOS_OutputData output;
        output.m_iPart = 2;
        // This value decides between flesh and gear: -1 gives an entry and exit wound, while an
        // attachment's id gives the gear effect alone.
        output.m_iSubPart = attachment;
        output.m_xNormal = Tavik_Vector_3(-1.0f, 0.0f, 0.0f);
        m_pxSoldier->MakeImpactEffect(KX_WEAPON_ID(1), Tavik_Vector_3(-kBodyHalfWidth, kShotHeight, 0.0f), input,
                                      output, 0, false);
    }

    actor_world::ImpactReportSink* m_pxSink = nullptr;
    Recorded<KX_ClientActor_GIGrunt>* m_pxSoldier = nullptr;

private:
    bool m_bSavedExternal = false;
    bool m_bSavedBlood = true;
    bool m_bSavedCheat = false;
};

struct WoundRow {
    const char* name;
    // The wall's place in the world, not its distance. The reach is measured from the exit at x =
    // 0.5, so a wall at 1.5 is 1.0 away.
    float wallX;
    bool blood;
    bool cheat;
    int32_t attachment;
    // Listed in the order they are reported, entry before exit, since the whole list is compared.
    std::vector<uint32_t> effects;
    size_t decals;
};

TEST_F(GIWounds, EntryExitAndBloodOnTheWallBehind) {
    const uint32_t entry = KX_ClientActor_GI::kEffectEntryWound;
    const uint32_t exit = KX_ClientActor_GI::kEffectExitWound;
    // A wall 1.49 behind the exit is stained and one 1.6 behind is not, which puts the reach
    // between the two. Turning blood off or the cheat on removes the decal but leaves both wound
    // effects.
    const WoundRow rows[] = {
        {"wall 1.0 behind the exit", 1.5f, true, false, -1, {entry, exit}, 1},
        {"wall just within reach", kBodyHalfWidth + 1.49f, true, false, -1, {entry, exit}, 1},
        {"wall out of reach", kBodyHalfWidth + 1.6f, true, false, -1, {entry, exit}, 0},
        {"blood disabled", 1.5f, false, false, -1, {entry, exit}, 0},
        {"cheat 7 on", 1.5f, true, true, -1, {entry, exit}, 0},
        {"the helmet or bag took it", 1.5f, true, false, static_cast<int32_t>(0x1234), {KX_ClientActor_GI::kEffectGearHit}, 0},
    };
    for (const WoundRow& row : rows) {
        SCOPED_TRACE(row.name);
        WallAt(row.wallX);
        // Both switches are set for every row, so a row that turns blood off does not carry over
        // into the next.
        KX_Settings::s_bBloodEnabled = row.blood;
        KX_CheatSystem::s_abCheatStatus[KX_ClientActor_GI::kCheatNoBlood] = row.cheat;
        // One sink and one soldier serve all the rows, so whatever the last shot left behind is
        // emptied before the next.
        m_pxSink->m_auEffects.clear();
        m_pxSink->m_axPositions.clear();
        DecalTypes().clear();

        Shoot(row.attachment);
        EXPECT_EQ(m_pxSink->m_auEffects, row.effects);
        EXPECT_EQ(DecalTypes().size(), row.decals);
        for (const unsigned type : DecalTypes()) {
            EXPECT_EQ(type, KX_ClientActor_GI::kBloodDecal);
        }
        // A gear hit reports one effect and has no exit to check. The test on the sizes also keeps
        // index 1 in range if a report is missing.
        if (row.effects.size() == 2 && m_pxSink->m_axPositions.size() == 2) {
            // The exit is on the far face of the body, on the line of the shot.
            EXPECT_NEAR(m_pxSink->m_axPositions[1].x, kBodyHalfWidth, 1e-4f);
            EXPECT_NEAR(m_pxSink->m_axPositions[1].y, kShotHeight, 1e-4f);
            EXPECT_NEAR(m_pxSink->m_axPositions[1].z, 0.0f, 1e-4f);
        }
    }
}

TEST_F(GIWounds, AShotThatMissesTheBodyLeavesNoExitAndNoBlood) {
    // The same wall gets blood in the first row of the test above, so its staying clean here is
    // due to the missing exit and not to the distance.
    WallAt(1.5f);
    Tavik_LOS_InputData input;
    input.m_xDirection = Tavik_Vector_3(1.0f, 0.0f, 0.0f);
    Tavik_LOS_OutputData output;
    // Reported beside the body: nothing of it lies on the way back.
    m_pxSoldier->MakeImpactEffect(KX_WEAPON_ID(1), Tavik_Vector_3(-kBodyHalfWidth, kShotHeight, 3.0f), input, output, 0,
                                  false);
    // The entry wound is made at the reported point without looking for the body; the exit and the
    // blood depend on finding its far side.
    EXPECT_EQ(m_pxSink->m_auEffects, std::vector<uint32_t>{KX_ClientActor_GI::kEffectEntryWound});
    EXPECT_TRUE(DecalTypes().empty());
}

// ---- Vozizoz ----------------------------------------------------------------------------------------------

struct ScrambledRow {
    const char* name;
    bool flag47;
    bool flag48;
    bool crouched;
    // Sets flag 29, the same big hit that the GI body ignores.
    bool bigHit;
    bool moving;
    uint32_t anim;
};

// While the Vozizoz stands, flag 47 gives anim 24 ahead of flag 48, a crouch or a big hit, and
// flag 48 gives 23 ahead of a crouch. Moving outranks both flags and keeps the walk, anim 1.
TEST_F(GISoldierWorld, TheVozizozPutsItsScrambledAnimsBeforeEverythingElse) {
    const ScrambledRow rows[] = {
        {"flag 47 while crouched", true, false, true, false, false, 24},
        {"flag 47 while staggered", true, false, false, true, false, 24},
        {"flags 47 and 48", true, true, false, false, false, 24},
        {"flag 48", false, true, false, false, false, 23},
        {"flag 48 while crouched", false, true, true, false, false, 23},
        {"crouched without scrambling goes down", false, false, true, false, false, 5},
        {"moving keeps the gait", true, true, false, false, true, 1},
        {"nothing rests", false, false, false, false, false, 0},
    };
    for (const ScrambledRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto* const vozizoz = Make<KX_ClientActor_Vozizoz>();
        vozizoz->SetFlag(47, row.flag47);
        vozizoz->SetFlag(48, row.flag48);
        vozizoz->SetFlag(29, row.bigHit);
        vozizoz->SetCrouched(row.crouched);
        if (row.moving) {
            vozizoz->m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
        }
        Frame(*vozizoz);
        // The second frame checks that the choice lasts and that the crouch or the hit does not
        // take over once the scrambled anim is playing.
        Frame(*vozizoz);
        EXPECT_EQ(vozizoz->GetPrimaryAnim(), row.anim);
        delete vozizoz;
    }
}

TEST_F(GISoldierWorld, TheVozizozStartsInStateOneAsAFriend) {
    auto* const vozizoz = Make<KX_ClientActor_Vozizoz>();
    // No frame has been run, so state 1 comes from setting the actor up and not from a weapon or
    // an aiming request; a lowered GI weapon gives state 0.
    EXPECT_EQ(vozizoz->GetAnimState(), 1u);
    EXPECT_FALSE(vozizoz->TestHumanFlag(KX_ClientActor_Human::kHumanFlagAddsStaticAnims));
    EXPECT_EQ(vozizoz->GetBlipColour(), 0xFF40FF40u);
    EXPECT_FALSE(vozizoz->IsHostile(kGuid + 1));
    delete vozizoz;
}

// ---- Names ------------------------------------------------------------------------------------------------

TEST_F(GISoldierWorld, EachClassIsNamedByItsText) {
    // The size has to exceed the highest text id used, which is Zozir's 889.
    ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(900));
    const char16_t* const texts[] = {u"vozizoz", u"zoru", u"dodeza", u"dazidi", u"grunt", u"zozir"};
    // Runs parallel to texts: the id at each index belongs to the name at the same index, and the
    // rows below pick their expected names by that index.
    const int32_t ids[] = {378, 407, 408, 409, 410, 889};
    for (size_t index = 0; index < 6; ++index) {
        ASSERT_TRUE(Tavik_LocalisedText::AddString(uint32_t(ids[index]), texts[index]));
    }
    struct Row {
        const char* name;
        KX_ClientEntity_PhysicalObject* actor;
        const char16_t* text;
    };
    // Six actors live at once, hence six guids. They are held by a base they all share, through
    // which GetClassName has to reach each class's own text.
    const Row rows[] = {
        {"Vozizoz", Make<KX_ClientActor_Vozizoz>(kGuid), texts[0]},
        {"Zoru", Make<KX_ClientActor_Zoru>(kGuid + 1), texts[1]},
        {"Dodeza", Make<KX_ClientActor_Dodeza>(kGuid + 2), texts[2]},
        {"Dazidi", Make<KX_ClientActor_Dazidi>(kGuid + 3), texts[3]},
        {"GIGrunt", Make<KX_ClientActor_GIGrunt>(kGuid + 4), texts[4]},
        {"Zozir", Make<KX_ClientActor_Zozir>(kGuid + 5), texts[5]},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.actor->GetClassName(), row.text) << row.name;
        delete row.actor;
    }
    // Comes after the last actor is deleted, so that no lookup of a name can follow, and leaves no
    // strings for later tests.
    Tavik_LocalisedText::Shutdown();
}

}  // namespace KX_ClientActor_GI_test_scope
}  // namespace
